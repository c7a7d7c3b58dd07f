/* Windows headless: the desktop window, recorded window positions and Windows message
   boxes answered from a script. */
#include <deque>
#include "host/testingWin.h"
#include "winUser.h"

namespace {
// Only the address matters: it gives GetDesktopWindow a unique, non-null handle that stays the
// same for the whole run.
struct Desktop
{
    int unused;
} gDesktop;
std::vector<hostTesting::WindowPosRecord>     gPositions;
std::vector<hostTesting::WinMessageBoxRecord> gBoxes;
std::deque<int>                               gAnswers;
}

HWND GetDesktopWindow()
{
    return reinterpret_cast<HWND>(&gDesktop);
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, unsigned flags)
{
    // Null is the only handle refused, and a refused call leaves no record; no window is really
    // moved.
    if (!window)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    gPositions.push_back({window, insertAfter, x, y, cx, cy, flags});
    return TRUE;
}

int MessageBoxW(HWND /*owner*/, const wchar_t* text, const wchar_t* caption, unsigned type)
{
    int answer;
    if (!gAnswers.empty())
    {
        // A queued answer is returned unchecked, even if the box has no such button.
        answer = gAnswers.front();
        gAnswers.pop_front();
    }
    else
    {
        // The mask drops icon and default-button flags: 0x14 (MB_YESNO with an error icon) gives
        // 4, so IDYES.
        switch (type & 0xF)
        {
        case MB_YESNO:
        case MB_YESNOCANCEL: answer = IDYES; break;
        default: answer = IDOK; break;   /* the first button */
        }
    }
    gBoxes.push_back({caption ? caption : L"Error", text ? text : L"", type, answer});
    return answer;
}

namespace hostTesting {
void pushWinMessageBoxAnswer(int answer) { gAnswers.push_back(answer); }
// This is the live list, so a later box can invalidate references to its elements.
const std::vector<WinMessageBoxRecord>& winMessageBoxes() { return gBoxes; }
// Unused answers go too, else they would answer later boxes.
void clearWinMessageBoxes() { gBoxes.clear(); gAnswers.clear(); }
const std::vector<WindowPosRecord>& windowPositions() { return gPositions; }
void clearWindowPositions() { gPositions.clear(); }
}
