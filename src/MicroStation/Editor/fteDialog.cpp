/* The feature table editor's dialog logic: which items are shown, enabled and filled for
   the selection and the working copy, its menus, its layout and its option dialogs. */
#include "fteDialog.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include <iterator>
#include <string>
#include "conformChangeCriteria.h"
#include "dialog.h"
#include "dialogClose.h"
#include "dialogListBox.h"
#include "featureEdit.h"
#include "featureElmTypes.h"
#include "featureForest.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "featureSymbField.h"
#include "featureSymbText.h"
#include "featureTables.h"
#include "featureText.h"
#include "fteDialogAccess.h"
#include "fteOptionPages.h"
#include "fteResources.h"
#include "fteSet.h"
#include "fteSymbologyPickers.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlResource.h"
#include "mdlState.h"
#include "qxCell.h"
#include "qxColour.h"
#include "qxComboBox.h"
#include "qxDialog.h"
#include "qxTabPage.h"
#include "qxWindow.h"
#include "toolsServices.h"

/* set when a table's lock file could not be taken; a read-only editor edits nothing */
static UInt8 s_openedReadOnly = 0;

namespace {

using Feature = QXLIB_SYMBOLOGYFEATURE;

// Pairs an option dialog with the tab list inside it, so that a search for the open dialog can
// also ask which of its pages is active. The same table drives closing the dialogs, so an option
// dialog left out of it is neither found nor closed here.
struct FteDlgOptions
{
    Int32 dialogId;
    Int32 tabListId;
};
/* in the order the current option dialog is looked for */
const FteDlgOptions kFteDlgOptions[] = {
    {FTEDIALOG_OPTS_Cell, 42300},         {FTEDIALOG_OPTS_Text, 42304},      {FTEDIALOG_OPTS_LinearShapes, 42302},
    {FTEDIALOG_OPTS_Linear, 42301},       {FTEDIALOG_OPTS_Shape, 42303},     {FTEDIALOG_OPTS_Command, 42305},
    {FTEDIALOG_OPTS_Dimension, 42308},    {FTEDIALOG_OPTS_Note, 42306},      {FTEDIALOG_OPTS_3DObject, 42307},
    {FTEDIALOG_OPTS_Hatch, 42309},        {FTEDIALOG_OPTS_AnyElement, 42310},
};

/* the option dialog of a feature type; 0 for none */
Int32 fteDlgOptionsOfType(int type)
{
    // The configuration can send linear features to a different dialog than usual, so the answer
    // may change for the same type when that setting changes. A type without a case, such as a
    // separator, gives 0, which fteDialog_showOptions takes as nothing to open.
    switch (type)
    {
    case QXFEATURE_TYPE_Cell: return FTEDIALOG_OPTS_Cell;
    case QXFEATURE_TYPE_Linear:
        return gSettings.config.bCheckShapesAsLinear ? FTEDIALOG_OPTS_LinearShapes : FTEDIALOG_OPTS_Linear;
    case QXFEATURE_TYPE_Shape: return FTEDIALOG_OPTS_Shape;
    case QXFEATURE_TYPE_Text: return FTEDIALOG_OPTS_Text;
    case QXFEATURE_TYPE_Command: return FTEDIALOG_OPTS_Command;
    case QXFEATURE_TYPE_Dimension: return FTEDIALOG_OPTS_Dimension;
    case QXFEATURE_TYPE_Note: return FTEDIALOG_OPTS_Note;
    case QXFEATURE_TYPE_Hatch: return FTEDIALOG_OPTS_Hatch;
    case QXFEATURE_TYPE_3DObject: return FTEDIALOG_OPTS_3DObject;
    case QXFEATURE_TYPE_AnyElement: return FTEDIALOG_OPTS_AnyElement;
    default: return 0;
    }
}

void fteDlgShow(MSDialog* db, UInt32 type, Int32 id, bool shown)
{
    qxDialog_itemVisible(db, id, type, shown);
}

void fteDlgEnable(MSDialog* db, UInt32 type, Int32 id, bool enabled)
{
    qxDialog_itemEnable(db, id, type, enabled);
}

// Gives null both for a null dialog and for an item the dialog does not hold. Callers rely on this
// to pass an editor that may be closed straight in and to test just the result.
RawItemHdr* fteDlgRaw(MSDialog* db, UInt32 type, Int32 id)
{
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, type, id, 0) : nullptr;
    return item ? item->rawItemP : nullptr;
}

/* What the selected rows of the editor's list hold. */
struct FteDlgSelection
{
    int      count = 0;
    bool     rootSelected = false;
    bool     groupSelected = false;
    // Starts true and is cleared by the first selected feature that is no group. An empty
    // selection would leave it true, so fteDlgReadSelection resets it at the end.
    bool     allGroups = true;
    UInt32   lastFlags = 0;
    // The first and last selected features in row order, borrowed from the forest. They are the
    // same pointer when one feature is selected and null when none is; the working copy follows
    // the last one.
    Feature* first = nullptr;
    Feature* last = nullptr;
};

/* The features of the selected rows, in row order. */
std::vector<Feature*> fteDlgSelectedFeatures(RawItemHdr* listBox)
{
    std::vector<Feature*> features;
    Feature* forest = gSettings.featureForest;
    if (!listBox || !forest)
        return features;
    // The row variable is the cursor of the walk: the list box call moves it on to the next
    // selected row and leaves it unchanged when there is none, which ends the loop. A row whose id
    // is negative or not in the forest adds nothing, but the walk goes on past it, so the result
    // can be shorter than the number of selected rows.
    for (int row = -1;;)
    {
        const int before = row;
        const int id = featureListBox_getNextSelectedId(listBox, nullptr, nullptr, &row);
        if (row == before)
            break;
        if (Feature* feature = id >= 0 ? feature_getById(forest, id) : nullptr)
            features.push_back(feature);
    }
    return features;
}

FteDlgSelection fteDlgReadSelection(RawItemHdr* listBox)
{
    FteDlgSelection s;
    for (Feature* feature : fteDlgSelectedFeatures(listBox))
    {
        ++s.count;
        s.lastFlags = feature->iFlags;
        s.last = feature;
        if (!s.first)
            s.first = feature;
        // A feature without a parent is the root of a table. One such row among many is enough to
        // block cutting, deleting and moving for the whole selection.
        if (!feature->pParent)
            s.rootSelected = true;
        if (feature_isGroup(feature))
            s.groupSelected = true;
        else
            s.allGroups = false;
    }
    if (s.count == 0)
        s.allGroups = false;
    return s;
}

// Looks for the mark that copy and cut leave on features in the forest, so it is true after a copy
// as well as after a cut. It searches the tree, which is why the callers ask only when something
// is selected.
bool fteDlgCutPending()
{
    return gSettings.featureForest &&
           featureTable_findFirstByFlag(gSettings.featureForest, QXFEATURE_FLAG_Flagged) != nullptr;
}

bool fteDlgIsSeparator(const Feature* feature)
{
    return feature && feature->dialog.iType == QXFEATURE_TYPE_Separator;
}

/* number of ';'-separated statements of a key-in text */
int fteDlgStatementCount(const char* keyin)
{
    // Counts separators and adds one: "a;b;c" has two and gives 3. An empty text still counts as
    // 1, and a trailing ';' counts the empty statement after it.
    int count = 1;
    for (const char* c = keyin; *c; ++c)
        count += *c == ';';
    return count;
}

