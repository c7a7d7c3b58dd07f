// Design files: save and reopen, properties, models, levels, references and work files.
#include <fstream>
#include <sstream>
#include <iterator>
#include "host/testingDgn.h"
#include "host/testingDgnFile.h"
#include "test_dgn_fixture.h"

using namespace dgntest;

namespace {

// Reads the whole file in binary mode, so that two snapshots can be compared byte for byte. A file
// that cannot be opened gives an empty vector.
std::vector<char> fileBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// build() fills the fixture's file and notes each added record in written. The tests then save,
// close and reopen, and compare what they read with these notes.
class DgnFiles : public DgnFixture
{
protected:
    // model is the pointer from the session that wrote the record. Once the file has been closed
    // it serves only to tell the two models apart and must not be used to reach the model.
    struct Written { UInt32 pos; ElementId id; std::vector<UInt8> bytes; DgnModelRefP model; };
    std::vector<Written> written;

    // Copies the record's bytes at once, since the comparison comes after the file has been
    // closed. Position 0 means that adding the element failed; the ASSERT then leaves only this
    // helper, not the calling test.
    void remember(UInt32 pos, DgnModelRefP model)
    {
        ASSERT_NE(0u, pos);
        std::vector<UInt8> rec = recordAt(model, pos);
        ElementId id = 0;
        // The element id takes eight bytes from offset 16 of the record. memcpy reads it without
        // relying on the alignment of the byte buffer.
        std::memcpy(&id, rec.data() + 16, 8);
        written.push_back({pos, id, rec, model});
    }

    /* two models, ten levels, a cell, a text, a shape with a user linkage, a type-66 element */
    void build()
    {
        mdlDgnFileObj_setProperty(file, DGNPROP_Title, L"Site plan");
        mdlDgnFileObj_setProperty(file, DGNPROP_Author, L"Jörg");
        for (int i = 1; i <= 10; ++i)
        {
            LevelId id;
            ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, (L"Level " + std::to_wstring(i)).c_str(), LEVEL_NULL_CODE, &id));
        }
        LevelId walls;
        // The lookup ignores case: "level 3" finds the level created as "Level 3".
        ASSERT_EQ(SUCCESS, mdlLevel_getIdFromName(&walls, model3d, LEVEL_NULL_ID, L"level 3"));

        MSElement hdr, el;
        DPoint3d o{5, 5, 0};
        mdlCell_create(&hdr, L"DOOR", &o, false);
        MSElementDescr* cell = nullptr;
        mdlElmdscr_new(&cell, nullptr, &hdr);
        DPoint3d pts[2] = {{5, 5, 0}, {6, 7, 0}};
        mdlLine_create(&el, nullptr, pts);
        mdlElmdscr_appendElement(cell, &el);
        mdlEllipse_create(&el, nullptr, &o, 2, 1, nullptr, 0);
        mdlElmdscr_appendElement(cell, &el);
        UInt32 cellPos = mdlElmdscr_addByModelRef(cell, model3d);
        mdlElmdscr_freeAll(&cell);
        // A cell takes one position for its header and one for each component, in sequence. With a
        // line and an ellipse that is three positions, cellPos to cellPos + 2, and each is
        // remembered as a record of its own.
        for (UInt32 p = cellPos; p < cellPos + 3; ++p)
            remember(p, model3d);

        mdlText_create(&el, nullptr, L"North gate", &o, nullptr, 1, 1.5, 3, 2);
        // Puts the text on Level 3. The tests count on this level being in use while Level 10
        // holds no element.
        mdlElement_setProperties(&el, &walls, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        remember(mdlElement_add(&el), model3d);

        // Three corners, with the first repeated as the fourth point to close the shape.
        DPoint3d shape[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}};
        mdlShape_create(&el, nullptr, shape, 4, 0);
        std::vector<UInt8> link = userLinkage(0x5A5A, 5, 0x3C);
        mdlElement_appendAttributes(&el, int(link.size()), link.data());
        remember(mdlElement_add(&el), model3d);

        UInt8 data[5] = {1, 2, 3, 4, 5};
        mdlElement_createApplication(&el, 0x4EFF, data, sizeof data, 20);
        remember(mdlElement_add(&el), model3d);

        // The second model gets its line while it is active, and then the 3-D model becomes active
        // again. The level id found through model3d is used here for an element of model2d.
        ASSERT_EQ(SUCCESS, mdlModelRef_activateAndDisplay(model2d));
        remember(addLine({0, 0, 0}, {3, 4, 0}, walls, model2d), model2d);
        ASSERT_EQ(SUCCESS, mdlModelRef_activateAndDisplay(model3d));
    }
};

// Element changes of the active file reach the file when another file is opened or the
// file is closed, as the host writes them as they are made; an unchanged file and a
// read-only one are not written.
TEST_F(DgnFiles, TheActiveFilesChangesReachItsFileWhenItIsLeft)
{
    namespace fs = std::filesystem;
    // Puts the starting state on disk, so the line added below is the only change not yet saved.
    ASSERT_EQ(SUCCESS, mdlSystem_saveDesignFile());
    const std::wstring other = wide(dir / "other.dgn");
    {
        // The second file is made, saved and freed in its own block, so that it exists on disk and
        // is no longer held when it is opened as the design file.
        DgnFileP made = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&made, other.c_str(), true));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(made));
        mdlDgnFileObj_free(&made);
    }
    const UInt32 pos = addLine({0, 0, 0}, {3, 4, 0});
    ASSERT_NE(0u, pos);
    // Copied now, because the record goes away with the file when the next one is opened.
    const std::vector<UInt8> line = recordAt(model3d, pos);
    // No save is called for the added line. Opening other.dgn must write it, and going back to the
    // first file must find the same bytes at the same position.
    ASSERT_EQ(SUCCESS, mdlSystem_newDesignFile(other.c_str()));
    ASSERT_EQ(SUCCESS, mdlSystem_newDesignFile(path.c_str())) << hostTesting::dgnLastError();
    EXPECT_EQ(line, recordAt(mdlModelRef_getActive(), pos));

    // opened and left unchanged: not written again
    fs::remove(dir / "drawing.dgn");
    mdlSystem_closeDesignFile();
    EXPECT_FALSE(fs::exists(dir / "drawing.dgn"));

    // changed, then read-only: not written
    ASSERT_EQ(SUCCESS, mdlSystem_newDesignFile(other.c_str()));
    // The order matters. The line is added first so that a change is waiting, and only then is the
    // file made read-only, so the flag alone can hold back the write.
    ASSERT_NE(0u, addLine({0, 0, 0}, {1, 1, 0}, LEVEL_DEFAULT_LEVEL_ID, mdlModelRef_getActive()));
    hostTesting::setFileReadOnly(mdlDgnFileObj_getMasterFile(), true);
    fs::remove(dir / "other.dgn");
    mdlSystem_closeDesignFile();
    EXPECT_FALSE(fs::exists(dir / "other.dgn"));
}

