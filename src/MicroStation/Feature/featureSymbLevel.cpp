/* Symbology value texts of levels, fonts and cell libraries: level texts to level names,
   the level combo box's display names, shortening a level range, font texts and the
   attach name of a cell library. */
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "errorMsg.h"
#include "featureSymbField.h"
#include "featureSymbText.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "qxConfig.h"
#include "qxDialogMsgBox.h"
#include "qxFileTemp.h"
#include "qxLevel.h"
#include "qxListModel.h"
#include "qxStringDynamic.h"
#include "qxStringTruncate.h"
#include "qxTextFont.h"

// Converts level and font texts between what a user types or sees and what a feature stores,
// shortens level ranges and finds the attach name of a cell library. The level and font readers
// share firstWord and allDigits to tell a number from a name, and their results go out through
// symbText_toField into 8-bit fields. Both display-name conversions search the level combo's list
// model and fall back to keepText, which hands back the input with QX_ERROR. A range is shortened
// by turning its names into a level mask and the mask back into text.
#define QXSYMB_LEVEL_FIELD 512   /* bytes of an 8-bit level name with its terminator */
// One less than the field, which leaves a byte for the terminator.
#define QXSYMB_WORD_MAX    511

/* the first blank-delimited word of the text, double quotes grouping (and dropped; two
   of them inside a quoted part stand for one), at most max characters */
static std::wstring firstWord(const wchar_t* text, size_t max)
{
    // For example, "Road ""A"" 1" x gives Road "A" 1: the blanks inside the quotes stay, each
    // doubled quote becomes one, and the blank after the closing quote ends the word.
    std::wstring word;
    while (*text == L' ' || *text == L'\t')
        ++text;
    bool quoted = false;
    // Characters beyond max are dropped while the scan goes on, so quotes are still paired.
    // Without a closing quote the rest of the text belongs to the word.
    for (; *text && (quoted || (*text != L' ' && *text != L'\t')); ++text)
    {
        if (*text == L'"' && quoted && text[1] == L'"')
        {
            // Steps onto the second quote; the loop's own step then passes it.
            ++text;
            if (word.size() < max)
                word += L'"';
        }
        else if (*text == L'"')
            quoted = !quoted;
        else if (word.size() < max)
            word += *text;
    }
    return word;
}

static bool allDigits(const std::wstring& text)
{
    // An empty word is no number, and a sign is no digit, so -5 is looked up as a name.
    return !text.empty() && text.find_first_not_of(L"0123456789") == std::wstring::npos;
}

// out must hold 512 bytes. Once the null check is passed it is written on every path, also with an
// error status, so the caller can show what was not found.
int qxSymb_getLevelAsString(char* out, const wchar_t* text)
{
    if (!out || !text)
        return QX_ERROR;
    DgnModelRefP model = mdlModelRef_getActive();
    // The whole text is tried first, so a name with blanks works without quotes; firstWord would
    // cut Level 5 to Level.
    if (qxLevel_isValidLevelName(text, model))
    {
        symbText_toField(out, QXSYMB_LEVEL_FIELD, text);
        return QX_SUCCESS;
    }
    std::wstring word = firstWord(text, QXSYMB_WORD_MAX);
    wchar_t name[QXSYMB_LEVEL_FIELD] = L"";
    int st;
    if (allDigits(word))
    {
        unsigned code = unsigned(std::wcstoul(word.c_str(), nullptr, 10));
        if (!qxLevel_isValidLevelCode(code, model, true, true))
        {
            // An unknown code comes back as a plain number without leading zeros: 0012 gives 12
            // with QX_ERROR.
            std::swprintf(name, QXSYMB_LEVEL_FIELD, L"%u", code);
            st = QX_ERROR;
        }
        else
            st = qxLevel_getNameFromLevelCode(name, code, model, true, true);
    }
    else
    {
        unsigned code = 0;
        // The word goes to a code and back to a name, so out gets the name the lookup gives for
        // that level rather than the typed word.
        st = qxLevel_getLevelCodeFromName(&code, word.c_str(), model, true, true);
        if (st != QX_SUCCESS)
        {
            // name starts zeroed and at most 511 characters are copied, so the terminator remains.
            std::wcsncpy(name, word.c_str(), QXSYMB_LEVEL_FIELD - 1);
            st = QX_ERROR;
        }
        else
            st = qxLevel_getNameFromLevelCode(name, code, model, true, true);
    }
    symbText_toField(out, QXSYMB_LEVEL_FIELD, name);
    return st;
}

/* the level combo's list model when display names are in use, else null */
static ListModel* displayList(RawItemHdr* levelCombo)
{
    // No buffer is passed: the value does not matter here, just whether the lookup succeeds.
    if (!levelCombo || qxConfig_getStringW(L"MS_LEVEL_DISPLAY_FORMAT", nullptr, 0) != QX_SUCCESS)
        return nullptr;
    return mdlDialog_comboBoxGetListModelP(levelCombo);
}

