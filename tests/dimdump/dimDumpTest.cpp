// The dimension-style dump: the line order and formats, the separators, the marks from the
// property mask, the level line, and properties the style does not hold.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "qxDebug.h"

namespace {

/* The dump into memory: its status and text. */
struct Dump
{
    // Stays -1 only until dump() stores the result of the call, so a test never reads this value.
    int status = -1;
    std::string text;
};

// Runs the dump into a memory stream and hands back status and text together. A null style is
// passed straight through, so the error path can be tested too, and a null mask is the default for
// a dump without marks.
Dump dump(const DimensionStyle* style, const DimStylePropMask* mask = nullptr,
          DimensionType type = DimensionType::SizeArrow)
{
    Dump d;
    char* data = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&data, &size);
    d.status = qxDebug_dimensionStyle(stream, style, type, nullptr, mask);
    // The stream has to be closed before data and size are read: open_memstream brings both up to
    // date only on a flush or close. The buffer then belongs to the caller, hence the free()
    // below.
    fclose(stream);
    // Copying by size rather than up to a terminator keeps a zero byte in the output visible to
    // the checks.
    d.text.assign(data, size);
    free(data);
    return d;
}

// Cuts the text at each line feed and drops the feed itself. For "a\nb\n" the start index ends at
// 4, the size of the text, so the check below passes; for "a\nb" it stays at 2 and the unfinished
// last line is reported and not returned. Empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
        lines.push_back(text.substr(from, nl - from));
    EXPECT_EQ(from, text.size()) << "text after the last line feed";
    return lines;
}

// Stops at the first space or equals sign, because the dump separates name and value with either "
// = " or "= ". Both forms yield the bare name.
std::string nameOf(const std::string& line)
{
    return line.substr(0, line.find_first_of(" ="));
}

/* Every property the host knows, with a value of its kind; a few have values the checks
   below look for. */
DimensionStylePtr fullStyle()
{
    DimensionStylePtr s = DimensionStyle::Create(L"Standard", nullptr);
    // Most values derive from the property's own number, so a line showing another property's
    // value stands out. Quarters and eighths are exact in binary and fit in five decimals:
    // property 735 as a double gives 183.75000, property 809 as a distance gives 101.12500.
    auto set = [&](DimStyleProp prop, DimStylePropKind kind) {
        StatusInt st = ERROR;
        switch (kind)
        {
        case DIMSTYLE_KIND_BOOLINT: st = s->SetBooleanProp(true, prop); break;
        case DIMSTYLE_KIND_INTEGER: st = s->SetIntegerProp(int(prop), prop); break;
        case DIMSTYLE_KIND_DOUBLE: st = s->SetDoubleProp(int(prop) / 4.0, prop); break;
        case DIMSTYLE_KIND_DISTANCE: st = s->SetDistanceProp(int(prop) / 8.0, prop, nullptr); break;
        // All bits set shows that the colour is printed unsigned, as 4294967295 and not -1.
        case DIMSTYLE_KIND_COLOR: st = s->SetColorProp(0xFFFFFFFFu, prop); break;
        case DIMSTYLE_KIND_FONT: st = s->SetFontProp(UInt32(prop), prop); break;
        case DIMSTYLE_KIND_WEIGHT: st = s->SetWeightProp(UInt32(prop), prop); break;
        // The negative number proves that line styles keep their sign in the dump.
        case DIMSTYLE_KIND_LINESTYLE: st = s->SetLineStyleProp(-int(prop), prop); break;
        case DIMSTYLE_KIND_CHAR: st = s->SetCharProp(L'A', prop); break;
        case DIMSTYLE_KIND_TEMPLATEFLAG:
            // Two dimension types get different flags, 6 and 3, so a dump made for Radius must
            // show 3. The second call runs only after a success, so it can't hide a failure of the
            // first.
            st = s->SetTemplateFlagProp(6, DimensionType::SizeArrow, prop);
            if (st == SUCCESS)
                st = s->SetTemplateFlagProp(3, DimensionType::Radius, prop);
            break;
        case DIMSTYLE_KIND_ACCURACY: st = s->SetAccuracyProp(0x84, prop); break;
        case DIMSTYLE_KIND_MSWCHAR:
            // The name was already given to Create(), so it is left alone here and counted as set.
            st = prop == DIMSTYLE_PROP_General_DimStyleName_MSWCHAR ? SUCCESS : s->SetStringProp(L"Cell", prop);
            break;
        case DIMSTYLE_KIND_LEVEL: st = s->SetLevelProp(70, prop); break;
        // Leaves st at ERROR, so a property of this kind in the list fails the check below.
        case DIMSTYLE_KIND_NONE: break;
        }
        EXPECT_EQ(SUCCESS, st) << prop;
    };
// Pastes the enum names together: Text_Box with kind BOOLINT becomes
// DIMSTYLE_PROP_Text_Box_BOOLINT and DIMSTYLE_KIND_BOOLINT. The number argument is not used.
#define SET_ONE(name, kind, number) set(DIMSTYLE_PROP_##name##_##kind, DIMSTYLE_KIND_##kind);
    // This also gives the text style ID its own property number, which the call after the list
    // replaces with 5. That order matters, as the tests expect 5.
    DIMSTYLE_PROPERTIES(SET_ONE)
#undef SET_ONE
    s->SetIntegerProp(5, DIMSTYLE_PROP_Text_TextStyleID_INTEGER);
    return s;
}