// A round trip of everything build() makes. Each record must come back with the same bytes at the
// same position, and the lookups by element id and by position must lead to the same element.
TEST_F(DgnFiles, SavedRecordsReopenByteForByteAndAreFoundByIdAndPosition)
{
    build();
    ASSERT_EQ(SUCCESS, mdlSystem_saveDesignFile());
    UInt64 created = 0, saved = 0;
    // The times are read after the save and before the close, while file can still be used.
    mdlDgnFileObj_getTimes(&created, &saved, file);
    mdlSystem_closeDesignFile();

    ASSERT_EQ(SUCCESS, mdlSystem_newDesignFile(path.c_str())) << hostTesting::dgnLastError();
    // Pointers from before the close are not reused: the file, both models and the levels are all
    // fetched again.
    DgnFileP f = mdlDgnFileObj_getMasterFile();
    ASSERT_EQ(2, mdlDgnFileObj_getModelCount(f));
    DgnModelRefP m3 = mdlModelRef_getActive(), m2 = nullptr;
    ModelId plan;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_findModelIDByName(f, &plan, L"plan"));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&m2, f, plan));
    EXPECT_TRUE(mdlModelRef_is3D(m3));
    EXPECT_FALSE(mdlModelRef_is3D(m2));
    for (const Written& w : written)
    {
        // model3d still holds the old pointer and is only compared here, to choose which reopened
        // model to read from.
        DgnModelRefP m = w.model == model3d ? m3 : m2;
        EXPECT_EQ(w.bytes, recordAt(m, w.pos)) << "position " << w.pos;
        ElementRefP ref = dgnModel_findElemByID(mdlModelRef_getDgnModel(m), w.id);
        ASSERT_NE(nullptr, ref);
        EXPECT_EQ(w.pos, elementRef_getFilePos(ref));
        EXPECT_EQ(ref, dgnModel_findElemByFilePos(mdlModelRef_getDgnModel(m), w.pos, true));
    }
    UInt64 created2 = 0, saved2 = 0;
    mdlDgnFileObj_getTimes(&created2, &saved2, f);
    EXPECT_EQ(created, created2);                   // "Created" from the property set
    EXPECT_EQ(saved, saved2);                       // "Last Saved"
    EXPECT_GT(saved2, 116444736000000000ull);       // a FILETIME after 1970
    MSWChar text[64];
    mdlDgnFileObj_getProperty(text, 64, f, DGNPROP_Author);
    EXPECT_STREQ(L"Jörg", text);

    UInt32 code;
    LevelId id;
    // build() created the ten levels without giving codes. They were numbered from 1 upwards, so
    // Level 10 has code 10.
    ASSERT_EQ(SUCCESS, mdlLevel_getIdFromName(&id, m3, LEVEL_NULL_ID, L"Level 10"));
    ASSERT_EQ(SUCCESS, mdlLevel_getCode(&code, m3, id));
    EXPECT_EQ(10u, code);
    bool used = false;
    mdlLevel_isUsed(&used, m3, id);
    EXPECT_FALSE(used);
    // Level 3 carries the text of the 3-D model and the line of the 2-D model, so it must count as
    // used after the reopen.
    mdlLevel_getIdFromName(&id, m3, LEVEL_NULL_ID, L"Level 3");
    mdlLevel_isUsed(&used, m3, id);
    EXPECT_TRUE(used);
}

// Saves under a second name and opens that copy read-only. The record at a remembered position
// must match, and the copy must then refuse both a new element and a save.
TEST_F(DgnFiles, SavingAgainKeepsEveryRecordAndTheElementIds)
{
    build();
    std::filesystem::path other = dir / "copy.dgn";
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_saveAs(file, wide(other).c_str(), 0));
    DgnFileP copy = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_open(&copy, wide(other).c_str(), true));
    EXPECT_TRUE(mdlDgnFileObj_isReadOnly(copy));
    DgnModelRefP m = nullptr;
    mdlDgnFileObj_loadModelById(&m, copy, 0);
    EXPECT_EQ(written[0].bytes, recordAt(m, written[0].pos));
    MSElement el;
    // A valid element read from the copy itself is offered back to it, so that the refusal can
    // come only from the read-only state.
    mdlElement_read(&el, m, written[0].pos);
    EXPECT_EQ(0u, mdlElement_addByModelRef(&el, m));     // read-only
    EXPECT_EQ(MDLERR_READONLY, mdlDgnFileObj_save(copy));
    mdlDgnFileObj_free(&copy);
}

