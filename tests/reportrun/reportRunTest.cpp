// The per-model function of a report run: which models are checked, the model-wide checks
// written as result rows and counted as errors, branded references and the tables they load
// only while they are checked; and the run's small functions (the prompt switch, the model
// counter, the tally callbacks, the first member of a path list).
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/forestFixture.h"
#include "common/tempFolder.h"
#include "conformEngine.h"
#include "db/dbFixture.h"
#include "dgnData.h"
#include "featureEdit.h"
#include "featureTables.h"
#include "host/testing.h"
#include "host/testingCell.h"
#include "host/testingFence.h"
#include "mainSettings.h"
#include "mdlCell.h"
#include "mdlColorTable.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlFence.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlOutput.h"
#include "mdlSystem.h"
#include "mdlTcb.h"
#include "qxCell.h"
#include "qxDgnFile.h"
#include "qxList.h"
#include "qxStringDynamic.h"
#include "qxStringMatchWildcards.h"
#include "qxTChar.h"
#include "reportLog.h"
#include "reportRun.h"
#include "reports/reportFixture.h"

namespace reportruntest {

namespace fs = std::filesystem;
using foresttest::Forest;
using reporttest::ReportSettings;

// BrandedReferences uses this as the disciplines folder. The discipline "Example" with its tables
// ROADS and BUILDINGS must be found below it, or the case in which every table loads would report
// rows.
const fs::path kStandard = fs::path(QM_TEST_SOURCE_DIR) / ".." / ".." / "examples" / "standard";

/* a configuration list as the settings record holds it, kept for the test */
struct Text
{
    // The settings record only borrows a pointer into this buffer, so a Text has to outlive every
    // run that reads the setting, and the setting must be cleared or restored once the Text is
    // gone.
    std::vector<TChar> chars;
    // Four TChar for each wide character leave room for a multi-byte encoding, plus one for the
    // terminator. The vector starts zeroed and the conversion is told one element less than the
    // size, so a list of 5 characters gets 21 elements and a limit of 20.
    explicit Text(const std::wstring& text) : chars(text.size() * 4 + 1)
    {
        qxTChar_fromwcs(chars.data(), text.c_str(), chars.size() - 1);
    }
    // The pointer is writable because the settings fields are plain TChar pointers. It stays valid
    // until the Text is destroyed.
    TChar* p() { return chars.data(); }
};

// Returns the new element's file position, which the callers give to mdlElement_read or compare
// with list members; the tests treat 0 as a failed add. With the default level 0 the line keeps
// the level that mdlLine_create gave it.
UInt32 addLine(DgnModelRefP model, double x0, double y0, double x1, double y1, LevelId level = 0)
{
    MSElement el;
    DPoint3d pts[2] = {{x0, y0, 0}, {x1, y1, 0}};
    mdlLine_create(&el, nullptr, pts);
    // Each null argument leaves that property alone, so only the level changes.
    if (level)
        mdlElement_setProperties(&el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return mdlElement_addByModelRef(&el, model);
}

/* One result or element row: column name to value. */
using Row = std::map<std::wstring, std::wstring>;

/* The master file a1.dgn (model "Default") active, report "7" in the native store with its
   individual-error, error-summary and design-file documents open, every check off, and a
   forest whose features match lines, shapes on level Border and cells, so that an element
   scan adds nothing to what the model-wide checks report. */
class ReportRun : public ::testing::Test
{
protected:
    // Declared before dir, because members are initialised in declaration order and dir takes its
    // path from here.
    qmtest::TempFolder temp;
    fs::path dir = temp.path();
    // Held by pointer so that SetUp can create it after clearing the configuration and TearDown
    // can release it before the settings are restored.
    std::unique_ptr<ReportSettings> report;
    // Copied while the fixture is constructed, before SetUp changes anything, so TearDown can put
    // back the whole settings record that other tests share.
    std::unique_ptr<DICTIONARY_SETTINGS> saved = std::make_unique<DICTIONARY_SETTINGS>(gSettings);
    DgnFileP file = nullptr;
    DgnModelRefP master = nullptr;
    Forest forest;
    LevelId border = 0;
    // The run counts into these through pointers in args: errors of the whole file, and models
    // that were really checked. A skipped model leaves models at 0, which is how the tests tell
    // the two apart.
    int fileErrors = 0, models = 0;
    BATCH_PROCESS_Args args{};
    // The function under test takes the address of a pointer to the record, so a pointer variable
    // is needed. newRow assigns into args and never replaces it, which keeps this valid for the
    // whole test.
    BATCH_PROCESS_Args* argsP = &args;

    void SetUp() override
    {
        hostTesting::resetCfgVars();
        hostTesting::clearEvents();
        gSettings.config = DICTIONARY_SETTINGS_CONFIG{};
        report = std::make_unique<ReportSettings>(dir);
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (dir / "a1.dgn").wstring().c_str(), false));
        // The file must be active before the next line can ask for the active model. The functions
        // that store drawing scales and brands are also called without naming a file.
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        master = mdlModelRef_getActive();
        ASSERT_EQ(SUCCESS, mdlLevel_create(master, L"Border", 20, &border));

        DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
        c.iWildcardType = QXSTRING_WILDCARD_Simple;
        // The colour table, the drawing scale and the fence start in a state that produces no
        // result row. Each test switches on only the check it is about, so the lists of expected
        // results can be compared as a whole.
        c.bAllowAnyColourTable = 1;
        c.dBorderSheetsErrorScale = 1;
        std::memcpy(gSettings.supportedElementTypes, gDefaultSupportedElementTypes,
                    sizeof gSettings.supportedElementTypes);
        gSettings.dialog.conform.iClipFence = 0;
        gSettings.conformRun.position = ConformPositionS{};
        DICTIONARY_SETTINGS_DRAWINGSCALE& scale = gSettings.dialog.tools.drawingScale;
        scale.UseScale = false;
        scale.ActiveScale = 1;
        scale.MultiScales[0] = 0;
        // Used when scales are on but neither the settings nor the file give one; the drawing
        // scale test then expects "50.000" in the design-file row.
        gSettings.dialog.feature.dDefaultScale = 50;

        DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
        // These switches decide which tables get rows and which columns the rows carry. The
        // helpers below look columns up by name, so a column left off here would read as an empty
        // text and not as an error.
        r.iAllErrors = r.iErrorSummary = 1;
        r.detail.error.iFullDescription = 1;
        r.detail.error.iElementID = 1;
        r.summary.error.iFullDescription = 1;
        r.design.iDgnScale = 1;
        r.design.iNumElmsFailed = 1;
        r.design.iValidModelName = r.design.iValidFileName = 1;
        r.design.iValidColourTable = r.design.iCorrectBorder = r.design.iNothingOutsideBorder = 1;
        for (int kind : {REPORT_TABLE_AllErrors, REPORT_TABLE_ErrorSummary, REPORT_TABLE_Design})
        {
            // A std::wstring is used because the call wants a writable buffer, which data() gives.
            std::wstring name = table(kind);
            ASSERT_EQ(0, reportXml_initDomRefAndRootNode(kind, name.data(), true));
        }

        QXLIB_SYMBOLOGYFEATURE* std = forest.table("Std");
        // The border test names this feature as "Std.Plot". It matches a shape only when the shape
        // is also on level Border, so an ordinary shape on another level is not taken for the
        // border.
        QXLIB_SYMBOLOGYFEATURE* plot = Forest::add(std, "Plot", 0, QXFEATURE_TYPE_Shape);
        plot->dialog.checks.iElmTypes[SHAPE_ELM] = 1;
        plot->dialog.checks.iLevel = 1;
        std::strcpy(plot->dialog.required.cLevelNameA, "Border");
        Forest::add(std, "Line", 0, QXFEATURE_TYPE_Linear)->dialog.checks.iElmTypes[LINE_ELM] = 1;
        Forest::add(std, "Cell", 0, QXFEATURE_TYPE_Cell)->dialog.checks.iElmTypes[CELL_HEADER_ELM] = 1;
        // Has to follow the last add, so that the numbering covers the complete tree before the
        // run gets to see it through gSettings.
        forest.renumber();
        gSettings.featureForest = forest.head;

        newRow(L"a1.dgn");
    }

