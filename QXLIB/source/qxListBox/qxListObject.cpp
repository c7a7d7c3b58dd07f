#include <cwchar>
#include <cwctype>
#include <string>
#include "qxListObject.h"
#include "qxTChar.h"

int qxListObject_searchForString(ListModel* model, const TChar* text, int firstRow, int column, void* unused, bool numeric)
{
    (void)unused;
    if (!model || !text)
        return MDLERR_BADARG;
    std::wstring wide(qxTChar_strlen(text) + 1, L'\0');
    qxTChar_towcs(wide.data(), text, wide.size() - 1);
    wide.resize(wcslen(wide.c_str()));
    MSValueDescr key{};
    WChar* end = nullptr;
    long number = wide.empty() || iswspace(wide[0]) ? 0 : wcstol(wide.c_str(), &end, 10);
    if (numeric && end && end != wide.c_str() && *end == 0)
    {
        key.formatType = FMT_LONG;
        key.value.lVal = Int32(number);
    }
    else
    {
        key.formatType = FMT_WSTRING;
        key.value.wStr = wide.c_str();
    }
    int row = -1, found = 0;
    StatusInt st = MDLERR_NOTFOUND;
    if (column >= 0)
        st = mdlListModel_search(&row, &found, model, &key, firstRow, column);
    else
        for (int c = 0, n = mdlListModel_getColumnCount(model); c < n && st != SUCCESS; ++c)
            st = mdlListModel_search(&row, &found, model, &key, firstRow, c);
    return st == SUCCESS ? row : st;
}
