// The cell selector's preview cache and settings file over fixture libraries: when a PNG
// is reused or drawn again, where it is written, what clearing one library removes, and
// the settings file's attributes.
#include <cstring>
#include <map>
#include <set>
#include "../cellcache/cellCacheFixture.h"
#include "draftChooseCell.h"
#include "mdlImage.h"

using namespace cachetest;

namespace {

// The fixture sets the selector's cell size to this same value, so a drawn image reaches the slot
// unscaled and can be compared byte for byte with pattern().
const int kPixels = DRAFTCHOOSECELL_RENDER_PIXELS;

/* what the stand-in would draw: a pattern of the cell name's first letter */
std::vector<UInt8> pattern(UInt8 seed)
{
    // Three bytes per pixel. The cast comes first so that the whole product is computed as size_t
    // and not as int.
    std::vector<UInt8> rgb(size_t(kPixels) * kPixels * 3);
    // The remainder is taken before the seed is added, and the sum wraps to a byte. For seed 'D'
    // (68), byte 0 is 68, byte 1 is 75 and byte 36 is 69, as 252 % 251 is 1. Two different seeds
    // differ in every byte, so a comparison cannot match by accident.
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = UInt8(seed + i * 7 % 251);
    return rgb;
}

// Counts calls of renderFixture. SetUp sets it to 0, and a test that wants to count a later call
// alone must reset it itself.
int g_renders;

// Handed to draftChooseCell_makeImage as its renderer, so g_renders tells whether a cell was drawn
// or taken from a PNG. The pixels come from dlmSystem_mdlMalloc because a renderer gives its
// buffer away, and these tests release such buffers with dlmSystem_mdlFree.
int renderFixture(UInt8** rgb, Point2d* size, const WChar* /*library*/, const WChar* cell)
{
    ++g_renders;
    // Only the first letter picks the pattern: DOOR gives pattern('D'), GHOST pattern('G'). Two
    // cells with the same first letter would look alike here.
    std::vector<UInt8> image = pattern(UInt8(cell[0]));
    *rgb = static_cast<UInt8*>(dlmSystem_mdlMalloc(image.size()));
    std::memcpy(*rgb, image.data(), image.size());
    *size = {kPixels, kPixels};
    return 0;
}

// Gives an empty vector when the file cannot be read or is not kPixels square, so a comparison
// with a full pattern fails instead of reading past the end.
std::vector<UInt8> readPng(const fs::path& png)
{
    UInt8*  rgb = nullptr;
    Point2d size{};
    if (mdlImage_readFileToRGB(&rgb, &size, png.wstring().c_str(), IMAGEFILE_PNG, nullptr) != SUCCESS)
        return {};
    // Copied out before the buffer is freed. The size read from the file sets the length, and the
    // check against kPixels comes afterwards.
    std::vector<UInt8> out(rgb, rgb + size_t(size.x) * size.y * 3);
    dlmSystem_mdlFree(rgb);
    return size.x == kPixels && size.y == kPixels ? out : std::vector<UInt8>{};
}

// A failed ASSERT in here leaves this helper only; the calling test goes on and fails at its own
// checks.
void writePng(const fs::path& png, const std::vector<UInt8>& rgb)
{
    // The tests delete the preview folder, so it may not exist yet when a PNG is planted.
    fs::create_directories(png.parent_path());
    const Point2d size{kPixels, kPixels};
    ASSERT_EQ(SUCCESS, mdlImage_createFileFromRGB(png.wstring().c_str(), IMAGEFILE_PNG, rgb.data(), &size));
}

// Runs the cache on image slots without opening the dialog. The selector settings and the slots
// are global, so they are put back or emptied after each test.
class ChooseCellCache : public CacheFiles
{
protected:
    DICTIONARY_SETTINGS_DRAFT_CHOOSECELL saved;
    fs::path library;

