// Report job files and key-in command files: the stored format and its round trip, the
// reader's keys, design-file and reference lines, refusals, and key-in files played back.
#include <cstring>
#include <cwctype>
#include <functional>
#include "comLog.h"
#include "common/hazardTexts.h"
#include "mdlInput.h"
#include "repFile.h"
#include "reportfile/reportFileFixture.h"
#include "users.h"

using namespace reportfiletest;

namespace {

// The tests work on the global settings, so the fixture keeps copies of the parts they change. The
// copies are taken by the member initialisers, which run before SetUp blanks anything.
class RepFileTest : public ReportFileTest
{
protected:
    DICTIONARY_SETTINGS_REPORTJOB savedJob = gSettings.reportJob;
    UserProfile                   savedUser = gSettings.currentUser;
    DICTIONARY_SETTINGS_LOGIN     savedLogin = gSettings.login;
    DICTIONARY_SETTINGS_FEATURE   savedFeature = gSettings.dialog.feature;
    // The order is report, certify, signing, and TearDown puts them back by the same indexes.
    bool savedFlags[3] = {gSettings.jobUserReport, gSettings.jobUserCertify, gSettings.jobUserSigning};

    // The base class goes first. The feature settings are saved but not blanked here, so a test
    // that depends on them sets them itself.
    void SetUp() override
    {
        ReportFileTest::SetUp();
        gSettings.reportJob = DICTIONARY_SETTINGS_REPORTJOB{};
        gSettings.currentUser = UserProfile{};
        gSettings.login = DICTIONARY_SETTINGS_LOGIN{};
        gSettings.jobUserReport = gSettings.jobUserCertify = gSettings.jobUserSigning = false;
        hostTesting::clearKeyins();
    }

    // Restores in the reverse order of SetUp: this class's settings first, the base class last.
    // Key-ins are cleared at both ends, so a test neither inherits nor leaves any.
    void TearDown() override
    {
        gSettings.reportJob = savedJob;
        gSettings.currentUser = savedUser;
        gSettings.login = savedLogin;
        gSettings.dialog.feature = savedFeature;
        gSettings.jobUserReport = savedFlags[0];
        gSettings.jobUserCertify = savedFlags[1];
        gSettings.jobUserSigning = savedFlags[2];
        hostTesting::clearKeyins();
        ReportFileTest::TearDown();
    }

    // Both switches are set together, because one marks graphics mode and the other the run
    // without it.
    void nonGraphical()
    {
        gSettings.graphicsMode = false;
        gSettings.iNonGraphical = 1;
    }

    /* a file of the given bytes */
    std::wstring writeText(const std::string& name, const std::string& bytes)
    {
        qmlog::writeFile(dir / name, bytes);
        return path(name);
    }

    std::string readText(const std::string& name) const { return qmlog::readFile(dir / name); }

    // A line counts when it ends in a line feed. Text behind the last one is dropped, so "a\nb"
    // gives just "a", and a carriage return stays part of its line.
    static std::vector<std::string> lines(const std::string& text)
    {
        std::vector<std::string> out;
        size_t from = 0;
        for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
            out.push_back(text.substr(from, end - from));
        return out;
    }

    // Compares whole lines, leading blanks included, so the column a key is written in is tested
    // as well.
    static bool hasLine(const std::string& text, const std::string& line)
    {
        for (const std::string& l : lines(text))
            if (l == line)
                return true;
        return false;
    }

    /* every text the user was told: boxes and the message log */
    std::string told() const
    {
        std::string all = messageLog();
        for (const std::wstring& box : boxTexts())
            all += hostTesting::toUtf8(box) + "\n";
        return all;
    }

    static std::string bytesOf(const std::wstring& wide)
    {
        std::string out;
        for (wchar_t c : wide)
            out += char(c);   // the fixtures' names are ASCII
        return out;
    }
};

/* ---- the stored format ---- */

/* Every setting a job writes, as text, to compare before a save and after reading back. */
std::vector<std::pair<const char*, std::function<std::string()>>> writtenSettings()
{
    const DICTIONARY_SETTINGS& g = gSettings;
    // Seventeen significant digits tell any two different doubles apart, so equal text here means
    // the very same number.
    auto n = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", v);
        return std::string(text);
    };
    // The entries are functions and not values, so the same table can be run before the save and
    // again after the read. The name in front shows in a failure which setting was lost.
    return {
        {"report name", [&] { return std::string(g.dialog.report.cUserReportNameA); }},
        {"batch user", [&] { return std::to_string(g.reportJob.iUserKind); }},
        {"target cell", [&] { return std::string(g.currentUser.cCertifyMarkerCellA); }},
        {"watermark cell", [&] { return std::string(g.currentUser.cWatermarkCellA); }},
        {"watermark library", [&] { return std::string(g.currentUser.cWatermarkCellLibA); }},
        {"signature target", [&] { return std::string(g.currentUser.cSignatureMarkerCellA); }},
        {"signature cell", [&] { return std::string(g.currentUser.cSignatureCellA); }},
        {"signature library", [&] { return std::string(g.currentUser.cSignatureCellLibA); }},
        {"standard", [&] { return std::string(g.reportJob.cStandardNameA); }},
        {"feature store",
         [&] { return std::string(g.reportJob.cStoreNameA) + "/" + std::to_string(g.reportJob.iStoreKind); }},
        {"report store",
         [&] { return std::string(g.dialog.report.cDatabaseNameA) + "/" + std::to_string(g.dialog.report.iType); }},
        {"outputs", [&] {
             // Folders and switches of the outputs go into one text, since the reader sets a
             // switch when it finds its folder.
             const auto& f = g.dialog.report.file;
             return std::string(f.cTXTDirA) + f.cCSVDirA + f.cXMLDirA + std::to_string(f.iOutputText) +
                    std::to_string(f.iOutputCSV) + std::to_string(f.iOutputXML) + std::to_string(f.iOutputColumnNames);
         }},
        {"tables", [&] {
             const auto& r = g.dialog.report;
             return std::to_string(r.iAllErrors) + std::to_string(r.iErrorSummary) + std::to_string(r.iFeatureSummary) +
                    std::to_string(r.iWaterMarks);
         }},
        {"queries", [&] {
             const auto& q = g.dialog.report.sqlQuery;
             return std::string(q.cInfoA) + "|" + q.cDesignA + "|" + q.cAllErrorsA + "|" + q.cErrorSummaryA + "|" +
                    q.cFeatureSummaryA + "|" + q.cWatermarksA + "|" + q.cSearchReplaceA + "|" + q.cMatchListA + "|" +
                    q.cMatchSummaryA;
         }},
        {"scan types", [&] {
             // One digit per type, in a fixed order of this test's own, with the range switch set
             // apart by a slash.
             const auto& t = g.dialog.conform.scanType;
             return std::to_string(t.iLinear) + std::to_string(t.iShape) + std::to_string(t.iText) +
                    std::to_string(t.iCells) + std::to_string(t.iDim) + std::to_string(t.iTags) +
                    std::to_string(t.iHatch) + std::to_string(t.iLeader) + std::to_string(t.iSolid) + "/" +
                    std::to_string(t.iAllowRanges);
         }},
        {"branding override", [&] { return std::to_string(g.dialog.report.biBrandingOverride); }},
        {"clipping and scale", [&] {
             const auto& r = g.dialog.report;
             return std::to_string(g.dialog.conform.iClipFence) + std::to_string(r.iScaleReference) +
                    std::to_string(r.iClipReference) + std::to_string(g.reportJob.iApplyDefaultScale);
         }},
        {"default scale", [&] { return n(g.dialog.feature.dDefaultScale); }},
        {"watermark options", [&] {
             const auto& w = g.dialog.report.watermarkOpts;
             return std::to_string(w.iReplaceWaterMark) + std::to_string(w.iCertifyRefFiles) +
                    std::to_string(w.iCertifyMetaData) + std::to_string(w.iCertifyRasterRefs);
         }},
        {"levels and models", [&] {
             return std::to_string(g.dialog.conform.iDefaultLevelMode) + std::to_string(g.dialog.report.iAddAllModels) +
                    std::to_string(g.dialog.report.iAddUndisplayedRefs);
         }},
    };
}

