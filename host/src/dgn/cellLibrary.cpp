/* Cell libraries: the active library, library objects kept for the session, finding cell
   models, the model iterator and the true-scale lock. */
#include <cwchar>
#include "core/hostUtil.h"
#include "dgn/cellInternal.h"
#include "host/testingCell.h"
#include "host/testingDgn.h"
#include "mdlCell.h"
#include "mdlFile.h"
#include "mdlFileValid.h"
#include "mdlHeap.h"
#include "mdlParams.h"
#include "mdlSystem.h"

using namespace dgn;

namespace {

// Keeps cell libraries open for the session and answers which library is active and which one
// holds a given cell. All state sits in the one CellSession behind cells(). A library name is
// resolved to a path, looked up in the session's list and opened only when it is not there yet, so
// attaching, searching and fetching a library object share the same DgnFile. Attaching only moves
// the active pointer, and files stay open until closeCellLibraries. The model iterator works on a
// DgnFile directly and does not use the session.
struct Library
{
    std::wstring path;     /* as found */
    DgnFile*     file;
};

// The active pointer refers to a file held in the libraries list, so an entry must not be freed
// while it is active.
struct CellSession
{
    std::vector<Library> libraries;    /* opened for the session */
    // Null while no library is attached; findCellModel accepts that and finds nothing.
    DgnFile*     active = nullptr;
    bool         trueScale = false;
};

// A function-local static is built on first use, so callers do not depend on the initialisation
// order of other sources.
CellSession& cells()
{
    static CellSession s;
    return s;
}

/* as given, in the default folder, then along MS_CELL, with ".cel" when no extension */
bool resolveLibrary(std::wstring* found, const MSWChar* library, const MSWChar* defaultDir)
{
    WString f;
    // The default folder is tried only when one is given, and MS_CELL only when that fails. On
    // failure the output string is left as it was.
    if ((defaultDir && *defaultDir && mdlFile_find(&f, library, defaultDir, L".cel") == SUCCESS) ||
        mdlFile_find(&f, library, L"MS_CELL", L".cel") == SUCCESS)
    {
        *found = f;
        return true;
    }
    return false;
}

// Paths are compared exactly, so two spellings of one path count as two libraries. The result
// points into the vector and holds only until openLibrary adds another entry.
Library* cached(const std::wstring& path)
{
    for (Library& l : cells().libraries)
        if (l.path == path)
            return &l;
    return nullptr;
}

StatusInt openLibrary(Library** out, const std::wstring& path)
{
    // A miss sets the output to null, and it stays null if the open below fails. A failed open
    // adds nothing to the list, so a later call tries again.
    if ((*out = cached(path)))
        return SUCCESS;
    DgnFileP f = nullptr;
    StatusInt st = mdlDgnFileObj_open(&f, path.c_str(), true);
    if (st != SUCCESS)
        return st;
    cells().libraries.push_back({path, f});
    *out = &cells().libraries.back();
    return SUCCESS;
}

// Gives an empty string for an undefined variable, which splitList turns into no entries. If the
// macros in the value cannot be expanded, the raw value is used.
std::wstring variable(const MSWChar* name)
{
    WString raw, expanded;
    if (mdlSystem_getCfgVar(&raw, name) != SUCCESS)
        return {};
    return msMacro_expandMacroExpression(&expanded, raw.c_str(), 1) == SUCCESS ? std::wstring(expanded) : std::wstring(raw);
}

// Splits at semicolons and drops blank entries: "a; ;b" gives "a" and "b".
std::vector<std::wstring> splitList(const std::wstring& list)
{
    std::vector<std::wstring> out;
    size_t start = 0;
    // The last item ends at list.size(), which makes start one more than the size and ends the
    // loop. For "a;b" start goes 0, 2, 4 against a size of 3.
    while (start <= list.size())
    {
        size_t end = list.find(L';', start);
        if (end == std::wstring::npos)
            end = list.size();
        std::wstring item = hostUtil::trim(list.substr(start, end - start));
        // Callers rely on entries not being empty: mdlCell_findCell looks at the last character of
        // each folder.
        if (!item.empty())
            out.push_back(item);
        start = end + 1;
    }
    return out;
}

} // namespace

namespace dgn {

DgnModel* findCellModel(DgnFile* file, const MSWChar* name)
{
    if (!file || !name)
        return nullptr;
    // An ordinary model of the same name is passed over, and the first cell model that matches
    // wins.
    for (auto& m : file->models)
        if (m->isCell && wcscasecmp(m->name.c_str(), name) == 0)
            return m.get();
    return nullptr;
}

DgnFile* activeCellLibrary() { return cells().active; }

} // namespace dgn

/* ---- attaching ---- */

StatusInt mdlCell_attachLibrary(MSWChar* attached, const MSWChar* library, const MSWChar* defaultDir, bool reportName)
{
    CellSession& s = cells();
    // A null or empty name detaches. The file stays in the session's list, so attaching it again
    // does not reopen it.
    if (!library || !*library)
    {
        s.active = nullptr;
        hostTesting::setActiveParam(ACTIVEPARAM_CELLLIB, L"");
        return SUCCESS;
    }
    std::wstring found;
    if (!resolveLibrary(&found, library, defaultDir))
        return MDLERR_NOSUCHFILE;
    Library* lib = nullptr;
    StatusInt st = openLibrary(&lib, found);
    if (st != SUCCESS)
        return st;
    // Reached only once the library is found and open, so a failed attach leaves the previous
    // library active. The parameter is set together with the pointer to keep the two in step.
    s.active = lib->file;
    hostTesting::setActiveParam(ACTIVEPARAM_CELLLIB, found);
    // The caller's buffer must have room for MAXFILELENGTH characters.
    if (reportName && attached)
        hostUtil::copyOut(attached, MAXFILELENGTH, found);
    return SUCCESS;
}

