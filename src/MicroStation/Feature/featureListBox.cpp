/* Feature lists in host list boxes and trees. */
#include "featureListBox.h"
#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include "dialogListBox.h"
#include "draftDialogAccess.h"
#include "featureEdit.h"
#include "featureForest.h"
#include "featureRecord.h"
#include "featureTypes.h"
#include "mainSettings.h"
#include "mdlCnv.h"
#include "mdlColor.h"
#include "mdlListModel.h"
#include "mdlSystem.h"
#include "qxData.h"
#include "qxStringMatch.h"

// Turns a forest of features into the rows of a host list model, and moves the selection between
// those rows and the features' selected flag. featureListBox_update walks the sibling and child
// chains, decides row by row what is shown, and stores each feature's raw address in its row. The
// query and selection calls read that address back, so a row must be rebuilt or repointed before
// its feature is freed. To carry a selection across a rebuild, call featureListBox_getSelections
// first, then the update, then featureListBox_setSelections, because a new model replaces the old
// rows. Trees are only read here, through the same selected-row queries.
typedef QXLIB_SYMBOLOGYFEATURE Feature;

/*----------------------------------------------------------------------------------
  Rows
----------------------------------------------------------------------------------*/

/* A feature name (Windows-1252 field) as host text. */
static void nameToHost(MSWChar* out, size_t outChars, const char* field, size_t fieldBytes)
{
#if QX_WIDE_TEXT
    qxData_textFromCp1252Field(out, outChars, field, fieldBytes);
#else
    char text[FEATURELIST_NAME_CHARS * 4];
    size_t n = qxData_textFromCp1252Field(text, sizeof text, field, fieldBytes);
    // A result of zero or below counts as no text. The buffer is then ended at its start, so
    // callers never display what it held before.
    if (mdlCnv_convertMultibyteToUnicode(text, static_cast<int>(n), out, static_cast<int>(outChars)) <= 0)
        out[0] = 0;
#endif
}

// The model is created with one column, so cell 0 carries everything known about a row.
// cellFeature and featureListBox_setRowFeature test the result for null.
static ListCell* firstCell(RawItemHdr* listBox, int row)
{
    return mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(mdlDialog_listBoxGetListModelP(listBox), row), 0);
}

// Null stands for a missing cell, an unreadable info field and a stored address of 0 alike. The
// address passes through intptr_t so that the 64-bit field fits the platform's pointer size.
static Feature* cellFeature(const ListCell* cell)
{
    Int64 address = 0;
    if (!cell || mdlListCell_getInfoFieldInt64(cell, 0, &address) != SUCCESS)
        return nullptr;
    return reinterpret_cast<Feature*>(static_cast<intptr_t>(address));
}

// The format type is checked before the 64-bit member of the value is read, since a node may hold
// another kind of value. Such a node yields null, and featureListBox_getNextSelectedId then falls
// back on the id in its cell.
static Feature* nodeFeature(const TreeNode* node)
{
    MSValueDescr value{};
    if (!node || mdlTreeNode_getValue(node, &value) != SUCCESS || value.formatType != FMT_INT64SLOT)
        return nullptr;
    return reinterpret_cast<Feature*>(static_cast<intptr_t>(value.value.i64Val));
}

static bool isTree(const RawItemHdr* item)
{
    return item && item->itemP && item->itemP->type == RTYPE_Tree;
}

/* The palette colour of a row; -1 for the list's default. */
static int rowColour(const Feature* feature)
{
    // The first match wins, so the order is a ranking: a feature both hidden and flagged gets the
    // hidden colour, and a top-level separate-menu group gets the table root colour.
    if (feature->iFlags & QXFEATURE_FLAG_Hidden)
        return FEATURELIST_COLOUR_Hidden;
    if (feature->iFlags & (QXFEATURE_FLAG_Flagged | QXFEATURE_FLAG_Temporary))
        return FEATURELIST_COLOUR_Flagged;
    if (!feature->pParent)
        return FEATURELIST_COLOUR_TableRoot;
    if (feature_isGroup(feature) && (feature->iFlags & QXFEATURE_FLAG_SeparateMenu))
        return FEATURELIST_COLOUR_SeparateMenu;
    return -1;
}

