/* Resource files: the application's own table (changes kept for the run) and files on
   disk in the stand-in's format ("QMRSC1", then type, id, size and bytes per resource). */
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>
#include <sys/stat.h>
#include "core/fault.h"
#include "core/hostUtil.h"
#include "host/testing.h"
#include "mdlResource.h"
#include "mdlStringList.h"
#include "mdlSystem.h"
#include "ui.h"

namespace {

// Type first, then id. The map sorts by this pair, so writeFile puts resources out in that order.
typedef std::pair<UInt32, Int32> Key;
typedef std::map<Key, std::vector<UInt8>> Content;

// Either app is set, or path names a file on disk; store and find choose their route by app. For
// an application, content holds just the changes, and its built-in resources are looked up
// separately.
struct OpenFile
{
    MdlDesc*    app = nullptr;     /* the application's own resources */
    std::string path;              /* or a file */
    bool        writable = false;
    Content     content;           /* a file's resources, or an application's changes */
};

// Remembers where a loaded block came from, so that mdlResource_write can put it back given
// nothing but its pointer.
struct Loaded
{
    RscFileHandle handle;
    UInt32        type;
    Int32         id;
    UInt32        size;
};

struct Resources
{
    std::map<RscFileHandle, OpenFile> files;
    std::map<MdlDesc*, Content>       appChanges;   /* kept while the application is loaded */
    // Keyed by the address handed to the caller. A pointer that is not in here is rejected or
    // ignored by the calls that take a resource.
    std::map<void*, Loaded>           loaded;
    // Handles start at 1 because 0 asks mdlResource_load to search all open files.
    RscFileHandle                     next = 1;
};

Resources& rsc()
{
    static Resources r;
    return r;
}

const char kMagic[6] = {'Q', 'M', 'R', 'S', 'C', '1'};

// Layout: 6 bytes of magic, a 4-byte count, then type, id and size at 4 bytes each before the
// data. One resource of 5 bytes makes a file of 6 + 4 + 12 + 5 = 27 bytes. Numbers are in the
// machine's own byte order.
bool readFile(const std::string& path, Content* content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    char magic[6];
    if (!in.read(magic, 6) || std::memcmp(magic, kMagic, 6) != 0)
        return false;
    UInt32 count = 0;
    in.read(reinterpret_cast<char*>(&count), 4);
    for (UInt32 i = 0; i < count && in; ++i)
    {
        UInt32 type = 0, size = 0;
        Int32 id = 0;
        in.read(reinterpret_cast<char*>(&type), 4);
        in.read(reinterpret_cast<char*>(&id), 4);
        in.read(reinterpret_cast<char*>(&size), 4);
        std::vector<UInt8> bytes(size);
        // If a type and id occur twice in the file, the later one wins.
        if (size)
            in.read(reinterpret_cast<char*>(bytes.data()), size);
        (*content)[{type, id}] = std::move(bytes);
    }
    // A file cut short leaves the stream failed, so it counts as unreadable even though content
    // already holds some resources.
    return static_cast<bool>(in);
}

// The whole file is rewritten each time.
bool writeFile(const std::string& path, const Content& content)
{
    // An injected create fault is tested before the stream opens, since opening truncates the
    // file.
    if (hostFault::check(hostFault::Create, path))
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(kMagic, 6);
    UInt32 count = static_cast<UInt32>(content.size());
    out.write(reinterpret_cast<const char*>(&count), 4);
    for (const auto& [key, bytes] : content)
    {
        UInt32 size = static_cast<UInt32>(bytes.size());
        out.write(reinterpret_cast<const char*>(&key.first), 4);
        out.write(reinterpret_cast<const char*>(&key.second), 4);
        out.write(reinterpret_cast<const char*>(&size), 4);
        out.write(reinterpret_cast<const char*>(bytes.data()), size);
    }
    // The flush brings out errors from data still buffered, which would otherwise go unnoticed
    // when the stream is destroyed.
    return !hostFault::check(hostFault::Write, path) && out.flush();
}

/* The bytes of a resource of an open file; null when missing. */
bool find(const OpenFile& f, UInt32 type, Int32 id, const void** data, UInt32* size)
{
    // Changes are searched before the built-in table, so a changed resource hides the built-in one
    // with the same type and id. The pointer returned refers to the stored bytes, hence the copy
    // made in mdlResource_load.
    auto it = f.content.find({type, id});
    if (it != f.content.end())
    {
        *data = it->second.data();
        *size = static_cast<UInt32>(it->second.size());
        return true;
    }
    if (f.app)
        if (const MdlResourceEntry* e = hostUi::appResource(f.app, type, id))
        {
            *data = e->data;
            *size = e->size;
            return true;
        }
    return false;
}

// Called after each change to content. An application's changes are kept in memory, where a later
// open picks them up; a file goes to disk at once.
StatusInt store(OpenFile& f)
{
    if (f.app)
    {
        rsc().appChanges[f.app] = f.content;
        return SUCCESS;
    }
    return writeFile(f.path, f.content) ? SUCCESS : MDLERR_ACCESSVIOLATION;
}

} // namespace

