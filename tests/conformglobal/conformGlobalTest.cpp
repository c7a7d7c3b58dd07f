// The model-wide checks of a conform run: each check's message in the Conform dialog and the
// fix choices in its matches list, the default-model switches, the done flags and the
// ignore order.
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/forestFixture.h"
#include "common/tempFolder.h"
#include "conformDialog.h"
#include "conformEngine.h"
#include "conformDisplay.h"
#include "conformFunc.h"
#include "conformGlobal.h"
#include "mdlSelect.h"
#include "qxTChar.h"
#include "qxDgnFile.h"
#include "scan.h"
#include "host/testing.h"
#include "host/testingCell.h"
#include "host/testingFence.h"
#include "host/testingLevel.h"
#include "host/testingScan.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mdlCell.h"
#include "mdlColorTable.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlFence.h"
#include "mdlLevel.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "mdlText.h"
#include "qxCell.h"
#include "qxDialogMsgBox.h"
#include "qxStringMatchWildcards.h"

namespace conformglobaltest {

namespace fs = std::filesystem;
using foresttest::Forest;

// Attaching the application takes a single resource table, so the entries of the Conform dialog
// and of the message box are joined into one. Both statics live to the end of the process: the
// table points into the vector's storage, which must therefore neither go away nor grow after the
// first call.
const MdlResourceTable* resources()
{
    static std::vector<MdlResourceEntry> entries = [] {
        std::vector<MdlResourceEntry> all(conformDialog_resources,
                                          conformDialog_resources + conformDialog_resourceCount);
        all.insert(all.end(), QXLIB_DIALOG_msgBoxResources,
                   QXLIB_DIALOG_msgBoxResources + QXLIB_DIALOG_msgBoxResourceCount);
        return all;
    }();
    static MdlResourceTable table = {entries.data(), int(entries.size())};
    return &table;
}

// One line of the matches list as the dialog shows it; the score is kept as text, such as "07%".
// The defaulted comparison lets whole vectors of rows be compared in one expectation.
struct Row
{
    std::wstring text, score;
    bool operator==(const Row&) const = default;
};

// Lets a failed expectation print rows in readable form. fs::path serves here purely as a
// converter from wide to narrow text; no file is involved.
std::ostream& operator<<(std::ostream& out, const Row& r)
{
    return out << fs::path(r.text).string() << " | " << fs::path(r.score).string();
}

// Returns the position of the new line, which the tests use to find it again; they take 0 as a
// failed add. With level 0 the line keeps the level that mdlLine_create gave it.
UInt32 addLine(DgnModelRefP model, double x0, double y0, double x1, double y1, LevelId level = 0)
{
    MSElement el;
    DPoint3d pts[2] = {{x0, y0, 0}, {x1, y1, 0}};
    mdlLine_create(&el, nullptr, pts);
    if (level)
        mdlElement_setProperties(&el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return mdlElement_addByModelRef(&el, model);
}

/* plan.dgn with its default model "Default", a design model "Other" and a sheet model
   "Sheet"; dialog 30 open; every check switched off. */
class GlobalChecks : public ::testing::Test
{
protected:
    // Shared by this fixture and those derived from it. The suite set-up runs once for each suite,
    // so the test for an existing application keeps it from being attached a second time in the
    // same process.
    static inline MdlDescP app = nullptr;
    // Has to stay declared before dir, which is initialised from it. Members are destroyed in
    // reverse order, so the folder object outlives the members declared below it.
    qmtest::TempFolder     temp;
    fs::path               dir = temp.path();
    DgnFileP               file = nullptr;
    ModelId                other = 0, sheet = 0;
    DgnModelRefP           model = nullptr;
    Forest                 forest;
    // These three copies are taken when the fixture is constructed, before SetUp changes the
    // global settings, and TearDown writes them back. A setting outside these copies has to be
    // reset in SetUp instead.
    DICTIONARY_SETTINGS_CONFIG  savedConfig = gSettings.config;
    DICTIONARY_SETTINGS_CONFORM savedConform = gSettings.dialog.conform;
    QXLIB_SYMBOLOGYFEATURE*     savedForest = gSettings.featureForest;

    static void SetUpTestSuite()
    {
        if (app)
            return;
        app = hostTesting::attachApplication(L"CONFORMGLOBALTEST", resources());
        ASSERT_EQ(SUCCESS, mainHooks_publishHooks());
    }

    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        hostTesting::resetCfgVars();
        hostTesting::resetFence();
        hostTesting::clearSelection();
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (dir / "plan.dgn").wstring().c_str(), false));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&other, file, L"Other", MODELTYPE_Normal, false, false));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&sheet, file, L"Sheet", MODELTYPE_Sheet, false, false));
        // Id 0 is the default model. The call also fills model, which most helpers and tests below
        // pass on.
        activate(0);
        /* every check off */
        DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
        c.bConventionModelnamePrompt = c.bConventionFilenamePrompt = 0;
        c.cConventionModelnameP = c.cConventionFilenameP = nullptr;
        c.cConventionModelnameDescrP = c.cConventionFilenameDescrP = nullptr;
        c.cConventionModelnameHelpStringP = c.cConventionFilenameHelpStringP = nullptr;
        c.bAllowAnyColourTable = 1;
        c.cColourTablesP = nullptr;
        c.bCheckSignatureCell = c.bCheckTitleBlock = c.bCheckBorderSheets = 0;
        c.bSignatureCellDefaultModel = c.bTitleBlockDefaultModel = c.bBorderSheetsDefaultModel = 0;
        c.bSignatureCellAllowOne = c.bTitleBlockAllowOne = 0;
        c.cSignatureCellCellsP = c.cSignatureCellCellLibsP = c.cTitleBlockCellsP = c.cTitleBlockCellLibsP = nullptr;
        c.cBorderSheetsP = c.cPlaceBorderKeyinP = c.cBorderSheetsPlotShapeP = nullptr;
        c.cWatermarkLevelExclusionsP = nullptr;
        c.bBorderSheetsPlotShapeExists = c.bBorderSheetsIgnoreOutside = c.bBorderSheetsDisallowOutside = 0;
        c.dBorderSheetsErrorScale = 1;
        std::memcpy(gSettings.supportedElementTypes, gDefaultSupportedElementTypes,
                    sizeof gSettings.supportedElementTypes);
        c.iWildcardType = QXSTRING_WILDCARD_Simple;
        gSettings.dialog.conform.iClipFence = 0;
        gSettings.dialog.conform.filter.biOn = false;
        gSettings.conformRun.position = ConformPositionS{};
        startChecks();
        // Border areas are dropped at both ends of a test, so that none found in an earlier file
        // can decide about elements of this one.
        conform_dropBorderAreas();
        ASSERT_NE(nullptr, mdlDialog_open(0, CONFORMDIALOG_ID));
    }

    void TearDown() override
    {
        // The dialog can be missing here, for example when SetUp stopped at a failed assertion
        // before opening it.
        if (MSDialog* db = conformDialog_get())
            mdlDialog_closeCommandQueue(db);
        conform_dropBorderAreas();
        conform_clearGlobalSettings(&gSettings);
        hostTesting::setWorkMode(WORKMODE_NATIVE);
        hostTesting::closeCellLibraries();
        qxDialogMsgBox_closeAll();
        gSettings.config = savedConfig;
        gSettings.dialog.conform = savedConform;
        // The derived border fixture points this global at the forest member, which dies with the
        // fixture, so the old pointer has to be back before then.
        gSettings.featureForest = savedForest;
        mdlSystem_closeDesignFile();
        hostTesting::resetCfgVars();
    }

    // The member model holds the active reference, so a switch of model has to go through here;
    // otherwise the helpers would go on adding to the model just left. A failed assertion returns
    // from this function only, and the calling test runs on.
    void activate(ModelId id)
    {
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, id));
        model = mdlModelRef_getActive();
    }

    /* as the start key-in leaves them */
    static void startChecks()
    {
        // The clear makes the checks pending again, and Started is set afterwards so that it
        // survives the clear. Tests call this between runs, because a check whose done flag is set
        // is passed over by the next run.
        conform_clearGlobalSettings(&gSettings);
        gSettings.conformRun.checkFlags[CONFORMCHECK_Started] = 1;
    }

    // Returns the text shown in the dialog's message item. Without a dialog or item it returns a
    // marker rather than an empty string, so a missing dialog cannot be mistaken for the empty
    // message that a pass leaves.
    static std::wstring message()
    {
        MSDialog* db = conformDialog_get();
        DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_MLText, CONFORMDIALOG_ITEM_Message, 0) : nullptr;
        if (!item)
            return L"<no dialog>";
        MSWChar text[4096] = L"";
        mdlDialog_itemGetValue(nullptr, nullptr, text, db, item->itemIndex, 4096);
        return text;
    }

    // Reads the matches list from top to bottom, so the order of the rows is part of what a test
    // compares. Without a dialog or list the result is empty, the same as for a list without rows.
    static std::vector<Row> rows()
    {
        ListModel* list = nullptr;
        std::vector<Row> out;
        if (conformDialog_getMatchesPtrs(nullptr, nullptr, &list) != QX_SUCCESS || !list)
            return out;
        for (int i = 0; i < mdlListModel_getRowCount(list); ++i)
        {
            ListRow* row = mdlListModel_getRowAtIndex(list, i);
            ListCell* score = mdlListRow_getCellAtIndex(row, 1);
            // A row may come without a score cell, or with a cell that holds no text. A
            // std::wstring must not be built from a null pointer, so the score then becomes an
            // empty string.
            out.push_back({mdlListCell_getStringValue(mdlListRow_getCellAtIndex(row, 0)),
                           score && mdlListCell_getStringValue(score) ? mdlListCell_getStringValue(score) : L""});
        }
        return out;
    }

    // For the lists of fix actions, where the wording and order matter and the score does not.
    static std::vector<std::wstring> rowTexts()
    {
        std::vector<std::wstring> out;
        for (const Row& r : rows())
            out.push_back(r.text);
        return out;
    }

    static bool done(int check) { return gSettings.conformRun.checkFlags[check] != 0; }
};

