/* The utility-company module's key-ins and tools: street lights assembled from a pole, a
   bracket and a luminaire, the active cell with a type letter, removing ZRT IDs, the URD
   project and report dialogs and the version box. */
#include "zrtDraft.h"
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "draftCmd.h"
#include "draftText.h"
#include "errorMsg.h"
#include "featureTables.h"
#include "fileZRTControl.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mdlCell.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlHeap.h"
#include "mdlFile.h"
#include "mdlHeap.h"
#include "mdlLocate.h"
#include "mdlModelRef.h"
#include "mdlOutput.h"
#include "mdlParams.h"
#include "mdlSelect.h"
#include "mdlState.h"
#include "mdlSystem.h"
#include "mdlView.h"
#include "qxCell.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxDialog.h"
#include "qxDialogMsgBox.h"
#include "qxElm.h"
#include "qxElmGeometry.h"
#include "qxFeatureTable.h"
#include "qxFileSearch.h"
#include "qxFileTemp.h"
#include "qxList.h"
#include "qxListModel.h"
#include "qxStringDynamic.h"
#include "scan.h"
#include "toolsFence.h"

namespace {

/* the product's command numbers */
const UInt64 kCmdStreetLight = 0x0C02010000000000ULL;
// The view command queues this number with the quoted report path as its argument, so the host
// opens the file and this module starts no process itself.
const UInt64 kCmdOpenFile = 0x0306000000000000ULL;

/* command and prompt messages of the module's tools */
const int kMsgRemoveCommand = 10;
// These numbers are handed to the state functions when a tool starts: the command message first,
// then the prompt. The accept function switches from the start prompt to the rotation prompt by
// starting the tool a second time.
const int kMsgStreetLightCommand = 20;
const int kMsgCellWithTypeCommand = 21;
const int kMsgLabelCommand = 22;
const int kPromptRemoveOne = 101;
const int kPromptRemoveFence = 102;
const int kPromptRemoveSelection = 104;
const int kPromptRemoveModel = 106;
const int kPromptStart = 108;
const int kPromptRotation = 109;
const int kPromptBracketLabel = 110;
const int kPromptLuminaireLabel = 111;
const int kPromptPoleLabel = 112;

/* the street-light tool's cycle */
struct ZrtToolState
{
    bool                      pending = false;        /* a first point waits for the rotation point */
    // The first data point, valid while pending is set. With a two-luminaire bracket it becomes
    // the cell's origin, and the second point gives just the direction.
    DPoint3d                  first{};
    // Recomputed at the end of draftCmd_updateDecSLDialog from the bracket that is then chosen, so
    // the accept and dynamics functions need not look the bracket up to decide on a second point.
    bool                      needsRotation = false;  /* the chosen bracket carries two luminaires */
    // Filled by the accept function after a light is placed and emptied from the front by
    // zrtDraft_placeNextLabel. An empty list means that the labelling is finished and the
    // street-light tool may start again.
    std::vector<std::wstring> labels;                 /* still to place, in order */
    // The report path remembered between the report key-ins and the report dialog. It lives in
    // memory here and not in the settings structure; an empty string means none has been chosen.
    std::wstring              reportName;
};

// The state is a local static, built on the first call and shared by the tool callbacks. The host
// calls those with points and views only, so whatever must survive from one click to the next has
// to be kept here.
ZrtToolState& zrtState()
{
    static ZrtToolState state;
    return state;
}

DICTIONARY_SETTINGS_DRAFT_ZRT& zrtSettings()
{
    return gSettings.dialog.draft.zrt;
}

// Returns the value of a configuration variable, or an empty string when the read fails, so
// callers test for empty and need no status. The buffer has one element more than the size passed
// and starts zeroed.
std::wstring zrtDraft_cfg(const wchar_t* name)
{
    WChar value[257] = L"";
    if (qxConfig_getStringW(name, value, 256) != QX_SUCCESS)
        return std::wstring();
    return value;
}

// Gives the factor from master units to the units of resolution that coordinates are stored in.
// With 1000 units to the master unit, a text height of 2.5 becomes 2500. A factor that is zero or
// negative is replaced by 1, which keeps scaled sizes from collapsing to zero or turning negative.
double zrtDraft_uors()
{
    const double uors = mdlModelRef_getUorPerMaster(mdlModelRef_getActive());
    return uors > 0 ? uors : 1.0;
}

/* The view's orientation turned about z by angle (radians). */
RotMatrix zrtDraft_orientation(int view, double angle)
{
    RotMatrix viewRotation;
    // When the view gives no matrix, the identity stands in for it, so the cell is still turned by
    // the angle but relative to the drawing axes.
    if (mdlRMatrix_fromView(&viewRotation, view, false) != SUCCESS)
        mdlRMatrix_getIdentity(&viewRotation);
    RotMatrix out;
    mdlRMatrix_rotate(&out, &viewRotation, 0.0, 0.0, angle);
    return out;
}

// The type code P2 marks a bracket with two luminaires. It drives both the second data point for
// the rotation and the doubled luminaire IDs. A null component, as with no bracket, answers false.
bool zrtDraft_typeIsP2(const ZRT_DECSL_Component* c)
{
    return c && std::wcscmp(c->cTypeCodeW, L"P2") == 0;
}

// The pole, bracket and luminaire settings hold indexes into the component array, not ZRT IDs. An
// index outside 0 to iNumComponents - 1 gives null, which callers take as "no such part"; this is
// how a light without a bracket is expressed.
ZRT_DECSL_Component* zrtDraft_component(ZRT_DECSL_Defs* defs, int index)
{
    return defs && index >= 0 && index < defs->iNumComponents ? &defs->pComponents[index] : nullptr;
}

/* a chosen bracket whose ID marks it as none is not part of the light */
bool zrtDraft_bracketCounts(const ZRT_DECSL_Component* bracket)
{
    // Callers use this test, not a plain null check, wherever a bracket adds to the cell name, the
    // IDs or the labels. A real entry whose ID is at or above the limit is left out in the same
    // way as a null one.
    return bracket && bracket->iZrtId < ZRT_NO_BRACKET_ID;
}

// Takes the address of the descriptor pointer because appending a linkage can reallocate the
// descriptor; a copy of the pointer held elsewhere may be stale afterwards. If the linkage cannot
// be built, the cell is left as it was.
void zrtDraft_appendZrtId(MSElementDescr** cell, int zrtId)
{
    UInt8 linkage[ZRT_LINKAGE_BYTES];
    if (fileZRTControl_buildLinkage(linkage, zrtId, 0) == QX_SUCCESS)
        mdlLinkage_appendUsingDescr(cell, linkage);
}

// The definitions hold a separate component entry for each colour of a part, under the same name.
// The chosen index gives the name, and the entry with that name and the wanted colour code gives
// the ID. The result 0 means no part or no such colour, and callers then append nothing.
int zrtDraft_colouredId(ZRT_DECSL_Defs* defs, const ZRT_DECSL_Component* chosen, int colourCode)
{
    if (!chosen)
        return 0;
    const ZRT_DECSL_Component* coloured = fileZRTControl_getColouredComponent(defs, chosen->cNameW, colourCode);
    return coloured ? coloured->iZrtId : 0;
}

/* The street-light definitions, read on first use; false when they cannot be. */
bool zrtDraft_loadDefinitions()
{
    ZRT_DECSL_Defs* defs = draftCmd_getURDSLDec();
    // Both counts must be positive for the definitions to count as loaded. Otherwise whatever is
    // there is freed first, so that the read below starts from an empty structure.
    if (defs->iNumColours > 0 && defs->iNumComponents > 0)
        return true;
    draftCmd_freeURDSLDec();
    const std::wstring def = zrtDraft_cfg(L"ZRT_STREETLIGHTS_DEF_FILE");
    const std::wstring valid = zrtDraft_cfg(L"ZRT_STREETLIGHTS_VALID_FILE");
    // Both files are needed, so one missing variable is enough to stop. The message shows both
    // names with both current values, which lets the user see which of the two is empty.
    if (def.empty() || valid.empty())
    {
        errorMsg_logMessageV(-119, MSGBOX_ICON_CRITICAL, false,
                             TEXT("ERROR: The path to the ZRT Control files have not properly been defined.\nPlease "
                                  "ensure the variables '%ls' and '%ls' have been set for the current workspace.\n\n"
                                  "Current settings:\n%ls = '%ls'\n%ls = '%ls'"),
                             L"ZRT_STREETLIGHTS_DEF_FILE", L"ZRT_STREETLIGHTS_VALID_FILE", L"ZRT_STREETLIGHTS_DEF_FILE",
                             def.c_str(), L"ZRT_STREETLIGHTS_VALID_FILE", valid.c_str());
        return false;
    }
    return fileZRTControl_readURDSLDecFile(defs, def.c_str(), valid.c_str()) == QX_SUCCESS;
}

void zrtDraft_prompt(const wchar_t* text)
{
    mdlOutput_prompt(text);
}

/* the letter text chained after the cell when a type letter is chosen */
void zrtDraft_addTypeLetter(MSElementDescr* cell, const DPoint3d* point, int view, bool streetLight)
{
    // The setting is 0 for no letter and 1 to 26 for A to Z. Anything outside 1 to 26 leaves the
    // cell as it is, and so does a null cell.
    const int type = zrtSettings().iType;
    if (type < 1 || type > 26 || !cell)
        return;
    MSElementDescr* text = nullptr;
    // Once chained, the text belongs to the cell's descriptor chain. It is not freed here, and the
    // callers release it together with the cell.
    if (zrtDraft_buildTypeLetterText(&text, cell, point, type, view, streetLight) == QX_SUCCESS && text)
        mdlElmdscr_addToChain(cell, text);
}

void zrtDraft_startStreetLightTool(bool withDynamics)
{
    // A first point left over from an interrupted placement must not be taken for the start of the
    // new one.
    zrtState().pending = false;
    // The tool starts even when the definitions could not be loaded. It then has neither dynamics
    // nor a text prompt, and the accept function ignores data points because there are no
    // components.
    mdlState_startPrimitive(draftCmd_placeDSLCellAccept, draftCmd_placeCellReset, kMsgStreetLightCommand, kPromptStart);
    if (!withDynamics)
        return;
    // The dynamics function has to be set after the primitive is started, since starting a command
    // clears the state functions of the one before.
    mdlState_setFunction(STATE_COMPLEX_DYNAMICS, reinterpret_cast<void*>(draftCmd_placeDSLCellUpdate));
    zrtDraft_prompt(L"Define start point");
}

/* the next label of the last street light, or the tool again */
void zrtDraft_placeNextLabel()
{
    // Works as its own continuation: it takes one label off the list and passes itself to the text
    // placement as the function to call next. The accept function makes the first call; when the
    // list is empty the street-light tool is started again, which closes the cycle.
    ZrtToolState& s = zrtState();
    if (s.labels.empty())
    {
        zrtDraft_startStreetLightTool(zrtDraft_loadDefinitions());
        return;
    }
    // The text is copied before the front entry is erased, because erasing would leave a reference
    // to it dangling.
    const std::wstring text = s.labels.front();
    s.labels.erase(s.labels.begin());
    const int prompt = s.labels.empty() ? kPromptLuminaireLabel : s.labels.size() == 1 ? kPromptBracketLabel
                                                                                       : kPromptPoleLabel;
    draftCmd_placePredefinedText(text.c_str(), nullptr, nullptr, nullptr, nullptr, zrtDraft_placeNextLabel,
                                 kMsgLabelCommand, prompt, false);
}

std::wstring zrtDraft_label(const ZRT_DECSL_Component* c)
{
    if (!c)
        return std::wstring();
    wchar_t text[300];
    // The colour code is padded to two digits, so a label text "AB" with colour code 5 becomes
    // "AB(05)" and with code 12 "AB(12)".
    std::swprintf(text, 300, L"%ls(%02d)", c->cLabelTextW, c->iColourCode);
    return text;
}

/* the text standard's parameters become the active ones */
void zrtDraft_applyTextStandard(const ZRT_DECSL_Defs* defs)
{
    // The values are written into the host's active parameters, where the label placement that
    // follows picks them up. Nothing here restores what was active before, so the user's own text
    // settings are replaced once a light has been placed.
    const ZRT_DECSL_TextStandard& t = defs->textStandard;
    const double uors = zrtDraft_uors();
    ActiveParams::SetValue(UInt32(t.level), ACTIVEPARAM_LEVEL);
    ActiveParams::SetValue(t.iColour, ACTIVEPARAM_COLOR);
    ActiveParams::SetValue(t.iWeight, ACTIVEPARAM_LINEWEIGHT);
    ActiveParams::SetValue(t.iFont, ACTIVEPARAM_FONT);
    ActiveParams::SetValue(Int32(t.iLineStyle), ACTIVEPARAM_LINESTYLE);
    // The standard gives height and width in master units, while the active parameters take units
    // of resolution, hence the factor. The angle needs no such conversion.
    ActiveParams::SetValue(t.dHeight * uors, ACTIVEPARAM_TEXTHEIGHT);
    ActiveParams::SetValue(t.dWidth * uors, ACTIVEPARAM_TEXTWIDTH);
    ActiveParams::SetValue(t.dAngle, ACTIVEPARAM_ANGLE);
    ActiveParams::SetValue(UInt32(7), ACTIVEPARAM_TEXTJUST);
    ActiveParams::SetValue(UInt32(7), ACTIVEPARAM_NODEJUST);
}

void zrtDraft_removeIDsFromScan(int scope)
{
    DgnModelRefP model = mdlModelRef_getActive();
    unsigned     first = 0, last = 0;
    // The scan is limited to the file positions of the model's graphic elements, so it does not
    // walk over anything stored outside that range.
    qxDgnFile_getGraphicElmPos(model, &first, &last);
    // The address of count travels as the scan's last variable argument and is read back by
    // zrtDraft_removeIDScanCallback with va_arg. Its type and place must therefore agree with what
    // that callback reads.
    int count = 0;
    // The three scans share the callback and differ in what limits them: the selection set by a
    // flag of 1, the fence by its clip, and the model by neither.
    if (scope == ZRTDRAFT_REMOVE_SelectionSet)
        scan_processAllElements(zrtDraft_removeIDScanCallback, nullptr, first, last, false, nullptr, model, 1, 0,
                                nullptr, nullptr, nullptr, nullptr, true, nullptr, &count);
    else if (scope == ZRTDRAFT_REMOVE_Fence)
        scan_processAllElements(zrtDraft_removeIDScanCallback, nullptr, first, last, false, nullptr, model, 0, 0,
                                tools_getFenceClip(), nullptr, nullptr, nullptr, false, nullptr, &count);
    else
        scan_processAllElements(zrtDraft_removeIDScanCallback, nullptr, first, last, false, nullptr, model, 0, 0,
                                nullptr, nullptr, nullptr, nullptr, true, nullptr, &count);
    errorMsg_logMessageV(-97, MSGBOX_ICON_INFORMATION, false, TEXT("Removed Brennoch ZRT ID from %d element%ls"),
                         count, count == 1 ? L"" : L"s");
}

// Answers true when the host returns at least one selected position. The pointers start as null
// and both arrays are freed whatever the status was, as the host hands them over to the caller.
bool zrtDraft_selectionSetHoldsElements()
{
    UInt32*       positions = nullptr;
    DgnModelRefP* models = nullptr;
    int           count = 0;
    const bool    any = mdlSelect_returnPositions(&positions, &models, &count) == SUCCESS && count > 0;
    dlmSystem_mdlFree(positions);
    dlmSystem_mdlFree(models);
    return any;
}

/* The design file's name with another extension. */
std::wstring zrtDraft_designWithExtension(const wchar_t* extension)
{
    MSWChar name[MAXFILELENGTH] = L"";
    if (mdlModelRef_getFileName(mdlModelRef_getActive(), name, MAXFILELENGTH) != SUCCESS || !name[0])
        return std::wstring();
    std::wstring path = name;
    const size_t dot = path.find_last_of(L'.');
    const size_t slash = path.find_last_of(L"/\\");
    // A dot counts as the start of an extension only when it comes after the last separator.
    // "C:/jobs.v2/plan" keeps its folder name and becomes "C:/jobs.v2/plan.txt", while
    // "C:/jobs/plan.dgn" loses ".dgn" first.
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash))
        path.resize(dot);
    return path + L"." + extension;
}

