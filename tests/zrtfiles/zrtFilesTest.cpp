// The utility-company files: the line rules, the ZRT ID linkage, the street-light
// definition and validation files and the URD CU-ID report in both forms.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/faultSweep.h"
#include "common/hazardTexts.h"
#include "common/tempFolder.h"
#include "fileZRTControl.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlElement.h"
#include "mdlHeap.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "qxDgnFile.h"
#include "qxStringDynamic.h"

namespace zrtfilestest {

namespace fs = std::filesystem;

// Fixture for the tests below. Each test starts with an empty temporary folder, a new active
// drawing and an empty list of message boxes, and the configuration variables that tests define
// are removed afterwards, so no test sees the settings of another.
class ZrtFiles : public ::testing::Test
{
protected:
    qmtest::TempFolder temp;
    DgnModelRefP       model = nullptr;
    // The ID that the drawing gave to level number 12. Control files name a level by its number,
    // so the tests compare the level read from a file with this ID and not with 12.
    LevelId            level12 = 0;

    // The order matters here: the file has to exist before it can be made active, the model is
    // taken from the active file, and the level is created in that model. A failed ASSERT in SetUp
    // makes GoogleTest skip the test body, so no test runs with a null model.
    void SetUp() override
    {
        DgnFileP file = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (temp.path() / "urd.dgn").wstring().c_str(), true));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        model = mdlModelRef_getActive();
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"LIGHTS", 12, &level12));
        // The recorded boxes outlive a test, and some tests compare their exact number, so the
        // list has to start empty.
        hostTesting::clearMessageBoxes();
        gSettings.graphicsMode = true;
    }
    void TearDown() override
    {
        // Deletes all four names whichever test ran. The export test for a missing definition
        // expects ZRT_CUID_FILE to be undefined at its start, and the width test expects the same
        // of ZRT_REPORT_FIELD_WIDTHS.
        for (const wchar_t* name : {L"ZRT_CUID_FILE", L"ZRT_STREETLIGHTS_DEF_FILE", L"ZRT_STREETLIGHTS_VALID_FILE",
                                    L"ZRT_REPORT_FIELD_WIDTHS"})
            mdlSystem_deleteCfgVar(name);
        gSettings.graphicsMode = false;
        mdlSystem_closeDesignFile();
    }
    // Writes the text byte for byte and replaces a file of the same name. The name may hold a
    // subfolder, as in "out/report.csv", but that folder must already exist.
    fs::path write(const char* name, const std::string& text)
    {
        const fs::path path = temp.path() / name;
        // The stream is a temporary that is destroyed at the end of this statement, so the file is
        // flushed and closed before its path goes to the code under test.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Returns the raw bytes with line ends unchanged, so a test can compare whole files. A file
    // that cannot be opened gives an empty string.
    static std::string read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // a line of the given length in master units carrying one ZRT ID linkage per id
    void addLine(double length, std::vector<std::pair<int, int>> ids)
    {
        // Element coordinates are in units of resolution, so the length is scaled by the model's
        // own factor. A length of 123.4 then means 123.4 master units whatever the resolution is.
        const double uors = mdlModelRef_getUorPerMaster(model);
        MSElement    el;
        DPoint3d     pts[2] = {{0, 0, 0}, {length * uors, 0, 0}};
        ASSERT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
        // The linkages are appended in the order of the list, so a single element can carry
        // several IDs, as the one with 401 and 400 does in the report test.
        for (auto [id, flag] : ids)
        {
            UInt8 linkage[ZRT_LINKAGE_BYTES];
            ASSERT_EQ(QX_SUCCESS, fileZRTControl_buildLinkage(linkage, id, flag));
            ASSERT_EQ(SUCCESS, mdlElement_appendAttributes(&el, ZRT_LINKAGE_BYTES, linkage));
        }
        // A zero result means that the element was not added. An ASSERT here returns from this
        // helper only: the calling test is marked as failed but carries on.
        ASSERT_NE(0u, mdlElement_addByModelRef(&el, model));
    }
};

