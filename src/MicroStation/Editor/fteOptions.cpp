/* The feature option commands of the feature table editor. */
#include "fteOptions.h"
#include <climits>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "cellSettingsDialog.h"
#include "conformChangeCriteria.h"
#include "dialog.h"
#include "errorMsg.h"
#include "featureEdit.h"
#include "featureForest.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "featureSymbText.h"
#include "featureTables.h"
#include "featureTypes.h"
#include "fteDialog.h"
#include "fteDialogAccess.h"
#include "fteEDF.h"
#include "fteSet.h"
#include "fteTagValues.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mdlElement.h"
#include "mdlListModel.h"
#include "mdlLocate.h"
#include "mdlModelRef.h"
#include "mdlState.h"
#include "mdlTag.h"
#include "qxData.h"
#include "qxDialogMsgBox.h"
#include "qxFileTemp.h"
#include "qxLevel.h"
#include "qxListModel.h"
#include "qxStringDynamic.h"
#include "qxStringMatchWildcards.h"
#include "qxStringToken.h"
#include "qxStringTruncate.h"
#include "qxTChar.h"
#include "server.h"
#include "toolsEnterText.h"
#include "toolsFeature.h"
#include "toolsLocate.h"
#include "toolsServices.h"
#include "users.h"

using FoptsTString = std::basic_string<TChar>;

/* ---- texts of the working copy ---- */

static std::wstring foptsField(const char* field, size_t bytes)
{
    // A stored field may fill its bytes to the last one with no terminator, so the length comes
    // from strnlen and the buffer has one element more. Code page 1252 has one byte per character,
    // so a field of 256 bytes needs at most 256 wide characters and the closing zero.
    std::vector<wchar_t> wide(bytes + 1, 0);
    qxData_wideFromCp1252Field(wide.data(), wide.size(), field, strnlen(field, bytes));
    return wide.data();
}

// The size is taken from the array's type, so the field has to be passed as the array itself. A
// plain char pointer does not match this overload and needs the two-argument form.
template <size_t N>
static std::wstring foptsField(const char (&field)[N])
{
    return foptsField(field, N);
}

// As with the reading overload, N comes from the array type. A char pointer does not compile here,
// which keeps a wrong size from reaching the conversion.
template <size_t N>
static void foptsStore(char (&field)[N], const std::wstring& text)
{
    qxData_wideToCp1252Field(field, N, text.c_str());
}

static FoptsTString foptsToT(const std::wstring& text)
{
    // Room for four TChars per wide character, since one character can take several units when
    // TChar is narrow. A text of 3 characters gets 13 elements, of which 12 are offered to the
    // conversion, so the last zero stays out of its reach.
    std::vector<TChar> out(text.size() * 4 + 1, 0);
    qxTChar_fromwcs(out.data(), text.c_str(), out.size() - 1);
    return out.data();
}

static std::wstring foptsFromT(const TChar* text)
{
    // Dynamic strings start as null and may still be null after a call, so null is read as an
    // empty text.
    if (!text)
        return {};
    // Decoding n units gives at most n wide characters, so n + 1 zeroed elements are enough to
    // hold the text and its end.
    const size_t         n = std::char_traits<TChar>::length(text);
    std::vector<wchar_t> out(n + 1, 0);
    qxTChar_towcs(out.data(), text, n);
    return out.data();
}

/* A list longer than limit loses members from its end, cut at the separator it is joined
   with; a quoted member goes whole. */
static std::wstring foptsCutList(const std::wstring& list, wchar_t separator, int limit)
{
    // The limit counts characters without the terminator, and a list of exactly that length is
    // kept whole.
    if (list.size() <= size_t(limit))
        return list;
    // The truncation works in place, so it gets a writable, terminated copy and the caller's list
    // stays unchanged.
    std::vector<wchar_t> cut(list.begin(), list.end());
    cut.push_back(0);
    qxStringTruncate_atRightSeparatorExt(cut.data(), nullptr, separator, limit, L"\"");
    return cut.data();
}

// Returns the button that closed the box. The plain warnings ignore it, while the template command
// compares it with ACTIONBUTTON_OK before going on.
static int foptsMessage(int boxId, int icon, bool defaultYes, const std::wstring& text)
{
    return errorMsg_logMessage(foptsToT(text).c_str(), boxId, icon, defaultYes);
}

/* ---- the options dialogs ---- */

static MSDialog* foptsChangeCriteria()
{
    // Null when the change-criteria dialog is not open. The commands use this both to reach the
    // dialog and to decide whether a change stays in the working copy or goes to the features.
    return mdlDialog_find(CHANGECRITERIA_DIALOGID, nullptr);
}

// The pickers that work on either dialog return early when this is false, because no open dialog
// would then show the field they change.
static bool foptsOptionsOpen()
{
    return foptsChangeCriteria() || fteDialog_getFeatureOptions(nullptr);
}

/* Dialog 96 shows the working copy itself; otherwise the editor saves it. */
static void foptsApply()
{
    // The criteria dialog is tested first. If it is open together with a feature options dialog,
    // its items are refreshed and no feature is saved.
    if (MSDialog* db = foptsChangeCriteria())
        mdlDialog_itemsSynch(db);
    else
        fteDialog_saveChanges();
}

