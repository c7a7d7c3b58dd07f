// Diagnostics texts, colours and images, file choosers, list-box selections as lists
// and window closing, over an application attached in process.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "mdl.h"
#include "qxColour.h"
#include "qxData.h"
#include "qxDebug.h"
#include "qxDialog.h"
#include "qxImage.h"
#include "qxListBox.h"
#include "qxStringDynamic.h"
#include "qxWindow.h"
#include "common/tempFolder.h"

namespace {

using TString = std::basic_string<TChar>;

/* ---- diagnostics ---- */

DialogMessage message(int type)
{
    // Empty braces matter here: tests set just the fields they need, and the formatter must not
    // meet leftover stack values in the rest.
    DialogMessage m{};
    m.messageType = type;
    return m;
}

// Builds a single press of the data button, which the formatter words as LEFT BUTTON DOWN
// SINGLE-CLICK. The three parameters drive the optional tail: a nonzero noDrag drops the drag
// part, a drag time of 0 reads DUMMY-DRAG, 1500 reads as 1.5000000, and a nonzero mask adds the
// qualifier keys.
DialogMessage preButton(UInt32 mask, Int32 drag, UInt8 noDrag)
{
    DialogMessage m = message(DIALOG_MESSAGE_PREBUTTON);
    m.u.preButton.buttonNumber = DATAPNT_BUTTON;
    m.u.preButton.buttonTrans = BUTTONTRANS_DOWN;
    m.u.preButton.clicked = 1;
    m.u.preButton.noDrag = noDrag;
    m.u.preButton.dragTime = drag;
    m.u.preButton.qualifierMask = mask;
    return m;
}

// Varies just the position. The other values are fixed so that each expected text ends in
// extentFlag = 1 and 300 x 40.
DialogMessage docked(int position)
{
    DialogMessage m = message(DIALOG_MESSAGE_DOCKEDEXTENT);
    // Filled by position, so the order of the fields counts: position, extent flag, then the two
    // extents printed as 300 x 40.
    m.u.dockedExtent = {position, 1, 300, 40};
    return m;
}

// The plain types sit on the edges of the known range: 0 and 49 have names, -1 and 50 fall just
// outside, and 27 and 45 are gaps inside it. Unknown types still succeed and print their number,
// and so do unknown dock positions such as 7 and -1.
TEST(Diagnostics, DialogMessageTexts)
{
    const struct
    {
        DialogMessage m;
        const TChar*  text;
    } cases[] = {
        {message(0), TEXT("Dialog msg CREATE")},
        {message(7), TEXT("Dialog msg SYNCH:")},
        {message(49), TEXT("Dialog msg HOOKRESOLVE")},
        {message(27), TEXT("Dialog msg UNKNOWN (27)")},
        {message(45), TEXT("Dialog msg UNKNOWN (45)")},
        {message(-1), TEXT("Dialog msg UNKNOWN (-1)")},
        {message(50), TEXT("Dialog msg UNKNOWN (50)")},
        {docked(7), TEXT("Dialog msg DOCKEDEXTENT, pos = <UNKNOWN>, extentFlag = 1, dockExtent = 300 x 40")},
        {docked(-1), TEXT("Dialog msg DOCKEDEXTENT, pos = <UNKNOWN>, extentFlag = 1, dockExtent = 300 x 40")},
        {docked(3), TEXT("Dialog msg DOCKEDEXTENT, pos = Top, extentFlag = 1, dockExtent = 300 x 40")},
        {preButton(0, 0, 0), TEXT("Dialog msg PREBUTTON: LEFT BUTTON DOWN SINGLE-CLICK DUMMY-DRAG")},
        {preButton(0, 1500, 0), TEXT("Dialog msg PREBUTTON: LEFT BUTTON DOWN SINGLE-CLICK DRAG 1.5000000 MILLISECS")},
        {preButton(0, 1500, 1), TEXT("Dialog msg PREBUTTON: LEFT BUTTON DOWN SINGLE-CLICK")},
        {preButton(12, 0, 0),
         TEXT("Dialog msg PREBUTTON: LEFT BUTTON DOWN SINGLE-CLICK DUMMY-DRAG QUALIFIER KEYS: 12 (<SHIFT><CTRL>)")},
        {preButton(1, 0, 1), TEXT("Dialog msg PREBUTTON: LEFT BUTTON DOWN SINGLE-CLICK QUALIFIER KEYS: 1 ([UNKNOWN])")},
    };
    for (const auto& c : cases)
    {
        // Declared inside the loop, so no case can pass on text left by the one before. The
        // longest expected text is about 100 characters, well within 200.
        TChar buffer[200];
        EXPECT_EQ(0, qxDebug_buildDialogHookMessage(buffer, 200, &c.m)) << c.m.messageType;
        // Wrapped in TString so that the characters are compared; two bare TChar pointers would be
        // compared as addresses.
        EXPECT_EQ(TString(c.text), TString(buffer));
    }
}

// Separates three kinds of bad call: a null message is an error but still leaves a readable text,
// a length of 0 is an error that must not touch the buffer, and a null buffer is an error. A
// buffer that is merely too short counts as success.
TEST(Diagnostics, MissingArgumentsAndShortBuffers)
{
    TChar buffer[200];
    EXPECT_EQ(QX_ERROR, qxDebug_buildDialogHookMessage(buffer, 200, nullptr));
    EXPECT_EQ(TString(TEXT("No dialog message ptr")), TString(buffer));

    DialogMessage m = preButton(12, 1500, 0);
    // A marker character: if the zero-length call wrote even a terminator, the x would be gone.
    buffer[0] = TEXT('x');
    EXPECT_EQ(QX_ERROR, qxDebug_buildDialogHookMessage(buffer, 0, &m));
    EXPECT_EQ(TEXT('x'), buffer[0]);
    EXPECT_EQ(QX_ERROR, qxDebug_buildDialogHookMessage(nullptr, 200, &m));

    // a 20-character buffer gets the text cut and terminated, nothing past it written
    TChar small[24];
    // Fills all 24 slots although the call is told of 20, so a write beyond the limit shows up as
    // a missing '#'.
    for (TChar& c : small)
        c = TEXT('#');
    EXPECT_EQ(0, qxDebug_buildDialogHookMessage(small, 20, &m));
    // 19 characters plus the terminator use up the 20 slots exactly; the limit includes the
    // terminator.
    EXPECT_EQ(TString(TEXT("Dialog msg PREBUTTO")), TString(small));
    EXPECT_EQ(TEXT('#'), small[20]);
}

// The code's highest byte becomes the first character, and a zero byte ends the string. 0x00414243
// therefore reads as empty, and 0x41420043 gives AB with the last byte hidden behind the zero.
TEST(Diagnostics, FourCharacterCodes)
{
    EXPECT_STREQ("lBox", qxDebug_fourCharCodeToString(RTYPE_ListBox));
    EXPECT_STREQ("", qxDebug_fourCharCodeToString(0x00414243));
    EXPECT_STREQ("AB", qxDebug_fourCharCodeToString(0x41420043));
}

/* ---- colours and images ---- */


TEST(Images, ColoursAndMaps)
{
    // Each channel is 255 minus its ink minus black, held at 0. In the second row red is 255 - 200
    // - 100 = -45, so 0, green is 255 - 100 - 100 = 55 and blue is 255 - 0 - 100 = 155.
    const struct { int c, m, y, k, r, g, b; } cmyk[] = {
        {0, 0, 0, 0, 255, 255, 255}, {200, 100, 0, 100, 0, 55, 155}, {0, 0, 0, 255, 0, 0, 0}};
    for (const auto& t : cmyk)
    {
        // -1 is no valid channel value, so an output the function failed to write cannot pass for
        // a correct 0.
        int r = -1, g = -1, b = -1;
        qxImage_convertCMYKToRGB(&r, &g, &b, t.c, t.m, t.y, t.k);
        EXPECT_EQ((std::vector<int>{t.r, t.g, t.b}), (std::vector<int>{r, g, b}));
    }
    // The near-white differs by one step in blue, which pins the test for white to an exact match
    // without tolerance.
    const RgbColorDef white{255, 255, 255}, almost{255, 255, 254}, black{0, 0, 0};
    EXPECT_TRUE(qxImage_colourIsWhite(&white));
    EXPECT_FALSE(qxImage_colourIsWhite(&almost));
    EXPECT_TRUE(qxImage_colourIsBlack(&black));
    // A null colour answers false, so callers may ask without checking the pointer first.
    EXPECT_FALSE(qxImage_colourIsBlack(nullptr));

    // The step is 255 / (n - 1) in whole numbers: 255 / 15 = 17 for 16 entries, 255 / 99 = 2 for
    // 100. With 100 entries the ramp therefore stops at 99 * 2 = 198, short of full white.
    const struct { int n, step; } maps[] = {{256, 1}, {16, 17}, {100, 2}};
    for (const auto& t : maps)
    {
        std::vector<UInt8> r(t.n), g(t.n), b(t.n);
        ASSERT_EQ(0, qxImage_setPlanarColourMapForGreyScale(r.data(), g.data(), b.data(), t.n));
        EXPECT_EQ(0, r[0]);
        EXPECT_EQ(t.step, g[1]);
        EXPECT_EQ((t.n - 1) * t.step, b[t.n - 1]);
    }
    // One entry leaves n - 1 = 0 intervals to spread the greys over, so the call must refuse it.
    UInt8 one[1];
    EXPECT_EQ(QX_ERROR, qxImage_setPlanarColourMapForGreyScale(one, one, one, 1));

    // Format 1 needs three bytes a pixel (4 wide, 12 bytes) and format 6 four (3 wide, 12 bytes).
    // Format 7 has no fixed row size and reports 0 even for a width of 10, as does a width of 0.
    const struct { int format, width, bytes; } rows[] = {{5, 9, 2}, {2, 5, 2}, {1, 4, 12}, {6, 3, 12}, {7, 10, 0}, {3, 0, 0}};
    for (const auto& t : rows)
        EXPECT_EQ(t.bytes, qxImage_getMSBytesPerRow(t.format, t.width)) << t.format;
    // With the same first argument, the flag alone moves the result between 3 and 2.
    EXPECT_EQ(3, qxImage_getRasterFormat(1, true));
    EXPECT_EQ(2, qxImage_getRasterFormat(1, false));
    EXPECT_EQ(6, qxImage_getRasterFormat(9, false));
}

// Converts in both directions against a real model, since a raw colour below the table's size is
// just an index whose RGB value depends on that model's colour table.
TEST(Images, RawColoursOverTheModelsTable)
{
    qmtest::TempFolder temp;
    const auto&        dir = temp.path();
    DgnFileP file = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (dir / "c.dgn").wstring().c_str(), true));
    // The file has to be made active before the next line, which asks for the active model rather
    // than for this file's model.
    ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
    DgnModelRefP model = mdlModelRef_getActive();
    const UInt8 orange[3] = {250, 140, 10};
    mdlColor_setRGB(model, 7, orange);
    RgbColorDef rgb{};
    ASSERT_EQ(0, qxColour_rgbColourFromRaw(&rgb, 7, model));
    EXPECT_EQ((std::vector<int>{250, 140, 10}), (std::vector<int>{rgb.red, rgb.green, rgb.blue}));
    UInt32 raw = 0;
    // Feeds the colour just read back in, and must find entry 7 again, so an exact match in the
    // table is preferred over any other encoding.
    ASSERT_EQ(0, qxColour_rgbColourToRaw(&raw, &rgb, model));
    EXPECT_EQ(7u, raw);
    // A colour that was not put in the table. Its raw value is left unchecked on purpose; what
    // counts is that converting it back gives 1, 2, 3 exactly and not the nearest table entry.
    const RgbColorDef odd{1, 2, 3};
    ASSERT_EQ(0, qxColour_rgbColourToRaw(&raw, &odd, model));
    ASSERT_EQ(0, qxColour_rgbColourFromRaw(&rgb, raw, model));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), (std::vector<int>{rgb.red, rgb.green, rgb.blue}));
    EXPECT_EQ(QX_ERROR, qxColour_rgbColourFromRaw(nullptr, 7, model));
    EXPECT_EQ(QX_ERROR, qxColour_rgbColourToRaw(&raw, nullptr, model));
    // Closed while temp is still in scope, so the design file is no longer open when the folder
    // object is destroyed.
    mdlSystem_closeDesignFile();
}

