/*
 * Runs the text prompt as a loop around one modal dialog: the request is copied into the settings
 * record its items are bound to, the dialog opens, and the entry is measured and matched until it
 * passes or the user leaves. The title and the request stand in two statics meanwhile, because a
 * hook receives only its message; so there is room for one prompt at a time. The caller's text is
 * written only when an entry is accepted.
 */
#include <cwchar>
#include <string>
#include <vector>
#include "dialogResources.h"
#include "dialogText.h"
#include "errorMsg.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlElmdscr.h"
#include "qxDialogMsgBox.h"
#include "qxStringArray.h"
#include "qxTChar.h"


/* the title of the prompt being opened; the dialog hook puts it on the window */
static const wchar_t* s_title = L"";
/* the request of the prompt while it is open, for the hooks of its items */
static const DIALOG_TEXTPROMPT* s_request = nullptr;

const DIALOG_TEXTPROMPT* dialogText_activeRequest()
{
    return s_request;
}

// The title can be set only once the window exists, hence at creation. Other messages are marked
// as not understood, which leaves them to the host.
void dialogText_promptHook(void* message)
{
    auto* m = static_cast<DialogMessage*>(message);
    if (m->messageType == DIALOG_MESSAGE_CREATE)
        mdlWindow_titleSet(m->db, s_title);
    else
        m->msgUnderstood = false;
}

static void copyCut(MSWChar* out, size_t capacity, const wchar_t* text)
{
    std::wcsncpy(out, text ? text : L"", capacity - 1);
    out[capacity - 1] = 0;
}

// Four units for each character plus a terminator leave room for multibyte text: 3 characters get
// 13 units. An empty text still yields one zero, so checkEntry may read blanks[0].
static std::vector<TChar> toT(const std::wstring& w)
{
    std::vector<TChar> out(4 * w.size() + 1);
    qxTChar_fromwcs(out.data(), w.c_str(), out.size() - 1);
    return out;
}

static void show(int box, int icon, const std::wstring& text)
{
    qxDialog_openMessageBox(box, text.c_str(), icon);
}

/* 0 the text meets a pattern, 1 it meets none, 2 a pattern is unusable (told) */
static int checkEntry(const wchar_t* entry, const DIALOG_TEXTPROMPT* prompt, const std::wstring& shown)
{
    int    count = 0;
    auto   list = toT(prompt->patterns);
    auto   separator = toT(prompt->separator ? prompt->separator : L"`");
    auto   blanks = toT(prompt->blanks ? prompt->blanks : L"");
    TChar** patterns = qxStringArray_fromStringAsList(list.data(), &count, nullptr, blanks[0] ? blanks.data() : nullptr,
                                                      separator.data(), TEXT("\""), false);
    if (!patterns)
        return 1;
    bool matched = false;
    int  index = 0;
    auto text = toT(entry);
    int  st = qxStringArray_matchWithWildcards(&matched, &index, text.data(), patterns, count, prompt->wildcardLevel,
                                               prompt->caseSensitive);
    std::wstring bad;
    // The index is trusted as a pattern number only within the list, and the pattern is copied now
    // because the list is freed before the message is built.
    if (st != 0 && index >= 0 && index < count)
    {
        std::vector<wchar_t> w(4 * 1024 + 1);
        qxTChar_towcs(w.data(), patterns[index], w.size() - 1);
        bad = w.data();
    }
    qxStringArray_free(&patterns, count);
    // The buffer is sized from the parts that vary, with 512 more for the fixed wording and the
    // line number.
    std::vector<wchar_t> message(shown.size() + std::wcslen(entry) + bad.size() + 512);
    if (st != 0)
    {
        std::swprintf(message.data(), message.size(),
                      L"WARNING: Invalid regular expression '%ls' detected on line: %d of template:\n'%ls'\n\n"
                      L"This needs to be corrected in the CAD Standards by the CAD administrator.",
                      bad.c_str(), index + 1, shown.c_str());
        show(-119, 3, message.data());
        return 2;
    }
    if (matched)
        return 0;
    std::swprintf(message.data(), message.size(),
                  count == 1 ? L"Input Error: The string:\n '%ls'\ndoes not match the required format:\n '%ls'.\n\n"
                               L"Please enter the string again."
                             : L"Input Error: The string:\n '%ls'\ndoes not match any of the required formats:\n "
                               L"'%ls'.\n\nPlease enter the string again.",
                  entry, shown.c_str());
    show(-119, 1, message.data());
    return 1;
}

