/*
 * Exports the tables of a report run as text, CSV and XML files, or as the sheets of an Excel
 * workbook. The setting iType decides the source: 0 reads the reporting database through a query,
 * 1 reads the run's native XML files. For text and CSV, the rows pass through a RowSource into one
 * work file, from which the text file is laid out before the work file itself becomes the CSV.
 * Text, CSV and workbook are first written under another name and renamed at the end, so a failed
 * write does not leave a half-written file under the final name.
 */
#include "reportExport.h"
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>
#include "disciplineFile.h"
#include "errorMsg.h"
#include "loginDialog.h"
#include "mdlDialog.h"
#include "mdlXMLDom.h"
#include "qxConfig.h"
#include "qxDB.h"
#include "qxDBUtils.h"
#include "qxDBWin.h"
#include "qxData.h"
#include "qxFile.h"
#include "qxFileSearch.h"
#include "qxFileTemp.h"
#include "qxStringDynamic.h"
#include "qxStringToken.h"
#include "qxTChar.h"
#include "qxXMLTools.h"
#include "reportTables.h"
#include "reportXml.h"
#include "winCrt.h"

#define EXPORT_CMD_LAUNCH      0x0307000000000000ULL
// Blanks after each column of the text file, including the last. exportPad adds them and the
// dashed rule in exportWriteText counts them, so both must use this value.
#define EXPORT_TEXT_GAP        4
#define EXPORT_MIN_WIDTH       8
#define EXPORT_WORKBOOK_WAIT   300
// Used twice in reportFile_exportReports: as the number of characters read from a stored query and
// as the limit for the finished statement, after the table name has gone in.
#define EXPORT_MAX_QUERY       512

#if QM_HOST_V8I
// The placeholder takes the path of the work workbook. It stands there without quoting, which is
// why exportPrepareWorkbook turns down paths with ';' or braces.
#define EXPORT_DEFAULT_XLS_CONNECT L"Driver={Microsoft Excel Driver (*.xls)}; ReadOnly=False;DBQ=%ls"
#define EXPORT_TEMPLATE_VARIABLE   L"_QUILLMARSH_REPORT_TEMPLATE_JET_DSN_XLS"
#else
#define EXPORT_DEFAULT_XLS_CONNECT L"DRIVER={Microsoft Excel Driver (*.xls, *.xlsx, *.xlsm, *.xlsb)}; ReadOnly=False; DBQ=%ls"
#define EXPORT_TEMPLATE_VARIABLE   L"_QUILLMARSH_REPORT_TEMPLATE_ACE_DSN_XLS"
#endif