// Four pixels of three bytes each. Component c of pixel p moves from 3 * p + c to 4 * c + p: the
// value 6 is component 2 of pixel 1, at index 5, and lands at 4 * 2 + 1 = 9. Using twelve distinct
// values means a misplaced byte cannot go unnoticed.
TEST(Images, ChunkyAndPlanarRoundTrip)
{
    const UInt8 chunky[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    UInt8 planar[12], back[12];
    ASSERT_EQ(0, qxImage_convertChunkyToPlanar(planar, chunky, 4, 3));
    const UInt8 expected[] = {1, 4, 7, 10, 2, 5, 8, 11, 3, 6, 9, 12};
    EXPECT_EQ(0, std::memcmp(expected, planar, 12));
    ASSERT_EQ(0, qxImage_convertPlanarToChunky(back, planar, 4, 3));
    EXPECT_EQ(0, std::memcmp(chunky, back, 12));
    EXPECT_EQ(QX_ERROR, qxImage_convertChunkyToPlanar(nullptr, chunky, 4, 3));
}

// Shrinking averages blocks of source pixels per channel and rounds halves up. The result keeps
// the row-planar layout, so a 2 x 2 image is two rows of 2 reds, 2 greens and 2 blues, 12 bytes in
// all.
TEST(Images, ResizeAveragesAndRefusesEnlargements)
{
    // 4 x 4, row-planar: each row 4 reds, 4 greens, 4 blues
    std::vector<UInt8> src(4 * 4 * 3);
    // A row takes 4 pixels * 3 channels = 12 bytes, with its channels starting at offsets 0, 4 and
    // 8. Reds differ in every pixel, so a block taken from the wrong place changes the average:
    // the lower left block is 20, 21, 30, 31, which gives 25.5 and rounds to 26.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            src[12 * y + x] = UInt8(10 * y + x);        // red
            src[12 * y + 4 + x] = UInt8(100 + x % 2);   // green: blocks average to 100.5
            src[12 * y + 8 + x] = 255;                  // blue
        }
    Point2d from{4, 4}, to{2, 2};
    // The resize call allocates the pixels and hands them over; the caller gives them back through
    // dlmSystem_mdlFree.
    UInt8* out = nullptr;
    ASSERT_EQ(0, qxImage_resizeRGB(&out, &to, src.data(), &from, nullptr));
    // block (0,0) reds 0,1,10,11 -> 5.5 -> 6; (1,0): 2,3,12,13 -> 7.5 -> 8; row 1: 26, 28
    const UInt8 expected[] = {6, 8, 101, 101, 255, 255, 26, 28, 101, 101, 255, 255};
    EXPECT_EQ(0, std::memcmp(expected, out, sizeof expected));
    dlmSystem_mdlFree(out);

    // Cleared again so that the last check can tell that a refused call leaves no buffer behind.
    out = nullptr;
    // Just one row taller and no wider, which shows that growth in a single direction is enough
    // for a refusal.
    Point2d bigger{4, 5};
    EXPECT_EQ(QX_ERROR, qxImage_resizeRGB(&out, &bigger, src.data(), &from, nullptr));
    EXPECT_EQ(nullptr, out);
}

