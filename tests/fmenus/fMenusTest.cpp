// Menu imports: BarMenu definition files, the host's main menu bar and sidebar menus become
// groups of features whose key-ins are the menu commands.
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "fMenus.h"
#include "common/editorImport.h"
#include "fileImport.h"
#include "qxDialogMsgBox.h"

namespace fmenustest {

using namespace editorimport;

// Runs the three menu importers against the tables that EditorImport loads and compares the
// resulting feature tree as one line of text from shape(). A test writes its input with write() or
// fills the host's menu bar, calls selectNothing() so that the import lands at the end of ROADS,
// queues any dialog answer, and then calls the importer. Afterwards keyin() and type() look single
// features up by name, and the recorded message boxes show what the user was told. MainMenu
// extends the fixture with menus of its own, which it has to take out of the host's bar again.
class Menus : public EditorImport
{
protected:
    // Binary mode keeps each "\n" as it is on every platform. The stream is a temporary, so the
    // file is flushed and closed before the path is returned and an importer can open it at once.
    fs::path write(const char* name, const std::string& text)
    {
        const fs::path path = temp->path() / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A missing feature gives "<missing>" rather than an empty string, so a check for an empty
    // key-in fails when the feature is absent. A check that some text is not in the key-in would
    // pass on "<missing>", which is why the tests pair it with one for text that must be there.
    std::string keyin(const char* name) const
    {
        const Feature* f = find(name);
        return f ? f->dialog.cKeyinA : "<missing>";
    }
    // A missing feature gives -1, so the comparison fails with a readable value instead of reading
    // through a null pointer.
    int type(const char* name) const
    {
        const Feature* f = find(name);
        return f ? f->dialog.iType : -1;
    }
};

// ---- BarMenu ----

TEST_F(Menus, ABarMenuFileBecomesGroupsItemsAndSeparators)
{
    // 5 characters of "echo " and 135 letters make 140, ten more than the 130 the import is
    // expected to keep.
    const std::string longCommand = "echo " + std::string(135, 'a');
    // The text mixes lines that must leave no feature (title, both comment styles, @include, an
    // item without a command) with a group, a quoted name holding a comma, a separator and one "}"
    // too many.
    const fs::path path = write("tools.mdf", "title=My menu\n"
                                             "# a comment\n"
                                             "; another\n"
                                             "@include other.mdf\n"
                                             "Roads\n"
                                             "{\n"
                                             "  Name, place line;active color 3\n"
                                             "\"Long, name\", " + longCommand + "\n"
                                             "Broken,\n"
                                             "-\n"
                                             "}\n"
                                             "}\n"
                                             "Top, \"place circle;quoted\"\n");
    selectNothing();

    // shape() prints names without quotes, so "Roads(Name,Long, name, )" holds three children:
    // "Name", "Long, name" and the separator, whose name is a single space.
    EXPECT_EQ(QX_SUCCESS, fBarMenu_importMdfFile(path.wstring().c_str()));
    // more "}" than groups: the rest stays at the top level
    EXPECT_EQ("ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Roads(Name,Long, name, ),Top),BUILDINGS(Door,Label)",
              shape());
    EXPECT_TRUE(modified("ROADS"));

    EXPECT_NE(std::string::npos, keyin("Name").find("place line"));
    EXPECT_EQ(std::string::npos, keyin("Name").find("active color"));   // cut at the ';'
    // "echo " uses 5 of the 130 characters, which leaves 125 letters. Finding 125 but not 126 pins
    // the cut from both sides.
    EXPECT_NE(std::string::npos, keyin("Long, name").find("echo " + std::string(125, 'a')));
    EXPECT_EQ(std::string::npos, keyin("Long, name").find(std::string(126, 'a')));   // 130 characters kept
    EXPECT_NE(std::string::npos, keyin("Top").find("place circle;quoted"));          // a quoted ';' stays
    EXPECT_EQ(QXFEATURE_TYPE_Separator, find(" ")->dialog.iType);
    EXPECT_TRUE(find("Roads")->iFlags & QXFEATURE_FLAG_Group);

    // then the table mapping check's own questions
    ASSERT_FALSE(hostTesting::messageBoxes().empty());
    // Only the first box is compared, because the import's own warning comes before the questions
    // of the mapping check.
    const hostTesting::MessageBoxRecord& box = hostTesting::messageBoxes()[0];
    // The number counts physical lines: the title, the comments, the @include and the braces are
    // included, which makes "Broken," the ninth.
    EXPECT_EQ(L"WARNING: Missing command found at line 9 in file:\n '" + path.wstring() +
                  L"'\n\nThis line will be ignored.",
              box.text);
    EXPECT_EQ(-119, box.id);
    EXPECT_EQ(3, box.icon);
}

TEST_F(Menus, AMissingBarMenuFileIsReportedAndAddsNothing)
{
    // The folder exists but the file is never written, so opening it has to fail.
    const fs::path missing = temp->path() / "missing.mdf";
    EXPECT_EQ(QX_ERROR, fBarMenu_readMdfFile(&gSettings, missing.wstring().c_str()));
    // Comparing the whole list also proves that exactly one box was shown.
    EXPECT_EQ(std::vector<std::wstring>{L"Couldn't find BarMenu MDF file:\n '" + missing.wstring() + L"'"},
              boxTexts());
    EXPECT_EQ(kTables, shape());
    // An empty path goes straight to the parser. The boxes were compared before this call, so only
    // its status is checked here.
    EXPECT_EQ(QX_ERROR, fBarMenu_parseMdfFile(gSettings.featureForest, L""));
}

// ---- the main menu bar ----

constexpr Int32 kToolsMenu = 9101;
// The two ids tie the fixture together: SetUp inserts and finds the menus by them, the "More" item
// points to its submenu with one, and TearDown deletes by them.
constexpr Int32 kMoreMenu = 9102;

// Puts a "Tools" menu with four items and a submenu with one item into the host's own menu bar
// before each test, and removes both afterwards so that the next SetUp can insert the same ids
// again.
class MainMenu : public Menus
{
protected:
    // Static, so the second application is attached once and shared by the tests of this fixture.
    static inline MdlDescP palette = nullptr;