    void TearDown() override
    {
        // The clean-up runs while the test's settings and design file are still in place. The
        // settings record is restored only after report has been released, so the saved copy has
        // the last word, and gSettings no longer points into forest when the fixture's members are
        // destroyed.
        conform_dropBorderAreas();
        hostTesting::closeCellLibraries();
        hostTesting::resetFence();
        report.reset();
        mdlSystem_closeDesignFile();
        gSettings = *saved;
        hostTesting::resetCfgVars();
    }

    /* a fresh record for a row of the list whose file is the master */
    void newRow(const std::wstring& designFile)
    {
        // Assigning an empty record clears the flags and counters that the previous run left, such
        // as the pass bytes and iNumErrors. It also clears the counter pointers, so these have to
        // be set again below.
        args = BATCH_PROCESS_Args{};
        qxTChar_fromwcs(args.cReport, L"7", 63);
        qxTChar_fromwcs(args.cReportName, L"Roads", 255);
        // The row's own name: a plain file name for the master, or "file, model" such as "ref.dgn,
        // Default" for a reference.
        std::swprintf(args.cDesignFile, 1024, L"%ls", designFile.c_str());
        // The full path of the master file. Tests that look at what the run writes here empty it
        // after calling newRow.
        std::swprintf(args.cFileName, 256, L"%ls", (dir / "a1.dgn").wstring().c_str());
        args.piFileErrors = &fileErrors;
        args.piModels = &models;
        args.iReferenceId = -1;
        fileErrors = models = 0;
    }

    // Calls the per-model function directly for one model, without the loop over the models of a
    // file. What the run did is read from args, the two counters and the written rows.
    int run(DgnModelRefP model) { return report_processModelsFunc(model, &argsP); }

    // The report name "7" must agree with the cReport set in newRow; otherwise the run's rows
    // would belong to other documents than those SetUp opened.
    static std::wstring table(int kind)
    {
        wchar_t name[REPORT_TABLE_NAME_SIZE];
        report_getReportName(name, L"7", kind);
        return name;
    }

    /* the rows of one kind written so far, read from the saved file; the documents stay open */
    std::vector<Row> rows(int kind)
    {
        const std::wstring name = table(kind);
        // The rows live in the open document, so they are exported first and then parsed from the
        // file. A test can therefore read them after each run and go on writing.
        EXPECT_EQ(0, reportXml_exportFile(name.c_str(), reporttest::document(kind), false));
        return parseRows(reporttest::readFile(dir / "Rep" / (name + L".xml")));
    }

    /* the Row elements of a report file: each child's name and text */
    static std::vector<Row> parseRows(const std::string& xml)
    {
        // The ampersand entity is replaced last. The text "&amp;lt;" thus ends as "&lt;"; handling
        // the ampersand first would turn it into "<".
        auto unescape = [](std::string t) {
            for (const auto& [from, to] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"},
                                           {"&amp;", "&"}})
                for (size_t at; (at = t.find(from)) != std::string::npos;)
                    t.replace(at, std::strlen(from), to);
            return t;
        };
        std::vector<Row> out;
        // The tag is searched for literally, so a row element carrying attributes would not be
        // found. Each pass handles the text between one opening tag and the next closing tag.
        for (size_t at = 0; (at = xml.find("<Row>", at)) != std::string::npos;)
        {
            const size_t end = xml.find("</Row>", at);
            Row row;
            // Starts five characters on, past "<Row>" itself, and visits each tag up to the end of
            // the row. The columns are expected to be flat, one element per column.
            for (size_t p = xml.find('<', at + 5); p != std::string::npos && p < end; p = xml.find('<', p + 1))
            {
                const size_t close = xml.find('>', p);
                const std::string tag = xml.substr(p + 1, close - p - 1);
                // Closing tags carry no value of their own.
                if (tag.empty() || tag[0] == '/')
                    continue;
                // An empty column is written as a single self-closing tag. It is stored with an
                // empty text so that the column still counts as present in the row.
                if (tag.back() == '/')
                {
                    row[hostTesting::fromUtf8(tag.substr(0, tag.size() - 1))] = L"";
                    continue;
                }
                const size_t valueEnd = xml.find("</" + tag + ">", close);
                row[hostTesting::fromUtf8(tag)] = hostTesting::fromUtf8(unescape(xml.substr(close + 1, valueEnd - close - 1)));
                // Continues from the closing tag just found. The loop's step moves one character
                // past its "<", so the value is not scanned for tags.
                p = valueEnd;
            }
            out.push_back(row);
            // The next search starts at "</Row>", which does not match "<Row>", so it moves on to
            // the following row.
            at = end;
        }
        return out;
    }

    /* the result texts of the individual-error rows (rows without an element) */
    std::vector<std::wstring> results()
    {
        // The rows are kept in the order they were written, so tests can compare the exact
        // sequence of messages. Looking up a missing column adds it with an empty text, so a row
        // without Element_ID also counts as a model-wide one.
        std::vector<std::wstring> out;
        for (Row& row : rows(REPORT_TABLE_AllErrors))
            if (row[L"Element_ID"] == L"0" || row[L"Element_ID"].empty())
                out.push_back(row[L"Full_Description"]);
        return out;
    }

    // Maps each summary text to its count as text. If a text occurred in two rows the later count
    // would replace the earlier one.
    std::map<std::wstring, std::wstring> summaryCounts()
    {
        std::map<std::wstring, std::wstring> out;
        for (Row& row : rows(REPORT_TABLE_ErrorSummary))
            out[row[L"Full_Description"]] = row[L"Num_Errors"];
        return out;
    }

    // Opens the documents anew, as SetUp does, so that each case of a table-driven test sees only
    // the rows of its own run. A failed assertion in here returns from this helper only; the
    // calling test goes on.
    void clearRows()
    {
        for (int kind : {REPORT_TABLE_AllErrors, REPORT_TABLE_ErrorSummary, REPORT_TABLE_Design})
        {
            std::wstring name = table(kind);
            ASSERT_EQ(0, reportXml_initDomRefAndRootNode(kind, name.data(), true));
        }
    }
};

/* ---- naming conventions ---- */