namespace {

/* ---- text at the boundaries ---- */

template <size_t N>
std::wstring exportWideField(const char (&field)[N])
{
    // The field's full size is passed along, so a text that fills it without a terminator is read
    // no further than N characters. The extra zeroed element ends the result.
    std::vector<WChar> out(N + 1, 0);
    qxData_wideFromCp1252Field(out.data(), out.size(), field, N);
    return out.data();
}

std::vector<TChar> exportTChars(const std::wstring& text)
{
    // Allows four TChars for each wide character, for builds where TChar is a byte and one
    // character may need several. The buffer starts zeroed and its last element is withheld from
    // the conversion, so the text stays terminated. Callers must keep the vector alive while they
    // use its data().
    std::vector<TChar> out(4 * text.size() + 1, 0);
    qxTChar_fromwcs(out.data(), text.c_str(), out.size() - 1);
    return out;
}

std::wstring exportWide(const TChar* text)
{
    if (!text)
        return std::wstring();
    // One wide character for each TChar is enough, as the conversion in this direction does not
    // lengthen the text. A null text becomes an empty string.
    std::vector<WChar> out(qxTChar_strlen(text) + 1, 0);
    qxTChar_towcs(out.data(), text, out.size() - 1);
    return out.data();
}

std::wstring exportText(const wchar_t* text) { return text ? text : L""; }

/* A folder of the report options with its configuration variables expanded. */
std::wstring exportExpandedFolder(const wchar_t* folder)
{
    // An empty result means "no folder", and reportFile_exportTable then leaves out that kind of
    // output.
    if (!folder || !*folder)
        return std::wstring();
    std::vector<TChar> expression = exportTChars(folder);
    std::vector<TChar> expanded(MAXFILELENGTH, 0);
    // When the expansion fails or yields nothing, the text is used as it was entered, so a folder
    // without variables still works.
    if (qxConfig_expandN(expanded.data(), expression.data(), MAXFILELENGTH - 1) != QX_SUCCESS || !expanded[0])
        return folder;
    return exportWide(expanded.data());
}

std::wstring exportJoin(std::wstring folder, const wchar_t* baseName, const wchar_t* extension)
{
    // A separator is added only where the folder lacks one. The extension is appended, not
    // replaced, so a report called "Job 1.2" gives "Job 1.2.csv".
    if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\')
        folder += L'/';
    return folder + baseName + L'.' + extension;
}

/* The path with its extension replaced. */
std::wstring exportWithExtension(const std::wstring& path, const wchar_t* extension)
{
    size_t slash = path.find_last_of(L"/\\");
    size_t dot = path.rfind(L'.');
    // A dot before the last separator belongs to a folder. "/out/run.txt" with "tmp" gives
    // "/out/run.tmp", while "/out.v2/run" gives "/out.v2/run.tmp".
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return path + L'.' + extension;
    return path.substr(0, dot + 1) + extension;
}

bool exportExists(const std::wstring& path) { return qxFile_existsW(path.c_str()); }

int exportRename(const std::wstring& from, const std::wstring& to)
{
    // Both vectors must live until the call is done, so they are named here and not built inside
    // the argument list.
    std::vector<TChar> f = exportTChars(from), t = exportTChars(to);
    return qxFile_renameOver(f.data(), t.data()) == 0 ? QX_SUCCESS : QX_ERROR;
}

FILE* exportOpen(const std::wstring& path, const wchar_t* mode)
{
    std::vector<TChar> p = exportTChars(path), m = exportTChars(mode);
    return qxFile_fopen(p.data(), m.data());
}

bool exportWriteLine(FILE* file, const std::wstring& line)
{
    std::vector<TChar> text = exportTChars(line);
    return qxFile_writeString(text.data(), file, true) == QX_SUCCESS;
}

/* One record of a work file: its lines joined while a quoted field is open (the line
   breaks inside it kept as written), without the record's own line end; false at the end
   of the file. */
bool exportReadRecord(FILE* file, std::wstring& record)
{
    record.clear();
    TChar chunk[512];
    bool any = false, quoted = false;
    // A read brings at most 511 characters, so a long line arrives in several pieces, and the
    // quote state has to carry over from one to the next.
    while (qxFile_readString(chunk, 512, file, true))
    {
        any = true;
        const size_t from = record.size();
        record += exportWide(chunk);
        // Scans just the new piece, because going over earlier characters again would flip the
        // state twice. A doubled quote flips it two times and so leaves it as it was.
        for (size_t i = from; i < record.size(); ++i)
            quoted = record[i] == L'"' ? !quoted : quoted;
        if (!quoted && !record.empty() && record.back() == L'\n')
        {
            record.pop_back();
            if (!record.empty() && record.back() == L'\r')
                record.pop_back();
            return true;
        }
        // A last record without a line end, or with a quote still open, ends here and is returned
        // through any.
        if (qxFile_feof(file))
            break;
    }
    return any;
}

/* ---- queries ---- */

std::wstring exportReplaceTable(const wchar_t* query, const std::wstring& quotedTable)
{
    std::wstring out = exportText(query);
    const std::wstring marker = L"<TABLE>";
    // Continues behind the inserted name, so a table name that itself contained the marker could
    // not make the loop run forever.
    for (size_t at = out.find(marker); at != std::wstring::npos; at = out.find(marker, at + quotedTable.size()))
        out.replace(at, marker.size(), quotedTable);
    return out;
}

/* One SELECT statement: it begins with SELECT and holds no ';' outside quotes except a
   final one, so a stored query cannot run a second statement. */
bool exportIsOneSelect(const std::wstring& query)
{
    size_t first = query.find_first_not_of(L" \t\r\n");
    // Seven characters are the word SELECT and the one after it. This also guarantees that
    // query[first + 6] below exists.
    if (first == std::wstring::npos || query.size() - first < 7)
        return false;
    std::wstring word = query.substr(first, 6);
    for (wchar_t& c : word)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    // The character after the word must separate it, so "SELECT*" and "select (" pass while
    // "SELECTED" does not.
    wchar_t after = query[first + 6];
    if (word != L"SELECT" || !(std::iswspace(static_cast<wint_t>(after)) || after == L'*' || after == L'('))
        return false;
    wchar_t quote = 0;
    for (size_t i = first; i < query.size(); ++i)
    {
        wchar_t c = query[i];
        if (quote)
        {
            if (c == quote)
                quote = 0;   /* a doubled quote closes and opens again */
        }
        else if (c == L'\'' || c == L'"' || c == L'`' || c == L'[')
            quote = c == L'[' ? L']' : c;
        else if (c == L';')
            return query.find_first_not_of(L" \t\r\n", i + 1) == std::wstring::npos;
    }
    // A quote left open at the end also fails the test, since the extent of the statement is then
    // unknown.
    return quote == 0;
}

void exportQueryFailed(const std::wstring& query)
{
    errorMsg_logMessageV(-120, 3, true, TEXT("ERROR: Sql query failed creating output report file:\n\n '%ls'"),
                         query.c_str());
}

/* ---- rows ---- */

/* The rows of one table as the work file receives them; each source owns its row. */
class RowSource
{
public:
    virtual ~RowSource() = default;
    /* The next row, or null after the last. */
    virtual const MS_sqldaW* next() = 0;
    /* The name of column i of the row last given. */
    virtual std::wstring columnName(int i) const = 0;
};

// Owns the cursor as well as the row. The writer sets open after a successful open, and the
// destructor closes the cursor only then, but releases the row descriptor in either case. next()
// refills the same row, so values must be used before the following call.
class CursorRows : public RowSource
{
public:
    UInt16    id = 0;
    bool      open = false;
    MS_sqldaW row{};
    ~CursorRows() override
    {
        qxDB_freeSQLDADescriptor(&row);
        if (open)
            qxDB_closeCursorByID(id);
    }
    const MS_sqldaW* next() override { return qxDB_fetchRowByID(&row, id) == 0 ? &row : nullptr; }
    // The names come from the fetched row, so they are there only after next() has delivered one.
    // A missing name becomes empty.
    std::wstring columnName(int i) const override { return row.name && row.name[i] ? row.name[i] : L""; }
};

/* The rows of a native report file; a column a row lacks is null in it. */
class XmlRows : public RowSource
{
public:
    ReportXmlRows source;
    const MS_sqldaW* next() override { return source.next(); }
    // Taken from the template row that the whole file is read through, so a column missing from a
    // particular row still has its name.
    std::wstring columnName(int i) const override { return source.templ.name[i] ? source.templ.name[i] : L""; }
};

/* The native rows: the first AllRows of the report file, read through its column names. */
bool exportOpenXmlRows(XmlRows& rows, const std::wstring& path)
{
    return exportExists(path) && reportXml_openRows(&rows.source, path.c_str());
}

/* The path of a table's native report file in the store's folder. */
std::wstring exportReportFile(const wchar_t* tableName, bool nativeMode)
{
    wchar_t path[MAXFILELENGTH] = L"";
    // An empty string tells the caller that no file name could be made.
    if (disciplineFile_buildReportFileName(path, tableName, L"xml", !nativeMode) != QX_SUCCESS)
        return std::wstring();
    return path;
}

/* A value as one CSV field: quoted when it holds ',', '"', CR or LF, inner quotes
   doubled. */
std::wstring exportCsvField(const wchar_t* value)
{
    const std::wstring wide = exportText(value);
    std::vector<TChar> text = exportTChars(wide);
    TChar* field = nullptr;
    const bool lineBreak = wide.find_first_of(L"\r\n") != std::wstring::npos;
    // The formatter allocates the field, so it is copied and then freed here. Line breaks need the
    // extra argument to force the quotes; without them exportReadRecord would take the break for
    // the end of the record.
    qxStringToken_formatCSVExt(&field, text.data(), TEXT(","), TEXT("\""), TEXT("\""), lineBreak);
    std::wstring out = exportWide(field);
    qxStringDynamic_free(&field);
    return out;
}

/* Splits a work-file line at ',' outside double quotes: quotes removed (a doubled one
   kept once), leading blanks dropped, the database layer's escapes undone. */
std::vector<std::wstring> exportSplitCsv(const std::wstring& line)
{
    // Starts with one field, so an empty line yields one empty field. The line a, "x ""y"", z",
    // splits into three: a, then x "y", z, then an empty one.
    std::vector<std::wstring> fields(1);
    bool quoted = false, leading = true;
    for (size_t i = 0; i < line.size(); ++i)
    {
        wchar_t c = line[i];
        if (quoted)
        {
            // Looks one character ahead: two quotes stand for one kept quote and both are
            // consumed, a single one closes the quoted part.
            if (c == L'"' && i + 1 < line.size() && line[i + 1] == L'"')
                fields.back() += L'"', ++i;
            else if (c == L'"')
                quoted = false;
            else
                fields.back() += c;
        }
        else if (c == L'"')
            quoted = true, leading = false;
        else if (c == L',')
            fields.emplace_back(), leading = true;
        else if (!(leading && c == L' '))
            fields.back() += c, leading = false;
    }
    // Escapes are undone after the split, so that a comma or quote they produce is not taken for a
    // separator.
    for (std::wstring& field : fields)
    {
        std::vector<WChar> plain(field.size() + 1, 0);
        qxDBUtils_unconvertStringN(plain.data(), field.c_str(), field.size());
        field = plain.data();
    }
    return fields;
}

bool exportIsNumeric(const std::wstring& value)
{
    // Decides the alignment only, so the test is loose: "-1.5" passes and so does "1.2.3", while
    // an empty value, a lone "-" and "1e5" do not.
    size_t start = !value.empty() && value[0] == L'-' ? 1 : 0;
    if (value.size() <= start)
        return false;
    for (size_t i = start; i < value.size(); ++i)
        if (!(value[i] == L'.' || (value[i] >= L'0' && value[i] <= L'9')))
            return false;
    return true;
}

std::wstring exportPad(const std::wstring& value, size_t width, bool right)
{
    // A value longer than the column is not cut and pushes the rest of its line to the right. "12"
    // in a column of 8, right-aligned, becomes six blanks, "12" and the four blanks of the gap.
    std::wstring pad(value.size() < width ? width - value.size() : 0, L' ');
    return (right ? pad + value : value + pad) + std::wstring(EXPORT_TEXT_GAP, L' ');
}

/* Writes the text file from the work file (its header line skipped when there is one). */
int exportWriteText(const std::wstring& workPath, const std::wstring& textPath, const std::vector<std::wstring>& names,
                    const std::vector<size_t>& widths, bool withColumnNames)
{
    // Written beside the target and renamed over it at the end, so an old text file survives a
    // failed write.
    std::wstring fresh = textPath + L".new";
    FILE* out = exportOpen(fresh, L"w");
    if (!out)
    {
        errorMsg_logMessageV(-119, 3, true, TEXT("ERROR: Couldn't overwrite temporary file: '%ls'\n"), fresh.c_str());
        return QX_ERROR;
    }
    bool ok = true;
    if (withColumnNames && !names.empty())
    {
        std::wstring header;
        size_t rule = 0;
        for (size_t i = 0; i < names.size(); ++i)
        {
            header += exportPad(names[i], widths[i], false);
            // Columns of 8 and 10 characters give a rule of 12 + 14 = 26 dashes, as long as the
            // padded heading above it.
            rule += widths[i] + EXPORT_TEXT_GAP;
        }
        ok = exportWriteLine(out, header) && exportWriteLine(out, std::wstring(rule, L'-'));
    }
    /* binary, so a CR inside a quoted value stays */
    FILE* work = exportOpen(workPath, L"rb");
    if (work)
    {
        std::wstring line;
        // Must match the condition under which reportFile_writeTableFiles put a header into the
        // work file; otherwise a data row would be skipped or the names printed twice. Names stay
        // empty when the source gave no row, and then there is no header either.
        bool header = withColumnNames && !names.empty();
        while (ok && exportReadRecord(work, line))
        {
            if (header)
            {
                header = false;
                continue;
            }
            std::vector<std::wstring> fields = exportSplitCsv(line);
            std::wstring text;
            // Runs to the longer of the two lists. Missing fields are filled with blanks to keep
            // the columns, and fields beyond the known widths get just the gap.
            for (size_t i = 0; i < std::max(fields.size(), widths.size()); ++i)
            {
                size_t width = i < widths.size() ? widths[i] : 0;
                if (i < fields.size())
                    text += exportPad(fields[i], width, exportIsNumeric(fields[i]));
                else
                    text += exportPad(std::wstring(), width, true);
            }
            ok = exportWriteLine(out, text);
        }
        qxFile_fclose(work);
    }
    // The close comes first in the expression so that it happens even after an earlier failure.
    // Its result counts, because buffered text may reach the disk only then.
    ok = qxFile_fclose(out) == 0 && ok;
    if (!ok || exportRename(fresh, textPath) != QX_SUCCESS)
    {
        _wremove(fresh.c_str());
        errorMsg_logMessageV(-119, 3, true, TEXT("ERROR: Couldn't overwrite temporary file: '%ls'\n"), textPath.c_str());
        return QX_ERROR;
    }
    return QX_SUCCESS;
}

int exportWriteXml(const std::wstring& source, const std::wstring& xmlPath)
{
    XmlDomRef dom = nullptr;
    int status = QX_ERROR;
    // Stops at the first step that fails, leaving the status at error. The document is freed below
    // whenever it was created, including after a failed load.
    if (exportExists(source) && mdlXMLDom_create(&dom) == SUCCESS && mdlXMLDom_load(dom, source.c_str()) == SUCCESS)
        status = reportXml_saveDocument(dom, xmlPath.c_str());
    if (dom)
        mdlXMLDom_free(dom);
    if (status != QX_SUCCESS)
        errorMsg_logMessageV(-119, 3, true,
                             TEXT("WARNING: Couldn't output XML Report: '%ls'. Please check file permissions and ")
                             TEXT("ensure the output path exists and the file is not already open in your XML Editor."),
                             xmlPath.c_str());
    return status;
}

} // namespace

