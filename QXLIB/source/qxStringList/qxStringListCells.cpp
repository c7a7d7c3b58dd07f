/*
 * Fills a list with the cells of a library: qxDgnFile_processCells takes addCellRow as its
 * callback, which appends a row for an item that is a cell with a model id above 0, and the list
 * is sorted once the walk is over.
 */
#include "mdlModelRef.h"
#include "modelIndexItem.h"
#include "qxDgnFile.h"
#include "qxStringList.h"
#include "qxTChar.h"

#define CELL_TEXT_SIZE 512

static int addCellRow(const wchar_t*, DgnFileP, const ModelIndexItem* item, int, va_list args)
{
    // These must be read in the order and with the types qxStringList_getCells passes, list and
    // then columns, since a va_list carries no types.
    StringListP list = va_arg(args, StringListP);
    int columns = va_arg(args, int);
    if (!item->IsCell() || item->GetModelId() <= 0)
        return QX_SUCCESS;
    MSWChar name[CELL_TEXT_SIZE] = {0}, description[CELL_TEXT_SIZE] = {0};
    mdlModelItem_getName(name, CELL_TEXT_SIZE, item);
    long row = 0;
    StatusInt st = mdlStringList_insertMember(&row, list, -1, columns);
    if (st == SUCCESS)
        st = mdlStringList_setMember(list, row, name, nullptr);
    if (st == SUCCESS && columns > 1 && mdlModelItem_getDescription(description, CELL_TEXT_SIZE, item) == SUCCESS &&
        description[0])
        st = mdlStringList_setMember(list, row + 1, description, nullptr);
    return st;
}

int qxStringList_getCells(StringListP list, const TChar* library, int columns, bool reportError, bool cellsOnly)
{
    if (!library || !library[0])
        return QX_ERROR;
    WChar path[MAXFILELENGTH];
    qxTChar_towcs(path, library, MAXFILELENGTH - 1);
    int st = qxDgnFile_processCells(addCellRow, path, reportError, cellsOnly, list, columns);
    mdlStringList_sortByColumn(list, 2, 0);
    return st;
}
