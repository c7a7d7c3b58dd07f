// Text elements and text nodes: justification names, nodes built from a buffer, the
// offsets of line spacing, white space and indentation, the fields of a node's lines.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "host/test_dgn_fixture.h"
#include "host/testingText.h"
#include "mdlTcb.h"
#include "qxText.h"

namespace {

using TString = std::basic_string<TChar>;

// Fixture for the tests that need elements. It holds one character size, one set of parameters and
// one origin, and the expected numbers below are worked out from these. text() makes a single text
// element and node() a text node with its lines; lineTexts() and u32At() read results back, the
// one through the library, the other straight from the bytes. A descriptor made by node() has to
// be released by the test with mdlElmdscr_freeAll, while text() hands out an owning pointer.
class TextElements : public dgntest::DgnFixture
{
protected:
    // Width 2 and height 3 per character: three characters make a box 6 long and 3 high, thirteen
    // a nominal width of 26.
    TextSizeParam size{2, 3, 0, {}};
    // The braces zero the whole struct before two values are set, so no field reaches the library
    // uninitialised. Justification 2 is the value of LB in the name table below.
    TextParamWide params = [] {
        TextParamWide p{};
        p.font = 4;
        p.just = 2;
        return p;
    }();
    DPoint3d      origin{100, 50, 0};

    // The fields come by value, which lets a test pass a braced list. Without fields the library
    // gets a null pointer instead of a parameter block with a count of 0.
    std::unique_ptr<MSElement> text(const wchar_t* chars, std::vector<TextEDField> fields = {},
                                    const RotMatrix* rotation = nullptr)
    {
        auto el = std::make_unique<MSElement>();
        // Points into the vector's storage, so it holds only until this function returns.
        TextEDParam ed{int(fields.size()), fields.data()};
        EXPECT_EQ(SUCCESS, mdlText_create(el.get(), nullptr, chars, &origin, rotation, &size, &params,
                                          fields.empty() ? nullptr : &ed, nullptr));
        return el;
    }

    /* a node of lines, owned by the caller */
    MSElementDescr* node(const std::vector<const wchar_t*>& lines)
    {
        // Lines are joined by line feeds with none after the last, so a final empty string leaves
        // a trailing feed: {"one", ""} becomes "one\n".
        std::wstring buffer;
        for (size_t i = 0; i < lines.size(); ++i)
            buffer += (i ? L"\n" : L"") + std::wstring(lines[i]);
        MSElementDescr* d = nullptr;
        EXPECT_EQ(0, qxTextNode_buildFromBuffer(&d, nullptr, buffer.c_str(), nullptr, &origin, nullptr, &size,
                                                &params, nullptr));
        return d;
    }

    // Follows the sibling links from the node's first component, so the result has the lines in
    // stored order and leaves the header out. It does not descend into components.
    static std::vector<std::wstring> lineTexts(const MSElementDescr* d)
    {
        std::vector<std::wstring> out;
        for (const MSElementDescr* c = d->h.firstElem; c; c = c->h.next)
        {
            WString s;
            EXPECT_EQ(SUCCESS, mdlText_extractString(&s, &c->el));
            out.push_back(s);
        }
        return out;
    }

