#include <cstring>
#include <cwchar>
#include "mdlCnv.h"
#include "mdlDialog.h"
#include "mdlResource.h"
#include <cstdlib>
#include <string>
#include <vector>
#include "mdlCExpr.h"
#include "mdlHeap.h"
#include "mdlImage.h"
#include "mdlOutput.h"
#include "qxConfig.h"
#include "qxDialog.h"
#include "qxImage.h"
#include "qxString.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"

typedef std::basic_string<TChar> TString;

static std::wstring toWide(const TChar* text)
{
    std::wstring out(qxTChar_strlen(text) + 1, L'\0');
    qxTChar_towcs(out.data(), text, out.size() - 1);
    out.resize(wcslen(out.c_str()));
    return out;
}

static TString fromWide(const MSWChar* text)
{
    TString out((wcslen(text) + 1) * 4, TChar(0));
    qxTChar_fromwcs(out.data(), text, out.size() - 1);
    out.resize(qxTChar_strlen(out.c_str()));
    return out;
}

/* ---- file choosers ------------------------------------------------------------------ */

#define QX_FILEOPEN_PLAIN 16

/* The folder the user preferences keep under the id, in folder (MAXFILELENGTH). */
static bool rememberedFolder(WChar* folder, int id)
{
    RscFileHandle h = 0;
    if (mdlDialog_userPrefFileOpen(&h, RSC_READONLY) != SUCCESS)
        return false;
    bool found = false;
    if (char* text = static_cast<char*>(mdlResource_load(h, RTYPE_CharArray, id)))
    {
        UInt32 size = 0;
        mdlResource_query(&size, text, RSC_QRY_SIZE);
        size_t len = strnlen(text, size);
        mdlCnv_convertMultibyteToUnicode(text, int(len), folder, MAXFILELENGTH);
        found = true;
        mdlResource_free(text);
    }
    mdlResource_closeFile(h);
    return found;
}

static int chooseFile(WChar* out, FileOpenParams* params, bool anyId)
{
    if (!out || !params)
        return QX_ERROR;
    WChar folder[MAXFILELENGTH];
    if (params->openFlags == FILEOPEN_REMEMBER_FOLDER && (anyId || params->dialogId != 0) &&
        rememberedFolder(folder, params->dialogId))
        params->defaultDir = folder;
    WChar chosen[MAXFILELENGTH] = L"";
    StatusInt st = mdlDialog_fileOpenExt(chosen, params);
    if (params->defaultDir == folder)
        params->defaultDir = nullptr;   /* the record must not keep a pointer to this frame */
    if (st != SUCCESS || !chosen[0])
        return QX_ERROR;
    wcscpy(out, chosen);
    return QX_SUCCESS;
}

int qxDialog_requestFileExt(WChar* out, FileOpenParams* params)
{
    return chooseFile(out, params, false);
}

/* The pattern's extension when it has one without wildcards ("*.dgn": "dgn"). */
static const WChar* plainExtension(const WChar* pattern)
{
    if (!pattern)
        return nullptr;
    const WChar* dot = wcsrchr(pattern, L'.');
    if (!dot || !dot[1] || wcspbrk(dot + 1, L"*?/\\"))
        return nullptr;
    return dot + 1;
}

static bool hasExtension(const WChar* path)
{
    const WChar* name = path;
    for (const WChar* p = path; *p; ++p)
        if (*p == L'/' || *p == L'\\' || *p == L':')
            name = p + 1;
    return wcschr(name, L'.') != nullptr;
}

int qxDialog_requestSingleFileExt(WChar* out, FileOpenParams* params)
{
    if (!out || !params)
        return QX_ERROR;
    if (out[0])
        params->defaultFile = out;
    int st = chooseFile(out, params, true);
    if (st != QX_SUCCESS)
        return st;
    const WChar* ext = plainExtension(params->defaultFilter);
    size_t len = wcslen(out);
    if (ext && !hasExtension(out) && len + 1 + wcslen(ext) < MAXFILELENGTH)
    {
        out[len] = L'.';
        wcscpy(out + len + 1, ext);
    }
    return QX_SUCCESS;
}

int qxDialog_requestSingleFile(WChar* out, const WChar* defaultFile, const WChar* filterList,
                               const WChar* title, bool remember, int id)
{
    return qxDialog_requestSingleFileWithDir(out, defaultFile, filterList, nullptr, title, remember, id);
}

