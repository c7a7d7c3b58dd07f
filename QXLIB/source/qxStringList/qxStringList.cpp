/*
 * Works on host string lists as flat runs of members: builds them from arrays, delimited text and
 * paths, searches, expands and prunes them by row, writes and reads them as text files, and walks
 * them with callbacks. Text in the build's own width enters through toWide and leaves through
 * fromWide, and both may return a pointer into a buffer that the calling function keeps. Most
 * functions carry a status along and stop at the first host call that fails. The one piece of
 * shared state is the wildcard level, which is set before a search and read by the wildcard
 * comparison hook during it.
 */
#include <cstdarg>
#include <cwchar>
#include <string>
#include "WString.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "qxFile.h"
#include "qxFileList.h"
#include "qxFileSearch.h"
#include "qxStringAsList.h"
#include "qxStringArray.h"
#include "qxStringList.h"
#include "qxStringMatch.h"
#include "qxStringToken.h"
#include "qxTChar.h"
#include "qxTextCells.h"
#include "qxText.h"
#include "qxWChar.h"

typedef std::basic_string<TChar> TString;

// The compare signature has no parameter for a level, so it reaches the hook through this static;
// a change applies to every later comparison made with that hook.
static QXSTRING_WILDCARD_Level s_wildcardLevel = QXSTRING_WILDCARD_None;

/* Members are the host's wide text; the build's text is converted at this boundary only
   in the 8-bit builds. */
#if QX_WIDE_TEXT
static inline const WChar* toWide(const TChar* text, WString&) { return text; }
// Here the result is the member itself and not a copy, so it lasts no longer than the member's own
// text does.
static inline const TChar* fromWide(const MSWChar* text, TString&) { return text; }
#else
// The result points into buffer, so the caller must keep the buffer alive and unchanged while it
// uses the pointer. Null stays null.
static const WChar* toWide(const TChar* text, WString& buffer)
{
    return text ? buffer.AssignA(text).c_str() : nullptr;
}
static const TChar* fromWide(const MSWChar* text, TString& buffer)
{
    // A null member must stay null and not become an empty string, because callers tell the two
    // apart.
    if (!text)
        return nullptr;
    buffer = AString(text);
    return buffer.c_str();
}
#endif

/*---- members and info fields ----*/

int qxStringList_getMember(MSWChar** text, InfoField** infoFields, StringListP list, long index)
{
    return mdlStringList_getMember(text, infoFields, list, index);
}

int qxStringList_setMemberW(StringListP list, long index, const WChar* text, const InfoField* infoFields)
{
    if (!list)
        return MDLERR_INVALIDSTRINGLIST;
    return mdlStringList_setMember(list, index, text, infoFields);
}

int qxStringList_setMember(StringListP list, long index, const TChar* text, const InfoField* infoFields)
{
    // Must outlive the call below, since toWide may return a pointer into it.
    WString buffer;
    return qxStringList_setMemberW(list, index, toWide(text, buffer), infoFields);
}

int qxStringList_getInfoField(Int64* value, StringListP list, long index, long field)
{
    if (!list || !value)
        return QX_ERROR;
    return mdlStringList_getInfoFieldInt64(value, list, index, field);
}

int qxStringList_setInfoField(StringListP list, long index, long field, Int64 value)
{
    if (!list || field < 0)
        return QX_ERROR;
    return mdlStringList_setInfoFieldInt64(list, index, field, value);
}

/*---- searches ----*/

int qxStringList_search(long* found, StringListP list, const MSWChar* key, const InfoField* keyInfo, long start,
                        StringListCompareFunc compare)
{
    return mdlStringList_search(found, list, key, keyInfo, start, compare);
}

int qxStringList_searchByColumn(long* found, StringListP list, const MSWChar* key, const InfoField* keyInfo,
                                long start, StringListCompareFunc compare, long membersPerRow, long column)
{
    return mdlStringList_searchByColumn(found, list, key, keyInfo, start, compare, membersPerRow, column);
}