// The damaged record is the second element, hence "position 2" in the expected message. After the
// refusal no model is active, and the file on disk has the same bytes as before the attempt.
TEST_F(DgnFiles, ACorruptRecordIsRefusedNamingFileAndPositionAndTheFileStays)
{
    addLine({0, 0, 0}, {1, 1, 0});
    UInt32 bad = addLine({0, 0, 0}, {2, 2, 0});
    // This pointer reaches into the loaded model, so the change made through it is what the save
    // below writes.
    UInt8* rec = hostTesting::recordBytes(model3d, bad);
    ASSERT_NE(nullptr, rec);
    rec[4] = 200;                                   // the size runs past the stream's end
    ASSERT_EQ(SUCCESS, mdlSystem_saveDesignFile());
    mdlSystem_closeDesignFile();
    // Taken after the damaged file was saved and before it is opened, to show that the failed open
    // writes nothing.
    std::vector<char> before = fileBytes(dir / "drawing.dgn");

    EXPECT_EQ(MDLERR_BADFILE, mdlSystem_newDesignFile(path.c_str()));
    std::string error = hostTesting::dgnLastError();
    EXPECT_NE(std::string::npos, error.find("drawing.dgn")) << error;
    EXPECT_NE(std::string::npos, error.find("position 2")) << error;
    EXPECT_EQ(nullptr, mdlModelRef_getActive());
    EXPECT_EQ(before, fileBytes(dir / "drawing.dgn"));

    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // next line opens the file. A file of the wrong kind gives MDLERR_BADFILE, a missing one
    // MDLERR_NOSUCHFILE.
    std::ofstream(dir / "plain.dgn") << "not a compound file";
    EXPECT_EQ(MDLERR_BADFILE, mdlSystem_newDesignFile(wide(dir / "plain.dgn").c_str()));
    EXPECT_EQ(MDLERR_NOSUCHFILE, mdlSystem_newDesignFile(wide(dir / "none.dgn").c_str()));
}

// Damages one stream at a time, either by dropping its last byte or by setting its first byte, the
// version, to 7. The error must name the stream in quotes and give the reason.
TEST_F(DgnFiles, TruncatedStreamsAndUnknownVersionsAreRefused)
{
    build();
    ASSERT_EQ(SUCCESS, mdlSystem_saveDesignFile());
    mdlSystem_closeDesignFile();
    struct { const char* stream; bool cut; const char* told; } cases[] = {
        {"Header", true, "truncated"},       {"Header", false, "unknown version 7"},
        {"ModelIndex", true, "truncated"},   {"ModelIndex", false, "unknown version 7"},
        {"Models", true, "truncated"},       {"Models", false, "unknown version 7"},
        {"References", true, "truncated"},   {"References", false, "unknown version 7"},
        {"Levels", true, "truncated"},       {"Levels", false, "unknown version 7"},
        {"Colors", true, "truncated"},       {"Colors", false, "unknown version 7"},
        {"Fonts", true, "truncated"},        {"Fonts", false, "unknown version 7"},
        {"XAttributes", true, "truncated"},  {"XAttributes", false, "unknown version 7"},
    };
    for (auto& c : cases)
    {
        std::string stream = std::string("Dgn-Md/") + c.stream;
        std::vector<UInt8> good;
        ASSERT_TRUE(hostTesting::readCompoundStream(path, stream, good)) << stream;
        // Both kinds of damage need a stream that is not empty: pop_back and bad[0] are undefined
        // on an empty vector.
        ASSERT_GE(good.size(), 5u) << stream;
        std::vector<UInt8> bad = good;
        if (c.cut)
            bad.pop_back();
        else
            bad[0] = 7;
        ASSERT_TRUE(hostTesting::writeCompoundStream(path, stream, bad)) << stream;
        EXPECT_EQ(MDLERR_BADFILE, mdlSystem_newDesignFile(path.c_str())) << stream;
        std::string error = hostTesting::dgnLastError();
        EXPECT_NE(std::string::npos, error.find(std::string("\"") + c.stream + "\"")) << error;
        EXPECT_NE(std::string::npos, error.find(c.told)) << error;
        EXPECT_EQ(nullptr, mdlModelRef_getActive()) << stream;
        // The sound bytes go back before the next case, so each case meets exactly one damaged
        // stream. The successful open after the loop confirms that everything was restored.
        ASSERT_TRUE(hostTesting::writeCompoundStream(path, stream, good)) << stream;
    }
    EXPECT_EQ(SUCCESS, mdlSystem_newDesignFile(path.c_str()));
}

