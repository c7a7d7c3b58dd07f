/*
 * Holds reports in their native XML form and keeps the index of stored reports, which is an XML
 * file or a database table depending on gSettings.dialog.report.iType. A document being built sits
 * in one of the per-kind slots below and is saved by name through reportXml_exportFile. Report and
 * index documents are written by saveDocument, which replaces the target at once, or leaves a
 * ".new" file beside it while sStaging is active. A staged run begins, saves its files, then
 * commits or is abandoned; a commit cut short is finished when the same report next begins
 * staging. Native index changes lock, load, change and save, while the database ones build SQL
 * statements. The slots and the staging state are shared by the whole process, so the code expects
 * one run at a time.
 */
#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>
#include "reportXml.h"
#include "reportTables.h"
#include "reportNames.h"
#include "mdlStringList.h"
#include "qxWChar.h"
#include "disciplineFile.h"
#include "errorMsg.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlFile.h"
#include "mdlHeap.h"
#include "qxDB.h"
#include "qxData.h"
#include "qxDBUtils.h"
#include "qxFile.h"
#include "qxFileLock.h"
#include "qxFileSearch.h"
#include "qxTChar.h"
#include "qxXMLDom.h"
#include "qxXMLDomElement.h"
#include "qxXMLTools.h"
#include "winCrt.h"

