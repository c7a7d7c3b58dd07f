/* Report row writers. */
#include "reportLog.h"
#include <algorithm>
#include <cassert>
#include <cstdarg>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <string>
#include <vector>
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlXMLDom.h"
#include "errorMsg.h"
#include "featureCreate.h"
#include "featureDefaultName.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "featureText.h"
#include "qxData.h"
#include "qxDB.h"
#include "qxDBWin.h"
#include "qxDBUtils.h"
#include "qxDgnFile.h"
#include "qxDialogMsgBox.h"
#include "qxFeature.h"
#include "qxString.h"
#include "qxStringDynamic.h"
#include "qxSymbology.h"
#include "qxTChar.h"
#include "qxXMLDomElement.h"
#include "reportFile.h"
#include "reportTables.h"
#include "reportXml.h"
#include "watermarkUserData.h"
#include "batchArgs.h"
#include "dgnData.h"
#include "mdlInput.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "qxStringArray.h"
#include "WString.h"
#include "mdlHeap.h"
#include "winCrt.h"

namespace reportlog {

// A type of 0 sends rows to the database as well as to the XML document; with other types the
// document alone is filled. The setting is read again at each call, so it must not change between
// a Row's constructor and its write, or the row's values would be missing or incomplete.
bool databaseMode() { return gSettings.dialog.report.iType == 0; }

// A null pointer gives an empty string, so the optional arguments of the report functions can be
// passed through here without a test of their own.
std::wstring wide(const TChar* text)
{
    if (!text)
        return std::wstring();
#if QX_WIDE_TEXT
    return text;
#else
    // Four wide characters are reserved for each TChar, plus one. The vector starts as zeros and
    // the conversion is given one less than its size, so the last element stays a terminator for
    // the string built from it.
    std::vector<WChar> out(4 * qxTChar_strlen(text) + 1, 0);
    qxTChar_towcs(out.data(), text, out.size() - 1);
    return out.data();
#endif
}

// One byte of Windows-1252 makes one wide character, so bytes + 1 leaves room for the terminator
// even when the field is full. The result is built from a plain pointer and therefore ends at the
// first zero character.
std::wstring fromField(const char* field, size_t bytes)
{
    std::vector<WChar> out(bytes + 1, 0);
    qxData_wideFromCp1252Field(out.data(), out.size(), field, bytes);
    return out.data();
}
// The argument has to be a real array member: for a pointer, sizeof would give the size of the
// pointer and the text would be cut to that many bytes.
#define FIELD(f) fromField((f), sizeof(f))

/* Cut to its limit first, then quote-doubled, so a cut never splits a doubled quote. */
std::wstring sqlText(const std::wstring& text, size_t limit)
{
    std::wstring cut = text.size() > limit ? text.substr(0, limit) : text;
    // In the worst case the cut text is all quotes and doubles in length, hence 2n + 1. With a
    // limit of 3, "a'bcd" is cut to "a'b" and becomes "a''b", four characters in a buffer of
    // seven.
    std::vector<WChar> out(2 * cut.size() + 1, 0);
    qxDBUtils_convertString(out.data(), cut.c_str());
    return out.data();
}

// The name is looked for as a case-sensitive part of the driver's name, so a longer driver name
// that contains it also counts. A driver name that cannot be read counts as no match.
bool driverNamed(const wchar_t* name)
{
    WChar driver[256] = L"";
    return qxDB_getDatabaseDriverName(driver, 256) == QX_SUCCESS && std::wcsstr(driver, name) != nullptr;
}

/* A Windows-1252 field as wide text on the stack. */
template <size_t Bytes> struct FieldText
{
    wchar_t text[Bytes + 1];
    size_t  length;
    // The length comes from the conversion and is kept, so textN can copy the text without
    // measuring it again. Unlike fromField this allocates nothing, which matters because a row has
    // many such columns.
    explicit FieldText(const char* field) { length = qxData_wideFromCp1252Field(text, Bytes + 1, field, Bytes); }
};
#define FIELD_TEXT(f) FieldText<sizeof(f)>(f)

/* A number as text on the stack, formatted through the narrow printf: the wide one sets
   up a conversion state for every call. Room for any double in "%lf". */
struct Number
{
    char    narrow[400];
    wchar_t text[400];
    size_t  length;
    /* a whole number in decimal, as "%lld" writes it, without a formatter: rows carry many */
    static Number whole(long long value)
    {
        Number n;
        char   digits[24];
        size_t count = 0;
        // The negation is done in unsigned arithmetic because the lowest long long has no positive
        // counterpart: 0 minus its bit pattern gives 9223372036854775808, the right magnitude,
        // where negating the signed value would overflow.
        unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                                 : static_cast<unsigned long long>(value);
        // The loop body runs at least once so that 0 yields the digit "0". Digits come out lowest
        // first and are turned round below: -407 gives 7, 0, 4 here, then '-' and 4, 0, 7 in
        // narrow.
        do
        {
            digits[count++] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        n.length = 0;
        if (value < 0)
            n.narrow[n.length++] = '-';
        while (count)
            n.narrow[n.length++] = digits[--count];
        for (size_t i = 0; i < n.length; ++i)
            n.text[i] = static_cast<unsigned char>(n.narrow[i]);
        n.narrow[n.length] = 0;
        n.text[n.length] = 0;
        return n;
    }
    Number() : length(0) { narrow[0] = 0; text[0] = 0; }
    Number(const char* form, ...)
    {
        va_list args;
        va_start(args, form);
        int n = std::vsnprintf(narrow, sizeof narrow, form, args);
        va_end(args);
        // vsnprintf returns the length the full text would have had, or a negative number on
        // failure. A failure gives an empty text, and a text of 400 characters or more is taken as
        // the 399 that fit, so length stays an index inside both buffers.
        length = n > 0 ? std::min(static_cast<size_t>(n), sizeof narrow - 1) : 0;
        for (size_t i = 0; i < length; ++i)
            text[i] = static_cast<unsigned char>(narrow[i]);
        text[length] = 0;
    }
};

/* Open model transaction: 0 none, 1 open, 2 open with a savepoint per row. */
int gModelRows = 0;
/* The open transaction's rows go through prepared statements (a driver known to store
   bound values as it stores the written-out ones). */
bool gPrepareRows = false;

/* The INSERTs prepared in the open model transaction (mode 1), one per table and column
   list; freed when the transaction ends. */
struct PreparedInsert
{
    std::wstring                table;
    // The column names are kept as pointers, not copies, so they must outlive the transaction; the
    // callers pass string literals. Custom columns, whose names live in the row's own buffer, make
    // the row unbindable and so do not get here.
    std::vector<const wchar_t*> columns;
    UInt16                      id = 0;
};
std::vector<PreparedInsert> gPrepared;
// Once this many statements are held, a row with a further table or column list is written out as
// a literal INSERT instead; no prepared statement is dropped to make room for it.
const size_t                kPreparedMax = 8;

/* The report tables' SQL names looked up in the open model transaction: a model's rows
   go to a few tables, and each lookup asks the server. */
std::vector<std::pair<std::wstring, std::wstring>> gRowTableNames;

/* The first table a row could not be stored in (reportLog_failedTable). */
std::wstring gFailedTable;

// The first failure wins and later ones are ignored until reportLog_clearFailures. An empty name
// is recorded as "?", because an empty gFailedTable means that nothing has failed.
void noteFailure(const wchar_t* table)
{
    if (gFailedTable.empty() && table)
        gFailedTable = *table ? table : L"?";
}

/* report_sqlTableName, once a table in the open model transaction. */
std::wstring rowTableName(const wchar_t* table)
{
    // Outside a model transaction the name is asked for again each time. The cache is emptied when
    // a transaction begins and when it ends, so a name found in one is not carried into the next.
    if (!gModelRows)
        return report_sqlTableName(table);
    for (const auto& known : gRowTableNames)
        if (known.first == table)
            return known.second;
    // An empty name means the lookup failed, and the callers treat it so. It is not cached, which
    // lets the next row ask again.
    std::wstring name = report_sqlTableName(table);
    if (!name.empty())
        gRowTableNames.emplace_back(table, name);
    return name;
}

// The statements are freed before their ids are dropped, since gPrepared holds the ids by which
// they can be freed. This runs when a transaction begins or ends and when a statement is lost
// during one.
void freePrepared()
{
    for (const PreparedInsert& p : gPrepared)
        qxDB_freeStatement(p.id);
    gPrepared.clear();
}

// A failure drops this one element and is not reported; the rest of the row goes on. The local
// handle is released whether or not the element was appended.
void addElement(XmlNodeRef parent, XmlDomRef doc, const wchar_t* name, const wchar_t* value)
{
    XmlNodeRef node = nullptr;
    if (mdlXMLDom_createElement(&node, doc, name) != SUCCESS)
        return;
    if (mdlXMLDomNode_setValue(node, value) == SUCCESS)
        mdlXMLDomElement_appendChild(parent, node);
    mdlXMLDomNode_free(node);
}

/* A row built for both stores at once: the Row element of the kind's open document, and
   the values as the table stores them, which go to the database bound to a statement
   prepared once per table in a model's transaction, or written out in an INSERT. */
/* The design-file columns of a design-file text under the current name option. A model's
   rows all carry the same text, so the last one formed is kept. */
struct DesignNames
{
    std::wstring text;
    // Starting at -1 keeps the first call from being taken for a repeat: with an option of 0 or
    // more, even an empty design-file text then goes through the formatter once.
    int          option = -1;
    std::wstring name, model, logical;
    bool         separate = false;   /* model and logical name go in their own columns */
};

// The result refers to one static object that the next call with another text or option
// overwrites. Use it before calling again, or copy the part needed, as reportLog_updateMissingRefs
// does with the name.
const DesignNames& designNames(const std::wstring& designFile)
{
    static DesignNames last;
    const int option = gSettings.dialog.report.iDesignFileNameOpt;
    if (last.option == option && last.text == designFile)
        return last;
    last.text = designFile;
    last.option = option;
    // This is decided from the option alone and before the formatter runs, so it also holds when
    // formatting fails. A row then still has its Model_Name and Reference_Logical_Name columns,
    // empty unless a model supplies them, and the column list stays the same.
    last.separate = option != 0 && option != 4;
    MSWChar name[MAXFILELENGTH] = L"", model[QXDGNFILE_MODELNAME_SIZE] = L"", logical[QXDGNFILE_LOGICAL_SIZE] = L"";
    /* an option the formatter does not know keeps the text as the list holds it */
    if (reportFile_formatDesignFileName(name, model, logical, designFile.c_str(), option) != QX_SUCCESS)
    {
        last.name = designFile;
        last.model.clear();
        last.logical.clear();
        return last;
    }
    last.name = name;
    last.model = model;
    last.logical = logical;
    return last;
}

// The order of use is: construct, set designLimit if 255 does not suit, call names(), add the
// other columns in table order, then write() once. Each column call feeds both stores, the XML
// element at once and the values list for the statement that write() builds. Copying is disabled
// because the object owns the handle of its Row element.
class Row
{
public:
    Row(int kind, const wchar_t* report)
    {
        report_getReportName(table, report, kind);
        CXmlDom**  dom = nullptr;
        CXmlNode** root = nullptr;
        CXmlNode** allRows = nullptr;
        // When the document or one of its nodes is not available, row stays null and the column
        // methods skip the XML side. The database side does not depend on it and still gets the
        // row.
        if (reportXml_getDomRefAndRootNode(kind, &dom, &root, &allRows) == QX_SUCCESS && *dom && *root && *allRows)
        {
            doc = *dom;
            rootNode = *root;
            rows = *allRows;
            mdlXMLDom_createElement(&row, doc, L"Row");
        }
        if (databaseMode())
        {
            values.reserve(32);
            stored.reserve(1024);
        }
    }
    ~Row() { mdlXMLDomNode_free(row); }
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;

