/* The ODBC table import: dialog 112, its item hook, and the reader. */
#include "fODBC.h"
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>
#include "conformDialog.h"
#include "conformEngine.h"
#include "dialog.h"
#include "dialogResources.h"
#include "errorMsg.h"
#include "featureCreate.h"
#include "featureEdit.h"
#include "featureForest.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "fileCSVFields.h"
#include "fileCSVPreview.h"
#include "fileImport.h"
#include "fteDialogAccess.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mdlStringList.h"
#include "qxDB.h"
#include "qxData.h"
#include "qxFileList.h"
#include "qxTChar.h"
#include "toolsServices.h"

namespace {

/* refused rows named in the message; the rest are counted */
constexpr int kFodbcRefusedShown = 5;

// Returns a reference to the live settings, not a copy. The dialog items reach the same fields
// through their access strings, so what the helpers write here is what the dialog shows and what
// the reader later uses.
DICTIONARY_SETTINGS_IMPORTDIALOG& fodbc_settings() { return gSettings.dialog.importDialog; }

// A null pointer gives an empty string. The buffer has one wide character for each byte plus a
// terminator, which is enough because code page 1252 is a single-byte set.
std::wstring fodbc_wide(const char* cp1252)
{
    const size_t       bytes = cp1252 ? std::strlen(cp1252) : 0;
    std::vector<WChar> out(bytes + 1);
    qxData_wideFromCp1252Field(out.data(), out.size(), cp1252 ? cp1252 : "", bytes);
    return out.data();
}

std::wstring fodbc_wideT(const TChar* text)
{
    // The null test must come first, because taking the length below would read through the
    // pointer.
    if (!text)
        return std::wstring();
    // The vector starts zeroed, and the conversion is told a size one short of it, so the last
    // element stays as the terminator.
    std::vector<WChar> out(std::char_traits<TChar>::length(text) + 1);
    qxTChar_towcs(out.data(), text, out.size() - 1);
    return out.data();
}

std::wstring fodbc_loginDatabase() { return fodbc_wide(gSettings.login.cDatabaseNameA); }

// Makes the named data source the attached one, looking along the configured File DSN folders. The
// table list, the column lists and the query all work on whatever was attached last, so call this
// before them.
int fodbc_attach(const std::wstring& name)
{
    return qxDB_attachDatabase(name.c_str(), fodbc_wideT(gSettings.config.cFileDsnDirP).c_str());
}

void fodbc_showRefusal(const WChar* table, const WChar* detail)
{
    // A refusal that has no database error behind it passes null as detail, and the message then
    // ends after the table name and the full stop.
    errorMsg_logMessageV(-119, 4, true,
                         TEXT("ERROR: Couldn't import data from table '%") QX_PRI_W TEXT("'.%") QX_PRI_W, table,
                         detail ? detail : L"");
}

// Copies the texts out, so the caller may destroy the list straight afterwards. A null list gives
// an empty result, and a member that cannot be read or has no text is left out, so positions match
// the list's only when none was skipped.
std::vector<std::wstring> fodbc_members(StringListP list)
{
    std::vector<std::wstring> out;
    for (long i = 0, n = list ? mdlStringList_size(list) : 0; i < n; ++i)
    {
        MSWChar* text = nullptr;
        if (mdlStringList_getMember(&text, nullptr, list, i) == SUCCESS && text)
            out.push_back(text);
    }
    return out;
}

/* the attached data source's tables; false when they cannot be read */
bool fodbc_tables(std::vector<std::wstring>& names)
{
    StringListP list = nullptr;
    if (qxDB_describeDatabase(&list) != QX_SUCCESS || !list)
        return false;
    names = fodbc_members(list);
    mdlStringList_destroy(list);
    return true;
}

// Tells whether a table name can go into the SQL unquoted. The ranges are spelled out to keep the
// test to ASCII whatever the locale: "Pipe_12" passes, while "Pipe 12" and a name with an accented
// letter do not.
bool fodbc_plainIdentifier(const std::wstring& name)
{
    if (name.empty())
        return false;
    for (wchar_t c : name)
        if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_'))
            return false;
    return true;
}

/* a ';' outside quotes would end the statement and start another */
bool fodbc_clauseEndsStatement(const std::wstring& clause)
{
    // Holds the quote character that is open, or 0. Only the same character closes it, so a double
    // quote inside single quotes is plain text, and a doubled quote closes and reopens at once.
    // "name = 'a;b'" passes, while "id = 1; x" is reported at the semicolon.
    wchar_t quote = 0;
    for (wchar_t c : clause)
    {
        if (quote)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == L'\'' || c == L'"')
            quote = c;
        else if (c == L';')
            return true;
    }
    return false;
}