namespace {
// Make opening the application's own resources fail, separately for read-write and read-only. They
// hold until failOwnResourceOpen is called again.
bool gOwnReadWriteFails, gOwnReadOnlyFails;
}

namespace hostTesting {
void failOwnResourceOpen(bool readWrite, bool readOnly)
{
    gOwnReadWriteFails = readWrite;
    gOwnReadOnlyFails = readOnly;
}
} // namespace hostTesting

StatusInt mdlResource_openFile(RscFileHandle* handle, const MSWChar* path, int readWrite)
{
    if (!handle)
        return MDLERR_BADARG;
    OpenFile f;
    // Anything other than RSC_READONLY counts as writable.
    f.writable = readWrite != RSC_READONLY;
    // A null or empty path means the current application's own resources, which needs an
    // application to be running.
    if (!path || !*path)
    {
        f.app = hostUi::current();
        if (!f.app)
            return MDLERR_NOTLOADED;
        if (f.writable ? gOwnReadWriteFails : gOwnReadOnlyFails)
            return f.writable ? MDLERR_ACCESSVIOLATION : MDLERR_NOSUCHFILE;
        // Starts from the changes stored earlier in the run, so they survive closing and
        // reopening.
        f.content = rsc().appChanges[f.app];
    }
    else
    {
        f.path = hostUtil::nativePath(path);
        if (!readFile(f.path, &f.content))
            return MDLERR_NOSUCHFILE;
        // Append mode tests for write access without truncating the contents.
        if (f.writable && !std::ofstream(f.path, std::ios::binary | std::ios::app))
            return MDLERR_ACCESSVIOLATION;
    }
    // The handle is taken only once the open has succeeded, so a failed call leaves *handle as it
    // was.
    RscFileHandle h = rsc().next++;
    rsc().files[h] = std::move(f);
    *handle = h;
    return SUCCESS;
}

StatusInt mdlResource_createFile(const MSWChar* path)
{
    if (!path || !*path)
        return MDLERR_BADARG;
    // Empty content gives a valid file of 10 bytes, the magic and a zero count. An existing file
    // at the path is replaced.
    return writeFile(hostUtil::nativePath(path), Content()) ? SUCCESS : MDLERR_ACCESSVIOLATION;
}

// Blocks loaded through the handle stay allocated and must still be freed, but mdlResource_write
// on them now returns MDLERR_BADARG because their handle is gone.
StatusInt mdlResource_closeFile(RscFileHandle handle)
{
    auto& files = rsc().files;
    auto it = files.find(handle);
    if (it == files.end())
        return MDLERR_BADARG;
    files.erase(it);
    return SUCCESS;
}

// Returns a copy that the caller owns and releases with mdlResource_free; edits reach the file
// only through mdlResource_write.
void* mdlResource_load(RscFileHandle handle, UInt32 type, Int32 id)
{
    auto& files = rsc().files;
    const void* data = nullptr;
    UInt32 size = 0;
    RscFileHandle from = 0;
    if (handle)
    {
        auto it = files.find(handle);
        if (it == files.end() || !find(it->second, type, id, &data, &size))
            return nullptr;
        from = handle;
    }
    else
    {
        // Handles count upwards, so walking backwards lets the most recently opened file win. The
        // handle of the match is kept for writing back.
        for (auto it = files.rbegin(); it != files.rend() && !from; ++it)
            if (find(it->second, type, id, &data, &size))
                from = it->first;
        if (!from)
            return nullptr;
    }
    // An empty resource still gets one byte, so it has an address of its own and null keeps
    // meaning failure.
    void* copy = std::malloc(size ? size : 1);
    if (!copy)
        return nullptr;
    if (size)
        std::memcpy(copy, data, size);
    rsc().loaded[copy] = Loaded{from, type, id, size};
    return copy;
}

void mdlResource_free(void* resource)
{
    auto it = rsc().loaded.find(resource);
    if (it == rsc().loaded.end())
        return;
    rsc().loaded.erase(it);
    std::free(resource);
}

