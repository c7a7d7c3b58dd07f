/* Structured storage and document property sets over the design files' compound-file
   store: the root is opened through the same libgsf reader, the property-set streams are
   parsed here (the property-set stream format: a header naming each section by format id,
   sections of id/offset pairs, typed values padded to four bytes). */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <gsf/gsf.h>
#include <string>
#include <vector>
#include "core/hostUtil.h"
#include "dgn/dgnInternal.h"
#include "host/testingWin.h"
#include "winStorage.h"

namespace {

// Gives read access to a compound file through reference-counted objects, and for tests writes
// property sets in the same layout. StgOpenStorage wraps the opened root in a Storage; asking that
// for its property sets gives a PropertySetStorage, whose Open reads one stream, finds the section
// by format id and parses it. The resulting PropertyStorage answers from the decoded copy without
// the file. Texts and blocks handed out are task memory that the caller frees, with
// PropVariantClear for values.
const char* kSummaryStream = "\005SummaryInformation";
// Holds two sections, the document summary and the user-defined properties, so both format ids
// lead here.
const char* kDocSummaryStream = "\005DocumentSummaryInformation";
// Marks texts as UTF-16; it also changes how dictionary names are counted and padded.
const UInt16 kCodePageUnicode = 1200;
const UInt16 kCodePageUtf8 = 65001;
// 1 January 1970 in FILETIME units, which are 100 nanoseconds counted from 1601.
const UInt64 kEpochFiletime = 116444736000000000ull;

UInt16 rd16(const UInt8* p) { return dgn::rd16(p); }
UInt32 rd32(const UInt8* p) { return dgn::rd32(p); }

// The copy belongs to the caller, who frees it with CoTaskMemFree; null means there was no memory.
wchar_t* taskDup(const std::wstring& text)
{
    auto* out = static_cast<wchar_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    if (out)
        std::wmemcpy(out, text.c_str(), text.size() + 1);
    return out;
}

char* taskDupA(const std::string& text)
{
    auto* out = static_cast<char*>(CoTaskMemAlloc(text.size() + 1));
    if (out)
        std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

/* ---- reading a section ---- */

struct StoredProperty
{
    PROPID       id;
    VARTYPE      vt;
    // Filled from the dictionary after all values are parsed; empty for a property it does not
    // name.
    std::wstring name;
    /* the decoded value: numbers and times in the variant, texts and blocks beside it */
    PROPVARIANT  scalar{};
    std::wstring text;
    std::vector<UInt8> bytes;
    // Used by VT_CF alone: the format number stored in front of the block.
    Int32        clipFormat = 0;
};

/* text of a code-page string of n bytes (terminator included) */
std::wstring codePageText(const UInt8* p, size_t n, UInt16 codePage)
{
    std::wstring out;
    if (codePage == kCodePageUnicode)
    {
        // Stops at the first zero or at the end, and ignores an odd last byte.
        for (size_t i = 0; i + 1 < n; i += 2)
        {
            wchar_t c = wchar_t(rd16(p + i));
            if (!c)
                break;
            out += c;
        }
        return out;
    }
    // The stored text may lack its terminator, so the search for it is bounded by n.
    size_t len = strnlen(reinterpret_cast<const char*>(p), n);
    if (codePage == kCodePageUtf8)
        return hostUtil::fromUtf8(std::string(reinterpret_cast<const char*>(p), len));
    // Every code page other than the two above is read as Windows-1252.
    for (size_t i = 0; i < len; ++i)
        out += hostUtil::fromCp1252(p[i]);
    return out;
}

// Takes a count of 16-bit units, not bytes; the caller has checked that they lie within the data.
std::wstring utf16Text(const UInt8* p, size_t units)
{
    std::wstring out;
    for (size_t i = 0; i < units; ++i)
    {
        wchar_t c = wchar_t(rd16(p + 2 * i));
        if (!c)
            break;
        out += c;
    }
    return out;
}

// One decoded section. Everything is copied out of the stream, so the stream's buffer may go once
// parse returns.
class Section
{
public:
    // In stored order, without the code page and the dictionary, which parse uses up itself.
    std::vector<StoredProperty> props;
    // Applies when the section stores no code page property.
    UInt16 codePage = 1252;

    /* false when the section runs past its stream */
    bool parse(const UInt8* data, size_t size)
    {
        // The section starts with two four-byte words, its size and the number of properties.
        if (size < 8)
            return false;
        UInt32 count = rd32(data + 4);
        // Dividing the room avoids overflow from multiplying a huge count: a section of 40 bytes
        // has space for at most (40 - 8) / 8 = 4 entries.
        if (count > (size - 8) / 8)
            return false;
        struct Entry { PROPID id; UInt32 offset; };
        std::vector<Entry> entries;
        // Each entry is eight bytes, an id and an offset counted from the start of the section.
        for (UInt32 i = 0; i < count; ++i)
            entries.push_back({rd32(data + 8 + 8 * i), rd32(data + 12 + 8 * i)});
        /* the code page first: it says how texts and names are stored */
        for (const Entry& e : entries)
            if (e.id == PID_CODEPAGE && e.offset <= size && size - e.offset >= 6)
                codePage = rd16(data + e.offset + 4);
        // Collected apart, because the dictionary may come before or after the values it names.
        std::vector<std::pair<PROPID, std::wstring>> names;
        for (const Entry& e : entries)
        {
            // Four bytes are the least a value or dictionary needs; parseValue and parseDictionary
            // read them without checking again.
            if (e.offset > size || size - e.offset < 4)
                return false;
            // The dictionary has no type word in front, so it cannot go through parseValue.
            if (e.id == PID_DICTIONARY)
            {
                if (!parseDictionary(data + e.offset, size - e.offset, names))
                    return false;
                continue;
            }
            if (e.id == PID_CODEPAGE)
                continue;
            StoredProperty p;
            p.id = e.id;
            if (!parseValue(data + e.offset, size - e.offset, p))
                return false;
            props.push_back(std::move(p));
        }
        // A name whose id has no value here is dropped.
        for (auto& [id, name] : names)
            for (StoredProperty& p : props)
                if (p.id == id)
                    p.name = name;
        return true;
    }

private:
    bool parseDictionary(const UInt8* p, size_t n, std::vector<std::pair<PROPID, std::wstring>>& names)
    {
        size_t at = 4;
        UInt32 count = rd32(p);
        // The count needs no check of its own: each entry uses at least eight bytes, so an
        // excessive one soon runs out of room.
        for (UInt32 i = 0; i < count; ++i)
        {
            // at never exceeds n when this is reached, so the subtraction cannot wrap.
            if (n - at < 8)
                return false;
            PROPID id = rd32(p + at);
            size_t chars = rd32(p + at + 4);
            at += 8;
            // The stored length counts characters in the Unicode code page and bytes in the
            // others.
            size_t bytes = codePage == kCodePageUnicode ? chars * 2 : chars;
            if (n - at < bytes)
                return false;
            names.emplace_back(id, codePage == kCodePageUnicode ? utf16Text(p + at, chars)
                                                                : codePageText(p + at, bytes, codePage));
            at += bytes;
            // Unicode entries are padded to four bytes: a first name of three units ends at 4 + 8
            // + 6 = 18, and the next entry starts at 20. The rounding can pass the end, hence the
            // check that follows.
            if (codePage == kCodePageUnicode)
                at = (at + 3) & ~size_t(3);
            if (at > n)
                return false;
        }
        return true;
    }

    // Decodes one value: the type in the first two bytes, the data from the fifth on. False means
    // that the data runs out.
    bool parseValue(const UInt8* p, size_t n, StoredProperty& out)
    {
        out.vt = rd16(p);
        out.scalar.vt = out.vt;
        const UInt8* v = p + 4;
        size_t room = n - 4;
        // Tests for k bytes behind the type word; the length checks below subtract 4 from room
        // only after need(4) or more has passed.
        auto need = [&](size_t k) { return room >= k; };
        switch (out.vt)
        {
        case VT_EMPTY: case VT_NULL:
            return true;
        case VT_I1: case VT_UI1:
            if (!need(1)) return false;
            out.scalar.bVal = v[0];
            return true;
        case VT_I2: case VT_UI2: case VT_BOOL:
            if (!need(2)) return false;
            out.scalar.uiVal = rd16(v);
            return true;
        // The bits are stored as they are, floating-point types included; the reader picks the
        // member that fits the type.
        case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: case VT_R4:
            if (!need(4)) return false;
            out.scalar.ulVal = rd32(v);
            return true;
        case VT_I8: case VT_UI8: case VT_R8: case VT_CY: case VT_DATE: case VT_FILETIME:
            if (!need(8)) return false;
            out.scalar.uhVal = dgn::rd64(v);
            return true;
        // Both kinds hold a byte count and text in the section's code page.
        case VT_LPSTR: case VT_BSTR:
        {
            if (!need(4)) return false;
            size_t bytes = rd32(v);
            if (room - 4 < bytes) return false;
            out.text = codePageText(v + 4, bytes, codePage);
            return true;
        }
        case VT_LPWSTR:
        {
            if (!need(4)) return false;
            size_t chars = rd32(v);
            // This type counts 16-bit units and is UTF-16 whatever the code page, so the room is
            // halved before comparing.
            if ((room - 4) / 2 < chars) return false;
            out.text = utf16Text(v + 4, chars);
            return true;
        }
        case VT_BLOB:
        {
            if (!need(4)) return false;
            size_t bytes = rd32(v);
            if (room - 4 < bytes) return false;
            out.bytes.assign(v + 4, v + 4 + bytes);
            return true;
        }
        case VT_CF:
        {
            if (!need(8)) return false;
            size_t bytes = rd32(v);
            // The count includes the four bytes of the format number. A count of 10 leaves 6 data
            // bytes, from v + 8 up to v + 14.
            if (bytes < 4 || room - 4 < bytes) return false;
            out.clipFormat = Int32(rd32(v + 4));
            out.bytes.assign(v + 8, v + 4 + bytes);
            return true;
        }
        default:
            /* vectors and the rest: known by type only */
            return true;
        }
    }
};

/* a copy of the stored value for the caller, owning its texts and blocks */
HRESULT copyValue(const StoredProperty& p, PROPVARIANT* out)
{
    *out = p.scalar;
    // Scalars are complete after the copy above; the cases here add memory of the caller's own.
    switch (p.vt)
    {
    case VT_LPSTR:
        // The narrow text comes out as UTF-8, whatever code page it was stored in.
        out->pszVal = taskDupA(hostUtil::toUtf8(p.text));
        return out->pszVal ? S_OK : E_OUTOFMEMORY;
    // A VT_BSTR is an ordinary task block here without a length prefix, so PropVariantClear can
    // free it like VT_LPWSTR.
    case VT_BSTR: case VT_LPWSTR:
        out->pwszVal = taskDup(p.text);
        return out->pwszVal ? S_OK : E_OUTOFMEMORY;
    case VT_BLOB:
        out->blob.cbSize = ULONG(p.bytes.size());
        // The extra byte is not part of cbSize.
        out->blob.pBlobData = static_cast<BYTE*>(CoTaskMemAlloc(p.bytes.size() + 1));
        if (!out->blob.pBlobData)
            return E_OUTOFMEMORY;
        std::memcpy(out->blob.pBlobData, p.bytes.data(), p.bytes.size());
        return S_OK;
    case VT_CF:
        out->pclipdata = static_cast<CLIPDATA*>(CoTaskMemAlloc(sizeof(CLIPDATA)));
        if (!out->pclipdata)
            return E_OUTOFMEMORY;
        // The size again includes the four bytes of the format number, as in the stream.
        out->pclipdata->cbSize = ULONG(p.bytes.size() + 4);
        out->pclipdata->ulClipFmt = p.clipFormat;
        out->pclipdata->pClipData = static_cast<BYTE*>(CoTaskMemAlloc(p.bytes.size() + 1));
        if (out->pclipdata->pClipData)
            std::memcpy(out->pclipdata->pClipData, p.bytes.data(), p.bytes.size());
        return S_OK;
    default:
        return S_OK;
    }
}

/* ---- the objects ---- */

template <class Interface>
class Counted : public Interface
{
public:
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        // The count is kept in a local because the member is gone after the delete.
        ULONG left = --m_refs;
        if (!left)
            delete this;
        return left;
    }
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // By default an object answers for IUnknown alone; Storage overrides this to offer more.
        if (!IsEqualGUID(iid, IID_IUnknown))
            return E_NOINTERFACE;
        // The returned pointer carries its own reference, which the caller must release.
        AddRef();
        *out = static_cast<IUnknown*>(this);
        return S_OK;
    }
private:
    // Starts at one for the creator, so new objects are handed out without an AddRef.
    ULONG m_refs = 1;
};

