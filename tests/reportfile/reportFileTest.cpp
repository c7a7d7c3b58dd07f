// The report's design-file list: rows and their fields, references with their nesting,
// ignored, undisplayed and missing references, fixing rows, folders, adding files by mode
// and the model picker, design-file name options and the new report output folder.
#include "reportFileFixture.h"
#include <algorithm>
#include "mdlDialog.h"
#include "mdlHeap.h"
#include "reportRun.h"

using namespace reportfiletest;

namespace {

// Checks the identity rules of the list: a design file counts once per file and model whatever the
// case, and a reference counts once per attachment and level text. The same text variable is
// passed to two searches to show how the missing files add up.
TEST_F(ReportFileTest, RowsAreUniqueAndReferencesSitUnderTheirMaster)
{
    writeSite();
    open("site.dgn");
    // -7 is a value no call is expected to return, so the 0 checked below must have been written
    // by the insert.
    int row = -7, count = 0;
    EXPECT_EQ(0, reportFile_insertDgnFileByDgnAndModel(list, path("site.dgn").c_str(), L"Default", L"<ALL>", false, -1,
                                                       nullptr, 2, nullptr, &row, &count, nullptr));
    EXPECT_EQ(0, row);
    // the same file and model again, in another case: nothing added
    std::wstring upper = path("site.dgn");
    std::transform(upper.begin(), upper.end(), upper.begin(), ::towupper);
    EXPECT_EQ(0, reportFile_insertDgnFileByDgnAndModel(list, upper.c_str(), L"default", nullptr, false, -1, nullptr, 2,
                                                       nullptr, &row, &count, nullptr));
    // A duplicate still returns 0; the row number -1 is what tells the caller that nothing was
    // added, and the count stays at 1.
    EXPECT_EQ(-1, row);
    EXPECT_EQ(1, count);

    std::wstring missing;
    int found = 0;
    EXPECT_EQ(0, reportFile_getRefsByDisplayName(list, site().c_str(), 0, -1, &found, nullptr, &missing));
    // Only references that were found are counted: B and C make 2, and missing.dgn appears in the
    // text alone.
    EXPECT_EQ(2, found);
    EXPECT_EQ((std::vector<Row>{design(site()), reference(L"B, b.dgn, Default", 20, 0),
                                reference(L"C, c.dgn, Default", 40, 0)}),
              rows(list));
    // fields 5 and 6 carry the attachment id; the level text is made for the reference
    Int64 attach5 = 0, attach6 = 0;
    // Member 2 is the first member of row 1, the reference to b.dgn. That is the first attachment
    // made in site.dgn, hence id 1 in both fields.
    mdlStringList_getInfoFieldInt64(&attach5, list, 2, REPORTFILE_FIELD_ATTACH);
    mdlStringList_getInfoFieldInt64(&attach6, list, 2, REPORTFILE_FIELD_ATTACH2);
    EXPECT_EQ(1, attach5);
    EXPECT_EQ(1, attach6);
    const MSWChar* levels = nullptr;
    reportFile_getRow(list, 1, nullptr, &levels, nullptr, nullptr, nullptr);
    EXPECT_STREQ(L"<ALL>", levels);
    EXPECT_EQ(L"Referenced by file '" + site() + L"':\n * missing.dgn\n", missing);

    // found again: rows with the same attachment and levels are not doubled
    EXPECT_EQ(0, reportFile_getRefsByDisplayName(list, site().c_str(), 0, -1, &found, nullptr, nullptr));
    EXPECT_EQ(3, reportFile_numRows(list));
    // a second master's missing reference starts its own paragraph, its name unquoted
    reportFile_getRefsByDisplayName(list, site().c_str(), 0, -1, &found, nullptr, &missing);
    // The call appends to the text it is given: missing still holds the first paragraph, and the
    // new one follows after a blank line.
    EXPECT_EQ(L"Referenced by file '" + site() + L"':\n * missing.dgn\n\nReferenced by file " + site() +
                  L":\n * missing.dgn\n",
              missing);
}

// Runs the same reference walk with one rule changed at a time, on a fresh list and a freshly
// opened site.dgn for each case.
TEST_F(ReportFileTest, ReferenceWalkObeysDepthIgnoredListAndDisplay)
{
    writeSite();
    // Ignoring a file removes its own row but does not stop the walk: with "b.dgn" ignored, c.dgn
    // is still found through it. An entry may also name the model, as "c.dgn, Default" does. An
    // undisplayed reference is left out unless addUndisplayed is set.
    struct Case
    {
        const char* what;
        int nestLevel;
        const TChar* ignoredList;
        bool hideB, addUndisplayed;
        std::vector<std::wstring> refs;
    } cases[] = {
        {"all depths", -1, nullptr, false, false, {L"B, b.dgn, Default", L"C, c.dgn, Default"}},
        {"direct only", 1, nullptr, false, false, {L"B, b.dgn, Default"}},
        {"two levels", 2, nullptr, false, false, {L"B, b.dgn, Default", L"C, c.dgn, Default"}},
        {"ignored by file and model", -1, TEXT("c.dgn, Default"), false, false, {L"B, b.dgn, Default"}},
        {"ignored by file", -1, TEXT("b.dgn"), false, false, {L"C, c.dgn, Default"}},
        {"undisplayed", 1, nullptr, true, false, {}},
        {"undisplayed, added", 1, nullptr, true, true, {L"B, b.dgn, Default"}},
    };
    for (const Case& c : cases)
    {
        // Opened anew for each case, because hiding b.dgn changes the open design file and must
        // not reach the next case.
        open("site.dgn");
        if (c.hideB)
        {
            // Comes before the case's list is created, so leaving the test here leaks no list;
            // TearDown closes the design file.
            ASSERT_TRUE(hostTesting::setRefDisplay(directRef(L"b.dgn"), false));
        }
        gSettings.dialog.report.iAddUndisplayedRefs = c.addUndisplayed;
        StringListP l = mdlStringList_create(0, REPORTFILE_INFO_FIELDS);
        int row = -1;
        // The row number it returns is the master row for the walk below, so the insert has to
        // come first.
        reportFile_insertDgnFileByDgnAndModel(l, path("site.dgn").c_str(), L"Default", L"<ALL>", false, -1, nullptr, 2,
                                              nullptr, &row, nullptr, nullptr);
        TString ignoredText = c.ignoredList ? c.ignoredList : TEXT("");
        // The parameter takes wide text, and this copy must outlive the call. A case without a
        // list passes null instead of the empty copy.
        std::wstring ignoredWide(ignoredText.begin(), ignoredText.end());
        std::wstring missing;
        EXPECT_EQ(0, reportFile_getRefsByDgnAndModel(l, path("site.dgn").c_str(), L"Default", row, c.nestLevel, nullptr,
                                                     true, 2, nullptr, nullptr,
                                                     c.ignoredList ? ignoredWide.c_str() : nullptr, &missing))
            << c.what;
        // The design file's own row is filtered out, so an empty expectation means that no
        // reference was added.
        std::vector<std::wstring> got;
        for (const Row& r : rows(l))
            if (r.kind == REPORTFILE_ROW_REFERENCE)
                got.push_back(r.name);
        EXPECT_EQ(c.refs, got) << c.what;
        mdlStringList_destroy(l);
        mdlSystem_closeDesignFile();
    }
}

// Builds two design files with one direct reference each, giving row 0 site, row 1 B, row 2 other
// and row 3 C, then removes rows and checks that the master numbers are put right.
TEST_F(ReportFileTest, RemovingAndFixingRowsKeepsReferencesUnderTheDesignFileAbove)
{
    writeSite();
    writeDgn("other.dgn", {}, {{L"c.dgn", L"C"}});
    open("site.dgn");
    int first = -1, second = -1;
    reportFile_insertDgnFileByDgnAndModel(list, path("site.dgn").c_str(), L"Default", L"<ALL>", false, -1, nullptr, 2,
                                          nullptr, &first, nullptr, nullptr);
    // Depth 1 keeps c.dgn out of the rows of site.dgn. Otherwise other.dgn would not become row 2,
    // and the member numbers used below would be wrong.
    reportFile_getRefsByDisplayName(list, site().c_str(), first, 1, nullptr, nullptr, nullptr);
    reportFile_insertDgnFileByDgnAndModel(list, path("other.dgn").c_str(), L"Default", L"<ALL>", false, -1, nullptr,
                                          2, nullptr, &second, nullptr, nullptr);
    // An ASSERT, because the searches, counts and deletion that follow all rely on this row
    // number.
    ASSERT_EQ(2, second);
    // The master is named by its display name, so it need not be the open design file; site.dgn is
    // still open here.
    reportFile_getRefsByDisplayName(list, (path("other.dgn") + L", Default").c_str(), second, 1, nullptr, nullptr,
                                    nullptr);
    // The second argument is the member to start from and the third the master row to match.
    EXPECT_EQ(1, reportFile_countRefsByMasterRow(list, 0, 0));
    EXPECT_EQ(1, reportFile_countRefsByMasterRow(list, 0, 2));
    EXPECT_EQ(1, reportFile_countRefsByMasterRow(list, 6, 2));   // from member 6 (row 3) on
    // Member 4 is row 2, and B at row 1 lies before it, so no reference of master 0 is left to
    // count.
    EXPECT_EQ(0, reportFile_countRefsByMasterRow(list, 4, 0));

    // the second design-file row goes: its reference now belongs to the row above
    ASSERT_EQ(SUCCESS, mdlStringList_deleteMember(list, 4, 2));
    // Two members, row 2, were deleted, so C moved up from row 3 to row 2 while its stored master
    // was still 2, its own row number. The fix gives it the nearest design-file row above, row 0.
    EXPECT_EQ(0, reportFile_fixStringListRows(list));
    EXPECT_EQ((std::vector<Row>{design(site()), reference(L"B, b.dgn, Default", 20, 0),
                                reference(L"C, c.dgn, Default", 20, 0)}),
              rows(list));
    // Takes both references of row 0, the adopted one included, and leaves the design-file row
    // itself.
    EXPECT_EQ(0, reportFile_removeRefsByMasterRow(list, 0));
    EXPECT_EQ((std::vector<Row>{design(site())}), rows(list));
    EXPECT_EQ(QX_ERROR, reportFile_fixStringListRows(nullptr));
}

// Three levels of folders with one design file each show the order in which a folder is read, and
// a text file shows what happens to other files found on the way.
TEST_F(ReportFileTest, FolderAddsEveryDesignFileBelowItSubFoldersFirst)
{
    writeDgn("tree/z.dgn");
    writeDgn("tree/sub/a.dgn");
    writeDgn("tree/sub/deeper/d.dgn");
    std::ofstream(dir / "tree" / "notes.txt") << "not a drawing\n";
    int row = -1, count = 0;
    // The row returned is that of the first file added, here the one from the deepest folder, and
    // the count covers the whole tree.
    EXPECT_EQ(0, reportFile_addFileOrDirToStringList(list, path("tree").c_str(), L"<ALL>", &row, -1, &count, nullptr,
                                                     nullptr));
    EXPECT_EQ((std::vector<Row>{design(path("tree/sub/deeper/d.dgn") + L", Default"),
                                design(path("tree/sub/a.dgn") + L", Default"),
                                design(path("tree/z.dgn") + L", Default")}),
              rows(list));
    EXPECT_EQ(3, count);
    EXPECT_EQ(0, row);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());   // the text file is passed over

