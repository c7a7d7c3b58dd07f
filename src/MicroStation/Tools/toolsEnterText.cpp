/* The editor of a list of allowed patterns. */
#include "toolsEnterText.h"
#include <string>
#include <vector>
#include "mdlListModel.h"
#include "qxDialogMsgBox.h"
#include "qxListModel.h"
#include "qxStringDynamic.h"
#include "qxStringTruncate.h"
#include "qxTChar.h"
#include <cwchar>
#include "dialogResources.h"
#include "dialogText.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlFile.h"
#include "mdlModelRef.h"
#include "qxDialog.h"
#include "qxElmGeometry.h"
#include "qxStringArray.h"
#include "qxStringMatchWildcards.h"

/* the feature editor's commands behind the list's buttons */
#define TOOLSENTERTEXT_CMD_New    0x0326010100000000ULL
#define TOOLSENTERTEXT_CMD_Delete 0x0326010200000000ULL
#define TOOLSENTERTEXT_CMD_Modify 0x0326010300000000ULL
#define TOOLSENTERTEXT_ICON_New    39160
#define TOOLSENTERTEXT_ICON_Delete 38813
#define TOOLSENTERTEXT_ICON_Modify 39161
/* characters the stored pattern lists hold */
#define TOOLSENTERTEXT_PATTERN_CHARS 255

// Edits the list held in *text. The string is replaced when the box is closed with OK; a null
// text, a list model that cannot be built, or another answer gives QX_ERROR and leaves *text as it
// was. The wildcard level has no effect here.
int toolsEnterText_editStringPatterns(TChar** text, TChar separator, int /*wildcardLevel*/)
{
    if (!text)
        return QX_ERROR;
    // The list functions take their separators as a string, so the single character gets a
    // terminator of its own.
    const TChar separators[2] = {separator, 0};
    // A null *text is edited as an empty list, so a first pattern can be entered before a string
    // exists.
    ListModel* model = qxListModel_createFromStringAsList(*text ? *text : TEXT(""), TEXT(" "), TEXT(" "), nullptr,
                                                          separators, TEXT("\""), 1, nullptr);
    if (!model)
        return QX_ERROR;
    QXLIB_DIALOG_PushButton buttons[3];
    qxDialogMsgBox_initPushButton(&buttons[0], L"New", TOOLSENTERTEXT_CMD_New, nullptr, 0, RTYPE_Icon,
                                  TOOLSENTERTEXT_ICON_New, nullptr);
    qxDialogMsgBox_initPushButton(&buttons[1], L"Delete", TOOLSENTERTEXT_CMD_Delete, nullptr, 0, RTYPE_Icon,
                                  TOOLSENTERTEXT_ICON_Delete, nullptr);
    qxDialogMsgBox_initPushButton(&buttons[2], L"Modify", TOOLSENTERTEXT_CMD_Modify, nullptr, 0, RTYPE_Icon,
                                  TOOLSENTERTEXT_ICON_Modify, nullptr);
    // The model goes in by address, so the box can change the pointer itself; that is why it is
    // tested again below, both before it is read and before it is destroyed.
    int answer = qxDialogMsgBox_listBoxModifyOKCancel(nullptr, nullptr, nullptr, &model, nullptr, nullptr,
                                                      L"Allowed String Patterns", &buttons[0], &buttons[1],
                                                      &buttons[2], nullptr, nullptr, nullptr, nullptr, nullptr,
                                                      false, false, nullptr, 0, 0);
    // Stays QX_ERROR unless the OK branch runs to its end, so the caller can tell an edited list
    // from a cancelled one.
    int status = QX_ERROR;
    if (answer == ACTIONBUTTON_OK && model)
    {
        const wchar_t wideSeparator[2] = {wchar_t(separator), 0};
        wchar_t*      joined = nullptr;
        // Column 0 holds the patterns; they are joined with the same separator and quote character
        // the list was split with, so the result can be split again the same way.
        qxListModel_getColumnAsString(&joined, model, 0, wideSeparator, L"\"", nullptr);
        std::wstring list = joined ? joined : L"";
        qxStringDynamic_freeW(&joined);
        // The length is counted in wide characters before the conversion to TChar. A list of
        // exactly 255 characters passes uncut; 256 is the first length that is shortened.
        if (list.size() > TOOLSENTERTEXT_PATTERN_CHARS)
        {
            /* the list is joined with the separator, so only a cut there keeps whole patterns */
            std::vector<wchar_t> cut(list.begin(), list.end());
            // The copied range holds the characters without a terminator, and the truncation works
            // in place on a terminated buffer.
            cut.push_back(0);
            qxStringTruncate_atRightSeparatorExt(cut.data(), nullptr, wchar_t(separator), TOOLSENTERTEXT_PATTERN_CHARS,
                                                 L"\"");
            list = cut.data();
        }
        // Allows four TChars for one wide character plus a terminator: 255 characters give 1021
        // elements, and the limit of 1020 passed below leaves the last zero in place.
        std::vector<TChar> out(list.size() * 4 + 1, 0);
        qxTChar_fromwcs(out.data(), list.c_str(), out.size() - 1);
        // The new text is already complete in out when the old string is released. Copies of the
        // old *text pointer held by a caller are invalid from here on.
        qxStringDynamic_free(text);
        qxStringDynamic_add(text, out.data());
        status = QX_SUCCESS;
    }
    // Reached after OK and after cancel alike, so the model is released on both paths.
    if (model)
        mdlListModel_destroy(model, true);
    return status;
}