    // Copies the four bytes instead of casting the pointer, because an offset into the element
    // need not suit the alignment of a UInt32.
    static UInt32 u32At(const MSElement& el, size_t at)
    {
        UInt32 v;
        std::memcpy(&v, el.bytes + at, 4);
        return v;
    }
};

// Checks both directions of the mapping. The values run without a gap from 0 to 14, then only the
// even ones from 16 to 24 have a name.
TEST(TextJustification, EveryNameReadsAndWritesBack)
{
    const struct { const TChar* name; int value; } table[] = {
        {TEXT("LT"), 0},   {TEXT("LC"), 1},   {TEXT("LB"), 2},   {TEXT("LMT"), 3},  {TEXT("LMC"), 4},
        {TEXT("LMB"), 5},  {TEXT("CT"), 6},   {TEXT("CC"), 7},   {TEXT("CB"), 8},   {TEXT("RMT"), 9},
        {TEXT("RMC"), 10}, {TEXT("RMB"), 11}, {TEXT("RT"), 12},  {TEXT("RC"), 13},  {TEXT("RB"), 14},
        {TEXT("LD"), 16},  {TEXT("LMD"), 18}, {TEXT("CD"), 20},  {TEXT("RMD"), 22}, {TEXT("RD"), 24},
    };
    for (const auto& c : table)
    {
        // 0 is the value of LT and also the answer for an unknown name, so for LT it is the way
        // back from value to name that tells the two apart.
        EXPECT_EQ(c.value, qxText_getJustFromString(c.name)) << c.name;
        TChar back[8] = {};
        EXPECT_EQ(0, qxText_setStringByJust(back, c.value));
        EXPECT_EQ(TString(c.name), back);
    }
}

// Names must match whole and in upper case: a lower-case name, a trailing space or a mere first
// letter gives 0, as null does. A caller cannot tell such a failure from LT by the result.
TEST(TextJustification, UnknownNamesAndValues)
{
    for (const TChar* name : {TEXT("XX"), TEXT(""), TEXT("lb"), TEXT("LB "), TEXT("L")})
        EXPECT_EQ(0, qxText_getJustFromString(name)) << name;
    EXPECT_EQ(0, qxText_getJustFromString(nullptr));

    // The old content must survive a refused value. 15 and 17 are gaps among the named values; -1
    // and 25 lie outside them.
    TChar buffer[8] = TEXT("keep");
    for (int value : {15, -1, 17, 25})
    {
        EXPECT_EQ(QX_ERROR, qxText_setStringByJust(buffer, value)) << value;
        EXPECT_EQ(TString(TEXT("keep")), buffer);
    }
    EXPECT_EQ(QX_ERROR, qxText_setStringByJust(nullptr, 2));
}

// Two line feeds in a row enclose an empty line, which counts as a line of its own: "a\n\nb" gives
// three.
TEST_F(TextElements, BufferOfLinesBuildsANodeKeepingEmptyLines)
{
    const wchar_t* buffer = L"a\n\nb";
    EXPECT_EQ(3, qxText_countBufferStrings(buffer));
    MSElementDescr* d = nullptr;
    int lines = 0;
    ASSERT_EQ(0, qxTextNode_buildFromBuffer(&d, nullptr, buffer, &lines, &origin, nullptr, &size, &params, nullptr));
    EXPECT_EQ(3, lines);
    EXPECT_EQ(TEXT_NODE_ELM, mdlElement_getType(&d->el));
    // The empty line is stored as a text holding a single line feed, not as an empty text, so code
    // that reads the lines back has to expect it.
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"\n", L"b"}), lineTexts(d));
    EXPECT_EQ(3u, u32At(d->el, 104));   // validated: the component count
    EXPECT_EQ(1, d->h.isValid);
    mdlElmdscr_freeAll(&d);

    // a last line feed adds no line; nothing to build from an empty buffer
    d = node({L"one", L""});
    EXPECT_EQ((std::vector<std::wstring>{L"one"}), lineTexts(d));
    mdlElmdscr_freeAll(&d);
    // A failed build leaves the descriptor null, so there is nothing to release after it.
    EXPECT_NE(0, qxTextNode_buildFromBuffer(&d, nullptr, L"", &lines, &origin, nullptr, &size, &params, nullptr));
    EXPECT_EQ(nullptr, d);
    EXPECT_EQ(0, qxText_countBufferStrings(nullptr));
}

