// Place commands and chaining statements of the feature key-in text, built and read back.
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include "featureKeyinPlace.h"
#include "mainSettings.h"

namespace {

// Restores the shapes-as-linear switch after each test.
class Place : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so the switch is read before the test
    // body runs. The destructor puts it back even when an ASSERT leaves the body early, which
    // keeps one test from changing the tables used by the next.
    UInt8 saved = gSettings.config.bCheckShapesAsLinear;
    ~Place() override { gSettings.config.bCheckShapesAsLinear = saved; }
    void shapesAsLinear(bool on) { gSettings.config.bCheckShapesAsLinear = on ? 1 : 0; }
};

// An element type with no statement of its own, such as 5, 0 or 105, gives status 0x8000 but still
// writes "place smartline". A caller therefore gets a usable default and can tell from the status
// that it was not a real match. A null buffer gives the same status.
TEST_F(Place, DefaultPlacementOfElementTypes)
{
    struct Row { int type; const wchar_t* text; int status; };
    const Row rows[] = {
        {3, L"place line", 0},           {4, L"place smartline", 0},        {22, L"place smartline", 0},
        {35, L"place cell icon", 0},     {14, L"place shape", 0},           {17, L"place dialogtext", 0},
        {27, L"place curve icon", 0},    {33, L"dimcreate linear size", 0}, {37, L"attach tags", 0},
        {5, L"place smartline", 0x8000}, {0, L"place smartline", 0x8000},   {105, L"place smartline", 0x8000},
    };
    for (const Row& r : rows)
    {
        // The buffer starts with other text, so a builder that leaves it alone cannot pass by
        // accident.
        wchar_t out[64] = L"junk";
        EXPECT_EQ(featureKeyin_getPlaceKeyinFromElementType(out, r.type), r.status) << r.type;
        EXPECT_STREQ(out, r.text) << r.type;
    }
    EXPECT_EQ(featureKeyin_getPlaceKeyinFromElementType(nullptr, 3), 0x8000);
}

TEST_F(Place, CellStatements)
{
    struct PlaceRow { int kind, placement; bool rotated, interactive; const wchar_t* text; };
    // For kind 0, placement 1 adds "absolute" and 2 adds "relative", with "interactive" in front
    // when asked for. Rotation suppresses the placement word: placement 2 gives "place cell
    // relative" without it, but "place cell icon" with it. The other kinds have fixed statements.
    const PlaceRow placeRows[] = {
        {0, 2, true, false, L"place cell icon"},
        {0, 2, true, true, L"place cell interactive"},
        {0, 0, false, false, L"place cell icon"},
        {0, 1, false, false, L"place cell absolute"},
        {0, 1, false, true, L"place cell interactive absolute"},
        {0, 2, false, false, L"place cell relative"},
        {0, 2, false, true, L"place cell interactive relative"},
        {1, 2, false, false, L"pattern area"},
        {3, 0, false, true, L"place terminator"},
        {5, 0, false, false, L"zrt place cellwithtype"},
        {6, 0, false, false, L"untouched"},
        {-1, 0, false, false, L"untouched"},
    };
    for (const PlaceRow& r : placeRows)
    {
        wchar_t out[64] = L"untouched";
        // The status is 0 even for kinds 6 and -1, which write nothing. Only the unchanged buffer
        // shows that no statement was built, so a caller has to prepare the buffer first.
        EXPECT_EQ(featureKeyin_getPlaceCellKeyin(out, r.kind, r.placement, r.rotated, r.interactive), 0);
        EXPECT_STREQ(out, r.text) << r.kind << " " << r.placement;
    }

    struct ActiveRow { int kind, placement; const wchar_t* text; };
    // Kinds 0 and 5 share the "ar=" form for placement 2, and placement 1 turns it into "ac=". The
    // unknown kind 9 again reports 0 and leaves the buffer as it was.
    const ActiveRow activeRows[] = {
        {0, 2, L"ar=DOOR"}, {0, 1, L"ac=DOOR"}, {5, 2, L"ar=DOOR"}, {1, 2, L"ap=DOOR"},
        {2, 0, L"pt=DOOR"}, {3, 2, L"lt=DOOR"}, {4, 0, L"tfset active ccell DOOR"}, {9, 0, L"untouched"},
    };
    for (const ActiveRow& r : activeRows)
    {
        wchar_t out[64] = L"untouched";
        EXPECT_EQ(featureKeyin_getActiveCellKeyin(out, r.kind, r.placement, L"DOOR"), 0);
        EXPECT_STREQ(out, r.text) << r.kind;
    }
    wchar_t out[64];
    // A missing cell name is refused with 0x8000, unlike an unknown kind.
    EXPECT_EQ(featureKeyin_getActiveCellKeyin(out, 0, 0, nullptr), 0x8000);
}

