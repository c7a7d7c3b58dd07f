// Report exports: the text, CSV and XML files of a report table from native report files
// and from the reporting database on each driver, stored queries, and the workbook export
// read back from the ".xlsx" it writes.
#include "db/dbFixture.h"
#include "reports/reportFixture.h"
#include <cstring>
#include <functional>
#include <map>
#include <pugixml.hpp>
#include <zip.h>
#include "disciplineFile.h"
#include "mdlDialog.h"
#include "reportExport.h"
#include "common/faultSweep.h"

using namespace reporttest;

namespace
{

/* Message boxes recorded since the last clear, their texts only. */
std::vector<std::wstring> boxTexts()
{
    std::vector<std::wstring> out;
    for (const auto& box : hostTesting::messageBoxes())
        out.push_back(box.text);
    return out;
}

// Compares only the start, because many messages go on with a path that differs from run to run.
// Searching backwards from position 0 can match nowhere else.
bool anyBoxStartsWith(const std::wstring& prefix)
{
    for (const auto& text : boxTexts())
        if (text.rfind(prefix, 0) == 0)
            return true;
    return false;
}

// Works character by character, so the ampersand of an entity just added is not escaped again: a<b
// gives a&lt;b.
std::string xmlEscape(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '"' ? "&quot;" : std::string(1, c);
    return out;
}

/* A native report file of the given columns and rows (UTF-8 texts). */
std::string reportFileText(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows)
{
    // Column names become element names unescaped, so they must be valid XML names. A row may be
    // shorter than the column list but never longer, since each cell takes its tag from the column
    // at the same index.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ECSchema schemaName=\"Quillmarsh XML Report\" "
                       "nameSpacePrefix=\"QM\" version=\"1.0\"><ColumnNames>";
    for (const auto& c : columns)
        text += "<" + c + "/>";
    text += "</ColumnNames><AllRows>";
    for (const auto& row : rows)
    {
        text += "<Row>";
        for (size_t i = 0; i < row.size(); ++i)
            text += "<" + columns[i] + ">" + xmlEscape(row[i]) + "</" + columns[i] + ">";
        text += "</Row>";
    }
    return text + "</AllRows></ECSchema>";
}

/* Every output setting off; the export's folders under the test's folder. */
class ExportSettings
{
public:
    // Needs the test's folder to exist for as long as the object does. The output folders are only
    // named here, not created, so a test can check whether an export makes them.
    explicit ExportSettings(const fs::path& folder)
        : savedGraphics(gSettings.graphicsMode), settings(folder), out(folder / "out")
    {
        DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
        // The settings hold fixed narrow arrays; snprintf bounded by the array size always leaves
        // them terminated.
        std::snprintf(r.file.cTXTDirA, sizeof r.file.cTXTDirA, "%s", (out / "txt").string().c_str());
        std::snprintf(r.file.cCSVDirA, sizeof r.file.cCSVDirA, "%s", (out / "csv").string().c_str());
        std::snprintf(r.file.cXMLDirA, sizeof r.file.cXMLDirA, "%s", (out / "xml").string().c_str());
        gSettings.iNonGraphical = 0;   // boxes are recorded, answered from the script
        gSettings.graphicsMode = true;
        // Boxes and answers are shared by the whole process. An answer left from an earlier test
        // would reply to this one's first question.
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
    }
    ~ExportSettings()
    {
        gSettings.graphicsMode = savedGraphics;
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
    }
    // Members are initialised in the order declared, so the graphics mode is saved before
    // ReportSettings is built. The destructor body puts it back before ReportSettings is
    // destroyed.
    decltype(gSettings.graphicsMode) savedGraphics;
    ReportSettings settings;
    fs::path       out;
};

/* The layout fixture: columns of a two-letter name, a numeric and a text column. */
const std::vector<std::string> kColumns = {"Ab", "Num", "Note"};
// The first row has quotes and a comma, the second a negative number and a text that starts with
// digits, the third only empty cells.
const std::vector<std::vector<std::string>> kRows = {
    {"ab", "12.5", "x \"y\", z"},
    {"c", "-3", "12 m"},
    {"", "", ""},
};
// Ab: 8 (the least); Num: 8; Note: 12, the CSV form of x "y", z with its quotes doubled
const std::string kCsvRows = "ab,12.5,\"x \"\"y\"\", z\"\nc,-3,12 m\n,,\n";
// Each column is followed by four blanks, so a line is 8+4+8+4+12+4 = 40 characters. Numbers are
// set right: "ab" is padded to 8, and after the gap "12.5" ends at 20. The row of empty values is
// 40 blanks.
const std::string kTextRows = "ab              12.5    x \"y\", z        \n"
                              "c                 -3    12 m            \n"
                              "                                        \n";

class ReportExportNative : public ::testing::Test
{
protected:
    // The order of these three members matters: the folder's path comes from temp and the settings
    // use it. They are destroyed in reverse, so the settings go before the temporary folder does.
    qmtest::TempFolder temp;
    fs::path folder = temp.path();
    ExportSettings export_{folder};

