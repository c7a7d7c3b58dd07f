// The old-format mark of a file and the cell types of its cell models, through the compound
// file, the text form and a work file; the active model's dimension count and a point as text.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "host/testingDgn.h"
#include "mdlCell.h"
#include "mdlCnv.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "mdlTcb.h"

namespace {

namespace fs = std::filesystem;

// Checks that a design file's format mark and its models' cell types survive saving and conversion
// to text and back, and that a point's text follows the active model's dimensions. The first test
// writes a file through the host calls, then opens the same path again as a work file and collects
// what that reports in this struct. Each stage has to reach the disk before the read back, which
// starts from the path and not from the open file object.
struct FormatSeen
{
    int format = -1;
    std::vector<int> cellTypes;
};

// what a work file of the path reports
FormatSeen formatReadBack(const fs::path& path)
{
    FormatSeen seen;
    DgnModelRefP work = nullptr;
    bool readOnly = true;
    EXPECT_EQ(SUCCESS, mdlWorkDgn_openFile(&work, &seen.format, &readOnly, path.wstring().c_str(), nullptr, true));
    // EXPECT lets the function run on after a failed open, so this return keeps the null reference
    // from the iterator calls below.
    if (!work)
        return seen;
    ModelIteratorP it = nullptr;
    EXPECT_EQ(SUCCESS, mdlModelIterator_create(&it, mdlModelRef_getDgnFile(work), MODELITERATE_PLACEABLE));
    // Types are gathered in iterator order, so comparing the vectors checks order and count as
    // well as values.
    while (const ModelIndexItem* item = mdlModelIterator_getNext(it))
        seen.cellTypes.push_back(mdlModelItem_getCellType(item));
    mdlModelIterator_free(&it);
    mdlWorkDgn_closeFile(work);
    return seen;
}

std::string formatTextOf(const fs::path& p)
{
    // Binary mode keeps line ends as written, which the searches for text ending in "\n" depend
    // on.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(DgnFormat, TheOldFormatMarkAndCellTypesSurviveBothForms)
{
    qmtest::TempFolder dir;
    const fs::path path = dir.path() / "lib.cel", text = dir.path() / "lib.txt", again = dir.path() / "again.cel";
    DgnFileP f = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, path.wstring().c_str(), true));
    for (int type : {CELLTYPE_Graphic, CELLTYPE_Point})
    {
        ModelId id = 0;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, f, type ? L"PT" : L"GR", MODELTYPE_Normal, true, true));
        DgnModelRefP ref = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&ref, f, id));
        ModelInfo info;
        // The whole info is read first and one field changed, so the write back keeps the model's
        // other settings.
        ASSERT_EQ(SUCCESS, mdlModelRef_getModelInfo(&info, ref));
        info.cellType = type;
        ASSERT_EQ(SUCCESS, mdlModelRef_setModelInfo(ref, &info));
    }
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
    FormatSeen plain = formatReadBack(path);
    EXPECT_EQ(DGNFILE_FORMAT_V8, plain.format);
    EXPECT_EQ((std::vector<int>{CELLTYPE_Graphic, CELLTYPE_Point}), plain.cellTypes);

    ASSERT_EQ(SUCCESS, mdlDgnFileObj_saveAs(f, path.wstring().c_str(), DGNFILE_FORMAT_V7));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));   // the mark stays with the file
    EXPECT_EQ(DGNFILE_FORMAT_V7, formatReadBack(path).format);

    std::string error;
    ASSERT_EQ(SUCCESS, hostTesting::convertDesignFile(path.string(), text.string(), &error)) << error;
    const std::string written = formatTextOf(text);
    EXPECT_NE(std::string::npos, written.find(" format=v7\n"));
    EXPECT_NE(std::string::npos, written.find(" cell-type=7\n"));
    // The zero type is left out of the text, yet the round trip below must still bring it back as
    // CELLTYPE_Graphic.
    EXPECT_EQ(std::string::npos, written.find(" cell-type=0"));
    ASSERT_EQ(SUCCESS, hostTesting::convertDesignFile(text.string(), again.string(), &error)) << error;
    FormatSeen round = formatReadBack(again);
    EXPECT_EQ(DGNFILE_FORMAT_V7, round.format);
    EXPECT_EQ(plain.cellTypes, round.cellTypes);

    ASSERT_EQ(SUCCESS, mdlDgnFileObj_saveAs(f, path.wstring().c_str(), DGNFILE_FORMAT_V8));
    EXPECT_EQ(DGNFILE_FORMAT_V8, formatReadBack(path).format);
    mdlDgnFileObj_free(&f);
}

TEST(DgnFormat, ThePointTextFollowsTheActiveModelsDimensions)
{
    qmtest::TempFolder dir;
    struct Case
    {
        bool         threeD;
        std::wstring text;
    };
    const Case cases[] = {{false, L"  1.2500,-2.5000"}, {true, L"  1.2500,-2.5000,0.5000"}};
    for (const Case& c : cases)
    {
        DgnFileP f = nullptr;
        // Both cases share one temporary folder, so each needs its own file name.
        const fs::path path = dir.path() / (c.threeD ? "d3.dgn" : "d2.dgn");
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, path.wstring().c_str(), c.threeD));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(f, 0));
        EXPECT_EQ(c.threeD ? 3 : 2, tcb->ndices);
        // The expected texts imply 10000 units to one: 12500 becomes 1.2500, and 5000 becomes
        // 0.5000 in the 3-D case only.
        const DPoint3d point{12500, -25000, 5000};
        MSWChar out[200];
        ASSERT_EQ(SUCCESS, mdlString_fromPoint(out, &point));
        EXPECT_EQ(c.text, out);
        mdlSystem_closeDesignFile();
        // Closing brings the count back to 3 even after the 2-D case.
        EXPECT_EQ(3, tcb->ndices);
    }
}

} // namespace