/* ---- one table ---- */

int reportFile_writeTableFiles(const wchar_t* query, const wchar_t* textPath, const wchar_t* csvPath,
                               const wchar_t* xmlPath, const wchar_t* tableName, bool withColumnNames)
{
    const std::wstring text = exportText(textPath), csv = exportText(csvPath), xml = exportText(xmlPath);
    // At least one output path is needed. An empty or null path means that this kind is not
    // wanted.
    if ((text.empty() && csv.empty() && xml.empty()) || !tableName)
        return QX_ERROR;
    const bool nativeMode = gSettings.dialog.report.iType == 1;
    int status = QX_SUCCESS;
    if (!text.empty() || !csv.empty())
    {
        // Takes the text path, or the CSV path when there is no text: "/out/Job.txt" works through
        // "/out/Job.tmp". An existing file of that name is overwritten.
        const std::wstring work = exportWithExtension(text.empty() ? csv : text, L"tmp");
        FILE* file = exportOpen(work, L"w");
        if (!file)
        {
            /* every export of the table goes through this file: say which are lost */
            std::wstring lost = !text.empty() ? L"text" : L"";
            // Joins the lost kinds into readable wording: "text and CSV", "CSV and XML", or "text,
            // CSV and XML" when the three are wanted.
            if (!csv.empty())
                lost += lost.empty() ? L"CSV" : (xml.empty() ? L" and CSV" : L", CSV");
            if (!xml.empty())
                lost += L" and XML";
            // Without a separator, find_last_of gives npos, and npos + 1 wraps to 0, so the folder
            // comes out empty instead of failing.
            const std::wstring folder = work.substr(0, work.find_last_of(L"/\\") + 1);
            errorMsg_logMessageV(-119, 3, true,
                                 TEXT("ERROR: Couldn't write in the output folder '%ls': the %ls export(s) of the ")
                                 TEXT("table '%ls' were not written.\n"),
                                 folder.c_str(), lost.c_str(), tableName);
            return QX_ERROR;
        }
        std::vector<std::wstring> names;
        std::vector<size_t> widths;
        // Both sources live to the end of this block and rows points to the one in use. An open
        // cursor is therefore closed by its destructor on the early returns too.
        CursorRows cursor;
        XmlRows native;
        RowSource* rows = nullptr;
        if (nativeMode)
        {
            std::wstring source = exportReportFile(tableName, true);
            if (exportOpenXmlRows(native, source))
                rows = &native;
            else
                errorMsg_logMessageV(-119, 3, true,
                                     TEXT("WARNING: Couldn't find report file for export:\n '%ls'\n\n")
                                     TEXT("This report will be skipped."),
                                     source.c_str());
        }
        else
        {
            // A null query is treated like a cursor that could not be opened and is reported in
            // the same way.
            int opened = query ? qxDB_openCursorWithID(&cursor.id, query) : QX_ERROR;
            if (opened == 0)
            {
                cursor.open = true;
                rows = &cursor;
            }
            else
            {
                std::wstring heading = report_format(
                    L"ERROR: Sql query failed creating output report file:\n\n '%ls'", exportText(query).c_str());
                errorMsg_logDBError(heading.c_str(), opened);
            }
        }
        if (!rows)
            status = QX_ERROR;
        bool ok = true;
        const MS_sqldaW* next = nullptr;
        while (ok && rows && (next = rows->next()) != nullptr)
        {
            const MS_sqldaW& row = *next;
            // Names and starting widths are taken from the first row, since a source knows its
            // columns only then. A table without rows therefore gets no heading.
            if (names.empty())
            {
                for (int i = 0; i < row.numColumns; ++i)
                {
                    names.push_back(rows->columnName(i));
                    widths.push_back(std::max<size_t>(EXPORT_MIN_WIDTH, names.back().size()));
                }
                if (withColumnNames)
                {
                    std::wstring header;
                    for (size_t i = 0; i < names.size(); ++i)
                        header += (i ? L"," : L"") + names[i];
                    ok = exportWriteLine(file, header);
                }
            }
            std::wstring line;
            for (int i = 0; i < row.numColumns; ++i)
            {
                std::wstring field = exportCsvField(row.value ? row.value[i] : nullptr);
                // Measures the value in its CSV form, quotes included. A value a,b counts as five
                // characters here, although the text file shows three. The index test guards
                // against a later row with more columns than the first.
                if (static_cast<size_t>(i) < widths.size())
                    widths[static_cast<size_t>(i)] = std::max(widths[static_cast<size_t>(i)], field.size());
                line += (i ? L"," : L"") + field;
            }
            // Tests ok first, so no row is written after a failed header line.
            ok = ok && exportWriteLine(file, line);
        }
        // The work file must be closed before it is read back and renamed: until then part of it
        // may still be buffered, and Windows normally refuses to rename a file that is open.
        ok = qxFile_fclose(file) == 0 && ok;
        if (!ok)
        {
            errorMsg_logMessageV(-119, 3, true, TEXT("ERROR: Couldn't overwrite temporary file: '%ls'\n"), work.c_str());
            _wremove(work.c_str());
            return QX_ERROR;
        }
        // Must come before the CSV step, which renames the work file away.
        if (!text.empty() && exportWriteText(work, text, names, widths, withColumnNames) != QX_SUCCESS)
            status = QX_ERROR;
        if (!csv.empty())
        {
            /* renamed over the old file, so a failure keeps it */
            if (exportRename(work, csv) != QX_SUCCESS)
            {
                errorMsg_logMessageV(-119, 3, true, TEXT("ERROR: Couldn't overwrite temporary file: '%ls'\n"),
                                     csv.c_str());
                _wremove(work.c_str());
                status = QX_ERROR;
            }
        }
        else
            _wremove(work.c_str());
    }
    if (!xml.empty())
    {
        /* In database mode the XML copy is made from the run's own XML document; a table
           that has none (the information table) has no XML copy by design. */
        const std::wstring source = exportReportFile(tableName, nativeMode);
        // In native mode a missing source file is an error, because the rows come from that very
        // file; in database mode the copy is simply left out.
        if ((nativeMode || exportExists(source)) && exportWriteXml(source, xml) != QX_SUCCESS)
            status = QX_ERROR;
    }
    return status;
}

