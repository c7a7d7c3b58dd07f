// Level names, ids and codes, name lists, list counts, the selection summary and the level list.
#include <cstring>
#include "levelFixture.h"
#include "mdlListModel.h"
#include "mdlResource.h"

using namespace leveltest;

namespace {

// Default has code 0 and id 64. Each route between name, code and id has to agree on that,
// whichever case the name is written in.
TEST_F(LevelFiles, DefaultNameCodeAndIdAgreeInAnyCase)
{
    for (const wchar_t* name : {L"Default", L"default", L"DEFAULT"})
    {
        // The code starts at 99 because the right answer is 0; starting at 0 would hide a call
        // that writes nothing.
        unsigned code = 99, id = 0;
        EXPECT_EQ(QX_SUCCESS, qxLevel_getLevelCodeFromName(&code, name, model, true, true)) << name;
        EXPECT_EQ(0u, code) << name;
        EXPECT_EQ(QX_SUCCESS, qxLevel_getIdFromNameExt(&id, name, model, nullptr, true, true)) << name;
        EXPECT_EQ(64u, id) << name;
        EXPECT_TRUE(qxLevel_isDefaultName(name));
        BitMask* mask = maskOf({});
        qxLevel_buildCodeMaskFromNames(name, mask, model, QXSTRING_WILDCARD_Simple);
        // Bit numbers in a code mask are the codes themselves, so Default is bit 0.
        EXPECT_EQ(std::vector<unsigned>{0}, bitsOf(mask)) << name;
        qxLevel_destroyLevelMask(&mask);
    }
    wchar_t name[512] = L"";
    EXPECT_EQ(QX_SUCCESS, qxLevel_getNameFromId(name, 64, model, false, false));
    EXPECT_STREQ(L"Default", name);
    // Emptied again, otherwise the next check could pass on the text left by the call before.
    wcscpy(name, L"");
    EXPECT_EQ(QX_SUCCESS, qxLevel_getNameFromLevelCode(name, 0, model, false, false));
    EXPECT_STREQ(L"Default", name);
    unsigned id = 0, code = 99;
    EXPECT_EQ(QX_SUCCESS, qxLevel_getIdFromCode(&id, model, 0, false, false));
    EXPECT_EQ(64u, id);
    EXPECT_EQ(QX_SUCCESS, qxLevel_getCodeFromId(&code, model, 64));
    EXPECT_EQ(0u, code);
    // The whole name has to match, so one letter more is another name, and null is no name at all.
    EXPECT_FALSE(qxLevel_isDefaultName(L"Defaults"));
    EXPECT_FALSE(qxLevel_isDefaultName(nullptr));
}

// The last argument of these look-ups lets the search go on into the attached references. REFONLY
// exists just there, so it is found with true and missed with false.
TEST_F(LevelFiles, ReferenceOnlyNameNeedsSearchReferences)
{
    unsigned id = 0;
    DgnModelRefP holder = nullptr;
    EXPECT_EQ(QX_SUCCESS, qxLevel_getIdFromNameExt(&id, L"REFONLY", model, &holder, true, true));
    // The extended form also reports the model in which the level was found.
    EXPECT_EQ(ref, holder);
    EXPECT_EQ(idOf(L"REFONLY", ref), id);
    EXPECT_EQ(QX_SUCCESS, qxLevel_getIdFromName(&id, L"refonly", model, false, true));

    // Both are reset, so that the checks below show that a failed look-up writes neither.
    holder = nullptr;
    id = 0;
    EXPECT_EQ(QX_ERROR, qxLevel_getIdFromNameExt(&id, L"REFONLY", model, &holder, true, false));
    EXPECT_EQ(QX_ERROR, qxLevel_getIdFromName(&id, L"REFONLY", model, true, false));
    EXPECT_EQ(0u, id);
    EXPECT_EQ(nullptr, holder);

    // the code is the reference's; the name list sets that bit
    unsigned code = 0;
    EXPECT_EQ(QX_SUCCESS, qxLevel_getLevelCodeFromName(&code, L"REFONLY", model, true, true));
    EXPECT_EQ(200u, code);
    wchar_t name[512] = L"";
    EXPECT_EQ(QX_SUCCESS, qxLevel_getNameFromLevelCode(name, 200, model, true, true));
    EXPECT_STREQ(L"REFONLY", name);
    // The marker text has to survive the failure: this look-up leaves the buffer alone when the
    // code is not found.
    wcscpy(name, L"kept");
    EXPECT_EQ(QX_ERROR, qxLevel_getNameFromLevelCode(name, 200, model, true, false));
    EXPECT_STREQ(L"kept", name);
    // ids are per file: an id of the drawing's table is the drawing's own
    DgnModelRefP owner = nullptr;
    EXPECT_EQ(QX_SUCCESS, qxLevel_getModelRefFromLevelId(idOf(L"Text", model), model, &owner, true, false));
    EXPECT_EQ(model, owner);
    EXPECT_EQ(QX_ERROR, qxLevel_getModelRefFromLevelId(9999, model, &owner, true, true));
}

// An unknown id gives an error, yet the buffer receives the id in digits, "9999", in the name,
// description and 8-bit forms. This differs from the look-up by code, which leaves the buffer as
// it was.
TEST_F(LevelFiles, UnknownIdWritesItsNumber)
{
    wchar_t name[512] = L"";
    EXPECT_EQ(QX_ERROR, qxLevel_getNameFromId(name, 9999, model, true, true));
    EXPECT_STREQ(L"9999", name);
    wchar_t text[512] = L"";
    EXPECT_EQ(QX_ERROR, qxLevel_getDescriptionFromId(text, 9999, model, true, true));
    EXPECT_STREQ(L"9999", text);
    char nameA[512] = "";
    EXPECT_EQ(QX_ERROR, qxLevel_getNameFromIdA(nameA, 9999, model, true, true));
    EXPECT_STREQ("9999", nameA);
    EXPECT_EQ(QX_SUCCESS, qxLevel_getNameFromIdA(nameA, idOf(L"Door frames", model), model, true, true));
    EXPECT_STREQ("Door frames", nameA);
}

// The 8-bit name is the stored field's form, whole: it came in the host's multibyte form and
// was cut at 510 bytes, so a name outside ASCII or of 511 characters never equalled the
// feature's field.
TEST_F(LevelFiles, EightBitNamesAreWholeWindows1252Fields)
{
    // 511 characters and the terminator exactly fill a field of 512.
    const std::wstring longest(511, L'L');
    LevelId facade = 0, wide = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"Fa\u00e7ade", 300, &facade));
    ASSERT_EQ(SUCCESS, mdlLevel_create(model, longest.c_str(), 301, &wide));
    struct Case
    {
        LevelId     id;
        unsigned    code;
        // In Windows-1252 the c with cedilla is the single byte 0xE7. The rows split the literal
        // after it because a hex escape takes in all hex digits that follow, and "ade" consists of
        // such digits.
        std::string name;
    } cases[] = {
        {facade, 300, "Fa\xe7" "ade"},
        {wide, 301, std::string(511, 'L')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        char byId[512], byCode[512];
        // With no zero byte in the buffer beforehand, a result without its terminator shows as a
        // wrong name.
        std::memset(byId, 'x', sizeof byId);
        std::memset(byCode, 'x', sizeof byCode);
        EXPECT_EQ(QX_SUCCESS, qxLevel_getNameFromIdA(byId, c.id, model, true, true));
        EXPECT_EQ(QX_SUCCESS, qxLevel_getNameFromLevelCodeA(byCode, c.code, model, true, true));
        // strnlen stops at the end of the array, so an unterminated result makes the comparison
        // fail without reading past it.
        EXPECT_EQ(c.name, std::string(byId, strnlen(byId, sizeof byId)));
        EXPECT_EQ(c.name, std::string(byCode, strnlen(byCode, sizeof byCode)));
    }
}

