// Creating, renaming and branding tables of the native store, and synchronising
// databases that are not File DSNs.
#include "ftmOpsFixture.h"

namespace ftmopstest {

using FtmStoreOps = NativeStore;

TEST_F(FtmStoreOps, CreateWritesAnEmptyFormat4DictionaryWithTheDescriptionCutTo64)
{
    const std::string description(80, 'd');
    // The date and the user are passed separately and reach the header as one modified text, "date
    // by user.", which is compared below.
    ASSERT_EQ(0, ftm_createNewFeatureTable("RAIL", description.c_str(), "1.0", "Jo Bloggs", "Mon Jan  1 10:00:00 2024",
                                           0, "VORNEL=False"));
    char version[64] = "";
    // Starts at -1, so that the 0 expected below must have been read from the header.
    int count = -1;
    EXPECT_EQ(std::string(64, 'd') + "|Mon Jan  1 10:00:00 2024 by Jo Bloggs.|4",
              header(discipline / "RAIL.dict", version, &count));
    EXPECT_STREQ("1.0", version);
    EXPECT_EQ(0, count);
    // a name that would leave the discipline folder writes nothing
    EXPECT_EQ(QX_ERROR, ftm_createNewFeatureTable("../RAIL", "", "1.0", "Jo", "now", 0, "VORNEL=False"));
    // "../RAIL" would end up one level above the discipline folder, so that is where the check
    // looks for a stray file.
    EXPECT_FALSE(fs::exists(discipline.parent_path() / "RAIL.dict"));
}

TEST_F(FtmStoreOps, RenameMovesTheDictionaryOrReportsItMissing)
{
    EXPECT_EQ(0, ftm_renameFeatureTable("STREETS", "ROADS", "Streets"));
    EXPECT_TRUE(fs::exists(discipline / "STREETS.dict"));
    EXPECT_FALSE(fs::exists(discipline / "ROADS.dict"));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());

    // The first rename has already taken ROADS away, so the same source name now serves as the
    // missing file. The target must not come into being either.
    EXPECT_EQ(QX_ERROR, ftm_renameFeatureTable("LANES", "ROADS", "Lanes"));
    const std::wstring missing = L"ERROR: Couldn't find Dictionary File:\n '" + (dir / "Standards").wstring() +
                                 L"/Roads/ROADS.dict'";
    EXPECT_EQ(std::vector<std::wstring>{missing}, boxTexts(-119));
    EXPECT_FALSE(fs::exists(discipline / "LANES.dict"));

    // null names and the same name do nothing
    EXPECT_EQ(0, ftm_renameFeatureTable(nullptr, "STREETS", ""));
    EXPECT_EQ(0, ftm_renameFeatureTable("STREETS", "STREETS", ""));
    EXPECT_TRUE(fs::exists(discipline / "STREETS.dict"));
}

struct BrandCase
{
    const char* label;
    UInt32      rights;
    // Applies to ROADS. BUILDINGS is loaded beside it but stays unselected, so a brand naming both
    // tables would fail the test.
    bool        selected;
    int         status;
    const wchar_t* box;    /* the start of the one box shown, or null */
    bool        branded;
    // Defaults to false, so that just the row that needs it has to name it.
    bool        readOnly = false;   /* the design file refuses writes */
};

TEST_F(FtmStoreOps, BrandNeedsTheRightAndASelectedTable)
{
    const BrandCase cases[] = {
        {"selected", USERS_RIGHT_Brand, true, 0, nullptr, true},
        {"nothing selected", USERS_RIGHT_Brand, false, QX_ERROR, L"WARNING: No tables were selected for branding.",
         false},
        {"without the right", 0, true, QX_ERROR,
         L"WARNING: You do not currently have the required 'Brand New File' privilege.", false},
        {"a read-only design file", USERS_RIGHT_Brand, true, QX_ERROR,
         L"ERROR: The active design file could not be branded.", false, true},
    };
    for (const BrandCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(0, load("ROADS,BUILDINGS"));
        // Clears whatever selection loading has left, so that the flag set on ROADS below is the
        // only one that can count.
        for (int i = 1; i <= qxList_getSize(gSettings.tableList); ++i)
            static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(gSettings.tableList, i))->biSelected = false;
        record(L"ROADS")->biSelected = c.selected;
        gSettings.currentUser.iRights = c.rights;
        hostTesting::clearMessageBoxes();
        // Removes the brand written by the case before. Without this a refused case would still
        // read ROADS from the drawing and look branded.
        dgnData_deleteAllDisciplineDataInDGN();

        DgnFileP file = mdlModelRef_getDgnFile(mdlModelRef_getActive());
        // The file is locked only after the old brand has been deleted, and unlocked right after
        // the call, because the next case has to write to it again.
        hostTesting::setFileReadOnly(file, c.readOnly);
        EXPECT_EQ(c.status, ftm_brandSelected(gSettings.tableList, L"Civil", L"", L"Roads", true));
        hostTesting::setFileReadOnly(file, false);
        const auto& boxes = hostTesting::messageBoxes();
        if (c.box)
        {
            ASSERT_EQ(1u, boxes.size());
            EXPECT_EQ(0u, boxes[0].text.rfind(c.box, 0)) << hostTesting::toUtf8(boxes[0].text);
        }
        else
            EXPECT_TRUE(boxes.empty());
        WChar* names = nullptr;
        // A brand counts as present when the read succeeds and also yields names. The names
        // pointer starts as null, so a failed read cannot pass for a brand.
        EXPECT_EQ(c.branded, dgnData_readDisciplineFromDGN(nullptr, nullptr, nullptr, nullptr, &names, nullptr, nullptr,
                                                           nullptr, nullptr) == 0 && names);
        if (c.branded)
        {
            EXPECT_STREQ(L"ROADS", names);
        }
        // The reader hands over the names as memory that the caller has to release, in the refused
        // cases as well.
        dlmSystem_mdlFree(names);
    }
}