// Unlike the buffer builder, which keeps empty lines, the array builder ends at the first empty
// string. Of the four strings given, "third" is not reached, although the count covers it.
TEST_F(TextElements, NodeLinesStopAtTheFirstEmptyOneAndTakeTheTemplatesSymbology)
{
    auto tmpl = text(L"t");
    UInt32 color = 5, weight = 3;
    Int32 style = 2;
    // Colour 5, weight 3 and style 2 differ from one another, so a mix-up of the values would show
    // in the checks below.
    mdlElement_setSymbology(tmpl.get(), &color, &weight, &style);
    MSWideChar first[] = L"first", second[] = L"second", empty[] = L"", third[] = L"third";
    MSWideChar* lines[] = {first, second, empty, third};
    MSElementDescr* d = nullptr;
    ASSERT_EQ(SUCCESS, qxTextNode_createWithStringsWide(&d, tmpl.get(), lines, 4, &origin, nullptr, &size, &params,
                                                        nullptr));
    EXPECT_EQ((std::vector<std::wstring>{L"first", L"second"}), lineTexts(d));
    UInt32 c, w;
    Int32 s;
    // Read from the first line rather than from the header, to show that the template's symbology
    // gets as far as the components.
    mdlElement_getSymbology(&c, &w, &s, &d->h.firstElem->el);
    EXPECT_EQ(5u, c);
    EXPECT_EQ(2, s);
    mdlElmdscr_freeAll(&d);
    EXPECT_EQ(QX_ERROR, qxTextNode_createWithStringsWide(nullptr, nullptr, lines, 4, &origin, nullptr, &size,
                                                         &params, nullptr));

    // qxText_create copies the template's symbology onto the text
    MSElement created;
    ASSERT_EQ(SUCCESS, qxText_create(&created, tmpl.get(), L"x", &origin, nullptr, &size, &params, nullptr, nullptr));
    mdlElement_getSymbology(&c, &w, &s, &created);
    EXPECT_EQ(3u, w);
}

// The array keeps its positions: a null entry stays null and an empty string stays an empty
// string, so index i means the same in both arrays. The caller releases the result with the same
// count.
TEST_F(TextElements, WideStringArrays)
{
    MSWChar a[] = L"a", b[] = L"";
    MSWChar* lines[] = {a, nullptr, b};
    MSWideChar** wide = nullptr;
    ASSERT_EQ(0, qxText_createWideStringArray(lines, &wide, 3));
    EXPECT_EQ(std::wstring(L"a"), wide[0]);
    EXPECT_EQ(nullptr, wide[1]);
    EXPECT_EQ(std::wstring(L""), wide[2]);
    // The pointer is passed by value, so this call cannot reset the caller's variable. The destroy
    // further down works on whatever the refused calls left in it.
    EXPECT_EQ(0, qxText_destroyWideStringArray(wide, 3));
    EXPECT_EQ(QX_ERROR, qxText_createWideStringArray(lines, &wide, -1));
    MSWChar* none[] = {nullptr};
    // An array whose entries are all null is refused, while a null among other strings is
    // accepted, as above.
    EXPECT_EQ(QX_ERROR, qxText_createWideStringArray(none, &wide, 1));
    qxText_destroyWideStringArray(wide, 1);
    EXPECT_EQ(QX_ERROR, qxText_destroyWideStringArray(nullptr, 1));
}