// Replaces or adds the extension by the same rule as zrtDraft_designWithExtension, but on a path
// the caller supplies. The path is taken by value, so cutting it does not touch the caller's
// string.
std::wstring zrtDraft_withExtension(std::wstring path, const wchar_t* extension)
{
    const size_t dot = path.find_last_of(L'.');
    const size_t slash = path.find_last_of(L"/\\");
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash))
        path.resize(dot);
    return path + L"." + extension;
}

std::wstring zrtDraft_itemText(MSDialog* db, Int32 id)
{
    /* whole, however long: a path cut at a buffer names another file */
    std::vector<MSWChar> text(MAXFILELENGTH, 0);
    for (;;)
    {
        /* the item gives at most size - 1 characters and the terminator */
        text[0] = 0;
        qxDialog_itemGetValueMSWChar(text.data(), text.size() - 1, db, id, RTYPE_Text);
        if (wcslen(text.data()) < text.size() - 1)
            return text.data();
        text.assign(2 * text.size(), 0);
    }
}

/* a save chooser on the starting name; empty when cancelled */
std::wstring zrtDraft_chooseSave(const std::wstring& start, const wchar_t* filterList, const wchar_t* pattern,
                                 const wchar_t* title)
{
    FileOpenParams params{};
    // The parameter block borrows the pointers of its strings. The starting name belongs to the
    // caller and stays alive until the chooser has returned.
    params.defaultFile = start.c_str();
    params.defaultFilter = pattern;
    params.filterList = filterList;
    params.title = title;
    MSWChar out[MAXFILELENGTH] = L"";
    if (mdlDialog_fileCreateExt(out, &params) != SUCCESS || !out[0])
        return std::wstring();
    return out;
}

// Lookup needs the item type as well as the id, hence one loop for the push buttons and one for
// the radio buttons. An item that is not in the dialog is skipped.
void zrtDraft_setReportItemsEnabled(MSDialog* db, bool enabled)
{
    for (Int32 id : {ZRTDRAFT_ITEM_ViewReport, ZRTDRAFT_ITEM_ExportReport})
        if (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, id, 0))
            mdlDialog_itemSetEnabledState(db, item->itemIndex, enabled, false);
    for (Int32 id : {ZRTDRAFT_ITEM_ReportText, ZRTDRAFT_ITEM_ReportCSV})
        if (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_RadioButton, id, 0))
            mdlDialog_itemSetEnabledState(db, item->itemIndex, enabled, false);
}

bool zrtDraft_csvChosen(MSDialog* db)
{
    // Starts at 0, so if the item gives no value the report is taken as plain text.
    int on = 0;
    qxDialog_itemGetValueInt(&on, db, ZRTDRAFT_ITEM_ReportCSV, RTYPE_RadioButton);
    return on != 0;
}

