/*
 * Carries out the drafting key-ins: each command turns its argument text into a value or a mode
 * and applies it to the current Drafting dialog, the active MicroStation settings or a new
 * placement command. Dialog commands look up the current dialog and its settings, change a switch,
 * then resize, refit, refill or rebuild. Commands that place cells, lines or text leave their data
 * in static variables or in gSettings, because the state callbacks that run later are given just
 * points and a draw mode. Commands that refer to the last element depend on draft_lastElement
 * having been recorded in the model that is active now.
 */
#include <cstring>
#include "draftCmd.h"
#include "mdlHeap.h"

// One shared record that owns three heap blocks, pColours, pComponents and pPBL. Being static it
// starts out zeroed, so the pointers are null until a caller fills them.
static ZRT_DECSL_Defs s_decSL;

// Hands out the address of the shared record, not a copy, so what one caller writes is seen by the
// next. Pointers read from it go stale once draftCmd_freeURDSLDec runs.
ZRT_DECSL_Defs* draftCmd_getURDSLDec()
{
    return &s_decSL;
}

void draftCmd_freeURDSLDec()
{
    // The three blocks must come from the heap that dlmSystem_mdlFree releases to. They are freed
    // before the memset, which would otherwise wipe the sole pointers to them and leak the memory.
    dlmSystem_mdlFree(s_decSL.pColours);
    dlmSystem_mdlFree(s_decSL.pComponents);
    dlmSystem_mdlFree(s_decSL.pPBL);
    // Zeroing the whole record leaves no freed pointer behind and resets the other members with
    // it, so the next fill starts from an empty record.
    std::memset(&s_decSL, 0, sizeof s_decSL);
}

/* ==== drafting key-ins ==== */

#include <cmath>
#include <cwchar>
#include <string>
#include <vector>
#include "draft.h"
#include "draftDialog.h"
#include "dialog.h"
#include "dialogListBox.h"
#include "draftState.h"
#include "errorMsg.h"
#include "featureEdit.h"
#include "qxFeatureTable.h"
#include "qxList.h"
#include "fDict.h"
#include "toolsHide.h"
#include "toolsTextChoice.h"
#include "mdlListModel.h"
#include "featureForest.h"
#include "featureKeyinParse.h"
#include "draftText.h"
#include "featureSymbText.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mdlCallbacks.h"
#include "mdlDialog.h"
#include "mdlDimStyle.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlInput.h"
#include "mdlLevel.h"
#include "mdlLineStyle.h"
#include "mdlModelRef.h"
#include "mdlOutput.h"
#include "mdlParams.h"
#include "mdlState.h"
#include "mdlTcb.h"
#include "mdlView.h"
#include "msapiText.h"
#include "qxCell.h"
#include "qxDialogWindows.h"
#include "qxDim.h"
#include "qxDimStyle.h"
#include "qxElmGeometry.h"
#include "qxInput.h"
#include "qxTChar.h"
#include "qxTextStyle.h"
#include "toolsServices.h"
#include "winCrt.h"

namespace {

std::basic_string<TChar> dcToTCharText(const std::wstring& text)
{
    // Reserves four TChar for each wide character plus a terminator, so three characters get a
    // buffer of 13. The size passed on is one less, which keeps the last zero in place, and the
    // resize then trims the string to its real length.
    std::basic_string<TChar> t(text.size() * 4 + 1, 0);
    qxTChar_fromwcs(t.data(), text.c_str(), t.size() - 1);
    t.resize(std::char_traits<TChar>::length(t.c_str()));
    return t;
}

/* ---- arguments ---- */

_locale_t dcCLocale()
{
    // Created on the first call and kept for the life of the process. Parsing with it means the
    // decimal sign is a point whatever locale the user runs in, so 2.5 is read as 2.5 even where a
    // comma is the custom.
    static _locale_t c = _create_locale(LC_ALL, "C");
    return c;
}

// Returns an empty string for a null pointer or for text made up of blanks, so callers need one
// empty test in place of separate null and blank tests. Blanks inside the text are kept.
std::wstring dcTrim(const MSWChar* text)
{
    std::wstring s = text ? text : L"";
    size_t b = s.find_first_not_of(L" \t\r\n");
    if (b == std::wstring::npos)
        return L"";
    size_t e = s.find_last_not_of(L" \t\r\n");
    return s.substr(b, e - b + 1);
}

/* the argument as a number in the C locale; false for an empty argument or no number */
bool dcNumber(const MSWChar* text, double* value)
{
    const std::wstring s = dcTrim(text);
    if (s.empty())
        return false;
    // The end pointer tells a real zero from text that holds no number: if it has not moved,
    // nothing was parsed. Trailing text is accepted, so 12abc gives 12, while abc gives false.
    wchar_t* end = nullptr;
    *value = _wcstod_l(s.c_str(), &end, dcCLocale());
    return end != s.c_str();
}

// Reads a double first and cuts it towards zero, so 2.9 gives 2 and -2.9 gives -2. On failure the
// caller's value is left as it was.
bool dcInteger(const MSWChar* text, int* value)
{
    double d = 0;
    if (!dcNumber(text, &d))
        return false;
    *value = int(d);
    return true;
}

/* scaled by the effective drawing scale (1 while the drawing scale is off) */
bool dcScaled(const MSWChar* text, double* value)
{
    if (!dcNumber(text, value))
        return false;
    *value *= toolsDrawingScale_getEffective();
    return true;
}

// Rejects an empty argument before the parser sees it, and writes the result through the pointer
// when parsing succeeds, so a caller's default survives a bad argument. The weight and style
// readers below keep to the same rule.
bool dcColour(const MSWChar* text, UInt32* colour)
{
    const std::wstring s = dcTrim(text);
    unsigned c = 0;
    if (s.empty() || qxSymb_getColourFromString(&c, nullptr, s.c_str()) != 0)
        return false;
    *colour = c;
    return true;
}

bool dcWeight(const MSWChar* text, UInt32* weight)
{
    const std::wstring s = dcTrim(text);
    int w = 0;
    if (s.empty() || qxSymb_getWeightFromString(&w, s.c_str()) != 0)
        return false;
    *weight = UInt32(w);
    return true;
}

// The parser delivers an unsigned value and the cast turns it into the signed form the setters
// take, so 0xFFFFFFFF arrives as -1.
bool dcStyle(const MSWChar* text, Int32* style)
{
    const std::wstring s = dcTrim(text);
    unsigned st = 0;
    if (s.empty() || qxSymb_getStyleFromString(&st, s.c_str()) != 0)
        return false;
    *style = Int32(st);
    return true;
}

/* ---- the current Drafting dialog ---- */

struct DcSlot
{
    MSDialog*              db = nullptr;
    DRAFT_DIALOG_SETTINGS* s = nullptr;
    // True when both the dialog and its settings were found. Commands test this once and may then
    // use both pointers without further checks.
    explicit operator bool() const { return db && s; }
};

// Looks the dialog up afresh for each command, so no pointer to a dialog is kept between key-ins.
// Settings are requested once a dialog has been found; otherwise both members stay null and the
// slot tests false.
DcSlot dcCurrent()
{
    DcSlot slot;
    slot.db = draftDialog_get(false);
    slot.s = slot.db ? draftDialog_getSettings(slot.db) : nullptr;
    return slot;
}

// Queues the fit as a command and does not run it here. The calling command can therefore go on
// changing the settings after this call, as draftCmd_shortToolBar does with its filter text.
void dcRefit()
{
    mdlDialog_cmdNumberQueue(0, DRAFTDIALOG_CMD_FitWidth, L"", nullptr);
}

void dcRebuild()
{
    draft_initialise();
}

// Reloads the rows of the list box first, then updates its items and last the dialog, so the later
// steps work on the new rows.
void dcRefill(MSDialog* db)
{
    draftDialog_refreshListBox(db, 0, nullptr, 0, nullptr);
    draftDialog_updateListBoxItems(db);
    draftDialog_update(db);
}

// Takes the width from the slot's settings, so a command that also changes iWinWidth has to store
// it before calling this, as draftCmd_toggleToolBox does.
void dcResize(const DcSlot& slot, int height)
{
    draftDialog_resize(slot.db, slot.s->iWinWidth, height, true);
}

// Anything other than the floating state counts as docked, whichever edge the dialog sits on.
bool dcDocked(MSDialog* db)
{
    return mdlWindow_dockStateGet(db) != WINDOW_DOCKSTATE_FLOATING;
}

/* a box in a graphical run; logged in a non-graphical one, which never waits */
int dcBox(int box, const std::wstring& text, int icon, bool defaultYes)
{
    return errorMsg_logMessage(dcToTCharText(text).c_str(), box, icon, defaultYes);
}

void dcNote(int box, const MSWChar* text)
{
    dcBox(box, text, MSGBOX_ICON_INFORMATION, true);
}

// These three refusals keep one rule: of the menu bar, the tool bar and the list box at least one
// stays on. Each toggle checks the other two before switching its own part off, and a new part
// that can stand alone would have to join all three checks.
const MSWChar kMenuBarRefused[] = L"You can not turn the Menu Bar OFF unless either the List Box or the Tool Bar is ON.";
const MSWChar kToolBoxRefused[] = L"You can not turn the Tool Bar OFF unless either the Menu Bar or the List Box is ON.";
const MSWChar kListBoxRefused[] = L"You can not turn the List Box OFF unless either the Menu Bar or the Tool Bar is ON.";

/* a switch of the slot toggled, then refit, rebuild or refill */
enum { DC_REFIT = 1, DC_REBUILD = 2, DC_REFILL = 4 };

// The member pointer picks the switch and the bits of after pick the follow-up work: DC_REFIT |
// DC_REBUILD is 3 and does both. Any nonzero switch becomes 0 and zero becomes 1. The switch is
// flipped before the follow-up so that the new layout is built from the new value.
void dcToggle(Int32 DRAFT_DIALOG_SETTINGS::*field, int after)
{
    DcSlot slot = dcCurrent();
    if (!slot)
        return;
    slot.s->*field = !(slot.s->*field);
    if (after & DC_REFIT)
        dcRefit();
    if (after & DC_REFILL)
        dcRefill(slot.db);
    if (after & DC_REBUILD)
        dcRebuild();
}

// Reads the type's current bit in the slot's mask and writes back its opposite, then refills the
// list, since the mask decides which features the list box shows.
void dcToggleType(int featureType)
{
    DcSlot slot = dcCurrent();
    if (!slot)
        return;
    draftDialog_setFeatureTypeMask(slot.s, featureType, !draftDialog_checkFeatureTypeMask(slot.s, featureType));
    dcRefill(slot.db);
}

// Has three outcomes: a floating dialog docks at the position, one docked elsewhere moves there,
// and one already docked there is undocked. So the same key-in repeated switches between docked
// and floating.
void dcToggleDock(int position)
{
    DcSlot slot = dcCurrent();
    if (!slot)
        return;
    Point2d origin{0, 0};
    if (!dcDocked(slot.db))
        mdlWindow_dockWithWidth(slot.db, position, 0, DRAFTDIALOG_DOCK_WIDTH);
    else if (mdlWindow_dockPositionGet(slot.db) != position)
    {
        // A move between docks goes through the floating state: the dialog leaves its old dock
        // first and is then docked at the new position.
        mdlWindow_undock(slot.db, &origin);
        mdlWindow_dockWithWidth(slot.db, position, 0, DRAFTDIALOG_DOCK_WIDTH);
    }
    else
        mdlWindow_undock(slot.db, &origin);
    draftDialog_resize(slot.db, slot.s->iWinWidth, slot.s->iDockHeight, true);
}

} // namespace