/* ---- the Enter Text dialog (66) ---- */

namespace {

#define TOOLSENTERTEXT_ITEM_Templates     36652
#define TOOLSENTERTEXT_ITEM_TemplateLabel 36406
#define TOOLSENTERTEXT_ITEM_HintsButton   34140
#define TOOLSENTERTEXT_ITEM_Hints         36420
#define TOOLSENTERTEXT_ITEM_PreviewBox    40354
#define TOOLSENTERTEXT_DIALOG_Width       600   /* dialog units, with a prompt */
#define TOOLSENTERTEXT_DIALOG_Height      207
#define TOOLSENTERTEXT_DIALOG_Created     0x8
#define TOOLSENTERTEXT_BOX_Templates      (-120)
#define TOOLSENTERTEXT_CMD_RunProgram     0x0306000000000000ULL

// Converts to a terminated TChar buffer that the caller may write to, which the list functions
// need. Null gives an empty string, one zero element, so data() can be passed on without a test.
std::vector<TChar> toolsEnterTextT(const wchar_t* text)
{
    const std::wstring w = text ? text : L"";
    std::vector<TChar> out(4 * w.size() + 1, 0);
    qxTChar_fromwcs(out.data(), w.c_str(), out.size() - 1);
    return out;
}

// The reverse conversion. Returning through data() builds the string up to the first zero, so the
// spare elements of the buffer do not become part of it. Null gives an empty string.
std::wstring toolsEnterTextW(const TChar* text)
{
    if (!text)
        return L"";
    std::vector<wchar_t> out(qxTChar_strlen(text) * 2 + 1, 0);
    qxTChar_towcs(out.data(), text, out.size() - 1);
    return out.data();
}

// Treats null and empty text alike, as the request's fields are optional.
bool toolsEnterTextHas(const wchar_t* text)
{
    return text && *text;
}

/* the request's templates, split at their separator (double quotes as quotes) */
struct ToolsEnterTextList
{
    TChar** items = nullptr;
    int     count = 0;
    // With no list, items stays null and count 0, so loops over count simply do nothing.
    ToolsEnterTextList(const wchar_t* list, const wchar_t* separator)
    {
        if (!toolsEnterTextHas(list))
            return;
        auto text = toolsEnterTextT(list);
        // A missing or empty separator falls back to the backquote: "a`b" then gives the two items
        // a and b.
        auto seps = toolsEnterTextT(separator && *separator ? separator : L"`");
        items = qxStringArray_fromStringAsList(text.data(), &count, nullptr, nullptr, seps.data(), TEXT("\""), false);
        if (!items)
            count = 0;
    }
    ~ToolsEnterTextList()
    {
        // Frees with the current count, so code that shortens the array must update count along
        // with it, as the filter in toolsEnterTextChoices does.
        if (items)
            qxStringArray_free(&items, count);
    }
    // The object owns its array; a copy would make two destructors free the same items.
    ToolsEnterTextList(const ToolsEnterTextList&) = delete;
    ToolsEnterTextList& operator=(const ToolsEnterTextList&) = delete;
};

void toolsEnterTextAddRow(ListModel* model, const std::wstring& text)
{
    ListRow* row = mdlListRow_create(model);
    mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 0), text.c_str(), true);
    mdlListModel_addRow(model, row);
}

