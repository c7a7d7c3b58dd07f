// The per-model work of the Batch Process pages on drawings built in the test: the
// Commands page's actions and what they send to the host, Search/Replace over every match
// of a model, the bilingual export and its import back into the drawings, and the
// spreadsheet opened from its template.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <initializer_list>
#include <string>
#include <vector>
#include "batchBilingual.h"
#include "batchCommand.h"
#include "batchProcess.h"
#include "batchReportTables.h"
#include "common/faultSweep.h"
#include "common/forestFixture.h"
#include "common/hazardTexts.h"
#include "common/tempFolder.h"
#include "dgnData.h"
#include "draftText.h"
#include "host/testing.h"
#include "host/testingDgn.h"
#include "mainSettings.h"
#include "mdlBasic.h"
#include "mdlCallbacks.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlFile.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlParams.h"
#include "mdlStringList.h"
#include "mdlSystem.h"
#include "mdlText.h"
#include "mdlVBA.h"
#include "outputFile.h"
#include "qxDgnFile.h"
#include "qxList.h"
#include "qxTextFile.h"
#include "reportDialog.h"
#include "reports/reportFixture.h"
#include "scan.h"
#include "substDialog.h"
#include "toolsDrawingScale.h"
#include "users.h"

namespace {

namespace fs = std::filesystem;
using hostTesting::toUtf8;

// Gives a path in the character type of the build, which TChar functions such as qxTextFile_open
// take: wide when QX_WIDE_TEXT is set, otherwise narrow through path.string(). Calls that always
// take wide text use wstring() or the fixture's path() instead.
std::basic_string<TChar> tpath(const fs::path& path)
{
#if QX_WIDE_TEXT
    return path.wstring();
#else
    return path.string();
#endif
}

/* The settings the batch pages read, saved and restored around each test. */
struct SavedSettings
{
    // These copies are made by the member initializers, so they hold the values from before the
    // constructor body and before the fixture's SetUp change anything. A setting that a new test
    // changes has to be added both here and in the destructor, or it carries over into the next
    // test.
    DICTIONARY_SETTINGS_BATCHPROCESS     batch = gSettings.dialog.batchProcess;
    QXLIB_SYMBOLOGYDIALOG                search = gSettings.dialog.tools.searchFeature;
    QXLIB_SYMBOLOGYDIALOG                replace = gSettings.dialog.tools.replaceFeature;
    DICTIONARY_SETTINGS_DRAWINGSCALE     drawing = gSettings.dialog.tools.drawingScale;
    DICTIONARY_SETTINGS_TOOLS_DRAFTTEXTSETTINGS text = gSettings.dialog.tools.draftTextSettings;
    // Only the pointer is kept, not the features behind it. In the fixture the test's own forest
    // is declared after this object and so destroyed first; the destructor then puts the previous
    // pointer back, and the setting does not go on pointing at a destroyed forest.
    QXLIB_SYMBOLOGYFEATURE*              forest = gSettings.featureForest;
    DICTIONARY_SETTINGS_SCANTYPE         scanType = gSettings.dialog.conform.scanType;
    Int32 supported[QX_SUPPORTED_ELEMENT_TYPES];
    // The copies below take their byte count from these arrays, not from the settings. Each array
    // must therefore be no larger than its setting, or the copy reads past the field, and no
    // smaller, or the tail of the field is neither saved nor restored.
    char language1[64], language2[64], keyin1[256], keyin2[256], initial[512];

    SavedSettings()
    {
        std::memcpy(language1, gSettings.config.cBilingualTextLanguage1A, sizeof language1);
        std::memcpy(language2, gSettings.config.cBilingualTextLanguage2A, sizeof language2);
        std::memcpy(keyin1, gSettings.config.cBilingualTextKeyin1A, sizeof keyin1);
        std::memcpy(keyin2, gSettings.config.cBilingualTextKeyin2A, sizeof keyin2);
        std::memcpy(initial, gSettings.config.cBilingualTextInitialKeyinA, sizeof initial);
        std::memcpy(supported, gSettings.supportedElementTypes, sizeof supported);
        // Runs after the list was saved one line above. Every test starts from the default element
        // types, so what a scan visits does not depend on the settings that were loaded before;
        // reversing the two lines would save the defaults and lose the earlier list.
        std::memcpy(gSettings.supportedElementTypes, gDefaultSupportedElementTypes, sizeof supported);
    }
    // Restoring in the destructor covers a test that ends early as well: a failed ASSERT returns
    // from the test body, but the fixture object is still destroyed and the settings come back.
    ~SavedSettings()
    {
        gSettings.dialog.batchProcess = batch;
        gSettings.dialog.tools.searchFeature = search;
        gSettings.dialog.tools.replaceFeature = replace;
        gSettings.dialog.tools.drawingScale = drawing;
        gSettings.dialog.tools.draftTextSettings = text;
        gSettings.featureForest = forest;
        gSettings.dialog.conform.scanType = scanType;
        std::memcpy(gSettings.config.cBilingualTextLanguage1A, language1, sizeof language1);
        std::memcpy(gSettings.config.cBilingualTextLanguage2A, language2, sizeof language2);
        std::memcpy(gSettings.config.cBilingualTextKeyin1A, keyin1, sizeof keyin1);
        std::memcpy(gSettings.config.cBilingualTextKeyin2A, keyin2, sizeof keyin2);
        std::memcpy(gSettings.config.cBilingualTextInitialKeyinA, initial, sizeof initial);
        std::memcpy(gSettings.supportedElementTypes, supported, sizeof supported);
    }
};

/* Design files of the test folder, texts placed through the host, and what they hold. */
class BatchCommand : public ::testing::Test
{
protected:
    // The order of these members matters. dir is taken from temp, and the report folder and the
    // message log are built from dir, so temp has to come first. Destruction runs the other way
    // round, which leaves the folder in place until everything that uses it is gone.
    qmtest::TempFolder                       temp;
    fs::path                                 dir = temp.path();
    reporttest::ReportSettings               report{dir / "reports"};
    // Held by pointer because the log is opened in SetUp and has to be closed in TearDown, before
    // the members are destroyed and the temporary folder goes. Tests read the logged text through
    // messages->text().
    std::unique_ptr<reporttest::MessageLog>  messages;
    SavedSettings                            saved;
    foresttest::Forest                       forest;

    // Brings the host and the settings to a known state: no recorded key-ins, events or message
    // boxes, empty batch settings, English and French as the two languages, and a search record
    // that matches texts. Derived fixtures must call this first and set their own values
    // afterwards, because the batch settings are reset here as a whole.
    void SetUp() override
    {
        messages = std::make_unique<reporttest::MessageLog>(dir / "messages.log");
        hostTesting::clearKeyins();
        hostTesting::clearEvents();
        hostTesting::clearMessageBoxes();
        gSettings.dialog.batchProcess = DICTIONARY_SETTINGS_BATCHPROCESS{};
        gSettings.config.cBilingualTextKeyin1A[0] = gSettings.config.cBilingualTextKeyin2A[0] = 0;
        gSettings.config.cBilingualTextInitialKeyinA[0] = 0;
        std::strcpy(gSettings.config.cBilingualTextLanguage1A, "English");
        std::strcpy(gSettings.config.cBilingualTextLanguage2A, "French");
        gSettings.dialog.tools.drawingScale.UseScale = false;
        gSettings.featureForest = forest.table("ROADS");
        matchAllTexts();
        gSettings.dialog.tools.replaceFeature = QXLIB_SYMBOLOGYDIALOG{};
        // The substitution rows live in a list model owned by the dialog code, not by the fixture,
        // so rows added by one test would still be there in the next. Emptying it makes each test
        // begin without substitutions.
        if (ListModel* list = substDialog_getListModel(true))
            mdlListModel_empty(list, true);
    }

    // The drawing is closed first, while its folder and the message log still exist, so messages
    // from closing still have somewhere to go. The log is released next, and the temporary folder
    // goes later with the members.
    void TearDown() override
    {
        mdlSystem_closeDesignFile();
        messages.reset();
    }

    // Makes a wide full path inside the test folder. The name may hold a subfolder, such as
    // drawings/a.dgn, but that folder must have been created before a file is made in it.
    std::wstring path(const char* name) const { return (dir / name).wstring(); }

    /* a new design file, made the active one */
    void newFile(const char* name)
    {
        // The file is created, saved and its handle freed before it is opened as the active
        // design. Tests that loop over cases call this again with the same name and count on
        // getting an empty drawing each time. A failed ASSERT leaves only this helper, not the
        // test that called it.
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, path(name).c_str(), true));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
        open(name);
    }

    // Opens the drawing without naming a model. Since it replaces the active drawing, changes made
    // to the one before must have been saved if a later step is to find them in its file.
    void open(const char* name)
    {
        ASSERT_EQ(QX_SUCCESS, qxDgnFile_openDesignAndModel(path(name).c_str(), nullptr));
    }

    // Adds a plain text to the active model, outside the bilingual code. The result is the new
    // element's file position, or 0 when the text could not be built, which is why callers compare
    // it with 0.
    static UInt32 addText(const wchar_t* text, DPoint3d at)
    {
        MSElement     el;
        TextSizeParam size{2, 3, 0, {}};
        TextParamWide params{};
        if (mdlText_create(&el, nullptr, text, &at, nullptr, &size, &params, nullptr, nullptr) != SUCCESS)
            return 0;
        return mdlElement_add(&el);
    }

    /* places a bilingual text; its graphic group. Language 2 is told apart by its slant. */
    static UInt32 placeBilingual(const char* first, const char* second, DPoint3d at)
    {
        // The record starts zeroed, so both blocks have slant 0 until the second one gets 15. The
        // slant check is switched on in both, because that difference is what separates the
        // languages; it matches the key-ins slant 0 and slant 15 that BatchBilingual sets up.
        DRAFT_BILINGUAL_TEXT record{};
        for (QXLIB_SYMBOLOGYDIALOG* block : {&record.featureSettings1, &record.featureSettings2})
        {
            block->iType = QXFEATURE_TYPE_Text;
            block->checks.iTextSlant = 1;
        }
        record.featureSettings2.required.dSlant = 15;
        // Both copies are unbounded, so a caller must pass texts that fit the record's fields. The
        // test that needs longer texts therefore places short ones and lengthens the element in
        // the drawing afterwards.
        std::strcpy(record.String1, first);
        std::strcpy(record.String2, second);
        record.pointsSA1 = at;
        record.NumPoints = 1;
        EXPECT_EQ(0, draftText_placeBilingualText(&record, 0, false));
        // The group is read back from the active parameters straight after the placement. It has
        // to be taken before another placement changes the active group, and callers use it to
        // find the texts again or to write a record for the import.
        return mdlParams_getActiveGraphicGroup();
    }

    /* every text of the active model, in file order, with its graphic group */
    static std::vector<std::pair<std::wstring, UInt32>> texts()
    {
        // The walk tries every file position from the first element to the end of the file. A
        // position that cannot be read as an element is skipped, so the result keeps file order
        // and leaves out deleted elements. The test on pos also ends the loop at once if the first
        // position is 0.
        std::vector<std::pair<std::wstring, UInt32>> out;
        DgnModelRefP model = mdlModelRef_getActive();
        const UInt32 end = mdlElement_getFilePos(FILEPOS_EOF, nullptr);
        for (UInt32 pos = mdlElement_getFilePos(FILEPOS_FIRST_ELE, nullptr); pos && pos < end; ++pos)
        {
            MSElement el;
            if (mdlElement_read(&el, model, pos) != SUCCESS)
                continue;   /* deleted */
            if ((el.ehdr.type != TEXT_ELM && el.ehdr.type != TEXT_NODE_ELM) || (el.ehdr.flags & ELMHDR_COMPLEX))
                continue;   /* the lines of a node are read with it */
            // The text is read through a descriptor because a text node holds its lines as
            // separate component elements. Reading the whole descriptor joins them into one string
            // with line breaks, for example Sud and Sud-Est as one entry. The descriptor belongs
            // to this loop and is freed here.
            MSElementDescr* dscr = nullptr;
            std::wstring    text;
            if (mdlElmdscr_read(&dscr, pos, model, 0, nullptr) && dscr)
            {
                // Room for 1023 characters and the terminator, so a test that compares whole
                // strings through this helper has to keep its texts within that length.
                MSWChar buffer[1024] = L"";
                mdlText_extractStringsFromDscr(buffer, 1024, dscr);
                text = buffer;
                mdlElmdscr_freeAll(&dscr);
            }
            // Stays 0 when the element has no graphic group. PlainTextsBecomeBilingualTextsOnce
            // relies on this: a plain text that was left behind would show up under group 0.
            UInt32 group = 0;
            mdlElement_getProperties(nullptr, &group, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &el);
            out.push_back({text, group});
        }
        return out;
    }

    /* the position of the active model's first text that is still there */
    static UInt32 firstTextPos()
    {
        // Unlike texts(), this does not leave out component elements. The first hit in file order
        // is still the start of a text, because the header of a node stands before its lines. The
        // result is 0 when the model holds no text.
        const UInt32 end = mdlElement_getFilePos(FILEPOS_EOF, nullptr);
        for (UInt32 pos = 1; pos < end; ++pos)
        {
            MSElement el;
            if (mdlElement_read(&el, mdlModelRef_getActive(), pos) == SUCCESS &&
                (el.ehdr.type == TEXT_ELM || el.ehdr.type == TEXT_NODE_ELM))
                return pos;
        }
        return 0;
    }

    // Gives the strings alone, in file order. A rewritten text may have moved to the end of the
    // file, so tests that change texts sort the result before comparing, unless the order itself
    // is what they check.
    static std::vector<std::wstring> textStrings()
    {
        std::vector<std::wstring> out;
        for (const auto& t : texts())
            out.push_back(t.first);
        return out;
    }

    /* the search record matches every text */
    static void matchAllTexts()
    {
        QXLIB_SYMBOLOGYDIALOG& search = gSettings.dialog.tools.searchFeature;
        // The record is cleared before the two element types are switched on, so no criterion from
        // an earlier test narrows the match. The flags are indexed by the element type number
        // itself.
        search = QXLIB_SYMBOLOGYDIALOG{};
        search.iType = QXFEATURE_TYPE_Text;
        search.checks.iElmTypes[TEXT_ELM] = 1;
        search.checks.iElmTypes[TEXT_NODE_ELM] = 1;
    }

    // Fills the first three cells only: the switch, the search text and the replacement. The cells
    // for the row's own wildcard level and case are left unset, so tests using this helper choose
    // wildcards with the page setting commands.substitutions.iWildcards. Rows are appended, and
    // their order counts when several match the same text.
    static void addSubstitution(const wchar_t* search, const wchar_t* replace)
    {
        ListModel* list = substDialog_getListModel(true);
        ListRow*   row = mdlListRow_create(list);
        mdlListCell_setDisplayText(mdlListRow_getCellAtIndex(row, 0), L"1");
        mdlListCell_setDisplayText(mdlListRow_getCellAtIndex(row, 1), search);
        mdlListCell_setDisplayText(mdlListRow_getCellAtIndex(row, 2), replace);
        mdlListModel_addRow(list, row);
    }

    // Copies the key-in strings in the order they were recorded. The literal flag is not part of
    // the result; tests that care about it read hostTesting::keyins() directly.
    std::vector<std::wstring> sentKeyins() const
    {
        std::vector<std::wstring> out;
        for (const auto& k : hostTesting::keyins())
            out.push_back(k.keyin);
        return out;
    }

    /* The Search/Replace work on the active model as a batch row runs it. */
    ScanStatisticsS searchActiveModel(QXTextFile* output = nullptr, const wchar_t* design = nullptr)
    {
        // The statistics start at zero on each call and are returned by value, so the counts a
        // test checks belong to this one pass and do not add up over its cases.
        ScanStatisticsS stats{};
        UInt32          errors = 0, passed = 0;
        bool            abort = false;
        int             fileErrors = 0;
        // The design file is only a text handed to the pass, while the elements come from the
        // active model. A caller can therefore give another name, even one of no existing file, to
        // see how the reports and the export deal with it.
        const std::wstring designFile = design ? design : path("a.dgn");
        EXPECT_EQ(0, commandFunc_searchReplaceModel(mdlModelRef_getActive(), TEXT("7"), TEXT("Roads"), &fileErrors,
                                                    &errors, &passed, &abort, designFile.c_str(), L"", output,
                                                    &stats));
        EXPECT_FALSE(abort);
        return stats;
    }

    /* rows held by the report document of a kind */
    static int reportRows(int kind)
    {
        // The result is 0 both when the report document does not exist and when it exists without
        // rows, so a test expecting 0 cannot tell the two apart. The three pointers refer to nodes
        // kept by the report code and are not freed here.
        CXmlDom**  dom = nullptr;
        CXmlNode** root = nullptr;
        CXmlNode** allRows = nullptr;
        if (reportXml_getDomRefAndRootNode(kind, &dom, &root, &allRows) != 0 || !allRows || !*allRows)
            return 0;
        XmlNodeListRef children = nullptr;
        mdlXMLDomNode_getChildNodes(&children, *allRows);
        int        n = 0;
        XmlNodeRef node = nullptr;
        // Each node handed out by the iteration is freed inside the loop, and the child list once
        // after it. Only the number of children is needed, so the rows are counted without looking
        // at what they hold.
        while (mdlXMLDomNodeList_getNextNode(&node, children) == 0)
        {
            ++n;
            mdlXMLDomNode_free(node);
        }
        mdlXMLDomNodeList_free(children);
        return n;
    }

    // Prepares the report documents that the search and export passes add rows to, and so has to
    // run before them. Tests that count rows over several cases destroy the documents first, so
    // that each case counts from zero.
    void createSearchTables()
    {
        wchar_t date[BATCH_ACTION_DATE_SIZE] = L"";
        ASSERT_EQ(0, batch_createReportTables(L"7", date, false, false, false, false, true, true, true, true));
    }
};

