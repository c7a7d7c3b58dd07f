/*
 * Checks the active model's colour table against a configured list of standard tables and, when
 * none matches, attaches one of them and can remap element colours to suit.
 * colourTable_checkActive drives this: it takes a copy of the active table, tries each listed file
 * through colourTable_matchFile and colourTable_compare, and on failure hands the chosen file and
 * the copy to colourTable_attachStandard. That copy must be taken before the attachment, since it
 * is the sole record of what the old indexes looked like. Tables travel as 768 flat bytes, three
 * for each of 256 entries. A static flag marks the time in which a sheet is left for the default
 * model.
 */
#include "colourTable.h"
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "comSymbMatchScore.h"
#include "mainSettings.h"
#include "mdlColor.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "qxDgnFile.h"
#include "qxDialogMsgBox.h"
#include "qxElm.h"
#include "qxFileCad.h"
#include "qxFileSearch.h"
#include "qxStringDynamic.h"
#include "qxStringToken.h"
#include "qxTChar.h"
#include "scan.h"

// A file that cannot be found or read gives false just like a differing one, and in that case its
// slot in scores is left as it was.
bool colourTable_matchFile(const TChar* name, int position, COLOURTABLE_MatchContext* context)
{
    if (!name || !*name || !context || !context->table)
        return false;
    TChar found[MAXFILELENGTH] = {};
    if (qxFile_find(found, name, TEXT("_USTN_PROJECTDATA"), TEXT(".tbl")) != QX_SUCCESS)
        return false;
    RgbColorDef table[256];
    // The casts and copies to plain bytes depend on RgbColorDef being exactly three bytes without
    // padding; this stops the build if that changes.
    static_assert(sizeof table == 768);
    if (qxFile_readColourTableToRGBArray(table, found) != QX_SUCCESS)
        return false;
    int score = 0;
    // With stopAtFirst set, the score covers the entries up to and including the first difference,
    // so it is not comparable with a full score.
    const bool same = colourTable_compare(context->table, reinterpret_cast<const unsigned char*>(table), 256, nullptr,
                                          &score, context->stopAtFirst);
    if (context->scores && position >= 0)
        context->scores[position] = score;
    return same;
}

// The last entry is left out: a count of 256 compares entries 0 to 254, or 1 to 254 while a sheet
// is active. The outputs are zeroed before the null test, so they are defined even when a table is
// missing and the result is false.
bool colourTable_compare(const unsigned char* a, const unsigned char* b, int count, int* differences, int* score,
                         bool stopAtFirst)
{
    if (differences)
        *differences = 0;
    if (score)
        *score = 0;
    if (!a || !b)
        return false;
    // a sheet's first entry is its own background
    const int first = mdlModelRef_isSheet(mdlModelRef_getActive()) ? 1 : 0;
    bool same = true;
    long total = 0;
    for (int i = first; i <= count - 2; ++i)
    {
        const unsigned char* ea = a + 3 * i;
        const unsigned char* eb = b + 3 * i;
        // Scored before the equality test, so that equal entries contribute to the sum too.
        if (score)
            total += comSymbMatch_getRGBColourScore(ea, eb);
        if (ea[0] == eb[0] && ea[1] == eb[1] && ea[2] == eb[2])
            continue;
        same = false;
        if (differences)
            ++*differences;
        if (stopAtFirst)
            break;
    }
    if (score)
        *score = int(total / std::max(count, 1));
    return same;
}

/* ---- the check and the fix ---- */

static bool s_switchingModel;

// colourTable_attachStandard raises this flag before it activates the default model in place of a
// sheet, and lowers it once it has gone back to the sheet.
bool colourTable_isSwitchingModel(void)
{
    return s_switchingModel;
}

void colourTable_setSwitchingModel(bool switching)
{
    s_switchingModel = switching;
}

static std::wstring colourTable_wide(const TChar* text)
{
    if (!text)
        return std::wstring();
    // The vector starts zero-filled and the copy limit leaves out its last element, which remains
    // as the terminator. Null text gives an empty string.
    std::vector<WChar> out(qxTChar_strlen(text) + 1);
    qxTChar_towcs(out.data(), text, out.size() - 1);
    return out.data();
}

