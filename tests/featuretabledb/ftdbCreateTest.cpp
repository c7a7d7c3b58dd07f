// Creating feature tables: fifteen columns, a unique index on Id of each table's own, the
// driver's long-text rule, and names that go into the statements quoted; renaming them with
// their index.
#include <algorithm>
#include <cstring>
#include <cwctype>
#include "ftdbFixture.h"

using namespace ftdbtest;

namespace {

using CreateFeatureTable = FeatureTableDbTest;

TEST_P(CreateFeatureTable, TwoTablesInOneDatabaseEachGetFifteenColumnsAndTheirOwnIndex)
{
    const std::wstring first = featureTable(L"Roads"), second = featureTable(L"Rivers");
    for (const std::wstring& t : {first, second})
    {
        wchar_t error[512] = L"";
        ASSERT_EQ(0, featureTableDB_createFeatureTableW(t.c_str(), L"", error)) << hostTesting::toUtf8(error);
    }
    const wchar_t* expected[] = {L"Feature", L"Description", L"Flags", L"Type", L"Id", L"ParentId", L"Match_Types",
                                 L"Special_Flags", L"ElmType_Info", L"Extra_Info", L"UserKeyin1", L"UserKeyin2",
                                 L"UserKeyin3", L"UserKeyin4", L"Icon_Name"};
    for (const std::wstring& t : {first, second})
    {
        auto columns = columnsOf(t);
        ASSERT_EQ(15u, columns.size());
        for (size_t i = 0; i < columns.size(); ++i)
            EXPECT_EQ(0, wcscasecmp(expected[i], columns[i].first.c_str())) << hostTesting::toUtf8(columns[i].first);
        // the index is unique per table: an id may repeat across tables, not within one
        EXPECT_EQ(0, insertId(t, 7));
        EXPECT_NE(0, insertId(t, 7));
    }
}

// A renamed table keeps its rows and its unique index, whose name it takes along: a new
// table of the old name gets its own. A name already taken is refused, both tables as they
// were; a name that differs only in case is the same table's.
TEST_P(CreateFeatureTable, RenameKeepsRowsAndIndexAndRefusesATakenName)
{
    const std::wstring from = featureTable(L"From"), to = featureTable(L"To"), taken = featureTable(L"Taken");
    std::wstring upper = to;
    for (wchar_t& c : upper)
        c = wchar_t(std::towupper(wint_t(c)));
    tables.push_back(sqlName(upper));
    wchar_t error[512] = L"";
    for (const std::wstring& t : {from, taken})
        ASSERT_EQ(0, featureTableDB_createFeatureTableW(t.c_str(), nullptr, error)) << hostTesting::toUtf8(error);
    ASSERT_EQ(0, insertId(from, 5));

    ASSERT_EQ(0, featureTableDB_renameFeatureTableW(to.c_str(), from.c_str(), nullptr, error)) << hostTesting::toUtf8(error);
    EXPECT_FALSE(qxDBWin_findTableW(sqlName(from).c_str()));
    EXPECT_NE(0, insertId(to, 5));
    EXPECT_EQ(0, insertId(to, 6));
    ASSERT_EQ(0, featureTableDB_createFeatureTableW(from.c_str(), nullptr, error)) << hostTesting::toUtf8(error);
    EXPECT_EQ(0, insertId(from, 5));
    EXPECT_NE(0, insertId(from, 5));

    error[0] = 0;
    EXPECT_NE(0, featureTableDB_renameFeatureTableW(taken.c_str(), to.c_str(), nullptr, error));
    EXPECT_NE(0u, wcslen(error));
    EXPECT_EQ(2u, rows(L"SELECT Id FROM " + sqlName(to) + L";").size());
    EXPECT_TRUE(rows(L"SELECT Id FROM " + sqlName(taken) + L";").empty());

    // SQLite's names are one in any case: it refuses, and the table stays whole all the same
    EXPECT_EQ(isPg(), featureTableDB_renameFeatureTableW(upper.c_str(), to.c_str(), nullptr, error) == 0)
        << hostTesting::toUtf8(error);
    EXPECT_EQ(2u, rows(L"SELECT Id FROM " + sqlName(upper) + L";").size());
    EXPECT_NE(0, insertId(upper, 6));
}

TEST_P(CreateFeatureTable, ASecondCreationFailsAtCreateTableWithTheDriversText)
{
    const std::wstring t = featureTable(L"Again");
    wchar_t error[512] = L"";
    ASSERT_EQ(0, featureTableDB_createFeatureTableW(t.c_str(), nullptr, error));
    int status = featureTableDB_createFeatureTableW(t.c_str(), nullptr, error);
    EXPECT_NE(0, status);
    EXPECT_NE(0u, wcslen(error));
    EXPECT_EQ(errorText(status).substr(0, 511), hostTesting::toUtf8(error));
    // the first table and its index are untouched
    EXPECT_EQ(15u, columnsOf(t).size());
    EXPECT_EQ(0, insertId(t, 1));
    EXPECT_NE(0, insertId(t, 1));
}

TEST_P(CreateFeatureTable, LongColumnsTakeTheCallersTypeElseTheDriversRule)
{
    const wchar_t* longColumns[] = {L"ElmType_Info", L"Extra_Info", L"UserKeyin1", L"UserKeyin2", L"UserKeyin3",
                                    L"UserKeyin4"};
    // a long-text type is given without a size; the drivers' own rule here is VARCHAR(2000)
    const wchar_t* types[] = {L"TEXT", L"", nullptr};
    for (const wchar_t* longText : types)
    {
        const std::wstring t = featureTable(L"Long");
        wchar_t error[512] = L"";
        ASSERT_EQ(0, featureTableDB_createFeatureTableW(t.c_str(), longText, error)) << hostTesting::toUtf8(error);
        bool given = longText && *longText;
        for (const auto& [name, size] : columnsOf(t))
        {
            bool isLong = false;
            for (const wchar_t* l : longColumns)
                isLong = isLong || wcscasecmp(l, name.c_str()) == 0;
            if (isLong)
            {
                EXPECT_EQ(given, size != 2000) << hostTesting::toUtf8(name) << " sized " << size;
            }
        }
    }
}

// Names reach the statements quoted: they keep their case and cannot change the statement.
TEST_P(CreateFeatureTable, NamesAreSentQuotedAndKeepTheirCase)
{
    const std::wstring bystander = table(L"bystander", L"a INTEGER");
    const std::wstring hostile = featureTable(L"Odd\"; DROP TABLE ") + bystander + L"; --";
    const std::wstring mixed = featureTable(L"MiXed");
    // the longest short name the Manager accepts: 24 characters, 30 with the prefix
    std::wstring longest = L"Table_" + uniqueName(L"Long");
    longest.resize(30, L'x');
    tables.push_back(sqlName(longest));
    for (const std::wstring& t : {hostile, mixed, longest})
    {
        wchar_t error[512] = L"";
        ASSERT_EQ(0, featureTableDB_createFeatureTableW(t.c_str(), nullptr, error)) << hostTesting::toUtf8(error);
    }
    wchar_t** names = nullptr;
    int count = 0;
    ASSERT_EQ(1, qxDBWin_describeDatabaseW(&names, &count));
    std::vector<std::wstring> listed(names, names + count);
    qxDBWin_freeStringsArrayW(names, count);
    for (const std::wstring& t : {hostile, mixed, longest})
        EXPECT_NE(listed.end(), std::find(listed.begin(), listed.end(), t)) << hostTesting::toUtf8(t);
    EXPECT_EQ(1, qxDBWin_findTableW(bystander.c_str()));

    // a control character is refused before any statement
    const std::wstring tab = featureTable(L"tab\tname");
    wchar_t error[512] = L"";
    EXPECT_NE(0, featureTableDB_createFeatureTableW(tab.c_str(), nullptr, error));
    EXPECT_NE(0u, wcslen(error));
    EXPECT_EQ(0, qxDBWin_findTableW(tab.c_str()));
}

TEST_P(CreateFeatureTable, TheEightBitFormConvertsTheNameAndTheErrorText)
{
    const std::wstring t = featureTable(L"Straße");
    const std::string name = hostTesting::toUtf8(t);   // the host's code page
    char error[512];
    std::memset(error, 'x', sizeof error);
    ASSERT_EQ(0, featureTableDB_createFeatureTableA(name.c_str(), "", error));
    EXPECT_EQ(15u, columnsOf(t).size());
    int status = featureTableDB_createFeatureTableA(name.c_str(), "", error);
    EXPECT_NE(0, status);
    EXPECT_EQ(errorText(status).substr(0, 511), std::string(error));
}

INSTANTIATE_TEST_SUITE_P(Drivers, CreateFeatureTable, QM_DB_DRIVERS, driverLabel);

} // namespace