/* ---- Commands ---- */

TEST_F(BatchCommand, TheProgressTitleIsShownWholeHoweverLong)
{
    // These three values are not covered by SavedSettings, so the test keeps them itself and puts
    // them back in its last lines. The checks in between are EXPECT and not ASSERT, because an
    // early return would skip that restoring.
    const bool  graphics = gSettings.graphicsMode;
    const Int32 nonGraphical = gSettings.iNonGraphical;
    const auto  prompt = gSettings.config.bReportPromptMaxLog;
    gSettings.graphicsMode = true;
    gSettings.iNonGraphical = 0;
    gSettings.config.bReportPromptMaxLog = false;
    // An empty list is enough: the entry count in the title is then 0, a single digit, which makes
    // the length of the finished title easy to control.
    QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(int), 0, 0, 0);
    // the title's text ends with the entry count (0)
    for (const size_t chars : {159u, 160u, 161u, 600u})
    {
        hostTesting::clearEvents();
        // The format holds chars - 1 letters and a %d. For 160 that is 159 letters, and the count
        // 0 brings the shown title to exactly 160 characters. The lengths 159, 160 and 161 lie
        // around one possible buffer limit, and 600 goes far beyond it.
        const std::basic_string<TChar> format = std::basic_string<TChar>(chars - 1, TEXT('t')) + TEXT("%d");
        EXPECT_EQ(0, commandFunc_logFeatureList(list, TEXT("7"), TEXT("Roads"), path("a.dgn").c_str(),
                                                REPORT_TABLE_MatchList, mdlModelRef_getActive(), format.c_str()));
        const std::wstring expected = std::wstring(chars - 1, L't') + L"0";
        // the bar's title goes to the status field
        std::vector<std::wstring> shown;
        // Only the status events are gathered, and the comparison with a one-entry vector checks
        // two things together: the title was shown exactly once, and no character of it was cut.
        for (const auto& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::Status)
                shown.push_back(e.text);
        EXPECT_EQ(std::vector<std::wstring>{expected}, shown) << chars;
    }
    qxList_freeNode(list);
    gSettings.graphicsMode = graphics;
    gSettings.iNonGraphical = nonGraphical;
    gSettings.config.bReportPromptMaxLog = prompt;
}

// Command type 6 splits the command text at semicolons. The pieces are trimmed and empty ones
// dropped, so co=3;;  ; wt=2 sends just co=3 and wt=2. Quotes protect a semicolon and are removed
// before sending, and a text without any semicolon is sent unchanged.
TEST_F(BatchCommand, KeyinsAreSentOneByOneOrUnchanged)
{
    newFile("a.dgn");
    struct Case
    {
        const char*               text;
        std::vector<std::wstring> sent;
    };
    const Case cases[] = {
        {"co=3; place line", {L"co=3", L"place line"}},
        {"co=3 ", {L"co=3 "}},   // no ';': sent as it is, blank included
        {"co=3;;  ; wt=2", {L"co=3", L"wt=2"}},
        {"\"a;b\"; co=1", {L"a;b", L"co=1"}},
    };
    gSettings.dialog.batchProcess.commands.iCommandType = 6;
    for (const Case& c : cases)
    {
        hostTesting::clearKeyins();
        std::strcpy(gSettings.dialog.batchProcess.commands.cCommandFileA, c.text);
        EXPECT_EQ(0, commandFunc_processModelAction(mdlModelRef_getActive()));
        EXPECT_EQ(c.sent, sentKeyins()) << c.text;
        // Key-ins of this command type are sent with the literal flag off, in contrast to the
        // key-in file and the macro further down, which are sent with it on.
        for (const auto& k : hostTesting::keyins())
            EXPECT_EQ(0, k.literal);
    }
}

TEST_F(BatchCommand, ScaleActionsStoreAndDeleteTheirRecords)
{
    newFile("a.dgn");
    struct Case
    {
        // The types work in pairs on two independent records: 0 stores the drawing scale and 1
        // deletes it, 2 stores the multiple scales and 3 deletes them. The third case shows the
        // independence: the scale is gone while the multiple scales stay.
        int         type;
        const char* text;
        bool        scaleStored;
        double      scale;
        bool        multiStored;
    };
    // in order, on the same file: each step sees what the steps before left
    const Case cases[] = {
        {0, "2.5", true, 2.5, false},
        {2, "10,20", true, 2.5, true},
        {1, "", false, 0, true},
        {3, "", false, 0, false},
    };
    for (const Case& c : cases)
    {
        gSettings.dialog.batchProcess.commands.iCommandType = c.type;
        std::strcpy(gSettings.dialog.batchProcess.commands.cCommandFileA, c.text);
        EXPECT_EQ(0, commandFunc_processModelAction(mdlModelRef_getActive()));
        // Whether the record exists is judged by the status of the read, not by the value, since
        // scale stays 0 when nothing is found. The value is compared only when a record is
        // expected.
        double scale = 0;
        EXPECT_EQ(c.scaleStored, dgnData_readDrawingScaleFromDGN(&scale, mdlModelRef_getActive()) == QX_SUCCESS)
            << c.type;
        if (c.scaleStored)
        {
            EXPECT_DOUBLE_EQ(c.scale, scale);
        }
        WChar multi[DGNDATA_MULTISCALE_MAX + 1] = L"";
        EXPECT_EQ(c.multiStored, dgnData_readMultiScaleFromDGN(multi, mdlModelRef_getActive()) == QX_SUCCESS)
            << c.type;
    }
}

TEST_F(BatchCommand, AReferenceRowIsLeftAloneUnlessReferencesAreProcessed)
{
    newFile("a.dgn");
    createSearchTables();
    gSettings.dialog.batchProcess.commands.iCommandType = 6;
    std::strcpy(gSettings.dialog.batchProcess.commands.cCommandFileA, "co=3");
    // The row's file is compared with the master file. ref.dgn against a.dgn is a reference, so it
    // gets the key-in only with reference processing on. A.DGN differs from a.dgn in letter case
    // alone, counts as the master and gets the key-in even with processing off.
    struct Case
    {
        const wchar_t* file;
        int            processReferences;
        size_t         sent;
    };
    const Case cases[] = {{L"ref.dgn", 0, 0}, {L"ref.dgn", 1, 1}, {L"A.DGN", 0, 1}};
    for (const Case& c : cases)
    {
        hostTesting::clearKeyins();
        gSettings.dialog.batchProcess.commands.iProcessReferenceFiles = c.processReferences;
        // The context is made anew for each case, so nothing the function writes into it reaches
        // the next one. Only the names and the flag that lets the commands run are filled in.
        auto context = std::make_unique<BATCH_PROCESS_Args>();
        std::wcscpy(context->cFileName, c.file);
        std::wcscpy(context->cMasterFileName, L"a.dgn");
        std::wcscpy(context->cDesignFile, path("a.dgn").c_str());
        context->bCommandsRun = true;
        EXPECT_EQ(0, commandFunc_callProcessFunctionV(commandFunc_processModelsFunc, mdlModelRef_getActive(),
                                                      context.get()));
        EXPECT_EQ(c.sent, hostTesting::keyins().size()) << toUtf8(c.file) << c.processReferences;
    }
    // Without a context the function has no row to work on; it is expected to return 0 rather than
    // fail.
    EXPECT_EQ(0, commandFunc_callProcessFunctionV(commandFunc_processModelsFunc, mdlModelRef_getActive(),
                                                  static_cast<BATCH_PROCESS_Args*>(nullptr)));
}