/* where the user's key-in goes among the generated statements */
void fteDlgKeyinPosition(MSDialog* options)
{
    auto& keyin = gSettings.dialog.feature.keyin;
    const int order = symbologyDialog.iCustomKeyinOrder;
    const int statements = fteDlgStatementCount(symbologyDialog.cKeyinA);
    // Order 0 gives placement 0, and a negative order or one at or past statements - 2 gives
    // placement 2; what lies between is a line number. With five statements, orders 1 and 2 become
    // line numbers and order 3 is already placement 2. With three statements or fewer no order
    // reaches the middle case.
    if (order == 0)
        keyin.iPlacement = 0;
    else if (order < 0 || order >= statements - 2)
        keyin.iPlacement = 2;
    else
    {
        keyin.iPlacement = 1;
        keyin.dAtLine = order;
        // The largest order that can reach this branch, so the spin box cannot run past the last
        // valid line: five statements give 5 - 3 = 2.
        const double maximum = statements - 3;
        if (RawItemHdr* spin = fteDlgRaw(options, RTYPE_SpinBox, FTEDIALOG_ITEM_KeyinLine))
            mdlDialog_spinBoxSetInfo(spin, nullptr, &maximum, nullptr, true);
    }
}

/* the user-data word view: a row of sixteen bytes as eight words, the bytes as hex and text */
constexpr Int32 kFteDlgUserDataText = 40429;
constexpr Int32 kFteDlgUserDataRow = 38662;
constexpr Int32 kFteDlgUserDataWord = 38665;

void fteDlgUserDataView(MSDialog* o)
{
    auto& props = gSettings.dialog.fte.props;
    const QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
    // The stored length is not used as it stands: a negative one becomes 0 and a large one is cut
    // to one below the array size, so the loops below stay inside cUserData.
    const int count = r.iUserDataLength < 0 ? 0 : std::min<int>(r.iUserDataLength, QXSYMB_USERDATA_MAX - 1);
    props.iUserDataByteCount = count;
    if (props.iUserDataRow < 0)
        props.iUserDataRow = 0;
    // A row covers sixteen bytes, and a row that starts at or past the end goes back by one. With
    // 40 bytes, rows 0 to 2 hold data; row 3 would start at byte 48 and becomes row 2. Row 0 stays
    // even when there are no bytes. The spin box is synchronised afterwards so that it shows the
    // corrected row.
    if (props.iUserDataRow > 0 && props.iUserDataRow * 16 >= count)
        --props.iUserDataRow;
    qxDialog_itemSync(o, kFteDlgUserDataRow, RTYPE_SpinBox);

    static const char kHex[] = "0123456789ABCDEF";
    std::string hex, text;
    hex.reserve(size_t(count) * 2);
    for (int i = 0; i < count; ++i)
    {
        const UInt8 b = r.cUserData[i];
        hex += kHex[b >> 4];
        hex += kHex[b & 0xF];
        text += (b >= 0x20 && b < 0x7F) ? char(b) : '.';
    }
    // the stored field holds whole bytes only; the text item shows them all
    const size_t fits = std::min(hex.size(), (sizeof props.cUserDataHexA - 1) & ~size_t(1));
    // The limit leaves room for the terminator and is rounded down to an even number, so no byte
    // is cut between its two digits. A field of 100 characters would take 99 rounded down to 98
    // digits, which is 49 bytes. The copy brings no terminator, hence the next statement.
    std::memcpy(props.cUserDataHexA, hex.data(), fits);
    props.cUserDataHexA[fits] = '\0';
    // The data goes in as an argument and not as the format, since a user byte may be '%'. Bytes
    // outside the printable range were turned into dots above, so no embedded zero ends the text
    // early; a text too long for the field is cut.
    std::snprintf(props.cUserDataAsciiA, sizeof props.cUserDataAsciiA, "%s", text.c_str());

    /* low byte first; bytes past the count read as 0 */
    for (int i = 0; i < 8; ++i)
    {
        // Byte offset of the word: eight words to a row, two bytes to a word. Word 3 of row 1 is
        // at (8 + 3) * 2 = 22, and bytes 0x34 and 0x12 there show as 0x1234. With an odd count the
        // last word has its high byte 0.
        const int at = (props.iUserDataRow * 8 + i) * 2;
        int word = 0;
        if (at < count)
            word = r.cUserData[at];
        if (at + 1 < count)
            word |= r.cUserData[at + 1] << 8;
        props.iUserDataWords[i] = word;
    }
    // Entry type 0 shows the text form and 1 the hex form; with another type the multi-line item
    // keeps what it has. Both strings hold plain ASCII, so widening them character by character
    // loses nothing.
    if (props.iUserDataEntryType == 0 || props.iUserDataEntryType == 1)
    {
        const std::string& shown = props.iUserDataEntryType == 0 ? text : hex;
        dialog_displayMLText(o, kFteDlgUserDataText, std::wstring(shown.begin(), shown.end()).c_str());
    }
    qxDialog_itemSync(o, kFteDlgUserDataWord, RTYPE_SpinBox);
}

void fteDlgCloseAllOptions()
{
    // Goes through the whole table, unlike fteDialog_getFeatureOptions, which stops at the first
    // open dialog. Several option dialogs may be open at once and each found is closed.
    for (const FteDlgOptions& o : kFteDlgOptions)
        if (MSDialog* db = mdlDialog_find(o.dialogId, nullptr))
            qxWindow_close(db);
}

const TChar* const kFteDlgReadOnly = TEXT("The Feature Table Editor is currently set to Read-Only");
const TChar* const kFteDlgNothingSelected = TEXT("Nothing is selected");

void fteDlgBalloon(MSDialog* db, Int32 id, const TChar* text)
{
    qxDialog_itemSetDisabledBalloonText(db, RTYPE_IconCmd, id, text);
}

/* The toolbar of step 12 and the lower panel's drafting toggles. */
void fteDlgToolbar(MSDialog* editor, const FteDlgSelection& s, bool single, bool edit, bool cutPending)
{
    // Each button gets its state first and then the reason shown while it is disabled. Missing
    // edit right outranks an empty selection, and these two cases end the function early, so the
    // more specific reasons below are given only to an editor that may edit and has a selection.
    const bool any = s.count > 0;
    const bool many = s.count > 1;
    struct
    {
        Int32 id;
        bool  enabled;
    } const buttons[] = {
        {FTEDIALOG_ITEM_Insert, edit && any && single},
        {FTEDIALOG_ITEM_InsertGroup, edit && any && single},
        {FTEDIALOG_ITEM_Cut, edit && any && !s.rootSelected},
        {FTEDIALOG_ITEM_Delete, edit && any && !s.rootSelected},
        {FTEDIALOG_ITEM_Copy, edit && any},
        {FTEDIALOG_ITEM_Paste, edit && any && single && cutPending},
    };
    for (const auto& b : buttons)
    {
        fteDlgEnable(editor, RTYPE_IconCmd, b.id, b.enabled);
        if (!edit)
            fteDlgBalloon(editor, b.id, kFteDlgReadOnly);
        else if (!any)
            fteDlgBalloon(editor, b.id, kFteDlgNothingSelected);
    }
    fteDlgEnable(editor, RTYPE_GroupBox, FTEDIALOG_ITEM_MoveButtons, edit && any && !s.rootSelected);
    if (!edit || !any)
        return;
    // These reasons are set after the general ones, and the last text set for a button is the one
    // that counts. With several rows selected and nothing cut or copied, the paste button
    // therefore ends up with the text about the clipboard, not the one about the rows.
    if (many)
    {
        fteDlgBalloon(editor, FTEDIALOG_ITEM_Insert, TEXT("Select only one row to insert into"));
        fteDlgBalloon(editor, FTEDIALOG_ITEM_InsertGroup, TEXT("Select only one row to insert into"));
        fteDlgBalloon(editor, FTEDIALOG_ITEM_Paste, TEXT("Select only one row to paste into"));
    }
    if (s.rootSelected)
        for (Int32 id : {FTEDIALOG_ITEM_Cut, FTEDIALOG_ITEM_Delete})
            fteDlgBalloon(editor, id, TEXT("Operation not allowed on root feature table"));
    if (!cutPending)
        fteDlgBalloon(editor, FTEDIALOG_ITEM_Paste, TEXT("Nothing has been cut or copied"));
}