    // a pattern adds its design files; nothing matched is a failure
    StringListP byPattern = mdlStringList_create(0, REPORTFILE_INFO_FIELDS);
    // Unlike a folder, a pattern does not go into sub-folders: only z.dgn is added, although *.*
    // also matches notes.txt in the same folder.
    EXPECT_EQ(0, reportFile_addFileOrDirToStringList(byPattern, path("tree/*.*").c_str(), L"<ALL>", nullptr, -1,
                                                     nullptr, nullptr, nullptr));
    EXPECT_EQ((std::vector<Row>{design(path("tree/z.dgn") + L", Default")}), rows(byPattern));
    // The tree holds no .cel file, so the pattern finds nothing and the result is an error, not an
    // empty success.
    EXPECT_EQ(QX_ERROR, reportFile_addFileOrDirToStringList(byPattern, path("tree/*.cel").c_str(), L"<ALL>", nullptr,
                                                            -1, nullptr, nullptr, nullptr));
    mdlStringList_destroy(byPattern);
}

// With the find-references argument set to true, the insert adds its row and leaves the search to
// a queued command that carries the display name. The command is only looked at here and runs in
// TearDown.
TEST_F(ReportFileTest, FindingReferencesLaterIsQueuedWithTheDisplayName)
{
    writeDgn("x.dgn");
    // Drops events recorded while the design file was being written, so that only those of the
    // insert are examined.
    hostTesting::clearEvents();
    EXPECT_EQ(0, reportFile_insertDgnFileByDgnAndModel(list, path("x.dgn").c_str(), L"Default", L"<ALL>", true, -1,
                                                       nullptr, 2, nullptr, nullptr, nullptr, nullptr));
    std::vector<std::wstring> queued;
    // Other events may be recorded as well, so the loop picks out queued commands with this
    // number. Comparing the whole vector also proves there was exactly one.
    for (const hostTesting::HostEvent& e : hostTesting::events())
        if (e.kind == hostTesting::HostEvent::CommandQueued && e.number == REPORTFILE_CMD_FINDREFS)
            queued.push_back(e.text);
    EXPECT_EQ((std::vector<std::wstring>{path("x.dgn") + L", Default"}), queued);
}

