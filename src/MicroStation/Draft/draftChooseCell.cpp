/*
 * Keeps the preview images of the cell selector's listed cells in one array, with a PNG cache on
 * disk behind it, and carries the selector's settings from library to library. An image request
 * goes to the cached PNG first, then to the caller's render function, and the scaled result ends
 * in the array, which owns it from then on. PNGs and the settings file share one folder per
 * library, found through the library's cell index. The array is indexed by list row, so it must be
 * freed whenever the library or filter changes the list. The last handled library is remembered so
 * that its settings can be saved before another's are loaded.
 */
#include "draftChooseCell.h"
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "cellSettingsDialog.h"
#include "comSymbCellCache.h"
#include "dialogResources.h"
#include "mainSettings.h"
#include "mdlHeap.h"
#include "mdlImage.h"
#include "mdlXMLDom.h"
#include "qxData.h"
#include "qxFile.h"
#include "qxFileSearch.h"
#include "qxImage.h"
#include "qxTChar.h"
#include "qxXMLDomElement.h"

/* one slot per cell of the list the images were made for */
static DraftCellImage* s_images;
// Taken from iNumCells when the array is made and used for every range check, so a later change of
// iNumCells cannot lead past the end of the array.
static int             s_imageSlots;

// On success the array owns rgb and the caller must not free it. On QX_ERROR nothing was stored
// and the caller still has to free it.
int draftChooseCell_setImage(int cell, UInt8* rgb, const Point2d* size)
{
    if (!rgb || !size || size->x <= 0 || size->y <= 0)
        return QX_ERROR;
    // The zeroed allocation matters: a null rgb marks a slot as empty for
    // draftChooseCell_getImage.
    if (!s_images)
    {
        int cells = gSettings.dialog.draft.chooseCell.iNumCells;
        if (cells <= 0)
            return QX_ERROR;
        s_images = static_cast<DraftCellImage*>(dlmSystem_mdlCalloc(size_t(cells), sizeof *s_images));
        if (!s_images)
            return QX_ERROR;
        s_imageSlots = cells;
    }
    if (cell < 0 || cell >= s_imageSlots)
        return QX_ERROR;
    DraftCellImage& slot = s_images[cell];
    // Giving a slot the buffer it already holds must not free it, or the slot would keep a
    // dangling pointer; only the size is then updated.
    if (slot.rgb != rgb)
        dlmSystem_mdlFree(slot.rgb);
    slot.rgb = rgb;
    slot.size = *size;
    return QX_SUCCESS;
}

const DraftCellImage* draftChooseCell_getImage(int cell)
{
    // The pointer returned goes into the array itself, so it is valid only until
    // draftChooseCell_freeAllImages, and the pixels only until the slot gets another image.
    if (!s_images || cell < 0 || cell >= s_imageSlots || !s_images[cell].rgb)
        return nullptr;
    return &s_images[cell];
}

void draftChooseCell_freeAllImages()
{
    if (!s_images)
        return;
    for (int i = 0; i < s_imageSlots; ++i)
        dlmSystem_mdlFree(s_images[i].rgb);
    dlmSystem_mdlFree(s_images);
    s_images = nullptr;
    s_imageSlots = 0;
}

/* ---- preview cache ---- */

