/*
 * Attaches cell libraries, finds cells by name or wildcard and reads the active cell. The host
 * keeps one active library that the code here shares: attaching replaces it, so functions that may
 * have to back out read its path first and restore it through giveBack. Names and paths are
 * handled as wide text, and the 8-bit and TChar variants convert around the wide calls. Library
 * paths and the active cell's name are handed back whole or the call fails.
 */
#include <climits>
#include <cstring>
#include <cwchar>
#include <string>
#include "mdlCell.h"
#include "mdlDialog.h"
#include "mdlFile.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "mdlParams.h"
#include "qxCell.h"
#include "qxConfig.h"
#include "qxDialogMsgBox.h"
#include "qxFileCad.h"
#include "qxFileSearch.h"
#include "qxFile.h"
#include "qxMisc.h"
#include "qxMSWChar.h"
#include "qxStringArray.h"
#include "qxStringMatchWildcards.h"
#include "qxTChar.h"

#define QXCELL_ENTRY_CHARS 255   /* a member of a library list */

typedef std::basic_string<TChar> TString;

/* a wide name in a host-sized buffer, cut to 511 characters */
static void copyName(WChar* out, const WChar* name)
{
    wcsncpy(out, name, QXCELL_NAME_SIZE - 1);
    out[QXCELL_NAME_SIZE - 1] = 0;
}

/* a path whole in a QXCELL_PATH_SIZE buffer, or false with out untouched */
static bool copyPath(WChar* out, const WChar* path)
{
    return qxTChar_copyWholeW(out, QXCELL_PATH_SIZE, path) == QX_SUCCESS;
}

/* wide text as 8-bit text in an N-byte out: a character may take several bytes, so a text
   that fits as wide text can still overflow out; false, out untouched, then */
template <size_t N> static bool copyWholeA(char* out, const WChar* text)
{
    // Sized for the worst case of N characters at MB_LEN_MAX bytes each, so the conversion has
    // room and the real length can be measured after it. With N at 512, 300 characters of two
    // bytes each pass the first test but make 600 bytes and are refused.
    char converted[N * MB_LEN_MAX];
    if (std::wcslen(text) >= N)
        return false;
    qxMSWChar_toMonoN(converted, text, int(sizeof converted));
    const size_t bytes = std::strlen(converted);
    if (bytes >= N)
        return false;
    std::memcpy(out, converted, bytes + 1);
    return true;
}

static bool copyPathA(char* out, const WChar* path) { return copyWholeA<QXCELL_PATH_SIZE>(out, path); }

/* after an attach whose path cannot be given back whole: the library active before is
   attached again (none: detached), so a failure changes nothing */
static void giveBack(const WString& before)
{
    // A re-attach that fails falls through to the detach as well, so the library just attached is
    // not left active.
    if (before.empty() || mdlCell_attachLibrary(nullptr, before.c_str(), nullptr, false) != SUCCESS)
        mdlCell_attachLibrary(nullptr, nullptr, nullptr, false);
}

static void toWide(WChar* out, const TChar* text, size_t size) { qxTChar_towcs(out, text, size - 1); }
static void toT(TChar* out, const WChar* text, size_t size) { qxTChar_fromwcs(out, text, size - 1); }

/* ';'-separated members, each cut to 255 characters, empty ones skipped */
template <class F> static bool forEachEntry(const TChar* list, F&& visit)
{
    // With "a;;b" the first pass visits "a" and moves to ";b", the second finds a length of 0 and
    // moves to "b", the third visits "b" and stops on the terminator. A null list visits nothing.
    for (const TChar* p = list; p && *p;)
    {
        const TChar* end = qxTChar_strchr(p, TEXT(';'));
        size_t n = end ? size_t(end - p) : qxTChar_strlen(p);
        if (n)
        {
            TChar entry[QXCELL_ENTRY_CHARS + 1];
            qxTChar_copyN(entry, p, n < QXCELL_ENTRY_CHARS ? n : QXCELL_ENTRY_CHARS);
            if (visit(entry))
                return true;
        }
        p = end ? end + 1 : p + n;
    }
    return false;
}

/* ---- the active cell library ---- */

