// The drawing-scale, multi-scale and brand records in a model.
#include <string>
#include <vector>
#include "dgnData.h"
#include "host/test_dgn_fixture.h"
#include "host/testingWin.h"
#include "qxData.h"

namespace dgndatatest {

using Bytes = std::vector<UInt8>;

/* a text item as the record holds it: tag, 16-bit length, bytes, zero */
Bytes textItem(int tag, const std::string& bytes)
{
    // The length is stored low byte first and leaves out the closing zero. "CIVIL" gives 3, 5, 0,
    // the five letters and 0, which is 9 bytes; a length of 300 would be stored as 0x2C, 0x01.
    Bytes b{UInt8(tag), UInt8(bytes.size()), UInt8(bytes.size() >> 8)};
    b.insert(b.end(), bytes.begin(), bytes.end());
    b.push_back(0);
    return b;
}

// The left side is taken as a copy, so a chain of pieces grows one record in the order written and
// leaves the pieces unchanged.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/* the seven brand outputs, in argument order; freed with the host's heap */
struct Brand
{
    // The null start lets clear() run before any read, and the -1 in kind shows whether a read has
    // set it.
    WChar* v[7] = {};
    int    kind = -1;
    ~Brand() { clear(); }
    void clear()
    {
        for (WChar*& p : v)
        {
            dlmSystem_mdlFree(p);
            // Setting the pointer to null keeps a later clear() or the destructor from freeing the
            // same block twice.
            p = nullptr;
        }
    }
    // Keeps a value that was not returned apart from one that was returned empty.
    std::wstring at(int i) const { return v[i] ? v[i] : L"<null>"; }
    /* reads with the outputs chosen by mask (bit i: output i) */
    int read(DgnModelRefP model, unsigned mask = 0x7F)
    {
        // The shift binds tighter than the &, so this tests bit i. An output that is not chosen is
        // passed as a null pointer: a mask of 8 asks for output 3 alone.
        auto o = [&](int i) { return mask >> i & 1 ? &v[i] : nullptr; };
        return dgnData_readDisciplineFromDGN(model, o(0), o(1), o(2), o(3), o(4), o(5), o(6), &kind);
    }
};
// Positions in Brand::v and bit numbers in a read mask, in argument order. They are not the tags
// in the record: Standard is position 0 but tag 9, and Discipline is position 1 but tag 3.
enum { Standard, Discipline, Database, Names, Versions, Dates, Checksums };

// Fixture for the three records: id 10 holds the drawing scale, 12 the multi-scale text and 18 the
// brand. Tests store through the library and check the bytes with raw(), or plant bytes with
// storeRaw() and check what the library reads.
class DgnRecords : public dgntest::DgnFixture
{
protected:
    void TearDown() override
    {
        // The limit belongs to the test host and not to this object, so it is lifted before the
        // base teardown and the next test allocate.
        hostTesting::failAllocationsAbove(0);
        DgnFixture::TearDown();
    }

    Bytes raw(int id, DgnModelRefP model = nullptr)
    {
        UInt64 size = 0;
        UInt8* blob = qxData_ConstructRawDataFromFile(&size, id, model);
        // The block is copied and then given back to the host's heap. A record that is not there
        // gives an empty vector, so absence can be compared like any other content.
        Bytes b = blob ? Bytes(blob, blob + size) : Bytes{};
        dlmSystem_mdlFree(blob);
        return b;
    }

    void storeRaw(int id, const Bytes& b) { qxData_StoreDataInDesignFile(id, b.data(), b.size()); }