/* a 3 x 2 RGB PNG: red, green, blue / (10,20,30), (40,50,60), (70,80,90) */
const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x03,
    0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0x12, 0x16, 0xf1, 0x4d, 0x00, 0x00, 0x00, 0x17, 0x49, 0x44, 0x41,
    0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xc0, 0x00, 0xc1, 0x5c, 0x22, 0x72, 0x1a, 0x46, 0x36, 0x6e, 0x01, 0x51, 0x00,
    0x33, 0x59, 0x04, 0xc0, 0xe4, 0x24, 0x98, 0xcb, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Returns the path as a wide string, the form the image functions take.
std::wstring writeFile(const std::filesystem::path& path, const void* data, size_t size)
{
    // The stream is a temporary, destroyed at the end of this statement; that flushes and closes
    // the file, so it is complete before a test reads it.
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), std::streamsize(size));
    return path.wstring();
}

// Covers both ways of finding an image type, by content and by extension, and then the decoded
// pixel layout at the file's own size and at a requested one.
TEST(Images, PngFileReadsIntoRowPlanarBytes)
{
    qmtest::TempFolder temp;
    const auto&        dir = temp.path();
    std::wstring png = writeFile(dir / "logo.png", kPng, sizeof kPng);
    // The same bytes without an extension, so the type can be found from the content alone.
    std::wstring noExt = writeFile(dir / "logo", kPng, sizeof kPng);
    std::wstring text = writeFile(dir / "notes.txt", "hello", 5);

    int type = 0;
    EXPECT_EQ(SUCCESS, mdlImage_typeFromFile(&type, noExt.c_str()));
    EXPECT_EQ(IMAGEFILE_PNG, type);
    // The two lookups fail with different codes: -123 when the content is not recognised, -126
    // when the extension is not.
    EXPECT_EQ(-123, mdlImage_typeFromFile(&type, text.c_str()));
    EXPECT_EQ(-126, mdlImage_typeFromExtension(&type, text.c_str()));
    // Looks at the name alone and ignores case; no such file has been created.
    EXPECT_EQ(SUCCESS, mdlImage_typeFromExtension(&type, L"C:\\pics\\A.PNG"));

    UInt8* rgb = nullptr;
    Point2d size{0, 0};
    ASSERT_EQ(0, qxImage_readFileToRGB(&rgb, &size, png.c_str(), IMAGEFILE_PNG, nullptr, nullptr));
    EXPECT_EQ(3, size.x);
    EXPECT_EQ(2, size.y);
    // Each row holds its reds, then greens, then blues. The second row's pixels (10,20,30),
    // (40,50,60), (70,80,90) thus become 10, 40, 70, then 20, 50, 80, then 30, 60, 90.
    const UInt8 expected[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 40, 70, 20, 50, 80, 30, 60, 90};
    EXPECT_EQ(0, std::memcmp(expected, rgb, sizeof expected));
    dlmSystem_mdlFree(rgb);

    // at a requested size: each pixel is taken from the nearest source pixel
    Point2d wanted{6, 1};
    ASSERT_EQ(0, qxImage_readFileToRGB(&rgb, &size, png.c_str(), IMAGEFILE_PNG, &wanted, nullptr));
    EXPECT_EQ(6, size.x);
    // Three source columns stretched to six double each pixel, so the reds 255, 0, 0 of the top
    // row become 255, 255, 0, 0, 0, 0. These six bytes are just the red part of the 18-byte row.
    const UInt8 wide[] = {255, 255, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(wide, rgb, sizeof wide));
    dlmSystem_mdlFree(rgb);
}

/* ---- dialogs of an attached application ---- */

const DialogItemRsc kItems[] = {
    {RTYPE_ListBox, 1, {5, 5, 120, 80}, L"Rows", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ListBox, 2, {5, 90, 120, 80}, L"Pairs", nullptr, 0, 0, 0, nullptr, 0},
};
// The closing 2 is the number of entries in kItems and must change along with that array.
const DialogBoxRsc kDialog = {300, L"Lists", 0, 0, {0, 0, 200, 200}, kItems, 2};