// The block may move, so the caller must go on with the returned pointer. The stored resource
// keeps its old size until mdlResource_write.
void* mdlResource_resize(void* resource, UInt32 newSize)
{
    auto it = rsc().loaded.find(resource);
    if (it == rsc().loaded.end())
        return nullptr;
    void* grown = std::realloc(resource, newSize ? newSize : 1);
    // When realloc fails the old block is still valid and still registered, so the caller can go
    // on using it.
    if (!grown)
        return nullptr;
    Loaded l = it->second;
    // Added bytes are cleared: growing from 10 to 16 zeroes bytes 10 to 15.
    if (newSize > l.size)
        std::memset(static_cast<UInt8*>(grown) + l.size, 0, newSize - l.size);
    l.size = newSize;
    // The entry is keyed by address, so it is removed under the old one and entered under the new.
    rsc().loaded.erase(it);
    rsc().loaded[grown] = l;
    return grown;
}

// Adds or replaces, and stores the result at once. Null data is accepted with size 0 and makes an
// empty resource.
StatusInt mdlResource_add(RscFileHandle handle, UInt32 type, Int32 id, const void* data, UInt32 size)
{
    auto it = rsc().files.find(handle);
    if (it == rsc().files.end() || (!data && size))
        return MDLERR_BADARG;
    if (!it->second.writable)
        return MDLERR_ACCESSVIOLATION;
    auto bytes = static_cast<const UInt8*>(data);
    it->second.content[{type, id}] = std::vector<UInt8>(bytes, bytes + size);
    return store(it->second);
}

StatusInt mdlResource_write(void* resource)
{
    auto it = rsc().loaded.find(resource);
    if (it == rsc().loaded.end())
        return MDLERR_BADARG;
    const Loaded& l = it->second;
    // Uses the tracked size, so a block enlarged by mdlResource_resize is written in full. A
    // read-only source fails here with MDLERR_ACCESSVIOLATION.
    return mdlResource_add(l.handle, l.type, l.id, resource, l.size);
}

StatusInt mdlResource_delete(RscFileHandle handle, UInt32 type, Int32 id)
{
    auto it = rsc().files.find(handle);
    if (it == rsc().files.end())
        return MDLERR_BADARG;
    if (!it->second.writable)
        return MDLERR_ACCESSVIOLATION;
    // For an application this removes a change, after which the built-in resource shows again. A
    // built-in resource that was never changed gives MDLERR_NOTFOUND.
    if (it->second.content.erase({type, id}) == 0)
        return MDLERR_NOTFOUND;
    return store(it->second);
}

StatusInt mdlResource_query(void* out, void* resource, int query)
{
    auto it = rsc().loaded.find(resource);
    if (!out || it == rsc().loaded.end())
        return MDLERR_BADARG;
    if (query != RSC_QRY_SIZE)
        return MDLERR_BADARG;
    *static_cast<UInt32*>(out) = it->second.size;
    return SUCCESS;
}

StatusInt mdlResource_loadFromStringList(MSWChar* out, int maxChars, RscFileHandle handle, Int32 listId, int number)
{
    if (!out || maxChars <= 0)
        return MDLERR_BADARG;
    // Works on a temporary copy that is freed before returning. Handle 0 searches the open files,
    // as in mdlResource_load.
    auto* list = static_cast<const MessageListRsc*>(mdlResource_load(handle, RTYPE_MessageList, listId));
    if (!list)
        return MDLERR_NOTFOUND;
    StatusInt status = MDLERR_NOTFOUND;
    for (int i = 0; i < list->count; ++i)
        if (list->entries[i].number == number)
        {
            // The first entry with the number wins. One without text counts as found and yields an
            // empty string.
            hostUtil::copyOut(out, static_cast<size_t>(maxChars), list->entries[i].text ? list->entries[i].text : L"");
            status = SUCCESS;
            break;
        }
    mdlResource_free(const_cast<MessageListRsc*>(list));
    return status;
}

/* count, info fields, then per member its UTF-8 text (length, bytes) and info fields */
StatusInt mdlResource_addStringList(RscFileHandle handle, Int32 id, StringList* list)
{
    long count = mdlStringList_size(list);
    if (!list || count < 0)
        return MDLERR_BADARG;
    long fields = mdlStringList_numInfoFields(list);
    std::vector<UInt8> bytes;
    auto put = [&](const void* p, size_t n) { bytes.insert(bytes.end(), static_cast<const UInt8*>(p), static_cast<const UInt8*>(p) + n); };
    // With F as the size of an info field, members "ab" and "c" with one field each take 8 + (4 +
    // 2 + F) + (4 + 1 + F) = 19 + 2F bytes.
    UInt32 header[2] = {static_cast<UInt32>(count), static_cast<UInt32>(fields)};
    put(header, sizeof header);
    for (long i = 0; i < count; ++i)
    {
        MSWChar* text = nullptr;
        InfoField* info = nullptr;
        mdlStringList_getMember(&text, &info, list, i);
        std::string utf8 = hostUtil::toUtf8(text ? text : L"");
        UInt32 n = static_cast<UInt32>(utf8.size());
        put(&n, 4);
        put(utf8.data(), n);
        for (long f = 0; f < fields; ++f)
        {
            // A member without info fields is written with zeros, since the reader expects the
            // same number for each member.
            InfoField v = info ? info[f] : 0;
            put(&v, sizeof v);
        }
    }
    return mdlResource_add(handle, RTYPE_StringList, id, bytes.data(), static_cast<UInt32>(bytes.size()));
}