/* ---- the reader ---- */

struct FodbcRangeColumns
{
    // Each flag says that some mapped column has that range type. The reader hands them on
    // negated, as one set of arguments that stays the same for all rows of the table.
    bool level = false, colour = false, weight = false, style = false, textStyle = false, dimStyle = false,
         font = false;
};

// Looks at the mapping alone, not at row values, so a range column counts even in rows where it is
// empty. The caller must pass a count already limited by fodbc_columns, since it indexes
// iFieldTypesA directly.
FodbcRangeColumns fodbc_rangeColumns(const DICTIONARY_SETTINGS_IMPORTDIALOG& s, int columns)
{
    FodbcRangeColumns r;
    for (int j = 0; j < columns; ++j)
        switch (s.iFieldTypesA[j])
        {
        case FILECSV_FIELD_LevelRange: r.level = true; break;
        case FILECSV_FIELD_ColourRange: r.colour = true; break;
        case FILECSV_FIELD_WeightRange: r.weight = true; break;
        case FILECSV_FIELD_LineStyleRange: r.style = true; break;
        case FILECSV_FIELD_TextStyleRange: r.textStyle = true; break;
        case FILECSV_FIELD_DimStyleRange: r.dimStyle = true; break;
        case FILECSV_FIELD_FontRange: r.font = true; break;
        default: break;
        }
    return r;
}

int fodbc_columns(double value)
{
    // Written as a negated comparison so that NaN also gives 0. The upper limit is tested before
    // the cast, because converting a double that does not fit an int is undefined. A fraction is
    // dropped: 5.9 gives 5 columns.
    if (!(value > 0))
        return 0;
    return value >= IMPORT_COLUMNS_MAX ? IMPORT_COLUMNS_MAX : int(value);
}

/* the 8-bit value with the skip characters removed, at most 127 characters */
std::string fodbc_value(const MSWChar* value, const char* skipChars)
{
    if (!value)
        return std::string();
    // Allows four bytes for each wide character plus the terminator. The loop below stops at that
    // terminator before calling strchr, which would otherwise find a zero byte in any skip list.
    std::vector<char> bytes(4 * std::wcslen(value) + 1);
    qxData_wideToCp1252Field(bytes.data(), bytes.size(), value);
    std::string out;
    /* whole: the attribute reader tells a value longer than its field, which refuses the row */
    for (const char* p = bytes.data(); *p; ++p)
        if (!std::strchr(skipChars, *p))
            out += *p;
    return out;
}

// Holds the temporary tree that the rows are built in, apart from the loaded forest until
// pasteInto moves them across. The destructor frees whatever is still attached to the root, so
// leaving the reader early drops the rows read so far. Copying is disabled because two owners
// would destroy the same list.
class FodbcTree
{
public:
    // The creation can leave a null root, so the reader tests root() before it uses any other
    // method.
    explicit FodbcTree(const MSWChar* name) : root_(featureTable_createList(name)) {}
    FodbcTree(const FodbcTree&) = delete;
    FodbcTree& operator=(const FodbcTree&) = delete;
    ~FodbcTree() { featureTable_destroyList(&root_); }
    QXLIB_SYMBOLOGYFEATURE* root() const { return root_; }
    // An id that is not in the tree yields the root. A row that names a parent which has not been
    // read yet therefore lands at the top level, so parents need to come before their children in
    // the table.
    QXLIB_SYMBOLOGYFEATURE* byId(int id) const
    {
        QXLIB_SYMBOLOGYFEATURE* node = feature_getById(root_, id);
        return node ? node : root_;
    }
    // Moves the children of the root into the forest as one chain, next to the feature with the
    // anchor id. With no forest or no rows it does nothing, and the tree keeps what it has.
    void pasteInto(QXLIB_SYMBOLOGYFEATURE* forest, int anchorId)
    {
        if (!forest || !root_->pFirstChild)
            return;
        QXLIB_SYMBOLOGYFEATURE* chain = root_->pFirstChild;
        // Unhooks the chain before handing it over. Otherwise the destructor would reach the same
        // nodes through the root and free features that now belong to the forest.
        root_->pFirstChild = nullptr;
        feature_pasteChainById(forest, chain, anchorId, 12, true);
    }

private:
    QXLIB_SYMBOLOGYFEATURE* root_;
};