TEST_F(ReportRun, NamingConventions)
{
    // An unusable template writes a row of its own but is not counted as an error; only a name
    // that fails to match is. The template "(" therefore gives two rows and one error, and
    // "(;C.;[" gives two rows and none, because "C." still matches "C1".
    struct Case
    {
        const char*               what;
        const wchar_t*            model;
        // Null means that no templates are configured. The name is then not checked, and its valid
        // flag stays false.
        const wchar_t*            modelTemplates;
        const wchar_t*            fileTemplates;
        // Chooses how the templates are read. The Simple cases use patterns such as "A*"; the
        // Posix cases use regular expressions, where a lone "(" or "[" cannot be compiled.
        int                       level;
        std::vector<std::wstring> results;
        int                       errors;
        // True only when the check ran and passed, so false covers both a failed and an unchecked
        // name.
        bool                      validModel, validFile;
    } cases[] = {
        {"no template matches", L"C1", L"A*;B*", nullptr, QXSTRING_WILDCARD_Simple, {L"INVALID MODEL NAME: 'C1'"}, 1,
         false, false},
        {"model names match with case", L"b1", L"A*;B*", nullptr, QXSTRING_WILDCARD_Simple,
         {L"INVALID MODEL NAME: 'b1'"}, 1, false, false},
        {"a matching model name", L"B1", L"A*;B*", nullptr, QXSTRING_WILDCARD_Simple, {}, 0, true, false},
        {"file names match without case", L"B1", nullptr, L"A*", QXSTRING_WILDCARD_Simple, {}, 0, false, true},
        {"a file name no template matches", L"B1", nullptr, L"P*;*.cel", QXSTRING_WILDCARD_Simple,
         {L"INVALID DESIGN FILE NAME: 'a1.dgn'"}, 1, false, false},
        {"an unusable template is reported from 1 and matches nothing", L"C1", L"(", nullptr,
         QXSTRING_WILDCARD_Posix,
         {L"INVALID MODEL NAME CONVENTION FOR TEMPLATE 1 VALUE '('", L"INVALID MODEL NAME: 'C1'"}, 1, false, false},
        {"a name no usable template matches is counted beside an unusable one", L"C1", L"A.*;(", nullptr,
         QXSTRING_WILDCARD_Posix,
         {L"INVALID MODEL NAME CONVENTION FOR TEMPLATE 2 VALUE '('", L"INVALID MODEL NAME: 'C1'"}, 1, false, false},
        {"every unusable template is reported; another may still match", L"C1", L"(;C.;[", nullptr,
         QXSTRING_WILDCARD_Posix,
         {L"INVALID MODEL NAME CONVENTION FOR TEMPLATE 1 VALUE '('",
          L"INVALID MODEL NAME CONVENTION FOR TEMPLATE 3 VALUE '['"},
         0, true, false},
        {"an unusable file-name template", L"C1", nullptr, L"a1.*;(", QXSTRING_WILDCARD_Posix,
         {L"INVALID FILE NAME CONVENTION FOR TEMPLATE 2 VALUE '('"}, 0, false, true},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        clearRows();
        newRow(L"a1.dgn");
        // The new name stays on the model for the following cases, so each case has to set its
        // own, even the ones that test only file names.
        ASSERT_EQ(SUCCESS, mdlModelRef_setModelName(master, k.model));
        // These live for one pass of the loop. The settings are pointed at the new buffers before
        // every run and cleared after the last pass.
        Text modelTemplates(k.modelTemplates ? k.modelTemplates : L"");
        Text fileTemplates(k.fileTemplates ? k.fileTemplates : L"");
        gSettings.config.cConventionModelnameP = modelTemplates.p();
        gSettings.config.cConventionFilenameP = fileTemplates.p();
        gSettings.config.iWildcardType = k.level;
        EXPECT_EQ(0, run(master));
        EXPECT_EQ(k.results, results());
        // Both counters start from 0 here, so the total of the file and the count of this model
        // have to agree. ElementsOutsideTheBorder shows them differing.
        EXPECT_EQ(k.errors, fileErrors);
        EXPECT_EQ(UInt32(k.errors), args.iNumErrors);
        EXPECT_EQ(k.validModel, args.bValidModelName != 0);
        EXPECT_EQ(k.validFile, args.bValidFileName != 0);
        // one design-file row, carrying the pass bytes
        auto design = rows(REPORT_TABLE_Design);
        // The design-file row is written once per checked model whether or not the checks passed,
        // so exactly one is expected even in the failing cases.
        ASSERT_EQ(1u, design.size());
        EXPECT_EQ(k.validModel ? L"1" : L"0", design[0][L"Valid_Model_Name"]);
        EXPECT_EQ(std::to_wstring(k.errors), design[0][L"Num_Errors"]);
        EXPECT_EQ(1, models);
    }
    // The last pass's buffers no longer exist, so the pointers must not stay in the settings.
    gSettings.config.cConventionModelnameP = gSettings.config.cConventionFilenameP = nullptr;
}

/* ---- model-wide checks ---- */

TEST_F(ReportRun, ColourTableBorderSheetAndDrawingScale)
{
    using Table = std::array<unsigned char, 768>;
    // A colour table is 256 entries of three bytes, hence 768.
    Table ramp{}, other{};
    for (int i = 0; i < 256; ++i)
        ramp[3 * i] = ramp[3 * i + 1] = ramp[3 * i + 2] = static_cast<unsigned char>(i);
    other = ramp;
    // Inverts one byte of entry 7, changing it from 7 to 248. The two tables then differ in a
    // single byte, which is enough for the comparison to have to reject the file.
    other[3 * 7] ^= 0xFF;
    for (const auto& [name, t] : {std::pair{"other.tbl", &other}, std::pair{"same.tbl", &ramp}})
    {
        // Binary mode matters because the ramp holds every byte value, including the newline
        // character, which a text stream may expand on Windows.
        std::ofstream out(dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(t->data()), t->size());
    }
    // The lists name the tables as "other" and "same", without folder or extension; this variable
    // lets the run find other.tbl and same.tbl in the test folder.
    hostTesting::defineCfgVar(L"_USTN_PROJECTDATA", (dir.wstring() + L"/").c_str(), CFGVAR_LEVEL_User);
    // The active file now carries the plain ramp, so same.tbl matches it and other.tbl does not.
    ASSERT_EQ(SUCCESS, mdlColor_attachColorTable(reinterpret_cast<const RgbColorDef*>(ramp.data()), L"ramp"));
    Text tables(L"other"), tablesWithSame(L"other;same"), sheets(L"a3sheet.dgn");

    DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    DICTIONARY_SETTINGS_DRAWINGSCALE& scale = gSettings.dialog.tools.drawingScale;
    struct Case
    {
        const char*               what;
        // Applied on top of the clean settings, so a case states only what differs from them.
        std::function<void()>     set;
        std::vector<std::wstring> results;
        int                       errors;
        // With scales switched off the row shows the active scale set in SetUp, "1.000".
        std::wstring              drawingScale;   // the design-file row's
        bool                      validColourTable = false;   // set only by the check passing
    } cases[] = {
        {"a colour table matching no listed file",
         [&] { c.bAllowAnyColourTable = 0, c.cColourTablesP = tables.p(); }, {L"INVALID COLOUR TABLE"}, 1, L"1.000"},
        {"a listed colour table", [&] { c.bAllowAnyColourTable = 0, c.cColourTablesP = tablesWithSame.p(); }, {}, 0,
         L"1.000", true},
        {"any colour table allowed",
         [&] { c.bAllowAnyColourTable = 1, c.cColourTablesP = tables.p(); }, {}, 0, L"1.000"},
        {"no border sheet", [&] { c.bCheckBorderSheets = 1, c.cBorderSheetsP = sheets.p(); }, {L"NO BORDER SHEET"}, 1,
         L"1.000"},
        {"drawing scale 0 and none found: the default scale", [&] { scale.UseScale = true, scale.ActiveScale = 0; },
         {L"NO SCALE DEFINED"}, 1, L"50.000"},
        {"each model's own scale", [&] {
             scale.UseScale = true, scale.ActiveScale = 0, c.bReportRefsScaleIndependent = 1;
             // The scale is stored in the design file, which the loop does not reset. This case
             // therefore has to stay after the one that expects no scale to be found.
             dgnData_storeDrawingScaleInDGN(2.5);
         },
         {}, 0, L"2.50000"},   // the multi-scale text the scale service formats
    };
    // Taken after the fixture's SetUp and before any case, and put back before each one, so that a
    // switch set by one case does not reach the next.
    const DICTIONARY_SETTINGS_CONFIG cleanConfig = c;
    const DICTIONARY_SETTINGS_DRAWINGSCALE cleanScale = scale;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        clearRows();
        newRow(L"a1.dgn");
        c = cleanConfig;
        scale = cleanScale;
        k.set();
        EXPECT_EQ(0, run(master));
        EXPECT_EQ(k.results, results());
        EXPECT_EQ(k.errors, fileErrors);
        auto design = rows(REPORT_TABLE_Design);
        ASSERT_EQ(1u, design.size());
        EXPECT_EQ(k.drawingScale, design[0][L"Drawing_Scale"]);
        // The flag means that the comparison was made and succeeded. It is 0 when any table is
        // allowed, although that case reports no error.
        EXPECT_EQ(k.validColourTable ? L"1" : L"0", design[0][L"Valid_Colour_Table"]);
        // The border works the other way round from the colour table: it counts as valid unless
        // its check failed, so cases that never look for a border sheet expect 1.
        EXPECT_EQ(k.results.empty() || k.results[0] != L"NO BORDER SHEET" ? L"1" : L"0", design[0][L"Valid_Border"]);
    }
}