/* ---- the Drafting dialog's settings ---- */

void draftCmd_ignoreKeyin(const MSWChar*) {}

void draftCmd_toggleMenuBar(const MSWChar*)
{
    DcSlot slot = dcCurrent();
    if (!slot)
        return;
    DRAFT_DIALOG_SETTINGS& s = *slot.s;
    if (!s.iMenuBar)
    {
        s.iMenuBar = 1;
        s.iWinHeight += mdlDialog_toPixels(slot.db, DRAFTCMD_MENUBAR_UNITS) + DRAFTCMD_MENUBAR_EXTRA;
    }
    else
    {
        // The refusal comes before any setting is changed, so a refused toggle leaves the dialog
        // as it was.
        if (!s.iListBox && !s.iToolBox)
        {
            dcNote(MSGBOX_OK_97, kMenuBarRefused);
            return;
        }
        s.iMenuBar = 0;
        s.iWinHeight -= DRAFTCMD_MENUBAR_EXTRA;
        // With the tool bar off as well, the check above guarantees that the list box is still on,
        // so the note can point the user to it for the Tools Menu.
        if (!s.iToolBox)
            dcNote(MSGBOX_OK_97, L"Note: The Menu Bar will no longer be visible, but the Tools Menu can still be "
                                 L"accessed by right-clicking on the List Box.");
    }
    dcResize(slot, s.iWinHeight);
    dcRefit();
}

void draftCmd_rebuildMenu(const MSWChar*)
{
    if (dcCurrent())
        dcRebuild();
}

void draftCmd_toggleToolBox(const MSWChar*)
{
    DcSlot slot = dcCurrent();
    if (!slot)
        return;
    DRAFT_DIALOG_SETTINGS& s = *slot.s;
    if (!s.iToolBox)
    {
        // A docked dialog does not gain a tool bar; the key-in then has no effect. Switching the
        // tool bar off is allowed in both states.
        if (dcDocked(slot.db))
            return;
        s.iToolBox = 1;
        s.iWinHeight += mdlDialog_toPixels(slot.db, DRAFTCMD_TOOLBOX_UNITS);
        // Converts the tool bar's width to pixels and adds 18. The window grows to that width when
        // it is narrower and is never shrunk here: with 282 + 18 = 300, a window of 250 becomes
        // 300 and one of 400 stays at 400.
        int wide = mdlDialog_toPixels(slot.db, draftDialog_getToolBoxWidth(&s)) + 18;
        if (s.iWinWidth < wide)
            s.iWinWidth = wide;
    }
    else
    {
        if (!s.iMenuBar && !s.iListBox)
        {
            dcNote(MSGBOX_OK_97, kToolBoxRefused);
            return;
        }
        s.iToolBox = 0;
        s.iWinHeight -= mdlDialog_toPixels(slot.db, DRAFTCMD_TOOLBOX_UNITS);
    }
    dcResize(slot, s.iWinHeight);
    dcRefit();
}

void draftCmd_toggleSymbology(const MSWChar*)
{
    DcSlot slot = dcCurrent();
    if (!slot)
        return;
    DRAFT_DIALOG_SETTINGS& s = *slot.s;
    s.iSymbology = !s.iSymbology;
    // The same step is added when the symbology part is switched on and taken off when it is
    // switched off, so two toggles bring the height back to where it was.
    const int step = mdlDialog_toPixels(slot.db, DRAFTCMD_SYMBOLOGY_UNITS);
    s.iWinHeight += s.iSymbology ? step : -step;
    dcResize(slot, s.iWinHeight);
}

void draftCmd_toggleMenusAcross(const MSWChar*)
{
    dcToggle(&DRAFT_DIALOG_SETTINGS::iMenusAcross, DC_REFIT | DC_REBUILD);
}

void draftCmd_toggleAllGroups(const MSWChar*)
{
    if (!dcCurrent())
        return;
    Int32& open = gSettings.dialog.draft.toggles.iAllGroupsOpen;
    // Which of the two commands is queued depends on the flag's old value, so the flag must be
    // flipped after this line and not before. The flag lives in gSettings and is thus shared by
    // the drafting dialogs, not held per slot.
    mdlDialog_cmdNumberQueue(0, open ? 0x0319060000000000ULL : 0x0319070000000000ULL, L"", nullptr);
    open = !open;
}

void draftCmd_toggleMenuType(const MSWChar*)
{
    if (!dcCurrent())
        return;
    Int32& type = gSettings.dialog.draft.iActiveMenuType;
    // Anything other than 1 becomes 1, and 1 becomes 0, so an unexpected stored value is brought
    // back into the pair with one toggle.
    type = type == 1 ? 0 : 1;
    mdlDialog_cmdNumberQueue(0, DRAFTDIALOG_CMD_Rebuild, L"", nullptr);
}

void draftCmd_toggleDockingPrompt(const MSWChar*)
{
    if (!dcCurrent())
        return;
    bool& again = gSettings.dialog.draft.docking.biPromptShowAgain;
    again = !again;
    // The setting is global and not held per dialog, so the whole id range is walked and each
    // dialog that is open is told of the change.
    for (int id = DRAFTDIALOG_FIRST_ID; id <= DRAFTDIALOG_LAST_ID; ++id)
        if (MSDialog* db = mdlDialog_find(id, nullptr))
            draftDialog_updateDockingPrompt(db);
}

void draftCmd_fullToolBar(const MSWChar*)
{
    DcSlot slot = dcCurrent();
    if (!slot)
        return;
    slot.s->iShortToolBar = 0;
    dcRefit();
}

void draftCmd_shortToolBar(const MSWChar*)
{
    DcSlot slot = dcCurrent();
    if (!slot)
        return;
    slot.s->iShortToolBar = 1;
    dcRefit();
    // The string filter is held twice, in gSettings and in the slot. Both copies are emptied
    // before the refill, or the list would go on being filtered by text from the copy that was
    // left.
    gSettings.dialog.draft.cActiveFilterStringA[0] = 0;
    slot.s->cStringFilterA[0] = 0;
    dcRefill(slot.db);
}

void draftCmd_toggleNETDockable(const MSWChar*)
{
    DcSlot slot = dcCurrent();
    if (!slot)
        return;
    BSIRect screen{};
    mdlWindow_extentGet(&screen, slot.db);
    int sw = 0, sh = 0;
    mdlWindow_screenSizeGet(&sw, &sh, 0);
    // The extent's corners are inclusive, hence the + 1. A window of 400 by 600 on a screen of
    // 1920 by 1080 gets its origin at (760, 240), which centres it.
    const int w = screen.corner.x - screen.origin.x + 1, h = screen.corner.y - screen.origin.y + 1;
    Point2d middle{(sw - w) / 2, (sh - h) / 2};
    // The window is floated before the switch is flipped and the dialogs are rebuilt, so the
    // rebuild does not start from a window that is still docked.
    mdlWindow_undock(slot.db, &middle);
    mdlWindow_organizeApplicationArea();
    slot.s->iNETDockable = !slot.s->iNETDockable;
    dcRebuild();
}

void draftCmd_toggleTabs(const MSWChar*)
{
    dcToggle(&DRAFT_DIALOG_SETTINGS::iUseTabs, DC_REBUILD);
}

void draftCmd_toggleTree(const MSWChar*)
{
    dcToggle(&DRAFT_DIALOG_SETTINGS::iUseTree, DC_REBUILD);
}

void draftCmd_toggleListBox(const MSWChar*)
{
    DcSlot slot = dcCurrent();
    if (!slot)
        return;
    DRAFT_DIALOG_SETTINGS& s = *slot.s;
    // Works on a copy with the list box off to learn how tall the remaining parts are, without
    // touching the slot's own settings.
    DRAFT_DIALOG_SETTINGS parts = s;
    parts.iListBox = 0;
    const int partsHeight = draftDialog_getDialogHeight(&parts);
    int height = mdlDialog_toPixels(slot.db, 90);
    if (!s.iListBox)
    {
        // The list box is switched on for a floating dialog only. In a docked one the switch stays
        // off.
        if (!dcDocked(slot.db))
        {
            s.iListBox = 1;
            height = s.iWinHeight = mdlDialog_toPixels(slot.db, partsHeight + 60);
        }
    }
    else if (!s.iMenuBar && !s.iToolBox)
        dcNote(MSGBOX_OK_97, kListBoxRefused);
    else
    {
        s.iListBox = 0;
        if (!dcDocked(slot.db))
            height = s.iWinHeight = mdlDialog_toPixels(slot.db, partsHeight);
    }
    dcResize(slot, height);
    dcRefit();
}