static void reportAttachFailure(const WChar* library)
{
    TChar tlib[MAXFILELENGTH];
    toT(tlib, library, MAXFILELENGTH);
    // The library is looked for again just to choose the text: a file that can be found is taken
    // to be no valid library, one that cannot to have a wrong path.
    bool found = qxFile_find(nullptr, tlib, TEXT("MS_CELL"), TEXT(".CEL")) == QX_SUCCESS;
    if (found)
    {
        WChar product[300];
        toWide(product, qxMisc_getMSFormatString(true), 300);
        qxDialog_openMessageBoxV(-119, MSGBOX_ICON_WARNING,
                                 L"WARNING: Could not attach cell library in path:\n '%ls'\n\n"
                                 L"Please ensure this is a valid %ls cell library.",
                                 library, product);
    }
    else
        qxDialog_openMessageBoxV(-119, MSGBOX_ICON_WARNING,
                                 L"WARNING: Could not attach cell library in path:\n '%ls'\n\n"
                                 L"Please ensure the path to the cell library is defined correctly.",
                                 library);
}

int qxCell_attachLibrary(WChar* attached, const WChar* library, const WChar* defaultDir, bool report, bool extended)
{
    if (!library)
        return QX_ERROR;
    WChar found[MAXFILELENGTH] = {0};
    int st;
    /* checked as the wide path it is: the 8-bit code page lacks some of a path's letters */
    if (!qxFile_canAttachCellLibraryW(library))
        st = QX_ERROR;
    else if (extended)
        st = qxCell_attachLibraryEx(attached, library, defaultDir, 1, 2);
    else
    {
        // Only a caller who wants the path back can force an undo, so the active library is read
        // just for that case, and before the attach replaces it.
        WString before;
        if (attached)
            ActiveParams::GetValue(before, ACTIVEPARAM_CELLLIB);
        // found takes the host's path first because it has MAXFILELENGTH characters, while
        // attached holds QXCELL_PATH_SIZE.
        st = mdlCell_attachLibrary(found, library, defaultDir, true);
        if (st == QX_SUCCESS && attached && !copyPath(attached, found))
        {
            giveBack(before);
            st = QX_ERROR;
        }
    }
    if (st != QX_SUCCESS && report)
        reportAttachFailure(library);
    return st;
}

int qxCell_attachLibraryA(char* attached, const char* library, const char* defaultDir, bool report, bool extended)
{
    if (!library)
        return QX_ERROR;
    WChar wlib[MAXFILELENGTH], wdir[MAXFILELENGTH], found[QXCELL_PATH_SIZE];
    qxMSWChar_fromMonoN(wlib, library, MAXFILELENGTH);
    if (defaultDir)
        qxMSWChar_fromMonoN(wdir, defaultDir, MAXFILELENGTH);
    // The undo has two levels: the wide call takes back an attach whose path overflows found, and
    // this one an attach whose path fits as wide text but not as bytes. As found is passed in
    // every case, a path beyond QXCELL_PATH_SIZE fails here even when attached is null.
    WString before;
    if (attached)
        ActiveParams::GetValue(before, ACTIVEPARAM_CELLLIB);
    int st = qxCell_attachLibrary(found, wlib, defaultDir ? wdir : nullptr, report, extended);
    if (st == QX_SUCCESS && attached && !copyPathA(attached, found))
    {
        giveBack(before);
        st = QX_ERROR;
    }
    return st;
}

int qxCell_attachLibraryEx(WChar* attached, const WChar* library, const WChar* defaultDir, int option1, int option2)
{
    // The extended attach needs an open master file with a name; without one it fails before the
    // active library is touched.
    DgnFileP master = mdlDgnFileObj_getMasterFile();
    WChar name[MAXFILELENGTH] = {0};
    if (!master || mdlDgnFileObj_getFileName(name, MAXFILELENGTH, master) != SUCCESS || !name[0])
        return QX_ERROR;
    WString before;
    if (attached)
        ActiveParams::GetValue(before, ACTIVEPARAM_CELLLIB);
    WChar found[MAXFILELENGTH] = {0};
    int st = mdlCell_attachLibraryEx(found, library, defaultDir, option1, option2);
    if (st == QX_SUCCESS && attached && !copyPath(attached, found))
    {
        giveBack(before);
        st = QX_ERROR;
    }
    return st;
}

int qxCell_detachLibrary()
{
    return mdlCell_attachLibrary(nullptr, nullptr, nullptr, false);
}

