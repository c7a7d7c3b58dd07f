// Display names, name and model lists, progress and the scan-period window: no design file needed.
#include <cmath>
#include <cwchar>
#include <string>
#include <gtest/gtest.h>
#include <limits>
#include "qxDgnFile.h"
#include "common/hazardTexts.h"
#include "qxStringMatchWildcards.h"

TEST(DisplayNames, BuildFromParts)
{
    struct Case { const wchar_t* model; const wchar_t* prefix; const wchar_t* sep; bool full; const wchar_t* want; } cases[] = {
        {L"Design", L"Ref1", nullptr, false, L"Ref1, site.dgn, Design"},
        {L"Design", nullptr, nullptr, false, L"site.dgn, Design"},
        {nullptr, L"Ref1", nullptr, false, L"site.dgn"},          // a prefix alone is dropped
        {L"", nullptr, nullptr, false, L"site.dgn"},
        {nullptr, nullptr, nullptr, true, L"C:\\data\\site.dgn"},
        {L"Design", nullptr, L" | ", false, L"site.dgn | Design"},
        {L"Design", nullptr, L"1234567890", false, L"site.dgn1234567Design"},
        // a part the readers would split or trim goes in quotes, inner quotes doubled
        {L"Sheet, 1", L"Ref,1", nullptr, false, L"\"Ref,1\", site.dgn, \"Sheet, 1\""},
        {L"6\" pipe", nullptr, nullptr, false, L"site.dgn, \"6\"\" pipe\""},
        {L" Plan ", nullptr, nullptr, false, L"site.dgn, \" Plan \""},
        {L"a|b", nullptr, L" | ", false, L"site.dgn | \"a|b\""},
        {L"a b;#\u00c5'", nullptr, nullptr, false, L"site.dgn, a b;#\u00c5'"},
    };
    for (const Case& c : cases)
    {
        wchar_t out[QXDGNFILE_DISPLAYNAME_SIZE] = L"old";
        EXPECT_EQ(0, qxDgnFile_buildDisplayName(out, L"C:\\data\\site.dgn", c.model, c.prefix, c.sep, c.full));
        EXPECT_STREQ(c.want, out) << (c.model ? c.model : L"-") << " " << (c.sep ? c.sep : L"-");
    }
    wchar_t out[16] = L"old";
    EXPECT_EQ(0, qxDgnFile_buildDisplayName(out, nullptr, L"Design", nullptr, nullptr, false));
    EXPECT_STREQ(L"old", out);
}

// A name longer than a display name holds is refused, never cut: a cut one names another
// file or model. The quotes a part needs count too.
TEST(DisplayNames, ANameThatDoesNotFitIsRefusedWhole)
{
    const size_t most = QXDGNFILE_DISPLAYNAME_SIZE - 1;
    const std::wstring file = L"/d/site.dgn";   // 11 characters, with ", " 13 before the model
    struct Case { const char* what; std::wstring model; int status; } cases[] = {
        {"fits exactly", std::wstring(most - 13, L'm'), 0},
        {"one over", std::wstring(most - 12, L'm'), QX_ERROR},
        {"quoted, fits exactly", L"a," + std::wstring(most - 13 - 4, L'm'), 0},
        {"quoted, one over", L"a," + std::wstring(most - 13 - 3, L'm'), QX_ERROR},
    };
    for (const Case& c : cases)
    {
        wchar_t out[QXDGNFILE_DISPLAYNAME_SIZE + 1] = L"old";
        EXPECT_EQ(c.status, qxDgnFile_buildDisplayName(out, file.c_str(), c.model.c_str(), nullptr, nullptr, true))
            << c.what;
        if (c.status == 0)
            EXPECT_EQ(most, std::wcslen(out)) << c.what;
        else
            EXPECT_STREQ(L"", out) << c.what;
    }
    // a full path longer than any path is refused, not cut to the paths' length
    const std::wstring longPath = L"/d/" + std::wstring(MAXFILELENGTH + 10, L'p') + L".dgn";
    wchar_t out[QXDGNFILE_DISPLAYNAME_SIZE + 1] = L"old";
    EXPECT_EQ(QX_ERROR, qxDgnFile_buildDisplayName(out, longPath.c_str(), nullptr, nullptr, nullptr, true));
    EXPECT_STREQ(L"", out);
}