void draftCmd_toggleDock3(const MSWChar*)
{
    dcToggleDock(3);
}

void draftCmd_toggleDock4(const MSWChar*)
{
    dcToggleDock(4);
}

void draftCmd_restoreDockHeight(const MSWChar*)
{
    DcSlot slot = dcCurrent();
    if (!slot)
        return;
    // Overwrites the slot's own dock height with the active one from gSettings before resizing, so
    // the height the user had given this dialog is lost.
    slot.s->iDockHeight = gSettings.dialog.draft.iActiveDockHeight;
    draftDialog_resize(slot.db, slot.s->iWinWidth, slot.s->iDockHeight, true);
}

void draftCmd_toggleToolsMenu(const MSWChar*)
{
    DcSlot slot = dcCurrent();
    if (!slot)
        return;
    DRAFT_DIALOG_SETTINGS& s = *slot.s;
    s.iToolsMenu = !s.iToolsMenu;
    // The note is shown when the menu has just gone and the list box or the tool bar, the other
    // ways to reach it, is missing too. With both present the menu disappears without a message.
    if (!s.iToolsMenu && (!s.iListBox || !s.iToolBox))
        dcNote(MSGBOX_OK_119,
               L"Note: The Tools Menu will no longer be visible, but the settings menu can still be accessed by "
               L"right-clicking on the list box, or activating the Tools Menu icon on the Tool Bar.\n\nIf the list box "
               L"is not displayed, then it can be re-enabled automatically by resizing the undocked height of the "
               L"draft dialog.");
    dcRefit();
    dcRebuild();
}

void draftCmd_toggleLocateFilterTools(const MSWChar*)
{
    dcToggle(&DRAFT_DIALOG_SETTINGS::iLocateFilterTools, DC_REFIT);
}

void draftCmd_toggleMenuSizeTools(const MSWChar*)
{
    dcToggle(&DRAFT_DIALOG_SETTINGS::iMenuSizeTools, DC_REFIT);
}

void draftCmd_toggleTearOffHideTools(const MSWChar*)
{
    dcToggle(&DRAFT_DIALOG_SETTINGS::iTearOffHideTools, DC_REFIT);
}

void draftCmd_toggleFeatureTypeFilterTools(const MSWChar*)
{
    dcToggle(&DRAFT_DIALOG_SETTINGS::iFeatureTypeFilterTools, DC_REFIT);
}

void draftCmd_toggleShowEmptyGroups(const MSWChar*)
{
    dcToggle(&DRAFT_DIALOG_SETTINGS::iShowEmptyGroups, DC_REFILL);
}

void draftCmd_toggleInterfaceTools(const MSWChar*)
{
    dcToggle(&DRAFT_DIALOG_SETTINGS::iInterfaceTools, DC_REFIT);
}

void draftCmd_toggleStringFilterTools(const MSWChar*)
{
    DcSlot slot = dcCurrent();
    if (!slot)
        return;
    slot.s->iStringFilterTools = !slot.s->iStringFilterTools;
    // Switching the filter tools off also empties both copies of the filter text; without this the
    // list would stay filtered with no tool left on show to clear it. Switching them on keeps the
    // text there is.
    if (!slot.s->iStringFilterTools)
    {
        gSettings.dialog.draft.cActiveFilterStringA[0] = 0;
        slot.s->cStringFilterA[0] = 0;
    }
    dcRefit();
    dcRefill(slot.db);
}

void draftCmd_toggleTypeCell(const MSWChar*) { dcToggleType(QXFEATURE_TYPE_Cell); }
void draftCmd_toggleTypeLinear(const MSWChar*) { dcToggleType(QXFEATURE_TYPE_Linear); }
void draftCmd_toggleTypeShape(const MSWChar*) { dcToggleType(QXFEATURE_TYPE_Shape); }
void draftCmd_toggleTypeDimension(const MSWChar*) { dcToggleType(QXFEATURE_TYPE_Dimension); }
void draftCmd_toggleTypeText(const MSWChar*) { dcToggleType(QXFEATURE_TYPE_Text); }
void draftCmd_toggleTypeCommand(const MSWChar*) { dcToggleType(QXFEATURE_TYPE_Command); }

void draftCmd_toggleAppendToFeature(const MSWChar*)
{
    dcToggle(&DRAFT_DIALOG_SETTINGS::iMenuAppendToFeature, DC_REBUILD);
}

void draftCmd_toggleAppendToGroup(const MSWChar*)
{
    dcToggle(&DRAFT_DIALOG_SETTINGS::iMenuAppendToGroup, DC_REBUILD);
}

/* ---- the symbology watch and drafting chains ---- */

void draftCmd_watchSymbologyOn(const MSWChar*)
{
    // The flag and the callback are set as a pair, here and in the command that ends the watch. A
    // null function there takes the hook out again, so changing one without the other would leave
    // the two in disagreement.
    draft_state.watchSymbology = 1;
    SystemCallback::SetSymbologyChangedFunction(mainHooks_symbologyChanged);
}

void draftCmd_watchSymbologyOff(const MSWChar*)
{
    draft_state.watchSymbology = 0;
    SystemCallback::SetSymbologyChangedFunction(nullptr);
}

static const MSWChar kDcChainPrefix[] = L"Quillmarsh Draft ";

// Parses the chain text and stores the id of the feature to draft next. Text that does not begin
// with the chain prefix also returns success but leaves both chain ids alone, so a caller must not
// read success as proof that a new feature was found.
int draftCmd_setNextFeatureByName(const MSWChar* argument)
{
    const std::wstring text = dcTrim(argument);
    if (text.empty())
        return QX_ERROR;
    const size_t prefix = std::wcslen(kDcChainPrefix);
    // The prefix is compared without regard to case, and the length is tested first so that
    // shorter text is turned away at once.
    if (text.size() < prefix || _wcsnicmp(text.c_str(), kDcChainPrefix, prefix) != 0)
        return QX_SUCCESS;
    std::wstring name = dcTrim(text.c_str() + prefix);
    // The quotes are removed as a pair. The length test matters for a name that is a single quote,
    // where the first and the last character are the same one.
    if (name.size() >= 2 && name.front() == L'"' && name.back() == L'"')
        name = name.substr(1, name.size() - 2);
    std::basic_string<TChar> t(name.size() * 4 + 1, 0);
    qxTChar_fromwcs(t.data(), name.c_str(), t.size() - 1);
    /* as chains write it (with root, dots in names doubled), then looser */
    QXLIB_SYMBOLOGYFEATURE* feature = feature_getByFullName(gSettings.featureForest, t.c_str(), true, true);
    if (!feature)
        feature = feature_getByFullName(gSettings.featureForest, t.c_str(), true, false);
    if (!feature)
        feature = feature_getByFullName(gSettings.featureForest, t.c_str(), false, true);
    // After three failed lookups both ids are cleared, which ends the chain and also forgets its
    // start, so a later restart reports an error and does not go back to a stale feature.
    if (!feature)
    {
        draft_state.firstChainId = 0;
        draft_state.nextChainId = 0;
        const std::wstring message = L"WARNING: Couldn't find next feature to draft '" + name + L"'";
        mdlOutput_error(message.c_str());
        return QX_ERROR;
    }
    // The start is recorded once, on the first link, as the feature active at that moment. Later
    // links find firstChainId above 0 and keep it: a chain from 5 to 8 to 12 still restarts at 5.
    if (draft_state.firstChainId <= 0)
        draft_state.firstChainId = gSettings.dialog.draft.iActiveFeatureID;
    draft_state.nextChainId = feature->iId;
    return QX_SUCCESS;
}

// Checks that a start is recorded and that the feature still exists in the forest, since it may
// have been deleted since the chain began. It changes nothing on success; when the feature is gone
// it clears both ids and writes a warning.
int draftCmd_checkChainStart()
{
    const int start = draft_state.firstChainId;
    if (start <= 0)
        return QX_ERROR;
    if (feature_getById(gSettings.featureForest, start))
        return QX_SUCCESS;
    wchar_t message[128];
    std::swprintf(message, 128, L"WARNING: Couldn't find next feature to draft with ID: %d", start);
    mdlOutput_error(message);
    draft_state.firstChainId = 0;
    draft_state.nextChainId = 0;
    return QX_ERROR;
}

void draftCmd_chainNextFeature(const MSWChar* unparsed)
{
    // The pending flag is assigned, not just set, so a failed lookup also cancels a link left
    // pending by an earlier key-in.
    draft_state.postPlacePending = draftCmd_setNextFeatureByName(unparsed) == QX_SUCCESS;
}

void draftCmd_chainRestart(const MSWChar*)
{
    draft_state.postPlacePending = draftCmd_checkChainStart() == QX_SUCCESS;
}

// Uses the same two chain ids as draftCmd_chainNextFeature and differs in the flag it raises:
// onResetPending here, postPlacePending there. The most recent name given through either command
// decides the next feature.
void draftCmd_chainNextFeatureOnReset(const MSWChar* unparsed)
{
    draft_state.onResetPending = draftCmd_setNextFeatureByName(unparsed) == QX_SUCCESS;
}

void draftCmd_chainRestartOnReset(const MSWChar*)
{
    draft_state.onResetPending = draftCmd_checkChainStart() == QX_SUCCESS;
}

/* ---- placing relative to the element added last ---- */