static void addRow(ListModel* model, Feature* feature, int depth, bool folderIcon)
{
    ListRow* row = mdlListRow_create(model);
    ListCell* cell = mdlListRow_getCellAtIndex(row, 0);
    // Separators get the address too, so every row can be traced back to its feature.
    mdlListCell_setInfoFieldInt64(cell, 0, static_cast<Int64>(reinterpret_cast<intptr_t>(feature)));
    if (feature->dialog.iType == QXFEATURE_TYPE_Separator)
        mdlListCell_setDisplayText(cell, L"-");
    else
    {
        MSWChar name[FEATURELIST_NAME_CHARS];
        nameToHost(name, FEATURELIST_NAME_CHARS, feature->dialog.cNameA, sizeof feature->dialog.cNameA);
        mdlListCell_setDisplayText(cell, name);
        /* a dropdown group with ordinary contents looks like any folder */
        UInt32 flags = folderIcon ? feature->iFlags & ~QXFEATURE_FLAG_Dropdown : feature->iFlags;
        // For a folder-like dropdown group the dropdown flag is masked out of this copy only, and
        // the top-level argument is forced to false. The feature's own flags stay as they are.
        int icon = feature_getIconByType(flags, feature->dialog.iType, feature->dialog.required.iFilled != 0,
                                         !feature->pParent && !folderIcon);
        if (icon)
            mdlListCell_setIcon(cell, RTYPE_Icon, icon, mdlSystem_getCurrMdlDesc());
        // Depth 2 gives 64 pixels. featureListBox_getNextSelectedId divides by the same constant
        // to recover the depth, so both must change together.
        mdlListCell_setPixelIndent(cell, depth * FEATURELIST_INDENT_PIXELS);
    }
    // Without a palette the rows keep the list's default colour.
    if (gSettings.colourPalette)
    {
        int colour = rowColour(feature);
        if (colour >= 0)
            mdlListCell_setTextColor(cell, mdlColorPal_getColorDescr(gSettings.colourPalette, colour));
    }
    mdlListModel_addRow(model, row);
}

/*----------------------------------------------------------------------------------
  Which features are shown
----------------------------------------------------------------------------------*/

/* needle found in the field, ignoring case */
static bool fieldContains(const char* field, size_t fieldBytes, const char* needle, size_t needleLength)
{
    // The length is bounded by the field size because a name may fill its array without a
    // terminator.
    size_t length = strnlen(field, fieldBytes);
    // The sum is on the left because the sizes are unsigned: with a length of 3 and a needle of 5,
    // length minus needle would wrap to a huge limit. A length of 5 and a needle of 3 tries
    // offsets 0 to 2.
    for (size_t i = 0; i + needleLength <= length; ++i)
        if (qxStringMatch_cmpNoCaseNA(field + i, needle, needleLength) == 0)
            return true;
    return false;
}

bool feature_matchFilterString(const Feature* feature, const char* filterText, int fields)
{
    // An empty filter matches nothing here, so featureListBox_isFeatureShown tests for one first
    // and treats it as no filter at all.
    if (!feature || !filterText || !*filterText)
        return false;
    size_t n = std::strlen(filterText);
    const QXLIB_SYMBOLOGYDIALOG& d = feature->dialog;
    if ((fields & FEATURELIST_FILTER_Name) && fieldContains(d.cNameA, sizeof d.cNameA, filterText, n))
        return true;
    if ((fields & FEATURELIST_FILTER_Description) && fieldContains(d.cDescrA, sizeof d.cDescrA, filterText, n))
        return true;
    if ((fields & FEATURELIST_FILTER_Level) &&
        fieldContains(d.required.cLevelNameA, sizeof d.required.cLevelNameA, filterText, n))
        return true;
    // The level searched is that of the direct parent only; a top-level feature cannot match
    // through this field.
    if ((fields & FEATURELIST_FILTER_ParentLevel) && feature->pParent)
    {
        const QXLIB_ELEMENTSYMBOLOGY& parent = feature->pParent->dialog.required;
        if (fieldContains(parent.cLevelNameA, sizeof parent.cLevelNameA, filterText, n))
            return true;
    }
    return false;
}