namespace {

// Slot n belongs to kind 1 << n, and runFiles walks the same bits, so this must grow together with
// REPORT_TABLE_Type.
const int kKinds = 9;
// Each slot owns its three handles until reportXMl_destroyDomRefAndRootNode frees them; null means
// closed. reportXml_getDomRefAndRootNode hands out their addresses, so callers can change the
// handles directly.
XmlDomRef  sDom[kKinds];
XmlNodeRef sRoot[kKinds];
XmlNodeRef sAllRows[kKinds];

// Serves both as the index file's base name and as the database table's name.
const wchar_t* const kIndexName = L"Reports_Table";

// Compares the kind with each single bit: 16 gives slot 4, because 1 << 4 is 16. Zero or a
// combination such as 3 matches nothing and gives -1, which callers must test before indexing the
// arrays.
int slotOf(int kind)
{
    for (int slot = 0; slot < kKinds; ++slot)
        if (kind == 1 << slot)
            return slot;
    return -1;
}

// 0 is database mode and 1 is native mode. The index functions refuse other values first, because
// nativeMode alone would treat them as database mode.
bool modeIsKnown() { return gSettings.dialog.report.iType == 0 || gSettings.dialog.report.iType == 1; }
bool nativeMode() { return gSettings.dialog.report.iType == 1; }

/* A path as the utility library's file functions take it. */
std::vector<TChar> tcharPath(const wchar_t* path)
{
    // Four elements for each wide character, and one for the terminator: a path of 3 characters
    // gets 13 elements, of which 12 are offered to the conversion. The vector starts zeroed, so
    // the last one stays the terminator.
    std::vector<TChar> out(4 * std::wcslen(path) + 1);
    qxTChar_fromwcs(out.data(), path, out.size() - 1);
    return out;
}

/* A run's staged files (reportXml_beginStaging): each saved as "<file>.new" and put in
   place with the others when the run commits. */
struct Staging
{
    // Set by reportXml_beginStaging and cleared by commit and abandon. While it is true,
    // saveDocument leaves its output as ".new" and current() sends reads there.
    bool                      active = false;
    std::wstring              journal;   /* "<information file>.commit" */
    // Final paths, without the ".new" suffix.
    std::vector<std::wstring> files;
    std::vector<std::wstring> removed;   /* files that go at the commit */
    /* the index's lock, held from the run's change of the index until that change is in
       place, so that nobody changes the index in between and loses it to the commit */
    std::vector<TChar>        indexLockPath;
    // Null until the run first changes the index. IndexLock then leaves its stream here, and later
    // index changes of the run borrow it.
    FILE*                     indexLock = nullptr;
};
Staging sStaging;

// Does nothing when no lock is held. It takes the struct as an argument because the commit
// releases the lock through its own copy, after sStaging has been reset.
void releaseIndexLock(Staging& staging)
{
    if (staging.indexLock)
        qxFile_deleteLockFile(&staging.indexLock, staging.indexLockPath.data());
    staging.indexLock = nullptr;
}

// Paths are compared as exact text, so a path must be built in the same way each time, by
// disciplineFile_buildReportFileName, to be recognised as staged.
bool isStaged(const std::wstring& path)
{
    return sStaging.active && std::find(sStaging.files.begin(), sStaging.files.end(), path) != sStaging.files.end();
}

/* The file to read for a path: its staged save while the run has one. */
std::wstring current(const wchar_t* path)
{
    // Without this, a second change to the same file within one run would start from the stored
    // file and lose the first change.
    return isStaged(path) ? std::wstring(path) + L".new" : std::wstring(path);
}

bool exists(const std::wstring& path)
{
    return qxFile_existsW(path.c_str());
}

std::wstring reasonOf(int error)
{
    const char* text = std::strerror(error);
    return std::wstring(text, text + std::strlen(text));   /* the C locale's messages are ASCII */
}

/* Saves beside the file and renames over it, so a failed save leaves the old file; while
   a run stages its files, the save beside is kept for the run's commit. */
int saveDocument(XmlDomRef dom, const wchar_t* path)
{
    std::wstring fresh = std::wstring(path) + L".new";
    std::vector<TChar> freshT = tcharPath(fresh.c_str()), pathT = tcharPath(path);
    int status = qxXMLDom_save(dom, XMLDOM_SAVE_FILE, freshT.data(), nullptr, nullptr, L"UTF-8", false, true, false,
                               TEXT("Reporting"));
    if (status != SUCCESS)
    {
        // The save may have left a partial file. The target has not been touched yet, so removing
        // the fresh file restores the earlier state.
        _wremove(fresh.c_str());
        return status;
    }
    if (sStaging.active)
    {
        // A path is listed once however often the run saves it. The commit moves each ".new" file
        // a single time, and a second entry would find nothing to move and fail the whole commit.
        if (!isStaged(path))
            sStaging.files.push_back(path);
        return QX_SUCCESS;
    }
    if (qxFile_renameOver(freshT.data(), pathT.data()) != 0)
    {
        // Taken before _wremove, which may set errno itself and hide why the rename failed.
        const int why = errno;
        _wremove(fresh.c_str());
        errorMsg_logInfoV(TEXT("ERROR: The report file '%ls' could not be replaced: %ls."), path, reasonOf(why).c_str());
        return QX_ERROR;
    }
    return QX_SUCCESS;
}

// The element belongs to the document but is not attached to anything yet. The handle is the
// caller's to free, also after the element has been appended, as nativeAdd does with its row.
XmlNodeRef newElement(XmlDomRef dom, const wchar_t* name)
{
    XmlNodeRef element = nullptr;
    return mdlXMLDom_createElement(&element, dom, name) == SUCCESS ? element : nullptr;
}

/* The ECSchema root, made the document's root. */
XmlNodeRef newRoot(XmlDomRef dom)
{
    XmlNodeRef root = newElement(dom, L"ECSchema");
    if (!root)
        return nullptr;
    mdlXMLDomElement_addAttribute(root, L"schemaName", XMLDATATYPE_WIDESTRING, L"Quillmarsh XML Report");
    mdlXMLDomElement_addAttribute(root, L"nameSpacePrefix", XMLDATATYPE_WIDESTRING, L"QM");
    mdlXMLDomElement_addAttribute(root, L"version", XMLDATATYPE_WIDESTRING, L"1.0");
    // On success the caller owns the handle as well as the document having its root; on failure it
    // is freed here.
    if (mdlXMLDom_setRootElement(dom, root) != SUCCESS)
    {
        mdlXMLDomNode_free(root);
        return nullptr;
    }
    return root;
}

// A null parent gives null, so callers can pass a root or element they have not checked. A handle
// that is returned must be freed by the caller.
XmlNodeRef childByName(XmlNodeRef parent, const wchar_t* name)
{
    XmlNodeRef child = nullptr;
    return parent && qxXMLDomElement_getChildByName(&child, name, parent) == QX_SUCCESS ? child : nullptr;
}

std::wstring nodeName(XmlNodeRef node)
{
    // The array has one element more than the length offered, which keeps room for the terminator
    // written at name[length]. A name that cannot be read gives an empty string, which matches
    // none of the names looked for.
    MSWChar name[257];
    int length = 256;
    if (mdlXMLDomNode_getName(name, &length, node) != SUCCESS)
        return std::wstring();
    name[length] = 0;
    return name;
}

/* The element's text, empty when it has none. */
std::wstring nodeText(XmlNodeRef node)
{
    // The buffer comes from the MDL heap, so the text is copied before dlmSystem_mdlFree gives the
    // buffer back.
    MSWChar* value = nullptr;
    qxXMLDomElement_getValueMSWCharP(&value, node);
    std::wstring text = value ? value : L"";
    dlmSystem_mdlFree(value);
    return text;
}

/* The children of an element, as handles freed by the destructor. */
struct Children
{
    std::vector<XmlNodeRef> nodes;
    // The handles are collected before the caller acts on them, so a caller can replace values or
    // remove a row without disturbing a list that is still being walked. A null parent or a failed
    // query leaves nodes empty.
    explicit Children(XmlNodeRef parent)
    {
        XmlNodeListRef list = nullptr;
        if (!parent || mdlXMLDomNode_getChildNodes(&list, parent) != SUCCESS)
            return;
        XmlNodeRef node = nullptr;
        while (mdlXMLDomNodeList_getNextNode(&node, list) == SUCCESS)
            nodes.push_back(node);
        mdlXMLDomNodeList_free(list);
    }
    ~Children()
    {
        for (XmlNodeRef node : nodes)
            mdlXMLDomNode_free(node);
    }
    // A copy would free the same handles a second time.
    Children(const Children&) = delete;
    Children& operator=(const Children&) = delete;
};

/* A loaded document, freed with its handles. */
struct Document
{
    XmlDomRef  dom = nullptr;
    XmlNodeRef root = nullptr;
    XmlNodeRef allRows = nullptr;
    ~Document()
    {
        // Node handles go before the document they belong to. For the same reason a Children
        // object is declared after its Document: locals are destroyed in reverse order, so its
        // handles are freed while dom still exists.
        mdlXMLDomNode_free(allRows);
        mdlXMLDomNode_free(root);
        if (dom)
            mdlXMLDom_free(dom);
    }
    /* 0 when the file loaded and has a root; allRows as found */
    int load(const wchar_t* path)
    {
        // A failure after this step leaves dom set, and nativeAdd uses that document to start a
        // new index. A document without AllRows still loads; allRows is then null and its list of
        // rows empty.
        if (mdlXMLDom_create(&dom) != SUCCESS)
            return QX_ERROR;
        if (mdlXMLDom_load(dom, current(path).c_str()) != SUCCESS || mdlXMLDom_getRootElement(&root, dom) != SUCCESS)
            return QX_ERROR;
        allRows = childByName(root, L"AllRows");
        return QX_SUCCESS;
    }
};

/* Index file --------------------------------------------------------------------- */

struct IndexEntry
{
    long         number = -1;
    // Tells a missing or malformed number from one that was read, since a file could also hold -1.
    bool         hasNumber = false;
    std::wstring name, user, date;
};

IndexEntry readEntry(XmlNodeRef row)
{
    IndexEntry entry;
    Children values(row);
    for (XmlNodeRef value : values.nodes)
    {
        std::wstring name = nodeName(value);
        if (name == L"Report_Number")
        {
            std::wstring text = nodeText(value);
            wchar_t* end = nullptr;
            long number = std::wcstol(text.c_str(), &end, 10);
            // The whole text has to be a number: "12" is accepted, while "12a" is not, because end
            // stops at the "a". Empty text needs its own test, as end would then already point at
            // the terminator.
            if (!text.empty() && end && !*end)
            {
                entry.number = number;
                entry.hasNumber = true;
            }
        }
        else if (name == L"Report_Name")
            entry.name = nodeText(value);
        else if (name == L"User_Name")
            entry.user = nodeText(value);
        else if (name == L"Action_Date")
            entry.date = nodeText(value);
    }
    return entry;
}

// The buffer must hold MAXFILELENGTH characters. The last argument keeps the index in the report
// folder rather than the temporary one.
int indexPath(wchar_t* path)
{
    return disciplineFile_buildReportFileName(path, kIndexName, L"xml", false);
}

/* True while the information table or file of the number exists. */
bool infoTableExists(long number)
{
    wchar_t internal[32], table[REPORT_TABLE_NAME_SIZE];
    // The number in decimal is the internal name, so 7 is looked up as the information table of
    // report "7".
    std::swprintf(internal, 32, L"%ld", number);
    report_getReportName(table, internal, REPORT_TABLE_Info);
    if (nativeMode())
    {
        wchar_t path[MAXFILELENGTH];
        return disciplineFile_buildReportFileName(path, table, L"xml", false) == QX_SUCCESS && qxFile_existsW(path);
    }
    const std::wstring sqlName = report_sqlTableName(table);
    // A name that cannot be written for the driver counts as a table that does not exist.
    return !sqlName.empty() && qxDB_findTable(sqlName.c_str());
}

/* The first number above highest whose information table is missing. */
long nextFreeNumber(long highest)
{
    // Looks past the index, because an information table may exist without an entry. With 7 the
    // highest entry and information tables for 8 and 9 present, the result is 10. The argument
    // must be below LONG_MAX, as one is added before the loop tests the limit.
    long number = highest + 1;
    while (number < LONG_MAX && infoTableExists(number))
        ++number;
    return number;
}

long highestNumber(XmlNodeRef allRows)
{
    // Starting from 0 makes an empty index number its first report from 1 and leaves negative
    // entries out of account.
    long highest = 0;
    Children rows(allRows);
    for (XmlNodeRef row : rows.nodes)
    {
        IndexEntry entry = readEntry(row);
        if (entry.hasNumber && entry.number > highest)
            highest = entry.number;
    }
    return highest;
}

/* Holds the index file's lock file while it lives. */
struct IndexLock
{
    std::vector<TChar> path;
    FILE*              stream = nullptr;
    bool               held = false;   /* the staged run's lock, already held */
    explicit IndexLock(const wchar_t* indexFile) : path(tcharPath(indexFile))
    {
        // A staged run that has already changed the index still holds its lock. Asking for the
        // lock file again would meet the run's own lock, so the stream is borrowed.
        if (sStaging.active && sStaging.indexLock)
        {
            stream = sStaging.indexLock;
            held = true;
            return;
        }
        /* the lock file goes beside the index, in a report folder that may be new */
        std::vector<TChar> folder(path.size() + 1);
        if (qxFile_getParentDir(folder.data(), path.data(), false) == QX_SUCCESS && folder[0])
            qxFile_ensurePathExists(folder.data(), true);
        std::vector<TChar> user(sizeof gSettings.login.User * 4 + 1);
        qxTChar_frommbs(user.data(), gSettings.login.User, user.size() - 1);
        // A null stream means the lock was not obtained; LockedIndex::open turns that into
        // QX_ERROR before the index is read.
        stream = qxFile_createLockFile(path.data(), user.data(), nullptr, !gSettings.iNonGraphical);
    }
    ~IndexLock()
    {
        // A borrowed lock is left to its owner. Deleting it here would let another program change
        // the index before the run's commit.
        if (!stream || held)
            return;
        // The first index change of a staged run hands its lock to sStaging instead of releasing
        // it. From then on reportXml_commitStaging or reportXml_abandonStaging must release it.
        if (sStaging.active)
        {
            sStaging.indexLockPath = path;
            sStaging.indexLock = stream;
            return;
        }
        qxFile_deleteLockFile(&stream, path.data());
    }
    IndexLock(const IndexLock&) = delete;
    IndexLock& operator=(const IndexLock&) = delete;
};

/* The native index held for a change: its path, its lock and the document as the file
   has it (loaded false when it is missing or unreadable). */
struct LockedIndex
{
    wchar_t                    path[MAXFILELENGTH] = L"";
    // Declared before index, so on destruction the document is freed first and the lock is given
    // up last, after any save the caller made.
    std::unique_ptr<IndexLock> lock;
    Document                   index;
    bool                       loaded = false;
    /* 0 with the lock held; the path's failure, or QX_ERROR when the lock is not got */
    int open()
    {
        int status = indexPath(path);
        if (status != QX_SUCCESS)
            return status;
        lock = std::make_unique<IndexLock>(path);
        if (!lock->stream)
            return QX_ERROR;
        // Loaded only with the lock held; a document read earlier could lack an entry added by
        // someone else in the meantime, and saving it would erase that entry.
        loaded = index.load(path) == QX_SUCCESS;
        return QX_SUCCESS;
    }
    /* the same for a change of an index that must exist: QX_ERROR when it cannot be read */
    int openExisting()
    {
        int status = open();
        return status != QX_SUCCESS ? status : loaded ? QX_SUCCESS : QX_ERROR;
    }
};

// A null value is written as an empty element, so the row keeps all its columns. The handle the
// library returns is not needed further and is freed at once.
void addValue(XmlNodeRef row, XmlDomRef dom, const char* name, const wchar_t* value)
{
    XmlNodeRef element = qxXMLDomElement_addElementMSWCharP(name, value ? value : L"", row, dom);
    mdlXMLDomNode_free(element);
}

// Appends a row without looking for an existing one of the same name; changing an entry is the
// work of reportsTable_updateEntry.
int nativeAdd(const wchar_t* name, const wchar_t* user, const wchar_t* date, long number)
{
    LockedIndex locked;
    int status = locked.open();
    if (status != QX_SUCCESS)
        return status;
    const wchar_t* path = locked.path;
    Document& index = locked.index;
    if (!locked.loaded)
    {
        /* missing or unreadable: a new index */
        mdlXMLDomNode_free(index.root);
        // The failed load may still have created the document, and the new root goes into it. The
        // handle freed just before is overwritten here, so the destructor does not free it again.
        index.root = index.dom ? newRoot(index.dom) : nullptr;
        if (!index.root)
            return QX_ERROR;
    }
    if (!index.allRows)
    {
        index.allRows = newElement(index.dom, L"AllRows");
        if (!index.allRows || mdlXMLDomElement_appendChild(index.root, index.allRows) != SUCCESS)
            return QX_ERROR;
    }
    // A number below 1 asks for the next free one. It is chosen while the index lock is held, so
    // that two programs do not take the same number from the same index.
    if (number < 1)
        number = nextFreeNumber(highestNumber(index.allRows));
    XmlNodeRef row = newElement(index.dom, L"Row");
    if (!row)
        return QX_ERROR;
    XmlNodeRef value = qxXMLDomElement_addElementInt32("Report_Number", static_cast<int>(number), row, index.dom);
    mdlXMLDomNode_free(value);
    addValue(row, index.dom, "User_Name", user);
    addValue(row, index.dom, "Action_Date", date);
    addValue(row, index.dom, "Report_Name", name);
    mdlXMLDomElement_appendChild(index.allRows, row);
    mdlXMLDomNode_free(row);
    return saveDocument(index.dom, path);
}

/* Database index ------------------------------------------------------------------ */

std::wstring quotedIndex()
{
    return report_sqlTableName(kIndexName);
}

/* Cut to its limit first, then quote-doubled, so a cut never splits a doubled quote. */
std::wstring sqlText(const wchar_t* text, size_t limit)
{
    std::wstring cut(text ? text : L"");
    if (cut.size() > limit)
        cut.resize(limit);
    // In the worst case every character is a quote and doubles, hence twice the length and a
    // terminator. With a limit of 4, "O'Neil" is cut to "O'Ne" and becomes "O''Ne", 5 of the 9
    // elements.
    std::vector<WChar> out(2 * cut.size() + 1);
    qxDBUtils_convertString(out.data(), cut.c_str());
    return out.data();
}

std::wstring driverText(int status)
{
    WChar text[1024] = L"";
    qxDB_getDriverErrorText(text, 1024, status);
    return text;
}

/* A failed statement: the heading and the driver's text, then the question; the
   driver's code back when the answer is OK, else QX_ERROR. */
int askAfterFailure(const std::wstring& heading, int status)
{
    int answer = errorMsg_logMessageV(-112, MSGBOX_ICON_WARNING, true, TEXT("%ls\n%ls\n\n%ls"), heading.c_str(),
                                      driverText(status).c_str(), L"Do you wish to continue?");
    // Agreeing to continue does not turn the failure into success; the answer only decides which
    // failure code the caller sees.
    return answer == ACTIONBUTTON_OK || answer == ACTIONBUTTON_YES ? status : QX_ERROR;
}

int databaseAdd(const wchar_t* name, const wchar_t* user, const wchar_t* date, long number)
{
    std::wstring table = quotedIndex();
    if (table.empty())
        return QX_ERROR;
    // The number goes into the row as given; unlike nativeAdd, nothing here picks a free one. The
    // limit of 255 matches the VARCHAR(255) columns that reportsTable_createReportsTable makes.
    std::wstring sql = report_format(L"INSERT INTO %ls (%ls, %ls, %ls, %ls) VALUES (%ld, '%ls', '%ls', '%ls');", table.c_str(),
                              L"Report_Number", L"Report_Name", L"User_Name", L"Action_Date", number,
                              sqlText(name, 255).c_str(), sqlText(user, 255).c_str(), sqlText(date, 255).c_str());
    int status = qxDB_processSQL(sql.c_str());
    if (status == QX_SUCCESS)
        return QX_SUCCESS;
    return askAfterFailure(report_format(L"ERROR: Couldn't append to report table '%ls' using SQL:\n'%ls'", kIndexName,
                                  sql.c_str()), status);
}

/* Rows of a query; QX_ERROR (reported) when it fails. */
int queryRows(const std::wstring& sql, std::vector<MS_sqldaW>& rows)
{
    UInt16 id = 0;
    int status = qxDB_openCursorWithID(&id, sql.c_str());
    if (status != QX_SUCCESS)
    {
        errorMsg_logDBError(report_format(L"ERROR: Sql query failed:\n\n '%ls'", sql.c_str()).c_str(), status);
        return status;
    }
    for (;;)
    {
        MS_sqldaW row{};
        // Any result but 0 ends the loop and counts as the end of the rows, so the returned status
        // tells only whether the query could be opened. The descriptor of this last fetch is not
        // stored and is therefore freed here.
        if (qxDB_fetchRowByID(&row, id) != 0)
        {
            qxDB_freeSQLDADescriptor(&row);
            break;
        }
        rows.push_back(row);
    }
    qxDB_closeCursorByID(id);
    return QX_SUCCESS;
}

void freeRows(std::vector<MS_sqldaW>& rows)
{
    for (MS_sqldaW& row : rows)
        qxDB_freeSQLDADescriptor(&row);
    rows.clear();
}

std::wstring wideList(const TChar* text)
{
    if (!text)
        return std::wstring();
    std::vector<WChar> wide(4 * qxTChar_strlen(text) + 1, 0);
    qxTChar_towcs(wide.data(), text, wide.size() - 1);
    return wide.data();
}

/* Attaches the report database unless it is the active one; when that fails, says so and
   attaches the login's feature-table database instead (its status). */
int attachReportDatabase(const wchar_t* database, int boxId, int icon, bool copyName)
{
    // No name, or a database that is already active, counts as success and leaves the connection
    // alone.
    if (!database || !*database || qxDB_isDBActive(database))
        return QX_SUCCESS;
    if (qxDB_attachDatabase(database, wideList(gSettings.config.cReportFileDsnDirP).c_str()) == QX_SUCCESS)
        return QX_SUCCESS;
    WChar feature[256];
    qxData_wideFromCp1252Field(feature, 256, gSettings.login.cDatabaseNameA, sizeof gSettings.login.cDatabaseNameA);
    errorMsg_logMessageV(boxId, icon, true,
                         TEXT("Couldn't re-attach to the report database '%ls'. Defaulting to the Feature Table ")
                         TEXT("Database:\n'%ls'"),
                         database, feature);
    int status = qxDB_attachDatabase(feature, wideList(gSettings.config.cFileDsnDirP).c_str());
    // With copyName the report settings are pointed at the database that is now attached, so later
    // work does not go on naming the one that failed. The length copied is that of the report
    // field, so the login field must be at least as long.
    if (status == QX_SUCCESS && copyName)
        std::memcpy(gSettings.dialog.report.cDatabaseNameA, gSettings.login.cDatabaseNameA,
                    sizeof gSettings.dialog.report.cDatabaseNameA);
    // Success here means that a database is attached, not that it is the one asked for.
    return status;
}

std::wstring cellText(ListRow* row, int column)
{
    const MSWChar* text = mdlListCell_getStringValue(mdlListRow_getCellAtIndex(row, column));
    return text ? text : L"";
}

std::wstring columnText(const MS_sqldaW& row, const wchar_t* column, size_t limit)
{
    const WChar* value = qxDBUtils_getSqlColumnDataP(&row, column);
    std::wstring text = value ? value : L"";
    if (text.size() > limit)
        text.resize(limit);
    return text;
}

/* Un-escaped as the database layer reads a stored text back. */
std::wstring unescaped(const std::wstring& text)
{
    // Removing escapes does not lengthen a text, so its own length and a terminator are enough.
    std::vector<WChar> out(text.size() + 1);
    qxDBUtils_unconvertString(out.data(), text.c_str());
    return out.data();
}

} // namespace