namespace {

/* the active feature when it is of that type */
QXLIB_SYMBOLOGYFEATURE* dcActiveFeature(int type)
{
    // An id of 0 or less means that no feature is active. A feature of another type gives null
    // too, so a text command does nothing while a cell feature is active.
    const int id = gSettings.dialog.draft.iActiveFeatureID;
    QXLIB_SYMBOLOGYFEATURE* feature = id > 0 ? feature_getById(gSettings.featureForest, id) : nullptr;
    return feature && feature->dialog.iType == type ? feature : nullptr;
}

/* the element at the position in the active model, or null */
MSElementDescr* dcReadLast(UInt32 filePos)
{
    // A file position has meaning just within the model it was recorded in, so the read is refused
    // once another model is active. Position 0 stands for no element. The caller owns the returned
    // descriptor and has to free it with mdlElmdscr_freeAll.
    if (!filePos || draft_lastElement.model != mdlModelRef_getActive())
        return nullptr;
    MSElementDescr* dscr = nullptr;
    if (!mdlElmdscr_read(&dscr, filePos, mdlModelRef_getActive(), false, nullptr))
        return nullptr;
    return dscr;
}

/* the points of the last linear element; false without one */
bool dcLastLinearPoints(std::vector<DPoint3d>* points)
{
    // Starts from the last linear element, even when something else, such as a text, was added
    // after it.
    MSElementDescr* dscr = dcReadLast(draft_lastElement.lastAddedByType[QXFEATURE_TYPE_Linear]);
    if (!dscr)
        return false;
    DPoint3d* stroked = nullptr;
    int count = 0;
    // Fewer than two points counts as failure. Callers depend on this: they take the first and the
    // last segment by index without testing the size again.
    const bool ok = mdlElmdscr_stroke(&stroked, &count, dscr, 0.0) == SUCCESS && count >= 2;
    if (ok)
        points->assign(stroked, stroked + count);
    // The stroked points and the descriptor are released on success and on failure alike; the
    // caller's vector holds its own copy by then.
    dlmSystem_mdlFree(stroked);
    mdlElmdscr_freeAll(&dscr);
    return ok;
}

// Uses the element added last, whatever its type, while dcLastLinearPoints looks for the last
// linear one. The descriptor is freed before returning, whether or not a centroid was found.
bool dcCentroidOfLast(DPoint3d* centroid)
{
    MSElementDescr* dscr = dcReadLast(draft_lastElement.lastAdded);
    if (!dscr)
        return false;
    const bool ok = qxElm_getCentroid(centroid, dscr) == 0;
    mdlElmdscr_freeAll(&dscr);
    return ok;
}

} // namespace

void draftCmd_textOriginFromLastElement(const MSWChar* unparsed)
{
    int mode = 0;
    QXLIB_SYMBOLOGYFEATURE* feature = dcActiveFeature(QXFEATURE_TYPE_Text);
    // Mode 1 takes the centroid of the last element, 2 the end of the last line and 4 its start.
    // Mode 3, which means both ends in draftCmd_placeCellAtLastElement, is refused because a text
    // has one origin.
    if (!feature || !dcInteger(unparsed, &mode) || mode < 1 || mode > 4 || mode == 3)
        return;
    DPoint3d point{};
    if (mode == 1)
    {
        if (!dcCentroidOfLast(&point))
            return;
    }
    else
    {
        std::vector<DPoint3d> points;
        if (!dcLastLinearPoints(&points))
            return;
        point = mode == 2 ? points.back() : points.front();
    }
    // The feature's offset is added along the x and y axes of the model, not along the line: (10,
    // 5) with an offset of (2, -1) gives (12, 4).
    if (feature->dialog.checks.iTextOffset)
    {
        point.x += feature->dialog.dTextOffsetX;
        point.y += feature->dialog.dTextOffsetY;
    }
    /* the first placement point of the text record */
    DICTIONARY_SETTINGS_TOOLS_DRAFTTEXTSETTINGS& record = gSettings.dialog.tools.draftTextSettings;
    // The count is 0 while the point is being written and becomes 1 once it is complete.
    // draftCmd_placePredefinedText sets NumPoints back to 0, so an origin stored before a text
    // placement is started is dropped.
    record.NumPoints = 0;
    record.pointsSA1 = point;
    record.NumPoints = 1;
}

namespace {

/* The cell tool's state: the cells shown and added at the ends of the last linear element. */
struct DcCellEnds
{
    std::wstring cellName;
    bool         atStart = false, atEnd = false;
    DPoint3d     start{}, end{};
    double       startAngle = 0, endAngle = 0;   /* radians in the view */
};
// Filled once by draftCmd_placeCellAtLastElement and then read by the data and dynamics callbacks,
// which have no other way to receive it.
DcCellEnds s_dcCells;

/* the direction of a to b in the view, radians */
double dcViewAngle(const DPoint3d& a, const DPoint3d& b, int view)
{
    DPoint3d d{b.x - a.x, b.y - a.y, b.z - a.z};
    RotMatrix rm{};
    // When the view's rotation can't be had, the direction stays in model axes and the angle is
    // measured there.
    if (mdlRMatrix_fromView(&rm, view, true) == SUCCESS)
    {
        // The rotated x is written before y is computed, so both rows have to read from an
        // untouched copy. The third row is left out because the angle needs just x and y.
        const DPoint3d v = d;
        d.x = rm.form3d[0][0] * v.x + rm.form3d[0][1] * v.y + rm.form3d[0][2] * v.z;
        d.y = rm.form3d[1][0] * v.x + rm.form3d[1][1] * v.y + rm.form3d[1][2] * v.z;
    }
    return std::atan2(d.y, d.x);
}

// Builds a new descriptor at each call, with the active scale and turned about z by the angle in
// radians. Returns null when the cell can't be had; otherwise the caller must free the result.
MSElementDescr* dcBuildCell(const DPoint3d& origin, double angle)
{
    DPoint3d scale{1, 1, 1};
    ActiveParams::GetValue(scale, ACTIVEPARAM_SCALE);
    RotMatrix identity{}, rotation{};
    mdlRMatrix_getIdentity(&identity);
    mdlRMatrix_rotate(&rotation, &identity, 0.0, 0.0, angle);
    MSElementDescr* cell = nullptr;
    if (qxCell_getElmDscrExt(&cell, s_dcCells.cellName.c_str(), &origin, &scale, &rotation, 0, false, false, false,
                             mdlModelRef_getActive(), false) != 0)
        return nullptr;
    return cell;
}

// Serves both callbacks: dynamics draws without adding, the data point draws and adds. An end that
// is switched off or whose cell can't be built is skipped, and the other end is still handled.
void dcShowCells(int drawMode, bool add)
{
    const struct { bool on; const DPoint3d* at; double angle; } ends[] = {
        {s_dcCells.atEnd, &s_dcCells.end, s_dcCells.endAngle},
        {s_dcCells.atStart, &s_dcCells.start, s_dcCells.startAngle}};
    for (const auto& e : ends)
    {
        if (!e.on)
            continue;
        MSElementDescr* cell = dcBuildCell(*e.at, e.angle);
        if (!cell)
            continue;
        mdlElmdscr_display(cell, mdlModelRef_getActive(), drawMode);
        if (add)
            mdlElmdscr_add(cell);
        // Adding writes the element to the model and leaves the descriptor with this function, so
        // it is freed on both paths. Without that, dynamics would leak a cell at each cursor
        // movement.
        mdlElmdscr_freeAll(&cell);
    }
}

// The point the user gives is a confirmation and its position is ignored, since the ends of the
// line fix where the cells go. Starting the default command afterwards makes this a single
// placement.
void dcCellsData(DPoint3d*, int)
{
    dcShowCells(DRAW_MODE_Normal, true);
    mdlState_startDefaultCommand();
}

void dcCellsDynamics(DPoint3d*, int, int drawMode)
{
    dcShowCells(drawMode, false);
}

// Maps the feature's cell kind to the active setting that holds the name. A kind other than
// pattern, point or terminator falls back to the ordinary active cell.
std::wstring dcActiveCellName(int cellKind)
{
    const int param = cellKind == QXFEATURE_CELLKIND_Pattern      ? ACTIVEPARAM_PATTERNCELL
                      : cellKind == QXFEATURE_CELLKIND_Point      ? ACTIVEPARAM_POINTCELL
                      : cellKind == QXFEATURE_CELLKIND_Terminator ? ACTIVEPARAM_TERMINATOR
                                                                  : ACTIVEPARAM_CELLNAME;
    WString name;
    ActiveParams::GetValue(name, param);
    return std::wstring(name.c_str());
}

} // namespace

void draftCmd_placeCellAtLastElement(const MSWChar* unparsed)
{
    int mode = 0;
    QXLIB_SYMBOLOGYFEATURE* feature = dcActiveFeature(QXFEATURE_TYPE_Cell);
    if (!feature || !dcInteger(unparsed, &mode) || mode < 1 || mode > 4)
        return;
    if (mode == 1)
    {
        /* the centroid is known, but where a cell would go there is not settled: nothing */
        DPoint3d centroid{};
        dcCentroidOfLast(&centroid);
        return;
    }
    std::vector<DPoint3d> points;
    if (!dcLastLinearPoints(&points))
        return;
    // The view is read once, when the command starts. The angles stay as measured in it even if
    // the pointer later moves into a view with another rotation.
    const int view = tcb->lstvw;
    const size_t n = points.size();
    // The state is reset as a whole so that no end, name or angle remains from the previous
    // placement.
    s_dcCells = DcCellEnds{};
    s_dcCells.cellName = dcActiveCellName(feature->dialog.iCellKind);
    s_dcCells.start = points.front();
    s_dcCells.end = points.back();
    s_dcCells.startAngle = dcViewAngle(points[0], points[1], view);
    // The last segment's direction is turned by half a turn so that the cell at the end faces back
    // along the line. For a line from (0, 0) to (10, 0) in an unrotated view the start angle is 0
    // and the end angle is pi.
    s_dcCells.endAngle = dcViewAngle(points[n - 2], points[n - 1], view) + M_PI;
    // Mode 2 places at the end, mode 4 at the start and mode 3 at both.
    s_dcCells.atEnd = mode == 2 || mode == 3;
    s_dcCells.atStart = mode == 4 || mode == 3;
    mdlState_startPrimitive(dcCellsData, nullptr, 0, 0);
    // The dynamics function belongs to the command just started, so it has to be set after
    // mdlState_startPrimitive.
    mdlState_setFunction(STATE_COMPLEX_DYNAMICS, reinterpret_cast<void*>(dcCellsDynamics));
}