// The first argument picks the formula. With height 6, mode 3 gives 5 x 6 / 3 x 1.5 = 15 and
// ignores the 0.5; mode 1 gives 6 + 0.5 x 6 = 9 and ignores the 1.5.
TEST(TextOffsets, LineSpacingOffset)
{
    TextSizeParam tall{1, 6, 0, {}}, flat{1, 0, 0, {}}, flipped{1, -6, 0, {}};
    EXPECT_DOUBLE_EQ(5.0 * 6 / 3 * 1.5, qxText_getLineSpacingOffset(3, 1.5, 0.5, &tall));
    EXPECT_DOUBLE_EQ(6 + 0.5 * 6, qxText_getLineSpacingOffset(1, 1.5, 0.5, &tall));
    // A negative height counts by its size, so the offset does not change sign: -6 gives 9 just as
    // 6 does.
    EXPECT_DOUBLE_EQ(6 + 0.5 * 6, qxText_getLineSpacingOffset(1, 1.5, 0.5, &flipped));
    // A height of 0 is replaced by 1, which gives 1.5 instead of no offset. Without a size the
    // result is 0.
    EXPECT_DOUBLE_EQ(1 + 0.5, qxText_getLineSpacingOffset(0, 1.5, 0.5, &flat));
    EXPECT_DOUBLE_EQ(0, qxText_getLineSpacingOffset(3, 1.5, 0.5, nullptr));
}

/* an indentation linkage with its tab stops, as stored */
std::vector<UInt8> indentation(double firstLine, double paragraph, const std::vector<double>& stops)
{
    // A head of 32 bytes, then 8 for each stop. The doubles lie at 8 and 16, the number of stops
    // at 24; the bytes not written below stay 0.
    std::vector<UInt8> l(32 + 8 * stops.size(), 0);
    UInt32 n = UInt32(stops.size());
    std::memcpy(l.data() + 8, &firstLine, 8);
    std::memcpy(l.data() + 16, &paragraph, 8);
    std::memcpy(l.data() + 24, &n, 4);
    // The data pointer of an empty vector may be null, which memcpy must not be given even for
    // zero bytes.
    if (n)
        std::memcpy(l.data() + 32, stops.data(), 8 * stops.size());
    return l;
}

// Only a view of the vector's bytes: the vector has to outlive the pointer and must not be resized
// meanwhile.
const QXLIB_MS_TEXT_INDENTATION_LINKAGE* asLinkage(const std::vector<UInt8>& bytes)
{
    return reinterpret_cast<const QXLIB_MS_TEXT_INDENTATION_LINKAGE*>(bytes.data());
}

// The horizontal result is a position counted from the line's start, not a distance from x: one
// tab at x = 10 gives 16, the next multiple of 8. A break puts x back to the start, so after
// "\t\t\n\t" just the last tab counts. The first break moves nothing and each further one goes
// down by 4.5, so the three breaks of "\r\n\n" give -9 and two lines.
TEST(TextOffsets, WhitespaceMovesByTabsAndLineBreaks)
{
    // g = 2: default tabs every 8; line spacing offset 3 + 0.5 x 3 = 4.5
    TextSizeParam size{2, 3, 0, {}};
    // These vectors stand outside the table because its rows keep pointers to them.
    auto stops = indentation(0, 0, {10, 20, 30});
    auto noStops = indentation(0, 0, {});
    const struct
    {
        const char*    what;
        const wchar_t* text;
        double         x;
        // Null means no linkage at all; noStops is a linkage whose stop count is 0. Both lead to
        // the default tabs.
        const std::vector<UInt8>* linkage;
        double         dx, dy;
        int            lines;
    } cases[] = {
        {"one tab from the line's start", L"\t", 0, nullptr, 8, 0, 0},
        {"one tab after 10", L"\t", 10, nullptr, 16, 0, 0},
        {"tabs past 1000 count from the start", L"\t\t", 1001, nullptr, 16, 0, 0},
        {"no stops: default tabs", L"\t", 0, &noStops, 8, 0, 0},
        {"two line breaks", L"\n\n", 0, nullptr, 0, -4.5, 1},
        {"a carriage return breaks too", L"\r\n\n", 0, nullptr, 0, -9, 2},
        {"one line break: same line", L"\n", 0, nullptr, 0, 0, 0},
        {"tabs before a break are forgotten", L"\t\t\n\t", 50, nullptr, 8, 0, 0},
        {"first stop", L"\t", 0, &stops, 10, 0, 0},
        {"between stops: back to the stop before", L"\t", 15, &stops, 10, 0, 0},
        {"second tab from between stops", L"\t\t", 15, &stops, 20, 0, 0},
        {"past the last stop", L"\t", 35, &stops, 16, 0, 0},
        {"more tabs than stops", L"\t\t\t\t", 0, &stops, 32, 0, 0},
    };
    for (const auto& c : cases)
    {
        // Starting from 1 instead of 0 shows that the offset is added to the point and does not
        // replace it.
        DPoint3d p{1, 1, 0};
        int lines = 0;
        EXPECT_EQ(0, qxText_getWhitespaceOffset(&p, c.x, c.text, c.linkage ? asLinkage(*c.linkage) : nullptr, 0, 1,
                                                0.5, &size, &lines))
            << c.what;
        EXPECT_DOUBLE_EQ(1 + c.dx, p.x) << c.what;
        EXPECT_DOUBLE_EQ(1 + c.dy, p.y) << c.what;
        EXPECT_EQ(c.lines, lines) << c.what;
    }

    DPoint3d p{1, 1, 0};
    // A missing text or a missing size is an error, and the point must come out unchanged. The
    // line count may be null.
    EXPECT_EQ(QX_ERROR, qxText_getWhitespaceOffset(&p, 0, nullptr, nullptr, 0, 1, 0.5, &size, nullptr));
    EXPECT_EQ(QX_ERROR, qxText_getWhitespaceOffset(&p, 0, L"\t\n\n", nullptr, 0, 1, 0.5, nullptr, nullptr));
    EXPECT_EQ(1.0, p.x);
    EXPECT_EQ(1.0, p.y);
}