/* Dialog 96 shows the working copy itself; otherwise the editor commits the change. */
static void foptsSynchOrCommit()
{
    // Differs from foptsApply in the second branch: the change is committed for the whole forest
    // here instead of going through fteDialog_saveChanges.
    if (MSDialog* db = foptsChangeCriteria())
        mdlDialog_itemsSynch(db);
    else
        featureTable_commitChange(gSettings.featureForest);
}

static DgnModelRefP foptsModel()
{
    return mdlModelRef_getActive();
}

/* ---- range pickers ---- */

/* The working level's id in the active model, 0 when it has no such level. */
static unsigned foptsWorkingLevelId()
{
    // An empty name is caught before the lookup is tried. It gives the same 0 as a name the active
    // model does not know, so callers cannot tell the two apart.
    const std::wstring level = foptsField(symbologyDialog.required.cLevelNameA);
    unsigned           id = 0;
    if (level.empty() ||
        qxLevel_getIdFromNameExt(&id, level.c_str(), foptsModel(), nullptr, false, false) != QX_SUCCESS)
        return 0;
    return id;
}

// The three range dialogs must share this signature to be passed to foptsPickRange. The last
// argument carries the working level's id there.
typedef int (*FoptsRangePicker)(char* ranges, size_t size, int mode);

// The picker edits a local copy, so a cancelled or failed dialog leaves the working copy
// untouched. The field is written and applied only after success.
template <size_t N>
static void foptsPickRange(FoptsRangePicker picker, char (&field)[N])
{
    if (!foptsOptionsOpen())
        return;
    char ranges[N];
    std::memcpy(ranges, field, N);
    // A completely filled field has no terminator, so its last byte is given up for one: N used
    // bytes reach the picker as N - 1 characters.
    ranges[N - 1] = 0;
    /* the level's id lets the picker show what ByLevel stands for */
    if (picker(ranges, N, int(foptsWorkingLevelId())) != QX_SUCCESS)
        return;
    // Copies the whole array, terminator included, so nothing of a longer earlier value remains
    // readable behind a shorter new one.
    std::memcpy(field, ranges, N);
    foptsApply();
}

void fte_pickColourRanges(const MSWChar*)
{
    foptsPickRange(dialog_getColourRanges, symbologyDialog.cColourRangeA);
}

void fte_pickWeightRanges(const MSWChar*)
{
    foptsPickRange(dialog_getWeightRanges, symbologyDialog.cWeightRangeA);
}

void fte_pickStyleRanges(const MSWChar*)
{
    foptsPickRange(dialog_getStyleRanges, symbologyDialog.cStyleRangeA);
}

void fte_pickLevels(const MSWChar*)
{
    if (!foptsOptionsOpen())
        return;
    // The picker receives the address because it may replace the string. It starts out with the
    // stored list, which the dialog can then show as the current choice.
    MSWChar* levels = nullptr;
    qxStringDynamic_addW(&levels, foptsField(symbologyDialog.cLevelRangeA).c_str());
    if (dialog_getLevelNames(&levels, foptsModel(), nullptr, nullptr, nullptr) == QX_SUCCESS && levels)
    {
        // The chosen list can be longer than the field, so it is clipped first. It is stored only
        // if the clipping is answered with OK; otherwise the field keeps its earlier list.
        if (comSymb_levelStringClipToSize(levels, foptsModel(), FTEOPTIONS_LIST_CHARS, true, true, false) ==
            ACTIONBUTTON_OK)
            foptsStore(symbologyDialog.cLevelRangeA, levels);
        foptsApply();
    }
    // Reached after success, cancel and failure alike, so the string is released on each path that
    // allocated it.
    qxStringDynamic_freeW(&levels);
}

/* The multi-select list over the model's rows, preselected with the field's comma list;
   on OK the chosen names, cut at a whole name, go into the field, which is then applied
   (or, with saveOnly, saved into the feature without synchronising the options dialog). */
template <size_t N>
static void foptsPickNames(ListModel* model, char (&field)[N], const MSWChar* title, const MSWChar* header,
                           const Int32* widths, int column, bool saveOnly = false)
{
    // This function takes over the model and destroys it whatever the answer is, so callers must
    // not use or free it after the call. The selection string serves both ways: the old names go
    // in and the chosen ones come out.
    TChar* selection = nullptr;
    qxStringDynamic_add(&selection, foptsToT(foptsField(field)).c_str());
    // The separator and quote must match those of the stored list, or the preselection would not
    // find its rows. The column argument tells which cell supplies the name: 0 for the one-column
    // lists, 1 for the fonts, whose first column is the number.
    int answer = qxDialogMsgBox_listBoxSelectOKCancel(&selection, L",", L"\"", &model, nullptr, nullptr, title, nullptr,
                                                      header, nullptr, true, false, widths, column, 0);
    // The box was given the model's address, so the pointer is tested again before it is
    // destroyed.
    if (model)
        mdlListModel_destroy(model, true);
    if (answer == ACTIONBUTTON_OK)
    {
        /* a comma list: cutting it anywhere but at a comma would leave half a name */
        foptsStore(field, foptsCutList(foptsFromT(selection), L',', FTEOPTIONS_LIST_CHARS));
        // Tag sets use saveOnly because their command is guarded by the edit right and not by an
        // open options dialog.
        if (saveOnly)
            fteDialog_saveChanges();
        else
            foptsApply();
    }
    qxStringDynamic_free(&selection);
}