// Adds a cell library sig.CEL with one cell named SIGN, which the tests place in the master. The
// library is created, saved and freed here, and from then on it is reached by its path or through
// MS_CELL.
class CellRun : public ReportRun
{
protected:
    fs::path cells = dir / "cells";

    void SetUp() override
    {
        // The base goes first because the cell folder lies in its temporary folder and because it
        // resets the configuration variables, which would otherwise remove the MS_CELL defined
        // below.
        ReportRun::SetUp();
        fs::create_directories(cells);
        DgnFileP library = nullptr;
        // The last argument is true for a cell library; the design files in these tests pass
        // false.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&library, (cells / "sig.CEL").wstring().c_str(), true));
        ModelId id = 0;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, library, L"SIGN", MODELTYPE_Normal, false, true));
        DgnModelRefP cell = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&cell, library, id));
        // Gives the cell one element, so that there is something to place.
        ASSERT_NE(0u, addLine(cell, 0, 0, 10, 0));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(library));
        // The library is freed after saving, so the later attach opens it from disk and not
        // through this handle.
        mdlDgnFileObj_free(&library);
        hostTesting::defineCfgVar(L"MS_CELL", (cells.wstring() + L"/").c_str(), CFGVAR_LEVEL_User);
    }

    // Puts one more SIGN into the master with its origin at the given x. The descriptor belongs to
    // the caller even after the add, so it is freed at the end.
    void place(double x)
    {
        qxCell_attachLibrary(nullptr, (cells / "sig.CEL").wstring().c_str(), nullptr, false, false);
        MSElementDescr* cell = nullptr;
        DPoint3d origin{x, 0, 0}, scale{1, 1, 1};
        ASSERT_EQ(SUCCESS, mdlCell_getElmDscr(&cell, nullptr, &origin, &scale, false, nullptr, nullptr, 0, 0,
                                              L"SIGN", nullptr));
        ASSERT_NE(0u, mdlElmdscr_addByModelRef(cell, master));
        mdlElmdscr_freeAll(&cell);
    }
};

TEST_F(CellRun, SignatureAndTitleBlockCellsWithAllowOne)
{
    // One cell and one library serve both checks, so the same placed cells count as signatures or
    // as title blocks depending on which check is on.
    Text names(L"SIGN"), libraries(L"sig");
    DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    c.bCheckCells = 1;
    c.cSignatureCellCellsP = c.cTitleBlockCellsP = names.p();
    c.cSignatureCellCellLibsP = c.cTitleBlockCellLibsP = libraries.p();
    MSElement fence;
    DPoint3d corners[5] = {{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}, {-50, -50, 0}};
    mdlShape_create(&fence, nullptr, corners, 5, 0);
    struct Case
    {
        const char*               what;
        // Cells are only ever added, so the cases have to be listed with this number never
        // falling.
        int                       placed;   // in total
        // With allowOne set exactly one cell is accepted: none and two are both reported. Without
        // it neither number is an error. A fence switches off the complaint about a cell that is
        // not there.
        bool                      titleBlock, allowOne, clipFence;
        std::vector<std::wstring> results;
    } cases[] = {
        {"no signature cell, allow-one on", 0, false, true, false, {L"NO SIGNATURE CELLS"}},
        {"no title block, allow-one on", 0, true, true, false, {L"NO TITLE BLOCK CELLS"}},
        {"none, allow-one off", 0, false, false, false, {}},
        {"none inside a fence: not checked", 0, false, true, true, {}},
        {"one, allow-one on", 1, false, true, false, {}},
        {"two signature cells, allow-one on", 2, false, true, false, {L"MULTIPLE SIGNATURE CELLS"}},
        {"two title blocks, allow-one on", 2, true, true, false, {L"MULTIPLE TITLEBLOCK CELLS"}},
        {"two, allow-one off", 2, false, false, false, {}},
    };
    // Kept outside the loop because the master keeps its cells from case to case.
    int placed = 0;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        // The cells are set 100 apart, at x = 0 and then x = 100, so they do not lie on one
        // another.
        for (; placed < k.placed; ++placed)
            place(100.0 * placed);
        clearRows();
        newRow(L"a1.dgn");
        // Exactly one of the two checks is on in each case, so every row can be traced to it.
        c.bCheckSignatureCell = !k.titleBlock;
        c.bCheckTitleBlock = k.titleBlock;
        c.bSignatureCellAllowOne = c.bTitleBlockAllowOne = k.allowOne;
        gSettings.dialog.conform.iClipFence = k.clipFence;
        if (k.clipFence)
        {
            ASSERT_EQ(SUCCESS, mdlFence_fromShape(&fence));
        }
        EXPECT_EQ(0, run(master));
        // The fence belongs to the host and not to the settings, so it is taken away here before
        // it can affect the next case.
        hostTesting::resetFence();
        EXPECT_EQ(k.results, results());
        // Unlike an unusable naming template, each of these rows stands for one counted error.
        EXPECT_EQ(int(k.results.size()), fileErrors);
    }
}

/* The plot shape Std.Plot, the border (0,0)-(100,100) with a line inside it and three lines
   outside; no text (the stand-in does not turn text between 2-D and 3-D). */