void draftCmd_setCellInteractive(const MSWChar* unparsed)
{
    const std::wstring arg = dcTrim(unparsed);
    // ON sets the interactive bit and keeps the number field. A single digit from 0 to 2 replaces
    // the field and sets the bit as well. Anything else, an empty argument included, clears the
    // bit and leaves the field for the next ON.
    UInt32& flags = tcb->cellToolFlags;
    if (_wcsicmp(arg.c_str(), L"ON") == 0)
        flags |= TCB_CELLTOOL_INTERACTIVE;
    else if (arg.size() == 1 && arg[0] >= L'0' && arg[0] <= L'2')
        flags = (flags & ~TCB_CELLTOOL_FIELD) | TCB_CELLTOOL_INTERACTIVE |
                (UInt32(arg[0] - L'0') << TCB_CELLTOOL_FIELD_SHIFT);
    else
        flags &= ~TCB_CELLTOOL_INTERACTIVE;
    qxDialog_syncToolSettings();
}

/* ---- active settings ---- */

void draftCmd_setTextSlant(const MSWChar* unparsed)
{
    // The value is handed on when the argument parses, so a bad or empty one leaves the active
    // slant alone. The dimension setters below that read through dcNumber, dcScaled, dcInteger,
    // dcColour, dcWeight or dcStyle in a single test behave in the same manner.
    double v = 0;
    if (dcNumber(unparsed, &v))
        ActiveParams::SetValue(v, ACTIVEPARAM_TEXTSLANT);
}

void draftCmd_setDimLineStyle(const MSWChar* unparsed)
{
    Int32 style = 0;
    if (dcStyle(unparsed, &style))
        qxDim_setActiveDimLineStyle(style, true);
}

void draftCmd_setDimStackOffset(const MSWChar* unparsed)
{
    // The offset is multiplied by the effective drawing scale, as are the text width and height
    // below: 3 at a scale of 50 becomes 150.
    double v = 0;
    if (dcScaled(unparsed, &v))
        qxDim_setActiveStackOffset(v);
}

void draftCmd_setDimLevel(const MSWChar* unparsed)
{
    const std::wstring name = dcTrim(unparsed);
    LevelId level = 0;
    // The name is looked up in the active model, so a level known just to another model is not
    // found and the setting stays as it is.
    if (!name.empty() && mdlLevel_getIdFromName(&level, mdlModelRef_getActive(), LEVEL_NULL_ID, name.c_str()) == SUCCESS)
        qxDim_setActiveDimLevel(level, true);
}

void draftCmd_setDimAnnotationScale(const MSWChar* unparsed)
{
    const std::wstring arg = dcTrim(unparsed);
    // Three cases are told apart: off means a scale of 1, an empty argument passes on 0, and text
    // that is no number returns without a change.
    double scale = 0;
    if (_wcsicmp(arg.c_str(), L"off") == 0)
        scale = 1.0;
    else if (!arg.empty() && !dcNumber(arg.c_str(), &scale))
        return;
    qxDim_setActiveAnnotationScale(scale, false);
}

void draftCmd_setDimExtColour(const MSWChar* unparsed)
{
    UInt32 c = 0;
    if (dcColour(unparsed, &c))
        qxDim_setActiveExtColour(c, true);
}

void draftCmd_setDimExtWeight(const MSWChar* unparsed)
{
    UInt32 w = 0;
    if (dcWeight(unparsed, &w))
        qxDim_setActiveExtWeight(w, true);
}

void draftCmd_setDimExtStyle(const MSWChar* unparsed)
{
    Int32 s = 0;
    if (dcStyle(unparsed, &s))
        qxDim_setActiveExtStyle(s, true);
}

void draftCmd_setDimExtOffset(const MSWChar* unparsed)
{
    // Goes through dcNumber and not dcScaled, so the drawing scale has no part in it. The same
    // holds for the extension, terminator and margin values below.
    double v = 0;
    if (dcNumber(unparsed, &v))
        qxDim_setActiveExtOffset(v);
}

void draftCmd_setDimExtExtent(const MSWChar* unparsed)
{
    double v = 0;
    if (dcNumber(unparsed, &v))
        qxDim_setActiveExtExtent(v);
}

void draftCmd_setDimTermColour(const MSWChar* unparsed)
{
    UInt32 c = 0;
    if (dcColour(unparsed, &c))
        qxDim_setActiveTermColour(c, true);
}

void draftCmd_setDimTermWeight(const MSWChar* unparsed)
{
    UInt32 w = 0;
    if (dcWeight(unparsed, &w))
        qxDim_setActiveTermWeight(w, true);
}

void draftCmd_setDimTermStyle(const MSWChar* unparsed)
{
    Int32 s = 0;
    if (dcStyle(unparsed, &s))
        qxDim_setActiveTermStyle(s, true);
}

void draftCmd_setDimTermOrientTerm(const MSWChar* unparsed)
{
    int v = 0;
    if (dcInteger(unparsed, &v))
        qxDim_setActiveTermTerm(v);
}

void draftCmd_setDimTermOrientHead(const MSWChar* unparsed)
{
    int v = 0;
    if (dcInteger(unparsed, &v))
        qxDim_setActiveTermHead(v);
}

void draftCmd_setDimTermWidth(const MSWChar* unparsed)
{
    double v = 0;
    if (dcNumber(unparsed, &v))
        qxDim_setActiveTermWidth(v);
}

void draftCmd_setDimTermHeight(const MSWChar* unparsed)
{
    double v = 0;
    if (dcNumber(unparsed, &v))
        qxDim_setActiveTermHeight(v);
}

void draftCmd_setDimTermMinLeader(const MSWChar* unparsed)
{
    double v = 0;
    if (dcNumber(unparsed, &v))
        qxDim_setActiveTermMinLeader(v);
}

void draftCmd_setDimTextWidth(const MSWChar* unparsed)
{
    double v = 0;
    if (dcScaled(unparsed, &v))
        qxDim_setActiveTextWidth(v, true, false);
}

void draftCmd_setDimTextHeight(const MSWChar* unparsed)
{
    double v = 0;
    if (dcScaled(unparsed, &v))
        qxDim_setActiveTextHeight(v, true, false);
}

void draftCmd_setDimTextMarginH(const MSWChar* unparsed)
{
    double v = 0;
    if (dcNumber(unparsed, &v))
        qxDim_setActiveTextHorizontalMargin(v);
}

void draftCmd_setDimTextOrient(const MSWChar* unparsed)
{
    int v = 0;
    if (dcInteger(unparsed, &v))
        qxDim_setActiveTextOrient(v);
}

void draftCmd_setDimTextMarginV(const MSWChar* unparsed)
{
    double v = 0;
    if (dcNumber(unparsed, &v))
        qxDim_setActiveTextVerticalMargin(v);
}

void draftCmd_setDimTextLocation(const MSWChar* unparsed)
{
    int v = 0;
    if (dcInteger(unparsed, &v))
        qxDim_setActiveTextLocation(v);
}

void draftCmd_setDimTextFont(const MSWChar* unparsed)
{
    const std::wstring arg = dcTrim(unparsed);
    if (arg.empty())
        return;
    int font = -1;
    wchar_t* end = nullptr;
    const long number = std::wcstol(arg.c_str(), &end, 10);
    // The argument counts as a font number when the digits reach its very end: 3 is font 3, while
    // 3D stops at the D and is looked up as a font name.
    if (end != arg.c_str() && *end == 0)
        font = int(number);
    else if (msapiText_getFontNumFromNameAndModel(&font, arg.c_str(), mdlModelRef_getActive()) != 0)
        font = -1;
    // Starting from -1 lets one test catch both an unknown name and a negative number. The cast to
    // unsigned would otherwise turn -1 into a huge font number.
    if (font >= 0)
        qxDim_setActiveTextFont(UInt32(font), true);
}

void draftCmd_setDimTextStyle(const MSWChar* unparsed)
{
    const std::wstring arg = dcTrim(unparsed);
    if (arg.empty())
        return;
    // None is passed on as a null pointer. An empty argument has returned before this, so leaving
    // the name out does not remove the active style.
    const bool none = _wcsicmp(arg.c_str(), L"(none)") == 0 || _wcsicmp(arg.c_str(), L"none") == 0;
    qxDim_setActiveTextStyle(none ? nullptr : arg.c_str());
}

void draftCmd_setDimTextJust(const MSWChar* unparsed)
{
    const std::wstring arg = dcTrim(unparsed);
    if (arg.empty())
        return;
    const int just = featureKeyin_getDimTextJustDialogFromKeyin(arg.c_str());
    // A result of 0 or less is taken as text that names no justification and is dropped.
    if (just > 0)
        qxDim_setActiveTextJust(just);
}

void draftCmd_setDimTextJust2(const MSWChar* unparsed)
{
    draftCmd_setDimTextJust(unparsed);
}

void draftCmd_setNoteTextRotation(const MSWChar* unparsed)
{
    int v = 0;
    // There may be no active style, so the pointer is tested before the argument is parsed. The
    // property is written to that active style.
    DimensionStylePtr style = DimensionStyle::GetActive();
    if (style && dcInteger(unparsed, &v))
        qxDimStyle_setIntegerProp(style.get(), v, DIMSTYLE_PROP_MLNote_TextRotation_INTEGER);
}