// Global because the form's items refer to these by name in their access strings; the Form fixture
// publishes the addresses and resets the values before each test.
Int16 gShort;
UInt32 gUnsigned;
double gSpin;
// Several entries exist for one test's sake: the two toggles share id 14 so that duplicates can be
// told apart by position, items 12, 13, 14 and 16 have no access string, and item 15's access
// string is an expression instead of a plain variable name.
const DialogItemRsc kFormItems[] = {
    {RTYPE_Text, 10, {20, 30, 80, 12}, L"Short", "gShort", 0, 0, 0, nullptr, 0},
    {RTYPE_Text, 11, {20, 50, 80, 12}, L"Unsigned", "gUnsigned", 0, 0, 0, nullptr, 0},
    {RTYPE_PushButton, 12, {20, 70, 40, 14}, L"Go", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_MLText, 13, {20, 90, 120, 40}, L"Notes", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ToggleButton, 14, {20, 140, 40, 12}, L"A", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ToggleButton, 14, {70, 140, 40, 12}, L"B", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_Text, 15, {20, 160, 80, 12}, L"Spin", "gSpin * 2", 0, 0, 0, nullptr, 0},
    {RTYPE_Tree, 16, {150, 5, 40, 40}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
};
// 8 counts the entries of kFormItems, with both toggles of id 14 included.
const DialogBoxRsc kForm = {301, L"Form", 0, 0, {0, 0, 200, 200}, kFormItems, 8};
const MdlResourceEntry kEntries[] = {{RTYPE_DialogBox, 300, &kDialog, sizeof kDialog},
                                     {RTYPE_DialogBox, 301, &kForm, sizeof kForm}};
const MdlResourceTable kResources = {kEntries, 2};

// Base of the dialog tests: attaches an application that owns the two dialog resources, and undoes
// it after each test so that no dialog or host setting carries over to the next.
class Dialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = hostTesting::attachApplication(L"DLGTEST", &kResources);
        // Points the user preferences into the temporary folder, so a test can write its own file
        // without touching real settings.
        hostTesting::defineCfgVar(L"MS_USERPREF", (dir / "userpref.rsc").wstring().c_str(), 6);
    }
    void TearDown() override
    {
        hostTesting::unloadApplication(app, 0);
        // Scripted answers and configuration variables belong to the host and not to this object,
        // so they outlive the fixture unless they are cleared here.
        hostTesting::clearScript();
        hostTesting::resetCfgVars();
    }
    qmtest::TempFolder    temp;
    // Must stay below temp: members are initialised in order of declaration, and this one calls
    // temp.path().
    std::filesystem::path dir = temp.path();
    MdlDescP app = nullptr;
};

// An extension is added when the typed name has none and the pattern's own extension is free of
// wildcards. So *.dgn completes "site", *.* and *.dg? leave it alone, and "site.v8" keeps what was
// typed.
TEST_F(Dialogs, SingleFileCompletesThePatternsExtension)
{
    const struct { const WChar* pattern; const WChar* typed; const WChar* result; } cases[] = {
        {L"*.dgn", L"/data/site", L"/data/site.dgn"},
        {L"*.*", L"/data/site", L"/data/site"},
        {L"*.dgn", L"/data/site.v8", L"/data/site.v8"},
        {L"*.dg?", L"/data/site", L"/data/site"},
    };
    for (const auto& c : cases)
    {
        // Queued before the request, because the chooser takes its answer from the script instead
        // of waiting for a user.
        hostTesting::pushFileAnswer(c.typed);
        // The buffer works in both directions: its text is the proposed name on the way in and the
        // chosen path on the way out.
        WChar out[MAXFILELENGTH] = L"proposed.dgn";
        FileOpenParams params{};
        params.openFlags = 16;
        params.defaultFilter = c.pattern;
        ASSERT_EQ(0, qxDialog_requestSingleFileExt(out, &params));
        EXPECT_EQ(std::wstring(c.result), out);
    }
    // the chooser opened on the buffer's text
    EXPECT_EQ(L"proposed.dgn", hostTesting::lastFileChooser().defaultFile);

    // No answer is queued this time; a cancelled request must leave the caller's text as it was.
    WChar out[MAXFILELENGTH] = L"keep me";
    FileOpenParams params{};
    params.defaultFilter = L"*.dgn";
    EXPECT_EQ(QX_ERROR, qxDialog_requestSingleFileExt(out, &params));   // nothing scripted: cancelled
    EXPECT_EQ(std::wstring(L"keep me"), out);
}

// The last folder is kept in the preference file as a character array whose resource id is the
// dialog id, here 77. It is looked up when remembering is asked for; otherwise the chooser gets an
// empty folder and different flags.
TEST_F(Dialogs, RememberedFolderComesFromTheUserPreferences)
{
    RscFileHandle h = 0;
    ASSERT_EQ(SUCCESS, mdlDialog_userPrefFileOpen(&h, RSC_READWRITE));
    const char folder[] = "/projects/roads/";
    // sizeof counts the terminating zero, so the stored folder is a complete C string.
    ASSERT_EQ(SUCCESS, mdlResource_add(h, RTYPE_CharArray, 77, folder, sizeof folder));
    // Closed before the chooser runs, since the request has to open the preference file for
    // itself.
    mdlResource_closeFile(h);

    const struct { bool remember; int flags; const WChar* folder; } cases[] = {
        {true, 4128, L"/projects/roads/"},
        {false, 16, L""},
    };
    for (const auto& c : cases)
    {
        hostTesting::pushFileAnswer(L"/projects/roads/a.dgn");
        WChar out[MAXFILELENGTH] = L"";
        ASSERT_EQ(0, qxDialog_requestSingleFile(out, nullptr, L"*.dgn,Design files", L"Pick", c.remember, 77));
        EXPECT_EQ(std::wstring(L"/projects/roads/a.dgn"), out);
        const auto& chooser = hostTesting::lastFileChooser();
        EXPECT_EQ(c.flags, chooser.flags);
        EXPECT_EQ(c.folder, chooser.defaultDir);
        // The filter argument was "*.dgn,Design files"; just the part before the comma becomes the
        // default pattern.
        EXPECT_EQ(L"*.dgn", chooser.defaultFilter);
        EXPECT_EQ(77, chooser.dialogId);
    }
    EXPECT_EQ(QX_ERROR, qxDialog_requestSingleFile(nullptr, nullptr, L"*.dgn", L"Pick", true, 77));
}