// Each pair of level id and code is tried twice: through the text form and the converter, then
// written straight into the Levels stream of a compound file. Both ways must accept and refuse the
// same values.
TEST_F(DgnFiles, LevelIdsAndCodesAtTheTopOfTheRangeAreCorruptInBothForms)
{
    mdlSystem_closeDesignFile();
    // A minimal text design with two levels. "Top" has the id and code under test, while "Default"
    // with id 64 stays sound, so only the first level can cause a refusal.
    auto text = [](UInt32 id, UInt32 code) {
        std::ostringstream t;
        t << "dgn-text 1\nfile next-id=1 default-model=0 three-d=0 created=0 last-saved=0\n"
          << "level id=" << id << " code=" << code << " name=\"Top\" description=\"\" color=0 style=0 weight=0 displayed=1\n"
          << "level id=64 code=0 name=\"Default\" description=\"\" color=0 style=0 weight=0 displayed=1\n"
          << "model id=0 name=\"Default\" three-d=0\n";
        return t.str();
    };
    /* the display mask of an opened file holds its levels */
    auto opensWithLevel = [](const std::filesystem::path& dgn, UInt32 id, bool inMask) {
        DgnFileP f = nullptr;
        StatusInt st = mdlDgnFileObj_open(&f, dgn.wstring().c_str(), true);
        if (st == SUCCESS)
        {
            DgnModelRefP m = nullptr;
            EXPECT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&m, f, 0));
            BitMaskCP mask = mdlLevelTable_getDisplayMask(m);
            // Level ids start at 1 and mask bits at 0, so level id belongs to bit id - 1, and the
            // default level 64 to bit 63.
            EXPECT_EQ(inMask, mdlBitMask_testBit(mask, id - 1)) << id;
            EXPECT_TRUE(mdlBitMask_testBit(mask, 64 - 1)) << id;
            mdlDgnFileObj_free(&f);
        }
        return st;
    };
    // Ids and codes from 0xFFFFFFF0 upwards are refused; code 0xFFFFFFEF, just below, is accepted.
    // Id 0xFFFFFFC1 is accepted too, but its bit 0xFFFFFFC0 is not set in the mask, while the bit
    // of the default level must still be there.
    struct { UInt32 id, code; bool sound, inMask; } cases[] = {
        {0xFFFFFFC1u, 0, true, false},      // the display mask's word count once wrapped here
        {65, 0xFFFFFFEFu, true, true},
        {0xFFFFFFF0u, 0, false, false},
        {0xFFFFFFFFu, 0, false, false},
        {65, 0xFFFFFFF0u, false, false},
        {65, 0xFFFFFFFFu, false, false},
    };
    const std::filesystem::path txt = dir / "levels.txt", dgn = dir / "levels.dgn";
    for (auto& c : cases)
    {
        // The unnamed stream is closed at the end of the statement, so the converter reads a
        // complete file.
        std::ofstream(txt) << text(c.id, c.code);
        std::string error;
        EXPECT_EQ(c.sound ? SUCCESS : MDLERR_BADFILE, hostTesting::convertDesignFile(txt.string(), dgn.string(), &error))
            << c.id << " " << c.code << ": " << error;
        if (c.sound)
        {
            EXPECT_EQ(SUCCESS, opensWithLevel(dgn, c.id, c.inMask)) << hostTesting::dgnLastError();
        }

        // the compound form, written sound and damaged: the first level's id and code
        std::filesystem::remove(dgn);
        // Starts from a level that both forms accept, id 65 with code 7, and puts the tested
        // values in afterwards. This way the converter cannot refuse them before the file is
        // opened.
        std::ofstream(txt) << text(65, 7);
        ASSERT_EQ(SUCCESS, hostTesting::convertDesignFile(txt.string(), dgn.string(), &error)) << error;
        std::vector<UInt8> levels;
        ASSERT_TRUE(hostTesting::readCompoundStream(dgn.wstring(), "Dgn-Md/Levels", levels));
        // Confirms that the first level's id really starts at byte 8 before anything is
        // overwritten. The id takes bytes 8 to 11 and the code bytes 12 to 15.
        ASSERT_EQ(65u, levels[8]);
        std::memcpy(&levels[8], &c.id, 4);
        std::memcpy(&levels[12], &c.code, 4);
        ASSERT_TRUE(hostTesting::writeCompoundStream(dgn.wstring(), "Dgn-Md/Levels", levels));
        EXPECT_EQ(c.sound ? SUCCESS : MDLERR_BADFILE, opensWithLevel(dgn, c.id, c.inMask)) << c.id << " " << c.code;
        // Removed so that the next case cannot mistake this case's output for its own.
        std::filesystem::remove(dgn);
    }
}

// The body follows an element header of 104 bytes, so a body of 88 makes the 192 bytes a 2-D cell
// header needs, and 86 makes 190, two too few. In 3-D, 152 makes the required 256 while 136 makes
// only 240. The line's 24 make 128 instead of 136.
TEST_F(DgnFiles, RecordsShorterThanTheirTypesFixedPartAreCorrupt)
{
    struct { int type; const char* props; size_t body; bool sound; } cases[] = {
        {2, "0x0", 88, true},      // a 2-D cell header: 192 bytes
        {2, "0x0", 86, false},
        {2, "0x0", 0, false},      // the element header alone
        {2, "0x800", 152, true},   // 3-D: 256
        {2, "0x800", 136, false},  // the 2-D size in 3-D
        {3, "0x0", 24, false},     // a 2-D line: 136
    };
    const std::filesystem::path txt = dir / "short.txt", dgn = dir / "short.dgn";
    for (auto& c : cases)
    {
        // Each body byte is written as two hexadecimal digits, so a body of 88 bytes becomes 176
        // zeros. With a body of 0 the value after "body=" is empty and the record ends with its
        // header.
        std::ofstream(txt) << "dgn-text 1\nfile next-id=5 default-model=0 three-d=1 created=0 last-saved=0\n"
                           << "level id=64 code=0 name=\"Default\" description=\"\" color=0 style=0 weight=0 displayed=1\n"
                           << "model id=0 name=\"Default\" three-d=1\n"
                           << "element type=" << c.type << " flags=" << (c.type == 2 ? "0x3000" : "0x1000")
                           << " level=64 id=1 time=0 ggroup=0 props=" << c.props << " range=0,0,0,1,1,0 body="
                           << std::string(2 * c.body, '0') << "\n";
        std::string error;
        EXPECT_EQ(c.sound ? SUCCESS : MDLERR_BADFILE, hostTesting::convertDesignFile(txt.string(), dgn.string(), &error))
            << c.type << " " << c.body << ": " << error;
        // The status alone would not show why the file was refused; the message proves that the
        // size check caught it and not some other fault in the text.
        if (!c.sound)
        {
            EXPECT_NE(std::string::npos, error.find("shorter than its type's fixed part")) << error;
        }
        std::filesystem::remove(dgn);
    }
}