// Turns the three-way result into a yes or no: 0, meaning equal, becomes true. A null text matches
// nothing, not even another null.
bool qxStringList_cmpNoCaseHook(const MSWChar* textA, const InfoField*, const MSWChar* textB, const InfoField*)
{
    if (!textA || !textB)
        return false;
#if QX_WIDE_TEXT
    return qxStringMatch_cmpNoCase(textA, textB) == 0;
#else
    return qxWChar_cmpi(textA, textB) == 0;   /* the members' own width: no conversion per comparison */
#endif
}

bool qxStringList_cmpWithRegexNoCaseHook(const MSWChar* textA, const InfoField*, const MSWChar* textB,
                                         const InfoField*)
{
    if (!textA || !textB)
        return false;
    // Two separate buffers are needed because both converted texts are in use at the same time.
    TString a, b;
    bool matched = false;
    // The status and the flag must both be good, so a matcher call that fails counts as no match.
    return qxStringMatch_withWildcards(&matched, fromWide(textA, a), fromWide(textB, b), s_wildcardLevel, false) ==
               QX_SUCCESS &&
           matched;
}

QXSTRING_WILDCARD_Level qxStringList_getGlobalWildcardLevel(void)
{
    return s_wildcardLevel;
}

void qxStringList_setGlobalWildcardLevel(QXSTRING_WILDCARD_Level level)
{
    s_wildcardLevel = level;
}

/*---- new lists ----*/

StringListP qxStringList_createCopy(StringListP list)
{
    return list ? mdlStringList_copy(list) : nullptr;
}

StringListP qxStringList_createFromStringsArray(const TChar* const* array, int count, int infoFields)
{
    // A null array is refused only when entries are expected; with a count of 0 or less the result
    // is a list without members.
    if (count > 0 && !array)
        return nullptr;
    StringListP list = mdlStringList_create(count > 0 ? count : 0, infoFields);
    if (!list)
        return nullptr;
    for (int i = 0; i < count; ++i)
        if (qxStringList_setMember(list, i, array[i], nullptr) != SUCCESS)
        {
            // The list still belongs to this function here, so it is destroyed and the caller
            // never receives a half-filled one.
            mdlStringList_destroy(list);
            return nullptr;
        }
    return list;
}

StringListP qxStringList_createFromStringAsList(const TChar* text, const TChar* separators, const TChar* quotes,
                                                int infoFields)
{
    if (!text || !*text)
        return nullptr;
    // The count fixes the size of the list before any field is read, so the walk below sets
    // members and never inserts them.
    int count = qxStringAsList_getCount(text, separators, quotes, true);
    if (count <= 0)
        return nullptr;
    StringListP list = mdlStringList_create(count, infoFields);
    if (!list)
        return nullptr;
    /* one walk with the reader qxStringAsList_getEntryToken uses, not one walk a member */
    TString member(qxTChar_strlen(text) + 1, 0);
    // No field can be longer than the text it comes from, so member holds the largest one with its
    // terminator: for the text abc it has 4 characters.
    const TChar* p = text;
    for (int i = 0; i < count; ++i)
    {
        int used = qxStringToken_getTTokenExtN(member.data(), p, nullptr, nullptr, nullptr, separators, nullptr,
                                               quotes, 0);
        // Nothing consumed means there is no further field. The list is still returned with count
        // members, the rest as they were created.
        if (used == 0)
            break;
        p += used;
        if (qxStringList_setMember(list, i, member.c_str(), nullptr) != SUCCESS)
            break;
    }
    return list;
}

/* Empties the list and inserts the members of source in its place. */
static int replaceContents(StringListP list, StringListP source)
{
    // The two lists must be different ones, because list is emptied before source is read. Both
    // sizes are taken first, before anything changes.
    long old = mdlStringList_size(list);
    long size = mdlStringList_size(source);
    int status = old > 0 ? mdlStringList_deleteMember(list, 0, old) : SUCCESS;
    long first = 0;
    // Members can be set only where they exist, so all the places are made in one call. An empty
    // source leaves list empty.
    if (status == SUCCESS && size > 0)
        status = mdlStringList_insertMember(&first, list, 0, size);
    for (long i = 0; i < size && status == SUCCESS; ++i)
    {
        MSWChar* text = nullptr;
        InfoField* info = nullptr;
        status = mdlStringList_getMember(&text, &info, source, i);
        if (status == SUCCESS)
            status = mdlStringList_setMember(list, i, text, info);
    }
    // The first failing call ends the copying, and list then holds what was done up to that point.
    return status;
}

