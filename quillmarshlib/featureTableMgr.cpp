/* Synchronising the feature tables of two standards databases: every "Table_" feature table
   and its "iTable_" history table of the source is copied to the destination. A copy is made
   under a new name and swapped in only once it is whole, so a failed copy leaves the
   destination's table as it was. */
#include <cwchar>
#include <string>
#include <vector>
#include "ovStringList.h"
#include "qxDBWin.h"
#include "quillmarshLib.h"
#include "featureTableDBInternal.h"

#define FTM_MESSAGE_CHARS 512   /* the caller's message buffer, terminator included */

namespace {

const wchar_t kFeaturePrefix[] = L"Table_";
const wchar_t kHistoryPrefix[] = L"iTable_";
/* the copy, and the destination's table while the copy is swapped in */
const wchar_t kNewPrefix[] = L"SyncNew_";
const wchar_t kOldPrefix[] = L"SyncOld_";

void setMessage(wchar_t* message, const std::wstring& text)
{
    if (!message)
        return;
    std::wcsncpy(message, text.c_str(), FTM_MESSAGE_CHARS - 1);
    message[FTM_MESSAGE_CHARS - 1] = 0;
}

bool startsWith(const std::wstring& text, const wchar_t* prefix)
{
    return text.compare(0, std::wcslen(prefix), prefix) == 0;   /* in this case only */
}

bool inList(const wchar_t* list, const std::wstring& name)
{
    return ovString_listIsMemberW(list, name.c_str(), L",;", L" \t", 1) != 0;
}

/* The short name passes the exclude list and, when one is given, the include list. */
bool selected(const std::wstring& shortName, const wchar_t* includeTables, const wchar_t* excludeTables)
{
    if (excludeTables && inList(excludeTables, shortName))
        return false;
    return !includeTables || !*includeTables || inList(includeTables, shortName);
}

/* A statement on the attached database; on failure the message gets the heading and the
   driver's text. */
int run(const std::wstring& sql, const std::wstring& heading, wchar_t* message)
{
    int status = qxDBWin_processSQLW(sql.c_str());
    if (status != 0 && message)
        qxDBWin_getSQLErrorTextW(message, heading.c_str(), sql.c_str(), status);
    return status;
}

/* Swaps the copy in for the attached destination's table: the old table steps aside under a
   second name, the copy takes the name, the old one goes. When the copy cannot take the
   name, the old table takes it back. */
int swapNames(const std::wstring& name, wchar_t* message)
{
    wchar_t quote = 0;
    std::wstring table, copy, old;
    if (qxDBWin_getIdentifierQuoteW(&quote) != 0 || !ftdb_quoteNameWith(table, name, quote) ||
        !ftdb_quoteNameWith(copy, kNewPrefix + name, quote) || !ftdb_quoteNameWith(old, kOldPrefix + name, quote))
    {
        setMessage(message, L"Error:  Couldn't quote the table name '" + name + L"' for the destination database.");
        return QXDBWIN_ERROR;
    }
    const std::wstring heading = L"Error:  Couldn't replace table '" + name + L"'";
    if (!qxDBWin_findTableW(table.c_str()))
        return run(L"ALTER TABLE " + copy + L" RENAME TO " + table + L";", heading, message);
    int status = run(L"ALTER TABLE " + table + L" RENAME TO " + old + L";", heading, message);
    if (status != 0)
        return status;
    status = run(L"ALTER TABLE " + copy + L" RENAME TO " + table + L";", heading, message);
    if (status != 0)
    {
        qxDBWin_processSQLW((L"ALTER TABLE " + old + L" RENAME TO " + table + L";").c_str());
        return status;
    }
    return run(L"DROP TABLE " + old + L";", heading, message);
}

/* The swap in one transaction where the driver undoes DDL with a roll back. */
int swapIn(const std::wstring& name, wchar_t* message)
{
    if (!qxDBWin_supportsDDLInTransaction() || qxDBWin_beginTransaction() != 0)
        return swapNames(name, message);
    int status = swapNames(name, message);
    if (status == 0)
        status = qxDBWin_commitTransaction();
    if (status != 0)
        qxDBWin_rollbackTransaction();
    return status;
}

/* After a failure: the destination without the copy or its part. The message stays. */
void discardCopy(const wchar_t* destinationConnect, const std::wstring& name)
{
    std::wstring copy;
    if (qxDBWin_attachDatabaseW(destinationConnect) == 0 && ftdb_quoteName(copy, kNewPrefix + name) &&
        qxDBWin_findTableW(copy.c_str()))
        qxDBWin_processSQLW((L"DROP TABLE " + copy + L";").c_str());
}

/* Copies one table, its names quoted with the source's quote character; the destination
   is attached on return. */
int copyTable(const wchar_t* sourceConnect, const wchar_t* destinationConnect, const std::wstring& name,
              wchar_t sourceQuote, const wchar_t* longTextType, wchar_t* message)
{
    std::wstring from, copy;
    /* a destination quoting otherwise refuses the copy's name, and its table stays as it was */
    if (!ftdb_quoteNameWith(from, name, sourceQuote) || !ftdb_quoteNameWith(copy, kNewPrefix + name, sourceQuote))
    {
        setMessage(message, L"Error:  Couldn't quote the table name '" + name + L"' for the source database.");
        return QXDBWIN_ERROR;
    }
    wchar_t error[FTM_MESSAGE_CHARS] = L"";
    int status = qxDBWin_copyTableExtW(sourceConnect, from.c_str(), destinationConnect, copy.c_str(), longTextType, error);
    if (status != 0)
    {
        if (!error[0])
            qxDBWin_getErrorTextSizedW(error, FTM_MESSAGE_CHARS, status);
        setMessage(message, error);
    }
    else
        status = swapIn(name, message);
    if (status != 0)
        discardCopy(destinationConnect, name);
    return status;
}

} // namespace

