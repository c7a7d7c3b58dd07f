/* The 32-bit text- and dimension-style lists: styles come by callback, dimension-style
   names as wide strings the list then holds as UTF-8. */
#include "v8iAdapters.h"
#include "mdlResource.h"
#include "mdlSystem.h"
#include "qxListModel.h"
#include "qxMSWChar.h"

namespace {
// Fills the host's list models with style names by two routes. Text styles arrive one at a time in
// a callback, which gets the list and dialog through a context that lives on the caller's stack
// for the length of the iteration. Dimension styles come as a complete list from the host, whose
// first column is then rewritten as UTF-8.
const int kV8iStyleNameChars = 63;
const int kV8iDimNameBytes = 511;
}

int qxListModel_getTextStylesFunc(const MdlTextStyle* style, UInt32, const MSWChar* name, void* context)
{
    auto* c = static_cast<QXLISTMODEL_TextStylesContext*>(context);
    if (!style || !name || !c || !c->model)
        return QX_ERROR;
    char mono[kV8iStyleNameChars + 1] = "";
    qxMSWChar_toMonoN(mono, name, kV8iStyleNameChars + 1);
    /* the stand-in's list cells hold wide strings: the 8-bit name goes back into one */
    MSWChar text[kV8iStyleNameChars + 1] = L"";
    qxMSWChar_fromMonoN(text, mono, kV8iStyleNameChars + 1);
    MSValueDescr key{};
    key.formatType = FMT_WSTRING;
    key.value.wStr = text;
    int row = 0, column = 0;
    // A name already in the list counts as success and adds no row. The key is the shortened name,
    // so two names alike in their first 63 characters share one row.
    if (mdlListModel_search(&row, &column, c->model, &key, 0, -1) == SUCCESS)
        return QX_SUCCESS;
    ListRow* r = mdlListRow_create(c->model);
    ListCell* cell = mdlListRow_getCellAtIndex(r, 0);
    mdlListCell_setStringValue(cell, text, true);
    if (c->dialog)
        mdlListCell_setIcon(cell, RTYPE_Icon, -6306, mdlSystem_getCurrMdlDesc());
    mdlListModel_addRow(c->model, r);
    return QX_SUCCESS;
}

int qxListModel_getTextStyles(ListModel* model, DgnModelRefP modelRef, bool all, MSDialog* dialog)
{
    if (!model)
        return QX_ERROR;
    QXLISTMODEL_TextStylesContext context{model, dialog};
    return mdlTextStyle_iterate(qxListModel_getTextStylesFunc, modelRef, all ? 1 : 0, &context) == SUCCESS
               ? QX_SUCCESS
               : QX_ERROR;
}

int qxListModel_wideCharToMono(ListModel* model, int column, int firstRow, int endRow)
{
    if (!model)
        return QX_ERROR;
    int rows = mdlListModel_getRowCount(model);
    // With 4 rows, both -1 and 9 become 4, so the loop cannot run past the last row.
    if (endRow < 0 || endRow > rows)
        endRow = rows;
    for (int i = firstRow < 0 ? 0 : firstRow; i < endRow; ++i)
    {
        ListCell* cell = mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, i), column);
        MSValueDescr value{};
        if (!cell || mdlListCell_getValue(cell, &value) != SUCCESS || value.formatType != FMT_WSTRING ||
            !value.value.wStr)
            continue;
        char utf8[kV8iDimNameBytes + 1] = "";
        qxMSWChar_toUTF8(utf8, kV8iDimNameBytes + 1, value.value.wStr);
        mdlListCell_setMonoStringValue(cell, utf8);
    }
    return QX_SUCCESS;
}

int qxListModel_getDimStyles(ListModel** model, DgnModelRefP modelRef, bool, MSDialog*)
{
    if (!model)
        return QX_ERROR;
    // The old list goes first and *model then takes whatever creation returns, so after a failure
    // it is null and not a pointer to the destroyed list.
    mdlListModel_destroy(*model, true);
    *model = mdlDimStyle_createListModel(modelRef, 3, 18);
    if (!*model)
        return QX_ERROR;
    return qxListModel_wideCharToMono(*model, 0, 0, -1);
}
