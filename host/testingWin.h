/* Test hooks of the stand-in's Windows services. */
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hostTesting {
/* Called for every file the product opens for writing or appending, with its path and its
   size at that moment (what was there before); null removes the observer. */
void observeFileWrites(std::function<void(const std::string& path, long long sizeAtOpen)> observer);
/* The stand-in's own folder: $XDG_CONFIG_HOME (else ~/.config) with "/qmhost". */
std::string hostConfigFolder();
/* Resolves the drive letter to a folder of this machine; an empty folder removes it. */
void mapDrive(wchar_t letter, const std::string& folder);
/* Another program holds the file open without sharing: opening it, copying
   over it, renaming it and removing it fail until it is released. */
void setFileHeld(const std::wstring& path, bool held);

/* The ODBC data-source selection dialog: each showing takes the next answer, a connect
   string or a cancel (std::nullopt); with none queued it is cancelled. */
void pushDataSourceAnswer(std::optional<std::wstring> connect);
void clearDataSourceAnswers();
int  dataSourceDialogCount();

/* Text sent to the debugger (OutputDebugStringW), the most recent 256 pieces. */
const std::vector<std::wstring>& debugOutput();
void clearDebugOutput();

/* The user's decimal separator as GetLocaleInfoW reports it; std::nullopt reads the
   environment again. */
void setDecimalSeparator(std::optional<std::wstring> separator);
}

namespace hostTesting {
/* The host's heap refuses requests of more than this many bytes; 0 lifts the limit. */
void failAllocationsAbove(size_t bytes);
}

#include "winRegistry.h"
namespace hostTesting {
/* Forgets the registry in memory, so the next use reads the stores again (from the
   current $XDG_CONFIG_HOME): a restart of the store. */
void reloadWindowsStores();
/* Preloads a value, creating the key (the 64-bit view). */
bool setRegistryValue(HKEY hive, const std::wstring& key, const std::wstring& name, DWORD type, const void* data, size_t size);
bool setRegistryString(HKEY hive, const std::wstring& key, const std::wstring& name, const std::wstring& value);
bool setRegistryDword(HKEY hive, const std::wstring& key, const std::wstring& name, DWORD value);

/* Special folders (CSIDL_*): a Linux folder in place of the default; empty restores it. */
void setSpecialFolder(int csidl, const std::string& folder);

/* The local user database: a passwd file and a login.defs file in place of /etc's. */
void setUserDatabase(const std::string& passwdFile, const std::string& loginDefsFile);
/* Entries NetUserEnum hands out per call (0: all), to page through the database. */
void setUserEnumPageSize(unsigned entries);

/* Windows message boxes (MessageBoxW), in order. Answers come from pushWinMessageBoxAnswer
   (IDOK, IDCANCEL, IDYES, IDNO), else the first button. */
struct WinMessageBoxRecord
{
    std::wstring title;
    std::wstring text;
    unsigned     type;
    int          answer;
};
void pushWinMessageBoxAnswer(int answer);
const std::vector<WinMessageBoxRecord>& winMessageBoxes();
void clearWinMessageBoxes();

/* SetWindowPos calls, in order. */
struct WindowPosRecord
{
    void*    window;
    void*    insertAfter;
    int      x, y, cx, cy;
    unsigned flags;
};
const std::vector<WindowPosRecord>& windowPositions();
void clearWindowPositions();
}

#include <cstdint>
namespace hostTesting {
/* A document property as the fixture stores it: the value field its type (VT_*) uses:
   number (integers, VT_BOOL, VT_CF's format), real (VT_R4, VT_R8), filetime, text
   (VT_LPWSTR), textA (UTF-8; VT_LPSTR, VT_BSTR), bytes (VT_BLOB, VT_CF's data, and the raw
   value of any other type). name goes to the set's dictionary. */
struct DocProperty
{
    uint32_t     id = 2;
    uint16_t     type = 0;
    int64_t      number = 0;
    double       real = 0;
    uint64_t     filetime = 0;
    std::wstring text;
    std::string  textA;
    std::vector<unsigned char> bytes;
    std::wstring name;
};
struct DocPropertySets
{
    std::vector<DocProperty> summary, documentSummary, userDefined;
};
/* Writes the three sets, in the Unicode code page, into the compound file as its
   "\005SummaryInformation" and "\005DocumentSummaryInformation" streams, keeping
   everything else it holds; a missing file becomes a compound file holding only them. An
   empty stream's sets are left out. False for a file that is no compound file. */
bool writeDocumentProperties(const std::wstring& path, const DocPropertySets& sets);
}