TEST_F(GlobalChecks, ModelNameConvention)
{
    // The cases share the help text and vary the patterns, their descriptions and the wildcard
    // type. Descriptions replace the patterns as row texts but leave the scores alone: "DES-*" and
    // "Design" both show 07%. A name differing only in case still fails, though its row scores
    // 99%.
    DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    c.bConventionModelnamePrompt = 1;
    c.cConventionModelnameHelpStringP = const_cast<TChar*>(TEXT("Design\nSheet"));   // ";" read as line breaks
    struct Case
    {
        const char*         what;
        const TChar*        patterns;
        const TChar*        descriptions;
        int                 level;
        int                 status;
        std::wstring        text;
        std::vector<Row>    rows;
    } cases[] = {
        {"no pattern matches", TEXT("DES-*;SHT-*"), nullptr, QXSTRING_WILDCARD_Simple, QX_ERROR,
         L"Invalid model name: 'Default'.\n\nThe model should have a name matching the convention:\nDesign\nSheet."
         L"\n\nChoose a new name from the templates below:",
         {{L"DES-*", L"07%"}, {L"SHT-*", L"00%"}}},
        {"rows named by the descriptions", TEXT("DES-*;SHT-*"), TEXT("Design;Sheet"), QXSTRING_WILDCARD_Simple,
         QX_ERROR,
         L"Invalid model name: 'Default'.\n\nThe model should have a name matching the convention:\nDesign\nSheet."
         L"\n\nChoose a new name from the templates below:",
         {{L"Design", L"07%"}, {L"Sheet", L"00%"}}},
        {"the invalid pattern is named", TEXT("SHT-.*; DES-( "), nullptr, QXSTRING_WILDCARD_Posix, QX_ERROR,
         L"The model naming convention contains an invalid regular expression:\n'DES-('\n\nThis needs to be "
         L"corrected in the current configuration file by the CAD administrator.",
         {{L"SHT-.*", L"00%"}, {L"DES-(", L"07%"}}},   // the row is the pattern the message names
        {"a match passes", TEXT("DES-*;Def*"), nullptr, QXSTRING_WILDCARD_Simple, 0, L"", {}},
        {"case counts", TEXT("default"), nullptr, QXSTRING_WILDCARD_Simple, QX_ERROR,
         L"Invalid model name: 'Default'.\n\nThe model should have a name matching the convention:\nDesign\nSheet."
         L"\n\nChoose a new name from the templates below:",
         {{L"default", L"99%"}}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        startChecks();
        // Emptied before each run, so that the passing case, which expects an empty message,
        // proves that the run wrote nothing instead of finding the previous case's text.
        conformDialog_displayMLText(L"");
        c.cConventionModelnameP = const_cast<TChar*>(k.patterns);
        c.cConventionModelnameDescrP = const_cast<TChar*>(k.descriptions);
        // The type decides how the same characters are read. Under Posix, "DES-(" has an unclosed
        // group and is reported as an invalid expression, without the blanks that surround it in
        // the list.
        c.iWildcardType = k.level;
        EXPECT_EQ(k.status, conform_checkGlobalSettings(&gSettings));
        EXPECT_EQ(k.text, message());
        if (k.status)   // a pass leaves the list to the run
        {
            EXPECT_EQ(k.rows, rows());
        }
        // The done flag is set on a pass only. After a failure the check stays pending, so the
        // next run stops at it again until the name is fixed or the check is ignored.
        EXPECT_EQ(k.status == 0, done(CONFORMCHECK_ModelName));
    }
}

TEST_F(GlobalChecks, FileNameIsMatchedWithoutCase)
{
    DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    c.bConventionFilenamePrompt = 1;
    const std::wstring stem = (dir / "plan").wstring();
    std::vector<TChar> upper(stem.size() * 4 + 8);
    std::wstring pattern = L"*/PLAN";
    // The vector starts zeroed and the conversion is told one element less than its size, so the
    // last element remains a terminator. The buffer has to live until the check has run, because
    // the setting just points at it.
    qxTChar_fromwcs(upper.data(), pattern.c_str(), upper.size() - 1);
    c.cConventionFilenameP = upper.data();
    EXPECT_EQ(0, conform_checkGlobalSettings(&gSettings));

    // The first run passed and marked the file name as done. Without a fresh start the second
    // pattern would never be looked at and the run would return 0.
    startChecks();
    c.cConventionFilenameP = const_cast<TChar*>(TEXT("*/P-*"));
    EXPECT_EQ(QX_ERROR, conform_checkGlobalSettings(&gSettings));
    // No help text is set in this test, so the message goes straight from the rejected name to the
    // templates, without the paragraph on the convention that the model name cases show.
    EXPECT_EQ(L"Invalid design file name: '" + stem + L"'.\n\nChoose a new name from the templates below:", message());
    ASSERT_EQ(1u, rows().size());
    EXPECT_EQ(L"*/P-*", rows()[0].text);
}

TEST_F(GlobalChecks, ColourTableMatchingNoListedTable)
{
    using Table = std::array<unsigned char, 768>;
    // A table is 256 entries of 3 bytes, 768 in all. Entry i of the ramp is the grey (i, i, i).
    Table ramp{};
    for (int i = 0; i < 256; ++i)
        ramp[3 * i] = ramp[3 * i + 1] = ramp[3 * i + 2] = static_cast<unsigned char>(i);
    Table shifted = ramp, inverted = ramp;
    // Changes one byte of the 768: the first byte of entry 7 goes from 7 to 248. The table is
    // nearly equal, but not a match.
    shifted[3 * 7] ^= 0xFF;
    // Here every byte differs from the ramp, since 255 - i equals i for no whole number. This
    // gives the far end against which the score of the shifted table is compared.
    for (unsigned char& v : inverted)
        v = static_cast<unsigned char>(255 - v);
    // Written in binary mode because the tables hold the value 10, which a text stream may expand
    // into two characters on some platforms, moving all bytes after it.
    auto write = [&](const char* name, const Table& t) {
        std::ofstream out(dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(t.data()), t.size());
    };
    write("shifted.tbl", shifted);
    write("inverted.tbl", inverted);
    write("same.tbl", ramp);
    // The setting lists tables by bare name, without folder or extension. This variable leads the
    // lookup to the folder where the files were just written.
    hostTesting::defineCfgVar(L"_USTN_PROJECTDATA", (dir.wstring() + L"/").c_str(), CFGVAR_LEVEL_User);
    ASSERT_EQ(SUCCESS, mdlColor_attachColorTable(reinterpret_cast<const RgbColorDef*>(ramp.data()), L"ramp"));
    DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    c.bAllowAnyColourTable = 0;
    // The file same.tbl exists but is left out of the list at first, so the check has to go by the
    // listed tables and not by what lies in the folder.
    c.cColourTablesP = const_cast<TChar*>(TEXT("shifted;inverted"));

    const std::wstring head = L"The active colour table is incorrect.\n\n";
    struct Case
    {
        const char*    what;
        ModelId        model;
        int            workMode;
        std::wstring   text;
        size_t         rows;
    } cases[] = {
        {"design model", 0, WORKMODE_NATIVE, head + L"Choose a standard colour table to replace it with:", 2},
        {"sheet model", sheet, WORKMODE_NATIVE,
         head + L"The active model is a Sheet model. You will need to conform a Design model to fix the colour table.",
         0},
        {"DWG work mode", 0, WORKMODE_DWG,
         head + L"The ability to change the active colour table is disabled in DWG work mode. You need to save the "
                L"file in DGN format in order to fix the colour table.",
         2},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        activate(k.model);
        // Attached again after the switch of model, so that the ramp is the active table in each
        // case and the differing results come from the model type and the work mode alone.
        ASSERT_EQ(SUCCESS, mdlColor_attachColorTable(reinterpret_cast<const RgbColorDef*>(ramp.data()), L"ramp"));
        hostTesting::setWorkMode(k.workMode);
        startChecks();
        EXPECT_EQ(QX_ERROR, conform_checkGlobalSettings(&gSettings));
        EXPECT_EQ(k.text, message());
        std::vector<Row> listed = rows();
        // An assertion rather than an expectation, because the lines below index the first two
        // rows.
        ASSERT_EQ(k.rows, listed.size());
        if (k.rows)
        {
            EXPECT_EQ(L"shifted", listed[0].text);
            // std::stoi stops at the percent sign, so a score such as "07%" compares as the number
            // 7.
            EXPECT_EQ(L"inverted", listed[1].text);
            // the nearly equal table scores higher than the inverted one
            EXPECT_GT(std::stoi(listed[0].score), std::stoi(listed[1].score));
        }
    }
    // The last case left the work mode at DWG, so the passing run starts from native mode and the
    // default model again.
    hostTesting::setWorkMode(WORKMODE_NATIVE);
    activate(0);
    ASSERT_EQ(SUCCESS, mdlColor_attachColorTable(reinterpret_cast<const RgbColorDef*>(ramp.data()), L"ramp"));
    // The matching table stands second, so the run passes only if the check goes on after the
    // first listed table has failed to match.
    c.cColourTablesP = const_cast<TChar*>(TEXT("shifted;same"));
    startChecks();
    EXPECT_EQ(0, conform_checkGlobalSettings(&gSettings));
    EXPECT_TRUE(done(CONFORMCHECK_ColourTable));
}

/* ---- cells ---- */

class CellChecks : public GlobalChecks
{
protected:
    fs::path cells = dir / "cells";

    void SetUp() override
    {
        // Has to come first: the base set-up switches the signature check off and clears its
        // lists, which would undo the settings made below.
        GlobalChecks::SetUp();
        fs::create_directories(cells);
        writeLibrary(cells / "sig.CEL", {L"SIGN", L"STAMP"});
        writeLibrary(cells / "other.CEL", {L"TB"});
        hostTesting::defineCfgVar(L"MS_CELL", (cells.wstring() + L"/").c_str(), CFGVAR_LEVEL_User);
        DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
        c.bCheckCells = 1;
        c.bCheckSignatureCell = 1;
        c.cSignatureCellCellsP = const_cast<TChar*>(TEXT("SIGN"));
        // The library named first holds only TB. SIGN is in the second one, so finding it takes a
        // search through the whole list.
        c.cSignatureCellCellLibsP = const_cast<TChar*>(TEXT("other;sig"));
    }

    // Creates a cell library with one cell model for each name, each holding a single line so that
    // a placed cell has a component. The file is saved and its object freed at the end, since the
    // tests attach the library by its path.
    static void writeLibrary(const fs::path& path, std::initializer_list<const wchar_t*> names)
    {
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, path.wstring().c_str(), true));
        for (const wchar_t* name : names)
        {
            ModelId id = 0;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, f, name, MODELTYPE_Normal, false, true));
            DgnModelRefP ref = nullptr;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&ref, f, id));
            ASSERT_NE(0u, addLine(ref, 0, 0, 10, 0));
        }
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
    }

    // Places a cell from sig.CEL with its origin at (x, 0) and returns its position in the active
    // model. The library is attached on each call, so only the names written to it, SIGN and
    // STAMP, can be placed.
    UInt32 place(const wchar_t* name, double x)
    {
        qxCell_attachLibrary(nullptr, (cells / "sig.CEL").wstring().c_str(), nullptr, false, false);
        MSElementDescr* cell = nullptr;
        DPoint3d origin{x, 0, 0}, scale{1, 1, 1};
        EXPECT_EQ(SUCCESS, mdlCell_getElmDscr(&cell, nullptr, &origin, &scale, false, nullptr, nullptr, 0, 0, name,
                                              nullptr));
        UInt32 pos = mdlElmdscr_addByModelRef(cell, model);
        // The model has its own copy of the elements after the add, so the descriptor is freed
        // here and the position stays usable.
        mdlElmdscr_freeAll(&cell);
        return pos;
    }
};