TEST_F(BatchCommand, AKeyinFileIsStoredAndSentWithOnePairOfQuotesAndRunsItsLines)
{
    newFile("a.dgn");
    // The file holds an empty line and a line with blanks around its key-in. The host events
    // checked at the end are co=3 and wt=2, so the empty line is skipped and the outer blanks are
    // removed when the file is run.
    reporttest::writeFile(dir / "k.txt", "co=3\n\n  wt=2  \n");
    const std::string named = toUtf8(path("k.txt"));
    struct Case
    {
        std::string text;
        bool        sent;
    };
    // The path may come without quotes, with one pair or with two; each of these ends as one
    // quoted path, both in the stored setting and in the key-in. A quote left inside the name
    // after that makes the text unusable, and nothing is sent.
    const Case cases[] = {
        {"\"" + named + "\"", true},
        {named, true},
        {"\"\"" + named + "\"\"", true},
        {"\"" + named + "\"x\"", false},   // a quote inside cannot be quoted
    };
    gSettings.dialog.batchProcess.commands.iCommandType = 7;
    for (const Case& c : cases)
    {
        hostTesting::clearKeyins();
        hostTesting::clearEvents();
        std::strcpy(gSettings.dialog.batchProcess.commands.cCommandFileA, c.text.c_str());
        EXPECT_EQ(0, commandFunc_processModelAction(mdlModelRef_getActive()));
        // The key-in that runs the file is only queued by the action. The queue has to be worked
        // off here before the host events can show the lines of the file.
        hostTesting::runQueue();
        if (!c.sent)
        {
            EXPECT_TRUE(sentKeyins().empty()) << c.text;
            continue;
        }
        // The action writes the quoted form back into the settings, so the text stored for the
        // next run differs from what was entered when that had no quotes or too many.
        EXPECT_EQ("\"" + named + "\"", std::string(gSettings.dialog.batchProcess.commands.cCommandFileA));
        ASSERT_EQ(1u, hostTesting::keyins().size()) << c.text;
        // The file is sent as one key-in made of an at sign and the quoted path. The literal flag
        // matters, because the path is to be taken as it stands and not split or rewritten as
        // ordinary key-in text.
        EXPECT_EQ(L"@\"" + path("k.txt") + L"\"", hostTesting::keyins()[0].keyin);
        EXPECT_EQ(1, hostTesting::keyins()[0].literal);
        // the stand-in ran the file's two key-ins after it, in order
        std::vector<std::wstring> host;
        for (const auto& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::KeyinHost)
                host.push_back(e.text);
        EXPECT_EQ((std::vector<std::wstring>{L"@\"" + path("k.txt") + L"\"", L"co=3", L"wt=2"}), host) << c.text;
    }
}

// Command type 8 puts vba run before the stored text and sends the whole as one literal key-in.
// The project in brackets, the module, the macro and the argument after the blank stay untouched.
TEST_F(BatchCommand, AMacroIsSentLiterallyToTheHost)
{
    newFile("a.dgn");
    gSettings.dialog.batchProcess.commands.iCommandType = 8;
    std::strcpy(gSettings.dialog.batchProcess.commands.cCommandFileA, "[P]M.X a");
    EXPECT_EQ(0, commandFunc_processModelAction(mdlModelRef_getActive()));
    ASSERT_EQ(1u, hostTesting::keyins().size());
    EXPECT_EQ(L"vba run [P]M.X a", hostTesting::keyins()[0].keyin);
    EXPECT_EQ(1, hostTesting::keyins()[0].literal);
    // there is no VBA here: the host keeps it as a key-in it does not run
    bool recorded = false;
    for (const auto& e : hostTesting::events())
        recorded = recorded || (e.kind == hostTesting::HostEvent::KeyinHost && e.text == L"vba run [P]M.X a");
    EXPECT_TRUE(recorded);
}

TEST(BatchMacroSpecification, TheHostSplitsOrRefusesASpecification)
{
    struct Case
    {
        const wchar_t* text;
        StatusInt      status;
        // The expected parts default to null so that the refused rows need to give only a text and
        // a status. The loop leaves such rows before comparing, because the output buffers are not
        // initialized and hold nothing to rely on after a refusal.
        const wchar_t* project = nullptr;
        const wchar_t* module = nullptr;
        const wchar_t* macro = nullptr;
        const wchar_t* arguments = nullptr;
    };
    // A full specification is a project in brackets, module, dot, macro and arguments. Parts that
    // are left out come back as empty strings, as for MyMacro, and the blanks before the arguments
    // are dropped, so two blanks before 1 2 leave 1 2. Unclosed or empty brackets, a trailing dot,
    // a leading digit and a semicolon are refused.
    const Case cases[] = {
        {L"[P]M.X a", SUCCESS, L"P", L"M", L"X", L"a"},
        {L"MyMacro", SUCCESS, L"", L"", L"MyMacro", L""},
        {L"[MyProject]MyModule.MyMacro  1 2", SUCCESS, L"MyProject", L"MyModule", L"MyMacro", L"1 2"},
        {L"[P", MDLERR_BADARG},
        {L"[]M", MDLERR_BADARG},
        {L"M.", MDLERR_BADARG},
        {L"1abc", MDLERR_BADARG},
        {L"", MDLERR_BADARG},
        {L"M.X;rm", MDLERR_BADARG},
    };
    for (const Case& c : cases)
    {
        MSWChar project[256], module[256], macro[256], arguments[256];
        EXPECT_EQ(c.status, mdlVBA_parseMacroSpecification(c.text, project, module, macro, arguments))
            << toUtf8(c.text);
        if (c.status != SUCCESS)
            continue;
        EXPECT_STREQ(c.project, project);
        EXPECT_STREQ(c.module, module);
        EXPECT_STREQ(c.macro, macro);
        EXPECT_STREQ(c.arguments, arguments);
    }
    EXPECT_EQ(MDLERR_BADARG, mdlVBA_parseMacroSpecification(nullptr, nullptr, nullptr, nullptr, nullptr));
}

#if defined(QM_HOST_V8I)
// A bare name is accepted without looking for a file, while a path must end in .bas, in any letter
// case, and exist. The text file path is refused as a bad argument although that file does not
// exist either, so its status differs from that of none.bas.
TEST(BatchBasicMacro, TheHostKnowsANameOrAnExistingBasFile)
{
    qmtest::TempFolder temp;
    reporttest::writeFile(temp.path() / "m.BAS", "Sub main\nEnd Sub\n");
    struct Case
    {
        std::wstring name;
        StatusInt    status;
    };
    const Case cases[] = {
        {L"MyMacro", SUCCESS},
        {(temp.path() / "m.BAS").wstring(), SUCCESS},
        {(temp.path() / "none.bas").wstring(), MDLERR_NOSUCHFILE},
        {(temp.path() / "m.txt").wstring(), MDLERR_BADARG},
        {L"", MDLERR_BADARG},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.status, mdlBasic_getMacroInfo(c.name.c_str(), nullptr)) << toUtf8(c.name);
}
#endif

TEST(BatchQuoteString, QuotesOnlyWhatFitsAndHoldsNoQuote)
{
    struct Case
    {
        const wchar_t* text;
        size_t         capacity;
        int            status;
        const wchar_t* out;
    };
    // The capacity counts the terminator. k.txt has 5 characters, and with two quotes and the
    // terminator it needs 8: a capacity of 8 succeeds and 7 fails. The empty text needs 3. On
    // failure the buffer keeps its text unchanged, so a caller can still report it.
    const Case cases[] = {
        {L"k.txt", 16, QX_SUCCESS, L"\"k.txt\""},
        {L"k.txt", 8, QX_SUCCESS, L"\"k.txt\""},
        {L"k.txt", 7, QX_ERROR, L"k.txt"},
        {L"a\"b", 16, QX_ERROR, L"a\"b"},
        {L"", 3, QX_SUCCESS, L"\"\""},
    };
    for (const Case& c : cases)
    {
        // The buffer is one character larger than the capacity passed to the function, and zero
        // filled, so the input copied on the next line fits in every case.
        std::vector<WChar> buffer(c.capacity + 1, 0);
        std::wcscpy(buffer.data(), c.text);
        EXPECT_EQ(c.status, commandFunc_quoteString(buffer.data(), c.capacity)) << toUtf8(c.text);
        EXPECT_STREQ(c.out, buffer.data());
    }
}

/* A Commands run over three files: the scale is stored in each, and the file active
   before is active after. */
TEST_F(BatchCommand, ADrawingScaleRunStoresTheScaleInEveryFile)
{
    // Each drawing is saved while it is active, because creating the next one replaces it.
    // start.dgn is made last and so is the drawing that is active when the batch begins and should
    // be active again when it ends.
    for (const char* name : {"a.dgn", "b.dgn", "c.dgn"})
    {
        newFile(name);
        mdlSystem_saveDesignFile();
    }
    newFile("start.dgn");
    // A batch list uses two members for each file: the path, then the model selection, here <ALL>.
    // Inserting two members at -1 appends them, and at receives the index of the first. Info field
    // 4 of the path's member is set to -1; the same layout is built in the other batch tests.
    StringListP list = mdlStringList_create(0, 8);
    for (const char* name : {"a.dgn", "b.dgn", "c.dgn"})
    {
        long at = 0;
        ASSERT_EQ(SUCCESS, mdlStringList_insertMember(&at, list, -1, 2));
        mdlStringList_setMember(list, at, path(name).c_str(), nullptr);
        mdlStringList_setMember(list, at + 1, L"<ALL>", nullptr);
        mdlStringList_setInfoFieldInt64(list, at, 4, -1);
    }
    gSettings.dialog.batchProcess.commands.iCommandType = 0;
    std::strcpy(gSettings.dialog.batchProcess.commands.cCommandFileA, "50");
    int             errors = 0, passed = 0, conformed = 0, failed = 0, third = 0;
    ScanStatisticsS stats{};
    wchar_t         date[BATCH_ACTION_DATE_SIZE] = L"";
    // The report tables have to exist before the batch runs. Of the eight switches only the last
    // is on here, unlike in createSearchTables, because this run performs a command and no search.
    ASSERT_EQ(0, batch_createReportTables(L"7", date, false, false, false, false, false, false, false, true));
    EXPECT_EQ(0, batch_process(L"7", L"Roads", list, L"", &errors, &passed, &conformed, &failed, &third,
                               commandFunc_processModelsFunc, false, false, true, false, nullptr, nullptr, &stats));
    mdlStringList_destroy(list);
    EXPECT_EQ(3, stats.counts[SCAN_STAT_FILES]);

    wchar_t active[MAXFILELENGTH] = L"";
    qxDgnFile_getActiveDgnName(active, true);
    EXPECT_EQ(path("start.dgn"), std::wstring(active));
    for (const char* name : {"a.dgn", "b.dgn", "c.dgn"})
    {
        // Each drawing is opened again from its file, so the scale found is the one that was saved
        // and not one that only existed in memory during the batch.
        open(name);
        double scale = 0;
        EXPECT_EQ(QX_SUCCESS, dgnData_readDrawingScaleFromDGN(&scale, mdlModelRef_getActive())) << name;
        EXPECT_DOUBLE_EQ(50.0, scale) << name;
    }
}

/* ---- Search/Replace ---- */