int qxDialog_requestSingleFileWithDir(WChar* out, const WChar* defaultFile, const WChar* filterList,
                                      const WChar* defaultDir, const WChar* title, bool remember, int id)
{
    if (!out)
        return QX_ERROR;
    WChar pattern[MAXFILELENGTH] = L"";
    if (filterList)
    {
        size_t n = wcscspn(filterList, L",");
        if (n >= MAXFILELENGTH)
            n = MAXFILELENGTH - 1;
        wmemcpy(pattern, filterList, n);
        pattern[n] = 0;
    }
    FileOpenParams params{};
    params.openFlags = remember ? FILEOPEN_REMEMBER_FOLDER : QX_FILEOPEN_PLAIN;
    params.defaultFile = defaultFile;
    params.defaultFilter = pattern;
    params.filterList = filterList;
    params.defaultDir = defaultDir;
    params.title = title;
    params.dialogId = id;
    return qxDialog_requestFileExt(out, &params);
}

int qxDialog_requestSingleDir(WChar* out, const WChar* startFolder, const WChar* title, int unused)
{
    (void)unused;
    if (!out)
        return QX_ERROR;
    WChar chosen[MAXFILELENGTH] = L"";
    if (mdlDialog_folderOpen(chosen, startFolder, title) != ACTIONBUTTON_OK)
        return QX_ERROR;
    wcscpy(out, chosen);
    return QX_SUCCESS;
}

int qxDialog_fileOpenWithParams(WChar* out, const WChar* defaultName, FileOpenParams* params)
{
    if (!params)
        return QX_ERROR;
    FileOpenParams request = *params;
    if (defaultName)
        request.defaultFile = defaultName;
    WChar chosen[MAXFILELENGTH] = L"";
    StatusInt st = mdlDialog_fileOpenExt(chosen, &request);
    if (!out)
        return QX_SUCCESS;
    if (st == SUCCESS)
        wcscpy(out, chosen);
    return st;
}

/* ---- dialogs ------------------------------------------------------------------------ */

MSDialog* qxDialog_find(Int32 dialogId)
{
    return mdlDialog_find(dialogId, nullptr);
}

MSDialog* qxDialog_open(Int32 dialogId)
{
    if (MSDialog* db = mdlDialog_find(dialogId, nullptr))
    {
        mdlWindow_toFront(db);
        return db;
    }
    return mdlDialog_open(0, dialogId);
}

MSDialog* qxDialog_getToolSettings()
{
    return mdlDialog_find(DIALOGID_ToolSettings, nullptr);
}

bool qxDialog_isNETDocked(MSDialog* db)
{
    if (!db)
        return false;
    int state = mdlWindow_dockStateGet(db);
    return state == WINDOW_DOCKSTATE_DOCKED || state == WINDOW_DOCKSTATE_AUTOHIDE_EXPANDED ||
           state == WINDOW_DOCKSTATE_AUTOHIDE_COLLAPSED;
}

int qxDialog_setNETDockable(MSWindow* window, bool dockable)
{
    return window ? mdlWindow_setDockable(window, dockable) : QX_ERROR;
}

int qxDialog_setSize(MSDialog* db, int width, int height)
{
    if (!db)
        return QX_ERROR;
    MSWindow* target = mdlWindow_isDockable(db) ? mdlWindow_getDockingParent(db) : db;
    if (!target)
        return QX_ERROR;
    BSIRect extent{};
    mdlWindow_extentGet(&extent, target);
    extent.corner.x = extent.origin.x + width - 1;
    extent.corner.y = extent.origin.y + height - 1;
    mdlWindow_extentSet(target, &extent);
    return QX_SUCCESS;
}

void qxDialog_rectInset(BSIRect* rect, int dx, int dy)
{
    if (!rect)
        return;
    rect->origin.x += dx;
    rect->origin.y += dy;
    rect->corner.x -= dx;
    rect->corner.y -= dy;
}

int qxDialog_getScreenSize(int* width, int* height, int screen)
{
    int w = 0, h = 0;
    mdlWindow_screenSizeGet(&w, &h, screen);
    if (width)
        *width = w;
    if (height)
        *height = h;
    return QX_SUCCESS;
}

void qxDialog_syncRibbon()
{
}

/* ---- item values -------------------------------------------------------------------- */

static DialogItem* findItem(MSDialog* db, Int32 id, UInt32 type)
{
    return db ? mdlDialog_itemGetByTypeAndId(db, type, id, 0) : nullptr;
}