TEST_F(Place, CellScales)
{
    struct Row { int kind; DPoint3d scale; bool x, y, z; double factor; const wchar_t* text; };
    // Three equal scales with every axis switched on shrink to one "as=" statement. If one differs
    // or an axis is off, each axis that is on gets its own. The factor is multiplied in before
    // formatting, so 2 times 0.5 is written as 1.0000. Kinds 1 and 3 write a single statement, and
    // kind 3 does so even with no axis switched on.
    const Row rows[] = {
        {0, {2, 2, 2}, true, true, true, 1, L"as=2.0000;\n"},
        {0, {2, 2, 3}, true, true, true, 1, L"xs=2.0000;\nys=2.0000;\nzs=3.0000;\n"},
        {2, {2, 2, 2}, true, false, true, 1, L"xs=2.0000;\nzs=2.0000;\n"},
        {4, {1, 2, 3}, false, true, false, 0.5, L"ys=1.0000;\n"},
        {1, {2, 3, 4}, false, true, true, 1, L"ps=3.0000;\n"},
        {3, {2, 3, 4}, false, false, false, 1, L"ts=4.0000;\n"},
        {6, {2, 2, 2}, true, true, true, 1, L""},
        // a statement that cannot fit its 64 characters is left out
        {0, {1e80, 1, 1}, true, true, false, 1, L"ys=1.0000;\n"},
    };
    for (const Row& r : rows)
    {
        wchar_t out[512] = L"old";
        // The argument 4 is the number of decimals. The status stays 0 when a statement is left
        // out for its length: 1e80 written in full has 81 digits before the point, so "xs=" is
        // dropped and "ys=" still follows. Kind 6 empties the buffer where the cell builders above
        // leave it alone.
        EXPECT_EQ(featureKeyin_getActiveCellScaleKeyin(out, r.kind, &r.scale, 4, r.x, r.y, r.z, r.factor), 0);
        EXPECT_STREQ(out, r.text) << r.kind;
    }
}

TEST_F(Place, ChooseCell)
{
    struct Row { int mode; bool open; const wchar_t* file; int status; const wchar_t* text; };
    // Mode 1 names a file only when the open flag is set and the name is neither null nor empty.
    // In the other cases it falls back to the plain statement that loads the cell selector. The
    // modes run from 1 to 4, and a value on either side fails without touching the buffer.
    const Row rows[] = {
        {1, false, L"x.cel", 0, L"cellsel clear;mdl load cellsel"},
        {1, true, L"", 0, L"cellsel clear;mdl load cellsel"},
        {1, true, nullptr, 0, L"cellsel clear;mdl load cellsel"},
        {1, true, L"c:/cells/doors.cel", 0, L"mdl keyin cellsel cellsel file open c:/cells/doors.cel"},
        {2, false, nullptr, 0, L"Quillmarsh draftcmd selectcell dialog"},
        {3, false, nullptr, 0, L"show library"},
        {4, false, nullptr, 0, L"tfdialog compound cell"},
        {0, true, L"x.cel", 0x8000, L"untouched"},
        {5, false, nullptr, 0x8000, L"untouched"},
    };
    for (const Row& r : rows)
    {
        wchar_t out[128] = L"untouched";
        EXPECT_EQ(featureKeyin_getChooseCellKeyin(out, r.mode, r.open, r.file), r.status) << r.mode;
        EXPECT_STREQ(out, r.text) << r.mode;
    }
}

