/* The View Report dialog: its resource, layout and menu marks, the list built from a query
   or a native report file, the symbology icons of its cells, the list saved as a text or
   CSV file, its hooks and its key-ins. */
#include "viewRep.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>
#include "winCrt.h"
#include "admin.h"
#include "comConfig.h"
#include "conformDisplay.h"
#include "dialog.h"
#include "disciplineFile.h"
#include "errorMsg.h"
#include "featureTypes.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlColor.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "mdlOutput.h"
#include "mdlSql.h"
#include "mdlState.h"
#include "mdlSystem.h"
#include "mdlXMLDom.h"
#include "qxDB.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxDialog.h"
#include "qxFile.h"
#include "qxFileSearch.h"
#include "qxListBox.h"
#include "qxTChar.h"
#include "qxTextFile.h"
#include "qxXMLTools.h"
#include "reportTables.h"
#include "reportXml.h"
#include "users.h"

// Dialog units, in two pairs: the list's top with and without the SQL query row, and the height
// vrFitListBox takes off the dialog for the list. Each margin is its top plus 6, so the list ends
// 6 units above the dialog's bottom either way. Change a top and its margin together.
#define VR_LIST_TOP             114
#define VR_LIST_TOP_NOSQL       84
#define VR_MARGIN               120
#define VR_MARGIN_NOSQL         90
// Pixels, not dialog units: vrWindowMoving brings the window height down to a multiple of this.
#define VR_ROW_PIXELS           13
#define VR_NEW_COLUMN_WIDTH     48
#define VR_COLUMN_MAX_CHARS     255
#define VR_EMPTY_COLUMN_WIDTH   240
// Characters kept of a cell's text; vrCut drops the rest before the text is stored, so a saved
// report holds the shortened text too.
#define VR_CELL_MAX             299
// The size viewRepCmd_selectReport gives for cSqlQueryA when it has the query written there. It
// must not exceed that field's real size.
#define VR_QUERY_SIZE           256
#define VR_CMD_RunProgram       0x0306000000000000ULL
#define VR_CMD_FindRow          0x0311050000000000ULL
#define VR_CMD_ShowRow          0x0311060000000000ULL
#define VR_PAGE_Report          42450
#define VR_PAGE_Batch           42451
#define VR_PAGE_Replace         42454
#define VR_FILTERS L"*.txt,ASCII Text File [*.txt],*.csv,Comma Separated Values [*.csv]"

