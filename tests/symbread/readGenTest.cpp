// Reading an element's general symbology, linkages, tags and cell details into the
// element-symbology record, and element type names both ways.
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "comSymbRead.h"
#include "comSymbReadCell.h"
#include "elm/elmFixture.h"
#include "featureElmTypes.h"
#include "featureTypes.h"
#include "host/test_dgn_fixture.h"
#include "mainSettings.h"
#include "mdlCell.h"
#include "mdlColor.h"
#include "mdlColorTable.h"
#include "mdlElmdscr.h"
#include "mdlLevel.h"
#include "qxData.h"
#include "mdlModelRef.h"
#include "mdlPattern.h"
#include "mdlLineStyle.h"
#include "mdlTag.h"
#include "mdlView.h"
#include "msapiCell.h"
#include "qxElm.h"
#include "tests/common/forestFixture.h"

namespace {

using Record = std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY>;

// The id is a test value: USER_ID is expected back as iAttributeId, while ids from SYSTEM_ID
// upwards are expected only in iLinkageIds.
constexpr UInt16 USER_ID = 1234;       // a user-defined linkage
// The reading table also uses the seven ids after this one, 20401 to 20407, and expects each of
// them to be passed over as user data too. A new base value must keep that whole run outside the
// user ids.
constexpr UInt16 SYSTEM_ID = 20400;    // one the product does not count as user data

// Fixture for the reading tests. A test builds elements in memory, stores them in model3d or keeps
// them in hand, and gets back a Record it owns. readAt goes through the stored element at a file
// position, readLone through a descriptor made from the element with position 0. The helpers free
// their descriptors before they return, so the Record must stand on its own.
class ReadGen : public dgntest::DgnFixture
{
protected:
    // Copied when the fixture object is constructed, which googletest does before SetUp, so the
    // copy holds the settings as they were before this test changed anything. Tests can therefore
    // write to gSettings.config freely.
    std::unique_ptr<DICTIONARY_SETTINGS> saved = std::make_unique<DICTIONARY_SETTINGS>(gSettings);

    // The settings go back before the base class tears down, and this runs even when an ASSERT
    // ended the test body early. Without it a bCheckPatterns value set by one test would reach the
    // next one.
    void TearDown() override
    {
        gSettings = *saved;
        DgnFixture::TearDown();
    }

    // Reads the element at pos through a descriptor of its own. The options default to a full
    // read; a caller passes QXSYMB_READ_NOCELLCHECKSUMS to leave out the checksums. When status is
    // given it gets the reader's return code, and it stays untouched if the descriptor could not
    // be read, which is why callers start it at -1.
    Record readAt(UInt32 pos, UInt32 options = QXSYMB_READ_ALL, int* status = nullptr)
    {
        // make_unique with no arguments value-initialises the record. Tests that compare two
        // records with memcmp rely on both having started from the same state.
        Record rec = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
        MSElementDescr* d = nullptr;
        // EXPECT and not ASSERT, because the ASSERT macros need a function returning void. The
        // null check below then hands back the empty record, so the test fails on its expectations
        // and does not crash.
        EXPECT_NE(0u, mdlElmdscr_read(&d, pos, model3d, 0, nullptr));
        if (!d)
            return rec;
        int st = qxSymb_readFromElementExt(d, &d->el, pos, model3d, rec.get(), options);
        if (status)
            *status = st;
        // The element passed to the reader lives inside the descriptor, so the descriptor can be
        // freed only after the read.
        mdlElmdscr_freeAll(&d);
        return rec;
    }

    /* an element read as it is, without a file position */
    Record readLone(const MSElement& el, int* status = nullptr)
    {
        Record rec = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
        MSElementDescr* d = nullptr;
        EXPECT_EQ(SUCCESS, mdlElmdscr_new(&d, nullptr, &el));
        // Position 0 stands for an element that has no place in the file, and this entry point
        // takes no options. Used for records set by hand, such as the B-spline whose flags are
        // patched.
        int st = qxSymb_readFromElement(d, &d->el, 0, model3d, rec.get());
        if (status)
            *status = st;
        mdlElmdscr_freeAll(&d);
        return rec;
    }

    // A line from x = 0 to x = 100 on the axis. The reading table relies on these ends: it expects
    // an origin of x = 50, halfway along. The caller owns the element and may change its symbology
    // or append linkages before adding it to the model.
    std::unique_ptr<MSElement> line()
    {
        auto el = std::make_unique<MSElement>();
        DPoint3d pts[2] = {{0, 0, 0}, {100, 0, 0}};
        EXPECT_EQ(SUCCESS, mdlLine_create(el.get(), nullptr, pts));
        return el;
    }

    // The linkage is passed as raw bytes with its size in bytes. The ASSERT leaves only this
    // helper when it fails; the calling test is marked as failed but carries on.
    static void append(MSElement* el, const std::vector<UInt8>& linkage)
    {
        ASSERT_EQ(SUCCESS, mdlElement_appendAttributes(el, int(linkage.size()), linkage.data()));
    }

    /* a cell of that name over the components, added to the 3-D model; its position */
    UInt32 addCell(MSElement& header, const std::vector<const MSElement*>& components)
    {
        // Builds the cell as a header descriptor with the components appended in the order given,
        // then marks it as a header by hand before storing it. The order matters to the level
        // test, which puts the lowest level on the second component.
        MSElementDescr* cell = nullptr;
        EXPECT_EQ(SUCCESS, mdlElmdscr_new(&cell, nullptr, &header));
        for (const MSElement* c : components)
            mdlElmdscr_appendElement(cell, c);
        cell->h.isHeader = 1;
        UInt32 pos = mdlElmdscr_addByModelRef(cell, model3d);
        mdlElmdscr_freeAll(&cell);
        EXPECT_NE(0u, pos);
        return pos;
    }

