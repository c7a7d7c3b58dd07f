// The maker library's own file streams.
#include <cstring>
#include "streamFixture.h"
#include "ovWinAPIStream.h"

namespace fs = std::filesystem;

namespace {

// Turns variable arguments into the va_list that the library call takes, so the tests can use the
// wide formatter directly. The status is handed back after va_end.
int wprintfn(OVWINAPI_HANDLE h, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int status = ovWinAPI_wvfprintfn(h, 0, format, args);
    va_end(args);
    return status;
}

using OvStreams = DriveQTest;

TEST_F(OvStreams, OpenModes)
{
    OVWINAPI_HANDLE h = nullptr;
    // 32768 is the status of every failed open here, for a missing file as well as for null
    // arguments, and the handle stays null.
    EXPECT_EQ(32768, ovWinAPI_fopen(&h, "Q:\\missing.txt", "r"));
    EXPECT_EQ(nullptr, h);
    EXPECT_EQ(32768, ovWinAPI_fopen(&h, nullptr, "r"));
    EXPECT_EQ(32768, ovWinAPI_wfopen(nullptr, L"Q:\\x.txt", L"w"));
    EXPECT_EQ(32768, ovWinAPI_wfopen(&h, L"Q:\\x.txt", nullptr));

    ASSERT_EQ(0, ovWinAPI_fopen(&h, "Q:\\new.txt", "w"));   // created
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(3, ovWinAPI_writeString("abc", h, 0));
    // Takes the handle's address and sets it to null, which is why the second close below has
    // nothing to do.
    EXPECT_EQ(0, ovWinAPI_fclose(&h));
    EXPECT_EQ(nullptr, h);
    EXPECT_EQ(0, ovWinAPI_fclose(&h));   // a null handle is ignored

    ASSERT_EQ(0, ovWinAPI_fopen(&h, "Q:/new.txt", "a"));
    ovWinAPI_writeString("d", h, 0);
    ovWinAPI_fclose(&h);
    EXPECT_EQ("abcd", bytes("new.txt"));

    ASSERT_EQ(0, ovWinAPI_fopen(&h, "Q:/new.txt", "r+b"));   // read and write, kept
    EXPECT_EQ('a', ovWinAPI_fgetc(h));
    // Moves to the end before writing, since the read above left the position at 1. Four
    // characters and the new one give the 5 reported below.
    ovWinAPI_fseek(h, 0, 2);
    ovWinAPI_writeString("e", h, 0);
    EXPECT_EQ(5, ovWinAPI_ftell(h));
    ovWinAPI_fclose(&h);
    EXPECT_EQ("abcde", bytes("new.txt"));

    ASSERT_EQ(0, ovWinAPI_fopen(&h, "Q:/new.txt", "rw"));   // 'w' with 'r': emptied, read and write
    EXPECT_EQ(1, ovWinAPI_writeString("z", h, 0));
    ovWinAPI_fseek(h, 0, 0);
    EXPECT_EQ('z', ovWinAPI_fgetc(h));
    ovWinAPI_fclose(&h);
}

TEST_F(OvStreams, LinesAndEnd)
{
    // Mixes CR LF, a bare LF, an empty line and a last line without an end, so one file covers
    // each way a line can finish.
    write("lines.txt", "one\r\ntwo\n\nlast");
    OVWINAPI_HANDLE h = nullptr;
    ASSERT_EQ(0, ovWinAPI_fopen(&h, "Q:\\lines.txt", "r"));
    char buf[16];
    const char* expected[] = {"one", "two", "", "last"};
    for (const char* e : expected)
    {
        // Unlike the C function, this one drops the line feed, so the empty line arrives as an
        // empty string and only a null result means the end.
        ASSERT_EQ(buf, ovWinAPI_fgets(buf, sizeof buf, h));
        EXPECT_STREQ(e, buf);
    }
    // The end is already reported after the last line, because no line feed stopped that read.
    EXPECT_EQ(1, ovWinAPI_feof(h));
    EXPECT_EQ(nullptr, ovWinAPI_fgets(buf, sizeof buf, h));
    EXPECT_EQ(1, ovWinAPI_feof(h));
    ovWinAPI_fclose(&h);

    ASSERT_EQ(0, ovWinAPI_fopen(&h, "Q:\\lines.txt", "r"));
    ovWinAPI_readString(buf, sizeof buf, h, 1);
    // The last argument keeps the line feed, but the CR before it is still removed.
    EXPECT_STREQ("one\n", buf);
    ovWinAPI_readString(buf, sizeof buf, h, 0);
    EXPECT_STREQ("two", buf);
    ovWinAPI_readString(buf, sizeof buf, h, 1);
    EXPECT_STREQ("\n", buf);
    ovWinAPI_readString(buf, sizeof buf, h, 1);
    EXPECT_STREQ("last", buf);   // no line feed to keep
    EXPECT_EQ(nullptr, ovWinAPI_readString(buf, sizeof buf, h, 1));
    ovWinAPI_fclose(&h);

    // a line longer than the buffer fails the stream
    ASSERT_EQ(0, ovWinAPI_fopen(&h, "Q:\\lines.txt", "r"));
    // Room for two characters and the terminator: "on" is delivered, and from then on reads on
    // this stream fail even with a larger buffer.
    char small[3];
    EXPECT_EQ(small, ovWinAPI_fgets(small, sizeof small, h));
    EXPECT_STREQ("on", small);
    EXPECT_EQ(nullptr, ovWinAPI_fgets(buf, sizeof buf, h));
    EXPECT_EQ(-1, ovWinAPI_fgetc(h));
    ovWinAPI_fclose(&h);

    // exactly size - 1 characters and the line feed fit
    ASSERT_EQ(0, ovWinAPI_fopen(&h, "Q:\\lines.txt", "r"));
    // The line feed is consumed but needs no room of its own, so "one" and its terminator fill the
    // four bytes and the stream stays usable.
    char four[4];
    EXPECT_STREQ("one", ovWinAPI_fgets(four, sizeof four, h));
    EXPECT_STREQ("two", ovWinAPI_fgets(four, sizeof four, h));
    ovWinAPI_fclose(&h);

    // A null handle isn't treated like a failed stream: the buffer comes back instead of null, and
    // 0 instead of -1.
    EXPECT_EQ(buf, ovWinAPI_fgets(buf, sizeof buf, nullptr));
    EXPECT_EQ(0, ovWinAPI_fgetc(nullptr));
    EXPECT_EQ(0, ovWinAPI_feof(nullptr));
}

// A buffer without room for a character and the line feed reads nothing, and what it holds
// is terminated; the stream is left where it was.
TEST_F(OvStreams, ReadStringIntoATinyBuffer)
{
    write("short.txt", "\nab\n");
    OVWINAPI_HANDLE h = nullptr;
    ASSERT_EQ(0, ovWinAPI_fopen(&h, "Q:\\short.txt", "r"));
    for (int keep : {1, 0})
    {
        // The x characters act as guards. Size 1 may change only the first to a terminator, and
        // size 0 must not write at all.
        char guarded[4] = {'x', 'x', 'x', 'x'};
        EXPECT_EQ(nullptr, ovWinAPI_readString(guarded, 1, h, keep));
        EXPECT_EQ('\0', guarded[0]);
        EXPECT_EQ('x', guarded[1]);
        EXPECT_EQ('x', guarded[2]);
        EXPECT_EQ(nullptr, ovWinAPI_readString(guarded + 1, 0, h, keep));
        EXPECT_EQ('x', guarded[1]);
        wchar_t wide[3] = {L'x', L'x', L'x'};
        EXPECT_EQ(nullptr, ovWinAPI_readWString(wide, 1, h, keep));
        EXPECT_EQ(L'\0', wide[0]);
        EXPECT_EQ(L'x', wide[1]);
    }
    char fgot[2] = {'x', 'x'};
    EXPECT_EQ(nullptr, ovWinAPI_fgets(fgot, 0, h));
    EXPECT_EQ('x', fgot[0]);
    char line[8];
    // The first line is still unread after all the refused calls, which shows that none of them
    // moved the stream.
    ASSERT_EQ(line, ovWinAPI_readString(line, sizeof line, h, 1));
    EXPECT_STREQ("\n", line);
    ASSERT_EQ(line, ovWinAPI_readString(line, sizeof line, h, 0));
    EXPECT_STREQ("ab", line);
    ovWinAPI_fclose(&h);
}

// Text opened to read and write reads CR LF as LF, like text opened to read; appending
// writes count from the end of the file.
TEST_F(OvStreams, TextReadAndWriteModesReadLinesAndCountAppendedBytes)
{
    struct Case
    {
        const char* mode;
        // Only the binary mode keeps the CR: the line feed is dropped there too, so "one\r" is
        // left.
        const char* lines[3];
    } cases[] = {{"r", {"one", "two", "three"}}, {"r+", {"one", "two", "three"}},
                 {"a+", {"one", "two", "three"}}, {"r+b", {"one\r", "two\r", "three"}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        write("crlf.txt", "one\r\ntwo\r\nthree");
        OVWINAPI_HANDLE h = nullptr;
        ASSERT_EQ(0, ovWinAPI_fopen(&h, "Q:\\crlf.txt", c.mode));
        char line[16];
        for (const char* expected : c.lines)
        {
            ASSERT_EQ(line, ovWinAPI_fgets(line, sizeof line, h));
            EXPECT_STREQ(expected, line);
        }
        ovWinAPI_fclose(&h);
    }
    write("hundred.txt", std::string(100, 'x'));
    OVWINAPI_HANDLE h = nullptr;
    ASSERT_EQ(0, ovWinAPI_fopen(&h, "Q:\\hundred.txt", "a+"));
    // The result counts the bytes of this write, 5, and not the position 105 that the file has
    // reached.
    EXPECT_EQ(5, ovWinAPI_writeString("12345", h, 0));
    EXPECT_EQ(2u, ovWinAPI_fwrite("67", 1, 2, h));
    ovWinAPI_fclose(&h);
    EXPECT_EQ(std::string(100, 'x') + "1234567", bytes("hundred.txt"));
}

TEST_F(OvStreams, BlocksAndPositions)
{
    write("ten.bin", "0123456789");
    OVWINAPI_HANDLE h = nullptr;
    ASSERT_EQ(0, ovWinAPI_fopen(&h, "Q:\\ten.bin", "rb"));
    char buf[8];
    EXPECT_EQ(8u, ovWinAPI_fread(buf, 1, 8, h));
    EXPECT_EQ(0, std::memcmp(buf, "01234567", 8));
    // Only two of the ten bytes are left, so a short count comes before the 0 that marks the end.
    EXPECT_EQ(2u, ovWinAPI_fread(buf, 1, 8, h));
    EXPECT_EQ(0u, ovWinAPI_fread(buf, 1, 8, h));
    EXPECT_EQ(1, ovWinAPI_feof(h));
    ovWinAPI_fclose(&h);

    ASSERT_EQ(0, ovWinAPI_fopen(&h, "Q:\\ten.bin", "rb"));
    ovWinAPI_fseek(h, 3, 0);
    ovWinAPI_fseek(h, 2, 1);
    // 3 from the start and 2 from there give offset 5, where the digit equals its offset.
    EXPECT_EQ('5', ovWinAPI_fgetc(h));
    ovWinAPI_fseek(h, -1, 2);
    EXPECT_EQ(9, ovWinAPI_ftell(h));
    ovWinAPI_fseek(h, 0, 7);   // an unknown origin moves nothing
    EXPECT_EQ(9, ovWinAPI_ftell(h));
    ovWinAPI_fclose(&h);
    EXPECT_EQ(0, ovWinAPI_ftell(nullptr));

    ASSERT_EQ(0, ovWinAPI_fopen(&h, "Q:\\out.bin", "wb"));
    int data[3] = {1, 2, 3};
    // The result is in bytes, three integers of four each, where the C function would return 3
    // items.
    EXPECT_EQ(12u, ovWinAPI_fwrite(data, sizeof(int), 3, h));
    EXPECT_EQ(0u, ovWinAPI_fwrite(nullptr, 1, 3, h));
    ovWinAPI_fclose(&h);
    EXPECT_EQ(12u, fs::file_size(dir / "out.bin"));
}

TEST_F(OvStreams, WritingTextAndFormats)
{
    OVWINAPI_HANDLE h = nullptr;
    ASSERT_EQ(0, ovWinAPI_fopen(&h, "Q:\\w.txt", "w"));
    // The advance includes an added line end: "a" becomes two bytes. Text that already ends in CR
    // LF gets none, so "b\r\n" stays at 3, but a lone line feed gets another and counts 2.
    struct { const char* text; int lineEnd; long advance; } cases[] = {
        {"a", 1, 2}, {"b\r\n", 1, 3}, {"c", 0, 1}, {"\n", 1, 2}, {"", 1, 1},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.advance, ovWinAPI_writeString(c.text, h, c.lineEnd)) << c.text;
    EXPECT_EQ(0, ovWinAPI_writeString(nullptr, h, 1));
    EXPECT_EQ(0, ovWinAPI_fprintfn(h, 1, "%s=%d;", "n", 42));
    EXPECT_EQ(0, ovWinAPI_fflush(h));
    ovWinAPI_fclose(&h);
    EXPECT_EQ("a\nb\r\nc\n\n\nn=42;", bytes("w.txt"));
    EXPECT_EQ(0, ovWinAPI_fprintfn(nullptr, 1, "%d", 1));
}

TEST_F(OvStreams, WideStreamsConvertThroughTheCodePage)
{
    OVWINAPI_HANDLE h = nullptr;
    ASSERT_EQ(0, ovWinAPI_wfopen(&h, L"Q:\\wide.txt", L"w"));
    EXPECT_EQ(9, ovWinAPI_writeWString(L"Straße", h, 1));   // ß is two bytes, then CR LF
    // The text brings its own CR LF, so none is added and the count is 5.
    EXPECT_EQ(5, ovWinAPI_writeWString(L"end\r\n", h, 1));
    EXPECT_EQ(0, wprintfn(h, L"%ls%d", L"\u00e9", 7));
    ovWinAPI_wfclose(&h);
    // The literal is split after \x9f and \xa9 because the e and the 7 that follow are hex digits
    // and would be read as part of the escape.
    EXPECT_EQ("Stra\xc3\x9f" "e\r\nend\r\n\xc3\xa9" "7", bytes("wide.txt"));

    ASSERT_EQ(0, ovWinAPI_wfopen(&h, L"Q:\\wide.txt", L"r"));
    EXPECT_EQ(L'S', ovWinAPI_fgetwc(h));
    wchar_t line[16];
    // The S was taken by the single read above, so the line starts at its second character. The
    // two bytes of ß come back as one wide character.
    EXPECT_STREQ(L"traße\n", ovWinAPI_readWString(line, 16, h, 1));
    EXPECT_STREQ(L"end", ovWinAPI_readWString(line, 16, h, 0));
    EXPECT_STREQ(L"\u00e97", ovWinAPI_readWString(line, 16, h, 0));
    EXPECT_EQ(nullptr, ovWinAPI_readWString(line, 16, h, 0));
    // At the end the wide read gives 0, so the end flag is what tells it from a stored null
    // character.
    EXPECT_EQ(0, ovWinAPI_fgetwc(h));
    EXPECT_EQ(1, ovWinAPI_feof(h));
    ovWinAPI_wfclose(&h);
}

} // namespace