    /* The document takes the whole text; the table takes it cut to limit. */
    void textN(const wchar_t* name, const wchar_t* value, size_t length, size_t limit = 255)
    {
        if (databaseMode())
        {
            // The limit counts the characters of the source, line breaks included, and the line
            // breaks are dropped afterwards. With a limit of 4, "AB\nCD" is read as far as C and
            // stored as "ABC" with length 3. The XML element below takes the value whole.
            Value& v = add(name, QXDBWIN_VALUE_Text);
            /* what the escaped literal stores: line breaks go */
            const size_t n = std::min(length, limit);
            for (size_t i = 0; i < n; ++i)
                if (value[i] != L'\n')
                    stored.push_back(value[i]);
            v.length = stored.size() - v.at;
        }
        if (row)
            addElement(row, doc, name, value);
    }
    void text(const wchar_t* name, const std::wstring& value, size_t limit = 255)
    {
        textN(name, value.c_str(), value.size(), limit);
    }
    template <size_t Bytes> void text(const wchar_t* name, const FieldText<Bytes>& value, size_t limit = 255)
    {
        textN(name, value.text, value.length, limit);
    }
    void text(const wchar_t* name, const Number& value) { textN(name, value.text, value.length); }
    void text(const wchar_t* name, const wchar_t* value, size_t limit = 255)
    {
        textN(name, value, std::wcslen(value), limit);
    }

    void integer(const wchar_t* name, int value)
    {
        if (databaseMode())
            add(name, QXDBWIN_VALUE_Integer).integer = value;
        if (row)
            addElement(row, doc, name, Number::whole(value).text);
    }
    void integer64(const wchar_t* name, UInt64 value)
    {
        if (databaseMode())
        {
            Value& v = add(name, QXDBWIN_VALUE_Integer);
            // The 64 bits are kept in the signed field, and isUnsigned tells statement() to read
            // them back as unsigned, so 2^63 is still written as 9223372036854775808 in the
            // literal INSERT. One value above INT64_MAX makes the whole row unbindable, not just
            // this column.
            v.integer = static_cast<Int64>(value);
            v.isUnsigned = true;
            /* a bound 64-bit integer would turn it negative */
            bindable = bindable && value <= static_cast<UInt64>(INT64_MAX);
        }
        if (row)
            addElement(row, doc, name, Number::whole(static_cast<long long>(value)).text);
    }
    /* form: the statement's printf form of the value ("%.3lf" and the like), quoted as a
       text literal when asked. */
    void real(const wchar_t* name, double value, const char* form, bool quoted = false)
    {
        if (databaseMode())
        {
            // Quoted numbers get the Text type, so they go out in quotes or are bound as text; the
            // others keep the Real type. In both cases the formatted digits are put in stored,
            // where statement() and the binding find them.
            Value& v = add(name, quoted ? QXDBWIN_VALUE_Text : QXDBWIN_VALUE_Real);
            const Number literal(form, value);
            stored.append(literal.text, literal.length);
            v.length = literal.length;
            /* the table stores the value the literal reads as */
            v.real = std::strtod(literal.narrow, nullptr);
            v.quoted = quoted;
        }
        if (row)
            addElement(row, doc, name, Number("%lf", value).text);
    }
    void null(const wchar_t* name)
    {
        if (databaseMode())
            add(name, QXDBWIN_VALUE_Null);
        if (row)
            addElement(row, doc, name, L"");
    }

    /* A column named in wide text (sent as given) with its statement value; xml null
       adds no element. */
    void custom(const std::wstring& sqlName, const std::wstring& element, const std::wstring& sqlValue,
                const std::wstring* xml)
    {
        if (databaseMode())
        {
            // The SQL value and the column name go into stored one after the other. If stored has
            // 100 characters, the value 42 takes at 100 and length 2, and the name begins at 102.
            // The value is already SQL text, with its own quotes or NULL, so it cannot be bound as
            // a parameter and the row has to be written out.
            Value& v = add(nullptr, custom_);
            stored += sqlValue;
            v.length = sqlValue.size();
            v.nameAt = stored.size();
            v.nameLength = sqlName.size();
            stored += sqlName;
            bindable = false;
        }
        if (row && xml)
            addElement(row, doc, element.c_str(), xml->c_str());
    }

    /* The design-file value in the form the design-file name option asks for and, when
       that form leaves them out, the model and logical name (the model's own when there
       is a model, else those of the design-file text). */
    void names(const std::wstring& designFile, DgnModelRefP model)
    {
        // The design-file columns come first in the row, and this catches a caller that has added
        // others before them. Values are collected in database mode alone, so the check has no
        // effect in the other mode.
        assert(values.empty());
        const DesignNames& formed = designNames(designFile);
        text(L"Design_File", formed.name, designLimit);
        if (!formed.separate)
            return;
        MSWChar modelName[256] = L"", logical[256] = L"";
        if (model)
        {
            mdlModelRef_getModelName(model, modelName, 256);
            // Only a reference has a logical name to read. For other models the text stays empty,
            // and the column is still added so that the rows of a table share one column list.
            if (mdlModelRef_isReference(model))
                mdlRefFile_getStringParameters(logical, 256, REFERENCE_LOGICAL, model);
            text(L"Model_Name", modelName);
            text(L"Reference_Logical_Name", logical, 21);
            return;
        }
        text(L"Model_Name", formed.model);
        text(L"Reference_Logical_Name", formed.logical, 21);
    }

