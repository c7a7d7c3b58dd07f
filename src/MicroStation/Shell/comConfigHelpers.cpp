/* Small services beside the configuration reader: configuration level names, files named
   by a variable, level names cut back to a defined one, and the list-box row comparison. */
#include <cwchar>
#include <string>
#include "comConfig.h"
#include "errorMsg.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "mdlSystem.h"
#include "qxConfig.h"
#include "qxFileSearch.h"
#include "qxLevel.h"
#include "qxTChar.h"

// Turns configuration level numbers into names, finds the file a configuration variable points at,
// shortens a level name until the model knows it, and compares rows for sorted list boxes. The
// exported functions do not call one another; results go into buffers the caller owns and must
// size. The row comparison is the one with a memory: it keeps the last sorted column and a
// tie-break column in two file-level variables, so its result depends on the calls made before it.
#define FIRST_TOKEN_MAXCHARS 767

int comConfig_setWSLevelName(TChar* name, int level)
{
    if (!name)
        return QX_ERROR;
    const TChar* text;
    switch (level)
    {
    case 0: text = TEXT("System"); break;
    case 1: text = TEXT("Application"); break;
    case 2: text = TEXT("Site"); break;
    case 3: text = TEXT("Project"); break;
    case CFGVAR_LEVEL_User: text = TEXT("User"); break;
    case -2: text = TEXT("Predefined"); break;
    case -1: text = TEXT("System Environment"); break;
    default:
        // The buffer is filled on this path too, so a caller that ignores the error still has a
        // text to show; a null name is the one case that writes nothing.
        qxTChar_strcpy(name, TEXT("Unknown"));
        return QX_ERROR;
    }
    qxTChar_strcpy(name, text);
    return QX_SUCCESS;
}

int comConfig_findFileByConfig(TChar* path, const TChar* variable, const TChar* description, const TChar* advice,
                               bool report)
{
    if (!variable || !variable[0] || !description)
        return QX_ERROR;
    TChar* expanded = qxConfig_getExpandedCfgVar(variable);
    if (!expanded)
    {
        if (report)
        {
            bool advised = advice && advice[0];
            errorMsg_logMessageV(advised ? -119 : -97, MSGBOX_ICON_WARNING, false,
                                 TEXT("WARNING: The required Workspace Configuration variable:\n'%s'\nhas not been "
                                      "set.\n\n%s"),
                                 variable, advised ? advice : TEXT(""));
        }
        return QX_ERROR;
    }
    int status = qxFile_find(path, expanded, nullptr, nullptr);
    if (status != QX_SUCCESS && report)
        errorMsg_logMessageV(-119, MSGBOX_ICON_WARNING, false,
                             TEXT("WARNING: Couldn't find %s:\n'%s'.\n\nCheck that the file exists and that the "
                                  "workspace configuration variable: '%s' has been set correctly."),
                             description, expanded, variable);
    // Freed after the warning, which still prints the expanded text.
    qxConfig_free(expanded);
    return status;
}

int comConfig_findDefinedLevelName(wchar_t* found, const wchar_t* levelName, wchar_t separator, DgnModelRefP model)
{
    if (!found || !levelName)
        return QX_ERROR;
    // With '-' as separator, "A-B-C" is tried as "A-B" and then as "A"; the full name itself is
    // not looked up. The result is shorter than levelName, so a buffer of that size is enough, and
    // found stays untouched on failure.
    std::wstring name(levelName);
    for (;;)
    {
        size_t cut = name.rfind(separator);
        if (cut == std::wstring::npos)
            return QX_ERROR;
        name.resize(cut);
        unsigned id = 0;
        if (qxLevel_getIdFromName(&id, name.c_str(), model, true, false) == QX_SUCCESS)
        {
            std::wcscpy(found, name.c_str());
            return QX_SUCCESS;
        }
    }
}

/* the first ","-separated token, cut at its limit */
static std::basic_string<TChar> firstToken(const TChar* text)
{
    size_t length = qxTChar_strcspn(text, TEXT(","));
    if (length > FIRST_TOKEN_MAXCHARS)
        length = FIRST_TOKEN_MAXCHARS;
    return std::basic_string<TChar>(text, length);
}

bool comConfig_compareFirstTokens(const TChar* a, const void* /*unused*/, const TChar* b)
{
    if (!a || !b)
        return false;
    std::basic_string<TChar> first = firstToken(a), second = firstToken(b);
    // An empty first token matches nothing, not even another empty one: ",x" and ",y" give false.
    return !first.empty() && !second.empty() && qxTChar_strcmpi(first.c_str(), second.c_str()) == 0;
}