// On entry *list must be null or a list that may be destroyed, since files that are found replace
// it. When none are found an existing list is kept and gains the default member, if there is one.
int qxStringList_createFromPath(StringListP* list, const TChar* paths, const TChar* defaultMember, bool namesOnly)
{
    if (!list || !paths || !*paths)
        return QX_ERROR;
    StringListP found = nullptr;
    if (qxFileList_fromString(&found, paths) > 0 && found)
    {
        // The old list goes only once its replacement exists, so a search without result leaves it
        // intact.
        if (*list)
            mdlStringList_destroy(*list);
        *list = found;
        if (!namesOnly)
            return QX_SUCCESS;
        long size = mdlStringList_size(found);
        for (long i = 0; i < size; ++i)
        {
            MSWChar* path = nullptr;
            if (mdlStringList_getMember(&path, nullptr, found, i) != SUCCESS || !*path)
                continue;
            // The name is built in its own array because path points into the list that is about
            // to be changed.
            WChar name[MAXNAMELENGTH];
            qxFile_parseNameW(path, nullptr, nullptr, name, nullptr);
            int status = mdlStringList_setMember(found, i, name, nullptr);
            // The caller already owns the list at this point; members before i are names and the
            // later ones are still full paths.
            if (status != SUCCESS)
                return status;
        }
        return QX_SUCCESS;
    }
    // A list may have been made although no file was counted. It has not been handed over, so it
    // is released here.
    if (found)
        mdlStringList_destroy(found);
    bool haveDefault = defaultMember && *defaultMember;
    if (!*list)
    {
        /* the new list's one member is the default, so the list holds the default alone */
        *list = mdlStringList_create(1, 6);
        if (!*list)
            return QX_ERROR;
        return haveDefault ? qxStringList_setMember(*list, 0, defaultMember, nullptr) : QX_SUCCESS;
    }
    if (!haveDefault)
        return QX_SUCCESS;
    // The default goes in front of the existing members, which move up by one index.
    long at = 0;
    int status = mdlStringList_insertMember(&at, *list, 0, 1);
    return status == SUCCESS ? qxStringList_setMember(*list, at, defaultMember, nullptr) : status;
}

/*---- duplicates and file patterns ----*/

int qxStringList_deleteDuplicates(StringListP list, bool caseSensitive, int column, int membersPerRow, int firstRow)
{
    if (!list)
        return QX_ERROR;
    // Deletions are made in this copy and written back at the end, so a search or deletion that
    // fails leaves the caller's list unchanged.
    StringListP work = mdlStringList_copy(list);
    if (!work)
        return QX_ERROR;
    // A null compare leaves the comparison to the host.
    StringListCompareFunc compare = caseSensitive ? nullptr : qxStringList_cmpNoCaseHook;
    long perRow = membersPerRow;
    long size = mdlStringList_size(list);
    int status = SUCCESS;
    bool deleted = false;
    // A short last row is visited only if it reaches the column: with 7 members, 3 a row and
    // column 1, the indexes 1 and 4 are used and 7 ends the loop. A row length of 0 or less
    // changes nothing.
    for (long row = firstRow > 0 ? firstRow : 0; status == SUCCESS && perRow > 0 && row * perRow + column < size;
         ++row)
    {
        /* the key lies in the original list, which the deletions do not touch */
        MSWChar* key = nullptr;
        status = mdlStringList_getMember(&key, nullptr, list, row * perRow + column);
        // The search starts at 0 whatever firstRow is, so a match in a row above firstRow is the
        // one that is kept.
        long found = 0;
        if (status == SUCCESS)
            status = mdlStringList_searchByColumn(&found, work, key, nullptr, 0, compare, perRow, column);
        if (status == MDLERR_NOTFOUND)
        {
            status = SUCCESS;
            continue;
        }
        // found is a member index, so the column is taken off to reach the start of its row and a
        // row is added to pass it. With 3 a row, column 1 and found 4, the search goes on from 6.
        long from = found - column + perRow;
        while (status == SUCCESS)
        {
            long again = 0;
            status = mdlStringList_searchByColumn(&again, work, key, nullptr, from, compare, perRow, column);
            if (status == MDLERR_NOTFOUND)
            {
                status = SUCCESS;
                break;
            }
            if (status != SUCCESS)
                break;
            // After the deletion the next row slides down to this same index, so from is not
            // advanced; stepping on would skip that row.
            from = again - column;
            // The last row may be incomplete: with 11 members and from 9, only 2 are left to
            // delete and not 3.
            long remaining = mdlStringList_size(work) - from;
            status = mdlStringList_deleteMember(work, from, remaining < perRow ? remaining : perRow);
            deleted = deleted || status == SUCCESS;
        }
    }
    // Without a deletion the copy equals the list, and rewriting every member is spared.
    if (status == SUCCESS && deleted)
        status = replaceContents(list, work);
    mdlStringList_destroy(work);
    return status;
}

