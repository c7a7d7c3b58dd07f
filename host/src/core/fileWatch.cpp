/* File watching by polling: each question compares the files' size and modification time
   with the state seen before. */
#include <string>
#include <sys/stat.h>
#include <vector>
#include "hostUtil.h"
#include "mdlFile.h"

namespace {

// Keeps one snapshot of existence, size and modification time for each watched path. Asking for
// changes compares each snapshot with the disk and then replaces it, so a change is reported once,
// and changes between two questions merge into one report.
struct FileState
{
    bool      exists = false;
    off_t     size = 0;
    timespec  modified = {0, 0};
};

FileState stateOf(const std::wstring& path)
{
    FileState s;
    struct stat st;
    // A failing stat for whatever reason counts as a missing file, with size and time left at
    // zero.
    if (::stat(hostUtil::nativePath(path).c_str(), &st) == 0)
    {
        s.exists = true;
        s.size = st.st_size;
        s.modified = st.st_mtim;
    }
    return s;
}

int differences(const FileState& was, const FileState& now)
{
    // Appearing or vanishing is reported alone, since the zeros of the missing side would make
    // size and time differ as well.
    if (was.exists != now.exists)
        return FILEWATCH_EXIST;
    int changes = 0;
    if (was.size != now.size)
        changes |= FILEWATCH_SIZE;
    if (was.modified.tv_sec != now.modified.tv_sec || was.modified.tv_nsec != now.modified.tv_nsec)
        changes |= FILEWATCH_TIME;
    return changes;
}

} // namespace

struct MdlFileWatchList
{
    struct Entry
    {
        std::wstring path;
        FileState    state;
    };
    std::vector<Entry> entries;
};

MdlFileWatchListP mdlFile_createWatchList()
{
    return new MdlFileWatchList;
}

StatusInt mdlFile_updateWatchList(MdlFileWatchListP list, const MSWChar* path)
{
    if (!list || !path || !*path)
        return MDLERR_BADARG;
    FileState now = stateOf(path);
    for (auto& e : list->entries)
        if (e.path == path)
        {
            // Adding a known path again takes a new snapshot, which forgets changes not yet
            // reported. Paths are compared as spelled.
            e.state = now;
            return SUCCESS;
        }
    list->entries.push_back({path, now});
    return SUCCESS;
}

int mdlFile_getWatchedFileChanges(MdlFileWatchListP list, MdlFileWatchFunc callback, void* userData)
{
    if (!list)
        return 0;
    int changed = 0;
    for (auto& e : list->entries)
    {
        FileState now = stateOf(e.path);
        int changes = differences(e.state, now);
        e.state = now;
        if (!changes)
            continue;
        ++changed;
        // Called inside the loop over entries, so the callback must not add paths to this list or
        // free it.
        if (callback)
            callback(e.path.c_str(), changes, userData);
    }
    return changed;
}

void mdlFile_freeWatchList(MdlFileWatchListP list)
{
    delete list;
}