// Runs the getters at the moment of the call. Two results can be compared as whole vectors, as the
// order comes from the table.
std::vector<std::string> snapshot()
{
    std::vector<std::string> out;
    for (const auto& [name, value] : writtenSettings())
        out.push_back(std::string(name) + ": " + value());
    return out;
}

TEST_F(RepFileTest, SavedJobHasTheLayoutAndReadsBackEverySetting)
{
    writeSite();
    nonGraphical();
    // The job names a built-in user, and in a non-graphical run the reader ignores such a user
    // unless this variable allows it.
    hostTesting::defineCfgVar(L"_QUILLMARSH_BATCH_ALLOW_BUILTIN_USERS", L"1", 6);
    DICTIONARY_SETTINGS& g = gSettings;
    DICTIONARY_SETTINGS_REPORT& r = g.dialog.report;
    std::strcpy(r.cUserReportNameA, "Caf\xE9 report");   // Windows-1252 text stays one byte
    g.reportJob.iUserKind = REPFILE_USER_CERTIFY;
    // The cell keys are written according to the user's rights, so these four are set to get all
    // six keys into the file.
    g.currentUser.iRights = USERS_RIGHT_PlaceCertifyMarkers | USERS_RIGHT_Certify | USERS_RIGHT_PlaceSignatureMarkers |
                            USERS_RIGHT_Sign;
    std::strcpy(g.currentUser.cFullNameA, "API Certify");
    std::strcpy(g.currentUser.cCertifyMarkerCellA, "TARGET");
    std::strcpy(g.currentUser.cWatermarkCellA, "WMARK");
    std::strcpy(g.currentUser.cWatermarkCellLibA, "/cells/wm.cel");
    std::strcpy(g.currentUser.cSignatureMarkerCellA, "SIGTARGET");
    std::strcpy(g.currentUser.cSignatureCellA, "SIG");
    std::strcpy(g.currentUser.cSignatureCellLibA, "/cells/sig.cel");
    // Login and job name the same standard, so reading the job back finds nothing to switch.
    std::strcpy(g.login.cStandardA, "Roads");
    std::strcpy(g.reportJob.cStandardNameA, "Roads");
    g.login.Type = STORAGE_MODE_DICTIONARY;
    std::strcpy(g.login.Discipline, "Example");
    std::strcpy(g.reportJob.cStoreNameA, "Example");
    g.reportJob.iStoreKind = STORAGE_MODE_DICTIONARY;
    r.iType = 1;
    std::strcpy(r.cDatabaseNameA, "Reports");
    std::strcpy(r.file.cTXTDirA, "/out/txt");
    std::strcpy(r.file.cCSVDirA, "/out/csv");
    std::strcpy(r.file.cXMLDirA, "/out/xml");
    r.file.iOutputText = r.file.iOutputCSV = r.file.iOutputXML = 1;
    r.file.iOutputColumnNames = 0;
    r.iAllErrors = 1, r.iErrorSummary = 0, r.iFeatureSummary = 1, r.iWaterMarks = 1;
    char* queries[] = {r.sqlQuery.cInfoA, r.sqlQuery.cDesignA, r.sqlQuery.cAllErrorsA, r.sqlQuery.cErrorSummaryA,
                       r.sqlQuery.cFeatureSummaryA, r.sqlQuery.cWatermarksA, r.sqlQuery.cSearchReplaceA,
                       r.sqlQuery.cMatchListA, r.sqlQuery.cMatchSummaryA};
    // The numbered texts differ from each other, so two queries stored under each other's key
    // would show in the comparison.
    for (size_t i = 0; i < std::size(queries); ++i)
        std::snprintf(queries[i], 512, "SELECT %zu FROM <TABLE>", i);
    auto& t = g.dialog.conform.scanType;
    // A mix of switched-on and switched-off types, to see both that the chosen ones are listed and
    // that the others stay off.
    t = {};
    t.iLinear = t.iShape = t.iCells = t.iDim = t.iHatch = 1;
    t.iAllowRanges = 1;
    g.config.bCheckCells = 1;
    // The branding switch of a job is honoured only when the override is configured, so the
    // configuration is set along with it.
    g.config.bBrandingOverride = 1;
    r.biBrandingOverride = true;
    g.dialog.conform.iClipFence = 1;
    r.iScaleReference = r.iClipReference = 1;
    g.reportJob.iApplyDefaultScale = 1;
    g.dialog.feature.dDefaultScale = 1.0 / 3;   // the text must give the very same number back
    r.watermarkOpts = {1, 1, 1, 1};
    r.iAddUndisplayedRefs = 1;

    StringListP list = reportFile_createList();
    int count = 0;
    ASSERT_EQ(0, reportFile_insertDgnFileByDgnAndModel(list, path("site.dgn").c_str(), L"Default", L"<ALL>", false, -1,
                                                       nullptr, 2, nullptr, nullptr, nullptr, nullptr));
    // The reference hangs under row 0, the design file inserted just before. The attachment id 12
    // and the level text come back in the REF line checked below.
    ASSERT_EQ(0, reportFile_insertRefFile(list, 0, &count, false, nullptr, nullptr, L"Walls", 12, 0,
                                          L"B, b.dgn, Default"));

    // a path that does not exist yet is created
    ASSERT_EQ(QX_SUCCESS, repFile_saveReportJobFileAs(path("site.repjob").c_str()));
    const std::string text = readText("site.repjob");
    // The first four lines are fixed: 79 number signs, a bare one, the title and the line with the
    // program's version, which uses non-breaking spaces as single 0xA0 bytes.
    const std::vector<std::string> l = lines(text);
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(std::string(79, '#'), l[0]);
    EXPECT_EQ("#", l[1]);
    EXPECT_EQ("# Report Job File", l[2]);
    EXPECT_EQ("#\xA0\xA0 Created automatically by Quillmarsh : Version 8.01.69 MicroStation   (English)", l[3]);
    // The file is written with bare line feeds.
    EXPECT_EQ(std::string::npos, text.find('\r'));
    // Keys are right-aligned to 24 columns: ReportName has 10 letters and gets 14 blanks, UserName
    // has 8 and gets 16.
    EXPECT_TRUE(hasLine(text, "              ReportName = Caf\xE9 report")) << text;
    EXPECT_TRUE(hasLine(text, "                 JobName = site")) << text;
    EXPECT_TRUE(hasLine(text, "                UserName = API Certify")) << text;
    EXPECT_TRUE(hasLine(text, "       FeatureDiscipline = Example")) << text;
    // The types are written in the file's own order, with cells first, whatever the order in the
    // settings.
    EXPECT_TRUE(hasLine(text, "                ScanType = Cells, Linear, Shapes, Dimensions, Hatches")) << text;
    EXPECT_TRUE(hasLine(text, "DGN = " + bytesOf(site()) + " ? <ALL>")) << text;
    // A reference line holds the attachment id, then the name, and behind the question mark the
    // levels. The name may have commas of its own, so just the first one separates.
    EXPECT_TRUE(hasLine(text, " REF = 12, B, b.dgn, Default ? Walls")) << text;
    EXPECT_EQ(std::string::npos, text.find("AllowRefDuplicates")) << "never written";

    // Both pictures of the state are taken before the settings are wiped, as they are read from
    // the live settings and the live list.
    const std::vector<std::string> before = snapshot();
    const std::vector<Row> rowsBefore = rows(list);
    // everything forgotten, then read back
    StringListP keep = r.pDesignFileList;
    r = DICTIONARY_SETTINGS_REPORT{};
    r.pDesignFileList = keep;
    r.iAddAllModels = REPORTFILE_MODELS_AS_NAMED;
    g.dialog.conform.scanType = {};
    g.dialog.conform.iClipFence = 0;
    g.dialog.conform.iDefaultLevelMode = 0;
    g.dialog.feature.dDefaultScale = 1;
    g.reportJob = DICTIONARY_SETTINGS_REPORTJOB{};
    // The rights belong to the user and not to the job's settings compared here, so they are
    // carried over the reset of the profile.
    const UInt32 rights = g.currentUser.iRights;
    g.currentUser = UserProfile{};
    g.currentUser.iRights = rights;
    g.dialog.conform.iDefaultLevelMode = 2;

    repFile_readReportJobFile(path("site.repjob").c_str());
    EXPECT_EQ(before, snapshot());
    EXPECT_EQ(rowsBefore, rows(reportFile_getList()));
    // The attachment id and the levels of the reference are looked at directly too, in row 1
    // behind the design file.
    Int64 attachId = 0;
    const MSWChar* levels = nullptr;
    reportFile_getRow(reportFile_getList(), 1, nullptr, &levels, nullptr, nullptr, &attachId);
    EXPECT_EQ(12, attachId);
    EXPECT_STREQ(L"Walls", levels);
    // This flag was false until the read, and follows from the certifying user named in the job.
    EXPECT_TRUE(gSettings.jobUserCertify);
}