/* the entry field holds one character more than the prompt takes, so that a longer entry
   shows as one and is never taken cut */
static_assert(sizeof DICTIONARY_SETTINGS_TEXTPROMPT::cText / sizeof(MSWChar) == DIALOG_TEXTPROMPT_MAXLENGTH + 2);

// Refuses the call before touching the settings record, so a bad argument or an overlong default
// leaves the last prompt's fields alone.
int dialog_getTextModal(wchar_t* text, int maxLength, const DIALOG_TEXTPROMPT* prompt)
{
    if (!text || maxLength <= 0 || maxLength > DIALOG_TEXTPROMPT_MAXLENGTH || !prompt)
        return QX_ERROR;
    const size_t given = std::wcslen(text);
    if (given > size_t(maxLength))
    {
        errorMsg_logMessageV(-119, 3, false,
                             TEXT("WARNING: The text for '%ls' is %d characters long, more than the %d this prompt "
                                  "takes. It is left as it was:\n'%ls'"),
                             prompt->title ? prompt->title : L"", int(given), maxLength, text);
        return QX_ERROR;
    }
    DICTIONARY_SETTINGS_TEXTPROMPT& tp = gSettings.dialog.textPrompt;
    std::wstring shown;
    // Only the default separator is rewritten: "A##`B##" is shown as "A##; B##". The matching in
    // checkEntry still uses the patterns as given.
    for (const wchar_t* p = prompt->patterns; p && *p; ++p)
        if (*p == L'`' && !prompt->separator)
            shown += L"; ";
        else
            shown += *p;
    // The count includes the terminator and fits, as given is at most maxLength and the field has
    // two places more than the largest maxLength.
    std::wmemcpy(tp.cText, text, given + 1);
    copyCut(tp.cPrompt, 256, prompt->prompt);
    copyCut(tp.cPatterns, 512, shown.c_str());
    copyCut(tp.cHelp, 512, prompt->helpText);
    copyCut(tp.cHelpFile, 256, prompt->helpFile);
    for (int i = 0; i < 5; ++i)
        copyCut(tp.cLabels[i], 32, prompt->labels[i]);
    s_title = prompt->title ? prompt->title : L"";
    // Without patterns there is nothing to meet, so any entry within the length passes even when
    // validate is set.
    bool check = prompt->validate && prompt->patterns && *prompt->patterns;
    if (prompt->element)
        mdlElmdscr_display(prompt->element, prompt->model, 2);
    int result = QX_ERROR;
    s_request = prompt;
    for (;;)
    {
        // Reset on every pass, so an OK from the pass before cannot count for a dialog that failed
        // to open.
        int action = 0;
        if (mdlDialog_openModal(&action, 0, DIALOGID_TextPrompt) != SUCCESS || action != ACTIONBUTTON_OK)
            break;
        const size_t entered = std::wcslen(tp.cText);
        if (entered > size_t(maxLength))
        {
            /* the entry stays in the field for the user to shorten */
            show(-119, 1,
                 L"Input Error: The string is longer than the " + std::to_wstring(maxLength) +
                     L" characters allowed here.\n\nPlease enter a shorter string.");
            continue;
        }
        if (!check || checkEntry(tp.cText, prompt, shown) == 0)
        {
            // At most maxLength + 1 characters are written here, because longer entries have gone
            // back to the dialog above.
            std::wmemcpy(text, tp.cText, entered + 1);
            result = 0;
            break;
        }
    }
    if (prompt->element)
        mdlElmdscr_display(prompt->element, prompt->model, 0);
    // Both statics may point into the caller's memory, so they are reset before the caller can
    // release it. The loop leaves only by break for this reason: a return inside it would skip
    // this and the element's redisplay.
    s_title = L"";
    s_request = nullptr;
    return result;
}