/* The device and folder of a path, a folder given without its final separator taken
   whole. */
static void deviceAndFolder(const TChar* path, bool isFolder, TChar* device, TChar* folder)
{
    // The path is cut so that one added separator and the terminator still fit.
    TChar copy[MAXFILELENGTH + 1];
    qxTChar_copyN(copy, path, MAXFILELENGTH - 1);
    // An empty path gets no separator, which would turn it into a root folder.
    if (isFolder && *copy)
        qxFile_ensureLastDirSeparator(copy);
    qxFile_parseName(copy, device, folder, nullptr, nullptr);
}

int qxStringList_expandFiles(StringListP list, const TChar* searchPath, int membersPerRow, int column, int flags,
                             bool dropUnmatched)
{
    if (!list || membersPerRow <= 0 || column < 0 || column >= membersPerRow)
        return QX_ERROR;
    long perRow = membersPerRow;
    long row = 0;
    // The size is read anew each round because rows are added and deleted. The loop ends because
    // each round either deletes the row or moves past it and its copies, so paths just written are
    // not expanded again.
    while (row + column < mdlStringList_size(list))
    {
        MSWChar* member = nullptr;
        if (mdlStringList_getMember(&member, nullptr, list, row + column) != SUCCESS)
            return QX_ERROR;
        // The pattern is copied out of the list, since the member is overwritten below by the path
        // of the first file.
        TString buffer;
        TChar pattern[512];
        qxTChar_copyN(pattern, fromWide(member, buffer), 511);

        findfileinfo* records = nullptr;
        TChar** folders = nullptr;
        int count = 0;
        int found = qxFile_findFilesExt(&records, &folders, &count, searchPath, pattern, flags);
        // The last row may be short: with 8 members, 3 a row and row at 6, rowSize is 2.
        long rowSize = mdlStringList_size(list) - row < perRow ? mdlStringList_size(list) - row : perRow;
        int status = SUCCESS;
        // A failed search removes the row even without dropUnmatched. row then stays where it is,
        // because the next row has moved into its place.
        if (found != SUCCESS || (count == 0 && dropUnmatched))
            status = mdlStringList_deleteMember(list, row, rowSize);
        else if (count > 0)
        {
            /* one row per file: the row itself for the first, copies of it after it */
            if (count > 1)
            {
                // With row 3, 3 members a row and 3 files, 6 members are inserted at index 6, and
                // the copies start at 6 and 9.
                long at = 0;
                status = mdlStringList_insertMember(&at, list, row + rowSize, (count - 1) * perRow);
                for (long i = 1; i < count && status == SUCCESS; ++i)
                    for (long c = 0; c < rowSize && status == SUCCESS; ++c)
                    {
                        MSWChar* text = nullptr;
                        InfoField* info = nullptr;
                        status = mdlStringList_getMember(&text, &info, list, row + c);
                        if (status == SUCCESS)
                        {
                            std::wstring copy(text);   /* the pointer dies when the list changes */
                            status = mdlStringList_setMember(list, row + i * perRow + c, copy.c_str(), info);
                        }
                    }
            }
            TChar patternDevice[MAXDEVICELENGTH], patternFolder[MAXDIRLENGTH];
            // A path written in the pattern decides the folder of every result; otherwise each
            // file takes the folder it was found in, or the search path when none is reported.
            bool patternHasPath = qxFile_hasPath(pattern);
            if (patternHasPath)
                deviceAndFolder(pattern, false, patternDevice, patternFolder);
            TChar path[MAXFILELENGTH];
            for (int i = 0; i < count && status == SUCCESS; ++i)
            {
                TChar device[MAXDEVICELENGTH], folder[MAXDIRLENGTH], name[MAXNAMELENGTH], extension[MAXEXTENSIONLENGTH];
                TString nameBuffer;
                qxFile_parseName(fromWide(records[i].name, nameBuffer), nullptr, nullptr, name, extension);
                if (patternHasPath)
                    status = qxFile_buildName(path, patternDevice, patternFolder, name, extension);
                else
                {
                    const TChar* where = folders && folders[i] && *folders[i] ? folders[i] : searchPath;
                    deviceAndFolder(where ? where : TEXT(""), true, device, folder);
                    status = qxFile_buildName(path, device, folder, name, extension);
                }
                // Only the pattern's column is replaced. With row 3, 3 a row and column 1, the
                // file with i = 2 goes to index 10.
                if (status == SUCCESS)
                    status = qxStringList_setMember(list, row + i * perRow + column, path, nullptr);
            }
            row += count * perRow;
        }
        else
            row += perRow;
        // Released before the status is tested, so a failing round gives its search results back
        // too.
        dlmSystem_mdlFree(records);
        qxStringArray_free(&folders, count);
        if (status != SUCCESS)
            return QX_ERROR;
    }
    return QX_SUCCESS;
}

