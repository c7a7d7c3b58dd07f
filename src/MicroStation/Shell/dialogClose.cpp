/*
 * Closes groups of dialogs by fixed id tables, and decides which feature-type option dialogs may
 * stay open. Closing everything starts with the option windows, followed by the other groups, the
 * main and Drafting dialogs only on request. For the option windows, the editor's selection yields
 * a feature type and a table maps that type to its dialogs. Dialogs that match are synchronised
 * with the working copy, the rest are closed.
 */
#include "dialogClose.h"
#include <algorithm>
#include <iterator>
#include "draftDialog.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "fteDialog.h"
#include "fteDialogAccess.h"
#include "newHisto.h"
#include "qxDialogMsgBox.h"
#include "qxDialogWindows.h"
#include "qxWindow.h"

/* the Drafting menu's cell selector */
#define DIALOGCLOSE_CELLSELECTOR_ID 100

static const Int32 kDialogCloseSecondary[] = {82, 38, 39, 41, 46, 40};
static const Int32 kDialogCloseMain[] = {1, 30, 32, 34, 21, 23, 58};

/* every feature-type option dialog */
static const Int32 kDialogCloseOptions[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 48};

struct DialogCloseOptionsOfType
{
    Int32 type;
    Int32 dialogs[2];   /* 0: none */
};
// A dialog may serve several types: 5 belongs to Shape and Hatch, 15 to Text and Note. The lookup
// stops at the first row of a type, so each type needs all its dialogs in one row.
static const DialogCloseOptionsOfType kDialogCloseOptionsByType[] = {
    {QXFEATURE_TYPE_Cell, {2, 0}},       {QXFEATURE_TYPE_Linear, {4, 8}},   {QXFEATURE_TYPE_Shape, {5, 0}},
    {QXFEATURE_TYPE_Text, {3, 15}},      {QXFEATURE_TYPE_Command, {9, 0}},  {QXFEATURE_TYPE_Dimension, {48, 0}},
    {QXFEATURE_TYPE_Note, {6, 15}},      {QXFEATURE_TYPE_Hatch, {5, 10}},   {QXFEATURE_TYPE_3DObject, {7, 0}},
    {QXFEATURE_TYPE_AnyElement, {11, 0}},
};

static void dialogClose_byIds(const Int32* ids, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        qxDialog_close(ids[i]);
}

void dialog_closeAllWindows(bool closeMain, bool closeDraft)
{
    // Passing false closes the matching dialogs too, and keeps the editor from being asked to show
    // its options again.
    dialog_closeOptionWindows(false);
    newHisto_closeDialog();
    qxDialogMsgBox_closeAll();
    dialogClose_byIds(kDialogCloseSecondary, std::size(kDialogCloseSecondary));
    if (closeMain)
        dialogClose_byIds(kDialogCloseMain, std::size(kDialogCloseMain));
    if (closeDraft)
    {
        draftDialog_close(nullptr);
        qxDialog_close(DIALOGCLOSE_CELLSELECTOR_ID);
    }
}

/* The editor's selected feature: in its tree while that shows one, else in its list. */
static QXLIB_SYMBOLOGYFEATURE* dialogClose_editorSelection()
{
    MSDialog* editor = fteDialog_getDBP();
    if (!editor)
        return nullptr;
    DialogItem* tree = mdlDialog_itemGetByTypeAndId(editor, RTYPE_Tree, FTEDIALOG_TREE, 0);
    if (tree && mdlDialog_treeGetTreeModelP(tree->rawItemP))
        return featureListBox_getSelectedFeature(tree->rawItemP, nullptr);
    return featureListBox_getSelectedFeature(fteDialog_getListBoxP(), nullptr);
}

/* The feature type whose option dialogs belong to the working copy: none (-1) without a
   selected feature or with a group selected. */
static int dialogClose_keptOptionType()
{
    QXLIB_SYMBOLOGYFEATURE* selected = dialogClose_editorSelection();
    // The selection only decides whether a type applies; the type itself comes from the working
    // copy in symbologyDialog.
    return selected && !feature_isGroup(selected) ? symbologyDialog.iType : -1;
}

static bool dialogClose_optionBelongs(int type, Int32 dialogId)
{
    for (const DialogCloseOptionsOfType& entry : kDialogCloseOptionsByType)
        if (entry.type == type)
            return std::find(std::begin(entry.dialogs), std::end(entry.dialogs), dialogId) != std::end(entry.dialogs);
    return false;
}

void dialog_closeOptionWindows(bool keepMatching)
{
    // The type is read once, before the loop closes any window.
    int type = keepMatching ? dialogClose_keptOptionType() : -1;
    int closed = 0;
    for (Int32 id : kDialogCloseOptions)
    {
        MSDialog* db = mdlDialog_find(id, nullptr);
        if (!db)
            continue;
        if (dialogClose_optionBelongs(type, id))
            mdlDialog_itemsSynch(db);
        else
        {
            qxWindow_close(db);
            ++closed;
        }
    }
    // With a Text feature selected and dialogs 3, 5 and 15 open, 3 and 15 are synchronised and 5
    // is closed; closed is then 1 and the editor shows its options.
    if (keepMatching && closed > 0)
        fteDialog_showOptions();
}