// Walks a snapshot of the properties. The two lists run in parallel, one name for each item, so
// they must have equal length.
class PropertyEnum : public Counted<IEnumSTATPROPSTG>
{
public:
    explicit PropertyEnum(std::vector<STATPROPSTG> items, std::vector<std::wstring> names)
        : m_items(std::move(items)), m_names(std::move(names)) {}
    HRESULT Next(ULONG count, STATPROPSTG* out, ULONG* fetched) override
    {
        if (!out)
            return E_POINTER;
        ULONG n = 0;
        for (; n < count && m_next < m_items.size(); ++n, ++m_next)
        {
            out[n] = m_items[m_next];
            // Each call makes a fresh copy of the name for the caller to free; an unnamed property
            // gets null.
            out[n].lpwstrName = m_names[m_next].empty() ? nullptr : taskDup(m_names[m_next]);
        }
        if (fetched)
            *fetched = n;
        // S_FALSE tells that the list ended early. With five items and requests of three, the
        // first call returns three and S_OK, the second two and S_FALSE.
        return n == count ? S_OK : S_FALSE;
    }
private:
    std::vector<STATPROPSTG> m_items;
    std::vector<std::wstring> m_names;
    size_t m_next = 0;
};

class PropertyStorage : public Counted<IPropertyStorage>
{
public:
    explicit PropertyStorage(Section section) : m_section(std::move(section)) {}