// Design files and models whose names hold commas keep their rows through the job file.
TEST_F(RepFileTest, NamesHoldingCommasSurviveTheJobFile)
{
    writeDgn("a,b.dgn");
    // The folder, and with it the path, holds a comma and so does the model. A row's name joins
    // path and model by a comma and a blank, as in "x, y/plan.dgn, Sheet, 1", so splitting at the
    // first or the last comma would go wrong.
    writeDgn("x, y/plan.dgn", {{L"Sheet, 1"}});
    StringListP list = reportFile_createList();
    struct Case
    {
        const char*    file;
        const wchar_t* model;
    } cases[] = {{"a,b.dgn", L"Default"}, {"x, y/plan.dgn", L"Default"}, {"x, y/plan.dgn", L"Sheet, 1"}};
    for (const Case& c : cases)
        ASSERT_EQ(0, reportFile_insertDgnFileByDgnAndModel(list, path(c.file).c_str(), c.model, L"<ALL>", false, -1,
                                                           nullptr, REPORTFILE_MODELS_AS_NAMED, nullptr, nullptr,
                                                           nullptr, nullptr));
    const std::vector<Row> before = rows(list);
    ASSERT_EQ(3u, before.size());
    ASSERT_EQ(QX_SUCCESS, repFile_saveReportJobFileAs(path("commas.repjob").c_str()));

    // The list is destroyed before the read, so the rows compared afterwards can come from the
    // file alone.
    reportFile_destroyList();
    hostTesting::clearMessageBoxes();
    repFile_readReportJobFile(path("commas.repjob").c_str());
    EXPECT_EQ(before, rows(reportFile_getList()));
    // A name split at the wrong comma would lead to a file or model that does not exist, and to
    // this message.
    EXPECT_EQ(std::string::npos, told().find("Couldn't locate")) << told();
}

/* Property: a design-file row of any model name and level text comes back from the job it
   is saved in, or the save refuses it, says so and leaves the old job as it was. The files'
   own names hold commas, ';', '#', quotes and an apostrophe; a '?' or a character outside
   Windows-1252 is refused. Level texts are
   lists read member by member, so blanks around the whole text are not part of it. */
