/*
 * Turns host dialog messages and type codes into readable text for traces. The message builder
 * switches on the message type: a type with its own case is formatted there, from its member of
 * the message union where it has details, and other types get a name from a table indexed by the
 * type number. Button messages pass through an 8-bit helper first and are then widened to the
 * build's character type. The entry points at the end ignore their arguments and return fixed
 * results.
 */
#include <cstdio>
#include <cstring>
#include "qxDebug.h"
#include "qxStringCat.h"
#include "qxTChar.h"

// Indexed by the message type, so position is meaning: CALCSIZE sits at index 5 only because a
// null fills index 4. Put a new name at its own number and keep the nulls, or each later name
// shifts to the wrong type.
static const TChar* const messageNames[] = {
    TEXT("CREATE"), TEXT("INIT"), TEXT("DESTROY"), TEXT("UPDATE"), nullptr, TEXT("CALCSIZE"),
    TEXT("FONTCHANGED"), TEXT("SYNCH:"), TEXT("BUTTON"), TEXT("KEYSTROKE"), TEXT("FOCUSIN"),
    TEXT("FOCUSOUT"), TEXT("ITEMFOCUSIN"), TEXT("ITEMFOCUSOUT"), TEXT("CHILDDESTROYED"),
    TEXT("ACTIONBUTTON"), TEXT("USER"), TEXT("ANOTHEROPENED"), TEXT("ANOTHERCLOSED"),
    TEXT("STATECHANGED"), TEXT("HIDE"), TEXT("MINIMIZE"), TEXT("MAXIMIZE"), TEXT("ACTIVATE"),
    TEXT("BEFOREDESTROY"), nullptr, nullptr, nullptr, TEXT("WINDOWMOVING"), TEXT("BEFOREUNDOCK"),
    TEXT("SCREENCHANGE"), TEXT("ATTACH"), TEXT("CREATED"), TEXT("MOTION"), nullptr, TEXT("DETACH"),
    TEXT("DROPTARGET"), TEXT("TITLECHANGED"), TEXT("RESTORED"),
};

static const TChar* dockPositionName(int code)
{
    static const TChar* const names[] = {TEXT("<NOT DOCKED>"), TEXT("Left"), TEXT("Right"), TEXT("Top"),
                                         TEXT("Bottom"), TEXT("<NOT SHOWN>"), TEXT("Centre")};
    // The 7 is the length of the table above and must change with it; a code outside 0 to 6,
    // negative ones included, never indexes the table.
    return code >= 0 && code < 7 ? names[code] : TEXT("<UNKNOWN>");
}

static const TChar* dockingStateName(int code)
{
    static const TChar* const names[] = {TEXT("Docking"), TEXT("Docked"), TEXT("Undocking"), TEXT("Undocked")};
    // Same guard as for the dock positions, with 4 names: code 3 gives "Undocked", code 4 gives
    // "<UNKNOWN>".
    return code >= 0 && code < 4 ? names[code] : TEXT("<UNKNOWN>");
}

/* The pre-button text is built in 8-bit characters: it only ever holds ASCII. */
static void buttonText(char out[256], const ButtonEvent& ev)
{
    snprintf(out, 256, "%s",
             ev.buttonNumber == RESET_BUTTON ? "RIGHT" : ev.buttonNumber == DATAPNT_BUTTON ? "LEFT" : "UNKNOWN BUTTON");
    // Stays in place when the switch below, which has no default, matches no case.
    const char* trans = " UNKNOWN BUTTON EVENT";
    switch (ev.buttonTrans)
    {
    case BUTTONTRANS_UP: trans = " BUTTON UP"; break;
    case BUTTONTRANS_DOWN: trans = " BUTTON DOWN"; break;
    case BUTTONTRANS_TIMEOUT: trans = " BUTTON TIMEOUT"; break;
    case BUTTONTRANS_MOTION: trans = " BUTTON MOTION"; break;
    case BUTTONTRANS_CLICK: trans = " BUTTON CLICK"; break;
    case BUTTONTRANS_STARTDRAG: trans = " BUTTON STARTDRAG"; break;
    }
    qxStringCat_sizedA(out, trans, 255);
    // Only a count of exactly 2 reads as a double click; 0, 1 or 3 all read as single.
    qxStringCat_sizedA(out, ev.clicked == 2 ? " DOUBLE-CLICK" : " SINGLE-CLICK", 255);
    if (ev.noDrag == 0)
    {
        // The time is divided by 1000 for display, so a dragTime of 2500 appears as " DRAG
        // 2.5000000 MILLISECS". A zero time gets the dummy text instead of a zero duration.
        if (ev.dragTime != 0)
            qxStringCat_sizedVA(out, 256, 63, " DRAG %.7lf MILLISECS", ev.dragTime / 1000.0);
        else
            qxStringCat_sizedA(out, " DUMMY-DRAG", 255);
    }
    if (ev.qualifierMask != 0)
    {
        // The plain strcat calls fit because all three names together take 18 characters and a
        // terminator. A further name must keep the sum below 32.
        char names[32] = "";
        if (ev.qualifierMask & 0x4)
            strcat(names, "<SHIFT>");
        if (ev.qualifierMask & 0x10)
            strcat(names, "<ALT>");
        if (ev.qualifierMask & 0x8)
            strcat(names, "<CTRL>");
        // The mask is not zero here, but may hold only bits other than the three tested; a mask of
        // 1 gives " QUALIFIER KEYS: 1 ([UNKNOWN])".
        if (!names[0])
            strcpy(names, "[UNKNOWN]");
        qxStringCat_sizedVA(out, 256, 127, " QUALIFIER KEYS: %d (%s)", (int)ev.qualifierMask, names);
    }
}

