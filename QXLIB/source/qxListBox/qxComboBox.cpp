/*
 * Gives a combo box its contents and reads them back. One half builds a list model of symbology,
 * styles or fonts, hands it to the combo and destroys the model it replaces; the other half
 * carries a string list of entered texts between a resource file and the combo. A list is detached
 * from the combo before it is destroyed, so the control is not left pointing at freed memory.
 * Loading puts an empty entry in front of a history and saving strips empty entries, so the two
 * are meant to be used as a pair.
 */
#include <cwchar>
#include "mdlLevel.h"
#include "mdlListModel.h"
#include "mdlResource.h"
#include "mdlStringList.h"
#include "mdlSystem.h"
#include "qxComboBox.h"
#include "qxLineStyle.h"
#include "qxListModel.h"
#include "qxMSWChar.h"
#include "qxTChar.h"

/* Histories keep at most this many entries: the first ones and the newest. */
#define QXCOMBOBOX_HISTORY_MAX 20
/* Longest resource file name. */
#define QXCOMBOBOX_PATH_MAX 1024

// Only the first cell gets the text. Index 0 puts the row in front; the text style branch passes
// -1 to add rows one after another.
static ListRow* insertTextRow(ListModel* model, const MSWChar* text, int index)
{
    ListRow* row = mdlListRow_create(model);
    mdlListCell_setDisplayText(mdlListRow_getCellAtIndex(row, 0), text);
    mdlListModel_insertRow(model, row, index);
    return row;
}

/* The line styles get the level's own row, "ByCell" and a separator in front. */
static void addLineStyleRows(ListModel* model, DgnModelRefP modelRef, LevelId level, Int32 levelStyle)
{
    // Fetched before the insertions below, because afterwards index 0 is a different row.
    ListRow* first = mdlListModel_getRowAtIndex(model, 0);
    if (!first)
        return;
    // Style 0 asks for icon -3 and style 7 for icon 4; with a style outside 0 to 7 the row keeps
    // what the filling gave it.
    if (levelStyle >= 0 && levelStyle <= 7)
        mdlListCell_setIcon(mdlListRow_getCellAtIndex(first, 0), RTYPE_Icon, levelStyle - 3, mdlSystem_getCurrMdlDesc());
    // Each insertion at 0 pushes the earlier rows down, so the order ends as level text, "ByCell",
    // separator, then the rows that were there.
    insertTextRow(model, L"ByCell", 0);
    // This plain text stays when no valid level was given.
    MSWChar byLevel[80] = L"ByLevel";
    if (level != LEVEL_NULL_ID)
    {
        // cut as the product's 63-character style field cuts it
        qxLineStyle_getByLevelText(byLevel, 64, level, modelRef);
    }
    insertTextRow(model, byLevel, 0);
    insertTextRow(model, L"-", 2);
}

/* Fills the new model by the first kind the flags name; the model may be replaced. */
static int fillListModel(ListModel** model, MSDialog* dialog, DgnModelRefP modelRef, unsigned flags, int columns,
                         LevelId level, Int32 levelStyle)
{
    // The order of these tests decides, not the size of the bits: flags 0x18 build fills although
    // the line style bit is lower, and 0xC builds line styles, not weights.
    if (flags & QXCOMBOBOX_LEVELNAMES)
        return mdlLevelList_populateListModel(*model, modelRef, LEVELLIST_NAMES, 0, 6);
    if (flags & QXCOMBOBOX_COLOURS)
        return mdlLevelList_populateListModel(*model, modelRef, LEVELLIST_COLORS, 0, 4102);
    if (flags & QXCOMBOBOX_FILLS)
        return mdlLevelList_populateListModel(*model, modelRef, LEVELLIST_FILLS, 0, 6);
    if (flags & QXCOMBOBOX_LINESTYLES)
    {
        // The front rows are added only to a filled model, and the status returned is that of the
        // filling alone.
        int st = mdlLevelList_populateListModel(*model, modelRef, LEVELLIST_LINESTYLES, 2147483647u, 48);
        if (st == SUCCESS)
            addLineStyleRows(*model, modelRef, level, levelStyle);
        return st;
    }
    if (flags & QXCOMBOBOX_WEIGHTS)
        return mdlLevelList_populateListModel(*model, modelRef, LEVELLIST_WEIGHTS, 0, 6);
    if (flags & QXCOMBOBOX_TEXTSTYLES)
    {
        insertTextRow(*model, L"Style (none)", -1);
        insertTextRow(*model, L"-", -1);
        return qxListModel_getTextStyles(*model, modelRef, true, dialog);
    }
    if (flags & QXCOMBOBOX_FONTS)
        return qxListModel_getFontNames(*model, false, dialog, columns);
    // The one kind that gets the address of the pointer, so the caller must go on with *model and
    // not with a copy taken earlier.
    if (flags & QXCOMBOBOX_DIMSTYLES)
        return qxListModel_getDimStyles(model, modelRef, true, dialog);
    return QX_ERROR;
}