// The first-line indent of 5 is added to x, taking it from 1 to 6. With false, and a stored
// paragraph value of 0, the call reports an error and leaves the point alone.
TEST(TextOffsets, IndentAndOppositeAngle)
{
    auto l = indentation(5, 0, {});
    DPoint3d p{1, 2, 3};
    EXPECT_EQ(0, qxText_getIndentOffset(&p, asLinkage(l), true));
    EXPECT_EQ(6.0, p.x);
    EXPECT_EQ(QX_ERROR, qxText_getIndentOffset(&p, asLinkage(l), false));
    EXPECT_EQ(6.0, p.x);
    EXPECT_EQ(QX_ERROR, qxText_getIndentOffset(&p, nullptr, true));

    // Half a turn is added, and a full turn is taken off only when the sum exceeds 360: 200 gives
    // 380 and so 20, but 180 gives 360, not 0.
    EXPECT_EQ(20.0, qxText_getOppositeAngle(200));
    EXPECT_EQ(270.0, qxText_getOppositeAngle(90));
    EXPECT_EQ(360.0, qxText_getOppositeAngle(180));
}

// Two bits make one character, the lower bit first: {0, 0} is 0, {1, 0} is 1, {0, 1} is 2 and {1,
// 1} is 3. Values 2 and 3 both decode to a line feed.
TEST_F(TextElements, WhitespaceLinkageDecodesBitPairs)
{
    auto el = text(L"ab");
    // tab (0), carriage return (1), line feed (2), line feed (3)
    auto link = hostTesting::bitMaskLinkage(QXLIB_TEXT_WHITESPACE_MASKID, {0, 0, 1, 0, 0, 1, 1, 1});
    auto other = hostTesting::bitMaskLinkage(7, {1, 1});
    // A bit mask with another id must not be taken for the white space. The search then ends with
    // not found and empties the output, so the old "junk" does not remain.
    ASSERT_EQ(SUCCESS, mdlElement_appendAttributes(el.get(), int(other.size()), other.data()));
    MSWChar out[16] = L"junk";
    EXPECT_EQ(MDLERR_NOTFOUND, qxText_extractWhiteSpaceLinkage(out, el.get(), 16));
    EXPECT_EQ(std::wstring(), out);

    ASSERT_EQ(SUCCESS, mdlElement_appendAttributes(el.get(), int(link.size()), link.data()));
    EXPECT_EQ(SUCCESS, qxText_extractWhiteSpaceLinkage(out, el.get(), 16));
    EXPECT_EQ(std::wstring(L"\t\r\n\n"), out);
    // The size limits the bits read, not the characters written: 5 admits four bits, which make
    // two characters.
    EXPECT_EQ(SUCCESS, qxText_extractWhiteSpaceLinkage(out, el.get(), 5));   // bits 0 to 3
    EXPECT_EQ(std::wstring(L"\t\r"), out);
    EXPECT_EQ(QX_ERROR, qxText_extractWhiteSpaceLinkage(nullptr, el.get(), 16));
}