namespace viewrep {

// The buttons made by this macro share one setting, iReportType, and each carries its own kind
// value for it. They also share the list box's hook, which tells them from the list by their id
// and queues the report selection when one changes.
#define VR_KIND(id, label, kind, x, y) \
    {RTYPE_RadioButton, id, {x, y, 100, 12}, label, "gSettings.dialog.report.iReportType", VIEWREP_HOOK_ListBox, 0, kind, nullptr, 0}

/* Which kind each button shows; 40113 (the information table) is offered on every page. */
const DialogItemRsc kItems[] = {
    {RTYPE_MenuBar, VIEWREP_ITEM_MenuBar, {0, 0, 540, 12}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_GroupBox, VIEWREP_ITEM_Group, {6, 14, 528, 64}, L"Report Type", nullptr, 0, 0, 0, nullptr, 0},
    VR_KIND(40111, L"Design Files", REPORT_TABLE_Design, 12, 26),
    VR_KIND(40112, L"All Errors", REPORT_TABLE_AllErrors, 12, 42),
    VR_KIND(40113, L"Information", REPORT_TABLE_Info, 12, 58),
    VR_KIND(40114, L"Error Summary", REPORT_TABLE_ErrorSummary, 120, 26),
    VR_KIND(40115, L"Search and Replace", REPORT_TABLE_SearchReplace, 120, 42),
    VR_KIND(40116, L"Match List", REPORT_TABLE_MatchList, 228, 26),
    VR_KIND(40117, L"Match Summary", REPORT_TABLE_MatchSummary, 228, 42),
    VR_KIND(40118, L"Feature Summary", REPORT_TABLE_FeatureSummary, 120, 58),
    {RTYPE_Text, VIEWREP_ITEM_SqlQuery, {66, 88, 384, 12}, L"SQL Query:", "gSettings.dialog.report.cSqlQueryA", 0, 0, 0,
     nullptr, 0},
    {RTYPE_PushButton, VIEWREP_ITEM_Submit, {462, 88, 72, 14}, L"Submit", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ListBox, VIEWREP_ITEM_ListBox, {6, VR_LIST_TOP, 528, 180}, nullptr, nullptr, VIEWREP_HOOK_ListBox, 0, 0,
     nullptr, 0},
};

const DialogBoxRsc kDialog = {VIEWREP_DIALOG_ID, L"Viewing Report", VIEWREP_HOOK_Dialog, 0,
                              {0, 0, VIEWREP_DEFAULT_WIDTH, VIEWREP_DEFAULT_HEIGHT}, kItems,
                              int(sizeof kItems / sizeof kItems[0])};

// Opened by vrButtonPressed at the point of a reset click on the list. The same point is left in
// the view settings first.
const MenuItemRsc kRowItems[] = {
    {33636, L"Find", VR_CMD_FindRow},
    {33637, L"Conform Selected...", 0x0317090000000000ULL},
    {33638, L"Drop Selected", 0x03170a0000000000ULL},
    {33639, L"Delete Selected", 0x03170d0000000000ULL},
};
const PulldownMenuRsc kRowMenu = {VIEWREP_POPUP_Row, nullptr, kRowItems, int(sizeof kRowItems / sizeof kRowItems[0])};

/* The marks in the order of these items: the four prompt switches, then the two toggles. */
const MenuItemRsc kOptionItems[] = {
    {VIEWREP_MENUITEM_PromptConform, L"Do Not Prompt Before Conforming", 0x0317120100000000ULL},
    {VIEWREP_MENUITEM_PromptDrop, L"Do Not Prompt Before Dropping", 0x0317120200000000ULL},
    {VIEWREP_MENUITEM_PromptDelete, L"Do Not Prompt Before Deleting", 0x0317120300000000ULL},
    {VIEWREP_MENUITEM_PromptDisplay, L"Do Not Prompt To Display Conforming Elements", 0x0317120400000000ULL},
    {VIEWREP_MENUITEM_DontShowConformed, L"Do Not Show Conforming Elements", 0x03170e0000000000ULL},
    {VIEWREP_MENUITEM_Icons, L"Display Icons", VIEWREP_CMD_ToggleIcons},
};
// Not among kEntries: vrSetMarks puts it into the menu bar through its address when the bar does
// not have it yet.
const PulldownMenuRsc kOptionsMenu = {VIEWREP_MENU_Options, L"Options", kOptionItems,
                                      int(sizeof kOptionItems / sizeof kOptionItems[0])};

const MdlResourceEntry kEntries[] = {
    {RTYPE_DialogBox, VIEWREP_DIALOG_ID, &kDialog, sizeof(DialogBoxRsc)},
    {RTYPE_PopupMenu, VIEWREP_POPUP_Row, &kRowMenu, sizeof(PulldownMenuRsc)},
};

/* ---- text ---- */

std::wstring vrWideField(const char* field, size_t bytes)
{
    // One element more than the field has bytes, all zero at the start, so the text ends properly
    // even when the field is full and has no terminator of its own.
    std::vector<WChar> out(bytes + 1, 0);
    qxData_wideFromCp1252Field(out.data(), out.size(), field, bytes);
    return out.data();
}

// Takes the array itself rather than a pointer, so the field's size comes from its type and cannot
// be given wrongly. A plain char pointer does not compile here.
template <size_t N> std::wstring vrWideOf(const char (&field)[N])
{
    return vrWideField(field, N);
}

template <size_t N> void vrSetField(char (&field)[N], const std::wstring& text)
{
    qxData_wideToCp1252Field(field, N, text.c_str());
}

std::basic_string<TChar> vrTOf(const std::wstring& wide)
{
    // Room for four TChar per wide character and a terminator: 10 characters get 41 elements. The
    // conversion is told one less than the size, so the last element stays zero.
    std::vector<TChar> out(4 * wide.size() + 1, 0);
    qxTChar_fromwcs(out.data(), wide.c_str(), out.size() - 1);
    return out.data();
}

std::wstring vrFormat(const wchar_t* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::vector<wchar_t> buffer(1024);
    // A negative result means the text did not fit the 1024 characters, terminator included, or
    // could not be formatted. The caller then gets an empty string, not a shortened one.
    int n = std::vswprintf(buffer.data(), buffer.size(), fmt, args);
    va_end(args);
    return n < 0 ? std::wstring() : std::wstring(buffer.data(), size_t(n));
}

/* The whole text is an integer (an optional sign, then digits). */
bool vrIsInteger(const wchar_t* text, long* value)
{
    if (!text || !*text)
        return false;
    wchar_t* end = nullptr;
    const long v = std::wcstol(text, &end, 10);
    // Nothing read, or something left over, refuses the text: "12a" and "12 " fail, while " 12"
    // passes because wcstol skips leading blanks. The value is written on success alone, so a
    // caller's default survives a refusal.
    if (end == text || *end)
        return false;
    if (value)
        *value = v;
    return true;
}

bool vrIsNumber(const wchar_t* text, double* value)
{
    if (!text || !*text)
        return false;
    wchar_t* end = nullptr;
    const double v = std::wcstod(text, &end);
    // Blanks after the number are passed over, unlike in vrIsInteger, so a padded "1.50  " still
    // counts as a number.
    while (end && *end && std::iswspace(wint_t(*end)))
        ++end;
    if (end == text || *end)
        return false;
    if (value)
        *value = v;
    return true;
}

/* "%.5lf" without its trailing zeros (nor a bare trailing point). */
std::wstring vrTrimmedDouble(double value)
{
    std::wstring text = vrFormat(L"%.5lf", value);
    // The point is what stops the trimming: 100.00000 becomes 100 and not 1, and 2.50000 becomes
    // 2.5. Text without a point, such as an infinity, is left as it is.
    if (text.find(L'.') != std::wstring::npos)
    {
        while (!text.empty() && text.back() == L'0')
            text.pop_back();
        if (!text.empty() && text.back() == L'.')
            text.pop_back();
    }
    return text;
}

// The switch between the two sources: true reads the rows from a native XML report file, false
// runs an SQL query on the reporting database.
bool vrNativeMode()
{
    return gSettings.dialog.report.iType == STORAGE_MODE_DICTIONARY;
}

// Decides both whether the query field and its button are shown and how the list is fitted, so the
// two cannot disagree. In native mode there is no query, whatever the user's switch says.
bool vrSqlRowShown()
{
    return !vrNativeMode() && gSettings.dialog.viewReport.iViewSQLQuery != 0;
}

/* ---- items ---- */

DialogItem* vrItemById(MSDialog* db, Int32 id)
{
    const int count = mdlDialog_itemGetCount(db);
    // The id alone is compared, not the item's type, so ids have to be distinct across the whole
    // of kItems. The first match wins.
    for (int i = 0; i < count; ++i)
        if (DialogItem* item = mdlDialog_itemGetByIndex(db, i); item && item->id == id)
            return item;
    return nullptr;
}

void vrShowItem(MSDialog* db, Int32 id, bool shown)
{
    // An id the dialog does not have is passed over without an error.
    if (DialogItem* item = vrItemById(db, id))
    {
        if (shown)
            mdlDialog_itemShow(db, item->itemIndex, false);
        else
            mdlDialog_itemHide(db, item->itemIndex, false);
    }
}

void vrPlaceItem(MSDialog* db, Int32 id, int x, int y, int width, int height)
{
    DialogItem* item = vrItemById(db, id);
    if (!item)
        return;
    // Starts from the item's present extent and replaces the parts that were given. A negative x
    // or y, or a width or height of 0 or less, keeps the old value: (-1, -1, w - 12, -1) changes
    // the width and nothing else.
    Sextent extent = item->extent;
    if (x >= 0)
        extent.x = Int16(x);
    if (y >= 0)
        extent.y = Int16(y);
    if (width > 0)
        extent.width = Int16(width);
    if (height > 0)
        extent.height = Int16(height);
    mdlDialog_itemSetExtent(db, item->itemIndex, &extent, false);
}

/* The list box fitted to the dialog's height (dialog units), below the SQL row or without it. */
void vrFitListBox(MSDialog* db, int width, int height)
{
    const bool sql = vrSqlRowShown();
    const int  top = sql ? VR_LIST_TOP : VR_LIST_TOP_NOSQL;
    const int  margin = sql ? VR_MARGIN : VR_MARGIN_NOSQL;
    // For a height of 300 with the SQL row the list starts at 114 and is 180 high; without the row
    // it starts at 84 and is 210 high. Both end at 294. A very low dialog still gets a list of one
    // row's height.
    vrPlaceItem(db, VIEWREP_ITEM_ListBox, 6, top, width - 12, std::max(HOST_LIST_ROW_HEIGHT, height - margin));
}

void vrSetMarks(MSDialog* db)
{
    DialogItem* bar = mdlDialog_itemGetByTypeAndId(db, RTYPE_MenuBar, VIEWREP_ITEM_MenuBar, 0);
    if (!bar)
        return;
    // This runs at each update of the dialog, so the menu is inserted when it is missing and not a
    // second time.
    if (!mdlDialog_menuBarFindMenu(bar->rawItemP, RTYPE_PulldownMenu, VIEWREP_MENU_Options))
        mdlDialog_menuBarInsertMenu(bar->rawItemP, &kOptionsMenu, -1);
    MenuRef* menu = mdlDialog_menuBarFindMenu(bar->rawItemP, RTYPE_PulldownMenu, VIEWREP_MENU_Options);
    if (!menu)
        return;
    const DICTIONARY_SETTINGS_PROMPTS_DISABLED& p = gSettings.dialog.prompts.disabled;
    const bool on[] = {p.iViewReportConformTo != 0,
                       p.iViewReportDrop != 0,
                       p.iViewReportDelete != 0,
                       p.iDisplayConformingElms != 0,
                       gSettings.dialog.viewReport.biDontShowConformingElms,
                       gSettings.dialog.report.options.biDisplayIcons};
    // The switches and kOptionItems are paired by position, and the loop runs over the switches. A
    // new menu item therefore needs its switch at the same place in the array above. An item the
    // menu does not hold is skipped.
    for (size_t i = 0; i < sizeof on / sizeof on[0]; ++i)
    {
        const int index = mdlDialog_menuBarFindItem(menu, kOptionItems[i].searchId);
        if (index >= 0)
            mdlDialog_textPDMItemSetMark(menu, index, on[i] ? 2 : 1);
    }
}

/* The kind buttons the batch dialog's last page offers. */
void vrOfferKinds(MSDialog* db)
{
    // Button 40113 is in none of the lists below, so it keeps the state the resource gave it. That
    // is why viewRepCmd_open can start on the information table for any page. A page other than
    // the three leaves all buttons as they are.
    const int page = gSettings.dialog.batchProcess.iLastTabPage;
    auto show = [db](std::initializer_list<Int32> ids, bool shown) {
        for (Int32 id : ids)
            vrShowItem(db, id, shown);
    };
    if (page == VR_PAGE_Report)
    {
        show({40111, 40112, 40114, 40118}, true);
        show({40115, 40116, 40117}, false);
    }
    else if (page == VR_PAGE_Batch)
        show({40111, 40112, 40114, 40115, 40116, 40117, 40118}, false);
    else if (page == VR_PAGE_Replace)
    {
        show({40111, 40112, 40114, 40118}, false);
        show({40115, 40116, 40117}, true);
    }
}

/* ---- icons ---- */

/* The number inside "(n)" of a ByLevel or ByCell text, or the text itself. */
std::wstring vrContainedValue(const std::wstring& text)
{
    // The closing bracket is looked for from the opening one on, so "ByLevel (3)" gives "3".
    // Without such a pair the result is an empty string, which vrIsInteger refuses in the callers.
    const size_t open = text.find(L'('), close = text.find(L')', open == std::wstring::npos ? 0 : open);
    if (open == std::wstring::npos || close == std::wstring::npos)
        return std::wstring();
    return text.substr(open + 1, close - open - 1);
}

// Finds the word anywhere in the text, in upper or lower case, so "bylevel (2)" and "ByLevel" both
// count.
bool vrHasWord(const std::wstring& text, const wchar_t* word)
{
    std::wstring lower(text), w(word);
    for (auto& c : lower)
        c = wchar_t(std::towlower(wint_t(c)));
    for (auto& c : w)
        c = wchar_t(std::towlower(wint_t(c)));
    return lower.find(w) != std::wstring::npos;
}

// The bracketed spellings match in lower case only; the bare word matches in any case.
bool vrMeansNone(const std::wstring& text)
{
    return text == L"<none>" || text == L"(none)" || _wcsicmp(text.c_str(), L"none") == 0;
}

int vrStyleIcon(const std::wstring& value)
{
    // Styles 0 to 7 have icons -3 to -10, so style 2 gives -5, written plainly or as "ByLevel
    // (2)". A plain value that is no number or lies outside that range gets -60517, as does a
    // bracketed number above 7. A negative number in brackets counts as 0.
    const bool byLevel = vrHasWord(value, L"ByLevel"), byCell = vrHasWord(value, L"ByCell");
    long number = 0;
    if (byLevel || byCell)
    {
        const std::wstring inner = vrContainedValue(value);
        if (!vrIsInteger(inner.c_str(), &number))
            return -17;   /* a custom style */
        return number > 7 ? -60517 : int(-std::max(0L, number) - 3);
    }
    if (!vrIsInteger(value.c_str(), &number) || number < 0 || number > 7)
        return -60517;
    return int(-number - 3);
}

int vrWeightIcon(const std::wstring& value)
{
    // Weights 0 to 31 have icons -11 to -42: weight 5 gives -16, and 40 is brought down to 31 and
    // gives -42. Text without a number returns 0, which viewRep_setIconByColumnName takes as no
    // icon.
    std::wstring text = value;
    if (vrHasWord(value, L"ByLevel") || vrHasWord(value, L"ByCell"))
        text = vrContainedValue(value);
    long weight = 0;
    if (!vrIsInteger(text.c_str(), &weight))
        return 0;
    return int(-std::clamp(weight, 0L, 31L) - 11);
}

/* The active model's font list, read once for a whole list of cells while a scope holds it. */
ListModel* sFonts = nullptr;

// The scope that finds sFonts null reads the list and frees it at its end; a scope opened inside
// it does nothing. So vrFontNumber can open one for itself for a single cell, while vrFillList and
// viewRep_updateAllIcons hold an outer one and the fonts are not read again for each cell.
class VrFontScope
{
public:
    VrFontScope() : owner(!sFonts)
    {
        if (owner)
            sFonts = mdlFont_createNameListModel(qxDgnFile_getActiveModel(), 2);
    }
    ~VrFontScope()
    {
        if (owner && sFonts)
        {
            mdlListModel_destroy(sFonts, true);
            sFonts = nullptr;
        }
    }
    // A copy would carry the owner flag too, and the font list would be destroyed while the other
    // scope still counted on it.
    VrFontScope(const VrFontScope&) = delete;
    VrFontScope& operator=(const VrFontScope&) = delete;

private:
    bool owner;
};

/* The font number of a name or number in the active model; -1 when it has none. */
long vrFontNumber(const std::wstring& value)
{
    long number = 0;
    // A value that is already a number is returned as it stands, without asking whether the model
    // has such a font.
    if (vrIsInteger(value.c_str(), &number))
        return number;
    VrFontScope fonts;
    long found = -1;
    // Each row holds the font's name in cell 0 and its number in cell 1. Names are compared
    // without regard to case, and the loop ends once a number of 0 or more was found. With no font
    // list the result stays -1.
    for (int i = 0; sFonts && i < mdlListModel_getRowCount(sFonts) && found < 0; ++i)
    {
        ListRow* row = mdlListModel_getRowAtIndex(sFonts, i);
        const MSWChar* name = mdlListCell_getStringValue(mdlListRow_getCellAtIndex(row, 0));
        if (name && _wcsicmp(name, value.c_str()) == 0)
            mdlListCell_getLongValue(mdlListRow_getCellAtIndex(row, 1), &found);
    }
    return found;
}

void vrSetColourIcon(ListCell* cell, const std::wstring& value)
{
    MdlDescP owner = nullptr;
    long colour = 0;
    std::wstring text = value;
    int icon = -76;
    if (vrHasWord(value, L"ByLevel"))
    {
        icon = -60524;
        text = vrContainedValue(value);
    }
    else if (vrHasWord(value, L"ByCell"))
    {
        icon = -60527;
        text = vrContainedValue(value);
    }
    // The icon tells where the colour comes from: -60524 by level, -60527 by cell, -15301 a plain
    // number above 255, -76 anything else. The tint comes from the number, so "ByLevel (3)" shows
    // the by-level icon in colour 3 of the active model.
    const bool known = vrIsInteger(text.c_str(), &colour) && colour >= 0;
    if (known && colour > 255 && icon == -76)
        icon = -15301;
    mdlListCell_setIcon(cell, RTYPE_Icon, icon, owner);
    RgbColorDef rgb{};
    // Without a usable colour number, or when the host has no RGB value for it, a null colour is
    // set in place of a tint.
    if (known && mdlColor_elementColorToRGB(&rgb, UInt32(colour), qxDgnFile_getActiveModel()) == SUCCESS)
        mdlListCell_setIconColor(cell, &rgb);
    else
        mdlListCell_setIconColor(cell, nullptr);
}

/* The text of a true colour (above 255): its red, green and blue; empty otherwise. */
std::wstring vrTrueColourText(const wchar_t* value)
{
    long colour = 0;
    RgbColorDef rgb{};
    // A by-level or by-cell text is not a whole integer and so gives an empty string, as do the
    // table colours 0 to 255. vrFillCell then shows the value itself.
    if (!vrIsInteger(value, &colour) || colour <= 255 ||
        mdlColor_elementColorToRGB(&rgb, UInt32(colour), qxDgnFile_getActiveModel()) != SUCCESS)
        return std::wstring();
    return vrFormat(L"%d,%d,%d", int(rgb.red), int(rgb.green), int(rgb.blue));
}

/* ---- rows ---- */

/* SQL types of the host descriptor. */
enum
{
    VR_SQL_Char = 1,
    VR_SQL_Numeric = 2,
    VR_SQL_Decimal = 3,
    VR_SQL_Integer = 4,
    VR_SQL_SmallInt = 5,
    VR_SQL_Flag = 6,
    VR_SQL_Real = 7,
    VR_SQL_Double = 8,
    VR_SQL_BigInt = -5,
    VR_SQL_Bit = -7,
};

/* A column's length; the maker layer gives a character column's size as its precision. */
int vrColumnLength(const MS_sqldaW& columns, int column)
{
    // A length other than 0 wins; the precision stands in when the length is 0 or absent, and
    // either array may be null. A character column with length 0 and precision 1 thus has length 1
    // and counts as a flag in vrIsFlagType.
    const int length = columns.length ? columns.length[column] : 0;
    return length || !columns.precision ? length : columns.precision[column];
}

bool vrIsFlagType(int type, int length)
{
    // A character column one character long is taken as an on/off flag. Because such a column may
    // hold other letters, vrFillCell looks at the value as well before it draws the icon.
    return type == VR_SQL_Flag || (type == VR_SQL_Char && length == 1);
}

// The flags viewrep_buildListBox gives to a column it inserts. Small integer, decimal, real and
// double columns get 0, the same as longer text.
UInt32 vrColumnFlags(int type, int length)
{
    if (type == VR_SQL_Numeric || type == VR_SQL_Integer)
        return 32;
    if (vrIsFlagType(type, length) || type == VR_SQL_Bit)
        return 64;
    return 0;
}

std::wstring vrCut(const wchar_t* text)
{
    std::wstring out(text ? text : L"");
    if (out.size() > VR_CELL_MAX)
        out.resize(VR_CELL_MAX);
    return out;
}

void vrFillCell(MSDialog* db, ListCell* cell, const MS_sqldaW& row, int column, const std::wstring& name)
{
    const wchar_t* value = row.value[column];
    // A null value leaves the cell as it was created, with no text and no icon.
    if (!value)
        return;
    const int type = row.type ? row.type[column] : 0;
    const int length = vrColumnLength(row, column);
    long whole = 0;
    double real = 0;
    // Both the column's type and the text have to say integer. A value that does not parse falls
    // through to the cases below and ends as plain text, so nothing is lost.
    if ((type == VR_SQL_Integer || type == VR_SQL_SmallInt || type == VR_SQL_BigInt) && vrIsInteger(value, &whole))
    {
        mdlListCell_setLongValue(cell, whole);
        mdlListCell_setDisplayText(cell, vrFormat(L"%ld", whole).c_str());
        return;
    }
    if ((type == VR_SQL_Numeric || type == VR_SQL_Decimal || type == VR_SQL_Real || type == VR_SQL_Double) &&
        vrIsNumber(value, &real))
    {
        // The cell keeps the full number while its display text is rounded to five decimals and
        // trimmed: 2.123456 is shown as 2.12346.
        mdlListCell_setDoubleValue(cell, real);
        mdlListCell_setDisplayText(cell, vrTrimmedDouble(real).c_str());
        return;
    }
    // A flag column is drawn as an icon when its value starts with 0 or 1; a one-character column
    // holding "A" goes on as text. A bit column is drawn as an icon for any value, on for a
    // leading 1 and off otherwise.
    if ((vrIsFlagType(type, length) && (value[0] == L'0' || value[0] == L'1')) || type == VR_SQL_Bit)
    {
        mdlListCell_setStringValue(cell, vrCut(value).c_str(), false);
        mdlListCell_setIcon(cell, RTYPE_Icon, value[0] == L'1' ? VIEWREP_ICON_FlagOn : VIEWREP_ICON_FlagOff,
                            mdlSystem_getCurrMdlDesc());
        return;
    }
    // A copy of its own, because viewRep_setIconByColumnName takes changeable text and the row
    // belongs to its source.
    std::wstring text = vrCut(value);
    if (gSettings.dialog.report.options.biDisplayIcons)
        viewRep_setIconByColumnName(db, cell, const_cast<wchar_t*>(name.c_str()), text.data());
    // For a colour above 255 the cell shows "red,green,blue" but keeps the number as its string
    // value. viewRep_updateAllIcons reads that string value, so it can work out the icon again.
    std::wstring shown = name == L"Line_Colour" ? vrTrueColourText(text.c_str()) : std::wstring();
    mdlListCell_setStringValue(cell, text.c_str(), shown.empty());
    if (!shown.empty())
        mdlListCell_setDisplayText(cell, shown.c_str());
}

/* The rows to show: a cursor on the reporting database or the Rows of a native file. */
class VrRows
{
public:
    ~VrRows()
    {
        // The row is freed before its cursor is closed. The native reader is a member and frees
        // its own document and rows.
        freeRow();
        if (cursorOpen)
            qxDB_closeCursorByID(cursor);
    }
    /* The next row, or null after the last. */
    const MS_sqldaW* next()
    {
        // An open cursor decides the source; without one the rows come from the native file. A
        // returned row lives until the next call, which frees it, so keep copies of anything
        // needed longer.
        if (!cursorOpen)
            return native.next();
        freeRow();
        if (qxDB_fetchRowByID(&row, cursor) == QX_SUCCESS)
            return &row;
        // Clears the descriptor after the last row or a failed fetch, so freeRow sees 0 columns
        // and does not free it again.
        row = MS_sqldaW{};
        return nullptr;
    }
    void freeRow()
    {
        // A column count other than 0 marks a descriptor that holds a row to free. Clearing it
        // afterwards makes a second call harmless.
        if (row.numColumns)
            qxDB_freeSQLDADescriptor(&row);
        row = MS_sqldaW{};
    }
    const MS_sqldaW& templ() const { return native.templ; }