/* Report documents ---------------------------------------------------------------- */

int reportXml_getDomRefAndRootNode(int kind, CXmlDom*** dom, CXmlNode*** root, CXmlNode*** allRows)
{
    // The addresses stay valid for the life of the process, but the handles behind them change
    // whenever the slot is opened or closed. On a bad argument the outputs are left as they were.
    int slot = slotOf(kind);
    if (slot < 0 || !dom || !root || !allRows)
        return QX_ERROR;
    *dom = &sDom[slot];
    *root = &sRoot[slot];
    *allRows = &sAllRows[slot];
    return QX_SUCCESS;
}

int reportXMl_destroyDomRefAndRootNode(int kind)
{
    int slot = slotOf(kind);
    if (slot < 0)
        return QX_ERROR;
    // The nodes are freed before their document. Setting the slot to null afterwards lets this be
    // called again on a closed slot, which reportXml_initDomRefAndRootNode does at each start.
    mdlXMLDomNode_free(sAllRows[slot]);
    mdlXMLDomNode_free(sRoot[slot]);
    if (sDom[slot])
        mdlXMLDom_free(sDom[slot]);
    sAllRows[slot] = nullptr;
    sRoot[slot] = nullptr;
    sDom[slot] = nullptr;
    return QX_SUCCESS;
}