/* Adding files ------------------------------------------------------------------------- */

TEST_F(ReportFileTest, UnreadableAndUnsupportedFilesAreReportedAndSkipped)
{
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the file is read.
    std::ofstream(dir / "notes.txt") << "plain text\n";
    // a version 7 cell library: a type-5 header record of two words and its data
    std::ofstream(dir / "old.cel", std::ios::binary) << std::string("\x08\x05\x02\x00\x00\x00\x00\x00", 8);
    // Naming such a file directly gives a warning and an error, whereas the folder walk passes
    // over a text file silently. The two kinds of file have different warnings, each with the full
    // path.
    struct Case { std::string file; std::wstring text; } cases[] = {
        {"notes.txt", L"WARNING: The file:\n '" + path("notes.txt") +
                          L"'\ncould not be opened for reading as a standard CAD file."},
        {"old.cel", L"WARNING: MicroStation Version 7 cell libraries are not supported by this tool. The following "
                    L"file will be skipped:\n\n '" + path("old.cel") + L"'"},
    };
    for (const Case& c : cases)
    {
        hostTesting::clearMessageBoxes();
        EXPECT_EQ(QX_ERROR, reportFile_insertDgnFile(list, path(c.file).c_str(), nullptr, L"<ALL>", 1, false, nullptr,
                                                     nullptr, nullptr));
        // An ASSERT, because the lines below read element 0, which would not exist if no box had
        // been shown.
        ASSERT_EQ(1u, hostTesting::messageBoxes().size()) << c.file;
        EXPECT_EQ(-119, hostTesting::messageBoxes()[0].id);
        EXPECT_EQ(c.text, hostTesting::messageBoxes()[0].text);
        EXPECT_EQ(0, reportFile_numRows(list));
    }
    // Neither the generating flag nor the prompt block may stay on after a failed insert.
    EXPECT_FALSE(gSettings.dialog.report.bGenerating);
    EXPECT_FALSE(report_blockMSPrompts(2));   // prompts blocked while adding only

    // prompts a run blocked stay blocked after a file is added during it
    report_blockMSPrompts(1);
    // This file cannot be added, so the block set by the caller has to survive a failing insert
    // too. The result of the insert itself is not of interest here.
    reportFile_insertDgnFile(list, path("notes.txt").c_str(), nullptr, L"<ALL>", 1, false, nullptr, nullptr, nullptr);
    // The value returned shows that the block was still on after the insert.
    EXPECT_TRUE(report_blockMSPrompts(0));
}