    /* Writes the table's native report file; its path. */
    fs::path nativeFile(const wchar_t* table, const std::vector<std::string>& columns,
                        const std::vector<std::vector<std::string>>& rows)
    {
        // The path comes from the product's own name builder, so the file lies where the export
        // will look for it.
        wchar_t path[MAXFILELENGTH];
        EXPECT_EQ(0, disciplineFile_buildReportFileName(path, table, L"xml", false));
        writeFile(path, reportFileText(columns, rows));
        return path;
    }
    fs::path out(const char* kind, const char* name) { return export_.out / kind / name; }
    // Makes all three folders, even for formats that are off, so a test can check that an unused
    // one stays empty. No stored query is passed, and the files are all named "Out".
    int exportOne(const wchar_t* table, bool text, bool csv, bool xml, bool names)
    {
        fs::create_directories(export_.out / "txt");
        fs::create_directories(export_.out / "csv");
        fs::create_directories(export_.out / "xml");
        return reportFile_exportTable(table, L"Out", (export_.out / "txt").wstring().c_str(),
                                      (export_.out / "csv").wstring().c_str(), (export_.out / "xml").wstring().c_str(),
                                      nullptr, text, csv, xml, 512, names);
    }
};

TEST_F(ReportExportNative, TextAndCsvLayoutWithAndWithoutColumnNames)
{
    nativeFile(L"Report_Sum_7", kColumns, kRows);
    // The same rows are exported twice. With names on, the CSV gains one line and the text file
    // two, the second being dashes over the full 40 characters.
    struct Case
    {
        bool        names;
        std::string csv, text;
    } cases[] = {
        {true, "Ab,Num,Note\n" + kCsvRows,
         "Ab          Num         Note            \n" + std::string(40, '-') + "\n" + kTextRows},
        {false, kCsvRows, kTextRows},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.names ? "names on" : "names off");
        EXPECT_EQ(0, exportOne(L"Report_Sum_7", true, true, false, c.names));
        // The second case writes over the files of the first, so these comparisons also show that
        // nothing of the longer output with names is left.
        EXPECT_EQ(c.csv, readFile(out("csv", "Out.csv")));
        EXPECT_EQ(c.text, readFile(out("txt", "Out.txt")));
        EXPECT_FALSE(fs::exists(out("txt", "Out.tmp"))) << "the work file became the CSV file";
        EXPECT_TRUE(boxTexts().empty());
    }
}

// A value holding a line break is one quoted CSV field (as one holding a quote), and the
// text file reads the work file by records: each row stays one row with its cells in
// their columns.
TEST_F(ReportExportNative, ValuesWithLineBreaksStayInTheirRecord)
{
    // Covers a break inside a value, a value with comma, quotes and a break at its very end, and
    // quotes alone.
    nativeFile(L"Report_All_7", {"Id", "Text", "Last"},
               {{"1", "two\nlines", "a"}, {"2", "x,\n\"y\"\n", "b"}, {"3", "say \"x\"", "c"}});
    EXPECT_EQ(0, exportOne(L"Report_All_7", true, true, false, false));
    EXPECT_EQ("1,\"two\nlines\",a\n2,\"x,\n\"\"y\"\"\n\",b\n3,\"say \"\"x\"\"\",c\n", readFile(out("csv", "Out.csv")));
    // each value is followed, after its padding, by its row's last cell
    const std::string text = readFile(out("txt", "Out.txt"));
    // Pairs each value with the one-letter last cell of its row, which marks where the row should
    // go on.
    const std::pair<std::string, char> cells[] = {{"two\nlines", 'a'}, {"x,\n\"y\"\n", 'b'}, {"say \"x\"", 'c'}};
    for (const auto& [value, last] : cells)
    {
        const size_t at = text.find(value);
        ASSERT_NE(std::string::npos, at) << value << " in\n" << text;
        // Skips blanks only. Had the row been broken after the value, the next character found
        // would be a line feed and not the expected letter.
        const size_t next = text.find_first_not_of(' ', at + value.size());
        ASSERT_NE(std::string::npos, next);
        EXPECT_EQ(last, text[next]) << value << " in\n" << text;
    }
}

TEST_F(ReportExportNative, LongRowsAreKeptWhole)
{
    // 600 characters are more than the 512 that exportOne passes to the export.
    const std::string longValue(600, 'v');
    nativeFile(L"Report_All_7", {"Id", "Text"}, {{"1", longValue}, {"2", "b"}});
    EXPECT_EQ(0, exportOne(L"Report_All_7", true, true, false, false));
    EXPECT_EQ("1," + longValue + "\n2,b\n", readFile(out("csv", "Out.csv")));
    // The Id column has the least width of 8, set right. The long value makes the Text column 600
    // wide, so "b" is followed by 599 blanks and then the gap of four.
    EXPECT_EQ("       1    " + longValue + "    \n       2    b" + std::string(599, ' ') + "    \n",
              readFile(out("txt", "Out.txt")))
        << "a cut line would split the row and lose its end";
}