int reportXml_initDomRefAndRootNode(int kind, wchar_t* tableName, bool overwrite)
{
    int slot = slotOf(kind);
    if (slot < 0 || !tableName)
        return QX_ERROR;
    wchar_t path[MAXFILELENGTH];
    // In database mode the path lies in the temporary folder, in native mode in the report folder.
    // reportXml_updateInfo chooses in the same way, and the two must agree for it to find the
    // information file.
    int status = disciplineFile_buildReportFileName(path, tableName, L"xml", gSettings.dialog.report.iType == 0);
    if (status != QX_SUCCESS)
        return status;
    reportXMl_destroyDomRefAndRootNode(kind);   /* a run that was not closed */
    status = mdlXMLDom_create(&sDom[slot]);
    if (status != SUCCESS)
        return status;
    // Without overwrite an existing document is continued, the staged save being preferred when
    // the run has one.
    if (!overwrite && exists(current(path)))
    {
        if (mdlXMLDom_load(sDom[slot], current(path).c_str()) == SUCCESS &&
                 mdlXMLDom_getRootElement(&sRoot[slot], sDom[slot]) == SUCCESS)
        {
            sAllRows[slot] = childByName(sRoot[slot], L"AllRows");
            // An AllRows found in the file is already part of the tree, but one made here is not
            // appended to the root by this function.
            if (!sAllRows[slot])
                sAllRows[slot] = newElement(sDom[slot], L"AllRows");
            return sAllRows[slot] ? QX_SUCCESS : QX_ERROR;
        }
        else
        {
            /* unreadable: start afresh */
            mdlXMLDom_free(sDom[slot]);
            // Cleared before the new attempt, so that a failed create does not leave a freed
            // handle in the slot.
            sDom[slot] = nullptr;
            status = mdlXMLDom_create(&sDom[slot]);
            if (status != SUCCESS)
                return status;
        }
    }
    // Reached when overwriting, when there is no file, and when the file could not be read. The
    // new AllRows is not attached to the root here.
    sRoot[slot] = newRoot(sDom[slot]);
    sAllRows[slot] = sRoot[slot] ? newElement(sDom[slot], L"AllRows") : nullptr;
    return sAllRows[slot] ? QX_SUCCESS : QX_ERROR;
}

int reportXml_exportFile(const wchar_t* tableName, CXmlDom* dom, bool toTemporaryFolder)
{
    if (!tableName || !dom)
        return QX_ERROR;
    wchar_t path[MAXFILELENGTH];
    int status = disciplineFile_buildReportFileName(path, tableName, L"xml", toTemporaryFolder);
    if (status != QX_SUCCESS)
        return status;
    return saveDocument(dom, path);
}

// Reads only the column names and types, giving the shape into which rows are later filled by
// ReportXmlRows::next. A file without ColumnNames, or with an empty one, succeeds with numColumns
// 0, so the caller must not take success to mean that there are columns.
int reportXml_buildTemplateSqlDataFromColumnNames(MS_sqlda* sqlda, const wchar_t* path)
{
    if (!sqlda || !path)
        return QX_ERROR;
    *sqlda = MS_sqlda{};
    Document file;
    if (file.load(path) != QX_SUCCESS)
        return QX_ERROR;
    XmlNodeRef names = childByName(file.root, L"ColumnNames");
    if (!names)
        return QX_SUCCESS;
    Children columns(names);
    // The column handles in columns are separate from their parent's, which is no longer needed.
    mdlXMLDomNode_free(names);
    if (columns.nodes.empty())
        return QX_SUCCESS;
    sqlda->numColumns = static_cast<Int16>(columns.nodes.size());
    if (qxXMLTools_allocateSQLDataT(sqlda) != QX_SUCCESS)
    {
        *sqlda = MS_sqlda{};
        return QX_ERROR;
    }
    for (size_t i = 0; i < columns.nodes.size(); ++i)
    {
        std::wstring name = nodeName(columns.nodes[i]);
        sqlda->name[i] = static_cast<MSWChar*>(dlmSystem_mdlCalloc(name.size() + 1, sizeof(MSWChar)));
        if (sqlda->name[i])
            std::wcscpy(sqlda->name[i], name.c_str());
        Int32 type = 0;
        if (mdlXMLDomElement_getAttributeExt(&type, sizeof type, columns.nodes[i], L"ColumnType", XMLDATATYPE_INT32) !=
            SUCCESS)
            type = 0;
        // A column without a readable ColumnType attribute gets type 0.
        sqlda->type[i] = static_cast<Int16>(type);
    }
    return QX_SUCCESS;
}

