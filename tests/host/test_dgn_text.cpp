// The text form: both examples round-trip, and faults are named by line or position.
#include <fstream>
#include <sstream>
#include "test_dgn_fixture.h"

using namespace dgntest;

namespace {

const std::filesystem::path kExamples = std::filesystem::path(QM_TEST_SOURCE_DIR) / ".." / ".." / "examples";

std::string slurp(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/* every record of every model, in order */
std::vector<std::vector<UInt8>> records(const std::filesystem::path& dgn)
{
    DgnFileP f = nullptr;
    EXPECT_EQ(SUCCESS, mdlDgnFileObj_open(&f, dgn.wstring().c_str(), true)) << hostTesting::dgnLastError();
    std::vector<std::vector<UInt8>> out;
    for (int i = 0; f && i < mdlDgnFileObj_getModelCount(f); ++i)
    {
        DgnModelRefP m = nullptr;
        mdlDgnFileObj_loadModelById(&m, f, mdlModelItem_getModelID(mdlDgnFileObj_getModelItemByIndex(f, i)));
        for (UInt32 p = 1; p < mdlElement_getFilePos(FILEPOS_EOF, &m); ++p)
            out.push_back(std::vector<UInt8>(hostTesting::recordBytes(m, p),
                                             hostTesting::recordBytes(m, p) + 2 * (hostTesting::recordBytes(m, p)[4] |
                                                                                   hostTesting::recordBytes(m, p)[5] << 8)));
    }
    mdlDgnFileObj_free(&f);
    return out;
}

class DgnText : public ::testing::TestWithParam<const char*> {};

TEST_P(DgnText, ExamplesRoundTripThroughTheCompoundForm)
{
    std::filesystem::path dir = tempDir(std::string("text_") + GetParam());
    std::filesystem::path text = kExamples / GetParam(), dgn = dir / "a.dgn", back = dir / "a.txt", again = dir / "b.dgn";
    std::string error;
    ASSERT_EQ(SUCCESS, hostTesting::convertDesignFile(text.string(), dgn.string(), &error)) << error;
    ASSERT_EQ(SUCCESS, hostTesting::convertDesignFile(dgn.string(), back.string(), &error)) << error;
    EXPECT_EQ(slurp(text), slurp(back));
    ASSERT_EQ(SUCCESS, hostTesting::convertDesignFile(back.string(), again.string(), &error)) << error;
    std::vector<std::vector<UInt8>> first = records(dgn);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, records(again));
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Examples, DgnText, ::testing::Values("site.dgn.txt", "doorlib.dgn.txt"));

class DgnTextFaults : public DgnFixture {};

TEST_F(DgnTextFaults, ADrawingBuiltInMemoryKeepsEveryRecordThroughText)
{
    addLine({0, 0, 0}, {1, 2, 3});
    MSElement el;
    DPoint3d pts[3] = {{0.1, 0.2, 0.3}, {1e-9, -4, 5}, {7, 8, 9}};
    mdlLineString_create(&el, nullptr, pts, 3);
    std::vector<UInt8> link = userLinkage(0x1234, 1, 0xEE);
    mdlElement_appendAttributes(&el, int(link.size()), link.data());
    mdlElement_add(&el);
    mdlElement_createRecord(&el, BSPLINE_CURVE_ELM, true, true);
    mdlElement_add(&el);
    mdlElement_read(&el, nullptr, 1);
    el.ehdr.attrOffset = 0;                         // "no linkages" written as 0, not as the size
    UInt32 byLevel = COLOR_BYLEVEL, weightByCell = WEIGHT_BYCELL;
    Int32 styleByLevel = STYLE_BYLEVEL;
    mdlElement_setSymbology(&el, &byLevel, &weightByCell, &styleByLevel);
    mdlElement_rewrite(&el, nullptr, 1);
    ASSERT_EQ(SUCCESS, mdlSystem_saveDesignFile());
    std::string error;
    std::string txt = (dir / "d.txt").string(), dgn2 = (dir / "d2.dgn").string();
    ASSERT_EQ(SUCCESS, hostTesting::convertDesignFile((dir / "drawing.dgn").string(), txt, &error)) << error;
    ASSERT_EQ(SUCCESS, hostTesting::convertDesignFile(txt, dgn2, &error)) << error;
    EXPECT_EQ(records(dir / "drawing.dgn"), records(dgn2));
}

TEST_F(DgnTextFaults, FaultsAreNamedByLineAndNothingIsWritten)
{
    std::string header = "dgn-text 1\nfile next-id=5 default-model=0 three-d=1 created=0 last-saved=0\n"
                         "level id=64 code=0 name=\"Default\" description=\"\" color=0 style=0 weight=0 displayed=1\n"
                         "model id=0 name=\"Default\" three-d=1\n";
    std::string line = "element type=3 flags=0x1000 level=64 id=1 time=0 ggroup=0 props=0x800 style=0 weight=0 color=0 "
                       "range=0,0,0,1,1,0 points=0,0,0;1,1,0";
    struct Case { std::string text; std::string expect; };
    Case cases[] = {
        {header + line + " links=0410aa00\n", "a linkage length runs past the end"},
        {header + line + " body=zz\n", "bad hex digit"},
        {header + "element type=3 flags=0x1000\nbogus line\n", "unknown line"},
        {"not a design file\n", "not a design file in text form"},
        {header + "element type=2 flags=0x3000 level=64 id=1 time=0 body=" + std::string(2 * 72, '0') + "05000000" + std::string(2 * 84, '0') + "\n",
         "component count runs past the end"},
    };
    int lineOf[] = {5, 5, 6, 1, 0};
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        std::filesystem::path in = dir / "bad.txt", out = dir / "bad.dgn";
        std::ofstream(in) << cases[i].text;
        std::string error;
        EXPECT_EQ(MDLERR_BADFILE, hostTesting::convertDesignFile(in.string(), out.string(), &error)) << i;
        EXPECT_NE(std::string::npos, error.find(cases[i].expect)) << error;
        if (lineOf[i])
            EXPECT_NE(std::string::npos, error.find("bad.txt:" + std::to_string(lineOf[i]) + ":")) << error;
        else
            EXPECT_NE(std::string::npos, error.find("position 1")) << error;
        EXPECT_FALSE(std::filesystem::exists(out)) << i;
    }
}

} // namespace