    void SetUp() override
    {
        Menus::SetUp();
        if (!palette)
        {
            // Static as well, so the table handed over by address still exists when later tests
            // use the attached application.
            static const MdlResourceTable none{nullptr, 0};
            palette = hostTesting::attachApplication(L"DRAFTPAL", &none);
            // The importer is tested as part of app, so app is made the current application before
            // menus are inserted or imported.
            hostTesting::setCurrentApplication(app);
        }
        bar = mdlDialog_menuBarGetCmdWinMenuBar();
        ASSERT_NE(nullptr, bar);
        static const PulldownMenuRsc tools{kToolsMenu, L"Tools", nullptr, 0};
        static const PulldownMenuRsc more{kMoreMenu, L"More tools", nullptr, 0};
        ASSERT_EQ(SUCCESS, mdlDialog_menuBarInsertMenu(bar, &tools, -1));
        // Inserted as a submenu, it must not turn up as a group of its own after Tools. It is
        // reached through the item that carries its id, and the group takes that item's label
        // "More", not the title "More tools".
        ASSERT_EQ(SUCCESS, mdlDialog_menuBarInsertSubMenu(bar, &more));
        MenuRef* toolsRef = mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, kToolsMenu);
        MenuRef* moreRef = mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, kMoreMenu);

        // This item has no task id, so its command number stands for a command of the application
        // itself. The expected key-in is that command's text followed by commandString as its
        // argument.
        TextPDMItemInsert item{};
        item.label = L"Import XML";
        item.commandString = L"x.xml";
        item.cmdNumber = 0x030F080F00000000ULL;
        ASSERT_EQ(SUCCESS, mdlDialog_textPDMItemIns(toolsRef, -1, &item));
        // Clearing the structure keeps the previous item's command string and number out of the
        // next one.
        item = {};
        item.label = L"-";
        item.separator = true;
        ASSERT_EQ(SUCCESS, mdlDialog_textPDMItemIns(toolsRef, -1, &item));
        item = {};
        item.label = L"More";
        item.subMenuId = kMoreMenu;
        ASSERT_EQ(SUCCESS, mdlDialog_textPDMItemIns(toolsRef, -1, &item));
        item = {};
        // It has the same command number as "Import XML" but belongs to another task. The number
        // must not be looked up among the application's own commands, so the key-in has to come
        // from commandString.
        item.label = L"Palette line";
        item.taskId = L"DRAFTPAL";
        item.commandString = L"place line";
        item.cmdNumber = 0x030F080F00000000ULL;
        ASSERT_EQ(SUCCESS, mdlDialog_textPDMItemIns(toolsRef, -1, &item));
        // No command number at all: the command string alone has to supply the key-in.
        item = {};
        item.label = L"Circle";
        item.commandString = L"place circle";
        ASSERT_EQ(SUCCESS, mdlDialog_textPDMItemIns(moreRef, -1, &item));
        selectNothing();
    }
    void TearDown() override
    {
        // The bar belongs to the host and outlives the test, so both menus are taken out before
        // the base fixture is torn down.
        mdlDialog_menuBarDeleteMenu(bar, RTYPE_PulldownMenu, kToolsMenu);
        mdlDialog_menuBarDeleteMenu(bar, RTYPE_PulldownMenu, kMoreMenu);
        Menus::TearDown();
    }
    RawItemHdr* bar = nullptr;
};