void toolsEnterTextShow(MSDialog* db, UInt32 type, Int32 id, bool on)
{
    // The type comes before the id in this helper but after it in the call. Both are integers, so
    // swapped arguments would compile without an error.
    qxDialog_itemVisible(db, id, type, on);
}

/* OK only while the text meets a template, when it must */
void toolsEnterTextCheck(MSDialog* db)
{
    const DIALOG_TEXTPROMPT* request = dialogText_activeRequest();
    if (!db || !request)
        return;
    const bool templates = toolsEnterTextHas(request->patterns);
    // Validation without templates has nothing to compare with, so the text is then accepted as it
    // is.
    const bool mustMatch = request->validate && templates;
    // Stays true unless a comparison was really carried out and found no match; an empty template
    // array or a failed matching call leaves OK enabled.
    bool       ok = true;
    if (mustMatch)
    {
        ToolsEnterTextList list(request->patterns, request->separator);
        bool matched = false;
        int  index = 0;
        // The text tested is the one in the settings, not one read from the dialog item, so the
        // settings must hold the current entry before this runs.
        auto text = toolsEnterTextT(gSettings.dialog.textPrompt.cText);
        if (list.count > 0 && qxStringArray_matchWithWildcards(&matched, &index, text.data(), list.items, list.count,
                                                               request->wildcardLevel, request->caseSensitive) == 0)
            ok = matched;
    }
    qxDialog_itemEnable(db, ITEMID_OK, RTYPE_PushButton, ok);
    toolsEnterTextShow(db, RTYPE_Text, TOOLSENTERTEXT_ITEM_TemplateLabel, mustMatch);
    toolsEnterTextShow(db, RTYPE_MLText, TOOLSENTERTEXT_ITEM_Templates, mustMatch);
    // The wildcard help has a use just where templates are enforced and the level lets them
    // contain wildcards.
    const bool hints = mustMatch && request->wildcardLevel > 0;
    toolsEnterTextShow(db, RTYPE_PushButton, TOOLSENTERTEXT_ITEM_HintsButton, hints);
    toolsEnterTextShow(db, RTYPE_MLText, TOOLSENTERTEXT_ITEM_Hints, hints);
    // The preview depends on the element and its model alone, whether or not the text is
    // validated.
    const bool preview = request->element && request->model;
    toolsEnterTextShow(db, RTYPE_Generic, TOOLSENTERTEXT_ITEM_Preview, preview);
    toolsEnterTextShow(db, RTYPE_GroupBox, TOOLSENTERTEXT_ITEM_PreviewBox, preview);
}

/* the suggestions that meet a template (all of them without templates), a "-" row after
   them when there are templates, then the templates */