// Finds the run's row in one of two ways: by reportNumber when it is above 0, otherwise by user
// and date together. Only the first matching row gets the counts, and the file is then saved
// through saveDocument, so a staged run changes its ".new" file.
int reportXml_updateInfo(const wchar_t* reportName, int numErrors, int numPassed, const wchar_t* actionDate,
                         const wchar_t* userName, long reportNumber)
{
    if (!reportName || !actionDate)
        return QX_ERROR;
    wchar_t table[REPORT_TABLE_NAME_SIZE], path[MAXFILELENGTH];
    report_getReportName(table, reportName, REPORT_TABLE_Info);
    int status = disciplineFile_buildReportFileName(path, table, L"xml", gSettings.dialog.report.iType == 0);
    if (status != QX_SUCCESS)
        return status;
    if (!exists(current(path)))
        return QX_ERROR;
    Document info;
    if (info.load(path) != QX_SUCCESS)
        return QX_ERROR;
    if (!info.allRows)
        return QX_SUCCESS;
    const std::wstring user = userName ? userName : L"";
    Children rows(info.allRows);
    for (XmlNodeRef row : rows.nodes)
    {
        if (nodeName(row) != L"Row")
            continue;
        // Both flags must end up true for the row to be used. With reportNumber 12, a
        // Report_Number of 12 sets both at once and the user and date are not looked at. With 0,
        // each is set by its own element, and the first difference ends the loop with that flag
        // false.
        bool userMatched = false, dateMatched = false, differs = false;
        Children values(row);
        for (XmlNodeRef value : values.nodes)
        {
            std::wstring name = nodeName(value);
            if (reportNumber > 0)
            {
                if (name == L"Report_Number")
                    userMatched = dateMatched = std::wcstol(nodeText(value).c_str(), nullptr, 10) == reportNumber;
                continue;
            }
            if (name == L"User_Name")
                userMatched = !(differs = nodeText(value) != user);
            else if (name == L"Action_Date")
                dateMatched = !(differs = nodeText(value) != actionDate);
            if (differs)
                break;
        }
        if (!userMatched || !dateMatched)
            continue;
        qxXMLDomElement_replaceElementInt32("Num_Errors", numErrors, row, info.dom);
        qxXMLDomElement_replaceElementInt32("Num_Passed", numPassed, row, info.dom);
        return saveDocument(info.dom, path);
    }
    // No row matched: the file is left unsaved and this still counts as success.
    return QX_SUCCESS;
}

/* Report index -------------------------------------------------------------------- */

int reportsTable_addEntry(wchar_t* reportName, wchar_t* userName, wchar_t* actionDate, int reportNumber)
{
    if (!modeIsKnown() || !reportName)
        return QX_ERROR;
    // The number means different things to the two forms: below 1 the native index picks a free
    // one, while the database row stores the value it is given.
    if (nativeMode())
        return nativeAdd(reportName, userName, actionDate, reportNumber);
    return databaseAdd(reportName, userName, actionDate, reportNumber);
}

int reportsTable_updateEntry(wchar_t* reportName, wchar_t* userName, wchar_t* actionDate, int reportNumber)
{
    if (!modeIsKnown() || !reportName)
        return QX_ERROR;
    if (!nativeMode())
    {
        std::wstring table = quotedIndex();
        if (table.empty())
            return QX_ERROR;
        // Name and number must both match, so an entry that has the same name under another number
        // keeps its user and date. The native search below applies the same rule.
        std::wstring sql = report_format(L"UPDATE %ls SET %ls = '%ls', %ls = '%ls' WHERE %ls = '%ls' AND %ls = %d;",
                                  table.c_str(), L"User_Name", sqlText(userName, 255).c_str(), L"Action_Date",
                                  sqlText(actionDate, 255).c_str(), L"Report_Name", sqlText(reportName, 255).c_str(),
                                  L"Report_Number", reportNumber);
        int status = qxDB_processSQL(sql.c_str());
        if (status != QX_SUCCESS)
            errorMsg_logDBError(report_format(L"ERROR: Couldn't update Report Info table '%ls'", kIndexName).c_str(), status);
        return status;
    }
    LockedIndex locked;
    int status = locked.openExisting();
    if (status != QX_SUCCESS)
        return status;
    const wchar_t* path = locked.path;
    Document& index = locked.index;
    Children rows(index.allRows);
    for (XmlNodeRef row : rows.nodes)
    {
        IndexEntry entry = readEntry(row);
        if (entry.name != reportName || !entry.hasNumber || entry.number != reportNumber)
            continue;
        qxXMLDomElement_replaceElementMSWCharP("User_Name", userName ? userName : L"", row, index.dom);
        qxXMLDomElement_replaceElementMSWCharP("Action_Date", actionDate ? actionDate : L"", row, index.dom);
        return saveDocument(index.dom, path);
    }
    // An index without such an entry is success with nothing written; the caller has to add the
    // entry itself if it wants one.
    return QX_SUCCESS;
}

int reportsTable_getReportNumber(long* reportNumber, wchar_t* reportName)
{
    if (!modeIsKnown() || !reportNumber || !reportName)
        return QX_ERROR;
    if (!nativeMode())
    {
        std::wstring table = quotedIndex();
        if (table.empty() || !qxDB_findTable(table.c_str()))
            return QX_ERROR;
        std::vector<MS_sqldaW> rows;
        int status = queryRows(report_format(L"SELECT * FROM %ls WHERE %ls = '%ls'", table.c_str(), L"Report_Name",
                                      sqlText(reportName, 255).c_str()), rows);
        if (status != QX_SUCCESS)
            return status;
        // No row for the name is an error, and *reportNumber is then left unchanged. If several
        // rows share the name, the first one fetched decides.
        status = rows.empty() ? QX_ERROR : QX_SUCCESS;
        if (!rows.empty())
            *reportNumber = qxDBUtils_getSqlColumnInt(&rows[0], L"Report_Number");
        freeRows(rows);
        return status;
    }
    wchar_t path[MAXFILELENGTH];
    Document index;
    // Reading takes no lock, since nothing is written back. saveDocument replaces the index by a
    // rename, not by writing into it.
    if (indexPath(path) != QX_SUCCESS || index.load(path) != QX_SUCCESS)
        return QX_ERROR;
    Children rows(index.allRows);
    for (XmlNodeRef row : rows.nodes)
    {
        IndexEntry entry = readEntry(row);
        if (entry.hasNumber && entry.name == reportName)
        {
            *reportNumber = entry.number;
            return QX_SUCCESS;
        }
    }
    return QX_ERROR;
}