/* text sizes in UORs for the items that edit in UORs */
void fteDlgTextSizes(double uors)
{
    const QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
    // Converts from master units by multiplying: a width of 0.5 at 1000 units per master gives
    // 500. Notes share the text fields, while dimensions have fields of their own on both sides.
    // Other types leave the converted values as they were.
    if (symbologyDialog.iType == QXFEATURE_TYPE_Text || symbologyDialog.iType == QXFEATURE_TYPE_Note)
    {
        gSettings.dialog.fte.text.dWidthUORs = r.dTextWidth * uors;
        gSettings.dialog.fte.text.dHeightUORs = r.dTextHeight * uors;
    }
    else if (symbologyDialog.iType == QXFEATURE_TYPE_Dimension)
    {
        gSettings.dialog.fte.dim.text.dWidthUORs = r.dDimTextWidth * uors;
        gSettings.dialog.fte.dim.text.dHeightUORs = r.dDimTextHeight * uors;
    }
}

/* The colour combo of the editor for the working copy's colour; a colour that is not in
   the combo's list rebuilds the pickers for the working copy's level first. */
void fteDlgSetColourCombo(MSDialog* editor, DgnModelRefP model)
{
    RawItemHdr* combo = fteDlgRaw(editor, RTYPE_ComboBox, FTEDIALOG_ITEM_Colour);
    if (!combo)
        return;
    const QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
    unsigned    value = 0;
    RgbColorDef rgb = {r.rgbColour[0], r.rgbColour[1], r.rgbColour[2]};
    // The first try uses the list as it is. If it fails, an index below 256 is given up on, and so
    // is a colour that the model cannot turn into an element colour; the converted value itself is
    // not used, just whether the conversion worked. What remains is a colour for which the pickers
    // are worth rebuilding.
    if (qxColour_elementColourToComboValue(&value, &rgb, r.iColour, combo, model) != QX_SUCCESS)
    {
        unsigned made = 0;
        if (r.iColour < 256 || qxColour_rgbToElementColour(&made, &rgb, model) != QX_SUCCESS)
            return;
        // The field may be filled to its last byte without a terminator, so its length is bounded
        // by its size. The name is needed only to find the level id; when the model has no such
        // level, the pickers are built with a null level instead.
        std::wstring level(r.cLevelNameA, r.cLevelNameA + strnlen(r.cLevelNameA, sizeof r.cLevelNameA));
        LevelId      id = 0;
        unsigned     levelId = 0;
        const bool   known = mdlLevel_getIdFromName(&id, model, 0, level.c_str()) == SUCCESS;
        levelId = id;
        if (fteHooks_buildV8SymbologyPickers(editor, FTEDIALOG_ITEM_Colour, nullptr, model, 2, true, 1,
                                             known ? &levelId : nullptr) != QX_SUCCESS)
            return;
        // The raw item is fetched again because rebuilding the pickers can replace it, and the
        // pointer taken at the top may then be stale. The colour is looked up a second time in the
        // new list, and the combo is left alone if it is still missing.
        combo = fteDlgRaw(editor, RTYPE_ComboBox, FTEDIALOG_ITEM_Colour);
        if (!combo || qxColour_elementColourToComboValue(&value, &rgb, r.iColour, combo, model) != QX_SUCCESS)
            return;
    }
    qxDialog_itemSetValueInt(Int32(value), editor, FTEDIALOG_ITEM_Colour, RTYPE_ComboBox);
}

/* the hide, separate-menu and drop-down settings from a feature's flags */
void fteDlgHideFromFlags(UInt32 flags)
{
    auto& draft = gSettings.dialog.fte.draft;
    // The first flag that matches wins, so a feature carrying several hide flags shows the mode of
    // the earliest test. Without any of them just iHide is cleared; iHiddenMode keeps its old
    // value, which does no harm since the mode button is disabled while iHide is 0.
    if (flags & QXFEATURE_FLAG_HiddenInShortMenu)
        draft.iHide = 1, draft.iHiddenMode = 0;
    else if (flags & QXFEATURE_FLAG_HiddenInDraft)
        draft.iHide = 1, draft.iHiddenMode = 1;
    else if (flags & QXFEATURE_FLAG_HiddenInDraftAndConform)
        draft.iHide = 1, draft.iHiddenMode = 2;
    else
        draft.iHide = 0;
    draft.iSeparateMenu = (flags & QXFEATURE_FLAG_SeparateMenu) ? 1 : 0;
    gSettings.dialog.fte.iDropdown = (flags & QXFEATURE_FLAG_Dropdown) ? 1 : 0;
}

/* What the required text style leaves the feature to check itself. */
struct FteDlgTextAllowed
{
    // The defaults allow everything, which is the right answer for a feature that does not check a
    // text style. fteDlgTextStyleRules takes permissions away from there.
    bool font = true, size = true, spacing = true, slant = true, overrideColour = true;
};

/* The working copy's text constraints by its required text style (step 8). */
FteDlgTextAllowed fteDlgTextStyleRules()
{
    // Besides returning what is allowed, this clears the switches of the working copy that are
    // not. Step 9 of fteDialog_updateItems can then copy those switches into the feature, so the
    // call has a lasting effect beyond the dialog.
    QXLIB_SYMBOLOGYCHECKS& c = symbologyDialog.checks;
    FteDlgTextAllowed a;
    if (!c.iColour)
        a.overrideColour = false;
    // Without a named style there is nothing to take over, so the switches stay as they are. An
    // override colour already disallowed because colour is unchecked is not cleared here;
    // fteDialog_updateItems has done that before the call.
    if (!c.iTextStyle || comSymb_textStyleIsNoneA(symbologyDialog.required.cTextStyleA))
        return a;
    a.font = comSymb_allowTextFont(&symbologyDialog);
    a.size = comSymb_allowTextSize(&symbologyDialog);
    a.spacing = comSymb_allowTextSpacing(&symbologyDialog);
    a.slant = comSymb_allowTextSlant(&symbologyDialog);
    a.overrideColour = a.overrideColour && comSymb_allowColourOverride(&symbologyDialog);
    if (!a.font)
        c.iTextFont = 0;
    // Width and height fall together, and the scale lock goes with them because it has no checked
    // size left to apply to.
    if (!a.size)
        c.iTextWidth = c.iTextHeight = 0, c.biScaleLock = 0;
    if (!a.spacing)
        c.iLineSpacing = 0;
    if (!a.slant)
        c.iTextSlant = 0;
    if (!a.overrideColour)
        c.iTextColour = 0;
    return a;
}

/* Items of the option pages shown while their switch is on. */
struct FteDlgSwitchItems
{
    // A pointer to member names the switch, so that one loop can test a different field for each
    // item. A new item of this kind needs just a row in the table below.
    Int32 QXLIB_SYMBOLOGYCHECKS::*check;
    UInt32 type;
    Int32  id;
};
const FteDlgSwitchItems kFteDlgSwitchItems[] = {
    {&QXLIB_SYMBOLOGYCHECKS::iCellName, RTYPE_Text, 36266},
    {&QXLIB_SYMBOLOGYCHECKS::iCellType, RTYPE_OptionButton, 37014},
    {&QXLIB_SYMBOLOGYCHECKS::iCellLibrary, RTYPE_Text, 36303},
    {&QXLIB_SYMBOLOGYCHECKS::iCellLibraryDate, RTYPE_Text, 36412},
    {&QXLIB_SYMBOLOGYCHECKS::iFill, RTYPE_ComboBox, 38003},
    {&QXLIB_SYMBOLOGYCHECKS::iTextStyle, RTYPE_ComboBox, 38012},
    {&QXLIB_SYMBOLOGYCHECKS::iTextString, RTYPE_Text, 36405},
};