TEST_F(CellChecks, SignatureCellCount)
{
    // The count in this text is 2 even when three cells are placed, because the counting callback
    // ends the scan at the second instance. That is also why the rows offer to select or delete
    // just a first and a second cell.
    const std::wstring tooMany = L"2 Signature cells have been found in this model, but only one is allowed.\n\n"
                                 L"Please delete the extra Signature cells in the model before continuing.";
    const std::wstring none = L"No valid Signature cell has been found in this model.\n\nAt least one Signature "
                              L"cell is required for each model from these cells:\n\nSIGN.\n\nPlease place a "
                              L"Signature cell in the model before continuing.";
    const std::vector<std::wstring> instanceRows = {L"Select 1st Signature cell", L"Select 2nd Signature cell",
                                                    L"Delete 1st Signature cell", L"Delete 2nd Signature cell"};
    struct Case
    {
        const char*               what;
        int                       placed, stamps;
        bool                      allowOne;
        int                       status;
        std::wstring              text;
        std::vector<std::wstring> rows;
    } cases[] = {
        {"none placed", 0, 1, true, QX_ERROR, none, {L"Add cell 'SIGN'"}},
        {"one with allow-one", 1, 1, true, 0, L"", {}},
        {"two with allow-one", 2, 1, true, QX_ERROR, tooMany, instanceRows},
        {"three with allow-one count as two", 3, 0, true, QX_ERROR, tooMany, instanceRows},
        {"two without allow-one", 2, 0, false, 0, L"", {}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        // Each case gets a newly created file, so cells placed for the previous case are not
        // counted again. The dialog is opened again further down, because message() and rowTexts()
        // read from it.
        mdlSystem_closeDesignFile();
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (dir / "cells.dgn").wstring().c_str(), false));
        activate(0);
        for (int i = 0; i < k.placed; ++i)
            ASSERT_NE(0u, place(L"SIGN", 100.0 * i));
        // STAMP is not in the list of signature cells. The first case places one STAMP and no
        // SIGN, and still has to report that no signature cell was found.
        for (int i = 0; i < k.stamps; ++i)
            ASSERT_NE(0u, place(L"STAMP", -100.0 * (i + 1)));
        ASSERT_NE(nullptr, mdlDialog_open(0, CONFORMDIALOG_ID));
        // This switch sets the upper limit only. With it off, two cells pass, since one is then
        // the minimum and no maximum applies.
        gSettings.config.bSignatureCellAllowOne = k.allowOne;
        startChecks();
        conformDialog_displayMLText(L"");
        EXPECT_EQ(k.status, conform_checkGlobalSettings(&gSettings));
        EXPECT_EQ(k.text, message());
        if (k.status)
        {
            EXPECT_EQ(k.rows, rowTexts());
        }
    }
}