TEST_F(MainMenu, EachMenuBecomesAGroupWithItsItemsAndSubMenusEveryTime)
{
    // The separator shows as a single space although its menu label is "-".
    const std::string group = "Tools(Import XML, ,More(Circle),Palette line)";
    // the bar's other menus come first; this one is the last
    auto tail = [this] {
        const std::string s = shape();
        // The last match is taken because the groups of the bar's other menus stand before this
        // one.
        const size_t at = s.rfind("Tools(");
        // Without a match the whole tree is returned, so a failure prints what was imported
        // instead.
        return at == std::string::npos ? s : s.substr(at);
    };
    // The answer has to be queued before the call, because the importer asks its question while it
    // runs.
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    EXPECT_EQ(QX_SUCCESS, fMainMenu_importMainMenu());
    // The first ")" closes ROADS, which shows that nothing follows the Tools group there.
    EXPECT_EQ(group + "),BUILDINGS(Door,Label)", tail());
    ASSERT_FALSE(hostTesting::messageBoxes().empty());
    EXPECT_EQ(L"This will import all menus in MicroStation's main menu bar into the currently selected feature "
              L"group.\n\nDo you wish to continue?",
              hostTesting::messageBoxes()[0].text);
    EXPECT_EQ(-112, hostTesting::messageBoxes()[0].id);
    EXPECT_TRUE(modified("ROADS"));

    EXPECT_NE(std::string::npos, keyin("Import XML").find("QUILLMARSH FILE IMPORT XMLDICTIONARY x.xml"));
    // the palette's items carry their own text
    EXPECT_NE(std::string::npos, keyin("Palette line").find("place line"));
    EXPECT_EQ(std::string::npos, keyin("Palette line").find("QUILLMARSH"));
    EXPECT_NE(std::string::npos, keyin("Circle").find("place circle"));
    EXPECT_EQ(QXFEATURE_TYPE_Separator, find(" ")->dialog.iType);

    // again: the groups twice
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    EXPECT_EQ(QX_SUCCESS, fMainMenu_importMainMenu());
    const std::string s = shape();
    // The first and the last position differ only if the text occurs at least twice. One copy
    // gives equal positions, and no copy gives npos for both.
    EXPECT_NE(s.find(group), s.rfind(group));
}

TEST_F(MainMenu, CancelOrNoEditRightImportsNothing)
{
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    EXPECT_EQ(QX_ERROR, fMainMenu_importMainMenu());
    EXPECT_EQ(kTables, shape());
    EXPECT_FALSE(modified("ROADS"));

    // Emptied so that the check below sees only the boxes of the second call.
    hostTesting::clearMessageBoxes();
    // With view rights alone the import has to stop before its question, so no answer is queued
    // and no box may appear.
    gSettings.currentUser.iRights = USERS_RIGHT_ViewStandard;
    EXPECT_EQ(QX_ERROR, fMainMenu_importMainMenu());
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    EXPECT_EQ(kTables, shape());
}

// ---- sidebar menus ----

