// Certification from the runner: scripts/certify-examples.sh certifies a copy of the
// example plan, verifies it and verifies a copy with its label moved; further runs of the
// same jobs verify a copy with an element deleted and one whose reference changed, and
// certify into a SQLite report database. What the script prints is examples/certify.expected.
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/commandOutput.h"
#include "common/tempFolder.h"
#include "marker.h"
#include "mdlSystem.h"
#include "qxDB.h"
#include "watermark.h"
#include "watermarkUserData.h"

namespace {

namespace fs = std::filesystem;

// Two levels up from this test's source folder. The script, the job templates and the expected
// output are all looked up under this root.
const fs::path kRoot = fs::path(QM_TEST_SOURCE_DIR) / ".." / "..";

std::string readFile(const fs::path& path)
{
    // A missing or empty file gives an empty string and no error, so a caller notices only when it
    // compares the text or searches it.
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// Wraps a path for the shell in single quotes, so spaces and dollar signs in it are taken
// literally. The path itself must hold no single quote.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::string runner() { return fs::path(QM_RUNNER_PATH).string(); }

// A design file in the text form.
std::string textForm(const fs::path& design, const fs::path& text)
{
    // Starts at a failing value, so the check below passes only if the command's exit status was
    // really stored as 0. The check is an EXPECT because ASSERT macros cannot be used in a
    // function that returns a value.
    int status = -1;
    qmtest::commandOutput("'" + runner() + "' convert " + quoted(design) + " " + quoted(text), &status);
    EXPECT_EQ(0, status) << design;
    return readFile(text);
}

// The inverse of textForm: writes the text, then converts it into a design file. It returns void
// so that ASSERT_EQ can be used; a failed assertion leaves only this function, and the calling
// test runs on.
void toDesign(const std::string& text, const fs::path& textPath, const fs::path& design)
{
    // The stream is a temporary, closed and flushed at the end of this statement, so the converter
    // started next reads the complete file.
    std::ofstream(textPath, std::ios::binary) << text;
    int status = -1;
    qmtest::commandOutput("'" + runner() + "' convert " + quoted(textPath) + " " + quoted(design), &status);
    ASSERT_EQ(0, status) << textPath;
}

// The lines of a text form, one element line changed (or left out with an empty edit).
std::string editElement(const std::string& text, const std::string& marker, const std::string& from,
                        const std::string& to, bool drop = false)
{
    std::istringstream in(text);
    std::string        out, line;
    int                edited = 0;
    while (std::getline(in, line))
    {
        // Only lines starting in the first column count, so indented component lines are never
        // edited. Markers carry a space on both sides: " id=1 " does not match id=10.
        if (line.rfind("element ", 0) == 0 && line.find(marker) != std::string::npos)
        {
            ++edited;
            // The drop flag alone decides this; from and to are then ignored. Just this one line
            // goes, so the marker must name an element that has no block of component lines after
            // it.
            if (drop)
                continue;
            const size_t at = line.find(from);
            EXPECT_NE(std::string::npos, at) << line;
            if (at != std::string::npos)
                line.replace(at, from.size(), to);
        }
        out += line + "\n";
    }
    // Exactly one element must match. None would leave the drawing unchanged, and two would make
    // it differ by more than the case under test.
    EXPECT_EQ(1, edited) << marker;
    return out;
}

// Declared ahead of its definition because cellBlock reads the flags with it.
std::string field(const std::string& line, const std::string& key);

// The live top-level cell named name: its header line and its components' lines (empty when
// none; the text form keeps deleted records too).
std::string cellBlock(const std::string& text, const std::string& name)
{
    // Works as a two-state scan: search for a matching header, then collect lines until the block
    // closes. The first live match wins.
    std::istringstream in(text);
    std::string        block;
    bool               inside = false;
    for (std::string line; std::getline(in, line);)
    {
        if (inside)
        {
            block += line + "\n";
            // Only a brace alone in the first column ends the block. An indented one is kept as
            // content.
            if (line == "}")
                return block;
        }
        else if (line.rfind("element type=2 ", 0) == 0 && line.find(" name=\"" + name + "\" ") != std::string::npos &&
                 !(std::stoul(field(line, "flags"), nullptr, 16) & ELMHDR_DELETED))
        {
            block = line + "\n";
            // A header that ends in an opening brace has component lines to collect. Without one
            // the header is the whole block and is returned at once.
            inside = line.back() == '{';
            if (!inside)
                return block;
        }
    }
    return block;
}

// Returns the value after key= up to the next space or the end of the line, and an empty string
// when the key is missing. The leading space in the search keeps "id" from matching inside a
// longer key. Values that contain spaces come back cut at the first one.
std::string field(const std::string& line, const std::string& key)
{
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos)
        return {};
    // Skips the space, the key and the equals sign: for "id" found at 0 in " id=7 x", from is 0 +
    // 2 + 2 = 4, where the 7 stands.
    const size_t from = at + key.size() + 2;
    return line.substr(from, line.find(' ', from) - from);
}

// The sub-types of the watermark linkages (id 0x4EFF) in a links field, in their order.
std::vector<int> watermarkSubtypes(const std::string& hex)
{
    // Two hex digits make one byte; a single digit left at the end is ignored, and an empty field
    // gives an empty list.
    std::vector<UInt8> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(UInt8(std::stoi(hex.substr(i, 2), nullptr, 16)));
    std::vector<int> out;
    // Six bytes are needed to read a linkage's length, id and sub-type, so a shorter rest ends the
    // walk.
    for (size_t at = 0; at + 6 <= bytes.size();)
    {
        // The first byte counts the 16-bit words that follow the first word. With 3 the linkage is
        // (3 + 1) * 2 = 8 bytes long. The result is at least 2, so the loop always moves on.
        const size_t length = (size_t(bytes[at]) + 1) * 2;
        // Low byte first: FF 4E reads as 0x4EFF. The sub-type in the next two bytes is stored the
        // same way, so 0D 00 is 13.
        const int    id = bytes[at + 2] | bytes[at + 3] << 8;
        if (id == WATERMARK_LINKAGE_ID)
            out.push_back(bytes[at + 4] | bytes[at + 5] << 8);
        at += length;
    }
    return out;
}

// Formats in local time, for comparison with the date text that certification writes into the
// cell.
std::string dateOf(std::time_t t)
{
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d", std::localtime(&t));
    return text;
}

// The state of the first watermark of a design file, read as the product reads it.
int watermarkState(const fs::path& design)
{
    if (mdlSystem_newDesignFile(design.wstring().c_str()) != SUCCESS)
        return -1;
    UInt32       pos = 0;
    DgnModelRefP model = nullptr;
    // Stays -1 when no watermark is found or it cannot be read, as when the file does not open.
    // The tests expect 1 or 2, so each of these failures shows up as a mismatch.
    int          state = -1;
    WATERMARK_INFO info{};
    if (marker_findAnyWatermark(0, nullptr, false, &pos, &model, nullptr, false) == QX_SUCCESS &&
        watermark_readAtFilePos(&info, pos, model, nullptr) == QX_SUCCESS)
        state = info.state;
    // Reached whether or not the search and the read succeeded, which is why info is
    // zero-initialised above.
    watermarkUserData_free(&info);
    mdlSystem_closeDesignFile();
    return state;
}

// One script run for the suite: the printed lines, its exit status and its folder.
class CertifyRun : public ::testing::Test
{
protected:
    static inline qmtest::TempFolder* out = nullptr;
    static inline std::string         printed;
    static inline int                 status = -1;
    static inline std::time_t         started = 0;