    // Makes a line style parameter linkage of 16 bytes: a 4-byte header, the modifiers at byte 4
    // and the scale at byte 8. The length is given to the header in 2-byte words, so 8 words match
    // the 16 bytes; change both together.
    static std::vector<UInt8> styleParams(UInt32 modifiers, double scale)
    {
        std::vector<UInt8> l(16, 0);
        auto* h = reinterpret_cast<LinkageHeader*>(l.data());
        h->primaryID = LINKAGEID_LineStyleParams;
        mdlLinkage_setWords(h, 8);
        std::memcpy(l.data() + 4, &modifiers, 4);
        std::memcpy(l.data() + 8, &scale, 8);   // header, u32 modifiers, double scale
        return l;
    }
};

// Turns a char field into a std::string, so EXPECT_EQ compares the characters and not two
// pointers. It stops at the first terminator; bytes left behind it do not count.
std::string text(const char* field) { return field; }

// ---- one table of (element, field, value) ----

TEST_F(ReadGen, ReadingTable)
{
    std::vector<std::function<void()>> checks;

    // a line on a ByLevel colour, no fill
    auto byLevel = line();
    UInt32 colour = COLOR_BYLEVEL;
    mdlElement_setSymbology(byLevel.get(), &colour, nullptr, nullptr);
    Record a = readAt(mdlElement_addByModelRef(byLevel.get(), model3d));
    EXPECT_EQ(0xFFFFFFFFu, a->iColour);
    // One sum stands for three checks: a ByLevel colour leaves all three RGB components at zero,
    // while iColour keeps the ByLevel value itself.
    EXPECT_EQ(0, a->rgbColour[0] + a->rgbColour[1] + a->rgbColour[2]);
    EXPECT_EQ(1.0, a->dLineStyleScale);
    EXPECT_EQ(-1, a->iFillColour);
    EXPECT_EQ(0, a->iFilled);
    EXPECT_EQ(3, a->iElementType);
    EXPECT_EQ("Line", text(a->cElementTypeNameA));
    EXPECT_EQ("0", text(a->cLineStyleA));
    EXPECT_EQ("Default", text(a->cLevelNameA));
    EXPECT_EQ(0, std::memcmp(a->elmHeader, byLevel->bytes, 16));   // up to the element id
    EXPECT_EQ(50.0, a->origin.x);
    EXPECT_EQ(0, a->iTagSymbologyDiffers);    // no tags
    EXPECT_EQ(0.0, a->dTagSetCount);

    // eight linkages that are not user data, then a user-defined ninth
    auto nine = line();
    // These eight fill slots 0 to 7 of iLinkageIds. The user linkage comes ninth, and the expected
    // zero id and zero length show that it is not taken as user data although its id would qualify
    // in an earlier place.
    for (int i = 0; i < 8; ++i)
        append(nine.get(), dgntest::userLinkage(UInt16(SYSTEM_ID + i), 2, 0));
    append(nine.get(), dgntest::userLinkage(USER_ID, 2, 0x5A));
    Record b = readAt(mdlElement_addByModelRef(nine.get(), model3d));
    EXPECT_EQ(0, b->iAttributeId);
    EXPECT_EQ(0, b->iUserDataLength);
    EXPECT_EQ(SYSTEM_ID, b->iLinkageIds[0]);
    EXPECT_EQ(SYSTEM_ID + 7, b->iLinkageIds[7]);

    // the first user linkage wins; later ones are ignored
    auto two = line();
    append(two.get(), dgntest::userLinkage(SYSTEM_ID, 2, 0));
    append(two.get(), dgntest::userLinkage(USER_ID, 2, 0x11));
    append(two.get(), dgntest::userLinkage(USER_ID + 1, 2, 0x22));
    Record c = readAt(mdlElement_addByModelRef(two.get(), model3d));
    EXPECT_EQ(USER_ID, c->iAttributeId);
    EXPECT_EQ(USER_ID + 1, c->iLinkageIds[2]);
    // the linkage's size (8) from after its header: its data, then the next linkage's header
    ASSERT_EQ(8, c->iUserDataLength);
    // Each linkage here is 4 words: 2 of header and 2 of data. The copy starts behind the header,
    // so bytes 0 to 3 are this linkage's fill and bytes 4 to 7 are the header of the next one.
    EXPECT_EQ(0x11, c->cUserData[0]);
    EXPECT_EQ(0x11, c->cUserData[3]);
    // The next linkage's id sits in the last two bytes of its 4-byte header, low byte first: 1235
    // is 0x04D3, so byte 6 is 0xD3 and byte 7 is 0x04.
    EXPECT_EQ(USER_ID + 1, c->cUserData[6] | c->cUserData[7] << 8);

    // line style: a custom number with a scale modifier; ByCell
    auto styled = line();
    Int32 style = 3;
    mdlElement_setSymbology(styled.get(), nullptr, nullptr, &style);
    append(styled.get(), styleParams(0x1, 2.5));
    Record d = readAt(mdlElement_addByModelRef(styled.get(), model3d));
    EXPECT_EQ("3", text(d->cLineStyleA));
    EXPECT_EQ(2.5, d->dLineStyleScale);
    EXPECT_EQ(2.5, d->lineStyleParams.scale);
    auto zeroScale = line();
    // The scale counts only when modifier bit 0x1 is set and the value is not zero. This element
    // has the bit with a scale of 0, the next one a scale of 4 without the bit, and both must read
    // as 1.0.
    append(zeroScale.get(), styleParams(0x1, 0.0));
    EXPECT_EQ(1.0, readAt(mdlElement_addByModelRef(zeroScale.get(), model3d))->dLineStyleScale);
    auto noModifier = line();
    append(noModifier.get(), styleParams(0x0, 4.0));
    EXPECT_EQ(1.0, readAt(mdlElement_addByModelRef(noModifier.get(), model3d))->dLineStyleScale);
    auto byCell = line();
    style = STYLE_BYCELL;
    mdlElement_setSymbology(byCell.get(), nullptr, nullptr, &style);
    EXPECT_EQ("ByCell", text(readAt(mdlElement_addByModelRef(byCell.get(), model3d))->cLineStyleA));

    // the caller's parameter block comes back whole, whatever it held before: the element's
    // own parameters, or zero when the style comes from the cell
    append(byCell.get(), styleParams(0x1, 2.5));
    // The wanted block is zeroed first and then given the two values styleParams wrote, because
    // the comparison below covers every byte of the structure.
    LineStyleParams scaled{};
    scaled.modifiers = 0x1;
    scaled.scale = 2.5;
    // The second row is the ByCell line, which by now also carries a linkage with scale 2.5. It
    // must still give an empty block and a scale of 1.0, so the cell's style wins over the
    // element's own parameters.
    const struct { const MSElement* el; LineStyleParams want; double scale; } blocks[] = {
        {styled.get(), scaled, 2.5}, {byCell.get(), LineStyleParams{}, 1.0}};
    for (const auto& b : blocks)
    {
        MSElementDescr* d = nullptr;
        ASSERT_EQ(SUCCESS, mdlElmdscr_new(&d, nullptr, b.el));
        LineStyleParams got;
        // Filled with 0x5A so that any byte the reader leaves unwritten shows up in the memcmp
        // below. A zeroed block would hide that in the ByCell row, where zero is the right answer.
        std::memset(&got, 0x5A, sizeof got);
        double scale = 0;
        EXPECT_EQ(QX_SUCCESS, comSymb_readSymbologyFromElm(nullptr, nullptr, nullptr, nullptr, &got, &scale, d, 0,
                                                           model3d));
        EXPECT_EQ(0, std::memcmp(&b.want, &got, sizeof got));
        EXPECT_EQ(b.scale, scale);
        mdlElmdscr_freeAll(&d);
    }

    // B-spline curves: closed and open
    for (bool closed : {true, false})
    {
        MSElement spline;
        ASSERT_EQ(SUCCESS, mdlElement_createRecord(&spline, BSPLINE_CURVE_ELM, true, true));
        // Bit 0x100 of the 4-byte flags at byte 108 of the record is what tells a closed curve
        // from an open one. Closed reads as a shape with bOpen 0, open as a curve with bOpen 1.
        UInt32 flags = closed ? 0x100 : 0;
        std::memcpy(spline.bytes + 108, &flags, 4);
        int st = -1;
        Record s = readLone(spline, &st);
        EXPECT_EQ(0, st);
        EXPECT_EQ(closed ? "Bspline Shape" : "Bspline Curve", text(s->cElementTypeNameA));
        EXPECT_EQ(closed ? 0 : 1, s->bOpen);
    }

    // an unnamed shared cell instance, a named definition
    MSElement shared;
    ASSERT_EQ(SUCCESS, mdlSharedCell_create(&shared, L"", nullptr, 1.0));
    Record e = readLone(shared);
    // The mask 0x6 keeps just the shared and unnamed flags, so other flags may change without
    // breaking this check. An empty name sets both here; the named definition below must have the
    // shared flag alone.
    EXPECT_EQ(QXSYMB_CELL_SHARED | QXSYMB_CELL_UNNAMED, e->iCellFlags & 0x6);
    EXPECT_EQ("Shared Cell Instance", text(e->cElementTypeNameA));
    MSElement definition;
    ASSERT_EQ(SUCCESS, mdlSharedCellDef_create(&definition, L"TREE", nullptr));
    Record f = readLone(definition);
    EXPECT_EQ(QXSYMB_CELL_SHARED, f->iCellFlags & 0x6);
    EXPECT_EQ("TREE", text(f->cCellNameA));
    EXPECT_EQ("Shared Cell Definition", text(f->cElementTypeNameA));

    // a point cell
    MSElement point;
    // The last argument makes this a point cell; the other cells in these tests pass false. The
    // reader must then give iGraphicCell 0 as well as the other type name.
    ASSERT_EQ(SUCCESS, mdlCell_create(&point, L"PT", nullptr, true));
    Record g = readLone(point);
    EXPECT_EQ("Point Cell", text(g->cElementTypeNameA));
    EXPECT_EQ(0, g->iGraphicCell);
    EXPECT_EQ("PT", text(g->cCellNameA));
}

// Covers refusals and the two directions of the type name lookup. 32768 is the failure code
// throughout. A missing element, record or descriptor is refused by the reader that needs it, and
// the name lookups report what they do not know in the same way.
TEST_F(ReadGen, NullArgumentsAndTypeNames)
{
    auto rec = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    auto el = line();
    EXPECT_EQ(32768, qxSymb_readFromElement(nullptr, nullptr, 0, model3d, rec.get()));
    EXPECT_EQ(32768, qxSymb_readFromElement(nullptr, el.get(), 0, model3d, nullptr));
    EXPECT_EQ(32768, comSymb_readSymbologyFromElm(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                                  model3d));
    EXPECT_EQ(32768, comSymb_readCellFromElm(rec.get(), nullptr, el.get(), 0, model3d));

    char name[64];
    EXPECT_EQ(0, comSymb_readElmTypeName(name, 14));
    EXPECT_EQ("Shape", text(name));
    // An unknown type fails and still writes a usable name, so a caller that ignores the code has
    // text to show. The reverse lookup differs: on failure it leaves its output alone.
    EXPECT_EQ(32768, comSymb_readElmTypeName(name, 200));
    EXPECT_EQ("Element Type 200", text(name));

    struct Row
    {
        const char* name;
        int         type;   // -1: 32768 and the type untouched
    };
    // The rows fix how loosely each name matches. "element type 42" is read in any case but needs
    // its number; "watermark x" and "library cell ABC" match with text after the known part; "Text
    // Nodes" does not match although "text node" does; the shared cell instance name must have its
    // exact case. Changing the comparison for one name can break another row.
    const Row rows[] = {
        {"element type 42", 42}, {"ELEMENT TYPE 42", 42}, {"Element type", -1}, {"watermark x", 2},
        {"library cell ABC", 1}, {"Point Cell", 2},       {"cell", 2},          {"Shared Cell Instance", 35},
        {"shared cell instance", -1}, {"Shared Cell Definition", 34}, {"text node", 7}, {"Text Nodes", -1},
        {"3d object", 19},       {"Terrain Model", 106},  {"BSPLINE SURFACE", 24}, {"Bspline Shape", -1},
        {"", -1},
    };
    for (const Row& r : rows)
    {
        // Starts at -7, which no row expects as a type, so a failed lookup that still wrote to its
        // output would be noticed.
        int type = -7;
        EXPECT_EQ(r.type < 0 ? 32768 : 0, comSymb_readElmTypeFromName(&type, r.name)) << r.name;
        EXPECT_EQ(r.type < 0 ? -7 : r.type, type) << r.name;
    }
}

// ---- tags ----

TEST_F(ReadGen, TagsOfSetsABA)
{
    // The definition is zeroed first, so the short names used here stay terminated after wcsncpy.
    // Only the name and the value type are filled in.
    auto def = [](const wchar_t* name, int type) {
        DgnTagDefinition d{};
        std::wcsncpy(d.name, name, TAG_NAME_MAX);
        d.value.type = type;
        return d;
    };
    DgnTagDefinition setA[] = {def(L"NAME", MS_TAGTYPE_CHAR), def(L"N", MS_TAGTYPE_LINT)};
    DgnTagDefinition setB[] = {def(L"W", MS_TAGTYPE_DOUBLE)};
    ASSERT_EQ(SUCCESS, mdlTag_createSetDef(L"A", nullptr, setA, 2, model3d));
    ASSERT_EQ(SUCCESS, mdlTag_createSetDef(L"B", nullptr, setB, 1, model3d));

    auto target = line();
    UInt32 pos = mdlElement_addByModelRef(target.get(), model3d);
    MSElement stored;
    // The element is read back from the model because the tags refer to their target by element
    // id, and the id to use is that of the stored element.
    ASSERT_EQ(SUCCESS, mdlElement_read(&stored, model3d, pos));
    ElementId id = mdlElement_getID(&stored);

    // Creates one tag tied to the target by id and stores it as an element of its own. Capturing
    // by reference gives it the id read above. A failed ASSERT leaves only the lambda.
    auto addTag = [&](const wchar_t* set, const wchar_t* tag, const DgnTagValue& value, bool displayed) {
        MSElement el;
        DPoint3d at{0, 0, 0};
        ASSERT_EQ(SUCCESS, mdlTag_create(&el, nullptr, set, tag, &value, id, &at, nullptr, nullptr, nullptr,
                                         &displayed, model3d));
        ASSERT_NE(0u, mdlElement_addByModelRef(&el, model3d));
    };
    DgnTagValue name{};
    name.type = MS_TAGTYPE_CHAR;
    // The text contains a backtick on purpose, the character that also parts the fields of the
    // value list. The quotes around the text in the expected string are what keep it apart from a
    // separator.
    std::wcscpy(name.stringValue, L"Main`St");
    DgnTagValue width{};
    width.type = MS_TAGTYPE_DOUBLE;
    width.doubleValue = 2.5;
    DgnTagValue n{};
    n.type = MS_TAGTYPE_LINT;
    n.longValue = 7;
    // Added in the order A, B, A. The set list must name A once, giving a count of 2, while the
    // name and value lists keep one entry per tag in this same order.
    addTag(L"A", L"NAME", name, true);
    addTag(L"B", L"W", width, false);
    addTag(L"A", L"N", n, true);

    Record r = readAt(pos);
    EXPECT_EQ(2.0, r->dTagSetCount);
    EXPECT_EQ(QXMATH_LOGIC_Equal, r->iTagSetCountOperator);
    EXPECT_EQ("A,B", text(r->cTagSetsA));
    EXPECT_EQ("A,NAME,B,W,A,N", text(r->cTagNamesA));
    // Entries are parted by semicolons and hold three fields parted by backticks. The middle one
    // is the value, text in quotes and a double with five decimals, so 2.5 becomes 2.50000. The
    // last is the displayed flag: 1, 0, 1 for the true, false, true passed above.
    EXPECT_EQ("0`\"Main`St\"`1;2`2.50000`0;1`7`1", text(r->cTagValuesA));
    EXPECT_EQ(-1, r->iTagSymbologyDiffers);
}

TEST_F(ReadGen, LongTagListsAreCutAtTheirSeparators)
{
    DgnTagDefinition defs[1] = {};
    std::wcscpy(defs[0].name, L"VALUE");
    defs[0].value.type = MS_TAGTYPE_CHAR;
    std::vector<std::wstring> sets;
    for (int i = 0; i < 12; ++i)
    {
        // The suffix runs from 10 to 21, always two digits, so every set name has the same length
        // and the place of the cut can be worked out.
        sets.push_back(L"SET_WITH_A_LONG_NAME_" + std::to_wstring(10 + i));
        ASSERT_EQ(SUCCESS, mdlTag_createSetDef(sets.back().c_str(), nullptr, defs, 1, model3d));
    }
    auto target = line();
    UInt32 pos = mdlElement_addByModelRef(target.get(), model3d);
    MSElement stored;
    ASSERT_EQ(SUCCESS, mdlElement_read(&stored, model3d, pos));
    DgnTagValue value{};
    value.type = MS_TAGTYPE_CHAR;
    // Sixty characters in a zeroed value, so the text stays terminated. With its quotes, two
    // backticks and two single-character fields an entry takes at least 66 characters; twelve of
    // them need over 790, far more than the 511 allowed below.
    for (int i = 0; i < 60; ++i)
        value.stringValue[i] = L'v';
    for (const std::wstring& set : sets)
    {
        MSElement el;
        DPoint3d at{0, 0, 0};
        ASSERT_EQ(SUCCESS, mdlTag_create(&el, nullptr, set.c_str(), L"VALUE", &value, mdlElement_getID(&stored), &at,
                                         nullptr, nullptr, nullptr, nullptr, model3d));
        ASSERT_NE(0u, mdlElement_addByModelRef(&el, model3d));
    }
    Record r = readAt(pos);
    EXPECT_EQ(12.0, r->dTagSetCount);
    // 23 characters a set: ten sets and "..." fit in 255 characters, the cut falls at a ","
    std::string setList = r->cTagSetsA;
    EXPECT_LE(setList.size(), 255u);
    // Ten names of 23 characters and nine commas make 239 characters, 242 with the dots. An
    // eleventh name with its comma would need 263. Numbering starts at 10, so the tenth and last
    // whole name ends in 19.
    EXPECT_EQ("SET_WITH_A_LONG_NAME_19...", setList.substr(setList.rfind(',') + 1));
    std::string names = r->cTagNamesA;
    // The list alternates set and tag names, so ending on a tag name means that the cut fell
    // behind a whole pair and not between a set and its tag.
    EXPECT_EQ("VALUE...", names.substr(names.rfind(',') + 1));
    std::string values = r->cTagValuesA;
    EXPECT_LE(values.size(), 511u);
    // Two backticks side by side would be an entry whose value was lost in the cut. The list must
    // shrink by whole entries and still begin with the first one.
    EXPECT_EQ(std::string::npos, values.find("``"));
    EXPECT_EQ('0', values[0]);
}

// ---- cells ----

TEST_F(ReadGen, NamedCellWithComponentsAndItsChecksums)
{
    // The level codes are 10, 12 and 20. The header goes on 20, the first line on 12 and the
    // second on 10, so the expected name WALL can come neither from the header nor from the first
    // component, only from comparing the codes of them all.
    LevelId wall = 0, door = 0, top = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"WALL", 10, &wall));
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"DOOR", 12, &door));
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"TOP", 20, &top));
    auto a = line(), b = line();
    mdlElement_setProperties(a.get(), &door, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    mdlElement_setProperties(b.get(), &wall, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    MSElement header;
    ASSERT_EQ(SUCCESS, mdlCell_create(&header, L"door_1", nullptr, false));
    mdlElement_setProperties(&header, &top, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    UInt32 pos = addCell(header, {a.get(), b.get()});

    int st = -1;
    Record full = readAt(pos, QXSYMB_READ_ALL, &st);
    EXPECT_EQ(0, st);
    EXPECT_EQ("door_1", text(full->cCellNameA));
    EXPECT_EQ("Graphic Cell", text(full->cElementTypeNameA));
    EXPECT_EQ(1, full->iGraphicCell);
    EXPECT_EQ(0, full->iCellFlags & (QXSYMB_CELL_SHARED | QXSYMB_CELL_UNNAMED));
    EXPECT_EQ(2, full->iCellComponentCount);
    EXPECT_EQ(3.0, full->dComponentCount);         // the header and its two lines
    EXPECT_EQ("WALL", text(full->cLevelNameA));   // the lowest level code of the cell

    MSElementDescr* d = nullptr;
    ASSERT_NE(0u, mdlElmdscr_read(&d, pos, model3d, 0, nullptr));
    UInt32 geometry = 0, levels = 0;
    // Calculates both checksums straight from a second descriptor of the same cell. The record
    // must hold the same two numbers, and they must not be zero, since zero is also what a read
    // without checksums leaves.
    comSymb_readCellChecksumsFromDgn(d, model3d, &geometry, &levels, true, false, L"door_1", false);
    mdlElmdscr_freeAll(&d);
    EXPECT_NE(0u, geometry);
    EXPECT_NE(0u, levels);
    EXPECT_EQ(geometry, full->iCellGeometryChecksum);
    EXPECT_EQ(levels, full->iCellLevelChecksum);

    // the first-match reader skips only the checksums
    Record quick = readAt(pos, QXSYMB_READ_NOCELLCHECKSUMS);
    EXPECT_EQ(0u, quick->iCellGeometryChecksum);
    EXPECT_EQ(0u, quick->iCellLevelChecksum);
    // With the two checksums copied over, the memcmp of the whole records shows that the option
    // changes nothing else. A field newly skipped under this option would fail here.
    quick->iCellGeometryChecksum = full->iCellGeometryChecksum;
    quick->iCellLevelChecksum = full->iCellLevelChecksum;
    EXPECT_EQ(0, std::memcmp(quick.get(), full.get(), sizeof *full));
}

// An unnamed cell without note data reads as an orphan cell. Only the unnamed flag may be set of
// the two in the mask, and the geometry checksum stays zero even in a full read.
TEST_F(ReadGen, OrphanCell)
{
    auto a = line();
    MSElement header;
    ASSERT_EQ(SUCCESS, mdlCell_create(&header, L"", nullptr, false));
    Record r = readAt(addCell(header, {a.get()}));
    EXPECT_EQ("Orphan Cell", text(r->cElementTypeNameA));
    EXPECT_EQ(QXSYMB_CELL_UNNAMED, r->iCellFlags & 0x6);
    EXPECT_EQ(0u, r->iCellGeometryChecksum);   // unnamed cells are not checksummed
}

/* the annotation scale is read from the element at the file position, for a cell that
   carries one; elements that cannot carry one read it off */
TEST_F(ReadGen, AnnotationScaleOfACell)
{
    auto a = line();
    MSElement header;
    ASSERT_EQ(SUCCESS, mdlCell_create(&header, L"scaled", nullptr, false));
    UInt32 cell = addCell(header, {a.get()});
    ElementRefP ref = dgnModel_findElemByFilePos(mdlModelRef_getDgnModel(model3d), cell, true);
    ASSERT_NE(nullptr, ref);
    // Setting the scale returns the position to read the cell at from now on, so the old value of
    // cell is replaced and must not be used again.
    cell = msapiCell_setAnnotationScale(ref, model3d, 0, 2.5);
    ASSERT_NE(0u, cell);
    ASSERT_EQ(SUCCESS, mdlCell_create(&header, L"plain", nullptr, false));
    const UInt32 plain = addCell(header, {a.get()});
    // The temporary line lives until the end of this full expression, long enough for the call
    // that stores it.
    const UInt32 lone = mdlElement_addByModelRef(line().get(), model3d);
    ASSERT_NE(0u, lone);
    struct Case
    {
        const char* what;
        UInt32      pos;
        int         on;
        double      scale;
    };
    // Only the cell given a scale may report one. The other two must read as off with a scale of
    // 0, whether the element could carry a scale or not.
    for (const Case& c : {Case{"scaled cell", cell, 1, 2.5}, Case{"cell without a scale", plain, 0, 0},
                          Case{"line", lone, 0, 0}})
    {
        Record r = readAt(c.pos);
        EXPECT_EQ(c.on, r->iAnnotationScaleOn) << c.what;
        EXPECT_EQ(c.scale, r->dAnnotationScale) << c.what;
    }
}

TEST_F(ReadGen, UnnamedCellWithNoteDataReadsItsLeader)
{
    auto leader = line();
    // Colour 4 and weight 3 are set on the leader alone, not on the header, so finding them in the
    // record shows that a note cell takes its symbology from the component.
    UInt32 colour = 4, weight = 3;
    mdlElement_setSymbology(leader.get(), &colour, &weight, nullptr);
    MSElement header;
    ASSERT_EQ(SUCCESS, mdlCell_create(&header, L"", nullptr, false));
    // This linkage id on an unnamed cell header is what makes it read as a note. The orphan test
    // builds the same kind of cell without it and gets the other type name.
    append(&header, dgntest::userLinkage(22062, 2, 0));
    int st = -1;
    Record r = readAt(addCell(header, {leader.get()}), QXSYMB_READ_ALL, &st);
    EXPECT_EQ(0, st);
    EXPECT_EQ("note annotation", text(r->cElementTypeNameA));
    EXPECT_EQ(QXSYMB_CELL_NOTE | QXSYMB_CELL_UNNAMED, r->iCellFlags & (QXSYMB_CELL_NOTE | 0x6));
    EXPECT_EQ(4u, r->iColour);     // the leader's symbology
    EXPECT_EQ(3u, r->iWeight);
    EXPECT_EQ(1, r->iTextColourDiffers);
}

// ---- a walk's reading from the facts it read first ----

/* What a walk reads once of a cell and passes on (name, placement, orphan, solid and sheet
   tests) gives the tests and the record the cell itself gives: stored in the model (read
   in place) and alone, without a position. */
TEST_F(ReadGen, CellsReadFromTheirFactsAsFromThemselves)
{
    auto part = line();
    auto solid = elmtest::recordOf(19), sheet = elmtest::recordOf(18);
    struct Case
    {
        const char*          what;
        const wchar_t*       name;
        UInt16               linkage;   /* a user linkage on the header, 0 for none */
        const MSElement*     component;
        UInt32               bytes;     /* the header in hand cut to this size, 0 as made */
    };
    // Each row reaches a different decision about a cell: name, note linkage, kind of component,
    // or stated size. The last two are headers whose stated size ends before the placement or
    // before the name, and the facts must then lead to the same record as the element does.
    const Case cases[] = {
        {"named cell", L"door_1", 0, part.get(), 0},
        {"orphan cell", L"", 0, part.get(), 0},
        {"note cell", L"", 22062, part.get(), 0},
        {"cell holding a solid", L"BLOCK", 0, solid.get(), 0},
        {"cell holding a sheet", L"SHEET", 0, sheet.get(), 0},
        {"smart solid by name", L"Smart Solid", 0, part.get(), 0},
        {"named, too short for its placement", L"door_2", 0, part.get(), 152},
        {"too short for its name", L"door_3", 0, part.get(), 136},
    };
    gSettings.config.bCheckPatterns = 0;
    for (const Case& c : cases)
        for (bool stored : {true, false})
        {
            if (stored && c.bytes)
                continue;   /* the model takes no cut record */
            SCOPED_TRACE(std::string(c.what) + (stored ? ", stored" : ", alone"));
            MSElement header;
            ASSERT_EQ(SUCCESS, mdlCell_create(&header, c.name, nullptr, false));
            if (c.linkage)
                append(&header, dgntest::userLinkage(c.linkage, 2, 0));
            MSElementDescr* d = nullptr;
            UInt32          pos = 0;
            if (stored)
                ASSERT_NE(0u, mdlElmdscr_read(&d, pos = addCell(header, {c.component}), model3d, 0, nullptr));
            else
            {
                ASSERT_EQ(SUCCESS, mdlElmdscr_new(&d, nullptr, &header));
                mdlElmdscr_appendElement(d, c.component);
                d->h.isHeader = 1;
            }
            if (c.bytes)   /* cut in hand: the host makes no descriptor of such a record */
            {
                // The record states its size in 2-byte words at byte 4, so 152 bytes become 76
                // words and 136 become 68. Only the stated size changes; the bytes behind it are
                // still there, so a reader that ignores the size would give itself away by finding
                // the name.
                const UInt32 words = c.bytes / 2;
                std::memcpy(d->el.bytes + 4, &words, 4);
            }
            ComSymbElementFacts facts;
            feature_readElementFacts(&facts, d, model3d);
            // Whether the element lies in the model is set by the caller after the facts are read.
            // It must agree with pos: true with a real position, false with position 0.
            facts.stored = stored;
            EXPECT_EQ(qxElm_isOrphanCell(&d->el), facts.orphan);
            EXPECT_EQ(qxSymb_elmIsSupported(&d->el, true, pos, model3d, false),
                      comSymb_elmIsSupportedFacts(facts, true, pos, model3d, false));
            Record alone = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
            Record fromFacts = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
            // Both reads use the same descriptor, position and options, so the element and its
            // facts are the only difference. Status, name and flags are compared first for a
            // readable message, then the whole record byte by byte.
            const int st = qxSymb_readFromElementExt(d, &d->el, pos, model3d, alone.get(), QXSYMB_READ_ALL);
            EXPECT_EQ(st, comSymb_readFromElementFacts(facts, pos, model3d, fromFacts.get(), QXSYMB_READ_ALL));
            EXPECT_EQ(text(alone->cCellNameA), text(fromFacts->cCellNameA));
            EXPECT_EQ(alone->iCellFlags, fromFacts->iCellFlags);
            EXPECT_EQ(0, std::memcmp(alone.get(), fromFacts.get(), sizeof *alone));
            mdlElmdscr_freeAll(&d);
        }
}

/* Over a forest, a walk's reading of a cell from its facts, and a reading of the cell in
   hand, take the cell's colour, weight and style as they take another element's, from what
   the scope keeps; but a cell holding a solid draws with its face's, as the cell read alone
   does. Each cell's header and part differ in all three; a line drawn as the headers are,
   read first, has the scope keep the headers' values; all read twice, the second time from
   what was kept. The name and flags are those of the cell read alone. */
TEST_F(ReadGen, ACellsSymbologyReadFromItsFactsOverAForestIsTheCellsOwn)
{
    gSettings.config.bCheckPatterns = 0;
    // Gives style number 12 a name, so the parts' style reads as a text and not as a number and is
    // easily told from the headers' style 3.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(mdlModelRef_getDgnFile(model3d), DGNTABLE_LineStyle, 12,
                                                   L"DASHY", nullptr, 0));
    auto plain = line(), solid = elmtest::recordOf(19), sheet = elmtest::recordOf(18);
    struct Case
    {
        const char*      what;
        const MSElement* component;
    };
    const Case cases[] = {{"line", nullptr},
                          {"cell of a line", plain.get()},
                          {"cell holding a solid", solid.get()},
                          {"cell holding a sheet", sheet.get()}};
    std::vector<UInt32> at;
    std::vector<Record> alone;
    for (const Case& c : cases)
    {
        MSElement header;
        if (c.component)
            ASSERT_EQ(SUCCESS, mdlCell_create(&header, L"door_1", nullptr, false));
        else
            header = *line();
        UInt32 colour = 1, weight = 1;
        Int32  style = 3;
        // Headers, and the plain line, get colour 1, weight 1 and style 3; the parts get 5, 4 and
        // 12. Whichever element a value was taken from can therefore be told from any of the three
        // fields.
        mdlElement_setSymbology(&header, &colour, &weight, &style);
        if (c.component)
        {
            MSElement part = *c.component;
            colour = 5, weight = 4, style = 12;
            mdlElement_setSymbology(&part, &colour, &weight, &style);
            at.push_back(addCell(header, {&part}));
        }
        else
            at.push_back(mdlElement_addByModelRef(&header, model3d));
        // Read before any scan scope is opened, so these records are the reference the reads
        // inside the scopes are held against.
        alone.push_back(readAt(at.back()));
    }
    EXPECT_EQ(1u, alone[1]->iColour);
    EXPECT_EQ(5u, alone[2]->iColour);   /* the solid's face */

    foresttest::Forest forest;
    foresttest::Forest::add(forest.table("CELLS"), "Any", 0, QXFEATURE_TYPE_Cell)->dialog.checks.iColour = 1;
    // Each way of reading gets a scope and a record of its own, both ending with the loop body.
    // Values kept while reading from the facts thus do not come from the same scope as those for
    // the cell in hand.
    for (const bool fromFacts : {true, false})
    {
        Record reused = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
        std::memset(reused.get(), 0xA5, sizeof *reused);   // another element's values
        ComSymbScanScope scan(forest.head);
        // Four elements are read eight times: n = 0 to 3 is the first round, n = 4 is the plain
        // line again. The order matters, since the line comes first and shares the headers'
        // symbology.
        for (size_t n = 0; n < 2 * at.size(); ++n)
        {
            const size_t    i = n % at.size();
            MSElementDescr* d = nullptr;
            ASSERT_NE(0u, mdlElmdscr_read(&d, at[i], model3d, 0, nullptr));
            if (fromFacts)
            {
                ComSymbElementFacts facts;
                feature_readElementFacts(&facts, d, model3d);
                facts.stored = true;
                comSymb_readFromElementFacts(facts, at[i], model3d, reused.get(), QXSYMB_READ_ALL);
            }
            else
                qxSymb_readFromElementExt(d, &d->el, at[i], model3d, reused.get(), QXSYMB_READ_ALL);
            mdlElmdscr_freeAll(&d);
            const QXLIB_ELEMENTSYMBOLOGY& a = *alone[i];
            const std::string what = std::string(cases[i].what) + (fromFacts ? ", from its facts" : ", in hand") +
                                     (n < at.size() ? "" : ", again");
            EXPECT_EQ(a.iColour, reused->iColour) << what;
            EXPECT_EQ(0, std::memcmp(a.rgbColour, reused->rgbColour, sizeof a.rgbColour)) << what;
            EXPECT_EQ(a.iWeight, reused->iWeight) << what;
            EXPECT_EQ(0, std::memcmp(a.cLineStyleA, reused->cLineStyleA, sizeof a.cLineStyleA)) << what;
            EXPECT_EQ(text(a.cCellNameA), text(reused->cCellNameA)) << what;
            EXPECT_EQ(a.iCellFlags, reused->iCellFlags) << what;
        }
    }
}