// Covers case, blanks round an item, wildcards, numbers and unknown names. "Door*" takes in Doors
// and Door frames, codes 11 and 12, and REFONLY shows that names of the reference are found as
// well.
TEST_F(LevelFiles, NameListsReadIntoMasks)
{
    struct Case
    {
        const wchar_t*        list;
        std::vector<unsigned> codes;
    };
    const Case cases[] = {
        {L"WALLS", {10}},
        {L" walls , Text ", {5, 10}},
        {L"Door*", {11, 12}},
        {L"Door*,REFONLY", {11, 12, 200}},
        {L"5", {5}},                  // a number that is no name: a valid code
        {L"77", {}},                  // no level has that code
        {L"Nothing,,Text", {5}},      // unknown names and empty items set nothing
        {L"<NONE>", {}},
    };
    for (const Case& c : cases)
    {
        // The mask starts with bit 3 set and no row expects it, so reading a list has to replace
        // the old contents instead of adding to them.
        BitMask* mask = maskOf({3});
        qxLevel_buildCodeMaskFromNames(c.list, mask, model, QXSTRING_WILDCARD_Simple);
        EXPECT_EQ(c.codes, bitsOf(mask)) << c.list;
        qxLevel_destroyLevelMask(&mask);
    }
    // the id form: bit id - 1
    BitMask* ids = maskOf({});
    qxLevel_buildIDMaskFromNames(L"Door*,WALLS", ids, model, QXSTRING_WILDCARD_Simple);
    // Written with looked-up ids, because the host hands the ids out.
    std::vector<unsigned> expected{idOf(L"WALLS", model) - 1, idOf(L"Doors", model) - 1,
                                   idOf(L"Door frames", model) - 1};
    // bitsOf gives rising order, which the order of the names above need not match.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, bitsOf(ids));
    wchar_t* names = nullptr;
    EXPECT_EQ(QX_SUCCESS, qxLevel_buildNamesFromIDMask(&names, ids, model, false));
    // Names come out in the order of the bits, not in that of the list read, which began with
    // "Door*".
    EXPECT_EQ(L"WALLS,Doors,Door frames", take(names));
    qxLevel_destroyLevelMask(&ids);
    // A null mask is an error, and so, below, is a pattern that matches no level.
    EXPECT_EQ(QX_ERROR, qxLevel_setLevelCodesFromWildcardName(nullptr, L"W*", model, true, true, QXSTRING_WILDCARD_Simple));
    BitMask* none = maskOf({});
    EXPECT_EQ(QX_ERROR, qxLevel_setLevelCodesFromWildcardName(none, L"Q*", model, true, true, QXSTRING_WILDCARD_Simple));
    qxLevel_destroyLevelMask(&none);
}