/* ---- the dialog ---- */

/* the CSV import's field types by value; 1 is no type and reads as none */
const MSWChar* const fodbc_fieldTypes[] = {
    L"<Ignore>", L"<Ignore>", L"Feature Name", L"Description", L"Level", L"Colour", L"Weight", L"Line Style",
    L"Text Style", L"Text Scale", L"Text Width", L"Text Height", L"Text Font", L"Text Justification",
    L"Line Spacing", L"Cell Name", L"Cell Scale", L"Cell Library", L"Feature Type", L"Graphic Group",
    L"Dimension Style", L"Fill Colour", L"Element Type", L"Feature Flags", L"Feature ID", L"Parent ID",
    L"List Hierarchy", L"Key-in", L"Tag Sets", L"Tag Definitions", L"Tag Values", L"Tag Count", L"Tag Feature",
    L"Colour (RGB)", L"GDM Cascade #", L"Level Range", L"Colour Range", L"Weight Range", L"Line Style Range",
    L"Text Style Range", L"Dimension Style Range", L"Font Style Range", L"Line Style Scale", nullptr};
// The array must have a text for each value from 0 to FILECSV_FIELD_Last plus the closing null,
// hence Last + 2. The position is the stored value, so "Feature Name" at position 2 stands for
// type 2. The check catches a missing or extra text, but not two texts in the wrong order.
static_assert(sizeof fodbc_fieldTypes / sizeof fodbc_fieldTypes[0] == FILECSV_FIELD_Last + 2);

// Start of the access strings. It joins with the field name next to it as adjacent literals, so a
// renamed settings field has to be changed here by hand; the compiler does not look inside the
// string.
#define FODBC_IMPORT "gSettings.dialog.importDialog."
#define FODBC_COMBO(id, x, y, w, label, access) \
    {RTYPE_ComboBox, (id), {(x), (y), (w), 12}, (label), (access), FODBC_HOOKID_Items, 0, 0, nullptr, 0}
/* a mapped column's field type and source column, both by their list position */
#define FODBC_TYPE(k, y)                                                                                      \
    {RTYPE_ComboBox, FODBC_ITEM_FieldType, {12, (y), 120, 12}, nullptr, FODBC_IMPORT "iFieldTypesA[" #k "]", 0, \
     COMBOATTR_INDEXISVALUE, 0, fodbc_fieldTypes, 0}
// The stored value is the position in the list, and the reader uses that number as an index into
// the fetched row. The list must therefore keep the order of the columns that SELECT * returns.
#define FODBC_COLUMN(k, y)                                                                                    \
    {RTYPE_ComboBox, FODBC_ITEM_Column, {140, (y), 120, 12}, nullptr, FODBC_IMPORT "iColumnIndexA[" #k "]",     \
     FODBC_HOOKID_Items, COMBOATTR_INDEXISVALUE, 0, nullptr, 0}
// Puts one mapped column on one line, 14 units below the last. Pair 0 sits at 96 and pair 16 at 96
// + 14 * 16 = 320, so its 12 units end at 332, just above the buttons at 340. The argument must be
// a literal number, since it also becomes the index inside the access string.
#define FODBC_PAIR(k) FODBC_TYPE(k, 96 + 14 * (k)), FODBC_COLUMN(k, 96 + 14 * (k))