// The parameter has no effect. The result is -1 when there is no index to number from, which
// differs from an index that is empty: that one gives the first free number from 1 upwards.
long reportsTable_getNextReportNumber(bool)
{
    if (!modeIsKnown())
        return -1;
    if (!nativeMode())
    {
        std::wstring table = quotedIndex();
        if (table.empty() || !qxDB_findTable(table.c_str()))
            return -1;
        std::vector<MS_sqldaW> rows;
        if (queryRows(report_format(L"SELECT MAX(%ls) FROM %ls;", L"Report_Number", table.c_str()), rows) != QX_SUCCESS ||
            rows.empty())
        {
            freeRows(rows);
            return -1;
        }
        long highest = 0;
        // MAX over a table without rows yields one row with no value, so each level is tested
        // before the text is read, and highest then stays 0. If the largest number is 41, the
        // search starts at 42.
        if (rows[0].numColumns > 0 && rows[0].value && rows[0].value[0] && *rows[0].value[0])
            highest = std::wcstol(rows[0].value[0], nullptr, 10);
        freeRows(rows);
        return nextFreeNumber(highest < 0 ? 0 : highest);
    }
    wchar_t path[MAXFILELENGTH];
    Document index;
    if (indexPath(path) != QX_SUCCESS || index.load(path) != QX_SUCCESS || !index.allRows)
        return -1;
    return nextFreeNumber(highestNumber(index.allRows));
}

int reportTables_deleteEntry(wchar_t* reportName)
{
    if (!modeIsKnown() || !reportName)
        return QX_ERROR;
    if (!nativeMode())
    {
        std::wstring table = quotedIndex();
        if (table.empty())
            return QX_ERROR;
        // The condition names the report alone, without its number, so it covers every row stored
        // under that name.
        std::wstring condition = report_format(L"WHERE %ls = '%ls'", L"Report_Name", sqlText(reportName, 255).c_str());
        WChar error[512] = L"";
        int status = qxDB_deleteTable(table.c_str(), condition.c_str(), error);
        if (status == QX_SUCCESS)
            return QX_SUCCESS;
        int answer = errorMsg_logMessageV(-112, MSGBOX_ICON_WARNING, true, TEXT("%ls"), error);
        return answer == ACTIONBUTTON_OK || answer == ACTIONBUTTON_YES ? status : QX_ERROR;
    }
    LockedIndex locked;
    int status = locked.openExisting();
    if (status != QX_SUCCESS)
        return status;
    const wchar_t* path = locked.path;
    Document& index = locked.index;
    Children rows(index.allRows);
    for (XmlNodeRef row : rows.nodes)
        if (readEntry(row).name == reportName)
        {
            // Removing the child during the loop does no harm: rows holds its own handles, and the
            // function returns straight after the save.
            mdlXMLDomNode_removeChild(index.allRows, row);
            return saveDocument(index.dom, path);
        }
    return QX_SUCCESS;
}

int reportsTable_createReportsTable(ListModel* names, wchar_t* database)
{
    if (!modeIsKnown())
        return QX_ERROR;
    int status = QX_SUCCESS;
    if (!nativeMode())
    {
        status = attachReportDatabase(database, -13, MSGBOX_ICON_INFORMATION, false);
        std::wstring table = quotedIndex();
        if (status == QX_SUCCESS && table.empty())
            status = QX_ERROR;
        if (status == QX_SUCCESS)
        {
            WChar error[512] = L"";
            // The earlier table is dropped, not merged, so in database mode names must list every
            // entry that is to remain.
            if (qxDB_findTable(table.c_str()))
                qxDB_dropTable(table.c_str(), error);
            std::wstring sql = report_format(L"CREATE TABLE %ls (%ls INTEGER, %ls VARCHAR(255), %ls VARCHAR(255), %ls VARCHAR(255));",
                                      table.c_str(), L"Report_Number", L"Report_Name", L"User_Name", L"Action_Date");
            status = qxDB_processSQL(sql.c_str());
            if (status != QX_SUCCESS)
                errorMsg_logDBError(
                    report_format(L"ERROR: Couldn't create table '%ls' using SQL:\n'%ls'", kIndexName, sql.c_str()).c_str(),
                    status);
        }
    }
    const int rows = names ? mdlListModel_getRowCount(names) : 0;
    for (int i = 0; i < rows; ++i)
    {
        ListRow* row = mdlListModel_getRowAtIndex(names, i);
        Int32    number = -1;
        // The report number travels in an info field of the name's cell, not in a column of its
        // own. It starts at -1, which in native mode makes nativeAdd choose a number.
        mdlListCell_getInfoField(mdlListRow_getCellAtIndex(row, 0), 0, &number);
        std::wstring name = cellText(row, 0), user = cellText(row, 1), date = cellText(row, 2);
        if (reportsTable_addEntry(name.data(), user.data(), date.data(), number) != QX_SUCCESS)
            break;
    }
    return status;
}

int reportsTable_getReportsTable(ListModel** names, wchar_t* database)
{
    if (!names)
        return QX_ERROR;
    *names = nullptr;
    if (!modeIsKnown())
        return QX_ERROR;
    if (nativeMode())
    {
        *names = reportNames_createModel();
        if (!*names)
            return QX_ERROR;
        wchar_t path[MAXFILELENGTH];
        Document index;
        // The model already exists at this point, so *names may be set although the result is
        // QX_ERROR; the caller owns it in that case too.
        if (indexPath(path) != QX_SUCCESS || index.load(path) != QX_SUCCESS)
            return QX_ERROR;
        Children rows(index.allRows);
        for (XmlNodeRef row : rows.nodes)
        {
            IndexEntry entry = readEntry(row);
            // An entry needs a name, a date and a number of at least 0 to be listed; the user may
            // be empty.
            if (entry.name.empty() || entry.date.empty() || !entry.hasNumber || entry.number < 0)
                continue;
            // Taking the smaller size matters because resize would otherwise lengthen a short text
            // with null characters. A name of 300 characters is cut to 255, one of 10 stays as it
            // is.
            entry.name.resize(std::min<size_t>(entry.name.size(), 255));
            entry.user.resize(std::min<size_t>(entry.user.size(), 255));
            entry.date.resize(std::min<size_t>(entry.date.size(), 63));
            reportNames_addEntry(*names, entry.name.c_str(), entry.user.c_str(), entry.date.c_str(), entry.number);
        }
        return QX_SUCCESS;
    }
    int status = attachReportDatabase(database, -120, MSGBOX_ICON_WARNING, false);
    if (status != QX_SUCCESS)
        return status;
    std::wstring table = quotedIndex();
    if (table.empty() || !qxDB_findTable(table.c_str()))
        return QX_ERROR;
    *names = reportNames_createModel();
    if (!*names)
        return QX_ERROR;
    std::vector<MS_sqldaW> rows;
    // When the query fails, rows is empty and the caller gets an empty model together with the
    // failure status.
    status = queryRows(report_format(L"SELECT * FROM %ls", table.c_str()), rows);
    for (const MS_sqldaW& row : rows)
        reportNames_addEntry(*names, columnText(row, L"Report_Name", 255).c_str(),
                             unescaped(columnText(row, L"User_Name", 255)).c_str(),
                             columnText(row, L"Action_Date", 255).c_str(),
                             qxDBUtils_getSqlColumnInt(&row, L"Report_Number"));
    freeRows(rows);
    return status;
}