/* Over a forest a read leaves parts of the record as they were, for what no comparison reads:
   a record holding another element's values, or anything, gives every field a comparison of
   that scope reads as a cleared record does, for elements of every kind and with or without
   their descriptor. */
TEST_F(ReadGen, AReadOverAForestGivesAReusedRecordWhatACleanOneGets)
{
    /* elements of every kind: plain types, a styled and coloured line with user data, a
       cell, a patterned shape */
    std::vector<std::pair<std::string, UInt32>> elements;
    for (int type : {3, 4, 6, 7, 11, 12, 14, 15, 16, 17, 18, 19, 21, 22, 23, 24, 25, 27, 33, 34, 35, 37})
    {
        auto el = elmtest::recordOf(type);
        // Position 0 means that the model did not take the bare record, and such a type is left
        // out. The count checked after the loop keeps the test from passing with hardly any
        // elements.
        const UInt32 pos = mdlElement_addByModelRef(el.get(), model3d);
        if (pos)
            elements.emplace_back("type " + std::to_string(type), pos);
    }
    ASSERT_GE(elements.size(), 15u);
    auto styled = line();
    UInt32 colour = 5, weight = 3;
    Int32  style = 2;
    mdlElement_setSymbology(styled.get(), &colour, &weight, &style);
    append(styled.get(), dgntest::userLinkage(USER_ID, 2, 0x5A));
    elements.emplace_back("styled line with user data", mdlElement_addByModelRef(styled.get(), model3d));
    auto byCell = line();
    style = STYLE_BYCELL;
    mdlElement_setSymbology(byCell.get(), nullptr, nullptr, &style);
    elements.emplace_back("line by cell", mdlElement_addByModelRef(byCell.get(), model3d));
    MSElement header;
    ASSERT_EQ(SUCCESS, mdlCell_create(&header, L"door_1", nullptr, false));
    auto part = line();
    elements.emplace_back("cell", addCell(header, {part.get()}));
    PatternParams pattern{};
    pattern.SetModifiers(QXSYMB_PATMOD_SPACE1);
    pattern.SetPrimarySpacing(500);
    MSElementDescr* shape = elmtest::single(elmtest::recordOf(SHAPE_ELM).get());
    // The call takes the address of the descriptor pointer, so the pointer must be used as it
    // stands afterwards, both for storing the shape and for freeing it.
    ASSERT_EQ(SUCCESS, mdlPattern_addAssociative(&shape, &pattern, PATTERN_HATCHTYPE_HATCH));
    elements.emplace_back("hatched shape", mdlElmdscr_addByModelRef(shape, model3d));
    mdlElmdscr_freeAll(&shape);

    /* scopes that read little, the hatches too, and everything (a type whose comparison
       was not gone through) */
    struct Scope
    {
        const char* what;
        int         type;
        bool        patterns, everything;
        // A pointer to member picks the check to switch on, so one loop can serve all rows; null
        // means that colour is the only check.
        Int32 QXLIB_SYMBOLOGYCHECKS::*check;   /* one more check, whose comparison reads the placement */
        bool        angles;                    /* and with it the angles */
    };
    // Each row widens what a read must deliver. The flags patterns, everything and angles, and the
    // extra check, decide further down which groups of fields are compared. Fields outside a row's
    // groups may differ there, so a row with a new check needs the matching flag as well.
    const Scope scopes[] = {
        {"colour only", QXFEATURE_TYPE_Linear, false, false, nullptr, false},
        {"with patterns", QXFEATURE_TYPE_Linear, true, false, nullptr, false},
        {"a cell's angle", QXFEATURE_TYPE_Cell, false, false, &QXLIB_SYMBOLOGYCHECKS::iAngle, true},
        {"a text's X angle", QXFEATURE_TYPE_Text, false, false, &QXLIB_SYMBOLOGYCHECKS::iXAngle, true},
        {"a cell's library", QXFEATURE_TYPE_Cell, false, false, &QXLIB_SYMBOLOGYCHECKS::iCellLibrary, false},
        {"everything", QXFEATURE_TYPE_Note, false, true, nullptr, true}};
    for (const Scope& sc : scopes)
    {
        // The setting and the feature's checks are in place before the scope is built from the
        // forest head.
        gSettings.config.bCheckPatterns = sc.patterns ? 1 : 0;
        foresttest::Forest forest;
        QXLIB_SYMBOLOGYFEATURE* any = foresttest::Forest::add(forest.table("ANY"), "Any", 0, sc.type);
        any->dialog.checks.iColour = 1;
        if (sc.check)
            any->dialog.checks.*sc.check = 1;
        ComSymbScanScope scan(forest.head);
        Record reused = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
        std::memset(reused.get(), 0xA5, sizeof *reused);
        for (const bool inHand : {true, false})
            for (size_t n = 0; n < 2 * elements.size(); ++n)
            {
                const std::string& name = elements[n % elements.size()].first;
                const UInt32       pos = elements[n % elements.size()].second;
                const std::string what = name + ", " + sc.what + (inHand ? "" : ", without its descriptor") +
                                         (n < elements.size() ? "" : ", again");
                // Every third read starts from a block of one repeated byte that changes with n:
                // 0x5A for n = 0, 0x59 for 3, 0x5C for 6. The reads between start from what the
                // previous element left, which looks valid and so would hide a skipped field from
                // a simple fill pattern.
                if (n % 3 == 0)   /* anything, or else the last element's values */
                    std::memset(reused.get(), 0x5A ^ int(n), sizeof *reused);
                MSElementDescr* d = nullptr;
                ASSERT_NE(0u, mdlElmdscr_read(&d, pos, model3d, 0, nullptr)) << what;
                Record clean = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
                // Without the descriptor the element is still taken from it, so d has to stay
                // alive until both reads are done. The same lambda fills both records, which keeps
                // their arguments equal.
                const auto read = [&](QXLIB_ELEMENTSYMBOLOGY* into) {
                    return qxSymb_readFromElementExt(inHand ? d : nullptr, &d->el, pos, model3d, into,
                                                     QXSYMB_READ_ALL);
                };
                const int status = read(clean.get());
                EXPECT_EQ(status, read(reused.get())) << what;
                mdlElmdscr_freeAll(&d);
                const QXLIB_ELEMENTSYMBOLOGY &a = *clean, &b = *reused;
                /* the texts up to their terminator, the rest whole */
                const auto same = [&](const char* field, const void* x, const void* y, size_t bytes, bool isText) {
                    // For a text, the bytes up to and including the terminator count: "Line"
                    // compares 5 bytes. Leftovers behind the terminator are allowed. The limit of
                    // bytes - 1 keeps the length within the field even if no terminator is found.
                    const size_t n = isText ? strnlen(static_cast<const char*>(x), bytes - 1) + 1 : bytes;
                    EXPECT_EQ(0, std::memcmp(x, y, n)) << what << ": " << field;
                };
// The macros take the field's name once and use it for the message, both addresses and the size.
// They are undefined after the list because they depend on the local names a, b and same.
#define SAME_(f) same(#f, &a.f, &b.f, sizeof a.f, false)
#define SAME_TEXT_(f) same(#f, a.f, b.f, sizeof a.f, true)
                SAME_TEXT_(cLevelNameA);
                SAME_(iColour);
                SAME_(rgbColour);
                SAME_(iWeight);
                SAME_TEXT_(cLineStyleA);
                SAME_(iElementType);
                SAME_TEXT_(cElementTypeNameA);
                SAME_(bOpen);
                SAME_(bHatched);
                SAME_(dAnnotationScale);
                SAME_TEXT_(cCellNameA);
                SAME_TEXT_(cCellLibraryA);
                SAME_(iCellFlags);
                SAME_(iGraphicCell);
                SAME_(iCellGeometryChecksum);
                SAME_(iCellLevelChecksum);
                SAME_TEXT_(cCellDataFieldsA);
                SAME_(iCellDataFieldCount);
                SAME_(iCellComponentCount);
                SAME_(iFillColour);
                SAME_(iFilled);
                SAME_(iGraphicGroup);
                SAME_(iClass);
                SAME_(iAttributeId);
                SAME_(iLinkageIds);
                SAME_(iUserDataLength);
                // Only the first iUserDataLength bytes carry data; what lies behind them in a
                // reused record is left over. The length itself was compared just before, so both
                // records agree on it.
                same("cUserData", a.cUserData, b.cUserData, size_t(a.iUserDataLength), false);
                SAME_(dLineStyleScale);
                SAME_(dLastModified);
                SAME_TEXT_(cModelNameA);
                SAME_(dMemorySizeKB);
                SAME_(dComponentCount);
                SAME_(elmHeader);
                // Placement is compared only where an extra check or the full read calls for it.
                // In the other scopes the reused record may still hold another element's values
                // here.
                if (sc.check || sc.everything)
                {
                    SAME_(rotMatrix);
                    SAME_(scale);
                    SAME_(origin);
                }
                // Kept apart from the placement because the cell library row needs the placement
                // without the angles.
                if (sc.angles)
                {
                    SAME_(dAngleX);
                    SAME_(dAngleY);
                    SAME_(dAngleZ);
                    SAME_(userOrigin);
                }
                SAME_(iDimType);
                SAME_(iThirdPartyType);
                if (sc.patterns || sc.everything)
                {
                    SAME_(biHatchType);
                    SAME_(iPatternModifiers);
                    SAME_(dHatchSpacing);
                    SAME_(dHatchAngle);
                    SAME_TEXT_(cPatternCellA);
                }
                if (sc.everything)
                {
                    SAME_TEXT_(cFontNameA);
                    SAME_(dTextWidth);
                    SAME_(dTextHeight);
                    SAME_(iTextJustification);
                    SAME_TEXT_(cTextStyleA);
                    SAME_TEXT_(cTextA);
                    SAME_TEXT_(cDimStyleA);
                    SAME_(dDimScale);
                    SAME_(lineStyleParams);
                    SAME_(dTagSetCount);
                    SAME_TEXT_(cTagSetsA);
                    SAME_TEXT_(cTagValuesA);
                    SAME_(bLocked);
                    SAME_(bNewElement);
                    SAME_(bModified);
                    SAME_(bViewIndependent);
                    SAME_(iSolidHole);
                }
#undef SAME_TEXT_
#undef SAME_
            }
    }
}