// Runs the non-interactive modes over a file with two design models and a sheet, where only the
// default model has an attachment. For mode 5 a second file is used whose attachment is not a
// border sheet.
TEST_F(ReportFileTest, ModesChooseTheModelsOfAFile)
{
    writeDgn("border.dgn");
    writeDgn("sheets.dgn", {{L"Plan"}, {L"Layout", MODELTYPE_Sheet}}, {{L"border.dgn", L"BS"}});
    writeDgn("other.dgn");
    writeDgn("plain.dgn", {{L"Plan"}}, {{L"other.dgn", L"O"}});
    const std::wstring sheets = path("sheets.dgn");
    // Not const, because the setting takes a pointer to writable text. The string must live as
    // long as the setting points to it.
    TString borderList = TEXT("border.dgn");
    // Mode 2 is called without a model name and then takes Default. In mode 5 a model stays only
    // if it references a file of the border list: Default attaches border.dgn and stays, while
    // Plan and Layout have no references and go. The attachment of plain.dgn is other.dgn, so
    // nothing remains of that file.
    struct Case
    {
        const char* what;
        int mode;
        std::string file;
        std::vector<Row> want;
    } cases[] = {
        {"all", 1, "sheets.dgn",
         {design(sheets + L", Default"), design(sheets + L", Plan"), design(sheets + L", Layout")}},
        {"as named", 2, "sheets.dgn", {design(sheets + L", Default")}},
        {"design models", 3, "sheets.dgn", {design(sheets + L", Default"), design(sheets + L", Plan")}},
        {"sheet models", 4, "sheets.dgn", {design(sheets + L", Layout")}},
        // the default model attaches the border sheet: kept with its reference; the others go
        {"border sheet kept", 5, "sheets.dgn", {design(sheets + L", Default"), reference(L"BS, border.dgn, Default", 20, 0)}},
        {"no border sheet", 5, "plain.dgn", {}},
    };
    gSettings.iNonGraphical = 1;   // a walk that adds nothing asks no one
    for (const Case& c : cases)
    {
        gSettings.config.cBorderSheetsP = borderList.data();
        StringListP l = mdlStringList_create(0, REPORTFILE_INFO_FIELDS);
        // Neither of the two expected results, so both 0 and -1 have to come from the call.
        int row = -7;
        EXPECT_EQ(0, reportFile_insertDgnFile(l, path(c.file).c_str(), nullptr, L"<ALL>", c.mode, false, &row, nullptr,
                                              nullptr))
            << c.what;
        EXPECT_EQ(c.want, rows(l)) << c.what;
        // An insert that ends with no rows is still a success; the caller can tell only from the
        // row number -1.
        EXPECT_EQ(c.want.empty() ? -1 : 0, row) << c.what;
        mdlStringList_destroy(l);
        mdlSystem_closeDesignFile();
    }
    // The setting points into the local borderList and must not keep that address after the test
    // returns.
    gSettings.config.cBorderSheetsP = nullptr;
}

