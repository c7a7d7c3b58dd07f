// The GEOPAK D&C Manager and SiteMenu imports over the ROADS and BUILDINGS tables: the
// groups and items each file gives, their settings, where they land, and the failures.
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/editorImport.h"
#include "fGeopak.h"
#include "qxDialogMsgBox.h"
#include "fileImport.h"
#include "fileImportReaders.h"

namespace fgeopaktest {

using editorimport::EditorImport;
using foresttest::Feature;

// The shape of the untouched tables. The failure tests compare against it to show that nothing was
// added.
const char* const kTables = "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line),BUILDINGS(Door,Label)";

// Puts the added names behind Centre Line, at the end of ROADS. They use the same notation, so a
// text such as "A(B),C" describes nested groups as well.
std::string withImported(const std::string& added)
{
    return "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line," + added + "),BUILDINGS(Door,Label)";
}

// The helpers are public because the case callbacks call them through a Geopak reference. Each
// test is a class derived from this one, and C++ doesn't let it reach protected members through a
// reference to the base.
class Geopak : public EditorImport
{
public:
    /* the answers of the options box: 0 Command, 1 Linear; the attribute toggle */
    void answerOptions(int choice, bool attributes, Int32 button = QXLIB_ITEMID_MsgBoxOK)
    {
        // The step runs later, when the read opens the box, so it captures by value: the arguments
        // are gone by then. It has to be queued before the call that opens the box.
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [=](MSDialog*) {
            std::string error;
            // Both radio buttons are written, the chosen one to 1 and the other to 0, so the
            // result doesn't depend on the box's initial choice.
            for (int k = 0; k < 2; ++k)
                EXPECT_TRUE(hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_RadioButton,
                                                      QXLIB_ITEMID_MsgBoxRadio1 + k, k == choice ? L"1" : L"0", &error))
                    << error;
            EXPECT_TRUE(hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_ToggleButton,
                                                  QXLIB_ITEMID_MsgBoxToggle1, attributes ? L"1" : L"0", &error))
                << error;
            EXPECT_TRUE(hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, button));
        });
    }
    Feature* feature(const char* name)
    {
        // A missing feature is recorded as a failure but null is still returned, because the fatal
        // macros can't be used in a function that returns a value. Callers test the pointer before
        // they use it.
        Feature* f = find(name);
        EXPECT_NE(nullptr, f) << name;
        return f;
    }
};

// One input text with its expected result. An empty shape skips the comparison of the forest and
// an empty expect skips the detailed checks; a case that names neither choice nor attributes runs
// as Linear with attribute matching on.
struct GeopakCase
{
    const char*                   label;
    std::string                   text;
    std::string                   shape;   // of the whole forest
    std::function<void(Geopak&)>  expect = nullptr;
    int                           choice = 1;
    bool                          attributes = true;
};

