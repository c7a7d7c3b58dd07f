/* The Shell's zip folders over libzip. An archive is checked whole before anything is
   written: the library hands over "..", absolute and drive names unchanged, symbolic
   links as plain data and duplicate entries, so each entry's name and type are checked
   here; each entry is read to its end, where its checksum is checked, and no entry takes
   its place before every entry was written whole. Its folders, scratch files, writes and
   renames are counted calls of the fault switch. */
#include <zip.h>
#include <sys/stat.h>
#include <algorithm>
#include <atomic>
#include <cwctype>
#include <filesystem>
#include <memory>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>
#include "host/testingZip.h"
#include "core/fault.h"
#include "core/hostUtil.h"
#include "winShellExec.h"
#include "winShellZip.h"

namespace fs = std::filesystem;

namespace hostShellZip {

const uint64_t kDefaultUnpackLimit = uint64_t(512) << 20;
std::atomic<uint64_t> g_unpackLimit{kDefaultUnpackLimit};
std::atomic<long>     g_lastOptions{-1};
std::atomic<long>     g_copyHereCalls{0};

/* One counted object; every interface here has only the IUnknown part to share. */
template <class Base>
class Counted : public Base
{
public:
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!IsEqualGUID(iid, IID_IUnknown) && !IsEqualGUID(iid, IID_IDispatch) && !accepts(iid))
            return E_NOINTERFACE;
        AddRef();
        *out = this;
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
protected:
    virtual bool accepts(REFIID) { return false; }
private:
    std::atomic<ULONG> refs_{1};
};

/* One name of an archive's entry paths at one depth. */
struct ZipChild
{
    std::string name;
    bool        folder;
    bool        link;
};

/* The paths' components as stored, empty ones kept ("/etc/x" starts with ""); a folder
   entry's closing separator ends it. */
std::vector<std::string> storedComponents(const std::string& name, bool& folderEntry)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : name)
        if (c == '/' || c == '\\')
        {
            parts.push_back(part);
            part.clear();
        }
        else
            part += c;
    folderEntry = !name.empty() && (name.back() == '/' || name.back() == '\\');
    if (!folderEntry)
        parts.push_back(part);
    return parts;
}

bool isSymbolicLink(zip_t* zip, zip_uint64_t index);

/* An entry's name as the platform's unzip takes it: UTF-8 when flagged (or plainly so),
   else code page 437, as libzip guesses; each character as the wide name it becomes, so
   every name written lists back and can be removed under the same name. */
std::string entryName(zip_t* zip, zip_uint64_t index)
{
    const char* guessed = zip_get_name(zip, index, ZIP_FL_ENC_GUESS);
    return guessed ? hostUtil::toUtf8(hostUtil::fromUtf8(guessed)) : std::string();
}

/* The archive's folders as the Shell shows them, read once from its entry list: the items
   of each folder (one per file entry there, a name stored twice is two items; one per
   folder name), by the folder's components each closed by '/'. */
struct ZipIndex
{
    struct Node
    {
        std::vector<ZipChild>                   items;
        std::unordered_map<std::string, size_t> folders;   /* folder name to its item */
    };
    std::string                           archive;
    std::unordered_map<std::string, Node> nodes;
};
using ZipIndexP = std::shared_ptr<const ZipIndex>;

std::string indexKey(const std::vector<std::string>& prefix)
{
    std::string key;
    for (const std::string& part : prefix)
        key += part + '/';
    return key;
}

ZipIndexP indexArchive(const std::string& archive)
{
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!zip)
        return nullptr;
    auto index = std::make_shared<ZipIndex>();
    index->archive = archive;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i)
    {
        bool folderEntry = false;
        const std::vector<std::string> parts = storedComponents(entryName(zip, zip_uint64_t(i)), folderEntry);
        std::string key;
        for (size_t d = 0; d < parts.size(); ++d)
        {
            const bool last = d + 1 == parts.size();
            ZipChild child{parts[d], folderEntry || !last, last && isSymbolicLink(zip, zip_uint64_t(i))};
            ZipIndex::Node& node = index->nodes[key];
            auto same = child.folder ? node.folders.find(child.name) : node.folders.end();
            if (same != node.folders.end())
                node.items[same->second].link = node.items[same->second].link || child.link;
            else
            {
                if (child.folder)
                    node.folders.emplace(child.name, node.items.size());
                node.items.push_back(child);
            }
            key += parts[d] + '/';
        }
    }
    zip_discard(zip);
    return index;
}

const std::vector<ZipChild>& childrenOf(const ZipIndex& index, const std::vector<std::string>& prefix)
{
    static const std::vector<ZipChild> none;
    auto node = index.nodes.find(indexKey(prefix));
    return node == index.nodes.end() ? none : node->second.items;
}