/* the text items a text style may take over: its toggle, text and combo */
struct FteDlgTextItems
{
    // An item number of 0 in the text or combo column means that the constraint has no such item,
    // as for the override colour, which has a combo but no text. The loop in fteDlgConstraintItems
    // passes over those columns.
    Int32  toggle;
    Int32 QXLIB_SYMBOLOGYCHECKS::*check;
    bool   FteDlgTextAllowed::*allowed;
    Int32  text;
    Int32  combo;
};
const FteDlgTextItems kFteDlgTextItems[] = {
    {35014, &QXLIB_SYMBOLOGYCHECKS::iTextFont, &FteDlgTextAllowed::font, 36204, 38001},
    {35015, &QXLIB_SYMBOLOGYCHECKS::iTextHeight, &FteDlgTextAllowed::size, 36205, 0},
    {35016, &QXLIB_SYMBOLOGYCHECKS::iTextWidth, &FteDlgTextAllowed::size, 36261, 0},
    {35103, &QXLIB_SYMBOLOGYCHECKS::iLineSpacing, &FteDlgTextAllowed::spacing, 36255, 0},
    {35312, &QXLIB_SYMBOLOGYCHECKS::iTextSlant, &FteDlgTextAllowed::slant, 36411, 0},
    {35120, &QXLIB_SYMBOLOGYCHECKS::iTextColour, &FteDlgTextAllowed::overrideColour, 0, 38014},
};

constexpr Int32 kFteDlgFillColourToggle = 35045;
constexpr Int32 kFteDlgFillColour = 38011;

/* Step 8 on an option dialog or dialog 96: items per their switches, and what the rules
   no longer allow disabled. */
void fteDlgConstraintItems(MSDialog* db, const FteDlgTextAllowed& a, bool fillColour)
{
    if (!db)
        return;
    const QXLIB_SYMBOLOGYCHECKS& c = symbologyDialog.checks;
    for (const FteDlgSwitchItems& s : kFteDlgSwitchItems)
        fteDlgShow(db, s.type, s.id, c.*s.check != 0);
    fteDlgEnable(db, RTYPE_ToggleButton, kFteDlgFillColourToggle, fillColour);
    fteDlgEnable(db, RTYPE_ComboBox, kFteDlgFillColour, fillColour);
    for (const FteDlgTextItems& t : kFteDlgTextItems)
    {
        // The toggle stays visible but is disabled when the text style decides the value, so the
        // user can see that the constraint exists. The value items also depend on the switch: a
        // text item shows whenever it is on, a combo only if it is allowed too.
        const bool allowed = a.*t.allowed;
        const bool on = c.*t.check != 0;
        fteDlgEnable(db, RTYPE_ToggleButton, t.toggle, allowed);
        if (t.text)
        {
            fteDlgShow(db, RTYPE_Text, t.text, on);
            fteDlgEnable(db, RTYPE_Text, t.text, allowed);
        }
        if (t.combo)
        {
            fteDlgShow(db, RTYPE_ComboBox, t.combo, on && allowed);
            fteDlgEnable(db, RTYPE_ComboBox, t.combo, allowed);
        }
    }
}

} // namespace

// Reads and writes the same state: a null pointer asks for the current value, a non-null one
// stores it first, and the return then reports the new value.
bool fteDialog_openedReadOnly(const UInt8* value)
{
    if (value)
        s_openedReadOnly = *value;
    return s_openedReadOnly != 0;
}

// The four basic ranges count for any type. The others count only for types that use them, so a
// cell range switch left on in a text feature does not make the answer true. Null settings and
// types without ranges of their own give false.
bool fteDialog_anyRangesOn(const QXLIB_SYMBOLOGYDIALOG* settings)
{
    if (!settings)
        return false;
    const QXLIB_SYMBOLOGYCHECKS& c = settings->checks;
    if (c.iLevelRange || c.iColourRange || c.iWeightRange || c.iStyleRange)
        return true;
    switch (settings->iType)
    {
    case QXFEATURE_TYPE_Cell:
        return c.iCellXScaleRange || c.iCellYScaleRange || c.iCellZScaleRange;
    case QXFEATURE_TYPE_Text:
        return c.iFontRange || c.iTextWidthRange || c.iTextHeightRange || c.iTextStyleRange;
    case QXFEATURE_TYPE_Dimension:
    case QXFEATURE_TYPE_Note:
        return c.iTextWidthRange || c.iTextHeightRange || c.iTextStyleRange || c.iDimStyleRange;
    default:
        return false;
    }
}

bool fteDialog_isFTEDBP(MSDialog* dialog)
{
    // The first test matters when both are null: with no editor open, a null dialog would
    // otherwise compare equal and pass as the editor.
    return dialog && dialog == fteDialog_getDBP();
}

RawItemHdr* fteDialog_getTreeOrListBoxP()
{
    MSDialog* editor = fteDialog_getDBP();
    /* a tree without a model is not showing the features */
    RawItemHdr* tree = fteDlgRaw(editor, RTYPE_Tree, FTEDIALOG_TREE);
    if (tree && mdlDialog_treeGetTreeModelP(tree))
        return tree;
    return fteDialog_getListBoxP();
}

int fteDialog_sortColumnByNumber(double a, double b)
{
    // Compares instead of subtracting, because a difference turned into an int loses its fraction:
    // 0.25 - 0.5 would become 0 and the two rows would count as equal.
    return a < b ? -1 : a > b ? 1 : 0;
}

// Copies the whole dialog structure, not just the fields the editor shows. It neither checks the
// edit right nor marks the table modified; fteDialog_saveChanges does both around the call.
// Passing the feature's own structure is allowed and does nothing.
int fteDialog_copyDialogToFeature(QXLIB_SYMBOLOGYFEATURE* feature, const QXLIB_SYMBOLOGYDIALOG* settings)
{
    if (!feature || !settings)
        return QX_ERROR;
    if (&feature->dialog != settings)
        feature->dialog = *settings;
    return QX_SUCCESS;
}

MSDialog* fteDialog_getFeatureOptions(int* tabPageId)
{
    for (const FteDlgOptions& o : kFteDlgOptions)
        if (MSDialog* db = mdlDialog_find(o.dialogId, nullptr))
        {
            // The page number is written on both ways out, so a caller need not clear it: the
            // active page of the dialog found, or 0 when none is open.
            if (tabPageId)
                *tabPageId = qxTabPage_getActiveTabPageId(db, o.tabListId);
            return db;
        }
    if (tabPageId)
        *tabPageId = 0;
    return nullptr;
}

int fteDialog_showOptions()
{
    RawItemHdr* list = fteDialog_getTreeOrListBoxP();
    Feature*    selected = list ? featureListBox_getSelectedFeature(list, nullptr) : nullptr;
    // Groups have no options, so for them and for an empty selection just the default command is
    // restarted. Otherwise the dialog follows the type in the working copy, which may differ from
    // the stored feature while edits are pending.
    if (selected && !feature_isGroup(selected))
    {
        dialog_closeOptionWindows(true);
        gSettings.dialog.feature.keyin.iKeyinTools = 5;
        if (Int32 id = fteDlgOptionsOfType(symbologyDialog.iType))
        {
            if (!mdlDialog_find(id, nullptr))
                mdlDialog_open(0, id);
            // The update runs without reload on purpose: reloading would replace the working copy
            // with the stored feature and lose edits that have not been saved yet.
            fteDialog_updateItems(fteDialog_getDBP(), false);
        }
    }
    mdlState_startDefaultCommand();
    return QX_SUCCESS;
}

