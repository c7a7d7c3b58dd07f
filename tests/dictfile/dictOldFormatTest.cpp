// Dictionaries of formats 2 and 3: raw feature records, the earlier record sizes, the
// conversion message, records of an unknown size and files cut short.
#include <gtest/gtest.h>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include "dictFixture.h"
#include "featureEdit.h"
#include "featureRecord.h"
#include "host/testing.h"
#include "mainSettings.h"

namespace dictoldformattest {

using namespace dictfixture;

// a feature record's stored image; its links are whatever the writer's memory held
std::string image(const char* name, UInt32 flags, int id, int parentId, int type = QXFEATURE_TYPE_Linear)
{
    // make_unique zeroes the record, so fields not set below are 0 in the image.
    auto f = std::make_unique<Feature>();
    // An address that must not be followed: a loader that kept these links instead of setting its
    // own would crash or fail the pParent check.
    f->pNext = f->pParent = reinterpret_cast<Feature*>(0x1234);
    std::strcpy(f->dialog.cNameA, name);
    f->dialog.iType = type;
    f->dialog.required.iElementType = 4;
    f->dialog.iCustomKeyinOrder = QXFEATURE_KEYIN_ORDER_LAST;
    f->iFlags = flags;
    f->iId = id;
    f->iParentId = parentId;
    return std::string(reinterpret_cast<const char*>(f.get()), sizeof *f);
}

// Reuses the format 4 layout with other contents: the column count carries the record size in
// bytes, and the rows are raw records without line feeds. The final checksum line is left out.
DictText oldFile(int format, int recordSize, const std::vector<std::string>& records)
{
    DictText t;
    t.line1 = "Quillmarsh V" + std::to_string(format) + " Quillmarsh : Version 4.00.10 MicroStation   (English);21\n";
    t.columns = recordSize;
    t.features = int(records.size());
    t.rows = records;
    t.finalLine = "-";
    return t;
}

class DictOldFormat : public LoadTest
{
protected:
    int load(const DictText& t)
    {
        writeBytes(temp / "old.dict", t.text());
        return fDict_loadDictionary(target, 0, wpath(temp / "old.dict").c_str(), nullptr, nullptr, nullptr);
    }
};

TEST_F(DictOldFormat, FeatureRecordsTakenOverWhole)
{
    // The tree comes from the ids alone: record 2 names 1 as its parent and goes under Kerbs,
    // while record 3 names 0 and becomes Kerbs' sibling.
    ASSERT_EQ(0, load(oldFile(2, int(sizeof(Feature)),
                              {image("Kerbs", QXFEATURE_FLAG_Group, 1, 0), image("Kerb", 0, 2, 1),
                               image("Line", 0, 3, 0)})));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());   // nothing to convert
    Feature* kerbs = target->pFirstChild;
    ASSERT_NE(nullptr, kerbs);
    EXPECT_STREQ("Kerbs", kerbs->dialog.cNameA);
    ASSERT_NE(nullptr, kerbs->pFirstChild);
    EXPECT_STREQ("Kerb", kerbs->pFirstChild->dialog.cNameA);
    EXPECT_EQ(kerbs, kerbs->pFirstChild->pParent);
    ASSERT_NE(nullptr, kerbs->pNext);
    EXPECT_STREQ("Line", kerbs->pNext->dialog.cNameA);
    EXPECT_EQ(3, kerbs->pNext->iId);
    EXPECT_STRNE("", kerbs->pFirstChild->dialog.cKeyinA);   // rebuilt from the settings
}

// the stored image's spare bytes and links are the writer's memory, not the loaded node's
TEST_F(DictOldFormat, SpareBytesOfTheImageCleared)
{
    std::string group = image("", QXFEATURE_FLAG_Group, 1, 0);
    std::string line = image("Line", 0, 2, 1);
    // Spoils the finished images, as the fields must be overwritten in the stored bytes. Line has
    // no children, so a pFirstChild taken from the file would point at nothing valid.
    for (std::string* record : {&group, &line})
    {
        std::memset(record->data() + offsetof(Feature, reserved25940), 0x5a, sizeof(Feature::reserved25940));
        std::memset(record->data() + offsetof(Feature, pFirstChild), 0x5a, sizeof(Feature*));
    }
    ASSERT_EQ(0, load(oldFile(3, int(sizeof(Feature)), {group, line})));
    Feature* kerbs = target->pFirstChild;
    ASSERT_NE(nullptr, kerbs);
    // The stored group has no name, so it is given the same one as an unnamed group row of format
    // 4.
    EXPECT_STREQ("Untitled Group", kerbs->dialog.cNameA);
    Feature* child = kerbs->pFirstChild;
    ASSERT_NE(nullptr, child);
    EXPECT_EQ(nullptr, child->pFirstChild);
    for (const Feature* node : {kerbs, child})
        for (const UInt8 spare : node->reserved25940)
            EXPECT_EQ(0, spare);
}