// Drives the model picker with scripted steps. Each step is pushed before the insert that opens
// the dialog and acts in place of the user while that dialog is up.
TEST_F(ReportFileTest, ModelPickerInAGraphicalRunAndItsBatchFallback)
{
    writeDgn("two.dgn", {{L"Plan"}});
    const std::wstring two = path("two.dgn");
    // Cancel: nothing added
    bool listed = false;
    hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxListSelect, [&](MSDialog* db) {
        // A missing item or list leaves listed false, so the test fails at its check instead of
        // crashing inside the dialog.
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox, 0);
        ListModel* shown = item ? mdlDialog_listBoxGetListModelP(item->rawItemP) : nullptr;
        // Two rows, one for Default and one for Plan.
        listed = shown && mdlListModel_getRowCount(shown) == 2;
        hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxListSelect, QXLIB_ITEMID_MsgBoxCancel);
    });
    // Mode 0 asks for the model. Cancel gives an error and leaves the list untouched, unlike a
    // mode that merely matches no model.
    EXPECT_EQ(QX_ERROR, reportFile_insertDgnFile(list, two.c_str(), nullptr, L"<ALL>", 0, false, nullptr, nullptr,
                                                 nullptr));
    EXPECT_TRUE(listed);
    EXPECT_EQ(0, reportFile_numRows(list));
    // OK with the preselection (the default model), then with a row the user picked
    for (int picked : {-1, 1})
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxListSelect, [picked](MSDialog*) {
            // picked is captured by value, because the steps run only after the loop that pushed
            // them has ended. -1 leaves the preselection alone, and 1 selects the second row,
            // Plan.
            if (picked >= 0)
                hostTesting::selectRow(QXLIB_DIALOGID_MsgBoxListSelect, RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox,
                                       picked);
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxListSelect, QXLIB_ITEMID_MsgBoxOK);
        });
    // Both steps are already waiting, and they are used in the order pushed: mode 6 takes the
    // first and gets Default, mode 0 takes the second and gets Plan.
    EXPECT_EQ(0, reportFile_insertDgnFile(list, two.c_str(), nullptr, L"<ALL>", 6, false, nullptr, nullptr, nullptr));
    EXPECT_EQ(0, reportFile_insertDgnFile(list, two.c_str(), nullptr, L"<ALL>", 0, false, nullptr, nullptr, nullptr));
    EXPECT_EQ((std::vector<Row>{design(two + L", Default"), design(two + L", Plan")}), rows(list));

    // a non-graphical run never asks: the default model, and the setting is logged as wrong
    gSettings.iNonGraphical = 1;
    // A list of its own is needed, because the first one already holds Default and would drop it
    // as a duplicate.
    StringListP batch = mdlStringList_create(0, REPORTFILE_INFO_FIELDS);
    EXPECT_EQ(0, reportFile_insertDgnFile(batch, two.c_str(), nullptr, L"<ALL>", 0, false, nullptr, nullptr, nullptr));
    EXPECT_EQ((std::vector<Row>{design(two + L", Default")}), rows(batch));
    mdlStringList_destroy(batch);
    // In batch the complaint goes to the log file instead of a message box. The log is printed if
    // the text is not found.
    EXPECT_NE(std::string::npos,
              messageLog().find("ERROR: The setting for 'AddAllModels' can not be set to 0 when running in Batch mode. "
                                "This option requires user input"))
        << messageLog();
}