TEST_F(BatchCommand, SubstitutionsChangeEveryMatchOnceAndReportEach)
{
    struct Case
    {
        const char*               what;
        int                       replaceAction;
        bool                      preview;
        // Each pair is a search text and its replacement, added in this order. In the case with
        // two rows MAIN ROAD matches both, but becomes MAIN AVENUE and not HIGH AVENUE: the first
        // matching row is applied and the second is not tried on the result.
        std::vector<std::pair<const wchar_t*, const wchar_t*>> rows;
        std::vector<std::wstring> after;
        int                       changed;
    };
    // The texts as placed, already in sorted order. The results are sorted before the comparison
    // while the expected lists are not, so a new case has to write its expected texts in sorted
    // order too.
    const std::vector<std::wstring> untouched = {L"MAIN ROAD", L"MAIN ROAD", L"MAIN ROAD", L"SIDE LANE"};
    const Case cases[] = {
        {"every match", 0, false, {{L"*ROAD", L"*STREET"}},
         {L"MAIN STREET", L"MAIN STREET", L"MAIN STREET", L"SIDE LANE"}, 3},
        // a rewrite that grows moves to the end: it is not met again
        {"longer text", 0, false, {{L"*ROAD", L"*ROADS"}}, {L"MAIN ROADS", L"MAIN ROADS", L"MAIN ROADS", L"SIDE LANE"},
         3},
        {"first row decides", 0, false, {{L"*ROAD", L"*AVENUE"}, {L"MAIN*", L"HIGH*"}},
         {L"MAIN AVENUE", L"MAIN AVENUE", L"MAIN AVENUE", L"SIDE LANE"}, 3},
        {"cells", 1, false, {{L"*ROAD", L"*STREET"}}, untouched, 0},
        {"preview", 0, true, {{L"*ROAD", L"*STREET"}}, untouched, 0},
        {"no match", 0, false, {{L"*AVENUE", L"*STREET"}}, untouched, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        newFile("a.dgn");
        for (int i = 0; i < 3; ++i)
            ASSERT_NE(0u, addText(L"MAIN ROAD", {0, 10.0 * i, 0}));
        ASSERT_NE(0u, addText(L"SIDE LANE", {0, 40, 0}));
        if (ListModel* list = substDialog_getListModel(true))
            mdlListModel_empty(list, true);
        for (const auto& [from, to] : c.rows)
            addSubstitution(from, to);
        DICTIONARY_SETTINGS_BATCH_COMMANDS& commands = gSettings.dialog.batchProcess.commands;
        // Substitutions are switched on with wildcards at page level, since addSubstitution gives
        // its rows no level of their own. With *ROAD and *STREET the part matched by the star is
        // carried over, so MAIN ROAD becomes MAIN STREET.
        commands.iSubstitutions = 1;
        commands.substitutions.iWildcards = 1;
        commands.iReplaceWithAction = c.replaceAction;
        gSettings.dialog.batchProcess.biPreview = c.preview;
        // The documents of the case before still hold its rows. Without destroying them the row
        // counts below would add up over the cases instead of matching the changes of this one.
        for (int kind : reporttest::kAllKinds)
            reportXMl_destroyDomRefAndRootNode(kind);
        createSearchTables();

        const ScanStatisticsS stats = searchActiveModel();
        std::vector<std::wstring> after = textStrings();   // a rewritten text may move to the end
        std::sort(after.begin(), after.end());
        EXPECT_EQ(c.after, after);
        // The count of changes and the rows of all three reports have to agree. Preview, replacing
        // in cells only, and a search without a match leave the drawing alone and must also write
        // no row.
        EXPECT_EQ(c.changed, stats.counts[SCAN_STAT_CHANGED]);
        EXPECT_EQ(c.changed, reportRows(REPORT_TABLE_SearchReplace));
        EXPECT_EQ(c.changed, reportRows(REPORT_TABLE_MatchList));
        EXPECT_EQ(c.changed, reportRows(REPORT_TABLE_MatchSummary));
        if (!c.changed)
        {
            // When nothing was changed, the absence of errors shows that the texts were left alone
            // on purpose and not because each replacement failed.
            EXPECT_EQ(0, stats.counts[SCAN_STAT_ERRORS]);
        }
        mdlSystem_closeDesignFile();
    }
}

// each row as the dialog keeps it: its switch, its own wildcard level and case
TEST_F(BatchCommand, SubstitutionRowsApplyWhenEnabledWithTheirOwnCaseAndWildcards)
{
    // The fields follow the cells of a row in the list, from 0 to 4. They are strings, also for
    // the switches, because that is how the cells store them.
    struct Row
    {
        const wchar_t* enabled;
        const wchar_t* search;
        const wchar_t* replace;
        const wchar_t* wildcards;
        const wchar_t* caseSensitive;
    };
    struct Case
    {
        const char*               what;
        std::vector<Row>          rows;
        std::vector<std::wstring> after;
        int                       changed;
    };
    const std::vector<std::wstring> untouched = {L"MAIN ROAD", L"MAIN ROAD", L"SIDE LANE", L"main road"};
    // A disabled row is passed over and the next enabled one is used. Ignoring case, *road matches
    // all three road texts, and the star keeps the letters of the text itself, so main road
    // becomes main STREET. With wildcards off the star is an ordinary character, and no text here
    // contains one.
    const Case cases[] = {
        {"a row switched off", {{L"0", L"*ROAD", L"*STREET", L"1", L"1"}}, untouched, 0},
        {"the next enabled row", {{L"0", L"*ROAD", L"*STREET", L"1", L"1"}, {L"1", L"*ROAD", L"*AVENUE", L"1", L"1"}},
         {L"MAIN AVENUE", L"MAIN AVENUE", L"SIDE LANE", L"main road"}, 2},
        {"ignoring case", {{L"1", L"*road", L"*STREET", L"1", L"0"}},
         {L"MAIN STREET", L"MAIN STREET", L"SIDE LANE", L"main STREET"}, 3},
        {"no wildcards on the row", {{L"1", L"*ROAD", L"*STREET", L"0", L"1"}}, untouched, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        newFile("a.dgn");
        for (int i = 0; i < 2; ++i)
            ASSERT_NE(0u, addText(L"MAIN ROAD", {0, 10.0 * i, 0}));
        ASSERT_NE(0u, addText(L"SIDE LANE", {0, 40, 0}));
        ASSERT_NE(0u, addText(L"main road", {0, 50, 0}));
        ListModel* list = substDialog_getListModel(true);
        ASSERT_NE(nullptr, list);
        mdlListModel_empty(list, true);
        for (const Row& r : c.rows)
        {
            ListRow* row = mdlListRow_create(list);
            // the switches are values behind icons, the texts shown
            mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 0), r.enabled, false);
            mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 1), r.search, true);
            mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 2), r.replace, true);
            mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 3), r.wildcards, true);
            mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 4), r.caseSensitive, false);
            mdlListModel_addRow(list, row);
        }
        DICTIONARY_SETTINGS_BATCH_COMMANDS& commands = gSettings.dialog.batchProcess.commands;
        commands.iSubstitutions = 1;
        commands.substitutions.iWildcards = 0;   // the page's level: none, the rows' own apply
        commands.iReplaceWithAction = 0;
        gSettings.dialog.batchProcess.biPreview = false;
        for (int kind : reporttest::kAllKinds)
            reportXMl_destroyDomRefAndRootNode(kind);
        createSearchTables();

        const ScanStatisticsS stats = searchActiveModel();
        std::vector<std::wstring> after = textStrings();
        std::sort(after.begin(), after.end());
        // Both sides are sorted here, so the expected lists may be written in any order.
        std::vector<std::wstring> expected = c.after;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, after);
        EXPECT_EQ(c.changed, stats.counts[SCAN_STAT_CHANGED]);
        EXPECT_EQ(c.changed, reportRows(REPORT_TABLE_SearchReplace));
        mdlSystem_closeDesignFile();
    }
}

// A substituted text the record's field holds is written whole; a longer one leaves the
// text as it was and counts an error, instead of writing it cut.
TEST_F(BatchCommand, ASubstitutedTextLongerThanATextHoldsLeavesTheTextAndCountsAnError)
{
    // 255 characters is the longest replacement the field takes, and 256 is the first that does
    // not fit. The two lengths follow each other so that a limit moved by one in either direction
    // fails one of them.
    for (size_t length : {size_t(255), size_t(256)})
    {
        SCOPED_TRACE(length);
        newFile("a.dgn");
        ASSERT_NE(0u, addText(L"MAIN ROAD", {0, 0, 0}));
        ListModel* list = substDialog_getListModel(true);
        ASSERT_NE(nullptr, list);
        mdlListModel_empty(list, true);
        ListRow* row = mdlListRow_create(list);
        const std::wstring longer(length, L'S');
        // The row is set up by hand with its own wildcard level 0 and case on, so MAIN ROAD is
        // matched as a whole and the result is exactly the replacement. Its length is then known
        // without adding a part carried over from the text.
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 0), L"1", false);
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 1), L"MAIN ROAD", true);
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 2), longer.c_str(), true);
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 3), L"0", true);
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 4), L"1", false);
        mdlListModel_addRow(list, row);
        DICTIONARY_SETTINGS_BATCH_COMMANDS& commands = gSettings.dialog.batchProcess.commands;
        commands.iSubstitutions = 1;
        commands.substitutions.iWildcards = 0;
        commands.iReplaceWithAction = 0;
        gSettings.dialog.batchProcess.biPreview = false;
        for (int kind : reporttest::kAllKinds)
            reportXMl_destroyDomRefAndRootNode(kind);
        createSearchTables();

        const ScanStatisticsS stats = searchActiveModel();
        const bool fits = length == 255;
        // The two outcomes exclude each other: either the whole replacement is in the drawing and
        // counts as one change, or the old text is still there and one error is counted. A
        // shortened text would fail the comparison for both lengths.
        EXPECT_EQ(std::vector<std::wstring>{fits ? longer : L"MAIN ROAD"}, textStrings());
        EXPECT_EQ(fits ? 1 : 0, stats.counts[SCAN_STAT_CHANGED]);
        EXPECT_EQ(fits ? 0 : 1, stats.counts[SCAN_STAT_ERRORS]);
        mdlSystem_closeDesignFile();
    }
}

// Every row of a list carries the design-file text: one a report column holds goes whole
// into the rows; one character more refuses the rows, each counted as an error of the model,
// instead of writing them cut. The element is changed either way.
TEST_F(BatchCommand, ADesignFileTextLongerThanAReportColumnRefusesItsRowsInsteadOfCuttingThem)
{
    for (size_t length : {size_t(255), size_t(256)})
    {
        SCOPED_TRACE(length);
        newFile("a.dgn");
        ASSERT_NE(0u, addText(L"MAIN ROAD", {0, 0, 0}));
        mdlListModel_empty(substDialog_getListModel(true), true);
        addSubstitution(L"MAIN ROAD", L"MAIN STREET");
        DICTIONARY_SETTINGS_BATCH_COMMANDS& commands = gSettings.dialog.batchProcess.commands;
        commands.iSubstitutions = 1;
        commands.substitutions.iWildcards = 0;
        commands.iReplaceWithAction = 0;
        gSettings.dialog.batchProcess.biPreview = false;
        for (int kind : reporttest::kAllKinds)
            reportXMl_destroyDomRefAndRootNode(kind);
        createSearchTables();

        // The extension takes 4 characters, so length - 4 letters give the exact length wanted:
        // 251 and 4 make 255. No file of that name is needed, because the pass only carries it as
        // text into the rows.
        const std::wstring design = std::wstring(length - 4, L'p') + L".dgn";
        const ScanStatisticsS stats = searchActiveModel(nullptr, design.c_str());
        const bool fits = length == 255;
        EXPECT_EQ(std::vector<std::wstring>{L"MAIN STREET"}, textStrings());
        for (int kind : {REPORT_TABLE_SearchReplace, REPORT_TABLE_MatchList, REPORT_TABLE_MatchSummary})
            EXPECT_EQ(fits ? 1 : 0, reportRows(kind)) << kind;
        // The three report lists refuse their rows separately, so one changed element leads to
        // three errors. The number depends on how many lists are in use and has to follow if a
        // further one is filled by this pass.
        EXPECT_EQ(fits ? 0 : 3, stats.counts[SCAN_STAT_ERRORS]);
        mdlSystem_closeDesignFile();
    }
}

TEST_F(BatchCommand, PlainTextsBecomeBilingualTextsOnce)
{
    newFile("a.dgn");
    ASSERT_NE(0u, addText(L"HELLO", {0, 0, 0}));
    ASSERT_NE(0u, addText(L"WORLD", {0, 20, 0}));
    DICTIONARY_SETTINGS_BATCH_COMMANDS& commands = gSettings.dialog.batchProcess.commands;
    // Here the texts are chosen by the search record alone, without substitution rows, and action
    // 2 turns each match into a bilingual text. The two plain texts are in no group, which lets
    // the check on group 0 show whether one of them was left.
    commands.iSubstitutions = 0;
    commands.iSearchForAction = 0;
    commands.iReplaceWithAction = 2;
    createSearchTables();

    const ScanStatisticsS stats = searchActiveModel();
    // The conversion places new texts in the model being searched, and these match the search
    // record as well. A count of exactly two shows that the pass did not convert its own results
    // again.
    EXPECT_EQ(2, stats.counts[SCAN_STAT_CHANGED]);
    EXPECT_EQ(2, reportRows(REPORT_TABLE_SearchReplace));
    // each text is now a bilingual text of its own group, the plain texts are gone
    const auto after = texts();
    // The texts are gathered by graphic group. Two groups with two members each mean that both
    // plain texts got a group of their own, holding one text for each language.
    std::map<UInt32, std::vector<std::wstring>> groups;
    for (const auto& [text, group] : after)
        groups[group].push_back(text);
    EXPECT_EQ(0u, groups.count(0));
    ASSERT_EQ(2u, groups.size());
    for (const auto& [group, members] : groups)
        EXPECT_EQ(2u, members.size()) << group;
}

/* ---- Export and import ---- */

TEST_F(BatchCommand, TheExportLineDoublesQuotesAndWritesLineBreaksAsBackslashN)
{
    // The record is passed straight to the export function with no element, so the line shows only
    // the formatting. The first text tests a line break and the second one quotes, the two things
    // that could break a record apart.
    DRAFT_BILINGUAL_TEXT record{};
    std::strcpy(record.String1, "Line A\nLine B");
    std::strcpy(record.String2, "Say \"hi\"");
    const DPoint3d origin{1, 2, 0};
    QXTextFile     out{};
    const fs::path file = dir / "out.txt";
    ASSERT_EQ(0, qxTextFile_open(&out, tpath(file).c_str(), QXTEXTFILE_WRITE));
    EXPECT_EQ(0, outputFile_exportElmdscr(nullptr, TEXT("ROADS.Name"), TEXT("Text: x"), 5, &origin, &out, L"d.dgn", 0,
                                          nullptr, &record));
    // A call without feature, symbology and origin is refused. The file is read afterwards and
    // compared with a single line, which also shows that the refused call wrote nothing.
    EXPECT_EQ(QX_ERROR, outputFile_exportElmdscr(nullptr, nullptr, nullptr, 5, nullptr, &out, L"d.dgn", 0, nullptr,
                                                 &record));
    qxTextFile_close(&out);
    std::string line = reporttest::readFile(file);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    EXPECT_EQ("\"d.dgn\",\"Line A\\nLine B\",\"Say \"\"hi\"\"\",\"ROADS.Name\",\"Text: x\",5, 1.00000, 2.00000, 0.00000",
              line);

    // and the reader gives back every field whole
    std::vector<std::wstring> fields;
    // The reader removes the outer quotes and halves the doubled ones, but the line break stays as
    // a backslash and an n. Turning that back into a real line break is left to a later step of
    // the import, which can then tell it from doubled backslashes.
    batchBilingual_readFields(hostTesting::fromUtf8(line), fields, 9);
    EXPECT_EQ((std::vector<std::wstring>{L"d.dgn", L"Line A\\nLine B", L"Say \"hi\"", L"ROADS.Name", L"Text: x", L"5",
                                         L"1.00000", L"2.00000", L"0.00000"}),
              fields);
}