    /* Appends the Row element, then stores the row in database mode. */
    int write(const wchar_t* failure, const wchar_t* messageName = nullptr)
    {
        if (row)
        {
            mdlXMLDomElement_appendChild(rows, row);
            // Under the DOM rules, appending a node that is already a child moves it instead of
            // copying it, so doing this for each row leaves one rows element under the root. The
            // XML side is finished before the database is tried, and a row that fails there is
            // still in the document.
            mdlXMLDomElement_appendChild(rootNode, rows);
        }
        if (!databaseMode())
            return QX_SUCCESS;
        UInt16 id = 0;
        // The test for a prepared statement stands last because it may prepare one as a side
        // effect. Rows that miss any of the conditions take the written-out INSERT further down,
        // with the same column values.
        if (gModelRows == 1 && gPrepareRows && bindable && prepared(id))
        {
            // The array is static to reuse its memory from row to row. Its text pointers lead into
            // this row's stored buffer, so they hold for the execution below and are refilled for
            // the next row.
            static std::vector<QXDB_VALUE> bound;
            bound.resize(values.size());
            for (size_t i = 0; i < values.size(); ++i)
            {
                const Value& v = values[i];
                QXDB_VALUE& b = bound[i];
                b.type = v.type;
                b.text = stored.data() + v.at;
                b.length = v.length;
                b.integer = v.integer;
                b.real = v.real;
            }
            int status = qxDB_executeStatement(id, bound.data(), static_cast<int>(bound.size()));
            if (status == QX_SUCCESS)
                return status;
            // A status other than QX_ERROR means that the statement ran and this row was refused.
            // Writing it out would send the same row again, so it is logged with the equivalent
            // literal INSERT and its status returned. QX_ERROR alone leads on to the fallback.
            if (status != QX_ERROR)
            {
                const std::wstring quoted = rowTableName(table);
                if (!quoted.empty())
                    logFailure(failure, messageName, statement(quoted.c_str()), status);
                return status;
            }
            /* the statement went with its connection: the rest of the model is written out */
            freePrepared();
            // With the flag off, the later rows of this transaction do not try to prepare again.
            // The current row is not lost: it falls through to the written-out INSERT.
            gPrepareRows = false;
        }
        const std::wstring quoted = rowTableName(table);
        if (quoted.empty())
        {
            noteFailure(table);
            return QX_ERROR;
        }
        const std::wstring sql = statement(quoted.c_str());
        /* a connection renewed in the model stores each row by itself; in the transaction a
           savepoint not made or not ended leaves the row, and the transaction, unknown */
        const bool savepoint = gModelRows == 2 && qxDBWin_inTransaction();
        // PostgreSQL refuses further statements in a transaction after an error until it is rolled
        // back. The savepoint confines a failing row, so that the rows stored before it survive
        // and later ones can follow. If the savepoint itself fails, the INSERT is not sent and the
        // savepoint's status is reported.
        int status = savepoint ? qxDB_processSQL(L"SAVEPOINT report_row;") : QX_SUCCESS;
        const bool marked = savepoint && status == QX_SUCCESS;
        if (status == QX_SUCCESS)
            status = qxDB_processSQL(sql.c_str());
        if (marked)
        {
            // Success releases the savepoint, and failure rolls back to it, which takes out this
            // row alone. A failed INSERT keeps its own status, as that is the cause worth
            // reporting; a stored row whose release fails takes the status of the release and
            // counts as failed.
            const int ended = qxDB_processSQL(status == QX_SUCCESS ? L"RELEASE SAVEPOINT report_row;"
                                                                   : L"ROLLBACK TO SAVEPOINT report_row;");
            if (status == QX_SUCCESS)
                status = ended;
        }
        if (status != QX_SUCCESS)
            logFailure(failure, messageName, sql, status);
        return status;
    }

    // The cut for Design_File in the database. It has to be changed before names(), which is where
    // it is read; the design-file and watermark reports set it to 511.
    size_t designLimit = 255;

private:
    static const int custom_ = -1;
    struct Value
    {
        const wchar_t* column;   /* null: a custom column, its name in stored at nameAt */
        int            type;     /* a QXDBWIN_VALUE_ type, or custom_ */
        // Positions in stored are kept as offsets, not pointers, because stored grows as columns
        // are added and may move in memory. Pointers are formed in write(), when the row is
        // complete.
        size_t         at = 0, length = 0, nameAt = 0, nameLength = 0;
        Int64          integer = 0;
        double         real = 0;
        // quoted marks a number written as text: its characters go out between quotes without a
        // search for quotes to double.
        bool           isUnsigned = false, quoted = false;
    };

    // The value starts at the present end of stored, so its text must be appended straight after
    // this call. The reference returned holds until the next add, which may move the vector.
    Value& add(const wchar_t* name, int type)
    {
        values.push_back(Value{name, type});
        values.back().at = stored.size();
        return values.back();
    }

    /* The INSERT of the table and these columns prepared in this transaction. */
    bool prepared(UInt16& id)
    {
        for (const PreparedInsert& p : gPrepared)
        {
            // A statement fits when the table, the number of columns and their names in order all
            // agree. Value types are not compared, so a column that is a number in one row and
            // NULL in the next uses the same statement.
            if (p.table != table || p.columns.size() != values.size())
                continue;
            size_t i = 0;
            // Most rows pass the same literals, so comparing pointers usually settles a column at
            // once, and the text is compared when the pointers differ. Custom columns have a null
            // name, which wcscmp could not take; they are kept out by the bindable test in
            // write().
            while (i < values.size() &&
                   (p.columns[i] == values[i].column || std::wcscmp(p.columns[i], values[i].column) == 0))
                ++i;
            if (i == values.size())
            {
                id = p.id;
                return true;
            }
        }
        if (gPrepared.size() >= kPreparedMax)
            return false;
        const std::wstring quoted = rowTableName(table);
        if (quoted.empty())
            return false;
        std::wstring sql = L"INSERT INTO ";
        sql += quoted;
        sql += L" (";
        PreparedInsert entry;
        entry.table = table;
        for (size_t i = 0; i < values.size(); ++i)
        {
            sql += i ? L", " : L"";
            sql += values[i].column;
            entry.columns.push_back(values[i].column);
        }
        sql += L") VALUES (";
        // One parameter mark per column, in the order in which write() fills the bound array. Two
        // columns A and B of table T give INSERT INTO T (A, B) VALUES (?, ?);
        for (size_t i = 0; i < values.size(); ++i)
            sql += i ? L", ?" : L"?";
        sql += L");";
        /* a table that cannot take it is left to the written-out statement, which reports why */
        if (qxDB_prepareStatement(&entry.id, sql.c_str()) != QX_SUCCESS)
            return false;
        id = entry.id;
        gPrepared.push_back(std::move(entry));
        return true;
    }

    /* The INSERT with every value written out as a literal. */
    std::wstring statement(const wchar_t* quotedTable) const
    {
        // Column names and literals grow side by side with the same separator, so the two lists
        // stay in step. Values keep the order in which the row's methods were called.
        std::wstring columns, literals;
        for (size_t i = 0; i < values.size(); ++i)
        {
            const Value& v = values[i];
            const wchar_t* separator = i ? L", " : L"";
            columns += separator;
            literals += separator;
            if (v.type == custom_)
            {
                columns.append(stored, v.nameAt, v.nameLength);
                literals.append(stored, v.at, v.length);
                continue;
            }
            columns += v.column;
            switch (v.type)
            {
            case QXDBWIN_VALUE_Text:
                literals += L'\'';
                // Quotes are doubled here and not when the text is stored, because the prepared
                // path binds the same buffer and needs the plain text. O'Hara is held as it is and
                // written as 'O''Hara'.
                for (size_t k = v.at; k < v.at + v.length; ++k)
                {
                    literals += stored[k];
                    if (stored[k] == L'\'' && !v.quoted)
                        literals += L'\'';
                }
                literals += L'\'';
                break;
            case QXDBWIN_VALUE_Integer:
                literals += v.isUnsigned ? Number("%llu", static_cast<unsigned long long>(v.integer)).text
                                         : Number("%d", static_cast<int>(v.integer)).text;
                break;
            case QXDBWIN_VALUE_Real: literals.append(stored, v.at, v.length); break;
            default: literals += L"NULL"; break;
            }
        }
        return std::wstring(L"INSERT INTO ") + quotedTable + L" (" + columns + L") VALUES (" + literals + L");";
    }

    void logFailure(const wchar_t* failure, const wchar_t* messageName, const std::wstring& sql, int status) const
    {
        noteFailure(table);
        // The failure text must hold two %s, the first for the table or the given name and the
        // second for the SQL. They are replaced as text, without printf; if one is missing, find
        // gives npos and replace throws.
        std::wstring message(failure);
        size_t at = message.find(L"%s");
        message.replace(at, 2, messageName ? messageName : table);
        at = message.find(L"%s");
        message.replace(at, 2, sql);
        errorMsg_logDBError(message.c_str(), status);
    }

    wchar_t            table[REPORT_TABLE_NAME_SIZE] = L"";
    std::vector<Value> values;
    std::wstring       stored;   /* the texts of the values, one after the other */
    bool               bindable = true;
    XmlDomRef          doc = nullptr;
    XmlNodeRef         rootNode = nullptr, rows = nullptr, row = nullptr;
};

const wchar_t* const kAppendFailed = L"ERROR: Couldn't append to report table '%s' using SQL:\n'%s'";

/* The options that the element kinds share. */
struct Options
{
    // The settings of the three tables that take options are separate structures with the same
    // field names. Copying them to this one shape lets addAttributes and addResultName serve the
    // individual-error and both summary tables.
    bool featureType, elementType, level, colour, style, weight, cellName, components, textSize, textHeight,
        textFont, textStyle, dimStyle, dimScale, symbology, full, brief;
};

// The values are matched to the members of Options by position. As they are all bool, a changed
// order still compiles and would put columns under the wrong option, so a member added to Options
// needs its value at the same place here.
template <class T> Options optionsOf(const T& o)
{
    return {o.iFeatureType != 0, o.iElementType != 0, o.iElementLevel != 0, o.iLineColour != 0, o.iLineStyle != 0,
            o.iLineWeight != 0,  o.iCellName != 0,    o.iComponentCount != 0, o.iTextSize != 0, o.iTextHeight != 0,
            o.iTextFont != 0,    o.iTextStyle != 0,   o.iDimStyle != 0,     o.iDimScale != 0,   o.iSymbologyDescription != 0,
            o.iFullDescription != 0, o.iPartialDescription != 0};
}

/* The feature built from a row's symbology. The record is large and rows are written one
   at a time, so every row builds it in this one place. */
QXLIB_SYMBOLOGYFEATURE gRowFeature;

/* The texts of one symbology: its feature type, default name and descriptions (index:
   brief * 2 + with type), each built when first asked for. */
struct SymbologyTexts
{
    int          type = 0;
    std::wstring defaultName;
    std::wstring descriptions[4];
    // Tells a description that was built and came out empty from one not yet asked for, which an
    // empty string alone could not do.
    bool         described[4] = {};
};

/* Symbologies met in the open model's rows and their texts, so elements that share a
   symbology build its texts once. The key is the whole record but for the element's place:
   its position, user origin and range, its header (with its id) and its time, which no text
   reads (the feature, its key-in, default name and descriptions are made from the other
   fields); the texts also follow the settings and the model, which do not change inside one
   model's rows, and the memo ends with them. */
struct TextsMemo
{
    struct Entry
    {
        // A full copy of the record that made the entry. The map is indexed by the hash, and
        // comparing with this copy is what keeps two records with the same hash from sharing
        // texts.
        std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY> key;
        SymbologyTexts                          texts;
    };
    bool                                 open = false;
    std::unordered_map<UInt64, Entry>    entries;
    static constexpr size_t              kMax = 512;