// Reads the layout written by mdlResource_addStringList. Data that ends early gives a list of the
// members read completely before that point; null means the resource or its header could not be
// read, or no list could be created.
StringList* mdlResource_loadStringList(RscFileHandle handle, Int32 id)
{
    auto* data = static_cast<const UInt8*>(mdlResource_load(handle, RTYPE_StringList, id));
    if (!data)
        return nullptr;
    UInt32 size = 0;
    mdlResource_query(&size, const_cast<UInt8*>(data), RSC_QRY_SIZE);
    size_t at = 0;
    // Moves on only when all n bytes are there, so a failed read leaves the position unchanged.
    auto get = [&](void* out, size_t n) {
        if (at + n > size)
            return false;
        std::memcpy(out, data + at, n);
        at += n;
        return true;
    };
    UInt32 header[2] = {0, 0};
    StringList* list = nullptr;
    if (get(header, sizeof header) && (list = mdlStringList_create(0, static_cast<long>(header[1]))))
    {
        std::vector<InfoField> info(header[1]);
        for (UInt32 i = 0; i < header[0]; ++i)
        {
            UInt32 n = 0;
            std::string utf8;
            if (!get(&n, 4) || at + n > size)
                break;
            utf8.assign(reinterpret_cast<const char*>(data + at), n);
            at += n;
            if (!info.empty() && !get(info.data(), info.size() * sizeof(InfoField)))
                break;
            // The member is inserted only after its text and fields have been read, so no
            // half-filled one is left behind.
            long index = 0;
            mdlStringList_insertMember(&index, list, -1, 1);
            mdlStringList_setMember(list, index, hostUtil::fromUtf8(utf8).c_str(), info.empty() ? nullptr : info.data());
        }
    }
    mdlResource_free(const_cast<UInt8*>(data));
    return list;
}

StatusInt mdlDialog_userPrefFileOpen(RscFileHandle* handle, int readWrite)
{
    /* MS_USERPREF names the file; else the user's configuration folder holds it */
    WString path;
    if (mdlSystem_getCfgVar(&path, L"MS_USERPREF") != SUCCESS || path.empty())
    {
        const char* xdg = std::getenv("XDG_CONFIG_HOME");
        const char* home = std::getenv("HOME");
        // With XDG_CONFIG_HOME unset and HOME as /home/u, the base is /home/u/.config; without
        // HOME it is /tmp/.config.
        std::string dir = xdg && *xdg ? std::string(xdg) : std::string(home ? home : "/tmp") + "/.config";
        dir += "/quillmarsh-host";
        std::string mk = dir;
        // mkdir makes one level at a time, so each prefix is tried in turn: for /a/b first /a,
        // then /a/b. Starting at 1 skips the leading slash. Results are ignored because most
        // levels usually exist already.
        for (size_t i = 1; i <= mk.size(); ++i)
            if (i == mk.size() || mk[i] == '/')
                (void)::mkdir(mk.substr(0, i).c_str(), 0755);
        path = hostUtil::fromUtf8(dir + "/userpref.rsc");
    }
    else
    {
        WString expanded;
        // If the expansion fails, the text of the variable is used as it stands.
        if (msMacro_expandMacroExpression(&expanded, path.c_str(), 1) == SUCCESS)
            path = expanded;
    }
    StatusInt s = mdlResource_openFile(handle, path.c_str(), readWrite);
    // On a first run the file does not exist yet, so an empty one is created and the open is tried
    // once more.
    if (s == MDLERR_NOSUCHFILE && mdlResource_createFile(path.c_str()) == SUCCESS)
        s = mdlResource_openFile(handle, path.c_str(), readWrite);
    return s;
}

namespace hostUi {
// Drops the application's stored changes and the handles open on its own resources, which hold its
// pointer. Files opened by path have a null app and stay open.
void resourcesForget(MdlDesc* app)
{
    rsc().appChanges.erase(app);
    std::erase_if(rsc().files, [app](const auto& f) { return f.second.app == app; });
}
} // namespace hostUi
