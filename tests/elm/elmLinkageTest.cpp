// Attribute linkages: walks that step over zero lengths and never leave the element.
#include <cstring>
#include <vector>
#include "elmFixture.h"

using namespace elmtest;

namespace {

// Checks how attribute linkages are listed, found by id and read from an element. Each test starts
// with a fresh line, appends linkages to it and then queries it through ids() or the qxElm calls.
// A linkage here is a 4-byte header and its data, so two data words make 8 bytes and three make
// 10. attrOffset and elementSize count 16-bit words, hence the doubling and halving.
class ElmLinkage : public dgntest::DgnFixture
{
protected:
    std::unique_ptr<MSElement> el = lineAt(0);

    void append(const std::vector<UInt8>& linkage)
    {
        ASSERT_EQ(SUCCESS, mdlElement_appendAttributes(el.get(), int(linkage.size()), linkage.data()));
    }
    // A count of 0 and one left at -1 both give an empty list. Running out of capacity is no
    // error: ids(2) over three linkages returns the first two.
    std::vector<UInt32> ids(int capacity = 16, int expectStatus = QX_SUCCESS)
    {
        std::vector<UInt32> out(size_t(capacity), 0);
        int count = -1;
        EXPECT_EQ(expectStatus, qxElm_getAttributeIdList(el.get(), out.data(), capacity, &count));
        out.resize(size_t(count < 0 ? 0 : count));
        return out;
    }
    /* the byte offset of the linkage area */
    UInt32 linkagesAt() const { return el->ehdr.attrOffset * 2; }
};

const std::vector<UInt8> kZeroLength = {0, 0, 0x22, 0x22, 0, 0, 0, 0};

TEST_F(ElmLinkage, ZeroLengthStepsFourWords)
{
    EXPECT_FALSE(qxElm_hasAttributes(el.get()));
    EXPECT_EQ(std::vector<UInt32>{}, ids(16, QX_ERROR));

    append(dgntest::userLinkage(0x1111, 2, 0xA1));
    append(kZeroLength);
    append(dgntest::userLinkage(0x3333, 3, 0xC3));
    EXPECT_TRUE(qxElm_hasAttributes(el.get()));
    EXPECT_EQ((std::vector<UInt32>{0x1111, 0x2222, 0x3333}), ids());
    EXPECT_EQ((std::vector<UInt32>{0x1111, 0x2222}), ids(2));
    EXPECT_TRUE(qxElm_hasAttributeId(el.get(), 0x3333));

    // a zero-length linkage is never the one found by id
    int bytes = -1;
    EXPECT_EQ(nullptr, qxElm_getAttributePtrById(&bytes, el.get(), 0x2222, true));
    auto* found = static_cast<const UInt8*>(qxElm_getAttributePtrById(&bytes, el.get(), 0x3333, true));
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(10, bytes);
    // 0x1111 takes 8 bytes and the zero-length linkage is stepped over as four words, 8 more. With
    // false as last argument the result points past the 4-byte header.
    EXPECT_EQ(el->bytes + linkagesAt() + 8 + 8, found);
    EXPECT_EQ(found + 4, qxElm_getAttributePtrById(&bytes, el.get(), 0x3333, false));
}

TEST_F(ElmLinkage, ALinkageRunningPastTheElementEndsTheWalk)
{
    append(dgntest::userLinkage(0x1111, 2, 0xA1));
    append(dgntest::userLinkage(0x3333, 2, 0xC3));
    append(dgntest::userLinkage(0x4444, 2, 0xD4));
    // the second linkage claims 40 words: it and everything after it are out of reach
    auto* second = reinterpret_cast<LinkageHeader*>(el->bytes + linkagesAt() + 8);
    // 40 words are 80 bytes, but only 16 remain from here to the element's end.
    mdlLinkage_setWords(second, 40);
    EXPECT_EQ(std::vector<UInt32>{0x1111}, ids());
    const UInt32 later[] = {0x3333, 0x4444};
    EXPECT_FALSE(qxElm_hasAttributeIdInList(el.get(), later, 2));
    int bytes = 0;
    EXPECT_EQ(nullptr, qxElm_getAttributePtrById(&bytes, el.get(), 0x3333, true));
    EXPECT_EQ(nullptr, qxElm_getAttributePtrById(&bytes, el.get(), 0x4444, true));
    EXPECT_NE(nullptr, qxElm_getAttributePtrById(&bytes, el.get(), 0x1111, true));

    // a zero length in the last 4 bytes would step past the end too
    auto tail = lineAt(0);
    UInt32 size = mdlElement_size(tail.get());
    const UInt8 shortZero[] = {0, 0, 0x22, 0x22};
    std::memcpy(tail->bytes + size, shortZero, 4);
    tail->ehdr.attrOffset = size / 2;
    // The size must grow with the 4 copied bytes, or they would lie outside the element. The zero
    // length then needs 8 bytes where 4 remain, so its id is not listed.
    tail->ehdr.elementSize = (size + 4) / 2;
    std::vector<UInt32> out(4);
    int count = -1;
    EXPECT_EQ(QX_ERROR, qxElm_getAttributeIdList(tail.get(), out.data(), 4, &count));
    EXPECT_EQ(0, count);
    EXPECT_FALSE(qxElm_hasAttributeId(tail.get(), 0x2222));
}

TEST_F(ElmLinkage, ReadingALinkageCopiesItsDataOnly)
{
    append(dgntest::userLinkage(0x4444, 3, 0xD4));   // 10 bytes: header and 6 data bytes
    append(dgntest::userLinkage(0x5555, 2, 0xE5));
    struct Case { int maximum; int copied; };
    // A maximum of 0 sets no limit, 4 cuts the copy short and 100 still stops at the 6 data bytes;
    // the reported length stays 10 throughout.
    for (Case c : {Case{0, 6}, Case{4, 4}, Case{100, 6}})
    {
        std::vector<UInt8> buffer(16, 0xEE);
        int bytes = -1;
        EXPECT_EQ(QX_SUCCESS, qxElm_readAttributeById(buffer.data(), &bytes, c.maximum, el.get(), 0x4444));
        EXPECT_EQ(10, bytes);
        std::vector<UInt8> expected(16, 0xEE);
        std::fill(expected.begin(), expected.begin() + c.copied, 0xD4);
        EXPECT_EQ(expected, buffer) << c.maximum;   // nothing of the next linkage
    }
    int bytes = -1;
    // A null buffer asks for the length only: 4 header and 4 data bytes.
    EXPECT_EQ(QX_SUCCESS, qxElm_readAttributeById(nullptr, &bytes, 0, el.get(), 0x5555));
    EXPECT_EQ(8, bytes);
    UInt8 buffer[16];
    EXPECT_EQ(QX_ERROR, qxElm_readAttributeById(buffer, &bytes, 0, el.get(), 0x6666));
    EXPECT_EQ(QX_ERROR, qxElm_readAttributeById(buffer, &bytes, 0, nullptr, 0x4444));
}

} // namespace
