// The host's text file on its own: what it refuses and what it writes.
#include "textFileFixture.h"

namespace {

using BeTextFileTest = TextFileTest;

// Opening does not look through the content, so the file opens and its good first line still
// reads. The error comes with the line that holds the bad unit, and no substitute character is
// delivered.
TEST_F(BeTextFileTest, UnitsThatAreNoCharacterStopTheReading)
{
    // The lengths are given because the bytes contain zeros, which would end a plain literal. The
    // literals are split since a hex escape would take a following a or b as another digit. The
    // last unit of the third case is 0x110000, one past the limit.
    const struct { const char* name; std::string bytes; } cases[] = {
        {"lone high surrogate", std::string("\xFF\xFE" "a\0\n\0\x00\xD8" "b\0", 10)},
        {"lone low surrogate", std::string("\xFE\xFF\0a\0\n\xDC\x00", 8)},
        {"utf32 above U+10FFFF", std::string("\xFF\xFE\0\0" "a\0\0\0\n\0\0\0\0\0\x11\0", 16)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        write("bad.txt", c.bytes);
        BeFileStatus status;
        BeTextFilePtr file = BeTextFile::Open(status, L"Q:/bad.txt", TextFileOpenType::Read, TextFileOptions::None);
        ASSERT_TRUE(file.IsValid());
        WString line;
        EXPECT_EQ(TextFileReadStatus::Success, file->GetLine(line));
        EXPECT_EQ(L"a", line);
        EXPECT_EQ(TextFileReadStatus::ReadError, file->GetLine(line));
    }
}

// Follows one file from writing to reading and checks that each direction refuses the other's
// calls.
TEST_F(BeTextFileTest, OpenStatusesAndDirections)
{
    BeFileStatus status;
    EXPECT_FALSE(BeTextFile::Open(status, L"Q:/missing.txt", TextFileOpenType::Read, TextFileOptions::None).IsValid());
    EXPECT_EQ(BeFileStatus::FileNotFoundError, status);
    // A UTF-32 mark followed by a single byte, which is no whole unit of four. Unlike a bad
    // character, this already fails on opening.
    write("cut.txt", std::string("\xFF\xFE\0\0" "A", 5));
    EXPECT_FALSE(BeTextFile::Open(status, L"Q:\\cut.txt", TextFileOpenType::Read, TextFileOptions::None).IsValid());
    EXPECT_EQ(BeFileStatus::ReadError, status);

    BeTextFilePtr out = BeTextFile::Open(status, L"Q:/out.txt", TextFileOpenType::Write, TextFileOptions::None,
                                         TextFileEncoding::Utf8);
    ASSERT_TRUE(out.IsValid());
    EXPECT_EQ(BeFileStatus::Success, status);
    // With false no line end is written, so this call and the next make up one line.
    EXPECT_EQ(TextFileWriteStatus::Success, out->PutLine(L"\u00E9 ", false));
    EXPECT_EQ(TextFileWriteStatus::Success, out->PutLine(L"\U0001F600", true));
    WString line;
    EXPECT_EQ(TextFileReadStatus::ReadError, out->GetLine(line));
    uint64_t position = 0;
    EXPECT_EQ(BeFileStatus::Success, out->GetPointer(position));
    // The position counts bytes, not characters: 2 for the accent, 1 for the space, 4 for the
    // emoji and 1 for the line feed. No mark was written in front.
    EXPECT_EQ(8u, position);
    out = nullptr;   // the last reference closes the file
    EXPECT_EQ("\xC3\xA9 \xF0\x9F\x98\x80\n", bytes("out.txt"));

    BeTextFilePtr in = BeTextFile::Open(status, L"Q:/out.txt", TextFileOpenType::Read, TextFileOptions::None);
    ASSERT_TRUE(in.IsValid());
    EXPECT_EQ(TextFileWriteStatus::Error, in->PutLine(L"x", true));
    EXPECT_EQ(TextFileReadStatus::Success, in->GetLine(line));
    EXPECT_EQ(L"\u00E9 \U0001F600", line);
    // The end of the file has a status of its own; after Close the same call gives a read error
    // instead.
    EXPECT_EQ(TextFileReadStatus::Eof, in->GetLine(line));
    in->Close();
    EXPECT_EQ(TextFileReadStatus::ReadError, in->GetLine(line));
}

// No encoding is passed: the mark already in the file decides it, down to the width and byte order
// of the line feed. U+1F600 becomes the pair D83D DE00, stored low byte first as 3D D8 00 DE,
// where 3D is the equals sign in the table.
TEST_F(BeTextFileTest, AppendWritesInTheEncodingOfTheMark)
{
    const struct { const char* name; std::string mark; std::string added; } cases[] = {
        {"utf16be", "\xFE\xFF", std::string("\0\xE9\0\n", 4)},
        {"utf32le", std::string("\xFF\xFE\0\0", 4), std::string("\xE9\0\0\0\n\0\0\0", 8)},
        {"utf32be", std::string("\0\0\xFE\xFF", 4), std::string("\0\0\0\xE9\0\0\0\n", 8)},
        {"utf16le surrogates", "\xFF\xFE", std::string("=\xD8\0\xDE\n\0", 6)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        write("a.txt", c.mark);
        BeFileStatus status;
        BeTextFilePtr file = BeTextFile::Open(status, L"Q:/a.txt", TextFileOpenType::Append, TextFileOptions::None);
        ASSERT_TRUE(file.IsValid());
        EXPECT_EQ(TextFileWriteStatus::Success,
                  file->PutLine(std::string(c.name) == "utf16le surrogates" ? L"\U0001F600" : L"\u00E9", true));
        file->Close();
        // The old mark stays in front and no second one is written before the added text.
        EXPECT_EQ(c.mark + c.added, bytes("a.txt"));
    }
}

} // namespace