TEST(BatchBilingualFields, FieldsAreTrimmedUnquotedAndContinueOnTheNextLine)
{
    struct Case
    {
        std::vector<std::wstring> lines;
        size_t                    wanted;
        std::vector<std::wstring> fields;
    };
    // Blanks and tabs around a field and a carriage return at the end are dropped, while a comma
    // inside quotes belongs to the field. A doubled quote gives one quote, and an empty pair of
    // quotes gives an empty field that still counts.
    const Case cases[] = {
        {{L"  a ,\t\"b, c\" , d\r"}, 3, {L"a", L"b, c", L"d"}},
        {{L"\"a\"\"\",\"\""}, 2, {L"a\"", L""}},
        {{L"a,\"b\"", L"c,d"}, 4, {L"a", L"b", L"c", L"d"}},   // a record split over two lines
        {{L"a,b,c,d,e"}, 3, {L"a", L"b", L"c"}},                // never more than asked for
    };
    for (const Case& c : cases)
    {
        // The same vector is passed for every line, and the reader appends to it until the wanted
        // number is reached. This is how a record split over lines is put together: two fields
        // from the first line and two from the second make the four asked for.
        std::vector<std::wstring> fields;
        for (const std::wstring& line : c.lines)
            batchBilingual_readFields(line, fields, c.wanted);
        EXPECT_EQ(c.fields, fields) << toUtf8(c.lines[0]);
    }
}

/* Bilingual texts in two files, exported by the Search/Replace pass into one output file. */
class BatchBilingual : public BatchCommand
{
protected:
    fs::path output = dir / "export.txt";

    // The base SetUp runs first because it clears the key-ins and the batch settings that are
    // filled in here. The two slant key-ins match the slants used by placeBilingual, action 7
    // selects the export, and substitutions stay off so that a pass writes records without
    // changing texts.
    void SetUp() override
    {
        BatchCommand::SetUp();
        std::strcpy(gSettings.config.cBilingualTextKeyin1A, "slant 0");
        std::strcpy(gSettings.config.cBilingualTextKeyin2A, "slant 15");
        gSettings.dialog.conform.scanType.iText = 1;
        gSettings.dialog.batchProcess.commands.iReplaceWithAction = 7;
        gSettings.dialog.batchProcess.commands.iSubstitutions = 0;
        createSearchTables();
    }

    /* the export of the active model appended to the open output file */
    void exportActive(QXTextFile* out, const char* name)
    {
        searchActiveModel(out, path(name).c_str());
    }

    /* each file opened and exported in turn into a new output file; its record lines */
    std::vector<std::string> exportFiles(std::initializer_list<const char*> names)
    {
        // All files go into one output file that stays open across them, so the records stand in
        // the order of the names. The files must have been saved before, as each is opened anew.
        // Opening for writing begins a new file, so only the records of this call are returned.
        QXTextFile out{};
        EXPECT_EQ(0, qxTextFile_open(&out, tpath(output).c_str(), QXTEXTFILE_WRITE));
        for (const char* name : names)
        {
            open(name);
            exportActive(&out, name);
        }
        qxTextFile_close(&out);
        return recordLines();
    }

    void TearDown() override
    {
        // The active text slant belongs to the host session and is not part of SavedSettings. It
        // is put back to 0 while the drawing is still open, so the slant of language 2 does not
        // carry over into texts placed by a later test.
        ActiveParams::SetValue(0.0, ACTIVEPARAM_TEXTSLANT);
        BatchCommand::TearDown();
    }

    // Reads the output file as lines, without carriage returns, empty lines and lines beginning
    // with a hash sign, so the tests see records only. A record begins with a quoted path and can
    // therefore not be taken for a comment.
    std::vector<std::string> recordLines() const
    {
        std::vector<std::string> out;
        std::ifstream            in(output);
        for (std::string line; std::getline(in, line);)
        {
            while (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty() && line[0] != '#')
                out.push_back(line);
        }
        return out;
    }

    // Runs the import on any given file, not only on the fixture's output, so a test can also name
    // one that does not exist. Counts are added to the caller's statistics, which each test sets
    // to zero first.
    int import(ScanStatisticsS* stats, const fs::path& file)
    {
        return batch_importBilingualText(file.wstring().c_str(), L"", L"", stats);
    }

    std::string messagesText() const { return messages->text(); }
};

TEST_F(BatchBilingual, AGroupIsExportedOncePerModelWithItsLineBreaksJoined)
{
    newFile("a.dgn");
    const UInt32 group = placeBilingual("Line A\nLine B", "Ligne A", {1, 2, 0});
    mdlSystem_saveDesignFile();
    newFile("b.dgn");
    placeBilingual("Road", "Route", {5, 6, 0});
    mdlSystem_saveDesignFile();

    QXTextFile out{};
    // One output file is kept open over three passes, with a.dgn visited twice. The group consists
    // of two texts that both match the search, yet each pass writes one line for it. What was
    // already exported is remembered per pass only, so the third pass writes the same line again.
    ASSERT_EQ(0, qxTextFile_open(&out, tpath(output).c_str(), QXTEXTFILE_WRITE));
    open("a.dgn");
    exportActive(&out, "a.dgn");
    open("b.dgn");
    exportActive(&out, "b.dgn");
    open("a.dgn");
    exportActive(&out, "a.dgn");   // another pass over the model exports the group again
    qxTextFile_close(&out);

    const std::vector<std::string> lines = recordLines();
    ASSERT_EQ(3u, lines.size());
    const std::string a = toUtf8(path("a.dgn"));
    // language 2 keeps the line its marker stood on
    EXPECT_EQ(0u, lines[0].find("\"" + a + "\",\"Line A\\nLine B\",\"Ligne A\\n\",\"\",")) << lines[0];
    // The end of the record is compared apart from its beginning because the symbology in between
    // depends on the session. The expected tail holds the group and then the origin with five
    // decimals, as in 1.00000 for the x of 1.
    const std::string tail = "," + std::to_string(group) + ", 1.00000, 2.00000, 0.00000";
    EXPECT_EQ(tail, lines[0].substr(lines[0].size() - tail.size()));
    EXPECT_EQ(lines[0], lines[2]);
    EXPECT_NE(std::string::npos, lines[1].find("\"Road\",\"Route\""));
}

/* A group is exported with its texts whole: a text of 1023 characters goes into the file
   as it is; with a longer one the group is left out (no line, no report rows, never a cut
   or empty text the import would put back in its place), counted as an error and logged. */
TEST_F(BatchBilingual, AGroupWithATextLongerThanTheRecordIsLeftOutAndCountedAsAnError)
{
    struct Case
    {
        bool   language2;   // which text of the group is the long one
        size_t length;
        bool   exported;
    };
    // 1023 characters and a terminator fill a field of 1024, so that is the longest text exported
    // whole, and 1024 is the first that is not. The limit is tried for both languages, since
    // either text alone has to keep the group out.
    const Case cases[] = {{true, 1023, true}, {true, 1024, false}, {false, 1024, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "language " << (c.language2 ? 2 : 1) << ", " << c.length);
        newFile("a.dgn");
        placeBilingual("Road", "Route", {0, 0, 0});
        const UInt32 group = placeBilingual("Sign", "Panneau", {0, 20, 0});
        // the group's text made longer in place than a placement can make it
        const std::string   longText(c.length, 'w');
        DgnModelRefP        model = mdlModelRef_getActive();
        const std::wstring  replaced = c.language2 ? L"Panneau" : L"Sign";
        /* the positions of the group's texts, in file order */
        const auto groupTexts = [&] {
            std::vector<UInt32> out;
            const UInt32        end = mdlElement_getFilePos(FILEPOS_EOF, nullptr);
            for (UInt32 pos = 1; pos < end; ++pos)
            {
                MSElement el;
                UInt32    inGroup = 0;
                if (mdlElement_read(&el, model, pos) != SUCCESS || el.ehdr.type != TEXT_ELM)
                    continue;
                mdlElement_getProperties(nullptr, &inGroup, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &el);
                if (inGroup == group)
                    out.push_back(pos);
            }
            return out;
        };
        UInt32 rewritten = 0;
        // The positions are collected once, before the loop starts. A rewrite may append the
        // longer element at the end of the file, and a walk over the live file could meet it
        // again.
        for (UInt32 pos : groupTexts())
        {
            MSElement old;
            WString   text;
            ASSERT_EQ(SUCCESS, mdlElement_read(&old, model, pos));
            TextSizeParam size{};
            TextParamWide params{};
            DPoint3d      origin{};
            RotMatrix     rotation;
            ASSERT_EQ(SUCCESS, mdlText_extract(&text, &origin, nullptr, &rotation, &size, &params, nullptr, &old));
            if (std::wstring(text.c_str()) != replaced)
                continue;
            int bytes = 0;
            // The first call asks only for the size and the second fetches the bytes. The buffer
            // has one byte more than needed, so data() points to real storage even if there were
            // no attributes.
            ASSERT_EQ(SUCCESS, mdlElement_extractAttributes(&bytes, nullptr, &old));
            std::vector<UInt8> linkage(size_t(bytes) + 1);
            ASSERT_EQ(SUCCESS, mdlElement_extractAttributes(&bytes, linkage.data(), &old));
            MSElement longer;
            ASSERT_EQ(SUCCESS, mdlText_create(&longer, &old, std::wstring(c.length, L'w').c_str(), &origin, &rotation,
                                              &size, &params, nullptr, model));
            // The new element is built from text and parameters, so the attributes that mark it as
            // part of a bilingual text have to be added back. The next line checks this; without
            // them the search would meet a plain text and the test would show nothing.
            ASSERT_EQ(SUCCESS, mdlElement_appendAttributes(&longer, bytes, linkage.data()));
            ASSERT_TRUE(draftText_isBilingualText(&longer));
            rewritten = mdlElement_rewrite(&longer, &old, pos);
        }
        ASSERT_NE(0u, rewritten);
        // Looked up after the rewrite, because the longer text may have moved and the first text
        // of the group may now be the other one. The error message is expected to name exactly
        // this position.
        const UInt32 first = groupTexts().front();   // where the search meets the group
        ASSERT_EQ(SUCCESS, mdlSystem_saveDesignFile());
        // The log grows over all cases. Its length before the pass is remembered so that only the
        // new part is examined; an error logged by an earlier case would otherwise show up in this
        // one.
        const std::string messagesBefore = messagesText();

        for (int kind : reporttest::kAllKinds)
            reportXMl_destroyDomRefAndRootNode(kind);
        createSearchTables();
        QXTextFile out{};
        ASSERT_EQ(0, qxTextFile_open(&out, tpath(output).c_str(), QXTEXTFILE_WRITE));
        const ScanStatisticsS stats = searchActiveModel(&out, path("a.dgn").c_str());
        qxTextFile_close(&out);
        const std::vector<std::string> lines = recordLines();
        const std::string              logged = messagesText().substr(messagesBefore.size());

        const std::string a = "\"" + toUtf8(path("a.dgn")) + "\",";
        // The short group is expected in every case and comes first in the file. This shows that
        // leaving out the other group does not stop the pass or disturb its neighbour.
        std::vector<std::string> wanted = {a + "\"Road\",\"Route\","};
        if (c.exported)
            wanted.push_back(a + "\"Sign\",\"" + longText + "\",");
        ASSERT_EQ(wanted.size(), lines.size()) << logged;
        for (size_t i = 0; i < wanted.size(); ++i)
            EXPECT_EQ(0u, lines[i].find(wanted[i])) << lines[i].substr(0, 80);
        EXPECT_EQ(int(wanted.size()), stats.counts[SCAN_STAT_EXPORTED]);
        // The report follows the export and not the search: a group that is left out gets no row,
        // and an exported one gets a single row although it has two texts.
        EXPECT_EQ(int(wanted.size()), reportRows(REPORT_TABLE_MatchList));   // a row per entry
        if (c.exported)
        {
            EXPECT_EQ(0, stats.counts[SCAN_STAT_ERRORS]);
            EXPECT_EQ(std::string::npos, logged.find("ERROR")) << logged;
        }
        else
        {
            EXPECT_EQ(1, stats.counts[SCAN_STAT_ERRORS]);
            EXPECT_NE(std::string::npos, logged.find("ERROR: The bilingual text of graphic group " +
                                                     std::to_string(group) + " at " + std::to_string(first) + " in '" +
                                                     toUtf8(path("a.dgn")) + "' was not exported"))
                << logged;
        }
        mdlSystem_closeDesignFile();
    }
}