class ZipItems : public Counted<FolderItems>
{
public:
    ZipItems(ZipIndexP index, std::vector<std::string> prefix)
        : index_(std::move(index)), prefix_(std::move(prefix)), children_(childrenOf(*index_, prefix_))
    {
    }
    HRESULT get_Count(long* count) override
    {
        if (!count)
            return E_POINTER;
        *count = long(children_.size());
        return S_OK;
    }
    HRESULT Item(VARIANT index, FolderItem** item) override;
    const std::string& archive() const { return index_->archive; }
    bool wholeArchive() const { return prefix_.empty(); }
private:
    ZipIndexP                    index_;
    std::vector<std::string>     prefix_;
    const std::vector<ZipChild>& children_;
};

/* Entries as names; a folder's items carry nothing copyable in the stand-in. */
class PlainItems : public Counted<FolderItems>
{
public:
    explicit PlainItems(long count) : count_(count) {}
    HRESULT get_Count(long* count) override
    {
        if (!count)
            return E_POINTER;
        *count = count_;
        return S_OK;
    }
    HRESULT Item(VARIANT, FolderItem**) override { return E_INVALIDARG; }
private:
    long count_;
};

struct Entry
{
    zip_uint64_t          index;
    std::vector<std::string> parts;   /* the name's components */
    bool                  directory;
    zip_uint64_t          size;
};

/* The name's components, or false for a name that may not be unpacked: empty, absolute,
   with a drive or a ".." component. Both separators count. */
bool splitEntryName(const std::string& name, std::vector<std::string>& parts)
{
    parts.clear();
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    std::string part;
    auto flush = [&parts, &part]() {
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            parts.push_back(part);
        part.clear();
        return true;
    };
    for (char c : name)
    {
        if (c == '/' || c == '\\')
        {
            if (!flush())
                return false;
        }
        else if (c == ':')
            return false;   /* alternate streams and devices on the real system */
        else
            part += c;
    }
    return flush() && !parts.empty();
}

bool isSymbolicLink(zip_t* zip, zip_uint64_t index)
{
    zip_uint8_t  opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &opsys, &attributes) != 0)
        return true;   /* unreadable: not trusted */
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

std::string joined(const std::vector<std::string>& parts, size_t count)
{
    std::string path;
    for (size_t i = 0; i < count; ++i)
        path += (i ? "/" : "") + parts[i];
    return path;
}

/* A path as the platform compares names: without regard to case. */
std::string foldedPath(const std::string& path)
{
    std::wstring wide = hostUtil::fromUtf8(path);
    for (wchar_t& c : wide)
        c = wchar_t(std::towlower(wint_t(c)));
    return hostUtil::toUtf8(wide);
}

/* Every entry checked; false (entries unusable) at the first that fails. Folders whose
   names differ only by case are one folder, spelled as first met, as on the platform. */
bool checkEntries(zip_t* zip, const fs::path& target, std::vector<Entry>& entries)
{
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count < 0)
        return false;
    std::set<std::string> files;                      /* folded */
    std::map<std::string, std::string> folders;       /* folded path to the first spelling */
    uint64_t total = 0;
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(target, ec);
    if (ec)
        return false;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i)
    {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
            return false;
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return false;
        Entry entry{i, {}, false, st.size};
        const std::string name = entryName(zip, i);
        if (!splitEntryName(name, entry.parts) || isSymbolicLink(zip, i))
            return false;
        entry.directory = name.back() == '/' || name.back() == '\\';
        if (entry.directory && entry.size != 0)
            return false;
        total += entry.size;
        if (total > g_unpackLimit.load())
            return false;
        /* a name both a file and a folder, or a file twice, would overwrite or redirect */
        const size_t folderParts = entry.directory ? entry.parts.size() : entry.parts.size() - 1;
        for (size_t n = 1; n <= folderParts; ++n)
        {
            const std::string folded = foldedPath(joined(entry.parts, n));
            if (files.count(folded))
                return false;
            auto spelled = folders.emplace(folded, joined(entry.parts, n)).first;
            entry.parts[n - 1] = spelled->second.substr(spelled->second.rfind('/') + 1);
        }
        const std::string path = joined(entry.parts, entry.parts.size());
        if (!entry.directory && (folders.count(foldedPath(path)) || !files.insert(foldedPath(path)).second))
            return false;
        /* what already lies in the target may be a link pointing out of it */
        const fs::path where = fs::weakly_canonical(root / fs::path(path), ec);
        if (ec)
            return false;
        const std::string rootText = root.string(), whereText = where.string();
        if (whereText.compare(0, rootText.size(), rootText) != 0 ||
            (whereText.size() > rootText.size() && whereText[rootText.size()] != '/'))
            return false;
        std::error_code linkEc;
        if (fs::is_symlink(fs::symlink_status(root / fs::path(path), linkEc)))
            return false;
        entries.push_back(std::move(entry));
    }
    return true;
}