int qxCell_getActiveLibrary(WChar* path)
{
    return qxCell_getActiveLibraryN(path, QXCELL_PATH_SIZE);
}

int qxCell_getActiveLibraryN(WChar* path, size_t size)
{
    WString value;
    // An empty value means no library is attached and counts as an error. With a null path the
    // call just answers whether one is active; otherwise a path that does not fit is refused.
    if (ActiveParams::GetValue(value, ACTIVEPARAM_CELLLIB) != SUCCESS || value.empty())
        return QX_ERROR;
    if (path)
        return qxTChar_copyWholeW(path, size, value.c_str());
    return QX_SUCCESS;
}

int qxCell_getActiveLibraryA(char* path)
{
    // Read into wide even for a null path, so the library path must fit QXCELL_PATH_SIZE here,
    // which qxCell_getActiveLibrary does not ask when its path is null.
    WChar wide[QXCELL_PATH_SIZE];
    int st = qxCell_getActiveLibrary(wide);
    if (st == QX_SUCCESS && path)
    {
        if (!copyPathA(path, wide))
            return QX_ERROR;
    }
    return st;
}

DgnFileP qxCell_getLibraryObject(const WChar* library)
{
    return mdlCell_getLibraryObject(library);
}

bool qxCell_existsInLibrary(const WChar* cellName)
{
    if (!cellName || !cellName[0])
        return false;
    /* the name goes whole: cut, it could name another cell */
    return mdlCell_findCell(nullptr, cellName, CELL_SEARCH_ACTIVE) == SUCCESS;
}

/* ---- finding cells ---- */

int qxCell_findCell(const WChar* cellName, DgnFileP* library, int searchOption)
{
    if (!cellName)
        return QX_ERROR;
    DgnFileP found = nullptr;
    int st = mdlCell_findCell(&found, cellName, searchOption);
    // Written after a failed search as well, so a pointer from an earlier call does not survive;
    // buildCell tells by it whether the cell came from a library.
    if (library)
        *library = found;
    return st;
}

int qxCell_findCellExt(const WChar* cellName, DgnFileP* library, int searchOption, bool searchShared,
                       UInt32* definition, DgnModelRefP* model, int sharedOption)
{
    if (!cellName || (searchShared && (!definition || !model)))
        return QX_ERROR;
    // Libraries come first: a shared definition is looked for only when the library search fails.
    // definition and model are written just when something was found, so the caller should set
    // them beforehand, as buildCell does.
    int st = qxCell_findCell(cellName, library, searchOption);
    if (st == QX_SUCCESS || !searchShared)
        return st;
    UInt32 position = 0;
    DgnModelRefP holder = nullptr;
    st = mdlSharedCell_find(&position, &holder, cellName, sharedOption);
    if (holder)
        *model = holder;
    if (position)
        *definition = position;
    return st;
}

// Attaches the libraries of MS_CELLLIST one after another until one holds the cell. On success
// that library stays attached as the active one; on failure the library active at the start is put
// back.
int qxCell_findCellInStdLibs(WChar* libraryPath, const WChar* cellName)
{
    if (!cellName)
        return QX_ERROR;
    TChar* list = qxConfig_getExpandedCfgVar(TEXT("MS_CELLLIST"));
    if (!list)
        return QX_ERROR;
    WString before;
    ActiveParams::GetValue(before, ACTIVEPARAM_CELLLIB);
    bool found = false;
    forEachEntry(list, [&](const TChar* entry) {
        TChar path[MAXFILELENGTH];
        if (qxFile_find(path, entry, TEXT("MS_CELL"), TEXT(".CEL")) != QX_SUCCESS)
            return false;
        WChar wpath[MAXFILELENGTH];
        toWide(wpath, path, MAXFILELENGTH);
        // The lookup searches the active library, so the attach has to come first; a library that
        // cannot be attached is passed over without a message.
        if (qxCell_attachLibrary(nullptr, wpath, nullptr, false, false) != QX_SUCCESS ||
            !qxCell_existsInLibrary(cellName))
            return false;
        /* the library that holds it, but its path cannot be given whole: the search fails */
        found = !libraryPath || copyPath(libraryPath, wpath);
        return true;
    });
    qxConfig_free(list);
    if (found)
        return QX_SUCCESS;
    /* the user's library is theirs: a failed search must not leave ours attached */
    giveBack(before);
    return QX_ERROR;
}