/* the control-file pickers: the chosen path into the settings, then the tool */
void zrtDraft_pickControlFile(char (&stored)[256], const wchar_t* title, const wchar_t* defaultName)
{
    // The settings field comes in as a reference to an array of 256 bytes. With a plain pointer,
    // sizeof would give the pointer's size, and the conversions and the final copy below would use
    // the wrong length.
    if (!loginDialog_loggedIn())
        return;
    WChar path[MAXFILELENGTH] = L"";
    // The field is stored in Windows-1252 and the chooser works with wide characters. The stored
    // path opens the chooser at the last choice, and the default name is used when the field is
    // empty.
    qxData_wideFromCp1252Field(path, MAXFILELENGTH, stored, sizeof stored);
    if (!path[0])
        std::wcscpy(path, defaultName);
    FileOpenParams params{};
    params.defaultFilter = L"*.ctl";
    params.filterList = L"*.ctl,ZRT Control File [*.ctl]";
    params.title = title;
    if (qxDialog_requestSingleFileExt(path, &params) != QX_SUCCESS)
        return;
    /* the settings field keeps its size: a path it cannot hold whole is refused, never
       stored cut (or with '?' for a character) as another file's name */
    char field[sizeof stored];
    WChar back[sizeof stored];
    qxData_wideToCp1252Field(field, sizeof field, path);
    qxData_wideFromCp1252Field(back, std::size(back), field, sizeof field);
    // The path is encoded into a buffer of the field's size, decoded again and compared. A path of
    // 300 characters comes back shorter, and a character outside the code page comes back
    // different. Both are refused before the stored field is touched.
    if (std::wcscmp(back, path) != 0)
    {
        errorMsg_logMessageV(-119, MSGBOX_ICON_WARNING, false,
                             TEXT("ERROR: The control file path cannot be kept in the settings (at most %d ")
                                 TEXT("characters of Windows-1252):\n '%ls'"),
                             int(sizeof stored - 1), path);
        return;
    }
    std::memcpy(stored, field, sizeof stored);
    if (MSDialog* settings = mdlDialog_find(DIALOGID_ToolSettings, nullptr))
        mdlDialog_itemsSynch(settings);
    // The street-light command is queued rather than called, so it starts after this key-in has
    // returned. The dialog has been synchronised with the new path by then.
    mdlDialog_cmdNumberQueue(0, kCmdStreetLight, L"", nullptr);
}

} // namespace

/* ------------------------------------------------------------------ linkage ---- */

int zrtDraft_deleteZRTUDA(MSElementDescr** dscr, UInt32 filePos)
{
    // Works in two ways. The scan passes a descriptor it already holds; the single-element tool
    // passes none, and the element is then read from the active model by its file position. With
    // neither a descriptor nor a position the result is an error.
    MSElementDescr* read = nullptr;
    DgnModelRefP    model = mdlModelRef_getActive();
    if (!dscr || !*dscr)
    {
        if (!filePos || !mdlElmdscr_read(&read, filePos, model, 0, nullptr) || !read)
            return QX_ERROR;
        // From here on both cases run through dscr. Pointing it at the local variable also means
        // that, if removing the linkage moves the descriptor, read follows and is freed correctly
        // below.
        dscr = &read;
    }
    MSElementDescr* original = nullptr;
    // The rewrite needs the element as it was along with the changed one, so the copy has to be
    // taken before the linkage is removed.
    mdlElmdscr_duplicate(&original, *dscr);
    mdlLinkage_deleteUsingDescr(dscr, ZRT_LINKAGE_ID);
    const UInt32 written = mdlElmdscr_rewrite(*dscr, original, filePos);
    mdlElmdscr_freeAll(&original);
    // Only a descriptor read here is freed. One passed in stays with the caller, although it has
    // been changed.
    if (read)
        mdlElmdscr_freeAll(&read);
    // The rewrite returns a file position, and 0 means that nothing was written.
    return written ? QX_SUCCESS : QX_ERROR;
}

/* ------------------------------------------------------------ remove-ID tool ---- */

int zrtDraft_removeIDScanCallback(MSElementDescr** dscr, UInt32 filePos, UInt64, DgnModelRefP, bool, UInt32,
                                  va_list args)
{
    va_list copy;
    // The same argument list serves for the whole scan. Reading the counter from a copy leaves the
    // original at its start; otherwise the next element's call would read past the counter.
    va_copy(copy, args);
    int* count = va_arg(copy, int*);
    va_end(copy);
    // Elements without an ID are passed over before anything is rewritten, so the scan changes no
    // element it does not have to.
    if (!dscr || !*dscr || !fileZRTControl_hasZrtId(&(*dscr)->el))
        return 0;
    // The counter rises only after a successful rewrite, so the number reported at the end is that
    // of the elements changed, not of those found.
    if (zrtDraft_deleteZRTUDA(dscr, filePos) == QX_SUCCESS && count)
        ++*count;
    return 0;
}

int zrtDraft_removeIDLocateFilter(int, MSElement* element, DgnModelRefP, UInt32, DPoint3d*, int)
{
    // Runs while the host is looking for an element under the cursor. Elements without a ZRT ID
    // are rejected there, so the user cannot pick one on which the tool would have nothing to do.
    return element && fileZRTControl_hasZrtId(element) ? LOCATE_ELEMENT_ACCEPT : LOCATE_ELEMENT_REJECT;
}

void zrtDraft_resetRemoveID(void)
{
    mdlState_startDefaultCommand();
}

void zrtDraft_removeIDAccept(DPoint3d*, int)
{
    // The mode is read at the click and not remembered from the tool's start. For a selection set
    // or a fence this click is the confirmation, and the scan starts with it.
    switch (zrtSettings().iRemoveIDMode)
    {
    case ZRTDRAFT_REMOVE_OneElement:
    {
        UInt32       filePos = 0;
        DgnModelRefP model = nullptr;
        if (mdlLocate_getCurrElement(&filePos, &model) == SUCCESS &&
            zrtDraft_deleteZRTUDA(nullptr, filePos) == QX_SUCCESS)
            mdlOutput_message(L"Attribute removed from one element.");
        break;
    }
    case ZRTDRAFT_REMOVE_SelectionSet:
        // The selection is checked again here because it can change between the start of the tool
        // and the confirming click. The fence below is checked at the click for the same reason.
        if (zrtDraft_selectionSetHoldsElements())
            zrtDraft_removeIDsFromScan(ZRTDRAFT_REMOVE_SelectionSet);
        else
            mdlOutput_error(L"No selection set defined.");
        break;
    case ZRTDRAFT_REMOVE_Fence:
        if (tools_getFenceClip().IsValid())
            zrtDraft_removeIDsFromScan(ZRTDRAFT_REMOVE_Fence);
        else
            mdlOutput_error(L"No fence defined.");
        break;
    default:
        zrtDraft_removeIDsFromScan(ZRTDRAFT_REMOVE_Model);
        break;
    }
    // Reached from all four branches, also after an error message, so the tool stays ready for the
    // next click.
    mdlState_restartCurrentCommand();
}

void cmd_zrtce_removeid(const MSWChar*)
{
    DICTIONARY_SETTINGS_DRAFT_ZRT& zrt = zrtSettings();
    // An existing selection overrides the mode stored in the settings, and the new mode is stored
    // in its place. The radio buttons pick it up at the synchronisation further down.
    if (zrtDraft_selectionSetHoldsElements())
        zrt.iRemoveIDMode = ZRTDRAFT_REMOVE_SelectionSet;
    switch (zrt.iRemoveIDMode)
    {
    case ZRTDRAFT_REMOVE_OneElement:
        // A single element has to be located first, so this mode uses a modify command. The other
        // three start as primitives, where a data point merely confirms.
        mdlState_startModifyCommand(zrtDraft_resetRemoveID, zrtDraft_removeIDAccept, nullptr, nullptr, nullptr,
                                    kMsgRemoveCommand, kPromptRemoveOne, false, 1);
        break;
    case ZRTDRAFT_REMOVE_SelectionSet:
        mdlState_startPrimitive(zrtDraft_removeIDAccept, zrtDraft_resetRemoveID, kMsgRemoveCommand,
                                kPromptRemoveSelection);
        break;
    case ZRTDRAFT_REMOVE_Fence:
        mdlState_startPrimitive(zrtDraft_removeIDAccept, zrtDraft_resetRemoveID, kMsgRemoveCommand, kPromptRemoveFence);
        break;
    default:
        mdlState_startPrimitive(zrtDraft_removeIDAccept, zrtDraft_resetRemoveID, kMsgRemoveCommand, kPromptRemoveModel);
        break;
    }
    mdlDialog_toolSettingsLoad(ZRTDRAFT_ITEMLIST_RemoveID);
    if (MSDialog* settings = mdlDialog_find(DIALOGID_ToolSettings, nullptr))
        mdlDialog_itemsSynch(settings);
    /* the elements that can carry a ZRT ID */
    static const int kMask[] = {LINE_ELM, LINE_STRING_ELM, SHAPE_ELM, CURVE_ELM, CMPLX_STRING_ELM, CMPLX_SHAPE_ELM,
                                ELLIPSE_ELM, ARC_ELM, TEXT_ELM, TEXT_NODE_ELM, CELL_HEADER_ELM, SHARED_CELL_ELM};
    // Clears the search mask first, so that the twelve types set next are the only ones searched
    // for. The filter set last then narrows them to elements that carry an ID.
    mdlLocate_noElemNoLocked();
    mdlLocate_setElemSearchMask(int(sizeof kMask / sizeof kMask[0]), kMask);
    mdlLocate_setFunction(LOCATE_PRELOCATE, reinterpret_cast<void*>(zrtDraft_removeIDLocateFilter));
}

/* -------------------------------------------------------------- version box ---- */