// No level has code 77, so that bit is dropped or written as a number, depending on the flag. Code
// 200 is found in the reference and gets its name either way.
TEST_F(LevelFiles, MasksWriteNames)
{
    BitMask* mask = maskOf({0, 5, 10, 77, 200});
    struct Case
    {
        bool           keepNumbers;
        const wchar_t* names;
    };
    for (const Case& c : {Case{false, L"Default,Text,WALLS,REFONLY"}, Case{true, L"Default,Text,WALLS,77,REFONLY"}})
    {
        wchar_t* names = nullptr;
        EXPECT_EQ(QX_SUCCESS, qxLevel_buildNamesFromCodeMask(&names, mask, model, c.keepNumbers));
        EXPECT_EQ(c.names, take(names));
    }
    qxLevel_destroyLevelMask(&mask);
}

// Names holding the separator, a wildcard, a quote or outer blanks are written so that the
// list reads back into the same levels, in both forms; the others stay bare.
TEST_F(LevelFiles, NameListsReadBackIntoTheSameLevels)
{
    // Left bare, these names would read back wrongly: "Wall, exterior" would split into Wall and
    // exterior, "Road*" would match Roads too, " Lead" would lose its blank and become Lead, and
    // 12 is also the code of Door frames.
    addLevels(model, {{L"Wall", 30, false}, {L"exterior", 31, false}, {L"Wall, exterior", 32, false},
                      {L"Road*", 33, false}, {L"Roads", 34, false}, {L" Lead", 35, false},
                      {L"Lead", 36, false}, {L"Say \"hi\"", 37, false}, {L"12", 38, false}});
    // The written form puts quotes round a name that needs them and doubles a quote inside it, so
    // Say "hi" becomes "Say ""hi""". In a mixed list the plain names stay bare.
    struct Case
    {
        std::vector<unsigned> codes;
        const wchar_t*        written;
    } cases[] = {
        {{32}, L"\"Wall, exterior\""},
        {{33}, L"\"Road*\""},
        {{35}, L"\" Lead\""},
        {{37}, L"\"Say \"\"hi\"\"\""},
        {{30, 33, 34, 36}, L"Wall,\"Road*\",Roads,Lead"},
        {{5, 32, 35}, L"Text,\"Wall, exterior\",\" Lead\""},
    };
    for (const Case& c : cases)
    {
        BitMask* codes = maskOf({});
        for (unsigned b : c.codes)
            qxLevel_setLevelMask(b, codes, QXLEVEL_MASK_SET);
        wchar_t* names = nullptr;
        ASSERT_EQ(QX_SUCCESS, qxLevel_buildNamesFromCodeMask(&names, codes, model, false));
        const std::wstring written = take(names);
        EXPECT_EQ(c.written, written);
        BitMask* back = maskOf({});
        // Reads the text actually written, not the expected one, so this checks the full round
        // trip.
        qxLevel_buildCodeMaskFromNames(written.c_str(), back, model, QXSTRING_WILDCARD_Simple);
        EXPECT_EQ(c.codes, bitsOf(back)) << written;
        // the id form reads the same text into the same levels
        BitMask* ids = maskOf({});
        qxLevel_buildIDMaskFromNames(written.c_str(), ids, model, QXSTRING_WILDCARD_Simple);
        std::vector<unsigned> expected;
        // The two masks number levels differently, by code and by id less one, so each code is
        // turned into its name and the name into its id.
        for (unsigned bit : bitsOf(back))
        {
            wchar_t name[512] = L"";
            ASSERT_EQ(QX_SUCCESS, qxLevel_getNameFromLevelCode(name, bit, model, true, true));
            expected.push_back(idOf(name, model) - 1);
        }
        // The ids were collected in the order of the codes and have to be sorted for the
        // comparison.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, bitsOf(ids)) << written;
        qxLevel_destroyLevelMask(&ids);
        qxLevel_destroyLevelMask(&back);
        qxLevel_destroyLevelMask(&codes);
    }
    // a quoted number is the level of that name, not the code
    BitMask* named = maskOf({});
    // Code 12 belongs to Door frames, while the level named 12 has code 38; bit 38 shows that the
    // quotes force a match by name.
    qxLevel_buildCodeMaskFromNames(L"\"12\"", named, model, QXSTRING_WILDCARD_Simple);
    EXPECT_EQ(std::vector<unsigned>{38}, bitsOf(named));
    qxLevel_destroyLevelMask(&named);
}