int qxCell_findCellWithWildcardsByDgnFileObj(WChar* cellName, const WChar* pattern, DgnFileP library,
                                             bool placeableOnly, int level)
{
    if (!pattern || !library)
        return QX_ERROR;
    ModelIteratorP it = nullptr;
    if (mdlModelIterator_create(&it, library, placeableOnly ? MODELITERATE_PLACEABLE : MODELITERATE_ALL) != SUCCESS)
        return QX_ERROR;
    TChar tpattern[QXCELL_NAME_SIZE];
    toT(tpattern, pattern, QXCELL_NAME_SIZE);
    int st = QX_ERROR;
    // The first match in the host's model order wins. The loop is left by break rather than return
    // so that the iterator is freed below in every case.
    while (const ModelIndexItem* item = mdlModelIterator_getNext(it))
    {
        WChar name[QXCELL_NAME_SIZE];
        TChar tname[QXCELL_NAME_SIZE];
        bool matched = false;
        if (mdlModelItem_getName(name, QXCELL_NAME_SIZE, item) != SUCCESS)
            continue;
        toT(tname, name, QXCELL_NAME_SIZE);
        if (qxStringMatch_withWildcards(&matched, tpattern, tname, level, false) == QX_SUCCESS && matched)
        {
            if (cellName)
                copyName(cellName, name);
            st = QX_SUCCESS;
            break;
        }
    }
    mdlModelIterator_free(&it);
    return st;
}

/* a found file gets the device and folder it was found under */
static int searchFoundFile(WChar* cellName, DgnFileP* library, const TChar* folderOf, const TChar* fileName,
                           const WChar* pattern, bool placeableOnly, int level)
{
    // For folderOf "D:\cells\*.cel" and fileName "doors.cel" the device and folder are kept and
    // the pattern dropped, which gives "D:\cells\doors.cel".
    TChar device[MAXFILELENGTH], directory[MAXFILELENGTH], path[MAXFILELENGTH];
    qxFile_parseName(folderOf, device, directory, nullptr, nullptr);
    qxFile_buildName(path, device, directory, fileName, nullptr);
    if (!qxFile_exists(path) || !qxFile_validDesignFile(path, nullptr, false))
        return QX_ERROR;
    WChar wpath[MAXFILELENGTH];
    toWide(wpath, path, MAXFILELENGTH);
    DgnFileP lib = qxCell_getLibraryObject(wpath);
    // A null lib would come back from this call as QX_ERROR, so it needs no check here.
    int st = qxCell_findCellWithWildcardsByDgnFileObj(cellName, pattern, lib, placeableOnly, level);
    if (st == QX_SUCCESS && library)
        *library = lib;
    return st;
}

// Searches firstLibrary, then the active library, then, with searchLists, the files named by the
// configuration lists; the first match ends the search. library is written only on a match.
int qxCell_findCellWithWildcards(WChar* cellName, const WChar* pattern, DgnFileP* library, DgnFileP firstLibrary,
                                 bool searchLists, bool placeableOnly, int level)
{
    if (!pattern)
        return QX_ERROR;
    int st = QX_ERROR;
    if (firstLibrary)
    {
        st = qxCell_findCellWithWildcardsByDgnFileObj(cellName, pattern, firstLibrary, placeableOnly, level);
        if (st == QX_SUCCESS)
        {
            if (library)
                *library = firstLibrary;
            return st;
        }
    }
    /* the whole path: a library path is longer than a path output holds */
    WString active;
    if (ActiveParams::GetValue(active, ACTIVEPARAM_CELLLIB) == SUCCESS && !active.empty())
        if (DgnFileP lib = qxCell_getLibraryObject(active.c_str()))
        {
            st = qxCell_findCellWithWildcardsByDgnFileObj(cellName, pattern, lib, placeableOnly, level);
            if (st == QX_SUCCESS)
            {
                if (library)
                    *library = lib;
                return st;
            }
        }
    if (!searchLists)
        return st;
    TString lists;
    for (const TChar* variable : {TEXT("MS_CELLLIST"), TEXT("MS_BLOCKLIST")})
        if (TChar* value = qxConfig_getExpandedCfgVar(variable))
        {
            // The separator goes in only between two non-empty values: "a.cel" and "b.cel" become
            // "a.cel;b.cel", so the entries of MS_CELLLIST are tried first.
            if (!lists.empty() && value[0])
                lists += TEXT(';');
            lists += value;
            qxConfig_free(value);
        }
    forEachEntry(lists.c_str(), [&](const TChar* entry) {
        findfileinfo* records = nullptr;
        TChar** folders = nullptr;
        int count = 0;
        // An entry with a slash, such as "D:\cells\*.cel", names its own folder. A bare one, such
        // as "*.cel", is searched along MS_CELL, and folders then tells where each file was found.
        bool filePattern = qxTChar_strchr(entry, TEXT('\\')) || qxTChar_strchr(entry, TEXT('/'));
        if (filePattern)
            qxFile_findFiles(&records, &count, entry, QXFILE_FIND_FILES);
        else
            qxFile_findFilesExt(&records, &folders, &count, TEXT("$(MS_CELL)"), entry, QXFILE_FIND_FILES);
        bool done = false;
        for (int i = 0; i < count && !done; ++i)
        {
            TChar name[MAXFILELENGTH];
            toT(name, records[i].name, MAXFILELENGTH);
            const TChar* folderOf = filePattern || !folders || !folders[i] ? entry : folders[i];
            st = searchFoundFile(cellName, library, folderOf, name, pattern, placeableOnly, level);
            // st holds the result of the last file tried; a match ends both loops at once, so no
            // later file can overwrite it.
            done = st == QX_SUCCESS;
        }
        if (folders)
            qxStringArray_free(&folders, count);
        dlmSystem_mdlFree(records);
        return done;
    });
    return st;
}