    void SetUp() override
    {
        CacheFiles::SetUp();
        saved = gSettings.dialog.draft.chooseCell;
        gSettings.dialog.draft.chooseCell.iNumCells = 4;
        // Equal to the render size, so nothing is scaled unless a test sets another size.
        gSettings.dialog.draft.chooseCell.cellPixSizeS[0] = kPixels;
        gSettings.dialog.draft.chooseCell.cellPixSizeS[1] = kPixels;
        gSettings.config.bCellCaching = 1;
        g_renders = 0;
        library = cells / "cells.cel";
        // "../x" is a real cell of the library, which lets its preview be written and looked for.
        // GHOST is left out, for the test of a cell the index does not know.
        writeLibrary(library, {{L"DOOR"}, {L"WINDOW"}, {L"../x"}});
    }

    void TearDown() override
    {
        // The slots outlive the fixture object. Without this, draftChooseCell_getImage(0) could
        // give the next test an image made by this one.
        draftChooseCell_freeAllImages();
        gSettings.dialog.draft.chooseCell = saved;
        CacheFiles::TearDown();
    }

    // A library's previews lie in a folder named after its file without the extension: cells.cel
    // uses "cells", and cells2.cel uses "cells2".
    fs::path previews() const { return cacheFolder() / "cells"; }

    int make(const wchar_t* cell) { return draftChooseCell_makeImage(0, library.wstring().c_str(), cell, renderFixture); }

