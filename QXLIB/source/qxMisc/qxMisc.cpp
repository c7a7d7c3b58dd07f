/*
 * Serves the library with heap blocks, byte and hex conversions, and access to host settings. The
 * two block functions share one shrinking loop and differ only in the allocator they pass in; the
 * two printable-text functions likewise share one template, and the table getter and setter one
 * offset rule, so a change to such a helper reaches both callers. Several host functions read or
 * change state that outlives the call: the tcb structure, the abort request, one static name
 * buffer and the process-wide numeric locale. The locale pair works as save, then restore, with
 * the same 32-character buffer.
 */
#include <cctype>
#include <clocale>
#include <cstring>
#include <cwctype>
#include "mdlDialog.h"
#include "mdlHeap.h"
#include "mdlInput.h"
#include "mdlSystem.h"
#include "mdlTcb.h"
#include "qxConfig.h"
#include "qxDialogMsgBox.h"
#include "qxMisc.h"
#include "qxStringMatch.h"
#include "qxTChar.h"

namespace {

const size_t kReserve = 65536;   /* kept aside while trying, so a fit leaves the heap some room */

/* Tries alloc(size) with the size halved after each failure; the reserve is held meanwhile. */
template <class Alloc>
void* shrinkUntilFits(size_t size, size_t* sizeOut, Alloc alloc)
{
    size_t tried = size;
    if (sizeOut)
        *sizeOut = tried;
    // Without the reserve nothing is tried. *sizeOut then still holds the requested size, so
    // failure shows only in the null result.
    void* reserve = dlmSystem_mdlMalloc(kReserve);
    if (!reserve)
        return nullptr;
    void* block = alloc(tried);
    // A request for 1000 bytes goes on to 500, 250, 125, 62, 31, 15, 7, 3 and 1. Stopping below 2
    // means the allocator is never asked for 0 bytes.
    while (!block && tried >= 2)
    {
        tried /= 2;
        block = alloc(tried);
    }
    dlmSystem_mdlFree(reserve);
    if (sizeOut)
        *sizeOut = tried;
    return block;
}

int hexValue(TChar c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

template <class C>
int formatPrintable(C* out, const void* bytes, C replacement, size_t count)
{
    if (!out || !bytes)
        return QX_ERROR;
    // Unsigned, because isprint is undefined for negative values, which bytes from 0x80 up would
    // give as signed char.
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i)
        out[i] = std::isprint(p[i]) ? static_cast<C>(p[i]) : replacement;
    out[count] = 0;
    return QX_SUCCESS;
}

// Rows are 16 bytes apart, so row 2, column 3 lies at byte 38. Column 8 of a row is the same place
// as column 0 of the next.
size_t tableOffset(int column, int row)
{
    return static_cast<size_t>(row) * 16 + static_cast<size_t>(column) * 2;
}

} // namespace

void* qxMisc_callocBuffer(size_t size, size_t* sizeOut)
{
    if (size == 0)
        return nullptr;
    return shrinkUntilFits(size, sizeOut, [](size_t n) { return dlmSystem_mdlCalloc(1, n); });
}

void* qxMisc_reallocBuffer(void* block, size_t size, size_t* sizeOut)
{
    if (size == 0)
        return nullptr;
    // Each failed try leaves the block for the next, smaller one. After success the caller must
    // use the returned pointer and go by *sizeOut: a halved size can also cut the old contents.
    return shrinkUntilFits(size, sizeOut, [block](size_t n) { return dlmSystem_mdlRealloc(block, n); });
}

int qxMisc_freeBuffer(void** block)
{
    // Clearing the caller's pointer makes a second call on the same variable return QX_ERROR
    // instead of freeing twice.
    if (!block || !*block)
        return QX_ERROR;
    dlmSystem_mdlFree(*block);
    *block = nullptr;
    return QX_SUCCESS;
}

bool qxMisc_isDataNull(const void* block, size_t size)
{
    if (!block || size == 0)
        return true;
    const unsigned char* p = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < size; ++i)
        if (p[i])
            return false;
    return true;
}

