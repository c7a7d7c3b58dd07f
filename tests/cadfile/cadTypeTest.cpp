// CAD file kinds from the first bytes, version 7 checks on a stream, cell libraries the
// host can attach, creation times of version 8 files and colour tables.
#include <cstring>
#include "cadFixtures.h"
#include "host/testing.h"
#include "host/testingDgn.h"
#include "mdlSystem.h"
#include "qxFile.h"

using namespace cadtest;

namespace {

/* a version 7 design file: control block of 766 words, bit 6 of byte 1214 the 3-D flag */
std::vector<unsigned char> v7Design(bool threeD)
{
    std::vector<unsigned char> b = v7File(8, 9, 766);
    // The 2-D value 0xBF sets every bit except bit 6, so a reader that tests the whole byte for
    // non-zero would wrongly report 3-D.
    b[1214] = threeD ? 0x40 : 0xBF;
    return b;
}

/* a version 7 cell library: header type 5, byte 28 bit 6 the 3-D flag */
std::vector<unsigned char> v7CellLibrary(unsigned char first, bool threeD)
{
    // The first byte is a parameter because its bit 6 can carry a 3-D mark too: 0x48 is 8 with
    // that bit set.
    std::vector<unsigned char> b = v7File(first, 5, 766);
    b[28] = threeD ? 0x40 : 0;
    return b;
}

struct CadTypes : CadFiles
{
    // Writes the files that the tests share. A fatal failure here, even inside saveDesignFile,
    // makes the test framework skip the test body.
    void SetUp() override
    {
        CadFiles::SetUp();
        saveDesignFile(dir / "site.dgn");
        writeText(dir / "notes.dgn", "not a drawing at all\n");
        // A document with properties but no design in it, so having properties must not be enough
        // to count as a design file.
        ASSERT_TRUE(hostTesting::writeDocumentProperties((dir / "letter.doc").wstring(),
                                                         {{textProp(2, L"A letter")}, {}, {}}));
        for (const char* v : {"AC1018", "AC1024", "AC1012", "AC1016", "AC1015", "AC1021"})
            writeText(dir / (std::string(v) + ".dwg"), std::string(v) + std::string(20, '\0'));
        writeText(dir / "plan.dxf", "  0\r\nSECTION\r\n");
        writeText(dir / "lf.dxf", "  0\nSECTION\n  2\nHEADER\n");
        // Two comment groups come before the section, the second with an empty text, and the line
        // ends are mixed.
        writeText(dir / "commented.dxf", "999\nwritten by a converter\n999\r\n\r\n0\r\nSECTION\r\n");
        // The length 22 is given because the marker ends in a zero byte, which a plain C string
        // would drop: 18 letters and spaces, CR, LF, 1A and 00.
        writeText(dir / "binary.dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "\0\x02");
        writeText(dir / "notsection.dxf", "  0\nEOF\n");
        writeText(dir / "onlycomment.dxf", "999\nnothing else\n");
        // Close to the binary marker, but without the CR and the closing zero.
        writeText(dir / "nearbinary.dxf", "AutoCAD Binary DXF\n\x1a");
        writeText(dir / "bom.dxf", "\xEF\xBB\xBF  0\r\nSECTION\r\n");
        writeText(dir / "cr.dxf", "999\rold Mac\r  0\rSECTION\r  2\rHEADER\r");
        writeBytes(dir / "v7-3d.dgn", v7Design(true));
        writeBytes(dir / "v7-2d.dgn", v7Design(false));
        writeBytes(dir / "v7lib.cel", v7CellLibrary(8, false));
        // Byte 28 stays 0 here, so the 3-D answer expected for this file can come only from the
        // first byte.
        writeBytes(dir / "v7lib3d.cel", v7CellLibrary(0x48, false));
        std::vector<unsigned char> cut = v7Design(true);
        // The header still promises 1536 bytes, but only 800 are left.
        cut.resize(800);
        writeBytes(dir / "cut.dgn", cut);
        // All 800 words are really present, so this file can be refused only for its count, not
        // for being short.
        writeBytes(dir / "huge.dgn", v7File(8, 9, 800));
    }
};

TEST_F(CadTypes, KindAndVersionFromTheFirstBytes)
{
    // Status 0 is success and 32768 failure. Kind 1 is a design file, 2 a drawing, 3 an exchange
    // file, 4 a version 7 cell library and 0 unknown. The version is not always the number in the
    // tag: AC1024 gives 22, AC1012 gives 15 like AC1015, and AC1016 is still a drawing but with
    // version 0. cut.dgn fails yet keeps kind 1 and version 7.
    struct { const char* file; int status, kind, version; bool threeD; } cases[] = {
        {"site.dgn", 0, 1, 8, false},
        {"notes.dgn", 32768, 0, 0, false},
        {"letter.doc", 32768, 0, 0, false},
        {"AC1018.dwg", 0, 2, 18, false},
        {"AC1024.dwg", 0, 2, 22, false},
        {"AC1012.dwg", 0, 2, 15, false},
        {"AC1016.dwg", 0, 2, 0, false},
        {"AC1015.dwg", 0, 2, 15, false},
        {"AC1021.dwg", 0, 2, 21, false},
        {"plan.dxf", 0, 3, 0, false},
        {"lf.dxf", 0, 3, 0, false},
        {"commented.dxf", 0, 3, 0, false},
        {"binary.dxf", 0, 3, 0, false},
        {"notsection.dxf", 32768, 0, 0, false},
        {"onlycomment.dxf", 32768, 0, 0, false},
        {"nearbinary.dxf", 32768, 0, 0, false},
        {"bom.dxf", 0, 3, 0, false},
        {"cr.dxf", 0, 3, 0, false},
        {"v7-3d.dgn", 0, 1, 7, true},
        {"v7-2d.dgn", 0, 1, 7, false},
        {"v7lib.cel", 0, 4, 7, false},
        {"v7lib3d.cel", 0, 4, 7, true},
        {"cut.dgn", 32768, 1, 7, false},      // the counted words run past the end
        {"huge.dgn", 32768, 0, 0, false},     // a count of 768 words or more is no header
        {"missing.dgn", 32768, 0, 0, false},
    };
    for (auto& c : cases)
    {
        int kind = -1, version = -1;
        // Starts as the opposite of the expected value, and kind and version start at -1, so an
        // output left unwritten shows up, in the failing cases too.
        bool threeD = !c.threeD;
        EXPECT_EQ(c.status, qxFile_getCADFileType(T(dir / c.file).c_str(), &kind, &version, &threeD)) << c.file;
        EXPECT_EQ(c.kind, kind) << c.file;
        EXPECT_EQ(c.version, version) << c.file;
        EXPECT_EQ(c.threeD, threeD) << c.file;
    }
    // Each output is optional; a caller may ask for the status alone.
    EXPECT_EQ(0, qxFile_getCADFileType(T(dir / "AC1018.dwg").c_str(), nullptr, nullptr, nullptr));
    EXPECT_EQ(32768, qxFile_getCADFileType(TEXT(""), nullptr, nullptr, nullptr));
    EXPECT_EQ(32768, qxFile_getCADFileType(nullptr, nullptr, nullptr, nullptr));
}

TEST_F(CadTypes, Version7CheckOnAnOpenStream)
{
    // First byte 8 and bit 6 of byte 28 set: this check is expected to find the 3-D flag of a
    // library there.
    writeBytes(dir / "lib3d.cel", v7CellLibrary(8, true));
    writeBytes(dir / "lib9.cel", v7CellLibrary(9, true));   // a cell library's first byte is 8
    std::vector<unsigned char> cut = v7Design(true);
    // The last index left is 1213, one short of the flag.
    cut.resize(1214);   // ends before the dimension byte
    writeBytes(dir / "short.dgn", cut);
    writeBytes(dir / "none.dgn", v7File(8, 9, 0));
    // Kinds are numbered differently from qxFile_getCADFileType: a cell library is 2 here, not 4.
    // On failure kind is expected to keep its initial -1.
    struct { const char* file; int status, kind; bool threeD; } cases[] = {
        {"v7-3d.dgn", 0, 1, true}, {"v7-2d.dgn", 0, 1, false}, {"lib3d.cel", 0, 2, true},
        {"v7lib.cel", 0, 2, false}, {"lib9.cel", 32768, -1, false}, {"short.dgn", 32768, -1, false},
        {"none.dgn", 32768, -1, false}, {"notes.dgn", 32768, -1, false}, {"huge.dgn", 32768, -1, false}};
    for (auto& c : cases)
    {
        FILE* f = qxFile_fopen(T(dir / c.file).c_str(), TEXT("rb"));
        ASSERT_NE(nullptr, f) << c.file;
        int kind = -1;
        bool threeD = false;
        // EXPECT rather than ASSERT, so a mismatch still reaches the fclose below.
        EXPECT_EQ(c.status, qxFile_checkDesignFile(f, &threeD, &kind)) << c.file;
        EXPECT_EQ(c.kind, kind) << c.file;
        EXPECT_EQ(c.threeD, threeD) << c.file;
        qxFile_fclose(f);
    }
}

TEST_F(CadTypes, CellLibrariesTheHostCanAttach)
{
    // The cases pass bare names, so the files are found through this variable; the closing slash
    // lets a name follow the folder directly.
    hostTesting::defineCfgVar(L"MS_CELL", (dir.wstring() + L"/").c_str(), 6);
    writeBytes(dir / "ROADS.CEL", v7CellLibrary(8, false));
    // ROADS has no extension and must resolve to ROADS.CEL. Attachable are version 7 libraries,
    // version 8 designs and the version 18 drawing; the drawings reported as version 22 and 0 are
    // refused.
    struct { const char* name; bool attachable; } cases[] = {
        {"v7lib.cel", true}, {"ROADS", true}, {"site.dgn", true}, {"AC1018.dwg", true},
        {"AC1024.dwg", false}, {"AC1016.dwg", false}, {"plan.dxf", false}, {"notes.dgn", false},
        {"nowhere.cel", false}};
    for (auto& c : cases)
        EXPECT_EQ(c.attachable, qxFile_canAttachCellLibrary(T(c.name).c_str())) << c.name;
    EXPECT_FALSE(qxFile_canAttachCellLibrary(nullptr));
    // Clears the setting so that it does not reach later tests; the EXPECT checks above cannot
    // skip this line.
    hostTesting::resetCfgVars();
}

TEST_F(CadTypes, HostVerdictAndSupportedVersions)
{
    EXPECT_TRUE(qxFile_validDesignFile(T(dir / "site.dgn").c_str(), nullptr, false));
    // v7-3d.dgn is refused here although qxFile_getCADFileType accepts it as kind 1, version 7.
    for (const char* file : {"notes.dgn", "letter.doc", "v7-3d.dgn", "missing.dgn"})
        EXPECT_FALSE(qxFile_validDesignFile(T(dir / file).c_str(), nullptr, false)) << file;

    // Both arguments count: version 18 is supported for kinds 2 and 3 but not for kind 1, and
    // version 15 not for kind 4.
    struct { int kind, version; bool supported; } cases[] = {
        {2, 15, true}, {2, 18, true}, {2, 21, true}, {3, 18, true}, {2, 22, false},
        {2, 0, false}, {1, 18, false}, {4, 15, false}};
    for (auto& c : cases)
        EXPECT_EQ(c.supported, qxFile_isAutoCADVersionSupported(c.kind, c.version)) << c.kind << "/" << c.version;
}

TEST_F(CadTypes, CreationTimeOfAVersion8File)
{
    fs::path file = dir / "site.dgn";
    hostTesting::DocPropertySets sets;
    // Property 12 of the summary set is the creation time. It is stored from a local time and must
    // come back as the same local fields, down to the 250 ms.
    sets.summary = {timeProp(12, localFiletime(2021, 6, 3, 14, 5, 9, 250))};
    ASSERT_TRUE(hostTesting::writeDocumentProperties(file.wstring(), sets));
    ASSERT_TRUE(qxFile_validDesignFile(T(file).c_str(), nullptr, false)) << "still a design file";
    int y = -1, mo = -1, d = -1, h = -1, mi = -1, s = -1, ms = -1;
    // Non-zero means found here, the reverse of the status functions, where 0 is success.
    EXPECT_NE(0, qxFile_getFileCreationTime(T(file).c_str(), &y, &mo, &d, &h, &mi, &s, &ms));
    EXPECT_EQ((std::vector<int>{2021, 6, 3, 14, 5, 9, 250}), (std::vector<int>{y, mo, d, h, mi, s, ms}));
    // Any output but the year is null, so a caller can ask for single parts.
    EXPECT_NE(0, qxFile_getFileCreationTime(T(file).c_str(), &y, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));

    // a time the system cannot convert (beyond the last FILETIME it takes) is not found
    sets.summary = {timeProp(12, 0x8000000000000000ull)};
    ASSERT_TRUE(hostTesting::writeDocumentProperties(file.wstring(), sets));
    // Back to -1, so the zeros expected below prove that each output was written.
    y = mo = d = h = mi = s = ms = -1;
    EXPECT_EQ(0, qxFile_getFileCreationTime(T(file).c_str(), &y, &mo, &d, &h, &mi, &s, &ms));
    EXPECT_EQ((std::vector<int>(7, 0)), (std::vector<int>{y, mo, d, h, mi, s, ms}));

    // no summary set, and no compound file: every output 0
    ASSERT_TRUE(hostTesting::writeDocumentProperties(file.wstring(), {}));
    for (const char* name : {"site.dgn", "notes.dgn"})
    {
        y = mo = d = h = mi = s = ms = -1;
        EXPECT_EQ(0, qxFile_getFileCreationTime(T(dir / name).c_str(), &y, &mo, &d, &h, &mi, &s, &ms)) << name;
        EXPECT_EQ((std::vector<int>(7, 0)), (std::vector<int>{y, mo, d, h, mi, s, ms})) << name;
    }
}

TEST_F(CadTypes, ColourTables)
{
    std::vector<unsigned char> table(768);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = (unsigned char)(255 - i % 256);
    writeBytes(dir / "site colours.tbl", table);
    writeBytes(dir / "short.tbl", std::vector<unsigned char>(table.begin(), table.begin() + 700));

    RgbColorDef rgb[256];
    EXPECT_EQ(0, qxFile_readColourTableToRGBArray(rgb, T(dir / "site colours.tbl").c_str()));
    // Comparing 768 bytes at once relies on 256 entries of three bytes each, with no padding and
    // in file order.
    EXPECT_EQ(0, std::memcmp(rgb, table.data(), 768));
    EXPECT_EQ(32768, qxFile_readColourTableToRGBArray(rgb, T(dir / "short.tbl").c_str()));
    EXPECT_EQ(32768, qxFile_readColourTableToRGBArray(rgb, T(dir / "missing.tbl").c_str()));
    EXPECT_EQ(32768, qxFile_readColourTableToRGBArray(nullptr, T(dir / "site colours.tbl").c_str()));

    DgnFileP file = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (dir / "active.dgn").wstring().c_str(), true));
    // Attaching takes no file argument, so a design file must be active first; the table name is
    // then read back from that file.
    ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
    UInt8 before[3], after[3];
    // Colour 5 is kept from before the failed attach, to show that a short table changes neither
    // the colours nor the attached name.
    mdlColor_getRGB(before, nullptr, 5);
    EXPECT_EQ(32768, qxFile_attachColourTable(T(dir / "short.tbl").c_str()));
    mdlColor_getRGB(after, nullptr, 5);
    EXPECT_EQ(0, std::memcmp(before, after, 3));
    EXPECT_EQ(L"", hostTesting::attachedColorTableName(file));

    EXPECT_EQ(0, qxFile_attachColourTable(T(dir / "site colours.tbl").c_str()));
    // The first, an inner and the last colour; colour 255 reads bytes 765 to 767, the end of the
    // table.
    for (int i : {0, 5, 255})
    {
        mdlColor_getRGB(after, nullptr, UInt32(i));
        EXPECT_EQ(0, std::memcmp(after, &table[3 * size_t(i)], 3)) << i;
    }
    // The name is stored without folder or extension, and its space is kept.
    EXPECT_EQ(L"site colours", hostTesting::attachedColorTableName(file));
    EXPECT_EQ(32768, qxFile_attachColourTable(nullptr));
    mdlSystem_closeDesignFile();
}

} // namespace
