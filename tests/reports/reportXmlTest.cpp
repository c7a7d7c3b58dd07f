// Native XML report files: a run's documents written and read back through the column
// template, the information file kept over runs, a root without AllRows, files without
// ColumnNames, and the counts of an information row.
#include "reportFixture.h"

using namespace reporttest;

namespace {

// Stops with the root element still open, so every file built from it must add its own closing
// ECSchema tag. The export is compared with it byte for byte, including the line break after the
// declaration.
const char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<ECSchema schemaName=\"Quillmarsh XML Report\" nameSpacePrefix=\"QM\" version=\"1.0\">";

class ReportXml : public ::testing::Test
{
protected:
    // The order of these members matters: settings and rep are both built from temp's path.
    qmtest::TempFolder temp;
    ReportSettings     settings{temp.path()};
    fs::path           rep = temp.path() / "Rep";
};

TEST_F(ReportXml, ARunsDocumentsReadBackThroughTheColumnTemplate)
{
    gSettings.dialog.report.design.iMSLevel = 1;
    gSettings.dialog.report.design.iRefScale = 1;
    gSettings.dialog.report.iDesignFileNameOpt = 1;
    // A writable array, as the slot call takes a non-const name.
    wchar_t table[] = L"Report_Dgn_7";
    ASSERT_EQ(0, reportXml_initDomRefAndRootNode(16, table, true));
    // Needs the slot opened above, since the columns go into its document. Together with the name
    // option they are Design_File, Model_Name, Reference_Logical_Name, MSLevel and Ref_Scale,
    // which is the order readRows returns values in.
    ASSERT_EQ(0, report_createDesignTable(nullptr, table));
    // values in another order than the columns, one row without a column, text needing escapes
    addRow(16, {{L"MSLevel", L"Kerbs"}, {L"Design_File", L"C:/a & \"b\" <c>.dgn"}, {L"Model_Name", L"Bob's"},
                {L"Reference_Logical_Name", L"r\u00e9f"}, {L"Ref_Scale", L"1.000"}});
    // Leaves out three of the five columns, which must read back as <null> in their own places
    // instead of shifting 2.000 to the left.
    addRow(16, {{L"Design_File", L"b.dgn"}, {L"Ref_Scale", L"2.000"}});
    ASSERT_EQ(0, reportXml_exportFile(table, document(16), false));
    EXPECT_EQ(0, reportXMl_destroyDomRefAndRootNode(16));
    // Destroying the slot also clears it, so a later lookup cannot return a document that is gone.
    EXPECT_EQ(nullptr, document(16));

    const fs::path file = rep / "Report_Dgn_7.xml";
    std::string text = readFile(file);
    EXPECT_EQ(0u, text.find(kHead)) << text;
    // The column template has to stand before the rows in the file.
    EXPECT_LT(text.find("<ColumnNames>"), text.find("<AllRows>"));
    // Nothing with the .new suffix may stay beside the report once the export has succeeded.
    EXPECT_FALSE(fs::exists(rep / "Report_Dgn_7.xml.new"));
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{
                  {L"C:/a & \"b\" <c>.dgn", L"Bob's", L"r\u00e9f", L"Kerbs", L"1.000"},
                  {L"b.dgn", L"<null>", L"<null>", L"<null>", L"2.000"}}),
              readRows(file));
}

TEST_F(ReportXml, OpeningASlotKeepsOrStartsTheFile)
{
    // Holds one row, despite its name. The test adds another, so the result is two rows where the
    // file is kept and one where it is started afresh.
    const std::string twoRows = std::string(kHead) +
                                "<ColumnNames><Report_Number/><User_Name/></ColumnNames>"
                                "<AllRows><Row><Report_Number>1</Report_Number><User_Name>ann</User_Name></Row>"
                                "</AllRows></ECSchema>";
    // rows is the number expected after one row was added, not the number in body.
    const struct { int kind; bool overwrite; const char* body; size_t rows; } cases[] = {
        {1, false, twoRows.c_str(), 2},                      // the information file keeps its rows
        {16, true, twoRows.c_str(), 1},                      // the others start afresh
        {1, false, "<ECSchema schemaName=\"x\"/>", 1},         // a root without AllRows gains one
        {1, false, "not xml", 1},                            // an unreadable file starts afresh
        {1, false, nullptr, 1},                              // no file
    };
    for (const auto& c : cases)
    {
        // body may be null, and a std::string must not be built from a null pointer.
        SCOPED_TRACE(std::to_string(c.kind) + (c.body ? c.body : "(none)"));
        wchar_t table[] = L"Report_T_1";
        const fs::path file = rep / "Report_T_1.xml";
        // Each case reuses one file name, so the file of the case before must go first; the last
        // case depends on finding none.
        fs::remove(file);
        if (c.body)
            writeFile(file, c.body);
        ASSERT_EQ(0, reportXml_initDomRefAndRootNode(c.kind, table, c.overwrite));
        EXPECT_EQ(!c.body, !fs::exists(file));   // an overwritten file stays until the document is saved over it
        // The added row must land in the kept document as well as in a fresh one, whichever way
        // the slot was opened.
        addRow(c.kind, {{L"Report_Number", L"2"}, {L"User_Name", L"jo"}});
        ASSERT_EQ(0, reportXml_exportFile(table, document(c.kind), false));
        reportXMl_destroyDomRefAndRootNode(c.kind);
        std::string text = readFile(file);
        size_t rows = 0;
        // The pattern does not match <AllRows>, so only the row elements are counted.
        for (size_t at = text.find("<Row>"); at != std::string::npos; at = text.find("<Row>", at + 1))
            ++rows;
        EXPECT_EQ(c.rows, rows) << text;
        // The first and last match being the same shows that a kept file did not gain a second
        // AllRows.
        EXPECT_EQ(text.find("<AllRows>"), text.rfind("<AllRows>"));
        EXPECT_NE(std::string::npos, text.find("<User_Name>jo</User_Name>"));
    }
}