bool featureListBox_isFeatureShown(const Feature* feature, const UserProfile* user, bool showHidden, int,
                                   UInt32 flagMask, UInt32 typeMask, const char* filterText, int filterFields,
                                   bool showSeparateMenus, int, int mode)
{
    if (!feature)
        return false;
    const UInt32 flags = feature->iFlags;
    // The mode chooses which hide flags count. A mode outside the three applies none of them, but
    // the tests after the switch still hold.
    switch (mode)
    {
    case FEATURELIST_MODE_Draft:
        // The short-menu flag hides a feature only while the draft menu type is in effect; the
        // other two flags hide it in any Drafting list.
        if ((flags & (QXFEATURE_FLAG_HiddenInDraft | QXFEATURE_FLAG_HiddenInDraftAndConform)) ||
            ((flags & QXFEATURE_FLAG_HiddenInShortMenu) && draftDialog_isDraftMenuType()))
            return false;
        break;
    case FEATURELIST_MODE_Editor:
        if (featureFunc_isFeatureHiddenByUser(feature, user, showHidden))
            return false;
        break;
    case FEATURELIST_MODE_Conform:
        if (flags & QXFEATURE_FLAG_HiddenInDraftAndConform)
            return false;
        break;
    default:
        break;
    }
    if (flags & QXFEATURE_FLAG_NotFound)
        return false;
    if (!showSeparateMenus && (flags & QXFEATURE_FLAG_SeparateMenu))
        return false;
    // One bit in common with the mask is enough. A mask of 0 therefore shows nothing, groups
    // included.
    if (flagMask != FEATURELIST_MASK_ALL && !(flags & flagMask))
        return false;
    // Groups leave before the type and text filters, so a group stays visible even when its own
    // name does not match. The flag tests above do apply to it.
    if (feature_isGroup(feature))
        return true;
    const int type = feature->dialog.iType;
    // A set bit hides its type: 0x8 hides type 3. The range check keeps the shift within 32 bits,
    // and types outside it are not masked.
    if (typeMask != FEATURELIST_MASK_ALL && type >= 0 && type < 32 && (typeMask & (1u << type)))
        return false;
    if (filterText && *filterText && filterFields && !feature_matchFilterString(feature, filterText, filterFields))
        return false;
    return true;
}

/*----------------------------------------------------------------------------------
  Filling
----------------------------------------------------------------------------------*/

namespace {
// The settings that stay the same through the recursion of fillChain; only the chain and the depth
// change. Its pointers are borrowed for the length of one update.
struct FillContext
{
    ListModel*         model;
    const UserProfile* user;
    bool               showHidden;
    int                mode;
    UInt32             flagMask, typeMask;
    const char*        filterText;
    int                filterFields;
    bool               showSeparateMenus;
    bool               flatten;   /* filtering without group rows */
    bool               showDropdownContents;
};
}

// Walks depth first and adds a group's row before its contents, which gives the order seen in the
// list. Each level adds one to the depth.
static void fillChain(const FillContext& c, Feature* chain, int depth)
{
    for (Feature* f = chain; f; f = f->pNext)
    {
        bool shown = featureListBox_isFeatureShown(f, c.user, c.showHidden, 0, c.flagMask, c.typeMask, c.filterText,
                                                   c.filterFields, c.showSeparateMenus, 0, c.mode);
        const bool group = feature_isGroup(f);
        bool hideContents = false, folderIcon = false;
        // A dropdown group whose counted contents all carry the dropdown flag, say 3 of 3, keeps
        // them folded away unless the caller asks for them. With 2 of 3 it is treated as an
        // ordinary folder.
        if (group && (f->iFlags & QXFEATURE_FLAG_Dropdown))
        {
            FEATURE_FLAGCOUNT_ARGS count{0, 0, QXFEATURE_FLAG_Dropdown};
            featureTable_modifyFeatureList(f->pFirstChild, featureFunc_countByFlag, &count);
            if (count.total == count.flagged)
                hideContents = !c.showDropdownContents;
            else
                folderIcon = true;
        }
        if (shown && !(group && c.flatten))
            addRow(c.model, f, depth, folderIcon);
        // Flattening looks into closed groups as well, otherwise matches inside them would be
        // missed. The depth still grows, so a match keeps the indent of its place in the forest
        // although the group rows are absent.
        if (group && !hideContents && ((f->iFlags & QXFEATURE_FLAG_FolderOpen) || c.flatten))
            fillChain(c, f->pFirstChild, depth + 1);
    }
}

