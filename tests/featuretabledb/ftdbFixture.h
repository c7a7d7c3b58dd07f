// Feature tables on every driver: names as the Manager builds them ("Table_" and a short
// name), unique to the process, quoted when dropped, since quoted names keep their case.
#pragma once
#include <string>
#include <vector>
#include "db/dbFixture.h"
#include "quillmarshLib.h"

namespace ftdbtest {

using namespace qmdb;

inline std::wstring sqlName(const std::wstring& name)
{
    std::wstring out = L"\"";
    for (wchar_t c : name)
        out += c == L'"' ? std::wstring(L"\"\"") : std::wstring(1, c);
    return out + L"\"";
}

class FeatureTableDbTest : public DbTest
{
protected:
    /* "Table_" and a unique short name; dropped after the test */
    std::wstring featureTable(const wchar_t* stem)
    {
        std::wstring name = L"Table_" + uniqueName(stem);
        tables.push_back(sqlName(name));
        return name;
    }

    /* the column names and sizes (precision) of a table */
    std::vector<std::pair<std::wstring, int>> columnsOf(const std::wstring& table)
    {
        std::vector<std::pair<std::wstring, int>> out;
        MS_sqldaW d{};
        int status = qxDBWin_describeTableW(&d, sqlName(table).c_str());
        EXPECT_EQ(0, status) << errorText(status);
        for (int i = 0; i < d.numColumns; ++i)
            out.emplace_back(d.name[i], d.precision[i]);
        qxDBWin_freeSQLDADescriptorW(&d);
        return out;
    }

    int insertId(const std::wstring& table, int id)
    {
        return qxDBWin_processSQLW((L"INSERT INTO " + sqlName(table) + L" (Feature, Id) VALUES ('f', " +
                                    std::to_wstring(id) + L");").c_str());
    }
};

} // namespace ftdbtest