/* A cell's hatch, watermark and marker are linkages: a cell with a pattern is a region, one
   with none of them is a graphic cell, read alone and, from its facts, over a forest. */
TEST_F(ReadGen, ACellIsARegionByItsPatternLinkageAlone)
{
    // Pattern reading has to be on, since bHatched and the region flag are expected from the hatch
    // added below.
    gSettings.config.bCheckPatterns = 1;
    PatternParams pattern{};
    pattern.SetModifiers(QXSYMB_PATMOD_SPACE1);
    pattern.SetPrimarySpacing(500);
    struct Case
    {
        const char* what;
        UInt16      linkage;   /* a user linkage on the header, 0 for none */
        bool        patterned;
    };
    // The rows cross two questions: is there a user linkage, and is there a pattern. A cell with
    // just a user linkage must stay a graphic cell, and a user linkage ahead of the pattern must
    // not hide it.
    const Case cases[] = {
        {"cell without linkages", 0, false},
        {"cell with a user linkage", 12345, false},
        {"cell with a pattern", 0, true},
        {"cell with a user linkage and a pattern", 12345, true},
    };
    foresttest::Forest forest;
    foresttest::Forest::add(forest.table("CELLS"), "Any", 0, QXFEATURE_TYPE_Cell)->dialog.checks.iColour = 1;
    auto part = line();
    for (const Case& c : cases)
    {
        MSElement header;
        ASSERT_EQ(SUCCESS, mdlCell_create(&header, L"door_1", nullptr, false));
        if (c.linkage)
            append(&header, dgntest::userLinkage(c.linkage, 2, 0));
        MSElementDescr* made = nullptr;
        ASSERT_EQ(SUCCESS, mdlElmdscr_new(&made, nullptr, &header));
        mdlElmdscr_appendElement(made, part.get());
        made->h.isHeader = 1;
        // The pattern is added to the header's descriptor before the cell is stored, so the
        // position read later belongs to a cell that already carries it.
        if (c.patterned)
            ASSERT_EQ(SUCCESS, mdlPattern_addAssociative(&made, &pattern, PATTERN_HATCHTYPE_HATCH));
        const UInt32 pos = mdlElmdscr_addByModelRef(made, model3d);
        mdlElmdscr_freeAll(&made);
        ASSERT_NE(0u, pos);
        // Read while no scope is open. The block below opens one for the lean read only and closes
        // it again before the results are compared.
        const Record alone = readAt(pos);
        Record       lean = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
        {
            ComSymbScanScope scan(forest.head);
            MSElementDescr*  d = nullptr;
            ASSERT_NE(0u, mdlElmdscr_read(&d, pos, model3d, 0, nullptr));
            ComSymbElementFacts facts;
            feature_readElementFacts(&facts, d, model3d);
            facts.stored = true;
            comSymb_readFromElementFacts(facts, pos, model3d, lean.get(), QXSYMB_READ_ALL);
            mdlElmdscr_freeAll(&d);
        }
        for (const QXLIB_ELEMENTSYMBOLOGY* r : {alone.get(), lean.get()})
        {
            const char* how = r == alone.get() ? ", alone" : ", over a forest";
            // The mask holds all three flags a linkage could set, so a patterned cell must have
            // the region flag and neither of the others, and a plain cell none of them.
            EXPECT_EQ(c.patterned ? QXSYMB_CELL_ASSOCREGION : 0,
                      r->iCellFlags & (QXSYMB_CELL_ASSOCREGION | QXSYMB_CELL_WATERMARK | QXSYMB_CELL_MARKER))
                << c.what << how;
            EXPECT_EQ(c.patterned ? 1 : 0, r->bHatched) << c.what << how;
            EXPECT_EQ(c.patterned ? "Associative Region" : "Graphic Cell", text(r->cElementTypeNameA))
                << c.what << how;
        }
    }
}