TEST(DisplayNames, ParseGivesThePartsBack)
{
    struct Case { const wchar_t* text; const wchar_t* logical; const wchar_t* file; const wchar_t* model; } cases[] = {
        {L"Ref1, site.dgn, Design", L"Ref1", L"site.dgn", L"Design"},
        {L"site.dgn, Design", L"", L"site.dgn", L"Design"},
        {L"site.dgn", L"", L"site.dgn", L""},
        {L" \tsite.dgn\t ,  Design ", L"", L"site.dgn", L"Design"},
    };
    for (const Case& c : cases)
    {
        wchar_t logical[QXDGNFILE_LOGICAL_SIZE] = L"x", file[QXDGNFILE_FILENAME_SIZE] = L"x",
                model[QXDGNFILE_MODELNAME_SIZE] = L"x";
        EXPECT_EQ(0, qxDgnFile_parseDisplayName(c.text, file, model, logical)) << c.text;
        EXPECT_STREQ(c.logical, logical) << c.text;
        EXPECT_STREQ(c.file, file) << c.text;
        EXPECT_STREQ(c.model, model) << c.text;
    }
    wchar_t file[QXDGNFILE_FILENAME_SIZE] = L"x";
    EXPECT_EQ(QX_ERROR, qxDgnFile_parseDisplayName(L"", file, nullptr, nullptr));
    EXPECT_STREQ(L"", file);
    EXPECT_EQ(QX_ERROR, qxDgnFile_parseDisplayName(nullptr, file, nullptr, nullptr));
    // only the outputs given are written
    EXPECT_EQ(0, qxDgnFile_parseDisplayName(L"a, b.dgn, c", nullptr, nullptr, nullptr));
}

// Each part comes back whole or the name is refused: a part cut to its output would name
// another attachment, file or model.
TEST(DisplayNames, ParseRefusesAPartItsOutputCannotHold)
{
    const std::wstring l = L"L", f = L"f.dgn", m = L"M";
    const auto of = [](size_t n, wchar_t c) { return std::wstring(n, c); };
    struct Case { const char* what; std::wstring logical, file, model; int status; } cases[] = {
        {"file fits exactly", l, of(QXDGNFILE_FILENAME_SIZE, L'f'), m, 0},
        {"file one over", l, of(QXDGNFILE_FILENAME_SIZE + 1, L'f'), m, QX_ERROR},
        {"file one over, no logical name", L"", of(QXDGNFILE_FILENAME_SIZE + 1, L'f'), m, QX_ERROR},
        {"model fits exactly", l, f, of(QXDGNFILE_MODELNAME_SIZE - 1, L'm'), 0},
        {"model one over", l, f, of(QXDGNFILE_MODELNAME_SIZE, L'm'), QX_ERROR},
        {"logical name fits exactly", of(QXDGNFILE_LOGICAL_SIZE - 1, L'l'), f, m, 0},
        {"logical name one over", of(QXDGNFILE_LOGICAL_SIZE, L'l'), f, m, QX_ERROR},
    };
    for (const Case& c : cases)
    {
        const std::wstring text = (c.logical.empty() ? L"" : c.logical + L", ") + c.file + L", " + c.model;
        // one more than the outputs hold, so that a cut shows rather than overruns
        wchar_t logical[QXDGNFILE_LOGICAL_SIZE + 1] = L"x", file[QXDGNFILE_FILENAME_SIZE + 2] = L"x",
                model[QXDGNFILE_MODELNAME_SIZE + 1] = L"x";
        EXPECT_EQ(c.status, qxDgnFile_parseDisplayName(text.c_str(), file, model, logical)) << c.what;
        if (c.status == 0)
        {
            EXPECT_EQ(c.logical, logical) << c.what;
            EXPECT_EQ(c.file, file) << c.what;
            EXPECT_EQ(c.model, model) << c.what;
        }
        else
            EXPECT_EQ(L"", std::wstring(logical) + file + model) << c.what;
    }
}

TEST(DisplayNames, BuildThenParseRoundTrips)
{
    wchar_t built[QXDGNFILE_DISPLAYNAME_SIZE];
    qxDgnFile_buildDisplayName(built, L"/data/site.dgn", L"Design", L"Ref1", nullptr, false);
    wchar_t logical[QXDGNFILE_LOGICAL_SIZE], file[QXDGNFILE_FILENAME_SIZE], model[QXDGNFILE_MODELNAME_SIZE];
    ASSERT_EQ(0, qxDgnFile_parseDisplayName(built, file, model, logical));
    EXPECT_STREQ(L"Ref1", logical);
    EXPECT_STREQ(L"site.dgn", file);
    EXPECT_STREQ(L"Design", model);
}

/* Property: any logical, file and model name (commas, quotes, outer blanks, line breaks,
   '#', ';' and non-ASCII letters) comes back from the display name built of them, through
   the display-name parser and, without a logical name, the file and model splitter. */
