#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include "mdlHeap.h"
#include "qxStringDynamic.h"
#include "qxStringMatch.h"
#include "qxTChar.h"

template <class C> static inline size_t lengthOf(const C* s) { return std::char_traits<C>::length(s); }

/* Block sizes grow by doubling: a block asked again for the size it has stays where it is,
   so a string built by many appends is copied a few times, not once per append, even when
   other blocks are made between appends. */
static size_t blockBytes(size_t bytes)
{
    size_t size = 64;
    while (size < bytes && size <= SIZE_MAX / 2)
        size *= 2;
    return size < bytes ? bytes : size;
}

/* The strings this thread grew last, so that an append need not measure the whole string
   again: each block's length and first bytes. A length is believed only while the string
   still ends there (a terminator at it and none in the kTail characters before it) and
   still starts as it did; else the string is measured. A caller that trims a few
   characters off the end in place, rewrites the string or frees it with the host's free
   so costs one measuring; a cut further inside goes through qxStringDynamic_addN. */
namespace {
constexpr size_t kKnown = 8;
constexpr size_t kTail = 16;

struct Known
{
    const void*   block = nullptr;
    size_t        length = 0;
    unsigned char head[16] = {};
};

struct KnownStrings
{
    Known  slot[kKnown];
    size_t next = 0;
};

thread_local KnownStrings tKnown;

Known* findKnown(const void* block)
{
    for (Known& k : tKnown.slot)
        if (k.block == block)
            return &k;
    return nullptr;
}

template <class C> size_t headBytes(size_t length)
{
    return std::min(sizeof Known::head, (length + 1) * sizeof(C));
}

template <class C> void remember(const C* s, size_t length)
{
    Known* k = findKnown(s);
    if (!k)
    {
        k = &tKnown.slot[tKnown.next];
        tKnown.next = (tKnown.next + 1) % kKnown;
    }
    k->block = s;
    k->length = length;
    std::memcpy(k->head, s, headBytes<C>(length));
}

void forget(const void* block)
{
    if (Known* k = findKnown(block))
        k->block = nullptr;
}

template <class C> bool stillEndsAt(const C* s, const Known& k)
{
    const size_t length = k.length;
    if (s[length] != 0)
        return false;
    for (size_t i = length > kTail ? length - kTail : 0; i < length; ++i)
        if (s[i] == 0)
            return false;
    return std::memcmp(s, k.head, headBytes<C>(length)) == 0;
}

/* Grows the handle's block to hold `more` characters and `room` (the terminator and a
   spare) beyond the string, and gives the string's length. The block is grown before a
   remembered end is read: a block freed elsewhere and handed out again smaller is then
   never read past its end. false when memory runs out, the string kept as it was. */
template <class C> bool reserve(C** handle, size_t more, size_t room, size_t* length)
{
    C*           s = *handle;
    Known*       known = s ? findKnown(s) : nullptr;
    size_t       len = !s ? 0 : known ? known->length : lengthOf(s);
    const size_t asked = blockBytes((len + more + room) * sizeof(C));
    C*           block = static_cast<C*>(dlmSystem_mdlRealloc(s, asked));
    if (!block)
        return false;
    *handle = block;
    if (known)
    {
        known->block = block;   /* the entry moves with the block */
        if (!stillEndsAt(block, *known))
        {
            len = lengthOf(block);
            const size_t needed = blockBytes((len + more + room) * sizeof(C));
            if (needed > asked)
            {
                C* grown = static_cast<C*>(dlmSystem_mdlRealloc(block, needed));
                if (!grown)
                    return false;
                *handle = grown;
                known->block = grown;
            }
            known->length = len;
            std::memcpy(known->head, *handle, headBytes<C>(len));
        }
    }
    *length = len;
    return true;
}
}

/* Appends len characters of text into a block of the new length and `room` characters
   more (the terminator and a spare); the string is kept as it was when memory runs out. */