/* The scratch file an entry is written to before it takes its place; no checked entry
   holds ':', so the scratch name is never an entry's. */
fs::path scratchOf(const fs::path& path)
{
    fs::path scratch = path;
    scratch += ":unzipping";
    return scratch;
}

/* Makes a folder and those above it, each a counted folder call of the fault switch. */
bool makeFolder(const fs::path& path)
{
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return true;
    if (path.has_parent_path() && path.parent_path() != path && !makeFolder(path.parent_path()))
        return false;
    if (hostFault::check(hostFault::Folder, path.string()))
        return false;
    fs::create_directory(path, ec);
    return !ec;
}

/* Writes a file entry to its scratch file, reading to the entry's end: libzip checks the
   entry's CRC-32 only on the read that finds the end, so a damaged entry fails there. */
bool writeScratch(zip_t* zip, const Entry& entry, const fs::path& path)
{
    if (!makeFolder(path.parent_path()) || hostFault::check(hostFault::Create, scratchOf(path).string()))
        return false;
    zip_file_t* in = zip_fopen_index(zip, entry.index, 0);
    if (!in)
        return false;
    std::ofstream out(scratchOf(path), std::ios::binary | std::ios::trunc);
    bool ok = bool(out);
    std::vector<char> buffer(65536);
    zip_uint64_t written = 0;
    while (ok)
    {
        const zip_int64_t got = zip_fread(in, buffer.data(), buffer.size());
        if (got == 0)
            break;
        /* damaged, or longer than declared */
        if (got < 0 || zip_uint64_t(got) > entry.size - written)
            ok = false;
        else
        {
            out.write(buffer.data(), std::streamsize(got));
            written += zip_uint64_t(got);
            ok = bool(out);
        }
    }
    zip_fclose(in);
    out.close();
    return ok && bool(out) && written == entry.size && !hostFault::check(hostFault::Write, scratchOf(path).string());
}

/* Every file entry is written whole beside its place before any takes it, so an archive
   failing on a later entry replaces no earlier one; a failed write leaves no scratch file. */
bool writeEntries(zip_t* zip, const std::vector<Entry>& entries, const fs::path& target)
{
    std::error_code ec;
    std::vector<fs::path> files;
    bool ok = true;
    for (size_t i = 0; ok && i < entries.size(); ++i)
    {
        const fs::path path = target / fs::path(joined(entries[i].parts, entries[i].parts.size()));
        if (entries[i].directory)
        {
            ok = makeFolder(path);
            continue;
        }
        files.push_back(path);
        ok = writeScratch(zip, entries[i], path);
    }
    for (size_t i = 0; ok && i < files.size(); ++i)
    {
        ok = !hostFault::check(hostFault::Rename, files[i].string());
        if (ok)
            fs::rename(scratchOf(files[i]), files[i], ec);
        ok = ok && !ec;
    }
    for (const fs::path& path : files)
        fs::remove(scratchOf(path), ec);
    return ok;
}

HRESULT unpack(const std::string& archive, const fs::path& target)
{
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip)
        return E_FAIL;
    std::vector<Entry> entries;
    const bool ok = checkEntries(zip, target, entries) && writeEntries(zip, entries, target);
    zip_discard(zip);
    return ok ? S_OK : E_FAIL;
}

class DirectoryFolder : public Counted<Folder>
{
public:
    explicit DirectoryFolder(fs::path path) : path_(std::move(path)) {}
    HRESULT Items(FolderItems** items) override
    {
        if (!items)
            return E_POINTER;
        long count = 0;
        std::error_code ec;
        for (fs::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec))
            ++count;
        *items = new PlainItems(count);
        return S_OK;
    }
    HRESULT CopyHere(VARIANT item, VARIANT options) override
    {
        g_lastOptions = options.vt == VT_I4 ? long(options.lVal) : -1;
        if (item.vt != VT_DISPATCH || !item.pdispVal)
            return E_INVALIDARG;
        ZipItems* zipItems = dynamic_cast<ZipItems*>(item.pdispVal);
        if (!zipItems || !zipItems->wholeArchive())
            return E_INVALIDARG;
        ++g_copyHereCalls;
        return unpack(zipItems->archive(), path_);
    }
protected:
    bool accepts(REFIID iid) override { return IsEqualGUID(iid, IID_Folder); }
private:
    fs::path path_;
};