bool qxMisc_findInBuffer(const void* buffer, const void* pattern, size_t bufferSize, size_t patternSize)
{
    if (!buffer || !pattern || bufferSize == 0 || patternSize == 0 || patternSize > bufferSize)
        return false;
    const unsigned char* b = static_cast<const unsigned char*>(buffer);
    const unsigned char* p = static_cast<const unsigned char*>(pattern);
    for (size_t i = 0; i + patternSize <= bufferSize; ++i)
        if (b[i] == p[0] && std::memcmp(b + i, p, patternSize) == 0)
            return true;
    return false;
}

int qxMisc_formatMemAsPrint(WChar* out, const void* bytes, WChar replacement, size_t count)
{
    return formatPrintable(out, bytes, replacement, count);
}

int qxMisc_formatMemAsPrintA(char* out, const void* bytes, char replacement, size_t count)
{
    return formatPrintable(out, bytes, replacement, count);
}

int qxMisc_writeHexString(TChar* out, const void* bytes, size_t count)
{
    if (!out || !bytes)
        return QX_ERROR;
    static const char digits[] = "0123456789abcdef";
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i)
    {
        out[2 * i] = static_cast<TChar>(digits[p[i] >> 4]);
        out[2 * i + 1] = static_cast<TChar>(digits[p[i] & 15]);
    }
    out[2 * count] = 0;
    return QX_SUCCESS;
}

int qxMisc_readHexString(unsigned char* out, const TChar* hex, size_t* count)
{
    if (!out || !hex)
        return QX_ERROR;
    // every character a hex digit, or nothing is read: "zz" is no pair of zeros
    for (const TChar* p = hex; *p; ++p)
        if (hexValue(*p) < 0)
        {
            if (count)
                *count = 0;
            return QX_ERROR;
        }
    size_t n = 0;
    for (const TChar* p = hex; *p; p += 2)
    {
        // "1a2" gives the bytes 1A and 02, so out needs half the number of digits, rounded up.
        if (p[1])
            out[n++] = static_cast<unsigned char>(hexValue(p[0]) * 16 + hexValue(p[1]));
        else
        {
            out[n++] = static_cast<unsigned char>(hexValue(p[0]));
            // Stops here because a step of two would jump over the terminator.
            break;
        }
    }
    if (count)
        *count = n;
    return QX_SUCCESS;
}

void qxMisc_getShortFromByteArrayByOffset(short* value, const void* bytes, size_t length, int column, int row)
{
    if (!value || !bytes || column < 0 || row < 0)
        return;
    size_t at = tableOffset(column, row);
    // Outside the table *value keeps what the caller put there, so a default can be set
    // beforehand.
    if (at + 2 > length)   /* both bytes of the value lie inside the table */
        return;
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    *value = static_cast<short>(p[at] | (p[at + 1] << 8));
}