// ---- the linkage walk never leaves the element ----

TEST_F(ReadGen, LinkageWalkStaysInsideTheElement)
{
    struct Case
    {
        const char*         what;
        std::vector<int>    words;      // stated length of each linkage, 0 = unset
        std::vector<UInt16> ids;
        std::vector<int>    expected;   // ids read
        int                 attribute;
        int                 userBytes;
    };
    // Appended linkages really are 4 words, or 6 in the last row. In the last row 12 bytes are
    // stated, but only 8 remain behind the 4-byte header, so 8 are taken. In the row before, the
    // last linkage has 8 bytes and 4 remain. An overlong linkage is dropped whole, without its id,
    // and ends the walk.
    const Case cases[] = {
        {"one linkage stating more words than the element holds", {200}, {USER_ID}, {}, 0, 0},
        {"a good linkage, then one running past the end", {4, 90}, {SYSTEM_ID, USER_ID}, {SYSTEM_ID}, 0, 0},
        {"an unset length steps 4 words", {0, 4}, {SYSTEM_ID, USER_ID}, {SYSTEM_ID, USER_ID}, USER_ID, 4},
        {"user data stops at the element's end", {6}, {USER_ID}, {USER_ID}, USER_ID, 8},
    };
    for (const Case& c : cases)
    {
        auto el = line();
        // every linkage is appended with 4 words (6 for the last case), then its stated length set
        const int real = c.words.size() == 1 && c.words[0] == 6 ? 6 : 4;
        for (size_t i = 0; i < c.ids.size(); ++i)
            append(el.get(), dgntest::userLinkage(c.ids[i], real - 2, 0x33));
        // The offset of the attributes is held in 2-byte words, hence the doubling. This is where
        // the first appended linkage starts.
        UInt8* at = el->bytes + el->ehdr.attrOffset * 2;
        for (size_t i = 0; i < c.words.size(); ++i)
        {
            auto* h = reinterpret_cast<LinkageHeader*>(at);
            // The low byte holds the length in words less one: 4 words are stored as 3, 200 as
            // 199. Zero there is the unset length. The high byte is kept as it is.
            h->wtf = UInt16((h->wtf & 0xFF00) | (c.words[i] ? (c.words[i] - 1) & 0xFF : 0));
            // Steps by the real size and not by the stated one, so that the next length lands in
            // the next linkage's header.
            at += real * 2;
        }
        // the host refuses such a record in a descriptor: the element alone is read
        Record r = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
        qxSymb_readFromElement(nullptr, el.get(), 0, model3d, r.get());
        std::vector<int> ids;
        // Unused slots of the list are zero in the fresh record, so collecting the other values
        // gives the ids the walk accepted, in order.
        for (int id : r->iLinkageIds)
            if (id)
                ids.push_back(id);
        EXPECT_EQ(c.expected, ids) << c.what;
        EXPECT_EQ(c.attribute, r->iAttributeId) << c.what;
        EXPECT_EQ(c.userBytes, r->iUserDataLength) << c.what;
    }
}