void cmd_zrtce_about(const MSWChar*)
{
    if (!gSettings.tableList)
        return;
    TChar* list = nullptr;
    const int tables = qxList_getSize(gSettings.tableList);
    for (int i = 0; i < tables; ++i)
        if (const auto* info = static_cast<const FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(gSettings.tableList, i)))
        {
            // A table adds exactly three entries, one for each column. The list is flat and is cut
            // into rows of three afterwards, so leaving out an empty value would shift the cells
            // that follow. The street-light and CUID descriptions are appended to the same list
            // and have to keep to this.
            qxStringDynamic_listAppendV(&list, TEXT("%hs"), info->cShortNameA);
            qxStringDynamic_listAppendV(&list, TEXT("%hs"), info->cVersionA);
            qxStringDynamic_listAppendV(&list, TEXT("%hs"), info->cModifiedA);
        }
    fileZRTControl_getDecSLDescription(&list);
    fileZRTControl_getCUIDDescription(&list);
    ListModel* model = qxListModel_createFromStringAsList(list ? list : TEXT(""), TEXT(" "), TEXT(" "), nullptr,
                                                          TEXT(","), nullptr, 3, nullptr);
    // The list model has been built from the string at this point, so the string can go. It may
    // still be null when nothing was appended, which is why an empty text is substituted above.
    qxStringDynamic_free(&list);
    static const Int32 kWidths[] = {120, 60, 240};
    qxDialogMsgBox_listBoxModify(nullptr, nullptr, nullptr, model, nullptr, L"Brennoch URD Version Details", nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, L"Feature Table,Version,Last Modified",
                                 false, false, kWidths, 0, 0);
}

/* ------------------------------------------------------------ street lights ---- */

int fileZRTControl_createDecSLCell(MSElementDescr** cell, WChar* name, ZRT_DECSL_Defs* defs, DPoint3d* point,
                                   DPoint3d* firstPoint, bool rotate, bool pending, int view, bool quiet)
{
    // Builds the cell in memory without writing it, for both the accept and the dynamics function.
    // On success the caller owns the descriptor and must free it. The result pointer is cleared
    // before the other checks, so it does not keep an old value on failure.
    if (!cell || !point)
        return QX_ERROR;
    *cell = nullptr;
    const DICTIONARY_SETTINGS_DRAFT_ZRT& zrt = zrtSettings();
    DPoint3d origin = *point;
    double   angle = 0.0;
    // With a first point waiting, the cell stays at that point and the current one gives the
    // direction. First point (0, 0) and current point (0, 5) give atan2(5, 0), a quarter turn. Two
    // equal points give the angle 0.
    if (rotate && pending && firstPoint)
    {
        angle = std::atan2(point->y - firstPoint->y, point->x - firstPoint->x);
        origin = *firstPoint;
    }
    else
    {
        // Without a second point the host's active angle applies. It is held in degrees and the
        // rotation needs radians, so 90 becomes about 1.571.
        double degrees = 0.0;
        ActiveParams::GetValue(degrees, ACTIVEPARAM_ANGLE);
        angle = degrees * M_PI / 180.0;
    }
    const RotMatrix orientation = zrtDraft_orientation(view, angle);
    // A pole and a luminaire must be chosen, whereas a negative bracket index is allowed and means
    // a light without one.
    if (!defs || zrt.iPoleId < 0 || zrt.iLuminaireId < 0 || defs->iNumComponents <= 0)
        return QX_ERROR;

    const ZRT_DECSL_Component* pole = zrtDraft_component(defs, zrt.iPoleId);
    const ZRT_DECSL_Component* bracket = zrtDraft_component(defs, zrt.iBracketId);
    const ZRT_DECSL_Component* luminaire = zrtDraft_component(defs, zrt.iLuminaireId);
    // The cell name is the name parts of pole, bracket and luminaire joined in this order, without
    // separators. Parts "A", "B" and "C" give "ABC"; without a bracket the name is "AC". The
    // libraries must hold a cell with exactly that name.
    std::wstring cellName;
    if (pole)
        cellName += pole->cCellNamePartW;
    if (zrtDraft_bracketCounts(bracket))
        cellName += bracket->cCellNamePartW;
    if (luminaire)
        cellName += luminaire->cCellNamePartW;

    // The luminaire's own level has priority, then the level of the cell standard. If both are 0,
    // the levels that came with the library cell are kept.
    LevelId level = luminaire ? luminaire->level : 0;
    if (!level)
        level = defs->cellStandard.level;
    // The whole cell takes one colour: that of the pole's colour code, else that of the
    // luminaire's, else index 0.
    const ZRT_DECSL_Colours* colour = fileZRTControl_getColourByCode(defs, zrt.iPoleColourId);
    if (!colour)
        colour = fileZRTControl_getColourByCode(defs, zrt.iLuminaireColourId);
    const UInt32 colourIndex = colour ? UInt32(colour->iColourIndex) : 0;
    const UInt32 weight = defs->cellStandard.iWeight;
    const Int32  style = defs->cellStandard.iLineStyle;

    if (qxCell_getElmDscrExt(cell, cellName.c_str(), &origin, nullptr, &orientation, 0, false, false,
                             qxCell_getActiveTrueScaleLock(), mdlModelRef_getActive(), false) != QX_SUCCESS ||
        !*cell)
    {
        // Dynamics calls this function for each cursor movement and passes quiet; otherwise a
        // missing cell would fill the message centre while the mouse moves.
        if (!quiet)
        {
            const std::wstring brief = L"Cell '" + cellName + L"' could not be found.";
            const std::wstring detail =
                L"A definition for cell named '" + cellName + L"' (Pole: '" + (pole ? pole->cNameW : L"") +
                L"', Bracket: '" + (zrtDraft_bracketCounts(bracket) ? bracket->cNameW : L"") + L"', Luminaire: '" +
                (luminaire ? luminaire->cNameW : L"") +
                L"') could not be found in any standard cell libraries. Ensure you are in the correct workset and "
                L"the Brennoch cell libraries are up to date.";
            mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Warning, brief.c_str(), detail.c_str(), 2);
        }
        return QX_ERROR;
    }
    if (name)
    {
        // The name buffer must hold 512 characters. At most 511 are copied and the terminator is
        // set by hand, because wcsncpy writes none when the source fills the length.
        std::wcsncpy(name, cellName.c_str(), 511);
        name[511] = 0;
    }
    qxElm_setSymbology(cell, nullptr, &colourIndex, &weight, &style, nullptr, nullptr, nullptr);
    // The range is computed again after the symbology has been changed and before the cell is
    // displayed or added.
    qxCell_setRange(*cell, mdlModelRef_getActive());
    if (level)
        mdlCell_fixLevels(*cell, mdlModelRef_getActive(), level, false, nullptr);
    return QX_SUCCESS;
}

void draftCmd_placeCellReset(void)
{
    // Serves the street-light tool and the cell-with-letter tool alike. The latter does not use
    // the flag, so clearing it there has no effect.
    zrtState().pending = false;
    mdlState_startDefaultCommand();
}

void draftCmd_rotateDSLCellReset(void)
{
    ZrtToolState& s = zrtState();
    // With no point waiting, a reset ends the tool. With one waiting, only that point is dropped
    // and the tool stays active.
    if (!s.pending)
    {
        mdlState_startDefaultCommand();
        return;
    }
    /* the next data point starts again */
    s.pending = false;
}

void draftCmd_placeDSLCellAccept(DPoint3d* point, int view)
{
    ZRT_DECSL_Defs* defs = draftCmd_getURDSLDec();
    ZrtToolState&   s = zrtState();
    // Without loaded definitions a data point does nothing.
    if (!point || defs->iNumComponents <= 0)
        return;
    // First click of a two-luminaire bracket: the point is stored and the tool started again with
    // the rotation prompt and its own reset function. zrtDraft_startStreetLightTool cannot be used
    // for this, as it would clear the pending flag just set.
    if (s.needsRotation && !s.pending)
    {
        s.first = *point;
        s.pending = true;
        mdlState_startPrimitive(draftCmd_placeDSLCellAccept, draftCmd_rotateDSLCellReset, kMsgStreetLightCommand,
                                kPromptRotation);
        // Starting the primitive again has dropped the dynamics function, so it is set once more;
        // without it the cell would not turn with the cursor.
        mdlState_setFunction(STATE_COMPLEX_DYNAMICS, reinterpret_cast<void*>(draftCmd_placeDSLCellUpdate));
        zrtDraft_prompt(L"Define rotation or reset for no rotation");
        return;
    }
    MSElementDescr* cell = nullptr;
    WChar           name[512] = L"";
    // When the cell cannot be built, the function leaves with the first point still pending, so
    // the next click is again taken as the rotation point.
    if (fileZRTControl_createDecSLCell(&cell, name, defs, point, &s.first, s.needsRotation, s.pending, view, false) !=
        QX_SUCCESS)
        return;

    const DICTIONARY_SETTINGS_DRAFT_ZRT& zrt = zrtSettings();
    const ZRT_DECSL_Component* pole = zrtDraft_component(defs, zrt.iPoleId);
    const ZRT_DECSL_Component* bracket = zrtDraft_component(defs, zrt.iBracketId);
    const ZRT_DECSL_Component* luminaire = zrtDraft_component(defs, zrt.iLuminaireId);
    const bool                 twoLuminaires = zrtDraft_typeIsP2(bracket);
    // IDs that came with the library cell are removed before the new ones are added, so the placed
    // cell carries just those of the current choice.
    mdlLinkage_deleteUsingDescr(&cell, ZRT_LINKAGE_ID);
    if (const int id = zrtDraft_colouredId(defs, pole, zrt.iPoleColourId))
        zrtDraft_appendZrtId(&cell, id);
    if (zrtDraft_bracketCounts(bracket))
        if (const int id = zrtDraft_colouredId(defs, bracket, zrt.iBracketColourId); id && id < ZRT_NO_BRACKET_ID)
            zrtDraft_appendZrtId(&cell, id);
    if (const int id = zrtDraft_colouredId(defs, luminaire, zrt.iLuminaireColourId))
        for (int n = twoLuminaires ? 2 : 1; n > 0; --n)
            zrtDraft_appendZrtId(&cell, id);
    // The additional ID belongs to the combination of the three parts and not to one of them, so
    // it is looked up by the three indexes together. An ID of 0 adds nothing.
    if (const ZRT_DECSL_PBL* pbl = fileZRTControl_getPBLFromIDs(defs, zrt.iPoleId, zrt.iBracketId, zrt.iLuminaireId);
        pbl && pbl->iAdditionalZrtId)
        for (int n = twoLuminaires ? 2 : 1; n > 0; --n)
            zrtDraft_appendZrtId(&cell, pbl->iAdditionalZrtId);

    zrtDraft_addTypeLetter(cell, point, view, true);
    // The add returns the file position, and 0 means the cell was not written. It is then not
    // drawn either, so the view shows nothing that is missing from the file.
    if (mdlElmdscr_add(cell))
        mdlElmdscr_display(cell, mdlModelRef_getActive(), DRAW_MODE_Normal);
    mdlElmdscr_freeAll(&cell);
    s.pending = false;

    zrtDraft_applyTextStandard(defs);
    // Labels left from an earlier light whose labelling was broken off are dropped, so they are
    // not offered for this one.
    s.labels.clear();
    if (pole)
        s.labels.push_back(zrtDraft_label(pole));
    if (zrtDraft_bracketCounts(bracket))
        s.labels.push_back(zrtDraft_label(bracket));
    if (luminaire)
        s.labels.push_back(zrtDraft_label(luminaire));
    // Hands control to the label cycle. Everything it needs, the text parameters and the list, has
    // to be in place before this call.
    zrtDraft_placeNextLabel();
}