    int chunkCount(int id)
    {
        int n = 0;
        DgnModelRefP model = model3d;
        // The end position bounds a walk over the file positions of the 3D model. A position is
        // counted when it reads as an element of the right type whose bytes 36 and 37, low byte
        // first, hold the record's id.
        UInt32 eof = mdlElement_getFilePos(FILEPOS_EOF, &model);
        MSElement el;
        for (UInt32 p = 1; p < eof; ++p)
            if (mdlElement_read(&el, model3d, p) == SUCCESS && mdlElement_getType(&el) == MICROSTATION_ELM &&
                (el.bytes[36] | el.bytes[37] << 8) == id)
                ++n;
        return n;
    }
};

TEST_F(DgnRecords, BrandItemsFollowTagOrderWhateverTheArgumentOrder)
{
    // The standard is the first argument but has the highest tag, so it comes last in the record.
    // Null arguments leave no item at all.
    ASSERT_EQ(0, dgnData_storeDisciplineInDGN(L"STD", L"CIVIL", nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(textItem(3, "CIVIL") + textItem(9, "STD"), raw(18));

    ASSERT_EQ(0, dgnData_storeDisciplineInDGN(L"S", L"D", L"B", L"T1, T2", L"1.0, 2.0", L"2024-01-01, 2024-02-02", L"ab, cd"));
    EXPECT_EQ(textItem(3, "D") + textItem(4, "B") + textItem(5, "T1, T2") + textItem(6, "1.0, 2.0") +
                  textItem(7, "2024-01-01, 2024-02-02") + textItem(8, "ab, cd") + textItem(9, "S"),
              raw(18));
    EXPECT_EQ(1, chunkCount(18));   // the second brand replaced the first
}

// A value longer than a record's length field refuses the whole brand; the stored one stays.
TEST_F(DgnRecords, ABrandValueTooLongKeepsTheEarlierBrand)
{
    ASSERT_EQ(0, dgnData_storeDisciplineInDGN(L"S", L"D", nullptr, nullptr, nullptr, nullptr, nullptr));
    const Bytes before = raw(18);
    // 65536 is the first length that 16 bits cannot hold, and 65535 the last that they can.
    const std::wstring tooLong(65536, L't'), longest(65535, L't');
    struct Case
    {
        const wchar_t* tables;
        const wchar_t* checksums;
    } cases[] = {{tooLong.c_str(), nullptr}, {L"T1", tooLong.c_str()}};
    // The second case puts the long value in the last item but one, after good ones, so the old
    // record survives just if nothing is replaced before the values are accepted.
    for (const Case& c : cases)
    {
        EXPECT_EQ(QX_ERROR, dgnData_storeDisciplineInDGN(L"S2", L"D2", nullptr, c.tables, nullptr, nullptr, c.checksums));
        EXPECT_EQ(before, raw(18));
    }
    EXPECT_EQ(0, dgnData_storeDisciplineInDGN(L"S", L"D", nullptr, longest.c_str(), nullptr, nullptr, nullptr));
}

TEST_F(DgnRecords, ScaleRecordsHoldOneItem)
{
    dgnData_storeDrawingScaleInDGN(2.0);
    // Tag 1, length 8 and the double 2.0 with its low byte first, whose one nonzero byte is the
    // last, 0x40. A number has no closing zero, so the record is 11 bytes.
    EXPECT_EQ((Bytes{1, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0x40}), raw(10));
    dgnData_storeMultiScaleInDGN(L"1:50");
    EXPECT_EQ(textItem(2, "1:50"), raw(12));

    double scale = 0;
    WChar text[256] = L"old";
    // The store calls name no model; reading with null here and with model3d below both find what
    // they wrote.
    EXPECT_EQ(0, dgnData_readDrawingScaleFromDGN(&scale, nullptr));
    EXPECT_EQ(2.0, scale);
    EXPECT_EQ(0, dgnData_readMultiScaleFromDGN(text, model3d));
    EXPECT_STREQ(L"1:50", text);

    // another model holds neither record: outputs untouched
    scale = 7;
    EXPECT_EQ(QX_ERROR, dgnData_readDrawingScaleFromDGN(&scale, model2d));
    EXPECT_EQ(QX_ERROR, dgnData_readMultiScaleFromDGN(text, model2d));
    EXPECT_EQ(7, scale);
    EXPECT_STREQ(L"1:50", text);
}

TEST_F(DgnRecords, LongMultiScaleTextIsCutToTheCallersBuffer)
{
    // another program may store more than our callers' 256 characters
    std::wstring longText(400, L'5');
    dgnData_storeMultiScaleInDGN(longText.c_str());
    // The limit counts characters, and the extra one is for the terminator. All 400 are stored;
    // the cut happens on reading.
    auto text = std::make_unique<WChar[]>(DGNDATA_MULTISCALE_MAX + 1);
    EXPECT_EQ(0, dgnData_readMultiScaleFromDGN(text.get(), nullptr));
    EXPECT_EQ(longText.substr(0, DGNDATA_MULTISCALE_MAX), std::wstring(text.get()));
}

TEST_F(DgnRecords, ScaleReadsTakeOnlyAWholeFirstItemOfTheirKind)
{
    // 2.0 and 3.0 as doubles, low byte first. They differ in one byte, so taking the second item
    // instead of the first would show.
    Bytes two = {0, 0, 0, 0, 0, 0, 0, 0x40}, three = {0, 0, 0, 0, 0, 0, 0x08, 0x40};
    struct Case { const char* name; Bytes rec10, rec12; int scaleStatus; double scale; int textStatus; const wchar_t* text; };
    // Each row damages both records in a similar way. In "terminator missing" the number has 4
    // bytes where 8 are needed, and the text claims 2 characters but has no zero after them.
    // "Other tag first" shows that the reader does not search on for its own item.
    const Case cases[] = {
        {"second item ignored", Bytes{1, 8, 0} + two + Bytes{1, 8, 0} + three, textItem(2, "A") + textItem(2, "B"), 0, 2.0, 0, L"A"},
        {"number cut short", Bytes{1, 8, 0, 0, 0, 0, 0}, Bytes{2, 5, 0, 'A', 'B', 0}, QX_ERROR, -1, QX_ERROR, L"untouched"},
        {"terminator missing", Bytes{1, 4, 0, 0, 0, 0x80, 0x3F}, Bytes{2, 2, 0, 'A', 'B'}, QX_ERROR, -1, QX_ERROR, L"untouched"},
        {"other tag first", textItem(2, "x") + Bytes{1, 8, 0} + two, Bytes{1, 8, 0} + two + textItem(2, "x"), QX_ERROR, -1, QX_ERROR, L"untouched"},
        {"head cut", Bytes{1, 8}, Bytes{2}, QX_ERROR, -1, QX_ERROR, L"untouched"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        storeRaw(10, c.rec10);
        storeRaw(12, c.rec12);
        // The start values -1 and "untouched" must come back after a failure, which shows that the
        // outputs are not written before the item has passed its checks.
        double scale = -1;
        WChar text[256] = L"untouched";
        EXPECT_EQ(c.scaleStatus, dgnData_readDrawingScaleFromDGN(&scale, nullptr));
        EXPECT_EQ(c.scale, scale);
        EXPECT_EQ(c.textStatus, dgnData_readMultiScaleFromDGN(text, nullptr));
        EXPECT_STREQ(c.text, text);
    }
}

TEST_F(DgnRecords, NullMultiScaleTextKeepsTheRecordAndDeletingRemovesIt)
{
    dgnData_storeMultiScaleInDGN(L"1:100");
    // Null is no request to delete: the record stays as it was, and removing it takes the delete
    // call below.
    dgnData_storeMultiScaleInDGN(nullptr);
    EXPECT_EQ(textItem(2, "1:100"), raw(12));

    dgnData_storeDrawingScaleInDGN(4.0);
    EXPECT_EQ(0, dgnData_deleteMultiScaleInDGN());
    EXPECT_TRUE(raw(12).empty());
    EXPECT_EQ(11u, raw(10).size());   // the other record stays

    // deleting what is not there changes nothing
    DgnModelRefP model = model3d;
    // The end of the file is noted so that a delete that finds nothing can be shown to add no
    // element either.
    UInt32 eof = mdlElement_getFilePos(FILEPOS_EOF, &model);
    // Deleting a missing record still counts as success, so callers need not test for it first.
    EXPECT_EQ(0, dgnData_deleteMultiScaleInDGN());
    EXPECT_EQ(0, dgnData_deleteAllDisciplineDataInDGN());
    EXPECT_EQ(eof, mdlElement_getFilePos(FILEPOS_EOF, &model));
    EXPECT_EQ(11u, raw(10).size());
    EXPECT_EQ(0, dgnData_deleteDrawingScaleInDGN());
    double scale = 0;
    EXPECT_EQ(QX_ERROR, dgnData_readDrawingScaleFromDGN(&scale, nullptr));
}

TEST_F(DgnRecords, TextsAreStoredInWindows1252)
{
    // one byte a character; a character outside the code page is '?'
    ASSERT_EQ(0, dgnData_storeDisciplineInDGN(L"Z\u00fcrich \u20ac\u2014\u6f22", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    // The u-umlaut becomes FC, the euro sign 80 and the long dash 97; the Chinese character has no
    // place in the code page.
    EXPECT_EQ(textItem(9, "Z\xfcrich \x80\x97?"), raw(18));
    Brand b;
    EXPECT_EQ(0, b.read(nullptr));
    // The question mark is what was stored, so the lost character does not come back on reading.
    EXPECT_EQ(L"Z\u00fcrich \u20ac\u2014?", b.at(Standard));
}

TEST_F(DgnRecords, EmptyValueIsAnItemAndReadsBackAllocated)
{
    ASSERT_EQ(0, dgnData_storeDisciplineInDGN(nullptr, nullptr, L"", L"T1", nullptr, nullptr, nullptr));
    // An empty text is tag 4, length 0 and the closing zero, while a null one has no item.
    EXPECT_EQ((Bytes{4, 0, 0, 0}) + textItem(5, "T1"), raw(18));
    Brand b;
    EXPECT_EQ(0, b.read(nullptr));
    // The empty value has its own block, which the caller must free; null is kept for a value that
    // the record does not hold.
    ASSERT_NE(nullptr, b.v[Database]);
    EXPECT_EQ(L"", b.at(Database));
    EXPECT_EQ(L"T1", b.at(Names));
    EXPECT_EQ(nullptr, b.v[Discipline]);
    EXPECT_EQ(-1, b.kind);   // an empty database names no kind
}

TEST_F(DgnRecords, AllNullBrandIsRefusedAndTheOldOneKept)
{
    ASSERT_EQ(0, dgnData_storeDisciplineInDGN(L"STD", nullptr, L"DB", nullptr, nullptr, nullptr, nullptr));
    Bytes before = raw(18);
    // A call with nothing to store is an error and not a way to delete the brand.
    EXPECT_EQ(QX_ERROR, dgnData_storeDisciplineInDGN(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(before, raw(18));
}

TEST_F(DgnRecords, BrandTestWithoutOutputs)
{
    // With every output null the status alone answers whether the model holds a brand.
    EXPECT_EQ(QX_ERROR, dgnData_readDisciplineFromDGN(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    ASSERT_EQ(0, dgnData_storeDisciplineInDGN(L"STD", L"CIVIL", nullptr, nullptr, nullptr, nullptr, nullptr));
    int kind = -1;
    EXPECT_EQ(0, dgnData_readDisciplineFromDGN(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &kind));
    // A discipline is stored, but it was not asked for and there is no database, so the kind stays
    // as it was.
    EXPECT_EQ(-1, kind);
    EXPECT_EQ(0, dgnData_readDisciplineFromDGN(model3d, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(QX_ERROR, dgnData_readDisciplineFromDGN(model2d, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(DgnRecords, RequestedValuesAreReadAndOthersSkipped)
{
    ASSERT_EQ(0, dgnData_storeDisciplineInDGN(L"STD", L"CIVIL", L"DB", L"T1, T2", L"1, 2", L"d1, d2", L"c1, c2"));
    struct Case { unsigned mask; std::vector<std::wstring> want; };
    const Case cases[] = {
        {1u << Names, {L"<null>", L"<null>", L"<null>", L"T1, T2", L"<null>", L"<null>", L"<null>"}},
        {1u << Standard | 1u << Checksums, {L"STD", L"<null>", L"<null>", L"<null>", L"<null>", L"<null>", L"c1, c2"}},
        {0x7F, {L"STD", L"CIVIL", L"DB", L"T1, T2", L"1, 2", L"d1, d2", L"c1, c2"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mask);
        Brand b;
        // An output that was not asked for stays null in Brand and so reads as "<null>" in the
        // table.
        EXPECT_EQ(0, b.read(nullptr, c.mask));
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(c.want[i], b.at(i)) << i;
    }
}

TEST_F(DgnRecords, KindFlag)
{
    struct Case { const wchar_t* discipline; const wchar_t* database; unsigned mask; int kind; };
    // A discipline that is asked for and not empty gives 1; failing that, a database that is not
    // empty gives 0; with neither, kind keeps its -1. An empty discipline counts as none.
    const Case cases[] = {
        {L"CIVIL", L"DB", 0x7F, 1},
        {nullptr, L"DB", 0x7F, 0},
        {L"", L"DB", 0x7F, 0},
        {L"CIVIL", L"DB", 1u << Database, 0},   // the discipline counts only when asked for
        {nullptr, nullptr, 0x7F, -1},
        {L"CIVIL", nullptr, 1u << Standard, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.discipline ? c.discipline : L"-") << " " << c.mask);
        ASSERT_EQ(0, dgnData_storeDisciplineInDGN(L"STD", c.discipline, c.database, nullptr, nullptr, nullptr, nullptr));
        Brand b;
        EXPECT_EQ(0, b.read(nullptr, c.mask));
        EXPECT_EQ(c.kind, b.kind);
    }
}

TEST_F(DgnRecords, LongBrandSpansTwoChunksAndComesBackWhole)
{
    std::wstring names, sums;
    // Each list stays below the 65535 characters that one item can hold, but together they pass
    // 70000 and need a second chunk.
    for (int i = 0; names.size() < 40000; ++i)
        names += (i ? L", TABLE" : L"TABLE") + std::to_wstring(i);
    for (int i = 0; sums.size() < 30000; ++i)
        sums += (i ? L", " : L"") + std::wstring(40, L"0123456789abcdef"[i % 16]);
    ASSERT_EQ(0, dgnData_storeDisciplineInDGN(L"STD", L"CIVIL", nullptr, names.c_str(), nullptr, nullptr, sums.c_str()));
    EXPECT_EQ(2, chunkCount(18));
    EXPECT_GT(raw(18).size(), 70000u);
    Brand b;
    EXPECT_EQ(0, b.read(nullptr));
    EXPECT_EQ(names, b.at(Names));
    EXPECT_EQ(sums, b.at(Checksums));
    EXPECT_EQ(L"STD", b.at(Standard));
}

TEST_F(DgnRecords, DamagedBrandKeepsWhatWasReadBefore)
{
    // Two sound items before the damage. The expected values below show that they are kept even
    // when the read ends in an error.
    Bytes good = textItem(3, "CIVIL") + textItem(5, "T1");
    struct Case { const char* name; Bytes tail; int status; std::wstring standard; };
    // The first four rows break the last item: 200 bytes claimed with 4 left, no closing zero,
    // half a length, and a D where length 2 puts the zero. The last two succeed: tag 1 stops the
    // walk, so the standard after it is not read, and a text ends at its first zero, giving "S"
    // from S, 0, D, X.
    const Case cases[] = {
        {"last length past the end", Bytes{9, 200, 0, 'S', 'T', 'D', 0}, QX_ERROR, L"<null>"},
        {"length one short of the zero byte", Bytes{9, 3, 0, 'S', 'T', 'D'}, QX_ERROR, L"<null>"},
        {"head cut after the tag", Bytes{9, 3}, QX_ERROR, L"<null>"},
        {"no zero within the item", Bytes{9, 2, 0, 'S', 'T', 'D', 0}, QX_ERROR, L"<null>"},
        {"unknown tag ends the walk", Bytes{1, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0x40} + textItem(9, "STD"), 0, L"<null>"},
        {"shorter text inside its item", Bytes{9, 4, 0, 'S', 0, 'D', 'X', 0}, 0, L"S"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        storeRaw(18, good + c.tail);
        Brand b;
        EXPECT_EQ(c.status, b.read(nullptr));
        EXPECT_EQ(L"CIVIL", b.at(Discipline));
        EXPECT_EQ(L"T1", b.at(Names));
        EXPECT_EQ(c.standard, b.at(Standard));
        // The discipline alone is enough for kind 1, with no database in the record, and it is set
        // even when the read fails.
        EXPECT_EQ(1, b.kind);
    }
}

TEST_F(DgnRecords, RepeatedTagKeepsTheLastValue)
{
    storeRaw(18, textItem(5, "A") + textItem(5, "B"));
    Brand b;
    EXPECT_EQ(0, b.read(nullptr));   // the first block is freed, not leaked
    // Reading goes on past the first match, so the later item wins. The scale records do the
    // reverse and take their first item.
    EXPECT_EQ(L"B", b.at(Names));
}

TEST_F(DgnRecords, StringWithoutMemoryIsNullAndFailsTheRead)
{
    // With a four-byte wchar_t the wide copy needs 65536 * 4 = 262144 bytes, above the 200000
    // allowed, while the stored text takes one byte a character and stays near 65550.
    std::wstring big(65535, L'x');
    ASSERT_EQ(0, dgnData_storeDisciplineInDGN(big.c_str(), L"CIVIL", nullptr, nullptr, nullptr, nullptr, nullptr));
    // the record and the element buffer (128 KB) still fit; the wide standard name does not
    hostTesting::failAllocationsAbove(200000);
    Brand b;
    EXPECT_EQ(QX_ERROR, b.read(nullptr));
    hostTesting::failAllocationsAbove(0);
    EXPECT_EQ(nullptr, b.v[Standard]);
    // The discipline has the lower tag, so it was read before the standard failed, and it is still
    // handed over.
    EXPECT_EQ(L"CIVIL", b.at(Discipline));
}

TEST_F(DgnRecords, OverlongTextIsNotStored)
{
    // the length field holds at most 65535 characters
    std::wstring longest(65535, L'a'), tooLong(65536, L'a');
    ASSERT_EQ(0, dgnData_storeDisciplineInDGN(longest.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    // The 4 bytes on top are the tag, the two length bytes and the closing zero.
    EXPECT_EQ(65535u + 4, raw(18).size());
    EXPECT_EQ(QX_ERROR, dgnData_storeDisciplineInDGN(tooLong.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(65535u + 4, raw(18).size());
    dgnData_storeMultiScaleInDGN(L"1:20");
    dgnData_storeMultiScaleInDGN(tooLong.c_str());
    // The multi-scale store is judged by the record: the long text must leave the earlier one in
    // place, neither cut nor removed.
    EXPECT_EQ(textItem(2, "1:20"), raw(12));
}

} // namespace dgndatatest