void fte_pickDimensionStyles(const MSWChar*)
{
    if (!foptsOptionsOpen())
        return;
    // Starts as null because the call below supplies the model itself, unlike the text styles and
    // fonts, where an existing model is filled.
    ListModel* model = nullptr;
    if (qxListModel_getDimStyles(&model, foptsModel(), false, nullptr) != QX_SUCCESS)
        return;
    static const Int32 widths[] = {180};
    // The model belongs to foptsPickNames from here on, so there is no cleanup after this call.
    foptsPickNames(model, symbologyDialog.cDimStyleRangeA, L"Select Dimension Styles", L"Dimension Styles", widths,
                   0);
}

void fte_pickTextStyles(const MSWChar*)
{
    if (!foptsOptionsOpen())
        return;
    // The fill needs an existing one-column model, so this function owns it until it is handed to
    // foptsPickNames and has to destroy it when the fill fails.
    ListModel* model = mdlListModel_create(1);
    if (!model)
        return;
    if (qxListModel_getTextStyles(model, foptsModel(), false, nullptr) != QX_SUCCESS)
    {
        mdlListModel_destroy(model, true);
        return;
    }
    static const Int32 widths[] = {180};
    foptsPickNames(model, symbologyDialog.cTextStyleRangeA, L"Select Text Styles", L"Text Styles", widths, 0);
}

void fte_pickFonts(const MSWChar*)
{
    if (!foptsOptionsOpen())
        return;
    // Two models are needed because the columns change places: this one receives the host's rows
    // and is dropped once they have been copied over.
    ListModel* fonts = mdlListModel_create(2);
    if (!fonts)
        return;
    if (qxListModel_getFontNames(fonts, false, nullptr, 2) != QX_SUCCESS)
    {
        mdlListModel_destroy(fonts, true);
        return;
    }
    /* the host lists name then number; the picker shows the number first */
    ListModel* model = mdlListModel_create(2);
    // The test for model sits in the loop condition so that a failed creation skips the copying
    // but still reaches the line that destroys the fonts.
    for (int i = 0, n = mdlListModel_getRowCount(fonts); model && i < n; ++i)
    {
        const ListRow* source = mdlListModel_getRowAtIndex(fonts, i);
        const MSWChar* name = mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(source, 0));
        MSValueDescr   number{};
        // Stays empty when the cell cannot be read or holds no long value, so such a font is still
        // listed by its name, without a number.
        wchar_t        numberText[16] = L"";
        if (mdlListCell_getValue(mdlListRow_getCellAtIndex(source, 1), &number) == SUCCESS &&
            number.formatType == FMT_LONG)
            std::swprintf(numberText, 16, L"%ld", long(number.value.lVal));
        ListRow* row = mdlListRow_create(model);
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 0), numberText, true);
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 1), name ? name : L"", true);
        mdlListModel_addRow(model, row);
    }
    // Comes after the loop, since the names and numbers were read out of this model's cells.
    mdlListModel_destroy(fonts, true);
    if (!model)
        return;
    static const Int32 widths[] = {48, 210};
    // Column 1 makes the font names, not the numbers, the text that is preselected and stored.
    foptsPickNames(model, symbologyDialog.cFontRangeA, L"Select Fonts", L"Num,Font Name", widths, 1);
}

void fte_showTextStyleComponents(const MSWChar*)
{
    // Nothing happens while the change-criteria dialog is open, nor unless the note or the text
    // options dialog is open.
    if (foptsChangeCriteria() || !(mdlDialog_find(FTEOPTIONS_DIALOGID_NoteOptions, nullptr) ||
                                   mdlDialog_find(FTEOPTIONS_DIALOGID_TextOptions, nullptr)))
        return;
    // A components dialog that is already open is reused and only gets a new title, so repeating
    // the command does not open a second one.
    MSDialog* db = mdlDialog_find(FTEOPTIONS_DIALOGID_TextStyleComponents, nullptr);
    if (!db)
        db = mdlDialog_open(0, FTEOPTIONS_DIALOGID_TextStyleComponents);
    if (!db)
        return;
    const std::wstring style = foptsField(symbologyDialog.required.cTextStyleA);
    // The fixed part of the title takes 28 characters with its quotes, so 64 extra elements hold
    // it and the terminator. A style name of 10 characters gets 74 elements and uses 39.
    std::vector<wchar_t> title(style.size() + 64, 0);
    std::swprintf(title.data(), title.size(), L"Components of Text Style: '%ls'", style.c_str());
    mdlWindow_titleSet(db, title.data());
}

/* ---- tags ---- */

/* The members of a comma list of names (double quotes allowed), each at most TAG_NAME_MAX
   characters. */
static std::vector<std::wstring> foptsSplitNames(const std::wstring& list)
{
    std::vector<std::wstring> names;
    wchar_t                   name[TAG_NAME_MAX + 1];
    // The token call moves p along the list and returns false at its end. Empty members are
    // dropped, so "A,,B" gives the two names A and B.
    for (const wchar_t* p = list.c_str(); qxStringToken_nextListMember(&p, name, TAG_NAME_MAX, L",");)
        if (name[0])
            names.push_back(name);
    return names;
}