template <class C> static int appendChars(C** handle, const C* text, size_t len, size_t room = 2)
{
    C* old = *handle;
    if (old && len == 0)
        return QX_SUCCESS;
    /* appending the string to itself: the text moves with the block */
    size_t offset = SIZE_MAX;
    if (old && text >= old)
    {
        const Known* known = findKnown(old);
        if (text <= old + (known ? known->length : lengthOf(old)))
            offset = static_cast<size_t>(text - old);
    }
    size_t ol = 0;
    if (!reserve(handle, len, room, &ol))
        return QX_ERROR;
    C* block = *handle;
    if (offset != SIZE_MAX && offset <= ol)
        text = block + offset;
    std::char_traits<C>::move(block + ol, text, len);
    block[ol + len] = 0;
    remember(block, ol + len);
    return QX_SUCCESS;
}

int qxStringDynamic_add(TChar** handle, const TChar* text)
{
    return handle && text ? appendChars(handle, text, lengthOf(text)) : QX_ERROR;
}

int qxStringDynamic_addA(char** handle, const char* text)
{
    return handle && text && *text ? appendChars(handle, text, strlen(text)) : QX_ERROR;
}

int qxStringDynamic_addW(WChar** handle, const WChar* text)
{
    return handle && text ? appendChars(handle, text, lengthOf(text)) : QX_ERROR;
}

template <class C> static int addN(C** handle, const C* text, int n)
{
    if (!handle || !text || n < 0)
        return -1;
    size_t limit = static_cast<size_t>(n);
    size_t ol = *handle ? lengthOf(*handle) : 0;
    if (ol >= limit && *handle)
    {
        (*handle)[limit] = 0;
        remember(*handle, limit);
        return n;
    }
    size_t len = lengthOf(text);
    if (len > limit - ol)
        len = limit - ol;
    if (appendChars(handle, text, len) != QX_SUCCESS)
        return -1;
    return static_cast<int>(ol + len);
}

int qxStringDynamic_addN(TChar** handle, const TChar* text, int n) { return addN(handle, text, n); }
int qxStringDynamic_addAN(char** handle, const char* text, int n) { return addN(handle, text, n); }

int qxStringDynamic_addV(TChar** handle, const TChar* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = qxStringDynamic_addVList(handle, format, args);
    va_end(args);
    return r;
}

static int formatA(char* dest, size_t n, const char* format, va_list args)
{
    return vsnprintf(dest, n + 1, format, args);
}

/* A formatted append is never cut: a text longer than the stack scratch is formatted
   again into a heap block of its own length. */
template <class C>
static int addFormatted(C** handle, const C* format, va_list args, int (*formatter)(C*, size_t, const C*, va_list),
                        int (*add)(C**, const C*))
{
    if (!handle || !format || !*format)
        return QX_ERROR;
    C scratch[512];
    va_list copy;
    va_copy(copy, args);
    int r = formatter(scratch, 511, format, copy);
    va_end(copy);
    if (r < 511)
        return r >= 1 ? add(handle, scratch) : QX_SUCCESS;
    C* block = static_cast<C*>(dlmSystem_mdlMalloc((static_cast<size_t>(r) + 2) * sizeof(C)));
    if (!block)
        return QX_ERROR;
    va_copy(copy, args);
    int r2 = formatter(block, static_cast<size_t>(r) + 1, format, copy);
    va_end(copy);
    int status = r2 > 0 ? add(handle, block) : QX_ERROR;
    dlmSystem_mdlFree(block);
    return status;
}

int qxStringDynamic_addVList(TChar** handle, const TChar* format, va_list args)
{
    return addFormatted(handle, format, args, qxTChar_vsnprintf, qxStringDynamic_add);
}

int qxStringDynamic_addAV(char** handle, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    /* the 8-bit scratch holds 510 bytes and the terminator */
    int r = addFormatted(handle, format, args, formatA, qxStringDynamic_addA);
    va_end(args);
    return r;
}