void draftCmd_placeDSLCellUpdate(DPoint3d* point, int view, int drawMode)
{
    ZRT_DECSL_Defs* defs = draftCmd_getURDSLDec();
    ZrtToolState&   s = zrtState();
    MSElementDescr* cell = nullptr;
    // Builds the same cell as the accept function but quietly. It adds no IDs and writes nothing
    // to the file, and the cell is freed after drawing because the next movement builds a new one.
    if (!point || fileZRTControl_createDecSLCell(&cell, nullptr, defs, point, &s.first, s.needsRotation, s.pending,
                                                 view, true) != QX_SUCCESS)
        return;
    zrtDraft_addTypeLetter(cell, point, view, true);
    mdlElmdscr_display(cell, mdlModelRef_getActive(), drawMode);
    mdlElmdscr_freeAll(&cell);
}

void cmd_zrtce_decstreetlight_place(const MSWChar*)
{
    // The definitions come first because the dialog's lists are filled from them. The dialog
    // update then settles the choices and the rotation flag before the tool takes its first point.
    const bool loaded = zrtDraft_loadDefinitions();
    mdlDialog_toolSettingsLoad(ZRTDRAFT_ITEMLIST_StreetLight);
    if (loaded)
        draftCmd_updateDecSLDialog();
    zrtDraft_startStreetLightTool(loaded);
}

namespace {

// Fills a colour list with the colours in which the chosen part exists, by finding the components
// of the same name. The value of an entry is the colour code, which is what the settings store.
// With no part chosen, as for a light without a bracket, the list stays empty.
void zrtDraft_fillColours(RawItemHdr* button, ZRT_DECSL_Defs* defs, const ZRT_DECSL_Component* chosen)
{
    if (!button || !chosen)
        return;
    for (int i = 0; i < defs->iNumComponents; ++i)
    {
        const ZRT_DECSL_Component& c = defs->pComponents[i];
        if (std::wcscmp(c.cNameW, chosen->cNameW) != 0)
            continue;
        if (const ZRT_DECSL_Colours* colour = fileZRTControl_getColourByCode(defs, c.iColourCode))
            mdlDialog_optionButtonInsertItem(button, colour->cNameW, colour->iColourCode, -1);
    }
}

// Null when the dialog or the item is missing. Callers check the result, so the same update runs
// whether or not Tool Settings shows the street-light items.
RawItemHdr* zrtDraft_optionButton(MSDialog* db, Int32 id)
{
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_OptionButton, id, 0) : nullptr;
    return item ? item->rawItemP : nullptr;
}

} // namespace

void draftCmd_updateDecSLDialog(void)
{
    ZRT_DECSL_Defs*                defs = draftCmd_getURDSLDec();
    DICTIONARY_SETTINGS_DRAFT_ZRT& zrt = zrtSettings();
    // With no combinations there is nothing to choose from, and the fallback below would have no
    // first entry to read.
    if (defs->iNumPBL <= 0)
        return;
    /* a choice no combination offers falls back to the file's first */
    bool poleOffered = false, bracketOffered = false, luminaireOffered = false;
    // The start values mean "not found yet". The bracket uses -2, which leaves -1 free as an index
    // for a combination without a bracket.
    int  firstBracket = -2, firstLuminaire = -1, firstLuminaireForBracket = -1;
    for (int i = 0; i < defs->iNumPBL; ++i)
    {
        const ZRT_DECSL_PBL& p = defs->pPBL[i];
        if (p.iPole != zrt.iPoleId)
            continue;
        poleOffered = true;
        if (firstBracket == -2)
            firstBracket = p.iBracket;
        if (p.iBracket == zrt.iBracketId)
        {
            bracketOffered = true;
            if (firstLuminaireForBracket < 0)
                firstLuminaireForBracket = p.iLuminaire;
            if (p.iLuminaire == zrt.iLuminaireId)
                luminaireOffered = true;
        }
        if (firstLuminaire < 0)
            firstLuminaire = p.iLuminaire;
    }
    if (!poleOffered)
    {
        // The choices are repaired from the top down. If the stored pole is in no combination, the
        // whole first combination is taken. If the pole is known but not with this bracket, its
        // first bracket is taken together with that bracket's first luminaire. If just the
        // luminaire does not fit, the first one for this pole and bracket replaces it.
        zrt.iPoleId = defs->pPBL[0].iPole;
        zrt.iBracketId = defs->pPBL[0].iBracket;
        zrt.iLuminaireId = defs->pPBL[0].iLuminaire;
    }
    else if (bracketOffered)
    {
        if (!luminaireOffered)
            zrt.iLuminaireId = firstLuminaireForBracket;
    }
    else
    {
        zrt.iBracketId = firstBracket;
        for (int i = 0; i < defs->iNumPBL; ++i)
            if (defs->pPBL[i].iPole == zrt.iPoleId && defs->pPBL[i].iBracket == zrt.iBracketId)
            {
                zrt.iLuminaireId = defs->pPBL[i].iLuminaire;
                break;
            }
    }

    MSDialog*   db = mdlDialog_find(DIALOGID_ToolSettings, nullptr);
    // The order of ids, with the lists first and their colours three places later, is what the
    // fixed indexes below rely on: 0 pole, 1 bracket, 2 luminaire, 3 to 5 their colours, 6 the
    // type letter.
    RawItemHdr* buttons[7] = {};
    const Int32 ids[7] = {ZRTDRAFT_ITEM_Pole,       ZRTDRAFT_ITEM_Bracket,       ZRTDRAFT_ITEM_Luminaire,
                          ZRTDRAFT_ITEM_PoleColour, ZRTDRAFT_ITEM_BracketColour, ZRTDRAFT_ITEM_LuminaireColour,
                          ZRTDRAFT_ITEM_TypeLetter};
    for (int i = 0; i < 7; ++i)
        if ((buttons[i] = zrtDraft_optionButton(db, ids[i])))
            mdlDialog_optionButtonDeleteAllItems(buttons[i]);

    // Repeats are recognised only against the row before, so the combinations must be grouped by
    // pole, within it by bracket and then by luminaire. Poles 1, 1, 2 give two entries, but 1, 2,
    // 1 would give three.
    int previousPole = -2, previousBracket = -3, previousLuminaire = -2;
    for (int i = 0; i < defs->iNumPBL; ++i)
    {
        const ZRT_DECSL_PBL& p = defs->pPBL[i];
        if (p.iPole != previousPole)
        {
            if (const ZRT_DECSL_Component* pole = zrtDraft_component(defs, p.iPole))
            {
                if (buttons[0])
                    mdlDialog_optionButtonInsertItem(buttons[0], pole->cDisplayTextW, p.iPole, -1);
                if (p.iPole == zrt.iPoleId)
                    zrtDraft_fillColours(buttons[3], defs, pole);
            }
            previousPole = p.iPole;
            // Under a new pole the same bracket index has to be listed again, so the memory is set
            // back to a value that stands for no bracket seen.
            previousBracket = -3;
        }
        // Poles are listed from all rows, but brackets only from rows of the chosen pole.
        if (p.iPole != zrt.iPoleId)
            continue;
        if (p.iBracket != previousBracket)
        {
            const ZRT_DECSL_Component* bracket = zrtDraft_component(defs, p.iBracket);
            if (buttons[1])
                mdlDialog_optionButtonInsertItem(buttons[1], bracket ? bracket->cDisplayTextW : L"(NO BRACKET)",
                                                 p.iBracket, -1);
            if (p.iBracket == zrt.iBracketId)
                zrtDraft_fillColours(buttons[4], defs, bracket);
            previousBracket = p.iBracket;
            previousLuminaire = -2;
        }
        // Luminaires are listed for the chosen pole and bracket alone, which limits the user to
        // combinations the validation data offers.
        if (p.iBracket != zrt.iBracketId || p.iLuminaire == previousLuminaire)
            continue;
        if (const ZRT_DECSL_Component* luminaire = zrtDraft_component(defs, p.iLuminaire))
        {
            if (buttons[2])
                mdlDialog_optionButtonInsertItem(buttons[2], luminaire->cDisplayTextW, p.iLuminaire, -1);
            if (p.iLuminaire == zrt.iLuminaireId)
                zrtDraft_fillColours(buttons[5], defs, luminaire);
        }
        previousLuminaire = p.iLuminaire;
    }
    if (buttons[6])
    {
        mdlDialog_optionButtonInsertItem(buttons[6], L"<NONE>", 0, -1);
        for (int letter = 1; letter <= 26; ++letter)
        {
            const wchar_t text[2] = {wchar_t(L'A' + letter - 1), 0};
            mdlDialog_optionButtonInsertItem(buttons[6], text, letter, -1);
        }
    }
    // Synchronising comes last, after the lists are filled, so that the buttons can show the
    // entries matching the stored values.
    if (db)
        mdlDialog_itemsSynch(db);
    // Taken from the bracket as it stands after the repair above. It is set even when no dialog is
    // open, because the accept and dynamics functions depend on it.
    zrtState().needsRotation = zrtDraft_typeIsP2(zrtDraft_component(defs, zrt.iBracketId));
}