int qxCell_findCellWithWildcardsA(char* cellName, const char* pattern, DgnFileP* library, DgnFileP firstLibrary,
                                  bool searchLists, bool placeableOnly, int level)
{
    if (!pattern)
        return QX_ERROR;
    WChar wpattern[QXCELL_NAME_SIZE], found[QXCELL_NAME_SIZE];
    qxMSWChar_fromMonoN(wpattern, pattern, QXCELL_NAME_SIZE);
    int st = qxCell_findCellWithWildcards(found, wpattern, library, firstLibrary, searchLists, placeableOnly, level);
    if (st == QX_SUCCESS && cellName)
        qxMSWChar_toMonoN(cellName, found, QXCELL_NAME_SIZE);
    return st;
}

/* ---- the active cell and the true-scale lock ---- */

/* the active cell's name is whole or refused: cut, it would name another cell */
int qxCell_getActiveCellW(WChar* name)
{
    if (!name)
        return QX_ERROR;
    WString value;
    int st = ActiveParams::GetValue(value, ACTIVEPARAM_CELLNAME);
    // Emptied before the status is checked, so a failed read leaves no old name behind.
    name[0] = 0;
    if (st != SUCCESS)
        return st;
    return qxTChar_copyWholeW(name, QXCELL_NAME_SIZE, value.c_str());
}

int qxCell_getActiveCellA(char* name)
{
    if (!name)
        return QX_ERROR;
    WChar wide[QXCELL_NAME_SIZE];
    int st = qxCell_getActiveCellW(wide);
    name[0] = 0;
    if (st != SUCCESS)
        return st;
    return copyWholeA<QXCELL_NAME_SIZE>(name, wide) ? QX_SUCCESS : QX_ERROR;
}

int qxCell_getActiveCellT(TChar* name)
{
    if (!name)
        return QX_ERROR;
    WChar wide[QXCELL_NAME_SIZE];
    int st = qxCell_getActiveCellW(wide);
    name[0] = 0;
    if (st != SUCCESS)
        return st;
    /* 8-bit T text may take several bytes a character */
    TString converted(std::wcslen(wide) * MB_LEN_MAX + 1, 0);
    // The length passed on holds back one for the terminator. If MB_LEN_MAX is 5, a name of 10
    // characters gets a string of 51, of which 50 may be filled; the unused rest stays zero, so
    // c_str ends where the text does.
    toT(converted.data(), wide, converted.size());
    return qxTChar_copyWhole(name, QXCELL_NAME_SIZE, converted.c_str());
}

bool qxCell_getActiveTrueScaleLock() { return mdlParams_getTrueScaleLock(); }
void qxCell_setActiveTrueScaleLock(bool on) { mdlParams_setTrueScaleLock(on); }
