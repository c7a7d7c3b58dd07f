// Fonts by number and name, text styles, line spacing and slant.
#include <cstring>
#include <cwchar>
#include <gtest/gtest.h>
#include "host/test_dgn_fixture.h"
#include "host/testing.h"
#include "host/testingDgn.h"
#include "host/testingDgnFile.h"
#include "host/testingLineStyle.h"
#include "mdl.h"
#include "mdlParams.h"
#include "mdlTextStyle.h"
#include "msapiText.h"
#include "qxTextFont.h"
#include "qxTextStyle.h"

namespace {

// Checks font lookup and text style handling against a design file that each fixture seeds. Fonts
// enters one font of each product type in the file's font table and installs another only in the
// system, so its tests can tell a font numbered in the file from one merely installed. TextStyles
// enters one style and drives the active style, which the line spacing and slant calls work
// through. Both clean up outside the file as well: system fonts, the active style and the library
// list are not part of it.
class Fonts : public dgntest::DgnFixture
{
protected:
    void SetUp() override
    {
        DgnFixture::SetUp();
        // These are the type bytes as stored in the font entry, not the product's type numbers: 2
        // is reported as 2, but 3 is reported as 1.
        const UInt8 trueType = 2, shx = 3;
        // Entered without a type byte, so the lookups below report it as type 0.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_Font, 3, L"Engineering", nullptr, 0));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_Font, 1030, L"Arial", &trueType, 1));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_Font, 300, L"Simplex", &shx, 1));
        // Installed but not in the file's table: Verdana has no number until a lookup is asked to
        // add it.
        hostTesting::addSystemFont(L"Verdana", DgnFontType::TrueType);
    }
    void TearDown() override
    {
        hostTesting::clearSystemFonts();
        DgnFixture::TearDown();
    }
};

// An unknown number still fills the buffer: the digits of 57 are written as its name. Callers that
// need to know whether the font exists can't go by a non-empty name.
TEST_F(Fonts, NamesByNumber)
{
    WChar name[64];
    EXPECT_EQ(QX_ERROR, qxText_getFontNameFromNum(name, 57, model3d));
    EXPECT_STREQ(L"57", name);
    char narrow[64];
    EXPECT_EQ(0, qxText_getFontNameFromNumA(narrow, 1030, model3d));
    EXPECT_STREQ("Arial", narrow);
    EXPECT_EQ(QX_ERROR, qxText_getFontNameFromNumA(narrow, 57, model3d));
    EXPECT_STREQ("57", narrow);

    // Ext: a known number gives its name; otherwise the name may give the number
    struct Case { const char* name; int number; const char* outName; int outNumber; };
    for (Case c : {Case{"", 300, "Simplex", 300}, Case{"Engineering", 57, "Engineering", 3},
                   Case{"Nowhere", 57, "57", 57}})
    {
        // The result is written over the name passed in, so the buffer must be writable and larger
        // than its input: "" becomes "Simplex".
        char buf[64];
        std::strcpy(buf, c.name);
        int number = c.number;
        // The status is QX_ERROR in all three cases, even for 300, which resolves. The outcome
        // shows only in the two in-out arguments.
        EXPECT_EQ(QX_ERROR, qxText_getFontNameFromNumExt(buf, &number, model3d));
        EXPECT_STREQ(c.outName, buf);
        EXPECT_EQ(c.outNumber, number);
    }

    hostTesting::setFontMissing(L"Arial", true);
    EXPECT_FALSE(qxText_fontExists(1030, model3d));
    // A marker text: for a font flagged missing the msapi call must leave the buffer alone, where
    // qxText_getFontNameFromNum writes the digits of an unknown number.
    std::wcscpy(name, L"keep");
    EXPECT_EQ(QX_ERROR, msapiText_getFontNameFromNumAndModel(name, 1030, model3d));
    EXPECT_STREQ(L"keep", name);
    hostTesting::setFontMissing(L"Arial", false);
    EXPECT_TRUE(qxText_fontExists(1030, model3d));
    EXPECT_FALSE(qxText_fontExists(57, model3d));
    // The name is filled in although the status is QX_ERROR, so this status does not separate
    // success from failure.
    EXPECT_EQ(QX_ERROR, msapiText_getFontNameFromNumAndModel(name, 1030, model3d));
    EXPECT_STREQ(L"Arial", name);
}

TEST_F(Fonts, NumbersByNameAndType)
{
    struct Case { const wchar_t* name; int type; int number; };
    // Case is ignored in names, and the type narrows the match: -1 leaves the type open, another
    // value must equal the product's type. Simplex is therefore found as 1 and not as 2.
    for (Case c : {Case{L"engineering", -1, 3}, Case{L"Engineering", 0, 3}, Case{L"Engineering", 2, -1},
                   Case{L"Arial", 2, 1030}, Case{L"Arial", 0, -1}, Case{L"Simplex", 1, 300}, Case{L"Simplex", 2, -1}})
        EXPECT_EQ(c.number, qxText_getFontNumFromNameExt(c.name, c.type)) << c.name << " " << c.type;

    // Text made up wholly of digits is taken as the number itself, without a table entry for 12.
    // One trailing letter makes it a name again, and no such font exists.
    EXPECT_EQ(12, qxText_getFontNumFromName(L"12"));
    EXPECT_EQ(-1, qxText_getFontNumFromName(L"12a"));
    EXPECT_EQ(-1, qxText_getFontNumFromName(nullptr));

    // an installed font is numbered in the file only when asked to add it
    int number = -1;
    // The two flags fail differently: without adding, the font is not found; with adding but the
    // first flag off, the call is refused. The output must still be -1 after both.
    EXPECT_EQ(MDLERR_NOTFOUND, qxText_getFontNumFromNameAndModel(&number, L"Verdana", -1, model3d, true, false));
    EXPECT_EQ(QX_ERROR, qxText_getFontNumFromNameAndModel(&number, L"Verdana", -1, model3d, false, true));
    EXPECT_EQ(-1, number);
    EXPECT_EQ(0, qxText_getFontNumFromNameAndModel(&number, L"verdana", -1, model3d, true, true));
    // An added font takes the number after the highest in the table: 3, 300 and 1030 are in use,
    // so Verdana gets 1031.
    EXPECT_EQ(1031, number);
    EXPECT_EQ(2, qxText_getFontTypeFromNum(1031, model3d));
    EXPECT_EQ(1031, qxText_getFontNumFromName(L"Verdana"));

    int found = 0;
    EXPECT_EQ(0, msapiText_getFontNumFromNameAndModel(&found, L"SIMPLEX", model3d));
    EXPECT_EQ(300, found);
    EXPECT_EQ(QX_ERROR, msapiText_getFontNumFromNameAndModel(&found, L"Nope", model3d));
}

TEST_F(Fonts, TypesAndGroups)
{
    struct Type { DgnFontType host; int product; };
    for (Type t : {Type{DgnFontType::None, 0}, Type{DgnFontType::Rsc, 0}, Type{DgnFontType::TrueType, 2},
                   Type{DgnFontType::Shx, 1}})
        EXPECT_EQ(t.product, qxText_getFontTypeFromDgnFontType(t.host));
    EXPECT_EQ(1, qxText_getFontTypeFromNum(300, model3d));
    // An unknown number reports 0, just like a font without type data, so type 0 does not prove
    // that the font exists.
    EXPECT_EQ(0, qxText_getFontTypeFromNum(57, model3d));

    struct Group { int number; int status; int group; };
    // The rows sit on both sides of each boundary: 0 to 255 is group 0, 256 to 1023 is group 1,
    // 1024 to 65535 is group 2, and numbers outside that range are refused.
    for (Group g : {Group{0, 0, 0}, Group{255, 0, 0}, Group{256, 0, 1}, Group{1023, 0, 1}, Group{1024, 0, 2},
                    Group{65535, 0, 2}, Group{65536, QX_ERROR, -7}, Group{-1, QX_ERROR, -7}})
    {
        // No group has this value, so finding it again shows that a refused number leaves the
        // output untouched.
        int group = -7;
        EXPECT_EQ(g.status, qxText_getFontGroupByNumber(&group, g.number)) << g.number;
        EXPECT_EQ(g.group, group) << g.number;
    }
}

TEST_F(Fonts, ResolvingAFontInAnotherFile)
{
    DgnFileP other = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&other, dgntest::wide(dir / "other.dgn").c_str(), true));
    const UInt8 trueType = 2;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(other, DGNTABLE_Font, 7, L"Arial", &trueType, 1));
    DgnModelRefP target = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&target, other, 0));

    // Numbers are matched between files through the font's name: 1030 is Arial here, and Arial is
    // 7 in the target.
    EXPECT_EQ(7, qxText_resolveFontNumFromNumAndModel(1030, model3d, target));
    EXPECT_EQ(-1, qxText_resolveFontNumFromNumAndModel(-1, model3d, target));
    EXPECT_EQ(-1, qxText_resolveFontNumFromNumAndModel(57, model3d, target));
    // a font the target lacks is added to it only if it is installed
    EXPECT_EQ(-1, qxText_resolveFontNumFromNumAndModel(3, model3d, target));

    int number = -1;
    EXPECT_EQ(SUCCESS, msapiText_getFontNumFromOtherModel(&number, 300, model3d, target));
    // Simplex was not in the target, so it is added there along with its type. The highest number
    // was 7, which makes it 8.
    EXPECT_EQ(8, number);
    EXPECT_EQ(1, qxText_getFontTypeFromNum(8, target));
    EXPECT_EQ(QX_ERROR, msapiText_getFontNumFromOtherModel(&number, 57, model3d, target));

    WChar name[256];
    // The file name is delivered even though the status is QX_ERROR; the next check relies on the
    // buffer, not on the status.
    EXPECT_EQ(QX_ERROR, msapiDgnFile_getFileNameFromDgnFileP(name, other));
    EXPECT_EQ(dgntest::wide(dir / "other.dgn"), name);
    mdlDgnFileObj_free(&other);
}