namespace {

std::basic_string<TChar> chooseCellToT(const std::wstring& w)
{
    // Room for four TChar per wide character and a terminator: three characters give 13 elements,
    // of which the conversion may use 12. The vector starts zeroed, so the last element ends the
    // text in any case.
    std::vector<TChar> out(4 * w.size() + 1);
    qxTChar_fromwcs(out.data(), w.c_str(), out.size() - 1);
    return out.data();
}

/* The file name of a cell's preview. A library is outside input: a name like "../x" must
   stay a name inside the folder, and two cells must never share one preview, so every
   character a path could take otherwise, and the escape '_' itself, becomes '_' and its
   two hex digits (all of them ASCII). */
std::wstring chooseCellPreviewName(const WChar* cell)
{
    // Escaping '_' too keeps the mapping one to one: "a.b" becomes "a_2Eb", while a cell really
    // named "a_2Eb" becomes "a_5F2Eb". Without it both would use the same PNG.
    static const wchar_t kEscaped[] = L"\\/?%*:|\"<>. _";
    std::wstring name;
    for (const WChar* c = cell; *c; ++c)
    {
        if (*c >= 0x20 && *c != 0x7F && !std::wcschr(kEscaped, *c))
        {
            name += *c;
            continue;
        }
        // Holds '_', two digits and the terminator. That is enough because the characters that get
        // here are control characters, 0x7F or those of kEscaped, all below 0x80.
        wchar_t hex[4];
        std::swprintf(hex, 4, L"_%02X", unsigned(*c));
        name += hex;
    }
    return name;
}

void chooseCellCopy(WChar* out, const std::wstring& text)
{
    // wcsncpy writes no terminator when the text fills the count, so the last element is set by
    // hand. Longer text is cut silently; callers for whom a cut matters check the length first.
    std::wcsncpy(out, text.c_str(), MAXFILELENGTH - 1);
    out[MAXFILELENGTH - 1] = 0;
}

/* whole seconds, comparable: date then time of day */
bool chooseCellFileTime(const std::wstring& path, unsigned long long* stamp)
{
    findfileinfo info{};
    if (!qxFile_getInfo(chooseCellToT(path).c_str(), &info))
        return false;
    *stamp = (static_cast<unsigned long long>(info.date) << 32) | info.time;
    return true;
}

/* a new file beside the old, renamed over it */
int chooseCellWritePng(const std::wstring& png, const UInt8* rgb, const Point2d& size)
{
    // The old PNG stays in place until the new one is completely written, so a failed write never
    // leaves a damaged preview under the final name. Both failure paths remove the ".new" file.
    const std::wstring fresh = png + L".new";
    if (mdlImage_createFileFromRGB(fresh.c_str(), IMAGEFILE_PNG, rgb, &size) != SUCCESS)
    {
        qxFile_remove(chooseCellToT(fresh).c_str(), 0, false, nullptr, nullptr);
        return QX_ERROR;
    }
    if (qxFile_renameOver(chooseCellToT(fresh).c_str(), chooseCellToT(png).c_str()) != 0)
    {
        qxFile_remove(chooseCellToT(fresh).c_str(), 0, false, nullptr, nullptr);
        return QX_ERROR;
    }
    return QX_SUCCESS;
}

} // namespace

namespace {

/* the library's cell index (made when missing); false when the library has none */
bool chooseCellIndexPath(std::wstring* index, int* cellFound, const WChar* library, const WChar* cell)
{
    WChar path[MAXFILELENGTH] = L"";
    int libraryFound = 0, found = 0;
    // A null cell is looked up as an empty name, for callers that need only the library's index.
    // The cell's own absence is no failure here: it is reported through cellFound alone.
    if (comSymbMatch_findCellInLibraryCached(library, cell ? cell : L"", path, &libraryFound, &found, nullptr,
                                             nullptr, nullptr, nullptr, nullptr, false, false, true, false) != 0 ||
        !libraryFound || !path[0])
        return false;
    *index = path;
    if (cellFound)
        *cellFound = found;
    return true;
}

/* the preview folder: the index's name without its extension, beside it */
std::wstring chooseCellPreviewFolder(std::wstring index)
{
    // Searching for separators as well as the dot keeps a dot in a folder name from being taken
    // for an extension: "a/lib.idx" gives "a/lib", but "a.b/lib" stops at the '/' and stays whole.
    const size_t dot = index.find_last_of(L"./\\");
    if (dot != std::wstring::npos && index[dot] == L'.')
        index.erase(dot);
    return index;
}

} // namespace

int draftChooseCell_getPreviewPaths(WChar* folder, WChar* png, int* inIndex, const WChar* library, const WChar* cell)
{
    // Cleared before the first return, so a caller that ignores the status still reads "not in the
    // index" after a failure.
    if (inIndex)
        *inIndex = 0;
    if (!library || !*library)
        return QX_ERROR;
    std::wstring index;
    int cellFound = 0;
    if (!chooseCellIndexPath(&index, &cellFound, library, cell))
        return QX_ERROR;
    const std::wstring base = chooseCellPreviewFolder(index);
    if (folder)
        chooseCellCopy(folder, base);
    if (png)
    {
        if (!cell || !*cell)
            return QX_ERROR;
        const std::wstring path = base + L"/" + chooseCellPreviewName(cell) + L".png";
        // The longest path accepted has MAXFILELENGTH - 1 characters, leaving one for the
        // terminator. The folder output may already be filled when this fails.
        if (path.size() >= MAXFILELENGTH)
            return QX_ERROR;   /* cut, it could name another cell's preview */
        chooseCellCopy(png, path);
    }
    if (inIndex)
        *inIndex = cellFound;
    return QX_SUCCESS;
}