// Turns the same property list that fills the style into text, so a property added to the list is
// at once expected in the dump as well.
std::vector<std::string> hostNames()
{
    std::vector<std::string> names;
#define NAME_ONE(name, kind, number) names.push_back("DIMSTYLE_PROP_" #name "_" #kind);
    DIMSTYLE_PROPERTIES(NAME_ONE)
#undef NAME_ONE
    return names;
}

TEST(DimStyleDump, MissingStreamOrStyleGivesErrorAndWritesNothing)
{
    DimensionStylePtr style = fullStyle();
    // Called directly, since dump() always supplies a stream of its own.
    EXPECT_EQ(QX_ERROR, qxDebug_dimensionStyle(nullptr, style.get(), DimensionType::SizeArrow, nullptr, nullptr));
    Dump d = dump(nullptr);
    EXPECT_EQ(QX_ERROR, d.status);
    EXPECT_EQ("", d.text);
}

TEST(DimStyleDump, FullStyleGivesEveryPropertyOnceInTheFixedOrder)
{
    DimensionStylePtr style = fullStyle();
    Dump d = dump(style.get());
    ASSERT_EQ(QX_SUCCESS, d.status);
    EXPECT_EQ(std::string::npos, d.text.find('(')) << "no mask, no marks";
    std::vector<std::string> lines = linesOf(d.text);
    ASSERT_EQ(265u, lines.size());

    // the booleans come first, then the rest
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(i < 118, nameOf(lines[i]).ends_with("_BOOLINT")) << i << ": " << lines[i];
    std::vector<std::string> names;
    for (const std::string& line : lines)
        names.push_back(nameOf(line));
    // Both lists are sorted before comparing, so this finds missing, extra and repeated names but
    // says nothing about order. The order is pinned by the spots.
    std::vector<std::string> expected = hostNames();
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, names);

    // The spots include both ends and the border between the groups: 117 is the last boolean, 118
    // the first other property. The last value is property 1084 divided by 4.
    struct At { size_t index; const char* line; } spots[] = {
        {0, "DIMSTYLE_PROP_BallAndChain_IsActive_BOOLINT = 1"},
        {41, "DIMSTYLE_PROP_Text_Horizontal_BOOLINT = 1"},    // listed before Text_AutoLift
        {117, "DIMSTYLE_PROP_Value_SuperscriptLSD_BOOLINT = 1"},
        {118, "DIMSTYLE_PROP_BallAndChain_Alignment_INTEGER= 101"},
        {142, "DIMSTYLE_PROP_ExtensionLine_Weight_WEIGHT = 212"},
        {264, "DIMSTYLE_PROP_Value_SecRoundOff_DOUBLE= 271.00000"},
    };
    for (const At& at : spots)
        EXPECT_EQ(at.line, lines[at.index]) << at.index;
}

/* One line of each kind, and the five lines whose separator is not their kind's. */
TEST(DimStyleDump, EachKindHasItsFormatAndSeparator)
{
    DimensionStylePtr style = fullStyle();
    style->SetStringProp(L"Road works", DIMSTYLE_PROP_General_DimStyleDescription_MSWCHAR);
    style->SetAccuracyProp(0, DIMSTYLE_PROP_Tolerance_Accuracy_ACCURACY);
    style->SetBooleanProp(false, DIMSTYLE_PROP_Text_Box_BOOLINT);
    // A character beyond one byte: the dump is expected to show just the low byte of 0x2205, which
    // is \x05.
    style->SetCharProp(0x2205, DIMSTYLE_PROP_Terminator_ArrowChar_CHAR);
    Dump d = dump(style.get(), nullptr, DimensionType::Radius);
    std::vector<std::string> lines = linesOf(d.text);
    const std::string expected[] = {
        "DIMSTYLE_PROP_Text_Box_BOOLINT = 0",
        "DIMSTYLE_PROP_Text_Justification_INTEGER= 812",
        "DIMSTYLE_PROP_Terminator_Width_DOUBLE= 183.75000",
        "DIMSTYLE_PROP_Text_Height_DISTANCE= 101.12500",
        "DIMSTYLE_PROP_Text_Color_COLOR = 4294967295",
        "DIMSTYLE_PROP_General_Font_FONT = 307",
        "DIMSTYLE_PROP_Text_Weight_WEIGHT = 825",
        "DIMSTYLE_PROP_General_LineStyle_LINESTYLE= -309",
        "DIMSTYLE_PROP_Symbol_PrefixChar_CHAR = A",
        "DIMSTYLE_PROP_Terminator_ArrowChar_CHAR = \x05",
        "DIMSTYLE_PROP_Terminator_First_TEMPLATEFLAG = 3",   // the flag of the type asked for
        "DIMSTYLE_PROP_Value_Accuracy_ACCURACY = 132",
        "DIMSTYLE_PROP_Symbol_PrefixCellName_MSWCHAR = Cell",
        "DIMSTYLE_PROP_Placement_Level_LEVEL = 70",
        // the other separator
        "DIMSTYLE_PROP_Tolerance_Accuracy_ACCURACY= 0",
        "DIMSTYLE_PROP_General_DimStyleDescription_MSWCHAR= Road works",
        "DIMSTYLE_PROP_General_DimStyleName_MSWCHAR= Standard",
        "DIMSTYLE_PROP_Terminator_OriginCellName_MSWCHAR= Cell",
        "DIMSTYLE_PROP_Text_TextStyleID_INTEGER = 5",
    };
    // Looks for the whole line anywhere in the dump, so position plays no part here.
    for (const std::string& line : expected)
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), line)) << line;
}

