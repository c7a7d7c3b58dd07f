/* Small helpers shared by the list-model and list-object modules. */
#pragma once
#include <cwchar>
#include <string>
#include "mdlListModel.h"
#include "qxTChar.h"

inline std::wstring qxListModel_wideOf(const TChar* text)
{
    /* The extra element is for the terminator; null text yields an empty string. */
    std::wstring w(text ? qxTChar_strlen(text) + 1 : 1, L'\0');
    if (text)
        qxTChar_towcs(w.data(), text, w.size() - 1);
    /* Cuts at the first zero, so that size() counts only the text. */
    w.resize(wcslen(w.c_str()));
    return w;
}

inline ListCell* qxListModel_cellAt(ListModel* model, int row, int column)
{
    return mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, row), column);
}
