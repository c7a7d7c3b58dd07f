/* Text nodes: building them from lines and their enter-data fields. */
#include <cstring>
#include <cwchar>
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "mdlStringList.h"
#include "mdlTcb.h"
#include "qxMSWideChar.h"
#include "qxText.h"

/* ---- building nodes ---- */

int qxTextNode_createWithStringsWide(MSElementDescr** out, const MSElement* tmpl, MSWideChar** lines, int count,
                                     const DPoint3d* origin, const RotMatrix* rotation, const TextSizeParam* size,
                                     const TextParamWide* params, const TextEDParam* edParams)
{
    if (!out)
        return QX_ERROR;
    StringListP list = mdlStringList_create(0, 0);
    if (!list)
        return QX_ERROR;
    // The list ends at the first null or empty line, even when count is larger. Callers that want
    // an empty line in the node must pass it as a line feed, as qxText_splitLinesToArray does.
    for (int i = 0; lines && i < count && lines[i] && lines[i][0]; ++i)
    {
        long at;
        if (mdlStringList_insertMember(&at, list, -1, 1) != SUCCESS ||
            mdlStringList_setMember(list, at, lines[i], nullptr) != SUCCESS)
        {
            mdlStringList_destroy(list);
            return QX_ERROR;
        }
    }
    StatusInt st = mdlTextNode_createWithStrings(out, tmpl, list, origin, rotation, size, params, edParams,
                                                 mdlModelRef_getActive());
    // The list only feeds the call above, so it is destroyed whether or not the node was created.
    mdlStringList_destroy(list);
    return st;
}

int qxTextNode_buildFromBuffer(MSElementDescr** out, const MSElement* tmpl, const MSWChar* text, int* lineCount,
                               const DPoint3d* origin, const RotMatrix* rotation, const TextSizeParam* size,
                               const TextParamWide* params, const TextEDParam* edParams)
{
    // Null arrays and a zero count let the cleanup at the end run after a failure in any step.
    // Each step runs only when the one before it succeeded.
    MSWChar**    lines = nullptr;
    MSWideChar** wide = nullptr;
    int          count = 0;
    int st = qxText_splitLinesToArray(&lines, text, &count);
    if (lineCount)
        *lineCount = count;
    if (st == QX_SUCCESS)
        st = qxText_createWideStringArray(lines, &wide, count);
    if (st == QX_SUCCESS)
        st = qxTextNode_createWithStringsWide(out, tmpl, wide, count, origin, rotation, size, params, edParams);
    // Success implies a non-null out, because qxTextNode_createWithStringsWide rejects a null one;
    // only then may *out be followed.
    if (st == QX_SUCCESS)
    {
        (*out)->h.isValid = 0;
        mdlElmdscr_validate(*out, mdlModelRef_getActive());
    }
    // The two arrays are released differently: this call frees the wide strings and their array,
    // while qxText_freeStringArray frees only the strings, so lines itself needs one more free.
    // Both need the count from the split.
    qxText_destroyWideStringArray(wide, count);
    qxText_freeStringArray(lines, count);
    dlmSystem_mdlFree(lines);
    return st;
}

/* a host-heap copy of n characters */
static MSWChar* copyOf(const MSWChar* text, size_t n)
{
    // n leaves out the terminator, so one more character is allocated. The host heap is needed
    // because the lines are later released with dlmSystem_mdlFree.
    auto* c = static_cast<MSWChar*>(dlmSystem_mdlMalloc((n + 1) * sizeof(MSWChar)));
    if (c)
    {
        std::wmemcpy(c, text, n);
        c[n] = 0;
    }
    return c;
}

// The caller owns the strings and the array, also after QX_ERROR: an empty text allocates one
// slot, stores no line and fails. The array has a slot for each line feed plus one, which is an
// upper bound: "a\nb\n" gets three slots, uses two and leaves the last one null.
int qxText_splitLinesToArray(MSWChar*** out, const MSWChar* text, int* count)
{
    if (!out || !text || !count)
        return QX_ERROR;
    *count = 0;
    *out = static_cast<MSWChar**>(dlmSystem_mdlCalloc(size_t(qxText_countBufferStrings(text)), sizeof(MSWChar*)));
    if (!*out)
        return QX_ERROR;
    // A line feed ends a line and does not open another, so "a\n" is one line, while "a\n\nb"
    // gives "a", a lone line feed and "b".
    for (const MSWChar* p = text; *p;)
    {
        const MSWChar* end = std::wcschr(p, L'\n');
        size_t n = end ? size_t(end - p) : std::wcslen(p);
        /* an empty line is kept as a line feed, else the node would lose it */
        MSWChar* line = n ? copyOf(p, n) : copyOf(L"\n", 1);
        if (!line)
            break;
        (*out)[(*count)++] = line;
        p = end ? end + 1 : p + n;
    }
    return *count > 0 ? QX_SUCCESS : QX_ERROR;
}

