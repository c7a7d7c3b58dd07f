// A wide row descriptor built by hand, as callers describe columns or fill one row.
#pragma once
#include <cwchar>
#include <initializer_list>
#include "mdlSql.h"
#include "qxDBWin.h"

struct SqlCol
{
    const wchar_t* name;
    Int16          type;
    const wchar_t* value = nullptr;   // null: a value that could not be read
    Int16          precision = 0;
    Int16          nullable = 1;
};

struct SqlRow
{
    MS_sqldaW d{};
    SqlRow(std::initializer_list<SqlCol> cols)
    {
        d.numColumns = static_cast<Int16>(cols.size());
        qxDBWin_allocateSQLDW(&d);
        int i = 0;
        for (const SqlCol& c : cols)
        {
            d.name[i] = c.name ? wcsdup(c.name) : nullptr;
            d.value[i] = c.value ? wcsdup(c.value) : nullptr;
            d.type[i] = c.type;
            d.precision[i] = c.precision;
            d.isNullable[i] = c.nullable;
            ++i;
        }
    }
    ~SqlRow() { qxDBWin_freeSQLDADescriptorW(&d); }
    SqlRow(const SqlRow&) = delete;
    SqlRow& operator=(const SqlRow&) = delete;
};