// Tests the hook that fills the module's own list from the active model, including the single
// warning that collects the references not found.
TEST_F(ReportFileTest, ModelListOfTheActiveModelIsMadeOnce)
{
    writeSite();
    open("site.dgn");
    // With automatic search on and depth 1, b.dgn is added but c.dgn below it is not.
    gSettings.config.bReportAutoGetRefs = 1;
    gSettings.config.iReportRefsNestLevel = 1;
    EXPECT_EQ(0, reportHooks_initModelStringList(nullptr, nullptr, mdlModelRef_getActive()));
    // An ASSERT, because rows() would otherwise be given a null list.
    ASSERT_NE(nullptr, reportFile_getList());
    EXPECT_EQ((std::vector<Row>{design(site()), reference(L"B, b.dgn, Default", 20, 0)}), rows(reportFile_getList()));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(L"WARNING: The following reference files could not be found:\n\nReferenced by file '" + site() +
                  L"':\n * missing.dgn\n",
              hostTesting::messageBoxes()[0].text);
    // a list that exists is kept
    StringListP made = reportFile_getList();
    // Passing no model is fine here, since the list already exists and nothing has to be built.
    EXPECT_EQ(0, reportHooks_initModelStringList(nullptr, nullptr, nullptr));
    // Compares the pointers, so a list rebuilt with equal rows would fail as well.
    EXPECT_EQ(made, reportFile_getList());
}

