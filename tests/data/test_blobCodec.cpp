// The blob codec: values appended and read back at a cursor, their stored bytes, and
// decoding damaged blobs.
#include <cstring>
#include <fstream>
#include <string>
#include "dataFixture.h"
#include "qxData.h"

using TString = std::basic_string<TChar>;

namespace {

// Owns one host-heap blob for a test. The insert calls take the addresses of both fields, allocate
// or grow the block through them and keep size in step, so a null pointer with size 0 is the valid
// empty start. The destructor frees the block even when an ASSERT leaves the test early.
struct Blob
{
    UInt8* data = nullptr;
    UInt64 size = 0;
    ~Blob() { dlmSystem_mdlFree(data); }
    std::vector<UInt8> bytes() const { return std::vector<UInt8>(data, data + size); }
};

TEST(BlobCodec, ValuesReadBackInOrder)
{
    Blob b;
    Int32 i = -123456;
    double d = 2.5e-300;
    qxData_insertInt(&b.data, &b.size, &i);
    qxData_insertDouble(&b.data, &b.size, &d);
    qxData_insertString(&b.data, &b.size, TEXT("ab"));
    // 4 bytes for the integer, 8 for the double and 3 for "ab" with its terminator.
    ASSERT_EQ(15u, b.size);

    // The blob holds no type tags, so the decode calls must come in the order of the inserts. They
    // share this cursor, and each moves it past what it read.
    UInt64 cursor = 0;
    Int32 i2 = 0;
    double d2 = 0;
    TChar text[8] = {};
    qxData_decodeInt(&i2, b.data, &cursor);
    qxData_decodeDouble(&d2, b.data, &cursor);
    qxData_decodeString(text, b.data, &cursor);
    EXPECT_EQ(i, i2);
    EXPECT_EQ(d, d2);
    EXPECT_EQ(TString(TEXT("ab")), text);
    EXPECT_EQ(15u, cursor);
}

TEST(BlobCodec, StoredBytesAreLittleEndianAndFileFormat)
{
    Blob b;
    UInt16 s = 0x1234;
    UInt32 l = 0xA1B2C3D4;
    double one = 1.0;
    // Only the low byte is stored: 0x1FF goes in as 0xFF.
    qxData_insertByte(&b.data, &b.size, 0x1FF);
    qxData_insertUnsignedShort(&b.data, &b.size, &s);
    qxData_insertLongInt(&b.data, &b.size, &l);
    qxData_insertDouble(&b.data, &b.size, &one);
    // Offsets are 0 for the byte, 1 for the short, 3 for the long and 7 for the double, with no
    // padding between them. 1.0 is 0x3FF0000000000000, so its F0 3F come last.
    EXPECT_EQ((std::vector<UInt8>{0xFF, 0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}), b.bytes());

    // missing arguments leave the blob as it was
    qxData_insertInt(&b.data, &b.size, nullptr);
    qxData_insertString(&b.data, nullptr, TEXT("x"));
    EXPECT_EQ(QX_ERROR, qxData_insertByteArray(&b.data, &b.size, "x", 0));
    EXPECT_EQ(15u, b.size);

    // Starts behind the single byte, at the short.
    UInt64 cursor = 1;
    UInt16 s2;
    UInt32 l2;
    qxData_decodeUnsignedShort(&s2, b.data, &cursor);
    qxData_decodeLongInt(&l2, b.data, &cursor);
    EXPECT_EQ(s, s2);
    EXPECT_EQ(l, l2);
}

TEST(BlobCodec, TextsKeepTheirStoredForms)
{
    // 8-bit text in Windows-1252 whatever the build's text; wide text as UTF-16 units
    Blob b;
    // Windows-1252 has E9 and 80 for the first two characters but no omega, which becomes a
    // question mark and stays one when read back.
    qxData_insertString(&b.data, &b.size, TEXT("\u00e9\u20ac\u03a9"));
    EXPECT_EQ((std::vector<UInt8>{0xE9, 0x80, '?', 0}), b.bytes());

    Blob w;
    qxData_insertWideCharString(&w.data, &w.size, L"A\u00e9");
    qxData_insertWideCharString(&w.data, &w.size, L"\U0001F600z");
    // The character above U+FFFF takes the surrogate pair D83D DE00, each unit low byte first.
    // Each text ends with a two-byte zero, giving 6 + 8 = 14 bytes.
    EXPECT_EQ((std::vector<UInt8>{'A', 0, 0xE9, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE, 'z', 0, 0, 0}), w.bytes());
    UInt64 cursor = 0;
    MSWChar first[8], second[8];
    qxData_decodeWideCharString(first, w.data, &cursor);
    qxData_decodeWideCharString(second, w.data, &cursor);
    EXPECT_EQ(std::wstring(L"A\u00e9"), first);
    EXPECT_EQ(std::wstring(L"\U0001F600z"), second);
    EXPECT_EQ(w.size, cursor);

    cursor = 0;
    TChar back[16];
    qxData_decodeString(back, b.data, &cursor);
    EXPECT_EQ(TString(TEXT("\u00e9\u20ac?")), back);
    EXPECT_EQ(4u, cursor);
}

TEST(BlobCodec, ByteArraysAndDoubleArrays)
{
    Blob b;
    ASSERT_EQ(0, qxData_insertByteArray(&b.data, &b.size, "xyz", 3));
    UInt64 cursor = 0;
    // Zeroed because the byte array carries no terminator; the fourth byte ends the text for the
    // comparison below.
    char out[4] = {};
    EXPECT_EQ(QX_ERROR, qxData_decodeByteArray(out, &cursor, b.data, 0));
    EXPECT_EQ(0u, cursor);
    EXPECT_EQ(0, qxData_decodeByteArray(out, &cursor, b.data, 3));
    EXPECT_STREQ("xyz", out);
    EXPECT_EQ(3u, cursor);

    double values[3] = {1.0, -0.0, 1e308}, back[3];
    UInt8 raw[24];
    qxData_convertDoublesToRawFormat(raw, values, 3);
    // Bytes 7 and 15 are the top bytes of the first two doubles: 0x3F from 1.0, and 0x80, the sign
    // bit of -0.0.
    EXPECT_EQ(0x3F, raw[7]);
    EXPECT_EQ(0x80, raw[15]);
    qxData_convertRawFormatToDoubles(raw, back, 3);
    // Compared as bytes because -0.0 == 0.0 would hide a lost sign.
    EXPECT_EQ(0, std::memcmp(values, back, sizeof values));
}

// A damaged blob: texts without a terminator, handed out by the file and design-file
// readers. Decoding stays inside the block (the sanitizer build checks the reads).
class DamagedBlob : public datatest::DataFixture
{
};

TEST_F(DamagedBlob, UnterminatedTextsEndInsideTheBlock)
{
    const std::vector<UInt8> text = {'a', 'b', 'c'};
    qxData_StoreDataInDesignFile(3, text.data(), text.size());
    UInt64 size = 0;
    UInt8* fromModel = qxData_ConstructRawDataFromFile(&size, 3, nullptr);
    ASSERT_NE(nullptr, fromModel);
    ASSERT_EQ(3u, size);

    std::basic_string<TChar> path = (dir / "text.bin").string<TChar>();
    ASSERT_EQ(0, qxData_saveRawDataToFile(text.data(), text.size(), 3, nullptr, nullptr, path.c_str(), 0));
    UInt8* fromFile = nullptr;
    int id;
    ASSERT_EQ(0, qxData_loadRawDataFromFile(&fromFile, &size, &id, nullptr, nullptr, path.c_str(), 0));

    for (const UInt8* blob : {fromModel, fromFile})
    {
        UInt64 cursor = 0;
        TChar out[8];
        qxData_decodeString(out, blob, &cursor);
        EXPECT_EQ(TString(TEXT("abc")), out);
        // Three letters plus the zero read as their terminator, so the cursor now stands one past
        // the blob's size of 3. The double read from there must come out as zero.
        EXPECT_EQ(4u, cursor);
        double after;
        qxData_decodeDouble(&after, blob, &cursor);
        EXPECT_EQ(0.0, after);

        // From offset 1 the bytes 62 63 form the unit 0x6362.
        cursor = 1;
        MSWChar wide[8];
        qxData_decodeWideCharString(wide, blob, &cursor);
        EXPECT_EQ(std::wstring(L"\u6362"), wide);   // "bc" as one unit, then the zeros
    }
    // Both readers hand over a host-heap block that the caller frees.
    dlmSystem_mdlFree(fromModel);
    dlmSystem_mdlFree(fromFile);
}

} // namespace