TEST_F(CellChecks, FenceLimitsTheCount)
{
    ASSERT_NE(0u, place(L"SIGN", 0));
    ASSERT_NE(0u, place(L"SIGN", 500));
    MSElement fence;
    // The fence spans x from -50 to 100. It holds the cell at 0, whose line ends at x = 10, and
    // leaves out the one at 500. The fifth point repeats the first to close the shape.
    DPoint3d pts[5] = {{-50, -50, 0}, {100, -50, 0}, {100, 50, 0}, {-50, 50, 0}, {-50, -50, 0}};
    mdlShape_create(&fence, nullptr, pts, 5, 0);
    ASSERT_EQ(SUCCESS, mdlFence_fromShape(&fence));
    gSettings.config.bSignatureCellAllowOne = 1;
    for (int clipFence : {0, 1})
    {
        SCOPED_TRACE(clipFence);
        gSettings.dialog.conform.iClipFence = clipFence;
        startChecks();
        // The fence is present in both rounds, so it is the setting that decides. With 0 both
        // cells count and the limit of one is exceeded; with 1 a single cell remains and the run
        // passes.
        EXPECT_EQ(clipFence ? 0 : QX_ERROR, conform_checkGlobalSettings(&gSettings));
    }
}

TEST_F(CellChecks, TitleBlockFollowsTheSignatureCell)
{
    DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    // With a signature cell in place that check passes, and the run gets as far as the title
    // block. Without it the run would stop earlier, with the signature message.
    ASSERT_NE(0u, place(L"SIGN", 0));
    c.bCheckTitleBlock = 1;
    c.cTitleBlockCellsP = const_cast<TChar*>(TEXT("TB;TITLE*"));
    c.cTitleBlockCellLibsP = const_cast<TChar*>(TEXT("other"));
    EXPECT_EQ(QX_ERROR, conform_checkGlobalSettings(&gSettings));
    EXPECT_TRUE(done(CONFORMCHECK_SignatureCell));
    EXPECT_EQ(L"No valid Title Block cell has been found in this model.\n\nAt least one Title Block cell is required "
              L"for each model from these cells:\n\nTB;TITLE*.\n\nPlease place a Title Block cell in the model "
              L"before continuing.",
              message());
    // Each member of the list becomes one row in list order. A member with a wildcard is offered
    // as written; it is not expanded into the cells it could match.
    EXPECT_EQ((std::vector<std::wstring>{L"Add cell 'TB'", L"Add cell 'TITLE*'"}), rowTexts());

    // the rows read the list as the check and the fix do: a quoted name stays whole
    startChecks();
    // Of the two separators only the one outside the quotes splits the list, so there are two rows
    // and not three. The quotes and the blanks around the outer separator do not show up in the
    // rows.
    c.cTitleBlockCellsP = const_cast<TChar*>(TEXT("\"TB; A1\" ; TITLE*"));
    EXPECT_EQ(QX_ERROR, conform_checkGlobalSettings(&gSettings));
    EXPECT_EQ((std::vector<std::wstring>{L"Add cell 'TB; A1'", L"Add cell 'TITLE*'"}), rowTexts());
}

