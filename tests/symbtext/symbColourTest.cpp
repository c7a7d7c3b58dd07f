// Colour texts over a design file's colour map and extended colours, and the host's colour
// model under them (descriptors by name, extended colours found, added, saved).
#include <cwchar>
#include <gtest/gtest.h>
#include <string>
#include "featureSymbText.h"
#include "host/testingColor.h"
#include "host/test_dgn_fixture.h"
#include "mdlColor.h"
#include "mdlColorTable.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"

namespace {

// The tests share a level "Walls" with colour 4, which is where the 4 in "(4) ByLevel" comes from.
// The level is made after the base set-up because it needs model3d.
class SymbColour : public dgntest::DgnFixture
{
protected:
    LevelId walls = 0;
    void SetUp() override
    {
        DgnFixture::SetUp();
        ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Walls", 12, &walls));
        UInt32 colour = 4;
        ASSERT_EQ(SUCCESS, mdlLevel_setSymbology(model3d, walls, &colour, nullptr, nullptr));
    }
    // Returns the text for a colour in the active model. The status is passed on only if asked
    // for, and the buffer starts empty so that a call that writes nothing gives an empty string.
    static std::wstring text(unsigned colour, const unsigned char* rgb = nullptr, bool level = false,
                             unsigned levelId = 0, int* status = nullptr)
    {
        wchar_t out[64] = L"";
        int st = qxSymb_getColourAsStringExt(out, colour, rgb, level, mdlModelRef_getActive(), levelId);
        if (status)
            *status = st;
        return out;
    }
};

TEST_F(SymbColour, TextsReadAsColours)
{
    // the default map is a grey ramp: white is entry 255, red is in no entry
    struct Case
    {
        const wchar_t* text;
        bool           ok;
        unsigned       colour;   // 0 = see rgb
        int            rgb[3];   // -1: rgbOut untouched
    } cases[] = {
        {L"ByLevel", true, COLOR_BYLEVEL, {-1}},       {L"(4) ByLevel", true, COLOR_BYLEVEL, {-1}},
        {L"bycell", true, COLOR_BYCELL, {-1}},          {L"300", true, 300, {-1}},
        {L"12,34", true, 0, {12, 34, 0}},               {L"1,2,3", true, 0, {1, 2, 3}},
        {L"(FF:80:00)", true, 0, {255, 128, 0}},        {L"300,256,7", true, 0, {44, 0, 7}},
        {L"(7:7:7)", true, 7, {7, 7, 7}},                {L"white", true, 255, {-1}},
        {L"light grey", false, 0, {-1}},                {L"12a", false, 12, {-1}},
        {L"mauve", false, 0, {-1}},                     {L"", false, 0, {-1}},
    };
    for (const Case& c : cases)
    {
        // The start value 999 shows that a failed reading still writes the colour: "mauve" leaves
        // 0, and "12a" leaves the leading number 12.
        unsigned colour = 999;
        unsigned char rgb[3] = {1, 1, 1};
        int st = qxSymb_getColourFromString(&colour, rgb, c.text);
        EXPECT_EQ(c.ok, st == 0) << c.text;
        if (c.rgb[0] < 0)
        {
            EXPECT_EQ(c.colour, colour) << c.text;
            // The first part still being 1 means that a number or a name was returned without any
            // RGB.
            EXPECT_EQ(1, rgb[0]) << c.text;
            continue;
        }
        EXPECT_EQ((std::vector<int>{c.rgb[0], c.rgb[1], c.rgb[2]}), (std::vector<int>{rgb[0], rgb[1], rgb[2]})) << c.text;
        // the colour is the host's raw colour: a table entry of that RGB, else a true colour
        RgbColorDef back{};
        ASSERT_EQ(SUCCESS, mdlColor_rgbColorFromRawColor(&back, colour, model3d)) << c.text;
        EXPECT_EQ((std::vector<int>{c.rgb[0], c.rgb[1], c.rgb[2]}), (std::vector<int>{back.red, back.green, back.blue}));
        // A colour is named only for "(7:7:7)", which meets entry 7 of the grey ramp. The other
        // RGB cases have 0 here and are checked through the conversion back.
        if (c.colour)
        {
            EXPECT_EQ(c.colour, colour) << c.text;
        }
    }
    unsigned colour = 5;
    // The RGB output may be null. With a null text, unlike an unreadable one, the colour isn't
    // written and stays 5.
    EXPECT_EQ(QX_ERROR, qxSymb_getColourFromString(&colour, nullptr, L"light grey"));
    EXPECT_EQ(0u, colour);
    EXPECT_EQ(QX_ERROR, qxSymb_getColourFromString(&colour, nullptr, L"12a"));
    EXPECT_EQ(12u, colour);
    colour = 5;
    EXPECT_EQ(QX_ERROR, qxSymb_getColourFromString(&colour, nullptr, nullptr));
    EXPECT_EQ(5u, colour);
}

TEST_F(SymbColour, ColourNameOutsideTheTableBecomesAnExtendedTrueColour)
{
    unsigned red = 0, again = 0;
    ASSERT_EQ(0, qxSymb_getColourFromString(&red, nullptr, L"Red"));
    ASSERT_EQ(0, qxSymb_getColourFromString(&again, nullptr, L"red"));
    EXPECT_EQ(red, again) << "the second reading finds the colour the first one added";
    // One extended colour after two readings shows that the name's case doesn't matter and that
    // nothing was added twice.
    EXPECT_EQ(1u, hostTesting::extendedColorCount(model3d));
    EXPECT_EQ(L"255,0,0", text(red));
    RgbColorDef table[256];
    ASSERT_EQ(SUCCESS, mdlColor_getColorTable(table, model3d));
    // Red now exists both as an extended colour and as entry 9 of the table; the next reading must
    // prefer the table.
    table[9] = {255, 0, 0};
    ASSERT_EQ(SUCCESS, mdlColor_attachColorTable(table, L"reds"));
    ASSERT_EQ(0, qxSymb_getColourFromString(&red, nullptr, L"RED"));
    EXPECT_EQ(9u, red) << "now an entry of the table";
}

TEST_F(SymbColour, ColoursWrittenAsText)
{
    const RgbColorDef teal{0, 128, 128}, book{10, 20, 30};
    unsigned trueColour = unsigned(mdlColor_elementColorFromRGB(&teal, model3d));
    unsigned bookColour = unsigned(hostTesting::addBookColor(model3d, L"RAL", L"Signal", book));
    const unsigned char given[3] = {1, 2, 3};
    // A given RGB replaces the text of the extended colour, "1,2,3" instead of "0,128,128", but
    // not that of table entry 255. An unknown level still gives a text, "(0) ByLevel", along with
    // an error. Extended number 300 isn't in the file and is written as the plain number. The true
    // colour value 0x0A0B0C gives 10,11,12.
    struct Case
    {
        unsigned             colour;
        const unsigned char* rgb;
        bool                 level;
        unsigned             levelId;
        const wchar_t*       text;
        bool                 ok;
    } cases[] = {
        {COLOR_BYLEVEL, nullptr, false, walls, L"ByLevel", true},
        {COLOR_BYLEVEL, nullptr, true, walls, L"(4) ByLevel", true},
        {COLOR_BYLEVEL, nullptr, true, 9999, L"(0) ByLevel", false},
        {COLOR_BYCELL, nullptr, true, walls, L"ByCell", true},
        {0, nullptr, false, 0, L"0", true},
        {255, given, false, 0, L"255", true},
        {trueColour, nullptr, false, 0, L"0,128,128", true},
        {bookColour, nullptr, false, 0, L"10,20,30", true},
        {trueColour, given, false, 0, L"1,2,3", true},
        {300, nullptr, false, 0, L"300", true},   // no such extended colour in the file
        {COLOR_TRUECOLOR_FLAG | 0x0A0B0C, nullptr, false, 0, L"10,11,12", true},
    };
    for (const Case& c : cases)
    {
        int st = 0;
        EXPECT_EQ(c.text, text(c.colour, c.rgb, c.level, c.levelId, &st)) << c.colour;
        EXPECT_EQ(c.ok, st == 0) << c.colour;
    }
    wchar_t out[32];
    EXPECT_EQ(0, qxSymb_getColourAsString(out, int(trueColour)));
    EXPECT_STREQ(L"0,128,128", out);
    EXPECT_EQ(0, qxSymb_getRGBAsString(out, given));
    EXPECT_STREQ(L"1,2,3", out);
    EXPECT_EQ(QX_ERROR, qxSymb_getColourAsStringExt(nullptr, 0, nullptr, false, model3d, 0));
}

// ByLevel, ByCell, an extended number the file lacks and a null model have no RGB here.
TEST_F(SymbColour, RgbOfAColourValue)
{
    const RgbColorDef teal{0, 128, 128}, book{10, 20, 30};
    unsigned trueColour = unsigned(mdlColor_elementColorFromRGB(&teal, model3d));
    unsigned bookColour = unsigned(hostTesting::addBookColor(model3d, L"RAL", L"Signal", book));
    struct Case
    {
        unsigned     colour;
        DgnModelRefP model;
        bool         ok;
        RgbColorDef  rgb;
    } cases[] = {
        {7, model3d, true, {7, 7, 7}},         {trueColour, model3d, true, teal},
        {bookColour, model3d, true, book},     {COLOR_BYLEVEL, model3d, false, {9, 9, 9}},
        {COLOR_BYCELL, model3d, false, {9, 9, 9}}, {7, nullptr, false, {9, 9, 9}},
        {300, model3d, false, {9, 9, 9}},
    };
    for (const Case& c : cases)
    {
        // The value 9 in all three parts must survive a failed call, so a caller's default colour
        // stays in place.
        RgbColorDef rgb{9, 9, 9};
        EXPECT_EQ(c.ok, comSymb_getRGBFromColour(&rgb, c.colour, c.model, 0) == 0) << c.colour;
        EXPECT_EQ((std::vector<int>{c.rgb.red, c.rgb.green, c.rgb.blue}), (std::vector<int>{rgb.red, rgb.green, rgb.blue}))
            << c.colour;
    }
}

TEST_F(SymbColour, HostKnowsWhatAnElementColourIs)
{
    const RgbColorDef book{10, 20, 30}, teal{0, 128, 128};
    Int32 bookColour = hostTesting::addBookColor(model3d, L"RAL", L"Signal", book);
    Int32 trueColour = mdlColor_elementColorFromRGB(&teal, model3d);
    // The book colour is the first one added to the file, so it gets the first extended number.
    EXPECT_EQ(Int32(COLOR_EXTENDED_BASE), bookColour);
    EXPECT_EQ(trueColour, mdlColor_elementColorFromRGB(&teal, model3d)) << "found, not added again";
    // The RGB is the same as the book colour's, yet the search for a true colour passes the book
    // entry over and returns another number.
    EXPECT_NE(bookColour, mdlColor_elementColorFromRGB(&book, model3d)) << "a book colour is no true colour";

    struct Case
    {
        UInt32         colour;
        StatusInt      status;
        bool           isTrue;
        const wchar_t *bookName, *colourName;
    } cases[] = {
        {5, SUCCESS, false, L"", L""},
        {UInt32(bookColour), SUCCESS, false, L"RAL", L"Signal"},
        {UInt32(trueColour), SUCCESS, true, L"", L""},
        {COLOR_BYLEVEL, MDLERR_BADARG, false, L"x", L"x"},
        {COLOR_BYCELL, MDLERR_BADARG, false, L"x", L"x"},
        {COLOR_EXTENDED_BASE + 50, MDLERR_BADARG, false, L"x", L"x"},
    };
    for (const Case& c : cases)
    {
        bool isTrue = false;
        // Both names start as "x". A plain table colour or a true colour empties them, while a
        // refused colour leaves them as they were.
        MSWChar bookName[COLOR_BOOKNAME_MAX] = L"x", colourName[COLOR_BOOKNAME_MAX] = L"x";
        EXPECT_EQ(c.status, mdlColor_extractColorInfo(nullptr, &isTrue, bookName, colourName, c.colour, model3d));
        EXPECT_EQ(c.isTrue, isTrue) << c.colour;
        EXPECT_STREQ(c.bookName, bookName);
        EXPECT_STREQ(c.colourName, colourName);
    }
    // All four outputs may be null, which leaves a plain check that the colour is known. The model
    // may not.
    EXPECT_EQ(SUCCESS, mdlColor_extractColorInfo(nullptr, nullptr, nullptr, nullptr, 5, model3d));
    EXPECT_EQ(MDLERR_BADARG, mdlColor_extractColorInfo(nullptr, nullptr, nullptr, nullptr, 5, nullptr));
    EXPECT_EQ(-256, mdlColor_elementColorFromRGB(&teal, nullptr));
    EXPECT_EQ(-256, mdlColor_elementColorFromRGB(nullptr, model3d));
    RgbColorDef table[256];
    EXPECT_EQ(MDLERR_BADARG, mdlColor_getColorTable(table, nullptr));
    EXPECT_TRUE(mdlColor_hasColorMap(model3d));
    EXPECT_FALSE(mdlColor_hasColorMap(nullptr));
}

// The element colour is set only if the lookup is asked for and the table has that RGB: white is
// entry 255 of the grey ramp and black entry 0. Blue isn't in the ramp, so it gets its RGB but
// 0xFFFFFFFF as element colour.
TEST_F(SymbColour, ColourNamesLookedUpInTheActiveTable)
{
    struct Case
    {
        const wchar_t* name;
        bool           lookup;
        StatusInt      status;
        UInt32         element;
        RgbColorDef    rgb;
    } cases[] = {
        {L"White", true, SUCCESS, 255, {255, 255, 255}},
        {L"white", false, SUCCESS, 0xFFFFFFFFu, {255, 255, 255}},
        {L"BLUE", true, SUCCESS, 0xFFFFFFFFu, {0, 0, 255}},
        {L"black", true, SUCCESS, 0, {0, 0, 0}},
        {L"mauve", true, MDLERR_BADARG, 77, {1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        // An unknown name such as "mauve" must leave both the RGB 1,1,1 and the element colour 77
        // unchanged.
        MSColorDescr d{{1, 1, 1}, 77};
        EXPECT_EQ(c.status, mdlColorDescr_setByColorName(&d, c.name, c.lookup)) << c.name;
        EXPECT_EQ(c.element, d.elementColor) << c.name;
        EXPECT_EQ((std::vector<int>{c.rgb.red, c.rgb.green, c.rgb.blue}), (std::vector<int>{d.rgb.red, d.rgb.green, d.rgb.blue}));
    }
}

TEST_F(SymbColour, ExtendedColoursSurviveSaveAndTextForm)
{
    const RgbColorDef teal{0, 128, 128}, book{10, 20, 30};
    Int32 trueColour = mdlColor_elementColorFromRGB(&teal, model3d);
    // The quotes in the book name test the text form, which must bring them back unchanged.
    Int32 bookColour = hostTesting::addBookColor(model3d, L"RAL \"Classic\"", L"Signal", book);
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(file));
    const std::string textPath = (dir / "drawing.txt").string();
    std::string error;
    ASSERT_EQ(SUCCESS, hostTesting::writeDgnText(file, textPath, &error)) << error;
    // The design file is closed before it is opened again from its path, so what is read below
    // comes from the saved file and not from memory.
    mdlSystem_closeDesignFile();

    // The first pass opens the saved design file, the second builds a new one from the text form;
    // both must give the same colours under the same numbers.
    for (int form = 0; form < 2; ++form)
    {
        DgnFileP reopened = nullptr;
        if (form == 0)
        {
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_open(&reopened, path.c_str(), true));
        }
        else
        {
            ASSERT_EQ(SUCCESS, hostTesting::readDgnText(&reopened, textPath, dgntest::wide(dir / "fromtext.dgn"), &error))
                << error;
        }
        DgnModelRefP root = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&root, reopened, 0));
        RgbColorDef rgb{};
        bool isTrue = false;
        MSWChar bookName[COLOR_BOOKNAME_MAX], colourName[COLOR_BOOKNAME_MAX];
        ASSERT_EQ(SUCCESS, mdlColor_extractColorInfo(&rgb, &isTrue, bookName, colourName, UInt32(bookColour), root));
        EXPECT_FALSE(isTrue);
        EXPECT_STREQ(L"RAL \"Classic\"", bookName);
        EXPECT_STREQ(L"Signal", colourName);
        EXPECT_EQ(30, rgb.blue);
        EXPECT_EQ(trueColour, mdlColor_elementColorFromRGB(&teal, root)) << form;
        // Still two colours after the lookup just above, so the true colour was found among the
        // stored ones and not added again.
        EXPECT_EQ(2u, hostTesting::extendedColorCount(root));
        mdlDgnFileObj_free(&reopened);
    }
}

} // namespace