    HRESULT ReadMultiple(ULONG count, const PROPSPEC specs[], PROPVARIANT values[]) override
    {
        if (!specs || !values)
            return E_POINTER;
        bool any = false;
        for (ULONG i = 0; i < count; ++i)
        {
            // Emptied first, so a property that is not found reads as VT_EMPTY and the array can
            // be freed in every case.
            values[i] = PROPVARIANT{};
            const StoredProperty* p = find(specs[i]);
            if (!p)
                continue;
            HRESULT hr = copyValue(*p, &values[i]);
            if (FAILED(hr))
            {
                // Frees the values up to and including the failed one; those behind it have not
                // been written yet.
                FreePropVariantArray(i + 1, values);
                return hr;
            }
            any = true;
        }
        // S_OK means that at least one was found; which ones are missing shows only in the type of
        // each value.
        return any ? S_OK : S_FALSE;
    }

    HRESULT Enum(IEnumSTATPROPSTG** out) override
    {
        if (!out)
            return E_POINTER;
        std::vector<STATPROPSTG> items;
        std::vector<std::wstring> names;
        for (const StoredProperty& p : m_section.props)
        {
            // The name stays null here; PropertyEnum allocates it when the item is fetched.
            items.push_back({nullptr, p.id, p.vt});
            names.push_back(p.name);
        }
        *out = new PropertyEnum(std::move(items), std::move(names));
        return S_OK;
    }

private:
    Section m_section;