TEST(DimStyleDump, OnlyTheMaskedValuesAreMarkedAndNeverTheLevel)
{
    DimensionStylePtr style = fullStyle();
    struct Case
    {
        // The bits to set in the mask, and below them the exact lines that must then carry
        // parentheses, in dump order.
        std::vector<DimStyleProp> bits;
        std::vector<std::string> marked;
    } cases[] = {
        {{}, {}},
        {{DIMSTYLE_PROP_BallAndChain_IsActive_BOOLINT}, {"DIMSTYLE_PROP_BallAndChain_IsActive_BOOLINT = (1)"}},
        {{DIMSTYLE_PROP_Placement_Level_LEVEL}, {}},
        {{DIMSTYLE_PROP_General_DimStyleName_MSWCHAR, DIMSTYLE_PROP_Text_TextStyleID_INTEGER,
          DIMSTYLE_PROP_Placement_Level_LEVEL},
         {"DIMSTYLE_PROP_General_DimStyleName_MSWCHAR= (Standard)", "DIMSTYLE_PROP_Text_TextStyleID_INTEGER = (5)"}},
    };
    for (const Case& c : cases)
    {
        DimStylePropMaskPtr mask = DimStylePropMask::CreatePropMask();
        for (DimStyleProp prop : c.bits)
            ASSERT_EQ(SUCCESS, mask->SetPropertyBit(prop, true));
        Dump d = dump(style.get(), mask.get());
        std::vector<std::string> lines = linesOf(d.text);
        // The mask only adds marks and must not filter: the line count stays the same whatever
        // bits are set.
        ASSERT_EQ(265u, lines.size());
        std::vector<std::string> marked;
        for (const std::string& line : lines)
            if (line.find('(') != std::string::npos || line.find(')') != std::string::npos)
                marked.push_back(line);
        EXPECT_EQ(c.marked, marked) << c.bits.size() << " bits";
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "DIMSTYLE_PROP_Placement_Level_LEVEL = 70"));
    }
}

TEST(DimStyleDump, PropertiesTheStyleDoesNotHoldAreLeftOut)
{
    DimensionStylePtr style = DimensionStyle::Create(L"Bare", nullptr);
    ASSERT_EQ(SUCCESS, style->SetIntegerProp(5, DIMSTYLE_PROP_Text_TextStyleID_INTEGER));
    Dump d = dump(style.get());
    EXPECT_EQ(QX_SUCCESS, d.status);
    // Comparing the whole text proves that no line appears for an unset property, not even an
    // empty or zero one.
    EXPECT_EQ("DIMSTYLE_PROP_General_DimStyleName_MSWCHAR= Bare\n"
              "DIMSTYLE_PROP_Text_TextStyleID_INTEGER = 5\n",
              d.text);
}

TEST(DimStyleDump, LongTextIsCutTo255Characters)
{
    DimensionStylePtr style = DimensionStyle::Create(L"Long", nullptr);
    std::wstring description;
    // Cycling through the alphabet makes a cut at the wrong place visible: the last character
    // kept, index 254, is 'u' (254 % 26 = 20).
    for (int i = 0; i < 300; ++i)
        description.push_back(wchar_t(L'a' + i % 26));
    ASSERT_EQ(SUCCESS, style->SetStringProp(description.c_str(), DIMSTYLE_PROP_General_DimStyleDescription_MSWCHAR));
    std::vector<std::string> lines = linesOf(dump(style.get()).text);
    // Just the description and the style name are held, and the description is listed first.
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("DIMSTYLE_PROP_General_DimStyleDescription_MSWCHAR= " + std::string(description.begin(), description.begin() + 255),
              lines[0]);
}

} // namespace