void fte_pickTagSets(const MSWChar*)
{
    if (!tools_allowFeatureEdit())
        return;
    ListModel* model = mdlListModel_create(1);
    if (!model)
        return;
    // The row count, not the return value, decides whether there is anything to choose from.
    qxListModel_getTagSets(model, foptsModel(), 0);
    if (mdlListModel_getRowCount(model) == 0)
    {
        mdlListModel_destroy(model, true);
        foptsMessage(-97, 3, true, L"WARNING: No tag sets have been defined or imported into the current model.");
        return;
    }
    static const Int32 widths[] = {210};
    // The last argument selects saveOnly, so the chosen sets are saved straight into the feature.
    foptsPickNames(model, symbologyDialog.required.cTagSetsA, L"Select Tag Sets", L"Tag Sets", widths, 0, true);
}

void fte_pickAllowedTags(const MSWChar*)
{
    if (!tools_allowFeatureEdit())
        return;
    QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
    const std::wstring      sets = foptsField(r.cTagSetsA);
    // The list counts only while its check is switched on: names left in the field with the check
    // off are treated as no tag sets at all.
    if (!symbologyDialog.checks.biTagSets || sets.empty())
    {
        foptsMessage(-97, 3, true, L"WARNING: No allowed tag sets have been defined.");
        return;
    }
    ListModel* model = mdlListModel_create(2);
    if (!model)
        return;
    // Collects the sets that were not found, one to a line, so that a single message can name them
    // together.
    std::wstring missing;
    for (const std::wstring& set : foptsSplitNames(sets))
    {
        DgnTagDefinition* defs = nullptr;
        int               count = 0;
        // The loop goes on after a failure to find the other missing sets too. There are no
        // definitions to free for this one, so the release below is skipped.
        if (mdlTag_getSetDef(&defs, &count, nullptr, set.c_str(), foptsModel()) != SUCCESS)
        {
            missing += set + L"\n";
            continue;
        }
        for (int i = 0; i < count; ++i)
        {
            ListRow* row = mdlListRow_create(model);
            // The set's name is repeated on each of its rows, because two sets may contain tags of
            // the same name and only the pair tells them apart.
            mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 0), set.c_str(), true);
            mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 1), defs[i].name, true);
            mdlListModel_addRow(model, row);
        }
        mdlTag_freeTagDefs(defs, count);
    }
    // One missing set is enough to stop the command, even if other sets have supplied rows. The
    // half-filled model is destroyed before the message appears.
    if (!missing.empty())
    {
        mdlListModel_destroy(model, true);
        foptsMessage(-120, 3, true,
                     L"WARNING: Couldn't find one or more Tag Set definitions.\n\nTag sets must be loaded or defined by "
                     L"the active model before they can be edited. The following Tag Sets could not be found:\n\n" +
                         missing);
        return;
    }
    // Reached when the sets exist but contain no tags, which calls for a different message than
    // sets that were not found.
    if (mdlListModel_getRowCount(model) == 0)
    {
        mdlListModel_destroy(model, true);
        foptsMessage(-97, 3, true, L"WARNING: No tag definitions have been defined in the currently chosen tag sets.");
        return;
    }
    TChar* selection = nullptr;
    // With the check off the selection stays null and the box opens with nothing preselected, even
    // if the field still holds earlier names.
    if (symbologyDialog.checks.biTags)
        qxStringDynamic_add(&selection, foptsToT(foptsField(r.cTagNamesA)).c_str());
    static const Int32 widths[] = {120, 120};
    int answer = qxDialogMsgBox_listBoxSelectOKCancel(&selection, L",", L"\"", &model, nullptr, nullptr,
                                                      L"Select Allowed Tags", nullptr, L"Tag Set, Tag", nullptr, true,
                                                      true, widths, -1, 0);
    if (model)
        mdlListModel_destroy(model, true);
    if (answer == ACTIONBUTTON_OK)
    {
        // Cut at a comma for the same reason as in foptsPickNames: a shortened list must still
        // consist of whole tag names.
        foptsStore(r.cTagNamesA, foptsCutList(foptsFromT(selection), L',', FTEOPTIONS_LIST_CHARS));
        fteDialog_saveChanges();
    }
    qxStringDynamic_free(&selection);
}

/* Rules are items ended by ';': the cut keeps the last whole item and its ';'. */
static std::wstring foptsCutRules(const std::wstring& rules)
{
    if (rules.size() <= FTEOPTIONS_TAGVALUES_CHARS)
        return rules;
    // One character is held back for the ';' added below. With a limit of 10, "aaa;bbb;ccc;" has
    // 12 characters, is cut to "aaa;bbb" and ends as "aaa;bbb;" with 8.
    std::wstring cut = foptsCutList(rules, L';', FTEOPTIONS_TAGVALUES_CHARS - 1);
    // When no whole rule fits, the result stays empty instead of becoming a lone ';'.
    if (!cut.empty())
        cut += L';';
    return cut;
}

