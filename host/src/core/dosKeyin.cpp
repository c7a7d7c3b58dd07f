/* The host's "DOS" key-in: the rest of the statement is one double-quoted program (a
   batch file or an executable), run as an argument vector; the key-in returns when its
   programs have ended. Anything else after "DOS" is refused and recorded, nothing runs:
   a shell line would let a typed argument add commands of its own. */
#include "ui/ui.h"
#include "win/launchInternal.h"

namespace {

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

/* true when text, blanks trimmed, is "<program>" with no other quote inside */
bool isOneQuotedProgram(const std::wstring& text)
{
    size_t first = 0, last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    if (last - first < 3 || text[first] != L'"' || text[last - 1] != L'"')
        return false;
    return text.find(L'"', first + 1) == last - 1;
}

struct DosKeyin
{
    DosKeyin()
    {
        hostUi::registerHostKeyin(L"DOS", [](const std::wstring& statement) {
            size_t word = statement.find_first_of(L" \t");
            std::wstring line = word == std::wstring::npos ? std::wstring() : statement.substr(word + 1);
            if (isOneQuotedProgram(line))
                hostShell::runCommandLineWaiting(line);
            else
                hostShell::refuseCommandLine(line);
        });
    }
} gDosKeyin;

} // namespace
