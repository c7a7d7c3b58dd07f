// Legacy binary dictionaries: records become features in section and record order, the
// file's own layout is checked before anything is read.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "fDCT.h"
#include "common/editorImport.h"
#include "fileImport.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"

namespace fdcttest {

using namespace editorimport;

// Writes legacy dictionary files byte by byte and checks what the importer makes of them. A test
// describes its records as values, which are laid out at fixed offsets and placed behind a header
// of three offset and count pairs; the fixture saves the bytes in the test's temporary folder. The
// file is then imported through the general entry or straight through the legacy reader, and the
// test looks at the features, the message boxes and the modified state. Broken files are made by
// overwriting header fields of a good one, so each case has a single fault.
struct DctRecord
{
    std::string name, cell;
    // With these defaults a record that has just a name is a line on level 1 that is in use, so it
    // imports without further setting up.
    std::int32_t elementType = 3, level = 1, colour = 0, weight = 0, style = 0, fill = 0, fillColour = 0, font = 0,
                 justification = 0, inUse = 1;
    double height = 0, width = 0;
};

DctRecord named(const char* name)
{
    DctRecord r;
    r.name = name;
    return r;
}

// Writes the low byte first whatever the machine's own order: 300 becomes 2C 01 00 00 and -1
// becomes four FF bytes. The string must already reach four bytes past the offset, as the index is
// not checked.
void put32(std::string& out, size_t at, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((std::uint32_t(v) >> (8 * i)) & 0xFF);
}

// Copies the double's bits into an integer, then writes them low byte first: 2.5 has the bits
// 4004000000000000 in hex, so the file gets six zero bytes, then 04 and 40.
void putDouble(std::string& out, size_t at, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i)
        out[at + i] = char((bits >> (8 * i)) & 0xFF);
}

// The name starts at 0, the cell name at 80, nine integers fill 100 to 135, the two sizes follow
// at 136 and 144, and the in-use code stands at 156. Bytes not written, such as 152 to 155, stay
// zero.
std::string recordBytes(const DctRecord& r)
{
    std::string out(FDCT_RECORD_BYTES, '\0');
    // Replacing as many bytes as are put in keeps the record's length. A name must stay under 80
    // bytes to keep a zero behind it and not run into the cell name, which has 20 bytes of its
    // own.
    out.replace(0, r.name.size(), r.name);
    out.replace(80, r.cell.size(), r.cell);
    const std::int32_t ints[] = {r.elementType, r.level, r.colour, r.weight, r.style, r.fill, r.fillColour, r.font,
                                 r.justification};
    for (size_t i = 0; i < std::size(ints); ++i)
        put32(out, 100 + 4 * i, ints[i]);
    putDouble(out, 136, r.height);
    putDouble(out, 144, r.width);
    put32(out, 156, r.inUse);
    return out;
}

// The three sections one after the other, the header pointing at them.
std::string dctFile(const std::vector<std::vector<DctRecord>>& sections)
{
    std::string out(FDCT_HEADER_BYTES, '\0');
    std::int32_t offset = FDCT_HEADER_BYTES;
    // Three pairs are written even if fewer sections are given; a missing one gets count 0 and the
    // offset where the data so far ends. Sections of 2, 1 and 2 records start at 0, 2 and 3 record
    // lengths after the header.
    for (size_t s = 0; s < 3; ++s)
    {
        const std::int32_t count = s < sections.size() ? std::int32_t(sections[s].size()) : 0;
        put32(out, 8 * s, offset);
        put32(out, 8 * s + 4, count);
        offset += FDCT_RECORD_BYTES * count;
    }
    for (const auto& section : sections)
        for (const DctRecord& r : section)
            out += recordBytes(r);
    return out;
}