// ---- rotations by angles and back ----

TEST(RotationAngles, RoundTripAndRefusals)
{
    const double deg = M_PI / 180.0;
    struct Row
    {
        double x, y, z, scale;
    };
    // The y angles stay between -90 and 90 degrees, where the split into three angles has one
    // answer; beyond that the same matrix could come back as other angles.
    for (const Row& r : {Row{10, 20, 30, 1}, Row{-45, 60, 170, 2.5}, Row{0, 0, 90, 1}, Row{30, -80, -120, 0.5}})
    {
        RotMatrix m;
        mdlRMatrix_rotate(&m, nullptr, r.x * deg, r.y * deg, r.z * deg);
        // The uniform scale is multiplied into every entry after the rotation is built. The split
        // must find it again and still give the angles of the pure rotation.
        for (auto& row : m.form3d)
            for (double& v : row)
                v *= r.scale;
        double x = 0, y = 0, z = 0, s = 0;
        ASSERT_TRUE(mdlRMatrix_isXRotationYRotationZRotationScale(&m, &x, &y, &z, &s));
        EXPECT_NEAR(r.x, x / deg, 1e-9);
        EXPECT_NEAR(r.y, y / deg, 1e-9);
        EXPECT_NEAR(r.z, z / deg, 1e-9);
        EXPECT_NEAR(r.scale, s, 1e-12);
    }
    // y at 90 degrees: x and z turn about one axis, and the matrix is still rebuilt
    RotMatrix g;
    // Here 20 and 50 degrees cannot be expected back, since other pairs of x and z give the same
    // matrix. The test therefore rebuilds a matrix from the angles it gets and compares the
    // entries. The null last argument shows that the scale may be left out.
    mdlRMatrix_rotate(&g, nullptr, 20 * deg, 90 * deg, 50 * deg);
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(mdlRMatrix_isXRotationYRotationZRotationScale(&g, &x, &y, &z, nullptr));
    RotMatrix back;
    mdlRMatrix_rotate(&back, nullptr, x, y, z);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(g.form3d[i][j], back.form3d[i][j], 1e-12);

    // Four matrices that are no rotation with one positive scale: a reflection, one whose first
    // two rows are not perpendicular (their product is 0.5), one scaled by 2 along a single axis,
    // and one with no scale at all.
    RotMatrix mirror{{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    RotMatrix sheared{{{1, 0.5, 0}, {0, 1, 0}, {0, 0, 1}}};
    RotMatrix stretched{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    RotMatrix zero{};
    for (const RotMatrix* m : {&mirror, &sheared, &stretched, &zero})
        EXPECT_FALSE(mdlRMatrix_isXRotationYRotationZRotationScale(m, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(mdlRMatrix_isXRotationYRotationZRotationScale(nullptr, nullptr, nullptr, nullptr, nullptr));
}

// A scan scope keeps each style number's line-style field and each colour's RGB for the
// model: the symbology read in one scope into one record equals that read alone, standard,
// custom, unknown and ByLevel styles and colours each met again after others; also over a
// forest, where an element whose colour and style are kept takes them without the host.
TEST_F(ReadGen, LineStyleFieldsReadInAScanScopeEqualThoseReadAlone)
{
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(mdlModelRef_getDgnFile(model3d), DGNTABLE_LineStyle, 12,
                                                   L"DASHY", nullptr, 0));
    // The two lists are read in pairs. Values return after others in between, such as style 3 at
    // places 0 and 6 and colour 1 at 0, 2 and 6, and often with a different partner, so a value
    // kept under the wrong number would show. Style 99 has no table entry and reads as its number;
    // colour 300 lies outside the 256 entries.
    const Int32  styles[] = {3, 12, 0, 99, STYLE_BYLEVEL, 12, 3, 7, 99, 0};
    const UInt32 colours[] = {1, 2, 1, 300, 2, 5, 1, 300, 5, 2};
    RgbColorDef  table[256];
    ASSERT_EQ(SUCCESS, mdlColor_getColorTable(table, model3d));
    // Entries 1, 2 and 5 become 10 11 12, 20 21 22 and 50 51 52, so exchanged components or a
    // neighbouring entry cannot pass for the right colour.
    for (UInt8 c : {1, 2, 5})   /* each component its own */
        table[c] = RgbColorDef{UInt8(10 * c), UInt8(10 * c + 1), UInt8(10 * c + 2)};
    ASSERT_EQ(SUCCESS, mdlColor_attachColorTable(table, L"distinct"));
    std::vector<UInt32>      at;
    std::vector<std::string> alone;
    std::vector<Record>      aloneRecords;
    for (size_t i = 0; i < std::size(styles); ++i)
    {
        auto  el = line();
        Int32 style = styles[i];
        UInt32 colour = colours[i], weight = UInt32(i % 4);
        mdlElement_setSymbology(el.get(), &colour, &weight, &style);
        at.push_back(mdlElement_addByModelRef(el.get(), model3d));
        aloneRecords.push_back(readAt(at.back()));
        // The string takes the whole field, including the bytes behind the terminator. That is why
        // the two checks after the loop go through c_str to get the readable part.
        alone.emplace_back(aloneRecords.back()->cLineStyleA, sizeof aloneRecords.back()->cLineStyleA);
    }
    EXPECT_EQ("DASHY", text(alone[1].c_str()));
    EXPECT_EQ("99", text(alone[3].c_str()));

    foresttest::Forest forest;
    foresttest::Forest::add(forest.table("LINES"), "Any", 0, QXFEATURE_TYPE_Linear)->dialog.checks.iColour = 1;
    // The cast gives both list members one type; a bare nullptr would keep the compiler from
    // deducing the list. Null stands for a scope without a forest.
    for (QXLIB_SYMBOLOGYFEATURE* over : {static_cast<QXLIB_SYMBOLOGYFEATURE*>(nullptr), forest.head})
    {
        Record reused = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
        std::memset(reused.get(), 0xA5, sizeof *reused);   // another element's values
        // The optional lets the scope be built with or without an argument and still live until
        // the end of the loop body, across all the reads.
        std::optional<ComSymbScanScope> scan;
        if (over)
            scan.emplace(over);
        else
            scan.emplace();
        ASSERT_TRUE(comSymb_keepsScanValues());
        for (size_t n = 0; n < 2 * at.size(); ++n)   /* twice: all kept the second time */
        {
            const size_t    i = n % at.size();
            MSElementDescr* d = nullptr;
            ASSERT_NE(0u, mdlElmdscr_read(&d, at[i], model3d, 0, nullptr));
            qxSymb_readFromElementExt(d, &d->el, at[i], model3d, reused.get(), QXSYMB_READ_ALL);
            mdlElmdscr_freeAll(&d);
            const QXLIB_ELEMENTSYMBOLOGY& a = *aloneRecords[i];
            // Compared over the full field although the record started as 0xA5 throughout, so a
            // read in a scope has to write the line style field to its end and not just up to the
            // terminator.
            EXPECT_EQ(alone[i], std::string(reused->cLineStyleA, sizeof reused->cLineStyleA))
                << "style " << styles[i] << (over ? " over a forest" : "");
            EXPECT_EQ(a.iColour, reused->iColour) << n;
            EXPECT_EQ(0, std::memcmp(a.rgbColour, reused->rgbColour, sizeof a.rgbColour)) << n;
            EXPECT_EQ(a.iWeight, reused->iWeight) << n;
        }
    }
}

} // namespace

namespace {

// An element's level name is read in the form the feature's level field holds (Windows-1252,
// whole), so the two compare equal: it came in the host's multibyte form, cut at 510 bytes.
TEST_F(ReadGen, LevelNamesReadAsTheFeaturesFieldHoldsThem)
{
    // The first name has a letter outside ASCII that Windows-1252 holds in one byte, 0xE7. The
    // second, with 511 letters, is one longer than a cut at 510 would leave. Together they cover
    // the encoding and the length.
    const std::wstring names[] = {L"Fa\u00e7ade", std::wstring(511, L'L')};
    for (const std::wstring& name : names)
    {
        SCOPED_TRACE(name.size());
        LevelId level = 0;
        ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, name.c_str(), LEVEL_NULL_CODE, &level));
        auto el = line();
        mdlElement_setProperties(el.get(), &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        const UInt32 pos = mdlElement_addByModelRef(el.get(), model3d);
        // The buffer has the size of the record's own field, so the conversion is bound by the
        // same limit as the value it is compared with.
        char feature[sizeof(QXLIB_ELEMENTSYMBOLOGY::cLevelNameA)];
        qxData_wideToCp1252Field(feature, sizeof feature, name.c_str());
        EXPECT_EQ(text(feature), text(readAt(pos)->cLevelNameA));

        // Opened after the first read and closed at the end of each pass, so the reference comes
        // from outside a scope and the second name starts with a new one.
        ComSymbScanScope scope;   // the scan's kept names give the same field
        Record kept = readAt(pos);
        EXPECT_EQ(text(feature), text(kept->cLevelNameA));
    }
}

} // namespace
