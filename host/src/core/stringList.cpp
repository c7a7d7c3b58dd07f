/*
 * Keeps lists of members, each a wide text with a fixed number of info fields, behind a handle
 * that callers create, copy and destroy. Calls that return a status check the handle first, then
 * their arguments, and change nothing when they refuse. Searching and sorting can treat the flat
 * list as rows of equal length, where a column is a position within the row; the plain search is
 * the case of one member per row. Text and field pointers handed out refer to the list's own
 * storage, so a later insert, delete, sort or text change can invalidate them.
 */
#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>
#include "mdlStringList.h"

struct StringList
{
    struct Member
    {
        std::wstring           text;
        std::vector<InfoField> info;
    };
    // Each member's info vector has exactly this length, because new members come from blank();
    // the field accessors check bounds against this number alone.
    long                numInfoFields = 0;
    std::vector<Member> members;

    Member blank() const { return Member{std::wstring(), std::vector<InfoField>(static_cast<size_t>(numInfoFields), 0)}; }
    bool valid(long index) const { return index >= 0 && static_cast<size_t>(index) < members.size(); }
};

StringListP mdlStringList_create(long numMembers, long numInfoFields)
{
    // Negative counts are refused before the casts to size_t, which would turn them into huge
    // sizes.
    if (numMembers < 0 || numInfoFields < 0)
        return nullptr;
    StringList* list = new StringList;
    list->numInfoFields = numInfoFields;
    list->members.assign(static_cast<size_t>(numMembers), list->blank());
    return list;
}

void mdlStringList_destroy(StringListP list)
{
    delete list;
}

StringListP mdlStringList_copy(StringListP list)
{
    // Texts and info vectors are duplicated, so both lists can then be changed and destroyed
    // independently.
    return list ? new StringList(*list) : nullptr;
}

long mdlStringList_size(StringListP list)
{
    return list ? static_cast<long>(list->members.size()) : 0;
}

long mdlStringList_numInfoFields(StringListP list)
{
    return list ? list->numInfoFields : 0;
}

StatusInt mdlStringList_getMember(MSWChar** text, InfoField** infoFields, StringListP list, long index)
{
    if (!list)
        return MDLERR_INVALIDSTRINGLIST;
    if (!list->valid(index))
        return MDLERR_INDEXOUTOFRANGE;
    StringList::Member& m = list->members[static_cast<size_t>(index)];
    if (text)
        *text = m.text.data();
    // With no info fields the caller gets null, since data() of an empty vector need not be null.
    if (infoFields)
        *infoFields = m.info.empty() ? nullptr : m.info.data();
    return SUCCESS;
}

StatusInt mdlStringList_setMember(StringListP list, long index, const MSWChar* text, const InfoField* infoFields)
{
    if (!list)
        return MDLERR_INVALIDSTRINGLIST;
    if (!list->valid(index))
        return MDLERR_INDEXOUTOFRANGE;
    StringList::Member& m = list->members[static_cast<size_t>(index)];
    // A null text stores an empty one, while null infoFields leaves the present fields as they
    // are. When given, infoFields must hold at least numInfoFields entries.
    m.text = text ? text : L"";
    if (infoFields)
        std::copy(infoFields, infoFields + list->numInfoFields, m.info.begin());
    return SUCCESS;
}

StatusInt mdlStringList_insertMember(long* newIndex, StringListP list, long index, long count)
{
    if (!list)
        return MDLERR_INVALIDSTRINGLIST;
    if (count <= 0)
        return MDLERR_BADARG;
    // An index of -1 means the end: with 4 members it becomes 4, and newIndex reports that
    // resolved position. The new members are blank, to be filled by setMember.
    long size = static_cast<long>(list->members.size());
    if (index == -1)
        index = size;
    if (index < 0 || index > size)
        return MDLERR_INDEXOUTOFRANGE;
    list->members.insert(list->members.begin() + index, static_cast<size_t>(count), list->blank());
    if (newIndex)
        *newIndex = index;
    return SUCCESS;
}

StatusInt mdlStringList_deleteMember(StringListP list, long index, long count)
{
    if (!list)
        return MDLERR_INVALIDSTRINGLIST;
    // Checking the first and last index covers the whole range. With 5 members, index 3 and count
    // 2 end at 4 and pass; count 3 would end at 5 and is refused.
    if (count <= 0 || !list->valid(index) || !list->valid(index + count - 1))
        return MDLERR_INDEXOUTOFRANGE;
    list->members.erase(list->members.begin() + index, list->members.begin() + index + count);
    return SUCCESS;
}