// All results come from one call on a text with two fields, turned a quarter. The matrix takes the
// x axis to the y axis, hence the 1 in row 1, column 0.
TEST_F(TextElements, ExtractReadsTheFirstTextBlock)
{
    RotMatrix quarter{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    auto el = text(L"No. __ of ___", {{5, 2, 1}, {11, 3, 2}}, &quarter);
    DPoint3d user, second;
    int count = 0, just = -1;
    TextEDField fields[4] = {};
    MSWChar chars[200];
    RotMatrix r;
    TextSizeParam run, nominal;
    ASSERT_EQ(0, qxText_extract(&user, &second, &count, fields, chars, &r, nullptr, &just, &run, &nominal, el.get()));
    EXPECT_EQ(100.0, user.x);
    EXPECT_EQ(50.0, second.y);
    EXPECT_EQ(std::wstring(L"No. __ of ___"), chars);
    EXPECT_NEAR(1.0, r.form3d[1][0], 1e-12);
    EXPECT_EQ(2, just);
    EXPECT_EQ(3.0, run.height);
    // The nominal width covers the whole string with its blanks and fill characters: 13 characters
    // of width 2 make 26.
    EXPECT_EQ(2.0 * 13, nominal.width);
    EXPECT_EQ(3.0, nominal.height);
    ASSERT_EQ(2, count);
    // Length and justification come back as given, but both starts read 1 although the fields were
    // placed at 5 and 11. For positions within the line, qxTextNode_extractEDFields is the one
    // that keeps them.
    EXPECT_EQ(1, fields[0].start);
    EXPECT_EQ(2, fields[0].len);
    EXPECT_EQ(1, fields[0].just);
    EXPECT_EQ(1, fields[1].start);
    EXPECT_EQ(3, fields[1].len);
    EXPECT_EQ(2, fields[1].just);

    // The answer has a floor: 13 characters would need 2 x (13 + 1) = 28 but give 130, while 100
    // characters give 2 x 101 = 202. An element that is no text gives 0.
    EXPECT_EQ(130, qxText_getStringMinBufLenFromElm(el.get()));
    MSElement line;
    DPoint3d pts[2] = {{0, 0, 0}, {1, 0, 0}};
    ASSERT_EQ(SUCCESS, mdlLine_create(&line, nullptr, pts));
    EXPECT_EQ(QX_ERROR, qxText_extract(&user, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, &line));
    EXPECT_EQ(0, qxText_getStringMinBufLenFromElm(&line));
    EXPECT_EQ(202, qxText_getStringMinBufLenFromElm(text(std::wstring(100, L'x').c_str()).get()));
}

// A single text comes back with at most 255 characters, here from 300. On an element that is no
// text the call fails and still empties the buffer.
TEST_F(TextElements, StringsOfTextsAndNodes)
{
    MSWChar out[300] = L"junk";
    EXPECT_EQ(0, qxText_extractString(out, text(std::wstring(300, L'x').c_str()).get(), nullptr));
    EXPECT_EQ(255u, std::wcslen(out));
    MSElement line;
    DPoint3d pts[2] = {{0, 0, 0}, {1, 0, 0}};
    ASSERT_EQ(SUCCESS, mdlLine_create(&line, nullptr, pts));
    EXPECT_NE(0, qxText_extractString(out, &line, nullptr));
    EXPECT_EQ(std::wstring(), out);

    MSElementDescr* d = node({L"first", L"second"});
    // Lines are joined by a line feed and the terminator is not counted: 5 + 1 + 6 = 12.
    EXPECT_EQ(12, qxText_extractStringsFromDscr(out, 100, d));
    EXPECT_EQ(std::wstring(L"first\nsecond"), out);
    // The size counts characters without the terminator, so a buffer needs room for one more than
    // the number passed.
    EXPECT_EQ(7, qxText_extractStringsFromDscr(out, 7, d));
    EXPECT_EQ(std::wstring(L"first\ns"), out);
    // Without a buffer the full length is returned, which lets a caller measure first and allocate
    // afterwards.
    EXPECT_EQ(12, qxText_extractStringsFromDscr(nullptr, 0, d));
    char mono[8];
    // The 8-bit variant returns the full length of 12 even when it writes just four characters;
    // the wide one returns the 7 it wrote.
    EXPECT_EQ(12, qxText_extractStringsFromDscrA(mono, 4, d));
    EXPECT_EQ(std::string("firs"), mono);
    mdlElmdscr_freeAll(&d);
}

// The corners start at the origin and follow the turned axes: the length of 6 runs up to y = 56,
// the height of 3 runs left to x = 97. There are four points, without a fifth that closes the
// shape.
TEST_F(TextElements, ShapeIsTheTurnedTextBox)
{
    RotMatrix quarter{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    auto el = text(L"abc", {}, &quarter);   // 6 long, 3 high, turned a quarter
    DPoint3d c[4], second;
    ASSERT_EQ(SUCCESS, qxText_extractShape(c, &second, el.get(), nullptr, 0));
    const DPoint3d expected[4] = {{100, 50, 0}, {100, 56, 0}, {97, 56, 0}, {97, 50, 0}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(expected[k].x, c[k].x, 1e-9) << k;
        EXPECT_NEAR(expected[k].y, c[k].y, 1e-9) << k;
    }
    EXPECT_EQ(100.0, second.x);
    EXPECT_NE(SUCCESS, qxText_extractShape(c, &second, el.get(), nullptr, 8));
    EXPECT_NE(SUCCESS, qxText_extractShape(nullptr, &second, el.get(), nullptr, 0));
}

// The font lies at another offset in a node header, 112, than in a text, 104. In a header, 104
// holds the component count, so the element's type has to decide where to write.
TEST_F(TextElements, SetFontOfANodeAndOfAChainOfTexts)
{
    MSElementDescr* d = node({L"a", L"b"});
    EXPECT_EQ(0, qxText_setFont(d, 77));
    EXPECT_EQ(77u, u32At(d->el, 112));
    for (MSElementDescr* c = d->h.firstElem; c; c = c->h.next)
        EXPECT_EQ(77u, u32At(c->el, 104));
    mdlElmdscr_freeAll(&d);

    // a text and the texts chained after it; other elements keep their bytes
    MSElementDescr* chain = nullptr;
    // The temporary text dies at the end of this statement; that is fine because the descriptor
    // holds an element of its own.
    ASSERT_EQ(SUCCESS, mdlElmdscr_new(&chain, nullptr, text(L"a").get()));
    MSElementDescr* second = nullptr;
    ASSERT_EQ(SUCCESS, mdlElmdscr_new(&second, nullptr, text(L"b").get()));
    // From here the second descriptor belongs to the chain and is released with it, so it must not
    // be freed separately.
    mdlElmdscr_addToChain(chain, second);
    EXPECT_EQ(0, qxText_setFont(chain, 9));
    EXPECT_EQ(9u, u32At(chain->el, 104));
    EXPECT_EQ(9u, u32At(chain->h.next->el, 104));
    mdlElmdscr_freeAll(&chain);
    // A null descriptor counts as nothing to do, not as an error.
    EXPECT_EQ(0, qxText_setFont(nullptr, 9));
}

// The node is put together by hand because node() passes no fields. One entry comes back per line,
// in order, including the line without fields.
TEST_F(TextElements, FieldsOfANodesLines)
{
    // three lines with 2, 0 and 1 fields
    MSElementDescr* d = nullptr;
    auto header = std::make_unique<MSElement>();
    ASSERT_EQ(SUCCESS, mdlTextNode_create(header.get(), nullptr, &origin, nullptr, 4, 1.5));
    ASSERT_EQ(SUCCESS, mdlElmdscr_new(&d, nullptr, header.get()));
    mdlElmdscr_appendElement(d, text(L"ab cd", {{1, 2, 0}, {4, 2, 0}}).get());
    mdlElmdscr_appendElement(d, text(L"plain").get());
    mdlElmdscr_appendElement(d, text(L"x__", {{2, 2, 1}}).get());

    TextEDParam* p = nullptr;
    ASSERT_EQ(SUCCESS, qxTextNode_extractEDFields(d, &p, 3));
    EXPECT_EQ(2, p[0].numEDFields);
    EXPECT_EQ(4, p[0].edField[1].start);
    EXPECT_EQ(0, p[1].numEDFields);
    EXPECT_EQ(1, p[2].edField[0].just);
    // Adds up the fields of the lines: 2 + 0 + 1 = 3. The count passed must be that of the
    // extraction.
    EXPECT_EQ(3, qxTextNode_countEDFields(p, 3));
    // The status is QX_ERROR here even though the pointer has been reset, so the null pointer, not
    // the status, tells that the array is gone.
    EXPECT_EQ(QX_ERROR, qxTextNode_freeEDFields(&p, 3));
    EXPECT_EQ(nullptr, p);

    // more lines than room: the array is filled and the walk stops (no write past it)
    ASSERT_EQ(QX_ERROR, qxTextNode_extractEDFields(d, &p, 2));
    EXPECT_EQ(2, qxTextNode_countEDFields(p, 2));
    qxTextNode_freeEDFields(&p, 2);
    EXPECT_EQ(QX_ERROR, qxTextNode_extractEDFields(d, &p, 0));
    mdlElmdscr_freeAll(&d);
}

// Field starts count from 1: {1, 3} covers the first three characters and {6, 4} the sixth to
// ninth. The "ab" in between lies in no field and does not matter.
TEST(TextFields, BlankFields)
{
    const TextEDField two[2] = {{1, 3, 0}, {6, 4, 0}};
    const struct { const wchar_t* text; bool blank; } cases[] = {
        {L"   ab    ", true},
        {L"_ _ab_ __", true},     // the fill character
        {L"   ab", true},         // a field past the end is empty
        {L"  xab    ", false},
        {L"   ab  y ", false},
    };
    // The pointer difference is the row's index, which names the failing case.
    for (const auto& c : cases)
        EXPECT_EQ(c.blank, qxTextNode_areEDFieldsBlank(c.text, two, 2)) << static_cast<int>(&c - cases);
    // With no fields to look at, the answer is true whatever the text.
    EXPECT_TRUE(qxTextNode_areEDFieldsBlank(L"abc", two, 0));

    // The fill character is global state, so it is put back at the end. The checks in between are
    // EXPECT, which carry on after a failure and let the restore run.
    MSWChar saved = tcb->edFillChar;
    tcb->edFillChar = L'#';
    EXPECT_FALSE(qxTextNode_areEDFieldsBlank(L"___", two, 1));
    // The space stays blank next to the fill character in force, whichever that is.
    EXPECT_TRUE(qxTextNode_areEDFieldsBlank(L"# #", two, 1));
    tcb->edFillChar = saved;
}

} // namespace