TEST_F(CellChecks, InstanceCallbacksActOnTheFirstOrSecondInstance)
{
    // Which cell is the first instance and which the second follows from the order of placing, so
    // these two calls must not be swapped.
    const UInt32 first = place(L"SIGN", 0), second = place(L"SIGN", 100);
    const std::wstring lib = (cells / "sig.CEL").wstring();
    Int32 count = 0;
    // The callback lets the first instance go by, acts on the second and then ends the scan.
    // QX_ERROR is the sign of that early end and not of a failure, as the count of 2 and the
    // selected cell show.
    EXPECT_EQ(QX_ERROR, conform_processCells(L"SIGN", lib.c_str(), false, true, 0, conformFunc_selectNextElm, model,
                                             &count, false, false, false, false, 0));
    EXPECT_EQ(2, count);
    EXPECT_FALSE(mdlSelect_isElementSelected(first, model));
    EXPECT_TRUE(mdlSelect_isElementSelected(second, model));

    // The callbacks tell by the counter which instance they have reached, so it has to start at 0
    // again before each scan.
    count = 0;
    EXPECT_EQ(QX_ERROR, conform_processCells(L"SIGN", lib.c_str(), false, true, 0, conformFunc_deleteFirstElm, model,
                                             &count, false, false, false, false, 0));
    // The scan ends right at the first instance, so the counter stays at 1 although a second cell
    // is in the model.
    EXPECT_EQ(1, count);
    MSElement el;
    EXPECT_NE(SUCCESS, mdlElement_read(&el, model, first));
    EXPECT_EQ(SUCCESS, mdlElement_read(&el, model, second));

    // counting without the flag visits every instance left
    count = 0;
    EXPECT_EQ(0, conform_processCells(L"SIGN", lib.c_str(), false, true, 0, conformFunc_checkCellCountIsOne, model,
                                      &count, false, false, false, false, 0));
    EXPECT_EQ(1, count);
}

/* ---- the instance counter alone ---- */

int visit(ScanFeatureFunc callback, UInt64 id, ...)
{
    va_list args;
    va_start(args, id);
    int status = callback(nullptr, nullptr, id, nullptr, 0, args);
    va_end(args);
    return status;
}

TEST(CellCount, FlagCountsDistinctInstancesAndStopsAtTwo)
{
    struct Case
    {
        const char*         what;
        int                 flag;
        std::vector<UInt64> ids;
        // Both vectors run parallel to ids: entry i is the counter, or the returned status, after
        // visit i. For 41, 41, 42 with the flag set, the counter goes 1, 1, 2 and the third visit
        // returns QX_ERROR.
        std::vector<int>    counts, statuses;
    } cases[] = {
        {"a component seen twice counts once", 1, {41, 41, 42}, {1, 1, 2}, {0, 0, QX_ERROR}},
        {"two distinct stop", 1, {41, 42}, {1, 2}, {0, QX_ERROR}},
        {"without the flag every visit counts", 0, {41, 41, 42}, {1, 2, 3}, {0, 0, 0}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        // The counter starts at 0 in each case and is kept between its visits. The second case
        // opens with id 41, which the first case has used too, and it must count there, so an id
        // remembered from an earlier scan may not carry over.
        Int32 count = 0;
        for (size_t i = 0; i < k.ids.size(); ++i)
        {
            EXPECT_EQ(k.statuses[i], visit(conformFunc_checkCellCountIsOne, k.ids[i], k.flag, &count, 0));
            EXPECT_EQ(k.counts[i], count);
        }
    }
}

/* ---- border sheet, scan borders, elements outside ---- */

/* The plot shape Std.Plot: shapes on level "Border"; the border (0,0)-(100,100) and one line
   inside it. */
class BorderChecks : public GlobalChecks
{
protected:
    LevelId border = 0;

    void SetUp() override
    {
        GlobalChecks::SetUp();
        // The level must exist before the border shape is created, because the shape is put on it
        // and the plot feature below looks for it by name.
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"Border", 20, &border));
        MSElement el;
        DPoint3d pts[5] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}};
        mdlShape_create(&el, nullptr, pts, 5, 0);
        mdlElement_setProperties(&el, &border, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(0u, mdlElement_addByModelRef(&el, model));
        // A line within the border, so that a check that counted all elements instead of those
        // outside would give wrong totals in the tests below.
        ASSERT_NE(0u, addLine(model, 10, 10, 50, 50));
        QXLIB_SYMBOLOGYFEATURE* plot = Forest::add(forest.table("Std"), "Plot", 0, QXFEATURE_TYPE_Shape);
        // The feature accepts shapes and compares the level. The border drawn above is a shape on
        // level "Border" and so gives the scan area, while the lines the tests add do not.
        plot->dialog.checks.iElmTypes[SHAPE_ELM] = 1;
        plot->dialog.checks.iLevel = 1;
        std::strcpy(plot->dialog.required.cLevelNameA, "Border");
        forest.renumber();
        // The forest is handed over after the feature is added and the nodes are renumbered. The
        // setting Std.Plot below names the feature by its table and its own name.
        gSettings.featureForest = forest.head;
        DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
        c.cBorderSheetsPlotShapeP = const_cast<TChar*>(TEXT("Std.Plot"));
        c.bBorderSheetsDisallowOutside = 1;
    }
};

TEST_F(BorderChecks, ElementsOutsideTheScanBorder)
{
    const std::vector<std::wstring> fixRows = {L"Select elements outside border", L"Delete elements outside border"};
    struct Case
    {
        const char*    what;
        int            outside;
        const TChar*   levelExclusions;
        std::wstring   text;
    } cases[] = {
        {"one", 1, nullptr,
         L"Found 1 element outside the scan boundary.\n\nThis element should be deleted or moved within the scan "
         L"border."},
        {"two", 2, nullptr,
         L"Found 2 elements outside the scan boundary.\n\nThese elements should be deleted or moved within the scan "
         L"border."},
        {"two with excluded levels", 2, TEXT("Notes"),
         L"Found 2 elements outside the scan boundary.\n\nThese elements should be deleted or moved to an excluded "
         L"level."},
    };
    // Counts across the cases and is not reset, because the lines stay in the model: the first
    // case adds one, the second adds one more, and the third adds none and reuses both. The
    // outside values in the table are therefore totals and must not decrease.
    int placed = 0;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        // The lines run from x = 200 to 250 and from 210 to 260, well to the right of the border,
        // which ends at x = 100.
        for (; placed < k.outside; ++placed)
            ASSERT_NE(0u, addLine(model, 200 + 10 * placed, 0, 250 + 10 * placed, 50));
        // The list of excluded levels changes the advice in the message. The count stays at 2,
        // because neither line is on the level Notes.
        gSettings.config.cWatermarkLevelExclusionsP = const_cast<TChar*>(k.levelExclusions);
        conform_dropBorderAreas();
        startChecks();
        EXPECT_EQ(QX_ERROR, conform_checkGlobalSettings(&gSettings));
        EXPECT_EQ(k.text, message());
        EXPECT_EQ(fixRows, rowTexts());
    }
    // ignored outside elements pass
    gSettings.config.bBorderSheetsIgnoreOutside = 1;
    // Elements outside are still disallowed and both lines are still in the model, so the pass
    // shows that ignoring them takes precedence over disallowing them.
    startChecks();
    EXPECT_EQ(0, conform_checkGlobalSettings(&gSettings));
    EXPECT_TRUE(done(CONFORMCHECK_OutsideElements));
}