TEST_F(RepFileTest, AnyRowComesBackOrIsRefused)
{
    qmtest::HazardTexts texts(37);
    // Names and level texts are paired by index, 36 of each, so a case is one model name with one
    // level text.
    const std::vector<std::wstring> models = texts.batch(36, true), levelTexts = texts.batch(36, true);
    const char* const files[] = {"a,b.dgn", "x; #1, y/plan.dgn", "O'Brien, \"Q\".dgn"};
    struct Case
    {
        std::string  file;
        std::wstring model, levels;
    };
    std::vector<Case> cases;
    for (size_t f = 0; f < std::size(files); ++f)
    {
        std::vector<ModelSpec> specs;
        // The names are dealt out in turn: file 0 takes 0, 3, 6 and so on, file 1 takes 1, 4, 7.
        // With three files each gets up to twelve.
        for (size_t i = f; i < models.size(); i += std::size(files))
        {
            auto lower = [](std::wstring text) {
                for (wchar_t& c : text)
                    c = wchar_t(std::towlower(wint_t(c)));
                return text;
            };
            // Names that differ only in case would clash within one design file, and the written
            // files have a Default model already. Such names are skipped, so a row can mean one
            // model only.
            bool repeated = lower(models[i]) == L"default";
            for (const ModelSpec& m : specs)
                repeated = repeated || lower(m.name) == lower(models[i]);
            if (repeated)
                continue;
            specs.push_back({models[i].c_str()});
            std::wstring levels = levelTexts[i];
            // Outer blanks are trimmed from the expected text, as the reader does not keep them.
            // For " A1 " begin is 1 and the last position 2, which gives a length of 2. A text of
            // blanks alone turns into "<ALL>".
            const size_t begin = levels.find_first_not_of(L" \t");
            levels = begin == std::wstring::npos ? L"<ALL>" : levels.substr(begin, levels.find_last_not_of(L" \t") - begin + 1);
            cases.push_back({files[f], models[i], levels});
        }
        // The drawing is written once its model list is complete, because inserting a row looks
        // for the model in the file.
        writeDgn(files[f], specs);
    }
    // a '?' would end the name; the 8-bit file cannot hold an omega
    writeDgn("fixed.dgn", {{L"What?"}, {L"\u03a9 plan"}, {L"Plan"}});
    cases.push_back({"fixed.dgn", L"What?", L"<ALL>"});
    cases.push_back({"fixed.dgn", L"\u03a9 plan", L"<ALL>"});
    // Here the name is plain and the omega is in the levels, so the refusal has to look at both
    // parts of the row.
    cases.push_back({"fixed.dgn", L"Plan", L"\u03a9"});
    const std::string old = "# the job before\n";
    for (const Case& c : cases)
    {
        const std::string what = testing::PrintToString(c.model) + " ? " + testing::PrintToString(c.levels);
        // The old job is put back before each save, so a refused save can be seen to leave it
        // untouched.
        writeText("any.repjob", old);
        reportFile_destroyList();
        StringListP rowList = reportFile_createList();
        ASSERT_EQ(0, reportFile_insertDgnFileByDgnAndModel(rowList, path(c.file).c_str(), c.model.c_str(),
                                                           c.levels.c_str(), false, -1, nullptr,
                                                           REPORTFILE_MODELS_AS_NAMED, nullptr, nullptr, nullptr,
                                                           nullptr))
            << what;
        const std::vector<Row> before = rows(rowList);
        // A single row keeps a failure tied to the one text that caused it.
        ASSERT_EQ(1u, before.size()) << what;
        hostTesting::clearMessageBoxes();
        const int saved = repFile_saveReportJobFileAs(path("any.repjob").c_str());
        // Line breaks and the omega are refused in either part. A question mark matters in the
        // model alone, as the first one ends the name and the levels behind it may hold more.
        if ((c.model + c.levels).find_first_of(L"\r\n\u03a9") != std::wstring::npos || c.model.find(L'?') != std::wstring::npos)
        {
            EXPECT_EQ(QX_ERROR, saved) << what;
            EXPECT_EQ(old, readText("any.repjob")) << what;
            EXPECT_NE(std::string::npos, told().find("cannot hold")) << what;
            continue;
        }
        ASSERT_EQ(QX_SUCCESS, saved) << what;
        // The row is dropped from memory first, so that what is compared next was read from the
        // file.
        reportFile_destroyList();
        repFile_readReportJobFile(path("any.repjob").c_str());
        EXPECT_EQ(before, rows(reportFile_getList())) << what << "\n" << readText("any.repjob");
        const MSWChar* levels = nullptr;
        reportFile_getRow(reportFile_getList(), 0, nullptr, &levels, nullptr, nullptr, nullptr);
        // The levels are compared with the text the case started from, and not just with the row
        // before the save, which might have lost something when it was inserted. A null text
        // counts as empty.
        EXPECT_EQ(c.levels, levels ? levels : L"") << what;
    }
}

// The rights decide which keys are written. A library key appears with either right of its pair:
// placing a certify marker brings TargetCell, certifying brings WaterMarkCell, and both bring
// WaterMarkCellLibrary.
TEST_F(RepFileTest, CellKeysFollowTheUsersRights)
{
    struct Case
    {
        UInt32 rights;
        std::vector<std::string> keys;
    } cases[] = {
        {0, {}},
        {USERS_RIGHT_Report | USERS_RIGHT_Administrator, {}},
        {USERS_RIGHT_PlaceCertifyMarkers, {"TargetCell", "WaterMarkCellLibrary"}},
        {USERS_RIGHT_Certify, {"WaterMarkCell", "WaterMarkCellLibrary"}},
        {USERS_RIGHT_Sign, {"SignatureCell", "SignatureCellLibrary"}},
        {USERS_RIGHT_PlaceSignatureMarkers, {"SigTargetCell", "SignatureCellLibrary"}},
    };
    // Listed in the order of the file, though the result is collected line by line, so the
    // comparison covers the order as well as the set of keys.
    const char* const all[] = {"TargetCell", "WaterMarkCell", "WaterMarkCellLibrary", "SigTargetCell", "SignatureCell",
                               "SignatureCellLibrary"};
    for (const Case& c : cases)
    {
        // The cell names themselves are empty here, so the keys are expected by right alone, even
        // without a value.
        gSettings.currentUser.iRights = c.rights;
        ASSERT_EQ(QX_SUCCESS, repFile_saveReportJobFileAs(path("r.repjob").c_str()));
        std::vector<std::string> written;
        // The padding to 24 columns and the " = " are part of the match. That keeps WaterMarkCell,
        // with 11 blanks in front, from matching the line of WaterMarkCellLibrary, which has 4.
        for (const std::string& line : lines(readText("r.repjob")))
            for (const char* key : all)
                if (line.rfind(std::string(24 - std::strlen(key), ' ') + key + " = ", 0) == 0)
                    written.push_back(key);
        EXPECT_EQ(c.keys, written) << "rights " << c.rights;
    }
}

TEST_F(RepFileTest, SaveAsRefusesOtherFilesAndAChooserCancel)
{
    const std::wstring other = writeText("a.txt", "keep me\n");
    // The extension decides: a target that is not a .repjob file is refused and its content stays.
    // The .new file beside it must not appear either.
    EXPECT_EQ(QX_ERROR, repFile_saveReportJobFileAs(other.c_str()));
    EXPECT_EQ("keep me\n", readText("a.txt"));
    EXPECT_FALSE(fs::exists(dir / "a.txt.new"));

    // an existing job is replaced whole; no file is left beside it
    writeText("old.repjob", std::string(5000, 'x') + "\n");
    ASSERT_EQ(QX_SUCCESS, repFile_saveReportJobFileAs(path("old.repjob").c_str()));
    EXPECT_EQ(std::string::npos, readText("old.repjob").find("xxx"));
    EXPECT_FALSE(fs::exists(dir / "old.repjob.new"));

    // no path: the chooser proposes the report's name; a cancel writes nothing
    std::strcpy(gSettings.dialog.report.cUserReportNameA, "Untitled");
    // An empty answer stands for a cancelled chooser. It has to be queued before the call, which
    // takes it when it asks for a path.
    hostTesting::pushFileAnswer(L"");
    EXPECT_NE(QX_SUCCESS, repFile_saveReportJobFileAs(nullptr));
    EXPECT_EQ(L"Save Report Job", hostTesting::lastFileChooser().title);
    EXPECT_EQ(L"*.repjob", hostTesting::lastFileChooser().defaultFilter);
}

/* ---- the reader ---- */