// An item counts as a code, an id or a name, and read tells how many numbers and names were gone
// through. "10-12" reads three numbers, all of them codes; "WALLS, Doors ,Nothing" reads three
// names and knows two.
TEST_F(LevelFiles, CountsListItems)
{
    struct Case
    {
        const wchar_t* list;
        int            codes, ids, names;
        size_t         read;
    };
    const std::wstring wallsId = std::to_wstring(idOf(L"WALLS", model));
    // Expects WALLS and Doors to have neighbouring ids, since they are created one after the
    // other; the row counts two ids in two numbers.
    const std::wstring idRange = wallsId + L"-" + std::to_wstring(idOf(L"Doors", model));
    // With the limit of 100, "15-250" stops after 101 numbers, that is at 115. It therefore meets
    // code 20 but not code 200.
    const Case cases[] = {
        {L"10-12", 3, 0, 0, 3},
        {L"WALLS, Doors ,Nothing", 0, 0, 2, 3},
        {L"200", 1, 0, 0, 1},             // a code of the reference only
        {idRange.c_str(), 0, 2, 0, 2},
        {L"5,,WALLS", 1, 0, 0, 1},        // the empty item ends the list
        {L"15-250", 1, 5, 0, 101},        // read up to the limit; the reference's code 20, the drawing's ids
    };
    for (const Case& c : cases)
    {
        // The function takes a writable buffer, so it gets a copy of the list.
        std::wstring list = c.list;
        // Starting at -1 shows that a count of 0 was really written.
        int codes = -1, ids = -1, names = -1;
        size_t read = 0;
        EXPECT_EQ(QX_SUCCESS, qxLevel_checkLevelListString(list.data(), model, &codes, &ids, &names, true, true, &read, 100));
        EXPECT_EQ(c.codes, codes) << c.list;
        EXPECT_EQ(c.ids, ids) << c.list;
        EXPECT_EQ(c.names, names) << c.list;
        EXPECT_EQ(c.read, read) << c.list;
    }
    std::wstring list = L"REFONLY";
    int names = 0;
    // Counts that are not wanted may be null as long as one is asked for. The name of the
    // reference counts 0 here and 1 once references are searched.
    EXPECT_EQ(QX_SUCCESS, qxLevel_checkLevelListString(list.data(), model, nullptr, nullptr, &names, true, false, nullptr, 100));
    EXPECT_EQ(0, names);
    EXPECT_EQ(QX_SUCCESS, qxLevel_checkLevelListString(list.data(), model, nullptr, nullptr, &names, true, true, nullptr, 100));
    EXPECT_EQ(1, names);
    std::wstring empty;
    // An empty list is an error, and so is a call that asks for no count at all.
    EXPECT_EQ(QX_ERROR, qxLevel_checkLevelListString(empty.data(), model, nullptr, nullptr, &names, true, true, nullptr, 100));
    EXPECT_EQ(QX_ERROR, qxLevel_checkLevelListString(list.data(), model, nullptr, nullptr, nullptr, true, true, nullptr, 100));
}