StatusInt mdlCell_attachLibraryEx(MSWChar* attached, const MSWChar* library, const MSWChar* defaultDir,
                                  int reportName, int openMode)
{
    // Any mode but read-only is refused before the active library is touched.
    if (openMode != CELLLIB_OPEN_READONLY)
        return MDLERR_BADARG;
    return mdlCell_attachLibrary(attached, library, defaultDir, reportName != 0);
}

// Opens the library if needed without making it active. The session keeps the file, so the caller
// must not free it.
DgnFileP mdlCell_getLibraryObject(const MSWChar* library)
{
    std::wstring found;
    Library* lib = nullptr;
    if (!library || !*library || !resolveLibrary(&found, library, nullptr) || openLibrary(&lib, found) != SUCCESS)
        return nullptr;
    return lib->file;
}

/* ---- finding ---- */

StatusInt mdlCell_findCell(DgnFileP* library, const MSWChar* cellName, int option)
{
    // Cleared before the arguments are checked, so the caller sees null after every failure.
    if (library)
        *library = nullptr;
    // The options are used as an ordered scale: each higher one searches everything the lower ones
    // do and then more.
    if (!cellName || !*cellName || option < CELL_SEARCH_ACTIVE || option > CELL_SEARCH_ALL)
        return MDLERR_BADARG;
    // Accepts a null file, so a missing active library or a list entry that does not open counts
    // as not found and the search goes on.
    auto found = [&](DgnFile* f) {
        if (!findCellModel(f, cellName))
            return false;
        if (library)
            *library = f;
        return true;
    };
    if (found(cells().active))
        return SUCCESS;
    if (option >= CELL_SEARCH_LISTS)
        for (const std::wstring& entry : splitList(variable(L"MS_CELLLIST")))
            if (found(mdlCell_getLibraryObject(entry.c_str())))
                return SUCCESS;
    if (option >= CELL_SEARCH_ALL)
        for (std::wstring folder : splitList(variable(L"MS_CELL")))
        {
            // The folder is joined with file names below, so it needs a separator at its end.
            if (!hostUtil::isSeparator(folder.back()))
                folder += L'/';
            findfileinfo* list = nullptr;
            int count = 0;
            // A folder that cannot be listed is skipped and the next one is tried.
            if (mdlFile_findFiles(&list, &count, (folder + L"*.*").c_str(), FF_FILES) != SUCCESS)
                continue;
            bool hit = false;
            for (int i = 0; i < count && !hit; ++i)
            {
                std::wstring path = folder + list[i].name;
                // The pattern matches files of every kind, so each is checked before it is opened.
                // Libraries opened here stay in the session's list even when they do not hold the
                // cell.
                if (mdlFile_validDesignFile(path.c_str()))
                    hit = found(mdlCell_getLibraryObject(path.c_str()));
            }
            // The hit is kept in a flag instead of returning from the loop, so that the list is
            // freed on both outcomes.
            dlmSystem_mdlFree(list);
            if (hit)
                return SUCCESS;
        }
    return MDLERR_NOTFOUND;
}

/* ---- model index ---- */

ModelId ModelIndexItem::GetModelId() const { return model->id; }
bool    ModelIndexItem::IsCell() const { return model->isCell; }

// Walks by index and only borrows the file, which must outlive the iterator.
struct ModelIterator
{
    DgnFile* file;
    int      filter;
    size_t   next = 0;
};

StatusInt mdlModelIterator_create(ModelIteratorP* out, DgnFileP file, int filter)
{
    if (!out || !file || (filter != MODELITERATE_ALL && filter != MODELITERATE_PLACEABLE))
        return MDLERR_BADARG;
    *out = new ModelIterator{file, filter};
    return SUCCESS;
}

// The returned item belongs to its model and is not for the caller to free. Null means the end, or
// a null iterator.
const ModelIndexItem* mdlModelIterator_getNext(ModelIteratorP it)
{
    if (!it)
        return nullptr;
    while (it->next < it->file->models.size())
    {
        // The index moves on before the filter is tested, so a model that is passed over is not
        // looked at again.
        DgnModel* m = it->file->models[it->next++].get();
        if (it->filter == MODELITERATE_ALL || m->isCell)
            return &m->item;
    }
    return nullptr;
}

// Clears the caller's pointer too, so a second call does no harm.
void mdlModelIterator_free(ModelIteratorP* it)
{
    if (!it)
        return;
    delete *it;
    *it = nullptr;
}

/* ---- locks ---- */

bool mdlParams_getTrueScaleLock() { return cells().trueScale; }
void mdlParams_setTrueScaleLock(bool on) { cells().trueScale = on; }

namespace hostTesting {

// Every DgnFile handed out by mdlCell_getLibraryObject or mdlCell_findCell is gone after this
// call. The active pointer is cleared first so that it does not outlast its file.
void closeCellLibraries()
{
    CellSession& s = cells();
    s.active = nullptr;
    setActiveParam(ACTIVEPARAM_CELLLIB, L"");
    for (Library& l : s.libraries)
        mdlDgnFileObj_free(&l.file);
    s.libraries.clear();
    s.trueScale = false;
}

} // namespace hostTesting