// Values that begin or end with a quote or a blank come back as they were saved; a value
// quoted by hand in an older file still loses its one pair of quotes.
TEST_F(RepFileTest, ValuesWithQuotesAndOuterBlanksComeBackAsSaved)
{
    // Each case points straight at a settings field and carries its size, as sizeof on the pointer
    // would give the size of the pointer.
    struct Case
    {
        const char* what;
        char*       field;
        size_t      size;
        const char* value;
    } const cases[] = {
        {"a query ending in a quoted name", gSettings.dialog.report.sqlQuery.cAllErrorsA,
         sizeof gSettings.dialog.report.sqlQuery.cAllErrorsA, "SELECT * FROM <TABLE> ORDER BY \"FilePos\""},
        {"a name beginning with a quoted word", gSettings.dialog.report.cUserReportNameA,
         sizeof gSettings.dialog.report.cUserReportNameA, "\"Main\" roads"},
        {"a quoted name", gSettings.dialog.report.sqlQuery.cDesignA, sizeof gSettings.dialog.report.sqlQuery.cDesignA,
         "\"Q\""},
        {"outer blanks", gSettings.dialog.report.sqlQuery.cInfoA, sizeof gSettings.dialog.report.sqlQuery.cInfoA,
         "  SELECT 1 "},
    };
    // The four values go into one job, so they are saved and read back together.
    for (const Case& c : cases)
        std::snprintf(c.field, c.size, "%s", c.value);
    ASSERT_EQ(QX_SUCCESS, repFile_saveReportJobFileAs(path("quotes.repjob").c_str()));
    // Emptying the fields makes sure that a value found later was read from the file, since a key
    // that sets nothing would leave the field empty.
    for (const Case& c : cases)
        c.field[0] = 0;
    gSettings.graphicsMode = true;
    ASSERT_EQ(QX_SUCCESS, repFile_readReportJobFile(path("quotes.repjob").c_str()));
    for (const Case& c : cases)
        EXPECT_STREQ(c.value, c.field) << c.what;
}

TEST_F(RepFileTest, ReaderAppliesEachKeyAsWritten)
{
    writeSite();
    // A case runs in three steps: prepare the settings, read the lines, check the result. Settings
    // are not reset between cases, so a case prepares what it depends on.
    struct Case
    {
        const char*                what;
        std::string                lines;
        std::function<void()>      before;
        std::function<void(const RepFileTest&)> check;
    } cases[] = {
        {"references with leading blanks, ids, no comma, no levels",
         "DGN = " + bytesOf(site()) + " ? <ALL>\r\n   REF = 12, B, b.dgn, Default ? Walls\r\n REF = x, D ? L\n"
         " REF = c.dgn\n",
         [] {},
         [](const RepFileTest&) {
             StringListP list = reportFile_getList();
             // One design file and three references make four rows. The leading blanks and the mix
             // of line ends make no difference.
             ASSERT_EQ(4, reportFile_numRows(list));
             const struct
             {
                 const wchar_t* name;
                 Int64          id;
                 // In the second line "x" is no number, so the reference takes the id 12 of the
                 // line before. The third has no comma, so its whole text is the name, the id is
                 // -1 and the levels are empty.
                 const wchar_t* levels;
             } want[] = {{L"B, b.dgn, Default", 12, L"Walls"}, {L"D", 12, L"L"}, {L"c.dgn", -1, L""}};
             for (int row = 1; row < 4; ++row)
             {
                 const MSWChar *name = nullptr, *levels = nullptr;
                 Int64 kind = 0, master = -1, id = 0;
                 reportFile_getRow(list, row, &name, &levels, &kind, &master, &id);
                 EXPECT_EQ(REPORTFILE_ROW_REFERENCE, kind) << row;
                 // The master is the row index of the design file above the references, which is
                 // row 0.
                 EXPECT_EQ(0, master) << row;
                 EXPECT_STREQ(want[row - 1].name, name);
                 EXPECT_EQ(want[row - 1].id, id) << row;
                 EXPECT_STREQ(want[row - 1].levels, levels) << row;
             }
         }},
        {"a reference written without an attachment id keeps its -1",
         "DGN = " + bytesOf(site()) + " ? <ALL>\n REF = 12, B ? W\n REF = -1, c.dgn ? Doors\n", [] {},
         [](const RepFileTest&) {
             StringListP list = reportFile_getList();
             ASSERT_EQ(3, reportFile_numRows(list));
             Int64 id = 0;
             // Row 2 is the second reference. Its -1 is a valid number and is kept, while text
             // that is no number would have taken over the 12.
             reportFile_getRow(list, 2, nullptr, nullptr, nullptr, nullptr, &id);
             EXPECT_EQ(-1, id);
         }},
        {"a reference before any design file has no master", " REF = 1, B ? L\n", [] {},
         [](const RepFileTest&) { EXPECT_EQ(0, reportFile_numRows(reportFile_getList())); }},
        {"table switches and their column text", "ReportErrorSummary = 0\nReportAllErrors = Feature_Type,MSLevel\n",
         [] { gSettings.dialog.report.iErrorSummary = 1; },
         [](const RepFileTest&) {
             const auto& r = gSettings.dialog.report;
             // The value 0 switches a table off. A list of columns switches it on and is also kept
             // as the table's column text.
             EXPECT_EQ(0, r.iErrorSummary);
             EXPECT_EQ(1, r.iAllErrors);
             EXPECT_STREQ("Feature_Type,MSLevel", r.dbColumns.cAllErrorsA);
         }},
        {"empty values set nothing; quotes go; comments",
         "SQLAllErrors =   \nTextOutputDir = \"C:/x\"\nCSVOutputDir =\n# ReportName = Commented\nReportName = \"Site\"\n",
         [] {
             // Old values are put in so that an empty value can be seen to leave them alone.
             std::strcpy(gSettings.dialog.report.sqlQuery.cAllErrorsA, "SELECT * FROM <TABLE>");
             std::strcpy(gSettings.dialog.report.file.cCSVDirA, "/csv");
         },
         [](const RepFileTest&) {
             const auto& r = gSettings.dialog.report;
             EXPECT_STREQ("SELECT * FROM <TABLE>", r.sqlQuery.cAllErrorsA);
             EXPECT_STREQ("C:/x", r.file.cTXTDirA);
             // Naming a folder switches its output on, whereas the empty CSV line changes neither
             // the folder nor the switch.
             EXPECT_EQ(1, r.file.iOutputText);
             EXPECT_STREQ("/csv", r.file.cCSVDirA);
             EXPECT_EQ(0, r.file.iOutputCSV);
             EXPECT_STREQ("Site", r.cUserReportNameA);
             // The report name goes to two fields, the one the user sees and the working one.
             EXPECT_STREQ("Site", r.cReportNameA);
         }},
        {"numbers", "AddAllModels = -3\nDefaultGlobalScale = 0.25\nOverrideBranding = 5\nApplyGlobalScale = 7\n",
         [] { gSettings.config.bBrandingOverride = 0; },
         [](const RepFileTest&) {
             // Numbers are brought into range: -3 for the models ends up as 6, and 7 for the scale
             // switch as 1.
             EXPECT_EQ(6, gSettings.dialog.report.iAddAllModels);
             EXPECT_EQ(0.25, gSettings.dialog.feature.dDefaultScale);
             EXPECT_FALSE(gSettings.dialog.report.biBrandingOverride) << "only with the override configured";
             EXPECT_EQ(1, gSettings.reportJob.iApplyDefaultScale);
         }},
        {"scan types", "ScanType = Linear, Text & Dimensions\n",
         [] {
             // Types the line does not name are switched on beforehand, so the check shows that
             // the line replaces the selection instead of adding to it.
             auto& t = gSettings.dialog.conform.scanType;
             t.iShape = t.iCells = t.iTags = t.iHatch = t.iLeader = t.iSolid = 1;
         },
         [](const RepFileTest&) {
             const auto& t = gSettings.dialog.conform.scanType;
             // Comma and ampersand both separate the names. As vectors, the nine switches are
             // compared at once and a failure prints them all.
             EXPECT_EQ((std::vector<Int32>{1, 0, 1, 0, 1, 0, 0, 0, 0}),
                       (std::vector<Int32>{t.iLinear, t.iShape, t.iText, t.iCells, t.iDim, t.iTags, t.iHatch,
                                           t.iLeader, t.iSolid}));
         }},
        {"8-bit text is Windows-1252, kept byte for byte", "ReportName = Caf\xE9\xA0" "2\n", [] {},
         [](const RepFileTest&) { EXPECT_STREQ("Caf\xE9\xA0" "2", gSettings.dialog.report.cUserReportNameA); }},
        {"a UTF-8 file with its mark", "\xEF\xBB\xBFReportName = Caf\xC3\xA9\n", [] {},
         [](const RepFileTest&) { EXPECT_STREQ("Caf\xE9", gSettings.dialog.report.cUserReportNameA); }},
        {"tables are appended to the job's list", "FeatureTables = ROADS\nFeatureTables = BUILDINGS\n",
         [] { std::strcpy(gSettings.reportJob.cFeatureTablesA, "OLD"); },
         [](const RepFileTest&) { EXPECT_STREQ("ROADS,BUILDINGS", gSettings.reportJob.cFeatureTablesA); }},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gSettings.graphicsMode = true;   // no feature store is named, so nothing is asked
        // Equal to the tables named in the last case, so these count as loaded. In that case the
        // first FeatureTables line replaces the OLD text and the second is added behind a comma.
        std::strcpy(gSettings.dialog.feature.cLastShortNameListA, "ROADS,BUILDINGS");
        c.before();
        EXPECT_EQ(QX_SUCCESS, repFile_readReportJobFile(writeText("case.repjob", c.lines).c_str()));
        c.check(*this);
    }
}