ListModel* toolsEnterTextChoices(const DIALOG_TEXTPROMPT& request)
{
    ListModel*         model = mdlListModel_create(1);
    const bool         templates = toolsEnterTextHas(request.patterns);
    ToolsEnterTextList patterns(request.patterns, request.separator);
    if (toolsEnterTextHas(request.suggestions))
    {
        // Suggestions are split at line breaks, whatever separator the request names for its
        // templates.
        ToolsEnterTextList suggestions(request.suggestions, L"\n");
        // Filters the array in place and lowers suggestions.count, so the loop below sees the
        // remaining items. With suggestions x and y of which x alone meets the template t, the
        // rows become x, "-", t.
        if (templates && patterns.count > 0)
            qxStringArray_filter(suggestions.items, &suggestions.count, qxStringArray_matchWithWildcardsHook,
                                 patterns.items, patterns.count, request.wildcardLevel, int(request.caseSensitive));
        for (int i = 0; i < suggestions.count; ++i)
            toolsEnterTextAddRow(model, toolsEnterTextW(suggestions.items[i]));
        // Tests the template text, not the number of suggestions left, so the "-" row is added
        // even when the filter removed them all.
        if (templates)
            toolsEnterTextAddRow(model, L"-");
    }
    for (int i = 0; i < patterns.count; ++i)
        toolsEnterTextAddRow(model, toolsEnterTextW(patterns.items[i]));
    return model;
}

} // namespace

