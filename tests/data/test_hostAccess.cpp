// The host access layer's units, element, parameter and text functions.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>
#include "dataFixture.h"
#include "mdlParams.h"
#include "qxDgnFile.h"
#include "qxElm.h"
#include "qxParams.h"
#include "qxText.h"

using TString = std::basic_string<TChar>;

namespace {

// Gives the tests a way to set and read the model's linear precision code directly, beside the
// access functions under test.
class HostAccess : public dgntest::DgnFixture
{
protected:
    void setPrecision(int code)
    {
        ModelInfo info;
        // The whole info is read first, so that writing it back changes the precision code and
        // leaves the other fields as they were.
        ASSERT_EQ(SUCCESS, mdlModelRef_getModelInfo(&info, model3d));
        info.linearPrecision = code;
        ASSERT_EQ(SUCCESS, mdlModelRef_setModelInfo(model3d, &info));
    }
    int precision()
    {
        ModelInfo info;
        mdlModelRef_getModelInfo(&info, model3d);
        return info.linearPrecision;
    }
};

// ---- units ----

TEST_F(HostAccess, UnitsOfTheModel)
{
    // the stand-in's default units: m and mm, 10 UORs a millimetre
    WChar master[32], sub[32];
    double perSub = 0, perMaster = 0;
    EXPECT_EQ(0, qxDgnFile_getUnits(master, sub, &perSub, &perMaster, model3d));
    EXPECT_EQ(std::wstring(L"m"), master);
    EXPECT_EQ(std::wstring(L"mm"), sub);
    EXPECT_EQ(10.0, perSub);
    EXPECT_EQ(1000.0, perMaster);
    // UORs per master unit are the product of both factors: 10 per mm times 1000 mm per m gives
    // 10000.
    EXPECT_EQ(10000.0, qxDgnFile_getUnitsByModel(model3d));
    EXPECT_EQ(10000.0, qxDgnFile_getUors());
    EXPECT_EQ(4, qxDgnFile_getNumDecPlaces());

    // unreadable: empty labels and factors of 1
    EXPECT_NE(0, qxDgnFile_getUnits(master, sub, &perSub, &perMaster, nullptr));
    EXPECT_EQ(std::wstring(), master);
    EXPECT_EQ(1.0, perSub);
    EXPECT_EQ(1.0, perMaster);
    // Here the failure value is 0 and not the product of the fallback factors, so a caller must
    // check it before dividing by it.
    EXPECT_EQ(0.0, qxDgnFile_getUnitsByModel(nullptr));
}

TEST_F(HostAccess, UnitsAccuracyFromThePrecisionCode)
{
    struct Case { int code, places; };
    // In the hundreds 1 to 3 the last two digits are the places, up to 8: 203 gives 3 and 308
    // gives 8. The codes 309, 400 and 99 lie outside and fall back to 4.
    for (Case c : {Case{103, 3}, Case{100, 0}, Case{108, 8}, Case{203, 3}, Case{308, 8}, Case{309, 4}, Case{400, 4}, Case{99, 4}})
    {
        setPrecision(c.code);
        EXPECT_EQ(c.places, qxDgnFile_getUnitsAccuracy()) << c.code;
    }
    setPrecision(104);
    qxDgnFile_setUnitsAccuracy(2);
    EXPECT_EQ(102, precision());
    // The setter's range is narrower than the getter's: 108 reads as 8 places, yet setting 8 is
    // refused and leaves the code at 102.
    for (int bad : {8, -1})
    {
        qxDgnFile_setUnitsAccuracy(bad);
        EXPECT_EQ(102, precision());
    }
    // With the file closed there is no code to read, and the getter gives its fallback of 4.
    mdlSystem_closeDesignFile();
    EXPECT_EQ(4, qxDgnFile_getUnitsAccuracy());
}

// ---- elements ----

MSElement rawRecord(int type, UInt32 words, UInt16 flags = 0)
{
    MSElement el;
    // The count is in 16-bit words, so 40 words clear 80 bytes. Only the record's own part is
    // cleared, and words must be large enough to cover the header fields set below.
    std::memset(&el, 0, 2 * words);
    el.ehdr.type = UInt16(type);
    el.ehdr.flags = flags;
    el.ehdr.elementSize = words;
    // The attributes would start where the record ends, so the record has none.
    el.ehdr.attrOffset = words;
    return el;
}

TEST_F(HostAccess, MemorySizesByType)
{
    struct Case { int type; UInt32 larger, smaller; };
    // type 5 has no fixed size: the element's own (40 words)
    for (Case c : {Case{2, 256, 192}, Case{3, 152, 136}, Case{22, 136, 128}, Case{7, 200, 168}, Case{14, 112, 112},
                   Case{17, 208, 176}, Case{25, 56, 56}, Case{87, 192, 192}, Case{5, 80, 80}, Case{66, 80, 80}})
    {
        // Each record has 40 words whatever its type, so an answer other than 80 bytes comes from
        // the type and not from the record. Types 5 and 66 fall back to 40 * 2 = 80.
        MSElement el = rawRecord(c.type, 40);
        EXPECT_EQ(c.larger, qxElm_getMemorySize(&el, true)) << c.type;
        EXPECT_EQ(c.smaller, qxElm_getMemorySize(&el, false)) << c.type;
    }
    EXPECT_EQ(0u, qxElm_getMemorySize(nullptr, true));
}

TEST_F(HostAccess, HeaderBitsAndVisibility)
{
    for (int type : {2, 3, 17, 33, 35, 66})
        EXPECT_TRUE(qxElm_isVisibleType(type)) << type;
    for (int type : {0, 1, 5, 8, 9, 10, 34})
        EXPECT_FALSE(qxElm_isVisibleType(type)) << type;

    // Visibility takes both a visible type and the graphic bit. The second record lacks the bit,
    // and the third has it on type 5, which is not a visible type.
    MSElement graphic = rawRecord(3, 76, ELMHDR_GRAPHIC);
    MSElement notGraphic = rawRecord(3, 76);
    MSElement group = rawRecord(5, 40, ELMHDR_GRAPHIC);
    EXPECT_TRUE(qxElm_isVisible(&graphic));
    EXPECT_FALSE(qxElm_isVisible(&notGraphic));
    EXPECT_FALSE(qxElm_isVisible(&group));
    // No element counts as visible, whereas the complex flag of no element is false.
    EXPECT_TRUE(qxElm_isVisible(nullptr));

    MSElement component = rawRecord(3, 76, ELMHDR_GRAPHIC | ELMHDR_COMPLEX);
    EXPECT_TRUE(qxElm_getComplexFlag(&component));
    EXPECT_FALSE(qxElm_getComplexFlag(&graphic));
    EXPECT_FALSE(qxElm_getComplexFlag(nullptr));
}

TEST_F(HostAccess, LinkageIdsAreFoundPastAZeroLength)
{
    MSElement el;
    DPoint3d pts[2] = {{0, 0, 0}, {1, 0, 0}};
    ASSERT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
    UInt32 ids[] = {0x3333};
    // The line has no linkages yet, so the matches further down come from the ones appended.
    EXPECT_FALSE(qxElm_hasAttributeIdInList(&el, ids, 1));

    // a linkage whose length reads 0 is stepped over as 4 words
    std::vector<UInt8> zero = {0, 0, 0x22, 0x22, 0, 0, 0, 0};
    // The zero-length linkage lies in the middle. A walk that moved on by its length would stay on
    // it, so finding 0x3333 proves that the walk gets past.
    for (const auto& l : {dgntest::userLinkage(0x1111, 2, 0), zero, dgntest::userLinkage(0x3333, 1, 0)})
        ASSERT_EQ(SUCCESS, mdlElement_appendAttributes(&el, int(l.size()), l.data()));
    UInt32 none[] = {0x9999, 0x4444};
    UInt32 some[] = {0x9999, 0x3333};
    UInt32 zeroId[] = {0x2222};
    // One match anywhere in the list is enough: 0x9999 is absent and 0x3333, the second entry,
    // decides.
    EXPECT_TRUE(qxElm_hasAttributeIdInList(&el, some, 2));
    EXPECT_TRUE(qxElm_hasAttributeIdInList(&el, zeroId, 1));
    EXPECT_FALSE(qxElm_hasAttributeIdInList(&el, none, 2));
    // The count limits the search and not the array, so a count of 0 finds nothing even though
    // 0x3333 is in the list.
    EXPECT_FALSE(qxElm_hasAttributeIdInList(&el, some, 0));
}

// The walk over a chain: a cell of two lines, then a line.
class DescrWalk : public HostAccess
{
protected:
    // Owned by the fixture: SetUp builds it and TearDown frees the whole chain.
    MSElementDescr* chain = nullptr;
    void SetUp() override
    {
        HostAccess::SetUp();
        MSElement cell, line;
        DPoint3d pts[2] = {{0, 0, 0}, {1, 0, 0}};
        ASSERT_EQ(SUCCESS, mdlCell_create(&cell, L"DOOR", nullptr, false));
        ASSERT_EQ(SUCCESS, mdlElmdscr_new(&chain, nullptr, &cell));
        // The first two lines become components of the cell. The third gets a descriptor of its
        // own and is chained behind the cell, so the walk has both a level to descend into and a
        // neighbour to go on to.
        for (int i = 0; i < 3; ++i)
        {
            pts[1].x = i + 1;
            ASSERT_EQ(SUCCESS, mdlLine_create(&line, nullptr, pts));
            if (i < 2)
                ASSERT_EQ(SUCCESS, mdlElmdscr_appendElement(chain, &line));
            else
            {
                MSElementDescr* d = nullptr;
                ASSERT_EQ(SUCCESS, mdlElmdscr_new(&d, nullptr, &line));
                // From here on the line is reached through chain and is freed with it.
                ASSERT_EQ(SUCCESS, mdlElmdscr_addToChain(chain, d));
            }
        }
    }
    void TearDown() override
    {
        // The descriptors are freed while the base fixture is still up, the reverse of the order
        // in SetUp.
        mdlElmdscr_freeAll(&chain);
        HostAccess::TearDown();
    }