// The right to brand does not include the right to remove a brand. A read that returns 0 shows
// that the refused call left the brand in place; after the permitted call the same read must fail.
TEST_F(FtmStoreOps, UnbrandNeedsTheModifyRight)
{
    ASSERT_EQ(0, load("ROADS"));
    record(L"ROADS")->biSelected = true;
    ASSERT_EQ(0, ftm_brandSelected(gSettings.tableList, L"Civil", L"", L"Roads", false));

    gSettings.currentUser.iRights = USERS_RIGHT_Brand;
    EXPECT_EQ(QX_ERROR, ftm_unbrandAll());
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_NE(std::wstring::npos, hostTesting::messageBoxes()[0].text.find(L"'Modify Branding' privilege"));
    EXPECT_EQ(0, dgnData_readDisciplineFromDGN(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                               nullptr));

    gSettings.currentUser.iRights = USERS_RIGHT_ModifyBranding;
    EXPECT_EQ(0, ftm_unbrandAll());
    EXPECT_NE(0, dgnData_readDisciplineFromDGN(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                               nullptr));
}

TEST_F(FtmStoreOps, CreateFromADictionaryFileTakesItsHeaderAndTree)
{
    FEATURE_TABLE_INFO info{};
    // One queued answer serves one file prompt. The second call further down has none queued and
    // therefore counts as cancelled.
    hostTesting::pushFileAnswer((discipline / "ROADS.dict").wstring());
    ASSERT_EQ(0, ftm_createTableFromDict(&info, nullptr));
    EXPECT_STREQ("ROADS", info.cShortNameA);
    EXPECT_STREQ(tableloadtest::kModified, info.cModifiedA);
    EXPECT_STREQ("1.0", info.cVersionA);
    EXPECT_EQ(4, info.iNumFeatures);
    ASSERT_NE(nullptr, info.pRoot);
    EXPECT_EQ(4, featureTable_getListSize(info.pRoot));
    // The tree belongs to the caller and is released before info is used again. The null check
    // near the end then shows that neither failing call left a tree behind.
    featureTable_destroyList(&info.pRoot);

    // cancelled, then a file that is no dictionary
    EXPECT_EQ(QX_ERROR, ftm_createTableFromDict(&info, nullptr));
    spill(dir / "junk.dict", "not a dictionary\n");
    hostTesting::pushFileAnswer((dir / "junk.dict").wstring());
    EXPECT_NE(0, ftm_createTableFromDict(&info, nullptr));
    EXPECT_EQ(nullptr, info.pRoot);
    EXPECT_EQ(std::vector<std::wstring>{L"ERROR: Unable to load " + (dir / "junk.dict").wstring() +
                                        L".\n\nThe file is invalid."},
              boxTexts(-119));
}

TEST_F(FtmStoreOps, SynchronisingNamesThatAreNoFileDsnsDoesNothing)
{
    fs::create_directories(dir / "dsn");
    const std::wstring dsnDir = (dir / "dsn").wstring() + L"/";
    // Copied character by character, because TChar need not be the same type as wchar_t.
    std::basic_string<TChar> tDir(dsnDir.begin(), dsnDir.end());
    // The setting points into tDir and does not own the text, so tDir must outlive the calls
    // below. TearDown restores the former pointer with savedConfig.
    gSettings.config.cFileDsnDirP = tDir.data();
    // The folder was just created and is empty, so neither name has a File DSN there. That counts
    // as nothing to do, with 0 and no box, and so does a null name.
    EXPECT_EQ(0, ftm_synchroniseDatabases(L"Standards", L"Copy", L"ROADS"));
    EXPECT_EQ(0, ftm_synchroniseDatabases(nullptr, L"Copy", L"ROADS"));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

} // namespace ftmopstest
