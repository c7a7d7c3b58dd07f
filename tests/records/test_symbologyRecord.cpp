// The element symbology record as a stored image, and the single-byte text of its fields.
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>
#include "mdlCnv.h"
#include "qxData.h"
#include "qxSymbology.h"

namespace {

using Record = QXLIB_ELEMENTSYMBOLOGY;
using Ranges = std::vector<std::pair<size_t, size_t>>;

// Copies the record's raw bytes, gaps included, so that tests can look at places no field name
// reaches.
std::vector<UInt8> imageOf(const Record& r)
{
    std::vector<UInt8> image(sizeof r);
    memcpy(image.data(), &r, sizeof r);
    return image;
}

// Builds the number from its bytes, lowest first, so the result does not depend on the byte order
// of the machine. The bytes are widened to UInt32 before the shift, as shifting a plain int by 24
// could run into its sign bit.
Int32 int32At(const std::vector<UInt8>& image, size_t at)
{
    return Int32(UInt32(image[at]) | UInt32(image[at + 1]) << 8 | UInt32(image[at + 2]) << 16 | UInt32(image[at + 3]) << 24);
}

// Each field written through the record lands at its stored offset, little-endian.
TEST(SymbologyRecord, FieldsLandAtTheirStoredOffsets)
{
    // The setters are lambdas without captures, which is what lets them convert to a plain
    // function pointer.
    struct Case { const char* field; size_t offset; void (*set)(Record&); };
    // The test value must have a non-zero lowest byte, or the search below would report a later
    // offset. 0x11223344 is stored as 44 33 22 11. A scale of 1.0 would begin with six zero bytes,
    // so a value one bit above it is used.
    const Case cases[] = {
        {"iColour", 1024, [](Record& r) { r.iColour = 0x11223344; }},
        {"cLineStyleA", 1036, [](Record& r) { r.cLineStyleA[0] = 0x11; }},
        {"iElementType", 1104, [](Record& r) { r.iElementType = 0x11223344; }},
        {"cCellNameA", 1184, [](Record& r) { r.cCellNameA[0] = 0x11; }},
        {"cTextStyleA", 3333, [](Record& r) { r.cTextStyleA[0] = 0x11; }},
        {"dimArrowSymbol.iType", 4588, [](Record& r) { r.dimArrowSymbol.iType = 0x11223344; }},
        {"dimArrowSymbol.cChar", 4592, [](Record& r) { r.dimArrowSymbol.cChar = 0x11; }},
        {"dimArrowSymbol.iFont", 4596, [](Record& r) { r.dimArrowSymbol.iFont = 0x11223344; }},
        {"dimArrowSymbol.cCellNameA", 4600, [](Record& r) { r.dimArrowSymbol.cCellNameA[0] = 0x11; }},
        {"dimNoteSymbol.iType", 6684, [](Record& r) { r.dimNoteSymbol.iType = 0x11223344; }},
        {"iFillColour", 7664, [](Record& r) { r.iFillColour = 0x11223344; }},
        {"cUserData", 8300, [](Record& r) { r.cUserData[0] = 0x11; }},
        {"elmHeader", 9120, [](Record& r) { r.elmHeader[0] = 0x11; }},
        {"textParams", 11224, [](Record& r) { r.textParams.font = 0x11223344; }},
        {"scale", 11704, [](Record& r) { r.scale.x = 1.0000000000000002; }},   // lowest mantissa bit: byte 0,
        {"iThirdPartyType", 11872, [](Record& r) { r.iThirdPartyType = 0x11223344; }},
    };
    EXPECT_EQ(sizeof(Record), 11880u);
    for (const Case& c : cases)
    {
        // A fresh zeroed record per case leaves the written field as the sole source of non-zero
        // bytes.
        Record r{};
        c.set(r);
        std::vector<UInt8> image = imageOf(r);
        size_t first = 0;
        // If the setter changed nothing, the search ends at 11880, which equals no offset in the
        // table, so the case fails.
        while (first < image.size() && image[first] == 0)
            ++first;
        EXPECT_EQ(first, c.offset) << c.field;
        // For these plain 32-bit fields the whole value is read back too, since the offset alone
        // would not show a swapped byte order.
        if (c.offset == 1024 || c.offset == 1104 || c.offset == 7664 || c.offset == 11872)
        {
            EXPECT_EQ(int32At(image, c.offset), 0x11223344) << c.field;
        }
    }
}

// The named fields and the reserved stretches tile the record exactly, and the reserved
// stretches are the ranges no operation touches.
TEST(SymbologyRecord, ReservedStretchesAreExactlyTheUnusedRanges)
{
    // The pairs must stay in ascending order, because they are compared as a sequence with what
    // the field list yields. Both ends are inclusive: {1031, 1031} is a single byte, and {11876,
    // 11879} is the four bytes behind iThirdPartyType.
    const std::pair<size_t, size_t> unused[] = {   // first and last byte
        {1031, 1031}, {1100, 1103}, {1173, 1173}, {1175, 1175}, {1972, 1991}, {3028, 3031},
        {3289, 3291}, {3845, 3847}, {3856, 3859}, {4257, 4263}, {4352, 4415}, {4520, 4583},
        {4585, 4587}, {7524, 7639}, {7649, 7655}, {7673, 7675}, {8048, 8239}, {8556, 8559},
        {8572, 8575}, {9156, 9159}, {11218, 11223}, {11848, 11863}, {11866, 11867}, {11876, 11879}};
    std::vector<int> owner(sizeof(Record), 0);    // 1 field, 2 reserved
    Ranges reserved;
// Claims the bytes of one field. A byte claimed twice is reported as an overlap, and reserved
// fields are also noted as an inclusive range: four bytes at 11876 give 11876 + 4 - 1 = 11879.
#define MARK(f, o)                                                                      \
    {                                                                                   \
        bool isReserved = std::string(#f).rfind("reserved", 0) == 0;                     \
        for (size_t i = (o); i < (o) + sizeof(Record::f); ++i)                           \
        {                                                                               \
            EXPECT_EQ(owner[i], 0) << #f << " overlaps at " << i;                        \
            owner[i] = isReserved ? 2 : 1;                                              \
        }                                                                               \
        if (isReserved)                                                                 \
            reserved.emplace_back((o), (o) + sizeof(Record::f) - 1);                     \
    }
    // The list is walked in its own order, so a field added to the record without an entry here
    // leaves unclaimed bytes, which the loop below reports.
    QXSYMB_FIELDS_(MARK)
#undef MARK
    for (size_t i = 0; i < owner.size(); ++i)
        ASSERT_NE(owner[i], 0) << "byte " << i << " belongs to nothing";
    const Ranges expected(std::begin(unused), std::end(unused));
    EXPECT_EQ(reserved, expected);
}

// A record made the usual way (zeroed, then filled, texts through the stored-text helper)
// keeps every unused range zero and copies whole.
TEST(SymbologyRecord, CreatedRecordKeepsUnusedRangesZeroAndCopiesWhole)
{
    // Value-initialising zeroes the record first. The assignments that follow touch named fields
    // alone, so the reserved stretches keep that zero.
    Record r{};
    r.iColour = COLOR_BYLEVEL;
    r.iWeight = WEIGHT_BYCELL;
    // The helper zeroes the rest of the field behind the text, so no old bytes stay behind a short
    // name.
    qxData_textToCp1252Field(r.cLineStyleA, sizeof r.cLineStyleA, TEXT(QXSYMB_LINESTYLE_BYLEVEL));
    qxData_textToCp1252Field(r.cTextStyleA, sizeof r.cTextStyleA, TEXT(QXSYMB_STYLE_NONE));
    r.bOpen = 1;
    r.bHatched = 1;
    r.biFontType = 0xFF;
    r.bTextNode = 1;
    r.bDimExtensionLines = 1;
    r.bDimSymbolUniformScale = 1;
    r.dimArrowSymbol.cChar = 'A';
    r.bDimAnnotationScale = 1;
    r.biHatchType = QXSYMB_HATCH_LINEARPATTERN;
    r.iFillColour = QXSYMB_FILL_NONE;
    r.iTagSymbologyDiffers = -1;
    r.bDimStringEdited = r.bDimNoTextOverrides = 1;
    r.dLineStyleScale = 1.0;
    memset(r.rgbColour, 0xFF, sizeof r.rgbColour);

    Record copy;
    // Plain assignment is how records are passed on, and the byte comparison that follows shows it
    // carries the complete image.
    copy = r;
    std::vector<UInt8> image = imageOf(copy);
    EXPECT_EQ(image, imageOf(r));
// The check is made on the copy and goes by the reserved prefix of the field name, as in the
// tiling test.
#define ZERO(f, o)                                                                      \
    if (std::string(#f).rfind("reserved", 0) == 0)                                      \
    {                                                                                   \
        for (size_t i = (o); i < (o) + sizeof(Record::f); ++i)                           \
        {                                                                               \
            EXPECT_EQ(image[i], 0) << #f << " byte " << i;                               \
        }                                                                               \
    }
    QXSYMB_FIELDS_(ZERO)
#undef ZERO
    EXPECT_STREQ(copy.cLineStyleA, "ByLevel");
    // The by-level colour is stored as -1, four bytes of 0xFF at offset 1024.
    EXPECT_EQ(int32At(image, 1024), -1);
}

// Takes an explicit length, because a string built from the pointer alone would stop at the first
// zero and hide the padding.
std::string bytes(const char* field, size_t n) { return std::string(field, n); }

// Single-byte stored text: n - 1 characters in n bytes, Windows-1252, the rest zeroed.
TEST(StoredText, FieldHoldsOneLessCharacterThanItsBytes)
{
    struct Case { const WChar* text; size_t size; std::string stored; size_t count; };
    // The expected strings carry their length for the same reason. Size 4 cuts abcdef to three
    // characters, the euro sign becomes the single byte 0x80, a character unknown to Windows-1252
    // becomes a question mark and counts as one, and size 1 has room for the terminator alone.
    const Case cases[] = {
        {L"abc", 4, std::string("abc\0", 4), 3},
        {L"abcdef", 4, std::string("abc\0", 4), 3},
        {L"", 4, std::string(4, '\0'), 0},
        {L"ab", 6, std::string("ab\0\0\0\0", 6), 2},
        {L"\u20ACx\u00E9", 8, std::string("\x80x\xE9\0\0\0\0\0", 8), 3},
        {L"\u4E2D\u2019", 8, std::string("?\x92\0\0\0\0\0\0", 8), 2},
        {L"\u00E9\u00E9\u00E9", 3, std::string("\xE9\xE9\0", 3), 2},
        {L"x", 1, std::string(1, '\0'), 0},
    };
    for (const Case& c : cases)
    {
        // The cases are kept as wide text. In a narrow build they are first converted to the
        // multibyte form, so both builds run the same table.
        WString wide(c.text);
#if QX_WIDE_TEXT
        const TChar* text = wide.c_str();
#else
        char text[64];
        mdlCnv_convertUnicodeToMultibyte(wide.c_str(), -1, text, sizeof text);
#endif
        char field[16];
        // The filler shows two things: the unused rest of the field really is zeroed, and the byte
        // right behind the field is left alone. The largest size is 8, so field[c.size] stays
        // inside the 16 bytes.
        memset(field, 0x55, sizeof field);
        EXPECT_EQ(qxData_textToCp1252Field(field, c.size, text), c.count) << c.size;
        EXPECT_EQ(bytes(field, c.size), c.stored) << c.size;
        EXPECT_EQ(UInt8(field[c.size]), 0x55) << "written past the field of " << c.size;
    }
}

TEST(StoredText, ReadsBackUpToTerminatorOrFieldEnd)
{
    TChar out[16];
    const char full[4] = {'a', 'b', 'c', 'd'};       // no terminator inside the field
    // Without a terminator the reader has to stop at the field's size. The result is terminated
    // nevertheless.
    EXPECT_EQ(qxData_textFromCp1252Field(out, 16, full, sizeof full), 4u);
    EXPECT_EQ(std::basic_string<TChar>(out), TEXT("abcd"));
    // A target of three has room for two characters and the terminator.
    EXPECT_EQ(qxData_textFromCp1252Field(out, 3, full, sizeof full), 2u);
    EXPECT_EQ(std::basic_string<TChar>(out), TEXT("ab"));

    // The bytes behind the x are zero, so here reading stops at the terminator and not at the
    // field's end.
    const char stored[8] = "\x80\xE9x";
    qxData_textFromCp1252Field(out, 16, stored, sizeof stored);
#if QX_WIDE_TEXT
    EXPECT_EQ(std::wstring(out), L"\u20AC\u00E9x");
#else
    EXPECT_EQ(std::string(out), "\u20AC\u00E9x");
    // UTF-8: the euro sign takes 3 bytes; a cut never leaves part of one
    EXPECT_EQ(qxData_textFromCp1252Field(out, 3, stored, sizeof stored), 0u);
    EXPECT_EQ(std::string(out), "");
    // Three bytes for the euro sign, two for the accented e and one for the terminator make
    // exactly six, and the x is dropped.
    EXPECT_EQ(qxData_textFromCp1252Field(out, 6, stored, sizeof stored), 5u);
    EXPECT_EQ(std::string(out), "\u20AC\u00E9");
#endif
    // round trip through a level-name field
    Record r{};
    // 2000 characters go into a field of 1024 bytes, so 1023 are stored. The target for reading
    // back is larger than that, which leaves the first cut as the only one.
    std::basic_string<TChar> longName(2000, TEXT('L'));
    EXPECT_EQ(qxData_textToCp1252Field(r.cLevelNameA, sizeof r.cLevelNameA, longName.c_str()), 1023u);
    TChar back[2048];
    EXPECT_EQ(qxData_textFromCp1252Field(back, 2048, r.cLevelNameA, sizeof r.cLevelNameA), 1023u);
    EXPECT_EQ(std::basic_string<TChar>(back), longName.substr(0, 1023));
}

TEST(StoredText, MissingArgumentsStoreNothing)
{
    char field[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(qxData_textToCp1252Field(field, sizeof field, nullptr), 0u);
    // Missing text still clears the field, so the old x bytes do not survive as a value.
    EXPECT_EQ(bytes(field, 4), std::string(4, '\0'));
    EXPECT_EQ(qxData_textToCp1252Field(nullptr, 4, TEXT("a")), 0u);
    TChar out[4] = {TEXT('x')};
    EXPECT_EQ(qxData_textFromCp1252Field(out, 4, nullptr, 4), 0u);
    // A missing source leaves an empty, terminated text in the target.
    EXPECT_EQ(out[0], TEXT('\0'));
}

} // namespace