int qxDebug_buildDialogHookMessage(TChar* buffer, UInt64 size, const DialogMessage* message)
{
    if (!message)
    {
        // The note is written only when there is room for it, yet the result is an error either
        // way.
        if (buffer && size > 0)
            qxTChar_snprintf(buffer, size - 1, TEXT("No dialog message ptr"));
        return QX_ERROR;
    }
    // Rejecting a size of 0 here also keeps the unsigned size - 1 below from wrapping to a huge
    // limit.
    if (!buffer || size == 0)
        return QX_ERROR;
    /* bounded by the caller's size: a short buffer gets the text cut and terminated */
    size_t limit = size - 1;
    int type = message->messageType;
    const auto& u = message->u;
    switch (type)
    {
    case DIALOG_MESSAGE_RESIZE:
        qxTChar_snprintf(buffer, limit,
                         TEXT("Dialog msg RESIZE: corners: %d, oldContent: (%d,%d) x (%d,%d) newContent: (%d,%d) x (%d,%d), forceCompleteRedraw = %d"),
                         u.resize.whichCorners, u.resize.oldContent.origin.x, u.resize.oldContent.origin.y,
                         u.resize.oldContent.corner.x, u.resize.oldContent.corner.y, u.resize.newContent.origin.x,
                         u.resize.newContent.origin.y, u.resize.newContent.corner.x, u.resize.newContent.corner.y,
                         (int)u.resize.forceCompleteRedraw);
        break;
    case DIALOG_MESSAGE_PREBUTTON:
    {
        char text[256];
        buttonText(text, u.preButton);
        TChar wide[256];
        // The outer format takes text in the build's character type, so the 8-bit text is
        // converted before it is inserted.
        qxTChar_frommbs(wide, text, 255);
        qxTChar_snprintf(buffer, limit, TEXT("Dialog msg PREBUTTON: %s"), wide);
        break;
    }
    case DIALOG_MESSAGE_DOCKEDEXTENT:
        qxTChar_snprintf(buffer, limit, TEXT("Dialog msg DOCKEDEXTENT, pos = %s, extentFlag = %d, dockExtent = %d x %d"),
                         dockPositionName(u.dockedExtent.dockPosition), u.dockedExtent.extentFlag,
                         u.dockedExtent.dockExtentX, u.dockedExtent.dockExtentY);
        break;
    case DIALOG_MESSAGE_MOUSEWHEEL:
        qxTChar_snprintf(buffer, limit, TEXT("Dialog msg MOUSEWHEEL: wheelDelta = %d, scrollIncrement = %d"),
                         u.mouseWheel.wheelDelta, u.mouseWheel.scrollIncrement);
        break;
    case DIALOG_MESSAGE_DOCKINGSTATE:
        qxTChar_snprintf(buffer, limit, TEXT("Dialog msg DOCKINGSTATE: %s"), dockingStateName(u.dockingState.state));
        break;
    case DIALOG_MESSAGE_AUTOHIDESTATE:
        qxTChar_snprintf(buffer, limit, TEXT("Dialog msg AUTOHIDESTATE: %d"), u.autoHideState.state);
        break;
    case DIALOG_MESSAGE_HOOKRESOLVE:
        qxTChar_snprintf(buffer, limit, TEXT("Dialog msg HOOKRESOLVE"));
        break;
    default:
    {
        const int count = (int)(sizeof messageNames / sizeof messageNames[0]);
        // Both bounds are tested before the lookup, and a null entry is treated like a number
        // beyond the table: both end in the UNKNOWN text with the number.
        const TChar* name = type >= 0 && type < count ? messageNames[type] : nullptr;
        if (name)
            qxTChar_snprintf(buffer, limit, TEXT("Dialog msg %s"), name);
        else
            qxTChar_snprintf(buffer, limit, TEXT("Dialog msg UNKNOWN (%d)"), type);
        break;
    }
    }
    return QX_SUCCESS;
}

const char* qxDebug_fourCharCodeToString(UInt32 value)
{
    // Static so that the pointer stays valid after the return. Two calls in one print statement
    // would show the same text twice, so copy the first result. 0x41424344 gives "ABCD".
    static char text[5];
    text[0] = (char)(value >> 24);
    text[1] = (char)(value >> 16);
    text[2] = (char)(value >> 8);
    text[3] = (char)value;
    text[4] = 0;
    return text;
}

int qxDebug_activeDialogs() { return QX_ERROR; }
int qxDebug_clipBoundary(const ClipVector*) { return QX_ERROR; }
int qxDebug_elm(MSElement*, void*, DgnModelRefP, MSElementDescr*) { return 0; }
int qxDebug_elmDSP(MSElementDescr**, DgnModelRefP) { return 0; }
int qxDebug_elmDump(MSElement*) { return 0; }
int qxDebug_getItemTypeName(TChar*, int) { return 0; }
void qxDebug_inputQueueElementFL(const inputq_element*, const char*, int) {}
void qxDebug_mdlUnloaded(int) {}
void qxDebug_memCmp(const void*, const void*, size_t) {}
void qxDebug_showAttributeById(int, bool) {}
void qxDebug_showBitMask(const BitMask*, unsigned) {}
int qxDebug_showDialogItemMessageFL(const char*, int, const DialogItemMessage*) { return QX_ERROR; }
int qxDebug_showDialogMessageFL(const char*, int, const DialogMessage*) { return 0; }
int qxDebug_showStringList(StringList*, bool) { return QX_ERROR; }
void qxDebug_txtParamWide(const TextParamWide*) {}