    /* the byte ranges of the record that make the key, in order, each of whole words */
    template <class Each> static void forKeyRanges(Each&& each)
    {
        using R = QXLIB_ELEMENTSYMBOLOGY;
        const size_t modified = offsetof(R, dLastModified), header = offsetof(R, elmHeader);
        const size_t origin = offsetof(R, origin), userOrigin = offsetof(R, userOrigin);
        static_assert(offsetof(R, dLastModified) < offsetof(R, elmHeader) &&
                          offsetof(R, elmHeader) < offsetof(R, origin) &&
                          offsetof(R, origin) < offsetof(R, userOrigin) &&
                          offsetof(R, userOrigin) + sizeof(DPoint3d) == offsetof(R, rangeLow) &&
                          offsetof(R, rangeLow) + sizeof(DPoint3d) == offsetof(R, rangeHigh),
                      "the place fields lie in this order");
        // hash() reads eight bytes at a time and has no step for a shorter rest, so each range
        // must begin and end on an eight-byte boundary.
        static_assert(offsetof(R, dLastModified) % 8 == 0 && offsetof(R, elmHeader) % 8 == 0 &&
                          offsetof(R, origin) % 8 == 0 && offsetof(R, userOrigin) % 8 == 0 &&
                          sizeof(R::elmHeader) % 8 == 0 && sizeof(R) % 8 == 0,
                      "the key is whole words");
        // The ranges are the gaps between the fields left out, so a field added to the record
        // becomes part of the key by itself. One that differs from element to element without
        // affecting the texts has to be left out here as well, or hardly any row would find an
        // entry.
        each(0, modified);
        each(modified + sizeof(double), header);
        each(header + sizeof(R::elmHeader), origin);
        each(origin + sizeof(DPoint3d), userOrigin);
        // userOrigin, rangeLow and rangeHigh lie next to each other, as the first assertion
        // requires, so one gap leaves out all three.
        each(offsetof(R, rangeHigh) + sizeof(DPoint3d), sizeof(R));
    }
    static UInt64 hash(const QXLIB_ELEMENTSYMBOLOGY& e)
    {
        /* four lanes: the record is large and one multiply chain would wait on itself */
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&e);
        // The multiplier is odd, so multiplying by it modulo 2^64 maps different inputs to
        // different results. The lanes start from different values, so the same word has a
        // different effect in each.
        const UInt64 k = 0x9E3779B97F4A7C15ull;
        UInt64 lane[4] = {1, 2, 3, 4};
        forKeyRanges([&](size_t from, size_t to) {
            size_t i = from;
            // Whole 32-byte blocks are spread over the four lanes and the remaining words go to
            // the first. A range of 72 bytes is two blocks and then one word for lane 0. memcpy
            // reads the words without breaking the aliasing rules.
            for (; i + 32 <= to; i += 32)
                for (int j = 0; j < 4; ++j)
                {
                    UInt64 word;
                    std::memcpy(&word, bytes + i + 8 * j, 8);
                    lane[j] = (lane[j] ^ word) * k;
                }
            for (; i < to; i += 8)
            {
                UInt64 word;
                std::memcpy(&word, bytes + i, 8);
                lane[0] = (lane[0] ^ word) * k;
            }
        });
        // Multiplication carries changes towards the higher bits only, so the shifts bring the
        // high half of each lane, and at the end of the result, down to the low bits as well.
        UInt64 h = lane[0];
        for (int j = 1; j < 4; ++j)
            h = (h ^ (lane[j] >> 31) ^ lane[j]) * k;
        return h ^ (h >> 29);
    }
    // The comparison is by bytes and so includes any padding in the record. A difference there
    // alone makes two equal symbologies count as different, which costs a second build but does
    // not give wrong texts.
    static bool sameKey(const QXLIB_ELEMENTSYMBOLOGY& a, const QXLIB_ELEMENTSYMBOLOGY& b)
    {
        bool same = true;
        forKeyRanges([&](size_t from, size_t to) {
            same = same && std::memcmp(reinterpret_cast<const unsigned char*>(&a) + from,
                                       reinterpret_cast<const unsigned char*>(&b) + from, to - from) == 0;
        });
        return same;
    }

    /* The texts kept for a symbology, a new empty entry for it (*fresh set), or null
       when none can be kept. */
    SymbologyTexts* find(const QXLIB_ELEMENTSYMBOLOGY& e, bool* fresh)
    {
        *fresh = false;
        if (!open)
            return nullptr;
        const UInt64 h = hash(e);
        auto it = entries.find(h);
        // When two symbologies have the same hash, the first keeps the entry. The other gets null
        // and its texts are built for each of its rows, slower but correct.
        if (it != entries.end())
            return sameKey(*it->second.key, e) ? &it->second.texts : nullptr;
        /* full: the rows go on with the symbologies met from here */
        if (entries.size() >= kMax)
            entries.clear();
        // Emptying the full map destroys the entries handed out before, so a pointer from this
        // function must not be kept across a later call. Rows are made one at a time, each with
        // its own short-lived Symbology, which keeps to this.
        Entry& entry = entries[h];
        entry.key.reset(new QXLIB_ELEMENTSYMBOLOGY(e));
        *fresh = true;
        return &entry.texts;
    }
    /* The texts of the symbology the caller names by a key of its own. */
    SymbologyTexts* findNamed(UInt64 key, bool* fresh)
    {
        *fresh = false;
        if (!open)
            return nullptr;
        // No record is compared here, so the caller must give different keys to symbologies that
        // differ in any field the texts are made from; with the same key the second would get the
        // texts of the first. In return the record is neither hashed nor copied.
        auto it = named.find(key);
        if (it != named.end())
            return &it->second;
        if (named.size() >= kMax)
            named.clear();
        *fresh = true;
        return &named[key];
    }
    void close()
    {
        // While the memo is closed, both lookups return null and each Symbology builds texts of
        // its own. Closing destroys the entries, so no Symbology that uses one may still be alive.
        open = false;
        entries.clear();
        named.clear();
    }

    // Kept apart from entries because a caller's key and a record's hash are both plain 64-bit
    // numbers and could be equal by chance.
    std::unordered_map<UInt64, SymbologyTexts> named;
};
TextsMemo gTextsMemo;

/* The symbology's texts, built once per row, or once per model for a symbology met
   before. */
class Symbology
{
public:
    // A reference to the caller's record, not a copy: it must outlive this object, since the
    // descriptions and columns read it later.
    const QXLIB_ELEMENTSYMBOLOGY& element;
    DgnModelRefP                  model;

    /* key: the caller's name for the symbology but for its place, or 0 */
    Symbology(const QXLIB_ELEMENTSYMBOLOGY& e, DgnModelRefP m, UInt64 key) : element(e), model(m)
    {
        bool fresh = false;
        // A key other than 0 looks up by that key, and 0 by the record itself. Both lookups return
        // null when the memo is closed or cannot keep the texts, and the object then uses its own.
        // The feature is built for a new entry or for own texts; a symbology met before takes its
        // type and default name from the memo.
        texts = key ? gTextsMemo.findNamed(key, &fresh) : gTextsMemo.find(element, &fresh);
        if (!texts)
            texts = &own;
        if (fresh || texts == &own)
            build();
    }
    // Copying is disabled because texts may point at the own member of this same object, and a
    // copy would point into the original.
    Symbology(const Symbology&) = delete;
    Symbology& operator=(const Symbology&) = delete;

    int                 type() const { return texts->type; }
    const std::wstring& defaultName() const { return texts->defaultName; }

    /* The description, its items separated by ", ", cut at a ',' at or before 255. */
    const std::wstring& description(bool brief, bool withType)
    {
        // The index is 0 for the full description, 1 for full with type, 2 for brief and 3 for
        // brief with type.
        const int at = (brief ? 2 : 0) + (withType ? 1 : 0);
        if (texts->described[at])
            return texts->descriptions[at];
        // After a memo hit, gRowFeature still holds the feature of some earlier row. The
        // description is read from it, so this symbology has to be built first.
        if (!built)
            build();
        wchar_t* text = nullptr;
        // The text is allocated by the call and released below once it is copied. When no text
        // comes back, the description is empty.
        featureText_getFullDescription(&text, &gRowFeature.dialog, L", ", 0, brief, false, withType ? 1 : 0, false,
                                       false, false);
        std::wstring& out = texts->descriptions[at];
        out = text ? text : L"";
        qxStringDynamic_freeW(&text);
        if (out.size() > 255)
        {
            // The search starts at index 255 and runs backwards, and the comma found is dropped
            // too. With 300 characters and commas at 240 and 260, the first 240 remain. Without a
            // comma the text is cut to 255, so the result fits the default column limit either
            // way.
            size_t comma = out.rfind(L',', 255);
            out.resize(comma == std::wstring::npos ? 255 : comma);
        }
        texts->described[at] = true;
        return out;
    }