    // Matches by id or by name, ignoring case, and takes the first hit. A null name matches
    // nothing, nor does a property without one. The pointer leads into m_section, which does not
    // change after construction.
    const StoredProperty* find(const PROPSPEC& spec) const
    {
        for (const StoredProperty& p : m_section.props)
            if (spec.ulKind == PRSPEC_PROPID ? p.id == spec.propid
                                             : spec.lpwstr && !p.name.empty() && !wcscasecmp(p.name.c_str(), spec.lpwstr))
                return &p;
        return nullptr;
    }
};

class ElementEnum : public Counted<IEnumSTATSTG>
{
public:
    // Takes its own reference on the root, so the enumeration outlives the Storage it came from.
    explicit ElementEnum(GsfInfile* root) : m_root(root) { g_object_ref(m_root); }
    ~ElementEnum() override { g_object_unref(m_root); }
    HRESULT Next(ULONG count, STATSTG* out, ULONG* fetched) override
    {
        if (!out)
            return E_POINTER;
        ULONG n = 0;
        // libgsf gives -1 for something that cannot have children, which ends the loop at once.
        int total = gsf_infile_num_children(m_root);
        for (; n < count && m_next < total; ++n, ++m_next)
        {
            GsfInput* child = gsf_infile_child_by_index(m_root, m_next);
            const char* name = gsf_infile_name_by_index(m_root, m_next);
            // Being a GsfInfile is not enough to be a storage: a stream can have that type too,
            // but reports -1 children.
            bool storage = child && GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
            out[n].pwcsName = taskDup(hostUtil::fromUtf8(name ? name : ""));
            out[n].type = storage ? STGTY_STORAGE : STGTY_STREAM;
            // Storages report size 0, and so does a child that could not be opened, which is
            // listed as a stream.
            out[n].cbSize = child && !storage ? UInt64(gsf_input_size(child)) : 0;
            if (child)
                g_object_unref(child);
        }
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
private:
    GsfInfile* m_root;
    int m_next = 0;
};

// Reads a stream of the root into out; false when it is absent or the read fails.
bool readWhole(GsfInfile* root, const char* name, std::vector<UInt8>& out)
{
    GsfInput* in = gsf_infile_child_by_name(root, name);
    if (!in)
        return false;
    out.resize(size_t(gsf_input_size(in)));
    // An empty stream counts as read; asking for zero bytes could look like a failure.
    bool ok = out.empty() || gsf_input_read(in, out.size(), out.data());
    g_object_unref(in);
    return ok;
}

class PropertySetStorage : public Counted<IPropertySetStorage>
{
public:
    // The extra reference lets this object stay in use after the Storage is released.
    explicit PropertySetStorage(GsfInfile* root) : m_root(root) { g_object_ref(m_root); }
    ~PropertySetStorage() override { g_object_unref(m_root); }