TEST_F(BorderChecks, SelectAndDeleteActOnlyOutside)
{
    const UInt32 inside = addLine(model, 20, 20, 30, 30), outside = addLine(model, 200, 0, 250, 50);
    // The areas and the range of positions are fetched once and used for both scans. The range is
    // read after the two lines are added, since it would otherwise end before them.
    QXP_Clip_Array_Struct* areas = conform_getBorderAreas(model);
    ASSERT_NE(nullptr, areas);
    unsigned first = 0, last = 0;
    qxDgnFile_getGraphicElmPos(model, &first, &last);
    int selected = 0;
    scan_processAllElements(conform_selectOutsideElements, nullptr, first, last, true, nullptr, model, 0, 0, nullptr,
                            nullptr, areas, nullptr, false, nullptr, &selected);
    // Four elements are in range: the border shape, the line from the set-up and the two lines
    // added here. Only the one starting at x = 200 lies outside.
    EXPECT_EQ(1, selected);
    EXPECT_TRUE(mdlSelect_isElementSelected(outside, model));
    EXPECT_FALSE(mdlSelect_isElementSelected(inside, model));

    int deleted = 0;
    scan_processAllElements(conform_deleteOutsideElements, nullptr, first, last, true, nullptr, model, 0, 0, nullptr,
                            nullptr, areas, nullptr, false, nullptr, &deleted);
    EXPECT_EQ(1, deleted);
    MSElement el;
    EXPECT_NE(SUCCESS, mdlElement_read(&el, model, outside));
    // Reading the inner line at its old position also shows that the delete has not moved the
    // elements that remain.
    EXPECT_EQ(SUCCESS, mdlElement_read(&el, model, inside));
}

// A cell that overhangs the border (a title block, a north arrow) is inside: the check
// does not count it and the fix does not delete it; a cell wholly outside is one element,
// counted and deleted once.
TEST_F(BorderChecks, ACellPartlyInsideIsNeitherCountedNorDeleted)
{
    auto line = [](double x0, double y0, double x1, double y1) {
        MSElement el;
        DPoint3d pts[2] = {{x0, y0, 0}, {x1, y1, 0}};
        mdlLine_create(&el, nullptr, pts);
        return el;
    };
    // Builds a cell from a header and its parts and returns the position of the header, which is
    // what the tests read or look up. The descriptor is marked as having components before it is
    // written, and freed once the model holds the elements.
    auto addCell = [&](const wchar_t* name, std::vector<MSElement> parts) {
        MSElement header;
        mdlCell_create(&header, name, nullptr, false);
        MSElementDescr* d = nullptr;
        mdlElmdscr_new(&d, nullptr, &header);
        for (const MSElement& p : parts)
            mdlElmdscr_appendElement(d, &p);
        d->h.isHeader = 1;
        const UInt32 pos = mdlElmdscr_addByModelRef(d, model);
        mdlElmdscr_freeAll(&d);
        return pos;
    };
    // MIX has one line inside the border and one from x = 200 to 250. Of the six lines in this
    // model that are not in the border shape, four lie outside, yet the expected count is 2: AWAY
    // as one cell, and the lone line.
    const UInt32 mix = addCell(L"MIX", {line(10, 10, 20, 20), line(200, 0, 250, 50)});
    const UInt32 away = addCell(L"AWAY", {line(300, 0, 350, 50), line(300, 60, 350, 80)});
    const UInt32 lone = addLine(model, 400, 0, 450, 50);
    ASSERT_NE(0u, mix);
    ASSERT_NE(0u, away);

    conform_dropBorderAreas();
    startChecks();
    EXPECT_EQ(QX_ERROR, conform_checkGlobalSettings(&gSettings));
    // Comparing the position with 0 tests that the message begins with this text, and leaves the
    // advice that follows it open.
    EXPECT_EQ(0u, message().find(L"Found 2 elements outside the scan boundary."));

    QXP_Clip_Array_Struct* areas = conform_getBorderAreas(model);
    ASSERT_NE(nullptr, areas);
    unsigned first = 0, last = 0;
    qxDgnFile_getGraphicElmPos(model, &first, &last);
    int selected = 0;
    scan_processAllElements(conform_selectOutsideElements, nullptr, first, last, true, nullptr, model, 0, 0, nullptr,
                            nullptr, areas, nullptr, false, nullptr, &selected);
    EXPECT_EQ(2, selected);
    EXPECT_FALSE(mdlSelect_isElementSelected(mix, model));
    int deleted = 0;
    scan_processAllElements(conform_deleteOutsideElements, nullptr, first, last, true, nullptr, model, 0, 0, nullptr,
                            nullptr, areas, nullptr, false, nullptr, &deleted);
    // AWAY counts once although both its lines are outside, so the callback's counter goes up by
    // elements of the model and not by components. It also equals the number that the check
    // reported.
    EXPECT_EQ(2, deleted);
    MSElement el;
    EXPECT_EQ(SUCCESS, mdlElement_read(&el, model, mix));
    EXPECT_NE(SUCCESS, mdlElement_read(&el, model, away));
    EXPECT_NE(SUCCESS, mdlElement_read(&el, model, lone));
}