/* The item's value as wide text, whole. */
static int itemText(std::wstring* text, MSDialog* db, DialogItem* item)
{
    int format = 0;
    MSValueDescr value{};
    StatusInt st = mdlDialog_itemGetValue(&format, &value, nullptr, db, item->itemIndex, 0);
    if (st != SUCCESS)
        return st;
    if (value.formatType == FMT_WSTRING)
        *text = value.value.wStr ? value.value.wStr : L"";
    else
    {
        WChar buffer[64] = L"";
        st = mdlDialog_itemGetValue(nullptr, nullptr, buffer, db, item->itemIndex, 64);
        *text = buffer;
    }
    return st;
}

/* The value of the item as wide text; QX_ERROR for a missing item or output. */
static int itemTextById(std::wstring* value, MSDialog* db, Int32 id, UInt32 type, const void* out)
{
    DialogItem* item = findItem(db, id, type);
    return item && out ? itemText(value, db, item) : QX_ERROR;
}

int qxDialog_itemGetValueChar(TChar* text, size_t size, MSDialog* db, Int32 id, UInt32 type)
{
    std::wstring value;
    int st = itemTextById(&value, db, id, type, text);
    if (st == SUCCESS)
        qxString_copyN(text, fromWide(value.c_str()).c_str(), size);
    return st;
}

int qxDialog_itemGetValueMSWChar(MSWChar* text, size_t size, MSDialog* db, Int32 id, UInt32 type)
{
    std::wstring value;
    int st = itemTextById(&value, db, id, type, text);
    if (st == SUCCESS)
        qxString_copyNW(text, value.c_str(), size);
    return st;
}

int qxDialog_itemGetValueInt(int* value, MSDialog* db, Int32 id, UInt32 type)
{
    DialogItem* item = findItem(db, id, type);
    if (!item || !value)
        return QX_ERROR;
    MSValueDescr vd{};
    StatusInt st = mdlDialog_itemGetValue(nullptr, &vd, nullptr, db, item->itemIndex, 0);
    if (st != SUCCESS)
        return st;
    switch (vd.formatType)
    {
    case FMT_SHORT: *value = vd.value.sVal; break;
    case FMT_CHAR: *value = vd.value.cVal; break;
    case FMT_USHORT: *value = vd.value.usVal; break;
    case FMT_DOUBLE:
    case FMT_DOUBLE8: *value = int(vd.value.dVal); break;
    case FMT_WSTRING: *value = vd.value.wStr ? int(wcstol(vd.value.wStr, nullptr, 10)) : 0; break;
    default: *value = vd.value.lVal; break;
    }
    return SUCCESS;
}

static const TChar* noAccessStringText(UInt32 type)
{
    switch (type)
    {
    case RTYPE_MLText: return TEXT("<No access string for MLText>");
    case RTYPE_Tree: return TEXT("<No access string for Tree>");
    case RTYPE_PushButton: return TEXT("<No access string for Button>");
    default: return TEXT("<No access string>");
    }
}

int qxDialog_itemGetValueAsString(TChar* text, size_t size, MSDialog* db, UInt32 type, Int32 id)
{
    DialogItem* item = findItem(db, id, type);
    if (!text || size == 0 || !item)
        return QX_ERROR;
    if (!item->rawItemP || !item->rawItemP->accessStr)
    {
        qxString_copyN(text, noAccessStringText(type), size - 1);
        return QX_ERROR;
    }
    MSValueDescr vd{};
    StatusInt st = mdlDialog_itemGetValue(nullptr, &vd, nullptr, db, item->itemIndex, 0);
    if (st != SUCCESS)
        return st;
    return qxMisc_getStringFromValueDescr(text, size, &vd);
}

int qxDialog_itemSetValueMSWChar(const MSWChar* text, MSDialog* db, Int32 id, UInt32 type)
{
    DialogItem* item = findItem(db, id, type);
    if (!item || !text)
        return QX_ERROR;
    return mdlDialog_itemSetValue(nullptr, FMT_WSTRING, nullptr, text, db, item->itemIndex);
}

int qxDialog_itemSetValueChar(const TChar* text, MSDialog* db, Int32 id, UInt32 type)
{
    if (!text)
        return QX_ERROR;
    return qxDialog_itemSetValueMSWChar(toWide(text).c_str(), db, id, type);
}

int qxDialog_itemSetValueTChar(const TChar* text, MSDialog* db, Int32 id, UInt32 type)
{
    if (!text || !db)
        return QX_ERROR;
    return qxDialog_itemSetValueChar(text, db, id, type);
}

int qxDialog_itemSetValueAChar(const char* text, MSDialog* db, Int32 id, UInt32 type)
{
    if (!text || !db)
        return QX_ERROR;
    std::vector<MSWChar> wide(strlen(text) + 1);
    mdlCnv_convertMultibyteToUnicode(text, -1, wide.data(), int(wide.size()));
    return qxDialog_itemSetValueMSWChar(wide.data(), db, id, type);
}