/*----------------------------------------------------------------------------------
  List-box rows
----------------------------------------------------------------------------------*/
/* shared by every list box that sorts with the comparison */
static int lastSortedColumn = -1;
// -1 means there is no earlier column, which switches the tie-break off.
static int tieBreakColumn = -1;

static int sign(int n) { return (n > 0) - (n < 0); }

static bool isNumber(const MSWChar* text, double* value)
{
    wchar_t* end = nullptr;
    *value = std::wcstod(text, &end);
    // The whole text must be consumed: "12" passes, while "12a" and an empty text do not.
    return end != text && *end == 0;
}

static int compareTexts(const MSWChar* a, const MSWChar* b, bool numeric)
{
    double x = 0, y = 0;
    // "9" and "10" give -1 as numbers; as texts they would give 1. One text that is not a number
    // sends the pair to the text comparison.
    if (numeric && isNumber(a, &x) && isNumber(b, &y))
        return (x > y) - (x < y);
    return sign(std::wcscmp(a, b));
}

static bool hasText(const MSWChar* text) { return text && text[0]; }

/* a cell holding only a display text carries no value type */
static bool readValue(const ListCell* cell, MSValueDescr* value)
{
    StatusInt status = mdlListCell_getValue(cell, value);
    // A missing value is turned into type 0, which compareCells takes as a cell judged by its
    // display text.
    if (status == MDLERR_NOTFOUND)
        value->formatType = 0;
    return status == SUCCESS || status == MDLERR_NOTFOUND;
}

/* 0 for equal, for what cannot be compared, or when a cell cannot be read; *readable says
   whether the result may be broken by the tie-break column */
static int compareCells(const ListRow* first, const ListRow* second, int column, bool* readable)
{
    *readable = false;
    ListCell* a = first && second ? mdlListRow_getCellAtIndex(first, column) : nullptr;
    ListCell* b = a ? mdlListRow_getCellAtIndex(second, column) : nullptr;
    MSValueDescr va = {}, vb = {};
    if (!a || !b || !readValue(a, &va) || !readValue(b, &vb))
        return 0;
    *readable = true;
    const MSWChar* ta = mdlListCell_getDisplayText(a);
    const MSWChar* tb = mdlListCell_getDisplayText(b);
    // Here just the presence of a text counts: "x" against an empty cell gives 1, while two filled
    // cells give 0 and pass to the tie-break.
    if (va.formatType == 0 || vb.formatType == 0)
        return int(hasText(ta)) - int(hasText(tb));
    // Unlike types have no order, but readable is already true, so the tie-break column may still
    // decide.
    if (va.formatType != vb.formatType)
        return 0;
    switch (va.formatType)
    {
    case FMT_WSTRING:
    {
        const MSWChar* sa = va.value.wStr ? va.value.wStr : L"";
        const MSWChar* sb = vb.value.wStr ? vb.value.wStr : L"";
        return compareTexts(sa, sb, true);
    }
    case FMT_LONG: return (va.value.lVal > vb.value.lVal) - (va.value.lVal < vb.value.lVal);
    default:
        if (hasText(ta) != hasText(tb))
            return hasText(ta) ? -1 : 1;
        return hasText(ta) ? compareTexts(ta, tb, false) : 0;
    }
}

// Descending order swaps the two rows before comparing, which turns the tie-break round as well.
// After a sort by column 2, a sort by column 5 makes 2 the tie-break column; further comparisons
// on 5 leave it alone because lastSortedColumn is then 5.
int comConfig_compareListRows(ListModel* model, ListRow* a, ListRow* b, bool ascending, int column)
{
    const ListRow* first = ascending ? a : b;
    const ListRow* second = ascending ? b : a;
    bool readable = false;
    int result = compareCells(first, second, column, &readable);
    // Without a model the count is 0, so the range test below rules out the tie-break.
    int columns = model ? mdlListModel_getColumnCount(model) : 0;
    if (result == 0 && readable && column >= 0 && column < columns && tieBreakColumn != column &&
        tieBreakColumn >= 0 && tieBreakColumn < columns)
        result = compareCells(first, second, tieBreakColumn, &readable);
    if (column != lastSortedColumn)
        tieBreakColumn = lastSortedColumn;
    lastSortedColumn = column;
    return result;
}