    // Runs once before the first test, and all tests use its results. They add files under the
    // same run folder, so each further job needs a name of its own.
    static void SetUpTestSuite()
    {
        out = new qmtest::TempFolder("suite");
        // Taken before the script starts, so that a run passing midnight can still be matched by
        // its starting date.
        started = std::time(nullptr);
        printed = qmtest::commandOutput("bash " + quoted(kRoot / "scripts" / "certify-examples.sh") + " --strict " +
                                            quoted(fs::path(QM_RUNNER_PATH).parent_path()) + " " +
                                            quoted(out->path() / "run"),
                                        &status);
    }
    static void TearDownTestSuite()
    {
        delete out;
        out = nullptr;
    }

    // Valid only between suite set-up and tear-down, since it dereferences out.
    static fs::path run() { return out->path() / "run"; }

    // The template filled in as the script fills it, one line changed when asked.
    static fs::path job(const std::string& name, const std::string& templateName, const fs::path& drawings,
                        const std::string& from = "", const std::string& to = "")
    {
        std::string text = readFile(kRoot / "examples" / "certify" / templateName);
        auto replaceAll = [&text](const std::string& a, const std::string& b) {
            // Each search starts again at the beginning, so a replacement must not contain the
            // text it replaces, or the loop would not end.
            for (size_t at; (at = text.find(a)) != std::string::npos;)
                text.replace(at, a.size(), b);
        };
        replaceAll("@DRAWINGS@", drawings.string());
        // The name ties the helpers together: job "again" writes to again-output, which is where
        // exportedStatus("again") looks.
        replaceAll("@OUTPUT@", (run() / (name + "-output")).string());
        replaceAll("@CELLS@", (run() / "cells").string());
        if (!from.empty())
        {
            // Without this check a template that no longer has the line would run unchanged and
            // test something else.
            EXPECT_NE(std::string::npos, text.find(from));
            replaceAll(from, to);
        }
        const fs::path path = run() / (name + ".repjob");
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // A run of the job under the script's installation; its exit status.
    static int runJob(const std::string& name, const fs::path& jobFile, const std::string& extra = "",
                      const std::string& environment = "")
    {
        int st = -1;
        // The environment file is sourced first, and the runner starts only if that succeeds.
        // Assignments passed in environment stand directly before the runner, so they apply to
        // that one command. Standard output goes to a file named after the job.
        qmtest::commandOutput(". " + quoted(run() / "env.sh") + " && " + environment + " '" + runner() +
                                  "' --strict --log " + quoted(run() / (name + ".trace")) + " MS_INITAPPS -ij " +
                                  quoted(jobFile) + " " + extra + " -il " + quoted(run() / (name + ".log")) + " >" +
                                  quoted(run() / (name + ".out")),
                              &st);
        return st;
    }

    // The plan's watermark status in a run's exported watermark table.
    static std::string exportedStatus(const std::string& name)
    {
        const fs::path folder = run() / (name + "-output") / "text";
        for (const auto& entry : fs::directory_iterator(folder))
        {
            if (entry.path().filename().string().rfind("Report_Wat_", 0) != 0)
                continue;
            std::istringstream in(readFile(entry.path()));
            std::string        header, line;
            std::getline(in, header);
            // The table has aligned columns, so the heading's position in the header line is also
            // where the value starts in each row.
            const size_t at = header.find("WaterMark_Status");
            // Takes the rest of the row from that position, which keeps statuses containing spaces
            // whole, such as "FAILED: MASTER FILE MODIFIED". It relies on the status being the
            // last column. Trailing blanks are stripped, and the first row for the plan is
            // returned.
            while (std::getline(in, line))
                if (at != std::string::npos && line.find("/plan.dgn") != std::string::npos && line.size() > at)
                    return std::regex_replace(line.substr(at), std::regex("\\s+$"), "");
        }
        return "(none)";
    }

    // A copy of the certified plan and its reference in a folder of its own.
    static fs::path copyOfCertified(const std::string& name)
    {
        const fs::path folder = run() / name;
        fs::create_directories(folder);
        // The reference goes along because verification covers it too: a changed survey.dgn alone
        // makes the plan fail.
        for (const char* file : {"plan.dgn", "survey.dgn"})
            fs::copy_file(run() / "certify" / file, folder / file, fs::copy_options::overwrite_existing);
        return folder;
    }
};

TEST_F(CertifyRun, TheScriptPrintsTheStoredStatuses)
{
    EXPECT_EQ(0, status) << printed;
    EXPECT_EQ(readFile(kRoot / "examples" / "certify.expected"), printed);
}

TEST_F(CertifyRun, CertifyingReplacesTheMarkerWithTheLockedWatermarkCell)
{
    ASSERT_EQ(0, status) << printed;
    const std::string log = readFile(run() / "install" / "Log Files" / "Error Messages.log");
    EXPECT_NE(std::string::npos, log.find("<<< Begin batch certify >>>")) << log;
    EXPECT_NE(std::string::npos, log.find("<<< End batch certify >>>")) << log;
    EXPECT_EQ("CERTIFIED", exportedStatus("certify"));
    // the native report file holds the status too
    bool stored = false;
    for (const auto& entry : fs::directory_iterator(run() / "install" / "Reports" / "Reports"))
        stored |= entry.path().filename().string().rfind("Report_Wat_", 0) == 0 &&
                  readFile(entry.path()).find("CERTIFIED") != std::string::npos;
    EXPECT_TRUE(stored);

    const std::string text = textForm(run() / "certify" / "plan.dgn", run() / "certified.txt");
    EXPECT_EQ("", cellBlock(text, "CERTMARK"));
    const std::string cell = cellBlock(text, "CERTIFIED");
    const std::string watermark = cell.substr(0, cell.find('\n'));
    // Must stop the test here: with an empty header line the flags field would be empty and
    // std::stoul would throw.
    ASSERT_NE("", watermark) << text;
    EXPECT_NE(0u, std::stoul(field(watermark, "flags"), nullptr, 16) & ELMHDR_LOCKED) << watermark;
    EXPECT_EQ("2000,-6000,0", field(watermark, "origin"));   // where the marker stood
    // The vectors are compared in order, so 19 has to come last, after 24.
    EXPECT_EQ((std::vector<int>{13, 14, 15, 20, 21, 22, 23, 24, 19}), watermarkSubtypes(field(watermark, "links")));
    // the placeholders replaced: the run's date, the tables' versions, the product's version
    for (const char* placeholder : {"[DATE]", "[DICTIONARY]", "[VERSION]"})
        EXPECT_EQ(std::string::npos, cell.find(std::string("text=\"") + placeholder + "\"")) << placeholder;
    // Either the date before the script started or today's date is accepted, which covers a run
    // that passes midnight.
    const bool dated = cell.find("text=\"" + dateOf(started) + "\"") != std::string::npos ||
                       cell.find("text=\"" + dateOf(std::time(nullptr)) + "\"") != std::string::npos;
    EXPECT_TRUE(dated) << cell;
    EXPECT_NE(std::string::npos, cell.find("text=\"ROADS: v1.0,\""));
    EXPECT_NE(std::string::npos, cell.find("text=\"8.01.69\""));
}

TEST_F(CertifyRun, VerifyingTheCertifiedPlanKeepsItAsItIs)
{
    ASSERT_EQ(0, status) << printed;
    EXPECT_EQ("CERTIFIED", exportedStatus("verify"));
    // Verifies a separate copy, so the script's own certified files stay as they are for the other
    // tests.
    const fs::path    folder = copyOfCertified("again");
    const std::string before = readFile(folder / "plan.dgn");
    ASSERT_EQ(0, runJob("again", job("again", "verify.repjob.in", folder)));
    EXPECT_EQ("CERTIFIED", exportedStatus("again"));
    // A byte-for-byte comparison. Written as a boolean, a failure prints the short message instead
    // of two binary files.
    EXPECT_TRUE(before == readFile(folder / "plan.dgn")) << "the verified drawing changed";
}

TEST_F(CertifyRun, AChangedDrawingFailsVerificationAndItsWatermarkIsCrossed)
{
    ASSERT_EQ(0, status) << printed;
    EXPECT_EQ("FAILED: MASTER FILE MODIFIED", exportedStatus("moved"));
    EXPECT_EQ(2, watermarkState(run() / "moved" / "plan.dgn"));
    EXPECT_EQ(1, watermarkState(run() / "certify" / "plan.dgn"));   // valid

    const std::string certified = textForm(run() / "certify" / "plan.dgn", run() / "c.txt");
    const std::string survey = textForm(run() / "certify" / "survey.dgn", run() / "s.txt");
    const struct
    {
        const char* name;
        // Both drawings are given as text in each case, one edited and the other as certified, so
        // the expected status can come from a single change.
        std::string plan, reference;
        const char* expected;
    } cases[] = {
        {"deleted", editElement(certified, " level=66 id=2 ", "", "", true), survey,
         "FAILED: 1 ELEMENT(s) DELETED FROM MASTER FILE"},
        {"reference", certified, editElement(survey, " id=1 ", "points=1000,0,0;2000,0,0", "points=1000,0,0;2500,0,0"),
         "FAILED: ONE OR MORE REFS MODIFIED"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path folder = run() / c.name;
        fs::create_directories(folder);
        toDesign(c.plan, folder / "plan.txt", folder / "plan.dgn");
        toDesign(c.reference, folder / "survey.txt", folder / "survey.dgn");
        // The job exits with 0 even though the drawing fails verification. The outcome is found in
        // the report and in the watermark's state, which are checked next.
        ASSERT_EQ(0, runJob(c.name, job(c.name, "verify.repjob.in", folder)));
        EXPECT_EQ(c.expected, exportedStatus(c.name));
        EXPECT_EQ(2, watermarkState(folder / "plan.dgn"));
    }
}

TEST_F(CertifyRun, CertifyingIntoAReportDatabaseStoresTheSameStatus)
{
    ASSERT_EQ(0, status) << printed;
    const fs::path folder = run() / "database";
    fs::create_directories(folder / "dsn");
    for (const char* file : {"plan", "survey"})
        toDesign(readFile(kRoot / "examples" / "certify" / (std::string(file) + ".dgn.txt")),
                 folder / (std::string(file) + ".dgn.txt"), folder / (std::string(file) + ".dgn"));
    const fs::path database = folder / "report.db";
    std::ofstream(folder / "dsn" / "CertifyReport.dsn") << "[ODBC]\nDRIVER=SQLite3\nDatabase=" << database.string()
                                                        << "\n";
    // The job's discipline line is swapped for a data source line, and the variable tells the run
    // which folder holds the DSN file. Joining an empty last part gives that folder path its
    // trailing separator.
    ASSERT_EQ(0, runJob("database",
                        job("database", "certify.repjob.in", folder, "ReportDiscipline = Reports",
                            "ReportDatasource = CertifyReport"),
                        "-icertify", "_QUILLMARSH_REPORT_FILEDSN_DIR=" + quoted(folder / "dsn" / "") + " "));
    EXPECT_EQ("CERTIFIED", exportedStatus("database"));

    const std::wstring dsnDir = (folder / "dsn" / "").wstring();
    // Opens the same database from the test process, through the same DSN name and folder as the
    // job used.
    ASSERT_EQ(0, qxDB_attachDatabase(L"CertifyReport", dsnDir.c_str()));
    std::vector<std::wstring> statuses;
    UInt16 tables = 0;
    // The full table name is not known here, only its prefix, so it is looked up in SQLite's own
    // catalogue first.
    ASSERT_EQ(0, qxDB_openCursorWithID(&tables, L"SELECT name FROM sqlite_master WHERE name LIKE 'Report_Wat_%';"));
    std::vector<std::wstring> names;
    MS_sqldaW row{};
    while (qxDB_fetchRowByID(&row, tables) == 0)
        if (row.numColumns > 0 && row.value[0])
            names.push_back(row.value[0]);
    qxDB_freeSQLDADescriptor(&row);
    qxDB_closeCursorByID(tables);
    // Has to hold before names[0] is used below, and it also shows that the run created a single
    // watermark table.
    ASSERT_EQ(1u, names.size());
    UInt16 id = 0;
    ASSERT_EQ(0, qxDB_openCursorWithID(&id, (L"SELECT WaterMark_Status FROM \"" + names[0] + L"\";").c_str()));
    while (qxDB_fetchRowByID(&row, id) == 0)
        if (row.numColumns > 0 && row.value[0])
            statuses.push_back(row.value[0]);
    // The descriptor is filled by both queries and released after each one. Both cursors are
    // closed before the database is disconnected.
    qxDB_freeSQLDADescriptor(&row);
    qxDB_closeCursorByID(id);
    qxDB_disconnectDatabase();
    EXPECT_EQ(std::vector<std::wstring>{L"CERTIFIED"}, statuses);
}

} // namespace
