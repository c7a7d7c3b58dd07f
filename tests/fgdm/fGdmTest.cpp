// The GDM, J/Check and steel imports over the ROADS and BUILDINGS tables: the GDM header's
// column map, the options dialog and the preview fallback, the J/Check and steel layouts
// left in the import settings, and the features each file gives.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/editorImport.h"
#include "fGDM.h"
#include "featureEdit.h"
#include "fileCSV.h"
#include "fileImport.h"
#include "fileImportReaders.h"

namespace fgdmtest {

using editorimport::EditorImport;
using foresttest::Feature;

// The forest as loaded, in the notation shape() returns: commas part siblings and brackets hold
// children. Expected shapes below are this string with the imported names added at the end of
// ROADS.
const char* const kTables = "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line),BUILDINGS(Door,Label)";

class ColumnImport : public EditorImport
{
protected:
    DICTIONARY_SETTINGS_IMPORTDIALOG& import() { return gSettings.dialog.importDialog; }
    /* the first feature whose required cell is name */
    Feature* findCell(const char* name)
    {
        // The visitor is a captureless lambda, so the name and the result travel through the void
        // pointer as one pair. The result stays null when no cell name matches.
        std::pair<const char*, Feature*> want(name, nullptr);
        featureTable_modifyFeatureList(forest.head, [](Feature* node, void* data) {
            auto* w = static_cast<std::pair<const char*, Feature*>*>(data);
            // Once a match is held the test on second fails, so later nodes with the same cell
            // name don't replace the first one.
            if (!w->second && std::strcmp(node->dialog.required.cCellNameA, w->first) == 0)
                w->second = node;
            return 0;
        }, &want);
        return want.second;
    }
    bool previewOpen() const { return mdlDialog_find(FILECSV_DIALOGID_Preview, nullptr) != nullptr; }
    void SetUp() override
    {
        EditorImport::SetUp();
        // Some tests end with the preview or the options dialog still open, so both ids are listed
        // here after the base set-up has run.
        closeOnExit = {FILECSV_DIALOGID_Preview, FGDM_DIALOGID_Options};
    }
};

/* ---- GDM ---- */

TEST_F(ColumnImport, AGdmHeaderNamesColumnsByPrefixAndGivesTheSeparator)
{
    struct Case
    {
        const char*        label;
        std::string        text;
        int                columns;
        std::vector<Int32> types;
        const char*        separator;
    };
    std::string many;
    // 45 lines must stay above IMPORT_COLUMNS_MAX, or the last case no longer overfills the map.
    for (int i = 0; i < 45; ++i)
        many += "from_level\n";
    // In the first case description gives 2, from_level 4 and from_color 5, while the comment line
    // takes no column, so the count is 3. Blanks and tabs around a name don't matter, and the
    // third case drops the blank after the comma.
    const Case cases[] = {
        {"names, a line naming nothing and the separator",
         "separator=;\r\ndescription\r\n  from_level\t\r\ncomment\r\nfrom_color\r\n", 3, {2, 4, 5}, ";"},
        {"prefixes in any case", "SEPARATOR=|\nType_Code\nCASCADE_CODE\nfrom_cellname_x\ntext_just\n", 4,
         {18, 34, 15, 13}, "|"},
        {"the rest of the line is the separator", "separator=, \n\nfrom_textheight\nfrom_textwidth\n", 2, {11, 10},
         ","},
        {"no more columns than the map holds", many, IMPORT_COLUMNS_MAX, {4, 4}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const auto path = write("rules.hdr", c.text);
        // One element more than the map holds. It keeps the filler 99 unless the reader writes
        // past IMPORT_COLUMNS_MAX.
        Int32 types[IMPORT_COLUMNS_MAX + 1];
        std::fill(std::begin(types), std::end(types), 99);
        // The buffer starts as "x" so that the last case, which has no separator line, shows that
        // the reader empties it.
        char separator[256] = "x";
        EXPECT_EQ(c.columns, fGDMAscii_readHeaderFile(path.wstring().c_str(), types, separator));
        // Only as many entries as the case lists are compared, so the overfull case checks its
        // first two columns and leaves the rest to the count.
        EXPECT_EQ(c.types, std::vector<Int32>(types, types + c.types.size()));
        EXPECT_EQ(99, types[IMPORT_COLUMNS_MAX]);
        EXPECT_STREQ(c.separator, separator);
    }
    Int32 types[IMPORT_COLUMNS_MAX];
    char  separator[256];
    EXPECT_EQ(0, fGDMAscii_readHeaderFile((temp->path() / "none.hdr").wstring().c_str(), types, separator));
}

TEST_F(ColumnImport, GdmRulesReadThroughTheHeaderOrFallBackToThePreview)
{
    // Because comment takes no column, the third field is read as from_color: "Road;RD;3;STALE"
    // gives the name Road, level RD and colour 3, and STALE is left over.
    const auto header = write("rules.hdr", "separator=;\ndescription\nfrom_level\ncomment\nfrom_color\n");
    const auto rules = write("rules.txt", "Road;RD;3;STALE\nFence;FN;5;STALE\n");
    import().iHaveSisterFile = 1;
    std::strcpy(import().cSisterFileA, header.string().c_str());
    // whatever column count and types an earlier CSV import left, the header's columns are read
    const double counts[] = {1, 3.7, 6};
    for (double count : counts)
    {
        SCOPED_TRACE(count);
        // Removes what the previous round imported. The feature is looked up again after each
        // deletion, so no pointer to a deleted node is used, and a failed deletion leaves the test
        // instead of looping for ever.
        for (Feature* f; (f = find("Road")) != nullptr || (f = find("Fence")) != nullptr;)
            ASSERT_EQ(QX_SUCCESS, feature_deleteById(forest.head, f->iId));
        import().dNumColumns = count;
        import().iFieldTypesA[3] = FILECSV_FIELD_Level;
        // The step is queued before the read because the options dialog opens inside that call,
        // which doesn't return until the dialog is closed.
        hostTesting::pushModalStep(FGDM_DIALOGID_Options, [](MSDialog*) {
            ASSERT_TRUE(hostTesting::closeDialog(FGDM_DIALOGID_Options, ACTIONBUTTON_OK));
        });
        EXPECT_EQ(QX_SUCCESS, fGDMAscii_readGDMAsciiFile(&gSettings, rules.wstring().c_str()));
        EXPECT_EQ("ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Road,Fence),BUILDINGS(Door,Label)", shape());
        const Feature* road = find("Road");
        ASSERT_NE(nullptr, road);
        EXPECT_STREQ("RD", road->dialog.required.cLevelNameA);
        EXPECT_EQ(1, road->dialog.checks.iColour);
        EXPECT_EQ(3u, road->dialog.required.iColour);
        EXPECT_FALSE(previewOpen());
    }

    // Cancel in the options reads nothing
    hostTesting::pushModalStep(FGDM_DIALOGID_Options, [](MSDialog*) {
        ASSERT_TRUE(hostTesting::closeDialog(FGDM_DIALOGID_Options, ACTIONBUTTON_CANCEL));
    });
    EXPECT_EQ(QX_ERROR, fGDMAscii_readGDMAsciiFile(&gSettings, rules.wstring().c_str()));
    // Fence is still there from the last round and still ends its list. A second reading would
    // have put another Road behind it.
    EXPECT_EQ(nullptr, find("Fence")->pNext);

    // no header: the preview opens on the file and the command marks nothing
    import().iHaveSisterFile = 0;
    hostTesting::pushModalStep(FGDM_DIALOGID_Options,
                               [](MSDialog*) { ASSERT_TRUE(hostTesting::closeDialog(FGDM_DIALOGID_Options, ACTIONBUTTON_OK)); });
    hostTesting::pushFileAnswer(rules.wstring());
    // The command reports QX_ERROR although the preview opens, since no feature has been imported
    // at that point.
    EXPECT_EQ(QX_ERROR, fGDMAscii_importGDMAsciiFile(nullptr));
    EXPECT_TRUE(previewOpen());
    // The direct reads above added features to ROADS without marking it, so this also shows that
    // reading alone doesn't mark a table.
    EXPECT_FALSE(modified("ROADS"));
    EXPECT_EQ(QX_ERROR, fGDMAscii_readGDMAsciiFile(nullptr, rules.wstring().c_str()));
}

TEST_F(ColumnImport, TheHeaderChooserFillsTheSettingOnlyWhileTheOptionsAreOpen)
{
    const auto header = write("chosen.hdr", "description\n");
    // This answer isn't used by the first call, which opens no chooser while the options are
    // closed. It is still waiting when the second call asks for a file.
    hostTesting::pushFileAnswer(header.wstring());
    fGDM_browseHeaderFile();
    EXPECT_STREQ("", import().cSisterFileA);
    // Counts the chooser events recorded so far, so the same lambda shows 0 before the dialog is
    // open and 1 after.
    auto choosers = [] {
        return std::count_if(hostTesting::events().begin(), hostTesting::events().end(),
                             [](const hostTesting::HostEvent& e) { return e.kind == hostTesting::HostEvent::FileChooser; });
    };
    EXPECT_EQ(0, choosers());

    ASSERT_NE(nullptr, mdlDialog_open(0, FGDM_DIALOGID_Options));
    fGDM_browseHeaderFile();
    EXPECT_STREQ(header.string().c_str(), import().cSisterFileA);
    EXPECT_EQ(L"GDM External Format File", hostTesting::lastFileChooser().title);
    EXPECT_EQ(-28021, hostTesting::lastFileChooser().dialogId);
    EXPECT_EQ(1, choosers());
}

/* ---- J/Check ---- */

TEST_F(ColumnImport, JCheckRulesUseTheTwelveColumnMapAndLeaveIt)
{
    // Each rule has twelve fields, the last being the name. In the first rule RD is the level, 3
    // the colour and 2 the weight, the x falls on an ignored column, and *Road* loses its
    // asterisks. The two heading lines and the semicolon line give no feature.
    const auto path = write("rules.rgl",
                            "J/Check rules\nLevel,Type,Colour\n"
                            "RD,Linear,3,2,0,x,,,,,,*Road*\n"
                            "; a comment line\n"
                            "BD,Cell,1,0,0,,,DOOR,,,,Door Symbol\n");
    EXPECT_EQ(QX_SUCCESS, fileJCheck_readRGLFile(&gSettings, path.wstring().c_str()));
    EXPECT_EQ("ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Road,Door Symbol),BUILDINGS(Door,Label)", shape());
    const Feature* road = find("Road");
    ASSERT_NE(nullptr, road);
    EXPECT_STREQ("RD", road->dialog.required.cLevelNameA);
    EXPECT_EQ(3u, road->dialog.required.iColour);
    EXPECT_EQ(2u, road->dialog.required.iWeight);
    const Feature* door = find("Door Symbol");
    ASSERT_NE(nullptr, door);
    EXPECT_EQ(QXFEATURE_TYPE_Cell, door->dialog.iType);
    EXPECT_STREQ("DOOR", door->dialog.required.cCellNameA);

    // The map is still in the import settings after the read. Zero marks a column that is passed
    // over, such as the sixth; 15 in the eighth place is what makes DOOR the cell name.
    const std::vector<Int32> map = {4, 18, 5, 6, 7, 0, 13, 15, 12, 0, 0, 2};
    EXPECT_EQ(map, std::vector<Int32>(import().iFieldTypesA, import().iFieldTypesA + 12));
    EXPECT_STREQ("*", import().cSkipCharsA);
    EXPECT_EQ(QX_ERROR, fileJCheck_readRGLFile(&gSettings, nullptr));
}

/* ---- steel ---- */

TEST_F(ColumnImport, SteelLayoutsFollowTheExtension)
{
    struct Case
    {
        const MSWChar*     extension;
        const char*        comment;
        double             skipLines;
        std::vector<Int32> widths;   // the first seven
    };
    const Case cases[] = {
        {L"TBL", "{Semi-colon}", 0, {15, 3, 7, 6, 6, 7, 10}},
        {L"STF", "//", 1, {16, 10, 9, 10, 9, 9, 10}},
        {L"TXT", "#", 5, {16, 10, 10, 10, 10, 10, 10}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.extension)));
        // The comment symbol and the skip count are set afresh for each case. The TXT row expects
        // these same values back, while TBL and STF must replace them.
        std::strcpy(import().cCommentSymbolsA, "#");
        import().dSkipLines = 5;
        fSteel_setLayout(&import(), c.extension);
        EXPECT_STREQ("{Fixed Width}", import().cSeparatorA);
        EXPECT_STREQ("{none}", import().cTextQualifierA);
        EXPECT_STREQ("\t", import().cSkipCharsA);
        EXPECT_STREQ(c.comment, import().cCommentSymbolsA);
        EXPECT_EQ(c.skipLines, import().dSkipLines);
        EXPECT_EQ(c.widths, std::vector<Int32>(import().iColWidthsA, import().iColWidthsA + 7));
        EXPECT_EQ(15, import().iFieldTypesA[0]);
        // With a maximum of 0 over the remaining columns, the first column is the only one that
        // has a type, so a steel row supplies just its cell name.
        EXPECT_EQ(0, *std::max_element(import().iFieldTypesA + 1, import().iFieldTypesA + IMPORT_COLUMNS_MAX));
    }
}