class ArchiveFolder : public Counted<Folder>
{
public:
    ArchiveFolder(ZipIndexP index, std::vector<std::string> prefix) : index_(std::move(index)), prefix_(std::move(prefix))
    {
    }
    HRESULT Items(FolderItems** items) override
    {
        if (!items)
            return E_POINTER;
        *items = new ZipItems(index_, prefix_);
        return S_OK;
    }
    HRESULT CopyHere(VARIANT, VARIANT) override { return E_INVALIDARG; }
protected:
    bool accepts(REFIID iid) override { return IsEqualGUID(iid, IID_Folder); }
private:
    ZipIndexP                index_;
    std::vector<std::string> prefix_;
};

class ZipItem : public Counted<FolderItem>
{
public:
    ZipItem(ZipIndexP index, std::vector<std::string> path, const ZipChild& child)
        : index_(std::move(index)), path_(std::move(path)), child_(child)
    {
    }
    HRESULT get_Name(BSTR* name) override
    {
        if (!name)
            return E_POINTER;
        *name = SysAllocString(hostUtil::fromUtf8(child_.name.c_str()).c_str());
        return S_OK;
    }
    HRESULT get_IsLink(VARIANT_BOOL* link) override
    {
        if (!link)
            return E_POINTER;
        *link = child_.link ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_IsFolder(VARIANT_BOOL* folder) override
    {
        if (!folder)
            return E_POINTER;
        *folder = child_.folder ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_GetFolder(IDispatch** folder) override
    {
        if (!folder)
            return E_POINTER;
        *folder = child_.folder ? new ArchiveFolder(index_, path_) : nullptr;
        return *folder ? S_OK : S_FALSE;
    }
private:
    ZipIndexP                index_;
    std::vector<std::string> path_;
    ZipChild                 child_;
};

HRESULT ZipItems::Item(VARIANT index, FolderItem** item)
{
    if (!item)
        return E_POINTER;
    *item = nullptr;
    if (index.vt != VT_I4 || index.lVal < 0 || size_t(index.lVal) >= children_.size())
        return E_INVALIDARG;
    const ZipChild& child = children_[size_t(index.lVal)];
    std::vector<std::string> path = prefix_;
    path.push_back(child.name);
    *item = new ZipItem(index_, std::move(path), child);
    return S_OK;
}

class ShellApplication : public Counted<IShellDispatch>
{
public:
    HRESULT NameSpace(VARIANT dir, Folder** folder) override
    {
        if (!folder)
            return E_POINTER;
        *folder = nullptr;
        if (dir.vt != VT_BSTR || !dir.bstrVal)
            return S_FALSE;
        const std::string native = hostUtil::nativePath(dir.bstrVal);
        std::error_code ec;
        if (fs::is_directory(native, ec))
        {
            *folder = new DirectoryFolder(native);
            return S_OK;
        }
        if (!fs::is_regular_file(native, ec))
            return S_FALSE;
        ZipIndexP index = indexArchive(native);
        if (!index)
            return S_FALSE;
        *folder = new ArchiveFolder(std::move(index), {});
        return S_OK;
    }
protected:
    bool accepts(REFIID iid) override { return IsEqualGUID(iid, IID_IShellDispatch); }
};

} // namespace hostShellZip

void VariantInit(VARIANT* value)
{
    if (value)
    {
        *value = VARIANT{};
        value->vt = VT_EMPTY;
    }
}

HRESULT VariantClear(VARIANT* value)
{
    if (!value)
        return E_POINTER;
    if (value->vt == VT_BSTR)
        SysFreeString(value->bstrVal);
    else if (value->vt == VT_DISPATCH && value->pdispVal)
        value->pdispVal->Release();
    VariantInit(value);
    return S_OK;
}

BSTR SysAllocString(const wchar_t* text)
{
    if (!text)
        return nullptr;
    const size_t length = wcslen(text);
    BSTR copy = new wchar_t[length + 1];
    wmemcpy(copy, text, length + 1);
    return copy;
}

void SysFreeString(BSTR text)
{
    delete[] text;
}

HRESULT CoInitialize(void* reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize(void)
{
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* /*outer*/, DWORD /*context*/, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!IsEqualGUID(clsid, CLSID_Shell))
        return REGDB_E_CLASSNOTREG;
    hostShellZip::ShellApplication* shell = new hostShellZip::ShellApplication();
    const HRESULT hr = shell->QueryInterface(iid, object);
    shell->Release();
    return hr;
}

namespace hostTesting {

void setZipUnpackLimit(uint64_t bytes)
{
    hostShellZip::g_unpackLimit = bytes ? bytes : hostShellZip::kDefaultUnpackLimit;
}
long lastCopyHereOptions() { return hostShellZip::g_lastOptions.load(); }
long copyHereCalls() { return hostShellZip::g_copyHereCalls.load(); }

} // namespace hostTesting