    // Filled when viewRep_submit opens the query. The flag below may be set only after that
    // succeeded, since the destructor closes the cursor on its strength.
    UInt16        cursor = 0;
    bool          cursorOpen = false;
    ReportXmlRows native;
    MS_sqldaW     row{};
};

/* One SELECT statement: SELECT first and no ';' outside quotes except a final one. */
bool vrIsOneSelect(const std::wstring& query)
{
    const size_t first = query.find_first_not_of(L" \t\r\n");
    // Asks for at least one character after the keyword, which also makes the read of query[first
    // + 6] below valid.
    if (first == std::wstring::npos || query.size() - first < 7 || _wcsnicmp(query.c_str() + first, L"SELECT", 6) != 0)
        return false;
    const wchar_t after = query[first + 6];
    // The keyword has to end here, so "SELECTED" is refused while "SELECT*" and "SELECT(" pass.
    if (!(std::iswspace(wint_t(after)) || after == L'*' || after == L'('))
        return false;
    // Holds the character that ends the current quotation, or 0 outside one; an opening square
    // bracket waits for its closing one. A doubled quote closes and reopens at once, so the
    // semicolon in 'it''s; so' is still inside. Outside quotes the first semicolon decides:
    // "SELECT 1; " passes and "SELECT 1; SELECT 2" does not.
    wchar_t quote = 0;
    for (size_t i = first; i < query.size(); ++i)
    {
        const wchar_t c = query[i];
        if (quote)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == L'\'' || c == L'"' || c == L'`' || c == L'[')
            quote = c == L'[' ? L']' : c;
        else if (c == L';')
            return query.find_first_not_of(L" \t\r\n", i + 1) == std::wstring::npos;
    }
    // A quotation left open at the end refuses the query.
    return quote == 0;
}