    HRESULT Open(REFFMTID format, DWORD mode, IPropertyStorage** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // Property sets are opened for reading only, so any write mode is refused before the
        // stream is touched.
        if (mode & (STGM_WRITE | STGM_READWRITE))
            return STG_E_INVALIDFLAG;
        const char* stream = IsEqualGUID(format, FMTID_SummaryInformation) ? kSummaryStream
                             : IsEqualGUID(format, FMTID_DocSummaryInformation) ||
                                       IsEqualGUID(format, FMTID_UserDefinedProperties)
                                 ? kDocSummaryStream
                                 : nullptr;
        std::vector<UInt8> data;
        if (!stream || !readWhole(m_root, stream, data))
            return STG_E_FILENOTFOUND;
        // The fixed header takes 28 bytes and begins with the byte-order mark 0xFFFE.
        if (data.size() < 28 || rd16(data.data()) != 0xFFFE)
            return STG_E_INVALIDHEADER;
        UInt32 sections = rd32(&data[24]);
        for (UInt32 i = 0; i < sections; ++i)
        {
            // Section entries are 20 bytes, a 16-byte format id and a 4-byte offset; the first is
            // at 28, the second at 48.
            size_t at = 28 + 20 * size_t(i);
            if (data.size() < at + 20)
                return STG_E_INVALIDHEADER;
            FMTID id;
            std::memcpy(&id.Data1, &data[at], 4);   /* little-endian on disk and here */
            std::memcpy(&id.Data2, &data[at + 4], 2);
            std::memcpy(&id.Data3, &data[at + 6], 2);
            std::memcpy(id.Data4, &data[at + 8], 8);
            if (!IsEqualGUID(id, format))
                continue;
            /* by subtraction: a stored offset near 4 GB must not wrap */
            UInt32 offset = rd32(&data[at + 16]);
            if (offset > data.size() || data.size() - offset < 8)
                return STG_E_INVALIDHEADER;
            // The section's first word states its size, cut here to what the stream holds. A size
            // under eight bytes is then rejected by parse.
            size_t size = std::min<size_t>(rd32(&data[offset]), data.size() - offset);
            Section s;
            if (!s.parse(&data[offset], size))
                return STG_E_INVALIDHEADER;
            *out = new PropertyStorage(std::move(s));
            return S_OK;
        }
        // A stream without this section gives the same answer as a missing stream.
        return STG_E_FILENOTFOUND;
    }

private:
    GsfInfile* m_root;
};

class Storage : public Counted<IStorage>
{
public:
    // Takes over the reference that comes with the opened root, so unlike the other classes it
    // adds none; the destructor gives it back.
    explicit Storage(GsfInfile* root) : m_root(root) {}
    ~Storage() override { g_object_unref(m_root); }

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // Creates a separate object with its own count and its own reference on the root;
        // releasing one does not affect the other.
        if (IsEqualGUID(iid, IID_IPropertySetStorage))
        {
            *out = static_cast<IPropertySetStorage*>(new PropertySetStorage(m_root));
            return S_OK;
        }
        if (!IsEqualGUID(iid, IID_IStorage) && !IsEqualGUID(iid, IID_IUnknown))
            return E_NOINTERFACE;
        AddRef();
        *out = static_cast<IStorage*>(this);
        return S_OK;
    }