extern "C" int featureTableMgr_synchroniseByConnectString(const wchar_t* sourceConnect, const wchar_t* destinationConnect,
                                                          const wchar_t* includeTables, const wchar_t* excludeTables,
                                                          const wchar_t* longTextType, wchar_t* message)
{
    const std::wstring source = sourceConnect ? sourceConnect : L"";
    int status = qxDBWin_attachDatabaseW(source.c_str());
    if (status != 0)
    {
        setMessage(message, L"WARNING: Could not attach to database '" + source.substr(0, FTM_MESSAGE_CHARS) + L"'");
        if (message)
            qxDBWin_getErrorTextSizedW(message, FTM_MESSAGE_CHARS, status);
        return status;
    }
    wchar_t** tables = nullptr;
    int count = 0;
    if (!qxDBWin_describeDatabaseW(&tables, &count))
    {
        setMessage(message, L"ERROR: Could not describe database table '" + source + L"'");
        return QXDBWIN_ERROR;
    }
    std::vector<std::wstring> names(tables, tables + count);
    qxDBWin_freeStringsArrayW(tables, count);
    wchar_t sourceQuote = 0;
    qxDBWin_getIdentifierQuoteW(&sourceQuote);   /* none: every copy fails on its name */

    int copied = 0;
    for (const std::wstring& name : names)
    {
        bool feature = startsWith(name, kFeaturePrefix);
        bool history = startsWith(name, kHistoryPrefix);
        size_t prefix = std::wcslen(feature ? kFeaturePrefix : kHistoryPrefix);
        if ((!feature && !history) || !selected(name.substr(prefix), includeTables, excludeTables))
            continue;
        status = copyTable(source.c_str(), destinationConnect, name, sourceQuote, longTextType, message);
        if (status != 0)
            return status;
        if (feature)
            ++copied;
    }
    if (copied == 1)
        setMessage(message, L"One feature table was successfully synchronised.");
    else
        setMessage(message, std::to_wstring(copied) + L" feature tables were successfully synchronised.");
    return 0;
}

extern "C" int featureTableMgr_synchroniseDatabasesW(const wchar_t* sourceDsnPath, const wchar_t* destinationDsnPath,
                                                     const wchar_t* includeTables, const wchar_t* excludeTables,
                                                     const wchar_t* longTextType, wchar_t* message)
{
    std::wstring source = L"FileDSN=" + std::wstring(sourceDsnPath ? sourceDsnPath : L"");
    std::wstring destination = L"FileDSN=" + std::wstring(destinationDsnPath ? destinationDsnPath : L"");
    return featureTableMgr_synchroniseByConnectString(source.c_str(), destination.c_str(), includeTables, excludeTables,
                                                      longTextType, message);
}

extern "C" int featureTableMgr_synchroniseDatabasesA(const char* sourceDsnPath, const char* destinationDsnPath,
                                                     const char* includeTables, const char* excludeTables,
                                                     const char* longTextType, char* message)
{
    std::wstring include = ftdb_wide(includeTables, -1), exclude = ftdb_wide(excludeTables, -1);
    std::wstring longText = ftdb_wide(longTextType, -1);
    wchar_t wideMessage[FTM_MESSAGE_CHARS] = L"";
    int status = featureTableMgr_synchroniseDatabasesW(ftdb_wide(sourceDsnPath, -1).c_str(),
                                                       ftdb_wide(destinationDsnPath, -1).c_str(),
                                                       includeTables ? include.c_str() : nullptr,
                                                       excludeTables ? exclude.c_str() : nullptr,
                                                       longTextType ? longText.c_str() : nullptr, wideMessage);
    /* the caller's buffer holds 512 characters: a wide message of 511 may need more bytes */
    ftdb_narrow(message, FTM_MESSAGE_CHARS, wideMessage);
    return status;
}
