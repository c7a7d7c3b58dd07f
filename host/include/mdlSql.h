/* The host's SQL descriptor record: one row of a result with its column descriptions.
   Every array has numColumns elements. A null value pointer marks a value that could
   not be read. */
#pragma once
#include "mdlTypes.h"

struct MS_sqldaA
{
    Int16   numColumns;
    char**  name;
    char**  value;
    Int16*  type;         /* ODBC SQL data type code */
    Int16*  length;
    Int16*  scale;
    Int16*  precision;
    Int16*  isNullable;   /* 0 no nulls, 1 nullable, 2 unknown */
};

struct MS_sqldaW
{
    Int16     numColumns;
    MSWChar** name;
    MSWChar** value;
    Int16*    type;
    Int16*    length;
    Int16*    scale;
    Int16*    precision;
    Int16*    isNullable;
};

/* All host text is wide. */
typedef MS_sqldaW MS_sqlda;