static int setValue(const MSValueDescr& vd, MSDialog* db, Int32 id, UInt32 type)
{
    DialogItem* item = findItem(db, id, type);
    if (!item)
        return QX_ERROR;
    return mdlDialog_itemSetValue(nullptr, vd.formatType, &vd, nullptr, db, item->itemIndex);
}

int qxDialog_itemSetValueInt(Int32 value, MSDialog* db, Int32 id, UInt32 type)
{
    MSValueDescr vd{};
    vd.formatType = FMT_LONG;
    vd.value.lVal = value;
    return setValue(vd, db, id, type);
}

int qxDialog_itemSetValueDouble(double value, MSDialog* db, Int32 id, UInt32 type)
{
    MSValueDescr vd{};
    vd.formatType = FMT_DOUBLE;
    vd.value.dVal = value;
    return setValue(vd, db, id, type);
}

int qxDialog_itemApply(MSDialog* db, Int32 id, UInt32 type)
{
    DialogItem* item = findItem(db, id, type);
    if (!item)
        return 0;
    int changed = 0;
    mdlDialog_itemSetState(&changed, db, item->itemIndex);
    return changed ? 1 : 0;
}

int qxDialog_itemSetState(MSDialog* db, Int32 id, UInt32 type)
{
    DialogItem* item = findItem(db, id, type);
    if (!item)
        return QX_ERROR;
    int changed = 0;
    return mdlDialog_itemSetState(&changed, db, item->itemIndex);
}

int qxDialog_itemSync(MSDialog* db, Int32 id, UInt32 type)
{
    DialogItem* item = findItem(db, id, type);
    return item ? mdlDialog_itemSynch(db, item->itemIndex) : QX_ERROR;
}

int qxDialog_spinBoxSync(RawItemHdr* item)
{
    if (!item || !item->accessStr || !item->itemP)
        return QX_ERROR;
    CExprValue v{};
    if (mdlCExpression_getValue(&v, nullptr, item->accessStr, 0) != SUCCESS)
        return QX_ERROR;
    MSValueDescr vd{};
    vd.formatType = FMT_DOUBLE;
    switch (v.type)
    {
    case CEXPR_VALUE_LONG: vd.value.dVal = double(v.val.valLong); break;
    case CEXPR_VALUE_DOUBLE: vd.value.dVal = v.val.valDouble; break;
    case CEXPR_VALUE_UINT64: vd.value.dVal = double(v.val.valUInt64); break;
    default: return QX_ERROR;
    }
    return mdlDialog_itemSetValue(nullptr, FMT_DOUBLE, &vd, nullptr, item->ownerDialogP, item->itemP->itemIndex);
}

/* ---- item geometry and state -------------------------------------------------------- */

DialogItem* qxDialog_itemGetExtent(MSDialog* db, Int32 id, UInt32 type, Sextent* extent)
{
    DialogItem* item = findItem(db, id, type);
    if (!item || !extent)
        return nullptr;
    *extent = item->extent;
    if (type == RTYPE_Text)
    {
        extent->x += 1;
        extent->y += 1;
    }
    return item;
}

static int setExtent(MSDialog* db, Int32 id, UInt32 type, const Int16* x, const Int16* y, const Int16* width,
                     const Int16* height)
{
    Sextent extent{};
    DialogItem* item = qxDialog_itemGetExtent(db, id, type, &extent);
    if (!item)
        return QX_ERROR;
    if (x) extent.x = *x;
    if (y) extent.y = *y;
    if (width) extent.width = *width;
    if (height) extent.height = *height;
    return mdlDialog_itemSetExtent(db, item->itemIndex, &extent, true);
}

int qxDialog_itemMove(MSDialog* db, Int32 id, UInt32 type, const Int16* x, const Int16* y)
{
    return setExtent(db, id, type, x, y, nullptr, nullptr);
}

int qxDialog_itemResize(MSDialog* db, Int32 id, UInt32 type, const Int16* width, const Int16* height)
{
    return setExtent(db, id, type, nullptr, nullptr, width, height);
}

#define QX_DIALOG_SMALL_FONT 16