/* The reporting database attached when another one is active. */
int vrAttachStore()
{
    const std::wstring store = vrWideOf(gSettings.dialog.report.cDatabaseNameA);
    // No name, or one that is already active, needs no attaching; the result then depends on
    // whether there is a connection at all.
    if (store.empty() || qxDB_isDBActive(store.c_str()))
        return qxDB_isConnected() ? QX_SUCCESS : QX_ERROR;
    // Stays empty when no directory is configured, and is handed on like that.
    std::wstring dsnPath;
    if (const TChar* path = gSettings.config.cReportFileDsnDirP)
    {
        std::vector<WChar> wide(4 * qxTChar_strlen(path) + 1, 0);
        qxTChar_towcs(wide.data(), path, wide.size() - 1);
        dsnPath = wide.data();
    }
    return qxDB_attachDatabase(store.c_str(), dsnPath.c_str());
}

std::wstring vrReportFilePath(const wchar_t* table)
{
    wchar_t path[MAXFILELENGTH] = L"";
    // An empty string stands for failure, here and in vrTableNameOf, so callers test for empty
    // before they use the result.
    if (disciplineFile_buildReportFileName(path, table, L"xml", false) != QX_SUCCESS)
        return std::wstring();
    return path;
}

std::wstring vrTableNameOf(int kind)
{
    wchar_t table[REPORT_TABLE_NAME_SIZE] = L"";
    const std::wstring internal = vrWideOf(gSettings.dialog.report.cReportNameA);
    if (report_getReportName(table, internal.c_str(), kind) != QX_SUCCESS)
        return std::wstring();
    return table;
}

void vrEmptyList(RawItemHdr* listBox)
{
    const int columns = mdlDialog_listBoxGetNumColumns(listBox);
    // From the last column to the first, so a deletion does not shift the indexes still to come.
    // The one column put back carries the message as its title.
    for (int c = columns - 1; c >= 0; --c)
        mdlDialog_listBoxDeleteColumn(listBox, c);
    mdlDialog_listBoxInsertColumn(listBox, 0, VR_EMPTY_COLUMN_WIDTH, VR_COLUMN_MAX_CHARS, 0,
                                  vrNativeMode() ? L"Report is Empty" : L"SQL Query returned no rows");
}

/* The list's rows from the source; the list keeps what it has when the columns fail. */
void vrFillList(MSDialog* db, RawItemHdr* listBox, VrRows& rows)
{
    if (ListModel* old = mdlDialog_listBoxGetListModelP(listBox))
    {
        // The old model is taken off the list before it is destroyed, so the list box does not
        // point at freed rows in between.
        mdlDialog_listBoxSetListModelP(listBox, nullptr, mdlDialog_listBoxGetNumColumns(listBox));
        mdlListModel_destroy(old, true);
    }
    VrFontScope      fonts;
    // The first row is fetched before any column is made, since a cursor's rows bring their own
    // column description. No row means 0 columns, and that leads to the empty-list message at the
    // end.
    const MS_sqldaW* first = rows.next();
    const int        columns = first ? first->numColumns : 0;
    ListModel*       model = mdlListModel_create(std::max(columns, 1));
    mdlDialog_listBoxSetListModelP(listBox, model, std::max(1, mdlDialog_listBoxGetNumColumns(listBox)));
    bool built = columns > 0;
    if (built)
    {
        // A database row names its own columns; a native file has them in its template. The cast
        // serves the parameter type: viewrep_buildListBox reads the descriptor and does not change
        // it.
        MS_sqldaW* shape = const_cast<MS_sqldaW*>(rows.cursorOpen ? first : &rows.templ());
        built = viewrep_buildListBox(shape, listBox) == QX_SUCCESS;
    }
    if (built)
    {
        const MS_sqldaW* shape = rows.cursorOpen ? first : &rows.templ();
        // Copied because, with a cursor, the first row is freed by the next call of rows.next()
        // while the names are needed for all the rows.
        std::vector<std::wstring> names;
        for (int c = 0; c < columns; ++c)
            names.push_back(c < shape->numColumns && shape->name && shape->name[c] ? shape->name[c] : L"");
        int count = 0;
        for (const MS_sqldaW* row = first; row; row = rows.next())
        {
            ListRow* listRow = mdlListRow_create(model);
            // Bounded by both counts, so a row with fewer columns than the first leaves its last
            // cells empty.
            for (int c = 0; c < columns && c < row->numColumns; ++c)
                vrFillCell(db, mdlListRow_getCellAtIndex(listRow, c), *row, c, names[size_t(c)]);
            mdlListModel_addRow(model, listRow);
            if (++count == VIEWREP_MAX_ROWS)
            {
                mdlOutput_messageCenter(11, L"Showing the first 65,535 report records",
                                        L"The Quillmarsh Report Viewer can only show the first 65,535 records of "
                                        L"a report in the Listbox.",
                                        0);
                break;
            }
        }
    }
    // Depends on the row count and not on the build: when rows came but their columns could not be
    // made, this message is not shown.
    if (columns == 0)
        vrEmptyList(listBox);
    mdlDialog_listBoxNRowsChangedRedraw(listBox, true);
    mdlDialog_listBoxSetTopRow(listBox, 0);
}