// The type boxes share one id and so do the column boxes. Their order here is what tells them
// apart, so the pairs must stay in ascending order. The count column box has the id and hook of
// the CSV import's own.
const DialogItemRsc fodbc_items[] = {
    FODBC_COMBO(FODBC_ITEM_DataSource, 100, 6, 160, L"Data source:", FODBC_IMPORT "cDatabaseNameA"),
    FODBC_COMBO(FODBC_ITEM_Table, 100, 22, 160, L"Table:", FODBC_IMPORT "cTableNameA"),
    {RTYPE_Text, FODBC_ITEM_WhereClause, {100, 38, 160, 12}, L"WHERE:", FODBC_IMPORT "cWhereClauseA", 0, 0, 0,
     nullptr, 0},
    {RTYPE_SpinBox, FILECSV_ITEM_ColumnCount, {100, 54, 60, 12}, L"Columns:", FODBC_IMPORT "dNumColumns",
     FILECSV_HOOKID_Items, 0, 0, nullptr, 0},
    {RTYPE_Text, FILECSV_ITEM_SkipChars, {100, 70, 60, 12}, L"Skip characters:", FODBC_IMPORT "cSkipCharsA", 0, 0, 0,
     nullptr, 0},
    FODBC_PAIR(0), FODBC_PAIR(1), FODBC_PAIR(2), FODBC_PAIR(3), FODBC_PAIR(4), FODBC_PAIR(5),
    FODBC_PAIR(6), FODBC_PAIR(7), FODBC_PAIR(8), FODBC_PAIR(9), FODBC_PAIR(10), FODBC_PAIR(11),
    FODBC_PAIR(12), FODBC_PAIR(13), FODBC_PAIR(14), FODBC_PAIR(15), FODBC_PAIR(16),
    {RTYPE_PushButton, ITEMID_OK, {40, 340, 60, 14}, L"OK", nullptr, 0, 0, ACTIONBUTTON_OK, nullptr, 0},
    {RTYPE_PushButton, ITEMID_Cancel, {170, 340, 60, 14}, L"Cancel", nullptr, 0, 0, ACTIONBUTTON_CANCEL, nullptr, 0},
};

const DialogBoxRsc fodbc_dialog = {FODBC_DIALOGID_Import, L"Import ODBC Table", 0, 0, {0, 0, 272, 362},
                                   fodbc_items, int(sizeof fodbc_items / sizeof fodbc_items[0])};

/* the host's string list shown in a combo box; the box owns it until destroyed */
void fodbc_setList(RawItemHdr* combo, const std::vector<std::wstring>& members)
{
    // The caller passes null when it cannot find the item, and there is then nothing to fill.
    if (!combo)
        return;
    if (StringList* old = mdlDialog_comboBoxGetStrListP(combo))
    {
        // The old list is taken off the box before it is destroyed, so the box never points at
        // freed memory.
        mdlDialog_comboBoxSetStrListP(combo, nullptr, 1);
        mdlStringList_destroy(old);
    }
    StringListP list = mdlStringList_create(0, 1);
    for (const std::wstring& member : members)
    {
        // Position -1 inserts at the end, which keeps the order of the vector. The new index comes
        // back in this variable and is needed to set the text.
        long index = -1;
        if (mdlStringList_insertMember(&index, list, -1, 1) == SUCCESS)
            mdlStringList_setMember(list, index, member.c_str(), nullptr);
    }
    mdlDialog_comboBoxSetStrListP(combo, list, 1);
}

/* The File DSNs that an attach along the same folders can find, by name. */
std::vector<std::wstring> fodbc_dataSources()
{
    std::vector<std::wstring> names;
    StringListP               found = nullptr;
    // The folder setting is tested for null and for empty before the file search runs. The search
    // result is destroyed below whenever a list was created, even if it held no files.
    if (gSettings.config.cFileDsnDirP && gSettings.config.cFileDsnDirP[0] &&
        qxFileList_fromString(&found, gSettings.config.cFileDsnDirP) > 0)
        for (const std::wstring& path : fodbc_members(found))
        {
            const size_t slash = path.find_last_of(L"/\\");
            std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
            std::wstring upper = name;
            // The upper-case copy serves the comparison alone; the name keeps its own case in the
            // list.
            for (wchar_t& c : upper)
                c = wchar_t(std::towupper(c));
            // The length test leaves out a file called just ".dsn", which would give an empty
            // name. "Plant.dsn" has nine characters, and dropping four gives "Plant".
            if (upper.size() > 4 && upper.ends_with(L".DSN"))
                names.push_back(name.substr(0, name.size() - 4));
        }
    if (found)
        mdlStringList_destroy(found);
    // With no DSN file found, the login's database is offered instead, so the box still has an
    // entry to choose.
    if (names.empty())
        names.push_back(fodbc_loginDatabase());
    return names;
}

/* The tables of the chosen data source (the login's when none is chosen) into the table
   list; a stored table name the data source lacks becomes its first table. */