TEST_F(Place, SelectorBuilders)
{
    using Builder = int (*)(wchar_t*, int);
    struct Row { const char* what; Builder build; bool shapesLinear; int selector; int status; const wchar_t* text; };
    // The rows probe the edges of each selector range. The switch changes the linear list:
    // selector 5 is a line or a composite, and the last entry is 11 or 16. The text selectors
    // start at 0 and have a gap, with 3 refused and 6 accepted. A refused selector clears the
    // buffer, except for dimensions, where 19 returns 0 and leaves "old" in place.
    const Row rows[] = {
        {"linear", featureKeyin_getLinearPlaceKeyinFromDialog, false, 5, 0, L"place line;\n"},
        {"linear", featureKeyin_getLinearPlaceKeyinFromDialog, true, 5, 0, L"place composite;\n"},
        {"linear", featureKeyin_getLinearPlaceKeyinFromDialog, false, 11, 0, L"place Line2Points;\n"},
        {"linear", featureKeyin_getLinearPlaceKeyinFromDialog, false, 12, 0x8000, L""},
        {"linear", featureKeyin_getLinearPlaceKeyinFromDialog, true, 16, 0, L"place Line2Points;\n"},
        {"linear", featureKeyin_getLinearPlaceKeyinFromDialog, true, 17, 0x8000, L""},
        {"linear", featureKeyin_getLinearPlaceKeyinFromDialog, true, 0, 0x8000, L""},
        {"shape", featureKeyin_getShapePlaceKeyinFromDialog, false, 6, 0, L"place shape;\n"},
        {"shape", featureKeyin_getShapePlaceKeyinFromDialog, false, 7, 0x8000, L""},
        {"hatch", featureKeyin_getHatchPlaceKeyinFromDialog, false, 9, 0, L"crosshatch icon;\n"},
        {"hatch", featureKeyin_getHatchPlaceKeyinFromDialog, false, 29, 0, L"pattern line multiple;\n"},
        {"hatch", featureKeyin_getHatchPlaceKeyinFromDialog, false, 30, 0x8000, L""},
        {"3d", featureKeyin_get3DPlaceKeyinFromDialog, false, 10, 0, L"place slab icon;\n"},
        {"3d", featureKeyin_get3DPlaceKeyinFromDialog, false, 15, 0, L"terrainmodel import landxml;\n"},
        {"text", featureKeyin_getTextPlaceKeyinFromDialog, false, 0, 0, L"place dialogtext icon;\n"},
        {"text", featureKeyin_getTextPlaceKeyinFromDialog, false, 2, 0, L"quillmarsh draftcmd placetext;\n"},
        {"text", featureKeyin_getTextPlaceKeyinFromDialog, false, 3, 0x8000, L""},
        {"text", featureKeyin_getTextPlaceKeyinFromDialog, false, 6, 0, L"place node icon;\n"},
        {"text", featureKeyin_getTextPlaceKeyinFromDialog, false, 7, 0x8000, L""},
        {"note", featureKeyin_getNotePlaceKeyinFromDialog, false, 2, 0, L"notemode callout;place note;\n"},
        {"note", featureKeyin_getNotePlaceKeyinFromDialog, false, 0, 0x8000, L""},
        {"dim", featureKeyin_getDimPlaceKeyinFromDialog, false, 4, 0, L"dimcreate element labelline"},
        {"dim", featureKeyin_getDimPlaceKeyinFromDialog, false, 18, 0, L"dimcreate center mark"},
        {"dim", featureKeyin_getDimPlaceKeyinFromDialog, false, 19, 0, L"old"},
    };
    for (const Row& r : rows)
    {
        // The switch is set before each call because the linear builder reads it while it runs.
        // The dimension statements come without the closing ";\n" that the others carry.
        shapesAsLinear(r.shapesLinear);
        wchar_t out[128] = L"old";
        EXPECT_EQ(r.build(out, r.selector), r.status) << r.what << " " << r.selector;
        EXPECT_STREQ(out, r.text) << r.what << " " << r.selector;
    }
}

