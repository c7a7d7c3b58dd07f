/*
 * Translates between line style numbers and names, and composes the text shown for a level's own
 * style. The ByLevel and ByCell numbers become those words, numbers up to 7 become digits, and
 * others are looked up in the model's file; the way back tries the words and digits before it asks
 * the host. The ByLevel text takes the style from the model or else from the model that owns the
 * level, and ends in the word by which qxLineStyle_isByLevel recognises it again.
 */
#include <cstring>
#include <cwchar>
#include <cwctype>
#include "mdlLevel.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "qxLevel.h"
#include "qxLineStyle.h"
#include "qxMSWChar.h"
#include "qxTChar.h"

/* position of the first occurrence of word in text ignoring case, or -1 */
static long findNoCase(const WChar* text, const WChar* word, size_t textLen, size_t wordLen)
{
    // Adding wordLen to i, instead of subtracting it from textLen, keeps the unsigned arithmetic
    // from wrapping when the word is longer than the text; the loop then does not run and the
    // result is -1.
    for (size_t i = 0; i + wordLen <= textLen; ++i)
    {
        size_t k = 0;
        while (k < wordLen && std::towlower(text[i + k]) == std::towlower(word[k]))
            ++k;
        if (k == wordLen)
            return long(i);
    }
    return -1;
}

static bool beginsOrEndsWithWord(const WChar* text, const WChar* word)
{
    if (!text)
        return false;
    size_t textLen = std::wcslen(text), wordLen = std::wcslen(word);
    long at = findNoCase(text, word, textLen, wordLen);
    // In "(2) ByLevel" the word is found at 4, and 4 + 7 equals the text length 11, so it counts
    // as an ending.
    return at == 0 || (at > 0 && size_t(at) + wordLen == textLen);
}

bool qxLineStyle_isByLevel(const WChar* text) { return beginsOrEndsWithWord(text, L"ByLevel"); }

bool qxLineStyle_isByCell(const WChar* text) { return beginsOrEndsWithWord(text, L"ByCell"); }

int qxLineStyle_getNameFromNumber(WChar* name, UInt32 number, DgnModelRefP model)
{
    if (!name)
        return QX_ERROR;
    if (number == STYLE_BYLEVEL || number == STYLE_BYCELL)
    {
        wcscpy(name, number == STYLE_BYLEVEL ? L"ByLevel" : L"ByCell");
        return QX_SUCCESS;
    }
    if (number <= 7)
    {
        swprintf(name, QXLINESTYLE_NAME_MAX + 1, L"%u", number);
        return QX_SUCCESS;
    }
    const MSWChar* found = LineStyleManager::GetNameFromNumber(Int32(number), mdlModelRef_getDgnFile(model));
    if (!found)
    {
        swprintf(name, QXLINESTYLE_NAME_MAX + 1, L"%d", Int32(number));
        return QX_ERROR;
    }
    // wcsncpy writes no terminator when the name has 64 characters or more, so the last element is
    // set by hand; the caller's buffer must hold 65.
    wcsncpy(name, found, QXLINESTYLE_NAME_MAX);
    name[QXLINESTYLE_NAME_MAX] = 0;
    return QX_SUCCESS;
}

int qxLineStyle_getNameFromNumberA(char* name, UInt32 number, DgnModelRefP model)
{
    if (!name)
        return QX_ERROR;
    WChar wide[QXLINESTYLE_NAME_MAX + 1];
    int st = qxLineStyle_getNameFromNumber(wide, number, model);
    // The wide buffer holds text even after a failed lookup, namely the number, so it can be
    // converted whatever the status.
    qxMSWChar_toMono(name, wide);
    return st;
}

/* names are short: 8-bit builds convert into a local buffer, longer texts into a copy */
#define NAME_BUFFER 256

static bool isWholeNumber(const TChar* text)
{
    for (const TChar* c = text; *c; ++c)
        if (*c < TEXT('0') || *c > TEXT('9'))
            return false;
    // An empty text passes the loop untouched and must not count as a number.
    return *text != 0;
}