/* ------------------------------------------------------ cell with a type letter ---- */

int zrtDraft_buildTypeLetterText(MSElementDescr** text, MSElementDescr* cell, const DPoint3d* point, int type,
                                 int view, bool streetLight)
{
    // Builds the letter as a text of its own and leaves chaining it to the caller. The type must
    // be 1 to 26: 1 gives A, 3 gives C and 26 gives Z.
    if (!text || !cell || !point || type < 1 || type > 26)
        return QX_ERROR;
    DRange3d range{};
    if (qxElm_getRange(cell, &range, mdlModelRef_getActive(), false) != QX_SUCCESS)
        return QX_ERROR;
    DRAFT_BILINGUAL_TEXT record{};
    const wchar_t letter[2] = {wchar_t(L'A' + type - 1), 0};
    qxData_wideToCp1252Field(record.String1, sizeof record.String1, letter);
    // The letter goes to the lower right corner of the cell's range, at the height of the
    // placement point. A range from (10, 20) to (14, 26) gives (14, 20). The range must therefore
    // be right before this is called.
    record.pointsSA1 = {range.high.x, range.low.y, point->z};
    record.NumPoints = 1;
    const double uors = zrtDraft_uors();
    TextSizeParam size{};
    TextParamWide params{};
    ActiveParams::GetValue(params.lineSpacing, ACTIVEPARAM_LINESPACING);
    ActiveParams::GetValue(params.slant, ACTIVEPARAM_TEXTSLANT);
    UInt32 just = 0;
    ActiveParams::GetValue(just, ACTIVEPARAM_TEXTJUST);
    params.just = int(just);
    if (streetLight)
    {
        const ZRT_DECSL_TextStandard& t = draftCmd_getURDSLDec()->textStandard;
        // For a street light the level and angle are set as active parameters, as the text record
        // has no level of its own here, while font and size are passed along directly.
        ActiveParams::SetValue(UInt32(t.level), ACTIVEPARAM_LEVEL);
        ActiveParams::SetValue(t.dAngle, ACTIVEPARAM_ANGLE);
        params.font = t.iFont;
        size.width = t.dWidth * uors;
        size.height = t.dHeight * uors;
    }
    else
    {
        // Outside the street-light tool there is no text standard to follow, so a fixed font is
        // used and a size of 2.5 master units in both directions.
        params.font = 27;
        size.width = size.height = 2.5 * uors;
    }
    // Read after the branches on purpose, because the street-light branch has just changed the
    // active angle.
    ActiveParams::GetValue(record.Angle, ACTIVEPARAM_ANGLE);
    return draftText_buildNormalTextElmDSP(text, &record, view, true, &size, &params);
}

int zrtDraft_getTypedCell(MSElementDescr** cell, const DPoint3d* point, int view, bool quiet)
{
    if (!cell || !point)
        return QX_ERROR;
    *cell = nullptr;
    // The cell comes from the host's active cell name and active angle rather than from the
    // module's settings. The caller owns the result; as with the street light, quiet suppresses
    // the message during dynamics.
    WString name;
    ActiveParams::GetValue(name, ACTIVEPARAM_CELLNAME);
    double degrees = 0.0;
    ActiveParams::GetValue(degrees, ACTIVEPARAM_ANGLE);
    const RotMatrix orientation = zrtDraft_orientation(view, degrees * M_PI / 180.0);
    if (qxCell_getElmDscrExt(cell, name.c_str(), point, nullptr, &orientation, 0, false, false,
                             qxCell_getActiveTrueScaleLock(), mdlModelRef_getActive(), false) == QX_SUCCESS &&
        *cell)
        return QX_SUCCESS;
    if (!quiet)
    {
        const std::wstring brief = L"Cell '" + std::wstring(name.c_str()) + L"' could not be found.";
        mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Warning, brief.c_str(), brief.c_str(), 2);
    }
    return QX_ERROR;
}

void zrtDraft_placeCellWithTypeAccept(DPoint3d* point, int view)
{
    MSElementDescr* cell = nullptr;
    if (!point || zrtDraft_getTypedCell(&cell, point, view, false) != QX_SUCCESS)
        return;
    zrtDraft_addTypeLetter(cell, point, view, false);
    // The tool is not started again afterwards, so it stays active and the next data point places
    // another cell.
    if (mdlElmdscr_add(cell))
        mdlElmdscr_display(cell, mdlModelRef_getActive(), DRAW_MODE_Normal);
    mdlElmdscr_freeAll(&cell);
}

void zrtDraft_placeCellWithTypeUpdate(DPoint3d* point, int view, int drawMode)
{
    MSElementDescr* cell = nullptr;
    if (!point || zrtDraft_getTypedCell(&cell, point, view, true) != QX_SUCCESS)
        return;
    zrtDraft_addTypeLetter(cell, point, view, false);
    mdlElmdscr_display(cell, mdlModelRef_getActive(), drawMode);
    mdlElmdscr_freeAll(&cell);
}

void cmd_zrtce_place_cellwithtype(const MSWChar*)
{
    mdlState_startPrimitive(zrtDraft_placeCellWithTypeAccept, draftCmd_placeCellReset, kMsgCellWithTypeCommand,
                            kPromptStart);
    // Loading the items must precede the lookup below, since the type button belongs to this item
    // list. Its entries are made here because the street-light update, which also fills such a
    // button, returns early when no combinations are loaded.
    mdlDialog_toolSettingsLoad(ZRTDRAFT_ITEMLIST_CellWithType);
    MSDialog* db = mdlDialog_find(DIALOGID_ToolSettings, nullptr);
    if (RawItemHdr* button = zrtDraft_optionButton(db, ZRTDRAFT_ITEM_TypeLetter))
    {
        mdlDialog_optionButtonDeleteAllItems(button);
        mdlDialog_optionButtonInsertItem(button, L"<NONE>", 0, -1);
        for (int letter = 1; letter <= 26; ++letter)
        {
            const wchar_t text[2] = {wchar_t(L'A' + letter - 1), 0};
            mdlDialog_optionButtonInsertItem(button, text, letter, -1);
        }
    }
    if (db)
        mdlDialog_itemsSynch(db);
    mdlState_setFunction(STATE_COMPLEX_DYNAMICS, reinterpret_cast<void*>(zrtDraft_placeCellWithTypeUpdate));
    zrtDraft_prompt(L"Define start point");
}

/* ---------------------------------------------------------- control files ---- */

void cmd_zrtce_decstreetlight_definitions(const MSWChar*)
{
    // The field is passed as the array itself, so the picker knows its size and writes straight
    // into the settings.
    zrtDraft_pickControlFile(gSettings.dialog.draft.zrt.cDefinitionFileA,
                             L"Import Brennoch Decorative Street Lights Definition Control File", L"urd-sl-dec.ctl");
}

void cmd_zrtce_decstreetlight_validation(const MSWChar*)
{
    zrtDraft_pickControlFile(gSettings.dialog.draft.zrt.cValidationFileA,
                             L"Import Brennoch Decorative Street Lights Validation Control File",
                             L"urd-sl-dec-valid.ctl");
}

/* ------------------------------------------------------------ URD projects ---- */

const WChar* zrtDraft_getGlobalTextOutputFileName()
{
    // The pointer leads into the remembered string and is valid until the name is set again.
    // Callers that keep the name copy it into a string of their own.
    return zrtState().reportName.c_str();
}

void zrtDraft_setGlobalTextOutputFileName(const WChar* name)
{
    // A temporary copy is made before the assignment, so even the pointer returned by the getter
    // may be passed in. Null clears the name, and a longer one is cut to fit buffers of
    // MAXFILELENGTH.
    zrtState().reportName = name ? std::wstring(name).substr(0, MAXFILELENGTH - 1) : std::wstring();
}

void cmd_zrtce_project_new(const MSWChar*)
{
    mdlDialog_open(0, ZRTDRAFT_DIALOGID_NewProject);
}

void cmd_zrtce_project_save(const MSWChar*)
{
    // A report dialog that is already open is used again, so a second one does not appear.
    MSDialog* db = mdlDialog_find(ZRTDRAFT_DIALOGID_Report, nullptr);
    if (!db)
        db = mdlDialog_open(0, ZRTDRAFT_DIALOGID_Report);
    if (!db)
        return;
    qxDialog_itemSetValueInt(1, db, ZRTDRAFT_ITEM_ReportText, RTYPE_RadioButton);
    qxDialog_itemSetValueInt(0, db, ZRTDRAFT_ITEM_ReportCSV, RTYPE_RadioButton);
    const std::wstring remembered = zrtDraft_getGlobalTextOutputFileName();
    // The remembered name is put into the field only if the file still exists.
    if (!remembered.empty() && qxFile_existsW(remembered.c_str()))
        qxDialog_itemSetValueMSWChar(remembered.c_str(), db, ZRTDRAFT_ITEM_ReportFile, RTYPE_Text);
    zrtDraft_setReportItemsEnabled(db, !remembered.empty());
}