TEST(DisplayNames, AnyPartsComeBack)
{
    qmtest::HazardTexts texts(21);
    const std::vector<std::wstring> parts = texts.batch(240, true);
    for (size_t i = 0; i + 2 < parts.size(); i += 3)
    {
        const std::wstring &logical = parts[i], &file = parts[i + 1], &model = parts[i + 2];
        wchar_t built[QXDGNFILE_DISPLAYNAME_SIZE];
        ASSERT_EQ(0, qxDgnFile_buildDisplayName(built, file.c_str(), model.c_str(), logical.c_str(), nullptr, true));
        wchar_t l[QXDGNFILE_LOGICAL_SIZE], f[QXDGNFILE_FILENAME_SIZE], m[QXDGNFILE_MODELNAME_SIZE];
        ASSERT_EQ(0, qxDgnFile_parseDisplayName(built, f, m, l)) << testing::PrintToString(built);
        EXPECT_EQ(logical, l) << testing::PrintToString(built);
        EXPECT_EQ(file, f) << testing::PrintToString(built);
        EXPECT_EQ(model, m) << testing::PrintToString(built);

        ASSERT_EQ(0, qxDgnFile_buildDisplayName(built, file.c_str(), model.c_str(), nullptr, nullptr, true));
        ASSERT_EQ(0, qxDgnFile_splitFileNameModelName(built, f, m));
        EXPECT_EQ(file, f) << testing::PrintToString(built);
        EXPECT_EQ(model, m) << testing::PrintToString(built);
    }
}

/* A part in double quotes comes back whole, its doubled quotes as one: a name holding the
   separator can be given quoted. */
TEST(DisplayNames, QuotedPartsComeBackWhole)
{
    struct Case { const wchar_t* text; const wchar_t* logical; const wchar_t* file; const wchar_t* model; } cases[] = {
        {L"\"Ref, 1\", \"/data/a,b.dgn\", \"Sheet, 1\"", L"Ref, 1", L"/data/a,b.dgn", L"Sheet, 1"},
        {L"\"/data/6\"\" pipe.dgn\", Design", L"", L"/data/6\" pipe.dgn", L"Design"},
        {L"site.dgn, \" Plan \"", L"", L"site.dgn", L" Plan "},
    };
    for (const Case& c : cases)
    {
        wchar_t logical[QXDGNFILE_LOGICAL_SIZE], file[QXDGNFILE_FILENAME_SIZE], model[QXDGNFILE_MODELNAME_SIZE];
        ASSERT_EQ(0, qxDgnFile_parseDisplayName(c.text, file, model, logical)) << c.text;
        EXPECT_STREQ(c.logical, logical) << c.text;
        EXPECT_STREQ(c.file, file) << c.text;
        EXPECT_STREQ(c.model, model) << c.text;
    }
}

TEST(SplitFileNameModelName, AtTheFirstComma)
{
    struct Case { const wchar_t* text; const wchar_t* file; const wchar_t* model; } cases[] = {
        {L" site.dgn , Design ", L"site.dgn", L"Design"},
        {L"site.dgn,Des,ign", L"site.dgn", L"Des,ign"},
        {L"site.dgn", L"site.dgn", L""},
        {L",Design", L"", L"Design"},
        // quoted parts are read whole, as display names write them
        {L"\"/d/a,b.dgn\" , \"Sheet, 1\"", L"/d/a,b.dgn", L"Sheet, 1"},
        {L"site.dgn, \" 6\"\" pipe \"", L"site.dgn", L" 6\" pipe "},
        {L" \"a,b.dgn\"", L"a,b.dgn", L""},
    };
    for (const Case& c : cases)
    {
        wchar_t file[QXDGNFILE_FILENAME_SIZE + 1] = L"x", model[QXDGNFILE_MODELNAME_SIZE] = L"x";
        EXPECT_EQ(0, qxDgnFile_splitFileNameModelName(c.text, file, model));
        EXPECT_STREQ(c.file, file) << c.text;
        EXPECT_STREQ(c.model, model) << c.text;
    }
    EXPECT_EQ(QX_ERROR, qxDgnFile_splitFileNameModelName(nullptr, nullptr, nullptr));
}