// Rebuilds a list of reports from the database's tables rather than from the index: each table
// whose name starts with prefix stands for one report. The caller owns the model. In native mode
// the model is returned empty.
ListModel* reportTables_getFromInfoFiles(wchar_t* database, wchar_t* prefix)
{
    if (!modeIsKnown() || !database || !*database || !prefix)
        return nullptr;
    if (nativeMode())
        return reportNames_createModel();
    if (attachReportDatabase(database, -13, MSGBOX_ICON_INFORMATION, true) != QX_SUCCESS)
        return nullptr;
    StringListP tables = nullptr;
    if (qxDB_describeDatabase(&tables) != QX_SUCCESS)
        return nullptr;
    ListModel* names = reportNames_createModel();
    const size_t prefixLength = std::wcslen(prefix);
    const long count = names ? mdlStringList_size(tables) : 0;
    for (long i = 0; i < count; ++i)
    {
        MSWChar* tableName = nullptr;
        if (mdlStringList_getMember(&tableName, nullptr, tables, i) != SUCCESS || !tableName ||
            std::wcslen(tableName) < prefixLength || qxWChar_ncmpi(tableName, prefix, prefixLength) != 0)
            continue;
        // Room for a name in which every character doubles, two enclosing quotes and the
        // terminator: 5 characters need at most 13 elements.
        std::vector<WChar> quoted(2 * std::wcslen(tableName) + 3);
        if (qxDB_quoteIdentifier(quoted.data(), tableName) != QX_SUCCESS)
            continue;
        // The number of rows is used as the Report_Number of the latest one, so a table with 3
        // rows is asked for row number 3. A table that has no row with that number is not listed.
        const int last = qxDB_getNumTableRows(quoted.data());
        std::vector<MS_sqldaW> rows;
        UInt16 id = 0;
        std::wstring sql = report_format(L"SELECT * FROM %ls WHERE %ls = %d", quoted.data(), L"Report_Number", last);
        if (qxDB_openCursorWithID(&id, sql.c_str()) != QX_SUCCESS)
            continue;
        MS_sqldaW row{};
        // Skipping the prefix leaves the report's own name. The number is passed as -1, since the
        // row's own number counts runs within this table and is not an index number.
        if (qxDB_fetchRowByID(&row, id) == 0)
            reportNames_addEntry(names, tableName + prefixLength,
                                 unescaped(columnText(row, L"User_Name", 255)).c_str(),
                                 columnText(row, L"Action_Date", 255).c_str(), -1);
        qxDB_freeSQLDADescriptor(&row);
        qxDB_closeCursorByID(id);
    }
    mdlStringList_destroy(tables);
    return names;
}

int reportXml_saveDocument(XmlDomRef dom, const wchar_t* path)
{
    return dom && path ? saveDocument(dom, path) : QX_ERROR;
}

/* ---- reading a native report's rows ---- */

ReportXmlRows::~ReportXmlRows()
{
    // Everything is freed from the inside out: the filled row, the current node, the list, then
    // the document. A partly opened object is handled as well, since each handle is tested, so
    // reportXml_openRows can simply return false midway.
    freeRow();
    if (current)
        mdlXMLDomNode_free(current);
    if (rows)
        mdlXMLDomNodeList_free(rows);
    if (dom)
        mdlXMLDom_free(dom);
    if (templ.numColumns)
        qxXMLTools_freeSQLDataT(&templ);
}

void ReportXmlRows::freeRow()
{
    // A nonzero numColumns marks a row that holds memory. The reset afterwards keeps a second call
    // from freeing it again.
    if (row.numColumns)
        qxXMLTools_freeSQLDataT(&row);
    row = MS_sqlda{};
}

// The loop relies on the fill call to move current on to the following node, as it is given both
// its address and the list. A node that cannot be filled is passed over. The row returned stays
// valid only until the next call or the object's destruction, because both free it.
const MS_sqlda* ReportXmlRows::next()
{
    while (current)
    {
        freeRow();
        if (qxXMLTools_fillSQLDataFromNode(&row, &templ, &current, rows, dom) == 0)
            return &row;
    }
    freeRow();
    return nullptr;
}

static std::wstring reportXmlNodeName(XmlNodeRef node)
{
    MSWChar name[257];
    int     length = 256;
    if (mdlXMLDomNode_getName(name, &length, node) != SUCCESS)
        return std::wstring();
    name[length] = 0;
    return name;
}

// Prepares the template, the document and the first node, after which next() delivers the rows. On
// false the object may be partly filled, and its destructor frees what was made.
bool reportXml_openRows(ReportXmlRows* rows, const wchar_t* path)
{
    if (!rows || !path || reportXml_buildTemplateSqlDataFromColumnNames(&rows->templ, path) != 0)
        return false;
    if (mdlXMLDom_create(&rows->dom) != SUCCESS || mdlXMLDom_load(rows->dom, path) != SUCCESS)
        return false;
    XmlNodeRef root = nullptr;
    if (mdlXMLDom_getRootElement(&root, rows->dom) != SUCCESS || !root)
        return false;
    XmlNodeListRef children = nullptr;
    mdlXMLDomNode_getChildNodes(&children, root);
    XmlNodeRef node = nullptr, allRows = nullptr;
    while (children && mdlXMLDomNodeList_getNextNode(&node, children) == 0)
    {
        // Only the first AllRows is kept; the handle of every other child is freed on the spot.
        if (!allRows && reportXmlNodeName(node) == L"AllRows")
            allRows = node;
        else
            mdlXMLDomNode_free(node);
    }
    if (children)
        mdlXMLDomNodeList_free(children);
    mdlXMLDomNode_free(root);
    if (allRows)
    {
        mdlXMLDomNode_getChildNodes(&rows->rows, allRows);
        mdlXMLDomNode_free(allRows);
        // next() expects current to be the node still to be read, so the first one is fetched
        // here. An empty AllRows leaves it null, and next() then ends at once.
        if (rows->rows && mdlXMLDomNodeList_getNextNode(&rows->current, rows->rows) != 0)
            rows->current = nullptr;
    }
    // A report without AllRows also opens successfully and simply has no rows.
    return true;
}

/* ---- a run's files put in place together ---- */

namespace {

/* Removes a file that is there; a removal refused for a moment (another program reading
   the file) is tried once more, and what still stays the next run's recovery removes. */
void discard(const std::wstring& path)
{
    if (exists(path) && _wremove(path.c_str()) != 0)
        _wremove(path.c_str());
}

bool move(const std::wstring& from, const std::wstring& to)
{
    return qxFile_renameOverW(from.c_str(), to.c_str()) == 0;
}

/* The files a run of the report may write, and its commit journal's path. */
bool runFiles(const wchar_t* report, std::vector<std::wstring>* files, std::wstring* journal)
{
    wchar_t path[MAXFILELENGTH];
    // Goes through the bits 1, 2, 4 up to 256, one file for each kind, and the index is added
    // after them. The list covers files the run may never write, because reportXml_beginStaging
    // uses it to clear leftovers.
    for (int kind = 1; kind < (1 << kKinds); kind <<= 1)
    {
        wchar_t table[REPORT_TABLE_NAME_SIZE];
        report_getReportName(table, report, kind);
        if (disciplineFile_buildReportFileName(path, table, L"xml", false) != QX_SUCCESS)
            return false;
        files->push_back(path);
        if (kind == REPORT_TABLE_Info)
            *journal = std::wstring(path) + L".commit";
    }
    if (indexPath(path) != QX_SUCCESS)
        return false;
    files->push_back(path);
    return true;
}

/* The journal's files: each staged file ("File") is put in place and each removed one
   ("Remove") goes once the journal is there. */
std::vector<std::wstring> journalFiles(const std::wstring& journal, std::vector<std::wstring>* removed)
{
    std::vector<std::wstring> files;
    Document list;
    // A journal that cannot be read gives empty lists, so rollForward then moves nothing.
    if (list.load(journal.c_str()) != QX_SUCCESS)
        return files;
    Children entries(list.root);
    for (XmlNodeRef entry : entries.nodes)
        if (nodeName(entry) == L"File")
            files.push_back(nodeText(entry));
        else if (nodeName(entry) == L"Remove")
            removed->push_back(nodeText(entry));
    return files;
}

bool writeJournal(const std::wstring& journal, const std::vector<std::wstring>& files,
                  const std::vector<std::wstring>& removed)
{
    XmlDomRef dom = nullptr;
    if (mdlXMLDom_create(&dom) != SUCCESS)
        return false;
    XmlNodeRef root = newElement(dom, L"Commit");
    bool       made = root && mdlXMLDom_setRootElement(dom, root) == SUCCESS;
    for (const auto& [list, name] : {std::pair{&files, L"File"}, std::pair{&removed, L"Remove"}})
        for (const std::wstring& file : *list)
        {
            XmlNodeRef entry = made ? newElement(dom, name) : nullptr;
            // Once made is false it stays false: later entries are null, and the journal is not
            // saved with a file missing from it.
            made = entry && mdlXMLDomNode_setValue(entry, file.c_str()) == SUCCESS &&
                   mdlXMLDomElement_appendChild(root, entry) == SUCCESS;
            mdlXMLDomNode_free(entry);
        }
    mdlXMLDomNode_free(root);
    const std::wstring fresh = journal + L".new";
    // Saved under a ".new" name and renamed, so the journal appears under its own name only when
    // complete. Its presence there is what tells a later run to finish the commit instead of
    // dropping the staged files.
    made = made && mdlXMLDom_save(dom, XMLDOM_SAVE_FILE, fresh.c_str(), nullptr, nullptr, L"UTF-8", false, true,
                                  false) == SUCCESS;
    mdlXMLDom_free(dom);
    if (made && move(fresh, journal))
        return true;
    discard(fresh);
    return false;
}

/* Puts the journal's files in place (a commit that an interrupted run left), then
   removes what the commit left beside them. */
void rollForward(const std::wstring& journal)
{
    std::vector<std::wstring>       removed;
    const std::vector<std::wstring> files = journalFiles(journal, &removed);
    // Files that were already placed have no ".new" left and are skipped, so this can take over at
    // whichever point the commit stopped.
    for (const std::wstring& file : files)
        if (exists(file + L".new"))
        {
            // An ".old" that is already there was put aside by the interrupted commit and is not
            // overwritten.
            if (exists(file) && !exists(file + L".old"))
                move(file, file + L".old");
            move(file + L".new", file);
        }
    for (const std::wstring& file : removed)
        discard(file);
    for (const std::wstring& file : files)
        discard(file + L".old");
    for (const std::wstring& file : removed)
        discard(file + L".old");
    // The journal goes last. If the recovery is itself interrupted, the next run finds the journal
    // and repeats the work.
    discard(journal);
}

} // namespace