void draftCmd_setNoteTextFrame(const MSWChar* unparsed)
{
    int v = 0;
    if (dcInteger(unparsed, &v))
        qxDim_setActiveNotesTextFrame(v);
}

void draftCmd_setNoteLeaderType(const MSWChar* unparsed)
{
    int v = 0;
    DimensionStylePtr style = DimensionStyle::GetActive();
    // The property is the reverse of the argument: 0 stores true and any other number stores
    // false.
    if (style && dcInteger(unparsed, &v))
        qxDimStyle_setBoolIntProp(style.get(), v == 0, DIMSTYLE_PROP_MLNote_LeaderType_BOOLINT);
}

void draftCmd_setDimTermUniformScale(const MSWChar* unparsed)
{
    // There is no refusal here: on switches uniform scaling on, and any other text, an empty
    // argument included, switches it off.
    qxDim_setActiveTerminatorSymbolUniformScale(_wcsicmp(dcTrim(unparsed).c_str(), L"on") == 0);
}

// The setter's first argument says what follows: 0 for the default, 1 for a symbol or a font, 2
// for a cell. Values 1 to 4 choose default, character, font and cell. Value 1 works without an
// argument; the others do nothing when it is empty.
void draftCmd_setTermSymbol(int kind, int value, const MSWChar* unparsed)
{
    typedef int (*Setter)(int, const MSWChar*, const UInt32*, const MSWChar*);
    // Indexed by kind - 2, so the order must match the numbers given to the macro below: kind 5
    // takes entry 3, the dot. The range check ahead of the lookup keeps the index between 0 and 4.
    static const Setter setters[] = {qxDim_setActiveTerminatorSymbolArrow, qxDim_setActiveTerminatorSymbolStroke,
                                     qxDim_setActiveTerminatorSymbolOrigin, qxDim_setActiveTerminatorSymbolDot,
                                     qxDim_setActiveTerminatorSymbolNote};
    if (kind < 2 || kind > 6 || value < 1 || value > 4)
        return;
    const Setter set = setters[kind - 2];
    const std::wstring arg = dcTrim(unparsed);
    if (value == 1)
    {
        set(0, nullptr, nullptr, nullptr);
        return;
    }
    if (arg.empty())
        return;
    if (value == 2)
    {
        // Uses the first character of the argument and ignores the rest, so Abc sets A.
        const MSWChar symbol[2] = {arg[0], 0};
        set(1, symbol, nullptr, nullptr);
    }
    else if (value == 3)
    {
        int font = 0;
        // The font is accepted by number here, not by name as in draftCmd_setDimTextFont, and a
        // negative number is ignored.
        if (dcInteger(arg.c_str(), &font) && font >= 0)
        {
            const UInt32 f = UInt32(font);
            set(1, nullptr, &f, nullptr);
        }
    }
    else
        set(2, nullptr, nullptr, arg.c_str());
}

// Produces four key-in handlers for one kind, since a key-in handler receives just its text and
// cannot be told the kind or the value. The number must agree with the position in the setters
// table, counted from 2.
#define DRAFTCMD_TERMSYMBOL_DEFINE_(kind, number)                                                               \
    void draftCmd_setTermSymbol##kind##Default(const MSWChar* u) { draftCmd_setTermSymbol(number, 1, u); }      \
    void draftCmd_setTermSymbol##kind##Char(const MSWChar* u) { draftCmd_setTermSymbol(number, 2, u); }         \
    void draftCmd_setTermSymbol##kind##Font(const MSWChar* u) { draftCmd_setTermSymbol(number, 3, u); }         \
    void draftCmd_setTermSymbol##kind##Cell(const MSWChar* u) { draftCmd_setTermSymbol(number, 4, u); }
DRAFTCMD_TERMSYMBOL_DEFINE_(Arrow, 2)
DRAFTCMD_TERMSYMBOL_DEFINE_(Stroke, 3)
DRAFTCMD_TERMSYMBOL_DEFINE_(Origin, 4)
DRAFTCMD_TERMSYMBOL_DEFINE_(Dot, 5)
DRAFTCMD_TERMSYMBOL_DEFINE_(Note, 6)

void draftCmd_setTextNodeNumber(const MSWChar* unparsed)
{
    int v = 0;
    // A bad or negative argument sets the number to 0 and does not leave the old one standing. It
    // also keeps the cast below from seeing a negative value.
    if (!dcInteger(unparsed, &v) || v < 0)
        v = 0;
    tcb->textNodeNumber = UInt32(v);
}

void draftCmd_flipTextAngle(const MSWChar*)
{
    double angle = 0;
    ActiveParams::GetValue(angle, ACTIVEPARAM_ANGLE);
    // Turns text that would read upside down by half a turn: 135 becomes 315. The limits are
    // exclusive, so vertical text at exactly 90 or 270 degrees stays as it is.
    if (angle > 90.0 && angle < 270.0)
        ActiveParams::SetValue(angle + 180.0, ACTIVEPARAM_ANGLE);
}

void draftCmd_setLineStyleScale(const MSWChar* unparsed)
{
    double scale = 0;
    if (!dcNumber(unparsed, &scale))
        return;
    LineStyleParams params{};
    // The current parameters are read first and written back whole, so the other line style
    // modifiers survive the change of scale.
    ActiveParams::GetValue(params, ACTIVEPARAM_LINESTYLEPARAMS);
    params.scale = scale;
    // The lowest modifier bit tells whether the scale counts. A scale of 0 clears it, which
    // switches scaling off and does not draw at zero size.
    if (scale != 0.0)
        params.modifiers |= 1u;
    else
        params.modifiers &= ~1u;
    ActiveParams::SetValue(params, ACTIVEPARAM_LINESTYLEPARAMS);
}

void draftCmd_setTextStyleColour(const MSWChar* unparsed)
{
    UInt32 colour = 0;
    if (!dcColour(unparsed, &colour))
        return;
    ActiveParams::SetValue(colour, ACTIVEPARAM_COLOR);
    // The key-in carries the argument as typed, not the parsed number. The parse above has already
    // turned away text that is no colour, so such text does not reach the key-in.
    const std::wstring keyin = L"textstyleset colorflag on; textstyleset colorvalue " + dcTrim(unparsed);
    std::basic_string<TChar> t(keyin.size() * 4 + 1, 0);
    qxTChar_fromwcs(t.data(), keyin.c_str(), t.size() - 1);
    qxInput_sendStringAsDialogCmd(t.c_str(), false);
}

void draftCmd_setTextStyleNone(const MSWChar*)
{
    qxTextStyle_setActiveNone();
}

void draftCmd_setDimStyleNone(const MSWChar*)
{
    mdlInput_sendKeyin(L"dimstyle active style:(none)", 0, INPUTQ_EOQ, nullptr);
}

void draftCmd_setLineSpacingType(const MSWChar* unparsed)
{
    static const wchar_t* const names[] = {L"Exact", L"Automatic", L"From Line Top", L"At Least"};
    const std::wstring arg = dcTrim(unparsed);
    // The position in the table is the value passed on, so Automatic gives 1 and At Least gives 3;
    // reordering the names would change their meaning. Text that matches none of them changes
    // nothing.
    for (int i = 0; i < 4; ++i)
        if (_wcsicmp(arg.c_str(), names[i]) == 0)
        {
            msapiText_setActiveLineSpacingType(i);
            return;
        }
}

/* ---- the two-point line ---- */

namespace {

DPoint3d s_dcLine[2];
// Counts the points taken so far and is also the next index into s_dcLine. Between two clicks it
// is 0 or 1; the second click brings it to 2 and dcLineStart sets it back at once, which keeps the
// index inside the array.
int      s_dcLinePoints;

// Declared ahead because dcLineData and dcLineStart refer to each other.
void dcLineStart();

// The first click stores the start and asks for the end. The second builds the line, draws and
// adds it, and then starts over even if the line could not be created. The next line begins with a
// new start point, not at the end of the last one.
void dcLineData(DPoint3d* point, int)
{
    s_dcLine[s_dcLinePoints++] = *point;
    if (s_dcLinePoints < 2)
    {
        mdlOutput_prompt(L"Define end point");
        return;
    }
    MSElement line;
    if (mdlLine_create(&line, nullptr, s_dcLine) == SUCCESS)
    {
        mdlElement_display(&line, DRAW_MODE_Normal);
        mdlElement_add(&line);
    }
    dcLineStart();
}

// Reset drops a start point already given and stays in the command, so the user can choose
// another.
void dcLineReset()
{
    s_dcLinePoints = 0;
    mdlOutput_prompt(L"Define start point");
}

void dcLineDynamics(DPoint3d* point, int, int drawMode)
{
    // Until a start point exists there is nothing to stretch a line from. Afterwards a temporary
    // line runs from it to the cursor and is drawn but not added.
    if (s_dcLinePoints < 1)
        return;
    const DPoint3d points[2] = {s_dcLine[0], *point};
    MSElement line;
    if (mdlLine_create(&line, nullptr, points) == SUCCESS)
        mdlElement_display(&line, drawMode);
}

void dcLineStart()
{
    // The count and points are cleared before the command is registered, so the callbacks cannot
    // meet points of an earlier line.
    s_dcLinePoints = 0;
    s_dcLine[0] = s_dcLine[1] = DPoint3d{};
    mdlState_startPrimitive(dcLineData, dcLineReset, 0, 0);
    mdlState_setFunction(STATE_COMPLEX_DYNAMICS, reinterpret_cast<void*>(dcLineDynamics));
    mdlOutput_prompt(L"Define start point");
}

} // namespace

void draftCmd_placeTwoPointLine(const MSWChar*)
{
    dcLineStart();
}

/* ---- fitting, hiding and tearing off ---- */

