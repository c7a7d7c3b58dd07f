// Loading tables by key-in: by name, or through the gate, whose failure keeps the names
// loaded before.
#include <fstream>
#include "ftmKeyinsFixture.h"

namespace ftmkeyinstest {

class Load : public Keyins
{
protected:
    void SetUp() override
    {
        Keyins::SetUp();
        writeTable("ROADS", 2);
        writeTable("BUILDINGS", 1);
    }
    void spoil(const char* table)
    {
        std::ofstream(disciplines / "Roads" / (std::string(table) + ".dict"), std::ios::binary | std::ios::trunc)
            << "not a dictionary";
    }
};

TEST_F(Load, NamedTablesAreLoadedAndBecomeTheLoadedNames)
{
    std::strcpy(gSettings.dialog.feature.cLastShortNameListA, "OLD");
    cmd_quillmarsh_ftm_load(L"ROADS,BUILDINGS");
    EXPECT_EQ("ROADS,BUILDINGS", loaded());
    EXPECT_STREQ("ROADS,BUILDINGS", gSettings.dialog.feature.cLastShortNameListA);

    // a name the store does not hold fails the load: the names stay
    cmd_quillmarsh_ftm_load(L"NOSUCH");
    EXPECT_STREQ("ROADS,BUILDINGS", gSettings.dialog.feature.cLastShortNameListA);
}

TEST_F(Load, WithoutNamesTheManagerAsksEvenForOneTable)
{
    fs::remove(disciplines / "Roads" / "BUILDINGS.dict");
    bool shown = false;
    hostTesting::pushModalStep(FTMDIALOG_ID, [&](MSDialog*) {
        shown = true;
        std::string error;
        EXPECT_TRUE(hostTesting::selectRow(FTMDIALOG_ID, RTYPE_ListBox, FTMDIALOG_ITEM_TableList, 0, false, &error))
            << error;
        EXPECT_TRUE(hostTesting::closeDialog(FTMDIALOG_ID, ACTIONBUTTON_OK, &error)) << error;
    });
    cmd_quillmarsh_ftm_load(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_EQ("ROADS", loaded());
    EXPECT_STREQ("ROADS", gSettings.dialog.feature.cLastShortNameListA);
}

// cancelled: the gate leaves the names alone; a failed import empties them: both end with
// the names loaded before, once
TEST_F(Load, AFailedChoicePutsTheLoadedNamesBack)
{
    for (const bool cancel : {true, false})
    {
        SCOPED_TRACE(cancel ? "cancelled" : "import failed");
        cmd_quillmarsh_ftm_load(L"ROADS");
        ASSERT_STREQ("ROADS", gSettings.dialog.feature.cLastShortNameListA);
        // BUILDINGS is listed, then its file goes bad before it is read
        hostTesting::pushModalStep(FTMDIALOG_ID, [&](MSDialog*) {
            if (!cancel)
            {
                spoil("BUILDINGS");
                hostTesting::selectRow(FTMDIALOG_ID, RTYPE_ListBox, FTMDIALOG_ITEM_TableList, 0);
            }
            hostTesting::closeDialog(FTMDIALOG_ID, cancel ? ACTIONBUTTON_CANCEL : ACTIONBUTTON_OK);
        });
        cmd_quillmarsh_ftm_load(L"");
        EXPECT_STREQ("ROADS", gSettings.dialog.feature.cLastShortNameListA);
    }
}

} // namespace ftmkeyinstest