void cmd_zrtce_project_create(const MSWChar*)
{
    if (!loginDialog_loggedIn())
        return;
    const std::wstring chosen = zrtDraft_chooseSave(zrtDraft_designWithExtension(L"txt"), L"*.txt,Text Files [*.txt]",
                                                    L"*.txt", L"URD ASCII File");
    if (chosen.empty())
        return;
    // Remembered before the export, so the report dialog can offer the name afterwards.
    zrtDraft_setGlobalTextOutputFileName(chosen.c_str());
    zrtDraft_exportASCIIFile(chosen.c_str(), mdlModelRef_getActive(), false);
}

void zrtDraft_browseProjectFile(MSDialog* db)
{
    if (!loginDialog_loggedIn() || !db)
        return;
    const std::wstring chosen = zrtDraft_chooseSave(zrtDraft_itemText(db, ZRTDRAFT_ITEM_ProjectFile),
                                                    L"*.dgn,MicroStation Design File [*.dgn]", L"*.dgn",
                                                    L"New URD Project");
    if (!chosen.empty())
        qxDialog_itemSetValueMSWChar(chosen.c_str(), db, ZRTDRAFT_ITEM_ProjectFile, RTYPE_Text);
}

/* The path names the active design file: separators either way, letters in any case, as
   the platform compares them. */
static bool zrtDraft_isActiveDesign(const std::wstring& path)
{
    DgnModelRefP model = mdlModelRef_getActive();
    MSWChar active[MAXFILELENGTH] = L"";
    if (!model || mdlModelRef_getFileName(model, active, MAXFILELENGTH) != SUCCESS || !active[0])
        return false;
    auto normal = [](std::wstring text) {
        // Both paths go through the same conversion before they are compared, so "C:\Jobs\A.dgn"
        // equals "c:/jobs/a.dgn". If the active file has no name to compare, the answer is false.
        for (wchar_t& c : text)
            c = c == L'\\' ? L'/' : wchar_t(std::towlower(static_cast<wint_t>(c)));
        return text;
    };
    return normal(active) == normal(path);
}

void zrtDraft_createProject(MSDialog* db)
{
    if (!db)
        return;
    const std::wstring target = zrtDraft_itemText(db, ZRTDRAFT_ITEM_ProjectFile);
    if (target.empty())
        return;
    const std::wstring seed = zrtDraft_cfg(L"MS_DESIGNSEED");
    // The seed is checked before the target is looked at, so the user is not asked about replacing
    // a file when no project could be created anyway.
    if (seed.empty() || !qxFile_existsW(seed.c_str()))
    {
        errorMsg_logMessageV(-119, MSGBOX_ICON_CRITICAL, false,
                             TEXT("ERROR: Couldn't locate the seed design file '%ls' from the workspace configuration "
                                  "variable 'MS_DESIGNSEED'. Check that you are in the correct Brennoch workspace."),
                             seed.c_str());
        return;
    }
    if (qxFile_existsW(target.c_str()))
    {
        /* the seed would replace the drawing being worked on under the host's feet */
        if (zrtDraft_isActiveDesign(target))
        {
            errorMsg_logMessageV(-119, MSGBOX_ICON_CRITICAL, false,
                                 TEXT("ERROR: '%ls' is the active design file. A new project cannot replace it."),
                                 target.c_str());
            return;
        }
        /* a run without a person takes the default: No */
        if (errorMsg_logMessageV(-121, MSGBOX_ICON_QUESTION, false,
                                 TEXT("The design file '%ls' already exists.\nDo you wish to replace it with a new ")
                                     TEXT("project?"),
                                 target.c_str()) != ACTIONBUTTON_YES)
            return;
    }
    // The destination is the first argument and the seed the second. If the copy fails, the dialog
    // stays open and the current design file remains loaded.
    if (qxFile_copy(zrtFile_toT(target.c_str()).c_str(), zrtFile_toT(seed.c_str()).c_str(), 0, false) != QX_SUCCESS)
        return;
    // The dialog is told to close before the host changes to the new design file.
    mdlDialog_closeCommandQueue(db);
    mdlSystem_newDesignFile(target.c_str());
}

void zrtDraft_browseReportFile(MSDialog* db)
{
    if (!loginDialog_loggedIn() || !db)
        return;
    std::wstring start = zrtDraft_getGlobalTextOutputFileName();
    if (start.empty())
        start = zrtDraft_designWithExtension(L"txt");
    WChar path[MAXFILELENGTH] = L"";
    // The buffer starts zeroed and at most MAXFILELENGTH - 1 characters are copied, so it ends
    // with a terminator even for a longer name.
    std::wcsncpy(path, start.c_str(), MAXFILELENGTH - 1);
    FileOpenParams params{};
    params.defaultFilter = L"*.txt";
    params.filterList = L"*.txt,ZRT ASCII Output File [*.txt]";
    params.title = L"Select Brennoch ZRT ASCII Text File";
    const bool chosen = qxDialog_requestSingleFileExt(path, &params) == QX_SUCCESS && path[0];
    if (chosen)
    {
        zrtDraft_setGlobalTextOutputFileName(path);
        qxDialog_itemSetValueMSWChar(path, db, ZRTDRAFT_ITEM_ReportFile, RTYPE_Text);
    }
    zrtDraft_setReportItemsEnabled(db, chosen);
}

void zrtDraft_exportReport(MSDialog* db)
{
    if (!loginDialog_loggedIn() || !db)
        return;
    std::wstring name = zrtDraft_itemText(db, ZRTDRAFT_ITEM_ReportFile);
    if (name.empty())
        name = zrtDraft_designWithExtension(L"txt");
    const bool csv = zrtDraft_csvChosen(db);
    // The chosen form decides the extension, whatever was typed: "plan.txt" with CSV selected
    // becomes "plan.csv".
    name = zrtDraft_withExtension(name, csv ? L"csv" : L"txt");
    zrtDraft_setGlobalTextOutputFileName(name.c_str());
    qxDialog_itemSetValueMSWChar(name.c_str(), db, ZRTDRAFT_ITEM_ReportFile, RTYPE_Text);
    const std::wstring chosen =
        csv ? zrtDraft_chooseSave(name, L"*.csv,Comma Separated Values [*.csv]", L"*.csv", L"URD ASCII File")
            : zrtDraft_chooseSave(name, L"*.txt,Text Files [*.txt]", L"*.txt", L"URD ASCII File");
    if (chosen.empty())
        return;
    zrtDraft_exportASCIIFile(chosen.c_str(), mdlModelRef_getActive(), csv);
}

void zrtDraft_viewReport(MSDialog* db)
{
    if (!db)
        return;
    const std::wstring name = zrtDraft_itemText(db, ZRTDRAFT_ITEM_ReportFile);
    // The report is opened, not created, so a file that does not exist yet is reported instead of
    // being passed to the host.
    if (name.empty() || !qxFile_existsW(name.c_str()))
    {
        errorMsg_logMessageV(-97, MSGBOX_ICON_CRITICAL, false,
                             TEXT("ERROR: The ASCII report file: \n '%ls'\nhas not been created yet."), name.c_str());
        return;
    }
    /* opened by the launcher with the quoted path as its argument, never through a shell */
    const std::wstring quoted = L"\"" + name + L"\"";
    mdlDialog_cmdNumberQueue(1, kCmdOpenFile, quoted.c_str(), nullptr);
}

/* -------------------------------------------------------------------- hook ---- */