/* the feature the working copy was last taken from */
static const void* s_workingCopyFrom = nullptr;

// Brings the open dialogs in line with the selection in numbered steps whose order counts, since
// later steps read the flags and switches that earlier ones set. With reload the working copy is
// taken afresh from the last selected feature; without it, pending edits stay. The change criteria
// dialog and the multiple-set dialog use the same code but skip the parts that belong to the
// editor's selection.
void fteDialog_updateItems(MSDialog* dialog, bool reload)
{
    /* 1: what is open and what is selected */
    DgnModelRefP model = mdlModelRef_getActive();
    const double uors = model ? mdlModelRef_getUorPerMaster(model) : 1.0;
    MSDialog*    editor = fteDialog_getDBP();
    MSDialog*    criteria = mdlDialog_find(CHANGECRITERIA_DIALOGID, nullptr);
    const bool   edit = tools_allowFeatureEdit();
    const bool   multiSet = fteSet_isDialog(dialog);
    const bool   isCriteria = dialog && dialog == criteria;
    RawItemHdr*  listBox = editor ? fteDialog_getListBoxP() : nullptr;
    bool         single = false;
    if (editor && !isCriteria)
    {
        int selectedRows = 0;
        // Counts selected rows but stops at two, since only "exactly one" matters. The start value
        // -2 lets the first pass run although row is -1. With row 4 alone selected, the first call
        // moves row to 4 and counts 1, the second leaves it there and ends the loop.
        for (int row = -1, before = -2; listBox && selectedRows < 2 && row != before;)
        {
            before = row;
            featureListBox_getNextSelectedId(listBox, nullptr, nullptr, &row);
            selectedRows += row != before;
        }
        single = selectedRows == 1;
        fteDlgShow(editor, RTYPE_ToggleButton, FTEDIALOG_ITEM_Hide, single);
        fteDlgShow(editor, RTYPE_OptionButton, FTEDIALOG_ITEM_HideMode, single);
        fteDlgShow(editor, RTYPE_ToggleButton, FTEDIALOG_ITEM_Dropdown, single);
        fteDlgShow(editor, RTYPE_ToggleButton, FTEDIALOG_ITEM_SeparateMenu, single);
    }

    /* 2: text sizes of the working copy as it stands */
    if (reload)
        fteDlgTextSizes(uors);

    /* 3: the selected features */
    FteDlgSelection sel;
    bool            cutPending = false;
    if (editor && !multiSet)
    {
        sel = fteDlgReadSelection(listBox);
        if (sel.count > 0)
            cutPending = fteDlgCutPending();
        // The count above was of rows, this one is of features found in the forest. Both must be
        // one, or a row without a feature would be treated as a single selection.
        if (sel.count != 1)
            single = false;
    }
    const bool lastIsGroup = sel.last && feature_isGroup(sel.last);
    const bool lastIsRoot = sel.last && !sel.last->pParent;

    /* 4: the working copy follows the last selected feature */
    if (reload && sel.last)
    {
        symbologyDialog = sel.last->dialog;
        // Kept to tell later whose data the working copy holds. The pointer is compared but not
        // dereferenced, so it may outlive the feature it came from.
        s_workingCopyFrom = sel.last;
    }

    /* 5: the one selected row */
    bool shownName = true, shownHide = single, dropdownEnabled = false, separateEnabled = false;
    if (single)
    {
        if (reload)
        {
            if (symbologyDialog.checks.iColour)
                fteDlgSetColourCombo(editor, model);
            fteDlgHideFromFlags(sel.lastFlags);
        }
        dropdownEnabled = true;
        // Groups can have a separate menu, other features cannot. The root test comes after it
        // because a root may be a group as well, and its name must stay hidden here even then.
        if (lastIsGroup)
        {
            shownName = shownHide = true;
            separateEnabled = true;
        }
        if (lastIsRoot)
            shownName = false;
        mdlDialog_itemsSynch(editor);
        dialog_closeOptionWindows(true);
    }

    /* 6: the current option dialog */
    int       tabPage = 0;
    // Looked up after step 5, which may have closed option windows; a pointer taken earlier could
    // refer to a dialog that is gone.
    MSDialog* options = fteDialog_getFeatureOptions(&tabPage);
    if (options)
    {
        feature_setMLText(options, symbologyDialog.cKeyinA);
        std::wstring name(symbologyDialog.cNameA,
                          symbologyDialog.cNameA + strnlen(symbologyDialog.cNameA, sizeof symbologyDialog.cNameA));
        std::wstring title = L"Options for: '" + name + L"'";
        mdlWindow_titleSet(options, title.c_str());
    }

    /* 7: the user-data kind and the key-in position */
    if (options || criteria)
    {
        // The kind is derived from the attribute id each time, so the page shows the kind that
        // fits the id even when the id was edited since the last update. The steps below work on
        // the option dialog if there is one, else on the criteria dialog.
        if (symbologyDialog.checks.iUserData)
            symbologyDialog.iUserDataType = comSymb_getUserDataTypeFromSig(symbologyDialog.required.iAttributeId);
        MSDialog* o = options ? options : criteria;
        if (symbologyDialog.checks.iUserDataContents)
            fteDlgUserDataView(o);
        fteDlgKeyinPosition(o);
        fteDlgShow(o, RTYPE_ToggleButton, FTEDIALOG_ITEM_AnnotationLock, true);
        fteDlgShow(o, RTYPE_OptionButton, FTEDIALOG_ITEM_AnnotationScale,
                   symbologyDialog.checks.iAnnotationScaleLock != 0);
    }

    /* 8: the working copy's constraints */
    bool colourEnabled = true;
    if (single && !multiSet)
    {
        QXLIB_SYMBOLOGYCHECKS&  c = symbologyDialog.checks;
        QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
        // Done before the text style rules run, because they disallow an override colour without
        // colour but may return before clearing its switch. A fill colour likewise needs the fill
        // to be both checked and required as filled.
        if (!c.iColour)
            c.iTextColour = 0;
        const bool fillColour = c.iFill && r.iFilled == 1;
        if (!fillColour)
            c.iFillColour = 0;
        const FteDlgTextAllowed allowed = fteDlgTextStyleRules();
        /* an override colour nobody set follows the required colour */
        if (allowed.overrideColour && c.iTextColour && !r.iTextColourDiffers)
            r.iTextColour = Int32(r.iColour);
        // A wildcard level has no meaning without text matching, so it goes back to 0 and cannot
        // linger from an earlier setting.
        if (!c.iTextMatch)
            symbologyDialog.iTextWildcardLevel = 0;
        fteDlgConstraintItems(options, allowed, fillColour);
        fteDlgConstraintItems(criteria, allowed, fillColour);
        if (c.iLevel)
        {
            MSDialog* levelDb = criteria ? criteria : editor;
            char      display[1024] = {};
            comSymb_setDisplayNameFromLevelName(fteDlgRaw(levelDb, RTYPE_ComboBox, FTEDIALOG_ITEM_Level), display,
                                                symbologyDialog.required.cLevelNameA);
        }
    }

    /* 9: several rows close the option dialogs; one feature shows its panel */
    bool shownType = false, shownBasics = isCriteria || criteria != nullptr;
    if (!single || multiSet)
    {
        if (editor && !multiSet)
        {
            dialog_closeOptionWindows(false);
            fteDlgCloseAllOptions();
            shownName = shownHide = false;
            // Step 11 still gets this pointer, and the dialog behind it has just been closed. Null
            // tells it that there is no option dialog.
            options = nullptr;
        }
    }
    else if (editor && sel.first && !lastIsGroup)
    {
        if (!feature_isGroup(sel.first))
        {
            shownType = true;
            // A separator shows its type, so that it can be changed into something else, but has
            // no name, hide setting or drop-down of its own.
            if (fteDlgIsSeparator(sel.first))
            {
                shownName = shownHide = false;
                dropdownEnabled = false;
            }
            else
            {
                shownName = shownHide = true;
                shownBasics = true;
                QXLIB_SYMBOLOGYCHECKS& c = symbologyDialog.checks;
                if (symbologyDialog.iType == QXFEATURE_TYPE_Cell && c.iCellType &&
                    symbologyDialog.required.iGraphicCell == 1)
                {
                    // A graphic cell keeps the symbology of its own elements, so a required
                    // colour, weight or style would not fit it. The switches are cleared in the
                    // working copy before the copy back to the feature, and step 10 disables their
                    // toggles.
                    c.iColour = c.iWeight = c.iStyle = 0;
                    colourEnabled = false;
                }
            }
            /* only into the feature the working copy was taken from: a copy left from
               another feature would overwrite this one's checks */
            if (sel.first == sel.last && s_workingCopyFrom == sel.first)
                sel.first->dialog.checks = symbologyDialog.checks;
        }
    }

    /* 10: the editor's panel */
    MSDialog* panel = isCriteria ? criteria : editor;
    // The criteria dialog uses the same item numbers as the editor, so one block serves both. A
    // value item shows when the basics are shown and its own switch is on; turning a switch off
    // hides the value beside it but does not erase it.
    if (panel && !multiSet)
    {
        const QXLIB_SYMBOLOGYCHECKS& c = symbologyDialog.checks;
        fteDlgEnable(panel, RTYPE_IconCmd, FTEDIALOG_ITEM_FilterClear,
                     gSettings.dialog.fte.filter.cStringFilterA[0] != '\0');
        fteDlgShow(panel, RTYPE_Text, FTEDIALOG_ITEM_Name, shownName);
        fteDlgShow(panel, RTYPE_Text, FTEDIALOG_ITEM_Description, shownName);
        for (Int32 id : {FTEDIALOG_ITEM_LevelCheck, FTEDIALOG_ITEM_ColourCheck, FTEDIALOG_ITEM_WeightCheck,
                         FTEDIALOG_ITEM_StyleCheck})
            fteDlgShow(panel, RTYPE_ToggleButton, id, shownBasics);
        fteDlgEnable(panel, RTYPE_ToggleButton, FTEDIALOG_ITEM_LevelCheck, true);
        for (Int32 id : {FTEDIALOG_ITEM_ColourCheck, FTEDIALOG_ITEM_WeightCheck, FTEDIALOG_ITEM_StyleCheck})
            fteDlgEnable(panel, RTYPE_ToggleButton, id, colourEnabled);
        const bool basics = shownBasics;
        fteDlgShow(panel, RTYPE_Text, FTEDIALOG_ITEM_LevelNumber, basics && c.iLevel);
        fteDlgShow(panel, RTYPE_ComboBox, FTEDIALOG_ITEM_Level, basics && c.iLevel);
        fteDlgShow(panel, RTYPE_ComboBox, FTEDIALOG_ITEM_Colour, basics && c.iColour);
        fteDlgShow(panel, RTYPE_ComboBox, FTEDIALOG_ITEM_Style, basics && c.iStyle);
        fteDlgShow(panel, RTYPE_ComboBox, FTEDIALOG_ITEM_Weight, basics && c.iWeight);
        fteDlgShow(panel, RTYPE_ComboBox, FTEDIALOG_ITEM_Type, shownType);
        fteDlgShow(panel, RTYPE_IconCmd, FTEDIALOG_ITEM_Options, shownType && shownBasics);
    }
    /* 11: the option pages' own rules */
    fteOptionPages_update(options, tabPage, criteria);

    /* 12: the drafting toggles and the toolbar */
    if (editor && !multiSet)
    {
        fteDlgShow(editor, RTYPE_ToggleButton, FTEDIALOG_ITEM_Hide, single && shownHide);
        fteDlgShow(editor, RTYPE_OptionButton, FTEDIALOG_ITEM_HideMode, single && shownHide);
        // The mode says how a feature is hidden, so it can be changed only while hiding is on.
        // This uses the value that step 5 took from the flags on a reload, or the user's latest
        // toggle otherwise.
        fteDlgEnable(editor, RTYPE_OptionButton, FTEDIALOG_ITEM_HideMode, gSettings.dialog.fte.draft.iHide != 0);
        fteDlgShow(editor, RTYPE_ToggleButton, FTEDIALOG_ITEM_SeparateMenu, single && shownHide);
        fteDlgEnable(editor, RTYPE_ToggleButton, FTEDIALOG_ITEM_SeparateMenu, separateEnabled);
        fteDlgShow(editor, RTYPE_ToggleButton, FTEDIALOG_ITEM_Dropdown, single);
        fteDlgEnable(editor, RTYPE_ToggleButton, FTEDIALOG_ITEM_Dropdown, dropdownEnabled);
        fteDlgToolbar(editor, sel, single, edit, cutPending);
        mdlDialog_itemsSynch(editor);
        fteDialog_updateMenuBar(editor);
    }
}