TEST_F(ReportRun, ElementsOutsideTheBorder)
{
    MSElement el;
    DPoint3d pts[5] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}};
    mdlShape_create(&el, nullptr, pts, 5, 0);
    // Without this level the shape would not match Std.Plot, and the run would have no border to
    // compare with.
    mdlElement_setProperties(&el, &border, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(0u, mdlElement_addByModelRef(&el, master));
    ASSERT_NE(0u, addLine(master, 10, 10, 50, 50));
    std::vector<UInt64> outsideIds;
    for (int i = 0; i < 3; ++i)
    {
        MSElement line;
        // The lines start at x = 200, 210 and 220, well to the right of the border's edge at 100.
        // addLine returns a position, so each element is read back to learn its ID, which is what
        // the rows show.
        ASSERT_EQ(SUCCESS, mdlElement_read(&line, master, addLine(master, 200 + 10 * i, 0, 250 + 10 * i, 50)));
        outsideIds.push_back(mdlElement_getID(&line));
    }
    Text plot(L"Std.Plot");
    DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    c.cBorderSheetsPlotShapeP = plot.p();
    c.bBorderSheetsDisallowOutside = 1;
    DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;

    struct Case
    {
        const char* what;
        bool        allErrors, errorSummary, ignoreOutside, certify;
        // Only tested against 0: any other value stands for the three lines, whose IDs are
        // compared one by one.
        size_t      elementRows;
        bool        summaryRow;
        int         errors;
    } cases[] = {
        {"the summary alone", false, true, false, false, 0, true, 3},
        {"an individual row per element", true, false, false, false, 3, false, 3},
        {"ignored outside elements", true, true, true, false, 0, false, 0},
        {"a certifying run does not ignore them", true, true, true, true, 3, true, 3},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        clearRows();
        newRow(L"a1.dgn");
        // Set after newRow, which clears it. The run has to add to this total and not overwrite
        // it: with three lines outside, fileErrors becomes 7 while iNumErrors, which belongs to
        // this model alone, is 3.
        fileErrors = 4;   // errors of the file's earlier models
        r.iAllErrors = k.allErrors;
        r.iErrorSummary = k.errorSummary;
        c.bBorderSheetsIgnoreOutside = k.ignoreOutside;
        // Certifying overrides the setting that ignores outside elements. The last two cases
        // differ only in this flag, and the errors go from 0 to 3.
        args.bCertify = k.certify;
        EXPECT_EQ(0, run(master));
        EXPECT_EQ(4 + k.errors, fileErrors);
        EXPECT_EQ(UInt32(k.errors), args.iNumErrors);
        std::vector<UInt64> listed;
        for (Row& row : rows(REPORT_TABLE_AllErrors))
            if (row[L"Full_Description"] == L"ELEMENT OUTSIDE BORDER SHAPE")
                listed.push_back(std::stoull(row[L"Element_ID"]));
        // The IDs must come in the order in which the lines were added, and the line inside the
        // border must not be among them.
        EXPECT_EQ(k.elementRows ? outsideIds : std::vector<UInt64>{}, listed);
        std::map<std::wstring, std::wstring> summary = summaryCounts();
        // Counted before the map is indexed, because indexing would add the entry that is being
        // tested for.
        EXPECT_EQ(k.summaryRow ? 1u : 0u, summary.count(L"ELEMENTS OUTSIDE BORDER SHAPE"));
        if (k.summaryRow)
        {
            EXPECT_EQ(L"3", summary[L"ELEMENTS OUTSIDE BORDER SHAPE"]);
        }
        // Ignoring the outside elements is not the same as finding none, so the flag stays off
        // there too. For the four cases above the expected value works out as false each time.
        EXPECT_EQ(k.errors == 0 && !k.ignoreOutside, args.bNoOutsideBorder != 0);
    }
}

/* ---- references ---- */

class ReferenceRun : public ReportRun
{
protected:
    /* a design file with one empty default model, saved; its brand when given */
    void makeFile(const fs::path& path, const wchar_t* discipline = nullptr, const wchar_t* database = nullptr,
                  const wchar_t* tables = nullptr)
    {
        fs::create_directories(path.parent_path());
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, path.wstring().c_str(), false));
        // A brand is written to the active design file, so the new file has to take the master's
        // place for a moment. The tables argument alone does not brand a file; a discipline or a
        // database is needed.
        if (discipline || database)
        {
            mdlSystem_closeDesignFile();
            ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(f, 0));
            ASSERT_EQ(0, dgnData_storeDisciplineInDGN(L"Std", discipline, database, tables, nullptr, nullptr, nullptr));
            ASSERT_EQ(SUCCESS, mdlSystem_saveDesignFile());
            mdlSystem_closeDesignFile();
            // The master comes back from disk as a new object. The members file and master are set
            // again, and model pointers taken before this call must no longer be used.
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_open(&file, (dir / "a1.dgn").wstring().c_str(), false));
            ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
            master = mdlModelRef_getActive();
        }
        else
        {
            // Without a brand the file never becomes active, so the master and its references are
            // left as they are.
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
            mdlDgnFileObj_free(&f);
        }
    }

    void SetUp() override
    {
        ReportRun::SetUp();
        // a1.dgn has to exist on disk, because makeFile closes and reopens it and one test
        // attaches it as a reference to itself.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(file));
    }

    // Lists only the references attached directly to the master, not those nested in them. The
    // iterator is freed before returning; the pointers hold until the next attach.
    std::vector<DgnModelRefP> references()
    {
        std::vector<DgnModelRefP> out;
        ModelRefIteratorP it = nullptr;
        EXPECT_EQ(SUCCESS, mdlModelRefIterator_create(&it, master, MRITERATE_PrimaryChildRefs, 0));
        for (DgnModelRefP r = mdlModelRefIterator_getFirst(it); r; r = mdlModelRefIterator_getNext(it))
            out.push_back(r);
        mdlModelRefIterator_free(&it);
        return out;
    }

    // Attaching a file that does not exist also has to succeed, since that is how the tests get a
    // missing reference. Use the returned pointer before anything else is attached.
    DgnModelRefP attach(const wchar_t* name)
    {
        DgnModelRefP ref = nullptr;
        EXPECT_EQ(SUCCESS, mdlRefFile_attach(&ref, master, name, L"Default", nullptr, nullptr, 1.0, 0));
        return ref;
    }
};

TEST_F(ReferenceRun, WhichReferencesAreChecked)
{
    makeFile(dir / "ref.dgn");
    makeFile(dir / "far" / "far.dgn");
    // far.dgn lies in a subfolder and is attached by its bare name, so only this variable leads to
    // it.
    hostTesting::defineCfgVar(L"MS_RFDIR", (dir / "far").wstring().append(L"/").c_str(), CFGVAR_LEVEL_User);
    for (const wchar_t* name : {L"ref.dgn", L"far.dgn", L"missing.dgn", L"a1.dgn"})
        attach(name);
    // an attach renews the model's references: take them afterwards
    const std::vector<DgnModelRefP> refs = references();
    // The indices below rely on the references coming back in the order of attaching. The missing
    // file has to be in the list as well.
    ASSERT_EQ(4u, refs.size());
    DgnModelRefP ref = refs[0], far = refs[1], missing = refs[2], self = refs[3];
    // Missing references are then only counted and get no design-file row; the next test compares
    // both settings.
    gSettings.dialog.report.design.iMissingRefFiles = 1;

    struct Case
    {
        const char*   what;
        DgnModelRefP  model;
        // The text of the list row being processed. A reference is checked only if it is the one
        // this row names.
        const wchar_t* row;
        bool          checked;
        // A missing file is counted whichever row is being processed, as the last two cases show.
        int           missingRefs;
        // Stays empty for a model that is not checked. For a file found along MS_RFDIR it becomes
        // the full path, otherwise the text of the row.
        std::wstring  fileName;   // the record's file name afterwards
    } cases[] = {
        {"the row's reference", ref, L"ref.dgn, Default", true, 0, L"ref.dgn, Default"},
        {"another row's reference", ref, L"other.dgn, Default", false, 0, L""},
        {"found along MS_RFDIR", far, L"far.dgn, Default", true, 0, (dir / "far" / "far.dgn").wstring()},
        {"its file is the master file", self, L"a1.dgn, Default", false, 0, L""},
        {"not found", missing, L"missing.dgn, Default", false, 1, L""},
        {"not found under another row", missing, L"ref.dgn, Default", false, 1, L""},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        clearRows();
        newRow(k.row);
        // Emptied so that anything found here afterwards was written by the run.
        args.cFileName[0] = 0;
        EXPECT_EQ(0, run(k.model));
        EXPECT_EQ(k.checked ? 1 : 0, models);
        EXPECT_EQ(k.checked ? 1u : 0u, rows(REPORT_TABLE_Design).size());
        EXPECT_EQ(k.missingRefs, args.iNumMissingRefs);
        EXPECT_EQ(k.fileName, std::wstring(args.cFileName));
    }
    // the master is checked only for its own row
    for (const auto& [fileName, checked] : {std::pair{(dir / "A1.DGN").wstring(), true}, {L"b1.dgn", false}})
    {
        clearRows();
        newRow(L"a1.dgn");
        // Replaces the path set by newRow. "A1.DGN" has to match a1.dgn, as the comparison ignores
        // case, while "b1.dgn" makes the run pass over the master.
        std::swprintf(args.cFileName, 256, L"%ls", fileName.c_str());
        EXPECT_EQ(0, run(master));
        EXPECT_EQ(checked ? 1 : 0, models);
    }
}

