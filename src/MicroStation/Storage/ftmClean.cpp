/*
 * Narrows the Match_Types lists of a feature table to the entries that suit one element type,
 * driven by constant rules rather than code per type. The five entry points at the end each hand
 * their rule to clean, which selects the lists matched by the rule's condition, rebuilds each one
 * through cleanedList and hasEntry, and updates the rows that still hold the old text. The cursor
 * is read to its end and closed before the first update. A database connection must be current,
 * since the table name is quoted and the SQL is run through it.
 */
#include <cwchar>
#include <string>
#include <vector>
#include "errorMsg.h"
#include "ftmClean.h"
#include "qxData.h"
#include "qxDB.h"
#include "qxDBTable.h"
#include "qxDBUtils.h"
#include "winCrt.h"

namespace {

/* An entry test: when a piece of the old list (split at the separators) equals one of
   the entries in any case, the text is appended to the new list. */
struct CleanTest
{
    // Up to three alternatives; places left unused are null, and hasEntry skips them.
    const wchar_t* entries[3];
    // With ",-" a range such as 34-35 falls apart into 34 and 35. With "," alone it stays one
    // piece and must be named whole as an entry.
    const wchar_t* separators;
    const wchar_t* append;
};

struct CleanRule
{
    int                 type;       /* the Type column: host element type */
    const wchar_t*      condition;  /* the selection's condition on Match_Types, %s its name */
    // The order of the tests is the order of the entries in the new list.
    std::vector<CleanTest> tests;
};

// The doubled percent signs are for condition(), which turns this into Match_Types LIKE
// '%,11-12,%'.
const wchar_t kRangeCondition[] = L"%s LIKE '%%,11-12,%%'";

const CleanRule kCells{2, kRangeCondition, {{{L"2"}, L",-", L"2,"}, {{L"34", L"35"}, L",-", L"34-35"}}};
const CleanRule kDimensions{33, kRangeCondition, {{{L"33"}, L",-", L"33,"}}};
// Example: the list "2-4,11-12,17" is selected because it contains 17. The piece 2-4 gives "3-4,"
// and the piece 11-12 gives "11-12,", while 17 has no test and is dropped, so the new list is
// "3-4,11-12,".
const CleanRule kLines{3,
                       L"(%s LIKE '2%%-35%%' OR %s LIKE '%%33%%' OR %s LIKE '%%17%%')",
                       {{{L"3", L"2-3"}, L",", L"3,"},
                        {{L"4"}, L",", L"4,"},
                        {{L"2-4", L"3-4"}, L",", L"3-4,"},
                        {{L"6"}, L",-", L"6,"},
                        {{L"11"}, L",", L"11,"},
                        {{L"12"}, L",", L"12,"},
                        {{L"11-12"}, L",", L"11-12,"},
                        {{L"14"}, L",", L"14,"},
                        {{L"15"}, L",", L"15,"},
                        {{L"16", L"16-17"}, L",", L"16,"},
                        {{L"14-16", L"14-17"}, L",", L"14-16,"},
                        {{L"14-15"}, L",", L"14-15,"},
                        {{L"15-16", L"15-17"}, L",", L"15-16,"},
                        {{L"27"}, L",-", L"27,"}}};
const CleanRule kShapes{6,
                        kRangeCondition,
                        {{{L"6"}, L",-", L"6,"},
                         {{L"14"}, L",", L"14,"},
                         {{L"15", L"15-16"}, L",", L"15,"},
                         {{L"14-15", L"14-16"}, L",", L"14-15,"},
                         {{L"27"}, L",-", L"27,"}}};
const CleanRule kTexts{17, kRangeCondition, {{{L"7"}, L",-", L"7,"}, {{L"17"}, L",-", L"17,"}, {{L"37"}, L",-", L"37,"}}};

const wchar_t kMatchTypes[] = L"Match_Types";
const wchar_t kType[] = L"Type";

bool hasEntry(const std::wstring& list, const CleanTest& test)
{
    size_t start = 0;
    // The <= lets the empty piece of an empty list, or the one after a trailing separator, be
    // looked at once; start then becomes size + 1 and the loop ends.
    while (start <= list.size())
    {
        size_t end = list.find_first_of(test.separators, start);
        if (end == std::wstring::npos)
            end = list.size();
        std::wstring piece = list.substr(start, end - start);
        for (const wchar_t* entry : test.entries)
            if (entry && _wcsicmp(piece.c_str(), entry) == 0)
                return true;
        start = end + 1;
    }
    return false;
}

// The result is built from the rule's own texts, so whatever no test names disappears, and each
// test adds its text at most once however many pieces match it.
std::wstring cleanedList(const std::wstring& old, const CleanRule& rule)
{
    std::wstring out;
    for (const CleanTest& test : rule.tests)
        if (hasEntry(old, test))
            out += test.append;
    return out;
}

/* The condition with every %s the column name, %% one %. */
std::wstring condition(const wchar_t* pattern)
{
    std::wstring out;
    for (const wchar_t* p = pattern; *p; ++p)
    {
        if (p[0] == L'%' && p[1] == L's')
            out += kMatchTypes, ++p;
        else if (p[0] == L'%' && p[1] == L'%')
            out += L'%', ++p;
        else
            out += *p;
    }
    return out;
}

std::wstring quoteDoubled(const std::wstring& text)
{
    // Sized for the worst case, a text made only of quotes that all double, plus the terminator.
    std::vector<WChar> out(2 * text.size() + 1);
    qxDBUtils_convertString(out.data(), text.c_str());
    return out.data();
}

int clean(const FEATURE_TABLE_INFO* info, const CleanRule& rule)
{
    if (!info)
        return QX_ERROR;
    WChar shortName[sizeof info->cShortNameA + 1];
    qxData_wideFromCp1252Field(shortName, sizeof shortName / sizeof *shortName, info->cShortNameA,
                               sizeof info->cShortNameA);
    std::wstring table = L"Table_" + std::wstring(shortName);
    std::vector<WChar> quoted(2 * table.size() + 3);
    /* no connection (a discipline login) fails here as the query would */
    if (qxDB_quoteIdentifier(quoted.data(), table.c_str()) != QX_SUCCESS)
        return QX_ERROR;
    const std::wstring type = std::to_wstring(rule.type);
    const std::wstring select = L"SELECT " + std::wstring(kMatchTypes) + L" FROM " + quoted.data() + L" WHERE " +
                                condition(rule.condition) + L" AND " + kType + L" = " + type + L";";
    UInt16 id = 0;
    int status = qxDB_openCursorWithID(&id, select.c_str());
    if (status != QX_SUCCESS)
        return status;
    /* read whole before any update, which the open cursor could otherwise see */
    std::vector<std::wstring> lists;
    MS_sqldaW row{};
    // A null column is kept as an empty list, for which no test matches, so the loop below leaves
    // it alone.
    while (qxDB_fetchRowByID(&row, id) == 0)
        lists.push_back(row.numColumns > 0 && row.value[0] ? row.value[0] : L"");
    qxDB_freeSQLDADescriptor(&row);
    status = qxDB_closeCursorByID(id);

    for (const std::wstring& old : lists)
    {
        std::wstring fresh = cleanedList(old, rule);
        /* an empty list would match nothing at all */
        if (fresh.empty())
            continue;
        // Rows are found by their old list and Type, not by a key. When two rows hold the same
        // list, the first statement rewrites both and the second finds nothing left to change.
        const std::wstring sql = L"UPDATE " + std::wstring(quoted.data()) + L" SET " + kMatchTypes + L" = '" +
                                 quoteDoubled(fresh) + L"' WHERE " + kMatchTypes + L" = '" + quoteDoubled(old) +
                                 L"' AND " + kType + L" = " + type + L";";
        int updated = qxDB_processSQL(sql.c_str());
        if (updated != QX_SUCCESS)
            errorMsg_logDBError(sql.c_str(), updated);
    }
    return status;
}

} // namespace

int ftm_CleanType_Cells(const FEATURE_TABLE_INFO* tableInfo) { return clean(tableInfo, kCells); }
int ftm_CleanType_Dimensions(const FEATURE_TABLE_INFO* tableInfo) { return clean(tableInfo, kDimensions); }
int ftm_CleanType_Lines(const FEATURE_TABLE_INFO* tableInfo) { return clean(tableInfo, kLines); }
int ftm_CleanType_Shapes(const FEATURE_TABLE_INFO* tableInfo) { return clean(tableInfo, kShapes); }
int ftm_CleanType_Texts(const FEATURE_TABLE_INFO* tableInfo) { return clean(tableInfo, kTexts); }