/* The members of the configured ";" list, trimmed, double quotes quoting. */
static std::vector<std::vector<TChar>> colourTable_members(const TChar* list)
{
    static const TChar kBlanks[] = TEXT(" \t");
    std::vector<std::vector<TChar>> members;
    for (const TChar* p = list; p && *p;)
    {
        // Each member gets a full-length buffer of its own, so its data can be handed on directly
        // as a terminated string.
        std::vector<TChar> item(MAXFILELENGTH);
        int used = qxStringToken_getTTokenExtN(item.data(), p, kBlanks, kBlanks, nullptr, TEXT(";"), nullptr,
                                               TEXT("\""), MAXFILELENGTH - 1);
        // An empty item ends the list: "a.tbl;;b.tbl" yields a.tbl alone.
        if (used <= 0 || !item[0])
            break;
        p += used;
        members.push_back(std::move(item));
    }
    return members;
}

// Leaves the caller's bytes untouched when the table cannot be read, so the result has to be
// checked before they are used.
static bool colourTable_readActive(unsigned char table[768])
{
    RgbColorDef colours[256];
    if (mdlColor_getColorTable(colours, mdlModelRef_getActive()) != SUCCESS)
        return false;
    std::memcpy(table, colours, 768);
    return true;
}

/* The configured table to attach: the only one, else the user's pick. False on cancel. */
static bool colourTable_chooseStandard(const std::vector<std::vector<TChar>>& members, std::vector<TChar>* chosen)
{
    if (members.size() == 1)
    {
        *chosen = members[0];
        return true;
    }
    // A one-column list with one row per member. It has to be destroyed after the dialog closes,
    // before any return.
    ListModel* list = mdlListModel_create(1);
    if (!list)
        return false;
    for (const auto& member : members)
    {
        ListRow* row = mdlListRow_create(list);
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 0), colourTable_wide(member.data()).c_str(), true);
        mdlListModel_addRow(list, row);
    }
    TChar* selection = nullptr;
    int answer = qxDialogMsgBox_listBoxSelectOKCancel(
        &selection, nullptr, nullptr, &list, nullptr,
        L"The active colour table is incorrect. Please choose a standard colour table to replace it with.",
        L"Select the new colour table", L"Allowed Colour Tables:", L"Colour Tables", nullptr, false, false, nullptr, 0,
        -1304);
    mdlListModel_destroy(list, true);
    bool found = false;
    // Any answer but OK, or an empty selection, leaves *chosen as it was and returns false, which
    // the caller takes as a cancel.
    if (answer == ACTIONBUTTON_OK && selection && *selection)
        for (const auto& member : members)
            if (qxTChar_strstr(member.data(), selection))
            {
                *chosen = member;
                found = true;
                break;
            }
    // The dialog hands back the selection as a string that is released here, whether or not a
    // member was found for it.
    qxStringDynamic_free(&selection);
    return found;
}

// QX_SUCCESS means that the active table already matches a listed one, and *done is set in that
// case alone. Each other outcome gives QX_ERROR: a check that does not apply, a cancelled choice,
// and also a new table that was attached.
int colourTable_checkActive(bool* done)
{
    if (done)
        *done = false;
    DgnModelRefP model = mdlModelRef_getActive();
    const TChar* configured = gSettings.config.cColourTablesP;
    // Sheets are turned away here, so the sheet handling in colourTable_attachStandard does not
    // come into play on this path, and the comparison starts at entry 0.
    if (!model || mdlModelRef_isReadOnly(model) || mdlModelRef_isSheet(model) || gSettings.config.bAllowAnyColourTable ||
        !configured || !*configured)
        return QX_ERROR;
    unsigned char active[768];
    if (!colourTable_readActive(active))
        return QX_ERROR;
    const auto members = colourTable_members(configured);
    if (members.empty())
        return QX_ERROR;
    // A yes or no is enough here, so no scores are collected and each comparison stops at its
    // first difference.
    COLOURTABLE_MatchContext context{active, nullptr, true};
    for (size_t i = 0; i < members.size(); ++i)
        if (colourTable_matchFile(members[i].data(), int(i), &context))
        {
            if (done)
                *done = true;
            return QX_SUCCESS;
        }
    std::vector<TChar> chosen;
    if (!colourTable_chooseStandard(members, &chosen))
        return QX_ERROR;
    bool attached = false;
    int  differing = 0, remapped = 0, models = 0;
    // The summary needs a successful attachment, graphics mode, the prompt still enabled and at
    // least one differing colour. Ticking the box switches the prompt off in the settings.
    if (colourTable_attachStandard(chosen.data(), active, &attached, &differing, &remapped, &models) == QX_SUCCESS &&
        gSettings.graphicsMode && gSettings.dialog.prompts.enabled.iColourTableChanged && differing > 0)
    {
        MSWChar summary[512];
        colourTable_describeResult(summary, 512, differing, remapped, models);
        bool dontShow = false;
        mdlDialog_openChoiceBox(MSGBOX_OKCANCEL_TOGGLE_1301, L"New Colour Table Attached", summary, nullptr, nullptr,
                                L"Do not show this message in the future.", &dontShow, MSGBOX_ICON_INFORMATION);
        if (dontShow)
            gSettings.dialog.prompts.enabled.iColourTableChanged = 0;
    }
    return QX_ERROR;
}

