/*
 * Looks up one document property of a compound file by name and writes its value as 8-bit text.
 * histo_getV8Prop opens the file through structured storage and tries three property sets in turn,
 * stopping at the first hit. The two standard sets use a fixed name table and one bulk read; the
 * user-defined set is walked item by item, because its names are stored in the file. Either way
 * valueText turns the typed value into text.
 */
#include <cstdio>
#include <cstring>
#include <vector>
#include "histo.h"
#include "mdlCnv.h"
#include "winStorage.h"

namespace {

// Pairs the name a caller passes with the property id asked of the set. Names are compared with
// strcmp, so changing a spelling here changes what callers must pass.
struct PropName
{
    const char* name;
    PROPID      id;
};

const PropName kSummaryNames[] = {
    {"Title", 2}, {"Subject", 3}, {"Author", 4}, {"Keywords", 5}, {"Comments", 6},
    {"Template", 7}, {"Last Author", 8}, {"Revision Number", 9}, {"Edit Time", 10},
    {"Last Printed", 11}, {"Created", 12}, {"Last Saved", 13}, {"Page Count", 14},
    {"Word Count", 15}, {"Char Count", 16}, {"Thumpnail", 17}, {"AppName", 18},
    {"Doc Security", 19}};

// Ids count from 2 again here, so an id means something only together with its set: 2 is Category
// here but Title in the summary set.
const PropName kDocSummaryNames[] = {
    {"Category", 2}, {"Presentation Target", 3}, {"Bytes", 4}, {"Lines", 5},
    {"Paragraphs", 6}, {"Slides", 7}, {"Notes", 8}, {"Hidden Slides", 9}, {"MMClips", 10},
    {"Scale Crop", 11}, {"Heading Pairs", 12}, {"Titles of Parts", 13}, {"Manager", 14},
    {"Company", 15}, {"LinksUpToDate", 16}};

/* 8-bit text cut to the value buffer without splitting a character */
void putText(char* out, const char* text)
{
    size_t n = std::strlen(text);
    if (n > HISTO_VALUE_SIZE - 1)
    {
        // text[n] is the first byte left out. While it is a UTF-8 continuation byte (10xxxxxx) the
        // cut moves back: with a two-byte character at offsets 1022 and 1023, n falls from 1023 to
        // 1022 and the whole character is dropped.
        n = HISTO_VALUE_SIZE - 1;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(out, text, n);
    out[n] = 0;
}

void valueText(char* out, const PROPVARIANT& v)
{
    const size_t size = HISTO_VALUE_SIZE;
    // VT_ARRAY and VT_BYREF are flag bits combined with a base type, so they are tested as bits
    // before the switch. VT_VECTOR is not: a string list, VT_VECTOR | VT_LPSTR, reaches the
    // default case and gives "(Unhandled type: 0x0000101e)".
    if (v.vt & VT_ARRAY)
        std::snprintf(out, size, "(Array)");
    else if (v.vt & VT_BYREF)
        std::snprintf(out, size, "(ByRef)");
    else
        switch (v.vt)
        {
        case VT_EMPTY: case VT_NULL: *out = 0; break;
        case VT_I2: std::snprintf(out, size, "%d", v.iVal); break;
        case VT_I4: std::snprintf(out, size, "%d", int(v.lVal)); break;
        case VT_R4: std::snprintf(out, size, "%lf", double(v.fltVal)); break;
        case VT_R8: std::snprintf(out, size, "%lf", v.dblVal); break;
        case VT_BSTR: case VT_LPWSTR:
            *out = 0;
            if (v.pwszVal)
                mdlCnv_convertUnicodeToMultibyte(v.pwszVal, -1, out, int(size));
            break;
        case VT_BOOL: std::snprintf(out, size, "%s", v.boolVal ? "TRUE" : "FALSE"); break;
        case VT_LPSTR: putText(out, v.pszVal ? v.pszVal : ""); break;
        case VT_FILETIME:
        {
            // Numbers are not padded: 09:05:03.007 on 2 March 2020 becomes "9:5:3:7 2/3/2020".
            FILETIME local{};
            SYSTEMTIME t{};
            // a time the system cannot convert has no text, rather than the zero date
            if (!FileTimeToLocalFileTime(&v.filetime, &local) || !FileTimeToSystemTime(&local, &t))
                *out = 0;
            else
                std::snprintf(out, size, "%d:%d:%d:%d %d/%d/%d", t.wHour, t.wMinute, t.wSecond,
                              t.wMilliseconds, t.wDay, t.wMonth, t.wYear);
            break;
        }
        case VT_BLOB: std::snprintf(out, size, "(VT_BLOB)"); break;
        case VT_CF: std::snprintf(out, size, "(Clipboard format)"); break;
        default: std::snprintf(out, size, "(Unhandled type: 0x%08lx)", static_cast<unsigned long>(v.vt)); break;
        }
}

/* a set with a fixed table of names: one request for every property of the table */
template <size_t N>
int findInTable(IPropertySetStorage* sets, REFFMTID format, const PropName (&names)[N], const char* name, char* value)
{
    IPropertyStorage* props = nullptr;
    if (FAILED(sets->Open(format, STGM_READ | STGM_SHARE_EXCLUSIVE, &props)))
        return 0;
    PROPSPEC specs[N];
    PROPVARIANT values[N];
    for (size_t i = 0; i < N; ++i)
    {
        specs[i].ulKind = PRSPEC_PROPID;
        specs[i].propid = names[i].id;
    }
    int found = 0;
    // ReadMultiple fills values in the order of specs, so values[i] belongs to names[i]. A
    // property the set lacks comes back as VT_EMPTY without failing the call; its name still
    // counts as found, with empty text.
    HRESULT hr = props->ReadMultiple(ULONG(N), specs, values);
    if (FAILED(hr))
        std::printf("IPropertyStg::ReadMultiple() failed w/error %08lx\n", static_cast<unsigned long>(DWORD(hr)));
    else
    {
        for (size_t i = 0; i < N && !found; ++i)
            if (!std::strcmp(names[i].name, name))
            {
                valueText(value, values[i]);
                found = 1;
            }
        // Frees the memory the values own, so it must come after valueText has copied from them.
        FreePropVariantArray(ULONG(N), values);
    }
    props->Release();
    return found;
}

/* the user-defined set: every property by the name stored with it */
int findUserDefined(IPropertySetStorage* sets, const char* name, char* value)
{
    IPropertyStorage* props = nullptr;
    if (FAILED(sets->Open(FMTID_UserDefinedProperties, STGM_READ | STGM_SHARE_EXCLUSIVE, &props)))
        return 0;
    int found = 0;
    IEnumSTATPROPSTG* items = nullptr;
    if (SUCCEEDED(props->Enum(&items)))
    {
        STATPROPSTG item;
        ULONG fetched = 0;
        while (!found && items->Next(1, &item, &fetched) == S_OK && fetched == 1)
        {
            PROPSPEC spec;
            spec.ulKind = PRSPEC_PROPID;
            spec.propid = item.propid;
            PROPVARIANT v;
            if (SUCCEEDED(props->ReadMultiple(1, &spec, &v)))
            {
                char stored[HISTO_VALUE_SIZE] = "";
                if (item.lpwstrName)
                    mdlCnv_convertUnicodeToMultibyte(item.lpwstrName, -1, stored, HISTO_VALUE_SIZE);
                if (!std::strcmp(stored, name))
                {
                    valueText(value, v);
                    found = 1;
                }
                PropVariantClear(&v);
            }
            // The enumerator allocates each name and the caller owns it, so it is freed whether or
            // not the item matched; null is allowed.
            CoTaskMemFree(item.lpwstrName);
        }
        items->Release();
    }
    props->Release();
    return found;
}

} // namespace

int histo_getV8Prop(const char* designFilePath, const char* propertyName, char* value)
{
    if (!value)
        return 0;
    *value = 0;
    if (!designFilePath || !propertyName)
        return 0;
    /* the host's 8-bit conversion; a wide text is never longer than its bytes */
    std::vector<wchar_t> path(std::strlen(designFilePath) + 1);
    int units = mdlCnv_convertMultibyteToUnicode(designFilePath, -1, path.data(), int(path.size()));
    // The count is taken to include the closing null: 1024 units are a path of 1023 characters and
    // pass, 1025 are refused.
    if (units <= 0 || units - 1 > 1023)
        return 0;

    IStorage* storage = nullptr;
    HRESULT hr = StgOpenStorage(path.data(), nullptr, STGM_PRIORITY | STGM_READ, nullptr, 0, &storage);
    if (FAILED(hr))
    {
        if (hr == STG_E_FILENOTFOUND)
            std::printf("File not found.\n");
        else if (hr == STG_E_FILEALREADYEXISTS)
            std::printf("Not a compound file.\n");
        else
            std::printf("StgOpenStorage() failed w/error %08lx\n", static_cast<unsigned long>(DWORD(hr)));
        return 0;
    }
    IPropertySetStorage* sets = nullptr;
    hr = storage->QueryInterface(IID_IPropertySetStorage, reinterpret_cast<void**>(&sets));
    if (FAILED(hr))
    {
        std::printf("QI for IPropertySetStorage failed w/error %08lx\n", static_cast<unsigned long>(DWORD(hr)));
        storage->Release();
        return 0;
    }
    // The chain stops at the first hit, so a user-defined property named Title is reached only
    // when the summary set cannot be opened or read.
    int found = findInTable(sets, FMTID_SummaryInformation, kSummaryNames, propertyName, value) ||
                findInTable(sets, FMTID_DocSummaryInformation, kDocSummaryNames, propertyName, value) ||
                findUserDefined(sets, propertyName, value);
    sets->Release();
    storage->Release();
    return found;
}