    bool isText() const { return type() == QXFEATURE_TYPE_Text || type() == QXFEATURE_TYPE_Note; }
    bool isDimension() const { return type() == QXFEATURE_TYPE_Dimension; }

    /* symbology sizes are in master units */
    std::wstring distance(double masterUnits) const
    {
        TChar text[128];
        qxString_fromUors(text, masterUnits, true, -1);
        return wide(text);
    }

private:
    /* The feature of the symbology, and its default name (which completes the feature's
       element type name, so it comes before any description). */
    void build()
    {
        featureDefine_comparedFeatureFromSymbology(&gRowFeature, &element);
        texts->type = gRowFeature.dialog.iType;
        wchar_t name[256];
        name[0] = 0;
        texts->defaultName.clear();
        if (featureSym_getDefaultName(&gRowFeature.dialog, name, false, 255) == QX_SUCCESS)
            texts->defaultName = name;
        built = true;
    }

    SymbologyTexts  own;
    SymbologyTexts* texts = nullptr;
    bool            built = false;
};

/* The attribute columns of an element row, in table order (the individual-error table
   keeps Components after Cell_Name, the summaries after Brief_Description). */
void addAttributes(Row& row, const Options& o, const Symbology& s, const std::wstring& symbology,
                   const std::wstring& full, const std::wstring& brief, bool componentsEarly)
{
    const QXLIB_ELEMENTSYMBOLOGY& e = s.element;
    const bool text = s.isText(), dim = s.isDimension();
    if (o.featureType)
        row.text(L"Feature_Type", wide(feature_getFeatureTypeName(s.type())));
    if (o.elementType)
        row.text(L"Element_Type", FIELD_TEXT(e.cElementTypeNameA));
    if (o.level)
        row.text(L"MSLevel", FIELD_TEXT(e.cLevelNameA));
    if (o.colour)
        row.text(L"Line_Colour", Number::whole(e.iColour));
    if (o.style)
        row.text(L"Line_Style", FIELD_TEXT(e.cLineStyleA));
    if (o.weight)
        row.text(L"Line_Weight", Number::whole(e.iWeight));
    if (o.cellName)
    {
        // A column that does not apply to this type is added empty, not left out. All rows of a
        // table under the same options then have the same column list and can share one prepared
        // statement.
        if (s.type() == QXFEATURE_TYPE_Cell)
            row.text(L"Cell_Name", FIELD_TEXT(e.cCellNameA));
        else
            row.text(L"Cell_Name", L"");
    }
    if (o.components && componentsEarly)
        row.integer(L"Components", e.iCellComponentCount);
    if (o.textSize)
        row.text(L"Text_Size", text  ? s.distance(e.dTextWidth) + L" x " + s.distance(e.dTextHeight)
                               : dim ? s.distance(e.dDimTextWidth) + L" x " + s.distance(e.dDimTextHeight)
                                     : std::wstring());
    if (o.textHeight)
        row.text(L"Text_Height", text ? s.distance(e.dTextHeight) : dim ? s.distance(e.dDimTextHeight) : std::wstring());
    if (o.textFont)
    {
        if (text)
            row.text(L"Text_Font", FIELD_TEXT(e.cFontNameA));
        else if (dim)
            row.text(L"Text_Font", FIELD_TEXT(e.cDimTextFontA));
        else
            row.text(L"Text_Font", L"");
    }
    if (o.textStyle)
    {
        const auto style = FIELD_TEXT(e.cTextStyleA);
        if (!text && !dim)
            row.text(L"Text_Style", L"");
        else if (style.length)
            row.text(L"Text_Style", style);
        else
            row.text(L"Text_Style", L"<none>");
    }
    if (o.dimStyle)
    {
        const auto style = FIELD_TEXT(e.cDimStyleA);
        if (!dim)
            row.text(L"Dim_Style", L"");
        else if (style.length)
            row.text(L"Dim_Style", style);
        else
            row.text(L"Dim_Style", L"<none>");
    }
    if (o.dimScale)
    {
        // A scale of zero or less, or an element that is not a dimension, is stored as NULL and
        // not as a number that would look like a real scale.
        if (dim && e.dDimScale > 0)
            row.real(L"Dim_Scale", e.dDimScale, "%lf");
        else
            row.null(L"Dim_Scale");
    }
    if (o.symbology)
        row.text(L"Symbology", symbology);
    if (o.full)
        row.text(L"Full_Description", full);
    if (o.brief)
        row.text(L"Brief_Description", brief);
    if (o.components && !componentsEarly)
        row.integer(L"Components", e.iCellComponentCount);
}

/* A result row's name in the first of Symbology, Full_Description and Brief_Description
   that is on. */
void addResultName(Row& row, const Options& o, const std::wstring& name)
{
    // The name goes into one column at most. With Symbology and Brief_Description both on,
    // Symbology takes it and the other column is not in the row; with all three off, the row has
    // no name.
    if (o.symbology)
        row.text(L"Symbology", name);
    else if (o.full)
        row.text(L"Full_Description", name);
    else if (o.brief)
        row.text(L"Brief_Description", name);
}

/* An empty column value every row can refer to. */
const std::wstring kNoText;

std::wstring lastPart(const std::wstring& path)
{
    // The text after the last dot: "A.B.Kerb" gives "Kerb". A name without a dot is returned
    // whole, and one that ends in a dot gives an empty text.
    size_t dot = path.rfind(L'.');
    return dot == std::wstring::npos ? path : path.substr(dot + 1);
}

} // namespace reportlog

using namespace reportlog;

// The key 0 means that the caller has no name for the symbology, so its texts are looked up by the
// record itself.
int reportLog_unmatchedFeature(const TChar* report, const TChar* designFile, const QXLIB_ELEMENTSYMBOLOGY* symbology,
                               const void* searchMarker, UInt32 filePos, UInt64 elementId, DgnModelRefP model,
                               const TChar* name, const TChar* newSymbology, int count, const TChar* description,
                               const TChar* secondText, int kind)
{
    return reportLog_unmatchedFeatureNamed(report, designFile, symbology, 0, searchMarker, filePos, elementId, model,
                                           name, newSymbology, count, description, secondText, kind);
}