/* The dialog's size in dialog units, from the saved pixels (0: the start size). */
void vrSavedSize(MSDialog* db, int* width, int* height)
{
    // Both results are pixels: the saved size, or the default converted from dialog units. Callers
    // that lay out items convert them back with mdlDialog_toDCoord, while viewRepCmd_open uses
    // them directly for the window.
    const DICTIONARY_SETTINGS_VIEWREPORT& v = gSettings.dialog.viewReport;
    *width = v.iLastDialogWidth ? v.iLastDialogWidth : mdlDialog_toPixels(db, VIEWREP_DEFAULT_WIDTH);
    *height = v.iLastDialogHeight ? v.iLastDialogHeight : mdlDialog_toPixels(db, VIEWREP_DEFAULT_HEIGHT);
}

bool vrReportAllowed()
{
    // The login comes first; the right to reports is checked only once that has passed.
    return admin_loginGate() && admin_rightGate(USERS_RIGHT_Report, TEXT("Report"));
}

} // namespace viewrep

const MdlResourceEntry* const viewRep_resources = viewrep::kEntries;
const int viewRep_resourceCount = int(sizeof viewrep::kEntries / sizeof viewrep::kEntries[0]);

int viewRep_getDialogItems(MSDialog** dialog, RawItemHdr** listBox, ListModel** model)
{
    MSDialog*   db = mdlDialog_find(VIEWREP_DIALOG_ID, nullptr);
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, VIEWREP_ITEM_ListBox, 0) : nullptr;
    ListModel*  rows = item ? mdlDialog_listBoxGetListModelP(item->rawItemP) : nullptr;
    // The dialog itself is needed in any case, the list box and its model only when asked for.
    // Nothing is written until all that was asked for is there. viewRep_submit asks for no model,
    // so it also works on a list that has none.
    if (!db || ((listBox || model) && !item) || (model && !rows))
        return QX_ERROR;
    if (dialog)
        *dialog = db;
    if (listBox)
        *listBox = item->rawItemP;
    if (model)
        *model = rows;
    return QX_SUCCESS;
}

int viewRep_resizeDialog(MSDialog* dialog, int width, int height)
{
    using namespace viewrep;
    if (!dialog)
        return QX_ERROR;
    // The arguments are pixels and the layout is in dialog units. At a width of 540 the group gets
    // 528, the query field 384, and the Submit button starts at 462, the same as in kItems. The
    // right-hand gap of 6 stays for other widths.
    const int w = mdlDialog_toDCoord(dialog, width), h = mdlDialog_toDCoord(dialog, height);
    vrPlaceItem(dialog, VIEWREP_ITEM_Group, -1, -1, w - 12, -1);
    vrPlaceItem(dialog, VIEWREP_ITEM_SqlQuery, -1, -1, w - 156, -1);
    vrPlaceItem(dialog, VIEWREP_ITEM_Submit, w - 78, -1, -1, -1);
    vrFitListBox(dialog, w, h);
    return QX_SUCCESS;
}

int viewrep_updateDialog(MSDialog* dialog)
{
    using namespace viewrep;
    if (!dialog)
        return QX_ERROR;
    // The list is hidden while items move and is shown again last, after the query row has been
    // shown or hidden. vrFitListBox reads the same switch as the lines below, so the setting has
    // to be changed before this call.
    vrShowItem(dialog, VIEWREP_ITEM_ListBox, false);
    int width = 0, height = 0;
    vrSavedSize(dialog, &width, &height);
    viewRep_resizeDialog(dialog, width, height);
    const bool sql = vrSqlRowShown();
    vrShowItem(dialog, VIEWREP_ITEM_SqlQuery, sql);
    vrShowItem(dialog, VIEWREP_ITEM_Submit, sql);
    vrShowItem(dialog, VIEWREP_ITEM_ListBox, true);
    vrSetMarks(dialog);
    return QX_SUCCESS;
}

int viewRep_getSqlQuery(char* query, int size, wchar_t* tableName, int kind)
{
    using namespace viewrep;
    if (!query || size < 1)
        return QX_ERROR;
    // Emptied before the other checks, so a failure below leaves an empty query instead of the
    // previous one.
    query[0] = 0;
    if (!tableName)
        return QX_ERROR;
    const DICTIONARY_SETTINGS_REPORT_SQLQUERY& q = gSettings.dialog.report.sqlQuery;
    const char* templ = nullptr;
    switch (kind)
    {
    case REPORT_TABLE_Info: templ = q.cInfoA; break;
    case REPORT_TABLE_Design: templ = q.cDesignA; break;
    case REPORT_TABLE_AllErrors: templ = q.cAllErrorsA; break;
    case REPORT_TABLE_ErrorSummary: templ = q.cErrorSummaryA; break;
    case REPORT_TABLE_FeatureSummary: templ = q.cFeatureSummaryA; break;
    case REPORT_TABLE_Watermarks: templ = q.cWatermarksA; break;
    case REPORT_TABLE_SearchReplace: templ = q.cSearchReplaceA; break;
    case REPORT_TABLE_MatchList: templ = q.cMatchListA; break;
    case REPORT_TABLE_MatchSummary: templ = q.cMatchSummaryA; break;
    default: return QX_ERROR;
    }
    const std::wstring quoted = report_sqlTableName(tableName);
    if (quoted.empty())
        return QX_ERROR;
    // The size of cInfoA is used for whichever template was picked, so the template fields must
    // all be of that size.
    std::wstring text = vrWideField(templ, sizeof q.cInfoA);
    const std::wstring marker = L"<TABLE>", name = quoted;
    // The search goes on behind the inserted name, so a name that contained the marker itself
    // would not be replaced without end. A template may hold the marker several times.
    for (size_t at = text.find(marker); at != std::wstring::npos; at = text.find(marker, at + name.size()))
        text.replace(at, marker.size(), name);
    qxData_wideToCp1252Field(query, size_t(size), text.c_str());
    // Terminates the query even if the conversion filled the whole field.
    query[size - 1] = 0;
    return QX_SUCCESS;
}

int viewrep_buildListBox(MS_sqldaW* columns, RawItemHdr* listBox)
{
    using namespace viewrep;
    if (!columns || !listBox)
        return QX_ERROR;
    const int wanted = columns->numColumns;
    // Surplus columns go from the end and missing ones are added there, so that the loop below
    // finds exactly the wanted number and can renew each in place.
    for (int c = mdlDialog_listBoxGetNumColumns(listBox) - 1; c >= wanted; --c)
        if (mdlDialog_listBoxDeleteColumn(listBox, c) != SUCCESS)
            return QX_ERROR;
    for (int c = mdlDialog_listBoxGetNumColumns(listBox); c < wanted; ++c)
        if (mdlDialog_listBoxInsertColumn(listBox, c, VR_NEW_COLUMN_WIDTH, VR_COLUMN_MAX_CHARS, 0, L"") != SUCCESS)
            return QX_ERROR;
    for (int c = 0; c < wanted; ++c)
    {
        const wchar_t* name = columns->name && columns->name[c] ? columns->name[c] : L"";
        const int type = columns->type ? columns->type[c] : 0, length = vrColumnLength(*columns, c);
        /* the flags go with an inserted column, so each column is made afresh in its place */
        const int width = std::max(0, mdlDialog_listBoxGetColumnWidth(listBox, c));
        // The width was read before the deletion, so a column keeps its width from one report to
        // the next. A width of 0 becomes the default of 48.
        if (mdlDialog_listBoxDeleteColumn(listBox, c) != SUCCESS ||
            mdlDialog_listBoxInsertColumn(listBox, c, width ? width : VR_NEW_COLUMN_WIDTH, VR_COLUMN_MAX_CHARS,
                                          vrColumnFlags(type, length), name) != SUCCESS)
            return QX_ERROR;
    }
    return QX_SUCCESS;
}