// Notes with id 4 is the one style entered, so the tests expect the next style added to the file
// under 5. TearDown drops the active style before the base class takes the file down, and empties
// the library list so that a later test can't find styles through it.
class TextStyles : public dgntest::DgnFixture
{
protected:
    void SetUp() override
    {
        DgnFixture::SetUp();
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_TextStyle, 4, L"Notes", nullptr, 0));
        hostTesting::clearKeyins();
        hostTesting::clearSynonymsSynched();
    }
    void TearDown() override
    {
        qxTextStyle_setActiveNone();
        hostTesting::setDgnLibraries({});
        DgnFixture::TearDown();
    }
};

TEST_F(TextStyles, ActiveByNameAndLineSpacing)
{
    // Line spacing belongs to the active style: with none active, setting it fails and reading it
    // gives 0.
    EXPECT_EQ(QX_ERROR, qxText_setActiveLineSpaceType(2));
    EXPECT_EQ(0, qxText_getActiveLineSpaceType());
    EXPECT_EQ(QX_ERROR, qxTextStyle_setActiveByName(nullptr, nullptr, model3d, false));
    EXPECT_EQ(MDLERR_NOTFOUND, qxTextStyle_setActiveByName(L"Nope", nullptr, model3d, false));
    EXPECT_EQ(nullptr, DgnTextStyle::GetActive());

    TextStyleOverrideFlags flags{0x11};
    ASSERT_EQ(SUCCESS, qxTextStyle_setActiveByName(L"notes", &flags, model3d, false));
    ASSERT_NE(nullptr, DgnTextStyle::GetActive());
    EXPECT_STREQ(L"Notes", DgnTextStyle::GetActive()->GetName());
    EXPECT_EQ(4u, DgnTextStyle::GetActive()->GetID());
    EXPECT_EQ(0x11u, hostTesting::activeTextStyleOverrides());

    EXPECT_EQ(SUCCESS, qxText_setActiveLineSpaceType(3));
    EXPECT_EQ(3, msapiText_getActiveLineSpacingType());
    // With a style active the slant lands in that style's property, which is why it is read back
    // from the style below.
    EXPECT_EQ(0, msapiText_setActiveSlant(12.5));
    double slant = 0;
    EXPECT_EQ(SUCCESS, DgnTextStyle::GetActive()->GetProperty(TextStyle_Slant, slant));
    EXPECT_EQ(12.5, slant);

    EXPECT_EQ(0, qxTextStyle_setActiveNone());
    EXPECT_EQ(nullptr, DgnTextStyle::GetActive());
    EXPECT_EQ(0, qxText_getActiveLineSpaceType());
}