// Writes one row of the table named by kind. Without a symbology the row is a result for the whole
// model and is known by its name alone; with one, the columns come from the record and its texts.
// Input too poor for a row is an error in database mode and is skipped with success otherwise.
// Outside database mode, a row that was built reports success.
int reportLog_unmatchedFeatureNamed(const TChar* report, const TChar* designFile,
                                    const QXLIB_ELEMENTSYMBOLOGY* symbology, UInt64 symbologyKey,
                                    const void* searchMarker, UInt32 filePos, UInt64 elementId, DgnModelRefP model,
                                    const TChar* name, const TChar* newSymbology, int count,
                                    const TChar* description, const TChar* secondText, int kind)
{
    if (!report)
        return QX_ERROR;
    switch (kind)
    {
    case REPORT_TABLE_AllErrors:
    case REPORT_TABLE_ErrorSummary:
    case REPORT_TABLE_FeatureSummary:
    case REPORT_TABLE_SearchReplace:
    case REPORT_TABLE_MatchList:
    case REPORT_TABLE_MatchSummary: break;
    default: return QX_ERROR;
    }
    const std::wstring reportW = wide(report), nameW = wide(name);
    const bool hasName = name && *name;
    if (!symbology && !hasName && kind != REPORT_TABLE_MatchSummary)
        return databaseMode() ? QX_ERROR : QX_SUCCESS;
    // searchMarker is tested for null and not used otherwise: it tells that a search entry lies
    // behind the row.
    if (kind == REPORT_TABLE_SearchReplace && (!symbology || !searchMarker))
        return databaseMode() ? QX_ERROR : QX_SUCCESS;
    if (kind == REPORT_TABLE_MatchList && (!symbology || !description))
        return databaseMode() ? QX_ERROR : QX_SUCCESS;

    Row row(kind, reportW.c_str());
    row.names(wide(designFile), model);
    const DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    if (!symbology)
    {
        /* a model-wide result */
        if (kind == REPORT_TABLE_AllErrors)
        {
            Options o = optionsOf(r.detail.error);
            // A file position of 0 means that no element belongs to the result, and then neither
            // the position nor the element id is added, whatever the options say. The rows from
            // logResult are of this kind.
            if (filePos > 0 && r.detail.error.iFilePos)
                row.integer(L"FilePos", static_cast<int>(filePos));
            if (filePos > 0 && r.detail.error.iElementID)
                row.integer64(L"Element_ID", elementId);
            addResultName(row, o, nameW);
        }
        else if (kind == REPORT_TABLE_ErrorSummary)
        {
            addResultName(row, optionsOf(r.summary.error), nameW);
            row.integer(L"Num_Errors", count);
        }
        else if (kind == REPORT_TABLE_FeatureSummary)
        {
            addResultName(row, optionsOf(r.summary.feature), nameW);
            row.integer(L"Num_Found", count);
        }
        int status = row.write(kAppendFailed);
        return databaseMode() ? status : QX_SUCCESS;
    }

    Symbology s(*symbology, model, symbologyKey);
    switch (kind)
    {
    case REPORT_TABLE_AllErrors:
    {
        const Options o = optionsOf(r.detail.error);
        // A name of the caller's own, different from the default one, replaces both descriptions
        // as well as the symbology text. When the name equals the default, the descriptions are
        // built from the feature.
        const bool own = hasName && nameW != s.defaultName();
        // The type is put into the description only when neither the Feature_Type nor the
        // Element_Type column shows it.
        const bool withType = !o.featureType && !o.elementType;
        addAttributes(row, o, s, hasName ? nameW : s.defaultName(),
                      own ? nameW : (o.full ? s.description(false, withType) : kNoText),
                      own ? nameW : (o.brief ? s.description(true, withType) : kNoText), true);
        if (r.detail.error.iXCoord || r.detail.error.iYCoord)
        {
            // The origin is divided by the units per master unit: 125000 at 1000 per master unit
            // gives 125.000. An answer of zero or less is replaced by 1, which avoids dividing by
            // zero and leaves the coordinate as it was stored.
            double perMaster = qxDgnFile_getUnitsByModel(model);
            if (perMaster <= 0)
                perMaster = 1;
            if (r.detail.error.iXCoord)
                row.real(L"XCoord", symbology->origin.x / perMaster, "%.3lf");
            if (r.detail.error.iYCoord)
                row.real(L"YCoord", symbology->origin.y / perMaster, "%.3lf");
        }
        if (r.detail.error.iFilePos)
            row.integer(L"FilePos", static_cast<int>(filePos));
        if (r.detail.error.iElementID)
            row.integer64(L"Element_ID", elementId);
        break;
    }
    case REPORT_TABLE_ErrorSummary:
    {
        const Options o = optionsOf(r.summary.error);
        const bool withType = !o.featureType && !o.elementType;
        addAttributes(row, o, s, s.defaultName(), o.full ? s.description(false, withType) : kNoText,
                      o.brief ? s.description(true, withType) : kNoText, false);
        row.integer(L"Num_Errors", count);
        break;
    }
    case REPORT_TABLE_FeatureSummary:
    {
        const DICTIONARY_SETTINGS_REPORT_SUMMARY_FEATURE& f = r.summary.feature;
        const Options o = optionsOf(f);
        const bool withType = !o.featureType && !o.elementType;
        addAttributes(row, o, s, s.defaultName(), o.full ? s.description(false, withType) : kNoText,
                      o.brief ? s.description(true, withType) : kNoText, false);
        if (f.iFeatureName && hasName)
            row.text(L"Feature", lastPart(nameW));
        if (f.iFeatureDescr)
            row.text(L"Description", wide(description));
        if (f.iFullPath && hasName)
            row.text(L"Full_Name", nameW);
        row.integer(L"Num_Found", count);
        break;
    }
    case REPORT_TABLE_SearchReplace:
        row.text(L"Original_Symbology", hasName ? nameW : s.defaultName());
        row.text(L"New_Symbology", wide(newSymbology));
        row.text(L"Search_For", wide(description));
        row.text(L"Replace_With", wide(secondText));
        row.integer(L"Num_Features", count);
        break;
    case REPORT_TABLE_MatchList:
    {
        double perMaster = qxDgnFile_getUnitsByModel(model);
        if (perMaster <= 0)
            perMaster = 1;
        row.text(L"Symbology", s.defaultName());
        // This table takes its coordinates as text, so they are written in quotes or bound as
        // text, unlike XCoord and YCoord of the individual-error table. The file position below is
        // text for the same table.
        row.real(L"XCoord", symbology->origin.x / perMaster, "%.3lf", true);
        row.real(L"YCoord", symbology->origin.y / perMaster, "%.3lf", true);
        row.text(L"Search_For", wide(description));
        row.text(L"FilePos", Number::whole(filePos));
        break;
    }
    default: /* match summary */
        // Here the default name goes under Feature and the caller's name under Symbology, with a
        // fixed text when there is no name.
        row.text(L"Feature", s.defaultName());
        row.text(L"Symbology", hasName ? nameW : std::wstring(L"***UNKNOWN***"));
        row.integer(L"Num_Features", count);
        break;
    }
    int status = row.write(kAppendFailed);
    return databaseMode() ? status : QX_SUCCESS;
}

namespace reportlog {

std::wstring narrowToWide(const char* text) { return fromField(text, std::strlen(text)); }

// The vector holds a terminated text that callers pass on through data(), so it has to stay alive
// for as long as that pointer is used. The text must be a string that needs at most four TChar
// units per wide character, which is the room reserved.
std::vector<TChar> toTChar(const std::wstring& text)
{
    std::vector<TChar> out(4 * text.size() + 1, 0);
    qxTChar_fromwcs(out.data(), text.c_str(), out.size() - 1);
    return out;
}

/* Reads and deletes a configuration variable; false when it is not defined. */
bool takeCfgVar(const wchar_t* name, std::wstring& value, size_t limit)
{
    WString text;
    if (mdlSystem_getCfgVar(&text, name) != SUCCESS)
        return false;
    // Deleting the variable keeps the value from being taken again by the next check or the next
    // model. A variable that is defined but empty still returns true, with an empty value.
    mdlSystem_deleteCfgVar(name);
    value = text.size() > limit ? text.substr(0, limit) : std::wstring(text);
    return true;
}

void storeField(char* field, size_t bytes, const std::wstring& value)
{
    qxData_wideToCp1252Field(field, bytes, value.c_str());
}

/* A result row of the model in the individual-error and error-summary tables. */
void logResult(const BATCH_PROCESS_Args& args, DgnModelRefP model, const std::wstring& text)
{
    // Without a symbology, and with position 0, these calls take the path for model-wide results.
    // They run while the design-file row is still being built: each makes and writes a Row of its
    // own, and the outer row has finished with the shared design names by then.
    std::vector<TChar> design = toTChar(args.cDesignFile), name = toTChar(text);
    if (gSettings.dialog.report.iAllErrors)
        reportLog_unmatchedFeature(args.cReport, design.data(), nullptr, nullptr, 0, 0, model, name.data(), nullptr,
                                   1, nullptr, nullptr, REPORT_TABLE_AllErrors);
    if (gSettings.dialog.report.iErrorSummary)
        reportLog_unmatchedFeature(args.cReport, design.data(), nullptr, nullptr, 0, 0, model, name.data(), nullptr,
                                   1, nullptr, nullptr, REPORT_TABLE_ErrorSummary);
}

/* The required-value templates of a check, ';' separated, blanks and tabs trimmed and
   the double quotes taken off. */
std::vector<std::wstring> templatesOf(const REPORT_CUSTOM_Command& check)
{
    std::vector<std::wstring> out;
    // The list "a;b" ; c, with the quotes as shown, gives a;b and c, because a ';' inside quotes
    // does not separate. The quotes are gone before trimming, so blanks just inside them at either
    // end are trimmed too.
    std::wstring list = FIELD(check.cTemplateA), item;
    bool quoted = false;
    auto flush = [&] {
        size_t first = item.find_first_not_of(L" \t"), last = item.find_last_not_of(L" \t");
        out.push_back(first == std::wstring::npos ? std::wstring() : item.substr(first, last - first + 1));
        item.clear();
    };
    for (wchar_t c : list)
    {
        if (c == L'"')
            quoted = !quoted;
        else if (c == L';' && !quoted)
            flush();
        else
            item += c;
    }
    // The last item has no ';' after it and is added here. The result therefore has at least one
    // entry, and a list that ends in ';' gives an empty last one.
    flush();
    return out;
}

/* Runs one custom check and adds its column to the row; the errors it finds are counted
   after the row's Num_Errors was taken. */
void customCheck(Row& row, REPORT_CUSTOM_Command& check, BATCH_PROCESS_Args& args, DgnModelRefP model,
                 int& errors)
{
    const std::wstring name = report_customColumnName(check);
    // Room for a name of 256 characters with every one doubled, the two enclosing quotes and the
    // terminator.
    WChar quoted[2 * 256 + 3];
    const std::wstring sqlName = qxDB_quoteIdentifier(quoted, name.c_str()) == QX_SUCCESS ? quoted : name;
    if (check.cKeyinA[0])
    {
        /* a message of the model before must not be reported for this one */
        check.cResultA[0] = 0;
        check.cMessageA[0] = 0;
        // The key-in is given the name of the result variable as its last argument and answers by
        // defining that variable or the message variable. They are read straight after the call,
        // so the key-in must have done its work by the time it returns. A check without a key-in
        // keeps the result and message already in its fields.
        std::wstring keyin = FIELD(check.cKeyinA) + L" _QUILLMARSH_REPORT_CUSTOM_RESULT", value;
        mdlInput_sendSynchronizedKeyin(keyin.c_str(), 0, INPUTQ_EOQ, nullptr);
        // A result takes precedence, and the message is looked for when no result was defined.
        // Both are cut to 511 characters before they go back into the check's fields.
        if (takeCfgVar(L"_QUILLMARSH_REPORT_CUSTOM_RESULT", value, 511))
            storeField(check.cResultA, sizeof check.cResultA, value);
        else if (takeCfgVar(L"_QUILLMARSH_REPORT_CUSTOM_MESSAGE", value, 511))
            storeField(check.cMessageA, sizeof check.cMessageA, value);
    }
    const std::wstring result = FIELD(check.cResultA), message = FIELD(check.cMessageA);
    if (!result.empty())
    {
        if (check.iColumnType == 0 || check.iColumnType == 1)
        {
            // atoi reads the leading digits and gives 0 when there are none: "12 mm" becomes 12
            // and "n/a" becomes 0. Both stores get that number, not the text returned.
            const int value = std::atoi(check.cResultA);
            const std::wstring text = std::to_wstring(value);
            row.custom(sqlName, name, text, &text);
        }
        else if (check.iColumnType == 2)
        {
            const double value = std::atof(check.cResultA);
            // The table gets five decimals and the document the result as it was returned, so
            // 3.14159265 is stored as 3.14159 and shown in full in the XML.
            row.custom(sqlName, name, report_format(L"%.5lf", value), &result);
        }
        else
            row.custom(sqlName, name, L"'" + sqlText(result, 255) + L"'", &result);
    }
    else if (!message.empty())
    {
        // A text column can hold the message itself. A numeric one cannot, so it is set to NULL;
        // the message still goes into the document and, in database mode, into the error log.
        const bool text = check.iColumnType != 0 && check.iColumnType != 1 && check.iColumnType != 2;
        row.custom(sqlName, name, text ? L"'" + sqlText(message, 255) + L"'" : std::wstring(L"NULL"), &message);
        if (!text && databaseMode())
            errorMsg_logDBError((L"WARNING: Custom report '" + name + L"' returned message: '" + message + L"'\n").c_str(),
                                0);
    }
    else
        row.custom(sqlName, name, L"NULL", nullptr);

    if (!check.cTemplateA[0])
        return;
    const std::vector<std::wstring> templates = templatesOf(check);
    const std::vector<TChar> text = toTChar(result);
    bool matched = false;
    // One matching template is enough, and the search stops there. A template that cannot be
    // evaluated is reported with its number, counted from 1, and the next is tried; if none
    // matches, the check also counts as one error.
    for (size_t i = 0; i < templates.size() && !matched; ++i)
    {
        std::vector<TChar> pattern = toTChar(templates[i]);
        const TChar* patterns[] = {pattern.data()};
        bool hit = false;
        if (qxStringArray_matchWithWildcards(&hit, nullptr, text.data(), patterns, 1, gSettings.config.iWildcardType,
                                             true) != QX_SUCCESS)
            logResult(args, model, report_format(L"INVALID REQUIRED VALUE FOR COMMAND '%ls' TEMPLATE %d", name.c_str(),
                                          static_cast<int>(i + 1)));
        else
            matched = hit;
    }
    if (!matched)
    {
        ++errors;
        logResult(args, model, L"FAILED DESIGN FILE TEST: '" + name + L"'");
    }
}

} // namespace reportlog