class Dct : public EditorImport
{
protected:
    fs::path write(const char* name, const std::string& bytes)
    {
        const fs::path path = temp->path() / name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before an importer opens it. Binary mode keeps the bytes from being
        // translated.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(Dct, RecordsInUseBecomeFeaturesAtTheEndOfTheFirstTableInFileOrder)
{
    DctRecord kerb = named("Old kerb");
    kerb.colour = 3;
    kerb.weight = 2;
    kerb.style = 3;
    DctRecord unused = named("Retired");
    // Code 1 marks a record in use; with 2 it must be skipped, so five records give four features.
    unused.inUse = 2;
    DctRecord label = named("Old label");
    label.elementType = 17;
    label.height = 2.5;
    label.width = 2.0;
    label.justification = 7;
    DctRecord north = named("North");
    north.elementType = 2;
    north.cell = "NORTH";
    DctRecord pond = named("Pond");
    pond.elementType = 6;
    pond.fill = 1;
    pond.fillColour = 4;
    const std::string bytes = dctFile({{kerb, unused}, {label}, {north, pond}});

    // the extension decides, in any case
    for (const char* name : {"FILE.DCT", "file.dct"})
    {
        SCOPED_TRACE(name);
        // Fresh tables for the second name, or the first pass's four features would still be in
        // the expected shape.
        editortables::unload(forest);
        editortables::load(forest);
        featureTable_initialise();
        // With nothing selected the records go to the end of the first table.
        selectNothing();
        const fs::path path = write(name, bytes);

        EXPECT_EQ(QX_SUCCESS, fDict_importDictionary(path.wstring().c_str()));
        EXPECT_EQ("ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Old kerb,Old label,North,Pond),BUILDINGS(Door,Label)",
                  shape());
        EXPECT_TRUE(modified("ROADS"));
        EXPECT_FALSE(modified("BUILDINGS"));
        EXPECT_TRUE(hostTesting::messageBoxes().empty());

        const QXLIB_SYMBOLOGYDIALOG& k = find("Old kerb")->dialog;
        EXPECT_EQ(QXFEATURE_TYPE_Linear, k.iType);
        EXPECT_EQ(1, k.checks.iLevel);
        EXPECT_EQ(1, k.checks.iColour);
        EXPECT_EQ(1, k.checks.iWeight);
        EXPECT_EQ(1, k.checks.iStyle);
        EXPECT_EQ(3u, k.required.iColour);
        EXPECT_EQ(2u, k.required.iWeight);
        // The numeric style code is held as text in the feature.
        EXPECT_STREQ("3", k.required.cLineStyleA);
        // An unfilled record gives fill colour -1, not the 0 its colour field holds.
        EXPECT_EQ(-1, k.required.iFillColour);
        EXPECT_EQ(0, k.required.iFilled);
        EXPECT_EQ(1, k.required.bOpen);
        EXPECT_NE('\0', k.cKeyinA[0]);

        const QXLIB_SYMBOLOGYDIALOG& t = find("Old label")->dialog;
        EXPECT_EQ(QXFEATURE_TYPE_Text, t.iType);
        EXPECT_EQ(1, t.checks.iTextFont);
        EXPECT_EQ(1, t.checks.iTextHeight);
        EXPECT_EQ(1, t.checks.iTextWidth);
        EXPECT_DOUBLE_EQ(2.5, t.required.dTextHeight);
        EXPECT_DOUBLE_EQ(2.0, t.required.dTextWidth);
        EXPECT_EQ(7, t.required.iTextJustification);

        const QXLIB_SYMBOLOGYDIALOG& c = find("North")->dialog;
        EXPECT_EQ(QXFEATURE_TYPE_Cell, c.iType);
        EXPECT_EQ(1, c.checks.iCellName);
        EXPECT_STREQ("NORTH", c.required.cCellNameA);
        // The text checks belong to text records; a cell record leaves them off.
        EXPECT_EQ(0, c.checks.iTextFont);

        const QXLIB_SYMBOLOGYDIALOG& p = find("Pond")->dialog;
        EXPECT_EQ(1, p.required.iFilled);
        EXPECT_EQ(4, p.required.iFillColour);
        // The fill values are taken over but not made part of the matching checks.
        EXPECT_EQ(0, p.checks.iFill);
        EXPECT_EQ(0, p.checks.iFillColour);
        // The open flag follows the type the feature ended up with: 0 for a shape, 1 for anything
        // else.
        EXPECT_EQ(p.iType == QXFEATURE_TYPE_Shape ? 0 : 1, p.required.bOpen);
    }
}

// The counts and offsets come from the file: a size that matches is not enough.
TEST_F(Dct, AFileWhoseLayoutDoesNotHoldIsRejectedWhole)
{
    const DctRecord one = named("One");
    std::string tooLong = dctFile({{one}});
    tooLong += '\0';
    // counts 2 and -1 sum to the one record the file holds
    std::string negative = dctFile({{one}});
    // Offset 4 is the first section's count and 12 the second's. 2 - 1 + 0 is 1, so a check of the
    // file size against the sum passes, and the counts must be tested one by one.
    put32(negative, 4, 2);
    put32(negative, 12, -1);
    // the right size, but the section starts past the header's end of the file
    std::string beyond = dctFile({{one}});
    // Size and counts still agree, but one record starting 100 bytes late would end 100 bytes past
    // the file.
    put32(beyond, 0, FDCT_HEADER_BYTES + 100);
    std::string negativeOffset = dctFile({{one}});
    put32(negativeOffset, 0, -1000);
    // Ten bytes cannot hold even the three pairs of the header.
    const std::string shortHeader(10, '\0');
    struct Case
    {
        const char*  label;
        std::string* bytes;
    } cases[] = {{"one byte too long", &tooLong},
                 {"negative count", &negative},
                 {"section beyond the end", &beyond},
                 {"negative offset", &negativeOffset}};
    std::string headerOnly = shortHeader;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        hostTesting::clearMessageBoxes();
        const fs::path path = write("BAD.dct", *c.bytes);
        EXPECT_EQ(QX_ERROR, fDict_importDictionary(path.wstring().c_str()));
        ASSERT_EQ(1u, hostTesting::messageBoxes().size());
        EXPECT_EQ(L"ERROR:\nThis file is not a valid Kestrand Dictionary.", hostTesting::messageBoxes()[0].text);
        EXPECT_EQ(-97, hostTesting::messageBoxes()[0].id);
        EXPECT_EQ(4, hostTesting::messageBoxes()[0].icon);
        // Rejected whole: no record is added, and the table is not marked as changed.
        EXPECT_EQ(kTables, shape());
        EXPECT_FALSE(modified("ROADS"));
    }
    hostTesting::clearMessageBoxes();
    const fs::path path = write("SHORT.dct", headerOnly);
    EXPECT_EQ(QX_ERROR, fDCT_readOldDictionary(&gSettings, path.wstring().c_str()));
    EXPECT_EQ(std::vector<std::wstring>{L"ERROR:\nThis file is not a valid Kestrand Dictionary."}, boxTexts());

    hostTesting::clearMessageBoxes();
    const fs::path missing = temp->path() / "MISSING.dct";
    // A file that cannot be opened has its own message and id, apart from those for a bad layout.
    EXPECT_EQ(QX_ERROR, fDCT_readOldDictionary(&gSettings, missing.wstring().c_str()));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(L"ERROR: Couldn't open file:\n'" + missing.wstring() + L"'", hostTesting::messageBoxes()[0].text);
    EXPECT_EQ(-13, hostTesting::messageBoxes()[0].id);
}

// Level codes name the active model's levels; a code without a level leaves the name empty.
TEST_F(Dct, LevelCodesAreNamedByTheActiveModel)
{
    DgnFileP file = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (temp->path() / "active.dgn").wstring().c_str(), true));
    // The model has to be active before the import, since the codes are looked up there.
    ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
    LevelId id = 0;
    // The level's code is 12; the id the host assigns is a separate number that the record does
    // not use.
    ASSERT_EQ(SUCCESS, mdlLevel_create(mdlModelRef_getActive(), L"KERB", 12, &id));
    DctRecord known = named("Known");
    known.level = 12;
    DctRecord unknown = named("Unknown");
    unknown.level = 99;
    selectNothing();
    const fs::path path = write("LEVELS.dct", dctFile({{known, unknown}}));

    EXPECT_EQ(QX_SUCCESS, fDCT_readOldDictionary(&gSettings, path.wstring().c_str()));
    EXPECT_STREQ("KERB", find("Known")->dialog.required.cLevelNameA);
    EXPECT_STREQ("", find("Unknown")->dialog.required.cLevelNameA);
    // The level check stays on even though no name was found.
    EXPECT_EQ(1, find("Unknown")->dialog.checks.iLevel);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    // Closed here, while the temporary folder holding the file still exists.
    mdlSystem_closeDesignFile();
}

// A selected group takes the records as its last children.
TEST_F(Dct, ASelectedGroupTakesTheRecords)
{
    select("Kerbs");
    const fs::path path = write("KERBS.dct", dctFile({{named("New kerb")}}));
    EXPECT_EQ(QX_SUCCESS, fDict_importDictionary(path.wstring().c_str()));
    // The record goes behind Kerb Dashed inside the group, not to the end of ROADS.
    EXPECT_EQ("ROADS(Kerbs(Kerb,Kerb Dashed,New kerb),Centre Line),BUILDINGS(Door,Label)", shape());
}

} // namespace fdcttest