TEST_F(ReportExportNative, OnlyXmlCopiesTheReportFileWithoutAWorkFile)
{
    fs::path source = nativeFile(L"Report_Fea_7", kColumns, kRows);
    EXPECT_EQ(0, exportOne(L"Report_Fea_7", false, false, true, true));
    // The rows are compared after parsing, so the copy may differ in its bytes but not in its
    // content.
    EXPECT_EQ(readRows(source), readRows(out("xml", "Out.xml")));
    EXPECT_EQ(3u, readRows(out("xml", "Out.xml")).size());
    // exportOne made both folders, so being empty shows that no work file was left there.
    EXPECT_TRUE(fs::is_empty(export_.out / "txt"));
    EXPECT_TRUE(fs::is_empty(export_.out / "csv"));
}

TEST_F(ReportExportNative, AMissingReportFileIsReportedAndItsFilesWrittenWithoutRows)
{
    // Column names are asked for, yet the files below are expected to be quite empty: the names
    // would have come from the missing report file.
    EXPECT_EQ(QX_ERROR, exportOne(L"Report_Sum_404", true, true, false, true));
    EXPECT_TRUE(anyBoxStartsWith(L"WARNING: Couldn't find report file for export:\n '"));
    ASSERT_TRUE(fs::exists(out("csv", "Out.csv")));
    ASSERT_TRUE(fs::exists(out("txt", "Out.txt")));
    EXPECT_EQ("", readFile(out("csv", "Out.csv")));
    EXPECT_EQ("", readFile(out("txt", "Out.txt")));
}

TEST_F(ReportExportNative, ReportsGoToTheirFoldersByUserName)
{
    DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    // The report name picks the source tables and the user name goes into the output names, so
    // Report_Sum_7 is written as Report_Sum_Roads.
    std::strcpy(r.cReportNameA, "7");
    std::strcpy(r.cUserReportNameA, "Roads");
    r.iErrorSummary = 1;
    r.file.iOutputColumnNames = 1;

    // nothing on: no file and no folder
    EXPECT_EQ(QX_ERROR, reportFile_exportReports(&r));
    EXPECT_FALSE(fs::exists(export_.out));

    nativeFile(L"Report_Sum_7", kColumns, kRows);
    nativeFile(L"Report_Dgn_7", {"File"}, {{"a.dgn"}});
    r.file.iOutputCSV = 1;
    r.file.iOutputXML = 1;
    // The status is not looked at; the files below are what is checked.
    reportFile_exportReports(&r);
    EXPECT_EQ("Ab,Num,Note\n" + kCsvRows, readFile(out("csv", "Report_Sum_Roads.csv")));
    EXPECT_EQ("File\na.dgn\n", readFile(out("csv", "Report_Dgn_Roads.csv")));
    EXPECT_EQ(3u, readRows(out("xml", "Report_Sum_Roads.xml")).size());
    EXPECT_FALSE(fs::exists(export_.out / "txt")) << "the text output is off";
    EXPECT_FALSE(fs::exists(out("csv", "Report_All_Roads.csv"))) << "the individual errors are off";
}

/* ---- the reporting database ---- */

class ReportExportDb : public qmdb::DbTest
{
protected:
    // Built in SetUp and not as a plain member, because it needs the folder the base SetUp
    // provides. TearDown destroys it before the base cleans up.
    std::unique_ptr<ExportSettings> export_;
    TChar* savedDsnDir = gSettings.config.cReportFileDsnDirP;
    bool savedConnected = gSettings.login.bDatabaseConnected;
    // Keeps alive the text that the global File DSN folder pointer refers to during the test.
    std::basic_string<TChar> dsnDir;
    std::wstring report;

    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that call. TearDown still
        // runs after this return and copes with export_ being null.
        if (IsSkipped() || HasFatalFailure())
            return;
        export_ = std::make_unique<ExportSettings>(folder);
        DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
        r.iType = 0;
        // Has to match the base name of the "RepDb.dsn" file written below, through which the
        // export finds the database.
        std::strcpy(r.cDatabaseNameA, "RepDb");
        // A server may be shared by several runs, so the report gets a name of its own. The
        // settings hold it as narrow text, hence the "%ls" conversion.
        report = qmdb::uniqueName(L"x");
        std::snprintf(r.cReportNameA, sizeof r.cReportNameA, "%ls", report.c_str());
        std::strcpy(r.cUserReportNameA, "Roads");
        writeFile(folder / "RepDb.dsn", qmdb::fileDsnText(GetParam(), folder / "test.db"));
        dsnDir = folder.string<TChar>();
        gSettings.config.cReportFileDsnDirP = dsnDir.data();
        gSettings.login.bDatabaseConnected = true;
        // The tests look at queued commands, so events from the set-up must not be among them.
        hostTesting::clearEvents();
    }
    void TearDown() override
    {
        // The global pointer is put back while dsnDir still exists.
        gSettings.login.bDatabaseConnected = savedConnected;
        gSettings.config.cReportFileDsnDirP = savedDsnDir;
        export_.reset();
        DbTest::TearDown();
    }
    /* A report table of the kind with an integer, a real and a text column; its quoted name. */
    std::wstring reportTable(int kind, const std::vector<std::wstring>& values)
    {
        // Each entry of values goes into the INSERT as it stands, so texts need their SQL quotes,
        // as in 1, 2.5, 'a,b'. The table name is quoted to keep its capitals on PostgreSQL, which
        // folds plain names to lower case.
        wchar_t name[REPORT_TABLE_NAME_SIZE];
        report_getReportName(name, report.c_str(), kind);
        std::wstring quoted = L"\"" + std::wstring(name) + L"\"";
        // Noted before the table is created, so the name is on the list even if a later statement
        // fails.
        tables.push_back(quoted);
        exec(L"CREATE TABLE " + quoted + L" (Id INTEGER, Size DOUBLE PRECISION, Note VARCHAR(64));");
        for (const std::wstring& v : values)
            exec(L"INSERT INTO " + quoted + L" VALUES (" + v + L");");
        return quoted;
    }
    fs::path out(const char* kind, const char* name) { return export_->out / kind / name; }
};