int qxDialog_itemMoveAndResize(MSDialog* db, Int32 id, UInt32 type, const Int16* x, const Int16* y,
                               const Int16* width, const Int16* height)
{
    DialogItem* item = findItem(db, id, type);
    if (!item)
        return QX_ERROR;
    Sextent extent = item->extent;
    if (type == RTYPE_Text)
    {
        Int16 shift = mdlDialog_fontGetHeight(db) < QX_DIALOG_SMALL_FONT ? 2 : 1;
        extent.x += shift;
        extent.y += shift;
    }
    if (x) extent.x = *x;
    if (y) extent.y = *y;
    if (width) extent.width = *width;
    if (height) extent.height = *height;
    bool scrollBar = type == RTYPE_ScrollBar;
    if (scrollBar)
        mdlDialog_itemHide(db, item->itemIndex, false);
    int st = mdlDialog_itemSetExtent(db, item->itemIndex, &extent, true);
    if (scrollBar)
        mdlDialog_itemShow(db, item->itemIndex, true);
    return st;
}

DialogItem* qxDialog_itemGetByCoord(MSDialog* db, const Point2d* point)
{
    if (!db || !point)
        return nullptr;
    int index = mdlDialog_findItemIndex(db, point);
    return index > 0 ? mdlDialog_itemGetByIndex(db, index) : nullptr;
}

DialogItem* qxDialog_itemGetDuplicated(MSDialog* db, UInt32 type, Int32 id, int n)
{
    if (!db || n < 1)
        return nullptr;
    DialogItem* item = nullptr;
    for (int k = 0, start = 0; k < n; ++k, start = item->itemIndex + 1)
        if (!(item = mdlDialog_itemGetByTypeAndId(db, type, id, start)))
            return nullptr;
    return item;
}

static int showItem(MSDialog* db, DialogItem* item, bool show)
{
    if (!item)
        return QX_ERROR;
    return show ? mdlDialog_itemShow(db, item->itemIndex, true) : mdlDialog_itemHide(db, item->itemIndex, true);
}

int qxDialog_itemVisible(MSDialog* db, Int32 id, UInt32 type, bool show)
{
    return showItem(db, findItem(db, id, type), show);
}

int qxDialog_itemVisibleExt(MSDialog* db, UInt32 type, Int32 id, bool show, int startIndex)
{
    return showItem(db, db ? mdlDialog_itemGetByTypeAndId(db, type, id, startIndex) : nullptr, show);
}

int qxDialog_itemEnable(MSDialog* db, Int32 id, UInt32 type, bool enabled)
{
    DialogItem* item = findItem(db, id, type);
    return item ? mdlDialog_itemSetEnabledState(db, item->itemIndex, enabled, true) : QX_ERROR;
}

#define QX_ITEM_HAS_FOCUS 0x40

bool qxDialog_itemHasFocus(MSDialog* db, Int32 id, UInt32 type)
{
    DialogItem* item = findItem(db, id, type);
    return item && (item->attributes & QX_ITEM_HAS_FOCUS);
}

int qxDialog_itemSetFocus(MSDialog* db, Int32 id, UInt32 type, bool flag)
{
    DialogItem* item = findItem(db, id, type);
    return item ? mdlDialog_focusItemIndexSet(db, item->itemIndex, flag) : QX_ERROR;
}

int qxDialog_itemRedraw(MSDialog* db, Int32 id, UInt32 type)
{
    DialogItem* item = findItem(db, id, type);
    return item ? mdlDialog_itemDrawEx(db, item->itemIndex, 0) : QX_ERROR;
}

DialogItem* qxDialog_itemSetLabel(MSDialog* db, UInt32 type, Int32 id, const TChar* label)
{
    DialogItem* item = findItem(db, id, type);
    if (!item || !label)
        return nullptr;
    return mdlDialog_itemSetLabel(db, item->itemIndex, toWide(label).c_str()) == SUCCESS ? item : nullptr;
}

int qxDialog_labelRedraw(MSDialog* db, Int32 id, const TChar* label)
{
    DialogItem* item = qxDialog_itemSetLabel(db, RTYPE_Label, id, label);
    return item ? mdlDialog_itemDrawEx(db, item->itemIndex, 0) : QX_ERROR;
}

int qxDialog_itemSetDisabledBalloonText(MSDialog* db, UInt32 type, Int32 id, const TChar* text)
{
    DialogItem* item = findItem(db, id, type);
    if (!item || !text)
        return QX_ERROR;
    return mdlDialog_rItemBalloonTextSet(item->rawItemP, toWide(text).c_str(), true);
}

int qxDialog_rItemBalloonTextSet(RawItemHdr* item, const MSWChar* text, bool disabledOnly)
{
    return mdlDialog_rItemBalloonTextSet(item, text, disabledOnly);
}

DialogItem* qxDialog_pushButtonSetDefault(MSDialog* db, Int32 id, bool isDefault)
{
    DialogItem* item = findItem(db, id, RTYPE_PushButton);
    if (!item || mdlDialog_pushButtonSetDefault(item->rawItemP, isDefault) != SUCCESS)
        return nullptr;
    return item;
}

