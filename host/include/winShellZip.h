/* The Windows Shell's folder objects, as far as unpacking a zip archive needs them: the
   Shell application (IShellDispatch) names a folder or a zip archive (NameSpace); a
   folder lists its items (Items, Count) and copies items into itself (CopyHere). The
   stand-in reads archives with libzip and writes an archive's entries only after every
   entry passed its checks: a plain relative name without ".." and without a drive, no
   symbolic link, no duplicate or overlapping names, an archive that passes the zip
   consistency check, a bounded total size, and nothing that resolves outside the target
   folder. An archive's folder lists its entries as items, folder by folder, with the names
   as stored. Objects are counted and freed by Release, as in winStorage.h. */
#pragma once
#include "winStorage.h"

#define E_FAIL       ((HRESULT)0x80004005L)
#define CLSCTX_INPROC_SERVER 0x1
#define REGDB_E_CLASSNOTREG  ((HRESULT)0x80040154)

/* CopyHere option flags (recorded; the stand-in never asks and never shows progress) */
#define FOF_SILENT          0x0004
#define FOF_NOCONFIRMATION  0x0010
#define FOF_NOCONFIRMMKDIR  0x0200
#define FOF_NOERRORUI       0x0400

typedef GUID        CLSID;
typedef const GUID& REFCLSID;
inline constexpr CLSID CLSID_Shell = {0x13709620, 0xC279, 0x11CE, {0xA4, 0x9E, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr IID IID_IShellDispatch = {0xD8F015C0, 0xC278, 0x11CE, {0xA4, 0x9E, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

/* VT_DISPATCH values hold a counted reference that VariantClear releases. */
#define VT_DISPATCH 9
class IDispatch : public IUnknown
{
};

struct VARIANT
{
    VARTYPE vt;
    WORD    wReserved1, wReserved2, wReserved3;
    union
    {
        int32_t    lVal;
        BSTR       bstrVal;
        IDispatch* pdispVal;
    };
};
void    VariantInit(VARIANT* value);
/* Frees a BSTR, releases a dispatch; the variant becomes VT_EMPTY. */
HRESULT VariantClear(VARIANT* value);
BSTR    SysAllocString(const wchar_t* text);
void    SysFreeString(BSTR text);

inline constexpr IID IID_Folder = {0xBBCBDE60, 0xC3FF, 0x11CE, {0x83, 0x50, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

class FolderItem;

class FolderItems : public IDispatch
{
public:
    virtual HRESULT get_Count(long* count) = 0;
    /* The item at a zero-based index (VT_I4); E_INVALIDARG past the end. */
    virtual HRESULT Item(VARIANT index, FolderItem** item) = 0;
};

/* One entry of a folder: in an archive, one name of the entries' paths at that depth, as
   stored (a folder item stands for every entry below it). */
class FolderItem : public IDispatch
{
public:
    virtual HRESULT get_Name(BSTR* name) = 0;   /* the caller frees it with SysFreeString */
    virtual HRESULT get_IsLink(VARIANT_BOOL* link) = 0;
    virtual HRESULT get_IsFolder(VARIANT_BOOL* folder) = 0;
    /* The item's folder (a Folder through IID_Folder); S_FALSE and null for a file. */
    virtual HRESULT get_GetFolder(IDispatch** folder) = 0;
};

class Folder : public IDispatch
{
public:
    virtual HRESULT Items(FolderItems** items) = 0;
    /* item: the FolderItems of an archive (VT_DISPATCH); options: FOF_* flags (VT_I4).
       S_OK when every entry was written; E_INVALIDARG for an item this folder cannot take
       or a folder that is an archive; E_FAIL, with nothing written, when an entry fails
       its checks, its data does not match its CRC-32 or the archive cannot be read;
       E_FAIL when a write fails. Every entry is written whole beside its place before any
       takes it. */
    virtual HRESULT CopyHere(VARIANT item, VARIANT options) = 0;
};

class IShellDispatch : public IDispatch
{
public:
    /* A folder for a path (VT_BSTR): an existing folder, or a zip archive. S_FALSE and a
       null folder for a path that is neither. */
    virtual HRESULT NameSpace(VARIANT dir, Folder** folder) = 0;
};

/* S_OK on the thread's first call, S_FALSE after (CoInitializeEx's rule). */
HRESULT CoInitialize(void* reserved);
void    CoUninitialize(void);
/* CLSID_Shell with IID_IShellDispatch (or IID_IUnknown) only; REGDB_E_CLASSNOTREG for
   another class, E_NOINTERFACE for another interface. */
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);