int viewRep_setIconByColumnName(MSDialog* owner, ListCell* cell, wchar_t* columnName, wchar_t* value)
{
    using namespace viewrep;
    (void)owner;
    if (!cell || !columnName)
        return QX_ERROR;
    const std::wstring column = columnName, text = value ? value : L"";
    // An empty value is a success that leaves the cell's icon alone.
    if (text.empty())
        return QX_SUCCESS;
    int icon = 0;
    // Column names have to match exactly, case included. A name that is in none of the branches
    // leaves icon at 0.
    if (column == L"Type" || column == L"Feature_Type")
    {
        QXLIB_SYMBOLOGYDIALOG settings{};
        if (feature_getFeatureTypeByName(&settings, text.c_str(), false) == QX_SUCCESS)
            icon = feature_getIconByType(0, settings.iType, false, false);
    }
    else if (column == L"Text_Style")
        icon = vrMeansNone(text) ? 0 : -6306;
    else if (column == L"Dim_Style")
        icon = vrMeansNone(text) ? 0 : -89;
    else if (column == L"Line_Style")
        icon = vrStyleIcon(text);
    else if (column == L"Line_Weight")
        icon = vrWeightIcon(text);
    else if (column == L"Line_Colour")
    {
        // Colour goes its own way because it sets a tint along with the icon.
        vrSetColourIcon(cell, text);
        return QX_SUCCESS;
    }
    else if (column == L"Text_Font")
    {
        const long font = vrFontNumber(text);
        // Numbers below 256 give -5403, 256 to 1023 give -5402 and 1024 to 65535 give -5401.
        // Anything outside, including the -1 for an unknown name, gives no icon.
        icon = font < 0 || font > 65535 ? 0 : font < 256 ? -5403 : font < 1024 ? -5402 : -5401;
    }
    // 0 means nothing to set; an icon the cell already has is not removed.
    if (icon)
        mdlListCell_setIcon(cell, RTYPE_Icon, icon, nullptr);
    return QX_SUCCESS;
}

int viewRep_updateAllIcons()
{
    MSDialog*   db = nullptr;
    RawItemHdr* listBox = nullptr;
    ListModel*  model = nullptr;
    if (viewRep_getDialogItems(&db, &listBox, &model) != QX_SUCCESS)
        return QX_ERROR;
    // With icons switched off nothing is touched and icons already in the cells stay. Taking them
    // away needs the list filled again, which is why viewRepCmd_toggleIcons queues a submit.
    if (!gSettings.dialog.report.options.biDisplayIcons)
        return QX_SUCCESS;
    viewrep::VrFontScope fonts;
    const int columns = mdlListModel_getColumnCount(model);
    std::vector<std::wstring> titles;
    for (int c = 0; c < columns; ++c)
    {
        // The titles are the column names viewrep_buildListBox gave the list, so they serve as the
        // keys for the icons. They are read once for all rows.
        const MSWChar* title = mdlDialog_listBoxGetColumnTitle(listBox, c);
        titles.push_back(title ? title : L"");
    }
    for (int r = 0; r < mdlListModel_getRowCount(model); ++r)
    {
        ListRow* row = mdlListModel_getRowAtIndex(model, r);
        for (int c = 0; c < columns; ++c)
        {
            ListCell*      cell = mdlListRow_getCellAtIndex(row, c);
            const MSWChar* value = mdlListCell_getStringValue(cell);
            if (value && *value)
            {
                // The string value and not the display text, so a true colour arrives as its
                // number. The copy is there because the call takes changeable text.
                std::wstring text = value;
                viewRep_setIconByColumnName(db, cell, titles[size_t(c)].data(), text.data());
            }
        }
    }
    mdlDialog_listBoxNRowsChangedRedraw(listBox, true);
    return QX_SUCCESS;
}

int viewrep_saveReport(wchar_t* path)
{
    using namespace viewrep;
    RawItemHdr* listBox = nullptr;
    ListModel*  model = nullptr;
    if (!path || !*path || viewRep_getDialogItems(nullptr, &listBox, &model) != QX_SUCCESS)
        return QX_ERROR;
    WChar extension[MAXEXTENSIONLENGTH] = L"";
    qxFile_parseNameW(path, nullptr, nullptr, nullptr, extension);
    // A txt extension gives padded columns under a title line; any other extension gives
    // comma-separated records without titles.
    const bool padded = _wcsicmp(extension, L"txt") == 0;
    /* written beside the old file and renamed over it, so a failed save keeps the old one */
    const std::wstring work = std::wstring(path) + L".new";
    QXTextFile file{};
    if (qxTextFile_open(&file, vrTOf(work).c_str(), QXTEXTFILE_WRITE) != QX_SUCCESS)
        return QX_ERROR;
    int status = QX_SUCCESS;
    if (padded)
    {
        const int columns = mdlListModel_getColumnCount(model);
        std::vector<int> widths(size_t(std::max(columns, 1)), 0);
        std::wstring titles;
        int total = 0;
        for (int c = 0; c < columns; ++c)
        {
            const MSWChar* title = mdlDialog_listBoxGetColumnTitle(listBox, c);
            // A column is as wide as its longest text, title included, plus 4 for the gap: a title
            // of 5 characters over a longest cell of 12 gives 16. The same widths go to the list
            // export below, so titles and rows line up.
            size_t widest = title ? std::wcslen(title) : 0;
            for (int r = 0; r < mdlListModel_getRowCount(model); ++r)
            {
                const ListCell* cell = mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, r), c);
                const MSWChar*  text = mdlListCell_getDisplayText(cell);
                if (!text)
                    text = mdlListCell_getStringValue(cell);
                widest = std::max(widest, text ? std::wcslen(text) : 0);
            }
            widths[size_t(c)] = int(widest) + 4;
            total += widths[size_t(c)];
            titles += vrFormat(L"%-*ls", widths[size_t(c)], title ? title : L"");
        }
        /* the rows below end their lines as the list export does */
        status = qxTextFile_putString(&file, vrTOf(titles + L"\r\n").c_str(), 1);
        if (status == QX_SUCCESS)
            status = qxTextFile_putString(&file, vrTOf(std::wstring(size_t(total), L'-') + L"\r\n").c_str(), 1);
        if (status == QX_SUCCESS)
            status = qxListBox_exportListModelToTextFile(&file, listBox, nullptr, widths.data());
    }
    else
    {
        /* one record a row: a cell holding the separator, a quote, a line break or the
           comment mark is quoted, its quotes doubled */
        const int columns = mdlListModel_getColumnCount(model);
        for (int r = 0; status == QX_SUCCESS && columns > 0 && r < mdlListModel_getRowCount(model); ++r)
        {
            std::wstring line;
            for (int c = 0; c < columns; ++c)
            {
                const ListCell* cell = mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, r), c);
                const MSWChar*  text = cell ? mdlListCell_getDisplayText(cell) : nullptr;
                if (!text && cell)
                    text = mdlListCell_getStringValue(cell);
                // A cell without any text is written as a single blank.
                std::wstring value = text ? text : L" ";
                if (value.find_first_of(L",\"\r\n#") != std::wstring::npos)
                {
                    // Steps over both the added quote and the one it doubles; a step of 1 would
                    // find the same quote again and never end. The value a"b becomes a""b and,
                    // once wrapped, "a""b".
                    for (size_t at = value.find(L'"'); at != std::wstring::npos; at = value.find(L'"', at + 2))
                        value.insert(at, 1, L'"');
                    value = L"\"" + value + L"\"";
                }
                line += (c ? L"," : L"") + value;
            }
            status = qxTextFile_putString(&file, vrTOf(line + L"\r\n").c_str(), 1);
        }
    }
    // The file is closed whatever happened before, and a failed close counts as a failed save,
    // since the last text may reach the disk only then. The rename below needs both to have gone
    // well.
    if (qxTextFile_close(&file) != QX_SUCCESS && status == QX_SUCCESS)
        status = QX_ERROR;
    if (status == QX_SUCCESS && qxFile_renameOver(vrTOf(work).c_str(), vrTOf(path).c_str()) != 0)
        status = QX_ERROR;
    return status;
}