void fte_editTagValues(const MSWChar*)
{
    if (!tools_allowFeatureEdit())
        return;
    QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
    const std::wstring      sets = foptsField(r.cTagSetsA);
    if (!symbologyDialog.checks.biTagSets || sets.empty())
        return;
    const std::wstring allowed = foptsField(r.cTagNamesA);
    // <ALL> and <NONE> are markers and not tag names, so they are not passed on as a filter.
    // Neither are names whose check is switched off.
    const bool filter = symbologyDialog.checks.biTags && allowed != L"<ALL>" && allowed != L"<NONE>";
    ListModel* model = mdlListModel_create(FTE_TAGVALUES_COLUMNS);
    if (!model)
        return;
    // The same level goes to the row builder and to the hints, so the help text describes the
    // wildcards that apply to these values.
    const int level = symbologyDialog.iTagWildcardLevel;
    fteDialog_buildTagValuesListModel(model, sets.c_str(), filter ? allowed.c_str() : nullptr,
                                      foptsField(r.cTagValuesA).c_str(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                      foptsModel(), level);
    TChar* hints = nullptr;
    qxStringMatch_buildWildcardHints(&hints, level);
    const std::wstring help =
        L"Enter the required tag type, value and display status. Leave the 'Match Tag Value' blank if it does not "
        L"require a value to match on.\nFor tag integer and real types, the value can either be a comma-separated list "
        L"of values (1,2,3,5) or a range of values (0.9-3.1,5.0).\nFor character types you can specify an exact string "
        L"to match, or use regular expressions as shown below:\n\n" +
        foptsFromT(hints);
    qxStringDynamic_free(&hints);
    static const Int32 widths[] = {102, 120, 72, 180, 84};
    // No selection string is passed, because the result is not a choice of rows: the edits are
    // read back from the model's cells afterwards.
    int answer = qxDialogMsgBox_listBoxSelectOKCancel(nullptr, L"`", L"\"", &model, nullptr, help.c_str(),
                                                      L"Edit Tag Values", nullptr,
                                                      L"Tag Set, Tag, Type, Match Tag Value, Display", nullptr, false,
                                                      false, widths, 0, 0);
    if (answer == ACTIONBUTTON_OK && model)
    {
        wchar_t* rules = nullptr;
        fteDialog_buildTagValuesString(model, &rules);
        // The text is copied before the dynamic string is freed, and a null result becomes an
        // empty rule text, which clears the field.
        std::wstring text = rules ? rules : L"";
        qxStringDynamic_freeW(&rules);
        // The user is warned first and the text is then shortened to whole rules, so what gets
        // stored may be less than what was entered.
        if (text.size() > FTEOPTIONS_TAGVALUES_CHARS)
        {
            std::vector<wchar_t> warning(512, 0);
            std::swprintf(warning.data(), warning.size(),
                          L"WARNING: The tag value definitions currently defined exceed the maximum limit of %d "
                          L"characters.\n\nYou will need to either break up the tag checking definitions over multiple "
                          L"similar features, or use regular expressions to reduce the character length below the "
                          L"maximum length.",
                          FTEOPTIONS_TAGVALUES_CHARS + 1);
            foptsMessage(-119, 3, true, warning.data());
            text = foptsCutRules(text);
        }
        foptsStore(r.cTagValuesA, text);
        fteDialog_saveChanges();
    }
    // Built by fteDialog_buildTagValuesListModel, so it is released by the matching function and
    // not by mdlListModel_destroy. This also runs after a cancel.
    if (model)
        fteDialog_freeTagValuesListModel(model);
}

/* ---- string patterns ---- */

void fte_editStringPatterns(const MSWChar*)
{
    if (!foptsOptionsOpen())
        return;
    // The patterns are joined with a backquote and not a comma, so a pattern may itself contain
    // commas. The editor call and the cut below must use the same separator.
    TChar* patterns = nullptr;
    qxStringDynamic_add(&patterns, foptsToT(foptsField(symbologyDialog.required.cTextA)).c_str());
    if (toolsEnterText_editStringPatterns(&patterns, TEXT('`'), symbologyDialog.iTextWildcardLevel) == QX_SUCCESS)
    {
        foptsStore(symbologyDialog.required.cTextA,
                   foptsCutList(foptsFromT(patterns), L'`', FTEOPTIONS_LIST_CHARS));
        foptsSynchOrCommit();
    }
    qxStringDynamic_free(&patterns);
}

/* The open pattern list of the shared box, or null. */
static RawItemHdr* foptsPatternList()
{
    // Each step passes null on, so a closed box and a box without the list item look the same to
    // the pattern commands, which then do nothing.
    MSDialog*   db = mdlDialog_find(QXLIB_DIALOGID_MsgBoxListModifyOK, nullptr);
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox, 0) : nullptr;
    return item ? item->rawItemP : nullptr;
}

static bool foptsAdministrator(bool offerLogin)
{
    // Someone who is not logged in and gets no login offer, or whose login fails, is turned away
    // without a message. The rights are read after this step, so they are those of the user who
    // has just connected.
    if (!loginDialog_loggedIn() && !(offerLogin && server_openConnectDialog() == QX_SUCCESS))
        return false;
    if (gSettings.currentUser.iRights & USERS_RIGHT_Administrator)
        return true;
    errorMsg_noPrivilege(TEXT("Administrator"));
    return false;
}

static int foptsSelectedRow(RawItemHdr* list)
{
    // The search goes on behind the given cell. Row -1 with the largest column therefore starts it
    // at row 0, and the first selected row is returned, or -1 if there is none.
    bool found = false;
    int  row = -1, col = INT_MAX;
    if (mdlDialog_listBoxGetNextSelection(&found, &row, &col, list) != SUCCESS || !found)
        return -1;
    return row;
}