int reportFile_exportTable(const wchar_t* tableName, const wchar_t* baseName, const wchar_t* textDir,
                           const wchar_t* csvDir, const wchar_t* xmlDir, const wchar_t* query, bool doText, bool doCsv,
                           bool doXml, int maxQuery, bool withColumnNames)
{
    if (!tableName || !baseName)
        return QX_ERROR;
    std::wstring text, csv, xml;
    std::wstring folder;
    // The assignment inside the condition is intended: the path is built only when the kind is
    // wanted and its folder is not empty. A wanted kind without a folder is passed over silently,
    // unless no path remains at all, which reportFile_writeTableFiles rejects.
    if (doText && !(folder = exportExpandedFolder(textDir)).empty())
        text = exportJoin(folder, baseName, L"txt");
    if (doCsv && !(folder = exportExpandedFolder(csvDir)).empty())
        csv = exportJoin(folder, baseName, L"csv");
    if (doXml && !(folder = exportExpandedFolder(xmlDir)).empty())
        xml = exportJoin(folder, baseName, L"xml");
    const int mode = gSettings.dialog.report.iType;
    // The native files are found by table name, so no query is passed and none of the database
    // checks below apply.
    if (mode == 1)
        return reportFile_writeTableFiles(nullptr, text.c_str(), csv.c_str(), xml.c_str(), tableName, withColumnNames);
    if (mode != 0)
        return QX_ERROR;
    const std::wstring quoted = report_sqlTableName(tableName);
    if (quoted.empty())
        return QX_ERROR;     /* no reporting database, or a name no driver can quote */
    if (!qxDB_findTable(quoted.c_str()))
        return QX_SUCCESS;   /* the run made no such table */
    std::wstring sql = exportReplaceTable(query, quoted);
    // Checked after the name has replaced the marker, so the length is that of the statement
    // actually sent, and a long table name can push it over the limit. A negative maxQuery counts
    // as zero.
    if (sql.size() > static_cast<size_t>(std::max(0, maxQuery)) || !exportIsOneSelect(sql))
    {
        exportQueryFailed(sql);
        return QX_ERROR;
    }
    return reportFile_writeTableFiles(sql.c_str(), text.c_str(), csv.c_str(), xml.c_str(), tableName, withColumnNames);
}

