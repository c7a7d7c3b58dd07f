/* Test hooks of the stand-in's Windows services. */
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace hostTesting {
/* Resolves the drive letter to a folder of this machine; an empty folder removes it. */
void mapDrive(wchar_t letter, const std::string& folder);
/* Another program holds the file open without sharing: opening it for writing, copying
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