TEST_F(Geopak, EachFileGivesItsGroupsAndItemsAfterTheHiddenLabel)
{
    using G = Geopak&;
    // The number before the colon is a depth, and a line goes under the nearest open entry of
    // lower depth. In "1: A, 3: B, 1: C" the jump to 3 still puts B directly in A, and the return
    // to 1 puts C beside A. Setting lines without a depth belong to the entry before them.
    const GeopakCase cases[] = {
        {"depths nest items in groups and a lower depth closes them",
         "1: Roads\n2: Item = Centerline\nLevel = CL\nColor = 3\n1: Bridges\n",
         withImported("GEOPAK Label,Roads(Centerline),Bridges"),
         [](G t) {
             Feature* label = t.feature("GEOPAK Label");
             Feature* line = t.feature("Centerline");
             if (!label || !line)
                 return;
             EXPECT_EQ(QXFEATURE_TYPE_Cell, label->dialog.iType);
             EXPECT_STREQ("GPKLBL", label->dialog.required.cCellNameA);
             EXPECT_EQ(1, label->dialog.checks.iCellName);
             EXPECT_EQ(2, label->dialog.required.iElementType);
             EXPECT_TRUE(featureFunc_checkFlag(label, QXFEATURE_FLAG_HiddenInDraftAndConform));
             EXPECT_EQ(1, line->dialog.checks.iLevel);
             EXPECT_STREQ("CL", line->dialog.required.cLevelNameA);
             EXPECT_EQ(1, line->dialog.checks.iColour);
             EXPECT_EQ(3u, line->dialog.required.iColour);
             EXPECT_FALSE(feature_isGroup(line));
             // Bridges has nothing under it and is still a group, because its line lacks the "Item
             // =" that makes Centerline a plain feature.
             EXPECT_TRUE(feature_isGroup(t.find("Bridges")));
         }},
        {"a depth falling below the nesting stops at the top", "1: A\n3: B\n1: C\n",
         withImported("GEOPAK Label,A(B),C")},
        {"a depth falling three levels below the nesting stops at the top", "1: A\n4: B\n1: C\n2: Item = D\n",
         withImported("GEOPAK Label,A(B),C(D)")},
        {"a depth falling by two leaves two groups", "1: A\n2: B\n3: Item = X\n1: C\n2: Item = Y\n",
         withImported("GEOPAK Label,A(B(X)),C(Y)")},
        {"a quoted description is appended to the name", "1: Item = EOP\nDescription = \"Edge of pavement\";\n",
         withImported("GEOPAK Label,EOP - Edge of pavement")},
        {"placement sets level, colour, style and weight", "1: Item = Kerb line\nPlacement = EOP,2,0,1\n",
         withImported("GEOPAK Label,Kerb line"),
         [](G t) {
             Feature* f = t.feature("Kerb line");
             if (!f)
                 return;
             // One Placement line turns on four checks at once. "EOP,2,0,1" is split in order into
             // level EOP, colour 2, style 0 and weight 1, and the style is kept as text.
             const QXLIB_SYMBOLOGYCHECKS& c = f->dialog.checks;
             EXPECT_EQ(1, c.iLevel);
             EXPECT_EQ(1, c.iColour);
             EXPECT_EQ(1, c.iStyle);
             EXPECT_EQ(1, c.iWeight);
             EXPECT_STREQ("EOP", f->dialog.required.cLevelNameA);
             EXPECT_EQ(2u, f->dialog.required.iColour);
             EXPECT_STREQ("0", f->dialog.required.cLineStyleA);
             EXPECT_EQ(1u, f->dialog.required.iWeight);
         }},
        {"masks, cell, scale and unknown keys",
         "1: Item = Sign\nUseLevelNameMask = 1\nLevelNameMask = SG*\nCell = SIGN01\nCreationScale = 2.5\n"
         "Class = Primary\n",
         withImported("GEOPAK Label,Sign"),
         [](G t) {
             Feature* f = t.feature("Sign");
             if (!f)
                 return;
             // The mask goes to the level range, not to the level name, and switches on a check of
             // its own.
             EXPECT_EQ(1, f->dialog.checks.iLevelRange);
             EXPECT_STREQ("SG*", f->dialog.cLevelRangeA);
             EXPECT_EQ(1, f->dialog.checks.iCellName);
             EXPECT_STREQ("SIGN01", f->dialog.required.cCellNameA);
             EXPECT_EQ(1, f->dialog.checks.iCellXScale);
             // The single CreationScale value of 2.5 arrives in the z scale too, although the
             // check looked at above is the one for x.
             EXPECT_DOUBLE_EQ(2.5, f->dialog.required.scale.z);
         }},
        {"setting lines alone still make one feature", "Level = WALL\nColor = 4\n", "",
         [](G t) {
             Feature* label = t.feature("GEOPAK Label");
             ASSERT_NE(nullptr, label);
             // The file gives this feature no name, so it is reached as the sibling after the
             // label, and its null pNext proves that just one was made. A fatal failure here
             // leaves only the callback, not the loop over the cases.
             const Feature* only = label->pNext;
             ASSERT_NE(nullptr, only);
             EXPECT_EQ(nullptr, only->pNext);
             EXPECT_STREQ("WALL", only->dialog.required.cLevelNameA);
         }},
        {"under the Linear choice a cell key-in stays a cell and an untyped one becomes Linear",
         "1: Item = Tree\nDesign = place cell\n1: Item = Mark\nDesign = mdl load survey\n",
         withImported("GEOPAK Label,Tree,Mark"),
         [](G t) {
             Feature* tree = t.feature("Tree");
             Feature* mark = t.feature("Mark");
             if (!tree || !mark)
                 return;
             // The key-in decides first: "place cell" makes Tree a cell. The choice in the options
             // box counts only for a key-in that names no element type, as with Mark, which keeps
             // its key-in text.
             EXPECT_EQ(QXFEATURE_TYPE_Cell, tree->dialog.iType);
             EXPECT_EQ(QXFEATURE_TYPE_Linear, mark->dialog.iType);
             EXPECT_NE(nullptr, std::strstr(mark->dialog.cKeyinA, "mdl load survey"));
         }},
        {"under the Command choice an untyped key-in stays a command", "1: Item = Mark\nDesign = mdl load survey\n",
         withImported("GEOPAK Label,Mark"),
         [](G t) {
             if (Feature* mark = t.feature("Mark"))
             {
                 EXPECT_EQ(QXFEATURE_TYPE_Command, mark->dialog.iType);
             }
         },
         0},
        {"a Linear entry's attribute data gets the word in front",
         "1: Item = Ditch\nUseAttribute = 1\nAttribute = abc\n", withImported("GEOPAK Label,Ditch"),
         [](G t) {
             Feature* f = t.feature("Ditch");
             if (!f)
                 return;
             const QXLIB_ELEMENTSYMBOLOGY& r = f->dialog.required;
             EXPECT_EQ(1, f->dialog.checks.iUserData);
             EXPECT_EQ(1, f->dialog.checks.iUserDataContents);
             EXPECT_EQ(20299, r.iAttributeId);
             // 3 bytes raised to 56, then 58 rounded up to a multiple of 28
             EXPECT_EQ(84, r.iUserDataLength);
             // Eight bytes are compared: the four that come before the text, then abc and the zero
             // after it.
             const UInt8 head[] = {0x00, 0x00, 0x01, 0x00, 'a', 'b', 'c', 0x00};
             EXPECT_EQ(0, std::memcmp(head, r.cUserData, sizeof head));
         }},
        {"a cell entry's attribute data stays as read", "1: Item = Tree\nDesign = place cell\nUseAttribute = 1\nAttribute = abc\n",
         withImported("GEOPAK Label,Tree"),
         [](G t) {
             Feature* f = t.feature("Tree");
             if (!f)
                 return;
             EXPECT_EQ(QXFEATURE_TYPE_Cell, f->dialog.iType);
             EXPECT_EQ(1, f->dialog.checks.iUserData);
             // Cell data is neither padded nor given a prefix, so the length stays at the 3 bytes
             // of abc. The comparison takes 4 bytes to include the closing zero.
             EXPECT_EQ(3, f->dialog.required.iUserDataLength);
             EXPECT_EQ(0, std::memcmp("abc", f->dialog.required.cUserData, 4));
         }},
        {"without attribute matching the data stays as read",
         "1: Item = Ditch\nUseAttribute = 1\nAttribute = abc\n", withImported("GEOPAK Label,Ditch"),
         [](G t) {
             Feature* f = t.feature("Ditch");
             if (!f)
                 return;
             EXPECT_EQ(0, f->dialog.checks.iUserData);
             // A Linear entry's 3 bytes are raised to 56 even with matching off. The prefix and
             // the further rounding to 84 come only with matching on.
             EXPECT_EQ(56, f->dialog.required.iUserDataLength);
             EXPECT_EQ(0, std::memcmp("abc", f->dialog.required.cUserData, 4));
         },
         1, false},
    };
    for (const GeopakCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        const auto path = write("dc.txt", c.text);
        // The answers go in before the read, which asks for them while it runs.
        answerOptions(c.choice, c.attributes);
        EXPECT_EQ(QX_SUCCESS, fGeopak_readTextFile(&gSettings, path.wstring().c_str()));
        if (!c.shape.empty())
        {
            EXPECT_EQ(c.shape, shape());
        }
        if (c.expect)
            c.expect(*this);
        EXPECT_EQ(path.wstring(), std::wstring(gSettings.lastImportFile));
        // each case from the tables as loaded
        TearDown();
        // The framework has already done one set-up and will do the last teardown, so this
        // teardown and set-up in the middle keep the calls paired.
        SetUp();
    }
}

