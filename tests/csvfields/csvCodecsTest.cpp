// Field type names and the separator, qualifier, comment and value-and-range codecs.
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include "fileCSVFields.h"

namespace {

// Checks the CSV text codecs by running each against a table of inputs and expected outputs. The
// setting codecs turn a braced word such as {Tab} into its character and back, and pass other text
// through unchanged. Field type names are read out by number and looked up again by name. The last
// two tests write a value with its range as one CSV field and take such a cell apart again. The
// tests share no state, so their order does not matter.
TEST(CsvCodecs, SettingsTextsAndCharactersBothWays)
{
    using Codec = int (*)(char*, const char*);
    const struct
    {
        const char* what;
        // The codecs share one signature, output first and input second, with no size passed: the
        // output must therefore have room for FILECSV_SETTING_MAX characters, terminator included.
        Codec       codec;
        const char* in;
        const char* out;
    } cases[] = {
        {"separator", fileCSV_getSeparator, "{Comma}", ","},
        {"separator", fileCSV_getSeparator, "{Tab}", "\t"},
        {"separator", fileCSV_getSeparator, "{Fixed Width}", ""},
        {"separator", fileCSV_getSeparator, "|", "|"},
        {"separator back", fileCSV_setSeparator, ",", "{Comma}"},
        {"separator back", fileCSV_setSeparator, " ", "{Space}"},
        {"separator back", fileCSV_setSeparator, "", "{Fixed Width}"},
        {"separator back", fileCSV_setSeparator, "|", "|"},
        {"qualifier", fileCSV_getTextQualifier, "{none}", ""},
        {"qualifier", fileCSV_getTextQualifier, "'", "'"},
        {"qualifier back", fileCSV_setTextQualifier, "", "{none}"},
        {"qualifier back", fileCSV_setTextQualifier, "\"", "\""},
        {"comment", fileCSV_getCommentSymbols, "{Colon}", ":"},
        {"comment", fileCSV_getCommentSymbols, "{Semi-colon}", ";"},
        {"comment", fileCSV_getCommentSymbols, "{none}", ""},
        {"comment", fileCSV_getCommentSymbols, "//", "//"},
        // a comment word is no separator word
        {"comment", fileCSV_getCommentSymbols, "{Comma}", "{Comma}"},
    };
    for (const auto& c : cases)
    {
        // Starts with other text, so a codec that reports success but leaves the buffer alone
        // fails even where the expected result is empty, as for {none}.
        char out[FILECSV_SETTING_MAX] = "unchanged";
        EXPECT_EQ(QX_SUCCESS, c.codec(out, c.in)) << c.what << " " << c.in;
        EXPECT_STREQ(c.out, out) << c.what << " " << c.in;
        EXPECT_EQ(QX_ERROR, c.codec(nullptr, c.in)) << c.what;
        EXPECT_EQ(QX_ERROR, c.codec(out, nullptr)) << c.what;
    }

    // an over-long text is cut to the field, never written past it
    const std::string longText(400, 'x');
    char out[FILECSV_SETTING_MAX + 8];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(QX_SUCCESS, fileCSV_getSeparator(out, longText.c_str()));
    EXPECT_EQ(size_t(FILECSV_SETTING_MAX - 1), std::strlen(out));
    // The first byte after the field: it stays '#' when the text is cut to FILECSV_SETTING_MAX - 1
    // characters and the terminator takes the last place.
    EXPECT_EQ('#', out[FILECSV_SETTING_MAX]);
}

TEST(CsvCodecs, FieldTypeNamesAndTheirReverse)
{
    const struct
    {
        int         type;
        // Type 0 is valid and has an empty name, whereas 1, 43 and -1 are refused; both give an
        // empty text, so the status alone tells them apart.
        int         status;
        const char* name;
    } cases[] = {
        {0, QX_SUCCESS, ""},
        {2, QX_SUCCESS, "Feature Name"},
        {33, QX_SUCCESS, "Colour (RGB)"},
        {41, QX_SUCCESS, "Font Style Range"},
        {42, QX_SUCCESS, "Line Style Scale"},
        {1, QX_ERROR, ""},
        {43, QX_ERROR, ""},
        {-1, QX_ERROR, ""},
    };
    for (const auto& c : cases)
    {
        char name[FILECSV_FIELD_NAME_MAX] = "unchanged";
        EXPECT_EQ(c.status, fileCSV_getFieldName(name, c.type)) << c.type;
        EXPECT_STREQ(c.name, name) << c.type;
    }
    EXPECT_EQ(QX_ERROR, fileCSV_getFieldName(nullptr, 2));

    // every named type reads back from its name
    for (int type = FILECSV_FIELD_FeatureName; type <= FILECSV_FIELD_Last; ++type)
    {
        char name[FILECSV_FIELD_NAME_MAX];
        ASSERT_EQ(QX_SUCCESS, fileCSV_getFieldName(name, type)) << type;
        EXPECT_EQ(type, fileHooks_getFieldTypeByName(name)) << name;
    }
    // The lookup is exact in case and blanks: "level" and "Level " are as unknown as "Foo".
    // Unknown names, the empty text and null all give 0, which is also the type whose name is
    // empty.
    const char* const others[] = {"<Ignore>", "Foo", "", "level", "Level ", nullptr};
    for (const char* other : others)
        EXPECT_EQ(0, fileHooks_getFieldTypeByName(other)) << (other ? other : "(null)");
}

TEST(CsvCodecs, ValueAndRangeCellsWrittenAsCsvFields)
{
    const struct
    {
        const char* value;
        const char* range;
        bool        useRange;
        const char* field;
    } cases[] = {
        {"3", "1-9", true, "3 [1-9]"},
        {"3", "1-9", false, "3"},
        {"3", "", true, "3"},
        {"a,b", "", true, "\"a,b\""},
        {"3", "1,5-9", true, "\"3 [1,5-9]\""},
        {"say \"hi\"", "", true, "\"say \"\"hi\"\"\""},
    };
    for (const auto& c : cases)
    {
        char out[300];
        EXPECT_EQ(QX_SUCCESS, fileCSV_writeValueAndRangeString(out, c.value, c.range, c.useRange, ",", "\"",
                                                               sizeof out));
        EXPECT_STREQ(c.field, out) << c.value;
    }

    // at most 255 characters, and a doubled quote is never split by the cut
    std::string value(252, 'a');
    // The two outer quotes leave 253 places in a field of 255. The 252 letters fill all but one of
    // them, and the doubled quote that follows needs two, so a cut by plain character count would
    // fall in its middle.
    value += "\"bc,";
    char out[400];
    ASSERT_EQ(QX_SUCCESS, fileCSV_writeValueAndRangeString(out, value.c_str(), nullptr, false, ",", "\"", sizeof out));
    const std::string field = out;
    EXPECT_LE(field.size(), size_t(FILECSV_VALUERANGE_CHARS));
    EXPECT_EQ('"', field.front());
    EXPECT_EQ('"', field.back());
    const std::string inner = field.substr(1, field.size() - 2);
    for (size_t i = 0; i < inner.size(); ++i)
        if (inner[i] == '"')
        {
            ASSERT_TRUE(i + 1 < inner.size() && inner[i + 1] == '"') << "a lone quote at " << i;
            // Steps over the second quote of the pair, which would otherwise be taken for the
            // start of another pair.
            ++i;
        }
    // a small buffer bounds the field too
    char small[6];
    // Six bytes hold five characters and the terminator, so 3 [1-9] loses its last two characters;
    // the cut is still reported as success.
    ASSERT_EQ(QX_SUCCESS, fileCSV_writeValueAndRangeString(small, "3", "1-9", true, ",", "\"", sizeof small));
    EXPECT_STREQ("3 [1-", small);
    EXPECT_EQ(QX_ERROR, fileCSV_writeValueAndRangeString(nullptr, "3", "", false, ",", "\"", 10));
    EXPECT_EQ(QX_ERROR, fileCSV_writeValueAndRangeString(out, nullptr, "", false, ",", "\"", 10));
}

TEST(CsvCodecs, ValueAndRangeCellsRead)
{
    const struct
    {
        const char* text;
        bool        form;
        const char* value;
        const char* range;
    } cases[] = {
        {"3 [1-9]", true, "3", "1-9"},
        {"  Road Edge  [A*,B*]  ", true, "Road Edge", "A*,B*"},
        {"[1-9]", true, "", "1-9"},
        {"3 [[A-Z]*]", true, "3", "[A-Z]*"},   // a bracketed pattern keeps its brackets
        {"3 ]1[", false, "3 ]1[", ""},
        {"  plain  ", false, "plain", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.form, fileCSV_isValueAndRangeString(c.text)) << c.text;
        char value[64] = "", range[64] = "";
        // Starts as the opposite of the expected answer, so a flag the reader never sets is
        // caught.
        bool isRange   = !c.form;
        EXPECT_EQ(QX_SUCCESS, fileCSV_readValueAndRangeString(c.text, value, range, sizeof value, &isRange,
                                                              sizeof range))
            << c.text;
        EXPECT_EQ(c.form, isRange) << c.text;
        EXPECT_STREQ(c.value, value) << c.text;
        EXPECT_STREQ(c.range, range) << c.text;
    }
    // only the first 511 characters are looked at for the form
    const std::string late = std::string(520, 'a') + " [1]";
    // The bracket stands at index 521, after 520 letters and a blank, so the part that is looked
    // at holds no range.
    EXPECT_FALSE(fileCSV_isValueAndRangeString(late.c_str()));
    EXPECT_FALSE(fileCSV_isValueAndRangeString(nullptr));

    char value[8] = "kept";
    bool isRange  = false;
    // A text of blanks is refused just like null, and the value buffer keeps what it held before
    // the call.
    EXPECT_EQ(QX_ERROR, fileCSV_readValueAndRangeString("   ", value, nullptr, sizeof value, &isRange, 0));
    EXPECT_EQ(QX_ERROR, fileCSV_readValueAndRangeString(nullptr, value, nullptr, sizeof value, &isRange, 0));
    EXPECT_EQ(QX_ERROR, fileCSV_readValueAndRangeString("plain", nullptr, nullptr, 0, &isRange, 0));
    EXPECT_STREQ("kept", value);
    // outputs are cut to their sizes; the range alone may be asked for
    char range[4];
    EXPECT_EQ(QX_SUCCESS, fileCSV_readValueAndRangeString("long value [123456]", value, range, sizeof value,
                                                          nullptr, sizeof range));
    EXPECT_STREQ("long va", value);
    EXPECT_STREQ("123", range);
    EXPECT_EQ(QX_SUCCESS, fileCSV_readValueAndRangeString("3 [1-9]", nullptr, range, 0, nullptr, sizeof range));
    EXPECT_STREQ("1-9", range);
}

} // namespace