int reportFile_exportReports(const DICTIONARY_SETTINGS_REPORT* settings)
{
    if (!settings)
        return QX_ERROR;
    const DICTIONARY_SETTINGS_REPORT_FILE& file = settings->file;
    if (!file.iOutputText && !file.iOutputCSV && !file.iOutputXML)
        return QX_ERROR;
    const std::wstring textDir = exportWideField(file.cTXTDirA), csvDir = exportWideField(file.cCSVDirA),
                       xmlDir = exportWideField(file.cXMLDirA);
    // The folders are created once, before the first table. They are expanded just as
    // reportFile_exportTable will expand them, so both arrive at the same place.
    const std::pair<bool, const std::wstring*> outputs[] = {
        {file.iOutputText != 0, &textDir}, {file.iOutputCSV != 0, &csvDir}, {file.iOutputXML != 0, &xmlDir}};
    for (const auto& [on, folder] : outputs)
    {
        std::wstring expanded = on ? exportExpandedFolder(folder->c_str()) : std::wstring();
        if (!expanded.empty())
        {
            std::vector<TChar> path = exportTChars(expanded);
            qxFile_ensurePathExists(path.data(), true);
        }
    }
    const DICTIONARY_SETTINGS_REPORT_SQLQUERY& q = settings->sqlQuery;
    // Five tables are tried whatever the settings say. In database mode that does no harm when the
    // run did not make one of them: reportFile_exportTable finds no such table and returns
    // success.
    const struct
    {
        int         kind;
        const char* query;
        bool        on;
    } tables[] = {
        {REPORT_TABLE_Info, q.cInfoA, true},
        {REPORT_TABLE_Design, q.cDesignA, true},
        {REPORT_TABLE_AllErrors, q.cAllErrorsA, settings->iAllErrors != 0},
        {REPORT_TABLE_ErrorSummary, q.cErrorSummaryA, settings->iErrorSummary != 0},
        {REPORT_TABLE_FeatureSummary, q.cFeatureSummaryA, settings->iFeatureSummary != 0},
        {REPORT_TABLE_Watermarks, q.cWatermarksA, settings->iWaterMarks != 0},
        {REPORT_TABLE_SearchReplace, q.cSearchReplaceA, true},
        {REPORT_TABLE_MatchList, q.cMatchListA, true},
        {REPORT_TABLE_MatchSummary, q.cMatchSummaryA, true},
    };
    // Two names for two purposes: the internal one leads to the table in the store, the user's one
    // names the exported files.
    const std::wstring internalName = exportWideField(settings->cReportNameA);
    const std::wstring userName = exportWideField(settings->cUserReportNameA);
    int status = QX_SUCCESS;
    for (const auto& table : tables)
    {
        if (!table.on)
            continue;
        wchar_t tableName[REPORT_TABLE_NAME_SIZE], baseName[REPORT_TABLE_NAME_SIZE];
        // A failure here or in the export marks the whole result as an error but does not stop the
        // loop, so the remaining tables are still exported.
        if (report_getReportName(tableName, internalName.c_str(), table.kind) != QX_SUCCESS ||
            report_getReportName(baseName, userName.c_str(), table.kind) != QX_SUCCESS)
        {
            status = QX_ERROR;
            continue;
        }
        std::vector<WChar> query(EXPORT_MAX_QUERY + 1, 0);
        qxData_wideFromCp1252Field(query.data(), query.size(), table.query, EXPORT_MAX_QUERY);
        if (reportFile_exportTable(tableName, baseName, textDir.c_str(), csvDir.c_str(), xmlDir.c_str(), query.data(),
                                   file.iOutputText != 0, file.iOutputCSV != 0, file.iOutputXML != 0,
                                   EXPORT_MAX_QUERY, file.iOutputColumnNames != 0) != QX_SUCCESS)
            status = QX_ERROR;
    }
    return status;
}