void toolsEnterTextHooks_dialog(DialogMessage* message)
{
    message->msgUnderstood = true;
    const DIALOG_TEXTPROMPT* request = dialogText_activeRequest();
    switch (message->messageType)
    {
    case DIALOG_MESSAGE_CREATE:
        // Adds its bit to the attributes already set instead of replacing them.
        mdlDialog_attributesSet(message->db, mdlDialog_attributesGet(message->db) | TOOLSENTERTEXT_DIALOG_Created);
        break;
    case DIALOG_MESSAGE_INIT:
        if (request && toolsEnterTextHas(request->title))
            mdlWindow_titleSet(message->db, request->title);
        // The window is resized just for a request with a prompt; otherwise it keeps the size it
        // was opened with.
        if (request && toolsEnterTextHas(request->prompt))
        {
            BSIRect extent{};
            mdlWindow_extentGet(&extent, message->db);
            // The corner is the last pixel inside the window, hence the minus 1: if the width
            // comes to 900 pixels and the origin is at x 100, the corner is at x 999.
            extent.corner = {extent.origin.x + mdlDialog_toPixels(message->db, TOOLSENTERTEXT_DIALOG_Width) - 1,
                             extent.origin.y + mdlDialog_toPixels(message->db, TOOLSENTERTEXT_DIALOG_Height) - 1};
            mdlWindow_extentSet(message->db, &extent);
        }
        // Sets the OK button and the optional items before the user has typed anything, so an
        // initial text that meets no template cannot be confirmed.
        toolsEnterTextCheck(message->db);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void toolsEnterTextHooks_comboBox(DialogItemMessage* message)
{
    const DIALOG_TEXTPROMPT* request = dialogText_activeRequest();
    message->msgUnderstood = true;
    RawItemHdr* raw = message->dialogItemP ? message->dialogItemP->rawItemP : nullptr;
    const bool  offers = request && (toolsEnterTextHas(request->patterns) || toolsEnterTextHas(request->suggestions));
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        if (raw && offers)
        {
            // The old list is detached before it is destroyed, so the combo box does not point at
            // freed memory in between.
            if (ListModel* old = mdlDialog_comboBoxGetListModelP(raw))
            {
                mdlDialog_comboBoxSetListModelP(raw, nullptr);
                mdlListModel_destroy(old, true);
            }
            // The list built here belongs to this hook from now on and is released in the destroy
            // message below. Without templates or suggestions the combo box keeps the list it came
            // with.
            mdlDialog_comboBoxSetListModelP(raw, toolsEnterTextChoices(*request));
        }
        break;
    case DITEM_MESSAGE_DESTROY:
        if (ListModel* list = raw ? mdlDialog_comboBoxGetListModelP(raw) : nullptr)
        {
            mdlDialog_comboBoxSetListModelP(raw, nullptr);
            mdlListModel_destroy(list, true);
        }
        break;
    case DITEM_MESSAGE_SETSTATE:
        mdlDialog_itemSetState(nullptr, message->db, message->itemIndex);
        break;
    case DITEM_MESSAGE_STATECHANGED:
        // The check shows and hides items by their ids, which belong to the text prompt dialog, so
        // a change in another dialog is passed over.
        if (message->u.stateChanged.reallyChanged && mdlDialog_getDialogId(message->db) == DIALOGID_TextPrompt)
            toolsEnterTextCheck(message->db);
        break;
    case DITEM_MESSAGE_SYNCHRONIZE:
        toolsEnterTextCheck(message->db);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void toolsEnterTextHooks_generic(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    DialogItem* item = message->dialogItemP;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        if (item)
            item->attributes &= ~UInt32(0x1);
        break;
    case DITEM_MESSAGE_DRAW:
    {
        const DIALOG_TEXTPROMPT* request = dialogText_activeRequest();
        if (!item)
            break;
        // The tests run left to right, so drawing is tried just when the element and model exist.
        // With nothing to draw, or when drawing fails, the area is filled with the background
        // instead of keeping old contents.
        if (!request || !request->element || !request->model ||
            qxElm_drawToWindow(request->element, request->model, message->db, &item->rect, false,
                               mdlModelRef_is3D(request->model), 0) != SUCCESS)
            mdlWindow_rectFill(message->db, &item->rect, WINDOW_COLOR_BACKGROUND);
        break;
    }
    default:
        message->msgUnderstood = false;
        break;
    }
}

void toolsEnterTextHooks_mlineText(DialogItemMessage* message)
{
    const DIALOG_TEXTPROMPT* request = dialogText_activeRequest();
    // Puts the request's prompt into the item at both messages, so a later synchronize restores
    // it. Without a prompt the message is reported as not understood and left to the default
    // handling.
    if ((message->messageType == DITEM_MESSAGE_SYNCHRONIZE || message->messageType == DITEM_MESSAGE_INIT) &&
        request && toolsEnterTextHas(request->prompt))
    {
        message->msgUnderstood = true;
        mdlDialog_itemSetStringValue(message->db, message->itemIndex, request->prompt);
        return;
    }
    message->msgUnderstood = false;
}

void cmd_entertext_help(const MSWChar*)
{
    const DIALOG_TEXTPROMPT* request = dialogText_activeRequest();
    // The request's help makes sense just while its dialog is open, so the key-in does nothing at
    // other times.
    if (!request || !mdlDialog_find(DIALOGID_TextPrompt, nullptr))
        return;
    if (toolsEnterTextHas(request->helpFile))
    {
        /* from feature data: quoted as one file name, run by the launcher without a shell */
        std::vector<MSWChar> quoted(std::wcslen(request->helpFile) * 2 + 3, 0);
        // The buffer has twice the name's length plus 3 elements, because quoting happens in
        // place: a name of 10 characters takes 11 of 23, leaving 12 for added quotes.
        std::wcscpy(quoted.data(), request->helpFile);
        // The command is queued just when quoting succeeded, so an unquoted name is not passed on.
        // A help file takes precedence: the template list below is not shown as well.
        if (mdlFile_quoteString(quoted.data(), int(quoted.size())) == SUCCESS)
            mdlDialog_cmdNumberQueue(1, TOOLSENTERTEXT_CMD_RunProgram, quoted.data(), nullptr);
        return;
    }
    if (!toolsEnterTextHas(request->patterns))
        return;
    std::wstring text = L"The user defined string must match one of the templates below: \n\n";
    ToolsEnterTextList list(request->patterns, request->separator);
    for (int i = 0; i < list.count; ++i)
        text += toolsEnterTextW(list.items[i]) + L"\n";
    text += L"\n";
    // Starts null for the dynamic string call to fill. Should it stay null, toolsEnterTextW turns
    // it into empty text and the message still lists the templates.
    TChar* hints = nullptr;
    qxStringMatch_buildWildcardHints(&hints, request->wildcardLevel);
    text += toolsEnterTextW(hints);
    qxStringDynamic_free(&hints);
    qxDialog_openMessageBox(TOOLSENTERTEXT_BOX_Templates, text.c_str(), 1);
}
