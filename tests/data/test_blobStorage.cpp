// Blobs kept in the active model as chunk elements, and blob files.
#include <cstdio>
#include <fstream>
#include <map>
#include "dataFixture.h"
#include "qxData.h"

using datatest::pattern;
using datatest::take;
using datatest::u16At;
using datatest::u32At;

namespace {

enum { Added = 1, Modified = 2, Deleted = 3 };   // element-written actions

// Stores blobs under a numeric id, reads them back and counts the element writes in between, so a
// test can check both the bytes and how they were written.
class BlobStorage : public datatest::DataFixture
{
protected:
    // A null result turns into an empty vector, which is how the tests see a missing record. A
    // null model is handed on as it is.
    std::vector<UInt8> readBack(int id, DgnModelRefP model = nullptr)
    {
        UInt64 size = 0;
        UInt8* blob = qxData_ConstructRawDataFromFile(&size, id, model);
        return blob ? take(blob, size) : std::vector<UInt8>{};
    }

    void store(int id, const std::vector<UInt8>& bytes) { qxData_StoreDataInDesignFile(id, bytes.data(), bytes.size()); }

    /* adds, modifies and deletes the writes of f made */
    std::map<int, int> writesOf(const std::function<void()>& f)
    {
        std::map<int, int> count;
        // The callback counts into the local map by reference, so the observer has to be removed
        // before the map is returned. An action that did not occur has no key, which leaves the
        // map empty when nothing was written.
        int h = hostTesting::observeElementWritten([&](DgnModelRefP, UInt32, const MSElement*, int action) { ++count[action]; });
        f();
        hostTesting::removeDgnObserver(h);
        return count;
    }
};

TEST_F(BlobStorage, ChunkElementsFollowTheRecordLayout)
{
    struct Case { size_t bytes; std::vector<UInt32> chunkSizes, words; };
    // The word counts cover 42 bytes ahead of the data and the pad byte. For 65535 bytes that is
    // 42 + 65535 + 1 = 65578 bytes, or 32789 words. One byte more opens a second chunk of 42 + 1 +
    // 1 = 44 bytes, or 22 words.
    for (const Case& c : {Case{65535, {65535}, {32789}}, Case{65536, {65535, 1}, {32789, 22}}, Case{3, {3}, {23}}})
    {
        SCOPED_TRACE(c.bytes);
        int id = int(c.bytes % 1000);
        auto blob = pattern(c.bytes);
        store(id, blob);
        std::vector<UInt32> pos = chunkPositions();
        ASSERT_EQ(c.chunkSizes.size(), pos.size());
        for (size_t i = 0; i < pos.size(); ++i)
        {
            auto rec = dgntest::recordAt(model3d, pos[i]);
            UInt32 n = c.chunkSizes[i];
            EXPECT_EQ(66, u16At(rec, 0));
            EXPECT_EQ(0, u16At(rec, 2));
            // Offsets 4 and 8 both hold the length of the whole record, counted in 16-bit words
            // and not in bytes.
            EXPECT_EQ(c.words[i], u32At(rec, 4));
            EXPECT_EQ(c.words[i], u32At(rec, 8));
            EXPECT_EQ(20u, u32At(rec, 12));
            EXPECT_EQ(0x4EFF, u16At(rec, 32));
            EXPECT_EQ(id, u16At(rec, 36));
            EXPECT_EQ(i, u16At(rec, 38));
            EXPECT_EQ(n, u16At(rec, 40));
            // Chunk i continues the blob at i * 65535, so the second chunk of the 65536-byte case
            // compares the single byte at offset 65535.
            EXPECT_TRUE(std::equal(rec.begin() + 42, rec.begin() + 42 + n, blob.begin() + i * 65535));
            // The data begins at the even offset 42, so an odd count ends in the middle of a word
            // and takes one zero byte to fill it.
            if (n % 2)
            {
                EXPECT_EQ(0, rec.back());   // the pad byte
            }
        }
        EXPECT_EQ(blob, readBack(id));
        // chunkPositions takes no id, so the chunks of this case must go before the next case
        // counts its own.
        qxData_detachAllData(id);
    }
}

TEST_F(BlobStorage, StoringOverARecordReusesItsChunks)
{
    const size_t full = 65535;
    // 3 over 5: the first three rewritten in place, the other two deleted undoably
    store(7, pattern(5 * full, 1));
    std::vector<UInt32> five = chunkPositions();
    ASSERT_EQ(5u, five.size());
    auto three = pattern(3 * full, 9);
    auto w = writesOf([&] { store(7, three); });
    // Comparing the whole map also proves that no chunk was added.
    EXPECT_EQ((std::map<int, int>{{Modified, 3}, {Deleted, 2}}), w);
    EXPECT_EQ(std::vector<UInt32>(five.begin(), five.begin() + 3), chunkPositions());
    EXPECT_EQ(three, readBack(7));
    ASSERT_EQ(SUCCESS, mdlUndo_undo());
    // One undo takes back one delete: the fifth chunk returns while the fourth stays deleted, so
    // positions after an undo need not be a full run.
    EXPECT_EQ(std::vector<UInt32>({five[0], five[1], five[2], five[4]}), chunkPositions());

    // 5 over 3: three rewritten, two added
    qxData_detachAllData(7);
    // Record 7 is gone by now, so the positions listed from here on belong to record 8 alone.
    store(8, pattern(3 * full, 2));
    std::vector<UInt32> before = chunkPositions();
    auto longer = pattern(5 * full, 5);
    w = writesOf([&] { store(8, longer); });
    EXPECT_EQ((std::map<int, int>{{Added, 2}, {Modified, 3}}), w);
    std::vector<UInt32> after = chunkPositions();
    ASSERT_EQ(5u, after.size());
    EXPECT_EQ(before, std::vector<UInt32>(after.begin(), after.begin() + 3));
    EXPECT_EQ(longer, readBack(8));
}

TEST_F(BlobStorage, RecordsComeAndGo)
{
    EXPECT_EQ(0, qxData_doesDataExist(12, nullptr));
    EXPECT_TRUE(readBack(12).empty());
    auto blob = pattern(10);
    store(12, blob);
    EXPECT_EQ(1, qxData_doesDataExist(12, nullptr));
    // Naming model3d finds the record that was stored without naming a model.
    EXPECT_EQ(1, qxData_doesDataExist(12, model3d));
    EXPECT_EQ(0, qxData_doesDataExist(12, model2d));   // another model holds no chunk
    EXPECT_EQ(0, qxData_doesDataExist(13, nullptr));

    // an empty blob changes nothing
    auto w = writesOf([&] { qxData_StoreDataInDesignFile(12, blob.data(), 0); });
    // The pointer is valid and only the length is zero. Such a store neither rewrites nor deletes;
    // removing a record takes qxData_detachAllData.
    EXPECT_TRUE(w.empty());
    EXPECT_EQ(blob, readBack(12));

    qxData_detachAllData(12);
    EXPECT_EQ(0, qxData_doesDataExist(12, nullptr));
    EXPECT_TRUE(chunkPositions().empty());
}

TEST_F(BlobStorage, ChunksJoinInIndexOrderWhereverTheyLie)
{
    // Makes three chunks, of 65535, 65535 and 100 bytes.
    auto blob = pattern(2 * 65535 + 100);
    store(18, blob);
    std::vector<UInt32> pos = chunkPositions();
    ASSERT_EQ(3u, pos.size());
    // chunk 0 moves behind the others, as an undo or a larger rewrite moves it
    auto el = std::make_unique<MSElement>();
    // The chunk is copied out first, because its position no longer gives the element once it is
    // deleted.
    ASSERT_EQ(SUCCESS, mdlElement_read(el.get(), model3d, pos[0]));
    ASSERT_EQ(SUCCESS, mdlElement_deleteByModelRef(pos[0], model3d));
    mdlElement_setID(el.get(), 0);
    ASSERT_NE(0u, mdlElement_add(el.get()));
    // Offset 38 holds the chunk index. With index 0 in last place, joining the chunks by position
    // would give 1, 2, 0 and fail the comparison below.
    ASSERT_EQ(0, u16At(dgntest::recordAt(model3d, chunkPositions().back()), 38));
    EXPECT_EQ(blob, readBack(18));
}

TEST_F(BlobStorage, RecordIdsOutsideSixteenBitsAreRefused)
{
    auto kept = pattern(20, 3);
    // 70000 - 65536 = 4464 is what 70000 becomes when cut to 16 bits. A blob kept there shows
    // whether the larger id spills over onto it.
    store(70000 - 65536, kept);
    auto w = writesOf([&] {
        store(70000, pattern(20, 4));
        store(-1, pattern(20, 5));
    });
    EXPECT_TRUE(w.empty());
    EXPECT_EQ(kept, readBack(70000 - 65536));
    // The lookup must not cut the id either, or it would find record 4464.
    EXPECT_EQ(0, qxData_doesDataExist(70000, nullptr));
}

TEST_F(BlobStorage, StrippingLinkagesBySignature)
{
    MSElement el;
    DPoint3d pts[2] = {{0, 0, 0}, {1, 1, 0}};
    ASSERT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
    UInt32 bare = mdlElement_size(&el);
    // The two matching linkages have a different one between them, so the search has to go on
    // correctly after it has removed the first.
    for (UInt16 id : {UInt16(0x4EFF), UInt16(0x1234), UInt16(0x4EFF)})
    {
        auto l = dgntest::userLinkage(id, 2, 0xAB);
        ASSERT_EQ(SUCCESS, mdlElement_appendAttributes(&el, int(l.size()), l.data()));
    }
    EXPECT_EQ(2, qxData_stripAttributesBySignature(&el, 0x4EFF));
    // The 8 left over the bare line's size belong to the 0x1234 linkage.
    EXPECT_EQ(bare + 8, mdlElement_size(&el));
    EXPECT_NE(nullptr, mdlLinkage_find(&el, 0x1234));
    EXPECT_EQ(0, qxData_stripAttributesBySignature(nullptr, 0x1234));
}

// ---- blob files ----

TEST_F(BlobStorage, BlobFilesRoundTripByPath)
{
    auto blob = pattern(70000);
    std::basic_string<TChar> path = (dir / "record.bin").string<TChar>();
    ASSERT_EQ(0, qxData_saveRawDataToFile(blob.data(), blob.size(), 42, TEXT("Save"), TEXT("*.bin"), path.c_str(), 0));
    std::ifstream in(dir / "record.bin", std::ios::binary);
    std::vector<UInt8> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file is an 8-byte header, with the id and then the length as 32-bit values, followed by
    // the blob. 70000 bytes would not fit a 16-bit length.
    ASSERT_EQ(8 + blob.size(), file.size());
    EXPECT_EQ(42u, u32At(file, 0));
    EXPECT_EQ(70000u, u32At(file, 4));

    UInt8* data = nullptr;
    UInt64 size = 0;
    int id = 0;
    ASSERT_EQ(0, qxData_loadRawDataFromFile(&data, &size, &id, TEXT("Load"), TEXT("*.bin"), path.c_str(), 0));
    EXPECT_EQ(42, id);
    EXPECT_EQ(blob, take(data, size));
}

TEST_F(BlobStorage, BadBlobFilesAreRefused)
{
    struct Case { const char* name; std::vector<UInt8> bytes; bool create; };
    // id 5, length 1000, but only 10 bytes follow; a header cut short; no file at all
    std::vector<UInt8> beyond = {5, 0, 0, 0, 0xE8, 0x03, 0, 0};
    // 18 bytes are the 8 of the header and 10 of data, far short of the 1000 the header announces.
    beyond.resize(18, 0x55);
    for (const Case& c : {Case{"beyond.bin", beyond, true}, Case{"short.bin", {5, 0, 0}, true}, Case{"none.bin", {}, false}})
    {
        SCOPED_TRACE(c.name);
        if (c.create)
            std::ofstream(dir / c.name, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size());
        std::basic_string<TChar> path = (dir / c.name).string<TChar>();
        // Any non-null address will do here: it shows that a failed load sets the pointer to null,
        // while the size keeps its 77.
        UInt8* data = reinterpret_cast<UInt8*>(&path);
        UInt64 size = 77;
        int id = 0;
        EXPECT_EQ(QX_ERROR, qxData_loadRawDataFromFile(&data, &size, &id, nullptr, nullptr, path.c_str(), 0));
        EXPECT_EQ(nullptr, data);
        EXPECT_EQ(77u, size);
    }
    // The folder "no" does not exist, so the file cannot be created.
    std::basic_string<TChar> folder = (dir / "no" / "such.bin").string<TChar>();
    EXPECT_EQ(QX_ERROR, qxData_saveRawDataToFile(beyond.data(), beyond.size(), 1, nullptr, nullptr, folder.c_str(), 0));
}

} // namespace