// A style's name is looked up whole: cut at 511 characters, a longer name found the style
// named by its first 511 and made that one active.
TEST_F(TextStyles, ALongNameFindsItsOwnStyleNotTheOneOfItsFirstCharacters)
{
    const std::wstring longest(511, L'S'), oneOver = longest + L"T";
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_TextStyle, 6, longest.c_str(), nullptr, 0));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_TextStyle, 7, oneOver.c_str(), nullptr, 0));
    struct Case
    {
        std::wstring name;
        // 0 means that no style has this name; the checks derive the expected status and the
        // absence of an active style from it.
        UInt32       id;
    } cases[] = {
        {longest, 6},
        {oneOver, 7},
        {oneOver + L"U", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name.size());
        EXPECT_EQ(c.id, qxTextStyle_getIdByName(c.name.c_str(), model3d, false));
        // Otherwise the style of the previous case could stay active, and the last case, which
        // expects none, could not tell a failed lookup from a wrong one.
        qxTextStyle_setActiveNone();
        EXPECT_EQ(c.id ? SUCCESS : MDLERR_NOTFOUND, qxTextStyle_setActiveByName(c.name.c_str(), nullptr, model3d, false));
        DgnTextStyle* active = DgnTextStyle::GetActive();
        EXPECT_EQ(c.id, active ? active->GetID() : 0u);
    }
}

