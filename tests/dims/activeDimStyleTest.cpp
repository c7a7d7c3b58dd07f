// The active dimension style through the product's accessors: coded values, master units,
// override flags, defaults without a style, terminator symbols and the text style.
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "host/testing.h"
#include "host/testingDgnFile.h"
#include "host/testingDim.h"
#include "host/test_dgn_fixture.h"
#include "mdlModelRef.h"
#include "qxDim.h"
#include "qxDimStyle.h"

namespace {

/* An active file whose active model has 1000 units of resolution per master unit, the
   style "Active" made active, and text styles "STD" (id 4) and "Notes" (id 9). */
class ActiveDim : public dgntest::DgnFixture
{
protected:
    // The handle GetActive returned, not the object SetUp created. Once the styles are reset it no
    // longer stands for the active style, so a test that resets midway has to fetch it again, as
    // the terminator test does.
    DimensionStylePtr active;

    // The base class goes first because model3d and file are used right after it. A failed ASSERT
    // here makes GoogleTest skip the test body, so the tests may rely on the units, both text
    // styles and a non-null handle.
    void SetUp() override
    {
        DgnFixture::SetUp();
        hostTesting::resetDimensionStyles();
        hostTesting::clearKeyins();
        ModelInfo info;
        ASSERT_EQ(SUCCESS, mdlModelRef_getModelInfo(&info, model3d));
        // 1 unit of resolution per sub unit times 1000 sub units per master unit gives 1000. The
        // expected numbers rest on this: 2.5 master units are stored as 2500, and 1200 units of
        // resolution read as 1.2.
        info.uorPerSub = 1;
        info.subPerMaster = 1000;
        ASSERT_EQ(SUCCESS, mdlModelRef_setModelInfo(model3d, &info));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_TextStyle, 4, L"STD", nullptr, 0));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_TextStyle, 9, L"Notes", nullptr, 0));
        DimensionStylePtr s = DimensionStyle::Create(L"Active", file);
        ASSERT_EQ(SUCCESS, s->Add());
        ASSERT_EQ(SUCCESS, s->SetActive());
        active = DimensionStyle::GetActive();
        ASSERT_TRUE(active);
    }

    void TearDown() override
    {
        // Styles are reset while the base fixture is still up, the reverse of the order in SetUp.
        hostTesting::resetDimensionStyles();
        DgnFixture::TearDown();
    }

    // Reads one boolean property of the active style. A failed read is recorded as a test failure
    // with the property number, so an EXPECT_FALSE around this call can't pass unnoticed just
    // because the property could not be read.
    bool flag(DimStyleProp prop)
    {
        bool v = false;
        EXPECT_EQ(SUCCESS, active->GetBooleanProp(v, prop)) << prop;
        return v;
    }
};