// Adds an open dialog 300 whose first list box shows ten single-column strings, and whose second
// shows a list model of four rows and two columns.
class Lists : public Dialogs
{
protected:
    void SetUp() override
    {
        // The base must run first: dialog 300 is a resource of the application it attaches.
        Dialogs::SetUp();
        db = mdlDialog_open(0, 300);
        ASSERT_NE(nullptr, db);
        rows = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, 1, 0)->rawItemP;
        pairs = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, 2, 0)->rawItemP;
        list = mdlStringList_create(0, 0);
        for (int i = 0; i < 10; ++i)
        {
            // -1 inserts at the end, and the call reports the new index in at, which the next line
            // needs to set the text.
            long at = 0;
            mdlStringList_insertMember(&at, list, -1, 1);
            mdlStringList_setMember(list, at, (L"row" + std::to_wstring(i)).c_str(), nullptr);
        }
        mdlDialog_listBoxSetStrListP(rows, list, 1);
        model = mdlListModel_create(2);
        // "C, D" holds the separator and so forces quoting, and "A" occurs in two rows with
        // different second cells, so that matching whole rows has to look beyond the first column.
        const WChar* cells[][2] = {{L"A", L"1"}, {L"B", L"1"}, {L"A", L"2"}, {L"C, D", L"3"}};
        for (auto& r : cells)
        {
            ListRow* row = mdlListRow_create(model);
            for (int c = 0; c < 2; ++c)
                mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, c), r[c], true);
            mdlListModel_addRow(model, row);
        }
        mdlDialog_listBoxSetListModelP(pairs, model, 2);
    }
    void TearDown() override
    {
        // The dialog goes first because its list boxes still refer to the model and the string
        // list; those follow, and the application is detached last.
        mdlWindow_close(db, 0);
        mdlListModel_destroy(model, true);
        mdlStringList_destroy(list);
        Dialogs::TearDown();
    }
    // Returns an item's selection as one comma-separated text. Column -1 means whole rows, and
    // collapse allows the keywords <ALL> and <NONE> in place of the names. A null result becomes
    // "(null)", so a failure shows up in the comparison instead of crashing it.
    TString selection(RawItemHdr* item, int column, bool collapse)
    {
        TChar* out = nullptr;
        EXPECT_EQ(0, qxListBox_getSelectionAsListExt(&out, item, column, nullptr, TEXT("\""), collapse));
        TString text = out ? out : TEXT("(null)");
        qxStringDynamic_free(&out);
        return text;
    }
    // Walks the selected cells and reports each row once. A row with two selected cells comes up
    // twice in succession, so comparing with the last row found is enough to drop the repeat.
    std::vector<int> selectedRows(RawItemHdr* item)
    {
        std::vector<int> found;
        bool more = false;
        // Row -1 starts the walk before the first row; each call then moves row and col on to the
        // next selected cell.
        int row = -1, col = 0;
        while (mdlDialog_listBoxGetNextSelection(&more, &row, &col, item) == SUCCESS && more)
            if (found.empty() || found.back() != row)
                found.push_back(row);
        return found;
    }
    MSDialog* db = nullptr;
    RawItemHdr* rows = nullptr;
    RawItemHdr* pairs = nullptr;
    StringList* list = nullptr;
    ListModel* model = nullptr;
};

// Follows a selection through its states: none, all, a range and its inverse, then the two-column
// list. With collapse off, a full selection is spelled out name by name.
TEST_F(Lists, SelectionsBecomeListsAndKeywords)
{
    EXPECT_EQ(TString(TEXT("<NONE>")), selection(rows, 0, true));
    ASSERT_EQ(0, qxListBox_selectAll(rows));
    EXPECT_EQ(10u, selectedRows(rows).size());
    EXPECT_EQ(TString(TEXT("<ALL>")), selection(rows, 0, true));
    EXPECT_EQ(TString(TEXT("row0,row1,row2,row3,row4,row5,row6,row7,row8,row9")), selection(rows, 0, false));

    ASSERT_EQ(0, qxListBox_selectNone(rows));
    // Selects rows 2 to 3 in columns 0 to 0; row bounds come first, then column bounds.
    mdlDialog_listBoxSelectCells(rows, 2, 3, 0, 0, true, false);
    EXPECT_EQ(TString(TEXT("row2,row3")), selection(rows, 0, true));
    ASSERT_EQ(0, qxListBox_selectInvert(rows));
    EXPECT_EQ((std::vector<int>{0, 1, 4, 5, 6, 7, 8, 9}), selectedRows(rows));

    // whole rows of a list model, each cell a CSV field
    mdlDialog_listBoxSelectCells(pairs, 2, 3, 0, 1, true, false);
    EXPECT_EQ(TString(TEXT("A,2,\"C, D\",3")), selection(pairs, -1, false));
    // an offset reads the cell that many columns to the right of each selected one
    qxListBox_selectNone(pairs);
    mdlDialog_listBoxSelectCells(pairs, 0, 1, 0, 0, true, false);
    EXPECT_EQ(TString(TEXT("1,1")), selection(pairs, 1, false));

    EXPECT_EQ(QX_ERROR, qxListBox_selectAll(nullptr));
    EXPECT_EQ(QX_ERROR, qxListBox_getSelectionAsListExt(nullptr, rows, 0, nullptr, nullptr, true));
}

// The reverse of reading a selection: keywords or a quoted list pick the rows. Found rows come
// back in list order, not in the order of the text.
TEST_F(Lists, ListsSelectTheRowsTheyName)
{
    EXPECT_EQ(SUCCESS, qxListBox_setSelectionAsListExt(TEXT("<ALL>"), rows, 0, TEXT(" "), TEXT(" "), TEXT(","), TEXT("\""), true));
    EXPECT_EQ(10u, selectedRows(rows).size());
    EXPECT_EQ(SUCCESS, qxListBox_setSelectionAsListExt(TEXT("<NONE>"), rows, 0, TEXT(" "), TEXT(" "), TEXT(","), TEXT("\""), true));
    EXPECT_TRUE(selectedRows(rows).empty());

    // The blank before row2 is trimmed before matching. "nothing" names no row, yet the call
    // succeeds with the last argument true; further down, a list with no match at all and that
    // argument false is an error.
    EXPECT_EQ(SUCCESS, qxListBox_setSelectionAsListExt(TEXT("row7, row2,nothing"), rows, 0, TEXT(" "), TEXT(" "), TEXT(","), TEXT("\""), true));
    EXPECT_EQ((std::vector<int>{2, 7}), selectedRows(rows));
    qxListBox_selectNone(rows);
    EXPECT_EQ(QX_ERROR, qxListBox_setSelectionAsListExt(TEXT("nothing"), rows, 0, nullptr, nullptr, TEXT(","), nullptr, false));

    // whole rows: "A" and "2" are found in different rows first, so the search restarts at row 2
    EXPECT_EQ(SUCCESS, qxListBox_setSelectionAsListExt(TEXT("A,2,\"C, D\",3"), pairs, -1, TEXT(" "), TEXT(" "), TEXT(","), TEXT("\""), false));
    EXPECT_EQ((std::vector<int>{2, 3}), selectedRows(pairs));
    EXPECT_EQ(QX_ERROR, qxListBox_setSelectionAsListExt(nullptr, pairs, -1, nullptr, nullptr, TEXT(","), nullptr, false));
}