TEST_F(ReferenceRun, AMissingReferenceGetsItsRowUnlessCounted)
{
    DgnModelRefP missing = attach(L"missing.dgn");
    // Any value other than 0 will do: the row of a missing file has to show "0.000" and not the
    // active scale.
    gSettings.dialog.tools.drawingScale.ActiveScale = 5;
    for (bool counted : {false, true})
    {
        SCOPED_TRACE(counted);
        clearRows();
        newRow(L"a1.dgn");
        gSettings.dialog.report.design.iMissingRefFiles = counted;
        EXPECT_EQ(0, run(missing));
        // The counter goes up in both cases. The setting decides only whether a design-file row is
        // written as well, and a missing file never counts as a checked model.
        EXPECT_EQ(1, args.iNumMissingRefs);
        EXPECT_EQ(0, models);
        auto design = rows(REPORT_TABLE_Design);
        ASSERT_EQ(counted ? 0u : 1u, design.size());
        if (!counted)
        {
            EXPECT_EQ(L"0.000", design[0][L"Drawing_Scale"]);
        }
    }
}

/* ---- branding ---- */

/* the root names of the forest, in order */
std::vector<std::string> roots()
{
    // Follows the chain of root features only, without going down to children. That is enough to
    // notice a branded table left behind in the forest, or one lost from it.
    std::vector<std::string> out;
    for (QXLIB_SYMBOLOGYFEATURE* root = gSettings.featureForest; root; root = root->pNext)
        out.push_back(root->dialog.cNameA);
    return out;
}

TEST_F(ReferenceRun, BrandedReferences)
{
    // Keeps the cache inside the temporary folder, so the tables loaded here do not depend on what
    // an earlier test run left behind.
    hostTesting::defineCfgVar(L"QUILLMARSH_CACHE_DIR", (dir / "cache").wstring().c_str(), CFGVAR_LEVEL_User);
    std::swprintf(gSettings.config.cDisciplinesDirW, 256, L"%ls", kStandard.wstring().c_str());
    // This folder holds no File DSN named X, so a brand naming that database cannot be resolved.
    Text dsnFolder(dir.wstring()), roadsOnly(L"ROADS");
    gSettings.config.cFileDsnDirP = dsnFolder.p();

    struct Case
    {
        const char*               what;
        const wchar_t*            discipline;
        const wchar_t*            database;
        const wchar_t*            tables;
        // Must suit the brand: the cases with a database log in to a database, and the cases with
        // a discipline log in to the dictionary.
        int                       loginType;
        bool                      onlyRoads;
        std::vector<std::wstring> results;
        // A missing database or discipline counts as an error of the file. A single table that is
        // not allowed or does not load only gets a row.
        int                       errors;
    } cases[] = {
        {"a missing File DSN", nullptr, L"X", L"ROADS", STORAGE_MODE_DATABASE, false,
         {L"BRANDED WITH MISSING DATABASE 'X'"}, 1},
        {"a database name that names no file", nullptr, L"../X", L"ROADS", STORAGE_MODE_DATABASE, false,
         {L"BRANDED WITH MISSING DATABASE '../X'"}, 1},
        {"a discipline that names no folder", L"..", nullptr, L"ROADS", STORAGE_MODE_DICTIONARY, false,
         {L"BRANDED WITH MISSING DISCIPLINE '..'"}, 1},
        {"a table outside the allowed list", L"Example", nullptr, L"ROADS, BUILDINGS", STORAGE_MODE_DICTIONARY, true,
         {L"BRANDED TABLE 'BUILDINGS' NOT IN ALLOWED LIST"}, 0},
        {"a table that does not load", L"Example", nullptr, L"ROADS,NOPE", STORAGE_MODE_DICTIONARY, false,
         {L"BRANDED TABLE 'NOPE' COULD NOT BE LOADED"}, 0},
        {"every table loads", L"Example", nullptr, L"\"ROADS\",BUILDINGS", STORAGE_MODE_DICTIONARY, false, {}, 0},
    };
    int n = 0;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        // Each case needs a file of its own, because the references attached by earlier cases may
        // still be on the master.
        const std::wstring name = L"brand" + std::to_wstring(++n) + L".dgn";
        // Comes before the attach, because branding reopens the master and would leave an earlier
        // reference pointer stale.
        makeFile(dir / name, k.discipline, k.database, k.tables);
        DgnModelRefP ref = attach(name.c_str());
        ASSERT_NE(nullptr, ref);
        gSettings.login.Type = k.loginType;
        // The login names neither of the brands' disciplines nor databases, so the brand's tables
        // cannot pass for tables of the current login.
        std::strcpy(gSettings.login.Discipline, "Mine");
        std::strcpy(gSettings.login.cDatabaseNameA, "Main");
        gSettings.config.cAllowedTableNamesP = k.onlyRoads ? roadsOnly.p() : nullptr;
        clearRows();
        newRow(name + L", Default");
        // Taken just before the run. Whatever the brand's outcome, the forest has to have the same
        // roots afterwards, in the same order.
        const std::vector<std::string> before = roots();
        run(ref);
        EXPECT_EQ(k.results, results());
        EXPECT_EQ(k.errors, fileErrors);
        EXPECT_EQ(before, roots());   // the branded tables are gone again
        // The model counts as checked even when its brand cannot be resolved.
        EXPECT_EQ(1, models);
    }
    // Both pointers lead into local variables of this test.
    gSettings.config.cAllowedTableNamesP = gSettings.config.cFileDsnDirP = nullptr;
}

/* ---- the same rows in a database ---- */

/* Report tables of a unique report in the test's database, reached as the reporting
   database through the File DSN "Rep" in the test's folder; the master file a1.dgn. */
class ReportRunDb : public qmdb::DbTest
{
protected:
    std::unique_ptr<ReportSettings> settings;
    // Stays null when SetUp stops early for a driver that is skipped; TearDown uses that to tell
    // whether there is anything to undo.
    std::unique_ptr<DICTIONARY_SETTINGS> saved;
    // A unique name keeps the report tables apart from those of other runs in a database that may
    // be shared.
    std::wstring report = qmdb::uniqueName(L"r");
    // Maps each table kind to its name in double quotes, ready to be put into SQL.
    std::map<int, std::wstring> quoted;
    Text dsnFolder{folder.wstring()};
    int fileErrors = 0, models = 0;
    BATCH_PROCESS_Args args{};
    BATCH_PROCESS_Args* argsP = &args;