    // Copies slot 0, so the result stays valid after the images are freed. An empty slot gives an
    // empty vector.
    std::vector<UInt8> slot() const
    {
        const DraftCellImage* image = draftChooseCell_getImage(0);
        if (!image)
            return {};
        return std::vector<UInt8>(image->rgb, image->rgb + size_t(image->size.x) * image->size.y * 3);
    }
};

TEST_F(ChooseCellCache, PngIsReusedOnlyWhileNewerThanTheLibrary)
{
    // Different seeds for the drawn and the planted image, so the slot's bytes show which of the
    // two it came from.
    const std::vector<UInt8> drawn = pattern('D'), stored = pattern('s');
    struct Case
    {
        const char* what;
        bool        pngFirst;     // a PNG lies in the cache before the call
        // With the library an hour back, 0 makes the PNG an hour newer, and -7200 (two hours back)
        // makes it an hour older.
        int         pngAge;       // its time from now, seconds (the library is an hour back)
        bool        caching;
        int         renders;      // the cell drawn this often
        bool        pngAfter;     // a PNG lies there after the call
        bool        slotIsStored; // the image is the stored PNG's, else the drawn one
    } cases[] = {
        {"no PNG yet: drawn and written", false, 0, true, 1, true, false},
        {"newer PNG: reused, nothing drawn", true, 0, true, 0, true, true},
        {"older PNG: drawn and rewritten", true, -7200, true, 1, true, false},
        {"caching off: drawn, no PNG", false, 0, false, 1, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts with no folder, no image and no count. Otherwise the PNG written by the
        // first case would still be there for the later ones.
        fs::remove_all(previews());
        draftChooseCell_freeAllImages();
        g_renders = 0;
        gSettings.config.bCellCaching = c.caching;
        const fs::path png = previews() / "DOOR.png";
        if (c.pngFirst)
        {
            // The age is set after writing, because writing the file stamps it with the current
            // time.
            writePng(png, stored);
            setAge(png, c.pngAge);
        }
        ASSERT_EQ(QX_SUCCESS, make(L"DOOR"));
        EXPECT_EQ(c.renders, g_renders);
        EXPECT_EQ(c.slotIsStored ? stored : drawn, slot());
        ASSERT_EQ(c.pngAfter, fs::exists(png));
        if (c.pngAfter)
        {
            EXPECT_EQ(c.slotIsStored ? stored : drawn, readPng(png));   // a written PNG reads back as drawn
        }
    }
}

// Caching is on, yet two calls draw twice: there is no PNG to reuse, and the image already in slot
// 0 does not spare the second drawing either.
TEST_F(ChooseCellCache, CellMissingFromTheIndexIsDrawnButNeverWritten)
{
    ASSERT_EQ(QX_SUCCESS, make(L"GHOST"));
    ASSERT_EQ(QX_SUCCESS, make(L"GHOST"));
    EXPECT_EQ(2, g_renders);
    EXPECT_FALSE(fs::exists(previews() / "GHOST.png"));
    EXPECT_EQ(pattern('G'), slot());
}

TEST_F(ChooseCellCache, CellNameCannotLeaveThePreviewFolder)
{
    ASSERT_EQ(QX_SUCCESS, make(L"../x"));
    // This is where "../x.png" would land if the cell name were appended to the preview folder as
    // it stands.
    EXPECT_FALSE(fs::exists(cacheFolder() / "x.png"));
    // The whole cache folder is searched, so a PNG written under any other name or subfolder is
    // found too. Exactly one may exist, directly in the preview folder.
    std::vector<fs::path> written;
    for (const auto& e : fs::recursive_directory_iterator(cacheFolder()))
        if (e.path().extension() == ".png")
            written.push_back(e.path());
    ASSERT_EQ(1u, written.size());
    EXPECT_EQ(previews(), written[0].parent_path());

    // the same file is found again, and an ordinary name keeps its own
    WChar png[MAXFILELENGTH] = L"";
    int   inIndex = 0;
    ASSERT_EQ(QX_SUCCESS, draftChooseCell_getPreviewPaths(nullptr, png, &inIndex, library.wstring().c_str(), L"../x"));
    EXPECT_EQ(written[0].wstring(), png);
    EXPECT_EQ(1, inIndex);
    g_renders = 0;
    ASSERT_EQ(QX_SUCCESS, make(L"../x"));
    EXPECT_EQ(0, g_renders);
    ASSERT_EQ(QX_SUCCESS, draftChooseCell_getPreviewPaths(nullptr, png, nullptr, library.wstring().c_str(), L"DOOR"));
    EXPECT_EQ((previews() / "DOOR.png").wstring(), png);
}

// names a sanitised file name would make one: each cell keeps a preview of its own
TEST_F(ChooseCellCache, EveryCellNameHasAPreviewFileOfItsOwn)
{
    // A_20B and A_2FB are here because they look like an escaped "A B" and "A/B" (hex 20 is the
    // space, 2F the slash). An escape that left the underscore itself alone would give such pairs
    // one file.
    const wchar_t* names[] = {L"A B", L"A.B", L"A_B", L"A_20B", L"A:B", L"A?B", L"A\\B", L"A/B", L"A_2FB", L"ÄB"};
    std::set<std::wstring> files;
    for (const wchar_t* name : names)
    {
        WChar png[MAXFILELENGTH] = L"";
        ASSERT_EQ(QX_SUCCESS, draftChooseCell_getPreviewPaths(nullptr, png, nullptr, library.wstring().c_str(), name))
            << hostTesting::toUtf8(name);
        const std::wstring file = png;
        EXPECT_EQ(previews().wstring(), file.substr(0, file.rfind(L'/'))) << hostTesting::toUtf8(name);
        // insert() reports false when the path is already in the set, which means two names share
        // a file.
        EXPECT_TRUE(files.insert(png).second) << hostTesting::toUtf8(name) << " shares " << hostTesting::toUtf8(png);
    }
}

TEST_F(ChooseCellCache, ImageIsScaledToTheCellSizeAndNeverEnlarged)
{
    // Caching stays on and the 64 case runs first. If the PNG were written at the scaled size, the
    // next case would reuse it and get 64 instead of kPixels.
    const std::pair<int, int> sizes[] = {{64, 64}, {kPixels, kPixels}, {200, kPixels}};
    for (const auto& [wanted, got] : sizes)
    {
        SCOPED_TRACE(wanted);
        gSettings.dialog.draft.chooseCell.cellPixSizeS[0] = wanted;
        gSettings.dialog.draft.chooseCell.cellPixSizeS[1] = wanted;
        ASSERT_EQ(QX_SUCCESS, make(L"WINDOW"));
        const DraftCellImage* image = draftChooseCell_getImage(0);
        ASSERT_NE(nullptr, image);
        EXPECT_EQ(got, image->size.x);
        EXPECT_EQ(got, image->size.y);
    }
}

TEST_F(ChooseCellCache, ClearingOneLibraryLeavesEveryOtherCache)
{
    // The name begins with the first library's name, so clearing by a name prefix would take this
    // cache along.
    const fs::path other = cells / "cells2.cel";
    writeLibrary(other, {{L"DOOR"}});
    ASSERT_EQ(QX_SUCCESS, make(L"DOOR"));
    ASSERT_EQ(QX_SUCCESS, draftChooseCell_makeImage(1, other.wstring().c_str(), L"DOOR", renderFixture));
    spill(cacheFolder() / "cells.DICTCache", "a dictionary's cache");
    // Checks that the files exist first, or their absence after clearing would prove nothing.
    ASSERT_TRUE(fs::exists(cacheFolder() / "cells.CELCache"));
    ASSERT_TRUE(fs::exists(previews() / "DOOR.png"));

    ASSERT_EQ(QX_SUCCESS, draftChooseCell_clearCache(library.wstring().c_str()));
    EXPECT_FALSE(fs::exists(cacheFolder() / "cells.CELCache"));
    EXPECT_FALSE(fs::exists(previews()));
    EXPECT_TRUE(fs::exists(cacheFolder() / "cells2.CELCache"));
    EXPECT_TRUE(fs::exists(cacheFolder() / "cells2" / "DOOR.png"));
    EXPECT_TRUE(fs::exists(cacheFolder() / "cells.DICTCache"));

    EXPECT_EQ(QX_ERROR, draftChooseCell_clearCache((cells / "missing.cel").wstring().c_str()));
}

TEST_F(ChooseCellCache, SettingsFileKeepsTheDisplaySettingsInOrder)
{
    DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& s = gSettings.dialog.draft.chooseCell;
    s.iApplyDrawingScale = 1;
    s.iLastWinWidth = 640;
    s.iLastWinHeight = 480;
    s.iSashLastX = 150;
    s.iCellSelectorMode = 1;
    s.iScrollBarYPos = 3;
    s.iUserCellSize = 48;
    s.iShowFilter = 0;
    s.iShowCellLib = 1;
    const std::wstring lib = library.wstring();
    ASSERT_EQ(QX_SUCCESS, draftChooseCell_saveSettings(lib.c_str(), L"WINDOW"));

    const std::string text = slurp(previews() / "settings.xml");
    const char* order[] = {"<Cell_Selector_Settings", "CellLibrary=", "CellName=\"WINDOW\"", "ApplyDrawingScale=\"1\"",
                           "LastWindowWidth=\"640\"", "LastWindowHeight=\"480\"", "LastSashX=\"150\"",
                           "CellSelectorPreviewMode=\"1\"", "ScrollBarYPos=\"3\"", "CellPixelSize=\"48\"",
                           "ShowStringFilter=\"0\"", "ShowCellLib=\"1\""};
    // Each search starts where the last part was found, so a part that occurs only earlier in the
    // file fails. This checks the order as well as the presence.
    size_t at = 0;
    for (const char* part : order)
    {
        SCOPED_TRACE(part);
        const size_t found = text.find(part, at);
        ASSERT_NE(std::string::npos, found) << text;
        at = found;
    }

    // loading: the library only when any may be chosen, the cell only when any cell may be
    struct Case
    {
        int         anyLib, anyCell;
        // Null stands for the library's own path, which is known only at run time.
        const char* library;
        const char* cell;
    } cases[] = {{0, 0, "kept.cel", "KEPT"}, {1, 1, nullptr, "WINDOW"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.anyLib);
        s.presets.iAllowAnyLib = c.anyLib;
        s.presets.iAllowAnyCell = c.anyCell;
        std::strcpy(s.cCellLibraryA, "kept.cel");
        std::strcpy(s.cCellNameA, "KEPT");
        // Mode and size are changed before loading, so the 1 and 48 expected below can only come
        // from the file.
        s.iCellSelectorMode = 0;
        s.iUserCellSize = 96;
        ASSERT_EQ(QX_SUCCESS, draftChooseCell_loadSettings(lib.c_str(), nullptr));
        EXPECT_EQ(1, s.iCellSelectorMode);
        EXPECT_EQ(48, s.iUserCellSize);
        EXPECT_STREQ(c.library ? c.library : library.string().c_str(), s.cCellLibraryA);
        EXPECT_STREQ(c.cell, s.cCellNameA);
    }

    // a file without an attribute leaves its field; a broken file changes nothing
    spill(previews() / "settings.xml", "<Cell_Selector_Settings CellPixelSize=\"32\"/>");
    // The file spilled above has no mode attribute, so this 0 must survive the load while the size
    // becomes 32.
    s.iCellSelectorMode = 0;
    ASSERT_EQ(QX_SUCCESS, draftChooseCell_loadSettings(lib.c_str(), nullptr));
    EXPECT_EQ(32, s.iUserCellSize);
    EXPECT_EQ(0, s.iCellSelectorMode);
    spill(previews() / "settings.xml", "<Cell_Selector_Settings CellPixelSize=");
    EXPECT_EQ(QX_ERROR, draftChooseCell_loadSettings(lib.c_str(), nullptr));
    EXPECT_EQ(32, s.iUserCellSize);

    EXPECT_EQ(QX_ERROR, draftChooseCell_saveSettings((cells / "missing.cel").wstring().c_str(), L"X"));
}

TEST_F(ChooseCellCache, SwitchingLibrariesKeepsEachLibrarysSettings)
{
    DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& s = gSettings.dialog.draft.chooseCell;
    const fs::path other = cells / "other.cel";
    writeLibrary(other, {{L"GATE"}});
    s.iSaveSettingsUnique = 1;
    s.presets.iAllowAnyLib = 0;
    s.presets.iAllowAnyCell = 0;
    // Puts the new path into the record first and then reports the change, so the library being
    // left has to be remembered elsewhere than in cCellLibraryA.
    auto choose = [&](const fs::path& lib) {
        std::strcpy(s.cCellLibraryA, lib.string().c_str());
        draftChooseCell_libraryChanged(nullptr);
    };
    choose(library);
    s.iCellSelectorMode = 1;
    s.iUserCellSize = 40;
    choose(other);   // the first library's settings are written on leaving it
    ASSERT_TRUE(fs::exists(previews() / "settings.xml"));
    EXPECT_FALSE(fs::exists(cacheFolder() / "other" / "settings.xml"));
    // Changed while the other library is chosen, so 1 and 40 after the return can only come from
    // the first library's file.
    s.iCellSelectorMode = 0;
    s.iUserCellSize = 64;
    choose(library);   // and restored on coming back; the other's are kept too
    EXPECT_EQ(1, s.iCellSelectorMode);
    EXPECT_EQ(40, s.iUserCellSize);
    EXPECT_TRUE(fs::exists(cacheFolder() / "other" / "settings.xml"));

    // without per-library settings nothing is written or read
    s.iSaveSettingsUnique = 0;
    // Deleted before switching, so a file found afterwards would have been written by the switch
    // itself.
    fs::remove(previews() / "settings.xml");
    choose(other);
    EXPECT_FALSE(fs::exists(previews() / "settings.xml"));
}

TEST_F(ChooseCellCache, ClearCacheKeyinClearsTheChosenLibrary)
{
    // The key-in is given no text, so it takes the library from the record. It removes the files
    // and also empties the image slots.
    std::strcpy(gSettings.dialog.draft.chooseCell.cCellLibraryA, library.string().c_str());
    ASSERT_EQ(QX_SUCCESS, make(L"DOOR"));
    ASSERT_NE(nullptr, draftChooseCell_getImage(0));
    cmd_quillmarsh_draftcmd_selectcell_clearcache(L"");
    EXPECT_FALSE(fs::exists(previews()));
    EXPECT_EQ(nullptr, draftChooseCell_getImage(0));
    g_renders = 0;
    ASSERT_EQ(QX_SUCCESS, make(L"DOOR"));   // index and preview made again
    EXPECT_EQ(1, g_renders);
    EXPECT_TRUE(fs::exists(previews() / "DOOR.png"));
}

} // namespace