int featureListBox_update(Feature* forest, RawItemHdr* listBox, int mode, UInt32 flagMask, UInt32 typeMask,
                          const char* filterText, int filterFields, bool showSeparateMenus,
                          bool keepGroupsWhenFiltering, bool renumber, bool showDropdownContents)
{
    if (!forest || !listBox)
        return QX_ERROR;
    // Ids are renumbered before the rows are built. Callers that keep ids from earlier queries
    // should pass false.
    if (renumber)
        featureTable_addListIds(forest);
    // The new model is filled completely before the box sees it, so a failure leaves the old list
    // in place.
    ListModel* model = mdlListModel_create(1);
    if (!model)
        return QX_ERROR;
    // A filter text counts only together with at least one field to search. A type mask other than
    // the let-through value counts on its own.
    const bool filtering = (filterText && *filterText && filterFields) || typeMask != FEATURELIST_MASK_ALL;
    // The values are matched by position, so their order must follow the members of FillContext.
    const FillContext context{model,    &gSettings.currentUser, gSettings.config.bFeaturesShowHidden != 0,
                              mode,     flagMask,               typeMask,
                              filterText, filterFields,         showSeparateMenus,
                              filtering && !keepGroupsWhenFiltering, showDropdownContents};
    fillChain(context, forest, 0);
    // Fetched before the swap, because afterwards the box would return the new model and the old
    // one could no longer be destroyed.
    ListModel* previous = mdlDialog_listBoxGetListModelP(listBox);
    if (mdlDialog_listBoxSetListModelP(listBox, model, 1) != SUCCESS)
    {
        // The box did not take the new model, so it is still owned here and has to be destroyed.
        mdlListModel_destroy(model, true);
        return QX_ERROR;
    }
    if (previous && previous != model)
        mdlListModel_destroy(previous, true);
    mdlDialog_listBoxNRowsChangedRedraw(listBox, true);
    return 0;
}

/*----------------------------------------------------------------------------------
  Selections
----------------------------------------------------------------------------------*/

static int clearSelected(Feature* feature, void*)
{
    feature->iFlags &= ~QXFEATURE_FLAG_Selected;
    return 0;
}

static int setSelected(Feature* feature, void*)
{
    feature->iFlags |= QXFEATURE_FLAG_Selected;
    return 0;
}

// Clears flags only; the rows highlighted in a list box stay selected.
int featureListBox_clearSelections(Feature* forest)
{
    featureTable_modifyFeatureList(forest, clearSelected, nullptr);
    return 0;
}

// The counterpart for rows: the features' selected flags are not touched. The row range is
// inclusive, so an empty list is skipped rather than given a last row of -1.
static void deselectAll(RawItemHdr* listBox, bool redraw)
{
    int rows = mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(listBox));
    if (rows > 0)
        mdlDialog_listBoxSelectCells(listBox, 0, rows - 1, 0, INT_MAX, false, redraw);
}

int featureListBox_getSelections(Feature* forest, RawItemHdr* listBox, bool clearFirst, bool withDescendants)
{
    if (!forest || !listBox)
        return QX_ERROR;
    if (clearFirst)
        featureListBox_clearSelections(forest);
    bool found = false;
    int row = -1, col = INT_MAX;
    while (mdlDialog_listBoxGetNextSelection(&found, &row, &col, listBox) == SUCCESS && found)
    {
        // The search continues from the given row and column. Setting the column past the end
        // makes it leave this row, so a row is not reported again for another cell.
        col = INT_MAX;   /* on to the next row */
        Feature* feature = featureListBox_getFeatureByRow(listBox, row);
        if (!feature)
            continue;
        feature->iFlags |= QXFEATURE_FLAG_Selected;
        // The flag also reaches contents that have no row, such as those of a closed group.
        if (withDescendants && feature_isGroup(feature))
            featureTable_modifyFeatureList(feature->pFirstChild, setSelected, nullptr);
    }
    return 0;
}

