/*
 * Reads and writes the host's active parameters by number. Text goes out through one shared
 * template, which fetches the value as a wide string and leaves the copying to a small function
 * for the caller's character type; text comes in as wide text or is widened first. Other kinds of
 * value pass straight to the host's overload for their type, with a null check where the caller
 * gives a pointer.
 */
#include "mdlCnv.h"
#include "mdlModelRef.h"
#include "mdlParams.h"
#include "qxParams.h"
#include "qxTChar.h"
#include "qxWChar.h"

#define LOCK_ANNOTATIONSCALE      520
#define MODELFLAG_ANNOTATIONSCALE 38

/* The text value copied by copy(text, value, size) when size is above 0; text is emptied
   first. */
template <typename C, typename Copy>
static int getText(C* text, int size, int param, Copy copy)
{
    if (!text)
        return QX_ERROR;
    WString value;
    StatusInt st = ActiveParams::GetValue(value, param);
    // Emptied whatever the host answered, so after a failure the caller holds an empty text and
    // not old content. This writes one character even when size is 0, so text needs room for at
    // least that.
    text[0] = 0;
    if (st == SUCCESS && size > 0)
        copy(text, value.c_str(), size);
    return st;
}

int qxParams_getActiveTChar(TChar* text, int size, int param)
{
    return getText(text, size, param,
                   [](TChar* out, const WChar* value, int n) { qxTChar_fromwcs(out, value, size_t(n)); });
}

int qxParams_getActiveWChar(WChar* text, int size, int param)
{
    return getText(text, size, param,
                   [](WChar* out, const WChar* value, int n) { qxWChar_ncpy(out, value, size_t(n)); });
}

int qxParams_getActiveChar(char* text, int size, int param)
{
    return getText(text, size, param,
                   [](char* out, const WChar* value, int n) { mdlCnv_convertUnicodeToMultibyte(value, -1, out, n); });
}

int qxParams_setActiveTChar(const TChar* text, int param)
{
    if (!text)
        return QX_ERROR;
#if QX_WIDE_TEXT
    // TChar is the host's wide character in this build, so no conversion is needed; otherwise the
    // text is 8-bit and takes the widening route below.
    return ActiveParams::SetValue(text, param);
#else
    return qxParams_setActiveChar(text, param);
#endif
}

int qxParams_setActiveChar(const char* text, int param)
{
    if (!text)
        return QX_ERROR;
    WString wide;
    wide.AssignA(text);
    return ActiveParams::SetValue(wide, param);
}

/* the host's typed call through a caller's pointer */
template <typename T>
static int getThrough(T* value, int param)
{
    // T picks the host's overload, so the pointer's type decides which kind of parameter is asked
    // for.
    return value ? ActiveParams::GetValue(*value, param) : QX_ERROR;
}

template <typename T>
static int setThrough(const T* value, int param)
{
    return value ? ActiveParams::SetValue(*value, param) : QX_ERROR;
}

int qxParams_getActiveDouble(double* value, int param) { return getThrough(value, param); }
int qxParams_setActiveDouble(double value, int param) { return ActiveParams::SetValue(value, param); }
int qxParams_setActiveDoublePtr(const double* value, int param) { return setThrough(value, param); }
int qxParams_getActiveInteger(int* value, int param) { return getThrough(value, param); }
int qxParams_setActiveInteger(int value, int param) { return ActiveParams::SetValue(value, param); }
int qxParams_getActiveUInteger(unsigned* value, int param) { return getThrough(value, param); }
int qxParams_setActiveUInteger(unsigned value, int param) { return ActiveParams::SetValue(value, param); }
int qxParams_setActiveUIntegerPtr(const unsigned* value, int param) { return setThrough(value, param); }
int qxParams_getActiveDPoint3d(DPoint3d* value, int param) { return getThrough(value, param); }
int qxParams_setActiveDPoint3d(const DPoint3d* value, int param) { return setThrough(value, param); }
int qxParams_getActiveLineStyleParams(LineStyleParams* value, int param) { return getThrough(value, param); }
int qxParams_setActiveLineStyleParams(const LineStyleParams* value, int param) { return setThrough(value, param); }

bool qxParams_getActiveAnnotationScaleLock()
{
    // The model's flag is asked only when the lock is on.
    return mdlParams_getLock(LOCK_ANNOTATIONSCALE) &&
           mdlModelRef_getModelFlag(mdlModelRef_getActive(), MODELFLAG_ANNOTATIONSCALE) > 0;
}