TEST_F(Place, SelectorRecognisers)
{
    using Reader = int (*)(UInt8*, const wchar_t*);
    struct Row { const char* what; Reader read; bool shapesLinear; const wchar_t* statement; int value; };
    // A value of -1 marks a statement that must not be recognised. Case is ignored throughout. The
    // linear reader wants the whole statement, so "place line icon" is refused, while the text
    // reader accepts further words after a match but not a longer word: "place dialogtext icon x"
    // is 0 and "place textual" fails. Some selectors have several spellings, such as the two
    // dimension statements that both give 8.
    const Row rows[] = {
        {"linear", featureKeyin_getLinearPlaceDialogFromKeyin, false, L"place line", 5},
        {"linear", featureKeyin_getLinearPlaceDialogFromKeyin, true, L"place line", 8},
        {"linear", featureKeyin_getLinearPlaceDialogFromKeyin, false, L"PLACE BSPLINE", 2},
        {"linear", featureKeyin_getLinearPlaceDialogFromKeyin, true, L"place bspline", 3},
        {"linear", featureKeyin_getLinearPlaceDialogFromKeyin, false, L"place shape", 13},
        {"linear", featureKeyin_getLinearPlaceDialogFromKeyin, true, L"place shape", 13},
        {"linear", featureKeyin_getLinearPlaceDialogFromKeyin, false, L"place block", 2},
        {"linear", featureKeyin_getLinearPlaceDialogFromKeyin, false, L"place line2points", 11},
        {"linear", featureKeyin_getLinearPlaceDialogFromKeyin, false, L"place line icon", -1},
        {"shape", featureKeyin_getShapePlaceDialogFromKeyin, false, L"place polygon", 5},
        {"shape", featureKeyin_getShapePlaceDialogFromKeyin, false, L"place line", -1},
        {"3d", featureKeyin_get3DPlaceDialogFromKeyin, false, L"place slab", 10},
        {"3d", featureKeyin_get3DPlaceDialogFromKeyin, false, L"Place Slab Icon", 10},
        {"3d", featureKeyin_get3DPlaceDialogFromKeyin, false, L"place wedge", 14},
        {"text", featureKeyin_getTextPlaceDialogFromKeyin, false, L"kestrand draftcmd placetext x", 2},
        {"text", featureKeyin_getTextPlaceDialogFromKeyin, false, L"Quillmarsh DraftCmd PlaceText", 2},
        {"text", featureKeyin_getTextPlaceDialogFromKeyin, false, L"place dialogtext", 0},
        {"text", featureKeyin_getTextPlaceDialogFromKeyin, false, L"place dialogtext icon x", 0},
        {"text", featureKeyin_getTextPlaceDialogFromKeyin, false, L"place text", 1},
        {"text", featureKeyin_getTextPlaceDialogFromKeyin, false, L"place textual", -1},
        {"text", featureKeyin_getTextPlaceDialogFromKeyin, false, L"place node icon", 6},
        {"text", featureKeyin_getTextPlaceDialogFromKeyin, false, L"place bilingualtext x", 4},
        {"note", featureKeyin_getNotePlaceDialogFromKeyin, false, L"notemode callout", 2},
        {"note", featureKeyin_getNotePlaceDialogFromKeyin, false, L"place note", -1},
        {"dim", featureKeyin_getDimPlaceDialogFromKeyin, false, L"label line", 4},
        {"dim", featureKeyin_getDimPlaceDialogFromKeyin, false, L"dimension size", 8},
        {"dim", featureKeyin_getDimPlaceDialogFromKeyin, false, L"dimension element", 8},
        {"dim", featureKeyin_getDimPlaceDialogFromKeyin, false, L"DIMCREATE ORDINATE", 17},
        {"dim", featureKeyin_getDimPlaceDialogFromKeyin, false, L"dimension", -1},
    };
    for (const Row& r : rows)
    {
        shapesAsLinear(r.shapesLinear);
        // 99 is no selector in the table, so it shows whether the reader wrote anything. On
        // failure the output must keep it.
        UInt8 value = 99;
        EXPECT_EQ(r.read(&value, r.statement), r.value < 0 ? 0x8000 : 0) << r.what;
        EXPECT_EQ(value, r.value < 0 ? 99 : r.value) << r.what << " " << testing::PrintToString(std::wstring(r.statement));
        // The output pointer may be null. The call then only tells whether the statement is
        // recognised, with the same status as before.
        EXPECT_EQ(r.read(nullptr, r.statement), r.value < 0 ? 0x8000 : 0);
    }
    // written back in its first form
    UInt8 value = 0;
    // Reading and building are not exact inverses here. "label line" is accepted as selector 4,
    // but the builder has one statement for each selector and writes the "dimcreate" form.
    ASSERT_EQ(featureKeyin_getDimPlaceDialogFromKeyin(&value, L"label line"), 0);
    wchar_t out[64];
    featureKeyin_getDimPlaceKeyinFromDialog(out, value);
    EXPECT_STREQ(out, L"dimcreate element labelline");
}