void fodbc_fillTables(RawItemHdr* combo, bool keepStoredName)
{
    DICTIONARY_SETTINGS_IMPORTDIALOG& s = fodbc_settings();
    if (!s.cDatabaseNameA[0])
        qxData_wideToCp1252Field(s.cDatabaseNameA, sizeof s.cDatabaseNameA, fodbc_loginDatabase().c_str());
    std::vector<std::wstring> tables;
    // The attach must succeed before the tables are asked for, or the list would be that of the
    // data source attached before. When either step fails the box is emptied rather than left with
    // old names.
    if (fodbc_attach(fodbc_wide(s.cDatabaseNameA)) != QX_SUCCESS || !fodbc_tables(tables))
        tables.clear();
    fodbc_setList(combo, tables);
    const std::wstring stored = fodbc_wide(s.cTableNameA);
    bool               listed = false;
    for (const std::wstring& t : tables)
        listed = listed || t == stored;
    // With keepStoredName false the first table is taken even if the new data source has one of
    // the stored name. With no tables the stored name becomes empty, which fodbc_fillColumns takes
    // as no table chosen.
    if (!(keepStoredName && listed))
        qxData_wideToCp1252Field(s.cTableNameA, sizeof s.cTableNameA, tables.empty() ? L"" : tables[0].c_str());
}

// Fills one column box from the stored table. It does not attach anything, so it relies on
// fodbc_fillTables having attached the data source first. False means that the table could not be
// read; an empty table name clears the box and counts as success.
bool fodbc_fillColumns(RawItemHdr* combo)
{
    const DICTIONARY_SETTINGS_IMPORTDIALOG& s = fodbc_settings();
    if (!s.cTableNameA[0])
    {
        fodbc_setList(combo, {});
        return true;
    }
    StringListP list = mdlStringList_create(0, 1);
    const bool  read = qxStringList_createFromDBTable(list, nullptr, fodbc_wide(s.cTableNameA).c_str()) == QX_SUCCESS;
    // A failed read still replaces the list, with an empty one, so the box does not go on offering
    // the columns of another table.
    fodbc_setList(combo, read ? fodbc_members(list) : std::vector<std::wstring>());
    mdlStringList_destroy(list);
    return read;
}

// Gives the three list boxes their contents as they are created. The table box keeps the stored
// name here if the data source still lists it, so the last choice comes back when the dialog is
// opened again.
void fodbc_itemCreated(DialogItemMessage* message)
{
    RawItemHdr* raw = message->dialogItemP->rawItemP;
    switch (message->dialogItemP->id)
    {
    case FODBC_ITEM_DataSource: fodbc_setList(raw, fodbc_dataSources()); break;
    case FODBC_ITEM_Table: fodbc_fillTables(raw, true); break;
    case FODBC_ITEM_Column: fodbc_fillColumns(raw); break;
    default: message->msgUnderstood = false; break;
    }
}

void fodbc_stateChanged(DialogItemMessage* message)
{
    MSDialog*   db = message->db;
    const Int32 id = message->dialogItemP->id;
    if (message->u.stateChanged.reallyChanged)
    {
        // The same hook serves the column count in the CSV column dialog, where a new count
        // changes the field type list and the preview instead of any database list.
        if (message->dialogId == FILECSV_DIALOGID_ColumnList)
        {
            fileHooks_refreshFieldTypeList(db);
            fileCSV_importPreviewUpdateDialog(db);
        }
        else if (id == FODBC_ITEM_DataSource)
        {
            DialogItem* tables = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, FODBC_ITEM_Table, 0);
            // A new data source makes the old table name meaningless, so the stored name is not
            // kept. The null passed for a missing item still lets the settings and the attached
            // data source be updated.
            fodbc_fillTables(tables ? tables->rawItemP : nullptr, false);
        }
        else if (id == FODBC_ITEM_Table && fodbc_settings().cTableNameA[0])
        {
            // All column boxes share one id, so each search starts just after the item found last.
            // The walk ends when no box is left or at the first failed read, which saves repeating
            // the same failure for each remaining box.
            for (DialogItem* column = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, FODBC_ITEM_Column, 0);
                 column && fodbc_fillColumns(column->rawItemP);
                 column = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, FODBC_ITEM_Column, column->itemIndex + 1))
                ;
        }
    }
    // Runs even when nothing really changed. It brings the items back in line with the settings,
    // which the fill functions write directly.
    mdlDialog_itemsSynch(db);
}

} // namespace

