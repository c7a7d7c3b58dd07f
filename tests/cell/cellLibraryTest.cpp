// The active cell library, the standard library lists and wildcard searches.
#include <cstring>
#include <gmock/gmock.h>
#include "cellFixture.h"
#include "qxCell.h"
#include "qxMisc.h"
#include "qxMSWChar.h"
#include "qxTChar.h"

using namespace celltest;
using ::testing::EndsWith;

namespace {

// Brings a text in the build's own character type to wide characters, at most 511 of them plus the
// terminator.
std::wstring wideOf(const TChar* t)
{
    WChar w[512];
    qxTChar_towcs(w, t, 511);
    return w;
}

// Follows one library from attach to detach. The path given back, the active parameter and the
// active library query must agree while it is attached, and after the detach the parameter is
// empty and the cell no longer found.
TEST_F(CellFiles, AttachFollowsTheActiveParameterAndDetachLeavesNone)
{
    writeLibrary(cells / "roads.cel", {{L"RoadSign", true}});
    WChar attached[QXCELL_PATH_SIZE] = L"";
    ASSERT_EQ(0, qxCell_attachLibrary(attached, L"roads.cel", nullptr, true, false));
    EXPECT_THAT(std::wstring(attached), EndsWith(L"cells/roads.cel"));
    EXPECT_EQ(attached, activeLibraryParam());
    WChar active[QXCELL_PATH_SIZE] = L"";
    EXPECT_EQ(0, qxCell_getActiveLibrary(active));
    EXPECT_STREQ(attached, active);
    // The lookup ignores case but takes the whole name, so "Road" does not find RoadSign.
    EXPECT_TRUE(qxCell_existsInLibrary(L"roadsign"));
    EXPECT_FALSE(qxCell_existsInLibrary(L"Road"));
    EXPECT_FALSE(qxCell_existsInLibrary(L""));

    char activeA[QXCELL_PATH_SIZE] = "";
    EXPECT_EQ(0, qxCell_getActiveLibraryA(activeA));
    EXPECT_THAT(std::string(activeA), EndsWith("cells/roads.cel"));

    EXPECT_EQ(0, qxCell_detachLibrary());
    // A call that fails must leave its output as it was, which the preset text makes visible.
    WChar untouched[QXCELL_PATH_SIZE] = L"keep";
    EXPECT_EQ(QX_ERROR, qxCell_getActiveLibrary(untouched));
    EXPECT_STREQ(L"keep", untouched);
    EXPECT_EQ(L"", activeLibraryParam());
    EXPECT_FALSE(qxCell_existsInLibrary(L"RoadSign"));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

// The same library is refused with the last argument true while no drawing is open, and accepted
// once there is one. The refusal leaves no active library behind.
TEST_F(CellFiles, ExtendedAttachNeedsAnOpenDesignFile)
{
    writeLibrary(cells / "roads.cel", {{L"RoadSign", true}});
    EXPECT_EQ(QX_ERROR, qxCell_attachLibrary(nullptr, L"roads.cel", nullptr, false, true));
    EXPECT_EQ(L"", activeLibraryParam());
    openDrawing();
    WChar attached[QXCELL_PATH_SIZE] = L"";
    EXPECT_EQ(0, qxCell_attachLibrary(attached, L"roads.cel", nullptr, false, true));
    EXPECT_THAT(std::wstring(attached), EndsWith(L"roads.cel"));
}

// A file that exists but is no drawing gets the text about a valid library, and a name that leads
// to no file gets the text about the path. With the report flag off the attach fails silently.
TEST_F(CellFiles, FailedAttachWarnsByWhetherTheFileIsFound)
{
    writeText(cells / "notes.cel", "no drawing here\n");
    writeLibrary(cells / "roads.cel", {{L"RoadSign", true}});
    // Attached first, so that the end of the test can show that the failures did not replace it.
    ASSERT_EQ(0, qxCell_attachLibrary(nullptr, L"roads.cel", nullptr, false, false));
    // Asked for at run time, because the warning contains this name and the expected text has to
    // follow it.
    const std::wstring product = wideOf(qxMisc_getMSFormatString(true));
    struct { const wchar_t* library; bool report; std::wstring text; } cases[] = {
        {L"notes.cel", true,
         L"WARNING: Could not attach cell library in path:\n 'notes.cel'\n\nPlease ensure this is a valid " + product +
             L" cell library."},
        {L"nowhere.cel", true,
         L"WARNING: Could not attach cell library in path:\n 'nowhere.cel'\n\n"
         L"Please ensure the path to the cell library is defined correctly."},
        {L"notes.cel", false, L""},
    };
    for (auto& c : cases)
    {
        // Emptied for each case, so the count of one box below belongs to this case.
        hostTesting::clearMessageBoxes();
        EXPECT_EQ(QX_ERROR, qxCell_attachLibrary(nullptr, c.library, nullptr, c.report, false)) << c.library;
        if (c.text.empty())
        {
            EXPECT_TRUE(hostTesting::messageBoxes().empty());
            continue;
        }
        ASSERT_EQ(1u, hostTesting::messageBoxes().size()) << c.library;
        EXPECT_EQ(-119, hostTesting::messageBoxes()[0].id);
        EXPECT_EQ(MSGBOX_ICON_WARNING, hostTesting::messageBoxes()[0].icon);
        EXPECT_EQ(c.text, hostTesting::messageBoxes()[0].text);
    }
    // a failed attach leaves the library that was active
    EXPECT_THAT(activeLibraryParam(), EndsWith(L"roads.cel"));
}

// Sets up a list of two standard libraries that both hold a cell named Shared, and a user library
// outside the list. The empty entry between the semicolons has to be passed over, or b.cel would
// not be reached.
struct StdLibs : CellFiles
{
    void SetUp() override
    {
        CellFiles::SetUp();
        writeLibrary(cells / "a.cel", {{L"Alpha", true}, {L"Shared", true}});
        writeLibrary(cells / "b.cel", {{L"Beta", true}, {L"Shared", true}});
        writeLibrary(cells / "user.cel", {{L"Mine", true}});
        hostTesting::defineCfgVar(L"MS_CELLLIST", L"a.cel;;b.cel", CFGVAR_LEVEL_User);
    }
};

// Finding a cell also makes its library the active one. Shared lies in both libraries and must
// come from a.cel, the first in the list.
TEST_F(StdLibs, TheLibraryThatHoldsTheCellStaysActive)
{
    struct { const wchar_t* cell; const wchar_t* library; } cases[] = {
        {L"Alpha", L"a.cel"}, {L"BETA", L"b.cel"}, {L"Shared", L"a.cel"}};
    for (auto& c : cases)
    {
        // Each case starts from the user's library, so a library left active by the case before
        // cannot answer for this one.
        ASSERT_EQ(0, qxCell_attachLibrary(nullptr, L"user.cel", nullptr, false, false));
        WChar path[QXCELL_PATH_SIZE] = L"";
        EXPECT_EQ(0, qxCell_findCellInStdLibs(path, c.cell)) << c.cell;
        EXPECT_THAT(std::wstring(path), EndsWith(std::wstring(L"cells/") + c.library)) << c.cell;
        EXPECT_EQ(path, activeLibraryParam()) << c.cell;
    }
}

// After a search without result the library that was active before is active again, or none if
// there was none. The output path keeps its text.
TEST_F(StdLibs, NotFoundGivesTheUsersLibraryBack)
{
    ASSERT_EQ(0, qxCell_attachLibrary(nullptr, L"user.cel", nullptr, false, false));
    const std::wstring before = activeLibraryParam();
    WChar path[QXCELL_PATH_SIZE] = L"keep";
    EXPECT_EQ(QX_ERROR, qxCell_findCellInStdLibs(path, L"Gamma"));
    EXPECT_STREQ(L"keep", path);
    EXPECT_EQ(before, activeLibraryParam());
    // Looks up a cell as well, since the parameter alone would not show that the library can still
    // be used.
    EXPECT_TRUE(qxCell_existsInLibrary(L"Mine"));

    ASSERT_EQ(0, qxCell_detachLibrary());
    EXPECT_EQ(QX_ERROR, qxCell_findCellInStdLibs(nullptr, L"Gamma"));
    EXPECT_EQ(L"", activeLibraryParam());

    // Without the list variable there is nothing to search, so even Alpha, which is still in
    // a.cel, is not found.
    mdlSystem_deleteCfgVar(L"MS_CELLLIST");
    EXPECT_EQ(QX_ERROR, qxCell_findCellInStdLibs(nullptr, L"Alpha"));
    EXPECT_EQ(QX_ERROR, qxCell_findCellInStdLibs(nullptr, nullptr));
}

/* a library whose path is longer than a path output: every call that would give it back
   fails and leaves the library that was active before */
TEST_F(StdLibs, ALibraryPathLongerThanItsOutputFailsAndChangesNothing)
{
    /* found along MS_CELL by its short name */
    const fs::path deep = dir / std::wstring(150, L'd') / std::wstring(120, L'e');
    // The two folder names add 270 characters to the path while each stays short enough for a
    // single name; the ASSERT below checks that the total is too long for the output.
    writeLibrary(deep / "long.cel", {{L"Far", true}});
    const std::wstring longPath = (deep / "long.cel").wstring();
    ASSERT_GE(longPath.size(), size_t(QXCELL_PATH_SIZE));
    // Adds the deep folder to the search path, so that the bare name in the list leads to the long
    // path.
    hostTesting::defineCfgVar(L"MS_CELL", (cells.wstring() + L"/;" + deep.wstring() + L"/").c_str(),
                              CFGVAR_LEVEL_User);
    hostTesting::defineCfgVar(L"MS_CELLLIST", L"long.cel", CFGVAR_LEVEL_User);

    // Gives the three calls one shape, so a single loop can check them all. The last one ignores
    // the path and gets to the library through the list variable.
    struct Case { const char* what; int (*call)(WChar* out, const std::wstring& path); };
    const Case cases[] = {
        {"attach", [](WChar* out, const std::wstring& path) { return qxCell_attachLibrary(out, path.c_str(), nullptr, false, false); }},
        {"extended", [](WChar* out, const std::wstring& path) { return qxCell_attachLibraryEx(out, path.c_str(), nullptr, 1, 2); }},
        {"standard lists", [](WChar* out, const std::wstring&) { return qxCell_findCellInStdLibs(out, L"Far"); }},
    };
    openDrawing();
    for (const Case& c : cases)
    {
        // Needed for each case, because the call without an output at the end of the loop leaves
        // the long library active.
        ASSERT_EQ(0, qxCell_attachLibrary(nullptr, L"user.cel", nullptr, false, false));
        const std::wstring before = activeLibraryParam();
        WChar out[QXCELL_PATH_SIZE] = L"keep";
        EXPECT_EQ(QX_ERROR, c.call(out, longPath)) << c.what;
        EXPECT_STREQ(L"keep", out) << c.what;
        EXPECT_EQ(before, activeLibraryParam()) << c.what;
        /* without an output the path need not fit */
        EXPECT_EQ(0, c.call(nullptr, longPath)) << c.what;
        EXPECT_EQ(longPath, activeLibraryParam()) << c.what;
    }

    /* active: the short output fails, a larger one takes it whole */
    WChar shortOut[QXCELL_PATH_SIZE] = L"keep";
    // The long library is still active from the last round of the loop. The short output is
    // refused, no output at all is fine, and the form that takes a size returns the whole path.
    EXPECT_EQ(QX_ERROR, qxCell_getActiveLibrary(shortOut));
    EXPECT_STREQ(L"keep", shortOut);
    EXPECT_EQ(0, qxCell_getActiveLibrary(nullptr));
    std::vector<WChar> large(MAXFILELENGTH, 0);
    EXPECT_EQ(0, qxCell_getActiveLibraryN(large.data(), large.size()));
    EXPECT_EQ(longPath, large.data());
}

/* a path that fits as wide text but whose 8-bit text takes more bytes than the output
   holds: the 8-bit forms fail rather than give back a cut path */
TEST_F(StdLibs, An8BitPathLongerThanItsOutputFailsAndChangesNothing)
{
    // Each of these letters takes one wide character but two bytes in UTF-8. The two folders of 60
    // letters add 120 characters to the wide path and 240 bytes to the 8-bit one.
    const std::wstring accents(60, L'\u00e9');
    struct Case { const char* what; std::wstring library; bool fits; } cases[] = {
        {"short", cells.wstring() + L"/caf\u00e9.cel", true},
        {"long", cells.wstring() + L"/" + accents + L"/" + accents + L"/long.cel", false},
    };
    openDrawing();
    for (const Case& c : cases)
    {
        const std::wstring& wide = c.library;
        ASSERT_LT(wide.size(), size_t(QXCELL_PATH_SIZE)) << c.what;
        // Four times the size of a path output, so the test's own conversion has room for the path
        // that the calls must refuse.
        char bytes[QXCELL_PATH_SIZE * 4];
        qxMSWChar_toMonoN(bytes, wide.c_str(), int(sizeof bytes));
        // Checks the case itself: the bytes must overflow the output exactly when the row says the
        // path does not fit.
        ASSERT_EQ(!c.fits, std::strlen(bytes) >= QXCELL_PATH_SIZE) << c.what;
        // The folder is made from the converted bytes, and writeLibraryAt() needs it to exist.
        fs::create_directories(fs::path(std::string(bytes)).parent_path());
        writeLibraryAt(wide, {{L"Far", true}});

        ASSERT_EQ(0, qxCell_attachLibrary(nullptr, L"user.cel", nullptr, false, false));
        const std::wstring before = activeLibraryParam();
        char attached[QXCELL_PATH_SIZE] = "keep";
        // When the 8-bit path does not fit, the attach as a whole fails: the output keeps its text
        // and the user's library stays active.
        EXPECT_EQ(c.fits ? 0 : QX_ERROR, qxCell_attachLibraryA(attached, bytes, nullptr, false, false)) << c.what;
        EXPECT_STREQ(c.fits ? bytes : "keep", attached) << c.what;
        EXPECT_EQ(c.fits ? wide : before, activeLibraryParam()) << c.what;

        // Attached through the wide form without an output, which succeeds for both rows, so the
        // 8-bit query alone has to refuse the long path.
        ASSERT_EQ(0, qxCell_attachLibrary(nullptr, wide.c_str(), nullptr, false, false)) << c.what;
        char active[QXCELL_PATH_SIZE] = "keep";
        EXPECT_EQ(c.fits ? 0 : QX_ERROR, qxCell_getActiveLibraryA(active)) << c.what;
        EXPECT_STREQ(c.fits ? bytes : "keep", active) << c.what;
    }
}

// Option 0 looks in the active library, and option 1 goes on to the standard lists. Beta, which
// lies in b.cel, shows the difference.
TEST_F(StdLibs, FindCellSearchesWhatItsOptionNames)
{
    ASSERT_EQ(0, qxCell_attachLibrary(nullptr, L"user.cel", nullptr, false, false));
    DgnFileP user = qxCell_getLibraryObject(L"user.cel");
    ASSERT_NE(nullptr, user);
    struct { const wchar_t* cell; int option; int status; bool inUser; } cases[] = {
        {L"Mine", 0, 0, true},
        {L"Beta", 0, MDLERR_NOTFOUND, false},
        {L"Beta", 1, 0, false},
        {L"Gamma", 1, MDLERR_NOTFOUND, false},
    };
    for (auto& c : cases)
    {
        // Starts with the user's library and not with null, so a search without result is seen to
        // clear the output.
        DgnFileP library = user;
        EXPECT_EQ(c.status, qxCell_findCell(c.cell, &library, c.option)) << c.cell << c.option;
        EXPECT_EQ(c.status == 0, library != nullptr) << c.cell << c.option;
        EXPECT_EQ(c.inUser, library == user) << c.cell << c.option;
    }
    EXPECT_EQ(QX_ERROR, qxCell_findCell(nullptr, nullptr, 0));

    // option 2 goes on to every design file along MS_CELL
    writeLibrary(cells / "extra.cel", {{L"Gamma", true}});
    // This library is in neither list, and the same name was not found with option 1 above. The
    // library output may be null.
    EXPECT_EQ(0, qxCell_findCell(L"Gamma", nullptr, 2));
}

// Provides a library with one model that is no cell, RoadPlan, before two that are. It is opened
// for its handle but not attached, so the searches get it as an argument or have to find it.
struct Wildcards : CellFiles
{
    DgnFileP roads = nullptr;
    void SetUp() override
    {
        CellFiles::SetUp();
        writeLibrary(cells / "roads.cel", {{L"RoadPlan", false}, {L"RoadSign", true}, {L"Kerb", true}});
        roads = qxCell_getLibraryObject(L"roads.cel");
        ASSERT_NE(nullptr, roads);
    }
};

// The first model that fits the pattern wins, in the order of the file and without regard to case.
// ROAD* gives RoadPlan, and with placeable cells only it passes on to RoadSign.
TEST_F(Wildcards, PatternAtLevelOneWithAndWithoutPlaceableOnly)
{
    struct { const wchar_t* pattern; bool placeable; int status; const wchar_t* name; } cases[] = {
        {L"ROAD*", false, 0, L"RoadPlan"},
        {L"ROAD*", true, 0, L"RoadSign"},
        {L"?erb", true, 0, L"Kerb"},
        {L"Default", false, 0, L"Default"},
        {L"Default", true, QX_ERROR, L""},
        {L"Bridge*", false, QX_ERROR, L""},
    };
    for (auto& c : cases)
    {
        WChar name[QXCELL_NAME_SIZE] = L"";
        DgnFileP library = nullptr;
        EXPECT_EQ(c.status, qxCell_findCellWithWildcards(name, c.pattern, &library, roads, false, c.placeable, 1))
            << c.pattern;
        EXPECT_STREQ(c.name, name) << c.pattern;
        // A search without result leaves the name empty and the library null.
        EXPECT_EQ(c.status == 0 ? roads : nullptr, library) << c.pattern;
    }
    char nameA[QXCELL_NAME_SIZE] = "";
    // The 8-bit form gives the same cell for the same pattern, and it accepts a null library
    // output.
    EXPECT_EQ(0, qxCell_findCellWithWildcardsA(nameA, "road*", nullptr, roads, false, true, 1));
    EXPECT_STREQ("RoadSign", nameA);
    // The form that takes a file object needs a pattern and a file, and each of the two is left
    // out once.
    EXPECT_EQ(QX_ERROR, qxCell_findCellWithWildcardsByDgnFileObj(nullptr, nullptr, roads, false, 1));
    EXPECT_EQ(QX_ERROR, qxCell_findCellWithWildcardsByDgnFileObj(nullptr, L"*", nullptr, false, 1));
}

// Begins with no library attached, so the hits in the table come from the lists alone, and
// switching the lists off finds nothing.
TEST_F(Wildcards, ActiveLibraryThenTheListsByEntryKind)
{
    writeLibrary(dir / "other" / "kerbs.cel", {{L"KerbStone", true}});
    writeLibrary(cells / "signs2.cel", {{L"StopSign", true}});
    // Lies outside the folder that MS_CELL names. The list gives it as a bare name, so the search
    // does not reach it.
    writeLibrary(dir / "other" / "hidden.cel", {{L"Hidden", true}});
    const std::wstring pattern = (dir / "other").wstring() + L"/kerb*.cel";
    hostTesting::defineCfgVar(L"MS_CELLLIST", pattern.c_str(), CFGVAR_LEVEL_User);
    hostTesting::defineCfgVar(L"MS_BLOCKLIST", L"signs*.cel;hidden.cel", CFGVAR_LEVEL_User);

    struct { const wchar_t* pattern; bool lists; int status; const wchar_t* name; const char* file; } cases[] = {
        {L"KERBS*", true, 0, L"KerbStone", "other/kerbs.cel"},   // an entry with a folder is a file pattern
        {L"stop*", true, 0, L"StopSign", "cells/signs2.cel"},    // a bare entry is searched along MS_CELL
        {L"Hidden", true, QX_ERROR, L"", nullptr},               // not along MS_CELL
        {L"stop*", false, QX_ERROR, L"", nullptr},
    };
    for (auto& c : cases)
    {
        WChar name[QXCELL_NAME_SIZE] = L"";
        DgnFileP library = nullptr;
        EXPECT_EQ(c.status, qxCell_findCellWithWildcards(name, c.pattern, &library, nullptr, c.lists, true, 1))
            << c.pattern;
        EXPECT_STREQ(c.name, name) << c.pattern;
        if (c.file)
        {
            // Asking for a library again by its path gives the same object, so comparing the
            // pointers tells which file the cell came from.
            EXPECT_EQ(qxCell_getLibraryObject((dir / c.file).wstring().c_str()), library) << c.pattern;
        }
    }

    // the active library comes before the lists
    ASSERT_EQ(0, qxCell_attachLibrary(nullptr, L"roads.cel", nullptr, false, false));
    WChar name[QXCELL_NAME_SIZE] = L"";
    DgnFileP library = nullptr;
    // K* fits both Kerb in the attached library and KerbStone in the lists, so the result shows
    // which is searched first.
    EXPECT_EQ(0, qxCell_findCellWithWildcards(name, L"K*", &library, nullptr, true, true, 1));
    EXPECT_STREQ(L"Kerb", name);
    EXPECT_EQ(roads, library);
}

// The active library is searched by its whole path, however long: the longest path that fits
// a path, and one a 256-character field would have cut.
TEST_F(Wildcards, TheActiveLibraryIsSearchedByItsWholePath)
{
    // Covers the longest path that fits a path output, the first that does not, and the longest
    // that fits a full file name.
    for (size_t length : {size_t(QXCELL_PATH_SIZE - 1), size_t(QXCELL_PATH_SIZE), size_t(MAXFILELENGTH - 1)})
    {
        fs::path path = dir;
        // Adds folders of 199 letters and a separator while more than 200 characters are left, so
        // no single name grows too long. With a dir of 30 characters and a length of 255, one
        // folder makes 230 and the file name gets 255 - 230 - 1 - 4 = 20 letters before ".cel".
        while (path.native().size() + 200 < length)
            path /= std::string(199, 'd');
        path /= std::string(length - path.native().size() - 1 - 4, 'l') + ".cel";
        ASSERT_EQ(length, path.native().size());
        writeLibrary(path, {{L"Lamp", true}});
        // Attached without an output, because two of the three paths would not fit one and the
        // call would fail.
        ASSERT_EQ(0, qxCell_attachLibrary(nullptr, path.wstring().c_str(), nullptr, false, false)) << length;
        WChar name[QXCELL_NAME_SIZE] = L"";
        DgnFileP library = nullptr;
        // With no file given and the lists off, the active library is the one place left to
        // search.
        EXPECT_EQ(0, qxCell_findCellWithWildcards(name, L"La*", &library, nullptr, false, true, 1)) << length;
        EXPECT_STREQ(L"Lamp", name) << length;
        EXPECT_EQ(qxCell_getLibraryObject(path.wstring().c_str()), library) << length;
    }
}

// A library whose path holds letters outside the 8-bit code page attaches in both builds.
TEST_F(CellFiles, ALibraryWhosePathIsOutsideTheCodePageAttaches)
{
    // The first folder name has a letter that common 8-bit code pages hold, the second has letters
    // from outside Latin-1.
    for (const wchar_t* folder : {L"R\u00e9seau", L"\u0141\u00f3d\u017a"})
    {
        // the file system takes the name's UTF-8 bytes; the product the wide path
        const std::wstring path = hostTesting::fromUtf8(dir.string()) + L"/" + folder + L"/roads.cel";
        // Written under a plain folder name and then moved by a rename, so the writer does not
        // have to convert the special letters. The move takes the folder away, so the second round
        // makes it anew.
        writeLibrary(dir / "made" / "roads.cel", {{L"RoadSign", true}});
        fs::rename(dir / "made", dir / hostTesting::toUtf8(folder));
        WChar attached[QXCELL_PATH_SIZE] = L"";
        ASSERT_EQ(0, qxCell_attachLibrary(attached, path.c_str(), nullptr, true, false)) << hostTesting::toUtf8(path);
        EXPECT_EQ(path, std::wstring(attached));
        EXPECT_TRUE(qxCell_existsInLibrary(L"RoadSign")) << hostTesting::toUtf8(path);
    }
    // Reporting was on for both attaches, so an empty list means that neither gave a warning.
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

// Reads the active cell name in its wide, 8-bit and build-dependent forms. The accented letter is
// one wide character and two bytes in the 8-bit form.
TEST_F(CellFiles, ActiveCellAndTrueScaleLock)
{
    ASSERT_TRUE(hostTesting::setActiveParam(ACTIVEPARAM_CELLNAME, L"DOOR\u00e9"));
    WChar w[QXCELL_NAME_SIZE];
    char a[QXCELL_NAME_SIZE];
    TChar t[QXCELL_NAME_SIZE];
    EXPECT_EQ(0, qxCell_getActiveCellW(w));
    EXPECT_STREQ(L"DOOR\u00e9", w);
    EXPECT_EQ(0, qxCell_getActiveCellA(a));
    EXPECT_STREQ("DOOR\xc3\xa9", a);
    EXPECT_EQ(0, qxCell_getActiveCellT(t));
    EXPECT_EQ(T(L"DOOR\u00e9"), TString(t));
    EXPECT_EQ(QX_ERROR, qxCell_getActiveCellW(nullptr));

    // a name is whole or refused with the output empty: cut, it names another cell
    struct Case
    {
        std::wstring name;
        int          w, a, t;   // each form's status
    } cases[] = {
        {std::wstring(511, L'C'), 0, 0, 0},
        {std::wstring(512, L'C'), QX_ERROR, QX_ERROR, QX_ERROR},
        {std::wstring(300, L'\u00e9'), 0, QX_ERROR, QX_WIDE_TEXT ? 0 : QX_ERROR},   // fits as wide text, not as 600 bytes of 8-bit
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.name.size() << " characters");
        ASSERT_TRUE(hostTesting::setActiveParam(ACTIVEPARAM_CELLNAME, c.name.c_str()));
        // Filled with x, so that an empty result must have been written by the call and is not
        // left over from the case before.
        std::fill(std::begin(w), std::end(w), L'x');
        std::fill(std::begin(a), std::end(a), 'x');
        std::fill(std::begin(t), std::end(t), TChar('x'));
        EXPECT_EQ(c.w, qxCell_getActiveCellW(w));
        EXPECT_EQ(c.w ? std::wstring() : c.name, std::wstring(w));
        EXPECT_EQ(c.a, qxCell_getActiveCellA(a));
        EXPECT_EQ(c.a ? std::string() : hostTesting::toUtf8(c.name), std::string(a));
        EXPECT_EQ(c.t, qxCell_getActiveCellT(t));
        // The build's own form follows the wide result or the 8-bit one, depending on the
        // character type; 300 accented letters tell the two apart.
        EXPECT_EQ(c.t ? TString() : T(c.name), TString(t));
    }
    // Clears the name so that the long one does not stay active for later tests.
    hostTesting::setActiveParam(ACTIVEPARAM_CELLNAME, L"");

    // Sets both values and reads each back, so a getter with a fixed answer would fail. The lock
    // is off at the end.
    qxCell_setActiveTrueScaleLock(true);
    EXPECT_TRUE(qxCell_getActiveTrueScaleLock());
    qxCell_setActiveTrueScaleLock(false);
    EXPECT_FALSE(qxCell_getActiveTrueScaleLock());
}

} // namespace
