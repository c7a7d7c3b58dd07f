/*
 * Looks up fonts by number and by name in the design file that belongs to a model. Lookups by
 * number go through qxText_getFontByNumber; lookups by name end in
 * qxText_getFontNumFromNameAndModel, which searches the file's fonts first and the installed ones
 * second, and may add a font to the file. Resolving a number between two models chains both
 * directions. Functions that give a name write the number as text when no font is found.
 */
#include <charconv>
#include <cstdio>
#include <cwchar>
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "qxMSWChar.h"
#include "qxStringMatch.h"
#include "qxTextFont.h"

DgnFontCP qxText_getFontByNumber(int number, DgnModelRefP model)
{
    // The host takes unsigned numbers, so -1, the "not found" result of the lookups by name, would
    // otherwise be asked for as 4294967295.
    if (number < 0)
        return nullptr;
    return DgnFontManager::GetFontByNumber(UInt32(number), mdlModelRef_getDgnFile(model));
}

bool qxText_fontExists(int number, DgnModelRefP model)
{
    DgnFontCP font = qxText_getFontByNumber(number, model);
    return font && font->IsPresent();
}

/* the name when there is an active model and such a font; null otherwise */
static const MSWChar* fontName(int number, DgnModelRefP model)
{
    // The active model only decides whether a lookup takes place; the file searched is the one of
    // model.
    DgnFontCP font = mdlModelRef_getActive() ? qxText_getFontByNumber(number, model) : nullptr;
    return font ? font->GetName() : nullptr;
}

/* the number as "%d" writes it, into at least 12 characters: readers name a missing font
   for every element, where a formatted print costs more than the rest of the lookup */
static void numberText(WChar* out, int number)
{
    // Twelve bytes hold the longest int, the 11 characters of -2147483648. The conversion writes
    // no terminator, so the copy stops at end and the zero is added to out afterwards.
    char digits[12];
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    for (const char* p = digits; p < end; ++p)
        *out++ = WChar(*p);
    *out = 0;
}

int qxText_getFontNameFromNum(WChar* name, int number, DgnModelRefP model)
{
    if (!name)
        return QX_ERROR;
    if (const MSWChar* found = fontName(number, model))
    {
        wcscpy(name, found);
        return QX_SUCCESS;
    }
    numberText(name, number);
    return QX_ERROR;
}

int qxText_getFontNameFromNumA(char* name, int number, DgnModelRefP model)
{
    if (!name)
        return QX_ERROR;
    if (const MSWChar* found = fontName(number, model))
    {
        qxMSWChar_toMono(name, found);
        return QX_SUCCESS;
    }
    snprintf(name, 16, "%d", number);
    return QX_ERROR;
}

int qxText_getFontNameFromNumAndModel(WChar* name, int number, int, DgnModelRefP model)
{
    if (!name)
        return QX_ERROR;
    // Cleared so that an empty buffer after the call can only mean a font with an empty name. The
    // number then fills the buffer while st stays QX_SUCCESS.
    name[0] = 0;
    int st = qxText_getFontNameFromNum(name, number, model);
    if (!name[0])
        numberText(name, number);
    return st;
}

int qxText_getFontNameFromNumExt(char* name, int* number, DgnModelRefP model)
{
    if (!name || !number)
        return QX_ERROR;
    // When the number has a font, name is only output; otherwise its content on entry is the font
    // name to search for.
    if (DgnFontCP font = qxText_getFontByNumber(*number, model))
    {
        qxMSWChar_toMono(name, font->GetName());
        return QX_ERROR;
    }
    MSWChar* wide = qxMSWChar_mbsDup(name);
    int found = wide ? qxText_getFontNumFromName(wide) : -1;
    dlmSystem_mdlFree(wide);
    // Both -1 and 0 count as not found here. A numeric name is accepted as a number, so "12" sets
    // *number to 12 even when no font is called that.
    if (found >= 1)
        *number = found;
    else
        snprintf(name, 16, "%d", *number);
    return QX_ERROR;
}

/* the host's font filter for a product font type */
static int fontFilter(int type)
{
    // Values outside 0 to 2, such as the -1 that qxText_getFontNumFromName passes, leave the
    // search open to every kind.
    switch (type)
    {
    case 0: return DGNFONT_FILTER_Rsc;
    case 1: return DGNFONT_FILTER_Shx;
    case 2: return DGNFONT_FILTER_TrueType;
    default: return DGNFONT_FILTER_All;
    }
}

int qxText_getFontNumFromNameAndModel(int* number, const WChar* name, int type, DgnModelRefP model,
                                      bool trySystemFonts, bool add)
{
    if (!number || !name)
        return QX_ERROR;
    DgnFontNumMap map(mdlModelRef_getDgnFile(model));
    if (DgnFontCP font = map.FindFontByName(name, fontFilter(type)))
    {
        *number = int(font->GetNumber());
        return QX_SUCCESS;
    }
    // The type does not narrow this second search, so the installed font may be of another kind
    // than the one asked for.
    DgnFontCP system = trySystemFonts ? DgnFontManager::FindSystemFont(name, DGNFONT_FILTER_All) : nullptr;
    if (!system)
        return QX_ERROR;
    // The result goes through n so that *number changes only on success; callers rely on their
    // preset -1 surviving a failure.
    UInt32 n = 0;
    StatusInt st = map.GetFontNumber(n, *system, add);
    if (st == SUCCESS)
        *number = int(n);
    return st;
}

int qxText_getFontNumFromName(const WChar* name)
{
    int number = -1;
    if (qxText_getFontNumFromNameAndModel(&number, name, -1, mdlModelRef_getActive(), true, true) == QX_SUCCESS)
        return number;
    // Reached only when no font has this name, so a font called "123" wins over font number 123.
    if (name && qxStringMatch_isNumericW(name, true, false, false))
        return qxMSWChar_wtoi(name);
    return -1;
}

int qxText_getFontNumFromNameExt(const WChar* name, int type)
{
    int number = -1;
    if (qxText_getFontNumFromNameAndModel(&number, name, type, mdlModelRef_getActive(), true, true) == QX_SUCCESS)
        return number;
    return -1;
}

int qxText_getFontTypeFromDgnFontType(DgnFontType hostType)
{
    switch (hostType)
    {
    case DgnFontType::TrueType: return 2;
    case DgnFontType::Shx: return 1;
    default: return 0;
    }
}

int qxText_getFontTypeFromNum(int number, DgnModelRefP model)
{
    DgnFontCP font = qxText_getFontByNumber(number, model);
    // A resource font is also 0, so the result alone does not tell whether the font exists.
    return font ? qxText_getFontTypeFromDgnFontType(font->GetType()) : 0;
}

int qxText_getFontGroupByNumber(int* group, int number)
{
    if (!group || number < 0 || number > 65535)
        return QX_ERROR;
    *group = number <= 255 ? 0 : number <= 1023 ? 1 : 2;
    return QX_SUCCESS;
}

int qxText_resolveFontNumFromNumAndModel(int number, DgnModelRefP source, DgnModelRefP target)
{
    DgnFontCP font = qxText_getFontByNumber(number, source);
    if (!font)
        return -1;
    int resolved = -1;
    int type = qxText_getFontTypeFromDgnFontType(font->GetType());
    // Name and type carry the font across because numbers belong to one file: font 3 in source may
    // be font 7 in target. Resolving can change the target's file, since an installed font is
    // added when the file lacks it.
    if (qxText_getFontNumFromNameAndModel(&resolved, font->GetName(), type, target, true, true) != QX_SUCCESS)
        return -1;
    return resolved;
}
