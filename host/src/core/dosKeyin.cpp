/* The host's "DOS" key-in: the rest of the statement is a command line, run by the
   batch runner; the key-in returns when its programs have ended. */
#include "ui/ui.h"
#include "win/launchInternal.h"

namespace {

struct DosKeyin
{
    DosKeyin()
    {
        hostUi::registerHostKeyin(L"DOS", [](const std::wstring& statement) {
            size_t word = statement.find_first_of(L" \t");
            std::wstring line = word == std::wstring::npos ? std::wstring() : statement.substr(word + 1);
            hostShell::runCommandLineWaiting(line);
        });
    }
} gDosKeyin;

} // namespace