/*---- list-box text files ----*/

int qxStringList_exportToTextFile(QXTextFile* file, StringListP list, int columns, const TChar* separator,
                                  const int* widths)
{
    // Quoting members that hold # keeps them from reading as comments when the file is imported
    // with # as comment character.
    return qxStringList_exportToTextFileExt(file, list, columns, separator, widths, TEXT("#"), TEXT("\""));
}

int qxStringList_exportToTextFileExt(QXTextFile* file, StringListP list, int columns, const TChar* separator,
                                     const int* widths, const TChar* special, const TChar* quote)
{
    if (!file || !list || columns <= 0)
        return QX_ERROR;
    bool withSeparator = separator && *separator;
    long size = mdlStringList_size(list);
    /* the whole text first, so a member no line can carry leaves the file unwritten */
    TString text, buffer, piece;
    for (long i = 0; i < size; ++i)
    {
        int column = static_cast<int>(i % columns);
        // The end of the list closes a line too: 5 members in 3 columns give lines that end after
        // the indexes 2 and 4.
        bool lastOfRow = column == columns - 1 || i == size - 1;
        MSWChar* member = nullptr;
        mdlStringList_getMember(&member, nullptr, list, i);
        // piece is reused for each member and qxTextCells_append adds to it, so it must be emptied
        // first.
        piece.clear();
        /* padded columns are read by people: blanks inside need no quotes there */
        const TChar* cellSeparator = withSeparator ? separator : widths ? TEXT("") : nullptr;
        // A null member still has to hold its place. It becomes one blank, or, where blanks alone
        // part the fields and a quote is given, an empty pair of quotes.
        if (!member)
            piece = withSeparator || widths || !quote || !*quote ? TString(TEXT(" ")) : TString(2, quote[0]);
        else if (qxTextCells_append(&piece, fromWide(member, buffer), cellSeparator, special, quote) != QX_SUCCESS)
            return QX_ERROR;
        if (withSeparator)
        {
            if (!lastOfRow)
                piece += separator;
        }
        else
        {
            // With a width of 8, abc gets 5 blanks and abcdefgh gets 1. Without a width each
            // member is followed by one blank.
            size_t width = widths && widths[column] > 0 ? size_t(widths[column]) : 0;
            /* a member as wide as its column still needs a blank before the next one */
            piece.append(piece.size() < width ? width - piece.size() : 1, TChar(' '));
        }
        text += piece;
        if (lastOfRow)
            text += TEXT("\r\n");
    }
    // The text goes in as an argument and not as the format, so a percent sign in a member is
    // written as it stands.
    return qxTextFile_putStringExtV(file, TEXT("%s"), 1, text.c_str()) == QX_SUCCESS ? QX_SUCCESS : QX_ERROR;
}