/* Names and folders -------------------------------------------------------------------- */

TEST_F(ReportFileTest, DesignFileNameOptions)
{
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"QM_ROOT", L"/p", 6));
    // Defined through the other variable, so it has to be expanded to give /p/q/. Option 3 yields
    // r/x.dgn, the part of the path after that folder.
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"MS_DEF", L"$(QM_ROOT)/q/", 6));
    // Options 0 and 4 keep the model in the name and return an empty model text; the others split
    // it off. Options 8 and 9 keep one and two folders in front of the file name, so /p/q/r/x.dgn
    // becomes .../r/x.dgn and .../q/r/x.dgn.
    struct Case { int option; const wchar_t* name; const wchar_t* model; } cases[] = {
        {0, L"/p/q/r/x.dgn, Default", L""},
        {1, L"/p/q/r/x.dgn", L"Default"},
        {2, L"x.dgn", L"Default"},
        {3, L"r/x.dgn", L"Default"},
        {4, L"x.dgn, Default", L""},
        {8, L".../r/x.dgn", L"Default"},
        {9, L".../q/r/x.dgn", L"Default"},
    };
    for (const Case& c : cases)
    {
        // The buffers start as "?", so an empty model text has to be written by the call and
        // cannot be left over.
        MSWChar out[MAXFILELENGTH] = L"?", model[512] = L"?", logical[22] = L"?";
        EXPECT_EQ(0, reportFile_formatDesignFileName(out, model, logical, L"/p/q/r/x.dgn, Default", c.option));
        EXPECT_STREQ(c.name, out) << c.option;
        EXPECT_STREQ(c.model, model) << c.option;
    }
    // the compacted forms stay within their lengths and keep the file name
    const std::wstring longPath = L"/projects/highways/northern-bypass/section-12/drawings/x.dgn, Default";
    // The first pair spells out its type so that the plain braces after it can follow it. The path
    // is 60 characters long, 69 with the model name, so the limit of 32 forces a cut while 128
    // holds even the full text.
    for (auto [option, most] : {std::pair{5, 32u}, {6, 64u}, {7, 128u}})
    {
        MSWChar out[MAXFILELENGTH] = L"";
        // The model and logical-name buffers may be null when the caller wants only the name.
        EXPECT_EQ(0, reportFile_formatDesignFileName(out, nullptr, nullptr, longPath.c_str(), option));
        EXPECT_LE(std::wcslen(out), most);
        EXPECT_NE(nullptr, std::wcsstr(out, L"x.dgn")) << option;
    }
    MSWChar out[MAXFILELENGTH];
    // An option outside the known range is refused, and so is a null name on the next line.
    EXPECT_EQ(QX_ERROR, reportFile_formatDesignFileName(out, nullptr, nullptr, L"/p/q/r/x.dgn, Default", 10));
    EXPECT_EQ(QX_ERROR, reportFile_formatDesignFileName(out, nullptr, nullptr, nullptr, 1));
}

