/* Message fields, prompts, the message centre, completion bars and drawing calls:
   nothing is shown, everything is recorded. */
#include <cstdarg>
#include <cwchar>
#include <vector>
#include "mdlDialog.h"
#include "mdlOutput.h"
#include "mdlTcb.h"
#include "ui.h"

using hostTesting::HostEvent;

/* A batch process keeps prompts (TCB_FLAGS_NOPROMPT) and command messages
   (TCB_FLAGS_NOMESSAGE) off the screen. */
static bool shown(int field)
{
    if (field == MSG_FIELD_PROMPT)
        return !(tcb->flags & TCB_FLAGS_NOPROMPT);
    if (field == MSG_FIELD_COMMAND)
        return !(tcb->flags & TCB_FLAGS_NOMESSAGE);
    // Fields other than prompt and command are not affected by the batch flags, so errors and
    // status text still get recorded.
    return true;
}

// Formats the whole message first, then drops it if its field is switched off. A null format
// records nothing.
void mdlOutput_printf(int field, const MSWChar* format, ...)
{
    if (!format)
        return;
    // vswprintf does not report the length it needs, only a negative result, so the buffer grows
    // by four and the call is repeated: 512, 2048, 8192 and so on.
    std::vector<wchar_t> buf(512);
    for (;;)
    {
        va_list args;
        // The argument list is used up by each attempt and has to be started afresh inside the
        // loop.
        va_start(args, format);
        int n = vswprintf(buf.data(), buf.size(), format, args);
        va_end(args);
        if (n >= 0)
            break;
        // A negative result can also mean text that cannot be converted, which no buffer size
        // cures. After the try with 2097152 characters the loop gives up and the message becomes
        // empty.
        if (buf.size() > (1u << 20))
        {
            buf[0] = 0;
            break;
        }
        buf.resize(buf.size() * 4);
    }
    if (!shown(field))
        return;
    // A field without a kind of its own is recorded as Status; the field number goes along, so
    // such messages can still be told apart.
    HostEvent::Kind kind = field == MSG_FIELD_PROMPT ? HostEvent::Prompt
                         : field == MSG_FIELD_COMMAND ? HostEvent::Command
                         : field == MSG_FIELD_ERROR ? HostEvent::Error : HostEvent::Status;
    hostUi::record(kind, buf.data(), L"", 0, field);
}

void mdlOutput_prompt(const MSWChar* text)
{
    if (shown(MSG_FIELD_PROMPT))
        hostUi::record(HostEvent::Prompt, text ? text : L"");
}

void mdlOutput_command(const MSWChar* text)
{
    if (shown(MSG_FIELD_COMMAND))
        hostUi::record(HostEvent::Command, text ? text : L"");
}
void mdlOutput_error(const MSWChar* text) { hostUi::record(HostEvent::Error, text ? text : L""); }
void mdlOutput_message(const MSWChar* text) { hostUi::record(HostEvent::Message, text ? text : L""); }

// The priority travels in the event's numeric slot and openAlert in the last one. A missing detail
// becomes empty text, but a missing brief is refused.
StatusInt mdlOutput_messageCenter(int priority, const MSWChar* brief, const MSWChar* detail, int openAlert)
{
    if (!brief)
        return MDLERR_BADARG;
    hostUi::record(HostEvent::MessageCentre, brief, detail ? detail : L"", static_cast<UInt64>(priority), openAlert);
    return SUCCESS;
}

/* A completion bar lives in the status bar dialog. */
MSDialog* mdlDialog_completionBarOpen(const MSWChar* text)
{
    // An open status bar is reused, and one is opened only when none is found.
    MSDialog* db = mdlDialog_find(DIALOGID_StatusBar, nullptr);
    if (!db)
        db = mdlDialog_open(0, DIALOGID_StatusBar);
    // The last value is the percentage, with -1 marking the opening and -2 the closing. Updates
    // are clamped to 0 to 100, so they cannot be mistaken for either.
    hostUi::record(HostEvent::CompletionBar, text ? text : L"", L"", 0, -1);
    return db;
}