TEST_F(TextStyles, LibraryStyleIsCopiedIntoTheActiveFile)
{
    std::wstring libPath = dgntest::wide(dir / "styles.dgnlib");
    DgnFileP lib = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&lib, libPath.c_str(), true));
    const UInt8 style[] = {1, 0, 1, 0, 34, 0, 0, 0, 0, 0, 0, 0, 0, 0x40};   /* line spacing 2 */
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(lib, DGNTABLE_TextStyle, 1, L"Titles", style, sizeof style));
    // The library is later reached through its path alone, so its style has to be on disk before
    // the file is freed.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(lib));
    mdlDgnFileObj_free(&lib);
    hostTesting::setDgnLibraries({libPath});

    EXPECT_EQ(MDLERR_NOTFOUND, qxTextStyle_setActiveByName(L"Titles", nullptr, model3d, false));
    // The last argument lets the search go on into the libraries. The style found is copied and
    // numbered for this file, 5 after Notes at 4, not 1 as in the library.
    ASSERT_EQ(SUCCESS, qxTextStyle_setActiveByName(L"Titles", nullptr, model3d, true));
    EXPECT_EQ(5u, DgnTextStyle::GetActive()->GetID());
    EXPECT_EQ(2, qxText_getActiveLineSpaceType());
    UInt32 id = 0;
    EXPECT_EQ(SUCCESS, mdlDgnFileObj_findTableEntry(&id, file, DGNTABLE_TextStyle, L"Titles"));
    EXPECT_EQ(5u, id);
}

TEST_F(TextStyles, AddToMasterOnlyUnderTheSameName)
{
    MdlTextStyle* style = nullptr;
    ASSERT_EQ(SUCCESS, mdlTextStyle_getByName(&style, nullptr, L"Notes", model3d, false));
    // Differing names refuse the copy and give 0, which is no style's id here.
    EXPECT_EQ(0u, qxTextStyle_addtoMaster(0, style, L"Copy", nullptr, L"Other"));
    EXPECT_EQ(5u, qxTextStyle_addtoMaster(0, style, L"Copy", nullptr, L"Copy"));
    // Repeating the call returns the existing id instead of adding a second entry.
    EXPECT_EQ(5u, qxTextStyle_addtoMaster(0, style, L"Copy", nullptr, L"Copy"));
    mdlTextStyle_free(style);
}

TEST_F(TextStyles, SlantOnlyStrictlyInsideAQuarterTurn)
{
    ASSERT_EQ(SUCCESS, ActiveParams::SetValue(7.0, ACTIVEPARAM_TEXTSLANT));
    // The limits themselves are refused, 90 and -90 as much as 135. A refusal must have no side
    // effect: no key-in, no synonym update, and the 7.0 set above stays.
    for (double refused : {90.0, -90.0, 135.0})
    {
        EXPECT_EQ(QX_ERROR, qxText_setActiveSlant(refused));
        EXPECT_TRUE(hostTesting::keyins().empty()) << refused;
        EXPECT_TRUE(hostTesting::synonymsSynched().empty()) << refused;
    }
    double slant = -1;
    EXPECT_EQ(0, qxText_getActiveSlant(&slant));
    EXPECT_EQ(7.0, slant);

    struct Case { double slant; const wchar_t* keyin; };
    // Italics follow from the slant being nonzero, whatever its sign: 0 switches them off, -30 on.
    for (Case c : {Case{0, L"textstyleset italics off"}, Case{-30, L"textstyleset italics on"}})
    {
        hostTesting::clearKeyins();
        hostTesting::clearSynonymsSynched();
        // QX_ERROR comes back for accepted slants too, so acceptance is judged by the key-in, the
        // synonym update and the stored value.
        EXPECT_EQ(QX_ERROR, qxText_setActiveSlant(c.slant));
        const auto& k = hostTesting::keyins();
        ASSERT_EQ(1u, k.size());
        EXPECT_EQ(hostTesting::KeyinRecord::Synchronized, k[0].kind);
        EXPECT_EQ(c.keyin, k[0].keyin);
        EXPECT_EQ(1, k[0].literal);
        EXPECT_EQ(INPUTQ_EOQ, k[0].position);
        EXPECT_EQ(L"", k[0].taskId);
        EXPECT_EQ(std::vector<Int32>{-6310}, hostTesting::synonymsSynched());
        EXPECT_EQ(0, qxText_getActiveSlant(&slant));
        EXPECT_EQ(c.slant, slant);
    }
}

} // namespace