    void SetUp() override
    {
        DbTest::SetUp();
        // Returning from the base SetUp does not stop this one, so a skip or a fatal failure there
        // has to be checked before the global settings are touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        saved = std::make_unique<DICTIONARY_SETTINGS>(gSettings);
        hostTesting::resetCfgVars();
        gSettings.config = DICTIONARY_SETTINGS_CONFIG{};
        gSettings.config.iWildcardType = QXSTRING_WILDCARD_Simple;
        gSettings.config.bAllowAnyColourTable = 1;
        // Brand databases are looked up as File DSNs in the test folder, where the brand test puts
        // Y.dsn and leaves out X.dsn.
        gSettings.config.cFileDsnDirP = dsnFolder.p();
        gSettings.dialog.tools.drawingScale.UseScale = false;
        settings = std::make_unique<ReportSettings>(folder);
        DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
        r.iType = 0;
        r.iAllErrors = r.iErrorSummary = 1;
        r.detail.error.iFullDescription = r.summary.error.iFullDescription = 1;
        r.design.iNumElmsFailed = 1;
        // The record below refers to this file by the name "Rep" and its folder; that is how the
        // run reaches the test's database.
        reporttest::writeFile(folder / "Rep.dsn", qmdb::fileDsnText(GetParam(), folder / "test.db"));
        using Creator = int (*)(wchar_t**, const wchar_t*);
        for (const auto& [kind, creator] :
             {std::pair<int, Creator>{REPORT_TABLE_AllErrors, report_createDetailedErrorTable},
              {REPORT_TABLE_ErrorSummary, report_createErrorSummaryTable},
              {REPORT_TABLE_Design, report_createDesignTable}})
        {
            wchar_t table[REPORT_TABLE_NAME_SIZE];
            report_getReportName(table, report.c_str(), kind);
            // The same report name goes into cReport below, so the names the run works out agree
            // with the tables created here.
            quoted[kind] = L"\"" + std::wstring(table) + L"\"";
            tables.push_back(quoted[kind]);
            ASSERT_EQ(0, reportXml_initDomRefAndRootNode(kind, table, true));
            // The creator allocates the statement and leaves it to the caller, which frees it with
            // qxStringDynamic_freeW after executing it.
            wchar_t* sql = nullptr;
            ASSERT_EQ(0, creator(&sql, quoted[kind].c_str()));
            exec(sql);
            qxStringDynamic_freeW(&sql);
        }
        qxTChar_fromwcs(args.cReport, report.c_str(), 63);
        std::swprintf(args.cReportDatabase, 256, L"Rep");
        std::swprintf(args.cReportDsnDir, 1024, L"%ls", folder.wstring().c_str());
        std::swprintf(args.cFileName, 256, L"%ls", (folder / "a1.dgn").wstring().c_str());
        args.piFileErrors = &fileErrors;
        args.piModels = &models;
    }

    void TearDown() override
    {
        if (saved)
        {
            mdlSystem_closeDesignFile();
            settings.reset();
            gSettings = *saved;
            hostTesting::resetCfgVars();
        }
        DbTest::TearDown();
    }

    // Not part of SetUp, because the brand test first has to make other files active in order to
    // brand them.
    void openMaster()
    {
        DgnFileP file = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (folder / "a1.dgn").wstring().c_str(), false));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
    }

    // Reads the given columns from the table of one kind. The query has no ORDER BY, so a test
    // that expects more than one row must not rely on their order.
    std::vector<std::vector<std::wstring>> texts(int kind, const wchar_t* columns = L"Full_Description")
    {
        return rows(L"SELECT " + std::wstring(columns) + L" FROM " + quoted[kind] + L";");
    }
};

TEST_P(ReportRunDb, ResultRowsGoToTheTables)
{
    openMaster();
    ASSERT_EQ(SUCCESS, mdlModelRef_setModelName(mdlModelRef_getActive(), L"C1"));
    Text templates(L"A*;B*");
    gSettings.config.cConventionModelnameP = templates.p();
    std::swprintf(args.cDesignFile, 1024, L"a1.dgn");
    EXPECT_EQ(0, report_processModelsFunc(mdlModelRef_getActive(), &argsP));
    using Texts = std::vector<std::vector<std::wstring>>;
    // The same name and templates as in the first naming case, now read back by SQL: one detail
    // row, one summary row counting 1, and one design-file row with one error.
    EXPECT_EQ((Texts{{L"INVALID MODEL NAME: 'C1'"}}), texts(REPORT_TABLE_AllErrors));
    EXPECT_EQ((Texts{{L"INVALID MODEL NAME: 'C1'", L"1"}}),
              texts(REPORT_TABLE_ErrorSummary, L"Full_Description, Num_Errors"));
    EXPECT_EQ((Texts{{L"1"}}), texts(REPORT_TABLE_Design, L"Num_Errors"));
}