void qxMisc_setByteArrayByOffset(void* bytes, size_t /*length*/, int value, int column, int row)
{
    if (!bytes)
        return;
    unsigned char* p = static_cast<unsigned char*>(bytes) + tableOffset(column, row);
    p[0] = static_cast<unsigned char>(value & 0xFF);
    p[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

void qxMisc_getDesignPlane(DPoint3d* low, DPoint3d* high)
{
    bool flat = tcb->ndices == 2;
    if (low)
    {
        *low = tcb->designRange.low;
        if (flat)
            low->z = 0;
    }
    if (high)
    {
        *high = tcb->designRange.high;
        if (flat)
            high->z = 0;
    }
    // Corners are swapped only when both are asked for and both x and y are reversed; z travels
    // with its corner.
    if (low && high && low->x > high->x && low->y > high->y)
    {
        DPoint3d swap = *low;
        *low = *high;
        *high = swap;
    }
}

void qxMisc_displayMSPrompts(bool show)
{
    const UInt32 bits = TCB_FLAGS_NOPROMPT | TCB_FLAGS_NOMESSAGE;
    if (show)
        tcb->flags &= ~bits;
    else
        tcb->flags |= bits;
}

const TChar* qxMisc_getMSFormatString(bool versionWording)
{
    static TChar name[256 + 8];
    static const TChar* const powerDraftFamily[] = {TEXT("PowerCivil"), TEXT("PowerMap"), TEXT("PowerSurvey")};
    if (qxConfig_getString(TEXT("_ENGINENAME"), name, 255) != QX_SUCCESS)
        name[0] = 0;
    // PowerDraft keeps its name, the three listed products count as PowerDraft, and any other or
    // unreadable name becomes MicroStation. PowerMap thus gives "PowerDraft CONNECT" outside the
    // V8i build when versionWording is false.
    if (qxStringMatch_cmpNoCase(name, TEXT("PowerDraft")) != 0)
    {
        const TChar* product = TEXT("MicroStation");
        for (const TChar* member : powerDraftFamily)
            if (qxStringMatch_cmpNoCase(name, member) == 0)
                product = TEXT("PowerDraft");
        qxTChar_strcpy(name, product);
    }
#if QM_HOST_V8I
    (void)versionWording;   /* the V8i hosts name their format the same either way */
    qxTChar_strcat(name, TEXT(" V8i"));
#else
    qxTChar_strcat(name, versionWording ? TEXT(" v10") : TEXT(" CONNECT"));
#endif
    return name;
}

StatusInt qxMisc_getMdlAppVersionNumber(MdlDescP app, VersionNumber* version)
{
    return mdlSystem_getMdlAppVersionNumber(app, version);
}

void qxMisc_getVersionNumbers(VersionNumber* version)
{
    if (!version)
        return;
    *version = VersionNumber{};
    mdlVersion_getVersionNumbers(version);
    // Collected first and copied only when all four were read, so the host's numbers are never
    // mixed with some from the variables.
    int numbers[4];
    static const TChar* const names[] = {TEXT("_USTN_PRODUCT_VERSION_GENERATION"), TEXT("_USTN_PRODUCT_VERSION_MAJOR"),
                                         TEXT("_USTN_PRODUCT_VERSION_MINOR"), TEXT("_USTN_PRODUCT_VERSION_BUILD")};
    for (int i = 0; i < 4; ++i)
        if (qxConfig_getInteger(names[i], &numbers[i]) != QX_SUCCESS)
            return;
    version->release = static_cast<UInt16>(numbers[0]);
    version->major = static_cast<UInt16>(numbers[1]);
    version->minor = static_cast<UInt16>(numbers[2]);
    version->subMinor = static_cast<UInt16>(numbers[3]);
}

bool qxMisc_handleUserAbort(const TChar* question, bool ask)
{
    if (!mdlSystem_extendedAbortRequested())
        return false;
    // Yes is preset, so with ask false a pending request is accepted without a box.
    int answer = ACTIONBUTTON_YES;
    if (ask)
    {
        MSWChar text[1024] = L"";
        if (question)
            qxTChar_toMSWideChar(text, question, 1023);
        answer = qxDialog_openMessageBox(MSGBOX_YESNO_121, text, MSGBOX_ICON_QUESTION);
    }
    if (answer == ACTIONBUTTON_YES)
        return true;
    mdlSystem_extendedAbortEnable(true);
    return false;
}

void qxMisc_setNumericLocale(const char* localeName, char* savedName)
{
    if (savedName)
    {
        // The name is copied before the locale changes, since a later setlocale call may overwrite
        // the returned string.
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        savedName[0] = 0;
        if (current)
        {
            std::strncpy(savedName, current, 31);
            savedName[31] = 0;
        }
    }
    if (localeName)
        std::setlocale(LC_NUMERIC, localeName);
}

void qxMisc_restoreNumericLocale(const char* savedName)
{
    // An empty name is skipped because setlocale would take it as the environment's locale, not as
    // no change.
    if (savedName && *savedName)
        std::setlocale(LC_NUMERIC, savedName);
}

int qxMisc_waitForEOQ()
{
    mdlInput_sendResume(-1);
    return 0;
}

int qxMisc_waitForResume(const TChar* /*text*/, int /*flag*/)
{
    return 0;
}