/* Asks for a pattern in the shared text box; false when cancelled. */
static bool foptsAskPattern(std::wstring& pattern)
{
    // At most 511 characters are copied, which leaves the last element for the terminator; a
    // longer pattern is offered shortened. The caller's string changes only on OK.
    MSWChar value[512] = L"";
    std::wcsncat(value, pattern.c_str(), 511);
    if (qxDialogMsgBox_textOKCancel(value, nullptr, nullptr, nullptr, L"String", nullptr, nullptr, nullptr, nullptr,
                                    nullptr, 0) != ACTIONBUTTON_OK)
        return false;
    pattern = value;
    return true;
}

static std::wstring foptsRowText(ListModel* model, int row)
{
    // A row of -1, a missing row and a cell without text all give an empty string, so callers can
    // pass the result of foptsSelectedRow unchecked.
    const ListRow* r = row >= 0 ? mdlListModel_getRowAtIndex(model, row) : nullptr;
    const MSWChar* text = r ? mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(r, 0)) : nullptr;
    return text ? text : L"";
}

void fte_newStringPattern(const MSWChar*)
{
    RawItemHdr* list = foptsPatternList();
    // Unlike deleting and modifying, adding does not offer a login: a user who is not connected
    // gets no further.
    if (!list || !foptsAdministrator(false))
        return;
    ListModel* model = mdlDialog_listBoxGetListModelP(list);
    if (!model)
        return;
    // The selected pattern is offered as the starting text for the new one. Without a selection
    // the text box starts empty.
    std::wstring pattern = foptsRowText(model, foptsSelectedRow(list));
    if (!foptsAskPattern(pattern))
        return;
    ListRow* row = mdlListRow_create(model);
    mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 0), pattern.c_str(), true);
    mdlListModel_addRow(model, row);
    // The list box does not follow changes to its model by itself; it has to be told that the rows
    // changed and be redrawn.
    mdlDialog_listBoxNRowsChangedRedraw(list, true);
}

void fte_deleteStringPattern(const MSWChar*)
{
    RawItemHdr* list = foptsPatternList();
    if (!list || !foptsAdministrator(true))
        return;
    ListModel* model = mdlDialog_listBoxGetListModelP(list);
    const int  selected = foptsSelectedRow(list);
    if (!model || selected < 0)
        return;
    mdlListModel_removeRowAtIndex(model, selected);
    mdlDialog_listBoxNRowsChangedRedraw(list, true);
    const int rows = mdlListModel_getRowCount(model);
    if (rows > 0)
    {
        // Keeps the selection at the same place. Deleting row 2 of 5 leaves 4 rows and selects row
        // 2, the one that moved up; deleting row 4 selects row 3, the new last one.
        const int keep = selected < rows ? selected : rows - 1;
        mdlDialog_listBoxSelectCells(list, keep, keep, 0, 0, true, true);
    }
}

void fte_modifyStringPattern(const MSWChar*)
{
    RawItemHdr* list = foptsPatternList();
    if (!list || !foptsAdministrator(true))
        return;
    ListModel* model = mdlDialog_listBoxGetListModelP(list);
    const int  selected = foptsSelectedRow(list);
    if (!model || selected < 0)
        return;
    std::wstring pattern = foptsRowText(model, selected);
    if (!foptsAskPattern(pattern))
        return;
    // The new text goes into the existing row, so the pattern keeps its place in the list instead
    // of moving to the end.
    ListRow* row = mdlListModel_getRowAtIndex(model, selected);
    mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 0), pattern.c_str(), true);
    mdlDialog_listBoxNRowsChangedRedraw(list, true);
}

/* ---- features ---- */

/* The full path name of the feature the picker leaves selected; empty when the picker was
   cancelled or nothing was chosen. */
static std::wstring foptsPickFeature(const MSWChar* title, const int* typeMask, MSWChar* filterText, int* filterMode)
{
    // The picker reports its result through the forest, where it leaves the chosen feature
    // selected. The filter text and mode are read and written by it, so a caller can keep them for
    // the next time.
    QXLIB_SYMBOLOGYFEATURE* forest = gSettings.featureForest;
    if (toolsFeature_selectFeature(forest, title, true, false, true, FEATURELIST_MODE_Editor, typeMask, nullptr,
                                   filterText, filterMode, true, true, true) != QX_SUCCESS)
        return {};
    // Starting from null returns the first selected feature of the forest, so just one name
    // results even if several are selected.
    QXLIB_SYMBOLOGYFEATURE* chosen = toolsFeature_getNextSelected(nullptr, forest);
    if (!chosen)
        return {};
    TChar* name = nullptr;
    feature_buildFullPathNameExt(&name, chosen, true, false);
    std::wstring full = foptsFromT(name);
    qxStringDynamic_free(&name);
    return full;
}

void fte_pickChainedFeature(const MSWChar*)
{
    MSDialog* options = foptsChangeCriteria();
    if (!options)
        options = fteDialog_getFeatureOptions(nullptr);
    if (!tools_allowFeatureEdit() || !options)
        return;
    /* read before the picker takes the focus */
    DialogItem* first = mdlDialog_itemGetByTypeAndId(options, RTYPE_PushButton, FTEOPTIONS_ITEM_ChainedFeatureFirst, 0);
    // Two buttons share this command and the focus tells which was pressed. If the first button is
    // missing or not focused, the name goes to cOnResetA.
    const bool  toFirst = first && mdlDialog_focusItemIndexGet(options) == first->itemIndex;
    std::wstring name = foptsPickFeature(L"Select a Feature", nullptr, nullptr, nullptr);
    if (name.empty())
        return;
    // A single path name has no separator to cut at, so it is simply limited to the length of the
    // field.
    name = name.substr(0, FTEOPTIONS_CHAINED_CHARS);
    if (toFirst)
        foptsStore(symbologyDialog.cPostPlaceA, name);
    else
        foptsStore(symbologyDialog.cOnResetA, name);
    featureTable_commitChange(gSettings.featureForest);
}