TEST(FileNameModelNameInList, EntriesAtLevelOne)
{
    const int simple = QXSTRING_WILDCARD_Simple;
    struct Case { const wchar_t* name; const wchar_t* list; bool want; } cases[] = {
        {L"site.dgn,Design", L"site*,Des*", true},
        {L"site.dgn,Design", L",Design", true},
        {L"site.dgn,Design", L"other.dgn;,DESIGN", true},          // any case, second entry
        {L"site.dgn,Design", L"road*,Des*", false},                // file pattern must match too
        {L"site.dgn,Design", L"site*,Sheet", false},
        {L"site.dgn,Design", L"\"site.dgn,Design\"", true},        // quoted entry keeps its comma
        // a display name's quoted parts are matched as the names they hold
        {L"\"a,b.dgn\", \"Sheet, 1\"", L"a*,Sheet*", true},
        {L"site.dgn, \"6\"\" pipe\"", L"site*,6*pipe", true},
        // the active model's display name, the default entry of a model list, names it
        {L"site.dgn, \"Sheet, 1\"", L"site.dgn, \"Sheet, 1\"", true},
        {L"site.dgn, \"Sheet, 1\"", L"site.dgn, \"Sheet, 2\"", false},
        {L"\"a,b.dgn\", Design", L"\"a,b.dgn\", Design", true},
        {L"site.dgn", L"*.dgn", true},
        {L"site.dgn", L"*.cel", false},
        {L"site.dgn,Design", L"site.dgn", true},                   // a file entry ignores the model
        // a name without a model is found only by entries naming the default model
        {L"site.dgn", L"site*,Default", true},
        {L"site.dgn", L"site*,default", true},
        {L"site.dgn", L"site*,##Default", true},
        {L"site.dgn", L"road*,Default", false},
        {L"site.dgn", L"site*,Design", false},
        {L"site.dgn", L",Default", false},
        // a full path is matched whole; a relative name with ":" by its name and extension
        {L"C:\\data\\site.dgn", L"site.dgn", false},
        {L"C:\\data\\site.dgn", L"C:\\data\\*", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, qxDgnFile_isFileNameModelNameInList(c.name, c.list, simple)) << c.name << " in " << c.list;
    EXPECT_FALSE(qxDgnFile_isFileNameModelNameInList(nullptr, L"*", simple));
    EXPECT_FALSE(qxDgnFile_isFileNameModelNameInList(L"site.dgn", nullptr, simple));
}

TEST(Progress, PercentOfTheRange)
{
    struct Case { unsigned pos, start, end, want; } cases[] = {
        {150, 100, 300, 25}, {350, 100, 300, 100}, {50, 100, 300, 0}, {100, 100, 300, 0}, {300, 100, 300, 100},
        {200, 200, 200, 0}, {200, 300, 100, 100}, {50, 300, 100, 0},
        // (position - start) * 100 does not fit 32 bits here
        {4000000000u, 0, 4294967295u, 93}, {4294967295u, 0, 4294967295u, 100}, {50000000u, 0, 100000000u, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, qxDgnFile_getFilePercProgress(c.pos, c.start, c.end)) << c.pos << " in " << c.start << ".." << c.end;
}

TEST(ScanPeriod, OperatorsAndSelectors)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    enum { Or = 0, And = 1, Until = 2 };
    struct Case { double t, s1, e1, s2, e2; bool second, firstOnly; int op, sel; bool want; const char* what; } cases[] = {
        {15, 10, 20, 5, 8, true, false, Or, 0, false, "Or, earlier start: the second period"},
        {6, 10, 20, 5, 8, true, false, Or, 0, true, "Or, earlier start: the second period"},
        {15, 10, 20, 5, 8, true, false, Or, 1, true, "Or, later start: the first period"},
        {6, 10, 20, 5, 8, true, false, Or, 1, false, "Or, later start: the first period"},
        {15, 10, 20, 10, 12, true, false, Or, 0, false, "Or, equal starts, earlier end: the second"},
        {15, 10, 20, 10, 12, true, false, Or, 1, true, "Or, equal starts, later end: the first"},
        {15, 10, 20, 5, 8, false, false, Or, 0, true, "Or without second: the first"},
        {15, 10, 20, 5, 8, true, true, Or, 0, true, "first only"},
        {25, 10, 20, 22, 30, true, false, Until, 0, true, "Until: start1 to end2"},
        {31, 10, 20, 22, 30, true, false, Until, 0, false, "Until: after end2"},
        {25, 10, 20, 22, 30, false, false, Until, 0, false, "Until without second: the first"},
        {15, 10, 20, 12, 18, true, false, And, 0, true, "And: in both"},
        {11, 10, 20, 12, 18, true, false, And, 0, false, "And: in one only"},
        {15, 10, 20, 12, 18, false, false, And, 0, false, "And without second"},
        {15, nan, 20, 5, 8, false, false, Or, 0, false, "NaN start"},
        {15, 10, nan, 5, 8, true, true, Or, 0, false, "NaN end, first only"},
        {nan, 10, 20, 5, 8, false, false, Until, 0, false, "NaN time"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, qxDgnFile_isWithinScanPeriod(c.t, c.s1, c.e1, c.s2, c.e2, c.second, c.firstOnly, c.op, c.sel))
            << c.what;
}
