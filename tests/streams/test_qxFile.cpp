// The utility library's stream wrappers and line and formatted writers.
#include "streamFixture.h"
#include "qxFile.h"

namespace fs = std::filesystem;

namespace {

using QxFile = DriveQTest;

TEST_F(QxFile, LineWritersAndTheirLineEnds)
{
    // Names on Q: are read back with bytes() by their bare name, and the check below compares the
    // raw bytes stored, not decoded text.
    FILE* f = qxFile_fopen(TEXT("Q:\\out.txt"), TEXT("w"));
    ASSERT_NE(nullptr, f);
    qxFile_writeString(TEXT("one"), f, true);
    qxFile_writeString(TEXT("two\r\n"), f, true);   // ends in CR LF: nothing added
    EXPECT_EQ(0, qxFile_writeString(TEXT(""), f, true));
    EXPECT_EQ(0, qxFile_writeString(nullptr, f, true));
    qxFile_writeString(TEXT("three"), f, false);
    qxFile_writeWString(L"Stra\u00dfe", f, true);
    qxFile_writeWString(L"x\r\n", f, true);
    // Closing comes before the comparison because written text may still sit in the stream's
    // buffer.
    qxFile_fclose(f);
    // "three" was written without a line end, so the next text follows it directly. The literal is
    // split after \x9f because a hex escape takes in every hex digit behind it, and the "e" would
    // be swallowed.
    EXPECT_EQ("one\ntwo\r\nthreeStra\xc3\x9f" "e\r\nx\r\n", bytes("out.txt"));
    EXPECT_EQ(0, qxFile_writeString(TEXT("a"), nullptr, true));
}

TEST_F(QxFile, TextModeReadsCrLfLinesWithoutTheCr)
{
    write("in.txt", "first\r\nStra\xc3\x9f" "e\r\n\r\nlast");
    FILE* f = qxFile_wfopen(L"Q:/in.txt", L"rt");
    ASSERT_NE(nullptr, f);
    WChar line[64];
    // With the last argument true the line end stays, as a lone \n. With false it is dropped, so
    // the blank third line comes back as an empty string, and null is left to mean that nothing
    // more could be read.
    EXPECT_STREQ(L"first\n", qxFile_readWString(line, 64, f, true));
    EXPECT_STREQ(L"Stra\u00dfe", qxFile_readWString(line, 64, f, false));
    EXPECT_STREQ(L"", qxFile_readWString(line, 64, f, false));
    EXPECT_STREQ(L"last", qxFile_readWString(line, 64, f, false));
    EXPECT_EQ(nullptr, qxFile_readWString(line, 64, f, false));
    EXPECT_NE(0, qxFile_feof(f));
    qxFile_fclose(f);

    f = qxFile_fopen(TEXT("Q:/in.txt"), TEXT("r"));
    TChar t[4];
    EXPECT_STREQ(TEXT("fir"), qxFile_fgets(t, 4, f));   // count - 1 characters
    EXPECT_STREQ(TEXT("st\n"), qxFile_fgets(t, 4, f));
    TChar w[8];
    EXPECT_STREQ(TEXT("Stra\u00dfe"), qxFile_readString(w, 8, f, false));
    qxFile_fclose(f);

    f = qxFile_fopen(TEXT("Q:/in.txt"), TEXT("rb"));
    char a[32];
    EXPECT_STREQ("first\r\n", qxFile_readStringA(a, 32, f, true));
    EXPECT_EQ(nullptr, qxFile_readStringA(a, 0, f, true));
    // The position after the first line is 7, which also shows that the read with size 0 took
    // nothing. 'S' moves it to 8, the seek over "tra" to 11, and the two bytes of the sharp s to
    // 13.
    EXPECT_EQ(static_cast<UInt16>(L'S'), qxFile_fgetwc(f));
    qxFile_fseek(f, 3, SEEK_CUR);
    EXPECT_EQ(static_cast<UInt16>(0xDF), qxFile_fgetwc(f));   // two bytes, one character
    EXPECT_EQ(13, qxFile_ftell(f));
    qxFile_rewind(f);
    EXPECT_EQ('f', qxFile_fgetc(f));
    qxFile_fclose(f);

    EXPECT_EQ(nullptr, qxFile_readString(w, 8, nullptr, false));
    EXPECT_EQ(nullptr, qxFile_fopen(nullptr, TEXT("r")));
    EXPECT_EQ(nullptr, qxFile_fopen(TEXT("Q:/missing.txt"), TEXT("r")));
    EXPECT_EQ(0, qxFile_fgetc(nullptr));
    EXPECT_EQ(0u, qxFile_fread(a, 1, 1, nullptr));
}

TEST_F(QxFile, FormattedWriters)
{
    FILE* f = qxFile_fopen(TEXT("Q:\\f.txt"), TEXT("wb"));
    qxFile_fprintf(f, TEXT("%d-") QX_FMT_T TEXT(";"), 7, TEXT("x"));
    EXPECT_EQ(0, qxFile_fprintfn(f, 3, TEXT("%d-") QX_FMT_T TEXT(";"), 7, TEXT("x")));   // the same text
    qxFile_fclose(f);
    EXPECT_EQ("7-x;7-x;", bytes("f.txt"));

    f = qxFile_fopen(TEXT("Q:\\u.bin"), TEXT("wb"));
    // The result counts characters, not bytes: "A", "1" and the accented e make 3, stored as two
    // bytes each with the low byte first. A null format writes nothing.
    EXPECT_EQ(3, qxFile_wfprintf(f, L"A%d\u00e9", 1));
    EXPECT_EQ(0, qxFile_wfprintf(f, nullptr));
    qxFile_fclose(f);
    // The explicit length 6 is needed because the text contains zero bytes, and the split keeps
    // "\0" and "1" from being read as one octal escape.
    EXPECT_EQ(std::string("A\0" "1\0" "\xe9\0", 6), bytes("u.bin"));
}

TEST_F(QxFile, RenameAndRemoveFolders)
{
    fs::create_directories(dir / "a");
    EXPECT_EQ(0, qxFile_rename(TEXT("Q:\\a"), TEXT("Q:\\b")));
    EXPECT_TRUE(fs::exists(dir / "b"));
    // The first rename has already taken "a" away, so there is no source left.
    EXPECT_EQ(-1, qxFile_rename(TEXT("Q:\\a"), TEXT("Q:\\c")));
    EXPECT_EQ(0, qxFile_removeDir(TEXT("Q:\\b")));
    EXPECT_EQ(-1, qxFile_removeDir(TEXT("Q:\\b")));
}

} // namespace