TEST_F(Geopak, ACancelledQuestionOrAMissingFileAddsNothing)
{
    const auto path = write("dc.txt", "1: Roads\n");
    // Cancelling the options makes the read fail before it adds even the hidden label, so the
    // shape is that of the loaded tables.
    answerOptions(1, true, QXLIB_ITEMID_MsgBoxCancel);
    EXPECT_EQ(QX_ERROR, fGeopak_readTextFile(&gSettings, path.wstring().c_str()));
    EXPECT_EQ(kTables, shape());

    const std::wstring missing = (temp->path() / "none.txt").wstring();
    // Clears the boxes of the cancelled read, so the texts examined below come from the missing
    // file.
    hostTesting::clearMessageBoxes();
    answerOptions(1, true);
    EXPECT_EQ(QX_ERROR, fGeopak_readTextFile(&gSettings, missing.c_str()));
    EXPECT_EQ(kTables, shape());
    const auto texts = boxTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(L"Couldn't find Geopak D&C Mgr file:\n '" + missing + L"'", texts.back());
    EXPECT_EQ(QX_ERROR, fGeopak_readTextFile(nullptr, path.wstring().c_str()));
    EXPECT_EQ(QX_ERROR, fGeopak_parseTextFile(gSettings.featureForest, L""));
}