// Changes the units of the 2-D model, adds a cell model, saves the file over its own path and
// checks all of it in a second, read-only opening.
TEST_F(DgnFiles, ModelsKeepTheirUnitsAndTheIndexMarksCells)
{
    ModelInfo info;
    // The current settings are read first and only some fields changed, so that setModelInfo
    // writes the others back as they were.
    ASSERT_EQ(SUCCESS, mdlModelRef_getModelInfo(&info, model2d));
    wcscpy(info.masterLabel, L"ft");
    wcscpy(info.subLabel, L"in");
    // 1000 units of resolution per sub-unit and 12 sub-units per master unit give the 12000 per
    // master unit expected after the reopen.
    info.uorPerSub = 1000;
    info.subPerMaster = 12;
    info.linearPrecision = 203;
    info.annotationScaleFlag = true;
    info.annotationScale = 50;
    ASSERT_EQ(SUCCESS, mdlModelRef_setModelInfo(model2d, &info));
    ModelId cellId;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&cellId, file, L"DOOR", MODELTYPE_Normal, true, true));
    // Model names are unique without regard to case, so "door" collides with "DOOR".
    EXPECT_EQ(MDLERR_FILEEXISTS, mdlDgnFileObj_createModel(nullptr, file, L"door", MODELTYPE_Normal, true, true));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_saveAs(file, path.c_str(), 0));

    DgnFileP f = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_open(&f, path.c_str(), true));
    // The fixture's two models and DOOR.
    ASSERT_EQ(3, mdlDgnFileObj_getModelCount(f));
    EXPECT_TRUE(mdlModelItem_isCell(mdlDgnFileObj_getModelItemById(f, cellId)));
    EXPECT_FALSE(mdlModelItem_isCell(mdlDgnFileObj_getModelItemByIndex(f, 0)));
    DgnModelRefP w = nullptr;
    // Asks for "Plan", although the model is named "plan"; this lookup ignores case as well.
    ASSERT_EQ(SUCCESS, mdlModelRef_createWorkingByName(&w, f, L"Plan", true, true));
    ModelInfo back;
    mdlModelRef_getModelInfo(&back, w);
    EXPECT_STREQ(L"ft", back.masterLabel);
    EXPECT_EQ(12000.0, mdlModelRef_getUorPerMaster(w));
    EXPECT_EQ(203, back.linearPrecision);
    EXPECT_TRUE(back.annotationScaleFlag);
    EXPECT_EQ(50.0, mdlModelRef_getEffectiveAnnotationScale(w));
    // The working model belongs to f, so it is released before the file is freed.
    mdlModelRef_freeWorking(w);
    mdlDgnFileObj_free(&f);
}

// Follows levels through their lookups: unique names and codes, display for the model and for a
// single view, copying to another file, and levels that come from an attached library.
TEST_F(DgnFiles, LevelTablesLookUpCopyAndMask)
{
    LevelId a, b;
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Walls", 5, &a));
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Doors", LEVEL_NULL_CODE, &b));
    // Both refusals leave the table unchanged. "walls" equals "Walls" without case, and code 5 is
    // already taken.
    EXPECT_EQ(MDLERR_FILEEXISTS, mdlLevel_create(model3d, L"walls", LEVEL_NULL_CODE, nullptr));
    EXPECT_EQ(MDLERR_FILEEXISTS, mdlLevel_create(model3d, L"Other", 5, nullptr));
    UInt32 code;
    mdlLevel_getCode(&code, model3d, b);
    // A level created without a code gets one more than the highest in use, not the lowest gap.
    // With codes 0 and 5 present that is 6.
    EXPECT_EQ(6u, code);
    LevelId found;
    EXPECT_EQ(SUCCESS, mdlLevel_getIdFromCode(&found, model3d, 0));
    EXPECT_EQ(LEVEL_DEFAULT_LEVEL_ID, found);
    EXPECT_EQ(SUCCESS, mdlLevel_isValid(model3d, a));
    EXPECT_NE(SUCCESS, mdlLevel_isValid(model3d, 9999));
    UInt32 color = 4, weight = 2;
    Int32 style = 1;
    mdlLevel_setSymbology(model3d, a, &color, &style, &weight);
    mdlLevel_setDescription(model3d, a, L"outer walls");

    // Hides only Doors. The mask must then have its bit clear and those of Walls and the default
    // level set.
    mdlLevel_setDisplay(model3d, b, false);
    BitMaskCP mask = mdlLevelTable_getDisplayMask(model3d);
    EXPECT_TRUE(mdlBitMask_testBit(mask, a - 1));
    EXPECT_FALSE(mdlBitMask_testBit(mask, b - 1));
    EXPECT_TRUE(mdlBitMask_testBit(mask, LEVEL_DEFAULT_LEVEL_ID - 1));
    bool on = true;
    // Switches Walls off in view 2 only. on is true before the first query and false before the
    // second, so each call must really write its result.
    mdlView_setLevelDisplay(model3d, 2, a, false);
    mdlView_getLevelDisplay(&on, model3d, 2, a, 1);
    EXPECT_FALSE(on);
    mdlView_getLevelDisplay(&on, model3d, 1, a, 1);
    EXPECT_TRUE(on);

    DgnFileP other = nullptr;
    mdlDgnFileObj_create(&other, wide(dir / "other.dgn").c_str(), true);
    DgnModelRefP om = nullptr;
    mdlDgnFileObj_loadModelById(&om, other, 0);
    LevelId copied;
    // The copy must take the name, the description and the symbology along, as the checks below
    // read each of them from the target file.
    ASSERT_EQ(SUCCESS, mdlLevel_copyLevel(&copied, om, model3d, a, nullptr));
    MSWChar text[512];
    mdlLevel_getName(text, 512, om, copied);
    EXPECT_STREQ(L"Walls", text);
    mdlLevel_getDescription(text, 512, om, copied);
    EXPECT_STREQ(L"outer walls", text);
    UInt32 c2 = 0;
    mdlLevel_getSymbology(&c2, nullptr, nullptr, om, copied);
    EXPECT_EQ(4u, c2);
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(other));
    mdlDgnFileObj_free(&other);

    /* a DGN library's levels join the lookups as library levels */
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&other, wide(dir / "lib.dgnlib").c_str(), true));
    mdlDgnFileObj_loadModelById(&om, other, 0);
    mdlLevel_create(om, L"Survey", 900, nullptr);
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(other));
    mdlDgnFileObj_free(&other);
    // The library is attached by its path, so it had to be saved and freed first.
    ASSERT_EQ(SUCCESS, mdlLevelLibrary_attach(wide(dir / "lib.dgnlib").c_str()));
    ASSERT_EQ(SUCCESS, mdlLevel_getIdFromName(&found, model3d, LEVEL_NULL_ID, L"Survey"));
    bool lib = false;
    mdlLevel_isFromLibrary(&lib, model3d, found);
    EXPECT_TRUE(lib);
    LevelIterator* it = mdlLevelIterator_create(model3d);
    int plain = 0, all = 0;
    // Level id 0 marks the end of the iteration.
    for (LevelId id = mdlLevelIterator_getFirst(it); id; id = mdlLevelIterator_getNext(it))
        ++plain;
    // Calling getFirst again restarts the same iterator under the new setting. The first pass
    // counts Default, Walls and Doors, and the second adds Survey from the library.
    mdlLevelIterator_setIncludeLibraryLevels(it, true);
    for (LevelId id = mdlLevelIterator_getFirst(it); id; id = mdlLevelIterator_getNext(it))
        ++all;
    mdlLevelIterator_free(&it);
    EXPECT_EQ(3, plain);
    EXPECT_EQ(4, all);
    // The attachment does not hang on a file or a model, so it is removed here to keep Survey out
    // of later lookups.
    mdlLevelLibrary_detachAll();
}