TEST_F(ReportXml, SlotArgumentsAndUnknownKinds)
{
    wchar_t table[] = L"Report_T_2";
    CXmlDom** dom = nullptr;
    CXmlNode** root = nullptr;
    CXmlNode** allRows = nullptr;
    // Kinds are single bits, so 3 is refused although both of its bits are valid kinds by
    // themselves.
    for (int kind : {0, 3, 512, -1})
    {
        EXPECT_EQ(32768, reportXml_initDomRefAndRootNode(kind, table, true));
        EXPECT_EQ(32768, reportXml_getDomRefAndRootNode(kind, &dom, &root, &allRows));
        EXPECT_EQ(32768, reportXMl_destroyDomRefAndRootNode(kind));
    }
    EXPECT_EQ(32768, reportXml_initDomRefAndRootNode(2, nullptr, true));
    // One null output pointer is enough for the call to be refused, even with a valid kind.
    EXPECT_EQ(32768, reportXml_getDomRefAndRootNode(2, &dom, nullptr, &allRows));
    EXPECT_EQ(32768, reportXml_exportFile(nullptr, nullptr, false));
    // no reporting discipline folder: the path builder's failure
    gSettings.config.cReportDisciplinesDirW[0] = 0;
    // Kept last: with the folder setting emptied, a refusal above could come from the missing path
    // instead of the argument under test. Kind, name and flag are valid here, so the folder alone
    // causes the failure.
    EXPECT_EQ(32768, reportXml_initDomRefAndRootNode(2, table, true));
}

TEST_F(ReportXml, TemplateWithoutColumnNamesOrFile)
{
    writeFile(rep / "a.xml", std::string(kHead) + "<AllRows/></ECSchema>");
    // Starts at a value that neither outcome gives, so a call that leaves it unset is noticed.
    int status = -1;
    EXPECT_TRUE(templateColumns(rep / "a.xml", &status).empty());
    EXPECT_EQ(0, status);
    // Both files give an empty list; only the status tells a file without ColumnNames (0) from one
    // that cannot be opened (32768).
    EXPECT_TRUE(templateColumns(rep / "missing.xml", &status).empty());
    EXPECT_EQ(32768, status);
    // A column element without a ColumnType attribute reads as type 0.
    writeFile(rep / "b.xml", "<ECSchema><ColumnNames><A ColumnType=\"4\"/><B/></ColumnNames></ECSchema>");
    EXPECT_EQ((std::vector<Column>{{L"A", 4}, {L"B", 0}}), templateColumns(rep / "b.xml"));
}