TEST_F(BatchBilingual, EditedTextsAreImportedInPlaceIntoEachFile)
{
    newFile("a.dgn");
    placeBilingual("North \"Gate\"", "Nord", {10, 20, 0});
    mdlSystem_saveDesignFile();
    newFile("b.dgn");
    placeBilingual("South", "Sud", {30, 40, 0});
    mdlSystem_saveDesignFile();

    std::vector<std::string> lines = exportFiles({"a.dgn", "b.dgn"});
    ASSERT_EQ(2u, lines.size());

    // the translator's edits: language 2 of both, the second record split over two lines
    // and naming its file in other letters, and a record of a group that is not there
    auto replaceText = [](std::string& line, const std::string& from, const std::string& to) {
        const size_t at = line.find(from);
        ASSERT_NE(std::string::npos, at) << line;
        line.replace(at, from.size(), to);
    };
    // A quote inside a field has to be doubled in the file, so the text Porte "Nord" is written
    // with its inner quotes twice and the field's own quotes around it.
    replaceText(lines[0], "\"Nord\"", "\"Porte \"\"Nord\"\"\"");
    replaceText(lines[0], " 10.00000, 20.00000", " 99.00000, 99.00000");   // never moves a text
    replaceText(lines[1], "\"Sud\"", "\"Sud\\nSud-Est\"");
    const std::string b = toUtf8(path("b.dgn"));
    // The last five characters of the path are the file name b.dgn, which becomes B.DGN. The
    // import has to see both spellings as the same file and still find the group.
    std::string upper = b;
    for (size_t i = b.size() - 5; i < b.size(); ++i)
        upper[i] = char(std::toupper(upper[i]));
    replaceText(lines[1], "\"" + b + "\"", "\"" + upper + "\"");
    // The cut is made at the comma after the second text. That comma is left out and the rest
    // begins on a later line, so the end of a line separates fields too. The comment and the empty
    // line put in between must not end the record or become fields.
    const size_t split = lines[1].find(",\"", lines[1].find("Sud-Est"));
    std::string edited = "# Batch Output file\n" + lines[0] + "\n";
    // No text of b.dgn is in group 999, so there is nothing to replace. The record is passed over:
    // the checks expect two imports for three records and no error.
    edited += "\"" + b + "\",\"None\",\"Rien\",\"\",\"\",999, 0.00000, 0.00000, 0.00000\n";
    edited += lines[1].substr(0, split) + "\n# a comment between\n\n" + lines[1].substr(split + 1) + "\n";
    // the first file's record again, in the other file's letters: b.dgn is not reopened
    reporttest::writeFile(output, edited);

    newFile("start.dgn");
    ScanStatisticsS stats{};
    EXPECT_EQ(0, import(&stats, output));
    EXPECT_EQ(2, stats.counts[SCAN_STAT_IMPORTED]);
    EXPECT_LT(0, stats.counts[SCAN_STAT_DELETED]);
    EXPECT_EQ(0, stats.counts[SCAN_STAT_ERRORS]);
    EXPECT_EQ(std::string::npos, messagesText().find("BSIERROR")) << messagesText();

    wchar_t active[MAXFILELENGTH] = L"";
    qxDgnFile_getActiveDgnName(active, true);
    EXPECT_EQ(path("start.dgn"), std::wstring(active));

    open("a.dgn");
    std::vector<std::wstring> a = textStrings();
    EXPECT_EQ((std::vector<std::wstring>{L"North \"Gate\"", L"Porte \"Nord\""}), a);
    // Reading the whole bilingual text from its first element gives its placement point. It is
    // still 10, 20, although the edited record said 99, 99: coordinates in the file are
    // information for the reader and are not applied.
    DRAFT_BILINGUAL_TEXT back{};
    ASSERT_EQ(0, draftText_readAllElms(&back, firstTextPos(), mdlModelRef_getActive()));
    EXPECT_NEAR(10, back.pointsSA1.x, 1e-6);
    EXPECT_NEAR(20, back.pointsSA1.y, 1e-6);
    open("b.dgn");
    std::vector<std::wstring> inB = textStrings();
    ASSERT_EQ(2u, inB.size());
    // Only the first five characters are compared, so whatever follows South in the text is left
    // open, while the edited language 2 has to match completely, including its line break.
    EXPECT_EQ(L"South", inB[0].substr(0, 5));
    EXPECT_EQ(L"Sud\nSud-Est", inB[1]);
}

/* Backslashes of a text survive the export and import, even before an "n"; a line of an
   older export (lone backslashes) still reads its other backslashes as they stand. */
TEST_F(BatchBilingual, BackslashesComeBackAsTheyWere)
{
    newFile("a.dgn");
    // After the C++ escapes the first text is C:\new\plans and the second is a, two backslashes, b
    // and one backslash. The \n inside the first path is the trap: taken for a line break, it
    // would split the path.
    placeBilingual("C:\\new\\plans", "a\\\\b\\", {10, 20, 0});
    placeBilingual("x", "y", {10, 40, 0});
    mdlSystem_saveDesignFile();
    std::vector<std::string> lines = exportFiles({"a.dgn"});
    ASSERT_EQ(2u, lines.size());
    // In the file each backslash stands twice. This lets the import tell a doubled backslash
    // followed by n, which is the text \n, from a single one, which is a line break.
    EXPECT_NE(std::string::npos, lines[0].find("\"C:\\\\new\\\\plans\",\"a\\\\\\\\b\\\\\"")) << lines[0];

    // the second record as an older export wrote it, both languages edited
    std::string& old = lines[1];
    // The seven characters replaced are both fields with their quotes and the comma. The new text
    // has lone backslashes: those before d and x are not an escape and stay, while the one before
    // n becomes a line break, so D:\data\x and Y end on separate lines.
    old.replace(old.find("\"x\",\"y\""), 7, "\"D:\\data\\x\\nY\",\"Ligne\\nA\"");
    reporttest::writeFile(output, lines[0] + "\n" + old + "\n");
    newFile("start.dgn");
    ScanStatisticsS stats{};
    EXPECT_EQ(0, import(&stats, output));
    EXPECT_EQ(2, stats.counts[SCAN_STAT_IMPORTED]);
    open("a.dgn");
    EXPECT_EQ((std::vector<std::wstring>{L"C:\\new\\plans", L"a\\\\b\\", L"D:\\data\\x\nY", L"Ligne\nA"}),
              textStrings());
}

/* Property: bilingual texts holding anything (line breaks, backslashes, both quotes, '#',
   ';', ',', outer blanks, non-ASCII letters) come back from their export imported again. */
TEST_F(BatchBilingual, AnyTextsComeBackThroughTheExportAndImport)
{
    qmtest::HazardTexts hazards(11);
    const std::vector<std::wstring> firsts = hazards.batch(16, true), seconds = hazards.batch(16, true);
    // Narrows each character to one byte, since the placement record holds narrow text. This works
    // only because the generated letters lie in the Windows-1252 range; a character beyond it
    // would be cut to a wrong byte.
    auto bytes = [](const std::wstring& wide) {
        std::string out;
        for (wchar_t c : wide)
            out += char(c);   // the generator's letters are Windows-1252
        return out;
    };
    newFile("any.dgn");
    // Each first text gets a backslash and an n added as two ordinary characters. Every record
    // thus ends its first field with the sequence that most easily turns into a line break on the
    // way back.
    for (size_t i = 0; i < firsts.size(); ++i)
        placeBilingual((bytes(firsts[i]) + "\\n").c_str(), bytes(seconds[i]).c_str(), {10, 20.0 * double(i), 0});
    mdlSystem_saveDesignFile();
    // The comparison uses the texts as read from the drawing after placement and not the generated
    // strings, so anything the placement itself changes is on both sides and only the export and
    // import are judged.
    std::vector<std::wstring> placed = textStrings();
    ASSERT_EQ(2 * firsts.size(), placed.size());
    ASSERT_EQ(firsts.size(), exportFiles({"any.dgn"}).size());

    newFile("start.dgn");
    ScanStatisticsS stats{};
    EXPECT_EQ(0, import(&stats, output));
    EXPECT_EQ(int(firsts.size()), stats.counts[SCAN_STAT_IMPORTED]) << messagesText();
    EXPECT_EQ(0, stats.counts[SCAN_STAT_ERRORS]) << messagesText();
    open("any.dgn");
    std::vector<std::wstring> back = textStrings();
    // The import replaces texts by new elements, which can change their order in the file. Sorting
    // both lists compares what is there and how often, without depending on that order.
    std::sort(placed.begin(), placed.end());
    std::sort(back.begin(), back.end());
    EXPECT_EQ(placed, back) << reporttest::readFile(output);
}

/* An import whose new text the file refuses keeps the old text: nothing is deleted. */
int refuseAppends(int action, DgnModelRefP, UInt32, MSElementDescr*, MSElementDescr*, MSElementDescr**)
{
    // Only appending is refused; rewriting and deleting go through. An import that deleted the old
    // text before placing the new one would therefore lose it, which is what the next test would
    // show.
    return action == ELMDSCR_TO_FILE_APPEND ? ELMDSCR_TO_FILE_CANCEL : ELMDSCR_TO_FILE_PROCEED;
}

TEST_F(BatchBilingual, ATextTheFileRefusesLeavesTheOldTextInPlace)
{
    newFile("a.dgn");
    placeBilingual("Road", "Route", {10, 20, 0});
    mdlSystem_saveDesignFile();
    std::vector<std::string> lines = exportFiles({"a.dgn"});
    ASSERT_EQ(1u, lines.size());
    lines[0].replace(lines[0].find("\"Route\""), 7, "\"Chemin\"");
    reporttest::writeFile(output, lines[0] + "\n");

    newFile("start.dgn");
    // The callback is registered for an application of its own, attached only for this import. The
    // previous application is remembered so that it can be made current again once the refusing
    // one is unloaded.
    const MdlDescP previous = mdlSystem_getCurrMdlDesc();
    const MdlDescP refuser = hostTesting::attachApplication(L"REFUSER", nullptr);
    SystemCallback::SetElmDscrToFileFunction(refuseAppends);
    ScanStatisticsS stats{};
    // A refused text has to show in the result of the import as well as in its counts. With
    // nothing imported, the count of deleted elements must also be 0, because the old texts may go
    // only after the new ones are in the file.
    EXPECT_NE(0, import(&stats, output));
    hostTesting::unloadApplication(refuser, 0);
    hostTesting::setCurrentApplication(previous);
    EXPECT_EQ(0, stats.counts[SCAN_STAT_IMPORTED]);
    EXPECT_EQ(0, stats.counts[SCAN_STAT_DELETED]);
    open("a.dgn");
    EXPECT_EQ((std::vector<std::wstring>{L"Road", L"Route"}), textStrings());
}

TEST_F(BatchBilingual, AnUnknownFeatureCountsOneErrorAndTheTextIsStillPlaced)
{
    newFile("a.dgn");
    const UInt32 group = placeBilingual("Hill", "Colline", {0, 0, 0});
    mdlSystem_saveDesignFile();
    const std::string a = toUtf8(path("a.dgn"));
    // The record is written by hand so that it can name a feature the forest does not have. The
    // import counts that as an error but still returns 0 and places the text, so the count and not
    // the status tells of the unknown feature.
    reporttest::writeFile(output, "\"" + a + "\",\"Hill\",\"Mont\",\"NO.SUCH.FEATURE\",\"Text:\"," +
                                      std::to_string(group) + ", 0.00000, 0.00000, 0.00000\n");
    newFile("start.dgn");
    ScanStatisticsS stats{};
    EXPECT_EQ(0, import(&stats, output));
    EXPECT_EQ(1, stats.counts[SCAN_STAT_ERRORS]);
    EXPECT_EQ(1, stats.counts[SCAN_STAT_IMPORTED]);
    open("a.dgn");
    EXPECT_EQ((std::vector<std::wstring>{L"Hill", L"Mont"}), textStrings());
}

/* A text is cut at its own limit once its doubled backslashes are undone, and the import
   says so; a text a drawing cannot hold (outside Windows-1252) leaves the old text and is
   an error. */