int draftChooseCell_makeImage(int cell, const WChar* library, const WChar* cellName, DraftChooseCellRenderFunc render)
{
    if (!library || !cellName || !*cellName || !render)
        return QX_ERROR;
    WChar folder[MAXFILELENGTH] = L"", png[MAXFILELENGTH] = L"";
    int inIndex = 0;
    // The order counts: inIndex has a meaning only after the paths were found. With caching false,
    // folder and png are not used below, and the image is always rendered.
    const bool caching = gSettings.config.bCellCaching &&
                         draftChooseCell_getPreviewPaths(folder, png, &inIndex, library, cellName) == QX_SUCCESS &&
                         inIndex;
    UInt8*  rgb = nullptr;
    Point2d size{};
    if (caching)
    {
        unsigned long long pngTime = 0, libraryTime = 0;
        // The PNG must be strictly newer. Times are whole seconds, so with equal stamps the
        // library may have been changed after the preview was drawn, and the cell is rendered
        // again.
        if (chooseCellFileTime(png, &pngTime) && chooseCellFileTime(library, &libraryTime) && pngTime > libraryTime &&
            mdlImage_readFileToRGB(&rgb, &size, png, IMAGEFILE_PNG, nullptr) != SUCCESS)
            rgb = nullptr;
    }
    if (!rgb)
    {
        if (render(&rgb, &size, library, cellName) != 0 || !rgb)
            return QX_ERROR;
        // The image is cached at render size, before scaling, so a changed cell size can reuse the
        // PNG. A failed write is ignored because the image in memory is still good.
        if (caching && qxFile_ensurePathExists(chooseCellToT(folder).c_str(), true) == QX_SUCCESS)
            chooseCellWritePng(png, rgb, size);
    }
    /* the reduction cannot enlarge: a cell size above the render keeps the render's size */
    const DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& settings = gSettings.dialog.draft.chooseCell;
    // For a 128 x 128 image, a wanted 64 x 64 is scaled, 200 x 200 leaves it as it is, and 128 x
    // 128 skips a needless copy. A wanted size of zero or less also leaves it unscaled.
    const Point2d wanted{settings.cellPixSizeS[0], settings.cellPixSizeS[1]};
    if (wanted.x > 0 && wanted.y > 0 && wanted.x <= size.x && wanted.y <= size.y &&
        (wanted.x != size.x || wanted.y != size.y))
    {
        UInt8* scaled = nullptr;
        // The source is freed only once the scaled copy exists; if resizing fails, the unscaled
        // image is used instead.
        if (qxImage_resizeRGB(&scaled, &wanted, rgb, &size, nullptr) == 0 && scaled)
        {
            dlmSystem_mdlFree(rgb);
            rgb = scaled;
            size = wanted;
        }
    }
    // A refused buffer still belongs to this function, for example when the cell number is beyond
    // the slots, so it is freed here.
    if (draftChooseCell_setImage(cell, rgb, &size) != QX_SUCCESS)
    {
        dlmSystem_mdlFree(rgb);
        return QX_ERROR;
    }
    return QX_SUCCESS;
}

int draftChooseCell_clearCache(const WChar* library)
{
    std::wstring index;
    if (!library || !*library || !chooseCellIndexPath(&index, nullptr, library, nullptr))
        return QX_ERROR;
    /* only this library's files: another library's name may begin with this one's, and
       the dictionaries' caches share the folder */
    const std::wstring folder = chooseCellPreviewFolder(index);
    // Index and folder are handled independently: one that does not exist counts as cleared, and a
    // failure on the first does not stop the second. The folder also holds settings.xml, so the
    // library's saved settings go with the previews.
    int status = QX_SUCCESS;
    if (qxFile_existsW(index.c_str()) &&
        qxFile_remove(chooseCellToT(index).c_str(), 0, false, nullptr, nullptr) != QX_SUCCESS)
        status = QX_ERROR;
    if (qxFile_pathIsDirectory(chooseCellToT(folder).c_str()) &&
        qxFile_remove(chooseCellToT(folder).c_str(), QXFILE_FIND_FOLDERS, false, nullptr, nullptr) != QX_SUCCESS)
        status = QX_ERROR;
    return status;
}