// Writes the design-file row of a model. Everything is gathered first: units, origin, scales, and
// the disciplines and tables in use and in the brand. The columns follow, the custom checks come
// last, and then the row is written. The checks may write rows to other tables in the meantime.
int report_logDesignFile(BATCH_PROCESS_Args* args, DgnModelRefP model, DgnModelRefP master, double drawingScale,
                         const wchar_t* scaleText, unsigned missingRefs)
{
    if (!args)
        return QX_ERROR;
    const DICTIONARY_SETTINGS_REPORT&        r = gSettings.dialog.report;
    const DICTIONARY_SETTINGS_REPORT_DESIGN& d = r.design;
    WChar  muName[32] = L"", suName[32] = L"";
    double uorPerSub = 1, subPerMaster = 1;
    if (d.iMasterUnits || d.iSubUnits || d.iMasterUnitsLabel || d.iSubUnitsLabel)
        qxDgnFile_getUnits(muName, suName, &uorPerSub, &subPerMaster, model);
    DPoint3d origin{};
    if (d.iGlobalOrg)
    {
        // Without a master, or when the model is the master, base stays zero and the origin is the
        // model's own. Otherwise it is the offset from the master in the master's units: 5000
        // against 1000, at 1000 per master unit, gives 4.
        DPoint3d own{}, base{};
        mdlModelRef_getGlobalOrigin(model, &own);
        if (master && master != model)
            mdlModelRef_getGlobalOrigin(master, &base);
        double perMaster = qxDgnFile_getUnitsByModel(master ? master : model);
        if (perMaster <= 0)
            perMaster = 1;
        origin = {(own.x - base.x) / perMaster, (own.y - base.y) / perMaster, (own.z - base.z) / perMaster};
    }
    // A scale text from the caller takes precedence; the number is formatted when there is none.
    const std::wstring drawing = scaleText && *scaleText ? std::wstring(scaleText) : report_format(L"%.3f", drawingScale);
    double refScale = 1;
    if (model && model != master && mdlModelRef_isReference(model))
    {
        // When the scale of a reference cannot be read, its status is returned at once, before any
        // row is begun.
        int status = mdlRefFile_getDoubleParameters(&refScale, REFERENCE_SCALE, model);
        if (status != SUCCESS)
            return status;
    }
    if (!args->cReport[0] || !args->cDesignFile[0])
        return QX_SUCCESS;

    /* the brand, used unless disabled or overridden */
    WChar* brandDiscipline = nullptr;
    WChar* brandDatabase = nullptr;
    WChar* brandTables = nullptr;
    int    brandKind = -1;
    const bool branded = dgnData_readDisciplineFromDGN(model, nullptr, &brandDiscipline, &brandDatabase,
                                                       &brandTables, nullptr, nullptr, nullptr, &brandKind) ==
                             QX_SUCCESS &&
                         brandKind >= 0;
    // The brand is set aside when loading by brand is disabled, or when overriding it is both
    // allowed by the configuration and chosen for the report.
    const bool useBrand = branded && !gSettings.config.bBrandingDisableAutoload &&
                          !(gSettings.config.bBrandingOverride && r.biBrandingOverride);
    const bool native = r.iType == 1;
    auto text = [](const WChar* t) { return std::wstring(t ? t : L""); };
    std::wstring featureDiscipline, featureTables, brandedDiscipline, brandedTables;
    if (useBrand)
    {
        featureDiscipline = text(brandDiscipline);
        featureTables = text(brandTables);
    }
    else
    {
        // Without the brand, the discipline comes from the current login, from one of two fields
        // according to native, and the tables from the loaded list.
        featureDiscipline = native ? FIELD(gSettings.login.Discipline) : FIELD(gSettings.login.cDatabaseNameA);
        char* names = featureTableInfo_buildNamesFromList(gSettings.tableList);
        featureTables = names ? narrowToWide(names) : std::wstring();
        qxStringDynamic_freeA(&names);
    }
    // The branded columns show what the model carries, even when the brand is not the one in use.
    // If it is in use, its own kind picks between the discipline and the database name; if not,
    // the current login type does.
    if (branded)
    {
        const bool folderBrand = useBrand ? brandKind == 1 : native;
        brandedDiscipline = text(folderBrand ? brandDiscipline : brandDatabase);
        brandedTables = text(brandTables);
    }
    // The three texts were allocated by the brand lookup. They are released here because all that
    // is needed has been copied, and before the row begins.
    for (WChar* p : {brandDiscipline, brandDatabase, brandTables})
        if (p)
            dlmSystem_mdlFree(p);

    const std::wstring report = wide(args->cReport);
    Row row(REPORT_TABLE_Design, report.c_str());
    row.designLimit = 511;
    row.names(args->cDesignFile, model);
    if (d.iMSLevel)
        row.text(L"MSLevel", args->cLevels);
    // The units are doubles, so they are rounded to the nearest whole number; a plain cast would
    // turn 999.9999 into 999. Master_Units holds the sub units per master unit and Sub_Units the
    // positional units per sub unit.
    if (d.iMasterUnits)
        row.integer(L"Master_Units", static_cast<int>(std::lround(subPerMaster)));
    if (d.iSubUnits)
        row.integer(L"Sub_Units", static_cast<int>(std::lround(uorPerSub)));
    if (d.iMasterUnitsLabel)
        row.text(L"MU_Name", muName, 31);
    if (d.iSubUnitsLabel)
        row.text(L"SU_Name", suName, 31);
    if (d.iGlobalOrg)
    {
        row.real(L"Origin_X", origin.x, "%.3lf");
        row.real(L"Origin_Y", origin.y, "%.3lf");
        row.real(L"Origin_Z", origin.z, "%.3lf");
    }
    if (d.iRefScale)
        row.text(L"Ref_Scale", report_format(L"%.3f", refScale));
    if (d.iDgnScale)
        row.text(L"Drawing_Scale", drawing);
    if (d.iActiveDiscipline)
        row.text(L"Feature_Discipline", featureDiscipline);
    if (d.iActiveFeatureTables)
        row.text(L"Feature_Tables", featureTables);
    if (d.iBrandedDiscipline)
        row.text(L"Branded_Discipline", brandedDiscipline);
    if (d.iBrandedFeatureTables)
        row.text(L"Branded_Tables", brandedTables);
    if (d.iNumElmsPassed)
        row.integer(L"Num_Passed", static_cast<int>(args->iNumPassed));
    if (d.iNumElmsFailed)
        row.integer(L"Num_Errors", static_cast<int>(args->iNumErrors));
    if (d.iMissingRefFiles)
        row.integer(L"Num_Missing_Refs", static_cast<int>(missingRefs));
    if (d.iValidFileName)
        row.integer(L"Valid_File_Name", args->bValidFileName ? 1 : 0);
    if (d.iValidModelName)
        row.integer(L"Valid_Model_Name", args->bValidModelName ? 1 : 0);
    if (d.iCorrectBorder)
        row.integer(L"Valid_Border", args->bValidBorder ? 1 : 0);
    if (d.iValidColourTable)
        row.integer(L"Valid_Colour_Table", args->bValidColourTable ? 1 : 0);
    if (d.iNothingOutsideBorder)
        row.integer(L"No_Outside_Border", args->bNoOutsideBorder ? 1 : 0);
    if (d.iNumDesignModels)
        row.integer(L"Num_Design_Models", static_cast<int>(args->iNumDesignModels));
    if (d.iNumSheetModels)
        row.integer(L"Num_Sheet_Models", static_cast<int>(args->iNumSheetModels));
    int errors = 0;
    // The count comes from the settings and is held between 0 and the size of the array, since it
    // bounds the index into customCmds.
    const int count = d.iNumCustomCmds < 0                          ? 0
                    : d.iNumCustomCmds > REPORT_CUSTOM_COMMANDS_MAX ? REPORT_CUSTOM_COMMANDS_MAX
                                                                    : d.iNumCustomCmds;
    for (int i = 0; i < count; ++i)
        if (gSettings.dialog.report.design.customCmds[i].iEnabled)
            customCheck(row, gSettings.dialog.report.design.customCmds[i], *args, model, errors);
    // The errors of the checks are added to the caller's totals after the columns were formed, so
    // later users of args see them. The file total is optional.
    args->iNumErrors += errors;
    if (args->piFileErrors)
        *args->piFileErrors += errors;
    int status = row.write(L"ERROR: Couldn't append to Design File report table '%s' using SQL statement:\n'%s'",
                           report.c_str());
    return databaseMode() ? status : QX_SUCCESS;
}

