/* The host's "@file" key-in: each non-empty line of the file is queued as a key-in, in
   order; they run after the statement that named the file, as the host runs its queue.
   The name may be in double quotes. A file that cannot be read runs nothing. */
#include <fstream>
#include <string>
#include "hostUtil.h"
#include "ui/ui.h"

namespace {

std::wstring fileOfStatement(const std::wstring& statement)
{
    std::wstring name = hostUtil::trim(statement.substr(1));
    if (name.size() >= 2 && name.front() == L'"' && name.back() == L'"')
        name = name.substr(1, name.size() - 2);
    return name;
}

struct AtFileKeyin
{
    AtFileKeyin()
    {
        hostUi::registerHostKeyin(L"@", [](const std::wstring& statement) {
            const std::wstring name = fileOfStatement(statement);
            std::ifstream in(hostUtil::nativePath(name), std::ios::binary);
            if (name.empty() || !in)
            {
                hostUi::record(hostTesting::HostEvent::Error, L"Key-in file not found: " + name);
                return;
            }
            for (std::string line; std::getline(in, line);)
            {
                std::wstring keyin = hostUtil::trim(hostUtil::fromUtf8(line));
                if (!keyin.empty())
                    hostUi::queueHostKeyin(keyin);
            }
        });
    }
} gAtFileKeyin;

} // namespace