/* ---- settings file ---- */

namespace {

// Runs parallel to the fields in chooseCellIntField: entry 6, "CellPixelSize", belongs to
// iUserCellSize. Add or move entries in both places together, otherwise values are saved and
// loaded under the wrong names.
const char* const kChooseCellIntAttributes[] = {"ApplyDrawingScale",       "LastWindowWidth", "LastWindowHeight",
                                                "LastSashX",               "CellSelectorPreviewMode",
                                                "ScrollBarYPos",           "CellPixelSize",   "ShowStringFilter",
                                                "ShowCellLib"};

Int32* chooseCellIntField(DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& s, int i)
{
    // The index is not checked here; both callers loop over the size of kChooseCellIntAttributes,
    // so this table must not be shorter than that one.
    Int32* fields[] = {&s.iApplyDrawingScale, &s.iLastWinWidth,  &s.iLastWinHeight,
                       &s.iSashLastX,         &s.iCellSelectorMode, &s.iScrollBarYPos,
                       &s.iUserCellSize,      &s.iShowFilter,    &s.iShowCellLib};
    return fields[i];
}

bool chooseCellSettingsPath(std::wstring* path, const WChar* library)
{
    WChar folder[MAXFILELENGTH] = L"";
    if (draftChooseCell_getPreviewPaths(folder, nullptr, nullptr, library, nullptr) != QX_SUCCESS)
        return false;
    *path = std::wstring(folder) + L"/settings.xml";
    return true;
}

} // namespace

int draftChooseCell_saveSettings(const WChar* library, const WChar* cell)
{
    std::wstring path;
    if (!chooseCellSettingsPath(&path, library))
        return QX_ERROR;
    // Splits at the '/' that chooseCellSettingsPath put before the file name. The folder may not
    // exist yet if no preview was cached.
    const std::wstring folder = path.substr(0, path.find_last_of(L'/'));
    if (qxFile_ensurePathExists(chooseCellToT(folder).c_str(), true) != QX_SUCCESS)
        return QX_ERROR;
    // The values written are the current global ones, whichever library is passed. To save a
    // library's settings, call this before another library's are loaded over them.
    DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& s = gSettings.dialog.draft.chooseCell;
    XmlDomRef dom = nullptr;
    if (mdlXMLDom_create(&dom) != SUCCESS)
        return QX_ERROR;
    XmlNodeRef root = nullptr;
    int status = mdlXMLDom_createElement(&root, dom, L"Cell_Selector_Settings");
    if (status == SUCCESS)
        status = mdlXMLDom_setRootElement(dom, root);
    if (status == SUCCESS)
        status = mdlXMLDomElement_addAttribute(root, L"CellLibrary", XMLDATATYPE_WIDESTRING, library);
    if (status == SUCCESS)
        status = mdlXMLDomElement_addAttribute(root, L"CellName", XMLDATATYPE_WIDESTRING, cell ? cell : L"");
    // Each step runs only if the ones before it succeeded, so the first failure skips the rest and
    // falls through to the common cleanup.
    for (int i = 0; status == SUCCESS && i < int(std::size(kChooseCellIntAttributes)); ++i)
        status = qxXMLDomElement_addAttribute(root, XMLDATATYPE_INT32, kChooseCellIntAttributes[i],
                                              chooseCellIntField(s, i));
    // Saved beside the old file and renamed over it, so a failed save leaves the earlier settings
    // readable.
    const std::wstring fresh = path + L".new";
    if (status == SUCCESS)
        status = mdlXMLDom_save(dom, XMLDOM_SAVE_FILE, fresh.c_str(), nullptr, nullptr, L"UTF-8", false, true, false);
    mdlXMLDomNode_free(root);
    mdlXMLDom_free(dom);
    if (status == SUCCESS && qxFile_renameOver(chooseCellToT(fresh).c_str(), chooseCellToT(path).c_str()) == 0)
        return QX_SUCCESS;
    qxFile_remove(chooseCellToT(fresh).c_str(), 0, false, nullptr, nullptr);
    return QX_ERROR;
}