void fte_pickFeatureToMatch(const MSWChar*)
{
    if (!tools_allowFeatureEdit())
        return;
    DICTIONARY_SETTINGS_TOOLS_SELECTFEATURE& selector = gSettings.dialog.tools.selectFeature;
    // Limits the picker to text features. The mask is passed by address, where null would mean no
    // limit by type.
    const int mask = int(feature_buildFeatureTypeMask(QXFEATURE_TYPE_Text));
    MSWChar   filter[TOOLSFEATURE_FILTER_CHARS + 1] = L"";
    qxData_wideFromCp1252Field(filter, TOOLSFEATURE_FILTER_CHARS + 1, selector.NameFilter,
                               strnlen(selector.NameFilter, sizeof selector.NameFilter));
    int          mode = selector.FilterType;
    std::wstring name = foptsPickFeature(L"Select Feature To Match", &mask, filter, &mode);
    if (name.empty())
        return;
    // The filter and its mode are remembered only after a feature was chosen; a cancelled picker
    // leaves the stored settings as they were.
    qxData_wideToCp1252Field(selector.NameFilter, sizeof selector.NameFilter, filter);
    selector.FilterType = mode;
    foptsStore(symbologyDialog.required.cTagSymbologyA, name.substr(0, FTEOPTIONS_LIST_CHARS));
    fteDialog_saveChanges();
    // The picker left its choice marked as selected in the forest, so the marks are cleared once
    // the name has been stored and saved.
    featureListBox_clearSelections(gSettings.featureForest);
}

void fte_pickVBAProject(const MSWChar*)
{
    if (!tools_allowFeatureEdit())
        return;
    MSWChar chosen[MAXFILELENGTH] = L"";
    if (dialog_browseForAnyFile(chosen, L"Select MicroStation VBA macro project file", L"*.mvba", L"*.mvba", 0, 0) !=
        QX_SUCCESS)
        return;
    const FoptsTString full = foptsToT(chosen);
    // The macro search directories are passed along so that the project can be stored by a shorter
    // path than its full one, which also helps it fit the field.
    std::vector<TChar> shortest(MAXFILELENGTH, 0);
    qxFile_getShortestPath(shortest.data(), full.c_str(), TEXT("$(MS_VBASEARCHDIRECTORIES)"));
    foptsStore(symbologyDialog.required.cTagMacroA, foptsFromT(shortest.data()).substr(0, FTEOPTIONS_LIST_CHARS));
    fteDialog_saveChanges();
}

void fte_findCellLibrary(const MSWChar*)
{
    MSDialog* chooser = cellSettingsDialog_find();
    MSDialog* criteria = foptsChangeCriteria();
    // The edit right is required only when the result would go to a feature. With the cell chooser
    // or the criteria dialog open, the command works without it.
    if (!tools_allowFeatureEdit() && !chooser && !criteria)
    {
        errorMsg_noPrivilege(TEXT("Feature Table Editor"));
        return;
    }
    // The chooser wins over the criteria dialog when both are open. Both fields must be arrays of
    // 256 chars: the reference binds to nothing else, and sizeof below depends on it.
    char (&field)[256] = chooser ? gSettings.dialog.conform.chooseCell.cCellLibraryA
                                 : symbologyDialog.required.cCellLibraryA;
    // Filled with the current library before the browser opens; the browser writes its choice into
    // the same buffer.
    MSWChar library[MAXFILELENGTH] = L"";
    qxData_wideFromCp1252Field(library, MAXFILELENGTH, field, strnlen(field, sizeof field));
    if (dialog_browseForCellLibrary(library, true) != QX_SUCCESS)
        return;
    foptsStore(field, library);
    if (chooser)
    {
        mdlDialog_itemsSynch(chooser);
        // The cells on offer depend on the library, so the list is rebuilt after the new name has
        // been stored and shown.
        cellSettingsDialog_refreshCellList(chooser);
    }
    else if (criteria)
        mdlDialog_itemsSynch(criteria);
    else
        featureTable_commitChange(gSettings.featureForest);
}

void fteOptions_browseCell(const MSWChar*)
{
    fteDialog_browseCell();
}

void fte_editDataFieldsText(const MSWChar*)
{
    // Passes the text feature's own data field list, while fte_editDataFields passes null. Both
    // save the working copy afterwards.
    fteEDF_editDataFields(&symbologyDialog, symbologyDialog.required.cCellDataFieldsA);
    fteDialog_saveChanges();
}

void fte_editDataFields(const MSWChar*)
{
    fteEDF_editDataFields(&symbologyDialog, nullptr);
    fteDialog_saveChanges();
}

void fte_readTags(const MSWChar*)
{
    if (tools_allowFeatureEdit())
        toolsLocate_readTags(&symbologyDialog);
}

void fte_readUserDataAttribute(const MSWChar*)
{
    if (tools_allowFeatureEdit())
        toolsLocate_readUserDataAttribute(&symbologyDialog);
}