TEST_F(Place, HatchRecogniser)
{
    struct Row { const wchar_t* statement; int value, kind; };
    // This reader returns two values, the selector over the whole list and the family it falls in:
    // 0 for hatch, 1 for crosshatch, 2 for pattern area and 3 for pattern line. Bare "hatch" and
    // "pattern line" are accepted, but bare "crosshatch" is not. On failure neither output is
    // written.
    const Row rows[] = {
        {L"hatch", 1, 0},         {L"hatch fence", 8, 0},         {L"crosshatch flood", 11, 1},
        {L"pattern area icon", 17, 2}, {L"pattern line", 26, 3}, {L"pattern line multiple", 29, 3},
        {L"Pattern Line Icon", 25, 3}, {L"crosshatch", -1, -1},
    };
    for (const Row& r : rows)
    {
        UInt8 kind = 99, value = 99;
        EXPECT_EQ(featureKeyin_getHatchPlaceDialogFromKeyin(&kind, &value, r.statement), r.value < 0 ? 0x8000 : 0);
        EXPECT_EQ(value, r.value < 0 ? 99 : r.value);
        EXPECT_EQ(kind, r.kind < 0 ? 99 : r.kind);
    }
}

// Every table entry comes back as the selector it was built from.
TEST_F(Place, BuiltStatementsReadBack)
{
    using Builder = int (*)(wchar_t*, int);
    using Reader = int (*)(UInt8*, const wchar_t*);
    struct Table { const char* what; Builder build; Reader read; bool shapesLinear; int first, last; };
    // The bounds are the full selector ranges of each list. The linear list appears twice because
    // the switch selects both its entries and its length, and builder and reader must see the same
    // setting for the number to survive.
    const Table tables[] = {
        {"linear", featureKeyin_getLinearPlaceKeyinFromDialog, featureKeyin_getLinearPlaceDialogFromKeyin, false, 1, 11},
        {"linear", featureKeyin_getLinearPlaceKeyinFromDialog, featureKeyin_getLinearPlaceDialogFromKeyin, true, 1, 16},
        {"shape", featureKeyin_getShapePlaceKeyinFromDialog, featureKeyin_getShapePlaceDialogFromKeyin, false, 1, 6},
        {"3d", featureKeyin_get3DPlaceKeyinFromDialog, featureKeyin_get3DPlaceDialogFromKeyin, false, 1, 15},
    };
    for (const Table& t : tables)
    {
        shapesAsLinear(t.shapesLinear);
        for (int selector = t.first; selector <= t.last; selector++)
        {
            wchar_t out[128];
            ASSERT_EQ(t.build(out, selector), 0);
            std::wstring statement(out);
            // The readers take a statement without its terminator, so the last two characters are
            // cut off before reading back.
            statement.resize(statement.size() - 2);   // ";\n"
            // The ranges start at 1, so a reader that reports success without writing leaves 0 and
            // fails the comparison.
            UInt8 value = 0;
            EXPECT_EQ(t.read(&value, statement.c_str()), 0) << t.what << " " << selector;
            EXPECT_EQ(value, selector) << t.what;
        }
    }
    // Hatches need a loop of their own because their reader has an extra output for the family.
    // Only the selector is compared here.
    for (int selector = 1; selector <= 29; selector++)
    {
        wchar_t out[128];
        ASSERT_EQ(featureKeyin_getHatchPlaceKeyinFromDialog(out, selector), 0);
        std::wstring statement(out, wcslen(out) - 2);
        UInt8 kind = 0, value = 0;
        EXPECT_EQ(featureKeyin_getHatchPlaceDialogFromKeyin(&kind, &value, statement.c_str()), 0);
        EXPECT_EQ(value, selector);
    }
    // Dimension statements have no terminator to cut, so the built text goes straight to the
    // reader.
    for (int selector = 1; selector <= 18; selector++)
    {
        wchar_t out[128];
        featureKeyin_getDimPlaceKeyinFromDialog(out, selector);
        UInt8 value = 0;
        EXPECT_EQ(featureKeyin_getDimPlaceDialogFromKeyin(&value, out), 0);
        EXPECT_EQ(value, selector);
    }
}

