/* The Batch Process pages of the Report dialog: the tab pages' hook, the items' hook and
   their actions (the command field rewritten, the search and replacement symbologies
   picked from an element, a feature or the editor), and the pages' browse button. */
#include "batchHooks.h"
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>
#include "batchProcess.h"
#include "dialog.h"
#include "featureCreate.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "featureText.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlModelRef.h"
#include "qxData.h"
#include "qxDialogMsgBox.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "reportDialog.h"
#include "toolsDrawingScale.h"
#include "toolsFeature.h"
#include "toolsLocate.h"

namespace batchhooks {

constexpr int BOX_WARNING = -119;
constexpr int PROMPT_PICK_ELEMENT = 26;
constexpr int COMMAND_TABLES_MAX = 255;
constexpr int DEFAULT_DECIMALS = 4;

// Returns a char field as a wide string. The field's own size serves both as the length read and
// as the capacity of the output buffer; CP1252 holds one character per byte, so a char[256] field
// needs no more than 256 wide characters.
template <size_t Size>
std::wstring fromField(const char (&field)[Size])
{
    WChar out[Size];
    qxData_wideFromCp1252Field(out, Size, field, Size);
    return out;
}

// Stores wide text in a fixed char field in two steps, wide to TChar and then TChar to CP1252. A
// null text counts as empty, so the field is then written from an empty string instead of being
// left alone.
template <size_t Size>
void toField(char (&field)[Size], const WChar* text)
{
    const size_t       n = text ? std::wcslen(text) : 0;
    // Leaves room for up to four TChar units per wide character plus the terminator: 10 characters
    // give a buffer of 41, of which the conversion may use 40. The zero fill keeps the last unit
    // as terminator.
    std::vector<TChar> t(4 * n + 1, 0);
    if (n)
        qxTChar_fromwcs(t.data(), text, t.size() - 1);
    qxData_textToCp1252Field(field, Size, t.data());
}

/* The tab page shown now, by its id; 0 without one. */
Int32 shownPage(MSDialog* db)
{
    // The tab list is looked up by type and id, its selected index is read, and that index is
    // turned into a page. Callers compare the page's id, so they don't depend on the order of the
    // tabs.
    DialogItem* tabs = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_TabPageList, REPORTDIALOG_ITEM_Tabs, 0) : nullptr;
    if (!tabs)
        return 0;
    MSValueDescr value{};
    int          format = 0, index = 0;
    // The value can arrive as a long or as a 64-bit integer, and the format says which union
    // member to read. If the read fails, index stays 0 and the first page is taken.
    if (mdlDialog_itemGetValue(&format, &value, nullptr, db, tabs->itemIndex, 0) == SUCCESS)
        index = format == FMT_LONG ? value.value.lVal : int(value.value.i64Val);
    DialogItem* page = mdlDialog_tabPageListGetPageByIndex(tabs->rawItemP, index);
    return page ? page->id : 0;
}

/* The active model's decimal places. */
int decimalPlaces()
{
    ModelInfo info{};
    // Only precision codes 100 to 108 are turned into decimals, by subtracting 100: 103 gives 3
    // places. Without an active model, when its info can't be read, or for a code outside that
    // range, the default applies.
    if (DgnModelRefP model = mdlModelRef_getActive(); model && mdlModelRef_getModelInfo(&info, model) == SUCCESS &&
                                                      info.linearPrecision >= 100 && info.linearPrecision <= 108)
        return info.linearPrecision - 100;
    return DEFAULT_DECIMALS;
}

/* The command field as a number (type 0) or a list of scales (type 2). */
void rewriteCommandField()
{
    // The result replaces the text in the same settings field it was read from. Command types
    // other than 0 and 2 keep their text exactly as typed.
    DICTIONARY_SETTINGS_BATCH_COMMANDS& c = gSettings.dialog.batchProcess.commands;
    if (c.iCommandType == 0)
    {
        // The number is parsed before the field is overwritten. With a model of 3 decimals, "12.5"
        // becomes "12.50000", since two extra places are written. Text that doesn't start with a
        // number parses as 0.
        const double value = std::strtod(c.cCommandFileA, nullptr);
        std::snprintf(c.cCommandFileA, sizeof c.cCommandFileA, "%.*lf", decimalPlaces() + 2, value);
    }
    else if (c.iCommandType == 2)
    {
        const DICTIONARY_SETTINGS_DRAWINGSCALE& scale = gSettings.dialog.tools.drawingScale;
        toolsDrawingScale_formatMultiscales(c.cCommandFileA, scale.ActiveScale, scale.UseScale, true,
                                            gSettings.config.cDrawingScaleValuesP);
    }
}