    HRESULT EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** out) override
    {
        if (!out)
            return E_POINTER;
        *out = new ElementEnum(m_root);
        return S_OK;
    }

private:
    GsfInfile* m_root;
};

} // namespace

HRESULT StgOpenStorage(const wchar_t* name, IStorage* priority, DWORD mode, wchar_t** exclude,
                       DWORD, IStorage** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // Priority storages and exclusion lists are not supported and are refused when given.
    if (!name || priority || exclude)
        return E_INVALIDARG;
    if (mode & (STGM_WRITE | STGM_READWRITE))
        return STG_E_INVALIDFLAG;
    dgn::CompoundOpenFailure failure;
    std::string error;
    GsfInfile* root = dgn::openCompoundFile(hostUtil::nativePath(name), &failure, &error);
    // Anything other than a missing or unreadable file ends as STG_E_FILEALREADYEXISTS, the code
    // Windows uses for a file that is not a storage.
    if (!root)
        return failure == dgn::CompoundOpenFailure::Missing      ? STG_E_FILENOTFOUND
               : failure == dgn::CompoundOpenFailure::Unreadable ? STG_E_ACCESSDENIED
                                                                 : STG_E_FILEALREADYEXISTS;
    *out = new Storage(root);
    return S_OK;
}

// malloc may return null for zero bytes, which callers would take for lack of memory.
void* CoTaskMemAlloc(size_t size) { return std::malloc(size ? size : 1); }
void  CoTaskMemFree(void* block) { std::free(block); }

// Frees what the type says the value owns and then empties it, so a second call does nothing.
HRESULT PropVariantClear(PROPVARIANT* value)
{
    if (!value)
        return E_INVALIDARG;
    switch (value->vt)
    {
    case VT_LPSTR: CoTaskMemFree(value->pszVal); break;
    case VT_BSTR: case VT_LPWSTR: CoTaskMemFree(value->pwszVal); break;
    case VT_BLOB: CoTaskMemFree(value->blob.pBlobData); break;
    case VT_CF:
        // The inner block goes first, since its pointer is stored in the outer one; the outer may
        // be null after a failed allocation.
        if (value->pclipdata)
            CoTaskMemFree(value->pclipdata->pClipData);
        CoTaskMemFree(value->pclipdata);
        break;
    default: break;
    }
    *value = PROPVARIANT{};
    return S_OK;
}

HRESULT FreePropVariantArray(ULONG count, PROPVARIANT* values)
{
    if (!values)
        return E_INVALIDARG;
    for (ULONG i = 0; i < count; ++i)
        PropVariantClear(&values[i]);
    return S_OK;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local)
{
    /* as FileTimeToSystemTime: a time with the top bit set is no time */
    if (!utc || !local || (utc->dwHighDateTime & 0x80000000u))
        return FALSE;
    UInt64 t = UInt64(utc->dwHighDateTime) << 32 | utc->dwLowDateTime;
    // The seconds serve just to look up the offset from UTC valid at that moment, daylight saving
    // included.
    time_t seconds = time_t((Int64(t) - Int64(kEpochFiletime)) / 10000000);
    struct tm tm;
    if (!localtime_r(&seconds, &tm))
        return FALSE;
    // Shifting the full value keeps the fraction of a second. One hour east of UTC adds 3600 *
    // 10000000 = 36000000000 units.
    t += UInt64(Int64(tm.tm_gmtoff) * 10000000);
    local->dwLowDateTime = DWORD(t);
    local->dwHighDateTime = DWORD(t >> 32);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* out)
{
    if (!time || !out || (time->dwHighDateTime & 0x80000000u))
        return FALSE;
    UInt64 t = UInt64(time->dwHighDateTime) << 32 | time->dwLowDateTime;
    Int64 since1970 = Int64(t) - Int64(kEpochFiletime);
    /* floor division, so times before 1970 keep a positive remainder */
    Int64 seconds = since1970 / 10000000;
    Int64 rest = since1970 % 10000000;
    // Example: one unit before 1970 divides to 0 with rest -1 and becomes second -1 with rest
    // 9999999, which is 23:59:59.999 on 31 December 1969.
    if (rest < 0)
        rest += 10000000, --seconds;
    time_t s = time_t(seconds);
    struct tm tm;
    if (!gmtime_r(&s, &tm))
        return FALSE;
    *out = {WORD(tm.tm_year + 1900), WORD(tm.tm_mon + 1), WORD(tm.tm_wday), WORD(tm.tm_mday),
            WORD(tm.tm_hour), WORD(tm.tm_min), WORD(tm.tm_sec), WORD(rest / 10000)};
    return TRUE;
}