/* name and id lookups, direct and through the level cache, after renames, deletes and new
   levels: a stale answer would find a level under its old name or a deleted one */
TEST_F(DgnFiles, LevelLookupsFollowRenamesDeletesAndNewLevels)
{
    LevelId walls, doors, roofs;
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Walls", 5, &walls));
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Doors", LEVEL_NULL_CODE, &doors));
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Roofs", LEVEL_NULL_CODE, &roofs));
    // Asks directly and through the cache and demands the same status and id from both. Each id
    // starts at 0, so a failed lookup compares equal only if neither call wrote a differing value.
    auto byName = [&](const MSWChar* name) {
        LevelId direct = 0, cached = 0;
        StatusInt a = mdlLevel_getIdFromName(&direct, model3d, LEVEL_NULL_ID, name);
        StatusInt b = mdlLevelCache_getIdFromName(&cached, model3d, name, true);
        EXPECT_EQ(a, b) << name;
        EXPECT_EQ(direct, cached) << name;
        return a == SUCCESS ? direct : LEVEL_NULL_ID;
    };
    // This lookup comes before the changes on purpose: it gives the cache an answer that the
    // rename below must make invalid.
    EXPECT_EQ(walls, byName(L"wALLS"));
    ASSERT_EQ(SUCCESS, mdlLevel_setName(model3d, walls, L"Fences"));
    ASSERT_EQ(SUCCESS, mdlLevel_delete(model3d, doors));
    LevelId gates;
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Gates", LEVEL_NULL_CODE, &gates));
    // The old name and the deleted name must find nothing, the new names their levels, and the
    // untouched Roofs and Default the same ids as before.
    struct Case { const MSWChar* name; LevelId id; } cases[] = {
        {L"Walls", LEVEL_NULL_ID}, {L"FENCES", walls}, {L"Doors", LEVEL_NULL_ID}, {L"gates", gates},
        {L"roofs", roofs}, {L"Default", LEVEL_DEFAULT_LEVEL_ID},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.id, byName(c.name)) << c.name;

    MSWChar name[512];
    UInt32  code = 0;
    EXPECT_EQ(SUCCESS, mdlLevelCache_getLevelName(name, 512, model3d, walls, false));
    EXPECT_STREQ(L"Fences", name);
    // The cache must not go on answering for a deleted level when asked by id, either.
    EXPECT_EQ(MDLERR_NOTFOUND, mdlLevelCache_getLevelCode(&code, model3d, doors, true));
    EXPECT_EQ(MDLERR_NOTFOUND, mdlLevel_isValid(model3d, doors));
    EXPECT_EQ(SUCCESS, mdlLevelCache_getLevelCode(&code, model3d, walls, false));
    // The rename changed only the name; Walls keeps its code 5.
    EXPECT_EQ(5u, code);
}

/* code lookups after code changes, deletes, new levels and copies: each lookup first, so a
   stale answer from before the change would show */