TEST_P(ReportExportDb, StoredQueriesRunOnlyAsOneSelect)
{
    std::wstring sum = reportTable(REPORT_TABLE_ErrorSummary, {L"1, 2.5, 'a,b'", L"2, -3, 'x'"});
    // This table is the target of the DELETE in one of the queries. Its single row must still be
    // there after every case.
    std::wstring other = reportTable(REPORT_TABLE_FeatureSummary, {L"9, 0, 'keep'"});
    wchar_t name[REPORT_TABLE_NAME_SIZE];
    report_getReportName(name, report.c_str(), REPORT_TABLE_ErrorSummary);
    fs::create_directories(export_->out / "csv");
    const std::wstring csvDir = (export_->out / "csv").wstring();
    // One closing semicolon is accepted, and so is one inside a quoted text as in 'p;q'. A second
    // statement, a doubled semicolon, a statement other than SELECT and an empty query are
    // refused.
    struct Case
    {
        std::wstring query;
        bool         runs;
    } cases[] = {
        {L"SELECT * FROM <TABLE>;", true},
        {L"select Id, Note FROM <TABLE> WHERE Note <> 'p;q' ORDER BY Id", true},
        {L"SELECT * FROM <TABLE>; DELETE FROM " + other, false},
        {L"SELECT * FROM <TABLE>;;", false},
        {L"DELETE FROM <TABLE>", false},
        {L"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(hostTesting::toUtf8(c.query));
        // Boxes and the output file are cleared for each case; otherwise a file from a query that
        // ran would count for a later one that was refused.
        hostTesting::clearMessageBoxes();
        fs::remove(out("csv", "Out.csv"));
        // Only the CSV output is on, so the text and XML folders can be null.
        int status = reportFile_exportTable(name, L"Out", nullptr, csvDir.c_str(), nullptr, c.query.c_str(), false,
                                            true, false, 512, false);
        EXPECT_EQ(c.runs ? 0 : QX_ERROR, status);
        EXPECT_EQ(c.runs, fs::exists(out("csv", "Out.csv")));
        // The box must appear exactly when the query is refused, and not when it runs.
        EXPECT_EQ(!c.runs, anyBoxStartsWith(L"ERROR: Sql query failed creating output report file:\n\n '"));
        EXPECT_EQ(1u, rows(L"SELECT * FROM " + other).size()) << "a second statement never runs";
        EXPECT_EQ(2u, rows(L"SELECT * FROM " + sum).size());
    }
    // the last run query: two columns, the value with a comma quoted
    reportFile_exportTable(name, L"Out", nullptr, csvDir.c_str(), nullptr, cases[1].query.c_str(), false, true, false,
                           512, true);
    std::string csv = readFile(out("csv", "Out.csv"));
    // Drivers differ in the case of unquoted column names: PostgreSQL gives "id" where SQLite
    // keeps "Id". The whole text is lowered before comparing, which is harmless as the values have
    // no capitals.
    EXPECT_EQ("id,note\n1,\"a,b\"\n2,x\n", [&] {
        std::string lower = csv;
        // The cast to unsigned char matters: tolower is undefined for a negative char.
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return lower;
    }()) << csv;
}

TEST_P(ReportExportDb, TablesTheRunDidNotMakeAreSkipped)
{
    // The only table made, while five other kinds get a stored query below.
    reportTable(REPORT_TABLE_Design, {L"1, 1.5, 'a.dgn'"});
    DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    const char* select = "SELECT * FROM <TABLE>";
    // The array holds pointers to the settings' own buffers, so each copy writes straight into the
    // settings.
    for (char* q : {r.sqlQuery.cInfoA, r.sqlQuery.cDesignA, r.sqlQuery.cSearchReplaceA, r.sqlQuery.cMatchListA,
                    r.sqlQuery.cMatchSummaryA})
        std::strcpy(q, select);
    r.file.iOutputText = 1;
    // Missing tables do not make the export fail, and the last check requires that no box is shown
    // either.
    EXPECT_EQ(0, reportFile_exportReports(&r));
    // Comparing the full list of names also shows that no empty file was made for a skipped table.
    EXPECT_EQ(std::vector<std::string>{"Report_Dgn_Roads.txt"}, [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(export_->out / "txt"))
            names.push_back(e.path().filename().string());
        return names;
    }());
    std::string text = readFile(out("txt", "Report_Dgn_Roads.txt"));
    // Id and Size are set right in 8 characters and Note left in 8, with gaps of four: "1.5"
    // follows 4+5 blanks and "a.dgn" is followed by 3+4. Only the data row is sought, so the
    // header does not matter.
    EXPECT_NE(std::string::npos, text.find("       1         1.5    a.dgn       ")) << text;
    EXPECT_TRUE(boxTexts().empty());
}

