// Match-type cleaning on every driver: one table holds a row of each case, the five
// functions run over it, and each row's list is read back by Id.
#include <cstring>
#include "db/dbFixture.h"
#include "ftmClean.h"
#include "mainSettings.h"

using namespace qmdb;

namespace {

class MatchTypeCleaning : public DbTest
{
protected:
    FEATURE_TABLE_INFO info{};
    std::wstring table;   // quoted

    // failures are shown in boxes, which the host records
    void SetUp() override
    {
        DbTest::SetUp();
        gSettings.graphicsMode = true;
        hostTesting::clearMessageBoxes();
    }

    void TearDown() override
    {
        gSettings.graphicsMode = false;
        DbTest::TearDown();
    }

    /* "Table_" + a unique short name, with the Match_Types column given */
    void makeTable(const std::wstring& matchTypesColumn = L"Match_Types VARCHAR(255)")
    {
        std::wstring shortName = uniqueName(L"Clean");
        std::strncpy(info.cShortNameA, hostTesting::toUtf8(shortName).c_str(), sizeof info.cShortNameA - 1);
        table = L"\"Table_" + shortName + L"\"";
        tables.push_back(table);
        exec(L"CREATE TABLE " + table + L" (Id INTEGER, Type INTEGER, " + matchTypesColumn + L");");
    }

    void insert(int id, int type, const std::wstring& list)
    {
        std::wstring doubled;
        for (wchar_t c : list)
            doubled += c == L'\'' ? std::wstring(L"''") : std::wstring(1, c);
        exec(L"INSERT INTO " + table + L" VALUES (" + std::to_wstring(id) + L", " + std::to_wstring(type) + L", '" +
             doubled + L"');");
    }

    std::wstring listOf(int id)
    {
        auto r = rows(L"SELECT Match_Types FROM " + table + L" WHERE Id = " + std::to_wstring(id) + L";");
        return r.size() == 1 ? r[0][0] : L"<missing>";
    }

    static int cleanAll(const FEATURE_TABLE_INFO* info)
    {
        int (*const all[])(const FEATURE_TABLE_INFO*) = {ftm_CleanType_Cells, ftm_CleanType_Dimensions,
                                                         ftm_CleanType_Lines, ftm_CleanType_Shapes, ftm_CleanType_Texts};
        int status = 0;
        for (auto clean : all)
            status |= clean(info);
        return status;
    }
};

TEST_P(MatchTypeCleaning, EachRowGetsTheTypesOfItsKind)
{
    struct Case
    {
        int type;
        const wchar_t* before;
        const wchar_t* after;
    } cases[] = {
        {2, L",2,11-12,34,", L"2,34-35"},            // no comma after the cell range
        {2, L",2,11-12,34,", L"2,34-35"},            // the same list and type: rewritten too
        {17, L",2,11-12,34,", L",2,11-12,34,"},      // a cell's list on a text row: not a cell row
        {17, L",7,11-12,17,", L"7,17,"},
        {17, L",7,17,", L",7,17,"},                  // without ",11-12,": not selected
        {17, L",7,11-12,it's,", L"7,"},              // the old list is matched quote-doubled
        {33, L",11-12,33,", L"33,"},
        {6, L",6,11-12,15-16,27,", L"6,15,27,"},
        {3, L",3,11-12,16-17,", L"3,11-12,16,"},
        {3, L"2-35", L"2-35"},                       // would be empty: kept
    };
    makeTable();
    int id = 0;
    for (const Case& c : cases)
        insert(++id, c.type, c.before);

    EXPECT_EQ(0, cleanAll(&info));
    id = 0;
    for (const Case& c : cases)
        EXPECT_EQ(c.after, listOf(++id)) << "type " << c.type << ", " << hostTesting::toUtf8(c.before);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_P(MatchTypeCleaning, AFailedUpdateIsLoggedAndTheWalkGoesOn)
{
    // the new lists do not begin with a comma: the check refuses them
    makeTable(L"Match_Types VARCHAR(255) CHECK (Match_Types LIKE ',%')");
    insert(1, 2, L",2,11-12,");
    insert(2, 2, L",2,11-12,34,");

    EXPECT_EQ(0, ftm_CleanType_Cells(&info));
    EXPECT_EQ(L",2,11-12,", listOf(1));
    ASSERT_EQ(2u, hostTesting::messageBoxes().size());
    for (const auto& box : hostTesting::messageBoxes())
    {
        EXPECT_EQ(-120, box.id);
        EXPECT_NE(std::wstring::npos, box.text.find(L"UPDATE ")) << hostTesting::toUtf8(box.text);
    }
}

TEST_P(MatchTypeCleaning, ATableThatCannotBeQueriedFailsAtOnce)
{
    std::strcpy(info.cShortNameA, "NoSuchTable");
    EXPECT_NE(0, ftm_CleanType_Texts(&info));
    qxDBWin_disconnectDatabase();   // as in a discipline login
    EXPECT_NE(0, ftm_CleanType_Texts(&info));
}

INSTANTIATE_TEST_SUITE_P(Drivers, MatchTypeCleaning, QM_DB_DRIVERS, driverLabel);

} // namespace