int draftChooseCell_loadSettings(const WChar* library, const WChar* /*cell*/)
{
    std::wstring path;
    if (!chooseCellSettingsPath(&path, library))
        return QX_ERROR;
    XmlDomRef dom = nullptr;
    if (mdlXMLDom_create(&dom) != SUCCESS)
        return QX_ERROR;
    XmlNodeRef root = nullptr;
    WChar rootName[64] = L"";
    // In: the room in rootName without its terminator. The value that comes back is clamped to 63
    // below, the last valid index, before it is used to end the name.
    int   nameChars = 63;
    int status = mdlXMLDom_load(dom, path.c_str());
    if (status == SUCCESS)
        status = mdlXMLDom_getRootElement(&root, dom);
    if (status == SUCCESS)
        status = mdlXMLDomNode_getName(rootName, &nameChars, root);
    if (status == SUCCESS)
    {
        rootName[nameChars < 63 ? nameChars : 63] = 0;
        status = std::wcscmp(rootName, L"Cell_Selector_Settings") == 0 ? SUCCESS : QX_ERROR;
    }
    if (status == SUCCESS)
    {
        // Reached only with the expected root element, so a foreign or unreadable file leaves the
        // settings alone. An attribute that cannot be read keeps its field's present value.
        DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& s = gSettings.dialog.draft.chooseCell;
        WChar text[MAXFILELENGTH];
        int   chars = MAXFILELENGTH;
        // Library and cell name are taken over only where the selection presets leave them open; a
        // preset choice is not overridden by what was saved.
        if (s.presets.iAllowAnyLib &&
            qxXMLDomElement_getAttrib(text, &chars, root, "CellLibrary", XMLDATATYPE_WIDESTRING) == SUCCESS)
            qxData_wideToCp1252Field(s.cCellLibraryA, sizeof s.cCellLibraryA, text);
        chars = 255;   /* a name keeps 254 characters */
        if (s.presets.iAllowAnyCell &&
            qxXMLDomElement_getAttrib(text, &chars, root, "CellName", XMLDATATYPE_WIDESTRING) == SUCCESS)
            qxData_wideToCp1252Field(s.cCellNameA, sizeof s.cCellNameA, text);
        for (int i = 0; i < int(std::size(kChooseCellIntAttributes)); ++i)
        {
            Int32 value = 0;
            int   bytes = sizeof value;
            if (qxXMLDomElement_getAttrib(&value, &bytes, root, kChooseCellIntAttributes[i], XMLDATATYPE_INT32) ==
                SUCCESS)
                *chooseCellIntField(s, i) = value;
        }
    }
    mdlXMLDomNode_free(root);
    mdlXMLDom_free(dom);
    return status == SUCCESS ? QX_SUCCESS : QX_ERROR;
}

/* ---- the cell list ---- */

int draftChooseCellHooks_buildCells(StringListP list, const TChar* library, const TChar* filter, int filterMode)
{
    if (!list)
        return QX_ERROR;
    if (!library || !*library || !qxFile_exists(library) ||
        cellSettingsDialog_filterCells(list, library, filter, filterMode & 3, nullptr, 0) != QX_SUCCESS)
    {
        // A failure partway may have left rows behind, so the list is emptied to keep callers from
        // showing a partial result.
        mdlStringList_deleteMember(list, 0, mdlStringList_size(list));
        return QX_ERROR;
    }
    return QX_SUCCESS;
}

/* ---- library changes ---- */

namespace {

/* the library of the previous change, whose settings are saved before switching */
std::wstring s_previousLibrary;

std::wstring chooseCellChosenLibrary()
{
    const DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& s = gSettings.dialog.draft.chooseCell;
    // One element more than the field has bytes, so a name filling the whole field still has room
    // for its terminator.
    WChar library[sizeof s.cCellLibraryA + 1] = L"";
    qxData_wideFromCp1252Field(library, sizeof s.cCellLibraryA + 1, s.cCellLibraryA, sizeof s.cCellLibraryA);
    return library;
}

} // namespace