// Each row writes through a setter and then checks both the getter and the stored property. All
// rows share one active style with no reset between them, so a row first writes whatever its check
// depends on; several write a different value first to prove that the second write took effect.
TEST_F(ActiveDim, CodedValuesAndMasterUnitsReadBackAsWritten)
{
    struct Case
    {
        const char* what;
        std::function<void()> set;
        std::function<void()> check;
    } cases[] = {
        {"orientation 1 sets location 1 and clears horizontal",
         [] { qxDim_setActiveTextOrient(2); qxDim_setActiveTextOrient(1); },
         [&] {
             // Written and read codes differ: orientation 1 reads back as 0, and orientation 5 in
             // the next row as 2. Feeding a getter's result straight into the setter would
             // therefore not restore the same orientation.
             EXPECT_EQ(1, qxDim_getActiveTextLocation());
             EXPECT_FALSE(flag(DIMSTYLE_PROP_Text_Horizontal_BOOLINT));
             EXPECT_EQ(0, qxDim_getActiveTextOrient());
         }},
        {"orientation 5 is horizontal",
         [] { qxDim_setActiveTextLocation(3); qxDim_setActiveTextOrient(5); },
         [&] {
             EXPECT_TRUE(flag(DIMSTYLE_PROP_Text_Horizontal_BOOLINT));
             EXPECT_EQ(2, qxDim_getActiveTextOrient());
             EXPECT_EQ(3, qxDim_getActiveTextLocation());   // only orientation 1 moves the text
         }},
        {"frame 1 is box only",
         [] { qxDim_setActiveTextFrame(5); qxDim_setActiveTextFrame(1); },
         [&] {
             EXPECT_TRUE(flag(DIMSTYLE_PROP_Text_Box_BOOLINT));
             EXPECT_FALSE(flag(DIMSTYLE_PROP_Text_Capsule_BOOLINT));
             EXPECT_EQ(1, qxDim_getActiveTextFrame());
         }},
        {"frame 5 is capsule only",
         [] { qxDim_setActiveTextFrame(1); qxDim_setActiveTextFrame(5); },
         [&] {
             // Here too the codes differ: 1 reads back as 1, but 5 reads back as 2. Each write
             // also clears the other flag, which the preceding write of the opposite frame makes
             // visible.
             EXPECT_FALSE(flag(DIMSTYLE_PROP_Text_Box_BOOLINT));
             EXPECT_TRUE(flag(DIMSTYLE_PROP_Text_Capsule_BOOLINT));
             EXPECT_EQ(2, qxDim_getActiveTextFrame());
         }},
        {"box and capsule together read 2",
         [&] {
             // The flags are written directly because the setter turns on only one of them for 1
             // or 5. With both on, the getter reports the capsule code, so the capsule takes
             // precedence over the box.
             active->SetBooleanProp(true, DIMSTYLE_PROP_Text_Box_BOOLINT);
             active->SetBooleanProp(true, DIMSTYLE_PROP_Text_Capsule_BOOLINT);
         },
         [] { EXPECT_EQ(2, qxDim_getActiveTextFrame()); }},
        {"frame 0 clears both",
         [] { qxDim_setActiveTextFrame(1); qxDim_setActiveTextFrame(0); },
         [] { EXPECT_EQ(0, qxDim_getActiveTextFrame()); }},
        {"text height in master units is stored in units of resolution",
         [] { qxDim_setActiveTextHeight(2.5, true, false); },
         [&] {
             // The setter's last argument and the getter's second both tell whether the value is
             // in units of resolution. The getter returns the override flag, here true, and the
             // final null call gives false although that flag is still on.
             double h = 0, stored = 0;
             EXPECT_TRUE(qxDim_getActiveTextHeight(&h, false));
             EXPECT_DOUBLE_EQ(2.5, h);
             EXPECT_TRUE(qxDim_getActiveTextHeight(&h, true));
             EXPECT_DOUBLE_EQ(2500, h);
             active->GetDistanceProp(stored, DIMSTYLE_PROP_Text_Height_DISTANCE, mdlModelRef_getDgnModel(model3d));
             EXPECT_DOUBLE_EQ(2500, stored);
             EXPECT_FALSE(qxDim_getActiveTextHeight(nullptr, false));   // no output: nothing read
         }},
        {"text width given in units of resolution stays as given",
         [] { qxDim_setActiveTextWidth(1200, false, true); },
         [] {
             // A false return is the override flag that was written, not a failure: the output is
             // still filled, with 1200 / 1000 = 1.2.
             double w = 0;
             EXPECT_FALSE(qxDim_getActiveTextWidth(&w, false));
             EXPECT_DOUBLE_EQ(1.2, w);
         }},
        {"stack offset in master units",
         [] { qxDim_setActiveStackOffset(0.75); },
         [&] {
             double stored = 0;
             EXPECT_DOUBLE_EQ(0.75, qxDim_getActiveStackOffset());
             active->GetDistanceProp(stored, DIMSTYLE_PROP_General_StackOffset_DISTANCE, nullptr);
             EXPECT_DOUBLE_EQ(750, stored);
         }},
        {"terminator colour read into an output holding 0",
         [] { qxDim_setActiveTermColour(12, true); },
         [] {
             UInt32 c = 0;
             EXPECT_TRUE(qxDim_getActiveTermColour(&c));
             EXPECT_EQ(12u, c);
         }},
        {"a value and its own override flag",
         [] { qxDim_setActiveExtWeight(3, false); qxDim_setActiveDimLevel(64, true); },
         [&] {
             // Each getter hands back the value through the pointer and the override flag as its
             // result. The weight arrives as 3 although its flag is off, so callers must not skip
             // the output on false.
             UInt32 w = 0;
             LevelId l = 0;
             EXPECT_FALSE(qxDim_getActiveExtWeight(&w));
             EXPECT_EQ(3u, w);
             EXPECT_TRUE(qxDim_getActiveDimLevel(&l));
             EXPECT_EQ(64u, l);
             EXPECT_TRUE(flag(DIMSTYLE_PROP_Placement_OverrideLevel_BOOLINT));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.set();
        c.check();
    }
}

TEST_F(ActiveDim, WithoutAnActiveStyleGettersGiveDefaultsAndLeaveOutputs)
{
    // Gives the style active at this point a value other than the default, so that the -1 expected
    // below can't be a leftover reading of it.
    qxDim_setActiveTermHead(4);
    hostTesting::resetDimensionStyles();
    // The premise of the whole test: if a style were still active, the defaults below would prove
    // nothing.
    ASSERT_FALSE(qxDimStyle_getActive());

    const std::vector<std::pair<const char*, double>> doubles = {
        {"ext extent", qxDim_getActiveExtExtent()},   {"ext offset", qxDim_getActiveExtOffset()},
        {"term height", qxDim_getActiveTermHeight()}, {"term leader", qxDim_getActiveTermMinLeader()},
        {"term width", qxDim_getActiveTermWidth()},   {"h margin", qxDim_getActiveTextHorizontalMargin()},
        {"v margin", qxDim_getActiveTextVerticalMargin()},
    };
    for (const auto& [what, v] : doubles)
        EXPECT_EQ(-1.0, v) << what;
    // The defaults vary by getter: -1, 0, 1 or false. A 0 is also a normal reading, for instance
    // of the frame getter after frame 0 was set, so it does not by itself tell that no style is
    // active.
    EXPECT_EQ(-1, qxDim_getActiveTermHead());
    EXPECT_EQ(-1, qxDim_getActiveTextJust());
    EXPECT_EQ(0, qxDim_getActiveTextLocation());
    EXPECT_EQ(0, qxDim_getActiveNotesTextFrame());
    EXPECT_EQ(0, qxDim_getActiveTermFitOptions());
    EXPECT_EQ(0, qxDim_getActiveTextFrame());
    EXPECT_EQ(1, qxDim_getActiveTextOrient());
    EXPECT_FALSE(qxDim_getActiveExtLines());
    // Unlike the plain -1.0 of the distances above, this default goes through the unit conversion:
    // -1 divided by 1000 units per master unit is -0.001.
    EXPECT_DOUBLE_EQ(-1.0 / 1000, qxDim_getActiveStackOffset());

    // Every output starts with a value that no default above uses, and the two booleans start as
    // true, so that a getter writing 0 or false into them would be caught.
    UInt32 colour = 77;
    Int32 style = 77;
    LevelId level = 77;
    double height = 77, scale = 77;
    bool uniform = true, useStyle = true;
    EXPECT_FALSE(qxDim_getActiveTermColour(&colour));
    EXPECT_FALSE(qxDim_getActiveDimLineStyle(&style));
    EXPECT_FALSE(qxDim_getActiveDimLevel(&level));
    EXPECT_FALSE(qxDim_getActiveTextHeight(&height, false));
    qxDim_getActiveTerminatorSymbolUniformScale(&uniform);
    EXPECT_EQ(QX_ERROR, qxDim_getActiveAnnotationScale(&scale, &useStyle));
    EXPECT_EQ(77u, colour);
    EXPECT_EQ(77, style);
    EXPECT_EQ(77u, level);
    EXPECT_EQ(77.0, height);
    EXPECT_EQ(77.0, scale);
    EXPECT_TRUE(uniform);
    EXPECT_TRUE(useStyle);

    // setters do nothing, and making a style active again shows it
    qxDim_setActiveTermHead(9);
    // Resetting dropped the active style but not the entry in the file, so it can be found by
    // name. Its arrowhead still reads -1: neither the 4 written to the earlier active style nor
    // the 9 written with none active reached the file's style.
    DimensionStylePtr again = DimensionStyle::GetByName(L"Active", file);
    ASSERT_EQ(SUCCESS, again->SetActive());
    EXPECT_EQ(-1, qxDim_getActiveTermHead());
}

// Runs the five getter and setter pairs through the same steps: write a symbol, read it, write a
// cell, read it, then check that the other kinds hold no type. Type 1 stands for a symbol and type
// 2 for a cell.
TEST_F(ActiveDim, TerminatorSymbolsRoundTripAndTouchOnlyTheirOwnProperties)
{
    using Get = int (*)(int*, MSWChar*, UInt32*, MSWChar*);
    using Set = int (*)(int, const MSWChar*, const UInt32*, const MSWChar*);
    struct Kind { const char* name; Get get; Set set; DimStyleProp type, character, font, cell; } kinds[] = {
        {"arrow", qxDim_getActiveTerminatorSymbolArrow, qxDim_setActiveTerminatorSymbolArrow,
         DIMSTYLE_PROP_Terminator_ArrowType_INTEGER, DIMSTYLE_PROP_Terminator_ArrowChar_CHAR,
         DIMSTYLE_PROP_Terminator_ArrowFont_FONT, DIMSTYLE_PROP_Terminator_ArrowCellName_MSWCHAR},
        {"dot", qxDim_getActiveTerminatorSymbolDot, qxDim_setActiveTerminatorSymbolDot,
         DIMSTYLE_PROP_Terminator_DotType_INTEGER, DIMSTYLE_PROP_Terminator_DotChar_CHAR,
         DIMSTYLE_PROP_Terminator_DotFont_FONT, DIMSTYLE_PROP_Terminator_DotCellName_MSWCHAR},
        {"note", qxDim_getActiveTerminatorSymbolNote, qxDim_setActiveTerminatorSymbolNote,
         DIMSTYLE_PROP_Terminator_NoteType_INTEGER, DIMSTYLE_PROP_Terminator_NoteChar_CHAR,
         DIMSTYLE_PROP_Terminator_NoteFont_FONT, DIMSTYLE_PROP_Terminator_NoteCellName_MSWCHAR},
        {"origin", qxDim_getActiveTerminatorSymbolOrigin, qxDim_setActiveTerminatorSymbolOrigin,
         DIMSTYLE_PROP_Terminator_OriginType_INTEGER, DIMSTYLE_PROP_Terminator_OriginChar_CHAR,
         DIMSTYLE_PROP_Terminator_OriginFont_FONT, DIMSTYLE_PROP_Terminator_OriginCellName_MSWCHAR},
        {"stroke", qxDim_getActiveTerminatorSymbolStroke, qxDim_setActiveTerminatorSymbolStroke,
         DIMSTYLE_PROP_Terminator_StrokeType_INTEGER, DIMSTYLE_PROP_Terminator_StrokeChar_CHAR,
         DIMSTYLE_PROP_Terminator_StrokeFont_FONT, DIMSTYLE_PROP_Terminator_StrokeCellName_MSWCHAR},
    };
    const UInt32 font = 3;
    for (const Kind& k : kinds)
    {
        SCOPED_TRACE(k.name);
        // a symbol
        EXPECT_EQ(QX_ERROR, k.set(1, L"A", &font, nullptr));
        // The setter returned QX_ERROR, yet the reads below find its values stored, so the return
        // value says nothing about the outcome.
        int type = 0;
        MSWChar symbol[2] = L"";
        UInt32 f = 0;
        // For a symbol the getter leaves the cell name alone. The marker text shows that, where an
        // empty buffer could not tell untouched from cleared.
        MSWChar cell[512] = L"untouched";
        k.get(&type, symbol, &f, cell);
        EXPECT_EQ(1, type);
        EXPECT_STREQ(L"A", symbol);
        EXPECT_EQ(3u, f);
        EXPECT_STREQ(L"untouched", cell);
        // a cell
        k.set(2, nullptr, nullptr, L"ARROW1");
        // The mirror case: with type 2 the cell name is filled and the symbol output keeps its
        // marker. A null font output is accepted.
        MSWChar kept[2] = L"k";
        k.get(&type, kept, nullptr, cell);
        EXPECT_EQ(2, type);
        EXPECT_STREQ(L"ARROW1", cell);
        EXPECT_STREQ(L"k", kept);

        // no property of the other kinds was written
        for (const Kind& other : kinds)
        {
            // Compares addresses, which works because both loops take the rows by reference from
            // the same array. A loop variable held by value would never match, and the kind's own
            // type would then be checked as unwritten.
            if (&other == &k)
                continue;
            int t = -5;
            EXPECT_EQ(DIMSTYLE_STATUS_NotHeld, active->GetIntegerProp(t, other.type)) << other.name;
        }
        // Without a fresh active style, the arrow type written in the first pass would still be
        // held in the dot pass and fail the NotHeld check. The style in the file never received
        // these edits, so making it active again starts clean of them.
        hostTesting::resetDimensionStyles();
        ASSERT_EQ(SUCCESS, DimensionStyle::GetByName(L"Active", file)->SetActive());
        active = DimensionStyle::GetActive();
    }
}

TEST_F(ActiveDim, TextStyleByKeyinAndById)
{
    // an unknown name changes nothing
    active->SetIntegerProp(9, DIMSTYLE_PROP_Text_TextStyleID_INTEGER);
    // The 9 stored just before is a valid id other than STD's, so a failed call that cleared or
    // replaced it would show in the read below. Note the negated error code.
    EXPECT_EQ(-QX_ERROR, qxDimStyle_setActiveTextStyle(L"Missing", model3d, false));
    EXPECT_EQ(-QX_ERROR, qxDimStyle_setActiveTextStyle(nullptr, model3d, false));
    int id = 0;
    active->GetIntegerProp(id, DIMSTYLE_PROP_Text_TextStyleID_INTEGER);
    EXPECT_EQ(9, id);
    EXPECT_EQ(SUCCESS, qxDimStyle_setActiveTextStyle(L"STD", model3d, false));
    active->GetIntegerProp(id, DIMSTYLE_PROP_Text_TextStyleID_INTEGER);
    EXPECT_EQ(4, id);

    // A null in sent marks a name that must be refused, so no key-in may go out for it. A null
    // name is not refused: it sends the text for no style, and the name then reads back empty.
    struct Case { const MSWChar* name; const wchar_t* sent; const MSWChar* readBack; } cases[] = {
        {L"Notes", L"DIMSTYLESET TEXT TEXTSTYLE \"Notes\"", L"Notes"},
        {L"STD", L"DIMSTYLESET TEXT TEXTSTYLE \"STD\"", L"STD"},
        {nullptr, L"DIMSTYLESET TEXT TEXTSTYLE \"Style (none)\"", L""},
        {L"A\";X", nullptr, L""},              // refused: would end the quoted name
        {L"B;DELETE ALL", nullptr, L""},
        {L"C\nX", nullptr, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sent ? c.sent : L"refused");
        hostTesting::clearKeyins();
        // The result is QX_ERROR for names that are sent and for refused ones alike; only the
        // recorded key-ins, emptied for each row, tell them apart.
        EXPECT_EQ(QX_ERROR, qxDim_setActiveTextStyle(c.name));
        const auto& sent = hostTesting::keyins();
        if (!c.sent)
        {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(c.sent, sent[0].keyin);
        EXPECT_EQ(hostTesting::KeyinRecord::Synchronized, sent[0].kind);
        EXPECT_EQ(1, sent[0].literal);
        EXPECT_EQ(-1, sent[0].position);
        // The marker proves that the getter writes an empty string when there is no style, instead
        // of leaving the buffer as it was.
        MSWChar name[512] = L"junk";
        EXPECT_EQ(QX_ERROR, qxDim_getActiveTextStyle(name));
        EXPECT_STREQ(c.readBack, name);
    }
}

// Every source gets its own arrowhead number, so the number found tells where a style came from: 2
// is the file's Active, 8 the library's Active and 7 the library's Shared.
TEST_F(ActiveDim, StylesByNameFromTheFileAndTheLibraries)
{
    std::wstring libPath = dgntest::wide(dir / "dims.dgnlib");
    {
        DgnFileP lib = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&lib, libPath.c_str(), true));
        for (auto [name, head] : {std::pair{L"Shared", 7}, std::pair{L"Active", 8}})
        {
            DimensionStylePtr s = DimensionStyle::Create(name, lib);
            s->SetIntegerProp(head, DIMSTYLE_PROP_Terminator_Arrowhead_INTEGER);
            ASSERT_EQ(SUCCESS, s->Add());
        }
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(lib));
        // Only the path is handed to setDgnLibraries, so the library is saved to disk and released
        // before it is listed.
        mdlDgnFileObj_free(&lib);
    }
    hostTesting::setDgnLibraries({libPath});
    DimensionStylePtr own = DimensionStyle::GetByName(L"Active", file);
    own->SetIntegerProp(2, DIMSTYLE_PROP_Terminator_Arrowhead_INTEGER);
    // Editing the object found by name is not enough; Replace puts the arrowhead 2 into the file's
    // own entry, which the first row then finds.
    ASSERT_EQ(SUCCESS, own->Replace());

    struct Case { const MSWChar* name; bool inFile, inLibs; int status, head; } cases[] = {
        {L"Active", true, true, QX_SUCCESS, 2},    // the file first
        {L"Active", false, false, QX_SUCCESS, 8},  // libraries only
        {L"Active", false, true, QX_SUCCESS, 8},
        {L"Shared", true, true, QX_SUCCESS, 7},
        {L"Shared", true, false, QX_ERROR, -9},    // the file only
        {L"None", true, true, QX_ERROR, -9},
        {nullptr, true, true, QX_ERROR, -9},
    };
    for (const Case& c : cases)
    {
        // A new style for each row holds no arrowhead. When the lookup fails nothing is copied
        // into it, the read leaves head at -9, and a value from an earlier row can't slip through.
        DimensionStylePtr out = DimensionStyle::Create(L"", file);
        EXPECT_EQ(c.status, qxDimStyle_getByName(out.get(), c.name, nullptr, c.inFile, c.inLibs));
        int head = -9;
        out->GetIntegerProp(head, DIMSTYLE_PROP_Terminator_Arrowhead_INTEGER);
        EXPECT_EQ(c.head, head) << (c.name ? c.name : L"null") << c.inFile << c.inLibs;
    }

    // The file has no Shared, so this one comes from the library. The failed call after it leaves
    // Shared active, with its 7.
    EXPECT_EQ(SUCCESS, qxDim_setDimStyleByName(L"Shared"));
    EXPECT_EQ(7, qxDim_getActiveTermHead());
    EXPECT_EQ(QX_ERROR, qxDim_setDimStyleByName(L"None"));
    EXPECT_EQ(7, qxDim_getActiveTermHead());

    // no name: the file's current settings, the active style's edits included
    qxDim_setActiveTermHead(5);
    // Leaving the named style keeps the settings: the name becomes empty while the 5 just written
    // stays, rather than going back to Shared's 7.
    EXPECT_EQ(SUCCESS, mdlDimStyle_setActiveNone());
    EXPECT_STREQ(L"", qxDimStyle_getActive()->GetName());
    EXPECT_EQ(5, qxDim_getActiveTermHead());
    EXPECT_STREQ(L"Shared", DimensionStyle::GetByName(L"Shared", file, StyleIteratorMode::LibrariesOnly)->GetName());
    // The library list outlives the fixture and TearDown doesn't empty it, so it is cleared here
    // for the tests that follow.
    hostTesting::setDgnLibraries({});
}

} // namespace
