// Text files: encodings by byte-order mark, the four line readers, writing and appending.
#include <cstring>
#include "host/testing.h"
#include "textFileFixture.h"

namespace {

// Appends the low byte, then the high byte of each code unit, so U+00E9 becomes E9 00. A character
// above U+FFFF is already two units in a u16string, and its surrogates come out in order. No
// byte-order mark is added; the callers put it in front.
std::string utf16le(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    return out;
}

// High byte first, so 'o' becomes 00 6F. The zero bytes survive because the result is a
// std::string with its own length, not a C string.
std::string utf16be(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
    return out;
}

// The shift chooses the byte order: byte i is taken at 8 * i bits for little endian and at 8 * (3
// - i) otherwise. U+00C5 gives C5 00 00 00 or 00 00 00 C5.
std::string utf32(const std::u32string& s, bool little)
{
    std::string out;
    for (char32_t c : s)
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>(c >> (8 * (little ? i : 3 - i)));
    return out;
}

// One input file with what opening must detect in it and what reading must return. The test runs a
// case once per reader, so the expected lines hold for all readers alike.
struct EncodingCase
{
    const char* name;
    std::string bytes;
    // Handed to qxTextFile_openExt as its last argument. It makes unmarked text report
    // QXTEXTFILE_UTF8, yet the one-byte file reports no flags although it is set there.
    bool askUtf8;
    // Compared for equality, so a flag too many fails just like one too few.
    UInt32 readFlags;
    // Tells which handle the open must set: hostFile for the UTF-16 and UTF-32 cases, stream for
    // the rest. The test also demands that the other one is empty.
    bool throughHost;
    std::vector<std::wstring> lines;
};

TEST_F(TextFileTest, EveryReaderDecodesEveryEncoding)
{
    // The UTF-32 marks contain zeros and so need an explicit length of 4. FF FE 00 00 begins with
    // the UTF-16LE mark, and utf32le expects QXTEXTFILE_UTF16, while utf32be expects
    // QXTEXTFILE_UTF32. Three bytes of the UTF-7 mark are skipped, which leaves "8-abc". A line
    // end closes a line and does not open another: "a\n\n\r\nb\n\n" has five line ends and gives
    // five lines, and a file with only a mark gives none.
    const EncodingCase cases[] = {
        {"utf8 mark", "\xEF\xBB\xBF" "Stra\xC3\x9F" "e\r\nzwei\n", false, QXTEXTFILE_UTF8 | QXTEXTFILE_BOM, false,
         {L"Stra\u00DFe", L"zwei"}},
        {"no mark, utf8 asked", "caf\xC3\xA9\nlast", true, QXTEXTFILE_UTF8, false, {L"caf\u00E9", L"last"}},
        {"no mark", "caf\xC3\xA9\nlast", false, 0, false, {L"caf\u00E9", L"last"}},
        {"windows-1252 byte", "caf\xE9\n\x80 5\n", false, 0, false, {L"caf\u00E9", L"\u20AC 5"}},
        {"empty lines", "a\n\n\r\nb\n\n", false, 0, false, {L"a", L"", L"", L"b", L""}},
        {"one byte", "\xE9", true, 0, false, {L"\u00E9"}},
        {"utf-7 mark", "+/v8-abc\n", false, QXTEXTFILE_BOM, false, {L"8-abc"}},
        {"mark only", "\xEF\xBB\xBF", false, QXTEXTFILE_UTF8 | QXTEXTFILE_BOM, false, {}},
        {"utf16le", "\xFF\xFE" + utf16le(u"\u00E9t\u00E9\r\n\r\nlast \U0001F600"), false,
         QXTEXTFILE_UTF16 | QXTEXTFILE_BOM, true, {L"\u00E9t\u00E9", L"", L"last \U0001F600"}},
        {"utf16be", "\xFE\xFF" + utf16be(u"one\ntwo\n"), false, QXTEXTFILE_UTF16 | QXTEXTFILE_BOM, true, {L"one", L"two"}},
        {"utf32le", std::string("\xFF\xFE\0\0", 4) + utf32(U"\u00C5s\r\n\U0001F600", true), false,
         QXTEXTFILE_UTF16 | QXTEXTFILE_BOM, true, {L"\u00C5s", L"\U0001F600"}},
        {"utf32be", std::string("\0\0\xFE\xFF", 4) + utf32(U"x\ny", false), false, QXTEXTFILE_UTF32 | QXTEXTFILE_BOM,
         true, {L"x", L"y"}},
    };
    for (const EncodingCase& c : cases)
    {
        write("in.txt", c.bytes);
        for (Reader reader : kReaders)
        {
            SCOPED_TRACE(std::string(c.name) + " / " + readerName(reader));
            QXTextFile file;
            // Opened anew for each reader, because the one before has read to the end.
            ASSERT_EQ(0, qxTextFile_openExt(&file, path("in.txt").c_str(), QXTEXTFILE_READ, c.askUtf8));
            EXPECT_EQ(c.readFlags, file.readFlags);
            EXPECT_EQ(c.throughHost, file.hostFile.IsValid());
            EXPECT_EQ(!c.throughHost, file.stream != nullptr);
            EXPECT_EQ(c.lines, readAll(&file, reader));
            qxTextFile_close(&file);
        }
    }
}

// A line of 2000 characters is read with a size of 100. The growing readers must return it whole
// and the buffer readers must cut it, but for both the next read has to start at the following
// line.
TEST_F(TextFileTest, LongLinesWholeOrCutToTheBuffer)
{
    // 'x' first, so the two-byte characters straddle the 510-byte pieces
    std::wstring line = L"x" + std::wstring(1999, L'\u00E9');
    // 1 + 2 * 1999 = 3999 bytes. The first 510 of them hold 'x', 254 whole characters and the
    // first byte of the next one, which the reader must join with the piece that follows.
    std::string utf8 = "x";
    for (int i = 0; i < 1999; ++i)
        utf8 += "\xC3\xA9";
    std::u16string u16 = u"x" + std::u16string(1999, u'\u00E9');
    const struct { const char* name; std::string bytes; } files[] = {
        {"utf8", utf8 + "\r\nend\n"},
        {"utf16", "\xFF\xFE" + utf16le(u16 + u"\r\nend\n")},
    };
    for (const auto& f : files)
    {
        write("long.txt", f.bytes);
        for (Reader reader : kReaders)
        {
            SCOPED_TRACE(std::string(f.name) + " / " + readerName(reader));
            QXTextFile file;
            ASSERT_EQ(0, qxTextFile_open(&file, path("long.txt").c_str(), QXTEXTFILE_READ));
            int status;
            std::wstring first = readLine(&file, reader, status, 100);
            // A cut line counts as success too, so the status does not tell a caller that text was
            // dropped.
            EXPECT_EQ(0, status);
            // The size includes the terminator, which leaves 99 units: 99 characters in a wide
            // buffer, but 99 bytes in a narrow one. The growing readers are not bound by it.
            if (reader == Reader::GrowingT || reader == Reader::GrowingA)
                EXPECT_EQ(line, first);
            else if (reader == Reader::BufferA || sizeof(TChar) == 1)
                EXPECT_EQ(line.substr(0, 50), first);   // 99 bytes: 'x' and 49 two-byte characters
            else
                EXPECT_EQ(line.substr(0, 99), first);
            EXPECT_EQ(L"end", readLine(&file, reader, status, 100));   // the rest of the long line was used up
            qxTextFile_close(&file);
        }
    }
}

TEST_F(TextFileTest, KeepLineEndReturnsTheLineEndAsRead)
{
    // text mode reads CR LF as LF; a CR left before the LF is the line's own
    write("ends.txt", "one\r\ntwo\r\r\nthree");
    for (Reader reader : {Reader::BufferT, Reader::BufferA})
    {
        SCOPED_TRACE(readerName(reader));
        QXTextFile file;
        ASSERT_EQ(0, qxTextFile_open(&file, path("ends.txt").c_str(), QXTEXTFILE_READ));
        int status;
        // The last argument, 1, asks for the line end to stay in the result.
        EXPECT_EQ(L"one\n", readLine(&file, reader, status, 64, 1));
        EXPECT_EQ(L"two\r\n", readLine(&file, reader, status, 64, 1));
        // The last line has no end in the file and none is made up for it. Meeting the end of the
        // file with text in hand is still a success.
        EXPECT_EQ(L"three", readLine(&file, reader, status, 64, 1));
        EXPECT_EQ(0, status);
        qxTextFile_close(&file);

        // With 0 the line end is removed, and the CR left before the LF goes with it, so "two\r\n"
        // comes back as "two". The first line is read only to get past it.
        ASSERT_EQ(0, qxTextFile_open(&file, path("ends.txt").c_str(), QXTEXTFILE_READ));
        readLine(&file, reader, status, 64, 0);
        EXPECT_EQ(L"two", readLine(&file, reader, status, 64, 0));
        qxTextFile_close(&file);
    }
}

// After a failed open both handles must be empty, so that later reads and writes on the same
// structure answer QX_ERROR instead of using a leftover handle.
TEST_F(TextFileTest, FilesThatCannotBeOpened)
{
    write("utf32-cut.txt", std::string("\xFF\xFE\0\0" "A\0", 6));   // UTF-32LE with half a character
    // Five bytes: the big-endian mark, one whole unit 00 61 and a single byte left over. The file
    // is refused for appending as well as for reading.
    write("utf16-odd.txt", std::string("\xFE\xFF\0a\0", 5));
    std::filesystem::create_directories(dir / "folder");
    const struct { const char* name; TString path; int mode; } cases[] = {
        {"missing", path("missing.txt"), QXTEXTFILE_READ},
        {"refused utf32", path("utf32-cut.txt"), QXTEXTFILE_READ},
        {"refused utf16", path("utf16-odd.txt"), QXTEXTFILE_READ},
        {"refused append", path("utf16-odd.txt"), QXTEXTFILE_APPEND},
        {"folder", path("folder"), QXTEXTFILE_READ},
        {"write in a missing folder", path("none/out.txt"), QXTEXTFILE_WRITE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        QXTextFile file;
        EXPECT_EQ(QX_ERROR, qxTextFile_open(&file, c.path.c_str(), c.mode));
        EXPECT_EQ(nullptr, file.stream);
        EXPECT_FALSE(file.hostFile.IsValid());
        for (Reader reader : kReaders)
        {
            int status;
            EXPECT_EQ(L"", readLine(&file, reader, status));
            EXPECT_EQ(QX_ERROR, status);
        }
        EXPECT_EQ(QX_ERROR, qxTextFile_putString(&file, TEXT("x"), 0));
        // Runs after a failed open, so closing has to cope with both handles being empty.
        qxTextFile_close(&file);
    }
    QXTextFile file;
    EXPECT_EQ(QX_ERROR, qxTextFile_open(nullptr, path("x.txt").c_str(), QXTEXTFILE_READ));
    EXPECT_EQ(QX_ERROR, qxTextFile_open(&file, nullptr, QXTEXTFILE_READ));
    TChar buffer[8];
    EXPECT_EQ(QX_ERROR, qxTextFile_getTString(buffer, 8, nullptr, 0));
    EXPECT_EQ(QX_ERROR, qxTextFile_getTStringP(nullptr, nullptr));
    // Freeing takes the address of the pointer. A pointer that is already null is reported as an
    // error, not passed over quietly.
    TChar* none = nullptr;
    EXPECT_EQ(QX_ERROR, qxTextFile_freeTString(&none));
}

TEST_F(TextFileTest, WritingWithAndWithoutUtf8)
{
    QXTextFile file;
    // Asking for UTF-8 on a new file puts the mark in front, which is why writeFlags carries
    // QXTEXTFILE_BOM here.
    ASSERT_EQ(0, qxTextFile_openExt(&file, path("utf8.txt").c_str(), QXTEXTFILE_WRITE, true));
    EXPECT_EQ(static_cast<UInt32>(QXTEXTFILE_UTF8 | QXTEXTFILE_BOM), file.writeFlags);
    EXPECT_EQ(0, qxTextFile_putString(&file, TEXT("Stra\u00DFe"), 0));
    // The last argument decides the line end: 0 adds LF, 1 leaves the line open. The next call
    // therefore continues this line, giving "no end 42 items".
    EXPECT_EQ(0, qxTextFile_putString(&file, TEXT("no end "), 1));
    EXPECT_EQ(0, qxTextFile_putStringV(&file, TEXT("%d %s"), 42, TEXT("items")));
    EXPECT_EQ(0, qxTextFile_putStringExtV(&file, TEXT("%s;"), 1, TEXT("a")));
    // An empty string with 0 writes just the line end, which closes the open "a;".
    EXPECT_EQ(0, qxTextFile_putString(&file, TEXT(""), 0));
    EXPECT_EQ(QX_ERROR, qxTextFile_putString(&file, nullptr, 0));
    // A null file succeeds here without writing, while the null string one line up is an error.
    EXPECT_EQ(0, qxTextFile_putStringExtV(nullptr, TEXT("x"), 0));
    qxTextFile_close(&file);
    EXPECT_EQ("\xEF\xBB\xBF" "Stra\xC3\x9F" "e\nno end 42 items\na;\n", bytes("utf8.txt"));

    ASSERT_EQ(0, qxTextFile_open(&file, path("plain.txt").c_str(), QXTEXTFILE_WRITE));
    EXPECT_EQ(0u, file.writeFlags);
    // longer than the formatting buffer on the stack
    TString longText(3000, TChar('z'));
    EXPECT_EQ(0, qxTextFile_putStringV(&file, TEXT("<%s>"), longText.c_str()));
    // Without the UTF-8 request the bytes are still C3 A9; what differs from the first file is the
    // mark.
    EXPECT_EQ(0, qxTextFile_putString(&file, TEXT("caf\u00E9"), 0));
    qxTextFile_close(&file);
    EXPECT_EQ("<" + std::string(3000, 'z') + ">\ncaf\xC3\xA9\n", bytes("plain.txt"));

    // written lines read back, the mark recognised
    ASSERT_EQ(0, qxTextFile_open(&file, path("utf8.txt").c_str(), QXTEXTFILE_READ));
    EXPECT_EQ((std::vector<std::wstring>{L"Stra\u00DFe", L"no end 42 items", L"a;"}), readAll(&file, Reader::GrowingT));
    qxTextFile_close(&file);
}

TEST_F(TextFileTest, AppendingKeepsTheFilesEncoding)
{
    write("plain.txt", "first\n");
    // The mark makes the append below go through hostFile and write UTF-16LE, so the new text
    // matches the old.
    write("wide.txt", "\xFF\xFE" + utf16le(u"first\n"));
    QXTextFile file;
    ASSERT_EQ(0, qxTextFile_open(&file, path("plain.txt").c_str(), QXTEXTFILE_APPEND));
    EXPECT_NE(nullptr, file.stream);
    EXPECT_EQ(0, qxTextFile_putString(&file, TEXT("second"), 0));
    qxTextFile_close(&file);
    EXPECT_EQ("first\nsecond\n", bytes("plain.txt"));

    ASSERT_EQ(0, qxTextFile_open(&file, path("wide.txt").c_str(), QXTEXTFILE_APPEND));
    EXPECT_TRUE(file.hostFile.IsValid());
    EXPECT_EQ(0, qxTextFile_putString(&file, TEXT("\u00E9"), 1));
    EXPECT_EQ(0, qxTextFile_putStringV(&file, TEXT("|%d"), 7));
    qxTextFile_close(&file);
    // The mark stays single at the front, and the line end is one LF unit, 0A 00, with no CR
    // added.
    EXPECT_EQ("\xFF\xFE" + utf16le(u"first\n\u00E9|7\n"), bytes("wide.txt"));

    ASSERT_EQ(0, qxTextFile_openExt(&file, path("new.txt").c_str(), QXTEXTFILE_APPEND, true));
    EXPECT_EQ(0u, file.readFlags);   // too short for a mark: nothing detected
    EXPECT_EQ(0, qxTextFile_putString(&file, TEXT("\u00E9"), 0));
    qxTextFile_close(&file);
    // Although UTF-8 was asked for, appending to a new file writes no mark, unlike
    // QXTEXTFILE_WRITE.
    EXPECT_EQ("\xC3\xA9\n", bytes("new.txt"));
}

/* A line lost on the way to the disk leaves a file that is not what its writer put, though
   the lines after it went in: the close says so, for a stream and for the host's text file
   alike. Each case is written once with no fault, then with its first write failing. */
TEST_F(TextFileTest, ALineLostOnTheWayFailsTheClose)
{
    const struct
    {
        const char* what;
        const char* name;
        int         mode;
        bool        throughHost;
    } cases[] = {
        {"a stream", "plain.txt", QXTEXTFILE_WRITE, false},
        {"the host's text file", "wide.txt", QXTEXTFILE_APPEND, true},
    };
    // The lines are this long so that the data reaches the disk in more than one write; short ones
    // could wait together in a buffer, and no write would be left after the failed one.
    const TString long1(20000, TChar('a')), long2(20000, TChar('b'));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Runs one whole write cycle and returns the result of the close with the number of writes
        // counted. A fail of 0 injects nothing, 1 makes the first write fail.
        const auto job = [&](unsigned long fail, bool& lost) {
            // Restored before the faults are armed, so this write is neither counted nor failed,
            // and the append starts from the same content in each run.
            write("wide.txt", "\xFF\xFE" + utf16le(u"first\n"));
            hostTesting::armFaults(fail, hostTesting::Fault::DiskFull, hostTesting::FaultWrite);
            QXTextFile file{};
            EXPECT_EQ(0, qxTextFile_open(&file, path(c.name).c_str(), c.mode));
            EXPECT_EQ(c.throughHost, file.hostFile.IsValid());
            lost = false;
            for (const TString* line : {&long1, &long2})
                lost = qxTextFile_putString(&file, line->c_str(), 0) != QX_SUCCESS || lost;
            const int closed = qxTextFile_close(&file);
            // Taken after the close, which may still flush data, and before the faults are
            // disarmed.
            const unsigned long calls = hostTesting::faultCalls();
            hostTesting::disarmFaults();
            return std::pair{closed, calls};
        };
        bool lost = false;
        const auto [whole, writes] = job(0, lost);
        EXPECT_EQ(QX_SUCCESS, whole);
        ASSERT_GT(writes, 1u);   // the second line goes in after the first failed
        EXPECT_EQ(QX_ERROR, job(1, lost).first);
        // At least one of the puts must have reported the loss as well, not just the close.
        EXPECT_TRUE(lost);
    }
}

TEST_F(TextFileTest, PositionForProgress)
{
    write("wide.txt", "\xFF\xFE" + utf16le(u"ab\ncd\n"));
    write("plain.txt", "ab\ncd\n");
    QXTextFile file;
    for (const char* name : {"wide.txt", "plain.txt"})
    {
        SCOPED_TRACE(name);
        ASSERT_EQ(0, qxTextFile_open(&file, path(name).c_str(), QXTEXTFILE_READ));
        bool wideFile = std::strcmp(name, "wide.txt") == 0;
        // The position counts bytes in the file. After opening it stands behind the two-byte mark,
        // or at 0 where there is none.
        EXPECT_EQ(wideFile ? 2u : 0u, qxTextFile_getPosition(&file));
        TChar line[16];
        qxTextFile_getTString(line, 16, &file, 0);
        // "ab\n" is three units: 2 + 3 * 2 = 8 in UTF-16, and 3 in the plain file.
        EXPECT_EQ(wideFile ? 8u : 3u, qxTextFile_getPosition(&file));
        qxTextFile_close(&file);
    }
    // A closed file reports 0, just like a null one.
    EXPECT_EQ(0u, qxTextFile_getPosition(&file));
    EXPECT_EQ(0u, qxTextFile_getPosition(nullptr));
}

TEST_F(TextFileTest, AnOpenModeOutsideTheThreeReadsThroughTheHost)
{
    write("in.txt", "one\ntwo");
    QXTextFile file;
    // The same unmarked text opened with QXTEXTFILE_READ would use stream; the unknown mode 7 is
    // accepted and sets hostFile instead.
    ASSERT_EQ(0, qxTextFile_open(&file, path("in.txt").c_str(), 7));
    EXPECT_TRUE(file.hostFile.IsValid());
    EXPECT_EQ((std::vector<std::wstring>{L"one", L"two"}), readAll(&file, Reader::BufferT));
    qxTextFile_close(&file);
}

} // namespace
