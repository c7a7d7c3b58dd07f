/* Windows and the Windows message box. */
#pragma once
#include "winBase.h"

#define HWND_TOP ((HWND)0)
#define SWP_NOSIZE         0x0001
#define SWP_NOMOVE         0x0002
#define SWP_NOZORDER       0x0004
#define SWP_NOOWNERZORDER  0x0200

#define MB_OK              0x0000
#define MB_OKCANCEL        0x0001
#define MB_YESNOCANCEL     0x0003
#define MB_YESNO           0x0004
#define MB_ICONERROR       0x0010
#define MB_ICONQUESTION    0x0020
#define MB_ICONWARNING     0x0030
#define MB_ICONINFORMATION 0x0040
#define IDOK     1
#define IDCANCEL 2
#define IDYES    6
#define IDNO     7

HWND GetDesktopWindow();
/* Recorded; FALSE for a null window. */
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, unsigned flags);
/* Answered from the script, else the first button; every box is recorded with its title. */
int  MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, unsigned type);