StatusInt mdlDialog_completionBarUpdate(MSDialog* db, const MSWChar* text, int percent)
{
    if (!db || !mdlWindow_isValid(db))
        return MDLERR_BADARG;
    hostUi::record(HostEvent::CompletionBar, text ? text : L"", L"", 0, percent < 0 ? 0 : percent > 100 ? 100 : percent);
    return SUCCESS;
}

StatusInt mdlDialog_completionBarClose(MSDialog* db)
{
    if (!db || !mdlWindow_isValid(db))
        return MDLERR_BADARG;
    // Only the event is recorded; the status bar dialog itself stays open.
    hostUi::record(HostEvent::CompletionBar, L"", L"", 0, -2);
    return SUCCESS;
}

// Common path of the drawing calls: it validates the window, then records what was drawn, where,
// and the dialog's id. Callers act further only on SUCCESS.
static StatusInt recordDrawing(MSWindow* window, const wchar_t* what, const BSIRect* rect)
{
    if (!window || !mdlWindow_isValid(window))
        return MDLERR_BADARG;
    std::wstring where;
    // An origin of 10,20 and a corner of 110,60 give "10,20 110,60"; a null rect leaves the text
    // empty.
    if (rect)
        where = std::to_wstring(rect->origin.x) + L"," + std::to_wstring(rect->origin.y) + L" " +
                std::to_wstring(rect->corner.x) + L"," + std::to_wstring(rect->corner.y);
    // Going through Int64 keeps the sign of a negative dialog id, so casting the recorded value
    // back restores it.
    hostUi::record(HostEvent::Drawing, what, where, static_cast<UInt64>(static_cast<Int64>(mdlDialog_getDialogId(window))));
    return SUCCESS;
}

StatusInt mdlWindow_iconDraw(MSWindow* window, const IconRsc* icon, const BSIRect* rect, int mode,
                             const MSColorDescr* foreground, const MSColorDescr* background, const BSIRect* clip)
{
    (void)mode;
    (void)foreground;
    (void)background;
    (void)clip;
    if (!icon)
        return MDLERR_BADARG;
    return recordDrawing(window, L"icon", rect);
}

StatusInt mdlWindow_lineStyleSet(MSWindow* window, int colourIndex)
{
    if (!window || !mdlWindow_isValid(window))
        return MDLERR_BADARG;
    // The second text holds the colour index here, not a rectangle, which is why recordDrawing is
    // not used.
    hostUi::record(HostEvent::Drawing, L"line style", std::to_wstring(colourIndex),
                   static_cast<UInt64>(static_cast<Int64>(mdlDialog_getDialogId(window))));
    hostUi::setPenColour(window, colourIndex);
    return SUCCESS;
}

StatusInt mdlWindow_rectDraw(MSWindow* window, const BSIRect* rect)
{
    // recordDrawing accepts a null rect, so a frame has to refuse it here.
    if (!rect)
        return MDLERR_BADARG;
    StatusInt status = recordDrawing(window, L"frame", rect);
    if (status == SUCCESS)
        hostUi::recordFrame(window, rect);
    return status;
}

StatusInt mdlWindow_rectFill(MSWindow* window, const BSIRect* rect, int colour)
{
    StatusInt status = recordDrawing(window, L"rectangle", rect);
    if (status == SUCCESS)
    {
        hostUi::recordFill(window, rect, colour);
        hostUi::rasterFill(window, rect, colour);
    }
    return status;
}

StatusInt mdlWindow_rgbDataDraw(MSWindow* window, const BSIRect* rect, const UInt8* rgb, int rowLength)
{
    if (!rgb || rowLength <= 0)
        return MDLERR_BADARG;
    // The pixels are checked for presence but not kept; the event tells just where the image went.
    return recordDrawing(window, L"image", rect);
}
