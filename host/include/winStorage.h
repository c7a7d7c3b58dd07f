/* OLE structured storage and document property sets, for reading: compound files and
   their "\005SummaryInformation" and "\005DocumentSummaryInformation" streams (the
   user-defined set is the second section of the latter). The interfaces are small C++
   classes with the Windows method names; objects are counted and freed by Release. */
#pragma once
#include <cstdint>
#include <wchar.h>
#include "winBase.h"

typedef unsigned long  ULONG;       /* as unixODBC's */
typedef unsigned short WORD;        /* as unixODBC's */
typedef unsigned char  BYTE;        /* as unixODBC's */
typedef uint16_t       VARTYPE;
typedef int16_t        VARIANT_BOOL;
typedef DWORD          PROPID;
typedef wchar_t*       BSTR;

struct GUID
{
    uint32_t Data1;
    uint16_t Data2, Data3;
    uint8_t  Data4[8];
};
typedef GUID        IID;
typedef GUID        FMTID;
typedef const GUID& REFIID;
typedef const GUID& REFFMTID;

inline bool IsEqualGUID(const GUID& a, const GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           __builtin_memcmp(a.Data4, b.Data4, 8) == 0;
}

inline constexpr FMTID FMTID_SummaryInformation =
    {0xF29F85E0, 0x4FF9, 0x1068, {0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9}};
inline constexpr FMTID FMTID_DocSummaryInformation =
    {0xD5CDD502, 0x2E9C, 0x101B, {0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE}};