TEST_F(Place, ChainingStatementsBuilt)
{
    struct Row { bool onReset; int mode; const char* command; bool orReset; int status; const wchar_t* text; const char* commandAfter; };
    // Mode 0 chooses elements, 1 runs the command as typed, 2 puts "Quillmarsh Draft" before it
    // and 3 restarts without using it. Any other mode fails and changes neither buffer. Mode 0
    // also writes "choose element" back into the command, replacing "old", so the caller's field
    // matches the statement.
    const Row rows[] = {
        {false, 0, "", false, 0, L"Quillmarsh DraftCmd PostPlaceCmd choose element;\n", "choose element"},
        {false, 0, "old", true, 0, L"Quillmarsh DraftCmd PostPlaceOrResetCmd choose element;\n", "choose element"},
        {false, 1, "fit view", false, 0, L"Quillmarsh DraftCmd PostPlaceCmd fit view;\n", "fit view"},
        {false, 2, "ROADS.Kerb", false, 0, L"Quillmarsh DraftCmd PostPlaceCmd Quillmarsh Draft ROADS.Kerb;\n", "ROADS.Kerb"},
        {false, 3, "x", true, 0, L"Quillmarsh DraftCmd PostPlaceOrResetRestart;\n", "x"},
        {false, 4, "x", false, 0x8000, L"untouched", "x"},
        {false, 5, "x", true, 0x8000, L"untouched", "x"},
        {true, 0, "", false, 0, L"Quillmarsh DraftCmd OnResetCmd choose element;\n", "choose element"},
        {true, 1, "caf\xe9", false, 0, L"Quillmarsh DraftCmd OnResetCmd caf\u00e9;\n", "caf\xe9"},
        {true, 2, "A.B", false, 0, L"Quillmarsh DraftCmd OnResetCmd Quillmarsh Draft A.B;\n", "A.B"},
        {true, 3, "", false, 0, L"Quillmarsh DraftCmd OnResetRestart;\n", ""},
        {true, -1, "", false, 0x8000, L"untouched", ""},
    };
    for (const Row& r : rows)
    {
        wchar_t out[512] = L"untouched";
        // The command is copied into a writable array because mode 0 changes it in place. Passing
        // the table's literal would not be allowed.
        char    command[254];
        strcpy(command, r.command);
        // Only the post-place builder takes the flag that adds "OrReset" to the statement.
        // On-reset rows leave it false.
        int status = r.onReset ? featureKeyin_getOnResetKeyinFromDialog(out, 512, r.mode, command)
                               : featureKeyin_getPostPlaceKeyinFromDialog(out, 512, r.mode, command, r.orReset);
        EXPECT_EQ(status, r.status) << r.mode;
        EXPECT_STREQ(out, r.text) << r.mode;
        EXPECT_STREQ(command, r.commandAfter);
    }
    // cut to the caller's size
    wchar_t out[16];
    char    command[254] = "choose";
    EXPECT_EQ(featureKeyin_getOnResetKeyinFromDialog(out, 16, 3, command), 0);
    EXPECT_STREQ(out, L"Quillmarsh Draf");
}

