#include <cwchar>
#include "reportNames.h"
#include "qxTypes.h"
#include "mainUtility.h"

namespace {

ListRow* rowOfName(ListModel* model, const wchar_t* name)
{
    const int rows = mdlListModel_getRowCount(model);
    for (int i = 0; i < rows; ++i)
    {
        ListRow*       row = mdlListModel_getRowAtIndex(model, i);
        const MSWChar* text = mdlListCell_getStringValue(mdlListRow_getCellAtIndex(row, 0));
        if (text && std::wcscmp(text, name) == 0)
            return row;
    }
    return nullptr;
}

int fillRow(ListRow* row, const wchar_t* name, const wchar_t* user, const wchar_t* date, long number)
{
    ListCell* first = mdlListRow_getCellAtIndex(row, 0);
    int status = mdlListCell_setStringValue(first, name, true);
    if (status == SUCCESS)
        status = mdlListCell_setInfoField(first, 0, static_cast<Int32>(number));
    if (status == SUCCESS)
        status = mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 1), user ? user : L"", true);
    if (status == SUCCESS)
        status = mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 2), date ? date : L"", true);
    return status;
}

void copyText(wchar_t* out, const MSWChar* text)
{
    if (out)
        std::swprintf(out, 256, L"%ls", text ? text : L"");
}

} // namespace

ListModel* reportNames_createModel()
{
    return mdlListModel_create(3);
}

int reportNames_addEntry(ListModel* model, const wchar_t* name, const wchar_t* user, const wchar_t* date, long number)
{
    if (!model || !name || !user || !date)
        return QX_ERROR;
    ListRow* row = mdlListRow_create(model);
    if (!row)
        return QX_ERROR;
    int status = fillRow(row, name, user, date, number);
    if (mdlListModel_addRow(model, row) != SUCCESS)
    {
        mdlListRow_destroy(row);
        return QX_ERROR;
    }
    return status;
}

int reportNames_getEntryByName(ListModel* model, const wchar_t* name, wchar_t* outUser, wchar_t* outDate,
                               long* outNumber)
{
    if (!model || !name)
        return QX_ERROR;
    ListRow* row = rowOfName(model, name);
    if (!row)
        return QX_ERROR;
    copyText(outUser, mdlListCell_getStringValue(mdlListRow_getCellAtIndex(row, 1)));
    copyText(outDate, mdlListCell_getStringValue(mdlListRow_getCellAtIndex(row, 2)));
    if (outNumber)
    {
        Int32 number = -1;
        mdlListCell_getInfoField(mdlListRow_getCellAtIndex(row, 0), 0, &number);
        *outNumber = number;
    }
    return QX_SUCCESS;
}

int reportNames_updateEntryByName(ListModel* model, const wchar_t* name, const wchar_t* user, const wchar_t* date,
                                  long number)
{
    if (!model || !name)
        return QX_ERROR;
    ListRow* row = rowOfName(model, name);
    return row ? fillRow(row, name, user, date, number) : QX_ERROR;
}

void reportNames_buildReportNames(MSDialog* /*dialog*/)
{
    mainUtility_logNotAvailable(TEXT("reportNames_buildReportNames"));
}