// The default comparison is case-sensitive, ignores the info fields and takes a null key as an
// empty text.
static bool sameText(const MSWChar* a, const InfoField*, const MSWChar* b, const InfoField*)
{
    return wcscmp(a ? a : L"", b ? b : L"") == 0;
}

StatusInt mdlStringList_searchByColumn(long* foundIndex, StringListP list, const MSWChar* key,
                                       const InfoField* keyInfo, long startIndex, StringListCompareFunc compare,
                                       long membersPerRow, long column)
{
    if (!list)
        return MDLERR_INVALIDSTRINGLIST;
    if (membersPerRow <= 0 || column < 0 || column >= membersPerRow)
        return MDLERR_BADARG;
    if (!compare)
        compare = sameText;
    long size = static_cast<long>(list->members.size());
    long first = startIndex < 0 ? 0 : startIndex;
    /* the first member of the column at or after the start */
    long rem = first % membersPerRow;
    // With 3 members per row and column 1, a start of 3 has rem 0 and moves to 4; a start of 5 has
    // rem 2, past the column, and moves by 3 - 2 + 1 to 7 in the next row.
    first += rem <= column ? column - rem : membersPerRow - rem + column;
    for (long i = first; i < size; i += membersPerRow)
    {
        StringList::Member& m = list->members[static_cast<size_t>(i)];
        // The key is passed first and the member second; a true result ends the search. To
        // continue after a hit, start again at the found index plus 1.
        if (compare(key, keyInfo, m.text.c_str(), m.info.empty() ? nullptr : m.info.data()))
        {
            if (foundIndex)
                *foundIndex = i;
            return SUCCESS;
        }
    }
    return MDLERR_NOTFOUND;
}

StatusInt mdlStringList_search(long* foundIndex, StringListP list, const MSWChar* key,
                               const InfoField* keyInfo, long startIndex, StringListCompareFunc compare)
{
    return mdlStringList_searchByColumn(foundIndex, list, key, keyInfo, startIndex, compare, 1, 0);
}

// When the common part is equal the shorter text sorts first, so "ab" comes before "ABC".
static int compareNoCase(const std::wstring& a, const std::wstring& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        wint_t x = std::towlower(a[i]), y = std::towlower(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

StatusInt mdlStringList_sortByColumn(StringListP list, long membersPerRow, long column)
{
    if (!list)
        return MDLERR_INVALIDSTRINGLIST;
    if (membersPerRow <= 0 || column < 0 || column >= membersPerRow)
        return MDLERR_BADARG;
    size_t rowSize = static_cast<size_t>(membersPerRow);
    // Integer division drops an incomplete last row: 7 members in rows of 3 give 2 rows and one
    // member left over.
    size_t rows = list->members.size() / rowSize;
    std::vector<size_t> order(rows);
    for (size_t r = 0; r < rows; ++r)
        order[r] = r;
    // Row numbers are sorted rather than members, so the texts stay in place while they are
    // compared. Stability keeps rows with equal keys in their former order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return compareNoCase(list->members[a * rowSize + column].text, list->members[b * rowSize + column].text) < 0;
    });
    std::vector<StringList::Member> sorted;
    sorted.reserve(list->members.size());
    // Moving starts after the sort is done, as it empties the texts the comparison reads. Each row
    // number occurs once in order, so no member is moved twice.
    for (size_t r : order)
        for (size_t c = 0; c < rowSize; ++c)
            sorted.push_back(std::move(list->members[r * rowSize + c]));
    /* members after the last whole row stay at the end */
    for (size_t i = rows * rowSize; i < list->members.size(); ++i)
        sorted.push_back(std::move(list->members[i]));
    list->members.swap(sorted);
    return SUCCESS;
}

StatusInt mdlStringList_getInfoFieldInt64(Int64* value, StringListP list, long index, long field)
{
    if (!list)
        return MDLERR_INVALIDSTRINGLIST;
    if (!value || field < 0 || field >= list->numInfoFields)
        return MDLERR_BADARG;
    if (!list->valid(index))
        return MDLERR_INDEXOUTOFRANGE;
    *value = list->members[static_cast<size_t>(index)].info[static_cast<size_t>(field)];
    return SUCCESS;
}

StatusInt mdlStringList_setInfoFieldInt64(StringListP list, long index, long field, Int64 value)
{
    if (!list)
        return MDLERR_INVALIDSTRINGLIST;
    if (field < 0 || field >= list->numInfoFields)
        return MDLERR_BADARG;
    if (!list->valid(index))
        return MDLERR_INDEXOUTOFRANGE;
    list->members[static_cast<size_t>(index)].info[static_cast<size_t>(field)] = value;
    return SUCCESS;
}