// A value longer than its setting or row keeps is not read, never cut: the job fails and
// the error names each such line (and the references of a design file not read).
TEST_F(RepFileTest, AValueLongerThanItKeepsIsNotReadAndItsLineNamed)
{
    const auto n = [](size_t length, char c) { return std::string(length, c); };
    // the site drawing again at a path of the given length
    writeSite();
    // Builds a full path of exactly the given length: the folder, a run of d and ".dgn". With a
    // folder of 40 characters and a length of 255 that is 40 + 211 + 4.
    const auto drawing = [&](size_t length) {
        const std::string folder = bytesOf(dir.wstring()) + "/";
        const std::string path = folder + n(length - folder.size() - 4, 'd') + ".dgn";
        // At 256 no drawing is made, as the line is to be refused for its length. Copying with
        // overwrite allows the same length to be asked for again, which the 255 case does in its
        // check.
        if (path.size() < 256)
            std::filesystem::copy_file(dir / "site.dgn", path, std::filesystem::copy_options::overwrite_existing);
        return path;
    };
    const std::string a = bytesOf(path("site.dgn"));
    // The limits leave one place for the terminator: 255 characters for the report name and the
    // drawing's path, 511 for levels. Tables are measured after joining: 300 + 1 + 210 = 511 fits,
    // and 211 makes 512.
    struct Case
    {
        const char*  what;
        std::string  lines;
        const char*  refused;   // null: the job reads whole
        std::function<void()> check;
    } cases[] = {
        {"a report name that fits", "ReportName = " + n(255, 'r') + "\n", nullptr,
         [&] { EXPECT_EQ(n(255, 'r'), gSettings.dialog.report.cUserReportNameA); }},
        {"a report name one over", "ReportName = Kept\nReportName = " + n(256, 'r') + "\n", "line 2 (ReportName)",
         [] { EXPECT_STREQ("Kept", gSettings.dialog.report.cUserReportNameA); }},
        {"tables that fit", "FeatureTables = " + n(300, 'A') + "\nFeatureTables = " + n(210, 'B') + "\n", nullptr,
         [&] { EXPECT_EQ(n(300, 'A') + "," + n(210, 'B'), gSettings.reportJob.cFeatureTablesA); }},
        {"tables one over", "FeatureTables = " + n(300, 'A') + "\nFeatureTables = " + n(211, 'B') + "\n",
         "line 2 (FeatureTables)", [&] { EXPECT_EQ(n(300, 'A'), gSettings.reportJob.cFeatureTablesA); }},
        {"a design file name and levels that fit", "DGN = " + drawing(255) + " ? " + n(511, 'L') + "\n", nullptr,
         [&] {
             ASSERT_EQ(1, reportFile_numRows(reportFile_getList()));
             const MSWChar *name = nullptr, *levels = nullptr;
             reportFile_getRow(reportFile_getList(), 0, &name, &levels, nullptr, nullptr, nullptr);
             // The limit applies to the path as written in the job. The row's name, with the model
             // added behind it, may be longer.
             EXPECT_EQ(hostTesting::fromUtf8(drawing(255)) + L", Default", name);
             EXPECT_EQ(std::wstring(511, L'L'), levels);
         }},
        {"a design file name one over, with its reference",
         "DGN = " + drawing(256) + "\n REF = 1, B ? L\nDGN = " + a + "\n", "line 1 (DGN)\n line 2 (REF)",
         [&] {
             ASSERT_EQ(1, reportFile_numRows(reportFile_getList()));
             const MSWChar* name = nullptr;
             reportFile_getRow(reportFile_getList(), 0, &name, nullptr, nullptr, nullptr, nullptr);
             EXPECT_EQ(hostTesting::fromUtf8(a) + L", Default", name);
         }},
        {"levels one over", "DGN = " + a + " ? " + n(512, 'L') + "\n", "line 1 (DGN)",
         [] { EXPECT_EQ(0, reportFile_numRows(reportFile_getList())); }},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gSettings.graphicsMode = true;
        // The tables are emptied because the lines of a job are compared with an exact result. For
        // cases whose description starts with a "t" the joined list is entered as loaded, and for
        // the others an empty one.
        gSettings.reportJob.cFeatureTablesA[0] = 0;
        // the job's tables are the loaded ones: nothing is asked or loaded
        std::snprintf(gSettings.dialog.feature.cLastShortNameListA, sizeof gSettings.dialog.feature.cLastShortNameListA,
                      "%s", c.what[0] == 't' ? (n(300, 'A') + "," + n(210, 'B')).c_str() : "");
        hostTesting::clearMessageBoxes();
        // A single refused line makes the whole read return an error, even though the other lines
        // have been applied.
        EXPECT_EQ(c.refused ? QX_ERROR : QX_SUCCESS,
                  repFile_readReportJobFile(writeText("long.repjob", c.lines).c_str()));
        c.check();
        std::vector<std::wstring> errors;
        // Boxes are picked by how their text begins, so that another message in between does not
        // disturb the count.
        for (const auto& box : hostTesting::messageBoxes())
            if (box.text.find(L"ERROR: These lines of report job") == 0)
                errors.push_back(box.text);
        if (!c.refused)
        {
            EXPECT_TRUE(errors.empty());
            continue;
        }
        // The refused lines share one box, whatever their number.
        ASSERT_EQ(1u, errors.size());
        const std::string text = hostTesting::toUtf8(errors[0]);
        EXPECT_NE(std::string::npos, text.find(std::string("read:\n ") + c.refused)) << text;
        // The expected text must be the end of the message. Together with the check before it,
        // which ties it to the start of the list, this rules out further lines being named.
        EXPECT_EQ(text.size(), text.find(c.refused) + std::strlen(c.refused)) << text;
    }
}