// Looking for the brand's database leaves the reporting database; its rows still reach it.
TEST_P(ReportRunDb, BrandDatabasesAreReportedInTheReportingDatabase)
{
    // X is not there; Y is a File DSN whose database does not hold the table (a name no
    // other test uses, as the server's database is shared)
    reporttest::writeFile(folder / "Y.dsn", qmdb::fileDsnText(GetParam(), folder / "brand.db"));
    // Y can be opened but does not hold this table, so the run reports a table that could not be
    // loaded instead of a missing database.
    const std::wstring table = qmdb::uniqueName(L"t");
    for (const wchar_t* database : {L"X", L"Y"})
    {
        DgnFileP brand = nullptr;
        const std::wstring name = std::wstring(L"ref") + database + L".dgn";
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&brand, (folder / name).wstring().c_str(), false));
        // Each file is made active, branded, saved and closed in turn before the master is opened,
        // as a brand goes to whichever file is active.
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(brand, 0));
        ASSERT_EQ(0, dgnData_storeDisciplineInDGN(L"Std", nullptr, database, table.c_str(), nullptr, nullptr, nullptr));
        ASSERT_EQ(SUCCESS, mdlSystem_saveDesignFile());
        mdlSystem_closeDesignFile();
    }
    openMaster();
    DgnModelRefP master = mdlModelRef_getActive();
    // The returned reference is not asked for, because a later attach would make it stale; each
    // case looks its reference up again.
    for (const wchar_t* name : {L"refX.dgn", L"refY.dgn"})
        ASSERT_EQ(SUCCESS, mdlRefFile_attach(nullptr, master, name, L"Default", nullptr, nullptr, 1.0, 0));
    gSettings.login.Type = STORAGE_MODE_DATABASE;
    std::strcpy(gSettings.login.cDatabaseNameA, "Main");

    struct Case
    {
        const wchar_t* row;
        std::wstring   result;
        int            errors;
    } cases[] = {
        {L"refX.dgn, Default", L"BRANDED WITH MISSING DATABASE 'X'", 1},
        {L"refY.dgn, Default", L"BRANDED TABLE '" + table + L"' COULD NOT BE LOADED", 0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(hostTesting::toUtf8(k.row));
        // The previous run may have left another database attached, so the test goes back to its
        // own before it executes any SQL.
        ASSERT_EQ(0, qxDBWin_attachDatabaseW(connect.c_str()));
        exec(L"DELETE FROM " + quoted[REPORT_TABLE_AllErrors] + L";");
        ModelRefIteratorP it = nullptr;
        ASSERT_EQ(SUCCESS, mdlModelRefIterator_create(&it, master, MRITERATE_PrimaryChildRefs, 0));
        DgnModelRefP ref = nullptr;
        for (DgnModelRefP r = mdlModelRefIterator_getFirst(it); r; r = mdlModelRefIterator_getNext(it))
        {
            WChar file[MAXFILELENGTH] = L"";
            mdlRefFile_getStringParameters(file, MAXFILELENGTH, REFERENCE_FILENAME, r);
            // A row reads "refX.dgn, Default", so it belongs to the reference whose file name it
            // begins with.
            if (std::wstring(k.row).rfind(file, 0) == 0)
                ref = r;
        }
        mdlModelRefIterator_free(&it);
        ASSERT_NE(nullptr, ref);
        fileErrors = models = 0;
        // Only these fields are reset, as clearing the whole record would also lose the report
        // name, the reporting database and its folder, which SetUp filled in.
        args.iNumErrors = 0;
        std::swprintf(args.cDesignFile, 1024, L"%ls", k.row);
        args.cFileName[0] = 0;
        report_processModelsFunc(ref, &argsP);
        // The message must be in the reporting database although the run went looking for another
        // one in between.
        EXPECT_EQ((std::vector<std::vector<std::wstring>>{{k.result}}), texts(REPORT_TABLE_AllErrors));
        EXPECT_EQ(k.errors, fileErrors);
        EXPECT_EQ(1, models);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ReportRunDb,
                         ::testing::Values(qmdb::Driver::SQLite, qmdb::Driver::PgAnsi, qmdb::Driver::PgUnicode),
                         qmdb::driverLabel);

/* ---- the small functions ---- */

size_t prompts()
{
    // Counts the prompt and command messages recorded since the last clearEvents. Each comparison
    // adds 1 or 0.
    size_t n = 0;
    for (const hostTesting::HostEvent& e : hostTesting::events())
        n += e.kind == hostTesting::HostEvent::Prompt || e.kind == hostTesting::HostEvent::Command;
    return n;
}

TEST(ReportPrompts, TheSwitchAndWhatTheHostShows)
{
    hostTesting::resetCfgVars();
    // Switching the host's batch state can alter these flags, so they are put back at the end for
    // the tests that follow.
    const UInt32 savedFlags = tcb->flags;
    struct Step
    {
        // Mode 1 switches the suppression on, 0 switches it off and 2 only asks.
        int    mode;
        bool   result;
        bool   hostOn;   // the host's batch-processing state after the call
    };
    // the host's state: the result is the state before the call
    for (const Step& s : {Step{2, false, false}, Step{1, false, true}, Step{2, true, true}, Step{1, true, true},
                          Step{0, true, false}, Step{2, false, false}})
    {
        SCOPED_TRACE(s.mode);
        EXPECT_EQ(s.result, report_blockMSPrompts(s.mode));
        EXPECT_EQ(s.hostOn ? BATCHPROCESSING_Processing : BATCHPROCESSING_None, mdlSystem_getBatchProcessingState());
        hostTesting::clearEvents();
        mdlOutput_prompt(L"Identify element");
        mdlOutput_command(L"Conform");
        mdlOutput_printf(MSG_FIELD_PROMPT, L"%ls", L"Accept");
        // Three messages are sent, and a printf to the prompt field counts like a prompt. All
        // three are recorded or none is.
        EXPECT_EQ(s.hostOn ? 0u : 3u, prompts());
    }
    // the module's own flag: the result is the state after the call, the host untouched
    hostTesting::defineCfgVar(L"_QUILLMARSH_BATCH_SUPPRESS_PROCESS_STATE", L"1", CFGVAR_LEVEL_User);
    for (const Step& s : {Step{2, false, false}, Step{1, true, false}, Step{2, true, false}, Step{0, false, false}})
    {
        SCOPED_TRACE(s.mode);
        EXPECT_EQ(s.result, report_blockMSPrompts(s.mode));
        EXPECT_EQ(BATCHPROCESSING_None, mdlSystem_getBatchProcessingState());
    }
    hostTesting::resetCfgVars();
    tcb->flags = savedFlags;
    hostTesting::clearEvents();
}

TEST(ReportTallies, ModelTypesAdditionsAndMatchingModels)
{
    qmtest::TempFolder temp;
    DgnFileP file = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (temp.path() / "m.dgn").wstring().c_str(), false));
    ModelId id = 0;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, file, L"Other", MODELTYPE_Normal, false, false));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, file, L"Sheet", MODELTYPE_Sheet, false, false));
    // A type that is neither normal nor sheet, so it must not show up in either counter. The
    // file's own default model and "Other" make up the 2 design models.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, file, L"Drawing", 2, false, false));
    ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
    DgnModelRefP model = mdlModelRef_getActive();
    int design = 0, sheet = 0;
    qxDgnFile_processModels(reportLog_countModelTypes, model, &design, &sheet);
    EXPECT_EQ(2, design);   // types 0 and 1 only
    EXPECT_EQ(1, sheet);
    design = 0;
    // Either counter may be null, in which case models of that kind are not tallied. The cast
    // keeps the argument a pointer to int, as the callback expects.
    qxDgnFile_processModels(reportLog_countModelTypes, model, &design, static_cast<int*>(nullptr));
    EXPECT_EQ(2, design);

    // members at positions of two models
    DgnModelRefP other = reinterpret_cast<DgnModelRefP>(&design);   // only compared
    // The second line is added after the first and so has the higher position, which the tally
    // cases rely on.
    const UInt32 first = addLine(model, 0, 0, 1, 1), second = addLine(model, 2, 2, 3, 3);
    QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(REPORT_LIST_ELEMENT), 0, 0, 0);
    for (REPORT_LIST_ELEMENT m : {REPORT_LIST_ELEMENT{first, model}, REPORT_LIST_ELEMENT{second, model},
                                  REPORT_LIST_ELEMENT{second + 100, other}})
        qxList_insertAfterMemberIndex(list, -1, 1, &m);
    struct Case
    {
        // Members of the given model count only if their position is greater than this one. From 0
        // both lines count, from the first line only the second does, and from the second line
        // none.
        UInt32       position;
        DgnModelRefP model;
        int          count;
    } cases[] = {{0, model, 2}, {first, model, 1}, {second, model, 0}, {0, other, 1}};
    for (const Case& k : cases)
    {
        // The callback adds to the counter it is given, so each case starts from 0.
        int count = 0;
        qxList_processMembersV(reportFunc_tallyAdditions, list, &count, k.position, k.model);
        EXPECT_EQ(k.count, count) << k.position;
    }
    int count = 0;
    Int64 earliest = 0, latest = 0;
    qxList_processMembersV(reportFunc_tallyMatchingModel, list, &count, model, &earliest, &latest);
    EXPECT_EQ(2, count);
    // Earliest starts at 0, so a positive value shows that the callback filled it in and did not
    // keep the starting 0 as the smallest value.
    EXPECT_GT(earliest, 0);
    EXPECT_LE(earliest, latest);
    count = 0;
    // The two range results are optional; without them the number of matching members is still
    // counted.
    qxList_processMembersV(reportFunc_tallyMatchingModel, list, &count, model, static_cast<Int64*>(nullptr),
                           static_cast<Int64*>(nullptr));
    EXPECT_EQ(2, count);
    // The list's members refer to the model, so the list goes before the file is closed.
    qxList_destroy(&list);
    mdlSystem_closeDesignFile();
}

TEST(ReportPaths, TheFirstMemberOfAPathList)
{
    struct Case
    {
        const wchar_t* text;
        int            status;
        // The function shortens the text in place. A comma inside quotes belongs to the name, and
        // the quotes and outer blanks are dropped. When the first member is empty the call fails
        // and the text stays as it was, so " , b" comes back unchanged.
        const wchar_t* after;
    } cases[] = {
        {L"a, b", 0, L"a"},
        {L"\"c:/x, y.dgn\", b", 0, L"c:/x, y.dgn"},
        {L"  a.dgn  ", 0, L"a.dgn"},
        {L"", QX_ERROR, L""},
        {L" , b", QX_ERROR, L" , b"},
    };
    for (const Case& k : cases)
    {
        // A writable copy, since the function changes its argument and the case texts are
        // literals.
        std::wstring text = k.text;
        text.resize(text.size() + 1);
        EXPECT_EQ(k.status, reportFunc_filterModelsFromPath(text.data())) << hostTesting::toUtf8(k.text);
        // Compared as C strings, because the std::wstring keeps its old length after the function
        // has ended the text earlier.
        EXPECT_STREQ(k.after, text.c_str());
    }
    EXPECT_EQ(QX_ERROR, reportFunc_filterModelsFromPath(nullptr));
}

} // namespace reportruntest