inline constexpr FMTID FMTID_UserDefinedProperties =
    {0xD5CDD505, 0x2E9C, 0x101B, {0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE}};
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IStorage = {0x0000000B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IPropertySetStorage = {0x0000013A, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

/* results */
#define S_OK                      ((HRESULT)0)
#define S_FALSE ((HRESULT)1L)
#define E_NOINTERFACE             ((HRESULT)0x80004002)
#define E_POINTER                 ((HRESULT)0x80004003)
#define E_OUTOFMEMORY             ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define STG_E_FILENOTFOUND        ((HRESULT)0x80030002)   /* no such file */
#define STG_E_ACCESSDENIED        ((HRESULT)0x80030005)
#define STG_E_FILEALREADYEXISTS   ((HRESULT)0x80030050)   /* the file is no compound file */
#define STG_E_INVALIDHEADER       ((HRESULT)0x800300FB)   /* a property set that cannot be read */
#define STG_E_INVALIDFLAG         ((HRESULT)0x800300FF)
#define SUCCEEDED(hr) ((HRESULT)(hr) >= 0)
#define FAILED(hr)    ((HRESULT)(hr) < 0)

/* open modes; the stand-in opens for reading only (a write mode gives STG_E_INVALIDFLAG) */
#define STGM_DIRECT           0x00000000
#define STGM_READ             0x00000000
#define STGM_WRITE            0x00000001
#define STGM_READWRITE        0x00000002
#define STGM_SHARE_DENY_NONE  0x00000040
#define STGM_SHARE_DENY_READ  0x00000030
#define STGM_SHARE_DENY_WRITE 0x00000020
#define STGM_SHARE_EXCLUSIVE  0x00000010
#define STGM_PRIORITY         0x00040000
#define STGM_TRANSACTED       0x00010000

/* element types of a storage */
#define STGTY_STORAGE 1
#define STGTY_STREAM  2

/* variant types */
enum VARENUM
{
    VT_EMPTY = 0, VT_NULL = 1, VT_I2 = 2, VT_I4 = 3, VT_R4 = 4, VT_R8 = 5, VT_CY = 6,
    VT_DATE = 7, VT_BSTR = 8, VT_ERROR = 10, VT_BOOL = 11, VT_I1 = 16, VT_UI1 = 17,
    VT_UI2 = 18, VT_UI4 = 19, VT_I8 = 20, VT_UI8 = 21, VT_INT = 22, VT_UINT = 23,
    VT_LPSTR = 30, VT_LPWSTR = 31, VT_FILETIME = 64, VT_BLOB = 65, VT_CF = 71,
    VT_VECTOR = 0x1000, VT_ARRAY = 0x2000, VT_BYREF = 0x4000
};
#define VARIANT_TRUE  ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

#define PID_DICTIONARY 0
#define PID_CODEPAGE   1

struct BLOB
{
    ULONG cbSize;
    BYTE* pBlobData;
};

struct CLIPDATA
{
    ULONG    cbSize;      /* the format's 4 bytes and the data */
    int32_t  ulClipFmt;
    BYTE*    pClipData;
};

/* One value. Texts and blocks are owned by the variant: PropVariantClear frees them.
   8-bit texts (VT_LPSTR) are in the host's 8-bit code page; VT_BSTR and VT_LPWSTR are
   wide. Types the stand-in does not read (vectors among them) keep only their vt. */
struct PROPVARIANT
{
    VARTYPE vt;
    WORD    wReserved1, wReserved2, wReserved3;
    union
    {
        char          cVal;
        unsigned char bVal;
        int16_t       iVal;
        uint16_t      uiVal;
        int32_t       lVal;
        uint32_t      ulVal;
        int64_t       hVal;
        uint64_t      uhVal;
        float         fltVal;
        double        dblVal;
        VARIANT_BOOL  boolVal;
        FILETIME      filetime;
        BSTR          bstrVal;
        char*         pszVal;
        wchar_t*      pwszVal;
        BLOB          blob;
        CLIPDATA*     pclipdata;
    };
};

HRESULT PropVariantClear(PROPVARIANT* value);
HRESULT FreePropVariantArray(ULONG count, PROPVARIANT* values);
void*   CoTaskMemAlloc(size_t size);
void    CoTaskMemFree(void* block);

#define PRSPEC_LPWSTR 0
#define PRSPEC_PROPID 1
struct PROPSPEC
{
    ULONG ulKind;
    union
    {
        PROPID         propid;
        const wchar_t* lpwstr;   /* a name of the set's dictionary, ignoring case */
    };
};

/* An element of a storage; pwcsName is freed with CoTaskMemFree. */
struct STATSTG
{
    wchar_t* pwcsName;
    DWORD    type;        /* STGTY_* */
    uint64_t cbSize;      /* streams */
};

/* A property of a set; lpwstrName (null when the set has no name for it) is freed with
   CoTaskMemFree. */
struct STATPROPSTG
{
    wchar_t* lpwstrName;
    PROPID   propid;
    VARTYPE  vt;
};

class IUnknown
{
public:
    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    virtual ULONG   AddRef() = 0;
    virtual ULONG   Release() = 0;
protected:
    virtual ~IUnknown() = default;
};

/* Next: S_OK when all asked were fetched, S_FALSE at the end. */
class IEnumSTATSTG : public IUnknown
{
public:
    virtual HRESULT Next(ULONG count, STATSTG* out, ULONG* fetched) = 0;
};

class IEnumSTATPROPSTG : public IUnknown
{
public:
    virtual HRESULT Next(ULONG count, STATPROPSTG* out, ULONG* fetched) = 0;
};

class IPropertyStorage : public IUnknown
{
public:
    /* Each value asked; one the set does not hold is VT_EMPTY. S_OK when any was found,
       S_FALSE when none was. */
    virtual HRESULT ReadMultiple(ULONG count, const PROPSPEC specs[], PROPVARIANT values[]) = 0;
    /* The properties of the set other than its dictionary and code page, in stored order. */
    virtual HRESULT Enum(IEnumSTATPROPSTG** out) = 0;
};

class IPropertySetStorage : public IUnknown
{
public:
    /* STG_E_FILENOTFOUND when the file holds no set of that format. */
    virtual HRESULT Open(REFFMTID format, DWORD mode, IPropertyStorage** out) = 0;
};

/* QueryInterface gives IID_IPropertySetStorage too. */
class IStorage : public IUnknown
{
public:
    virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3, IEnumSTATSTG** out) = 0;
};

/* Opens a compound file for reading. STG_E_FILENOTFOUND when there is no such file,
   STG_E_FILEALREADYEXISTS when it is no compound file, STG_E_ACCESSDENIED when it cannot
   be read. priority and exclude must be null. */
HRESULT StgOpenStorage(const wchar_t* name, IStorage* priority, DWORD mode, wchar_t** exclude,
                       DWORD reserved, IStorage** out);

struct SYSTEMTIME
{
    WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
/* The local time of the zone (TZ) at that moment, daylight saving included. */
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
/* FALSE for a time at or beyond 0x8000000000000000. */
BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* out);