/* ---- the workbook ---- */

/* One sheet of an ".xlsx": per row the cells as texts, numbers as "#value". */
using SheetCells = std::vector<std::vector<std::string>>;

// A missing entry gives an empty string, which the XML parser turns into an empty document; the
// caller then finds no nodes instead of failing.
std::string zipEntry(zip_t* archive, const std::string& name)
{
    zip_stat_t stat;
    zip_file_t* entry = zip_fopen(archive, name.c_str(), 0);
    if (!entry || zip_stat(archive, name.c_str(), 0, &stat) != 0)
    {
        if (entry)
            zip_fclose(entry);
        return std::string();
    }
    // Sized to the entry's uncompressed length, so one read takes it all.
    std::string text(stat.size, '\0');
    zip_fread(entry, text.data(), stat.size);
    zip_fclose(entry);
    return text;
}

// The map sorts sheets by name, so their order in the workbook is returned apart, in order. Names
// are appended to it: a caller that reads twice must clear it in between. A file that is not a zip
// archive gives an empty map and leaves order alone.
std::map<std::string, SheetCells> readWorkbook(const fs::path& path, std::vector<std::string>* order)
{
    std::map<std::string, SheetCells> out;
    int error = 0;
    zip_t* archive = zip_open(path.string().c_str(), ZIP_RDONLY, &error);
    if (!archive)
        return out;
    pugi::xml_document workbook, strings;
    workbook.load_string(zipEntry(archive, "xl/workbook.xml").c_str());
    strings.load_string(zipEntry(archive, "xl/sharedStrings.xml").c_str());
    // A text cell stores only an index into this table, so it must be read before any sheet.
    std::vector<std::string> shared;
    for (auto si : strings.child("sst").children("si"))
        shared.push_back(si.child("t").text().get());
    int index = 0;
    for (auto sheet : workbook.child("workbook").child("sheets").children("sheet"))
    {
        std::string name = sheet.attribute("name").value();
        order->push_back(name);
        pugi::xml_document doc;
        // The n-th sheet listed in the workbook is read from sheet<n>.xml, counted from 1.
        doc.load_string(zipEntry(archive, "xl/worksheets/sheet" + std::to_string(++index) + ".xml").c_str());
        SheetCells cells;
        for (auto row : doc.child("worksheet").child("sheetData").children("row"))
        {
            std::vector<std::string> values;
            for (auto c : row.children("c"))
            {
                std::string ref = c.attribute("r").value();
                size_t column = 0;
                // Turns the letters of a cell reference into a column number counted from 1 and
                // passes over the digits: "C2" gives 3, "AA1" gives 1*26+1 = 27.
                for (char ch : ref)
                    if (ch >= 'A' && ch <= 'Z')
                        column = column * 26 + static_cast<size_t>(ch - 'A' + 1);
                // A cell without a value may be left out of the file, so the gap is filled with
                // empty texts. With cells A and C only, C first widens the row to two and then
                // becomes the third. This relies on cells coming in column order.
                values.resize(column - 1);
                std::string v = c.child("v").text().get();
                // The "#" keeps the number 1 apart from the text "1". An index outside the shared
                // strings throws and so fails the test.
                values.push_back(std::string(c.attribute("t").value()) == "s" ? shared.at(std::stoul(v)) : "#" + v);
            }
            cells.push_back(values);
        }
        out[name] = cells;
    }
    zip_close(archive);
    return out;
}