/* the input copied to the output: the fallback of both display-name conversions */
static int keepText(char* out, const char* text)
{
    std::strncpy(out, text, QXSYMB_LEVEL_FIELD - 1);
    // strncpy writes no terminator when the text has 511 characters or more.
    out[QXSYMB_LEVEL_FIELD - 1] = 0;
    return QX_ERROR;
}

// Goes from the name to the level id, finds the list row that carries the id and takes the text of
// its first cell. A failure at any step leaves the level name itself in displayOut with QX_ERROR.
// displayOut must hold 512 bytes.
int comSymb_setDisplayNameFromLevelName(RawItemHdr* levelCombo, char* displayOut, const char* levelName)
{
    if (!displayOut || !levelName)
        return QX_ERROR;
    ListModel* list = displayList(levelCombo);
    if (!list)
        return keepText(displayOut, levelName);
    wchar_t name[QXSYMB_LEVEL_FIELD];
    symbText_fromField(name, QXSYMB_LEVEL_FIELD, levelName, std::strlen(levelName) + 1);
    unsigned id = 0;
    int row = -1;
    if (qxLevel_getIdFromName(&id, name, mdlModelRef_getActive(), true, true) != QX_SUCCESS)
        return keepText(displayOut, levelName);
    long long info = id;
    // Searches by the info value, with no text; the reverse conversion below searches by text,
    // with no info value.
    if (qxListModel_search(list, nullptr, &info, 0, 0, -1, 0, -1, false, &row, nullptr) != QX_SUCCESS)
        return keepText(displayOut, levelName);
    const wchar_t* shown = mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(list, row), 0));
    if (!shown)
        return keepText(displayOut, levelName);
    symbText_toField(displayOut, QXSYMB_LEVEL_FIELD, shown);
    return QX_SUCCESS;
}

// The reverse path: the shown text finds the row, the info field of its first cell gives the level
// id, and the id gives the name.
int comSymb_setLevelNameFromDisplayName(RawItemHdr* levelCombo, char* levelOut, const char* displayName)
{
    if (!levelOut || !displayName)
        return QX_ERROR;
    ListModel* list = displayList(levelCombo);
    if (!list)
        return keepText(levelOut, displayName);
    wchar_t shown[QXSYMB_LEVEL_FIELD];
    symbText_fromField(shown, QXSYMB_LEVEL_FIELD, displayName, std::strlen(displayName) + 1);
    int row = -1, column = -1;
    if (qxListModel_search(list, shown, nullptr, 0, 0, -1, 0, -1, true, &row, &column) != QX_SUCCESS)
        return keepText(levelOut, displayName);
    long long info = 0;
    ListCell* cell = mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(list, row), 0);
    if (qxListCell_getInfoField(cell, 0, &info) != QX_SUCCESS)
        return keepText(levelOut, displayName);
    wchar_t name[QXSYMB_LEVEL_FIELD] = L"";
    int st = qxLevel_getNameFromId(name, unsigned(info), mdlModelRef_getActive(), true, true);
    if (st != QX_SUCCESS)
    {
        keepText(levelOut, displayName);
        // Here the status of the name lookup is returned, not the QX_ERROR of keepText.
        return st;
    }
    symbText_toField(levelOut, QXSYMB_LEVEL_FIELD, name);
    return st;
}

/* the one message function takes the build's text */
static int showWarning(const wchar_t* text)
{
#if QX_WIDE_TEXT
    return errorMsg_logMessage(text, -97, 3, true);
#else
    std::vector<char> multi(std::wcslen(text) * 4 + 1);
    mdlCnv_convertUnicodeToMultibyte(text, -1, multi.data(), int(multi.size()));
    return errorMsg_logMessage(multi.data(), -97, 3, true);
#endif
}

// A format string: its two %d take the present length and then the allowed length, so a literal
// percent sign added here must be doubled.
static const wchar_t kNamesTooLong[] =
    L"WARNING: The levels names in this range (%d characters) exceeds the maximum allowed size (%d characters). To "
    L"get around this limitation, Quillmarsh can store level numbers instead of the level names.\n\nNote that this "
    L"may cause problems if all users do not use the same DGNLIB files, as it is possible for the user to create a "
    L"level with the correct name but a different level number.\n\nIf you want to avoid using level numbers and "
    L"instead use level names, you may wish to use a wildcard in the level name. For example, 'CIVIL-EXIST-B*' "
    L"would match all levels that begin with 'CIVIL-EXIST-' such as 'CIVIL-EXIST-BRIDGES' and "
    L"'CIVIL-EXIST-BREAKLINES'.\n\nWhich would you prefer to define your level range with?";
static const wchar_t kRangeTruncated[] =
    L"WARNING: The number of characters in this range (%d) exceeds the maximum allowed size (%d). The range has "
    L"therefore been truncated.\n\nTo get around this limitation you may need to create additional features and "
    L"split the ranges between them, or consider using wildcards for the level names.";