TEST_F(Geopak, AnAbortKeepsWhatWasReadAndCancelGoesOn)
{
    struct Case
    {
        int         answer;
        const char* added;
    };
    // OK confirms the abort: A, already read when the question comes, stays and B and C are left
    // out. Cancel declines it and all three are read. Both ways the read reports success.
    const Case cases[] = {
        {ACTIONBUTTON_OK, "GEOPAK Label,A"},          // the first line's entry is kept
        {ACTIONBUTTON_CANCEL, "GEOPAK Label,A,B,C"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        const auto path = write("dc.txt", "1: A\n1: B\n1: C\n");
        answerOptions(1, true);
        // The abort is pending before the read starts, so it is noticed early in the file. It is
        // lowered again after the call so that it can't reach the next case.
        hostTesting::raiseAbort(true);
        hostTesting::pushAnswer(c.answer);
        EXPECT_EQ(QX_SUCCESS, fGeopak_readTextFile(&gSettings, path.wstring().c_str()));
        hostTesting::raiseAbort(false);
        EXPECT_EQ(withImported(c.added), shape());
        const auto texts = boxTexts();
        // Exactly one box is expected, so after Cancel the question doesn't come back for the
        // remaining lines.
        ASSERT_EQ(1u, texts.size());
        EXPECT_EQ(L"Abort GeoPAK import?", texts[0]);
        TearDown();
        SetUp();
    }
}

TEST_F(Geopak, TheCommandLandsAfterTheSelectedFeatureAndMarksItsTable)
{
    const auto path = write("dc.txt", "1: Item = Gully\n");
    // With Door selected the import goes into the middle of BUILDINGS: the label and Gully follow
    // Door and come before the table's own Label. The mark follows the place of insertion, so
    // ROADS stays unmarked.
    editortables::select(forest.head, "Door");
    answerOptions(1, true);
    EXPECT_EQ(QX_SUCCESS, fGeopak_importTextFile(path.wstring().c_str()));
    EXPECT_EQ("ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line),BUILDINGS(Door,GEOPAK Label,Gully,Label)", shape());
    EXPECT_TRUE(modified("BUILDINGS"));
    EXPECT_FALSE(modified("ROADS"));
}

/* ---- SiteMenu ---- */

using SiteMenu = EditorImport;

TEST_F(SiteMenu, EachLineGivesAnItemAGroupOrNothingInsideTheFilesGroup)
{
    struct Case
    {
        const char* label;
        std::string text;
        std::string added;   // at the end of ROADS
    };
    // Fields are parted by bars; the third is the name, the fourth the description and the fifth
    // the key-in. A description alone starts a group, three empty fields give an untitled one, and
    // a key-in with neither name nor description is dropped. Everything lies in a group called
    // menu, after menu.lst.
    const Case cases[] = {
        {"an item named by its description", "x|y|EOP|Edge of pavement|PLACE LINE\n", "menu(Edge of pavement)"},
        {"an empty line holds an untitled group", "x|y|||\n", "menu(Untitled Group)"},
        {"a title starts a group beside the last one",
         "x|y||Roads|\nx|y|EOP|Edge|place line\nx|y||Bridges|\nx|y|BR|Deck|place cell\n",
         "menu(Roads(Edge),Bridges(Deck))"},
        {"comments, blank lines and a key-in without name or description add nothing",
         "@ a comment\n\n   \nx|y|||place line\nx|y|KB|Kerb|place line\n", "menu(Kerb)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const auto path = write("menu.lst", c.text);
        // No answers are queued here, unlike in the GEOPAK tests, because this import is expected
        // to run without an options box.
        EXPECT_EQ(QX_SUCCESS, fSiteMenu_readTextFile(&gSettings, path.wstring().c_str()));
        EXPECT_EQ(withImported(c.added), shape());
        // each case from the tables as loaded
        TearDown();
        SetUp();
    }

    const auto path = write("menu.lst", "x|y|EOP|Edge of pavement|PLACE LINE\nx|y|NB||place cell\n");
    EXPECT_EQ(QX_SUCCESS, fSiteMenu_readTextFile(&gSettings, path.wstring().c_str()));
    Feature* edge = find("Edge of pavement");
    ASSERT_NE(nullptr, edge);
    // The key-in is stored in lower case: "PLACE LINE" from the file is found as "place line", and
    // the capitals are gone.
    EXPECT_NE(nullptr, std::strstr(edge->dialog.cKeyinA, "place line"));
    EXPECT_EQ(nullptr, std::strstr(edge->dialog.cKeyinA, "PLACE"));
    // a name without a description gives the feature its default name
    const Feature* unnamed = edge->pNext;
    ASSERT_NE(nullptr, unnamed);
    // The type comes from "place cell" in the key-in, even though the description is empty.
    EXPECT_EQ(QXFEATURE_TYPE_Cell, unnamed->dialog.iType);
    EXPECT_NE('\0', unnamed->dialog.cNameA[0]);
}

TEST_F(SiteMenu, AMissingFileIsReported)
{
    const std::wstring missing = (temp->path() / "none.lst").wstring();
    EXPECT_EQ(QX_ERROR, fSiteMenu_readTextFile(&gSettings, missing.c_str()));
    // The group named after the file isn't created either when the file can't be found.
    EXPECT_EQ(kTables, shape());
    const auto texts = boxTexts();
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ(L"Couldn't find Site Menu file:\n '" + missing + L"'", texts[0]);
}

} // namespace fgeopaktest
