/*
 * Walks the models of a cell library file and hands each one that loads to a callback, together
 * with the caller's variable arguments. The count function is one such walk: it passes its counter
 * as the further argument, and its callback adds to it. The library stays open only during the
 * walk, so a callback must not keep the library or item pointer.
 */
#include "mdlDialog.h"
#include "mdlModelRef.h"
#include "modelIndexItem.h"
#include "qxDgnFile.h"
#include "qxDialogMsgBox.h"

int qxDgnFile_processCells(QXDGNFILE_CellFunc callback, const wchar_t* file, bool reportError, bool cellsOnly, ...)
{
    if (!file || !file[0] || !callback)
        return QX_ERROR;
    // Stays an error unless a model is reached, which covers a file that does not open and one
    // where no model loads.
    int st = QX_ERROR;
    DgnFileP library = nullptr;
    if (mdlDgnFileObj_open(&library, file, true) == SUCCESS)
    {
        va_list args;
        va_start(args, cellsOnly);
        int handed = 0;
        for (int i = 0, n = mdlDgnFileObj_getModelCount(library); i < n; ++i)
        {
            const ModelIndexItem* item = mdlDgnFileObj_getModelItemByIndex(library, i);
            DgnModelRefP model = nullptr;
            if (!item || mdlDgnFileObj_loadModelById(&model, library, item->GetModelId()) != SUCCESS)
                continue;
            if (cellsOnly && !item->IsCell())
            {
                // A loadable model that is filtered out still proves the library readable, so a
                // file without cells succeeds with no callback made.
                st = QX_SUCCESS;
                continue;
            }
            // A callback's va_arg calls use up the list, so each call gets a fresh copy.
            va_list each;
            va_copy(each, args);
            st = callback(file, library, item, handed++, each);
            va_end(each);
            if (st != QX_SUCCESS)
                break;
        }
        va_end(args);
        mdlDgnFileObj_free(&library);
    }
    if (st != QX_SUCCESS && reportError)
        qxDialog_openMessageBoxV(-97, MSGBOX_ICON_WARNING, L"%ls:\n\n '%ls'",
                                 L"This file is not a valid MicroStation v8 cell library", file);
    return st;
}

static int countCell(const wchar_t*, DgnFileP, const ModelIndexItem* item, int, va_list args)
{
    unsigned* count = va_arg(args, unsigned*);
    MSWChar name[2] = L"";
    if (mdlModelItem_getName(name, 2, item) == SUCCESS && name[0] && mdlModelItem_getModelID(item) > 0 &&
        mdlModelItem_isCell(item))
        ++*count;
    return QX_SUCCESS;
}

int qxDgnFile_countCells(unsigned* count, const wchar_t* file, bool cellsOnly)
{
    if (!count || !file)
        return QX_ERROR;
    *count = 0;
    // countCell takes this argument back as unsigned*, so the pointer type must stay the same on
    // both sides.
    return qxDgnFile_processCells(countCell, file, false, cellsOnly, count);
}