int qxStringDynamic_addVSized(TChar** handle, const TChar* format, size_t n, ...)
{
    va_list args;
    va_start(args, n);
    int r = qxStringDynamic_addVListSized(handle, format, n, args);
    va_end(args);
    return r;
}

int qxStringDynamic_addVListSized(TChar** handle, const TChar* format, size_t n, va_list args)
{
    if (!handle || !format)
        return QX_ERROR;
    TChar* block = static_cast<TChar*>(dlmSystem_mdlMalloc((n + 256) * sizeof(TChar)));
    if (!block)
        return QX_ERROR;
    int r = qxTChar_vsnprintf(block, n + 255, format, args);
    int status = r >= 1 ? qxStringDynamic_add(handle, block) : QX_ERROR;
    dlmSystem_mdlFree(block);
    return status;
}

template <class C> static int freeString(C** handle)
{
    if (!handle || !*handle)
        return QX_ERROR;
    forget(*handle);
    dlmSystem_mdlFree(*handle);
    *handle = nullptr;
    return QX_SUCCESS;
}

int qxStringDynamic_free(TChar** handle) { return freeString(handle); }
int qxStringDynamic_freeA(char** handle) { return freeString(handle); }
int qxStringDynamic_freeW(WChar** handle) { return freeString(handle); }

/* ---- list items ---- */

template <class C>
static int appendSentence(C** handle, const C* separator, bool capitalise, const C* text, int (*add)(C**, const C*))
{
    if (!handle || !text)
        return QX_ERROR;
    static const C kComma[] = {',', 0};
    if (!separator)
        separator = kComma;
    size_t len = 0;
    if (*handle && !reserve(handle, 0, 2, &len))
        return QX_ERROR;
    if (len && (*handle)[len - 1] != '\n')
    {
        int status = add(handle, separator);
        if (status != QX_SUCCESS)
            return status;
        len += lengthOf(separator);
    }
    int status = add(handle, text);
    if (status != QX_SUCCESS || !capitalise || !*handle)
        return status;
    C* s = *handle;
    auto code = static_cast<std::make_unsigned_t<C>>(s[len]);
    /* the C library's 8-bit letters */
    if (code <= 255 && isalpha(static_cast<int>(code)))
    {
        C before = len ? s[len - 1] : 0;
        if (len == 0 || before == '\n' || std::char_traits<C>::find(separator, lengthOf(separator), before))
        {
            s[len] = static_cast<C>(toupper(static_cast<int>(code)));
            if (Known* k = findKnown(s))   /* the first letters may have changed */
                std::memcpy(k->head, s, headBytes<C>(k->length));
        }
    }
    return QX_SUCCESS;
}

int qxStringDynamic_appendSentence(TChar** handle, const TChar* separator, const TChar* /*quotes*/, bool capitalise, const TChar* text)
{
    return appendSentence(handle, separator, capitalise, text, qxStringDynamic_add);
}

#define QX_LIST_ITEM 8192

template <class C>
static int listAppend(C** handle, const C* separator, bool capitalise, const C* format, va_list args,
                      int (*formatter)(C*, size_t, const C*, va_list), int (*add)(C**, const C*))
{
    if (!handle || !format)
        return QX_ERROR;
    if (!*format)
        return QX_SUCCESS;
    size_t fl = lengthOf(format);
    size_t size = fl + 1 > QX_LIST_ITEM ? fl + 1 : QX_LIST_ITEM;
    C local[QX_LIST_ITEM];
    C* item = size <= QX_LIST_ITEM ? local : static_cast<C*>(dlmSystem_mdlMalloc(size * sizeof(C)));
    if (!item)
        return QX_ERROR;
    if (formatter(item, size - 1, format, args) < 0)
        item[0] = 0;
    int status = appendSentence(handle, separator, capitalise, item, add);
    if (item != local)
        dlmSystem_mdlFree(item);
    return status;
}