// Rewrites levelText in place. A result of 3 means go on, which includes a null text or one that
// already fits; another value is the answer of a dialog and comes from the prompt or the warning.
int comSymb_levelStringClipToSize(wchar_t* levelText, DgnModelRefP model, unsigned maxLength, bool prompt,
                                  bool truncateToFit, bool useLevelCodes)
{
    const int ok = 3;
    if (!levelText)
        return ok;
    // This length is also the one thing known about the buffer's capacity, and it limits the copy
    // back at the end.
    size_t entryLength = std::wcslen(levelText);
    if (entryLength <= maxLength)
        return ok;
    // Without a prompt the 0 stays, so the text takes the way through the mask.
    Int32 choice = 0;
    if (prompt)
    {
        // The 64 extra units leave room for the two numbers.
        std::vector<wchar_t> message(sizeof kNamesTooLong / sizeof *kNamesTooLong + 64);
        std::swprintf(message.data(), message.size(), kNamesTooLong, int(entryLength), int(maxLength));
        int answer = qxDialogMsgBox_radioOKCancel(&choice, nullptr, L"Level Ranges", message.data(),
                                                  L"Use Level Numbers", L"Use Level Names", nullptr, nullptr, nullptr, 0);
        if (answer != ok)
            return answer;
    }
    // Choice 1 is the second button, Use Level Names: the names are kept and the list is shortened
    // at a comma.
    if (choice == 1)
    {
        qxStringTruncate_atRightSeparator(levelText, L',', int(maxLength));
        return ok;
    }
    // The kind of mask, the routine that fills it and the mode of the range text must all follow
    // useLevelCodes, or codes would be read as ids.
    BitMask* mask = useLevelCodes ? qxLevel_createLevelCodeMask(model, false, false, true)
                                  : qxLevel_createLevelIDMask(model, false, false, true);
    if (!mask)
        return ok;
    wchar_t* range = nullptr;
    int result = ok;
    int st = useLevelCodes ? qxLevel_buildCodeMaskFromNames(levelText, mask, model, QXSTRING_WILDCARD_Simple)
                           : qxLevel_buildIDMaskFromNames(levelText, mask, model, QXSTRING_WILDCARD_Simple);
    if (st == QX_SUCCESS && qxLevel_buildRangeStringFromMask(&range, mask, useLevelCodes ? 0 : 1) == QX_SUCCESS &&
        range)
    {
        size_t rangeLength = std::wcslen(range);
        if (truncateToFit && rangeLength > maxLength)
        {
            // rangeLength was taken before this cut, so the warning reports the full length.
            qxStringTruncate_atRightSeparator(range, L',', int(maxLength));
            if (prompt)
            {
                std::vector<wchar_t> message(sizeof kRangeTruncated / sizeof *kRangeTruncated + 64);
                std::swprintf(message.data(), message.size(), kRangeTruncated, int(rangeLength), int(maxLength));
                result = showWarning(message.data());
            }
        }
        // The old length is the limit because the buffer may hold no more. When 600 characters
        // shrink to 20, wcsncpy fills the rest with zeros.
        std::wcsncpy(levelText, range, entryLength);
        levelText[entryLength] = 0;
    }
    // Both are released here even when no range could be built.
    qxStringDynamic_freeW(&range);
    qxLevel_destroyLevelMask(&mask);
    return result;
}

/* ---- Fonts and cell libraries ---- */

int comSymb_getFontFromString(int* fontNumber, char* fontName, const wchar_t* text, DgnModelRefP model)
{
    if (!text)
        return QX_ERROR;
    std::wstring word = firstWord(text, 255);
    if (allDigits(word))
    {
        int number = int(std::wcstol(word.c_str(), nullptr, 10));
        // Both outputs are optional. The number is stored before the name lookup, so it is set
        // even if that lookup fails.
        if (fontNumber)
            *fontNumber = number;
        if (!fontName)
            return QX_SUCCESS;
        wchar_t name[512] = L"";
        int st = qxText_getFontNameFromNum(name, number, model);
        // fontName must hold 257 bytes.
        symbText_toField(fontName, 257, name);
        return st;
    }
    int number = -1;
    // The reset gives an unknown font the number -1 whatever the lookup stored; fontName still
    // receives the typed word.
    if (qxText_getFontNumFromNameAndModel(&number, word.c_str(), 0, model, true, false) != QX_SUCCESS)
        number = -1;
    if (fontNumber)
        *fontNumber = number;
    if (fontName)
        symbText_toField(fontName, 257, word.c_str());
    return number < 0 ? QX_ERROR : QX_SUCCESS;
}

// out comes without a size, so the caller must provide room for a whole path.
int comSymb_getCellLibAttachName(wchar_t* out, const wchar_t* libraryPath)
{
    if (!out || !libraryPath)
        return QX_ERROR;
#if QX_WIDE_TEXT
    return qxFile_getShortestPath(out, libraryPath, L"$(MS_CELL)");
#else
    std::vector<char> path(std::wcslen(libraryPath) * 4 + 1), shortest(path.size() + 1024);
    mdlCnv_convertUnicodeToMultibyte(libraryPath, -1, path.data(), int(path.size()));
    int st = qxFile_getShortestPath(shortest.data(), path.data(), "$(MS_CELL)");
    mdlCnv_convertMultibyteToUnicode(shortest.data(), -1, out, int(shortest.size()));
    return st;
#endif
}