int qxStringList_importFromTextFile(QXTextFile* file, StringListP list, int columns, const TChar* separators,
                                    const TChar* comments, const int* widths, const TChar* quotes, bool rows)
{
    if (!file || !list || columns <= 0)
        return QX_ERROR;
    TChar* line = nullptr;
    TString field;
    int status = SUCCESS;
    while (status == SUCCESS && qxTextFile_getTStringP(file, &line) == QX_SUCCESS)
    {
        // Skipping blanks first makes a line of nothing but blanks count as empty and lets a
        // comment be indented.
        const TChar* p = line;
        while (*p == TEXT(' ') || *p == TEXT('\t'))
            ++p;
        if (!*p || (comments && qxTChar_strchr(comments, *p)))
        {
            qxTextFile_freeTString(&line);
            continue;
        }
        long rowStart = 0;
        // The row is made before its fields are read, so a line with few fields still takes a
        // whole row and later rows stay aligned. The index -1 appends.
        status = rows ? mdlStringList_insertMember(&rowStart, list, -1, columns) : SUCCESS;
        for (int c = 0; c < columns && status == SUCCESS && qxTextCells_read(&p, &field, separators, comments, quotes);
             ++c)
        {
            // The width counts a terminator: with a width of 5, abcdef is cut to abcd.
            if (widths && widths[c] > 0 && field.size() >= size_t(widths[c]))
                field.resize(size_t(widths[c]) - 1);
            // With rows the member stays as it was inserted; without rows nothing is added, so
            // empty fields leave no gap in the list.
            if (field.empty())
                continue;
            long at = rowStart + c;
            if (!rows)
                status = mdlStringList_insertMember(&at, list, -1, 1);
            if (status == SUCCESS)
                status = qxStringList_setMember(list, at, field.c_str(), nullptr);
        }
        qxTextFile_freeTString(&line);
    }
    qxTextFile_freeTString(&line);
    // Any read that does not succeed ends the loop in the normal way, so the status reports on the
    // list calls alone.
    return status;
}

/*---- fonts ----*/

int qxStringList_getFonts(StringListP list, int columns)
{
    if (!list || columns <= 0)
        return QX_ERROR;
    DgnModelRefP model = mdlModelRef_getActive();
    // Stays an error when no number yields a font, so a call that adds nothing does not report
    // success.
    int status = QX_ERROR;
    WChar name[MAXFILELENGTH];
    // Font numbers may have gaps, so the whole range is tried and a number without a name is
    // passed over.
    for (int number = 0; number <= 65534; ++number)
    {
        if (qxText_getFontNameFromNum(name, number, model) != QX_SUCCESS)
            continue;
        long at = 0;
        status = mdlStringList_insertMember(&at, list, -1, columns);
        if (status == SUCCESS)
            status = mdlStringList_setMember(list, at, name, nullptr);
        if (status != SUCCESS)
            break;
    }
    return status;
}

/*---- walking members ----*/

int qxStringList_processMembers(StringListP list, QXSTRINGLIST_MemberFunc callback, void* userData)
{
    if (!list || !callback)
        return QX_ERROR;
    // Taken once, so members the callback appends are not visited, and the callback must not
    // shorten the list.
    long size = mdlStringList_size(list);
    for (long i = 0; i < size; ++i)
    {
        // Reset each round, so a failed read cannot hand the callback the previous member.
        MSWChar* text = nullptr;
        InfoField* info = nullptr;
        mdlStringList_getMember(&text, &info, list, i);
        if (int result = callback(text, info, i, userData))
            return result;
    }
    return QX_SUCCESS;
}

// The list comes last of the named parameters, and va_start must name that one.
int qxStringList_processMembersV(QXSTRINGLIST_MemberVFunc callback, StringListP list, ...)
{
    if (!list || !callback)
        return QX_ERROR;
    va_list args;
    va_start(args, list);
    int result = QX_SUCCESS;
    long size = mdlStringList_size(list);
    for (long i = 0; i < size && result == QX_SUCCESS; ++i)
    {
        MSWChar* text = nullptr;
        InfoField* info = nullptr;
        mdlStringList_getMember(&text, &info, list, i);
        // Reading arguments uses up a va_list, so each call gets a fresh copy and finds the first
        // argument again.
        va_list each;
        va_copy(each, args);
        result = callback(text, info, i, each);
        va_end(each);
    }
    va_end(args);
    return result;
}