TEST_P(ReportExportDb, TheWorkbookHoldsOneSheetPerTable)
{
    DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    r.iAllErrors = r.iErrorSummary = r.iFeatureSummary = 1;
    reportTable(REPORT_TABLE_Design, {L"1, 2.5, 'a.dgn'"});
    reportTable(REPORT_TABLE_ErrorSummary, {L"2, -3, 'x \"y\", z'", L"3, NULL, NULL"});
    // No rows on purpose: the sheet must still be made, with its header alone.
    reportTable(REPORT_TABLE_AllErrors, {});
    reportTable(REPORT_TABLE_FeatureSummary, {L"4, 0.125, 'Road'"});
    const fs::path book = folder / "book.xlsx";
    writeFile(book, "an older workbook");   // replaced

    // The answer must be queued before the call, since the question comes up while the export
    // runs.
    hostTesting::pushAnswer(ACTIONBUTTON_OK);   // the default connection
    EXPECT_EQ(0, reportFile_exportToXLS(book.wstring().c_str()));

    std::vector<std::string> order;
    auto sheets = readWorkbook(book, &order);
    EXPECT_EQ((std::vector<std::string>{"Design_Files", "Error_Summary", "All_Errors", "Feature_Summary"}), order);
    // Header names come in the driver's own case, so they are lowered before comparing; the data
    // rows are compared as they are.
    auto lower = [](std::vector<std::string> row) {
        for (auto& v : row)
            for (char& ch : v)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return row;
    };
    ASSERT_EQ(2u, sheets["Design_Files"].size());
    EXPECT_EQ((std::vector<std::string>{"id", "size", "note"}), lower(sheets["Design_Files"][0]));
    EXPECT_EQ((std::vector<std::string>{"#1", "#2.5", "a.dgn"}), sheets["Design_Files"][1]);
    // The sheet's own first row is put into the expected value, so only the data rows are really
    // checked. The two NULLs after 3 have no cells, which leaves a row of one.
    EXPECT_EQ((SheetCells{sheets["Error_Summary"][0], {"#2", "#-3", "x \"y\", z"}, {"#3"}}), sheets["Error_Summary"]);
    EXPECT_EQ(1u, sheets["All_Errors"].size()) << "an empty table keeps its column names";
    EXPECT_EQ((std::vector<std::string>{"#4", "#0.125", "Road"}), sheets["Feature_Summary"].at(1));

#if QM_HOST_V8I
    const std::wstring variable = L"_QUILLMARSH_REPORT_TEMPLATE_JET_DSN_XLS";
#else
    const std::wstring variable = L"_QUILLMARSH_REPORT_TEMPLATE_ACE_DSN_XLS";
#endif
    EXPECT_EQ(L"WARNING: The Excel template connection file has not been defined.\n\nThe configuration variable '" +
                  variable + L"' should contain a valid file path to the connection template.\n\nTry a default XLS "
                  L"connection string?",
              boxTexts().at(0));
    std::vector<std::wstring> launched;
    // Picks out the queued commands with this number. Exactly one is expected, with the workbook's
    // path in double quotes.
    for (const auto& e : hostTesting::events())
        if (e.kind == hostTesting::HostEvent::CommandQueued && e.number == 0x0307000000000000ULL)
            launched.push_back(e.text);
    EXPECT_EQ(std::vector<std::wstring>{L"\"" + book.wstring() + L"\""}, launched);
    // This query needs a live connection to the reporting database after the export has finished.
    EXPECT_EQ(2u, rows(L"SELECT * FROM \"" + std::wstring(L"Report_Sum_") + report + L"\"").size())
        << "the reporting database is attached again";
}

// A sheet that cannot be written fails the export and leaves the previous workbook as
// it was, with no work workbook beside it.
TEST_P(ReportExportDb, AFailedSheetKeepsThePreviousWorkbook)
{
    DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    r.iAllErrors = r.iFeatureSummary = 0;
    // The design table exists and its sheet can be written, so the failure comes with another
    // sheet still to do.
    r.iErrorSummary = 1;   // its table was never made
    reportTable(REPORT_TABLE_Design, {L"1, 2.5, 'a.dgn'"});
    const fs::path book = folder / "book.xlsx";
    writeFile(book, "an older workbook");
    hostTesting::pushAnswer(ACTIONBUTTON_OK);   // the default connection
    EXPECT_NE(0, reportFile_exportToXLS(book.wstring().c_str()));
    // Drops the answer in case the export stopped before asking for it.
    hostTesting::clearAnswers();
    EXPECT_EQ("an older workbook", readFile(book));
    EXPECT_FALSE(fs::exists(folder / "book.writing.xlsx"));
    for (const auto& e : hostTesting::events())
        EXPECT_FALSE(e.kind == hostTesting::HostEvent::CommandQueued) << "nothing is opened";
}