// With a null path both calls ask through the file chooser. The id 5 is saved along with the bytes
// and must come back on loading.
TEST_F(Dialogs, BlobsWithoutAPathGoToTheChosenFile)
{
    const UInt8 data[] = {1, 2, 3, 4};
    std::filesystem::path chosen = dir / "chosen.bin";
    hostTesting::pushFileAnswer(chosen.wstring());
    ASSERT_EQ(0, qxData_saveRawDataToFile(data, sizeof data, 5, TEXT("Save"), TEXT("*.bin"), nullptr, 0));
    EXPECT_TRUE(std::filesystem::exists(chosen));
    // Each request uses up one scripted answer, so loading needs its own.
    hostTesting::pushFileAnswer(chosen.wstring());
    UInt8* back = nullptr;
    UInt64 size = 0;
    int id = 0;
    ASSERT_EQ(0, qxData_loadRawDataFromFile(&back, &size, &id, TEXT("Open"), TEXT("*.bin"), nullptr, 0));
    EXPECT_EQ(5, id);
    // Stops the test on a wrong size, since the comparison below would otherwise read beyond the
    // loaded buffer.
    ASSERT_EQ(sizeof data, size);
    EXPECT_EQ(0, std::memcmp(data, back, sizeof data));
    dlmSystem_mdlFree(back);
}

TEST_F(Dialogs, ClosedWindowIsGone)
{
    MSDialog* db = mdlDialog_open(0, 300);
    ASSERT_NE(nullptr, db);
    EXPECT_EQ(SUCCESS, qxWindow_close(db));
    EXPECT_EQ(nullptr, mdlDialog_find(300, nullptr));
}

// Opens dialog 301 with its variables published, and collects the host's events as text so that
// tests can compare whole sequences.
class Form : public Dialogs
{
protected:
    void SetUp() override
    {
        Dialogs::SetUp();
        // Reset for each test, because applying an item writes into these globals; one test leaves
        // 77 in gShort.
        gShort = -12;
        // Above the largest signed 32-bit value, 2147483647, so treating it as signed would show
        // as a negative number.
        gUnsigned = 4000000000u;
        gSpin = 1.25;
        // The variables are published before the dialog opens, so the names in the access strings
        // are known by the time its items are set up.
        SymbolSet* set = mdlCExpression_initializeSet(1, 0, true);
        mdlDialog_publishBasicVariable(set, CEXPR_TYPE_SHORT, "gShort", &gShort);
        mdlDialog_publishBasicVariable(set, CEXPR_TYPE_UINT, "gUnsigned", &gUnsigned);
        mdlDialog_publishBasicVariable(set, CEXPR_TYPE_DOUBLE, "gSpin", &gSpin);
        db = qxDialog_open(301);
        ASSERT_NE(nullptr, db);
        // Drops what opening the form recorded; the expected sequences then begin with the test's
        // own calls.
        hostTesting::clearEvents();
    }
    void TearDown() override
    {
        // A test that stopped early may leave the completion bar open. It is closed ahead of the
        // status bar it is drawn in, and both before the application goes.
        if (qxDialog_statusGetCompletionBarDBSP())
            qxDialog_statusCloseCompletionBar();
        if (MSDialog* status = mdlDialog_find(DIALOGID_StatusBar, nullptr))
            mdlWindow_close(status, 0);
        Dialogs::TearDown();
    }
    std::vector<std::string> events()
    {
        std::vector<std::string> lines;
        for (const auto& e : hostTesting::events())
            lines.push_back(hostTesting::describe(e));
        return lines;
    }
    MSDialog* db = nullptr;
};

// Index 0 is the rearmost dialog and the highest index the front one: after 300 was opened on top,
// asking for 301 again swaps the two.
TEST_F(Form, OpenFindsTheOpenDialogAndScreensAndDocking)
{
    MSDialog* lists = qxDialog_open(300);
    EXPECT_EQ(db, qxDialog_open(301));   // no second copy: brought to the front
    EXPECT_EQ(db, mdlDialog_getByIndex(1));
    EXPECT_EQ(lists, mdlDialog_getByIndex(0));
    mdlWindow_close(lists, 0);

    hostTesting::setScreenSize(1, 2560, 1440);
    // -7 shows whether height was written: either output may be null, and the other is still
    // filled.
    int width = 0, height = -7;
    EXPECT_EQ(0, qxDialog_getScreenSize(&width, nullptr, 1));
    EXPECT_EQ(2560, width);
    EXPECT_EQ(-7, height);
    EXPECT_EQ(0, qxDialog_getScreenSize(&width, &height, 0));
    EXPECT_EQ(1080, height);

    EXPECT_FALSE(qxDialog_isNETDocked(db));
    // Hidden panes count as docked too, whether they are expanded or collapsed.
    for (int state : {WINDOW_DOCKSTATE_DOCKED, WINDOW_DOCKSTATE_AUTOHIDE_EXPANDED, WINDOW_DOCKSTATE_AUTOHIDE_COLLAPSED})
    {
        hostTesting::setDockState(db, state);
        EXPECT_TRUE(qxDialog_isNETDocked(db)) << state;
    }
    // a dockable dialog is sized through its docking frame
    BSIRect before{}, after{};
    mdlWindow_extentGet(&before, db);
    ASSERT_EQ(0, qxDialog_setNETDockable(db, true));
    ASSERT_EQ(0, qxDialog_setSize(db, 300, 120));
    mdlWindow_extentGet(&after, db);
    EXPECT_EQ(before.corner.x, after.corner.x);
    mdlWindow_extentGet(&after, mdlWindow_getDockingParent(db));
    // Corners are inclusive, so a width of 300 spans 299 from origin to corner. The dialog's own
    // corner stayed put above because the size went to the frame.
    EXPECT_EQ(299, after.corner.x - after.origin.x);
    EXPECT_EQ(QX_ERROR, qxDialog_setSize(nullptr, 1, 1));
}