void draftCmd_fitWidth(const MSWChar*)
{
    DcSlot slot = dcCurrent();
    if (!slot)
        return;
    DRAFT_DIALOG_SETTINGS& s = *slot.s;
    // Finds the widest of the parts on show: the tool bar, the menu bar and the visible list rows.
    // A part that is switched off does not count.
    int widest = s.iToolBox ? mdlDialog_toPixels(slot.db, draftDialog_getToolBoxWidth(&s)) : 0;
    if (s.iMenuBar && s.iMenuBarWidth > widest)
        widest = s.iMenuBarWidth;
    // Rows are measured for a plain list box; with the tree in use the list is left out and the
    // width comes from the two bars.
    DialogItem* list = s.iListBox && !s.iUseTree ? mdlDialog_itemGetByTypeAndId(slot.db, RTYPE_ListBox, DRAFTDIALOG_LISTBOX, 0)
                                                 : nullptr;
    ListModel* model = list ? mdlDialog_listBoxGetListModelP(list->rawItemP) : nullptr;
    // The starting range of 0 to -1 is empty. The display range is then clamped to existing rows,
    // and since just the rows on show are measured, scrolling can change the resulting width.
    int top = 0, bottom = -1, left = 0, right = 0;
    if (model && mdlDialog_listBoxGetDisplayRange(&top, &bottom, &left, &right, list->rawItemP) == SUCCESS)
        for (int row = top < 0 ? 0 : top; row <= bottom && row < mdlListModel_getRowCount(model); ++row)
        {
            ListCell* cell = mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, row), 0);
            const MSWChar* text = cell ? mdlListCell_getDisplayText(cell) : nullptr;
            if (!text)
                continue;
            // A row needs its text, its indent and 24 pixels more: 150 + 20 + 24 = 194.
            const int w = mdlDialog_fontStringWidth(slot.db, text) + mdlListCell_getPixelIndent(cell) + 24;
            if (w > widest)
                widest = w;
        }
    s.iWinWidth = widest + mdlDialog_toPixels(slot.db, 30);
    dcResize(slot, s.iWinHeight);
}

namespace {

QXLIB_SYMBOLOGYFEATURE* dcSelected(const DcSlot& slot)
{
    // Without a list box on show there is no selection to act on, so the hide and tear-off
    // commands do nothing.
    if (!slot || !slot.s->iListBox)
        return nullptr;
    /* the rows hold ids under the slot's own root */
    auto* root = reinterpret_cast<QXLIB_SYMBOLOGYFEATURE*>(static_cast<uintptr_t>(slot.s->runData));
    return draftDialog_getFirstSelectedFeature(slot.db, root, nullptr);
}

// Walks the siblings in a loop and goes into the children by recursion; a null start ends it at
// once. Callers pass a group's first child, because passing the group itself would change its
// siblings too.
void dcSetFlagBelow(QXLIB_SYMBOLOGYFEATURE* first, UInt32 flag, bool on)
{
    for (QXLIB_SYMBOLOGYFEATURE* f = first; f; f = f->pNext)
    {
        f->iFlags = on ? (f->iFlags | flag) : (f->iFlags & ~flag);
        dcSetFlagBelow(f->pFirstChild, flag, on);
    }
}

} // namespace

void draftCmd_toggleHideFeature(const MSWChar*)
{
    QXLIB_SYMBOLOGYFEATURE* feature = dcSelected(dcCurrent());
    if (!feature)
        return;
    feature->iFlags ^= QXFEATURE_FLAG_HiddenInShortMenu;
    // The group's new state is copied to everything below it and the children are not toggled one
    // by one. A group with some children hidden and some not thus ends up uniform.
    if (feature->iFlags & QXFEATURE_FLAG_Group)
        dcSetFlagBelow(feature->pFirstChild, QXFEATURE_FLAG_HiddenInShortMenu,
                       (feature->iFlags & QXFEATURE_FLAG_HiddenInShortMenu) != 0);
    dialog_refreshAllFeatureListBoxes();
}

void draftCmd_toggleTearOff(const MSWChar*)
{
    QXLIB_SYMBOLOGYFEATURE* feature = dcSelected(dcCurrent());
    // Just a group can have a menu of its own, so other features are ignored.
    if (!feature || !(feature->iFlags & QXFEATURE_FLAG_Group))
        return;
    feature->iFlags ^= QXFEATURE_FLAG_SeparateMenu;
    mdlDialog_cmdNumberQueue(0, DRAFTDIALOG_CMD_Rebuild, L"", nullptr);
    dialog_refreshAllFeatureListBoxes();
}

/* ---- the product's text placement ---- */

#include <cwctype>
#include "dialogText.h"
#include "mdlResource.h"
#include "qxData.h"
#include "qxStringArray.h"

namespace {

// Describes the text placement started last by draftCmd_placeFeatureText and is shared with other
// code through draftCmd_getPredefinedText, which returns its address.
DRAFTCMD_PREDEFINED_TEXT s_dcPredefined;
DraftCmdReturnFunc       s_dcReturnFunc;

/* the text in one of two modes: a single-line combo box or a multi-line text */
const MSWChar* const kDcPlaceTextModes[] = {L"Single line", L"Multiple lines", nullptr};
// The combo box and the mode button are tied to gSettings members by name. The multi-line item has
// no such tie, so draftCmd_placePredefinedText has to put the text into it by hand.
const DialogItemRsc kDcPlaceTextItems[] = {
    {RTYPE_ComboBox, TOOLSTEXTCHOICE_ITEM_Combo, {6, 6, 204, 12}, nullptr, "gSettings.dialog.chooseText.cTextA", 0, 0,
     0, nullptr, 0},
    {RTYPE_ButtonGroup, TOOLSTEXTCHOICE_ITEM_Mode, {210, 6, 30, 12}, nullptr,
     "gSettings.dialog.tools.draftTextSettings.TextMode", TOOLSTEXTCHOICE_HOOK_Mode, 0, 0, kDcPlaceTextModes, 0},
    {RTYPE_MLText, DRAFTCMD_ITEM_PlaceText, {3, 27, 240, 3}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
};
// The closing 3 is the number of entries in kDcPlaceTextItems and has to change along with that
// table.
const DialogBoxRsc kDcPlaceTextBox = {DRAFTCMD_DIALOG_PlaceText, L"Place Text", TOOLSTEXTCHOICE_HOOK_Dialog, 0,
                                      {0, 0, 246, 42}, kDcPlaceTextItems, 3};

std::wstring dcFromField(const char* field, size_t bytes)
{
    // The field may be full and lack a terminator, so the caller passes the byte count it found
    // with strnlen. Code page 1252 has one byte per character, so bytes + 1 wide characters hold
    // the text and its terminator.
    std::wstring out(bytes + 1, L'\0');
    qxData_wideFromCp1252Field(out.data(), out.size(), field, bytes);
    out.resize(std::wcslen(out.c_str()));
    return out;
}

/* the backquote-separated list; double quotes quote a backquote */
std::vector<std::wstring> dcSplitAlternatives(const std::wstring& list)
{
    // Begins with one empty part, so an empty list yields a single empty string and front() is
    // valid on the result. The quotes themselves are dropped from the parts, and a quote left open
    // runs to the end of the list.
    std::vector<std::wstring> parts(1);
    bool quoted = false;
    for (wchar_t c : list)
    {
        if (c == L'"')
            quoted = !quoted;
        else if (c == L'`' && !quoted)
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    return parts;
}

std::basic_string<TChar> dcToTChar(const std::wstring& text)
{
    std::basic_string<TChar> t(text.size() * 4 + 1, 0);
    qxTChar_fromwcs(t.data(), text.c_str(), t.size() - 1);
    t.resize(std::char_traits<TChar>::length(t.c_str()));
    return t;
}

/* the alternative the last entered text matches, or -1 */
int dcMatchingAlternative(const std::vector<std::wstring>& alternatives, const std::wstring& last, int level,
                          bool caseSensitive)
{
    std::vector<std::basic_string<TChar>> held;
    std::vector<const TChar*> patterns;
    for (const std::wstring& a : alternatives)
        held.push_back(dcToTChar(a));
    // The pointers are collected in a second loop, once held has stopped growing. Taken during the
    // first, they could dangle when the vector moves its strings to a larger block.
    for (const auto& h : held)
        patterns.push_back(h.c_str());
    bool matched = false;
    int index = -1;
    const std::basic_string<TChar> text = dcToTChar(last);
    if (qxStringArray_matchWithWildcards(&matched, &index, text.c_str(), patterns.data(), int(patterns.size()), level,
                                         caseSensitive) != 0 || !matched)
        return -1;
    return index;
}

} // namespace

DRAFTCMD_PREDEFINED_TEXT* draftCmd_getPredefinedText()
{
    return &s_dcPredefined;
}

DraftCmdReturnFunc draftCmd_getPrimitiveReturnFuncP()
{
    return s_dcReturnFunc;
}

void draftCmd_setPrimitiveReturnFuncP(DraftCmdReturnFunc func)
{
    s_dcReturnFunc = func;
}

int draftCmd_placePredefinedText(const MSWChar* text, StateFunc_DataPoint dataFunc, StateFunc_Reset resetFunc,
                                 StateFunc_Dynamics dynamicsFunc, StateFunc_Other cleanupFunc,
                                 DraftCmdReturnFunc returnFunc, int commandMessage, int promptMessage,
                                 bool openDialog)
{
    if (!text)
        return QX_ERROR;
    DICTIONARY_SETTINGS_TOOLS_DRAFTTEXTSETTINGS& record = gSettings.dialog.tools.draftTextSettings;
    const size_t length = std::wcslen(text);
    // The length must stay below the field size to leave room for the terminator, so a text
    // exactly as long as the field is refused too.
    if (length >= sizeof record.String1)
    {
        /* cut, another text would be placed */
        mdlOutput_error(L"Text not placed: it is longer than a placed text holds (1023 characters)");
        return QX_ERROR;
    }
    qxData_wideToCp1252Field(record.String1, sizeof record.String1, text);
    record.NumPoints = 0;
    s_dcReturnFunc = returnFunc;
    // A null callback or a zero message number is replaced by the default for placing predefined
    // text, so callers can override one piece and leave the others.
    mdlState_startPrimitive(dataFunc ? dataFunc : draftText_predefinedDataPoint,
                            resetFunc ? resetFunc : draftText_predefinedReset,
                            commandMessage ? commandMessage : DRAFTCMD_MSG_PlaceTextCommand,
                            promptMessage ? promptMessage : DRAFTCMD_MSG_PlaceTextPrompt);
    mdlState_setFunction(STATE_COMPLEX_DYNAMICS,
                         reinterpret_cast<void*>(dynamicsFunc ? dynamicsFunc : draftText_predefinedDynamics));
    mdlState_setFunction(STATE_COMMAND_CLEANUP,
                         reinterpret_cast<void*>(cleanupFunc ? cleanupFunc : draftText_predefinedCleanup));
    // The placement command is already running at this point. An error returned below means that
    // the dialog or its text item could not be had, not that the command failed to start.
    if (!openDialog)
        return QX_SUCCESS;
    // An open dialog is used again with the new text; a second one is not opened.
    MSDialog* db = mdlDialog_find(DRAFTCMD_DIALOG_PlaceText, nullptr);
    if (!db)
        db = mdlDialog_open(0, DRAFTCMD_DIALOG_PlaceText);
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_MLText, DRAFTCMD_ITEM_PlaceText, 0) : nullptr;
    if (!item)
        return QX_ERROR;
    mdlDialog_itemSetStringValue(db, item->itemIndex, text);
    /* the single-line mode places the chosen text: it starts as this one too */
    char (&chosen)[sizeof gSettings.dialog.chooseText.cTextA] = gSettings.dialog.chooseText.cTextA;
    if (record.TextMode != TOOLSTEXTCHOICE_MODE_MultiLine && length < sizeof chosen)
    {
        qxData_wideToCp1252Field(chosen, sizeof chosen, text);
        // The field behind the combo box was changed directly, so the item has to be told to show
        // the new value.
        if (DialogItem* combo = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, TOOLSTEXTCHOICE_ITEM_Combo, 0))
            mdlDialog_itemSynch(db, combo->itemIndex);
    }
    else if (record.TextMode != TOOLSTEXTCHOICE_MODE_MultiLine)
    {
        /* the chosen text would hold it cut: the multi-line text, which has it whole, is
           shown and placed instead */
        record.TextMode = TOOLSTEXTCHOICE_MODE_MultiLine;
        toolsTextChoice_showMode(db);
        mdlOutput_error(L"The text is longer than a single line holds (254 characters): it is placed from Multiple lines");
    }
    return QX_SUCCESS;
}