TEST_F(DictOldFormat, EarlierAndUnknownRecordSizes)
{
    // None of the rows uses sizeof(Feature). The first three sizes are recognised and converted
    // after one message; 1000 is not, which adds a second message and fails the load.
    struct Case
    {
        int format, size, records;
        int status, pasted;
        std::vector<std::wstring> boxes;
    } cases[] = {
        {3, 1968, 2, 0, 2,
         {L"Importing Quillmarsh v3 dictionary file. This file will be converted to v4 when re-exported."}},
        {2, 1976, 1, 0, 1, {L"Importing Quillmarsh v2 dictionary file."}},
        {2, 2232, 1, 0, 1, {L"Importing Quillmarsh v2 dictionary file."}},
        // the file that "can not be loaded" is a failed load
        {2, 1000, 2, QX_ERROR, 0,
         {L"Importing Quillmarsh v2 dictionary file.",
          L"WARNING: Unknown file format for Quillmarsh v2 file revision v1000. This file can not be loaded."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        newTarget();
        hostTesting::clearMessageBoxes();
        // Every byte is an x, so any stored text or number taken over unconverted would show up in
        // the loaded feature.
        EXPECT_EQ(c.status, load(oldFile(c.format, c.size, std::vector<std::string>(size_t(c.records),
                                                                                  std::string(size_t(c.size), 'x')))));
        // Counting the top-level chain is enough, because the converted records are expected side
        // by side and not inside one another.
        int pasted = 0;
        for (Feature* f = target->pFirstChild; f; f = f->pNext)
        {
            ++pasted;
            EXPECT_EQ(QXFEATURE_TYPE_Linear, f->dialog.iType);   // from defaults, not from the bytes
            EXPECT_NE('x', f->dialog.cNameA[0]);
        }
        EXPECT_EQ(c.pasted, pasted);
        const auto& boxes = hostTesting::messageBoxes();
        // Must stop the test on a mismatch, since the loop below uses one index for both lists.
        ASSERT_EQ(c.boxes.size(), boxes.size());
        EXPECT_EQ(-97, boxes[0].id);
        EXPECT_EQ(1, boxes[0].icon);
        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_NE(std::wstring::npos, boxes[i].text.find(c.boxes[i])) << hostTesting::toUtf8(boxes[i].text);
        if (boxes.size() > 1)
        {
            EXPECT_EQ(-119, boxes[1].id);
            EXPECT_EQ(3, boxes[1].icon);
        }
    }
}

TEST_F(DictOldFormat, RecordsCutShort)
{
    DictText t = oldFile(2, int(sizeof(Feature)), {image("A", 0, 1, 0), image("B", 0, 2, 0)});
    // Two records follow but three are claimed. Unlike format 4 files cut short, this asks whether
    // to continue.
    t.features = 3;
    hostTesting::pushAnswer(3);   // continue: nothing reaches the table all the same
    EXPECT_EQ(QX_ERROR, load(t));
    EXPECT_EQ(nullptr, target->pFirstChild);
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-112, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(3, hostTesting::messageBoxes()[0].icon);
    EXPECT_NE(std::wstring::npos, hostTesting::messageBoxes()[0].text.find(
                                      L"appears to be corrupt. It contains less data than expected.\n\nContinue loading ?"));

    hostTesting::clearMessageBoxes();
    // Repeats the same load without graphics: the status and the empty table must not change, only
    // the box disappears.
    gSettings.graphicsMode = false;
    gSettings.iNonGraphical = 1;   // logged, nobody asked
    EXPECT_EQ(QX_ERROR, load(t));
    EXPECT_EQ(nullptr, target->pFirstChild);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

} // namespace dictoldformattest