/* ---- the workbook ---- */

int reportFile_copyTableToSheet(const wchar_t* workbook, const wchar_t* sourceConnect, const wchar_t* reportName,
                                int kind, const wchar_t* targetConnect, const wchar_t* sheetName)
{
    wchar_t table[REPORT_TABLE_NAME_SIZE];
    // workbook is not required, since it appears only in the error message, where a null shows as
    // empty.
    if (!sourceConnect || !targetConnect || !sheetName || report_getReportName(table, reportName, kind) != QX_SUCCESS)
        return QX_ERROR;
    /* the source is the reporting database, whose driver quotes the name */
    const std::wstring quoted = report_sqlTableName(table);
    // When the name cannot be quoted, the plain one is tried and the copy itself reports any
    // failure.
    const wchar_t* source = quoted.empty() ? table : quoted.c_str();
    std::vector<WChar> longText(sizeof gSettings.config.cSqlLongStringA + 1, 0);
    qxData_wideFromCp1252Field(longText.data(), longText.size(), gSettings.config.cSqlLongStringA,
                               sizeof gSettings.config.cSqlLongStringA);
    wchar_t error[1024] = L"";
    // An empty long-text setting is passed as null. The database layer's own status is returned
    // unchanged, so callers must compare with 0 and not with QX_ERROR.
    int status = qxDBWin_copyTableExtW(sourceConnect, source, targetConnect, sheetName,
                                       longText[0] ? longText.data() : nullptr, error);
    if (status != 0)
        errorMsg_logMessageV(-120, 3, true,
                             TEXT("ERROR: Couldn't export Excel spreadsheet '%ls'.\n\nThe database returned the ")
                             TEXT("following error:\n%ls\n"),
                             exportText(workbook).c_str(), error);
    return status;
}