// A range is counted by the levels in it, as naming each of its numbers would count them, and
// however wide it is (the fuzzed lists walked a billion numbers); without a limit every
// number is read.
TEST_F(LevelFiles, CountsWideRangesByTheLevelsInThem)
{
    // Each wide list is checked against a narrow one ending at 1000, which is above the highest
    // code here, 200. If both hold the same levels, the three counts have to be equal.
    struct Case
    {
        const wchar_t* wide;
        const wchar_t* narrow;   // the same levels, numbers few enough to walk
        // The sum of last minus first plus one over the ranges, and one for a name.
        // "2-1073741822,3-1073741822" gives 1073741821 + 1073741820 = 2147483641. The first row's
        // 2147483648 no longer fits a signed 32-bit number, hence size_t.
        size_t         read;
    } cases[] = {
        {L"0-2147483647", L"0-1000", 2147483648u},
        {L"6-2147483647", L"6-1000", 2147483642u},
        {L"2-1073741822,3-1073741822", L"2-1000,3-1000", 2147483641u},   // fuzzed
        {L"150-2147483647,WALLS", L"150-1000,WALLS", 2147483499u},
    };
    for (const Case& c : cases)
    {
        // The path type serves to turn the wide text into a narrow one for the trace.
        SCOPED_TRACE(fs::path(c.wide).string());
        for (bool searchReferences : {false, true})
        {
            std::wstring wide = c.wide, narrow = c.narrow;
            // Entry 0 is for the wide list, entry 1 for the narrow one.
            int codes[2], ids[2], names[2];
            size_t read = 0;
            // The closing 0 means no limit, where the test before this passes 100.
            EXPECT_EQ(QX_SUCCESS, qxLevel_checkLevelListString(wide.data(), model, &codes[0], &ids[0], &names[0], true,
                                                               searchReferences, &read, 0));
            EXPECT_EQ(c.read, read);
            EXPECT_EQ(QX_SUCCESS, qxLevel_checkLevelListString(narrow.data(), model, &codes[1], &ids[1], &names[1],
                                                               true, searchReferences, nullptr, 0));
            EXPECT_EQ(codes[1], codes[0]) << searchReferences;
            EXPECT_EQ(ids[1], ids[0]) << searchReferences;
            EXPECT_EQ(names[1], names[0]) << searchReferences;
            // Two calls that counted nothing would agree as well, so at least one level has to be
            // found.
            EXPECT_GT(codes[0] + ids[0] + names[0], 0) << searchReferences;
        }
    }
}

// Needs no drawing, since the summary is made from the list's text and the two counts. A list of
// numbers becomes "3 of 10 selected levels", or <NONE> or <ALL> at the two ends, while a name
// pattern or a keyword is shown as it stands.
TEST(LevelSummary, DescribesSelection)
{
    struct Case
    {
        const char* list;
        int         selected, total;
        const char* text;
    };
    const Case cases[] = {
        {"1-3,7", 3, 10, "3 of 10 selected levels"},
        {"1-3,7", 0, 10, "<NONE>"},
        {"1-10", 10, 10, "<ALL>"},
        {"Wall*", 3, 10, "Wall*"},
        {"<ALL>", 3, 10, "<ALL>"},
    };
    for (const Case& c : cases)
    {
        char out[64] = "";
        // These rows expect QX_ERROR together with a written summary, so the text and not the
        // return value carries the answer.
        EXPECT_EQ(QX_ERROR, qxLevel_getUserSummaryString(out, c.list, sizeof out, c.selected, c.total));
        EXPECT_STREQ(c.text, out) << c.list;
    }
    // Four bytes hold three characters and the terminator, so "Walls" is cut to "Wal" and stays
    // terminated.
    char small[4] = "";
    qxLevel_getUserSummaryString(small, "Walls", sizeof small, 0, 0);
    EXPECT_STREQ("Wal", small);
}