TEST_F(ZrtFiles, LineRulesCutSkipAndSplit)
{
    struct Case
    {
        const wchar_t*            line;
        bool                      data;
        // Compared only when data is true; for the other lines it stays empty.
        std::vector<std::wstring> fields;
    };
    // The cases pin down the edges of the rules. A line starting with ':' is a comment, but ':{'
    // is data. Both ';' and '|' start a trailing comment. Blanks and tabs around a field are
    // dropped, yet an empty field between two commas is kept, so "\tA,\t, C | d" gives "A", "" and
    // "C". The REVISION line is not data in either case of letters.
    const Case cases[] = {
        {L"; x", false, {}},
        {L":x", false, {}},
        {L":{ group", true, {L":{ group"}},
        {L"A , B ; c", true, {L"A", L"B"}},
        {L"\tA,\t, C | d", true, {L"A", L"", L"C"}},
        {L"REVISION = 3, 2020-01-01", false, {}},
        {L"revision = 4", false, {}},
        {L"   ", false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::string(c.line, c.line + std::wcslen(c.line)));
        // The cut comes first, because both the data check and the split work on the line without
        // its trailing comment.
        const std::wstring cut = zrtFile_cutLine(c.line);
        EXPECT_EQ(c.data, zrtFile_isDataLine(cut));
        if (c.data)
        {
            EXPECT_EQ(c.fields, zrtFile_splitFields(cut));
        }
    }

    // The first file has a comment line before the revision, a comma before the date and a comment
    // after it. The second has mixed case, no blank after '=' and a tab before the date.
    WChar revision[64] = {}, date[32] = {};
    EXPECT_EQ(QX_SUCCESS, fileZRTControl_getRevision(write("a.ctl", "; head\nREVISION = 3, 2020-01-01 ; c\n").wstring().c_str(),
                                                     revision, date));
    EXPECT_STREQ(L"3", revision);
    EXPECT_STREQ(L"2020-01-01", date);
    EXPECT_EQ(QX_SUCCESS, fileZRTControl_getRevision(write("b.ctl", "Revision =7\t2021\n").wstring().c_str(), revision, date));
    EXPECT_STREQ(L"7", revision);
    EXPECT_STREQ(L"2021", date);
    // A readable file without a REVISION line gives the same error as a file that does not exist.
    EXPECT_EQ(QX_ERROR, fileZRTControl_getRevision(write("c.ctl", "1,2\n").wstring().c_str(), revision, date));
    EXPECT_EQ(QX_ERROR, fileZRTControl_getRevision((temp.path() / "none.ctl").wstring().c_str(), revision, date));
}