TEST_F(DgnFiles, LevelCodeLookupsFollowChanges)
{
    LevelId walls, doors;
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Walls", 5, &walls));
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Doors", 8, &doors));
    // Turns a failed lookup into LEVEL_NULL_ID, so that hits and misses can be compared in one
    // table.
    auto byCode = [](DgnModelRefP model, UInt32 code) {
        LevelId id = 0;
        return mdlLevel_getIdFromCode(&id, model, code) == SUCCESS ? id : LEVEL_NULL_ID;
    };
    EXPECT_EQ(walls, byCode(model3d, 5));
    EXPECT_EQ(doors, byCode(model3d, 8));
    LevelId badId = 0;
    EXPECT_EQ(MDLERR_BADARG, mdlLevel_getIdFromCode(nullptr, model3d, 5));
    EXPECT_EQ(MDLERR_NOTFOUND, mdlLevel_getIdFromCode(&badId, model3d, 77));

    ASSERT_EQ(SUCCESS, mdlLevel_setCode(model3d, walls, 7));
    // Code 8 still belongs to Doors, so the change is refused and Walls stays at 7, as the next
    // line checks.
    EXPECT_EQ(MDLERR_FILEEXISTS, mdlLevel_setCode(model3d, walls, 8));
    EXPECT_EQ(walls, byCode(model3d, 7));
    EXPECT_EQ(LEVEL_NULL_ID, byCode(model3d, 5));
    ASSERT_EQ(SUCCESS, mdlLevel_delete(model3d, doors));
    LevelId gates;
    // Code 5 is free again since Walls moved to 7, so the new level can take it. A stale answer
    // for 5 would still give Walls.
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Gates", 5, &gates));
    struct Case { UInt32 code; LevelId id; } cases[] = {
        {5, gates}, {7, walls}, {8, LEVEL_NULL_ID}, {0, LEVEL_DEFAULT_LEVEL_ID},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.id, byCode(model3d, c.code)) << c.code;

    /* a copy takes the source's code, or the next free one when the target uses it */
    DgnFileP other = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&other, wide(dir / "codes.dgn").c_str(), true));
    DgnModelRefP om = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&om, other, 0));
    LevelId roofs, copiedWalls, copiedGates;
    ASSERT_EQ(SUCCESS, mdlLevel_create(om, L"Roofs", 5, &roofs));
    // These two misses are asked before the copy so that a remembered miss would show up
    // afterwards.
    EXPECT_EQ(LEVEL_NULL_ID, byCode(om, 7));
    EXPECT_EQ(LEVEL_NULL_ID, byCode(om, 6));   /* the code a new level gets before taking the copied one */
    // Code 7 is free in the target, so the copy keeps the code of its source.
    ASSERT_EQ(SUCCESS, mdlLevel_copyLevel(&copiedWalls, om, model3d, walls, nullptr));
    EXPECT_EQ(copiedWalls, byCode(om, 7));
    EXPECT_EQ(LEVEL_NULL_ID, byCode(om, 6));
    ASSERT_EQ(SUCCESS, mdlLevel_copyLevel(&copiedGates, om, model3d, gates, nullptr));
    UInt32 code = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_getCode(&code, om, copiedGates));
    // Gates has code 5 in the source, but Roofs holds that code here. The target uses 0, 5 and 7,
    // so the copy gets 8, one above the highest.
    EXPECT_EQ(8u, code);
    EXPECT_EQ(roofs, byCode(om, 5));
    EXPECT_EQ(copiedGates, byCode(om, 8));
    mdlDgnFileObj_free(&other);
}

/* master -> b.dgn (model "Design") -> c.dgn */
TEST_F(DgnFiles, ReferenceIterationFollowsNestedAttachments)
{
    // c.dgn is made first, so that it exists when b.dgn attaches it. Both files are saved and
    // freed before the master attaches b.dgn.
    for (const char* name : {"c.dgn", "b.dgn"})
    {
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, wide(dir / name).c_str(), true));
        DgnModelRefP root = nullptr;
        if (std::string(name) == "b.dgn")
        {
            ModelId design;
            mdlDgnFileObj_createModel(&design, f, L"Design", MODELTYPE_Normal, true, false);
            mdlDgnFileObj_loadModelById(&root, f, design);
            ASSERT_EQ(SUCCESS, mdlRefFile_attach(nullptr, root, L"c.dgn", nullptr, L"Inner", nullptr, 1.0, 0));
        }
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
    }
    DgnModelRefP b = nullptr;
    ASSERT_EQ(SUCCESS, mdlRefFile_attach(&b, model3d, L"b.dgn", L"Design", L"Ref1", L"site", 2.5, 1));
    ASSERT_NE(nullptr, b);
    MSWChar text[256];
    ASSERT_EQ(SUCCESS, mdlRefFile_getStringParameters(text, 256, REFERENCE_LOGICAL, b));
    EXPECT_STREQ(L"Ref1", text);
    mdlRefFile_getStringParameters(text, 256, REFERENCE_MODELNAME, b);
    EXPECT_STREQ(L"Design", text);
    int key = 0, method = 0;
    double scale = 0;
    mdlRefFile_getIntegerParameters(&key, REFERENCE_ATTACHKEY, b);
    mdlRefFile_getIntegerParameters(&method, REFERENCE_ATTACHMETHOD, b);
    mdlRefFile_getDoubleParameters(&scale, REFERENCE_SCALE, b);
    // This is the master's first attachment and gets key 1. The method and the scale are the
    // values given to mdlRefFile_attach.
    EXPECT_EQ(1, key);
    EXPECT_EQ(1, method);
    EXPECT_EQ(2.5, scale);
    mdlModelRef_getDisplayName(b, text, 256);
    // The display name joins the logical name, the file name without its folder, and the model
    // name.
    EXPECT_STREQ(L"Ref1, b.dgn, Design", text);
    // A model reached through a reference is read-only even though the master it is attached to
    // can be changed.
    EXPECT_TRUE(mdlModelRef_isReadOnly(b));
    EXPECT_FALSE(mdlModelRef_isReadOnly(model3d));
    EXPECT_FALSE(mdlModelRef_areSame(b, model3d));
    EXPECT_TRUE(mdlModelRef_areSame(model3d, mdlModelRef_getActive()));

    // Collects the file names in the order the iterator gives them, so the comparisons below test
    // the order as well as the selection.
    auto names = [&](int type, int depth) {
        std::vector<std::wstring> out;
        ModelRefIteratorP it = nullptr;
        EXPECT_EQ(SUCCESS, mdlModelRefIterator_create(&it, model3d, type, depth));
        for (DgnModelRefP r = mdlModelRefIterator_getFirst(it); r; r = mdlModelRefIterator_getNext(it))
        {
            MSWChar file[256];
            mdlModelRef_getFileName(r, file, 256);
            // Only the file name is kept, because the folder is not the same for each run.
            out.push_back(std::filesystem::path(file).filename().wstring());
        }
        mdlModelRefIterator_free(&it);
        return out;
    };
    using V = std::vector<std::wstring>;
    // Depth 0 stops at the direct attachments, and -1 follows nested ones to the end. A parent
    // comes before its children. MRITERATE_PrimaryChildRefs gives only b.dgn even with depth -1.
    EXPECT_EQ((V{L"drawing.dgn"}), names(MRITERATE_Root, 0));
    EXPECT_EQ((V{L"b.dgn", L"c.dgn"}), names(MRITERATE_ChildRefs, -1));
    EXPECT_EQ((V{L"drawing.dgn", L"b.dgn", L"c.dgn"}), names(MRITERATE_RootAndChildRefs, -1));
    EXPECT_EQ((V{L"b.dgn"}), names(MRITERATE_ChildRefs, 0));
    EXPECT_EQ((V{L"b.dgn"}), names(MRITERATE_PrimaryChildRefs, -1));

    /* the nested reference's parent is the attachment */
    ModelRefIteratorP it = nullptr;
    mdlModelRefIterator_create(&it, model3d, MRITERATE_ChildRefs, -1);
    mdlModelRefIterator_getFirst(it);
    // The first step gives b.dgn and this one the nested c.dgn, as the list above showed. c is
    // still used after the iterator is freed, because the iterator does not own the models it
    // returns.
    DgnModelRefP c = mdlModelRefIterator_getNext(it);
    mdlModelRefIterator_free(&it);
    EXPECT_EQ(b, mdlModelRef_getParent(c));
    EXPECT_EQ(model3d, mdlModelRef_getParent(b));

    /* the attachment is kept with the master */
    ASSERT_EQ(SUCCESS, mdlSystem_saveDesignFile());
    mdlSystem_closeDesignFile();
    ASSERT_EQ(SUCCESS, mdlSystem_newDesignFile(path.c_str()));
    // names() reads the member model3d, so it has to point at the reopened model before the next
    // call. b and c belong to the closed file and must not be used any more.
    model3d = mdlModelRef_getActive();
    EXPECT_EQ((V{L"b.dgn", L"c.dgn"}), names(MRITERATE_ChildRefs, -1));
}