const char* const kSidebar = "MAIN_MENU TITLE='Site'\n"
                             "MAIN_MENU TITLE = 'Inner' , x\n"
                             "Walls, 'B, WALLMENU'\n"
                             "Attach, 'AM=OTHER'\n"
                             "Attach too, 'ATTACH MENU other'\n"
                             "Nothing,\n"
                             ", 'place line'\n"
                             "Lines, 'place line'   / draws lines\n"
                             "Zoom, 'fit view'\n"
                             "SUB_MENU TITLE='WALLMENU'\n"
                             "Wall line, 'place smartline'\n";

TEST_F(Menus, SidebarGroupsFollowMainMenusAndBoundSubMenus)
{
    // Both choices and the cancelled run read the same file, so differences in the result come
    // from the dialog alone.
    const fs::path path = write("site.sbm", kSidebar);
    struct Case
    {
        const char* label;
        Int32       radio;   // the choice for undetermined types
        // "fit view" does not settle a feature type by itself, so Zoom takes whichever type the
        // radio button chose.
        int         zoomType;
    } cases[] = {{"command features", 0, QXFEATURE_TYPE_Command}, {"linear features", 1, QXFEATURE_TYPE_Linear}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The tables are loaded afresh for each case. Otherwise the second run would add another
        // Site group behind the first and the expected tree would not match.
        editortables::unload(forest);
        editortables::load(forest);
        featureTable_initialise();
        selectNothing();
        // Queued before the import, which runs the step while its dialog is open. The captured
        // case is still alive then, because the call happens in the same pass of the loop.
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [&](MSDialog*) {
            std::string error;
            // The radio ids are consecutive: choice 0 is the first button, choice 1 the second. A
            // failed ASSERT leaves only the lambda, not the test.
            ASSERT_TRUE(hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_RadioButton,
                                                  QXLIB_ITEMID_MsgBoxRadio1 + c.radio, L"1", &error))
                << error;
            ASSERT_TRUE(hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxOK, &error)) << error;
        });

        EXPECT_EQ(QX_SUCCESS, fSideBar_readSbmFile(&gSettings, path.wstring().c_str()));
        // The second MAIN_MENU nests inside the first. Walls is listed first but comes after Lines
        // and Zoom, because its group appears where the SUB_MENU named in its binding is defined.
        // The two attach lines, the item without a command and the one without a name add nothing.
        EXPECT_EQ("ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Site(Inner(Lines,Zoom,Walls(Wall line)))),"
                  "BUILDINGS(Door,Label)",
                  shape());
        EXPECT_EQ(c.zoomType, type("Zoom"));
        EXPECT_NE(std::string::npos, keyin("Lines").find("place line"));
        EXPECT_EQ(std::string::npos, keyin("Lines").find("draws"));
        // A group has no key-in of its own. A missing group would give "<missing>" and fail here.
        EXPECT_EQ(std::string(), keyin("Site"));
    }

    // cancelled: nothing
    editortables::unload(forest);
    editortables::load(forest);
    featureTable_initialise();
    hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [](MSDialog*) {
        std::string error;
        ASSERT_TRUE(hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxCancel, &error)) << error;
    });
    EXPECT_EQ(QX_ERROR, fSideBar_readSbmFile(&gSettings, path.wstring().c_str()));
    EXPECT_EQ(kTables, shape());
}

TEST_F(Menus, ASidebarTitleIsTheTextAfterItsEqualsSign)
{
    // Together the cases show that keywords match in either case, that quotes and surrounding
    // blanks are dropped, and that a comma or "/" ends the title. In "SUB_MENU TITLE, x=1" the
    // equals sign comes after the comma and so belongs to x, not to TITLE.
    struct Case
    {
        const char* line;
        bool        found;
        const char* title;
    } cases[] = {
        {"MAIN_MENU TITLE='Site'", true, "Site"},
        {"sub_menu title =  Walls\t, ICON=3", true, "Walls"},
        {"SUB_MENU NAME=X", false, ""},
        {"SUB_MENU TITLE, x=1", false, ""},
        {"MAIN_MENU TITLE=Road/comment", true, "Road"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // Starts with text in it, so the cases that expect "" prove that the function clears the
        // buffer when it finds no title.
        char title[FSIDEBAR_TITLE_MAX + 1] = "junk";
        EXPECT_EQ(c.found, fSideBar_getMenuTitle(title, c.line, nullptr));
        EXPECT_STREQ(c.title, title);
    }
}

} // namespace fmenustest