int qxDialog_pushButtonSetIcon(RawItemHdr* item, UInt32 iconType, Int32 iconId, MdlDescP owner, bool redraw)
{
    return mdlDialog_pushButtonSetIcon(item, iconType, iconId, owner, redraw);
}

DialogItem* qxDialog_optionSetEnabled(MSDialog* db, Int32 id, int index, bool enabled)
{
    DialogItem* item = findItem(db, id, RTYPE_OptionButton);
    if (!item || mdlDialog_optionButtonSetEnabled(item->rawItemP, index, enabled) != SUCCESS)
        return nullptr;
    return item;
}

DialogItem* qxDialog_comboSetAttribs(MSDialog* db, Int32 id, UInt32 attributes)
{
    DialogItem* item = findItem(db, id, RTYPE_ComboBox);
    if (!item || mdlDialog_comboBoxSetInfo(item->rawItemP, &attributes, true) != SUCCESS)
        return nullptr;
    return item;
}

DialogItem* qxDialog_textSetAttribs(MSDialog* db, Int32 id, UInt16 attributes)
{
    DialogItem* item = findItem(db, id, RTYPE_Text);
    if (!item || mdlDialog_textSetInfo(item->rawItemP, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       &attributes, nullptr, true) != SUCCESS)
        return nullptr;
    return item;
}

int qxDialog_textSetInfo(MSDialog* db, Int32 id, const int* maxSize, const MSWChar* formatToDisplay,
                         const MSWChar* formatToInternal, const MSWChar* minimum, const MSWChar* maximum,
                         const bool* minimumSet, const bool* maximumSet, const UInt16* attributes,
                         const int* justification, bool redraw)
{
    DialogItem* item = findItem(db, id, RTYPE_Text);
    if (!item || mdlDialog_textSetInfo(item->rawItemP, maxSize, formatToDisplay, formatToInternal, minimum, maximum,
                                       minimumSet, maximumSet, attributes, justification, redraw) != SUCCESS)
        return QX_ERROR;
    return QX_SUCCESS;
}

/* ---- multi-line texts --------------------------------------------------------------- */

static int mlText(std::wstring* text, MSDialog* db, Int32 id)
{
    return itemTextById(text, db, id, RTYPE_MLText, text);
}

int qxDialog_getMLText(MSDialog* db, Int32 id, TChar* text, size_t size)
{
    std::wstring value;
    if (!text)
        return QX_ERROR;
    int st = mlText(&value, db, id);
    if (st == SUCCESS)
        qxString_copyN(text, fromWide(value.c_str()).c_str(), size);
    return st;
}

int qxDialog_getMLTextA(MSDialog* db, Int32 id, char* text, size_t size)
{
    std::wstring value;
    if (!text)
        return QX_ERROR;
    int st = mlText(&value, db, id);
    if (st == SUCCESS)
        qxTChar_tombs(text, fromWide(value.c_str()).c_str(), size);
    return st;
}

int qxDialog_getMLTextDynamic(MSDialog* db, Int32 id, TChar** text)
{
    std::wstring value;
    if (!db || !text)
        return QX_ERROR;
    int st = mlText(&value, db, id);
    if (st != SUCCESS)
        return st;
    return qxStringDynamic_add(text, fromWide(value.c_str()).c_str());
}

static int setMLTextW(MSDialog* db, Int32 id, const std::wstring& text)
{
    int st = QX_ERROR;
    if (DialogItem* item = findItem(db, id, RTYPE_MLText))
    {
        st = mdlDialog_itemSetStringValue(db, item->itemIndex, text.c_str());
        mdlDialog_itemDrawEx(db, item->itemIndex, 0);
    }
    mdlDialog_itemsSynch(db);
    return st;
}

int qxDialog_setMLText(MSDialog* db, Int32 id, const TChar* text)
{
    if (!db || !text)
        return QX_ERROR;
    return setMLTextW(db, id, toWide(text));
}

int qxDialog_setMLTextA(MSDialog* db, Int32 id, const char* text)
{
    if (!db || !text)
        return QX_ERROR;
    std::vector<MSWChar> wide(strlen(text) + 1);
    mdlCnv_convertMultibyteToUnicode(text, -1, wide.data(), int(wide.size()));
    return setMLTextW(db, id, wide.data());
}

/* ---- menus -------------------------------------------------------------------------- */