    // Carries the scripted answers into the callback and brings back what it saw.
    struct Visit
    {
        std::vector<int> seen;                 // types (cell 2, line 3) in visiting order
        std::vector<int> answers;              // answer i for call i, 0 past the end
        DgnModelRefP model = nullptr;
    };
    // Static, so that it can be passed as a plain callback; the Visit arrives through the user
    // pointer.
    static int record(MSElement* el, void* user, DgnModelRefP model, MSElementDescr* dscr)
    {
        auto* v = static_cast<Visit*>(user);
        EXPECT_EQ(&dscr->el, el);
        v->model = model;
        // The index of this call is taken before the push, so the first call reads answer 0.
        size_t i = v->seen.size();
        v->seen.push_back(mdlElement_getType(el));
        return i < v->answers.size() ? v->answers[i] : 0;
    }
};

TEST_F(DescrWalk, VisitsHeadersThenComponentsDepthFirst)
{
    struct Case { std::vector<int> answers; std::vector<int> seen; int result; };
    // An answer of 0 goes on and 1 skips the components. With {1} the walk passes from the cell to
    // the chained line, whose 0 becomes the result; with {1, 5} that line's 5 does. With {0, 7}
    // the first component ends the walk.
    for (const Case& c : {Case{{}, {2, 3, 3, 3}, 0},
                          Case{{1}, {2, 3}, 0},              // the header skips its components
                          Case{{0, 7}, {2, 3}, 7},           // any other result stops the walk
                          Case{{1, 5}, {2, 3}, 5}})
    {
        Visit v;
        v.answers = c.answers;
        EXPECT_EQ(c.result, qxElm_modifyElementDescr(&chain, model3d, 0, record, &v));
        EXPECT_EQ(c.seen, v.seen);
        EXPECT_EQ(model3d, v.model);
    }
}

TEST_F(DescrWalk, ResultOfSkippedAndEmptyChains)
{
    // a skipped header that ends the chain gives its 1
    MSElementDescr* cellOnly = nullptr;
    // The copy leaves out the line chained behind the cell. No later answer then replaces the
    // header's 1, as happened with the full chain.
    ASSERT_EQ(SUCCESS, mdlElmdscr_duplicateSingle(&cellOnly, chain));
    Visit v;
    v.answers = {1};
    EXPECT_EQ(1, qxElm_modifyElementDescr(&cellOnly, model3d, 0, record, &v));
    mdlElmdscr_freeAll(&cellOnly);

    // A null head and a null pointer to the head are both refused before the callback could run.
    MSElementDescr* empty = nullptr;
    EXPECT_EQ(QX_ERROR, qxElm_modifyElementDescr(&empty, model3d, 0, record, &v));
    EXPECT_EQ(QX_ERROR, qxElm_modifyElementDescr(nullptr, model3d, 0, record, &v));
}

// ---- active parameters ----

TEST_F(HostAccess, ActiveTextParameters)
{
    ASSERT_TRUE(hostTesting::setActiveParam(ACTIVEPARAM_CELLNAME, L"DOOR\u00e91"));
    ASSERT_TRUE(hostTesting::setActiveParam(ACTIVEPARAM_CELLLIB, L"C:\\cells\\doors.cel"));
    TChar text[16];
    // The count leaves out the terminator, so 15 characters need the buffer of 16.
    EXPECT_EQ(0, qxParams_getActiveTChar(text, 15, ACTIVEPARAM_CELLNAME));
    EXPECT_EQ(TString(TEXT("DOOR\u00e91")), text);
    // The path is cut to its first 4 characters, "C:\c", and the call still reports success.
    EXPECT_EQ(0, qxParams_getActiveTChar(text, 4, ACTIVEPARAM_CELLLIB));
    EXPECT_EQ(TString(TEXT("C:\\c")), text);
    EXPECT_NE(0, qxParams_getActiveTChar(text, 15, 9999));
    EXPECT_EQ(QX_ERROR, qxParams_getActiveTChar(nullptr, 15, ACTIVEPARAM_CELLNAME));
    // Emptied again so that the values do not carry over into later tests.
    hostTesting::setActiveParam(ACTIVEPARAM_CELLNAME, L"");
    hostTesting::setActiveParam(ACTIVEPARAM_CELLLIB, L"");
}

// ---- text and fonts ----

TEST_F(HostAccess, TextElementsWithTheirFields)
{
    // A quarter turn about z: the x axis, which is the first column, becomes (0, 1, 0). The checks
    // on form3d[1][0] and form3d[0][0] read that column.
    RotMatrix quarter{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    DPoint3d origin{100, 200, 5};
    TextSizeParam size{2.5, 3.0, 0, {}};
    TextParamWide params{};
    params.font = 3;
    params.just = 7;
    // Each field is start, length and justification, and the values come back as given.
    TextEDField fields[2] = {{7, 4, 0}, {13, 2, 1}};
    TextEDParam ed{2, fields};
    MSElement el;
    ASSERT_EQ(SUCCESS, mdlText_create(&el, nullptr, L"Name: ____ N\u00b0__", &origin, &quarter, &size, &params, &ed, nullptr));

    MSWChar text[256];
    DPoint3d o, u;
    RotMatrix r;
    TextSizeParam s;
    TextParamWide p;
    TextEDParam e{};
    ASSERT_EQ(0, qxText_extractWide(text, &o, &u, &r, &s, &p, &e, &el));
    EXPECT_EQ(std::wstring(L"Name: ____ N\u00b0__"), text);
    EXPECT_EQ(200.0, o.y);
    EXPECT_EQ(5.0, u.z);
    EXPECT_NEAR(1.0, r.form3d[1][0], 1e-12);
    EXPECT_NEAR(0.0, r.form3d[0][0], 1e-12);
    EXPECT_EQ(2.5, s.width);
    EXPECT_EQ(3.0, s.height);
    EXPECT_EQ(3u, p.font);
    EXPECT_EQ(7, p.just);
    ASSERT_EQ(2, e.numEDFields);
    EXPECT_EQ(4, e.edField[0].len);
    EXPECT_EQ(13, e.edField[1].start);
    EXPECT_EQ(1, e.edField[1].just);
    // The extraction allocates the field array and the caller has to free it.
    dlmSystem_mdlFree(e.edField);

    // every output optional; the text cut to 255 characters; errors
    EXPECT_EQ(0, qxText_extractWide(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &el));
    std::wstring longText(300, L'x');
    ASSERT_EQ(SUCCESS, mdlText_create(&el, nullptr, longText.c_str(), &origin, nullptr, &size, &params, nullptr, nullptr));
    ASSERT_EQ(0, qxText_extractWide(text, nullptr, nullptr, nullptr, nullptr, nullptr, &e, &el));
    // 255 characters and the terminator fill the 256-character buffer exactly.
    EXPECT_EQ(255u, std::wcslen(text));
    EXPECT_EQ(0, e.numEDFields);
    // a short text after the long one holds only its own characters
    ASSERT_EQ(SUCCESS, mdlText_create(&el, nullptr, L"AB", &origin, nullptr, &size, &params, nullptr, nullptr));
    ASSERT_EQ(0, qxText_extractWide(text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &el));
    EXPECT_EQ(std::wstring(L"AB"), text);
    EXPECT_EQ(QX_ERROR, qxText_extractWide(text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    DPoint3d pts[2] = {{0, 0, 0}, {1, 0, 0}};
    ASSERT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
    // An element that is not a text gives an error.
    EXPECT_NE(0, qxText_extractWide(text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &el));
}

TEST_F(HostAccess, FontNamesByNumber)
{
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_Font, 3, L"Engineering", nullptr, 0));
    // An entry with an empty name, which is not the same as a number without an entry.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_Font, 4, L"", nullptr, 0));
    WChar name[64];
    EXPECT_EQ(0, qxText_getFontNameFromNum(name, 3, model3d));
    EXPECT_EQ(std::wstring(L"Engineering"), name);
    // The status reports the missing font, but the number is still written as text, so the caller
    // has something to show.
    EXPECT_EQ(QX_ERROR, qxText_getFontNameFromNum(name, 57, model3d));
    EXPECT_EQ(std::wstring(L"57"), name);
    EXPECT_EQ(QX_ERROR, qxText_getFontNameFromNum(nullptr, 3, model3d));

    struct Case { int number; const wchar_t* name; int status; };
    // Number 4 has an entry without a name and gives "4" with success, while 57 has no entry and
    // gives "57" with an error. INT32_MIN has no positive counterpart in 32 bits, so a conversion
    // that merely negates the number would overflow.
    for (Case c : {Case{3, L"Engineering", 0}, Case{4, L"4", 0}, Case{57, L"57", QX_ERROR}, Case{-7, L"-7", QX_ERROR},
                   Case{INT32_MIN, L"-2147483648", QX_ERROR}})
    {
        EXPECT_EQ(c.status, qxText_getFontNameFromNumAndModel(name, c.number, -1, model3d)) << c.number;
        EXPECT_EQ(std::wstring(c.name), name);
    }

    // installed or not is the system's matter, not the file's
    DgnFontCP font = qxText_getFontByNumber(3, model3d);
    ASSERT_NE(nullptr, font);
    EXPECT_TRUE(font->IsPresent());
    // The name matches whatever its case, both here and when it is restored below. The same font
    // object then answers differently, so it looks the state up on each call.
    hostTesting::setFontMissing(L"ENGINEERING", true);
    EXPECT_FALSE(font->IsPresent());
    hostTesting::setFontMissing(L"engineering", false);

    // Without an open file the table is gone, and even number 3 falls back to its digits.
    mdlSystem_closeDesignFile();
    EXPECT_EQ(QX_ERROR, qxText_getFontNameFromNum(name, 3, nullptr));
    EXPECT_EQ(std::wstring(L"3"), name);
}

} // namespace