/* A symbology source changed: pick an element, choose a feature, or (3) edit the record. */
void chooseSymbology(int source, QXLIB_SYMBOLOGYDIALOG* record)
{
    // Only sources 1 to 3 do something; with another value the record keeps its symbology.
    switch (source)
    {
    case 1:
        // The record's address is handed over with the callback, which fills it from the picked
        // element. Callers must pass a record that outlives this call; both records used here are
        // part of gSettings.
        toolsLocate_selectOneElm(batch_showPickedSymbology, record, PROMPT_PICK_ELEMENT);
        break;
    case 2:
        // The record is filled only after a successful selection, so a cancelled or failed one
        // keeps the previous symbology.
        if (toolsFeature_selectFeature(gSettings.featureForest, L"Select a Feature", true, false, true,
                                       FEATURELIST_MODE_Editor, nullptr, nullptr, nullptr, nullptr, true, true,
                                       true) == QX_SUCCESS)
            toolsFeature_getNextSelected(record, gSettings.featureForest);
        break;
    case 3:
        reportDialog_setSymbology(record);
        break;
    default:
        break;
    }
}

} // namespace batchhooks

// Callback for the element pick started in chooseSymbology; settings is the search or replacement
// record to fill. A null record or symbology gives QX_ERROR with nothing changed and no message.
int batch_showPickedSymbology(void* settings, QXLIB_ELEMENTSYMBOLOGY* symbology, UInt32 /*filePos*/,
                              DgnModelRefP /*model*/)
{
    using namespace batchhooks;
    QXLIB_SYMBOLOGYDIALOG* record = static_cast<QXLIB_SYMBOLOGYDIALOG*>(settings);
    if (!record || !symbology)
        return QX_ERROR;
    featureDefine_dialogFromSymbology(record, symbology);
    auto feature = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
    // The feature is built back from the record just filled, not from the element, so the
    // description shows what the record now holds.
    featureDefine_featureFromDialog(feature.get(), record);
    std::vector<wchar_t> description(FEATURETEXT_SHORT_MAX + 1, 0);
    featureText_getSymbologyDescription(description.data(), feature.get(), true, true);
    qxDialog_openMessageBoxV(BOX_WARNING, MSGBOX_ICON_INFORMATION,
                             L"All elements will be matched with this symbology:\n\n%ls", description.data());
    return QX_SUCCESS;
}

// Runs the action belonging to a changed item and then refreshes the dialog. An id without an
// action still gets the refresh and QX_SUCCESS; only a null dialog gives QX_ERROR.
int batchHooks_itemAction(MSDialog* db, Int32 itemId)
{
    using namespace batchhooks;
    if (!db)
        return QX_ERROR;
    DICTIONARY_SETTINGS_BATCH_COMMANDS& c = gSettings.dialog.batchProcess.commands;
    switch (itemId)
    {
    case BATCHHOOKS_ITEM_CommandText:
        if (shownPage(db) == REPORTDIALOG_PAGE_Batch)
            rewriteCommandField();
        break;
    case BATCHHOOKS_ITEM_SearchAction:
        // The text entered for the previous search action is dropped. The Commands page keeps its
        // text in this same field, so that is cleared as well. The symbology choice then runs
        // again with the current source.
        c.cCommandFileA[0] = 0;
        chooseSymbology(c.iSearchForMatch, &gSettings.dialog.tools.searchFeature);
        break;
    case BATCHHOOKS_ITEM_SearchSource:
        chooseSymbology(c.iSearchForMatch, &gSettings.dialog.tools.searchFeature);
        break;
    case BATCHHOOKS_ITEM_ReplaceSource:
        chooseSymbology(c.iReplaceWithMatch, &gSettings.dialog.tools.replaceFeature);
        break;
    default:
        break;
    }
    reportDialog_update();
    return QX_SUCCESS;
}