TEST_F(Form, ExtentsOfTextItemsReadOneLarger)
{
    Sextent e{};
    ASSERT_NE(nullptr, qxDialog_itemGetExtent(db, 10, RTYPE_Text, &e));
    EXPECT_EQ((std::vector<int>{21, 31, 80, 12}), (std::vector<int>{e.x, e.y, e.width, e.height}));
    // Just y is passed. The missing x is filled from the extent as read, 21 instead of the
    // resource's 20, and written back, while the given 40 is stored unchanged.
    Int16 y = 40;
    ASSERT_EQ(0, qxDialog_itemMove(db, 10, RTYPE_Text, nullptr, &y));
    const Sextent& kept = mdlDialog_itemGetByTypeAndId(db, RTYPE_Text, 10, 0)->extent;
    EXPECT_EQ(21, kept.x);   // moved one unit right too
    EXPECT_EQ(40, kept.y);
    Int16 width = 99;
    ASSERT_EQ(0, qxDialog_itemMoveAndResize(db, 11, RTYPE_Text, nullptr, nullptr, &width, nullptr));
    const Sextent& other = mdlDialog_itemGetByTypeAndId(db, RTYPE_Text, 11, 0)->extent;
    // Item 11 sits at 20, 50 in the resource; the coordinates left out shift by two, to 22 and 52,
    // while the width that was passed is stored as 99.
    EXPECT_EQ((std::vector<int>{22, 52, 99}), (std::vector<int>{other.x, other.y, other.width}));   // small font: 2

    // Filled with known values to show that a failed lookup leaves the caller's extent alone.
    Sextent untouched{1, 2, 3, 4};
    EXPECT_EQ(nullptr, qxDialog_itemGetExtent(db, 99, RTYPE_Text, &untouched));
    EXPECT_EQ(1, untouched.x);
    EXPECT_EQ(QX_ERROR, qxDialog_itemMove(db, 99, RTYPE_Text, &y, &y));

    // Duplicates are counted from 1, so 2 means the second toggle with id 14, the one at x = 70.
    // Button 12 exists once, and asking for its second copy gives null.
    DialogItem* second = qxDialog_itemGetDuplicated(db, RTYPE_ToggleButton, 14, 2);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(70, second->extent.x);
    EXPECT_EQ(nullptr, qxDialog_itemGetDuplicated(db, RTYPE_PushButton, 12, 2));
    // Lies within the second toggle, x 70 to 110 and y 140 to 152, and to the right of the first,
    // which ends at 60.
    Point2d inside{75, 145};
    EXPECT_EQ(second, qxDialog_itemGetByCoord(db, &inside));
}

TEST_F(Form, ValuesAsText)
{
    TChar text[64];
    EXPECT_EQ(0, qxDialog_itemGetValueAsString(text, 64, db, RTYPE_Text, 10));
    // An item without an access string is an error, yet the buffer still gets a message. Three
    // item types are named in it; the toggle gets the general wording.
    const struct { UInt32 type; Int32 id; const TChar* text; } missing[] = {
        {RTYPE_PushButton, 12, TEXT("<No access string for Button>")},
        {RTYPE_MLText, 13, TEXT("<No access string for MLText>")},
        {RTYPE_Tree, 16, TEXT("<No access string for Tree>")},
        {RTYPE_ToggleButton, 14, TEXT("<No access string>")},
    };
    for (const auto& m : missing)
    {
        EXPECT_EQ(QX_ERROR, qxDialog_itemGetValueAsString(text, 64, db, m.type, m.id));
        EXPECT_EQ(TString(m.text), TString(text));
    }

    MSValueDescr v{};
    // The type decides how much of the slot counts. 0xFFF4 as a 16-bit short is 65524 - 65536 =
    // -12; 0x100000007 is 4294967296 + 7 in full, but 7 when just the low 32 bits are read. A
    // negative type is reported as an array and an unknown one as empty text, both with an error.
    const struct { Int32 type; Int64 slot; const TChar* text; int status; } descr[] = {
        {FMT_SHORT, 0xFFF4, TEXT("-12"), 0},
        {FMT_ULONG, 4000000000LL, TEXT("4000000000"), 0},
        {FMT_LONG, -5, TEXT("-5"), 0},
        {FMT_INT64SLOT, 0x100000007LL, TEXT("7"), 0},
        {FMT_UINT64, 0x100000007LL, TEXT("4294967303"), 0},
        {-3, 0, TEXT("Array of type -3 (FFFFFFFD)"), QX_ERROR},
        {99, 0, TEXT(""), QX_ERROR},
    };
    for (const auto& d : descr)
    {
        v.formatType = d.type;
        // Writes the full 64 bits of the union, so no bytes of the previous case remain; on a
        // little-endian machine the narrower types read its low bytes.
        v.value.i64Val = d.slot;
        EXPECT_EQ(d.status, qxMisc_getStringFromValueDescr(text, 64, &v)) << d.type;
        EXPECT_EQ(TString(d.text), TString(text)) << d.type;
    }
    v.formatType = FMT_DOUBLE;
    v.value.dVal = 2.5;
    qxMisc_getStringFromValueDescr(text, 64, &v);
    EXPECT_EQ(TString(TEXT("2.500000")), TString(text));
    EXPECT_EQ(QX_ERROR, qxMisc_getStringFromValueDescr(text, 0, &v));

    int out = 0;
    EXPECT_EQ(0, qxDialog_itemSetValueInt(77, db, 10, RTYPE_Text));
    // Returns 1 when the item's value went into the variable and 0 when there was nothing new to
    // apply, which is why the second call differs.
    EXPECT_EQ(1, qxDialog_itemApply(db, 10, RTYPE_Text));
    EXPECT_EQ(77, gShort);
    EXPECT_EQ(0, qxDialog_itemApply(db, 10, RTYPE_Text));
    EXPECT_EQ(0, qxDialog_itemGetValueInt(&out, db, 10, RTYPE_Text));
    EXPECT_EQ(77, out);

    // a spin box takes its access string's value
    RawItemHdr* spin = mdlDialog_itemGetByTypeAndId(db, RTYPE_Text, 15, 0)->rawItemP;
    EXPECT_EQ(0, qxDialog_spinBoxSync(spin));
    EXPECT_EQ(0, qxDialog_itemGetValueChar(text, 63, db, 15, RTYPE_Text));
    // gSpin is 1.25 and the access string doubles it. Three characters are compared, so the number
    // of decimals stays open.
    EXPECT_EQ(TString(TEXT("2.5")), TString(text).substr(0, 3));

    int marker = 0;
    qxValueDescr_setVoidPtr(&v, &marker);
    qxValueDescr_setVoidPtr(&v, nullptr);   // ignored
    EXPECT_EQ(&marker, qxValueDescr_getVoidPtr(&v));
}