int viewRep_submit()
{
    using namespace viewrep;
    MSDialog*   db = nullptr;
    RawItemHdr* listBox = nullptr;
    if (viewRep_getDialogItems(&db, &listBox, nullptr) != QX_SUCCESS)
        return QX_ERROR;
    mdlDialog_itemsSynch(db);
    DICTIONARY_SETTINGS_REPORT& report = gSettings.dialog.report;
    // Lives to the end of the function, so the cursor or the native document is released on each
    // way out, after the list has copied what it shows.
    VrRows rows;
    bool ready = false;
    if (!vrNativeMode())
    {
        const std::wstring query = vrWideOf(report.cSqlQueryA);
        if (query.find_first_not_of(L" \t\r\n") == std::wstring::npos)
            errorMsg_logMessageV(-120, 3, true,
                                 TEXT("WARNING: The SQL Query text field is empty.\n\nSelect a Report Type, or type ")
                                 TEXT("in an SQL Query before pressing the 'Submit' button."));
        else if (!vrIsOneSelect(query))
            /* only one SELECT runs: anything else never reaches the driver */
            errorMsg_logMessageV(-120, 3, true, TEXT("ERROR: Sql query failed:\n\n '%ls'"), query.c_str());
        else if (vrAttachStore() == QX_SUCCESS)
        {
            const int opened = qxDB_openCursorWithID(&rows.cursor, query.c_str());
            // The flag is set on success alone; with a failed opening the destructor has no cursor
            // to close.
            if (opened == QX_SUCCESS)
                ready = rows.cursorOpen = true;
            else
                errorMsg_logDBError(vrFormat(L"ERROR: Sql query failed:\n\n '%ls'", query.c_str()).c_str(), opened);
        }
    }
    else
    {
        // Native mode takes no notice of the query text: the report's name and the chosen kind
        // lead to the file.
        const std::wstring path = vrReportFilePath(vrTableNameOf(report.iReportType).c_str());
        ready = !path.empty() && qxFile_existsW(path.c_str()) && reportXml_openRows(&rows.native, path.c_str());
    }
    // When the source could not be opened the list keeps its earlier rows. The fitting below is
    // done in both cases.
    if (ready)
        vrFillList(db, listBox, rows);
    int width = 0, height = 0;
    vrSavedSize(db, &width, &height);
    vrFitListBox(db, mdlDialog_toDCoord(db, width), mdlDialog_toDCoord(db, height));
    return ready ? QX_SUCCESS : QX_ERROR;
}

/* ---- hooks ---- */