/* 0 keep the indexes, 1 remap, -1 cancelled. */
static int colourTable_remapChoice(void)
{
    // A setting of 0 keeps the indexes and 2 asks the user; any other value remaps without asking.
    const int setting = gSettings.config.iPromptColourTableRemap;
    if (setting == 0)
        return 0;
    if (setting != 2)
        return 1;
    // Starts at 0, the first button, so an OK without a change of selection keeps the indexes.
    Int32 radio = 0;
    int answer = qxDialogMsgBox_radioOKCancel(
        &radio, nullptr, L"Attach Correct Colour Table?",
        L"The colour table for the current design file is not correct. Press 'OK' to attach the correct colour table, "
        L"or cancel to abort.\n\nNote that attaching the correct colour table may change the colour of existing "
        L"elements. How do you wish to resolve this?",
        L"Keep the element colour indexes the same (colours may change)",
        L"Remap the element colours to the closest matching colour index", nullptr, nullptr, nullptr, -1304);
    if (answer != ACTIONBUTTON_OK)
        return -1;
    return radio == 1 ? 1 : 0;
}

/* The name of the file's default model when the active model is a sheet of another one. */
static std::wstring colourTable_defaultModelOfSheet(DgnModelRefP active)
{
    DgnFileP file = mdlModelRef_getDgnFile(active);
    if (!file || !mdlModelRef_isSheet(active))
        return std::wstring();
    const ModelId id = mdlDgnFileObj_getDefaultModelId(file);
    // An empty name tells the caller to stay where it is. That covers a model that is not a sheet,
    // a sheet that is itself the default model, and a default model whose name cannot be had.
    if (id == mdlModelRef_getModelID(active))
        return std::wstring();
    MSWChar name[QXDGNFILE_MODELNAME_SIZE] = L"";
    const ModelIndexItem* item = mdlDgnFileObj_getModelItemById(file, id);
    if (!item || mdlModelItem_getName(name, QXDGNFILE_MODELNAME_SIZE, item) != SUCCESS)
        return std::wstring();
    return name;
}

int colourTable_attachStandard(const TChar* file, const unsigned char* previous, bool* attached, int* differing,
                               int* remapped, int* models)
{
    if (attached)
        *attached = false;
    if (differing)
        *differing = 0;
    if (remapped)
        *remapped = 0;
    if (models)
        *models = 0;
    if (!file || !*file || !previous)
        return QX_ERROR;
    // Asked before anything is changed, so a cancel leaves the active model and its table as they
    // were.
    const int remap = colourTable_remapChoice();
    if (remap < 0)
        return QX_ERROR;

    DgnModelRefP active = mdlModelRef_getActive();
    MSWChar      sheet[QXDGNFILE_MODELNAME_SIZE] = L"";
    const std::wstring defaultModel = colourTable_defaultModelOfSheet(active);
    if (!defaultModel.empty())
    {
        // The sheet's name has to be read before the switch, while the sheet is still active; it
        // is also what later shows that there is a model to go back to.
        mdlModelRef_getModelName(active, sheet, QXDGNFILE_MODELNAME_SIZE);
        colourTable_setSwitchingModel(true);
        qxDgnFile_activateModelByName(defaultModel.c_str());
    }

    int st = qxFile_attachColourTable(file);
    if (st != QX_SUCCESS)
        qxDialog_openMessageBoxV(MSGBOX_OK_119, MSGBOX_ICON_WARNING,
                                 L"WARNING: Could not attach standard colour table:\n '%ls'\n\nPlease check that your "
                                 L"MicroStation workspaces are correctly installed.",
                                 colourTable_wide(file).c_str());
    else
    {
        if (attached)
            *attached = true;
        // The new table is read back from the model after the attachment, so the comparison and
        // the remap work with what is in effect, not with the file.
        unsigned char current[768];
        colourTable_readActive(current);
        if (remap)
            st = colourTable_remapElements(previous, current, differing, remapped, models);
        else
        {
            // Without a remap no element is touched: the differences are just counted for the
            // summary, and the active model is the one model reported.
            colourTable_compare(previous, current, 254, differing, nullptr, false);
            if (models)
                *models = 1;
        }
    }

    // Reached after a failed attachment as well, so the user ends up on the sheet again either
    // way.
    if (sheet[0])
    {
        qxDgnFile_activateModelByName(sheet);
        colourTable_setSwitchingModel(false);
    }
    return st;
}