namespace {

bool exportAnswerIsYes(int answer)
{
    return answer == ACTIONBUTTON_OK || answer == ACTIONBUTTON_YES;
}

/* The workbook path, asked when none is given. Empty on Cancel. */
std::wstring exportAskWorkbook()
{
    // params keeps a pointer into this string, so it must live until the file dialog has returned.
    const std::wstring proposal = exportWideField(gSettings.dialog.report.cUserReportNameA) + L".xlsx";
    MSWChar path[MAXFILELENGTH] = L"";
    FileOpenParams params{};
    params.defaultFile = proposal.c_str();
    params.defaultFilter = L"*.xlsx";
    params.filterList = L"*.xlsx, Microsoft Excel Spreadsheet [*.xlsx]";
    params.title = L"Export Report to Microsoft Excel";
    if (mdlDialog_fileCreateExt(path, &params) != SUCCESS || !path[0])
        return std::wstring();
    return path;
}

/* The workbook written beside path and renamed over it once every sheet is in:
   "book.xlsx" gives "book.writing.xlsx" (the driver goes by the extension). */
std::wstring exportWorkbookBeside(const std::wstring& path)
{
    // Uses the last dot, so "a.b.xlsx" gives "a.b.writing.xlsx". A dot in a folder name does not
    // count, and a file without an extension just gets ".writing" at its end.
    const size_t slash = path.find_last_of(L"/\\"), dot = path.rfind(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return path + L".writing";
    return path.substr(0, dot) + L".writing" + path.substr(dot);
}

/* An existing file this export may replace: not held by another program. */
bool exportWritable(const std::wstring& path)
{
    // The mode asks for writing but neither creates nor empties the file, so the old workbook is
    // unchanged by the test. A missing file would fail it, hence the callers' check that it
    // exists.
    FILE* file = exportOpen(path, L"r+b");
    if (!file)
        return false;
    qxFile_fclose(file);
    return true;
}

/* The workbook's path, checked to go into "DBQ=" and to be replaceable, and the work
   workbook beside it (none left from an earlier run) in *beside. Empty on Cancel. */
std::wstring exportPrepareWorkbook(std::wstring path, std::wstring* beside)
{
    int asked = 0;
    // Ends only with a path that passed the checks or with an empty one. After "Yes" the same path
    // is tested again; after "No" it is cleared, so the next round asks for a new one.
    for (;;)
    {
        if (path.empty() && (path = exportAskWorkbook()).empty())
            return std::wstring();
        /* ';' would end the connection's value and braces cannot be quoted in it */
        bool usable = path.find_first_of(L";{}") == std::wstring::npos;
        *beside = exportWorkbookBeside(path);
        // A new workbook needs no write test. A leftover work workbook has to be deleted first,
        // and if that fails the user is asked as for a locked file.
        if (usable && (!exportExists(path) || exportWritable(path)) &&
            (!exportExists(*beside) || _wremove(beside->c_str()) == 0))
            return path;
        std::wstring text = report_format(
            L"WARNING: the file:\n '%ls'\ncannot be written to. Either you don't have permission to write to it, or "
            L"the file is currently locked by another process.\n\nPress 'Yes' to retry after closing any other "
            L"program that may be accessing the file (e.g. Microsoft Excel).\n\nPress 'No' to enter a new file "
            L"name/location.\n\nPress 'Cancel' to abort exporting this document.\n\nRetry?",
            path.c_str());
        int answer = errorMsg_askRetry(&asked, -113, 3, text.c_str());
        if (answer == ACTIONBUTTON_NO)
            path.clear();
        else if (!exportAnswerIsYes(answer))
            return std::wstring();
    }
}

} // namespace

int reportFile_exportToXLS(const wchar_t* path)
{
    if (!loginDialog_loggedIn())
        return QX_ERROR;
#if QM_HOST_V8I
    std::wstring templateFile = exportWideField(gSettings.config.cReportTemplateJetDsnXlsA);
#else
    std::wstring templateFile = exportWideField(gSettings.config.cReportTemplateAceDsnXlsA);
#endif
    // Without a template the built-in connection string can serve instead, but only if the user
    // agrees; any other answer ends the export.
    bool useDefault = templateFile.empty();
    if (useDefault &&
        !exportAnswerIsYes(errorMsg_logMessageV(
            -100, 2, true,
            TEXT("WARNING: The Excel template connection file has not been defined.\n\nThe configuration variable ")
            TEXT("'%ls' should contain a valid file path to the connection template.\n\nTry a default XLS ")
            TEXT("connection string?"),
            EXPORT_TEMPLATE_VARIABLE)))
        return QX_ERROR;
    if (gSettings.dialog.report.iType != 0)
    {
        errorMsg_logMessageV(-97, 3, true,
                             TEXT("WARNING: Exporting Native File reports to Microsoft Excel is not yet supported in ")
                             TEXT("Quillmarsh.\nTo export this report, you will need to run the report again using a ")
                             TEXT("discipline which uses the 'Database' storage type for the report output."));
        return QX_ERROR;
    }
    /* the sheets go into a workbook beside the old one, which stays until all are in */
    std::wstring fresh;
    // Asked for only after the login, the template and the storage type have been settled, so the
    // user does not choose a file for an export that cannot start.
    std::wstring workbook = exportPrepareWorkbook(exportText(path), &fresh);
    if (workbook.empty())
        return QX_ERROR;
    const std::wstring database = exportWideField(gSettings.dialog.report.cDatabaseNameA);
    std::vector<TChar> noList(1, 0);
    // A null search path is replaced by an empty list, so both the lookup and the message below
    // have a text to work with.
    const std::wstring searchPath =
        exportWide(gSettings.config.cReportFileDsnDirP ? gSettings.config.cReportFileDsnDirP : noList.data());
    WChar dsnPath[MAXFILELENGTH] = L"";
    if (qxDB_findFileDSN(dsnPath, database.c_str(), searchPath.c_str()) != QX_SUCCESS)
    {
        errorMsg_logMessageV(-119, 3, true,
                             TEXT("ERROR: Couldn't find current reporting datasource '%ls' in path:\n '%ls'.\n\n")
                             TEXT("Please check you have a valid reporting database selected."),
                             database.c_str(), searchPath.c_str());
        return QX_ERROR;
    }
    // A ';' in the path would end the value early, so such a path goes into braces; others are
    // written plainly.
    const std::wstring source = std::wcschr(dsnPath, L';') ? report_format(L"FileDSN={%ls}", dsnPath)
                                                             : report_format(L"FileDSN=%ls", dsnPath);
    std::vector<WChar> target(MAXFILELENGTH + 256, 0);
    // The connection is made to the work workbook, never to the user's chosen path, which is
    // touched only by the final rename.
    if (useDefault)
        std::swprintf(target.data(), target.size(), EXPORT_DEFAULT_XLS_CONNECT, fresh.c_str());
    else
    {
        // A missing template file counts as 1, so it shares the message and the exit with a
        // connection string that could not be built. That nonzero value is what the caller
        // receives.
        int made = qxFile_existsW(templateFile.c_str())
                       ? qxDBWin_createJetConnectStr(target.data(), static_cast<int>(target.size()),
                                                     templateFile.c_str(), fresh.c_str())
                       : 1;
        if (made != 0)
        {
            errorMsg_logMessageV(-119, 3, true,
                                 TEXT("ERROR: Couldn't find Excel template connection file:\n '%ls'.\n\nCheck that ")
                                 TEXT("global configuration file has been correctly configured for export to Excel."),
                                 templateFile.c_str());
            return made;
        }
    }
    const std::wstring internalName = exportWideField(gSettings.dialog.report.cReportNameA);
    const DICTIONARY_SETTINGS_REPORT& report = gSettings.dialog.report;
    const struct
    {
        int            kind;
        const wchar_t* sheet;
        bool           on;
    } sheets[] = {
        {REPORT_TABLE_Design, L"Design_Files", true},
        {REPORT_TABLE_ErrorSummary, L"Error_Summary", report.iErrorSummary != 0},
        {REPORT_TABLE_AllErrors, L"All_Errors", report.iAllErrors != 0},
        {REPORT_TABLE_FeatureSummary, L"Feature_Summary", report.iFeatureSummary != 0},
    };
    int status = QX_SUCCESS;
    for (const auto& sheet : sheets)
    {
        // The first sheet that fails ends the loop. The workbook is then discarded below, so the
        // user gets the complete set of wanted sheets or none.
        if (sheet.on && (status = reportFile_copyTableToSheet(fresh.c_str(), source.c_str(), internalName.c_str(),
                                                              sheet.kind, target.data(), sheet.sheet)) != 0)
            break;
    }
    // Stands before the status check so that the reporting database is attached again after a
    // failed copy as well as a good one.
    qxDB_attachDatabase(database.c_str(), searchPath.c_str());
    if (status != 0)
    {
        _wremove(fresh.c_str());
        return status;
    }
    std::vector<TChar> freshT = exportTChars(fresh);
    // The wait comes first, and the rename is tried only once the work workbook has appeared on
    // disk. If either fails, the work file is removed and an existing workbook stays in place.
    if (qxFile_waitForCreation(freshT.data(), EXPORT_WORKBOOK_WAIT) != QX_SUCCESS ||
        exportRename(fresh, workbook) != QX_SUCCESS)
    {
        _wremove(fresh.c_str());
        errorMsg_logMessageV(-97, 3, true, TEXT("ERROR: The Excel spreadsheet: \n'%ls'\ncould not be created."),
                             workbook.c_str());
        return QX_ERROR;
    }
    // The path travels as one argument of a command, so it is quoted to hold together when it
    // contains blanks. The command is queued, not run at once.
    const std::wstring quotedPath = L"\"" + workbook + L"\"";
    mdlDialog_cmdNumberQueue(true, EXPORT_CMD_LAUNCH, quotedPath.c_str(), nullptr);
    return QX_SUCCESS;
}