// Flagged features without a row are passed over. With clearFirst the old selection is gone even
// when no row matches and an error is returned.
int featureListBox_setSelections(Feature*, RawItemHdr* listBox, bool clearFirst)
{
    if (!listBox)
        return QX_ERROR;
    if (clearFirst)
        deselectAll(listBox, false);
    bool any = false;
    int rows = mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(listBox));
    for (int row = 0; row < rows; ++row)
    {
        Feature* feature = featureListBox_getFeatureByRow(listBox, row);
        if (feature && (feature->iFlags & QXFEATURE_FLAG_Selected))
        {
            mdlDialog_listBoxSelectCells(listBox, row, row, 0, INT_MAX, true, false);
            any = true;
        }
    }
    return any ? 0 : QX_ERROR;
}

Feature* featureListBox_getFeatureByRow(RawItemHdr* listBox, int row)
{
    return cellFeature(firstCell(listBox, row));
}

// Only the stored address changes. Text, icon, colour and indent keep describing the former
// feature until the list is rebuilt.
int featureListBox_setRowFeature(RawItemHdr* listBox, int row, Feature* feature)
{
    ListCell* cell = firstCell(listBox, row);
    if (!cell)
        return QX_ERROR;
    mdlListCell_setInfoFieldInt64(cell, 0, static_cast<Int64>(reinterpret_cast<intptr_t>(feature)));
    return 0;
}

/* The row at or after *row (exclusive; -1 from the start) that is selected. */
static bool nextSelectedRow(RawItemHdr* item, int* row)
{
    bool found = false;
    int col = INT_MAX;
    StatusInt status = isTree(item) ? mdlDialog_treeGetNextSelection(&found, row, &col, item)
                                    : mdlDialog_listBoxGetNextSelection(&found, row, &col, item);
    return status == SUCCESS && found;
}

Feature* featureListBox_getSelectedFeature(RawItemHdr* listItem, Feature*)
{
    int row = -1;
    if (!listItem || !nextSelectedRow(listItem, &row))
        return nullptr;
    if (isTree(listItem))
        return nodeFeature(mdlTreeModel_getDisplayedNodeAtIndex(mdlDialog_treeGetTreeModelP(listItem), row));
    return featureListBox_getFeatureByRow(listItem, row);
}

int featureListBox_getNextSelectedId(RawItemHdr* listItem, MSWChar* name, FEATURE_LISTROWINFO* info, int* row)
{
    // A null row starts from the top, so repeated calls without it return the same first
    // selection.
    int at = row ? *row : -1;
    if (!listItem || !nextSelectedRow(listItem, &at))
        return -1;
    // Written only when a selection was found; at the end of a loop it still holds the last
    // selected row.
    if (row)
        *row = at;
    const ListCell* cell = nullptr;
    Feature* feature = nullptr;
    if (isTree(listItem))
    {
        const TreeNode* node = mdlTreeModel_getDisplayedNodeAtIndex(mdlDialog_treeGetTreeModelP(listItem), at);
        cell = mdlTreeNode_getCellAtIndex(node, 0);
        feature = nodeFeature(node);
    }
    else
    {
        cell = firstCell(listItem, at);
        feature = cellFeature(cell);
    }
    Int32 id = -1;
    // A list-box row without a feature gives -1, the same as no selection, but row has been
    // advanced and name filled. Only trees fall back on the id in the cell.
    if (feature)
        id = feature->iId;
    else if (isTree(listItem) && mdlListCell_getInfoField(cell, 0, &id) != SUCCESS)
        id = -1;
    if (name)
    {
        name[0] = 0;
        const MSWChar* text = mdlListCell_getDisplayText(cell);
        // A tree node with a feature gives the feature's stored name, while a list row gives its
        // display text, so a separator there returns "-".
        if (isTree(listItem) && feature)
            nameToHost(name, FEATURELIST_NAME_CHARS, feature->dialog.cNameA, sizeof feature->dialog.cNameA);
        else if (text)
        {
            // wcsncpy adds no terminator when the text fills the count, so the last place is kept
            // free and ended explicitly.
            std::wcsncpy(name, text, FEATURELIST_NAME_CHARS - 1);
            name[FEATURELIST_NAME_CHARS - 1] = 0;
        }
    }
    if (info)
    {
        UInt32 iconType = 0;
        Int32 iconId = 0;
        // Both values start at 0, so a row without an icon reports icon id 0. The icon type is
        // read but not passed on.
        mdlListCell_getIcon(cell, &iconType, &iconId);
        info->reserved = 0;
        info->iIconId = iconId;
        info->iIndent = mdlListCell_getPixelIndent(cell) / FEATURELIST_INDENT_PIXELS;
        info->iFlags = feature ? feature->iFlags : 0;
        info->iId = id;
    }
    return id;
}