namespace {

/* the entries menu bar and pop-up menu share */
void fteDlgSharedEntries(MenuRef* menu, const FteDlgSelection& s, bool edit, bool modified, bool cutPending)
{
    if (!menu)
        return;
    const bool any = s.count > 0;
    const bool many = s.count > 1;
    // True when the only selected feature has no sibling before it, so it cannot move further up;
    // onlyLast is the same for moving down. For the second of three siblings both are false and
    // the four entries that depend on them are open. With several rows selected neither applies.
    const bool onlyFirst = s.count == 1 && s.last && !s.last->pPrevious;
    const bool onlyLast = s.count == 1 && s.last && !s.last->pNext;
    const struct
    {
        Int32 id;
        bool  enabled;
    } entries[] = {
        {33674, edit && any && !s.rootSelected},
        {33678, edit && any && !s.rootSelected},
        {33675, edit && any},
        {33717, edit && any},
        {33676, edit && any && cutPending},
        {33684, edit && many && !s.groupSelected},
        {33683, many && !s.groupSelected},
        {33714, edit && (many || s.allGroups)},
        {33687, edit && modified},
        {33677, edit},
        {33681, edit && !s.rootSelected && !onlyFirst},
        {33679, edit && !s.rootSelected && !onlyFirst},
        {33682, edit && !s.rootSelected && !onlyLast},
        {33680, edit && !s.rootSelected && !onlyLast},
        {33685, edit && !s.rootSelected && any},
    };
    for (const auto& e : entries)
    {
        // A menu holds just some of these entries, and one it lacks gives a negative index and is
        // passed over. That lets the edit, move and view menus and the pop-up menu share one
        // table.
        const int index = mdlDialog_menuBarFindItem(menu, e.id);
        if (index >= 0)
            mdlDialog_textPDMItemSetEnabled(menu, index, e.enabled);
    }
}

void fteDlgSetEntry(RawItemHdr* bar, Int32 menuId, Int32 entryId, bool enabled)
{
    MenuRef* menu = bar ? mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, menuId) : nullptr;
    const int index = menu ? mdlDialog_menuBarFindItem(menu, entryId) : -1;
    if (index >= 0)
        mdlDialog_textPDMItemSetEnabled(menu, index, enabled);
}

void fteDlgMarkEntry(RawItemHdr* bar, Int32 menuId, Int32 entryId, bool marked)
{
    MenuRef* menu = bar ? mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, menuId) : nullptr;
    const int index = menu ? mdlDialog_menuBarFindItem(menu, entryId) : -1;
    // The menu call takes a state, not a truth value: 2 for a marked entry and 1 for an unmarked
    // one.
    if (index >= 0)
        mdlDialog_textPDMItemSetMark(menu, index, marked ? 2 : 1);
}

} // namespace