// Sets the missing-reference count in rows written earlier for this design file, first in the
// cached document and then, in database mode, in the table. Rows are found by the design-file text
// alone, so all rows that share it get the same count.
int reportLog_updateMissingRefs(BATCH_PROCESS_Args* args)
{
    if (!args)
        return QX_ERROR;
    const std::wstring report = wide(args->cReport);
    wchar_t table[REPORT_TABLE_NAME_SIZE];
    if (report_getReportName(table, report.c_str(), REPORT_TABLE_Design) != QX_SUCCESS)
        return QX_ERROR;
    /* the rows hold the design file in the form of the name option */
    const std::wstring design = designNames(args->cDesignFile).name;

    /* the cached document's rows of the design file */
    CXmlDom**  dom = nullptr;
    CXmlNode** root = nullptr;
    CXmlNode** allRows = nullptr;
    if (reportXml_getDomRefAndRootNode(REPORT_TABLE_Design, &dom, &root, &allRows) == QX_SUCCESS && *dom &&
        *allRows)
    {
        XmlNodeListRef rows = nullptr;
        mdlXMLDomNode_getChildNodes(&rows, *allRows);
        XmlNodeRef current = nullptr;
        // Each step hands out a new node, which is released at the end of the pass together with
        // the text read from it. Resetting current makes the loop end if the next call gives no
        // node.
        while (rows && mdlXMLDomNodeList_getNextNode(&current, rows) == SUCCESS && current)
        {
            XmlNodeRef value = nullptr;
            MSWChar*   text = nullptr;
            if (qxXMLDomElement_getChildByName(&value, L"Design_File", current) == QX_SUCCESS &&
                qxXMLDomElement_getValueMSWCharP(&text, value) == QX_SUCCESS && text && design == text)
                qxXMLDomElement_replaceElementInt32("Num_Missing_Refs", args->iNumMissingRefs, current, *dom);
            if (text)
                dlmSystem_mdlFree(text);
            mdlXMLDomNode_free(value);
            mdlXMLDomNode_free(current);
            current = nullptr;
        }
        mdlXMLDomNodeList_free(rows);
    }
    if (!databaseMode())
        return QX_SUCCESS;
    const std::wstring quoted = rowTableName(table);
    if (quoted.empty())
    {
        noteFailure(table);
        return QX_ERROR;
    }
    // The name is cut to 511 characters, the limit used when the row was stored, so that a longer
    // one still equals what the table holds. Its quotes are doubled for the literal.
    std::wstring sql = std::wstring(L"UPDATE ") + quoted + L" SET Num_Missing_Refs = " +
                       std::to_wstring(args->iNumMissingRefs) + L" WHERE Design_File = '" + sqlText(design, 511) +
                       L"';";
    int status = qxDB_processSQL(sql.c_str());
    if (status != QX_SUCCESS)
        noteFailure(table);
    if (status != QX_SUCCESS)
        errorMsg_logDBError((std::wstring(L"ERROR: Couldn't update report '") + table + L"' using SQL: '" + sql + L"'")
                                .c_str(),
                            status);
    return status;
}

// With a watermark, the date, user and tables are those recorded at certification; without one,
// they are the present time, the current login and the loaded tables. The status of the write is
// returned in both modes.
int report_logCertification(const wchar_t* report, const wchar_t* designFile, const wchar_t* status,
                            const WATERMARK_INFO* watermark)
{
    if (!report || !designFile || !status)
        return QX_ERROR;
    std::wstring date, user, tables;
    if (watermark)
    {
        std::time_t at = static_cast<std::time_t>(watermark->certificationTime);
        const char* text = std::asctime(std::localtime(&at));
        date = fromField(text, std::strlen(text));
        user = wide(watermark->user);
        tables = wide(watermark->featureTables);
    }
    else
    {
        std::time_t now = std::time(nullptr);
        const char* text = std::asctime(std::localtime(&now));
        date = fromField(text, std::strlen(text));
        user = FIELD(gSettings.login.User);
        char* names = featureTableInfo_buildNamesFromList(gSettings.tableList);
        tables = names ? fromField(names, std::strlen(names)) : std::wstring();
        qxStringDynamic_freeA(&names);
    }
    // asctime ends its text with a line break, which would otherwise show up in the XML element.
    while (!date.empty() && (date.back() == L'\n'))
        date.pop_back();
    Row row(REPORT_TABLE_Watermarks, report);
    row.designLimit = 511;
    row.names(designFile, nullptr);
    row.text(L"Action_Date", date);
    row.text(L"User_Name", user);
    row.text(L"Feature_Tables", tables);
    row.text(L"WaterMark_Status", status);
    return row.write(L"ERROR: Couldn't append to WaterMark report table '%s' using SQL:\n'%s'");
}

int reportLog_beginModelRows(void)
{
    gTextsMemo.close();
    gTextsMemo.open = true;
    // In database mode a call inside an open transaction leaves the transaction as it is and
    // starts the text memo afresh. Outside database mode the memo is the only thing opened.
    if (!databaseMode() || gModelRows)
        return QX_SUCCESS;
    freePrepared();
    gRowTableNames.clear();
    // If the transaction cannot be opened, gModelRows stays 0 and each row is stored by itself
    // with its table name looked up anew. The text memo stays open either way until the rows are
    // ended.
    int status = qxDB_beginTransaction();
    if (status == QX_SUCCESS)
    {
        gModelRows = driverNamed(L"PostgreSQL") ? 2 : 1;
        WChar dbms[64] = L"";
        // Prepared statements are used for SQLite alone, compared without regard to case. Any
        // other database, or one whose name cannot be read, gets written-out INSERTs.
        gPrepareRows = gModelRows == 1 && qxDB_getDBMSName(dbms, 64) == QX_SUCCESS && _wcsicmp(dbms, L"SQLite") == 0;
    }
    return status;
}

// True means that this call opened the memo and the caller must end it. After false, someone else
// has it open and the caller must not call reportLog_endSymbologyTexts, which closes it whoever
// opened it.
bool reportLog_beginSymbologyTexts(void)
{
    if (gTextsMemo.open)
        return false;
    gTextsMemo.open = true;
    return true;
}

void reportLog_endSymbologyTexts(void)
{
    gTextsMemo.close();
}

int reportLog_endModelRows(void)
{
    gTextsMemo.close();
    if (!gModelRows)
        return QX_SUCCESS;
    gModelRows = 0;
    gPrepareRows = false;
    freePrepared();
    // A failed commit belongs to no single row, so it is put down to the first table used. The
    // name is copied before the list is cleared; when no table was used, noteFailure records "?".
    const std::wstring first = gRowTableNames.empty() ? std::wstring() : gRowTableNames.front().first;
    gRowTableNames.clear();
    const int status = qxDB_commitTransaction();
    if (status != QX_SUCCESS)
        noteFailure(first.c_str());
    return status;
}

void reportLog_clearFailures(void)
{
    gFailedTable.clear();
}

const wchar_t* reportLog_failedTable(void)
{
    // The pointer leads into the stored name, so it holds until the failures are cleared.
    return gFailedTable.empty() ? nullptr : gFailedTable.c_str();
}

int report_checkMaxLoggable(QXLIB_LINKEDLISTNODE*, const wchar_t* reportName)
{
    // A reference to the setting itself, so that a tick at "Do not show me again." is kept and
    // later calls pass without asking.
    Int32& disabled = gSettings.dialog.prompts.disabled.iMaxLoggableErrors;
    // Success means that the report may be written. The question comes up from the limit itself
    // onwards: with a limit of 1000, 999 entries pass and 1000 ask. Any answer but OK returns
    // QX_ERROR.
    if (!gSettings.graphicsMode || gSettings.iNonGraphical || disabled || !gSettings.config.bReportPromptMaxLog ||
        gSettings.dialog.report.iNumEntries < gSettings.config.iReportMaxLoggable)
        return QX_SUCCESS;
    std::wstring text = L"WARNING: There are " + std::to_wstring(gSettings.dialog.report.iNumEntries) +
                        L" entries to write to the report: '" + (reportName ? reportName : L"") +
                        L"'\nDo you wish to continue?";
    return qxDialogMsgBox_promptOKCancel(&disabled, L"Maximum Loggable Report Entries Reached", text.c_str(),
                                         L"Do not show me again.", nullptr, nullptr, 0) == ACTIONBUTTON_OK
               ? QX_SUCCESS
               : QX_ERROR;
}