void zrtDraftHooks_toolSettings(DialogItemMessage* message)
{
    if (!message || !message->dialogItemP)
        return;
    // Assumes the message will be handled; the default branch takes this back for message types
    // the hook does not deal with.
    message->msgUnderstood = true;
    const Int32  id = message->dialogItemP->id;
    const UInt32 type = message->dialogItemP->type;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_BUTTON:
        // Acts when the button is released, and not on the second click of a double click.
        // Otherwise one double click would open a chooser or start an export twice.
        if (message->u.button.buttonTrans != BUTTONTRANS_UP || message->u.button.clicked > 1)
            break;
        switch (id)
        {
        case ZRTDRAFT_ITEM_BrowseProject: zrtDraft_browseProjectFile(message->db); break;
        case ZRTDRAFT_ITEM_BrowseReport: zrtDraft_browseReportFile(message->db); break;
        case ZRTDRAFT_ITEM_CreateProject: zrtDraft_createProject(message->db); break;
        case ZRTDRAFT_ITEM_ViewReport: zrtDraft_viewReport(message->db); break;
        case ZRTDRAFT_ITEM_ExportReport: zrtDraft_exportReport(message->db); break;
        default: break;
        }
        break;
    case DITEM_MESSAGE_STATECHANGED:
        // Ignores notifications in which the value stayed the same, so lists are not refilled and
        // tools not started again without need.
        if (!message->u.stateChanged.reallyChanged)
            break;
        if (type == RTYPE_OptionButton)
            draftCmd_updateDecSLDialog();
        else if (type == RTYPE_Text)
            mdlState_restartCurrentCommand();
        else if (type == RTYPE_RadioButton && id >= ZRTDRAFT_ITEM_RemoveOne && id <= ZRTDRAFT_ITEM_RemoveModel)
        {
            // The mode is the distance from the first radio button's id, so the four ids must be
            // consecutive and in the order of the modes. The key-in is then run again because the
            // modes start different kinds of command.
            zrtSettings().iRemoveIDMode = id - ZRTDRAFT_ITEM_RemoveOne;
            cmd_zrtce_removeid(nullptr);
        }
        else if (type == RTYPE_RadioButton && (id == ZRTDRAFT_ITEM_ReportText || id == ZRTDRAFT_ITEM_ReportCSV))
        {
            /* the two form buttons answer each other */
            const Int32 other = id == ZRTDRAFT_ITEM_ReportText ? ZRTDRAFT_ITEM_ReportCSV : ZRTDRAFT_ITEM_ReportText;
            int on = 0;
            qxDialog_itemGetValueInt(&on, message->db, id, RTYPE_RadioButton);
            // Reacts only to the button that was switched on. Switching the other one off may send
            // a notification too, and this check stops the two from clearing each other in turn.
            if (on)
                qxDialog_itemSetValueInt(0, message->db, other, RTYPE_RadioButton);
        }
        break;
    case DITEM_MESSAGE_INIT:
        // One item is enough to trigger the filling, since the update handles the seven lists
        // together.
        if (id == ZRTDRAFT_ITEM_Pole)
            draftCmd_updateDecSLDialog();
        break;
    case DITEM_MESSAGE_DESTROY:
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

/* --------------------------------------------------------------- resources ---- */

namespace {

// Joined with a field name, this forms the access string that ties an item to its setting. The
// names are plain text to the compiler, so renaming a settings field means changing the strings
// below as well.
#define ZRT_ACCESS "gSettings.dialog.draft.zrt."

// The option buttons carry no entries here; draftCmd_updateDecSLDialog inserts them at run time
// from the loaded definitions.
const DialogItemRsc kStreetLightItems[] = {
    {RTYPE_OptionButton, ZRTDRAFT_ITEM_Pole, {6, 4, 160, 12}, L"Pole:", ZRT_ACCESS "iPoleId", ZRTDRAFT_HOOK_ToolSettings,
     0, 0, nullptr, 0},
    {RTYPE_OptionButton, ZRTDRAFT_ITEM_PoleColour, {170, 4, 100, 12}, L"", ZRT_ACCESS "iPoleColourId",
     ZRTDRAFT_HOOK_ToolSettings, 0, 0, nullptr, 0},
    {RTYPE_OptionButton, ZRTDRAFT_ITEM_Bracket, {6, 18, 160, 12}, L"Bracket:", ZRT_ACCESS "iBracketId",
     ZRTDRAFT_HOOK_ToolSettings, 0, 0, nullptr, 0},
    {RTYPE_OptionButton, ZRTDRAFT_ITEM_BracketColour, {170, 18, 100, 12}, L"", ZRT_ACCESS "iBracketColourId",
     ZRTDRAFT_HOOK_ToolSettings, 0, 0, nullptr, 0},
    {RTYPE_OptionButton, ZRTDRAFT_ITEM_Luminaire, {6, 32, 160, 12}, L"Luminaire:", ZRT_ACCESS "iLuminaireId",
     ZRTDRAFT_HOOK_ToolSettings, 0, 0, nullptr, 0},
    {RTYPE_OptionButton, ZRTDRAFT_ITEM_LuminaireColour, {170, 32, 100, 12}, L"", ZRT_ACCESS "iLuminaireColourId",
     ZRTDRAFT_HOOK_ToolSettings, 0, 0, nullptr, 0},
    {RTYPE_OptionButton, ZRTDRAFT_ITEM_TypeLetter, {6, 46, 160, 12}, L"Type:", ZRT_ACCESS "iType",
     ZRTDRAFT_HOOK_ToolSettings, 0, 0, nullptr, 0},
};
const DialogItemListRsc kStreetLightList = {kStreetLightItems, int(sizeof kStreetLightItems / sizeof kStreetLightItems[0])};

// The four radio buttons share one access string and differ in their value, so the mode in the
// settings decides which of them is on.
const DialogItemRsc kRemoveItems[] = {
    {RTYPE_RadioButton, ZRTDRAFT_ITEM_RemoveOne, {6, 4, 140, 12}, L"One element", ZRT_ACCESS "iRemoveIDMode",
     ZRTDRAFT_HOOK_ToolSettings, 0, ZRTDRAFT_REMOVE_OneElement, nullptr, 0},
    {RTYPE_RadioButton, ZRTDRAFT_ITEM_RemoveSelection, {6, 18, 140, 12}, L"Selection set", ZRT_ACCESS "iRemoveIDMode",
     ZRTDRAFT_HOOK_ToolSettings, 0, ZRTDRAFT_REMOVE_SelectionSet, nullptr, 0},
    {RTYPE_RadioButton, ZRTDRAFT_ITEM_RemoveFence, {6, 32, 140, 12}, L"Fence", ZRT_ACCESS "iRemoveIDMode",
     ZRTDRAFT_HOOK_ToolSettings, 0, ZRTDRAFT_REMOVE_Fence, nullptr, 0},
    {RTYPE_RadioButton, ZRTDRAFT_ITEM_RemoveModel, {6, 46, 140, 12}, L"Whole model", ZRT_ACCESS "iRemoveIDMode",
     ZRTDRAFT_HOOK_ToolSettings, 0, ZRTDRAFT_REMOVE_Model, nullptr, 0},
};
const DialogItemListRsc kRemoveList = {kRemoveItems, int(sizeof kRemoveItems / sizeof kRemoveItems[0])};

// Uses the same item id and setting as the type button of the street-light tool, so a letter
// chosen in one tool is also the choice in the other.
const DialogItemRsc kCellWithTypeItems[] = {
    {RTYPE_OptionButton, ZRTDRAFT_ITEM_TypeLetter, {6, 4, 160, 12}, L"Type:", ZRT_ACCESS "iType",
     ZRTDRAFT_HOOK_ToolSettings, 0, 0, nullptr, 0},
};
const DialogItemListRsc kCellWithTypeList = {kCellWithTypeItems, 1};

// These items have no access string. Their contents live in the dialog alone and are read from
// there when a button is pressed.
const DialogItemRsc kNewProjectItems[] = {
    {RTYPE_Text, ZRTDRAFT_ITEM_ProjectFile, {6, 6, 260, 12}, L"Design file:", nullptr, ZRTDRAFT_HOOK_ToolSettings, 0, 0,
     nullptr, 0},
    {RTYPE_PushButton, ZRTDRAFT_ITEM_BrowseProject, {270, 6, 50, 12}, L"Browse...", nullptr, ZRTDRAFT_HOOK_ToolSettings,
     0, 0, nullptr, 0},
    {RTYPE_PushButton, ZRTDRAFT_ITEM_CreateProject, {6, 24, 80, 14}, L"Create", nullptr, ZRTDRAFT_HOOK_ToolSettings, 0,
     0, nullptr, 0},
};
// The item count at the end is written by hand and must be changed together with the array above;
// the same holds for the report dialog.
const DialogBoxRsc kNewProjectDialog = {ZRTDRAFT_DIALOGID_NewProject, L"New URD Project", 0, 0, {0, 0, 330, 44},
                                        kNewProjectItems, 3};

// Without a shared access string the Text and CSV buttons are independent of each other, so the
// hook switches one off when the other comes on.
const DialogItemRsc kReportItems[] = {
    {RTYPE_Text, ZRTDRAFT_ITEM_ReportFile, {6, 6, 260, 12}, L"Report file:", nullptr, ZRTDRAFT_HOOK_ToolSettings, 0, 0,
     nullptr, 0},
    {RTYPE_PushButton, ZRTDRAFT_ITEM_BrowseReport, {270, 6, 50, 12}, L"Browse...", nullptr, ZRTDRAFT_HOOK_ToolSettings,
     0, 0, nullptr, 0},
    {RTYPE_RadioButton, ZRTDRAFT_ITEM_ReportText, {6, 22, 100, 12}, L"Text", nullptr, ZRTDRAFT_HOOK_ToolSettings, 0, 1,
     nullptr, 0},
    {RTYPE_RadioButton, ZRTDRAFT_ITEM_ReportCSV, {110, 22, 100, 12}, L"CSV", nullptr, ZRTDRAFT_HOOK_ToolSettings, 0, 1,
     nullptr, 0},
    {RTYPE_PushButton, ZRTDRAFT_ITEM_ViewReport, {6, 40, 80, 14}, L"View", nullptr, ZRTDRAFT_HOOK_ToolSettings, 0, 0,
     nullptr, 0},
    {RTYPE_PushButton, ZRTDRAFT_ITEM_ExportReport, {90, 40, 80, 14}, L"Export", nullptr, ZRTDRAFT_HOOK_ToolSettings, 0,
     0, nullptr, 0},
};
const DialogBoxRsc kReportDialog = {ZRTDRAFT_DIALOGID_Report, L"URD Report", 0, 0, {0, 0, 330, 60}, kReportItems, 6};

} // namespace

// The entries point to the static structures above, and the ids must be those the key-ins load or
// open. A new dialog or item list needs a row here; the count below follows from the size of the
// table.
const MdlResourceEntry zrtDraft_resources[] = {
    {RTYPE_DItemList, ZRTDRAFT_ITEMLIST_StreetLight, &kStreetLightList, sizeof(DialogItemListRsc)},
    {RTYPE_DItemList, ZRTDRAFT_ITEMLIST_RemoveID, &kRemoveList, sizeof(DialogItemListRsc)},
    {RTYPE_DItemList, ZRTDRAFT_ITEMLIST_CellWithType, &kCellWithTypeList, sizeof(DialogItemListRsc)},
    {RTYPE_DialogBox, ZRTDRAFT_DIALOGID_NewProject, &kNewProjectDialog, sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, ZRTDRAFT_DIALOGID_Report, &kReportDialog, sizeof(DialogBoxRsc)},
};
const int zrtDraft_resourceCount = int(sizeof zrtDraft_resources / sizeof zrtDraft_resources[0]);