void fteDialog_updateMenuBar(MSDialog* dialog)
{
    if (!dialog)
        return;
    // Reads the selection itself instead of receiving it, so the menus can be updated without a
    // full fteDialog_updateItems. The count is tested before the search for marked features, which
    // spares walking the forest when nothing is selected.
    const FteDlgSelection s = fteDlgReadSelection(fteDialog_getListBoxP());
    const bool modified = featureTable_areAnyModified(gSettings.tableList);
    const bool edit = tools_allowFeatureEdit();
    const bool cutPending = s.count > 0 && fteDlgCutPending();
    const bool hasPrevious = s.last && s.last->pPrevious;

    /* the menu bar, then the pop-up menu with the same entries */
    RawItemHdr* bar = fteDlgRaw(dialog, RTYPE_MenuBar, FTEDIALOG_ITEM_MenuBar);
    for (Int32 menuId : {FTEDIALOG_MENU_Edit, FTEDIALOG_MENU_Move, FTEDIALOG_MENU_View})
        fteDlgSharedEntries(bar ? mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, menuId) : nullptr, s, edit,
                            modified, cutPending);
    RawItemHdr* popup = fteDlgRaw(dialog, RTYPE_MenuBar, FTEDIALOG_ITEM_PopupMenuBar);
    fteDlgSharedEntries(popup ? mdlDialog_menuBarFindMenu(popup, RTYPE_PulldownMenu, FTEDIALOG_MENU_Rows) : nullptr,
                        s, edit, modified, cutPending);

    fteDlgSetEntry(bar, FTEDIALOG_MENU_Tools, 33711, edit);
    fteDlgSetEntry(bar, FTEDIALOG_MENU_Siblings, 33700, edit && hasPrevious);
    fteDlgSetEntry(bar, FTEDIALOG_MENU_Siblings, 33702, edit && hasPrevious);
    const auto& prompts = gSettings.dialog.prompts.disabled;
    // The marks show a stored setting, but also need the edit right: a user who may not edit sees
    // both entries unmarked whatever the settings say.
    fteDlgMarkEntry(bar, FTEDIALOG_MENU_Options, FTEDIALOG_MENUITEM_CellLevelCheck,
                    edit && prompts.iCheckCellLevels);
    fteDlgMarkEntry(bar, FTEDIALOG_MENU_Options, FTEDIALOG_MENUITEM_MergePrompt,
                    edit && prompts.iExportMergeDictionaries);
}

int fteDialog_resize(MSDialog* dialog, int width, int height)
{
    RawItemHdr* listBox = fteDlgRaw(dialog, RTYPE_ListBox, FTEDIALOG_LISTBOX);
    if (!listBox)
        return QX_SUCCESS;
    // The new size arrives in pixels while item positions are in dialog units, so everything below
    // works on the converted values. Icons have a fixed pixel size and are converted too, since
    // their size in dialog units depends on the dialog's scale.
    const int W = mdlDialog_toDCoord(dialog, width);
    const int H = mdlDialog_toDCoord(dialog, height);
    /* the host's common icon is 23 by 23 pixels */
    const int IW = mdlDialog_toDCoord(dialog, FTEDIALOG_ICON_PIXELS);
    const int IH = IW;
    // A negative coordinate passes null and so keeps that axis as it is. The toolbar uses this to
    // move sideways only, the lower panel to move down only.
    auto move = [dialog](UInt32 type, Int32 id, int x, int y) {
        const Int16 nx = Int16(x), ny = Int16(y);
        qxDialog_itemMove(dialog, id, type, x >= 0 ? &nx : nullptr, y >= 0 ? &ny : nullptr);
    };
    auto place = [dialog](UInt32 type, Int32 id, int x, int y, int w) {
        const Int16 nx = Int16(x), ny = Int16(y), nw = Int16(w);
        qxDialog_itemMoveAndResize(dialog, id, type, x >= 0 ? &nx : nullptr, &ny, w > 0 ? &nw : nullptr, nullptr);
    };

    /* the toolbar; 38810 keeps its place */
    int x = IW + 12;
    move(RTYPE_IconCmd, FTEDIALOG_ITEM_InsertGroup, x, -1);
    const Int32 rest[] = {FTEDIALOG_ITEM_Cut,   FTEDIALOG_ITEM_Delete, FTEDIALOG_ITEM_Copy, FTEDIALOG_ITEM_Paste,
                          FTEDIALOG_ITEM_Undo,  FTEDIALOG_ITEM_SelectBy, FTEDIALOG_ITEM_Sort};
    for (Int32 id : rest)
    {
        // The wider step leaves a gap in front of a group of buttons. With an icon of 20 units,
        // insert group is at 32, cut at 58, delete at 90, copy at 116, paste at 142, undo at 174,
        // select at 200 and sort at 226. The filter then starts at 226 + 32 = 258.
        x += (id == FTEDIALOG_ITEM_Delete || id == FTEDIALOG_ITEM_Undo) ? IW + 12 : IW + 6;
        move(RTYPE_IconCmd, id, x, -1);
        // Both buttons get the same position, so one takes the place of the other.
        if (id == FTEDIALOG_ITEM_SelectBy)
            move(RTYPE_IconCmd, FTEDIALOG_ITEM_SelectByStop, x, -1);
    }
    const int E = x + IW + 12;

    const int listY = IH + 36;
    move(RTYPE_ListBox, FTEDIALOG_LISTBOX, -1, listY);
    // The width is passed in dialog units but the height in pixels, which is why only the reserved
    // part is converted before it is subtracted. The reserve is constant apart from the icon size,
    // so extra height goes to the list.
    dialog_resizeListBox(dialog, listBox, W - 24, height - mdlDialog_toPixels(dialog, 2 * IH + 300));
    move(RTYPE_GroupBox, FTEDIALOG_ITEM_MoveButtons, W - 24, listY);

    /* the filter, where there is room */
    const int F = W - (E + 6);
    // F is the width left to the right of the toolbar. Below 18 the filter is hidden, and the
    // upper limit is what the Int16 sent to the host can hold.
    const bool filter = F >= 18 && F <= 32767;
    for (auto [type, id] : {std::pair<UInt32, Int32>{RTYPE_GroupBox, FTEDIALOG_ITEM_FilterBox},
                            {RTYPE_OptionButton, FTEDIALOG_ITEM_FilterMode},
                            {RTYPE_Text, FTEDIALOG_ITEM_FilterText}})
        fteDlgShow(dialog, type, id, filter);
    fteDlgShow(dialog, RTYPE_IconCmd, FTEDIALOG_ITEM_FilterClear, filter && F >= 72);
    if (filter)
    {
        place(RTYPE_GroupBox, FTEDIALOG_ITEM_FilterBox, E, -1, F);
        move(RTYPE_OptionButton, FTEDIALOG_ITEM_FilterMode, E + 6, -1);
        place(RTYPE_Text, FTEDIALOG_ITEM_FilterText, E + 36, 28, F >= 72 ? F - 60 : F - 42);
        // From 72 units on there is room for the clear button. With F at 80 the text is 20 wide
        // and the button goes to E + 36 + 20 + 3 = E + 59.
        if (F >= 72)
            move(RTYPE_IconCmd, FTEDIALOG_ITEM_FilterClear, E + 36 + (F - 60) + 3, -1);
    }

    /* the lower panel, top down */
    int y = H - (2 * IH + 228);
    place(RTYPE_GroupBox, FTEDIALOG_ITEM_PanelBox, -1, y, W - 12);
    y += 12;
    place(RTYPE_Text, FTEDIALOG_ITEM_Name, -1, y, W - 108);
    y += 18;
    place(RTYPE_Text, FTEDIALOG_ITEM_Description, -1, y, W - 108);
    y += 17;
    move(RTYPE_IconCmd, FTEDIALOG_ITEM_Options, -1, y);
    y += IH / 3;
    move(RTYPE_ComboBox, FTEDIALOG_ITEM_Type, -1, y);
    y += (2 * IH) / 3 + 9;
    const std::pair<Int32, Int32> rows[] = {{FTEDIALOG_ITEM_LevelCheck, FTEDIALOG_ITEM_Level},
                                            {FTEDIALOG_ITEM_ColourCheck, FTEDIALOG_ITEM_Colour},
                                            {FTEDIALOG_ITEM_StyleCheck, FTEDIALOG_ITEM_Style},
                                            {FTEDIALOG_ITEM_WeightCheck, FTEDIALOG_ITEM_Weight}};
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        if (i > 0)
            y += 18;
        move(RTYPE_ToggleButton, rows[i].first, -1, y);
        move(RTYPE_ComboBox, rows[i].second, -1, y);
    }
    // Returns to the level row: three steps of 18 lie between the first and the fourth row, which
    // makes 54. Adding a row to the table means adding 18 here.
    move(RTYPE_Text, FTEDIALOG_ITEM_LevelNumber, -1, y - 54);
    y += 36;
    move(RTYPE_GroupBox, FTEDIALOG_ITEM_DraftBox, -1, y);
    y += 12;
    for (Int32 id : {FTEDIALOG_ITEM_SeparateMenu, FTEDIALOG_ITEM_Hide, FTEDIALOG_ITEM_Dropdown})
        move(RTYPE_ToggleButton, id, -1, y);
    move(RTYPE_OptionButton, FTEDIALOG_ITEM_HideMode, -1, y);
    y += 39;
    place(RTYPE_MLText, FTEDIALOG_ITEM_Hint, -1, y, W - 24);
    return QX_SUCCESS;
}