/* One element's colour and fill colour through the remap table. */
struct ColourRemap
{
    // Holds the new index for each old one; an index that needs no change maps to itself.
    UInt32 map[256];
    bool   changed;
};

static int colourTable_remapOne(MSElement* el, void* userData, DgnModelRefP, MSElementDescr*)
{
    ColourRemap* remap = static_cast<ColourRemap*>(userData);
    UInt32       colour = 0;
    // Values of 256 and above would index past the map, so they are left alone. An element with
    // colour 5 and map[5] = 3 gets 3, and map[3] is not applied on top, because each colour is
    // looked up once from its old value.
    if (mdlElement_getSymbology(&colour, nullptr, nullptr, el) == SUCCESS && colour < 256 &&
        remap->map[colour] != colour)
    {
        mdlElement_setSymbology(el, &remap->map[colour], nullptr, nullptr);
        remap->changed = true;
    }
    UInt32 fill = 0;
    // The fill is looked up separately from the line colour, so an element may have one of them
    // changed and the other kept.
    if (mdlElement_getFillColor(&fill, el) == SUCCESS && fill < 256 && remap->map[fill] != fill)
    {
        mdlElement_setFillColor(el, remap->map[fill]);
        remap->changed = true;
    }
    return 0;
}

/* scan callback; args: the remap table, the counter of rewritten elements */
static int colourTable_remapElement(MSElementDescr** dscr, UInt32 filePos, UInt64, DgnModelRefP model, bool, UInt32,
                                    va_list args)
{
    ColourRemap* remap = va_arg(args, ColourRemap*);
    int*         count = va_arg(args, int*);
    // One ColourRemap serves the whole scan, so the flag is cleared for each element; otherwise a
    // single change would cause all later elements to be rewritten.
    remap->changed = false;
    qxElm_modifyElementDescr(dscr, model, 0, colourTable_remapOne, remap);
    // Elements without a changed colour are not written. A result of 0 means that the rewrite
    // failed, so such an element is not counted. A complex element counts once, however many of
    // its components changed.
    if (remap->changed && mdlElmdscr_rewriteByModelRef(*dscr, nullptr, filePos, model) != 0)
        ++*count;
    return 0;
}

/* model walk; args: the remap table, the element counter, the model counter */
static int colourTable_remapModel(const ModelIndexItem* item, DgnModelRefP, va_list args)
{
    // These are read in the order in which colourTable_remapElements passes them.
    ColourRemap* remap = va_arg(args, ColourRemap*);
    int*         count = va_arg(args, int*);
    int*         models = va_arg(args, int*);
    MSWChar      name[QXDGNFILE_MODELNAME_SIZE] = L"";
    if (mdlModelItem_getName(name, QXDGNFILE_MODELNAME_SIZE, item) != SUCCESS)
        return QX_SUCCESS;
    // A model that cannot be named or activated is skipped without being counted, and success is
    // still returned for it.
    if (!qxDgnFile_isModelActive(name) && qxDgnFile_activateModelByName(name) != SUCCESS)
        return QX_SUCCESS;
    ++*models;
    // Scans whichever model is active, which is why the activation above has to come first. The
    // progress text is given in graphics mode only.
    scan_processAllElements(colourTable_remapElement, nullptr, 0, 0, false, nullptr, mdlModelRef_getActive(), 0, 0,
                            nullptr, nullptr, nullptr, nullptr, true,
                            gSettings.graphicsMode ? L"Remapping element colours... %d%%" : nullptr, remap, count);
    return QX_SUCCESS;
}