TEST_F(BatchBilingual, TextsAreCutAfterUnescapingAndOnesTheDrawingCannotHoldKeepTheOldText)
{
    // 120 pieces of 4 characters and 120 letters c make 600 characters in the file. Undoing the
    // doubled backslashes leaves 120 times 3 and 120, which is 480 and below the limit of 511.
    // Cutting before unescaping would lose the end of a text that fits.
    const std::string backslashes = [] {
        std::string text;
        for (int i = 0; i < 120; ++i)
            text += "ab\\\\";   // 3 characters once unescaped, 4 in the file
        return text + std::string(120, 'c');
    }();
    std::wstring unescaped;
    for (int i = 0; i < 120; ++i)
        unescaped += L"ab\\";
    unescaped += std::wstring(120, L'c');
    struct Case
    {
        const char*  name;
        std::string  field;     /* language 2 as the file holds it */
        std::wstring placed;    /* empty: the old text stays */
        const char*  logged;
    } cases[] = {
        {"480 characters of 600 in the file", backslashes, unescaped, nullptr},
        {"600 characters", std::string(600, 'x'), std::wstring(511, L'x'), "was cut to 511 characters"},
        {"outside Windows-1252", "Road \xE2\x84\xB5", L"", "cannot hold: the old text was kept"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        newFile("a.dgn");
        const UInt32 group = placeBilingual("Road", "Route", {0, 0, 0});
        mdlSystem_saveDesignFile();
        const std::string a = toUtf8(path("a.dgn"));
        // The file begins with a UTF-8 byte order mark. It must be skipped, since it would
        // otherwise become part of the first field and the drawing would not be found.
        reporttest::writeFile(output, "\xEF\xBB\xBF\"" + a + "\",\"Road\",\"" + c.field + "\",\"\",\"Text:\"," +
                                          std::to_string(group) + ", 0.00000, 0.00000, 0.00000\n");
        newFile("start.dgn");
        ScanStatisticsS stats{};
        const int status = import(&stats, output);
        open("a.dgn");
        const std::vector<std::wstring> after = textStrings();
        // An empty expected text marks the case in which the drawing keeps Road and Route, with a
        // failed status and one error. A text that is merely cut is different: it is placed, the
        // status is 0, and only the message tells of the cut.
        if (c.placed.empty())
        {
            EXPECT_EQ(QX_ERROR, status);
            EXPECT_EQ(1, stats.counts[SCAN_STAT_ERRORS]);
            EXPECT_EQ((std::vector<std::wstring>{L"Road", L"Route"}), after);
        }
        else
        {
            EXPECT_EQ(0, status);
            ASSERT_EQ(2u, after.size());
            EXPECT_EQ(c.placed.size(), after[1].size());
            EXPECT_EQ(c.placed, after[1]);
        }
        if (c.logged)
            EXPECT_NE(std::string::npos, messagesText().find(c.logged)) << messagesText();
        mdlSystem_closeDesignFile();
    }
}

TEST_F(BatchBilingual, AMissingInputFileStopsTheImport)
{
    newFile("start.dgn");
    ScanStatisticsS stats{};
    // The import has to fail before it touches a drawing, and its message has to name the file
    // that could not be opened.
    EXPECT_EQ(QX_ERROR, import(&stats, dir / "missing.txt"));
    const std::string log = messagesText();
    // (the message log writes a message's line breaks as blanks)
    EXPECT_NE(std::string::npos, log.find("BSIERROR: Couldn't open file for input:   '" + toUtf8(path("missing.txt")) +
                                          "'  Batch operation aborted."))
        << log;
}

// The Batch Process command on the import: its result is the import's, so an import
// that failed is not reported as done.
TEST_F(BatchBilingual, TheBatchProcessCommandFailsWhenItsImportFails)
{
    newFile("a.dgn");
    placeBilingual("North", "Nord", {10, 20, 0});
    mdlSystem_saveDesignFile();
    ASSERT_EQ(1u, exportFiles({"a.dgn"}).size());
    const struct
    {
        const char* what;
        fs::path    input;
        bool        done;
    } cases[] = {
        {"the exported texts", output, true},
        {"a missing input file", dir / "missing.txt", false},
    };
    // The user's rights are not part of SavedSettings, so they are kept here and put back after
    // the loop. The command is run with the report right alone.
    const UInt32                        rights = gSettings.currentUser.iRights;
    DICTIONARY_SETTINGS_BATCH_COMMANDS& c = gSettings.dialog.batchProcess.commands;
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.what);
        newFile("start.dgn");
        gSettings.currentUser.iRights = USERS_RIGHT_Report;
        // The command works on the page used last, so the stored page number selects
        // Search/Replace here, and search action 6 on that page runs the import from the input
        // file.
        gSettings.dialog.batchProcess.iLastTabPage = REPORTDIALOG_PAGE_Replace;
        c.iSearchForAction = 6;
        // snprintf would cut a longer path without failing, and the command would then look for
        // another file. The check makes sure the whole path fits, terminator included.
        ASSERT_LT(toUtf8(k.input.wstring()).size(), sizeof c.cInputFileA);
        std::snprintf(c.cInputFileA, sizeof c.cInputFileA, "%s", toUtf8(k.input.wstring()).c_str());
        hostTesting::clearAnswers();
        // One answer is queued for the question the command asks before it starts. Clearing first
        // removes any answer left by the case before, which could otherwise be taken for this one.
        hostTesting::pushAnswer(ACTIONBUTTON_OK);   // the confirmation
        EXPECT_EQ(k.done, batch_process_command() == QX_SUCCESS);
    }
    gSettings.currentUser.iRights = rights;
    mdlSystem_closeDesignFile();
}

/* ---- Spreadsheet ---- */

TEST_F(BatchCommand, TheExportOpensInACopyOfTheTemplate)
{
    const fs::path templ = dir / "template.xls";
    const fs::path out = dir / "export.txt";
    // The template does not exist yet, so the call has to fail with a message and must not leave a
    // workbook behind. The same call succeeds below once the file is written.
    EXPECT_EQ(QX_ERROR, commandFunc_openXLSFileFromSeed(out.wstring().c_str(), templ.wstring().c_str()));
    EXPECT_NE(std::string::npos, messages->text().find("ERROR: Couldn't find the template Excel file:"))
        << messages->text();
    EXPECT_FALSE(fs::exists(dir / "export.xls"));

    reporttest::writeFile(templ, "workbook");
    hostTesting::clearEvents();
    EXPECT_EQ(0, commandFunc_openXLSFileFromSeed(out.wstring().c_str(), templ.wstring().c_str()));
    // The workbook gets the name of the exported text with the extension xls, in the same folder,
    // so export.txt gives export.xls. It is a plain copy of the template, which itself stays
    // unchanged for the next export.
    EXPECT_EQ("workbook", reporttest::readFile(dir / "export.xls"));
    // The host is asked to open the copy, with its path in quotes so that blanks in it do no harm.
    // The flag is needed because the loop alone would also pass if no such command had been
    // queued.
    bool queued = false;
    for (const auto& e : hostTesting::events())
        if (e.kind == hostTesting::HostEvent::CommandQueued && e.number == 0x0306000000000000ULL)
        {
            queued = true;
            EXPECT_EQ(L"\"" + (dir / "export.xls").wstring() + L"\"", e.text);
        }
    EXPECT_TRUE(queued);
    EXPECT_EQ(QX_ERROR, commandFunc_openXLSFileFromSeed(L"", templ.wstring().c_str()));

    // a workbook that cannot be written: asked once in a run without a person, then given up
    hostTesting::clearEvents();
    // The folder of this name does not exist, so the copy cannot be written. After that failure no
    // command may be queued, since there is no workbook to open.
    const fs::path nowhere = dir / "missing" / "export.txt";
    EXPECT_NE(0, commandFunc_openXLSFileFromSeed(nowhere.wstring().c_str(), templ.wstring().c_str()));
    EXPECT_NE(std::string::npos, messages->text().find("ERROR: Couldn't copy the template Excel file:"));
    for (const auto& e : hostTesting::events())
        EXPECT_NE(hostTesting::HostEvent::CommandQueued, e.kind);
}

/* The batch jobs that change drawings, swept over the stand-in's injected faults: each
   drawing is saved whole or left as it was, a drawing whose save fails makes the job fail
   (the batch goes on with the next), and a job ended at any call leaves each drawing old
   or new. */
TEST_F(BatchBilingual, EveryDrawingABatchChangesSurvivesAFailureAndAnInterruption)
{
    // The drawings get a folder of their own, which makes it possible to watch and restore just
    // them. The message log, the export and start.dgn lie outside and may change during a sweep.
    fs::create_directories(dir / "drawings");
    const auto drawing = [](const char* name) { return "drawings/" + std::string(name); };
    for (const char* name : {"a.dgn", "b.dgn"})
    {
        newFile(drawing(name).c_str());
        placeBilingual("NORTH", "ROUTE", {0, 0, 0});
        mdlSystem_saveDesignFile();
    }
    // The records are exported before the plain text is added to each drawing. Afterwards only
    // their second language is edited, so the import has a real change to make in both files.
    std::vector<std::string> records = exportFiles({"drawings/a.dgn", "drawings/b.dgn"});
    ASSERT_EQ(2u, records.size());
    for (const char* name : {"a.dgn", "b.dgn"})   // what the search and replace changes
    {
        open(drawing(name).c_str());
        ASSERT_NE(0u, addText(L"MAIN ROAD", {0, 10, 0}));
        mdlSystem_saveDesignFile();
    }
    for (std::string& line : records)
        line.replace(line.find("\"ROUTE\""), 7, "\"CHEMIN\"");
    reporttest::writeFile(output, records[0] + "\n" + records[1] + "\n");
    newFile("start.dgn");
    const std::vector<fs::path> watched = {dir / "drawings"};
    // Taken once the drawings have all their texts and start.dgn is the active file, so nothing is
    // pending in them. Each run of each job starts again from exactly this state.
    const qmtest::Snapshot drawings = qmtest::snapshot(watched, false);
    const auto list = [&] {
        StringListP rows = mdlStringList_create(0, 8);
        for (const char* name : {"a.dgn", "b.dgn"})
        {
            long at = 0;
            mdlStringList_insertMember(&at, rows, -1, 2);
            mdlStringList_setMember(rows, at, path(drawing(name).c_str()).c_str(), nullptr);
            mdlStringList_setMember(rows, at + 1, L"<ALL>", nullptr);
            mdlStringList_setInfoFieldInt64(rows, at, 4, -1);
        }
        return rows;
    };
    // One batch call serves two jobs. The flag goes in as the search switch and its opposite as
    // the command switch, so a run either searches and replaces or performs the per-model action,
    // never both.
    const auto batch = [&](bool search) {
        StringListP rows = list();
        int errors = 0, passed = 0, conformed = 0, failed = 0, third = 0;
        ScanStatisticsS stats{};
        const int status = batch_process(L"7", L"Roads", rows, L"", &errors, &passed, &conformed, &failed, &third,
                                         commandFunc_processModelsFunc, false, search, !search, false, nullptr,
                                         nullptr, &stats);
        mdlStringList_destroy(rows);
        return status == QX_SUCCESS;
    };
    const auto prepare = [&](bool search) {
        // The active drawing is closed before the files are put back, as an open one could be
        // written again or keep its old contents in memory. start.dgn is opened next, because the
        // batch returns to the file that was active before it.
        mdlSystem_closeDesignFile();
        qmtest::restore(watched, drawings);
        open("start.dgn");
        // Bilingual texts that are written anew take new graphic groups from the active number.
        // Setting it to 100 each time makes every run produce the same drawings, which a
        // comparison between runs needs.
        ActiveParams::SetValue(UInt32(100), ACTIVEPARAM_GRAPHICGROUP);   // the groups a run numbers anew
        DICTIONARY_SETTINGS_BATCH_COMMANDS& commands = gSettings.dialog.batchProcess.commands;
        commands.iSubstitutions = search ? 1 : 0;
        commands.substitutions.iWildcards = 1;
        commands.iReplaceWithAction = search ? 0 : 7;
        // Type 0 with the text 50 stores a drawing scale, as in the scale run above. It gives the
        // per-model job a change that has to be saved in each drawing.
        commands.iCommandType = 0;
        std::strcpy(commands.cCommandFileA, "50");
        if (ListModel* substitutions = substDialog_getListModel(true))
            mdlListModel_empty(substitutions, true);
        if (search)   // the plain text and the bilingual one
        {
            addSubstitution(L"*ROAD", L"*STREET");
            addSubstitution(L"NORTH", L"SOUTH");
        }
        for (int kind : reporttest::kAllKinds)
            reportXMl_destroyDomRefAndRootNode(kind);
        createSearchTables();
    };
    // Each job is a name, the watched folder, a step that restores the start state and the work
    // itself, which returns whether it succeeded. The lambdas refer to local variables of this
    // test, so the jobs must not outlive it.
    qmtest::SweepJob jobs[] = {
        {"search and replace", watched, [&] { prepare(true); }, [&] { return batch(true); }},
        {"per-model action", watched, [&] { prepare(false); }, [&] { return batch(false); }},
        {"bilingual import", watched, [&] { prepare(false); },
         [&] {
             ScanStatisticsS stats{};
             return import(&stats, output) == QX_SUCCESS;
         }},
    };
    for (qmtest::SweepJob& job : jobs)
    {
        // Set for each job because the drawings are saved one after the other: a fault in one
        // leaves that one old while the other may be new. The whole folder is therefore not
        // expected to change as a unit.
        job.perFile = true;
        job.kinds = hostTesting::FaultFiles;
        qmtest::sweep(job);
    }
}

/* The bilingual export of a batch run over two drawings, an earlier export in place: the
   new file replaces the earlier one only whole. A run that could not write it fails, says
   so naming the file, counts the error and leaves the earlier export byte for byte; swept
   over every injected fault, the export is the earlier one or the whole new one. */