int qxStringDynamic_listAppendExtVAList(TChar** handle, const TChar* separator, const TChar* /*quotes*/, bool capitalise,
                                        const TChar* format, va_list args)
{
    return listAppend(handle, separator, capitalise, format, args, qxTChar_vsnprintf, qxStringDynamic_add);
}

int qxStringDynamic_listAppendExtV(TChar** handle, const TChar* separator, const TChar* quotes, bool capitalise, const TChar* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = qxStringDynamic_listAppendExtVAList(handle, separator, quotes, capitalise, format, args);
    va_end(args);
    return r;
}

int qxStringDynamic_listAppendV(TChar** handle, const TChar* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = qxStringDynamic_listAppendExtVAList(handle, TEXT(", "), TEXT("\""), true, format, args);
    va_end(args);
    return r;
}

int qxStringDynamic_listAppendAExtV(char** handle, const char* separator, const char* /*quotes*/, bool capitalise,
                                    const char* format, va_list args)
{
    return listAppend(handle, separator, capitalise, format, args, formatA, qxStringDynamic_addA);
}

int qxStringDynamic_listAppendA(char** handle, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = qxStringDynamic_listAppendAExtV(handle, ", ", "\"", true, format, args);
    va_end(args);
    return r;
}

int qxStringDynamic_listJoinWithSeparator(TChar** handle, const TChar* first, const TChar* second, const TChar* separator)
{
    if (!handle || !first || !second || !separator)
        return QX_ERROR;
    qxStringDynamic_add(handle, first);
    size_t c = lengthOf(separator);
    size_t len = *handle ? lengthOf(*handle) : 0;
    /* complete a separator the first text already ends with */
    size_t k = 0;
    if (len > c)
        for (size_t i = len - c; i < len; ++i)
            if ((*handle)[i] == separator[k])
                ++k;
    qxStringDynamic_add(handle, separator + k);
    size_t l2 = lengthOf(second), m = 0;
    for (size_t i = 0; i < c && i < l2; ++i)
        for (size_t j = 0; j < c; ++j)
            m += second[i] == separator[j];
    if (m < l2)
        qxStringDynamic_add(handle, second + m);
    return QX_SUCCESS;
}

TChar* qxStringDynamic_copyWithoutQuotes(const TChar* text, const TChar* quotes)
{
    if (!text)
        return nullptr;
    TChar* copy = nullptr;
    if (qxStringMatch_isQuoted(text, quotes))
        appendChars(&copy, text + 1, lengthOf(text) - 2);
    else
        appendChars(&copy, text, lengthOf(text));
    return copy;
}

/* ---- arrays of growing strings ---- */

int qxStringDynamic_arrayAdd(TChar*** handle, const TChar* text)
{
    if (!handle || !text)
        return QX_ERROR;
    size_t count = qxStringDynamic_arrayGetSize(*handle);
    TChar** array = *handle ? static_cast<TChar**>(dlmSystem_mdlRealloc(*handle, (count + 2) * sizeof(TChar*)))
                            : static_cast<TChar**>(dlmSystem_mdlCalloc(2, sizeof(TChar*)));
    if (!array)
        return QX_ERROR;   /* the array is kept as it was */
    array[count] = nullptr;
    array[count + 1] = nullptr;
    *handle = array;
    return qxStringDynamic_add(&array[count], text);
}

size_t qxStringDynamic_arrayGetSize(TChar** array)
{
    size_t count = 0;
    if (array)
        while (array[count])
            ++count;
    return count;
}

int qxStringDynamic_arrayFree(TChar*** handle)
{
    if (!handle)
        return QX_ERROR;
    if (*handle)
    {
        for (TChar** p = *handle; *p; ++p)
        {
            forget(*p);
            dlmSystem_mdlFree(*p);
        }
        dlmSystem_mdlFree(*handle);
        *handle = nullptr;
    }
    return QX_SUCCESS;
}