// Slots keep the index of their source line, and a null line leaves a null slot. At least one
// string must be copied for success, so a count of 0 gives a null array and QX_ERROR.
int qxText_createWideStringArray(MSWChar** lines, MSWideChar*** out, int count)
{
    if (!lines || !out || count < 0)
        return QX_ERROR;
    *out = count ? static_cast<MSWideChar**>(dlmSystem_mdlCalloc(size_t(count), sizeof(MSWideChar*))) : nullptr;
    if (count && !*out)
        return QX_ERROR;
    int copied = 0;
    for (int i = 0; i < count; ++i)
    {
        if (!lines[i])
            continue;
        size_t n = std::wcslen(lines[i]);
        (*out)[i] = static_cast<MSWideChar*>(dlmSystem_mdlMalloc((n + 1) * sizeof(MSWideChar)));
        if (!(*out)[i])
            continue;
        if (n)
            qxMSWideChar_fromMSWChar((*out)[i], lines[i], n);
        else
            (*out)[i][0] = 0;
        ++copied;
    }
    return copied ? QX_SUCCESS : QX_ERROR;
}

// Pass the count the array was created with. Nothing is freed for a count of 0, which fits
// qxText_createWideStringArray, as it allocates no array then.
int qxText_destroyWideStringArray(MSWideChar** array, int count)
{
    if (!array || count <= 0)
        return QX_ERROR;
    for (int i = 0; i < count; ++i)
        dlmSystem_mdlFree(array[i]);
    dlmSystem_mdlFree(array);
    return QX_SUCCESS;
}

// The array stays with the caller; its slots are set to null so that no freed pointer remains in
// it.
int qxText_freeStringArray(MSWChar** array, int count)
{
    if (!array)
        return QX_ERROR;
    for (int i = 0; i < count; ++i)
    {
        dlmSystem_mdlFree(array[i]);
        array[i] = nullptr;
    }
    return QX_SUCCESS;
}

// An empty text counts as 1 and "a\nb\n" as 3, so a non-null text never leads to an allocation of
// zero slots.
int qxText_countBufferStrings(const MSWChar* text)
{
    if (!text)
        return 0;
    int n = 1;
    for (; *text; ++text)
        n += *text == L'\n';
    return n;
}

/* ---- enter-data fields ---- */

bool qxTextNode_areEDFieldsBlank(const MSWChar* text, const TextEDField* fields, int count)
{
    if (!text || !fields)
        return true;
    size_t len = std::wcslen(text);
    for (int f = 0; f < count; ++f)
    {
        // Field starts count from 1, and a start of 0 is treated as 1. A field with start 3 and
        // len 2 covers text[2] and text[3].
        size_t start = fields[f].start ? fields[f].start - 1u : 0u;
        /* places past the end of the text are empty */
        for (size_t i = start; i < start + fields[f].len && i < len; ++i)
            if (text[i] != L' ' && text[i] != tcb->edFillChar)
                return false;
    }
    return true;
}

// Sums the fields of all entries: two entries with 2 and 3 fields give 5. An entry without a field
// array adds nothing, whatever its numEDFields says.
int qxTextNode_countEDFields(const TextEDParam* params, int count)
{
    int n = 0;
    for (int i = 0; params && i < count; ++i)
        if (params[i].edField)
            n += params[i].numEDFields;
    return n;
}

namespace {
// State of one walk over a descriptor. used is both the number of filled entries and the index of
// the next free one, and never exceeds capacity.
struct EDFieldWalk
{
    TextEDParam* params;
    int          capacity;
    int          used;
};

int collectEDFields(MSElementDescr* d, void* arg, int, UInt32, MSElementDescr*)
{
    auto* w = static_cast<EDFieldWalk*>(arg);
    // Other elements, such as the node's own header, take no slot and let the walk go on.
    if (mdlElement_getType(&d->el) != TEXT_ELM)
        return SUCCESS;
    if (w->used == w->capacity)
        return QX_ERROR;   /* no room: stop rather than write past the array */
    TextEDParam& p = w->params[w->used];
    StatusInt st = mdlText_extract(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &p, &d->el);
    if (st != SUCCESS)
        return st;
    // Advanced only after a successful extraction, so filled entries follow each other without
    // gaps.
    ++w->used;
    return SUCCESS;
}
} // namespace

int qxTextNode_extractEDFields(MSElementDescr* dscr, TextEDParam** out, int capacity)
{
    if (!dscr || !out || capacity < 1)
        return QX_ERROR;
    *out = static_cast<TextEDParam*>(dlmSystem_mdlCalloc(size_t(capacity), sizeof(TextEDParam)));
    if (!*out)
        return QX_ERROR;
    EDFieldWalk walk{*out, capacity, 0};
    // The number of filled entries is not handed back. Unused ones are zeroed, so the caller can
    // pass the full capacity to qxTextNode_countEDFields and qxTextNode_freeEDFields. The array
    // remains the caller's when the walk fails.
    return mdlElmdscr_operation(dscr, collectEDFields, &walk, ELMD_ELEMENT);
}

int qxTextNode_freeEDFields(TextEDParam** params, int count)
{
    if (params && *params)
    {
        // The field arrays hang on the entries, so they must go before the array that holds their
        // pointers.
        for (int i = 0; i < count; ++i)
            dlmSystem_mdlFree((*params)[i].edField);
        dlmSystem_mdlFree(*params);
        *params = nullptr;
    }
    return QX_ERROR;
}
