/* File lists: the host builds them from a copy of the caller's text. */
#include <string>
#include "mdlCnv.h"
#include "mdlFile.h"
#include "qxFileList.h"

static std::wstring wideCopy(const TChar* text)
{
#if QX_WIDE_TEXT
    return text;
#else
    std::wstring out(std::char_traits<char>::length(text) + 1, L'\0');
    int n = mdlCnv_convertMultibyteToUnicode(text, -1, out.data(), static_cast<int>(out.size()));
    out.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
    return out;
#endif
}

int qxFileList_fromString(StringListP* list, const TChar* text)
{
    if (!text || !*text)
        return -1;
    std::wstring copy = wideCopy(text);
    return mdlFileList_fromString(list, copy.c_str());
}