void fte_multiSetSymbology(const MSWChar*)
{
    FTE_MULTISET_FLAGS switches = {1, 1, 1, 1, 1, 1};
    fteSet_multiSetSymbology(gSettings.featureForest, switches);
}

/* ---- the template feature ---- */

void fte_applyTemplateFeature(const MSWChar*)
{
    RawItemHdr* list = fteDialog_getListBoxP();
    if (!tools_allowFeatureEdit() || !list)
        return;
    int  selected = 0;
    bool found = false;
    int  row = -1, col = INT_MAX;
    /* one count a row, whichever of its cells are selected */
    while (mdlDialog_listBoxGetNextSelection(&found, &row, &col, list) == SUCCESS && found)
    {
        col = INT_MAX;
        ++selected;
    }
    // With fewer than two selected rows the command ends silently, before the question or the
    // picker appears.
    if (selected < 2)
        return;
    std::vector<wchar_t> question(512, 0);
    std::swprintf(question.data(), question.size(),
                  L"This will apply all activated Feature Options defined by a chosen template feature to the %d "
                  L"currently selected features.\n\nDo you wish to continue?",
                  selected);
    // The box is opened with defaultYes off, since one confirmation changes many features at once.
    if (foptsMessage(-112, 2, false, question.data()) != ACTIONBUTTON_OK)
        return;
    QXLIB_SYMBOLOGYFEATURE* forest = gSettings.featureForest;
    if (toolsFeature_selectFeature(forest, L"Select Template Feature", true, false, true, FEATURELIST_MODE_Editor,
                                   nullptr, nullptr, nullptr, nullptr, true, true, true) != QX_SUCCESS)
        return;
    QXLIB_SYMBOLOGYFEATURE* chosen = toolsFeature_getNextSelected(nullptr, forest);
    if (!chosen)
        return;
    /* a copy: the template may be one of the rows it is applied to */
    const QXLIB_SYMBOLOGYDIALOG pattern = chosen->dialog;
    // Has to follow the reading of the template: the picker left that feature marked in the
    // forest, and the marks are now taken from the selected rows of the list, which the callback
    // below relies on.
    featureListBox_getSelections(forest, list, true, false);
    struct ApplyArgs
    {
        const QXLIB_SYMBOLOGYDIALOG* pattern;
        FeatureTableModifiedArgs     modified;
    } args{&pattern, {gSettings.tableList, true}};
    // A lambda without captures converts to the plain function pointer needed here, so the
    // template and the table arguments travel through the void pointer. args lives on the stack
    // and is used only during this call.
    featureTable_modifyFeatureList(forest, [](QXLIB_SYMBOLOGYFEATURE* feature, void* data) {
        auto* a = static_cast<ApplyArgs*>(data);
        // The walk visits features that are not selected too, so the flag is tested for each one
        // before anything is marked or copied.
        if (featureFunc_checkFlag(feature, QXFEATURE_FLAG_Selected))
        {
            featureFunc_setModifiedTable(feature, &a->modified);
            featureFunc_copyFeatureOptions(&feature->dialog, a->pattern);
        }
        return 0;
    }, &args);
    featureTable_initialise();
    // Puts the selection back after the table has been set up again. The list is fetched anew
    // rather than taken from the pointer read at the start.
    featureListBox_setSelections(forest, fteDialog_getListBoxP(), true);
}

/* ---- data fields from a cell ---- */

void fte_readDataFieldsFromCell(const MSWChar*)
{
    fte_startCellLocate();
}

void fte_startCellLocate()
{
    // The accept function goes in as the command's data point handler, so a cell's fields are read
    // only after the user confirms the located element.
    mdlState_startModifyCommand(nullptr, fte_readDataFieldsAccept, nullptr, nullptr, nullptr, 0, 0, false, 1);
    mdlLocate_init();
    // Set after mdlLocate_init, which puts the locate logic back to its starting state. The cast
    // hides the signature from the compiler, so a change to fte_locateCellFilter's parameters
    // would not be reported here.
    mdlLocate_setFunction(LOCATE_PRELOCATE, reinterpret_cast<void*>(fte_locateCellFilter));
}

void fte_readDataFieldsAccept(DPoint3d*, int)
{
    UInt32       filePos = 0;
    DgnModelRefP model = nullptr;
    // The element comes from the locate logic and not from the data point, whose arguments are
    // unused. If nothing is located, nothing is read.
    if (mdlLocate_getCurrElement(&filePos, &model) == SUCCESS)
        fteEDF_readDataFieldsFromCell(filePos, model);
}

int fte_locateCellFilter(int action, MSElement* element, DgnModelRefP, UInt32, DPoint3d*, int)
{
    // Refusals happen only while an element is being identified, by hand or automatically. Other
    // actions, and calls without an element, are let through.
    if ((action != LOCATE_ACTION_Identify && action != LOCATE_ACTION_AutoLocate) || !element)
        return LOCATE_ELEMENT_ACCEPT;
    if (mdlElement_getType(element) != CELL_HEADER_ELM)
        return LOCATE_ELEMENT_REJECT;
    // Starts at 0, so a cell counts as unlocked unless its properties say otherwise. The null
    // arguments are properties that are not needed here.
    int locked = 0;
    mdlElement_getProperties(nullptr, nullptr, nullptr, &locked, nullptr, nullptr, nullptr, nullptr, element);
    return locked ? LOCATE_ELEMENT_REJECT : LOCATE_ELEMENT_ACCEPT;
}