TEST_F(ColumnImport, ASteelFileIsReadAsHiddenCellFeaturesUnlessPreviewed)
{
    // widths 16, 10, ...: the first 15 characters are the cell name
    const auto path = write("sections.stf",
                            "Name           Depth     Width\n"
                            "// a comment\n"
                            "W12X26         12.22     6.49\n"
                            "HP14X73        13.61     14.59\n");
    // The two answers are used in the order the command asks: first the file, then whether to
    // preview it.
    hostTesting::pushFileAnswer(path.wstring());
    hostTesting::pushAnswer(ACTIONBUTTON_NO);
    EXPECT_EQ(QX_SUCCESS, fSteel_importSteelFile(nullptr));
    for (const char* cell : {"W12X26", "HP14X73"})
    {
        SCOPED_TRACE(cell);
        // The match is exact, so finding W12X26 also shows that the blanks filling up the
        // fixed-width column were dropped.
        const Feature* f = findCell(cell);
        ASSERT_NE(nullptr, f);
        EXPECT_TRUE(featureFunc_checkFlag(f, QXFEATURE_FLAG_HiddenInDraftAndConform));
        EXPECT_FALSE(featureFunc_checkFlag(f, QXFEATURE_FLAG_Selected));
    }
    // The STF layout skips one line and takes // as its comment mark, so neither the heading row
    // nor the comment becomes a cell.
    EXPECT_EQ(nullptr, findCell("Name"));
    EXPECT_EQ(nullptr, findCell("// a comment"));
    EXPECT_TRUE(modified("ROADS"));
    EXPECT_EQ(path.wstring(), std::wstring(gSettings.lastImportFile));
    const auto texts = boxTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(L"Do you wish to preview the Steel Definitions file prior to importing?", texts.front());

    // Yes: the preview opens on the file, nothing is read and nothing marked
    TearDown();
    // Starting over by hand removes the imported cells, so the shape and the mark below show the
    // preview branch alone. Teardown comes before set-up, which keeps the pair balanced with the
    // calls the framework makes around the test.
    SetUp();
    hostTesting::pushFileAnswer(path.wstring());
    hostTesting::pushAnswer(ACTIONBUTTON_YES);
    EXPECT_EQ(QX_ERROR, fSteel_importSteelFile(nullptr));
    EXPECT_TRUE(previewOpen());
    EXPECT_EQ(kTables, shape());
    EXPECT_FALSE(modified("ROADS"));
}

} // namespace fgdmtest
