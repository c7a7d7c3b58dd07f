/* Named clipboard formats: one table for the life of the host. */
#include <cwctype>
#include <map>
#include <string>
#include "mdlClipboard.h"

namespace {

/* the platform numbers registered formats from here */
const UInt32 kFirstRegisteredFormat = 0xC000;

std::map<std::wstring, UInt32>& formats()
{
    static std::map<std::wstring, UInt32> f;
    return f;
}

std::wstring folded(const MSWChar* name)
{
    std::wstring key(name);
    for (wchar_t& c : key)
        c = static_cast<wchar_t>(std::towupper(c));
    return key;
}

} // namespace

UInt32 mdlClipboard_registerClipboardFormat(const MSWChar* formatName)
{
    if (!formatName || !*formatName)
        return 0;
    auto [it, added] = formats().emplace(folded(formatName), kFirstRegisteredFormat + UInt32(formats().size()));
    (void)added;
    return it->second;
}
