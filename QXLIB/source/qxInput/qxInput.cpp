/*
 * Passes key-ins and typed text to the host's input queue. The senders first wrap their text in a
 * WideText on the stack, which stays valid until they return. Key-ins then go through the host's
 * key-in calls, while typed text becomes a series of raw messages.
 */
#include <cstring>
#include "mdlHeap.h"
#include "qxInput.h"
#include "qxMSWChar.h"

/* The host takes wide text; 8-bit builds convert once per call. */
#if QX_WIDE_TEXT
struct WideText
{
    explicit WideText(const TChar* text) : p(text) {}
    const MSWChar* p;
};
#else
// Owns the converted copy and frees it at the end of the scope; copying is deleted because two
// owners would free the same text twice.
struct WideText
{
    explicit WideText(const TChar* text) : p(text ? qxMSWChar_tcsDup(text) : nullptr) {}
    ~WideText() { dlmSystem_mdlFree(p); }
    WideText(const WideText&) = delete;
    WideText& operator=(const WideText&) = delete;
    MSWChar* p;
};
#endif

int qxInput_sendKeyinExtended(const TChar* keyin, int literal, int position, const TChar* taskId, int source)
{
    WideText k(keyin), task(taskId);
    return mdlInput_sendKeyinFrom(k.p, literal != 0, position, task.p, source);
}

int qxInput_sendStringAsDialogCmd(const TChar* keyin, bool synchronised)
{
    if (!keyin || !keyin[0])
        return QX_SUCCESS;
    WideText k(keyin);
    if (synchronised)
        mdlInput_sendSynchronizedKeyin(k.p, 0, INPUTQ_EOQ, nullptr);
    else
        mdlInput_sendKeyinFrom(k.p, 0, INPUTQ_EOQ, nullptr, FROM_DIALOG);
    return QX_SUCCESS;
}

static void put32(UInt8* at, UInt32 v)
{
    // Low byte first whatever the machine's byte order: 530 is stored as 18, 2, 0, 0.
    for (int i = 0; i < 4; ++i)
        at[i] = UInt8(v >> (8 * i));
}

/* the keystroke message's fixed fields */
#define KEYSTROKE_HEADER     136
#define KEYSTROKE_TYPE       530
#define KEYSTROKE_KIND       400
#define KEYSTROKE_CHAR_AT    120
#define KEYSTROKE_CHAR2_AT   128

int qxInput_sendStringAsKeystrokes(const TChar* text)
{
    if (!text || !text[0])
        return QX_SUCCESS;
    WideText w(text);
    // A conversion that yields no text sends nothing and still reports success.
    if (!w.p)
        return QX_SUCCESS;
    InputQueueMessage msg;
    std::memset(&msg, 0, sizeof msg);
    put32(msg.bytes, KEYSTROKE_HEADER);   /* a 64-bit value: the upper half stays 0 */
    put32(msg.bytes + 8, KEYSTROKE_TYPE);
    put32(msg.bytes + 12, KEYSTROKE_KIND);
    // One message is reused: the fixed fields stay, and the two character fields are overwritten
    // before each send.
    for (const MSWChar* c = w.p; *c; ++c)
    {
        put32(msg.bytes + KEYSTROKE_CHAR_AT, UInt32(*c));
        put32(msg.bytes + KEYSTROKE_CHAR2_AT, UInt32(*c));
        mdlInput_sendMessage(&msg, INPUTQ_EOQ);
    }
    return QX_SUCCESS;
}