// Ends any staging still open, settles what an earlier run of this report left on disk, then
// switches saving to ".new" files. If the report is null or a path cannot be built, staging stays
// off and saves go straight into place.
void reportXml_beginStaging(const wchar_t* report)
{
    reportXml_abandonStaging();
    std::vector<std::wstring> files;
    std::wstring              journal;
    if (!report || !runFiles(report, &files, &journal))
        return;
    /* what an interrupted run left: its commit finished, or its staged files gone */
    if (exists(journal))
        rollForward(journal);
    // A journal that never got its final name started no commit, so the staged files beside it
    // belong to nothing and are dropped with it.
    discard(journal + L".new");
    for (const std::wstring& file : files)
    {
        discard(file + L".new");
        discard(file + L".old");
    }
    // Set only after the recovery, because the journal is loaded through current(), and no
    // redirection should apply there.
    sStaging.active = true;
    sStaging.journal = journal;
}

void reportXml_abandonStaging()
{
    // The staged files go before the lock is released: the next holder of the index lock saves to
    // the same ".new" name, and its file must not be the one deleted here.
    for (const std::wstring& file : sStaging.files)
        discard(file + L".new");
    releaseIndexLock(sStaging);
    sStaging = Staging{};
}

int reportXml_removeAtCommit(const wchar_t* tableName)
{
    wchar_t path[MAXFILELENGTH];
    if (!sStaging.active || !tableName ||
        disciplineFile_buildReportFileName(path, tableName, L"xml", false) != QX_SUCCESS)
        return QX_ERROR;
    // A file the run has staged is to be replaced, not removed, so it is not listed. The commit
    // tests this again, as the file may be staged after this call.
    if (!isStaged(path) &&
        std::find(sStaging.removed.begin(), sStaging.removed.end(), path) == sStaging.removed.end())
        sStaging.removed.push_back(path);
    return QX_SUCCESS;
}

// Puts the staged files in place in three stages: the journal is written, each earlier file is
// moved to ".old" and its successor renamed in, then the ".old" files and the journal are removed.
// A failure in the second stage restores the earlier files. Without an active run it does nothing
// and succeeds.
int reportXml_commitStaging()
{
    if (!sStaging.active)
        return QX_SUCCESS;
    // The work goes on with a copy, so staging is already off whichever way the function returns.
    // Its index lock is kept until the Release object goes out of scope.
    Staging run = sStaging;
    sStaging = Staging{};
    /* released once the files are in place or put back */
    struct Release
    {
        Staging& run;
        ~Release() { releaseIndexLock(run); }
    } release{run};
    /* the files that go: those still there */
    std::vector<std::wstring> all = run.files, removed;
    for (const std::wstring& file : run.removed)
        if (exists(file) && std::find(run.files.begin(), run.files.end(), file) == run.files.end())
            removed.push_back(file);
    // Staged files come first and removed ones after them. The loop below relies on this order: an
    // index below placed has a ".new" to move in, a later one is only put aside.
    all.insert(all.end(), removed.begin(), removed.end());
    if (all.empty())
        return QX_SUCCESS;
    // Written before any file moves. If this fails, the stored report is still untouched and only
    // the staged files need discarding.
    if (!writeJournal(run.journal, run.files, removed))
    {
        for (const std::wstring& file : run.files)
            discard(file + L".new");
        errorMsg_logInfoV(TEXT("ERROR: The report's files could not be put in place: '%ls' could not be written."),
                          run.journal.c_str());
        return QX_ERROR;
    }
    /* each earlier file aside, the new one in its place (none for a file that goes); a
       failure puts back those done */
    const size_t placed = run.files.size();
    size_t       done = 0;
    bool         asideDone = false;
    int          why = 0;
    for (; done < all.size(); ++done)
    {
        const std::wstring& file = all[done];
        // Reset for each file, so that after a break it tells whether the file at which the loop
        // stopped had already been put aside.
        asideDone = false;
        if (exists(file))
        {
            if (!move(file, file + L".old"))
                break;
            asideDone = true;
        }
        if (done < placed && !move(file + L".new", file))
            break;
    }
    if (done < all.size())
    {
        // Read before the moves that undo the work, since they may change errno.
        why = errno;
        const std::wstring failed = all[done];
        // The file that failed is not covered by the loop below, which starts at the one before
        // it, so its ".old" is put back here.
        if (asideDone)
            move(failed + L".old", failed);
        // Goes back over the finished files. If the third of four failed, done is 2 and the files
        // at 1 and 0 are restored; the test before the decrement ends the loop at 0 without the
        // unsigned index wrapping round.
        for (size_t i = done; i-- > 0;)
        {
            const std::wstring& file = all[i];
            // An ".old" means there was an earlier file to bring back. Without one the file is new
            // with this run, so it is removed.
            if (exists(file + L".old"))
                move(file + L".old", file);
            else
                discard(file);
        }
        for (const std::wstring& file : run.files)
            discard(file + L".new");
        discard(run.journal);
        errorMsg_logInfoV(TEXT("ERROR: The report file '%ls' could not be replaced: %ls; the earlier report was kept."),
                          failed.c_str(), reasonOf(why).c_str());
        return QX_ERROR;
    }
    // All files are in place now. The journal is again removed last: if the run stops during this
    // clean-up, rollForward finds no ".new" files and only clears the rest.
    for (const std::wstring& file : all)
        discard(file + L".old");
    discard(run.journal);
    return QX_SUCCESS;
}