/* The selected feature the working copy was loaded from; null when none is. With several
   rows selected the copy is the last one's, never the first's. A copy loaded without the
   editor's update (s_workingCopyFrom not among the rows) belongs to the one selected
   feature of its name only. */
static Feature* fteDlgLoadedFeature(RawItemHdr* listBox)
{
    const std::vector<Feature*> selected = fteDlgSelectedFeatures(listBox);
    Feature* named = nullptr;
    for (Feature* feature : selected)
    {
        if (feature == s_workingCopyFrom)
            return feature;
        if (std::strncmp(feature->dialog.cNameA, symbologyDialog.cNameA, sizeof symbologyDialog.cNameA) == 0)
            named = feature;
    }
    return selected.size() == 1 ? named : nullptr;
}

int fteDialog_saveChanges()
{
    // Nothing loaded counts as success, since there is then nothing to save. The feature comes
    // from fteDlgLoadedFeature and not simply from the first selected row, or the working copy
    // could be written over a different feature.
    Feature* feature = fteDlgLoadedFeature(fteDialog_getListBoxP());
    if (!feature)
        return QX_SUCCESS;
    if (tools_allowFeatureEdit())
    {
        featureTable_setModifiedByFeature(gSettings.tableList, feature, true);
        fteDialog_copyDialogToFeature(feature, &symbologyDialog);
    }
    dialog_refreshAllFeatureListBoxes();
    // The reload takes the working copy from the stored feature again. After a save that is the
    // same data; without the edit right nothing was stored, so this discards the user's pending
    // changes.
    fteDialog_updateItems(fteDialog_getDBP(), true);
    return QX_SUCCESS;
}

int fteDialog_clearFilter()
{
    MSDialog* editor = fteDialog_getDBP();
    char*     filter = gSettings.dialog.fte.filter.cStringFilterA;
    if (!editor || !filter[0])
        return QX_SUCCESS;
    // The text is emptied before the list is rebuilt, because the rebuild gets this same buffer as
    // its filter and then shows the features again that it had left out. With no editor or no
    // filter text the function ends above, which spares the rebuild.
    filter[0] = '\0';
    mdlDialog_itemsSynch(editor);
    qxDialog_itemRedraw(editor, FTEDIALOG_ITEM_FilterText, RTYPE_Text);
    dialog_refreshFeatureListBox(fteDialog_getListBoxP(), gSettings.featureForest, FEATURELIST_MODE_Editor,
                                 FEATURELIST_MASK_ALL, FEATURELIST_MASK_ALL, filter,
                                 gSettings.dialog.fte.filter.iFilterType, true, true, false, true);
    fteDlgEnable(editor, RTYPE_IconCmd, FTEDIALOG_ITEM_FilterClear, false);
    return QX_SUCCESS;
}

int fteDialog_browseCell()
{
    MSDialog* criteria = mdlDialog_find(CHANGECRITERIA_DIALOGID, nullptr);
    // The criteria dialog may pick a cell without the edit right, because its choice stays in the
    // working copy. In the editor the choice is committed to the forest, so the right is required
    // there.
    if (!tools_allowFeatureEdit() && !criteria)
        return QX_ERROR;
    QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
    MSWChar cell[512] = {}, library[256] = {};
    DIALOG_CELLSELECTION pick = {};
    pick.cellName = cell;
    pick.library = library;
    pick.allowAnyCell = true;
    pick.drawingScaleMode = 2;
    // The hatch page needs the pattern cell, which has its own field and no library constraint, so
    // any library is offered. An open criteria dialog takes precedence and always works on the
    // ordinary cell name.
    if (!criteria && mdlDialog_find(FTEDIALOG_OPTS_Hatch, nullptr))
    {
        symbText_fromField(cell, 512, r.cPatternCellA, sizeof r.cPatternCellA);
        pick.allowAnyLibrary = true;
        const int status = dialog_getCellFromSelector(&pick);
        // The buffer carries the current name into the selector and the chosen one out. Leaving on
        // failure comes before the field is written, so a cancelled or failed choice changes
        // nothing.
        if (status != QX_SUCCESS)
            return status;
        symbText_toField(r.cPatternCellA, sizeof r.cPatternCellA, cell);
        featureTable_commitChange(gSettings.featureForest);
        return QX_SUCCESS;
    }
    bool attached = false;
    if (symbologyDialog.checks.iCellLibrary && r.cCellLibraryA[0])
    {
        WChar path[256] = {}, wanted[256] = {};
        symbText_fromField(wanted, 256, r.cCellLibraryA, sizeof r.cCellLibraryA);
        attached = qxCell_attachLibrary(path, wanted, nullptr, false, false) == QX_SUCCESS;
        // The copy stops at 255 characters and the buffer was zeroed, so the last element stays a
        // terminator even for a longer path.
        if (attached)
            std::wcsncpy(library, path, 255);
    }
    symbText_fromField(cell, 512, r.cCellNameA, sizeof r.cCellNameA);
    // A required library that could be attached restricts the choice to itself. When none is
    // required or attaching fails, the user may choose from any library.
    pick.allowAnyLibrary = !attached;
    const int status = dialog_getCellFromSelector(&pick);
    if (status != QX_SUCCESS)
        return status;
    symbText_toField(r.cCellNameA, sizeof r.cCellNameA, cell);
    if (!attached)
    {
        wchar_t name[256] = {};
        // Without a fixed library the chosen one is stored along with the cell, in the form used
        // for attaching. If that form cannot be found, the cell name is still taken and the old
        // library name stays.
        if (comSymb_getCellLibAttachName(name, library) == QX_SUCCESS)
            symbText_toField(r.cCellLibraryA, sizeof r.cCellLibraryA, name);
    }
    if (criteria)
        mdlDialog_itemsSynch(criteria);
    else
        featureTable_commitChange(gSettings.featureForest);
    return QX_SUCCESS;
}