/* ---- the test hook: property sets written into a compound file ---- */

namespace {

// Appends numbers low byte first whatever the machine's order, as the format requires.
struct Bytes
{
    std::vector<UInt8> b;
    void u16(UInt16 v) { b.push_back(UInt8(v)); b.push_back(UInt8(v >> 8)); }
    void u32(UInt32 v) { for (int i = 0; i < 4; ++i) b.push_back(UInt8(v >> (8 * i))); }
    void u64(UInt64 v) { u32(UInt32(v)); u32(UInt32(v >> 32)); }
    // Counts from the start of this buffer. Parts built in separate buffers stay aligned because
    // each is joined at a multiple of four.
    void pad() { while (b.size() % 4) b.push_back(0); }
    void utf16(const std::wstring& s)
    {
        // A character beyond 16 bits becomes '?', so each character takes one unit and the lengths
        // computed from size() hold.
        for (wchar_t c : s)
            u16(UInt16(c > 0xFFFF ? L'?' : c));
        u16(0);
    }
    void guid(const GUID& g)
    {
        u32(g.Data1), u16(g.Data2), u16(g.Data3);
        b.insert(b.end(), g.Data4, g.Data4 + 8);
    }
};

/* one value in the Unicode code page: texts as UTF-16 */
void encodeValue(Bytes& w, const hostTesting::DocProperty& p)
{
    // The type and two zero bytes, matching the four bytes that parseValue skips.
    w.u16(p.type), w.u16(0);
    switch (p.type)
    {
    case VT_EMPTY: case VT_NULL: break;
    case VT_I1: case VT_UI1: w.b.push_back(UInt8(p.number)); break;
    case VT_I2: case VT_UI2: w.u16(UInt16(p.number)); break;
    // True is stored with all 16 bits set.
    case VT_BOOL: w.u16(p.number ? 0xFFFF : 0); break;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: w.u32(UInt32(p.number)); break;
    case VT_I8: case VT_UI8: w.u64(UInt64(p.number)); break;
    case VT_R4: { float f = float(p.real); UInt32 u; std::memcpy(&u, &f, 4); w.u32(u); break; }
    case VT_R8: { UInt64 u; std::memcpy(&u, &p.real, 8); w.u64(u); break; }
    case VT_FILETIME: w.u64(p.filetime); break;
    case VT_LPSTR: case VT_BSTR:
    {
        std::wstring text = hostUtil::fromUtf8(p.textA);
        // A byte count with the terminator: "ab" gives (2 + 1) * 2 = 6. VT_LPWSTR below counts
        // units and would give 3.
        w.u32(UInt32((text.size() + 1) * 2));
        w.utf16(text);
        break;
    }
    case VT_LPWSTR:
        w.u32(UInt32(p.text.size() + 1));
        w.utf16(p.text);
        break;
    case VT_BLOB:
        w.u32(UInt32(p.bytes.size()));
        w.b.insert(w.b.end(), p.bytes.begin(), p.bytes.end());
        break;
    case VT_CF:
        // The count includes the four bytes of the format number written next.
        w.u32(UInt32(p.bytes.size() + 4));
        w.u32(UInt32(p.number));
        w.b.insert(w.b.end(), p.bytes.begin(), p.bytes.end());
        break;
    default:
        // Other types take their bytes from the test as they are, without a count.
        w.b.insert(w.b.end(), p.bytes.begin(), p.bytes.end());
        break;
    }
    w.pad();
}

std::vector<UInt8> encodeSection(const std::vector<hostTesting::DocProperty>& props)
{
    std::vector<std::pair<PROPID, std::vector<UInt8>>> values;
    Bytes cp;
    // Eight bytes after padding; the code page comes first and declares the UTF-16 texts that
    // encodeValue writes.
    cp.u16(VT_I2), cp.u16(0), cp.u16(kCodePageUnicode), cp.pad();
    values.emplace_back(PID_CODEPAGE, cp.b);
    Bytes dict;
    // The number of names precedes the entries but is known only after the loop, so the entries
    // are gathered in dict first.
    UInt32 named = 0;
    for (const auto& p : props)
        if (!p.name.empty())
        {
            // The length includes the terminator, in characters, as parseDictionary expects for
            // this code page.
            dict.u32(p.id), dict.u32(UInt32(p.name.size() + 1));
            dict.utf16(p.name);
            dict.pad();
            ++named;
        }
    if (named)
    {
        Bytes d;
        d.u32(named);
        d.b.insert(d.b.end(), dict.b.begin(), dict.b.end());
        values.emplace_back(PID_DICTIONARY, d.b);
    }
    for (const auto& p : props)
    {
        Bytes v;
        encodeValue(v, p);
        values.emplace_back(p.id, v.b);
    }
    Bytes s;
    // Offsets count from the section start, past the eight-byte header and the table. The code
    // page and one VT_I4 value give offsets 24 and 32 and a total of 40.
    UInt32 offset = UInt32(8 + 8 * values.size());
    UInt32 total = offset;
    for (auto& v : values)
        total += UInt32(v.second.size());
    s.u32(total), s.u32(UInt32(values.size()));
    for (auto& v : values)
    {
        s.u32(v.first), s.u32(offset);
        offset += UInt32(v.second.size());
    }
    // The values must follow in the order of the table, since the offsets were added up in that
    // order.
    for (auto& v : values)
        s.b.insert(s.b.end(), v.second.begin(), v.second.end());
    return s.b;
}

std::vector<UInt8> encodeStream(const std::vector<std::pair<FMTID, const std::vector<hostTesting::DocProperty>*>>& sets)
{
    Bytes w;
    w.u16(0xFFFE), w.u16(0), w.u32(0x00020006);
    // A class id of zeros, which brings the number of sections to offset 24, where Open reads it.
    w.b.insert(w.b.end(), 16, 0);
    w.u32(UInt32(sets.size()));
    std::vector<std::vector<UInt8>> sections;
    for (auto& s : sets)
        sections.push_back(encodeSection(*s.second));
    // These offsets count from the start of the stream: with two sets the first section begins at
    // 28 + 40 = 68.
    UInt32 offset = UInt32(28 + 20 * sets.size());
    for (size_t i = 0; i < sets.size(); ++i)
    {
        w.guid(sets[i].first), w.u32(offset);
        offset += UInt32(sections[i].size());
    }
    for (auto& s : sections)
        w.b.insert(w.b.end(), s.begin(), s.end());
    return w.b;
}

} // namespace

namespace hostTesting {

// Builds both streams from the given sets; a stream whose sets are all empty stays std::nullopt in
// the map passed on.
bool writeDocumentProperties(const std::wstring& path, const DocPropertySets& sets)
{
    dgn::StreamReplacements streams{{kSummaryStream, std::nullopt}, {kDocSummaryStream, std::nullopt}};
    if (!sets.summary.empty())
        streams[kSummaryStream] = encodeStream({{FMTID_SummaryInformation, &sets.summary}});
    // Both sections are written as soon as either has properties, so one of them may contain just
    // its code page.
    if (!sets.documentSummary.empty() || !sets.userDefined.empty())
        streams[kDocSummaryStream] = encodeStream({{FMTID_DocSummaryInformation, &sets.documentSummary},
                                                   {FMTID_UserDefinedProperties, &sets.userDefined}});
    return dgn::rewriteCompoundFile(hostUtil::nativePath(path), std::move(streams));
}

} // namespace hostTesting