void draftChooseCell_libraryChanged(MSDialog* db)
{
    DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& s = gSettings.dialog.draft.chooseCell;
    // The images belong to rows of the old list; kept, they would appear beside the new library's
    // cells.
    draftChooseCell_freeAllImages();
    const std::wstring library = chooseCellChosenLibrary();
    if (s.iSaveSettingsUnique)
    {
        WChar cell[sizeof s.cCellNameA + 1] = L"";
        qxData_wideFromCp1252Field(cell, sizeof s.cCellNameA + 1, s.cCellNameA, sizeof s.cCellNameA);
        // Must come before the list update and the load below, which can both change the settings
        // being saved. Nothing is saved on the first call, when no library is remembered, or when
        // the library is the same as before.
        if (!s_previousLibrary.empty() && s_previousLibrary != library)
            draftChooseCell_saveSettings(s_previousLibrary.c_str(), cell);
        if (db)
            draftChooseCellHooks_updateCellLib(db, chooseCellToT(library).c_str());
        if (!library.empty())
        {
            /* a docked window keeps the size its dock gives it */
            const Int32 width = s.iLastWinWidth, height = s.iLastWinHeight;
            // Loading after the list update lets the saved cell name, where presets allow it,
            // replace one the update chose.
            draftChooseCell_loadSettings(library.c_str(), cell);
            if (db && mdlWindow_dockStateGet(db) != WINDOW_DOCKSTATE_FLOATING)
            {
                s.iLastWinWidth = width;
                s.iLastWinHeight = height;
            }
        }
    }
    else if (db)
        draftChooseCellHooks_updateCellLib(db, chooseCellToT(library).c_str());
    draftChooseCell_libraryChangedDialog(db);
    // Remembers the name read at the start, not cCellLibraryA again, which loading the settings
    // may have rewritten.
    s_previousLibrary = library;
    if (db && s.iCellSelectorMode == 1)
        if (DialogItem* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, DRAFTCHOOSECELL_ITEM_List, 0))
            draftChooseCell_drawMultipleCells(db, &list->rect);
}

void cmd_quillmarsh_draftcmd_selectcell_clearcache(const MSWChar* /*unparsed*/)
{
    const std::wstring library = chooseCellChosenLibrary();
    if (library.empty())
        return;
    // The result is not checked: the selector is refreshed even if some files could not be
    // deleted. With the dialog closed the handle is null and only the parts that need no window
    // run.
    draftChooseCell_clearCache(library.c_str());
    draftChooseCell_libraryChanged(mdlDialog_find(DRAFTCHOOSECELL_DIALOG_ID, nullptr));
}

namespace {

void chooseCellShowItem(MSDialog* db, int type, int id)
{
    if (!db)
        return;
    /* the item shows the emptied variable (storing the item's text would bring it back) */
    if (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, type, id, 0))
        mdlDialog_itemSynch(db, item->itemIndex);
}

} // namespace

void cmd_quillmarsh_draftcmd_selectcell_clearfilter(const MSWChar* /*unparsed*/)
{
    // The conform chooser has its own filter text and dialog, so this branch returns without
    // touching this selector's images or list.
    if (gSettings.dialog.draft.chooseCell.iLastFilterDialogId == DIALOGID_ChooseCell)
    {
        gSettings.dialog.conform.chooseCell.cFilterStringA[0] = 0;
        chooseCellShowItem(cellSettingsDialog_find(), RTYPE_Text, CHOOSECELL_ITEM_Filter);
        return;
    }
    gSettings.dialog.draft.chooseCell.cFilterStringA[0] = 0;
    // Without the filter the rows shift: a cell listed at row 0 may move to row 5, and its old
    // image would then show for another cell.
    draftChooseCell_freeAllImages();
    MSDialog* db = mdlDialog_find(DRAFTCHOOSECELL_DIALOG_ID, nullptr);
    chooseCellShowItem(db, RTYPE_Text, DRAFTCHOOSECELL_ITEM_FilterText);
    if (db)
    {
        // The list is refilled before the grid is drawn, since the grid's images are addressed by
        // list row.
        draftChooseCellHooks_updateListBox(db);
        if (gSettings.dialog.draft.chooseCell.iCellSelectorMode == 1)
            if (DialogItem* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, DRAFTCHOOSECELL_ITEM_List, 0))
                draftChooseCell_drawMultipleCells(db, &list->rect);
    }
}
