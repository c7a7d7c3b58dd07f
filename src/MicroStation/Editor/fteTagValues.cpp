/* Where a tag sits among an element's tags, and the names of tag value types. */
#include "fteTagValues.h"
#include <cwchar>
#include "mdlTag.h"
#include "qxStringToken.h"

#define SET_NAME_CHARS 31   /* a member of a tag-set list */

static bool isKeyword(const wchar_t* tags)
{
    return std::wcscmp(tags, L"<ALL>") == 0 || std::wcscmp(tags, L"<NONE>") == 0;
}

/* The next member of a comma list (double quotes allowed) cut to max characters; false at
   the end of the list. */
static bool nextMember(const wchar_t*& p, wchar_t* out, int max, const wchar_t* separator = L",")
{
    return qxStringToken_nextListMember(&p, out, max, separator);
}

int fteDialog_findTagPairIndex(const wchar_t* setName, const wchar_t* tagName, const wchar_t* pairs)
{
    if (!setName || !tagName || !pairs)
        return -1;
    wchar_t set[TAG_NAME_MAX + 1], tag[TAG_NAME_MAX + 1];
    const wchar_t* p = pairs;
    for (int index = 0; nextMember(p, set, TAG_NAME_MAX); ++index)
    {
        if (!nextMember(p, tag, TAG_NAME_MAX))
            break;
        if (std::wcscmp(set, setName) == 0 && std::wcscmp(tag, tagName) == 0)
            return index;
    }
    return -1;
}

int fteDialog_getAllowedTagIndex(const wchar_t* setName, const wchar_t* tagName, const wchar_t* elementTagSets,
                                 const wchar_t* elementTags, DgnModelRefP model)
{
    if (!setName || !tagName || !elementTagSets || !elementTags)
        return -1;
    if (!isKeyword(elementTags))
        return fteDialog_findTagPairIndex(setName, tagName, elementTags);
    wchar_t        set[SET_NAME_CHARS + 1];
    int            count = 0;
    const wchar_t* p = elementTagSets;
    while (nextMember(p, set, SET_NAME_CHARS))
    {
        DgnTagDefinition* defs = nullptr;
        int               n = 0;
        if (mdlTag_getSetDef(&defs, &n, nullptr, set, model) != SUCCESS)
            continue;
        int found = -1;
        for (int i = 0; i < n && found < 0; ++i, ++count)
            if (std::wcscmp(set, setName) == 0 && std::wcscmp(defs[i].name, tagName) == 0)
                found = count;
        mdlTag_freeTagDefs(defs, n);
        if (found >= 0)
            return found;
    }
    return -1;
}

int fteDialog_getTagValueFieldTypeName(wchar_t* out, int type)
{
    if (!out)
        return 0x8000;
    std::wcscpy(out, type == 0 ? L"Character" : type == 1 ? L"Integer" : L"Real");
    return 0;
}