// In a 3-D model texts and text nodes inside the border are neither counted nor deleted as
// outside it; the text outside is.
TEST_F(BorderChecks, ThreeDimensionalTextsInsideTheBorderAreNotOutside)
{
    ModelId solid = 0;
    // The fifth argument makes this model 3-D, unlike the models of the set-up. The border shape
    // has to be drawn again, since the first one belongs to the default model.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&solid, file, L"Solid", MODELTYPE_Normal, true, false));
    activate(solid);
    MSElement el;
    DPoint3d pts[5] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}};
    ASSERT_EQ(SUCCESS, mdlShape_create(&el, nullptr, pts, 5, 0));
    // Guards the premise of the test: elements must be created after the 3-D model is activated.
    // If the shape came out 2-D, the test would pass without touching the case it is meant for.
    ASSERT_TRUE(mdlElement_is3D(&el));
    mdlElement_setProperties(&el, &border, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(0u, mdlElement_addByModelRef(&el, model));

    auto addText = [&](DPoint3d at) {
        MSElement text;
        EXPECT_EQ(SUCCESS, mdlText_create(&text, nullptr, L"North", &at, nullptr, 5, 5, 0, 0));
        return mdlElement_addByModelRef(&text, model);
    };
    // This text stands at a height of 15 and the node at -8, both off the plane of the border at
    // 0. They are inside by x and y alone, so the depth must not count against them.
    const UInt32 inside = addText({20, 20, 15});
    const UInt32 outside = addText({300, 300, 0});
    MSElement node, line;
    DPoint3d nodeAt{40, 60, -8};
    ASSERT_EQ(SUCCESS, mdlTextNode_create(&node, nullptr, &nodeAt, nullptr, 0, 1.5));
    ASSERT_EQ(SUCCESS, mdlText_create(&line, nullptr, L"Gate", &nodeAt, nullptr, 5, 5, 0, 0));
    MSElementDescr* nodeD = nullptr;
    ASSERT_EQ(SUCCESS, mdlElmdscr_new(&nodeD, nullptr, &node));
    mdlElmdscr_appendElement(nodeD, &line);
    // This call names no model and adds to the active one, which is the 3-D model since the switch
    // above.
    const UInt32 nodePos = mdlElmdscr_add(nodeD);
    mdlElmdscr_freeAll(&nodeD);
    ASSERT_NE(0u, nodePos);

    conform_dropBorderAreas();
    startChecks();
    EXPECT_EQ(QX_ERROR, conform_checkGlobalSettings(&gSettings));
    // One of the three additions is outside, the text at (300, 300). If the inner text or the node
    // were misjudged, the number and the plural wording would change.
    EXPECT_EQ(L"Found 1 element outside the scan boundary.\n\nThis element should be deleted or moved within the scan "
              L"border.",
              message());

    QXP_Clip_Array_Struct* areas = conform_getBorderAreas(model);
    ASSERT_NE(nullptr, areas);
    unsigned first = 0, last = 0;
    qxDgnFile_getGraphicElmPos(model, &first, &last);
    int deleted = 0;
    scan_processAllElements(conform_deleteOutsideElements, nullptr, first, last, true, nullptr, model, 0, 0, nullptr,
                            nullptr, areas, nullptr, false, nullptr, &deleted);
    EXPECT_EQ(1, deleted);
    MSElement read;
    EXPECT_NE(SUCCESS, mdlElement_read(&read, model, outside));
    EXPECT_EQ(SUCCESS, mdlElement_read(&read, model, inside));
    EXPECT_EQ(SUCCESS, mdlElement_read(&read, model, nodePos));
}

TEST_F(BorderChecks, NoAllowedBorderSheetAttached)
{
    DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    c.bCheckBorderSheets = 1;
    // The semicolon separates the sheets, and a comma separates a file from the model to attach
    // from it. The second member therefore gives a row with both 'a1sheet.dgn' and 'Frame'.
    // Neither file is created in this test, so the rows come from the setting alone.
    c.cBorderSheetsP = const_cast<TChar*>(TEXT("a3sheet.dgn;a1sheet.dgn,Frame"));
    c.cPlaceBorderKeyinP = const_cast<TChar*>(TEXT("place border"));
    EXPECT_EQ(QX_ERROR, conform_checkGlobalSettings(&gSettings));
    EXPECT_EQ(L"No allowed border sheets are attached to the current model.\n\nChoose a standard border sheet from "
              L"the list below:",
              message());
    // The row for the place command comes before the sheets; it is there because a key-in is set.
    EXPECT_EQ((std::vector<std::wstring>{L"Place Border Command", L"Attach Ref: 'a3sheet.dgn'",
                                         L"Attach Ref: 'a1sheet.dgn', Model: 'Frame'"}),
              rowTexts());
}

// the scan-border check fails only when an allowed sheet is attached and no scan area was
// found in it; without a sheet the border-sheet check speaks
TEST_F(BorderChecks, ScanBorderFailsOnlyForAnAttachedSheetWithoutAScanArea)
{
    DgnFileP sheetFile = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&sheetFile, (dir / "a3sheet.dgn").wstring().c_str(), false));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(sheetFile));
    // The sheet is saved and its object freed, so that the attachment below opens it from disk by
    // its path.
    mdlDgnFileObj_free(&sheetFile);
    DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    c.bBorderSheetsPlotShapeExists = 1;
    c.cBorderSheetsP = const_cast<TChar*>(TEXT("a3sheet.dgn"));
    c.bBorderSheetsDisallowOutside = 0;
    c.cBorderSheetsPlotShapeP = const_cast<TChar*>(TEXT("Std.NoSuchShape"));   // no area anywhere
    struct Case { const char* what; bool attached; bool passes; } cases[] = {
        {"no sheet attached", false, true},
        {"a sheet without a scan area", true, false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        DgnModelRefP sheet = nullptr;
        if (k.attached)
            ASSERT_EQ(SUCCESS, mdlRefFile_attach(&sheet, model, (dir / "a3sheet.dgn").wstring().c_str(), nullptr,
                                                 L"Sheet", nullptr, 1.0, 0));
        conform_dropBorderAreas();
        startChecks();
        // Marked as done so that the run goes past the border sheet to the scan border. It has to
        // follow startChecks(), which would clear it again.
        gSettings.conformRun.checkFlags[CONFORMCHECK_BorderSheet] = 1;
        EXPECT_EQ(k.passes ? 0 : QX_ERROR, conform_checkGlobalSettings(&gSettings));
        EXPECT_EQ(k.passes, done(CONFORMCHECK_ScanBorder));
        if (!k.passes)
            EXPECT_EQ(0u, message().find(L"No scan border shapes were detected in the standard border sheet."));
        // Only the case that attached a sheet has a reference to remove; in the other one the
        // pointer is still null.
        if (sheet)
            mdlRefFile_detach(sheet);
    }
}

TEST_F(BorderChecks, DefaultModelSwitchesPassOtherModels)
{
    DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    c.bCheckSignatureCell = c.bCheckTitleBlock = c.bCheckBorderSheets = c.bBorderSheetsPlotShapeExists = 1;
    // Each of these switches confines its check to the default model. The checks themselves are
    // all on and nothing they look for exists in the file, so a model they apply to has to fail.
    c.bSignatureCellDefaultModel = c.bTitleBlockDefaultModel = c.bBorderSheetsDefaultModel = 1;
    c.cSignatureCellCellsP = c.cTitleBlockCellsP = const_cast<TChar*>(TEXT("SIGN"));
    c.cSignatureCellCellLibsP = c.cTitleBlockCellLibsP = const_cast<TChar*>(TEXT("sig"));
    c.cBorderSheetsP = const_cast<TChar*>(TEXT("a3sheet.dgn"));
    c.bBorderSheetsDisallowOutside = 0;
    startChecks();
    // the default model fails each in turn
    const struct
    {
        int            check;
        const wchar_t* text;
    } failing[] = {
        {CONFORMCHECK_SignatureCell, L"No valid Signature cell"},
        {CONFORMCHECK_TitleBlock, L"No valid Title Block cell"},
        {CONFORMCHECK_BorderSheet, L"No allowed border sheets"},
    };
    // The entries have to stand in the order in which the checks run, because each round expects
    // the run to stop at its own check and not at an earlier one.
    for (const auto& f : failing)
    {
        SCOPED_TRACE(f.check);
        activate(0);
        conform_dropBorderAreas();
        EXPECT_EQ(QX_ERROR, conform_checkGlobalSettings(&gSettings));
        EXPECT_FALSE(done(f.check));
        EXPECT_EQ(0u, message().find(f.text));
        // The failed check is marked as done by hand, as if the user had ignored it, so that the
        // next round gets to the check after it.
        gSettings.conformRun.checkFlags[f.check] = 1;
    }
    activate(other);
    conform_dropBorderAreas();
    startChecks();
    EXPECT_EQ(0, conform_checkGlobalSettings(&gSettings));
    // The checks must be marked as done in the other model and not just skipped. If one stayed
    // pending, the run could not be seen as complete.
    for (int check : {CONFORMCHECK_SignatureCell, CONFORMCHECK_TitleBlock, CONFORMCHECK_BorderSheet,
                      CONFORMCHECK_ScanBorder})
        EXPECT_TRUE(done(check)) << check;
}