// The workbook export swept over the stand-in's injected faults: the previous workbook
// stays whole until the new one replaces it, nothing is left beside it, and an export
// that failed says so.
TEST_P(ReportExportDb, TheWorkbookSurvivesAFailureAndAnInterruption)
{
    DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    r.iAllErrors = r.iFeatureSummary = 0;
    r.iErrorSummary = 1;
    reportTable(REPORT_TABLE_Design, {L"1, 2.5, 'a.dgn'"});
    reportTable(REPORT_TABLE_ErrorSummary, {L"2, -3, 'x'"});
    const fs::path book = folder / "book.xlsx";
    writeFile(book, "an older workbook");
    const std::vector<fs::path> watched = {folder};
    // Taken once the older workbook is in place; every run of the sweep starts again from this
    // state.
    const qmtest::Snapshot found = qmtest::snapshot({book}, false);
    qmtest::SweepJob job{"workbook", watched,
                         [&] {
                             // The answers are cleared along with the restored file, because a run
                             // cut short before the question leaves its answer queued, and they
                             // would pile up.
                             qmtest::restore({book}, found);
                             hostTesting::clearAnswers();
                         },
                         [&] {
                             // One answer is queued for each run. The return value tells the sweep
                             // whether the export reported success.
                             hostTesting::pushAnswer(ACTIONBUTTON_OK);   // the default connection
                             return reportFile_exportToXLS(book.wstring().c_str()) == 0;
                         }};
    job.kinds = hostTesting::FaultFiles;
    // The database and its DSN lie in the watched folder but are not output of the export, so
    // changes to them do not count.
    job.ignored = {"test.db", "test.db-journal", "RepDb.dsn"};
    // a child ended in the middle of a server conversation leaves the connection it shares
    // with this process unusable: ended only over the file database
    job.interrupt = !isPg();
    /* a workbook by its sheets: the archive stamps the time it was written */
    job.masked = [this](const std::string& bytes) {
        // Zip archives begin with "PK". The older workbook is plain text here and is compared byte
        // for byte.
        if (bytes.rfind("PK", 0) != 0)
            return bytes;
        // The archive reader needs a file, so the bytes go through a temporary copy. It lies in
        // the watched folder and must be removed before returning, or it would count as a
        // leftover.
        const fs::path copy = folder / "compared.zip";
        writeFile(copy, bytes);
        std::vector<std::string> order;
        std::string out;
        // The map goes through the sheets by name, so equal content gives equal text whatever the
        // order of the sheets in the archive.
        for (const auto& [sheet, cells] : readWorkbook(copy, &order))
        {
            out += sheet + "\n";
            for (const auto& row : cells)
                for (const std::string& value : row)
                    out += value + "\t";
        }
        fs::remove(copy);
        return out;
    };
    qmtest::sweep(job);
    hostTesting::clearAnswers();
}

TEST_P(ReportExportDb, TheWorkbookIsRefusedWithoutItsSources)
{
    reportTable(REPORT_TABLE_Design, {L"1, 2.5, 'a.dgn'"});
    const fs::path book = folder / "book.xlsx";
    // In an ODBC connection string a semicolon ends an attribute and braces enclose a value, so a
    // workbook path with either could be misread there. The other two cases take away the database
    // source itself.
    struct Case
    {
        const char*  what;
        std::function<void()> arrange;
        std::wstring path;
        std::wstring box;   // the first box after the template question
    } cases[] = {
        {"native report", [] { gSettings.dialog.report.iType = 1; }, book.wstring(),
         L"WARNING: Exporting Native File reports to Microsoft Excel is not yet supported in Quillmarsh.\nTo export "
         L"this report, you will need to run the report again using a discipline which uses the 'Database' storage "
         L"type for the report output."},
        {"no File DSN", [] { std::strcpy(gSettings.dialog.report.cDatabaseNameA, "Gone"); }, book.wstring(),
         L"ERROR: Couldn't find current reporting datasource 'Gone' in path:\n '"},
        {"path with ';'", [] {}, (folder / "a;b.xlsx").wstring(), L"WARNING: the file:\n '"},
        {"path with a brace", [] {}, (folder / "a{b}.xlsx").wstring(), L"WARNING: the file:\n '"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set back before each case, because the first two change the type and the database name
        // and would spoil those after them.
        gSettings.dialog.report.iType = 0;
        std::strcpy(gSettings.dialog.report.cDatabaseNameA, "RepDb");
        c.arrange();
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        // Two answers are queued for every case, though not every case need ask twice; what is
        // left over is cleared after the call.
        hostTesting::pushAnswer(ACTIONBUTTON_OK);       // the default connection
        hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);   // a refused path: stop
        EXPECT_EQ(QX_ERROR, reportFile_exportToXLS(c.path.c_str()));
        hostTesting::clearAnswers();
        // A fatal check, as the next line reads the second box by index.
        ASSERT_GE(boxTexts().size(), 2u);
        // The expected text may be only the beginning of the message, since some of them go on
        // with a path.
        EXPECT_EQ(c.box, boxTexts()[1].substr(0, c.box.size()));
        EXPECT_FALSE(fs::exists(c.path));
        for (const auto& e : hostTesting::events())
            EXPECT_FALSE(e.kind == hostTesting::HostEvent::CommandQueued) << "nothing is opened";
    }
    // declining the default connection ends the export at once
    hostTesting::clearMessageBoxes();
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    EXPECT_EQ(QX_ERROR, reportFile_exportToXLS(book.wstring().c_str()));
    // One box means that the template question was asked and nothing more followed the refusal.
    EXPECT_EQ(1u, boxTexts().size());
    EXPECT_FALSE(fs::exists(book));
}

