#include <cstdarg>
#include "mdlHeap.h"
#include "qxStringArray.h"
#include "qxStringDynamic.h"
#include "qxStringMatchWildcards.h"
#include "qxStringToken.h"
#include "qxTChar.h"

static const int kMember = 1023;   /* members of a delimited list are read up to this length */

int qxStringArray_addString(const TChar* text, TChar*** array, int* count)
{
    if (!text || !array || !count)
        return QX_ERROR;
    int n = *count > 0 ? *count : 0;
    auto* grown = static_cast<TChar**>(dlmSystem_mdlRealloc(*array, (static_cast<size_t>(n) + 1) * sizeof(TChar*)));
    if (!grown)
    {
        /* the array is given up whole, so the caller is not left holding a half state */
        qxStringArray_free(array, n);
        *count = 0;
        return QX_ERROR;
    }
    *array = grown;
    grown[n] = nullptr;
    if (qxStringDynamic_add(&grown[n], text) != QX_SUCCESS)
        return QX_ERROR;
    *count = n + 1;
    return QX_SUCCESS;
}

TChar* qxStringArray_findByIndex(TChar* const* array, int index, int count)
{
    return array && index >= 0 && index < count ? array[index] : nullptr;
}

bool qxStringArray_findString(int* index, const TChar* text, const TChar* const* array, int count, bool caseSensitive)
{
    if (!text || !array || count <= 0)
        return false;
    for (int i = 0; i < count; ++i)
    {
        int cmp = caseSensitive ? qxTChar_strcmp(array[i], text) : qxTChar_strcmpi(array[i], text);
        if (cmp == 0)
        {
            if (index)
                *index = i;
            return true;
        }
    }
    return false;
}

static int appendEntries(TChar** handle, const TChar* const* array, int count, const TChar* separator)
{
    if (!handle || !array || count <= 0)
        return QX_ERROR;
    for (int i = 0; i < count; ++i)
    {
        if (array[i] && qxStringDynamic_add(handle, array[i]) != QX_SUCCESS)
            return QX_ERROR;
        if (separator && qxStringDynamic_add(handle, separator) != QX_SUCCESS)
            return QX_ERROR;
    }
    return QX_SUCCESS;
}

int qxStringArray_format(TChar** handle, const TChar* const* array, int count, const TChar* separator)
{
    appendEntries(handle, array, count, separator);
    return QX_SUCCESS;
}

int qxStringArray_toStringAsList(TChar** handle, const TChar* const* array, int count, const TChar* separator)
{
    return appendEntries(handle, array, count, separator);
}

TChar** qxStringArray_fromStringAsList(const TChar* list, int* count, const TChar* skip, const TChar* trim,
                                       const TChar* separators, const TChar* quotes, bool quoteMembers)
{
    if (count)
        *count = 0;
    if (!list || !count)
        return nullptr;
    TChar** array = nullptr;
    TChar member[kMember + 1];
    TChar quoted[kMember + 3];
    for (int n; (n = qxStringToken_getTTokenExtN(member, list, skip, trim, nullptr, separators, nullptr, quotes,
                                                  kMember)) > 0;
         list += n)
    {
        if (!*member)
            continue;
        const TChar* entry = member;
        if (quoteMembers)
        {
            qxTChar_snprintf(quoted, kMember + 2, TEXT("\"%s\""), member);
            entry = quoted;
        }
        if (qxStringArray_addString(entry, &array, count) != QX_SUCCESS && !array)
            return nullptr;
    }
    return array;
}

int qxStringArray_free(TChar*** array, int count)
{
    if (!array)
        return QX_ERROR;
    int status = QX_ERROR;
    if (*array)
    {
        for (int i = 0; i < count; ++i)
            if ((*array)[i])
                status = qxStringDynamic_free(&(*array)[i]);
        dlmSystem_mdlFree(*array);
    }
    *array = nullptr;
    return status;
}

int qxStringArray_filter(TChar** array, int* count, QXSTRINGARRAY_FilterFunc predicate, ...)
{
    if (!array || !count || !predicate || *count <= 0)
        return QX_SUCCESS;
    va_list args;
    va_start(args, predicate);
    int kept = 0;
    for (int i = 0; i < *count; ++i)
    {
        va_list each;
        va_copy(each, args);
        int keep = predicate(array[i], i, each);
        va_end(each);
        if (keep)
            array[kept++] = array[i];
        else if (array[i])
            qxStringDynamic_free(&array[i]);
    }
    va_end(args);
    for (int i = kept; i < *count; ++i)
        array[i] = nullptr;
    *count = kept;
    return QX_SUCCESS;
}

int qxStringArray_matchWithWildcards(bool* matched, int* index, const TChar* text, const TChar* const* patterns,
                                     int count, int level, bool caseSensitive)
{
    if (!matched || !patterns || !text || count <= 0)
        return QX_ERROR;
    *matched = false;
    int status = QX_SUCCESS;
    for (int i = 0; i < count; ++i)
    {
        status = qxStringMatch_withWildcards(matched, patterns[i], text, level, caseSensitive);
        if (*matched || status != QX_SUCCESS)
        {
            if (index)
                *index = i;
            break;
        }
    }
    return status;
}

int qxStringArray_matchWithWildcardsHook(const TChar* text, int, va_list args)
{
    auto* patterns = va_arg(args, TChar**);
    int count = va_arg(args, int);
    int level = va_arg(args, int);
    bool caseSensitive = va_arg(args, int) != 0;
    bool matched = false;
    int status = qxStringArray_matchWithWildcards(&matched, nullptr, text, patterns, count, level, caseSensitive);
    return status == QX_SUCCESS && matched ? 1 : 0;
}