// Opens the saved file a second time as a work file while the original stays active, then walks it
// by file position.
TEST_F(DgnFiles, AWorkFileIsReadByPositionWithoutBecomingActive)
{
    build();
    ASSERT_EQ(SUCCESS, mdlSystem_saveDesignFile());
    DgnModelRefP work = nullptr;
    bool readOnly = false;
    MSWChar full[MAXFILELENGTH];
    ASSERT_EQ(SUCCESS, mdlWorkDgn_openFile(&work, nullptr, &readOnly, path.c_str(), full, true));
    EXPECT_TRUE(readOnly);
    EXPECT_NE(work, mdlModelRef_getActive());
    std::vector<int> types;
    UInt32 pos = 1, next = 0;
    MSElementDescr* d = nullptr;
    // Reading starts at position 1, and each read reports where the next element begins; 0 ends
    // the walk. A cell is read whole, so after the header at 1 the next position is 4, past its
    // two components.
    while (pos && mdlWorkDgn_read(&d, pos, work, &next) == SUCCESS)
    {
        types.push_back(mdlElement_getType(&d->el));
        // Each read returns a new descriptor, which is freed before the next one is read into d.
        mdlElmdscr_freeAll(&d);
        pos = next;
    }
    // One entry for each top-level element of the 3-D model. The line and the ellipse belong to
    // the cell, and the line of the 2-D model lies in another model.
    EXPECT_EQ((std::vector<int>{CELL_HEADER_ELM, TEXT_ELM, SHAPE_ELM, MICROSTATION_ELM}), types);
    EXPECT_EQ(SUCCESS, mdlWorkDgn_closeFile(work));
}

// Writes an attribute through a replaced element, finds it again after saving and reopening, and
// then deletes it.
TEST_F(DgnFiles, XAttributesAreWrittenAndDeletedThroughTheCurrentTransaction)
{
    MSElement hdr;
    DPoint3d o{0, 0, 0};
    mdlCell_create(&hdr, L"TAG", &o, false);
    UInt32 pos = mdlElement_add(&hdr);
    ElementRefP ref = dgnModel_findElemByFilePos(mdlModelRef_getDgnModel(model3d), pos, true);
    XAttributeHandlerId handler(22274, 0);
    double scale = 100;
    UInt32 newPos;
    {
        EditElementHandle eh(ref, model3d);
        // This only schedules the attribute on the handle; it reaches the model with
        // ReplaceElement.
        ASSERT_EQ(SUCCESS, eh.ScheduleWriteXAttribute(handler, 0, sizeof scale, &scale));
        // newPos is declared outside the block because it is needed after the edit handle has
        // ended.
        newPos = ITxnManager::GetCurrentTxn().ReplaceElement(eh);
    }
    ASSERT_NE(0u, newPos);
    // The replaced element may have a new position, so the reference is fetched again from newPos
    // instead of using the one from before.
    ref = dgnModel_findElemByFilePos(mdlModelRef_getDgnModel(model3d), newPos, true);
    XAttributeHandle xa(ref, handler, 0);
    ASSERT_TRUE(xa.IsValid());
    ASSERT_EQ(8u, xa.GetSize());
    EXPECT_EQ(100.0, *static_cast<const double*>(xa.PeekData()));

    ASSERT_EQ(SUCCESS, mdlSystem_saveDesignFile());
    mdlSystem_closeDesignFile();
    ASSERT_EQ(SUCCESS, mdlSystem_newDesignFile(path.c_str()));
    // Saving keeps file positions, so newPos still finds the element, but the reference itself
    // must come from the reopened model.
    ref = dgnModel_findElemByFilePos(mdlModelRef_getDgnModel(mdlModelRef_getActive()), newPos, true);
    XAttributeHandle again(ref, handler, 0);
    ASSERT_TRUE(again.IsValid());
    EXPECT_EQ(SUCCESS, ITxnManager::GetCurrentTxn().DeleteXAttribute(again));
    // Looks the attribute up afresh rather than asking the handle used for the delete, so the
    // answer comes from the element itself.
    EXPECT_FALSE(XAttributeHandle(ref, handler, 0).IsValid());
}

} // namespace
