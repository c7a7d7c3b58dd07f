/* BASIC macro names of the older hosts: checked, never run (there is no BASIC here). */
#include "mdlBasic.h"
#if defined(QM_HOST_V8I)
#include <sys/stat.h>
#include <cwctype>
#include <string>
#include "hostUtil.h"
#include "mdlFile.h"

using namespace hostUtil;

StatusInt mdlBasic_getMacroInfo(const MSWChar* name, MSWChar* fullPath)
{
    if (!name)
        return MDLERR_BADARG;
    std::wstring text = trim(name);
    if (text.empty())
        return MDLERR_BADARG;
    // A bare macro name starts with a letter or underscore and goes on with letters, digits and
    // underscores. It passes without a look at the disk.
    bool bare = std::iswalpha(text[0]) || text[0] == L'_';
    for (wchar_t c : text)
        bare = bare && (std::iswalnum(c) || c == L'_');
    if (!bare)
    {
        const size_t dot = text.rfind(L'.');
        std::wstring extension = dot == std::wstring::npos ? std::wstring() : text.substr(dot + 1);
        for (auto& c : extension)
            c = static_cast<wchar_t>(std::towlower(c));
        // A name with no dot arrives here with an empty extension and is refused before the file
        // is looked for.
        if (extension != L"bas")
            return MDLERR_BADARG;
        struct stat st;
        if (::stat(nativePath(text).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return MDLERR_NOSUCHFILE;
    }
    // The caller gets the trimmed name as it was given, not a resolved path.
    if (fullPath)
        copyOut(fullPath, MAXFILELENGTH, text);
    return SUCCESS;
}
#endif
