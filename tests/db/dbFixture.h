// Database test fixture: one parameter per ODBC driver. SQLite runs always (a file in the
// test's own folder); PostgreSQL ANSI and Unicode run against the server the test command
// started, are skipped without it, and fail when the command required it.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "host/testingWin.h"
#include "qxDBWin.h"
#include "common/tempFolder.h"
#include "common/serverTableLock.h"

namespace qmdb {

namespace fs = std::filesystem;

enum class Driver { SQLite, PgAnsi, PgUnicode };

inline std::string driverLabel(const ::testing::TestParamInfo<Driver>& info)
{
    switch (info.param)
    {
    case Driver::SQLite: return "SQLite";
    case Driver::PgAnsi: return "PostgreSQLAnsi";
    default: return "PostgreSQLUnicode";
    }
}

inline const char* env(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

inline std::wstring wide(const std::string& s) { return hostTesting::fromUtf8(s); }

inline std::wstring sqliteConnect(const fs::path& file)
{
    return L"DRIVER=SQLite3;Database=" + wide(file.string()) + L";";
}

/* The PostgreSQL connect string, or empty when no server was started. */
inline std::wstring pgConnect(Driver d)
{
    if (!env("QM_PG_HOST"))
        return std::wstring();
    std::string s = std::string("DRIVER={") + (d == Driver::PgAnsi ? "PostgreSQL ANSI" : "PostgreSQL Unicode") +
                    "};SERVER=" + env("QM_PG_HOST") + ";PORT=" + (env("QM_PG_PORT") ? env("QM_PG_PORT") : "5432") +
                    ";DATABASE=" + (env("QM_PG_DATABASE") ? env("QM_PG_DATABASE") : "") +
                    ";UID=" + (env("QM_PG_USER") ? env("QM_PG_USER") : "") +
                    ";PWD=" + (env("QM_PG_PASSWORD") ? env("QM_PG_PASSWORD") : "") + ";";
    return wide(s);
}

/* The text of a File DSN for the driver: SQLite on the given file, PostgreSQL on the server. */
inline std::string fileDsnText(Driver d, const fs::path& sqliteFile)
{
    if (d == Driver::SQLite)
        return "[ODBC]\nDRIVER=SQLite3\nDatabase=" + sqliteFile.string() + "\n";
    auto get = [](const char* name) { return std::string(env(name) ? env(name) : ""); };
    return std::string("[ODBC]\nDRIVER=") + (d == Driver::PgAnsi ? "PostgreSQL ANSI" : "PostgreSQL Unicode") +
           "\nSERVER=" + get("QM_PG_HOST") + "\nPORT=" + get("QM_PG_PORT") + "\nDATABASE=" + get("QM_PG_DATABASE") +
           "\nUID=" + get("QM_PG_USER") + "\nPWD=" + get("QM_PG_PASSWORD") + "\n";
}

/* Table names unique to this process and test. */
inline std::wstring uniqueName(const wchar_t* stem)
{
    static int counter = 0;
    return std::wstring(L"qm") + std::to_wstring(getpid()) + L"_" + std::to_wstring(++counter) + L"_" + stem;
}

/* Drops the table t names and, for a quoted plain name, the table a plain statement makes
   of it (folded to lower case on PostgreSQL); one that is gone already is refused, harmless. */
inline void dropEitherSpelling(const std::wstring& t)
{
    qxDBWin_processSQLW((L"DROP TABLE " + t + L";").c_str());
    if (t.size() > 2 && t.front() == L'"' && t.back() == L'"' &&
        t.find_first_of(L" \"", 1) == t.size() - 1)
        qxDBWin_processSQLW((L"DROP TABLE " + t.substr(1, t.size() - 2) + L";").c_str());
}

/* True once any test of this process has opened a cursor: ids are handed out for the
   life of the library. */
inline bool& cursorsUsedBefore()
{
    static bool used = false;
    return used;
}

class DbTest : public ::testing::TestWithParam<Driver>
{
protected:
    qmtest::TempFolder temp;
    fs::path folder = temp.path();
    std::wstring connect;
    std::vector<std::wstring> tables;   // dropped afterwards

    void SetUp() override
    {
        if (GetParam() == Driver::SQLite)
            connect = sqliteConnect(folder / "test.db");
        else
        {
            connect = pgConnect(GetParam());
            if (connect.empty())
            {
                if (env("QM_PG_REQUIRED") && std::string(env("QM_PG_REQUIRED")) == "1")
                    FAIL() << "QM_PG_REQUIRED=1 but QM_PG_HOST is not set";
                GTEST_SKIP() << "no PostgreSQL server (QM_PG_HOST unset)";
            }
        }
        int status = qxDBWin_attachDatabaseW(connect.c_str());
        wchar_t text[4096] = L"";
        qxDBWin_getErrorTextW(text, status);
        ASSERT_EQ(0, status) << "cannot connect: " << hostTesting::toUtf8(text);
    }

    void TearDown() override
    {
        if (!connect.empty())
        {
            if (qxDBWin_attachDatabaseW(connect.c_str()) == 0)
                for (const std::wstring& t : tables)
                    dropEitherSpelling(t);
            qxDBWin_disconnectDatabase();
        }
    }

    /* A new table with a unique name, dropped after the test. */
    std::wstring table(const wchar_t* stem, const std::wstring& columns)
    {
        std::wstring name = uniqueName(stem);
        tables.push_back(name);
        int status = qxDBWin_processSQLW((L"CREATE TABLE " + name + L" (" + columns + L");").c_str());
        EXPECT_EQ(0, status) << errorText(status);
        return name;
    }

    void exec(const std::wstring& sql)
    {
        int status = qxDBWin_processSQLW(sql.c_str());
        EXPECT_EQ(0, status) << hostTesting::toUtf8(sql) << ": " << errorText(status);
    }

    static std::string errorText(int status)
    {
        static wchar_t text[65536];
        text[0] = 0;
        qxDBWin_getErrorTextW(text, status);
        return hostTesting::toUtf8(text);
    }

    /* Every row of a query as texts; a null value as "<null>". */
    std::vector<std::vector<std::wstring>> rows(const std::wstring& select)
    {
        std::vector<std::vector<std::wstring>> out;
        UInt16 id = 0;
        int status = qxDBWin_openCursorWithIDW(&id, select.c_str());
        EXPECT_EQ(0, status) << errorText(status);
        if (status != 0)
            return out;
        cursorsUsedBefore() = true;
        MS_sqldaW row{};
        while (qxDBWin_fetchRowByIDW(&row, id))
        {
            std::vector<std::wstring> r;
            for (int i = 0; i < row.numColumns; ++i)
                r.push_back(row.value[i] ? row.value[i] : L"<null>");
            out.push_back(r);
        }
        qxDBWin_freeSQLDADescriptorW(&row);
        qxDBWin_closeCursorWithID(id);
        return out;
    }

    bool isPg() const { return GetParam() != Driver::SQLite; }
};

#define QM_DB_DRIVERS ::testing::Values(qmdb::Driver::SQLite, qmdb::Driver::PgAnsi, qmdb::Driver::PgUnicode)

} // namespace qmdb