void draftCmd_placeTextString(const MSWChar* unparsed)
{
    // A null argument becomes an empty text here, since draftCmd_placePredefinedText treats null
    // as an error.
    draftCmd_placePredefinedText(unparsed ? unparsed : L"", nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, false);
}

void draftCmd_placeFeatureText(const MSWChar* unparsed)
{
    DICTIONARY_SETTINGS_DRAFT& draft = gSettings.dialog.draft;
    int id = 0;
    // A number makes that feature the active one, and it stays so after the command. Without a
    // number the feature already active is used.
    if (dcInteger(unparsed, &id))
        draft.iActiveFeatureID = id;
    id = draft.iActiveFeatureID;
    QXLIB_SYMBOLOGYFEATURE* feature = id > 0 ? feature_getById(gSettings.featureForest, id) : nullptr;
    if (!feature)
        return;
    const QXLIB_SYMBOLOGYDIALOG& f = feature->dialog;
    const bool checksNodes = f.checks.iElmTypes[TEXT_NODE_ELM] != 0;
    DRAFTCMD_PREDEFINED_TEXT& state = s_dcPredefined;
    // The shared record is emptied first so that no option of the previous feature carries over.
    state = DRAFTCMD_PREDEFINED_TEXT{};
    state.normalText = f.checks.iElmTypes[TEXT_ELM] != 0;
    state.match = f.checks.iTextMatch != 0;
    state.wildcardLevel = f.iTextWildcardLevel;
    state.caseOption = f.checks.iTextCase && f.iTextCase != 0;

    const std::wstring predefined =
        f.checks.iTextString ? dcFromField(f.required.cTextA, strnlen(f.required.cTextA, sizeof f.required.cTextA))
                             : std::wstring();
    const DICTIONARY_SETTINGS_CHOOSETEXT& chosen = gSettings.dialog.chooseText;
    const std::wstring last = dcFromField(chosen.cTextA, strnlen(chosen.cTextA, sizeof chosen.cTextA));
    std::vector<std::wstring> alternatives;
    std::wstring text;
    if (predefined.empty())
        state.textNode = checksNodes;
    else
    {
        alternatives = dcSplitAlternatives(predefined);
        // With wildcards the pattern is no text that could be placed as it stands, so the first
        // alternative serves as a starting text.
        if (state.wildcardLevel > 0)
        {
            text = alternatives.front();
            state.textNode = checksNodes;
        }
        else
        {
            // A line break inside the predefined text calls for a text node, but just where the
            // feature also checks for nodes.
            if (predefined.find(L'\n') != std::wstring::npos && checksNodes)
                state.textNode = true;
            if (alternatives.size() == 1)
                text = alternatives.front();
            else
            {
                // Several alternatives are settled by the text chosen last. With Red and Blue as
                // alternatives and Blue chosen last, the index is 1 and Blue is placed; if none
                // matches, the last text itself is used.
                const int index = dcMatchingAlternative(alternatives, last, 0, state.caseOption);
                text = index >= 0 ? alternatives[size_t(index)] : last;
            }
        }
    }
    // One exact alternative leaves the user nothing to decide, so the prompt and the dialog are
    // both skipped. With no predefined text the list is empty and this is false.
    const bool singleExact = state.match && state.wildcardLevel == 0 && alternatives.size() == 1;
    bool prompted = false;
    if (state.match && !singleExact)
    {
        std::wstring joined;
        // The alternatives are joined with semicolons for the prompt, and one that contains a
        // semicolon is put in quotes: A and B;C become A;"B;C".
        for (const std::wstring& a : alternatives)
            joined += (joined.empty() ? L"" : L";") + (a.find(L';') != std::wstring::npos ? L"\"" + a + L"\"" : a);
        const std::wstring title = dcFromField(f.cNameA, strnlen(f.cNameA, sizeof f.cNameA));
        DIALOG_TEXTPROMPT prompt{};
        // The prompt keeps bare pointers into title and joined, so both strings must stay alive
        // and unchanged until the modal call returns.
        prompt.title = title.c_str();
        prompt.patterns = joined.c_str();
        prompt.separator = L";";
        prompt.blanks = L" \t";
        prompt.wildcardLevel = state.wildcardLevel;
        prompt.caseSensitive = state.caseOption;
        prompt.validate = true;
        wchar_t entered[1024];
        std::wcsncpy(entered, last.c_str(), 1023);
        // wcsncpy writes no terminator when the source fills the whole count, so the last element
        // is set by hand.
        entered[1023] = 0;
        // Leaving the prompt without a text returns before a placement is started, so the command
        // that was running goes on.
        if (dialog_getTextModal(entered, 1023, &prompt) != 0)
            return;
        text = entered;
        prompted = true;
    }
    // Comes after the prompt so that text the user typed is converted too. Other case settings
    // leave the text as it is.
    if (f.checks.iTextCase && (f.iTextCase == QXFEATURE_TEXTCASE_Upper || f.iTextCase == QXFEATURE_TEXTCASE_Lower))
        for (wchar_t& c : text)
            c = f.iTextCase == QXFEATURE_TEXTCASE_Upper ? wchar_t(std::towupper(c)) : wchar_t(std::towlower(c));
    draftCmd_placePredefinedText(text.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0,
                                 !prompted && !singleExact);
}

const MdlResourceEntry draftCmd_resources[] = {
    {RTYPE_DialogBox, DRAFTCMD_DIALOG_PlaceText, &kDcPlaceTextBox, sizeof kDcPlaceTextBox},
};
const int draftCmd_resourceCount = 1;

/* ---- saving the tables' settings ---- */

void draftCmd_saveTableSettings(const MSWChar*)
{
    if (!dcCurrent() || !gSettings.featureForest)
        return;
    /* each non-empty group flagged for deletion asks first */
    const int prompt = feature_promptMultiDeleteFlag(0, false);
    feature_promptMultiDeleteFlag(1, true);
    // Flagged and temporary features are removed before the tables are written.
    featureList_deleteAndClearByFlag(gSettings.featureForest, QXFEATURE_FLAG_Flagged | QXFEATURE_FLAG_Temporary);
    feature_promptMultiDeleteFlag(prompt, true);
    toolsHide_unusedOff();
    QXLIB_LINKEDLISTNODE* list = gSettings.tableList;
    // The list members are numbered from 1, so the loop runs up to and including the size.
    for (int i = 1; list && i <= qxList_getSize(list); ++i)
    {
        const FEATURE_TABLE_INFO* info = static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(list, i));
        if (!info || fDict_saveCacheFile(info, nullptr) == QX_SUCCESS)
            continue;
        const std::wstring name = dcFromField(info->cShortNameA, strnlen(info->cShortNameA, sizeof info->cShortNameA));
        const std::wstring text = L"WARNING: Couldn't save settings for table '" + name +
                                  L"'\n\nContinue with save settings?.";
        // Each table that can't be saved is reported by name, and OK goes on with the next. Cancel
        // leaves the rest unsaved, while the tables already written stay written.
        if (dcBox(MSGBOX_OKCANCEL_13, text, MSGBOX_ICON_CRITICAL, true) == ACTIONBUTTON_CANCEL)
            return;
    }
}