/* The pull-down menu's item index by search id; -1 when the bar, menu or item is missing. */
static int findMenuItem(MenuRef** menu, RawItemHdr* menuBar, Int32 menuId, Int32 searchId)
{
    *menu = menuBar ? mdlDialog_menuBarFindMenu(menuBar, RTYPE_PulldownMenu, menuId) : nullptr;
    return *menu ? mdlDialog_menuBarFindItem(*menu, searchId) : -1;
}

static RawItemHdr* barOrCommandWindow(RawItemHdr* menuBar)
{
    return menuBar ? menuBar : mdlDialog_menuBarGetCmdWinMenuBar();
}

int qxDialog_menuEnable(RawItemHdr* menuBar, UInt32 menuType, Int32 menuId, bool enabled)
{
    RawItemHdr* bar = barOrCommandWindow(menuBar);
    MenuRef* menu = bar ? mdlDialog_menuBarFindMenu(bar, menuType, menuId) : nullptr;
    return menu ? mdlDialog_menuSetEnabled(menu, enabled) : QX_ERROR;
}

int qxDialog_menuPDItemEnable(RawItemHdr* menuBar, Int32 menuId, Int32 searchId, bool enabled)
{
    MenuRef* menu = nullptr;
    int index = findMenuItem(&menu, barOrCommandWindow(menuBar), menuId, searchId);
    return index >= 0 ? mdlDialog_textPDMItemSetEnabled(menu, index, enabled) : QX_ERROR;
}

#define QX_MENU_MARK_NONE  1
#define QX_MENU_MARK_CHECK 2

int qxDialog_setPulldownMenuMark(RawItemHdr* menuBar, Int32 menuId, Int32 searchId, bool flag)
{
    MenuRef* menu = nullptr;
    int index = findMenuItem(&menu, barOrCommandWindow(menuBar), menuId, searchId);
    return index >= 0 ? mdlDialog_textPDMItemSetMark(menu, index, flag ? QX_MENU_MARK_CHECK : QX_MENU_MARK_NONE)
                      : QX_ERROR;
}

int qxDialog_menuPDItemSetLabel(RawItemHdr* menuBar, Int32 menuId, Int32 searchId, const TChar* label)
{
    if (!menuBar || !label)
        return QX_ERROR;
    MenuRef* menu = nullptr;
    int index = findMenuItem(&menu, menuBar, menuId, searchId);
    return index >= 0 ? mdlDialog_textPDMItemSetLabel(menu, index, toWide(label).c_str()) : QX_ERROR;
}

int qxDialog_pulldownMenuItemEnable(RawItemHdr* menuBar, Int32 menuId, Int32 searchId, bool enabled)
{
    if (!menuBar)
        return QX_ERROR;
    return qxDialog_menuPDItemEnable(menuBar, menuId, searchId, enabled);
}

/* ---- the completion bar ------------------------------------------------------------- */

static MSDialog* completionBar;

void qxDialog_statusOpenCompletionBar(const TChar* text)
{
    std::wstring wide = text ? toWide(text) : std::wstring();
    mdlOutput_printf(MSG_FIELD_STATUS, L"%ls", wide.c_str());
    MSDialog* status = mdlDialog_find(DIALOGID_StatusBar, nullptr);
    if (status)
    {
        StatusBarTextMsg message{0, text ? wide.c_str() : nullptr};
        mdlDialog_hookDialogSendUserMsg(status, STATUSBAR_MSG_TEXT, &message);
        mdlDialog_hookDialogSendUserMsg(status, STATUSBAR_MSG_BARSHOW, nullptr);
    }
    completionBar = status;
    if (completionBar)
        mdlDialog_completionBarUpdate(completionBar, nullptr, 0);
}

void qxDialog_statusUpdateCompletionBar(const TChar* text, int percent)
{
    if (completionBar)
        mdlDialog_completionBarUpdate(completionBar, text ? toWide(text).c_str() : nullptr, percent);
}

void qxDialog_statusCloseCompletionBar()
{
    if (!completionBar)
        return;
    mdlDialog_completionBarClose(completionBar);
    mdlDialog_hookDialogSendUserMsg(completionBar, STATUSBAR_MSG_BARHIDE, nullptr);
    mdlOutput_printf(MSG_FIELD_STATUS, L" ");
    mdlOutput_printf(MSG_FIELD_COMMAND, L" ");
    completionBar = nullptr;
}

MSDialog* qxDialog_statusGetCompletionBarDBSP()
{
    return completionBar;
}

/* ---- drawing ------------------------------------------------------------------------ */