TEST_F(BatchBilingual, TheExportReplacesTheEarlierOneOnlyWhole)
{
    fs::create_directories(dir / "drawings");
    fs::create_directories(dir / "out");
    const auto drawing = [](const char* name) { return "drawings/" + std::string(name); };
    // The graphic groups are given by the placement, so they are kept under the file name for the
    // expected lines further down.
    std::map<std::string, UInt32> groups;
    for (const char* name : {"a.dgn", "b.dgn"})
    {
        newFile(drawing(name).c_str());
        groups[name] = placeBilingual(name[0] == 'a' ? "NORTH" : "Line 1\nLine 2", "NORD", {1, 2, 3});
        mdlSystem_saveDesignFile();
    }
    newFile("start.dgn");
    const fs::path exported = dir / "out" / "export.txt";
    const std::string earlier = "# an earlier export\r\n\"x.dgn\",\"EAST\",\"EST\",\"\",\"Text:\",4, 0.00000, 0.00000, "
                                "0.00000\n";
    reporttest::writeFile(exported, earlier);
    // Both folders are watched: the drawings, which an export must not change, and the output
    // folder, where a leftover temporary file would show as well as a damaged export.
    const std::vector<fs::path> watched = {dir / "drawings", dir / "out"};
    const qmtest::Snapshot found = qmtest::snapshot(watched, false);
    // Declared outside the lambda and cleared at the start of each run, so after a run the test
    // can still look at its counts, while the lambda returns only success or failure.
    ScanStatisticsS stats{};
    const auto run = [&] {
        StringListP rows = mdlStringList_create(0, 8);
        for (const char* name : {"a.dgn", "b.dgn"})
        {
            long at = 0;
            mdlStringList_insertMember(&at, rows, -1, 2);
            mdlStringList_setMember(rows, at, path(drawing(name).c_str()).c_str(), nullptr);
            mdlStringList_setMember(rows, at + 1, L"<ALL>", nullptr);
            mdlStringList_setInfoFieldInt64(rows, at, 4, -1);
        }
        int errors = 0, passed = 0, conformed = 0, failed = 0, third = 0;
        stats = ScanStatisticsS{};
        const int status = batch_process(L"7", L"Roads", rows, L"", &errors, &passed, &conformed, &failed, &third,
                                         commandFunc_processModelsFunc, false, true, false, false, nullptr,
                                         exported.wstring().c_str(), &stats);
        mdlStringList_destroy(rows);
        return status == QX_SUCCESS;
    };
    const auto prepare = [&] {
        mdlSystem_closeDesignFile();
        qmtest::restore(watched, found);
        open("start.dgn");
        for (int kind : reporttest::kAllKinds)
            reportXMl_destroyDomRefAndRootNode(kind);
        createSearchTables();
    };

    // a whole run: the header and a line for each drawing's text, nothing beside
    prepare();
    // Arming with 0 makes no call fail but records every file call. The run therefore succeeds,
    // and its log gives the numbers of the calls that can be made to fail later.
    hostTesting::armFaults(0, hostTesting::Fault::DiskFull, hostTesting::FaultFiles);
    ASSERT_TRUE(run());
    const std::vector<std::string> calls = hostTesting::faultLog();
    hostTesting::disarmFaults();
    // Builds the record expected for one drawing. The feature is empty because the texts were
    // placed without one, the symbology is reduced to its label, and the origin is the 1, 2, 3 of
    // the placement.
    const auto line = [&](const char* name, const char* texts, const char* symbology) {
        return "\"" + toUtf8(path(drawing(name).c_str())) + "\"," + texts + ",\"\",\"" + symbology + "\"," +
               std::to_string(groups[name]) + ", 1.00000, 2.00000, 3.00000\n";
    };
    // the symbology's details name the session's levels and settings
    const std::regex details(R"re("(Text(?: Node)?:)[^"]*")re");
    EXPECT_EQ("#\r\n# Batch Output file exported from Quillmarsh : Version 8.01.69 MicroStation   (English) on "
              "<date>\r\n#\r\n# NOTE: New-line characters for text nodes will be replaced with the two characters "
              "'\\n'\r\n#\r\n\n# Columns:\n# Design File, English, French, Feature, Symbology, Graphic Group, X, Y, "
              "Z\n" + line("a.dgn", "\"NORTH\",\"NORD\"", "Text:") +
                  line("b.dgn", "\"Line 1\\nLine 2\",\"NORD\\n\"", "Text Node:"),
              std::regex_replace(qmtest::maskDates(reporttest::readFile(exported)), details, "\"$1\""));
    // Exactly one entry in the output folder shows that a successful run also clears away whatever
    // it wrote on the side before the export was replaced.
    EXPECT_EQ(1u, std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()));

    // the export's first write lost: the run fails and says so, the earlier export stays
    const auto write = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
        return call.rfind("write ", 0) == 0 && call.find("export.txt") != std::string::npos;
    });
    ASSERT_NE(calls.end(), write);
    prepare();
    // The log is indexed from 0 while faults are numbered from 1, as 0 means that none fails. An
    // index of 11 therefore has to be armed as 12. This holds only because prepare brings back the
    // same start state, so the second run makes the same calls.
    hostTesting::armFaults(unsigned(write - calls.begin()) + 1, hostTesting::Fault::DiskFull,
                           hostTesting::FaultFiles);
    EXPECT_FALSE(run());
    hostTesting::disarmFaults();
    // The comparison covers both folders at once: the earlier export has kept its bytes, no
    // partial file was left beside it, and the drawings were not touched.
    EXPECT_TRUE(qmtest::snapshot(watched, false) == found) << reporttest::readFile(exported);
    EXPECT_EQ(1, stats.counts[SCAN_STAT_ERRORS]);
    EXPECT_NE(std::string::npos, messagesText().find("ERROR: Couldn't write the batch output file '" +
                                                     toUtf8(exported.wstring()) + "'"))
        << messagesText();

    qmtest::SweepJob job{"bilingual export", watched, prepare, run};
    job.perFile = true;   // a drawing whose save fails fails the run, which still exports
    job.kinds = hostTesting::FaultFiles;
    qmtest::sweep(job);
}

} // namespace

namespace {

/* Search/Replace rewrites texts in place, shorter or longer, bilingual ones with their
   pairing: the drawing saved after it opens again and holds the new texts, each bilingual
   text still one. */
TEST_F(BatchBilingual, ADrawingSearchedAndReplacedOpensAgainWithItsBilingualTexts)
{
    struct Case
    {
        const char*               what;
        const wchar_t*            search;
        const wchar_t*            replace;
        std::vector<std::wstring> after;
    };
    // The second language of the two-line text was placed with one line only. After the pass it is
    // expected as a node whose second line is this filler, so both languages have the same number
    // of lines.
    const std::wstring node = L"Ligne\n[  TBT  ]";
    const Case cases[] = {
        // the two-line text is matched and written again too, as a node
        {"longer", L"*ROAD", L"*STREET", {node, L"Line A\nSIDE LANE", L"MAIN STREET", L"ROUTE", L"SIDE STREET"}},
        {"shorter", L"*ROAD", L"*RD", {node, L"Line A\nSIDE LANE", L"MAIN RD", L"ROUTE", L"SIDE RD"}},
    };
    // Counts the elements recognized as bilingual, reading every position and adding 1 for each
    // hit. The second test is made only for an element that could be read, as el holds nothing
    // useful otherwise.
    const auto bilingual = [] {
        size_t n = 0;
        const UInt32 end = mdlElement_getFilePos(FILEPOS_EOF, nullptr);
        for (UInt32 pos = 1; pos < end; ++pos)
        {
            MSElement el;
            n += mdlElement_read(&el, mdlModelRef_getActive(), pos) == SUCCESS && draftText_isBilingualText(&el);
        }
        return n;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        newFile("a.dgn");
        placeBilingual("MAIN ROAD", "ROUTE", {0, 0, 0});
        placeBilingual("Line A\nSIDE LANE", "Ligne", {0, 20, 0});
        ASSERT_NE(0u, addText(L"SIDE ROAD", {0, 40, 0}));
        ASSERT_EQ(SUCCESS, mdlSystem_saveDesignFile());
        const size_t pairs = bilingual();
        // Two placements with a text for each language make four. The plain text SIDE ROAD is not
        // counted, and the number has to be the same after the pass, which shows that the replaced
        // texts kept their marking.
        ASSERT_EQ(4u, pairs);
        if (ListModel* list = substDialog_getListModel(true))
            mdlListModel_empty(list, true);
        addSubstitution(c.search, c.replace);
        DICTIONARY_SETTINGS_BATCH_COMMANDS& commands = gSettings.dialog.batchProcess.commands;
        commands.iSubstitutions = 1;
        commands.substitutions.iWildcards = 1;
        commands.iReplaceWithAction = 0;
        searchActiveModel();
        // The drawing is saved, closed and opened again before anything is compared. The checks
        // then see what a later session would find, and a text that was written wrongly cannot
        // pass by still being right in memory.
        ASSERT_EQ(SUCCESS, mdlSystem_saveDesignFile());
        mdlSystem_closeDesignFile();

        open("a.dgn");
        std::vector<std::wstring> after = textStrings();
        std::sort(after.begin(), after.end());
        EXPECT_EQ(c.after, after);
        EXPECT_EQ(pairs, bilingual());
        mdlSystem_closeDesignFile();
    }
}

/* A drawing whose save fails keeps none of its changes: the batch fails, counts it as an
   error, and neither counts its substitutions as made nor writes their report rows. */
TEST_F(BatchCommand, ADrawingThatCannotBeSavedIsNotCountedAsChanged)
{
    for (const char* name : {"a.dgn", "b.dgn"})
    {
        newFile(name);
        ASSERT_NE(0u, addText(L"MAIN ROAD", {0, 0, 0}));
        ASSERT_EQ(SUCCESS, mdlSystem_saveDesignFile());
    }
    newFile("start.dgn");
    addSubstitution(L"*ROAD", L"*STREET");
    DICTIONARY_SETTINGS_BATCH_COMMANDS& commands = gSettings.dialog.batchProcess.commands;
    commands.iSubstitutions = 1;
    commands.substitutions.iWildcards = 1;
    commands.iReplaceWithAction = 0;
    // Runs the search over both drawings with a fresh list each time. The status is returned as it
    // is, since one run has to succeed and the other to fail, and the counts go to the caller's
    // statistics.
    const auto batch = [&](ScanStatisticsS* stats) {
        StringListP rows = mdlStringList_create(0, 8);
        for (const char* name : {"a.dgn", "b.dgn"})
        {
            long at = 0;
            mdlStringList_insertMember(&at, rows, -1, 2);
            mdlStringList_setMember(rows, at, path(name).c_str(), nullptr);
            mdlStringList_setMember(rows, at + 1, L"<ALL>", nullptr);
            mdlStringList_setInfoFieldInt64(rows, at, 4, -1);
        }
        int errors = 0, passed = 0, conformed = 0, failed = 0, third = 0;
        const int status = batch_process(L"7", L"Roads", rows, L"", &errors, &passed, &conformed, &failed, &third,
                                         commandFunc_processModelsFunc, false, true, false, false, nullptr, nullptr,
                                         stats);
        mdlStringList_destroy(rows);
        return status;
    };
    const fs::path b = dir / "b.dgn";
    mdlSystem_closeDesignFile();
    // The snapshot is taken with no drawing open, before the first run replaces anything. It is
    // needed because that run really changes both files, and the second one has to start from the
    // same texts.
    const qmtest::Snapshot drawings = qmtest::snapshot({dir / "a.dgn", b}, false);
    open("start.dgn");
    // the save of b.dgn is the first writing call that names it
    createSearchTables();
    ScanStatisticsS counted{};
    // A first run without any failing call, used to list the file calls and to show that both
    // drawings would be changed. Only against this count of two does the count of one below mean
    // something.
    hostTesting::armFaults(0, hostTesting::Fault::DiskFull, hostTesting::FaultFiles);
    ASSERT_EQ(QX_SUCCESS, batch(&counted));
    const std::vector<std::string> log = hostTesting::faultLog();
    hostTesting::disarmFaults();
    EXPECT_EQ(2, counted.counts[SCAN_STAT_CHANGED]);
    // Looks for the first call that concerns b.dgn, so the failure hits its save while a.dgn,
    // which comes earlier in the list, has already been saved.
    const auto call = std::find_if(log.begin(), log.end(),
                                   [](const std::string& c) { return c.find("b.dgn") != std::string::npos; });
    ASSERT_NE(log.end(), call);

    mdlSystem_closeDesignFile();
    // Puts the road texts back into both drawings; with the results of the first run the search
    // would find nothing left to replace. The report tables are created again too, since the row
    // counts at the end must not include the first run.
    qmtest::restore({dir / "a.dgn", b}, drawings);
    newFile("start.dgn");
    createSearchTables();
    ScanStatisticsS stats{};
    // The position in the log is counted from 0 and the armed call from 1, hence the 1 added. Both
    // runs have to make the same calls up to this point for the number to hit the same save.
    hostTesting::armFaults(unsigned(call - log.begin()) + 1, hostTesting::Fault::DiskFull, hostTesting::FaultFiles);
    EXPECT_NE(QX_SUCCESS, batch(&stats));
    hostTesting::disarmFaults();
    // One change and one error stand for a.dgn and b.dgn. The substitution in b.dgn had already
    // been made when its save failed, so its count and its rows may be added only once the save
    // has succeeded.
    EXPECT_EQ(1, stats.counts[SCAN_STAT_CHANGED]);
    EXPECT_EQ(1, stats.counts[SCAN_STAT_ERRORS]);
    EXPECT_NE(std::string::npos, messages->text().find("could not be saved: its changes were not kept"));
    // the report tells only of the drawing whose changes were kept
    for (int kind : {REPORT_TABLE_SearchReplace, REPORT_TABLE_MatchList, REPORT_TABLE_MatchSummary})
        EXPECT_EQ(1, reportRows(kind)) << kind;
}

} // namespace