// The old model goes first, whatever happens next: when building the new one fails, the combo is
// left without a list model.
int qxComboBox_setListModel(MSDialog* dialog, RawItemHdr* combo, DgnModelRefP model, unsigned flags, bool create,
                            int columns, unsigned* levelId)
{
    if (!dialog || !combo)
        return QX_ERROR;
    ListModel* present = mdlDialog_comboBoxGetListModelP(combo);
    int status = present ? QX_SUCCESS : QX_ERROR;
    if (present)
    {
        mdlDialog_comboBoxSetListModelP(combo, nullptr);
        mdlListModel_destroy(present, true);
    }
    if (!create)
        return status;

    // A null pointer or an id that is not valid in the model both become LEVEL_NULL_ID, and the
    // line style then stays 0.
    LevelId level = levelId && mdlLevel_isValid(model, *levelId) == SUCCESS ? *levelId : LEVEL_NULL_ID;
    Int32 levelStyle = 0;
    if (level != LEVEL_NULL_ID)
        mdlLevel_getSymbology(nullptr, &levelStyle, nullptr, model, level);

    ListModel* list = mdlListModel_create(columns > 0 ? columns : 1);
    status = list ? fillListModel(&list, dialog, model, flags, columns, level, levelStyle) : QX_ERROR;
    // Success with a null list also counts as a failure, so nothing null is handed to the combo.
    if (status != SUCCESS || !list)
    {
        mdlListModel_destroy(list, true);
        return status == SUCCESS ? QX_ERROR : status;
    }
    return mdlDialog_comboBoxSetListModelP(combo, list);
}

int qxComboBox_synchroniseByLevel(MSDialog* dialog, RawItemHdr* combo, DgnModelRefP model, unsigned flags,
                                  unsigned* levelId)
{
    ListModel* list = combo ? mdlDialog_comboBoxGetListModelP(combo) : nullptr;
    if (!dialog || !list || !model)
        return QX_ERROR;
    int status = qxListModel_synchroniseByLevel(dialog, list, model, flags, levelId);
    // Redrawn whatever the status, since some rows may have changed before a failure.
    if (combo->itemP)
        mdlDialog_itemDrawEx(dialog, combo->itemP->itemIndex, 0);
    return status;
}

/* ---- histories ---- */

static bool toWidePath(MSWChar* path, const TChar* rscFile)
{
    if (!rscFile || !*rscFile)
        return false;
    // The limit is one less than the size of the array both callers pass.
    qxTChar_towcs(path, rscFile, QXCOMBOBOX_PATH_MAX - 1);
    return true;
}

int qxComboBox_loadStringListFromRscFile(const TChar* rscFile, RawItemHdr* combo, unsigned id)
{
    MSWChar path[QXCOMBOBOX_PATH_MAX];
    if (!combo || !toWidePath(path, rscFile))
        return QX_ERROR;
    StringList* list = nullptr;
    RscFileHandle file = 0;
    // A file that does not open is no error here: the list stays null and an empty one is made
    // below.
    if (mdlResource_openFile(&file, path, RSC_READONLY) == SUCCESS)
    {
        list = mdlResource_loadStringList(file, Int32(id));
        mdlResource_closeFile(file);
    }
    if (!list)
        list = mdlStringList_create(0, 1);
    // Receives the index at which the new member landed, which the next call fills.
    long first = 0;
    mdlStringList_insertMember(&first, list, 0, 1);
    mdlStringList_setMember(list, first, L"", nullptr);
    return mdlDialog_comboBoxSetStrListP(combo, list, 1);
}

int qxComboBox_saveStringListToRscFile(const TChar* rscFile, RawItemHdr* combo, unsigned id)
{
    MSWChar path[QXCOMBOBOX_PATH_MAX];
    StringList* list = combo ? mdlDialog_comboBoxGetStrListP(combo) : nullptr;
    RscFileHandle file = 0;
    // Everything that can be refused is tested before the list is touched, so on this return the
    // combo still has its history.
    if (!list || !toWidePath(path, rscFile) || mdlResource_openFile(&file, path, RSC_READWRITE) != SUCCESS)
        return QX_ERROR;
    // Taken before the trimming: a history holding just the empty entry counts 1, so an empty list
    // is still written over the stored one.
    long count = mdlStringList_size(list);
    // With 25 entries, 5 are deleted from index 19 on, leaving entries 0 to 18 and 24.
    if (count > QXCOMBOBOX_HISTORY_MAX)
        mdlStringList_deleteMember(list, QXCOMBOBOX_HISTORY_MAX - 1, count - QXCOMBOBOX_HISTORY_MAX);
    // Runs backwards because a deletion shifts the members behind it.
    for (long i = mdlStringList_size(list) - 1; i >= 0; --i)
    {
        MSWChar* text = nullptr;
        if (mdlStringList_getMember(&text, nullptr, list, i) == SUCCESS && (!text || !*text))
            mdlStringList_deleteMember(list, i, 1);
    }
    int status = count > 0 ? mdlResource_addStringList(file, Int32(id), list) : QX_SUCCESS;
    mdlResource_closeFile(file);
    // From here on the history is gone from the combo, even when the write failed.
    mdlDialog_comboBoxSetStrListP(combo, nullptr, 0);
    mdlStringList_destroy(list);
    return status;
}

int qxComboBox_getSelectedDisplayText(RawItemHdr* combo, wchar_t** out, int column)
{
    if (!combo || !out)
        return QX_ERROR;
    int index = mdlDialog_comboBoxGetIndex(combo);
    if (index < 0)
        return QX_ERROR;
    // The kinds of content are tried in turn: list model, tree model, string list. The column has
    // no effect on a string list.
    if (ListModel* model = mdlDialog_comboBoxGetListModelP(combo))
        return qxListCell_getDisplayText(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, index), column), out);
    if (TreeModel* tree = mdlDialog_comboBoxGetTreeModelP(combo))
    {
        // The index is taken as a direct child of the root; deeper nodes are not reached.
        TreeNode* node = mdlTreeNode_getChildAtIndex(mdlTreeModel_getRootNode(tree), index);
        return qxTreeCell_getDisplayText(mdlTreeNode_getCellAtIndex(node, column), out);
    }
    if (StringList* list = mdlDialog_comboBoxGetStrListP(combo))
        return mdlStringList_getMember(out, nullptr, list, index) == SUCCESS ? QX_SUCCESS : QX_ERROR;
    return QX_ERROR;
}