/* ---- done flags ---- */

TEST_F(GlobalChecks, IgnoreGoesOnWithTheNextCheckAndAllDoneRunsNone)
{
    DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    c.bConventionModelnamePrompt = 1;
    c.cConventionModelnameP = const_cast<TChar*>(TEXT("DES-*"));
    c.bConventionFilenamePrompt = 1;
    c.cConventionFilenameP = const_cast<TChar*>(TEXT("*/DES-*"));
    // Both conventions reject the names in use, but a run stops at the first failure, so the file
    // name is not mentioned until the model name has been ignored.
    EXPECT_EQ(QX_ERROR, conform_checkGlobalSettings(&gSettings));
    EXPECT_EQ(0u, message().find(L"Invalid model name"));
    EXPECT_EQ(CONFORMCHECK_ModelName, conform_ignoreNextGlobalCheck(&gSettings));
    EXPECT_EQ(QX_ERROR, conform_checkGlobalSettings(&gSettings));
    EXPECT_EQ(0u, message().find(L"Invalid design file name"));

    // the ignore order is the order the checks run in
    startChecks();
    std::vector<int> order;
    // Each call marks the next pending check as done and returns its number, and QX_ERROR once
    // none is left. Only the two naming checks are switched on here, yet eight come back, so the
    // order also covers checks that are off.
    for (int check; (check = conform_ignoreNextGlobalCheck(&gSettings)) != QX_ERROR;)
        order.push_back(check);
    EXPECT_EQ((std::vector<int>{CONFORMCHECK_ModelName, CONFORMCHECK_FileName, CONFORMCHECK_ColourTable,
                                CONFORMCHECK_SignatureCell, CONFORMCHECK_TitleBlock, CONFORMCHECK_BorderSheet,
                                CONFORMCHECK_ScanBorder, CONFORMCHECK_OutsideElements}),
              order);
    EXPECT_FALSE(conform_isGlobalCheckPending());

    // all done: nothing runs, nothing is shown
    conformDialog_displayMLText(L"untouched");
    conform_ignoreGlobalSettings(&gSettings);
    // The names still break both conventions, so the 0 comes from the done flags alone. The marker
    // text shows that the dialog was not written to either.
    EXPECT_EQ(0, conform_checkGlobalSettings(&gSettings));
    EXPECT_EQ(L"untouched", message());
}

TEST_F(GlobalChecks, NoFixChoicesOnceAFixIsApplied)
{
    DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    c.bConventionModelnamePrompt = 1;
    c.cConventionModelnameP = const_cast<TChar*>(TEXT("DES-*;SHT-*"));
    EXPECT_EQ(QX_ERROR, conform_checkGlobalSettings(&gSettings));
    // Shows that the list was there and filled before, since rows() would also come back empty if
    // there were no list at all.
    EXPECT_EQ(2u, rows().size());
    // Set by hand in place of applying a fix. The model name check is still failing, so it is this
    // flag that makes conform_showMatches() leave the list empty instead of offering the two
    // templates again.
    gSettings.conformRun.checkFlags[CONFORMCHECK_FixApplied] = 1;
    conform_showMatches();
    EXPECT_TRUE(rows().empty());
}

// A quoted member holding the separator is one member, as in the checks' rows: a score per
// row and none beyond.
TEST_F(GlobalChecks, ScoresReadQuotedMembersAsTheRowsDo)
{
    // Three slots for a list of two members. The last one must keep its -1: a reader that split
    // inside the quotes would find three members and write to it.
    Int32 scores[3] = {-1, -1, -1};
    EXPECT_EQ(0, conformFunc_getStringMatchScores(TEXT("\"DES;A\" ; SHT-*"), TEXT("DES;A"), TEXT(";"), scores, true));
    // The first member without its quotes equals the text, separator included, and so gets the
    // full score of 100.
    EXPECT_EQ(100, scores[0]);
    EXPECT_LT(scores[1], 100);
    EXPECT_EQ(-1, scores[2]);

    std::array<unsigned char, 768> ramp{};
    for (int i = 0; i < 256; ++i)
        ramp[3 * i] = ramp[3 * i + 1] = ramp[3 * i + 2] = static_cast<unsigned char>(i);
    // The file name itself contains the separator, so it can only be listed in quotes. The unnamed
    // stream is closed at the end of this statement, and the file is complete before the scores
    // are taken.
    std::ofstream(dir / "site;a.tbl", std::ios::binary).write(reinterpret_cast<const char*>(ramp.data()), ramp.size());
    hostTesting::defineCfgVar(L"_USTN_PROJECTDATA", (dir.wstring() + L"/").c_str(), CFGVAR_LEVEL_User);
    Int32 tableScores[3] = {-1, -1, -1};
    EXPECT_EQ(0, conformFunc_getColourTableMatchScores(TEXT("\"site;a\";missing"), ramp.data(), TEXT(";"),
                                                       tableScores));
    // No file exists for the second member. That does not fail the call, which returns 0; the
    // member just ranks below the table that equals the ramp.
    EXPECT_GT(tableScores[0], tableScores[1]);
    EXPECT_EQ(-1, tableScores[2]);
}

// Needs no fixture, because the scores depend on the arguments alone. A null list, text or table
// gives QX_ERROR, while a list without a full match is no error and simply scores lower.
TEST(GlobalScores, MissingListOrTextIsAnError)
{
    Int32 scores[2] = {-1, -1};
    EXPECT_EQ(QX_ERROR, conformFunc_getStringMatchScores(nullptr, TEXT("a"), TEXT(";"), scores, true));
    EXPECT_EQ(QX_ERROR, conformFunc_getStringMatchScores(TEXT("a"), nullptr, TEXT(";"), scores, true));
    EXPECT_EQ(QX_ERROR, conformFunc_getColourTableMatchScores(TEXT("a"), nullptr, TEXT(";"), scores));
    EXPECT_EQ(0, conformFunc_getStringMatchScores(TEXT("abc;xyz"), TEXT("abc"), TEXT(";"), scores, true));
    EXPECT_EQ(100, scores[0]);
    // "abc" equals the text and gets 100; "xyz" shares no letter with it and has to stay below
    // that.
    EXPECT_GT(scores[0], scores[1]);
}

} // namespace conformglobaltest