namespace viewrep {

void vrDialogCreated(DialogMessage* message)
{
    DICTIONARY_SETTINGS_VIEWREPORT& v = gSettings.dialog.viewReport;
    // If either size is missing both are set again, so a half-saved size is not mixed with a
    // default.
    if (!v.iLastDialogWidth || !v.iLastDialogHeight)
    {
        v.iLastDialogWidth = mdlDialog_toPixels(message->db, VIEWREP_DEFAULT_WIDTH);
        v.iLastDialogHeight = mdlDialog_toPixels(message->db, VIEWREP_DEFAULT_HEIGHT);
    }
    mdlDialog_attributesSet(message->db, mdlDialog_attributesGet(message->db) | VIEWREP_ATTRIBUTES);
}

void vrDialogDestroyed()
{
    // A conforming run is stopped only when it was started from this dialog, which the double
    // click in vrListBoxMessage records. A run that belongs to another dialog goes on.
    if (gSettings.conformRun.runningDialogId == VIEWREP_DIALOG_ID)
    {
        gSettings.conformRun.runningDialogId = 0;
        conform_stop(true);
    }
    dialog_forgetFocusDialog(VIEWREP_DIALOG_ID);
    mdlState_startDefaultCommand();
}

void vrButtonPressed(DialogMessage* message)
{
    const ButtonEvent& button = message->u.button;
    // Only the press of the reset button is dealt with here; its release and the other buttons are
    // handed back to the host as not understood.
    if (button.buttonNumber != RESET_BUTTON || !(button.buttonTrans & BUTTONTRANS_DOWN))
    {
        message->msgUnderstood = false;
        return;
    }
    const int   index = mdlDialog_findItemIndex(message->db, &button.pt);
    DialogItem* item = index >= 0 ? mdlDialog_itemGetByIndex(message->db, index) : nullptr;
    if (!item || item->type != RTYPE_ListBox || item->id != VIEWREP_ITEM_ListBox)
        return;
    // Kept for the commands of the menu, which run later and no longer have this event.
    gSettings.dialog.viewReport.lastMousePtS[0] = button.pt.x;
    gSettings.dialog.viewReport.lastMousePtS[1] = button.pt.y;
    mdlDialog_popupMenuOpen(message->db, VIEWREP_POPUP_Row, &button.pt);
}

void vrWindowMoving(DialogMessage* message)
{
    MSDialog* db = message->db;
    // References into the message, so the corrected size goes back to the host.
    int&      width = message->u.windowMoving.newWidth;
    int&      height = message->u.windowMoving.newHeight;
    width = std::max(width, mdlDialog_toPixels(db, VIEWREP_MIN_WIDTH));
    // Rounded down to whole steps first: 400 pixels become 390. The minimum is applied afterwards
    // and wins, so the lowest height need not be a multiple of 13.
    height = std::max(height - height % VR_ROW_PIXELS, mdlDialog_toPixels(db, VIEWREP_MIN_HEIGHT));
    viewRep_resizeDialog(db, width, height);
    // Saved after the correction, so the next opening starts with a size that was really used.
    gSettings.dialog.viewReport.iLastDialogWidth = width;
    gSettings.dialog.viewReport.iLastDialogHeight = height;
    message->u.windowMoving.handled = true;
}

void vrListBoxMessage(DialogItemMessage* message)
{
    RawItemHdr* raw = message->dialogItemP->rawItemP;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        // An empty model of one column from the start, so viewRep_getDialogItems can hand out a
        // model before any report was read.
        mdlDialog_listBoxSetListModelP(raw, mdlListModel_create(1), 1);
        break;
    case DITEM_MESSAGE_DESTROY:
        if (ListModel* model = mdlDialog_listBoxGetListModelP(raw))
        {
            // Detached first, then destroyed, so the list box does not keep a pointer to the freed
            // model.
            mdlDialog_listBoxSetListModelP(raw, nullptr, 1);
            mdlListModel_destroy(model, true);
        }
        break;
    case DITEM_MESSAGE_BUTTON:
        // Acts on the release of the second click; other button messages go back to the host.
        if (message->u.button.buttonTrans == BUTTONTRANS_UP && message->u.button.clicked == 2)
        {
            // Marks this dialog as the owner of the run, which vrDialogDestroyed checks. The mode
            // and the point are set before the commands are queued, because those run only after
            // this hook has returned.
            gSettings.conformRun.runningDialogId = VIEWREP_DIALOG_ID;
            gSettings.dialog.feature.iLocateMode = 3;
            gSettings.dialog.viewReport.lastMousePtS[0] = message->u.button.pt.x;
            gSettings.dialog.viewReport.lastMousePtS[1] = message->u.button.pt.y;
            // Find is queued before show, so the row is located first.
            mdlDialog_cmdNumberQueue(false, VR_CMD_FindRow, nullptr, nullptr);
            mdlDialog_cmdNumberQueue(false, VR_CMD_ShowRow, nullptr, nullptr);
        }
        else
            message->msgUnderstood = false;
        break;
    case DITEM_MESSAGE_FOCUSIN:
        viewrep_updateDialog(message->db);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

} // namespace viewrep

void viewRepHooks_dialog(DialogMessage* message)
{
    using namespace viewrep;
    switch (message->messageType)
    {
    case DIALOG_MESSAGE_CREATE:
        vrDialogCreated(message);
        break;
    case DIALOG_MESSAGE_DESTROY:
        vrDialogDestroyed();
        break;
    case DIALOG_MESSAGE_FOCUSIN:
        dialog_trackFocusHook(message);
        // Set after the tracking call, so the message counts as understood whatever that call left
        // there.
        message->msgUnderstood = true;
        break;
    case DIALOG_MESSAGE_BUTTON:
        vrButtonPressed(message);
        break;
    case DIALOG_MESSAGE_WINDOWMOVING:
        vrWindowMoving(message);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void viewRepHooks_listBox(DialogItemMessage* message)
{
    // The list box and the kind buttons share this hook. A message without an item gets id 0 and
    // ends as not understood, so vrListBoxMessage may use the item without a check.
    const Int32 id = message->dialogItemP ? message->dialogItemP->id : 0;
    if (id == VIEWREP_ITEM_ListBox)
        viewrep::vrListBoxMessage(message);
    else if (id >= VIEWREP_ITEM_FirstKind && id <= VIEWREP_ITEM_LastKind &&
             message->messageType == DITEM_MESSAGE_STATECHANGED && message->u.stateChanged.reallyChanged)
        mdlDialog_cmdNumberQueue(false, VIEWREP_CMD_SelectReport, nullptr, nullptr);
    else
        message->msgUnderstood = false;
}

/* ---- key-ins ---- */

void viewRepCmd_selectReport(const wchar_t*)
{
    using namespace viewrep;
    DICTIONARY_SETTINGS_REPORT&     report = gSettings.dialog.report;
    DICTIONARY_SETTINGS_VIEWREPORT& view = gSettings.dialog.viewReport;
    std::wstring table = vrTableNameOf(report.iReportType);
    bool attached = false;
    if (!vrNativeMode())
    {
        // The query text is prepared even when attaching failed or the dialog is closed; a failed
        // attach then counts as a report that was not found.
        attached = vrAttachStore() == QX_SUCCESS;
        viewRep_getSqlQuery(report.cSqlQueryA, VR_QUERY_SIZE, table.data(), report.iReportType);
    }
    MSDialog* db = mdlDialog_find(VIEWREP_DIALOG_ID, nullptr);
    if (!db)
        return;
    mdlDialog_itemsSynch(db);
    bool found = false;
    if (vrNativeMode())
    {
        const std::wstring path = table.empty() ? std::wstring() : vrReportFilePath(table.c_str());
        found = !path.empty() && qxFile_existsW(path.c_str());
    }
    else if (attached && !table.empty())
    {
        const std::wstring quoted = report_sqlTableName(table.c_str());
        found = !quoted.empty() && qxDB_findTable(quoted.c_str());
    }
    if (found)
    {
        // Remembers the last kind that was really there, which is what the end of this function
        // falls back to.
        view.iLastReportType = report.iReportType;
        if (mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, VIEWREP_ITEM_Submit, 0))
            mdlDialog_cmdNumberQueue(false, VIEWREP_CMD_Submit, nullptr, nullptr);
        return;
    }
    const std::wstring user = vrWideOf(report.cUserReportNameA);
    // The information table is the kind a view starts from, so without it there is nothing to fall
    // back to and the dialog is closed.
    if (report.iReportType == REPORT_TABLE_Info)
    {
        errorMsg_logMessageV(-120, 3, true,
                             TEXT("The report named '%ls' was not found.\nPlease choose a report from the ")
                             TEXT("drop-down list of available reports."),
                             user.c_str());
        mdlWindow_close(db, 0);
        return;
    }
    errorMsg_logMessageV(-120, 3, true, TEXT("The selected report type for the '%ls' report was not found."),
                         user.c_str());
    // Goes back to the last kind found and selects again. With Information showing, choosing a
    // missing Match List returns to Information. If the remembered kind is itself the missing one,
    // the test is false and no further selection is queued, so this cannot go round for ever.
    if (view.iLastReportType != report.iReportType)
    {
        report.iReportType = view.iLastReportType;
        mdlDialog_itemsSynch(db);
        mdlDialog_cmdNumberQueue(false, VIEWREP_CMD_SelectReport, nullptr, nullptr);
    }
}

void viewRepCmd_open(const wchar_t*)
{
    using namespace viewrep;
    DICTIONARY_SETTINGS_REPORT& report = gSettings.dialog.report;
    MSDialog* db = mdlDialog_find(VIEWREP_DIALOG_ID, nullptr);
    if (!db)
        db = mdlDialog_create(0, VIEWREP_DIALOG_ID);
    if (!db)
        return;
    // Both settings start at the information table, whose button no page hides. Setting the
    // remembered kind too keeps a kind from an earlier report out of the fallback.
    report.iReportType = gSettings.dialog.viewReport.iLastReportType = REPORT_TABLE_Info;
    vrOfferKinds(db);
    int width = 0, height = 0;
    vrSavedSize(db, &width, &height);
    BSIRect extent{};
    mdlWindow_extentGet(&extent, db);
    // The corner is the last pixel inside the window, hence the -1: an origin of 100 and a width
    // of 600 give 699.
    extent.corner = {extent.origin.x + width - 1, extent.origin.y + height - 1};
    mdlWindow_extentSet(db, &extent);
    viewrep_updateDialog(db);
    const std::wstring title = vrFormat(L"Viewing Report: '%ls'", vrWideOf(report.cUserReportNameA).c_str());
    mdlWindow_titleSet(db, title.c_str());
    mdlWindow_show(db);
    // Called directly and not queued, after the window is shown. It closes the window again when
    // the report's information table is missing, so db is not to be used after this line.
    viewRepCmd_selectReport(nullptr);
    mdlState_startDefaultCommand();
}

void viewRepCmd_submit(const wchar_t*)
{
    viewRep_submit();
    RawItemHdr* listBox = nullptr;
    if (viewRep_getDialogItems(nullptr, &listBox, nullptr) != QX_SUCCESS)
        return;
    // Attaching the sort functions could move the list, so the top row is read before and set
    // again after. They are attached after each submit because viewrep_buildListBox makes the
    // columns afresh.
    int top = 0;
    mdlDialog_listBoxGetDisplayRange(&top, nullptr, nullptr, nullptr, listBox);
    for (int c = 0; c < mdlDialog_listBoxGetNumColumns(listBox); ++c)
        mdlDialog_listBoxSetColumnSortFunction(listBox, c, comConfig_compareListRows);
    mdlDialog_listBoxSetTopRow(listBox, top);
}

void viewRepCmd_exportText(const wchar_t*)
{
    using namespace viewrep;
    if (vrReportAllowed())
    {
        WChar path[MAXFILELENGTH] = L"";
        const std::wstring name = vrWideOf(gSettings.dialog.report.cUserReportNameA) + L".txt";
        // The suggested name ends in txt, but the filter also offers csv, and viewrep_saveReport
        // goes by the extension the user ends up with.
        FileOpenParams params{4128, name.c_str(), L"*.txt", VR_FILTERS, nullptr, L"Export Report as Text File", 0};
        // A cancelled file dialog is silent; the message comes only when a chosen file could not
        // be written.
        if (qxDialog_requestSingleFileExt(path, &params) == QX_SUCCESS && viewrep_saveReport(path) != QX_SUCCESS)
            errorMsg_logMessageV(-120, 3, true, TEXT("ERROR: The report could not be written to:\n\n '%ls'"), path);
    }
    mdlState_startDefaultCommand();
}

void viewRepCmd_editTextReport(const wchar_t*)
{
    using namespace viewrep;
    if (vrReportAllowed())
    {
        WChar path[MAXFILELENGTH] = L"";
        FileOpenParams params{16, nullptr, L"*.csv", VR_FILTERS, nullptr, L"Edit Text File Report", 0};
        // The quotes keep a path with blanks together as one argument.
        if (qxDialog_requestSingleFileExt(path, &params) == QX_SUCCESS)
            mdlDialog_cmdNumberQueue(false, VR_CMD_RunProgram, (L"\"" + std::wstring(path) + L"\"").c_str(), nullptr);
    }
    mdlState_startDefaultCommand();
}

static void viewRepSetSqlRow(int shown)
{
    // The setting is stored even when the dialog is closed and then takes effect at the next
    // opening.
    gSettings.dialog.viewReport.iViewSQLQuery = shown;
    if (MSDialog* db = mdlDialog_find(VIEWREP_DIALOG_ID, nullptr))
        viewrep_updateDialog(db);
}

void viewRepCmd_hideSqlQuery(const wchar_t*)
{
    viewRepSetSqlRow(0);
}

void viewRepCmd_showSqlQuery(const wchar_t*)
{
    viewRepSetSqlRow(1);
}

void viewRepCmd_toggleIcons(const wchar_t*)
{
    bool& icons = gSettings.dialog.report.options.biDisplayIcons;
    icons = !icons;
    if (MSDialog* db = mdlDialog_find(VIEWREP_DIALOG_ID, nullptr))
        viewrep_updateDialog(db);
    // The marks are updated at once, but the icons in the cells change only when the rows are
    // built again, so the report is submitted anew.
    mdlDialog_cmdNumberQueue(false, VIEWREP_CMD_Submit, nullptr, nullptr);
}