// WALLS exists in both files but gets a single row. It is also the one level with elements on it,
// which its row shows by font 3 and an icon.
TEST_F(LevelFiles, LevelListHasOneRowPerName)
{
    int rows = 0;
    ListModel* list = qxLevel_createLevelList(model, 4, false, true, true, &rows);
    ASSERT_NE(nullptr, list);
    // Default, WALLS, Doors, Door frames, Text; then REFONLY of the reference
    EXPECT_EQ(6, rows);
    EXPECT_EQ(6, mdlListModel_getRowCount(list));
    int wallsRows = 0;
    for (int r = 0; r < mdlListModel_getRowCount(list); ++r)
    {
        ListRow* row = mdlListModel_getRowAtIndex(list, r);
        const MSWChar* name = mdlListCell_getStringValue(mdlListRow_getCellAtIndex(row, 0));
        // A null name would break the comparisons below, so the test stops here.
        ASSERT_NE(nullptr, name);
        ListCell* mark = mdlListRow_getCellAtIndex(row, 3);
        UInt32 type = 0;
        Int32 icon = 0;
        // A failed call and an icon of 0 both count as no icon.
        bool hasIcon = mdlListCell_getIcon(mark, &type, &icon) == SUCCESS && icon != 0;
        if (wcscmp(name, L"WALLS") == 0)
        {
            ++wallsRows;
            // The font marks the whole row, so all four cells are checked.
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(3, mdlListCell_getFont(mdlListRow_getCellAtIndex(row, c))) << c;
            EXPECT_TRUE(hasIcon);
            EXPECT_EQ(-77, icon);
            EXPECT_EQ(RTYPE_Icon, type);
            long code = 0;
            EXPECT_EQ(SUCCESS, mdlListCell_getLongValue(mdlListRow_getCellAtIndex(row, 1), &code));
            // The shared row carries the drawing's code 10 and not the reference's 20. The cell
            // holds it as a number and as display text.
            EXPECT_EQ(10, code);
            EXPECT_STREQ(L"10", mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(row, 1)));
        }
        else
        {
            EXPECT_NE(3, mdlListCell_getFont(mdlListRow_getCellAtIndex(row, 0))) << name;
            EXPECT_FALSE(hasIcon) << name;
        }
    }
    // The checks for WALLS sit inside a condition, so without this count they could be passed over
    // unnoticed.
    EXPECT_EQ(1, wallsRows);
    // The list belongs to the caller and is destroyed before the variable is used for the next
    // one.
    mdlListModel_destroy(list, true);

    // Without the reference's levels REFONLY drops out, which leaves the drawing's five.
    list = qxLevel_createLevelList(model, 2, false, false, false, &rows);
    EXPECT_EQ(5, rows);
    mdlListModel_destroy(list, true);
}

// Display is kept per view: WALLS is switched off in view 0 and stays on in view 1. The form by
// name ignores case, and an unknown name counts as not displayed.
TEST_F(LevelFiles, DisplayFollowsTheView)
{
    const LevelId walls = idOf(L"WALLS", model);
    EXPECT_TRUE(qxLevel_isLevelDisplayed(model, 0, walls));
    EXPECT_EQ(SUCCESS, qxLevel_setLevelDisplayed(model, 0, walls, false));
    EXPECT_FALSE(qxLevel_isLevelDisplayed(model, 0, walls));
    EXPECT_FALSE(qxLevel_isNamedLevelDisplayed(model, 0, L"walls"));
    EXPECT_TRUE(qxLevel_isNamedLevelDisplayed(model, 1, L"walls"));
    EXPECT_FALSE(qxLevel_isNamedLevelDisplayed(model, 1, L"Nothing"));
}

} // namespace