// Must run once the new table is attached, because the nearest colours are searched in the active
// model and not in newTable. Identical tables return success with all counts at 0.
int colourTable_remapElements(const unsigned char* oldTable, const unsigned char* newTable, int* differing,
                              int* remapped, int* models)
{
    int changed = 0, count = 0, processed = 0;
    if (differing)
        *differing = 0;
    if (remapped)
        *remapped = 0;
    if (models)
        *models = 0;
    if (!oldTable || !newTable || std::memcmp(oldTable, newTable, 768) == 0)
        return QX_SUCCESS;
    ColourRemap remap{};
    DgnModelRefP active = mdlModelRef_getActive();
    for (int i = 0; i < 255; ++i)
    {
        remap.map[i] = UInt32(i);
        if (std::memcmp(oldTable + 3 * i, newTable + 3 * i, 3) == 0)
            continue;
        // Counts differing colours, including those whose nearest match turns out to be the same
        // index.
        ++changed;
        const RgbColorDef old{oldTable[3 * i], oldTable[3 * i + 1], oldTable[3 * i + 2]};
        // If old entry 5 was 255,0,0 and the closest colour in the new table sits at entry 3,
        // map[5] becomes 3. A negative result means no match, and the index then stays as it is.
        const Int32 nearest = mdlColor_findClosestIndex(&old, active);
        if (nearest >= 0)
            remap.map[i] = UInt32(nearest);
    }
    // The last entry lies outside the loop and keeps its index. Tables that differ there alone
    // therefore count no change and end at the test below.
    remap.map[255] = 255;
    if (differing)
        *differing = changed;
    if (!changed)
        return QX_SUCCESS;

    wchar_t file[MAXFILELENGTH] = L"", model[QXDGNFILE_MODELNAME_SIZE] = L"";
    // The walk activates one model after another, so the file and model are noted first and opened
    // again afterwards.
    qxDgnFile_getFileNameAndModelName(file, model, active);
    qxDgnFile_processModels(colourTable_remapModel, active, &remap, &count, &processed);
    qxDgnFile_openDesignAndModel(file, model);
    if (model[0] && !qxDgnFile_isModelActive(model))
        qxDgnFile_activateModelByName(model);
    if (remapped)
        *remapped = count;
    if (models)
        *models = processed;
    return QX_SUCCESS;
}

/* Appends the piece, cut to what is left of out. */
static void colourTable_append(MSWChar* out, size_t size, const std::wstring& piece)
{
    const size_t used = std::wcslen(out);
    // No room is left beyond the terminator, so the piece is dropped. Otherwise the limit reserves
    // one place for it: with size 512 and 500 used, at most 11 characters are added.
    if (used + 1 >= size)
        return;
    std::wcsncat(out, piece.c_str(), size - used - 1);
}

// The format must contain exactly one %d, and its result has to fit the 256 characters, as the
// sentences used below do.
static std::wstring colourTable_format(const wchar_t* format, int value)
{
    wchar_t text[256];
    std::swprintf(text, 256, format, value);
    return text;
}

void colourTable_describeResult(MSWChar* out, size_t size, int differing, int remapped, int models)
{
    if (!out || size == 0)
        return;
    // colourTable_append finds its place by the length of the text so far, so the buffer must be a
    // terminated empty string first.
    out[0] = 0;
    // The singular wording is for exactly 1; a count of 0 takes the plural form, as in "0 colours
    // differ".
    colourTable_append(out, size, differing == 1
                                      ? L"Only one colour differs between the old colour table and the new one."
                                      : colourTable_format(L"%d colours differ between the old colour table and the "
                                                           L"new one.", differing));
    colourTable_append(out, size, L"\n\n");
    colourTable_append(out, size,
                       remapped == 1 ? L"Only one element had its colour remapped to match the new colour table."
                                     : colourTable_format(L"%d elements had their colour index remapped to match the "
                                                          L"new colour table.", remapped));
    colourTable_append(out, size, L"\n\n");
    colourTable_append(out, size, models == 1 ? L"Only the active model was processed in this file."
                                              : colourTable_format(L"There were %d models processed in this file.",
                                                                   models));
}

// The command's argument and the outcome of the check are both ignored; what the user sees comes
// from the dialogs opened during the check.
void cmd_quillmarsh_conform_checkcolourtable(const MSWChar*)
{
    bool done = false;
    colourTable_checkActive(&done);
}