// Starts from -1 on its own, ignoring what row holds on entry. With nothing selected row receives
// -1, and name and info are left untouched.
int featureListBox_getSelectedId(RawItemHdr* listItem, MSWChar* name, FEATURE_LISTROWINFO* info, int* row)
{
    int at = -1;
    int id = featureListBox_getNextSelectedId(listItem, name, info, &at);
    if (row)
        *row = at;
    return id;
}

/*----------------------------------------------------------------------------------
  Selecting a feature's row
----------------------------------------------------------------------------------*/

static int rowOfFeatureId(RawItemHdr* listBox, int id)
{
    // Compares ids, not addresses, and the first row with the id wins.
    int rows = mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(listBox));
    for (int row = 0; row < rows; ++row)
    {
        Feature* feature = featureListBox_getFeatureByRow(listBox, row);
        if (feature && feature->iId == id)
            return row;
    }
    return -1;
}

int featureListBox_selectRowByFeature(Feature* forest, Feature* feature, bool putAtTop, bool clearOtherSelections,
                                      int, bool redraw)
{
    if (!forest || !feature)
        return QX_ERROR;
    bool opened = false;
    // fillChain enters only open groups when not flattening, so every closed ancestor must be
    // opened or the row would not exist. The flags stay set even if no list box is found below.
    for (Feature* p = feature->pParent; p; p = p->pParent)
        if (feature_isGroup(p) && !(p->iFlags & QXFEATURE_FLAG_FolderOpen))
        {
            p->iFlags |= QXFEATURE_FLAG_FolderOpen;
            opened = true;
        }
    int slot = -1;
    RawItemHdr* listBox = dialog_getFTEorDraftListBox(&slot);
    if (!listBox)
        return QX_ERROR;
    // Slot -2 is the editor's list, rebuilt without filters and with renumbering. Otherwise the
    // slot selects the Drafting dialog whose own filters are applied again, without renumbering.
    if (opened && slot == -2)
        featureListBox_update(forest, listBox, FEATURELIST_MODE_Editor, FEATURELIST_MASK_ALL, FEATURELIST_MASK_ALL,
                              nullptr, 0, true, true, true, true);
    else if (opened)
        featureListBox_update(forest, listBox, FEATURELIST_MODE_Draft, *draftDialog_getFlagFilterP(slot),
                              *draftDialog_getFeatureTypeMaskP(slot), draftDialog_getFilterString(slot),
                              draftDialog_getFilterMode(slot), false, true, false,
                              gSettings.dialog.draft.dialog[slot].iShowEmptyGroups != 0);
    // Looked up after the rebuild, since opening groups shifts the row numbers. A feature that the
    // filters keep out has no row and ends in an error.
    int row = rowOfFeatureId(listBox, feature->iId);
    if (row < 0)
        return QX_ERROR;
    if (clearOtherSelections)
        deselectAll(listBox, false);
    mdlDialog_listBoxSelectCells(listBox, row, row, 0, INT_MAX, true, redraw);
    int top = 0, bottom = -1;
    mdlDialog_listBoxGetDisplayRange(&top, &bottom, nullptr, nullptr, listBox);
    // Scrolls no further than needed. With rows 10 to 19 in view, row 25 makes 25 - 9 = 16 the top
    // row, which puts row 25 at the bottom edge; a row already in view stays where it is.
    if (putAtTop || row < top)
        mdlDialog_listBoxSetTopRow(listBox, row);
    else if (row > bottom)
        mdlDialog_listBoxSetTopRow(listBox, row - (bottom - top));
    mdlDialog_itemsSynch(listBox->ownerDialogP);
    return 0;
}