void batchHooks_generic(DialogItemMessage* message)
{
    using namespace batchhooks;
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_BUTTON:
        break;
    case DITEM_MESSAGE_STATECHANGED:
        // On the Batch page only a real change runs the action. On other pages choosing the same
        // value again runs it too, so selecting source 1 a second time starts a new element pick.
        if (message->u.stateChanged.reallyChanged || shownPage(message->db) != REPORTDIALOG_PAGE_Batch)
            batchHooks_itemAction(message->db, message->dialogItemP ? message->dialogItemP->id : 0);
        // The actions write straight into gSettings, so the items must be synchronized afterwards
        // to show the new values.
        mdlDialog_itemsSynch(message->db);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void batchHooks_tabPage(DialogItemMessage* message)
{
    using namespace batchhooks;
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_INIT:
    {
        /* the page last shown, by its id */
        DialogItem* tabs = message->dialogItemP;
        // Without a tab list the count is 0 and the loop is skipped. If no page has the stored id,
        // the selection is left as it is.
        const int   count = tabs ? mdlDialog_tabPageListGetPageCount(tabs->rawItemP) : 0;
        for (int i = 0; i < count; ++i)
            if (DialogItem* page = mdlDialog_tabPageListGetPageByIndex(tabs->rawItemP, i);
                page && page->id == gSettings.dialog.batchProcess.iLastTabPage)
            {
                MSValueDescr value{};
                value.formatType = FMT_LONG;
                value.value.lVal = i;
                mdlDialog_itemSetValue(nullptr, FMT_LONG, &value, nullptr, message->db, message->itemIndex);
            }
        break;
    }
    case DITEM_MESSAGE_STATECHANGED:
        if (message->u.stateChanged.reallyChanged)
        {
            const DICTIONARY_SETTINGS_REPORT& report = gSettings.dialog.report;
            if (report.iLastDialogWidth > 0 && report.iLastDialogHeight > 0)   /* no size kept yet: as it is */
                reportDialog_resize(message->db, report.iLastDialogWidth, report.iLastDialogHeight);
            reportDialog_update();
            // An id of 0 means no page was found; it isn't stored, so the last known page is kept
            // for the next opening.
            if (const Int32 page = shownPage(message->db))
                gSettings.dialog.batchProcess.iLastTabPage = page;
        }
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

// Picks the file dialog and the target field from the page shown and its current action or command
// type. The field is written only when the browse succeeds, so cancelling keeps the old text.
void cmd_quillmarsh_batch_browsefile(const MSWChar* /*unparsed*/)
{
    using namespace batchhooks;
    MSDialog* db = mdlDialog_find(REPORTDIALOG_ID, nullptr);
    if (!db)
        return;
    DICTIONARY_SETTINGS_BATCH_COMMANDS& c = gSettings.dialog.batchProcess.commands;
    MSWChar                             path[MAXFILELENGTH] = L"";
    const Int32                         page = shownPage(db);
    if (page == REPORTDIALOG_PAGE_Replace)
    {
        // Action 3 fills the command field and action 6 the input field; every other search action
        // browses for the export file.
        if (c.iSearchForAction == 3)
        {
            if (dialog_browseForTextOrCSVFile(path, L"Select Command File", -28033, 0) == QX_SUCCESS)
                toField(c.cCommandFileA, path);
        }
        else if (c.iSearchForAction == 6)
        {
            if (dialog_browseForTextOrCSVFile(path, L"Select Import File", -28032, 0) == QX_SUCCESS)
                toField(c.cInputFileA, path);
        }
        else if (dialog_browseForTextOrCSVFile(path, L"Select Export File", -28032, 0) == QX_SUCCESS)
            toField(c.cOutputFileA, path);
    }
    else if (page == REPORTDIALOG_PAGE_Batch && c.iCommandType == 4)
    {
        const bool   native = gSettings.login.Type == STORAGE_MODE_DICTIONARY;
        // With dictionary storage the discipline stands in as the store name; otherwise the
        // database name is used. The discipline is also passed separately in both cases.
        std::wstring store = fromField(native ? gSettings.login.Discipline : gSettings.login.cDatabaseNameA);
        std::wstring discipline = fromField(gSettings.login.Discipline);
        MSWChar*     tables = nullptr;
        if (dialog_browseForFeatureTables(&tables, store.c_str(), gSettings.login.Type, discipline.c_str(), nullptr) ==
                QX_SUCCESS &&
            tables)
        {
            /* cut at a ',' to fit the field */
            std::wstring chosen = tables;
            if (chosen.size() > COMMAND_TABLES_MAX)
            {
                // The search starts at index 255 and runs backwards, so the result never exceeds
                // 255 characters and ends on a whole name where possible. A 300-character list
                // with its last comma in that range at 240 is cut to 240 characters; without a
                // comma it is cut at 255.
                const size_t comma = chosen.rfind(L',', COMMAND_TABLES_MAX);
                chosen.resize(comma == std::wstring::npos ? COMMAND_TABLES_MAX : comma);
            }
            toField(c.cCommandFileA, chosen.c_str());
        }
        // Freed outside the success branch, so a list returned with a failure status is released
        // too. The text was copied into chosen before this point.
        qxStringDynamic_freeW(&tables);
    }
    else if (page == REPORTDIALOG_PAGE_Batch && c.iCommandType == 7)
    {
        if (dialog_browseForAnyFile(path, L"Select Command File", L"*.txt, Batch Process Command Files [*.txt]",
                                    L"*.txt", -251, 0) == QX_SUCCESS)
            toField(c.cCommandFileA, path);
    }
    mdlDialog_itemsSynch(db);
    reportDialog_update();
}