// The dynamic getter appends to the string it is given, which is why two calls yield the text
// twice. The fixed getters copy into the caller's buffer.
TEST_F(Form, MultiLineTextsAppendAndSet)
{
    ASSERT_EQ(0, qxDialog_setMLText(db, 13, TEXT("two\nlines")));
    // Starts as null, meaning an empty string; the getter allocates and grows it, and the caller
    // frees it.
    TChar* grown = nullptr;
    ASSERT_EQ(0, qxDialog_getMLTextDynamic(db, 13, &grown));
    ASSERT_EQ(0, qxDialog_getMLTextDynamic(db, 13, &grown));
    EXPECT_EQ(TString(TEXT("two\nlinestwo\nlines")), TString(grown));
    qxStringDynamic_free(&grown);
    // The length passed counts characters without the terminator, so 4 needs 5 slots; the narrow
    // buffer below follows the same rule with 31 and 32.
    TChar cut[5];
    EXPECT_EQ(0, qxDialog_getMLText(db, 13, cut, 4));
    EXPECT_EQ(TString(TEXT("two\n")), TString(cut));
    char narrow[32];
    EXPECT_EQ(0, qxDialog_getMLTextA(db, 13, narrow, 31));
    EXPECT_STREQ("two\nlines", narrow);
    EXPECT_EQ(QX_ERROR, qxDialog_getMLTextDynamic(nullptr, 13, &grown));
    EXPECT_EQ(QX_ERROR, qxDialog_setMLText(db, 99, TEXT("x")));
}

TEST_F(Form, CompletionBarFollowsTheStatusBar)
{
    // before any open, and after an open while the status bar was closed: nothing
    qxDialog_statusUpdateCompletionBar(TEXT("early"), 10);
    qxDialog_statusOpenCompletionBar(TEXT("Reading"));
    EXPECT_EQ(nullptr, qxDialog_statusGetCompletionBarDBSP());
    qxDialog_statusUpdateCompletionBar(TEXT("still nothing"), 20);
    qxDialog_statusCloseCompletionBar();
    // The status text is still shown without a status bar dialog; the bar itself and its updates
    // leave no event.
    EXPECT_EQ((std::vector<std::string>{"status \"Reading\""}), events());

    MSDialog* status = mdlDialog_open(0, DIALOGID_StatusBar);
    ASSERT_NE(nullptr, status);
    // Removes the first half's event and those of opening the status bar, so the list below covers
    // one full cycle.
    hostTesting::clearEvents();
    qxDialog_statusOpenCompletionBar(TEXT("Reading"));
    EXPECT_EQ(status, qxDialog_statusGetCompletionBarDBSP());
    qxDialog_statusUpdateCompletionBar(TEXT("half"), 50);
    qxDialog_statusCloseCompletionBar();
    EXPECT_EQ(nullptr, qxDialog_statusGetCompletionBarDBSP());
    // The order is part of the check: text and dialog messages come before the bar appears at 0%,
    // and on closing the bar goes first, then the message, and last the blanked status and command
    // fields.
    EXPECT_EQ((std::vector<std::string>{
                  "status \"Reading\"",
                  "user message -10603 to dialog -400 \"Reading\"",
                  "user message -10601 to dialog -400",
                  "completion bar 0% \"\"",
                  "completion bar 50% \"half\"",
                  "completion bar closed",
                  "user message 10601 to dialog -400",
                  "status \" \"",
                  "command field \" \"",
              }),
              events());
}

// The pixels are kept in the caller's buffer together with their size, and the file is read again
// when the rectangle asks for another size.
TEST_F(Form, ImagesAreReadOnceForARectangleSize)
{
    std::filesystem::path png = dir / "logo.png";
    writeFile(png, kPng, sizeof kPng);
    hostTesting::defineCfgVar(L"QM_LOGO", png.wstring().c_str(), 6);
    UInt8* buffer = nullptr;
    Point2d size{0, 0};
    // Inclusive corners: 15 - 10 + 1 = 6 wide and 13 - 10 + 1 = 4 high.
    BSIRect rect{{10, 10}, {15, 13}};
    ASSERT_EQ(0, qxDialog_drawImageInWindow(&buffer, &size, db, &rect, TEXT("QM_LOGO"), true));
    EXPECT_EQ(6, size.x);
    EXPECT_EQ(4, size.y);
    // With the file gone, a second read would fail, so the next success proves that the kept
    // pixels were used.
    std::filesystem::remove(png);
    // the same size draws the kept pixels; another size must read the (now missing) file
    UInt8* kept = buffer;
    EXPECT_EQ(0, qxDialog_drawImageInWindow(&buffer, &size, db, &rect, TEXT("QM_LOGO"), false));
    EXPECT_EQ(kept, buffer);
    BSIRect wider{{10, 10}, {20, 13}};
    EXPECT_NE(0, qxDialog_drawImageInWindow(&buffer, &size, db, &wider, TEXT("QM_LOGO"), false));
    // The old pixels are given up before the new read, so a failure leaves null and not an image
    // of the wrong size.
    EXPECT_EQ(nullptr, buffer);
    EXPECT_EQ(QX_ERROR, qxDialog_drawImageInWindow(&buffer, &size, db, &rect, TEXT("QM_NO_SUCH_VAR"), false));
    // The first call's flag adds a frame one unit outside the rectangle, from 9,9 to 16,14. The
    // second call draws the image alone, and the two failed calls draw nothing.
    EXPECT_EQ((std::vector<std::string>{"drawing image in dialog 301 at 10,10 15,13",
                                        "drawing line style in dialog 301 at 0",
                                        "drawing frame in dialog 301 at 9,9 16,14",
                                        "drawing image in dialog 301 at 10,10 15,13"}),
              events());
}

// The button's corner 20, 70 plus the offset 2, 3 gives 22, 73. An icon of 8 x 6 then ends at 22 +
// 7 = 29 and 73 + 5 = 78. The call without a foreground colour fails and adds no event.
TEST_F(Form, IconsDrawAtTheItemCorner)
{
    const IconRsc icon{8, 6, nullptr, 0};
    const MSColorDescr fg{.paletteIndex = 10}, bg{.background = true};
    DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, 12, 0);
    Point2d offset{2, 3};
    EXPECT_EQ(0, qxDialogItem_drawIcon(db, &icon, item, &fg, &bg, &offset, 0));
    EXPECT_EQ(QX_ERROR, qxDialogItem_drawIcon(db, &icon, item, nullptr, &bg, nullptr, 0));
    EXPECT_EQ((std::vector<std::string>{"drawing icon in dialog 301 at 22,73 29,78"}), events());
}

} // namespace