TEST_F(ReportXml, InfoCountsChangeTheFirstMatchingRowOnly)
{
    // Builds a row whose user and date are the values updateInfo matches on; errors is raw XML,
    // empty for a row that has no count yet.
    auto row = [](const char* user, const char* date, const char* errors) {
        return std::string("<Row><Report_Number>1</Report_Number><User_Name>") + user + "</User_Name><Action_Date>" +
               date + "</Action_Date>" + errors + "</Row>";
    };
    const fs::path file = rep / "Report_Inf_7.xml";
    // Rows two and three share user and date, so only their order can decide which one is updated.
    // The apostrophe in the name checks that it does not upset the matching.
    writeFile(file, std::string(kHead) + "<AllRows>" + row("ann", "d1", "") + row("O'Brien", "d1", "") +
                        row("O'Brien", "d1", "<Num_Errors>5</Num_Errors>") + row("", "d2", "") + "</AllRows></ECSchema>");
    // The arguments are report number, errors, passed, date and user: this writes 3 errors and 9
    // passed into row two.
    EXPECT_EQ(0, reportXml_updateInfo(L"7", 3, 9, L"d1", L"O'Brien"));
    // An empty user is matched like any other value and finds the row with the empty User_Name.
    EXPECT_EQ(0, reportXml_updateInfo(L"7", 4, 8, L"d2", L""));
    // The date fits no row. That still returns 0, and the count of 1 must not turn up in the file.
    EXPECT_EQ(0, reportXml_updateInfo(L"7", 1, 1, L"d9", L"ann"));   // no match
    std::string text = readFile(file);
    const std::string rowTwo = row("O'Brien", "d1", "");
    EXPECT_NE(std::string::npos, text.find("<Num_Errors>3</Num_Errors>")) << text;
    EXPECT_NE(std::string::npos, text.find("<Num_Passed>9</Num_Passed>"));
    EXPECT_NE(std::string::npos, text.find("<Num_Errors>5</Num_Errors>"));   // the second match kept
    // The new count occurs once, so the second row with the same user and date was not changed as
    // well.
    EXPECT_EQ(text.find("<Num_Errors>3</Num_Errors>"), text.rfind("<Num_Errors>3"));
    EXPECT_NE(std::string::npos, text.find("<Num_Errors>4</Num_Errors>"));
    EXPECT_EQ(std::string::npos, text.find("<Num_Errors>1</Num_Errors>"));
    // the first O'Brien row is the changed one
    EXPECT_LT(text.find("O'Brien"), text.find("<Num_Errors>3</Num_Errors>"));
    // The 5 belongs to row three, so a 3 placed between the first O'Brien and that 5 can only be
    // in row two.
    EXPECT_LT(text.find("<Num_Errors>3</Num_Errors>"), text.find("<Num_Errors>5</Num_Errors>"));

    // A missing file is a failure, whereas a file with nothing to update, as below, is a success.
    EXPECT_EQ(32768, reportXml_updateInfo(L"8", 1, 1, L"d1", L"ann"));   // no file
    writeFile(rep / "Report_Inf_9.xml", std::string(kHead) + "</ECSchema>");
    EXPECT_EQ(0, reportXml_updateInfo(L"9", 1, 1, L"d1", L"ann"));       // no AllRows: unchanged
    // Compared whole, because an update that finds no rows must not add elements or change the
    // layout.
    EXPECT_EQ(std::string(kHead) + "</ECSchema>", readFile(rep / "Report_Inf_9.xml"));
}

} // namespace

namespace {

TEST_F(ReportXml, DatabaseModeKeepsTheDocumentsInTheTemporaryFolder)
{
    // Clears configuration variables left by earlier tests, so the TEMP defined next is the one in
    // effect.
    hostTesting::resetCfgVars();
    const fs::path tempRoot = temp.path() / "tmp";
    hostTesting::defineCfgVar(L"TEMP", tempRoot.wstring().c_str(), CFGVAR_LEVEL_User);
    // Type 0 is the database store; the document's path then comes from TEMP instead of the report
    // discipline folder.
    gSettings.dialog.report.iType = 0;
    const fs::path tempRep = tempRoot / "Olvenna Software" / "Reports" / "Rep";
    fs::create_directories(tempRep);
    writeFile(tempRep / "Report_Inf_7.xml",
              std::string(kHead) + "<AllRows><Row><User_Name>jo</User_Name><Action_Date>d1</Action_Date></Row>"
                                   "</AllRows></ECSchema>");
    wchar_t table[] = L"Report_Inf_7";
    // Opened without overwriting, so the row of jo already in the file must still be there after
    // the export.
    ASSERT_EQ(0, reportXml_initDomRefAndRootNode(1, table, false));
    addRow(1, {{L"User_Name", L"ann"}, {L"Action_Date", L"d2"}});
    ASSERT_EQ(0, reportXml_exportFile(table, document(1), true));
    // Finds the row only if it looks in the same temporary folder the export wrote to; the row of
    // ann with date d2 was added just above.
    EXPECT_EQ(0, reportXml_updateInfo(L"7", 2, 5, L"d2", L"ann"));
    std::string text = readFile(tempRep / "Report_Inf_7.xml");
    EXPECT_NE(std::string::npos, text.find("<User_Name>jo</User_Name>")) << text;
    // The match runs across the line breaks and indents, which ties both counts to the row of ann
    // and places them after its date.
    EXPECT_NE(std::string::npos, text.find("<User_Name>ann</User_Name>\n      <Action_Date>d2</Action_Date>\n"
                                           "      <Num_Errors>2</Num_Errors>\n      <Num_Passed>5</Num_Passed>"))
        << text;
    // The usual report folder must stay without the file, or the two stores would mix.
    EXPECT_FALSE(fs::exists(rep / "Report_Inf_7.xml"));
    // The variables outlive this test's fixture, so a TEMP pointing into its temporary folder must
    // not reach later tests.
    hostTesting::resetCfgVars();
}

} // namespace