TEST_F(Place, ChainingStatementsRead)
{
    struct Row { bool onReset; const wchar_t* statement; int status, mode, orReset; const char* command; };
    // Blanks before the command are skipped, and it ends at the semicolon with the blanks before
    // that removed, so "  fit view 1 ; more" gives "fit view 1". Words after "choose element" are
    // dropped. "Quillmarsh DraftCmd x" stays mode 1, since the prefix for mode 2 must be the whole
    // word "Draft". A restart must stand alone and leaves the command as it was.
    const Row rows[] = {
        {false, L"Quillmarsh DraftCmd PostPlaceOrResetRestart", 0, 3, 1, "old"},
        {false, L"quillmarsh draftcmd postplacerestart", 0, 3, 0, "old"},
        {false, L"Quillmarsh DraftCmd PostPlaceCmd Quillmarsh Draft ROADS.Kerb", 0, 2, 0, "ROADS.Kerb"},
        {false, L"Quillmarsh DraftCmd PostPlaceOrResetCmd choose element now", 0, 0, 1, "choose element"},
        {false, L"Quillmarsh DraftCmd PostPlaceCmd   fit view 1 ; more", 0, 1, 0, "fit view 1"},
        {false, L"Quillmarsh DraftCmd PostPlaceCmd Quillmarsh DraftCmd x", 0, 1, 0, "Quillmarsh DraftCmd x"},
        {false, L"Quillmarsh DraftCmd PostPlaceCmd caf\u00e9 \u4e2d", 0, 1, 0, "caf\xe9 ?"},
        {false, L"Quillmarsh DraftCmd PostPlaceRestart now", 0x8000, -1, 0, "old"},
        {false, L"Quillmarsh DraftCmd PostPlaceOrResetCmdx", 0x8000, -1, 0, "old"},
        {false, L"Quillmarsh DraftCmd OnResetRestart", 0x8000, -1, 0, "old"},
        {true, L"Quillmarsh DraftCmd OnResetRestart", 0, 3, 0, "old"},
        {true, L"Quillmarsh DraftCmd OnResetOrResetRestart", 0x8000, -1, 0, "old"},
        {true, L"QUILLMARSH DRAFTCMD ONRESETCMD Quillmarsh Draft A..B.C", 0, 2, 0, "A..B.C"},
        {true, L"Quillmarsh DraftCmd OnResetCmd choose element", 0, 0, 0, "choose element"},
    };
    for (const Row& r : rows)
    {
        // These starting values are also what a refused statement must leave behind: mode -1, flag
        // 0 and the old command. The on-reset reader has no flag to fill, so its rows expect 0
        // throughout.
        int  mode = -1, orReset = 0;
        char command[254] = "old";
        int  status = r.onReset ? featureKeyin_getOnResetDialogFromKeyin(r.statement, &mode, command, sizeof command)
                                : featureKeyin_getPostPlaceDialogFromKeyin(r.statement, &mode, command, sizeof command, &orReset);
        std::string what = testing::PrintToString(std::wstring(r.statement));
        EXPECT_EQ(status, r.status) << what;
        EXPECT_EQ(mode, r.mode) << what;
        EXPECT_EQ(orReset, r.orReset) << what;
        EXPECT_STREQ(command, r.command) << what;
    }

    // the command is required, and cut to its field
    int  mode = -1;
    char small[5] = "old";
    // The command buffer is needed even for a restart, which has no command to store, and so is
    // the mode. The flag is optional, as the last call shows by passing null and succeeding.
    EXPECT_EQ(featureKeyin_getPostPlaceDialogFromKeyin(L"Quillmarsh DraftCmd PostPlaceRestart", &mode, nullptr, 5, nullptr), 0x8000);
    EXPECT_EQ(featureKeyin_getPostPlaceDialogFromKeyin(L"Quillmarsh DraftCmd PostPlaceRestart", nullptr, small, 5, nullptr), 0x8000);
    EXPECT_EQ(featureKeyin_getPostPlaceDialogFromKeyin(L"Quillmarsh DraftCmd PostPlaceCmd Quillmarsh Draft ROADS.Kerb", &mode, small, sizeof small, nullptr), 0);
    EXPECT_EQ(mode, 2);
    // Five characters leave room for four and the terminator, so "ROADS.Kerb" is cut to "ROAD".
    // The cut does not change the mode or the status.
    EXPECT_STREQ(small, "ROAD");
}

// A chaining statement built from each mode reads back as the same mode and command.
TEST_F(Place, ChainingRoundTrip)
{
    // The index is the mode. Entry 0 has to be the text the builder writes back for that mode, and
    // entry 3 is empty because a restart carries no command and the reader leaves its buffer
    // untouched.
    const char* commands[] = {"choose element", "fit view extended", "ROADS.Kerb", ""};
    for (bool orReset : {false, true})
        for (int mode = 0; mode <= 3; mode++)
        {
            char command[254];
            // A fresh copy is made in each round because the builder may write into it. The
            // comparison at the end uses the table entry, not this copy.
            strcpy(command, commands[mode]);
            wchar_t out[512];
            ASSERT_EQ(featureKeyin_getPostPlaceKeyinFromDialog(out, 512, mode, command, orReset), 0);
            // The terminator is cut off here as well, so the restart word is the last thing in the
            // statement.
            std::wstring statement(out, wcslen(out) - 2);
            int  readMode = -1, readReset = 0;
            char readCommand[254] = "";
            ASSERT_EQ(featureKeyin_getPostPlaceDialogFromKeyin(statement.c_str(), &readMode, readCommand, 254, &readReset), 0);
            EXPECT_EQ(readMode, mode);
            EXPECT_EQ(readReset, orReset ? 1 : 0);
            EXPECT_STREQ(readCommand, commands[mode]);
        }
}

} // namespace
