/* Searching a host list model for a text. */
#pragma once
#include "qxTypes.h"
#include "mdlListModel.h"

/* The first row from firstRow on whose cell in the column (-1: each column in turn from
   0) holds the text: as a number when numeric is set and the text is an integer, else as
   a wide string. The row, or the host's non-zero search status (negative: no match). */
int qxListObject_searchForString(ListModel* model, const TChar* text, int firstRow, int column, void* unused, bool numeric);