TEST_F(RepFileTest, BuiltinUsersNeedTheInstallationsConsent)
{
    // Four things vary: the spelling of the name, the mode, the installation's consent and whether
    // the name is known. A known name sets the kind in all these cases, but the flag follows only
    // in a non-graphical run with consent.
    struct Case
    {
        const char* value;
        bool        graphical, allowed;
        Int32       kind;
        bool        certifyFlag;
        const char* fullName;
        const char* message;
    } cases[] = {
        {"Harrowfinch Certify", false, true, 1, true, "Harrowfinch Certify", nullptr},
        {"api signing", false, true, 2, false, "api signing", nullptr},
        {"API Certify", false, false, 1, false, "",
         "WARNING: Built-in batch user 'API Certify' ignored; set _QUILLMARSH_BATCH_ALLOW_BUILTIN_USERS to allow it."},
        {"API Certify", true, true, 1, false, "", nullptr},
        {"Bob", false, true, 0, false, "", "Error: 'Bob' is not a supported built-in UserName."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // A fresh log folder per case keeps the messages of an earlier case out of told().
        closeLogFolder();
        openLogFolder();
        hostTesting::clearMessageBoxes();
        gSettings.graphicsMode = c.graphical;
        gSettings.iNonGraphical = !c.graphical;
        hostTesting::defineCfgVar(L"_QUILLMARSH_BATCH_ALLOW_BUILTIN_USERS", c.allowed ? L"1" : L"0", 6);
        // Kind, profile and certify flag are put back, since the cases share the global settings
        // and a value left over would pass for a result.
        gSettings.reportJob.iUserKind = 0;
        gSettings.currentUser = UserProfile{};
        std::strcpy(gSettings.currentUser.cFullNameA, "");
        gSettings.jobUserCertify = false;
        const std::string job = std::string("UserName = ") + c.value + "\n";
        repFile_readReportJobFile(writeText("user.repjob", job).c_str());
        EXPECT_EQ(c.kind, gSettings.reportJob.iUserKind);
        EXPECT_EQ(c.certifyFlag, gSettings.jobUserCertify);
        // An empty name in the table means that the case makes no statement about it.
        if (c.fullName[0])
        {
            EXPECT_STREQ(c.fullName, gSettings.currentUser.cFullNameA);
        }
        if (c.message)
        {
            EXPECT_NE(std::string::npos, told().find(c.message)) << told();
        }
        // The signing case sets its own flag, which the reset at the top of the loop does not
        // cover.
        gSettings.jobUserReport = gSettings.jobUserSigning = false;
    }
}

TEST_F(RepFileTest, PlainListMissingAndUnreadableJobs)
{
    writeSite();
    nonGraphical();
    // any other extension: a list of "file,levels" lines
    const std::wstring listFile = writeText("list.txt", bytesOf(path("site.dgn")) + ",<ALL>\n");
    ASSERT_EQ(QX_SUCCESS, repFile_readReportJobFile(listFile.c_str()));
    ASSERT_EQ(1, reportFile_numRows(reportFile_getList()));
    const MSWChar* levels = nullptr;
    reportFile_getRow(reportFile_getList(), 0, nullptr, &levels, nullptr, nullptr, nullptr);
    EXPECT_STREQ(L"<ALL>", levels);

    // a quoted first token names the job; a missing one changes nothing
    std::strcpy(gSettings.dialog.report.cUserReportNameA, "Kept");
    const std::wstring missing = path("no such.repjob");
    // The quotes keep the blank inside the file name together, and the word behind the closing
    // quote is not taken as part of it.
    EXPECT_EQ(QX_ERROR, repFile_readReportJobFile((L"\"" + missing + L"\" extra").c_str()));
    EXPECT_NE(std::string::npos, messageLog().find("ERROR: Couldn't open report job: '" + bytesOf(missing) + "'"))
        << messageLog();
    EXPECT_NE(std::string::npos, qmlog::readFile(general()).find("WARNING: Pre-defined Report job"));
    // The row from the list read before is still there, so a job that cannot be opened does not
    // empty the list.
    EXPECT_EQ(1, reportFile_numRows(reportFile_getList()));

    // a folder is no job: nothing after it is applied either, no standard switch
    std::strcpy(gSettings.reportJob.cStandardNameA, "Other");
    std::strcpy(gSettings.login.cStandardA, "Roads");
    fs::create_directories(dir / "folder.repjob");
    EXPECT_EQ(QX_ERROR, repFile_readReportJobFile(path("folder.repjob").c_str()));
    EXPECT_STREQ("Roads", gSettings.login.cStandardA);
    EXPECT_EQ(std::string::npos, messageLog().find("switching")) << messageLog();
}

TEST_F(RepFileTest, NonGraphicalJobSwitchesTheStandard)
{
    nonGraphical();
    // A login standard other than the job's is what triggers the switch.
    std::strcpy(gSettings.login.cStandardA, "Roads");
    ASSERT_EQ(QX_SUCCESS, repFile_readReportJobFile(writeText("s.repjob", "StandardName = Rail\n").c_str()));
    EXPECT_NE(std::string::npos, messageLog().find("Report job is switching current standard to 'Rail'."))
        << messageLog();
    EXPECT_STREQ("Rail", gSettings.login.cStandardA);
    EXPECT_TRUE(hostTesting::messageBoxes().empty()) << "a non-graphical run never asks";

    // the same standard in another case: nothing to switch
    closeLogFolder();
    openLogFolder();
    // The login now holds "Rail". It equals "RAIL" apart from case, which counts as the same
    // standard.
    ASSERT_EQ(QX_SUCCESS, repFile_readReportJobFile(writeText("s.repjob", "StandardName = RAIL\n").c_str()));
    EXPECT_EQ(std::string::npos, messageLog().find("switching"));
}

TEST_F(RepFileTest, GraphicalJobAsksBeforeSwitchingTheStandard)
{
    for (int answer : {ACTIONBUTTON_NO, ACTIONBUTTON_YES})
    {
        // The login is set back for each answer, so both rounds start with a real difference
        // between the standards.
        std::strcpy(gSettings.login.cStandardA, "Roads");
        hostTesting::clearMessageBoxes();
        // The answer is queued before the read, which takes it when the question comes up.
        hostTesting::pushAnswer(answer);
        ASSERT_EQ(QX_SUCCESS, repFile_readReportJobFile(writeText("s.repjob", "StandardName = Rail\n").c_str()));
        ASSERT_EQ(1u, boxTexts().size());
        EXPECT_EQ(L"This report job uses Standard 'Rail'.\n\nDo you wish to switch to this standard?", boxTexts()[0]);
        // After a No the read still succeeds and the login keeps its own standard.
        EXPECT_STREQ(answer == ACTIONBUTTON_YES ? "Rail" : "Roads", gSettings.login.cStandardA);
    }
}

TEST_F(RepFileTest, JobFeatureStoreBecomesTheLogins)
{
    nonGraphical();
    // a discipline: the login's store, the loaded tables' names forgotten so that they load again
    gSettings.login.Type = STORAGE_MODE_DATABASE;
    std::strcpy(gSettings.login.Discipline, "Roads");
    std::strcpy(gSettings.dialog.feature.cLastShortNameListA, "ROADS");
    ASSERT_EQ(QX_SUCCESS, repFile_readReportJobFile(writeText("d.repjob", "FeatureDiscipline = Rail\n").c_str()));
    EXPECT_EQ(STORAGE_MODE_DICTIONARY, gSettings.login.Type);
    EXPECT_STREQ("Rail", gSettings.login.Discipline);
    EXPECT_STREQ("", gSettings.dialog.feature.cLastShortNameListA);

    // a data source that cannot be attached: logged, the job goes on, its status returned
    const std::wstring job = writeText("d.repjob", "FeatureDatasource = NoSuchSource\nReportName = Still read\n");
    // A failed attachment does not stop the read. The report name in the next line is still
    // applied, and the failure is told by the return value and the log.
    EXPECT_NE(QX_SUCCESS, repFile_readReportJobFile(job.c_str()));
    EXPECT_NE(std::string::npos, messageLog().find("Attaching feature table datasource 'NoSuchSource'"))
        << messageLog();
    EXPECT_NE(std::string::npos, messageLog().find("Connection to database 'NoSuchSource' failed.")) << messageLog();
    // The kind of store has changed to a database although the connection failed.
    EXPECT_EQ(STORAGE_MODE_DATABASE, gSettings.login.Type);
    EXPECT_STREQ("Still read", gSettings.dialog.report.cUserReportNameA);
}

TEST_F(RepFileTest, BuiltinUserJobWithoutItsSettingsIsWarned)
{
    nonGraphical();
    hostTesting::defineCfgVar(L"_QUILLMARSH_BATCH_ALLOW_BUILTIN_USERS", L"1", 6);
    // The warning about TargetCell depends on the watermark report being asked for.
    gSettings.dialog.report.iWaterMarks = 1;
    ASSERT_EQ(QX_SUCCESS, repFile_readReportJobFile(
                              writeText("u.repjob", "UserName = API Signing\nWaterMarkCell = WM\n"
                                                    "FeatureDiscipline = Rail\n").c_str()));
    EXPECT_TRUE(gSettings.jobUserSigning);
    // The discipline is also entered as the login's database name.
    EXPECT_STREQ("Rail", gSettings.login.cDatabaseNameA);
    const std::string log = messageLog();
    for (const char* warning :
         {"WARNING: No 'WaterMarkCellLibrary' entry in the report job file.",
          "WARNING: No 'TargetCell' entry in the report job file. Watermark report will be disabled.",
          "WARNING: No 'SignatureCellLibrary' entry in the report job file.",
          "WARNING: No 'SigTargetCell' entry in the report job file.",
          "WARNING: No 'SignatureCell' entry in the report job file.",
          "ERROR: Digital Signatures can not proceed due to invalid settings in the report job file."})
        EXPECT_NE(std::string::npos, log.find(warning)) << warning << "\n" << log;
    // The one entry that was given must not be reported, so the warnings follow the entries and
    // are not written as a block.
    EXPECT_EQ(std::string::npos, log.find("No 'WaterMarkCell' entry")) << log;

    // a flag still set from an earlier job, and no user name: reporting only
    closeLogFolder();
    openLogFolder();
    // The user is blanked while the signing flag from the first job stays set. A job without a
    // user name must then fall back to reporting and not go on with the earlier user.
    gSettings.currentUser = UserProfile{};
    gSettings.dialog.report.iWaterMarks = 0;
    ASSERT_EQ(QX_SUCCESS, repFile_readReportJobFile(writeText("u.repjob", "ReportName = R\n").c_str()));
    EXPECT_NE(std::string::npos,
              messageLog().find("WARNING: No 'UserName' entry in the report job file. Defaulting to user 'API Report' "
                                "for reporting only."))
        << messageLog();
    EXPECT_STREQ("API Report", gSettings.currentUser.cFullNameA);
    // The fallback sets its own flag, which no earlier step of this test has done.
    EXPECT_TRUE(gSettings.jobUserReport);
}

/* ---- key-in files ---- */

TEST_F(RepFileTest, KeyinFileSendsEachLineInOrderAndLogsIt)
{
    // The log has to be open around the run, as the lines checked below are read from it
    // afterwards.
    comLog_beginLog(TEXT("key-ins"), 0);
    const std::wstring file =
        writeText("start.keyin", "first key-in\r\n\n   \nsecond key-in\nthird key-in, with a comma\n");
    // The word behind the path is not part of the file name. The path ends at the first blank
    // here, as it has no quotes.
    EXPECT_EQ(QX_SUCCESS, repFile_executeKeyinFile((file + L" ignored").c_str()));
    comLog_endLog(TEXT("key-ins"), 0);
    std::vector<std::wstring> sent;
    // Empty lines and lines of blanks send nothing, and the carriage return is removed. Six lines
    // therefore give three key-ins, and a comma does not split one.
    for (const hostTesting::KeyinRecord& k : hostTesting::keyins())
    {
        EXPECT_EQ(hostTesting::KeyinRecord::Synchronized, k.kind);
        sent.push_back(k.keyin);
    }
    EXPECT_EQ((std::vector<std::wstring>{L"first key-in", L"second key-in", L"third key-in, with a comma"}),
              sent);
    const std::string log = qmlog::readFile(general());
    size_t at = 0;
    for (const char* line : {"Opening CommandFile", "Executing keyin: 'first key-in'",
                             "Executing keyin: 'second key-in'", "Executing keyin: 'third key-in, with a comma'",
                             "Closing command file"})
    {
        // Each search starts where the last one hit, so the lines must come in this order. After a
        // miss the position is npos, and the searches that follow fail as well.
        at = log.find(line, at);
        EXPECT_NE(std::string::npos, at) << line << "\n" << log;
    }

    // The key-ins of the good file are removed first, so the final check speaks for the missing
    // file alone.
    hostTesting::clearKeyins();
    nonGraphical();
    EXPECT_EQ(QX_ERROR, repFile_executeKeyinFile(path("none.cmd").c_str()));
    // the message log keeps a message on one line
    EXPECT_NE(std::string::npos, messageLog().find("ERROR: Couldn't open Keyin Command file:")) << messageLog();
    // The path is looked for apart from the message, since a line break between them in the box
    // turns into something else in the log.
    EXPECT_NE(std::string::npos, messageLog().find(" '" + bytesOf(path("none.cmd")) + "'")) << messageLog();
    EXPECT_TRUE(hostTesting::keyins().empty());
}

} // namespace
