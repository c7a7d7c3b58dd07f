/* Macro lines: only the folder statements the product sends are understood. */
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cwctype>
#include <cwchar>
#include <string>
#include "mdlVBA.h"
#include "hostUtil.h"
#include "host/testingVba.h"

using namespace hostUtil;

// Compares the first length characters without regard to case; keyword must have at least that
// many. What follows the keyword is not looked at, so the caller has to test for a separator.
static bool keywordIs(const std::wstring& line, size_t length, const wchar_t* keyword)
{
    if (line.size() < length)
        return false;
    for (size_t i = 0; i < length; i++)
        if (std::towupper(line[i]) != std::towupper(keyword[i]))
            return false;
    return true;
}

/* The folder of a string literal filling the rest of the line; false when it is not one. */
static bool readLiteral(const std::wstring& rest, std::wstring& folder)
{
    std::wstring text = trim(rest);
    if (text.size() < 2 || text.front() != L'"' || text.back() != L'"')
        return false;
    folder.clear();
    // The loop runs between the outer quotes. Inside, two quotes in a row stand for one, so "a""b"
    // gives a"b. A single inner quote, or one whose partner would be the closing quote, refuses
    // the literal.
    for (size_t i = 1; i + 1 < text.size(); i++)
    {
        if (text[i] == L'"')
        {
            if (i + 2 >= text.size() || text[i + 1] != L'"')
                return false;
            i++;
        }
        folder += text[i];
    }
    return true;
}

StatusInt mdlVBA_executeLine(const MSWChar* line)
{
    if (!line)
        return MDLERR_BADARG;
    std::wstring text = trim(line);
    std::wstring folder;
    // The size test guards text[5], and the required space keeps a longer word that merely begins
    // with the keyword from matching. The mode 0777 is still reduced by the process umask.
    if (keywordIs(text, 5, L"MKDIR") && text.size() > 5 && std::iswspace(text[5]) && readLiteral(text.substr(5), folder))
        return ::mkdir(nativePath(folder).c_str(), 0777) == 0 ? 0 : MDLERR_BADARG;
    if (keywordIs(text, 5, L"RMDIR") && text.size() > 5 && std::iswspace(text[5]) && readLiteral(text.substr(5), folder))
        return ::rmdir(nativePath(folder).c_str()) == 0 ? 0 : MDLERR_BADARG;
    std::fprintf(stderr, "mdlVBA_executeLine: unsupported line: %s\n", toUtf8(text).c_str());
    return MDLERR_BADARG;
}

// A function-local static, so the record exists whenever the first call comes.
static std::vector<hostTesting::VbaProjectRecord>& vbaCalls()
{
    static std::vector<hostTesting::VbaProjectRecord> calls;
    return calls;
}

const std::vector<hostTesting::VbaProjectRecord>& hostTesting::vbaProjectCalls()
{
    return vbaCalls();
}

void hostTesting::clearVbaProjectCalls()
{
    vbaCalls().clear();
}

/* No VBA here: the call is kept for tests and refused as a host without the VBA
   subsystem refuses it. */
static StatusInt refuseProject(bool load, const MSWChar* projectName)
{
    // A null name is recorded as an empty one, as a wstring cannot be built from null.
    std::wstring name = projectName ? projectName : L"";
    vbaCalls().push_back({load, name});
    std::fprintf(stderr, "%s: no VBA in this host: %s\n", load ? "mdlVBA_loadProject" : "mdlVBA_unloadProject",
                 toUtf8(name).c_str());
    return MDLERR_NOTLOADED;
}

StatusInt mdlVBA_loadProject(void** project, const MSWChar* projectName, const MSWChar* /*password*/)
{
    // The output is cleared before the refusal, so the caller is not left with an old pointer.
    if (project)
        *project = nullptr;
    return refuseProject(true, projectName);
}

StatusInt mdlVBA_unloadProject(const MSWChar* projectName)
{
    return refuseProject(false, projectName);
}

static bool isNameStart(wchar_t c) { return std::iswalpha(c) || c == L'_'; }
static bool isNameChar(wchar_t c) { return std::iswalnum(c) || c == L'_'; }

/* Reads a name at text[i]; false when none starts there. */
static bool readName(const std::wstring& text, size_t& i, std::wstring& name)
{
    if (i >= text.size() || !isNameStart(text[i]))
        return false;
    size_t start = i;
    // Leaves i on the first character after the name, where the caller looks for a separator. When
    // no name starts here, i stays unchanged.
    while (i < text.size() && isNameChar(text[i]))
        ++i;
    name = text.substr(start, i - start);
    return true;
}

// Each output buffer must have room for 256 characters including the terminator, so 255 is the
// longest part accepted. The length is checked even when out is null and the part is not wanted.
static bool putPart(MSWChar* out, const std::wstring& part)
{
    const size_t room = 256;
    if (part.size() + 1 > room)
        return false;
    if (out)
        std::wmemcpy(out, part.c_str(), part.size() + 1);
    return true;
}

// Splits a text such as "[Proj]Mod.Run a b" into project "Proj", module "Mod", macro "Run" and
// arguments "a b". Project, module and arguments may be absent and then come out empty.
StatusInt mdlVBA_parseMacroSpecification(const MSWChar* macroText, MSWChar* project, MSWChar* module,
                                         MSWChar* macro, MSWChar* arguments)
{
    if (!macroText)
        return MDLERR_BADARG;
    std::wstring text = trim(macroText);
    std::wstring projectName, first, second, rest;
    size_t i = 0;
    if (i < text.size() && text[i] == L'[')
    {
        size_t close = text.find(L']', 1);
        // An opening bracket needs a closing one with something between; brackets around blanks
        // alone are refused after the trim below.
        if (close == std::wstring::npos || close == 1)
            return MDLERR_BADARG;
        projectName = trim(text.substr(1, close - 1));
        if (projectName.empty())
            return MDLERR_BADARG;
        i = close + 1;
    }
    // The name must follow the bracket directly, as no blanks are skipped here.
    if (!readName(text, i, first))
        return MDLERR_BADARG;
    if (i < text.size() && text[i] == L'.')
    {
        ++i;
        if (!readName(text, i, second))
            return MDLERR_BADARG;
    }
    if (i < text.size())
    {
        // Whatever follows the names must be set off by white space, so "Run(1)" is refused and
        // "Run 1" gives the argument "1".
        if (!std::iswspace(text[i]))
            return MDLERR_BADARG;
        rest = trim(text.substr(i));
    }
    // Which part the first name is depends on the dot: "Run" alone is a macro without a module,
    // while in "Mod.Run" the first name is the module.
    const std::wstring moduleName = second.empty() ? std::wstring() : first;
    const std::wstring macroName = second.empty() ? first : second;
    // The parts are copied in this order and the first one too long ends the call, with the
    // earlier buffers already written.
    if (!putPart(project, projectName) || !putPart(module, moduleName) || !putPart(macro, macroName) ||
        !putPart(arguments, rest))
        return MDLERR_BADARG;
    return SUCCESS;
}