int qxDialogItem_drawIcon(MSDialog* db, const IconRsc* icon, DialogItem* item, const MSColorDescr* foreground,
                          const MSColorDescr* background, const Point2d* offset, int iconFlags)
{
    if (!db || !icon || !item || !foreground || !background)
        return QX_ERROR;
    BSIRect at;
    at.origin = item->rect.origin;
    if (offset)
    {
        at.origin.x += offset->x;
        at.origin.y += offset->y;
    }
    at.corner = {at.origin.x + icon->width - 1, at.origin.y + icon->height - 1};
    mdlWindow_iconDraw(db, icon, &at, iconFlags, foreground, background, &item->rect);
    return QX_SUCCESS;
}

#define QX_IMAGE_PATH_CHARS 255

int qxDialog_drawImageInWindow(UInt8** buffer, Point2d* size, MSWindow* window, const BSIRect* rect,
                               const TChar* cfgVarName, bool border)
{
    if (!buffer || !size || !window || !rect)
        return QX_ERROR;
    const Point2d wanted{rect->corner.x - rect->origin.x + 1, rect->corner.y - rect->origin.y + 1};
    if (*buffer && (size->x != wanted.x || size->y != wanted.y))
    {
        dlmSystem_mdlFree(*buffer);
        *buffer = nullptr;
    }
    if (!*buffer)
    {
        TChar path[QX_IMAGE_PATH_CHARS + 1];
        if (!cfgVarName || qxConfig_getString(cfgVarName, path, QX_IMAGE_PATH_CHARS) != QX_SUCCESS)
            return QX_ERROR;
        std::wstring widePath = toWide(path);
        int type = 0;
        StatusInt st = mdlImage_typeFromFile(&type, widePath.c_str());
        if (st == MDLERR_UNKNOWNFORMAT && mdlImage_typeFromExtension(&type, widePath.c_str()) != SUCCESS)
            return QX_ERROR;
        if (st != SUCCESS && st != MDLERR_UNKNOWNFORMAT)
            return st;
        st = qxImage_readFileToRGB(buffer, size, widePath.c_str(), type, &wanted, nullptr);
        if (st != SUCCESS)
            return st;
    }
    int st = mdlWindow_rgbDataDraw(window, rect, *buffer, size->x);
    if (border)
    {
        BSIRect frame = *rect;
        mdlWindow_lineStyleSet(window, 0);
        qxDialog_rectInset(&frame, -1, -1);
        mdlWindow_rectDraw(window, &frame);
    }
    return st;
}

/* ---- host value descriptors --------------------------------------------------------- */

int qxMisc_getStringFromValueDescr(TChar* text, size_t size, const MSValueDescr* value)
{
    if (!text || size == 0)
        return QX_ERROR;
    text[0] = 0;
    if (!value)
        return QX_ERROR;
    const size_t limit = size - 1;
    const auto& v = value->value;
    int type = value->formatType;
    if (type < 0)
    {
        qxTChar_snprintf(text, limit, TEXT("Array of type %d (%0X)"), type, unsigned(type));
        return QX_ERROR;
    }
    switch (type)
    {
    case FMT_SHORT: qxTChar_snprintf(text, limit, TEXT("%hd"), v.sVal); break;
    case FMT_LONG: qxTChar_snprintf(text, limit, TEXT("%ld"), long(v.lVal)); break;
    case FMT_DOUBLE:
    case FMT_DOUBLE8: qxTChar_snprintf(text, limit, TEXT("%lf"), v.dVal); break;
    case FMT_CHAR: qxTChar_snprintf(text, limit, TEXT("%c"), TChar(v.cVal)); break;
    case FMT_USHORT: qxTChar_snprintf(text, limit, TEXT("%hu"), v.usVal); break;
    case FMT_ULONG: qxTChar_snprintf(text, limit, TEXT("%lu"), (unsigned long)v.ulVal); break;
    case FMT_INT64SLOT: qxTChar_snprintf(text, limit, TEXT("%ld"), long(Int32(v.i64Val))); break;
    case FMT_POINTER: qxTChar_snprintf(text, limit, TEXT("%p"), v.pVal); break;
    case FMT_WSTRING: qxTChar_snprintf(text, limit, TEXT("%ls"), v.wStr ? v.wStr : L""); break;
    case FMT_UINT64: qxTChar_snprintf(text, limit, TEXT("%llu"), (unsigned long long)v.u64Val); break;
    default: return QX_ERROR;
    }
    return QX_SUCCESS;
}

void* qxValueDescr_getVoidPtr(const MSValueDescr* value)
{
    return value ? value->GetVoidPtr() : nullptr;
}

void qxValueDescr_setVoidPtr(MSValueDescr* value, void* pointer)
{
    if (value && pointer)
        value->SetVoidPtr(pointer);
}