TEST_P(ReportExportDb, ACopyIntoAWorkbookAddsOrReplacesItsSheetAndLeavesOtherFilesAlone)
{
    std::wstring table = reportTable(REPORT_TABLE_Design, {L"1, 2.5, 'a.dgn'"});
    // Builds the connection string that names the workbook through DBQ, the same way for each
    // target so that only the path differs.
    auto target = [&](const fs::path& book) {
        return L"DRIVER={Microsoft Excel Driver (*.xls, *.xlsx, *.xlsm, *.xlsb)}; ReadOnly=False; DBQ=" + book.wstring();
    };
    // Returns the status alone; the text put into the error buffer is not checked.
    auto copy = [&](const fs::path& book, const wchar_t* sheet) {
        wchar_t error[1024] = L"";
        return qxDBWin_copyTableExtW(connect.c_str(), table.c_str(), target(book).c_str(), sheet, nullptr, error);
    };
    const fs::path book = folder / "new.xlsx";
    EXPECT_EQ(0, copy(book, L"One"));
    EXPECT_EQ(0, copy(book, L"Two"));
    // Sheet names match without regard to case, so "one" takes the place of "One", first in order,
    // and brings its own spelling.
    EXPECT_EQ(0, copy(book, L"one"));   // replaced, not added
    std::vector<std::string> order;
    readWorkbook(book, &order);
    EXPECT_EQ((std::vector<std::string>{"one", "Two"}), order);

    // a workbook this export did not write would lose its sheets; other formats cannot be written
    const fs::path theirs = folder / "theirs.xlsx", old = folder / "old.xls";
    // Plain text under an .xlsx name: the copy must fail and leave these bytes as they are.
    writeFile(theirs, "their workbook");
    EXPECT_EQ(QXDBWIN_ERROR, copy(theirs, L"One"));
    EXPECT_EQ("their workbook", readFile(theirs));
    EXPECT_EQ(QXDBWIN_ERROR, copy(old, L"One"));
    EXPECT_FALSE(fs::exists(old));
    // Excel does not allow square brackets in a sheet name.
    EXPECT_EQ(QXDBWIN_ERROR, copy(book, L"no[good]")) << "not a sheet name";
    // readWorkbook appends, so without this the names of the first reading would still be in
    // front.
    order.clear();
    readWorkbook(book, &order);
    EXPECT_EQ((std::vector<std::string>{"one", "Two"}), order) << "a failed copy leaves the workbook as it was";
}

// Runs each of these tests once per driver in QM_DB_DRIVERS, named by the driver's label.
INSTANTIATE_TEST_SUITE_P(Drivers, ReportExportDb, QM_DB_DRIVERS, qmdb::driverLabel);

} // namespace

namespace
{

/* The exports of a report, swept over the stand-in's injected faults: over the files of an
   earlier export, each text, CSV and XML file is the new one or the old one, never a part,
   and nothing is left beside them; an export that failed says so. */
TEST_F(ReportExportNative, EveryExportSurvivesAFailureAndAnInterruption)
{
    DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    std::strcpy(r.cReportNameA, "7");
    std::strcpy(r.cUserReportNameA, "Roads");
    r.iErrorSummary = 1;
    r.file.iOutputColumnNames = 1;
    // All three formats are on, so each table gives three files and a fault can strike between any
    // of them.
    r.file.iOutputCSV = r.file.iOutputText = r.file.iOutputXML = 1;
    // All six tables get a source file, so that a failed run comes from an injected fault and not
    // from a missing report file.
    for (const wchar_t* table : {L"Report_Inf_7", L"Report_Dgn_7", L"Report_Sum_7", L"Report_Sch_7", L"Report_MtL_7",
                                 L"Report_MtS_7"})
        nativeFile(table, kColumns, kRows);
    // Only the output folder is watched; the native report files the export reads lie outside it.
    const std::vector<fs::path> watched = {export_.out};
    // an earlier export left the files of two tables: theirs are replaced, the others new
    for (const char* kind : {"txt", "csv", "xml"})
        for (const char* table : {"Report_Sum_Roads.", "Report_Dgn_Roads."})
        {
            fs::create_directories(export_.out / kind);
            // The table part ends in a dot and the folder's name serves as the extension, as in
            // "Report_Sum_Roads.csv". The text is unlike any real output, so old and new can be
            // told apart.
            writeFile(out(kind, (std::string(table) + kind).c_str()), "earlier export\n");
        }
    // Must follow the loop above, so that each run starts with the earlier files of two tables and
    // none for the others.
    const qmtest::Snapshot found = qmtest::snapshot(watched, false);
    qmtest::SweepJob job{"report exports", watched, [&] { qmtest::restore(watched, found); },
                         [&] { return reportFile_exportReports(&r) == QX_SUCCESS; }};
    job.kinds = hostTesting::FaultFiles;
    job.perFile = true;   // each table's files stand alone
    qmtest::sweep(job);
}

} // namespace