UInt32 qxLineStyle_getNumberFromName(const TChar* name, DgnModelRefP model, bool searchLibraries)
{
    if (!name)
        return UInt32(-1);
#if QX_WIDE_TEXT
    const MSWChar* wide = name;
#else
    MSWChar local[NAME_BUFFER];
    MSWChar* copy = nullptr;
    const MSWChar* wide = local;
    // Up to 255 characters fit the local buffer with their terminator; a longer name goes into a
    // heap copy, which has to live until the lookup below is done.
    if (std::strlen(name) < NAME_BUFFER)
        qxMSWChar_fromMonoN(local, name, NAME_BUFFER);
    else if (!(wide = copy = qxMSWChar_tcsDup(name)))
        return UInt32(-1);
#endif
    UInt32 number;
    Int32 found = 0;
    // The words are tried first, so "(3) ByLevel" gives STYLE_BYLEVEL and not 3. After them, a
    // text made only of digits and starting with 1 to 7 is its own value, while "0" goes to the
    // host's lookup by name.
    if (qxLineStyle_isByLevel(wide))
        number = STYLE_BYLEVEL;
    else if (qxLineStyle_isByCell(wide))
        number = STYLE_BYCELL;
    else if (name[0] >= TEXT('1') && name[0] <= TEXT('7') && isWholeNumber(name))
        number = UInt32(qxTChar_atol(name));   // "3 Phase" is a custom style's name
    else
        number = mdlLineStyle_numberFromName(&found, wide, model, searchLibraries) == SUCCESS ? UInt32(found) : UInt32(-1);
#if !QX_WIDE_TEXT
    dlmSystem_mdlFree(copy);
#endif
    return number;
}

bool qxLineStyle_isContinuous(const TChar* name)
{
    return name && qxTChar_strcmp(name, TEXT("Continuous")) == 0;
}

int qxLineStyle_nameQuery(LineStyleNameInfo* info, const WChar* name, DgnModelRefP model, int option)
{
    if (!name)
        return QX_ERROR;
    // Gives the host a place to write when the caller wants only the status.
    LineStyleNameInfo scratch;
    return mdlLineStyle_nameQuery(info ? info : &scratch, name, model, option);
}

/* the level's element line style and its name, looked up in the model and then in the model
   that owns the level; the status of the lookup that failed */
static int levelStyleName(WChar* name, Int32* style, unsigned levelId, DgnModelRefP model)
{
    int st = mdlLevel_getElementStyle(style, model, levelId);
    // A style that can be read but not named in this model also goes on to the owner, whose file
    // may hold the custom style.
    if (st == SUCCESS && qxLineStyle_getNameFromNumber(name, UInt32(*style), model) == QX_SUCCESS)
        return QX_SUCCESS;
    DgnModelRefP owner = nullptr;
    int ownerSt = qxLevel_getModelRefFromLevelId(levelId, model, &owner, true, true);
    // Without an owner the first failure is reported: the style read in the model, then the owner
    // lookup, and QX_ERROR if that lookup succeeded but gave no model.
    if (ownerSt != QX_SUCCESS || !owner)
        return st != SUCCESS ? st : (ownerSt != QX_SUCCESS ? ownerSt : QX_ERROR);
    st = mdlLevel_getElementStyle(style, owner, levelId);
    if (st != SUCCESS)
        return st;
    return qxLineStyle_getNameFromNumber(name, UInt32(*style), owner);
}

int qxLineStyle_getByLevelText(WChar* out, size_t size, unsigned levelId, DgnModelRefP model)
{
    if (!out || !size)
        return QX_ERROR;
    WChar name[QXLINESTYLE_NAME_MAX + 1] = L"";
    Int32 levelStyle = 0;
    int st = levelStyleName(name, &levelStyle, levelId, model ? model : mdlModelRef_getActive());
    if (st != QX_SUCCESS)
        swprintf(out, size, L"%ls", L"ByLevel");
    else if (UInt32(levelStyle) <= 7)
        swprintf(out, size, L"(%ls) %ls", name, L"ByLevel");
    else
    {
        /* a long name gives way, never the word: "ByLeve" is no longer read as ByLevel */
        int room = int(wcslen(name));
        const size_t fixed = wcslen(L"  ByLevel");
        // The comparison precedes the subtraction because size_t would wrap below zero. With size
        // 20 and a name of 15 characters, 9 + 15 exceeds 19, so room becomes 10 and the text fills
        // exactly 19 characters.
        if (fixed + size_t(room) > size - 1)
            room = size - 1 > fixed ? int(size - 1 - fixed) : 0;
        swprintf(out, size, L"%.*ls  %ls", room, name, L"ByLevel");
    }
    return st;
}