TEST_F(ZrtFiles, LinkageBytesAndRecognition)
{
    UInt8 linkage[ZRT_LINKAGE_BYTES];
    ASSERT_EQ(QX_SUCCESS, fileZRTControl_buildLinkage(linkage, 1234, 0));
    // The ID is stored with its low byte first: 1234 is 0x04D2, so byte 8 holds 0xD2 and byte 9
    // holds 0x04. Bytes 0 to 4 are the same values that the recognition cases below alter.
    const UInt8 expected[ZRT_LINKAGE_BYTES] = {0x07, 0x10, 0x57, 0x7B, 0x08, 0, 0, 0, 0xD2, 0x04, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(expected, linkage, sizeof expected));
    // The flag is stored as 0 or 1, not as the number passed in: 5 is written to byte 12 as 1.
    ASSERT_EQ(QX_SUCCESS, fileZRTControl_buildLinkage(linkage, 1234, 5));
    EXPECT_EQ(1, linkage[12]);
    // the ID's word holds 16 bits: a larger or negative ID is refused, not stored as another
    ASSERT_EQ(QX_SUCCESS, fileZRTControl_buildLinkage(linkage, 65535, 0));
    EXPECT_EQ(0xFF, linkage[8]);
    EXPECT_EQ(0xFF, linkage[9]);
    // The values lie just above the range, further above it and below it. Cut to 16 bits, 65536 +
    // 1234 would become 1234 and point to a different unit, which is why it has to be refused.
    for (int id : {65536, 65536 + 1234, -1})
    {
        // The 0xAA is a marker: if it is still there after the call, the refusal came before the
        // first byte of the buffer was written.
        UInt8 data[ZRT_LINKAGE_DATA_BYTES] = {0xAA};
        EXPECT_EQ(QX_ERROR, fileZRTControl_setAttributeData(data, id, 0)) << id;
        EXPECT_EQ(0xAA, data[0]) << id;
        EXPECT_EQ(QX_ERROR, fileZRTControl_buildLinkage(linkage, id, 0)) << id;
    }

    struct Case
    {
        const char* what;
        // Index of the one byte to overwrite in a valid linkage; -1 leaves the linkage as it was
        // built.
        int         byte;
        UInt8       value;
        bool        recognised;
    };
    // Each rejected case differs from a good linkage in a single byte, so every one of the three
    // values is shown to be checked by itself: byte 0 goes from 0x07 to 0x05, byte 2 from 0x57 to
    // 0x58 and byte 4 from 0x08 to 0x09.
    const Case cases[] = {
        {"as built", -1, 0, true},
        {"6 words", 0, 0x05, false},
        {"another id", 2, 0x58, false},
        {"first data word 9", 4, 0x09, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UInt8 copy[ZRT_LINKAGE_BYTES];
        ASSERT_EQ(QX_SUCCESS, fileZRTControl_buildLinkage(copy, 77, 1));
        if (c.byte >= 0)
            copy[c.byte] = c.value;
        MSElement el;
        DPoint3d  pts[2] = {{0, 0, 0}, {10, 0, 0}};
        ASSERT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
        ASSERT_EQ(SUCCESS, mdlElement_appendAttributes(&el, ZRT_LINKAGE_BYTES, copy));
        // The position starts at 0 so that the search covers the element's linkages from the first
        // one.
        UInt32 at = 0;
        int    id = 0, flag = 0;
        EXPECT_EQ(c.recognised, fileZRTControl_nextZrtId(&el, &at, &id, &flag));
        if (c.recognised)
        {
            EXPECT_EQ(77, id);
            EXPECT_EQ(1, flag);
        }
    }
}

TEST_F(ZrtFiles, StreetLightDefinitionsAndValidation)
{
    // Rows count only after a section heading, so the IGNORED row is skipped, and start_dm shows
    // that headings may be in lower case. The last ID, 66237, is 65536 + 701: cut to 16 bits it
    // would equal the ID of L2. The accepted components get the indexes 0 and 1 for POLE A in two
    // colours, 2 for BR1, 3 for L1 and 4 for L2.
    const fs::path def = write("urd-sl-dec.ctl",
                               "REVISION = 2, 2024-05-01\n"
                               "IGNORED,1,2\n"
                               "START_COLOURS\n"
                               "Black,1,0\n"
                               "Green,2,2 ; comment\n"
                               "start_dm\n"
                               "POLE A,1,Pole A,PA,PA,,12,500,0\n"
                               "POLE A,2,Pole A,PA,PA,,12,501,0\n"
                               "BR1,1,Bracket 1,B1,B1,P2,12,600,0\n"
                               "L1,1,Lum 1,L1,L1,,12,700,0\n"
                               "L2,1,Lum 2,L2,L2,,12,701,0\n"
                               "L3,1,Lum 3,L3,L3,,12,66237,0\n");   // no 16-bit ID: refused
    // POLE and BRACKET set the current choice, and each later luminaire line adds a combination
    // with it. The four luminaire lines give three combinations, since the first has no pole yet.
    // The pole stays current when the bracket changes, and the spelling LUMINARE is accepted too.
    const fs::path valid = write("urd-sl-dec-valid.ctl",
                                 "LUMINAIRE = L1\n"   // before any pole: nothing
                                 "TEXT_STANDARD: TXSIZE=2.5, TXLV=12, TXFONT=3, txco=4, TXANGLE=90\n"
                                 "CELL_STANDARD: LV=12, WT=2, LC=1\n"
                                 "POLE = POLE A\n"
                                 "BRACKET = NONE\n"
                                 "LUMINAIRE = L1,ADDID=7\n"
                                 "BRACKET = BR1\n"
                                 "LUMINARE = L2\n"
                                 "LUMINAIRE = NOSUCH\n");
    ZRT_DECSL_Defs defs{};
    hostTesting::clearMessageBoxes();
    ASSERT_EQ(QX_SUCCESS, fileZRTControl_readURDSLDecFile(&defs, def.wstring().c_str(), valid.wstring().c_str()));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(L"ERROR: The ZRT ID 66237 on line 12 of '" + def.wstring() +
                  L"' does not fit a ZRT ID (0 to 65535). The line is ignored.",
              hostTesting::messageBoxes()[0].text);
    ASSERT_EQ(2, defs.iNumColours);
    EXPECT_STREQ(L"Green", defs.pColours[1].cNameW);
    ASSERT_EQ(5, defs.iNumComponents);
    EXPECT_EQ(level12, defs.pComponents[0].level);
    EXPECT_STREQ(L"P2", defs.pComponents[2].cTypeCodeW);
    ASSERT_EQ(3, defs.iNumPBL);
    // Combinations hold indexes into pComponents, not ZRT IDs. POLE A exists in two colours and
    // resolves to the first, index 0; BRACKET = NONE becomes -1; L1 is index 3; ADDID=7 is kept as
    // the additional ID.
    const ZRT_DECSL_PBL none = defs.pPBL[0];
    EXPECT_EQ(0, none.iPole);
    EXPECT_EQ(-1, none.iBracket);
    EXPECT_EQ(3, none.iLuminaire);
    EXPECT_EQ(7, none.iAdditionalZrtId);
    EXPECT_EQ(2, defs.pPBL[1].iBracket);
    EXPECT_EQ(4, defs.pPBL[1].iLuminaire);
    EXPECT_EQ(0, defs.pPBL[2].iLuminaire);   // an unknown name is the first component
    // The single value TXSIZE=2.5 sets both the height and the width. The key txco in lower case
    // is read as well.
    EXPECT_DOUBLE_EQ(2.5, defs.textStandard.dHeight);
    EXPECT_DOUBLE_EQ(2.5, defs.textStandard.dWidth);
    EXPECT_EQ(level12, defs.textStandard.level);
    EXPECT_EQ(3u, defs.textStandard.iFont);
    EXPECT_EQ(4u, defs.textStandard.iColour);
    EXPECT_DOUBLE_EQ(90.0, defs.textStandard.dAngle);
    EXPECT_EQ(level12, defs.cellStandard.level);
    EXPECT_EQ(2u, defs.cellStandard.iWeight);
    EXPECT_EQ(1, defs.cellStandard.iLineStyle);

    // The lookup needs all three indexes to match. Luminaire 3 occurs only with bracket -1, so 0,
    // 2, 3 finds nothing. The result points into defs.pPBL and must not be used after the
    // definitions are freed.
    EXPECT_EQ(&defs.pPBL[1], fileZRTControl_getPBLFromIDs(&defs, 0, 2, 4));
    EXPECT_EQ(nullptr, fileZRTControl_getPBLFromIDs(&defs, 0, 2, 3));
    EXPECT_EQ(&defs.pColours[1], fileZRTControl_getColourByCode(&defs, 2));
    EXPECT_EQ(nullptr, fileZRTControl_getColourByCode(&defs, 9));
    // The name alone is not enough here: POLE A with colour code 1 has ID 500 and with code 2 has
    // ID 501. Code 3 has no component, which gives null.
    EXPECT_EQ(501, fileZRTControl_getColouredComponent(&defs, L"POLE A", 2)->iZrtId);
    EXPECT_EQ(nullptr, fileZRTControl_getColouredComponent(&defs, L"POLE A", 3));
    fileZRTControl_freeURDSLDec(&defs);
    EXPECT_EQ(0, defs.iNumComponents);

    // without combinations the read fails, as it does for a missing file
    ZRT_DECSL_Defs partial{};
    EXPECT_EQ(QX_ERROR, fileZRTControl_readURDSLDecFile(&partial, def.wstring().c_str(),
                                                        write("empty.ctl", "POLE = POLE A\n").wstring().c_str()));
    // The failed read is followed by a free before the same structure is passed in again.
    fileZRTControl_freeURDSLDec(&partial);
    EXPECT_EQ(QX_ERROR, fileZRTControl_readURDSLDecFile(&partial, nullptr, valid.wstring().c_str()));
}

TEST_F(ZrtFiles, DescriptionsNeedEveryFileWithItsRevision)
{
    const fs::path def = write("def.ctl", "REVISION = 2, 2024-05-01\n");
    const fs::path valid = write("valid.ctl", "no revision\n");
    hostTesting::defineCfgVar(L"ZRT_STREETLIGHTS_DEF_FILE", def.wstring().c_str(), CFGVAR_LEVEL_User);
    // Starts as null so that the check after the two failed calls can show that no partial list
    // was handed out.
    TChar* list = nullptr;
    EXPECT_EQ(QX_ERROR, fileZRTControl_getDecSLDescription(&list));
    hostTesting::defineCfgVar(L"ZRT_STREETLIGHTS_VALID_FILE", valid.wstring().c_str(), CFGVAR_LEVEL_User);
    // Both variables are now defined, but the second file has no revision line, and that alone
    // makes the whole description fail.
    EXPECT_EQ(QX_ERROR, fileZRTControl_getDecSLDescription(&list));
    EXPECT_EQ(nullptr, list);
    // Replaces the contents under the same path, so the variable can stay as it is and only the
    // revision changes between the failure and the success.
    write("valid.ctl", "REVISION = 5\t2025-01-01\n");
    EXPECT_EQ(QX_SUCCESS, fileZRTControl_getDecSLDescription(&list));
    ASSERT_NE(nullptr, list);
    // The list holds name, revision and date for each file, definitions first. The first letter of
    // a file name is written as a capital, so def.ctl appears as Def.ctl.
    EXPECT_EQ(zrtFile_toT(L"Def.ctl, 2, 2024-05-01, Valid.ctl, 5, 2025-01-01"), list);
    // The caller owns the list and has to release it with the matching string function.
    qxStringDynamic_free(&list);
}

// CU-ID file of the report tests: 100 reports 3 of 200 per element; 300 and 301 are cables
// measured by length, 300 in lengths of 50; 400 and 401 share their CU - ID text.
static const char* const kCuid =
    "REVISION = 9, 2025-02-02\n"
    "; CU,URCAB,KVA,BUSH,CUID,POLE,VOLTS,PHASE,COND,R1,R2,R3,13,LAMP,15,16,17,18,DIV,DESC\n"
    "100,UR1,25,2,B-LIGHT,P30,120,1,C1,200*3,,,0,1,0,0,0,0,0,LIGHT UNIT\n"
    "200,UR2,0,0,A-BULB,,0,0,,,,,0,0,0,0,0,0,0,BULB 100W\n"
    "300,,0,0,C-CABLE,,240,3,4/0,,,,0,0,0,0,0,0,50,CABLE\n"
    "301,,0,0,D-CABLE,,240,3,4/0,,,,0,0,0,0,0,0,0,POLE, STEEL\n"
    "400,,0,0,E-SAME,,0,0,,,,,0,0,0,0,0,0,0,FIRST\n"
    "401,,0,0,E-SAME,,0,0,,,,,0,0,0,0,0,0,0,SECOND\n"
    "0,,0,0,ZERO,,0,0,,,,,0,0,0,0,0,0,0,IGNORED\n";

TEST_F(ZrtFiles, CuidFileReadsEveryValidLine)
{
    ZRT_URD_CUID_File file{};
    ASSERT_EQ(QX_SUCCESS, fileZRTControl_readCUIDFile(write("cuid.txt", kCuid).wstring().c_str(), &file));
    // The text has seven rows of units, but the one with ID 0 is not taken.
    ASSERT_EQ(6, file.iNumUnits);
    EXPECT_STREQ(L"9", file.cRevisionW);
    EXPECT_STREQ(L"2025-02-02", file.cDateW);
    // The field "200*3" is split at the '*' into the related ID 200 and the multiplier 3.
    EXPECT_EQ(200, file.pUnits[0].iRelated[0]);
    EXPECT_EQ(3, file.pUnits[0].iRelatedMultiplier[0]);
    EXPECT_EQ(1, file.pUnits[0].iLamp);
    EXPECT_EQ(50, file.pUnits[2].iLengthDivisor);
    EXPECT_STREQ(L"POLE", file.pUnits[3].cDescriptionW);   // the comma splits the field
    fileZRTControl_freeCUIDFile(&file);
    // A file without a single usable unit is an error, just like a missing one: here one row has
    // ID 0 and the other is a comment.
    EXPECT_EQ(QX_ERROR, fileZRTControl_readCUIDFile(write("none.txt", "0,x\n; only\n").wstring().c_str(), &file));
    EXPECT_EQ(QX_ERROR, fileZRTControl_readCUIDFile((temp.path() / "missing.txt").wstring().c_str(), &file));
}

TEST_F(ZrtFiles, ReportBothFormsOverADrawing)
{
    const fs::path cuid = write("cuid.txt", kCuid);
    hostTesting::defineCfgVar(L"ZRT_CUID_FILE", cuid.wstring().c_str(), CFGVAR_LEVEL_User);
    // Two elements with ID 100 give 2 of B-LIGHT and, through the relation "200*3", 2 * 3 = 6 of
    // A-BULB, although no element carries ID 200 itself.
    addLine(1, {{100, 0}});
    addLine(1, {{100, 0}});
    // Unit 300 has the length divisor 50, so 123.4 / 50 = 2.468 is rounded up to 3 lengths. Unit
    // 301 has no divisor and the same length is reported as 123.
    addLine(123.4, {{300, 1}});
    addLine(123.4, {{301, 1}});
    addLine(1, {{401, 0}, {400, 0}});
    addLine(1, {{999, 0}});   // no unit record: not reported

    const fs::path csv = temp.path() / "report.csv";
    ASSERT_EQ(QX_SUCCESS, zrtDraft_exportASCIIFile(csv.wstring().c_str(), model, true));
    // The rows come in order of their CU - ID text. Units 400 and 401 share that text but keep a
    // row each and are not added together. An empty URCAB is written as "0", while the other empty
    // texts stay empty.
    EXPECT_EQ("\"URCAB\",\"KVA\",\"BUSH\",\"CU - ID\",\"POLE\",\"VOLTS\",\"PHASE\",\"COND\",\"LAMP\",\"QUANT\",\"DESCRIPTION\"\n"
              "\"UR2\",0,0,\"A-BULB\",\"\",0,0,\"\",0,6,BULB 100W\n"
              "\"UR1\",25,2,\"B-LIGHT\",\"P30\",120,1,\"C1\",1,2,LIGHT UNIT\n"
              "\"0\",0,0,\"C-CABLE\",\"\",240,3,\"4/0\",0,3,CABLE\n"
              "\"0\",0,0,\"D-CABLE\",\"\",240,3,\"4/0\",0,123,POLE\n"
              "\"0\",0,0,\"E-SAME\",\"\",0,0,\"\",0,1,SECOND\n"
              "\"0\",0,0,\"E-SAME\",\"\",0,0,\"\",0,1,FIRST\n",
              read(csv));

    const fs::path txt = temp.path() / "report.txt";
    ASSERT_EQ(QX_SUCCESS, zrtDraft_exportASCIIFile(txt.wstring().c_str(), model, false));
    const std::string padded = read(txt);
    // Position 0 shows that the file begins with this header. The production time after it changes
    // from run to run and is therefore not compared.
    EXPECT_EQ(0u, padded.find(";\n; This file was produced: "));
    EXPECT_NE(std::string::npos, padded.find("\n; Using Quillmarsh v8.0.1.69 for Brennoch\n"
                                             "; The following feature tables and Control files were active:\n"
                                             "; cuid.txt                 Version: 9            Date: 2025-02-02  \n"
                                             ";\n;\n"));
    // unit 100 is reported through 200, so it is left out
    EXPECT_EQ(std::string::npos, padded.find("B-LIGHT"));
    // The quantities match those of the CSV form, but the columns are padded with blanks to fixed
    // widths and the description follows a ';'.
    EXPECT_NE(std::string::npos, padded.find("\nUR2        0  0 A-BULB            0  0                         0        6    ;BULB 100W\n"));
    EXPECT_NE(std::string::npos, padded.find("\n0          0  0 C-CABLE         240  3 4/0                     0        3    ;CABLE\n"));
}

// Each text field of a CSV row keeps its row whole: the quoted ones double their quotes,
// the description is quoted when it must be.
TEST_F(ZrtFiles, CsvFieldsKeepTheirRowWhole)
{
    const fs::path cuid = write("cuid.txt", "500,,0,0,F,,0,0,,,,,0,0,0,0,0,0,0,Plain\n");
    ZRT_URD_CUID_File file{};
    ASSERT_EQ(QX_SUCCESS, fileZRTControl_readCUIDFile(cuid.wstring().c_str(), &file));
    struct Case
    {
        const wchar_t *urcab, *cuidText, *pole, *cond, *description;
        const char*    written;
    };
    // The first four texts are quoted even when empty. The description gets quotes only if it
    // holds a comma, a quote or a line break, so Plain stays bare and 12" ARM becomes "12"" ARM".
    const Case cases[] = {
        {L"", L"F", L"", L"", L"Plain", "\"0\",0,0,\"F\",\"\",0,0,\"\",0,1,Plain"},
        {L"", L"F", L"", L"", L"POLE, STEEL", "\"0\",0,0,\"F\",\"\",0,0,\"\",0,1,\"POLE, STEEL\""},
        {L"", L"F", L"", L"", L"12\" ARM", "\"0\",0,0,\"F\",\"\",0,0,\"\",0,1,\"12\"\" ARM\""},
        {L"", L"F", L"", L"", L"TWO\nLINES", "\"0\",0,0,\"F\",\"\",0,0,\"\",0,1,\"TWO\nLINES\""},
        {L"UR\"2", L"A\"B", L"30\" POLE", L"1/0 \"AL\"", L"Plain",
         "\"UR\"\"2\",0,0,\"A\"\"B\",\"30\"\" POLE\",0,0,\"1/0 \"\"AL\"\"\",0,1,Plain"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.written);
        // The texts are put straight into the loaded unit, because the file reader would split a
        // description at its comma and end it at a line break.
        ZRT_URD_CUID& unit = file.pUnits[0];
        std::wcscpy(unit.cURCABW, c.urcab);
        std::wcscpy(unit.cCUIDW, c.cuidText);
        std::wcscpy(unit.cPoleW, c.pole);
        std::wcscpy(unit.cCondW, c.cond);
        std::wcscpy(unit.cDescriptionW, c.description);
        ZRT_URD_CUID_Report      report{};
        ZTR_REPORT_CUID_AllPairs pairs{};
        // The same path as a real report without a drawing: an entry for unit 500 goes into the
        // report, the report is joined with the unit records into pairs, and the pairs are written
        // out.
        zrtDraft_addReportEntry(&report, 500, 0, 1);
        fileZRTControl_writeURDReport(&pairs, &report, &file);
        const fs::path out = temp.path() / "q.csv";
        FILE* stream = std::fopen(out.c_str(), "w");
        ASSERT_NE(nullptr, stream);
        fileZRTControl_exportReportPairs(stream, &pairs, true);
        // Closing flushes the buffered output; reading the file before that could find it empty or
        // cut short.
        std::fclose(stream);
        EXPECT_EQ(std::string(c.written) + "\n", read(out));
        // The pairs and the report are built anew for each case and freed here, while the unit
        // file is shared by all cases and freed after the loop.
        fileZRTControl_freeReportPairs(&pairs);
        fileZRTControl_freeReport(&report);
    }
    fileZRTControl_freeCUIDFile(&file);
}

/* The fields of CSV rows as a spreadsheet reads them (RFC 4180): a field in quotes runs to
   its closing quote, doubled quotes read as one and line breaks kept; any other field is
   the text up to the next comma or line end, blanks included. */
std::vector<std::vector<std::string>> csvRows(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    // The loop has no step of its own: each pass reads one field and then moves past the one
    // separator that ends it.
    for (size_t i = 0; i < text.size();)
    {
        if (text[i] == '"')
            for (++i; i < text.size(); ++i)
            {
                // Two quotes in a row stand for one in the text, so "12"" ARM" reads as 12" ARM.
                // This has to be tested before the closing quote, or the field would end at the
                // first of the pair.
                if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"')
                    field += text[++i];
                else if (text[i] == '"')
                {
                    // Moves past the closing quote, so that the checks below look at the character
                    // after it, which must be a comma, a line end or the end of the text.
                    ++i;
                    break;
                }
                else
                    field += text[i];
            }
        else
            while (i < text.size() && text[i] != ',' && text[i] != '\n')
                field += text[i++];
        row.push_back(field);
        field.clear();
        if (i < text.size() && text[i] == '\n')
        {
            rows.push_back(row);
            row.clear();
        }
        else if (i < text.size() && text[i] != ',')
            return ADD_FAILURE() << "text after a quoted field at " << i, rows;
        ++i;
    }
    // Keeps a last row that has no line end. After a final line end the row is already empty, so
    // no extra one is added.
    if (!row.empty())
        rows.push_back(row);
    return rows;
}

/* Property: the text fields of a CSV report row holding anything (commas, both quotes,
   outer blanks, line breaks, '#', ';', non-ASCII letters) come back as those texts. */
TEST_F(ZrtFiles, AnyCsvFieldsComeBack)
{
    const fs::path cuid = write("cuid.txt", "500,,0,0,F,,0,0,,,,,0,0,0,0,0,0,0,Plain\n");
    ZRT_URD_CUID_File file{};
    ASSERT_EQ(QX_SUCCESS, fileZRTControl_readCUIDFile(cuid.wstring().c_str(), &file));
    qmtest::HazardTexts texts(500);
    for (int round = 0; round < 60; ++round)
    {
        ZRT_URD_CUID& unit = file.pUnits[0];
        // This order is also the order of the wanted texts, and it has to agree with the columns
        // picked from the row at the end of the loop.
        WChar* fields[] = {unit.cURCABW, unit.cCUIDW, unit.cPoleW, unit.cCondW, unit.cDescriptionW};
        const size_t sizes[] = {std::size(unit.cURCABW), std::size(unit.cCUIDW), std::size(unit.cPoleW),
                                std::size(unit.cCondW), std::size(unit.cDescriptionW)};
        std::vector<std::string> want;
        for (size_t f = 0; f < std::size(fields); ++f)
        {
            // One less than the array size leaves room for the terminating null that wcscpy adds;
            // 14 keeps the texts short where an array is larger.
            const std::wstring text = texts.next(true, std::min<size_t>(sizes[f] - 1, 14));
            std::wcscpy(fields[f], text.c_str());
            std::string bytes;
            for (wchar_t c : text)
                bytes += char(c);   // the generator's letters are Windows-1252
            want.push_back(bytes);
        }
        ZRT_URD_CUID_Report      report{};
        ZTR_REPORT_CUID_AllPairs pairs{};
        zrtDraft_addReportEntry(&report, 500, 0, 1);
        fileZRTControl_writeURDReport(&pairs, &report, &file);
        const fs::path out = temp.path() / "any.csv";
        // Binary mode keeps line breaks inside the fields exactly as they were written.
        FILE* stream = std::fopen(out.c_str(), "wb");
        ASSERT_NE(nullptr, stream);
        fileZRTControl_exportReportPairs(stream, &pairs, true);
        std::fclose(stream);
        fileZRTControl_freeReportPairs(&pairs);
        fileZRTControl_freeReport(&report);
        const std::string written = read(out);
        const std::vector<std::vector<std::string>> rows = csvRows(written);
        // Exactly one row must come back even if a field contains line breaks, and exactly 11
        // fields even if it contains commas. Columns 0, 3, 4, 7 and 10 are the text ones: URCAB,
        // CU - ID, POLE, COND and DESCRIPTION.
        ASSERT_EQ(1u, rows.size()) << written;
        ASSERT_EQ(11u, rows[0].size()) << written;
        EXPECT_EQ(want, (std::vector<std::string>{rows[0][0], rows[0][3], rows[0][4], rows[0][7], rows[0][10]}))
            << written;
    }
    fileZRTControl_freeCUIDFile(&file);
}

TEST_F(ZrtFiles, ReportWidthsNeedExactlyTenIntegers)
{
    struct Case
    {
        const wchar_t* value;
        int            first, last;
    };
    // The null case has to come first, as it needs the variable undefined and the later cases
    // define it. Nine numbers, or a tenth that is not a number, give the default widths, 8 for the
    // first and 9 for the last; a list of ten is accepted even with quotes around it.
    const Case cases[] = {
        {nullptr, 8, 9},
        {L"1,2,3,4,5,6,7,8,9", 8, 9},
        {L"\"10,4,3,13,1,5,3,16,9,12\"", 10, 12},
        {L"10,4,3,13,1,5,3,16,9,x", 8, 9},
    };
    for (const Case& c : cases)
    {
        if (c.value)
            hostTesting::defineCfgVar(L"ZRT_REPORT_FIELD_WIDTHS", c.value, CFGVAR_LEVEL_User);
        int widths[10] = {};
        fileZRTControl_getReportWidths(widths);
        EXPECT_EQ(c.first, widths[0]);
        EXPECT_EQ(c.last, widths[9]);
    }
}

// The report in both forms swept over the stand-in's injected faults, over an earlier
// report: the file is the old one or the new one, nothing beside it, and a report that
// could not be written says so.
TEST_F(ZrtFiles, TheReportSurvivesAFailureAndAnInterruption)
{
    const fs::path cuid = write("cuid.txt", kCuid);
    hostTesting::defineCfgVar(L"ZRT_CUID_FILE", cuid.wstring().c_str(), CFGVAR_LEVEL_User);
    addLine(1, {{100, 0}});
    addLine(123.4, {{300, 1}});
    // The report gets a folder of its own, so the watched folder does not include the unit file or
    // the drawing and any extra file found there comes from the export.
    fs::create_directories(temp.path() / "out");
    const std::vector<fs::path> watched = {temp.path() / "out"};
    for (const bool csv : {true, false})
    {
        const fs::path report = temp.path() / "out" / (csv ? "report.csv" : "report.txt");
        write(csv ? "out/report.csv" : "out/report.txt", "an earlier report\n");
        // Taken after the earlier report is written, so that restoring it puts that report back
        // and removes what a run left behind.
        const qmtest::Snapshot found = qmtest::snapshot(watched, false);
        qmtest::SweepJob job{csv ? "CSV form" : "text form", watched, [&] { qmtest::restore(watched, found); },
                             [&] { return zrtDraft_exportASCIIFile(report.wstring().c_str(), model, csv) == QX_SUCCESS; }};
        // Limits the sweep to the file kind of fault.
        job.kinds = hostTesting::FaultFiles;
        qmtest::sweep(job);
    }
}

TEST_F(ZrtFiles, ExportRefusesAMissingDefinitionsFile)
{
    const fs::path out = temp.path() / "r.txt";
    EXPECT_EQ(QX_ERROR, zrtDraft_exportASCIIFile(out.wstring().c_str(), model, false));
    hostTesting::defineCfgVar(L"ZRT_CUID_FILE", (temp.path() / "gone.txt").wstring().c_str(), CFGVAR_LEVEL_User);
    EXPECT_EQ(QX_ERROR, zrtDraft_exportASCIIFile(out.wstring().c_str(), model, false));
    // SetUp cleared the list, so it holds one box for each of the two refused exports, in the
    // order of the calls.
    const auto& boxes = hostTesting::messageBoxes();
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ(L"ERROR: The URD CU-ID definitions configuration variable 'ZRT_CUID_FILE' has not been defined.\n\n"
              L"Please ensure you are in the correct workspace for Brennoch.",
              boxes[0].text);
    EXPECT_EQ(L"ERROR: The URD CU-ID definitions file cannot be found at: '" + (temp.path() / "gone.txt").wstring() +
                  L"'\n. Please ensure you are in the correct workspace for Brennoch.",
              boxes[1].text);
    // Neither refusal may leave an output file behind, not even an empty one.
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(ZrtFiles, TheExampleFilesReadWhole)
{
    // The example files are found from the test's source folder, two levels up. The counts and IDs
    // below describe their contents, so a change to an example may need a change here.
    const fs::path examples = fs::path(QM_TEST_SOURCE_DIR) / ".." / ".." / "examples" / "zrt";
    ZRT_URD_CUID_File cuid{};
    ASSERT_EQ(QX_SUCCESS, fileZRTControl_readCUIDFile((examples / "cuid.txt").wstring().c_str(), &cuid));
    EXPECT_EQ(7, cuid.iNumUnits);
    EXPECT_STREQ(L"4", cuid.cRevisionW);
    EXPECT_EQ(710, cuid.pUnits[3].iRelated[0]);
    EXPECT_EQ(2, cuid.pUnits[3].iRelatedMultiplier[0]);
    fileZRTControl_freeCUIDFile(&cuid);

    ZRT_DECSL_Defs defs{};
    ASSERT_EQ(QX_SUCCESS, fileZRTControl_readURDSLDecFile(&defs, (examples / "urd-sl-dec.ctl").wstring().c_str(),
                                                          (examples / "urd-sl-dec-valid.ctl").wstring().c_str()));
    EXPECT_EQ(2, defs.iNumColours);
    EXPECT_EQ(5, defs.iNumComponents);
    // An ASSERT, since the checks below index the second combination and must not run if there are
    // fewer.
    ASSERT_EQ(2, defs.iNumPBL);
    EXPECT_EQ(800, defs.pPBL[0].iAdditionalZrtId);
    EXPECT_EQ(3, defs.pPBL[1].iBracket);
    EXPECT_DOUBLE_EQ(2.5, defs.textStandard.dHeight);
    fileZRTControl_freeURDSLDec(&defs);
}

} // namespace zrtfilestest