// Takes the creation of a discipline through its text prompt: a rejected name, Cancel, a name
// already in use, and a copy of an existing discipline with and without its configuration file.
TEST_F(ReportFileTest, NewReportOutputFolderAsksAgainForAnInvalidName)
{
    const fs::path reports = dir / "Reports";
    fs::create_directories(reports);
    // Points the setting at the test's own folder, so folders and .cfg files are made there.
    // TearDown puts the old path back with the rest of the configuration.
    std::wcscpy(gSettings.config.cReportDisciplinesDirW, reports.wstring().c_str());
    std::vector<std::wstring> prompts;
    // One step for each time the prompt opens. The steps run later, so typed is captured by value,
    // while prompts is captured by reference to collect what they see.
    for (const wchar_t* typed : {L"a:b", L"Bypass"})
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxText, [&prompts, typed](MSDialog*) {
            // The field is read before it is overwritten, which records what the prompt offered:
            // first the name passed in, then the rejected "a:b" for the user to correct.
            std::wstring shown;
            hostTesting::getItemValue(&shown, QXLIB_DIALOGID_MsgBoxText, RTYPE_Text, QXLIB_ITEMID_MsgBoxTextField);
            prompts.push_back(shown);
            hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxText, RTYPE_Text, QXLIB_ITEMID_MsgBoxTextField, typed);
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxText, QXLIB_ITEMID_MsgBoxOK);
        });
    // Used both ways: its text is the first proposal, and the accepted name is written back into
    // it.
    MSWChar name[512] = L"Untitled";
    EXPECT_EQ(0, reportFile_createNewDiscipline(name, nullptr, true));
    EXPECT_STREQ(L"Bypass", name);
    EXPECT_EQ((std::vector<std::wstring>{L"Untitled", L"a:b"}), prompts);
    EXPECT_TRUE(fs::is_directory(reports / "Bypass"));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    // Position 0 means that the message starts with this text; whatever follows is not checked.
    EXPECT_EQ(0u, hostTesting::messageBoxes()[0].text.find(L"WARNING: The discipline name: 'a:b' is not valid.\n\n"));

    // Cancel; and a folder that exists is refused
    hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxText, [](MSDialog*) {
        hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxText, QXLIB_ITEMID_MsgBoxCancel);
    });
    EXPECT_EQ(QX_ERROR, reportFile_createNewDiscipline(name, nullptr, false));
    hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxText, [](MSDialog*) {
        // Nothing is typed, so the proposal is accepted as it is. name still holds "Bypass" after
        // the cancelled call, and that folder exists.
        hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxText, QXLIB_ITEMID_MsgBoxOK);
    });
    // Removes the warning about "a:b", so that the count of 1 below is for the refused name alone.
    hostTesting::clearMessageBoxes();
    EXPECT_EQ(QX_ERROR, reportFile_createNewDiscipline(name, nullptr, false));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(0u, hostTesting::messageBoxes()[0].text.find(L"WARNING: A discipline named 'Bypass' already exists."));

    // made from another discipline: its configuration file is copied; a missing one is reported
    std::ofstream(reports / "Base.cfg") << "# base\n";
    for (const wchar_t* typed : {L"Kerbs", L"Verges"})
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxText, [typed](MSDialog*) {
            hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxText, RTYPE_Text, QXLIB_ITEMID_MsgBoxTextField, typed);
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxText, QXLIB_ITEMID_MsgBoxOK);
        });
    hostTesting::clearMessageBoxes();
    // The second argument names the discipline to copy from: Base.cfg in the reports folder
    // becomes Kerbs.cfg beside it, and the new folder is made as well.
    EXPECT_EQ(0, reportFile_createNewDiscipline(name, L"Base", false));
    EXPECT_EQ("# base\n", qmlog::readFile(reports / "Kerbs.cfg"));
    EXPECT_TRUE(fs::is_directory(reports / "Kerbs"));
    EXPECT_EQ(QX_ERROR, reportFile_createNewDiscipline(name, L"Gone", false));
    // When the source is missing, the new folder is not made either, so no half-finished
    // discipline is left behind.
    EXPECT_FALSE(fs::exists(reports / "Verges"));
    // Boxes were cleared before both calls, so one box also shows that the successful copy gave no
    // warning.
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(L"WARNING: The discipline named '" + (reports / "Gone.cfg").wstring() + L"' could not be found.",
              hostTesting::messageBoxes()[0].text);
}

} // namespace