const MdlResourceEntry fODBC_resources[] = {
    {RTYPE_DialogBox, FODBC_DIALOGID_Import, &fodbc_dialog, sizeof(DialogBoxRsc)},
};
// Must be raised together with the number of entries in the table above.
const int fODBC_resourceCount = 1;

void fileHooks_importODBCItems(DialogItemMessage* message)
{
    // Taken as handled from the start; the branches that do nothing with a message set it back to
    // false.
    message->msgUnderstood = true;
    if (!message->dialogItemP)
    {
        message->msgUnderstood = false;
        return;
    }
    const Int32 id = message->dialogItemP->id;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        fodbc_itemCreated(message);
        break;
    case DITEM_MESSAGE_DESTROY:
        if (id == FODBC_ITEM_DataSource || id == FODBC_ITEM_Table || id == FODBC_ITEM_Column)
        {
            // The box's list was created by fodbc_setList and has to be freed here. It is unhooked
            // first, for the same reason as there.
            if (StringList* list = mdlDialog_comboBoxGetStrListP(message->dialogItemP->rawItemP))
            {
                mdlDialog_comboBoxSetStrListP(message->dialogItemP->rawItemP, nullptr, 1);
                mdlStringList_destroy(list);
            }
        }
        else
            message->msgUnderstood = false;
        break;
    case DITEM_MESSAGE_SYNCHRONIZE:
        break;
    case DITEM_MESSAGE_STATECHANGED:
        fodbc_stateChanged(message);
        break;
    case DITEM_MESSAGE_INIT:
        if (message->dialogId == FILECSV_DIALOGID_ColumnList && id == FILECSV_ITEM_ColumnCount)
        {
            const bool limited = true;
            mdlDialog_textSetInfo(message->dialogItemP->rawItemP, nullptr, nullptr, nullptr, nullptr, L"40", nullptr,
                                  &limited, nullptr, nullptr, false);
            fileHooks_refreshFieldTypeList(message->db);
        }
        else
            message->msgUnderstood = false;
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

// Checks everything before it writes, so a refusal leaves the query as it was. Table "Pipe" with
// clause "dia > 50" gives "SELECT * FROM Pipe WHERE dia > 50;".
int fODBC_buildQuery(std::wstring* query, const WChar* table, const WChar* whereClause)
{
    if (!query || !table || !table[0])
        return QX_ERROR;
    std::vector<std::wstring> tables;
    bool                      listed = false;
    // The name must match a listed one exactly, upper and lower case included. If the list cannot
    // be read nothing matches, and the query is refused as for an unknown table.
    if (fodbc_tables(tables))
        for (const std::wstring& t : tables)
            listed = listed || t == table;
    if (!listed)
        return QX_ERROR;
    std::wstring name = table;
    if (!fodbc_plainIdentifier(name))
    {
        // Room for every character doubled, two quotes and the terminator. "Pipe 12" has 7
        // characters and gets 2 * 7 + 3 = 17.
        std::vector<WChar> quoted(2 * name.size() + 3);
        if (qxDB_quoteIdentifier(quoted.data(), table) != QX_SUCCESS)
            return QX_ERROR;
        name = quoted.data();
    }
    // A null clause is treated as an empty one, and either leaves out the WHERE.
    const std::wstring clause = whereClause ? whereClause : L"";
    if (fodbc_clauseEndsStatement(clause))
        return QX_ERROR;
    *query = L"SELECT * FROM " + name;
    if (!clause.empty())
        *query += L" WHERE " + clause;
    *query += L";";
    return QX_SUCCESS;
}

// Builds the query, opens a cursor and turns each row into a settings record, then a feature in
// the temporary tree. The tree is pasted into the forest after the last row, so a refused query or
// a cursor that fails to open leaves the forest untouched.
int fODBC_readTable(DICTIONARY_SETTINGS* settings, QXLIB_SYMBOLOGYFEATURE* forest)
{
    if (!settings)
        return QX_ERROR;
    const DICTIONARY_SETTINGS_IMPORTDIALOG& s = settings->dialog.importDialog;
    // The paste position is fetched before any row is read and used again at the paste below.
    const int                               targetId = fileImport_getTargetId();
    const std::wstring                      table = fodbc_wide(s.cTableNameA);
    FodbcTree                               tree(table.c_str());
    if (!tree.root())
        return QX_ERROR;

    std::wstring query;
    if (fODBC_buildQuery(&query, table.c_str(), fodbc_wide(s.cWhereClauseA).c_str()) != QX_SUCCESS)
    {
        fodbc_showRefusal(table.c_str(), nullptr);
        return QX_ERROR;
    }
    const int               columns = fodbc_columns(s.dNumColumns);
    const FodbcRangeColumns ranges = fodbc_rangeColumns(s, columns);
    UInt16                  cursor = 0;
    const int               opened = qxDB_openCursorWithID(&cursor, query.c_str());
    if (opened != QX_SUCCESS)
    {
        WChar error[255] = L"";
        qxDB_getErrorText(error, L"\n", 255, opened);
        fodbc_showRefusal(table.c_str(), error);
        return opened;
    }

    /* the settings and feature records are large: one each for the whole table */
    auto                    settingsRecord = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    auto                    record = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
    QXLIB_SYMBOLOGYFEATURE* currentGroup = tree.root();
    // One byte longer than the settings field and zeroed, so the copy is terminated even when the
    // skip characters fill the whole field.
    char                    skipChars[sizeof s.cSkipCharsA + 1] = "";
    std::memcpy(skipChars, s.cSkipCharsA, sizeof s.cSkipCharsA);
    MS_sqldaW   row{};
    int         rowNumber = 0, refused = 0;
    std::string refusedShown;
    while (qxDB_fetchRowByID(&row, cursor) == QX_SUCCESS)
    {
        // Counts refused rows too, so the number in the message is the row's place in the query
        // result, starting at 1.
        ++rowNumber;
        std::string            tooLongWhy;
        QXLIB_SYMBOLOGYDIALOG& d = *settingsRecord;
        // The record is reused, so it is cleared for each row; otherwise an empty column would
        // inherit the value of the row before.
        std::memset(&d, 0, sizeof d);
        d.iType = QXFEATURE_TYPE_Linear;
        UInt32 flags = 0;
        int    id = 0, parentId = 0;
        bool   defaultMatchTypes = true, read = false, hadId = false, hadParent = false;
        // Stops at the first value that is too long, since the row is refused anyway and one
        // reason is enough for the message.
        for (int j = 0; j < columns && tooLongWhy.empty(); ++j)
        {
            const int source = s.iColumnIndexA[j];
            // The stored index may come from a wider table, so it is checked against the columns
            // this query returned. A mapping outside them is passed over and the other columns are
            // still read.
            if (source < 0 || source >= row.numColumns)
                continue;
            const std::string value = fodbc_value(row.value[source], skipChars);
            // An empty value, or one made up of skip characters alone, leaves the default in
            // place. It also does not count as an id or parent id for the choices made further
            // down.
            if (value.empty())
                continue;
            const int type = s.iFieldTypesA[j];
            hadId = hadId || type == FILECSV_FIELD_FeatureID;
            hadParent = hadParent || type == FILECSV_FIELD_ParentID;
            bool tooLong = false;
            // The current group goes in by address, so the attribute reader can change where this
            // row and later ones are placed.
            if (fileCSV_importReadAttributeExt(&d, type, value.c_str(), nullptr, &currentGroup, &flags, true, &id,
                                               &parentId, &defaultMatchTypes, s.wildcardLevel, !ranges.level,
                                               !ranges.colour, !ranges.weight, !ranges.style, !ranges.textStyle,
                                               !ranges.dimStyle, !ranges.font, false, &tooLong))
                read = true;
            if (tooLong)
            {
                /* the row goes whole or not at all: a feature holding a cut text differs
                   from the table's */
                char name[FILECSV_FIELD_NAME_MAX] = "";
                fileCSV_getFieldName(name, type);
                const std::wstring column = row.name && row.name[source] ? row.name[source] : L"";
                std::vector<char>  columnA(4 * column.size() + 1);
                qxData_wideToCp1252Field(columnA.data(), columnA.size(), column.c_str());
                tooLongWhy = "column '" + std::string(columnA.data()) + "' (" + name + ") longer than its field holds";
            }
        }
        // The values were copied as they were read, so the descriptor can go now. This comes
        // before the refusal test, so refused rows are freed as well, and the reset gives the next
        // fetch an empty descriptor.
        qxDB_freeSQLDADescriptor(&row);
        row = MS_sqldaW{};
        if (!tooLongWhy.empty())
        {
            if (++refused <= kFodbcRefusedShown)
                refusedShown += "\nrow " + std::to_string(rowNumber) + ": " + tooLongWhy;
            continue;
        }

        const bool named = d.cNameA[0] != 0;
        featureDefine_featureFromDialog(record.get(), &d);
        feature_setDefaultOptions(record.get(), true, !named, false, !record->dialog.cKeyinA[0], false,
                                  defaultMatchTypes);
        QXLIB_SYMBOLOGYFEATURE* added = nullptr;
        if (read)
        {
            // A parent id decides first. A row with an id but no parent goes to the top level, and
            // a row with neither joins the group opened last.
            QXLIB_SYMBOLOGYFEATURE* parent =
                hadParent ? tree.byId(parentId) : (hadId ? tree.root() : currentGroup);
            added = feature_addNewUnderFeature(tree.root(), &record->dialog, parent,
                                               flags | (named ? 0 : QXFEATURE_FLAG_AutoNamed));
        }
        else if (named)
        {
            // The row has a name, but no column was reported as read, so it becomes a group. Later
            // rows without id or parent id then go under it.
            added = feature_addNewUnderFeature(tree.root(), &record->dialog,
                                               hadParent ? tree.byId(parentId) : tree.root(),
                                               flags | QXFEATURE_FLAG_Group);
            if (added)
                currentGroup = added;
        }
        // A row with id columns takes its id from them, which is what byId searches for when later
        // rows name a parent. Other rows are numbered by the table's own routine.
        if (added && (hadId || hadParent))
            added->iId = id;
        else if (added)
            featureTable_addListIds(tree.root());
    }
    tree.pasteInto(forest, targetId);
    qxDB_closeCursorByID(cursor);
    if (refused)
    {
        // With 8 rows refused, 5 are named and the text ends with "... and 3 more".
        const std::string more = refused > kFodbcRefusedShown
                                     ? "\n... and " + std::to_string(refused - kFodbcRefusedShown) + " more"
                                     : std::string();
        errorMsg_logMessageV(-97, 3, true,
                             TEXT("%d row(s) of table '%") QX_PRI_W TEXT("' were not imported:%") QX_PRI_A
                                 TEXT("%") QX_PRI_A,
                             refused, table.c_str(), refusedShown.c_str(), more.c_str());
    }
    // Refused rows do not make the import fail: the others are already pasted, so the caller has
    // to mark the table as modified.
    return QX_SUCCESS;
}

int fODBC_importTable()
{
    /* the rows change the loaded tables: the same right as every other import */
    if (!loginDialog_loggedIn() || !tools_allowFeatureEdit())
        return QX_ERROR;
    // Read before the dialog opens and before the import adds anything, so it is the feature that
    // was selected when the command started.
    QXLIB_SYMBOLOGYFEATURE* selected = featureListBox_getSelectedFeature(fteDialog_getListBoxP(), nullptr);
    /* the dialog attaches the data source it lists: on every way out the login's database
       is attached again, so reports, certification and messages go where they belong */
    auto attachLogin = [] {
        // Without a login database name there is nothing to go back to, and the attach is skipped.
        const std::wstring login = fodbc_loginDatabase();
        if (!login.empty())
            fodbc_attach(login);
    };
    int action = ACTIONBUTTON_CANCEL;
    int status = QX_ERROR;
    if (mdlDialog_openModal(&action, 0, FODBC_DIALOGID_Import) != SUCCESS)
    {
        attachLogin();
        conformDialog_updateDialog();
        return QX_ERROR;
    }
    if (action == ACTIONBUTTON_OK)
    {
        status = fODBC_readTable(&gSettings, gSettings.featureForest);
        // A read that failed has pasted nothing, so the table is not marked. With no selection the
        // forest's first feature stands for its table.
        if (status == QX_SUCCESS)
            featureTable_setModifiedByFeature(gSettings.tableList, selected ? selected : gSettings.featureForest,
                                              true);
        // The login's database must be back before the conform engine is initialised, which would
        // otherwise start with the imported data source attached.
        attachLogin();
        conform_initialise(nullptr);
    }
    else
        attachLogin();
    dialog_refreshAllFeatureListBoxes();
    return status;
}
