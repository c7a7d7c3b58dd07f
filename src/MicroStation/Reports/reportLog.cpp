/* Report row writers. */
#include "reportLog.h"
#include <cstdarg>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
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
#include "qxDBUtils.h"
#include "qxDgnFile.h"
#include "qxDialogMsgBox.h"
#include "qxFeature.h"
#include "qxString.h"
#include "qxStringDynamic.h"
#include "qxSymbology.h"
#include "qxTChar.h"
#include "qxXMLDomElement.h"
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

namespace reportlog {

bool databaseMode() { return gSettings.dialog.report.iType == 0; }

std::wstring wide(const TChar* text)
{
    if (!text)
        return std::wstring();
    std::vector<WChar> out(4 * qxTChar_strlen(text) + 1, 0);
    qxTChar_towcs(out.data(), text, out.size() - 1);
    return out.data();
}

std::wstring fromField(const char* field, size_t bytes)
{
    std::vector<WChar> out(bytes + 1, 0);
    qxData_wideFromCp1252Field(out.data(), out.size(), field, bytes);
    return out.data();
}
#define FIELD(f) fromField((f), sizeof(f))

/* Cut to its limit first, then quote-doubled, so a cut never splits a doubled quote. */
std::wstring sqlText(const std::wstring& text, size_t limit)
{
    std::wstring cut = text.size() > limit ? text.substr(0, limit) : text;
    std::vector<WChar> out(2 * cut.size() + 1, 0);
    qxDBUtils_convertString(out.data(), cut.c_str());
    return out.data();
}

bool onPostgreSQL()
{
    WChar driver[256] = L"";
    return qxDB_getDatabaseDriverName(driver, 256) == QX_SUCCESS && std::wcsstr(driver, L"PostgreSQL") != nullptr;
}

/* Open model transaction: 0 none, 1 open, 2 open with a savepoint per row. */
int gModelRows = 0;

/* A row built for both stores at once: the statement's column and value lists and the
   Row element of the kind's open document. */
class Row
{
public:
    Row(int kind, const wchar_t* report)
    {
        report_getReportName(table, report, kind);
        CXmlDom**  dom = nullptr;
        CXmlNode** root = nullptr;
        CXmlNode** allRows = nullptr;
        if (reportXml_getDomRefAndRootNode(kind, &dom, &root, &allRows) == QX_SUCCESS && *dom && *root && *allRows)
        {
            doc = *dom;
            rootNode = *root;
            rows = *allRows;
            mdlXMLDom_createElement(&row, doc, L"Row");
        }
    }
    ~Row() { mdlXMLDomNode_free(row); }
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;

    void text(const char* name, const std::wstring& value, size_t limit = 255)
    {
        column(name);
        values += L", '" + sqlText(value, limit) + L"'";
        if (row)
            mdlXMLDomNode_free(qxXMLDomElement_addElementMSWCharP(name, value.c_str(), row, doc));
    }
    void integer(const char* name, int value)
    {
        column(name);
        values += report_format(L", %d", value);
        if (row)
            mdlXMLDomNode_free(qxXMLDomElement_addElementInt32(name, value, row, doc));
    }
    void integer64(const char* name, UInt64 value)
    {
        column(name);
        values += report_format(L", %llu", static_cast<unsigned long long>(value));
        if (row)
            mdlXMLDomNode_free(qxXMLDomElement_addElementInt64(name, static_cast<Int64>(value), row, doc));
    }
    /* form: the statement's printf form of the value, ", %.3lf" and the like */
    void real(const char* name, double value, const wchar_t* form)
    {
        column(name);
        values += report_format(form, value);
        if (row)
            mdlXMLDomNode_free(qxXMLDomElement_addElementDouble(name, value, row, doc));
    }
    void null(const char* name)
    {
        column(name);
        values += L", NULL";
        if (row)
            mdlXMLDomNode_free(qxXMLDomElement_addElementMSWCharP(name, L"", row, doc));
    }

    /* A column named in wide text (sent as given) with its statement value; xml null
       adds no element. */
    void custom(const std::wstring& sqlName, const std::wstring& element, const std::wstring& sqlValue,
                const std::wstring* xml)
    {
        columns += L", " + sqlName;
        values += L", " + sqlValue;
        if (row && xml)
        {
            XmlNodeRef node = nullptr;
            if (mdlXMLDom_createElement(&node, doc, element.c_str()) == SUCCESS)
            {
                mdlXMLDomNode_setValue(node, xml->c_str());
                mdlXMLDomElement_appendChild(row, node);
                mdlXMLDomNode_free(node);
            }
        }
    }

    /* The design-file value and, when the settings ask for them, the model and logical
       name of the model. */
    void names(const std::wstring& designFile, DgnModelRefP model)
    {
        design = designFile;
        if (row)
            mdlXMLDomNode_free(qxXMLDomElement_addElementMSWCharP("Design_File", designFile.c_str(), row, doc));
        int option = gSettings.dialog.report.iDesignFileNameOpt;
        if (option == 0 || option == 4)
            return;
        MSWChar modelName[256] = L"", logical[256] = L"";
        if (model)
        {
            mdlModelRef_getModelName(model, modelName, 256);
            if (mdlModelRef_isReference(model))
                mdlRefFile_getStringParameters(logical, 256, REFERENCE_LOGICAL, model);
        }
        text("Model_Name", modelName);
        text("Reference_Logical_Name", logical, 21);
    }

    /* Appends the Row element, then runs the statement in database mode. */
    int write(const wchar_t* failure, const wchar_t* messageName = nullptr)
    {
        if (row)
        {
            mdlXMLDomElement_appendChild(rows, row);
            mdlXMLDomElement_appendChild(rootNode, rows);
        }
        if (!databaseMode())
            return QX_SUCCESS;
        WChar quoted[2 * REPORT_TABLE_NAME_SIZE + 3];
        if (qxDB_quoteIdentifier(quoted, table) != QX_SUCCESS)
            return QX_ERROR;
        std::wstring sql = L"INSERT INTO ";
        sql += quoted;
        sql += L" (Design_File" + columns + L") VALUES ('" + sqlText(design, designLimit) + L"'" + values + L");";
        const bool savepoint = gModelRows == 2;
        if (savepoint)
            qxDB_processSQL(L"SAVEPOINT report_row;");
        int status = qxDB_processSQL(sql.c_str());
        if (savepoint)
            qxDB_processSQL(status == QX_SUCCESS ? L"RELEASE SAVEPOINT report_row;" : L"ROLLBACK TO SAVEPOINT report_row;");
        if (status != QX_SUCCESS)
        {
            std::wstring message(failure);
            size_t at = message.find(L"%s");
            message.replace(at, 2, messageName ? messageName : table);
            at = message.find(L"%s");
            message.replace(at, 2, sql);
            errorMsg_logDBError(message.c_str(), status);
        }
        return status;
    }

    size_t designLimit = 255;

private:
    void column(const char* name)
    {
        columns += L", ";
        for (const char* p = name; *p; ++p)
            columns += static_cast<wchar_t>(*p);
    }

    wchar_t      table[REPORT_TABLE_NAME_SIZE] = L"";
    std::wstring design, columns, values;
    XmlDomRef    doc = nullptr;
    XmlNodeRef   rootNode = nullptr, rows = nullptr, row = nullptr;
};

const wchar_t* const kAppendFailed = L"ERROR: Couldn't append to report table '%s' using SQL:\n'%s'";

/* The options that the element kinds share. */
struct Options
{
    bool featureType, elementType, level, colour, style, weight, cellName, components, textSize, textHeight,
        textFont, textStyle, dimStyle, dimScale, symbology, full, brief;
};

template <class T> Options optionsOf(const T& o)
{
    return {o.iFeatureType != 0, o.iElementType != 0, o.iElementLevel != 0, o.iLineColour != 0, o.iLineStyle != 0,
            o.iLineWeight != 0,  o.iCellName != 0,    o.iComponentCount != 0, o.iTextSize != 0, o.iTextHeight != 0,
            o.iTextFont != 0,    o.iTextStyle != 0,   o.iDimStyle != 0,     o.iDimScale != 0,   o.iSymbologyDescription != 0,
            o.iFullDescription != 0, o.iPartialDescription != 0};
}

/* The symbology's texts, built once per row. */
struct Symbology
{
    const QXLIB_ELEMENTSYMBOLOGY& element;
    DgnModelRefP                  model;
    QXLIB_SYMBOLOGYDIALOG         dialog{};
    int                           type;
    std::wstring                  defaultName;

    Symbology(const QXLIB_ELEMENTSYMBOLOGY& e, DgnModelRefP m) : element(e), model(m)
    {
        featureDefine_dialogFromSymbology(&dialog, &element);
        type = dialog.iType;
        std::vector<wchar_t> name(256, 0);
        if (featureSym_getDefaultName(&dialog, name.data(), false, 255) == QX_SUCCESS)
            defaultName = name.data();
    }

    /* The description, its items separated by ", ", cut at a ',' at or before 255. */
    std::wstring description(bool brief, bool withType) const
    {
        wchar_t* text = nullptr;
        featureText_getFullDescription(&text, &dialog, L", ", 0, brief, false, withType ? 1 : 0, false, false, false);
        std::wstring out = text ? text : L"";
        qxStringDynamic_freeW(&text);
        if (out.size() > 255)
        {
            size_t comma = out.rfind(L',', 255);
            out.resize(comma == std::wstring::npos ? 255 : comma);
        }
        return out;
    }

    bool isText() const { return type == QXFEATURE_TYPE_Text || type == QXFEATURE_TYPE_Note; }
    bool isDimension() const { return type == QXFEATURE_TYPE_Dimension; }

    std::wstring distance(double uors) const
    {
        TChar text[128];
        qxString_fromUors(text, uors, false, -1);
        return wide(text);
    }
};

/* The attribute columns of an element row, in table order (the individual-error table
   keeps Components after Cell_Name, the summaries after Brief_Description). */
void addAttributes(Row& row, const Options& o, const Symbology& s, const std::wstring& symbology,
                   const std::wstring& full, const std::wstring& brief, bool componentsEarly)
{
    const QXLIB_ELEMENTSYMBOLOGY& e = s.element;
    const bool text = s.isText(), dim = s.isDimension();
    if (o.featureType)
        row.text("Feature_Type", wide(feature_getFeatureTypeName(s.type)));
    if (o.elementType)
        row.text("Element_Type", FIELD(e.cElementTypeNameA));
    if (o.level)
        row.text("MSLevel", FIELD(e.cLevelNameA));
    if (o.colour)
        row.text("Line_Colour", report_format(L"%u", e.iColour));
    if (o.style)
        row.text("Line_Style", FIELD(e.cLineStyleA));
    if (o.weight)
        row.text("Line_Weight", report_format(L"%u", e.iWeight));
    if (o.cellName)
        row.text("Cell_Name", s.type == QXFEATURE_TYPE_Cell ? FIELD(e.cCellNameA) : std::wstring());
    if (o.components && componentsEarly)
        row.integer("Components", e.iCellComponentCount);
    if (o.textSize)
        row.text("Text_Size", text  ? s.distance(e.dTextWidth) + L" x " + s.distance(e.dTextHeight)
                              : dim ? s.distance(e.dDimTextWidth) + L" x " + s.distance(e.dDimTextHeight)
                                    : std::wstring());
    if (o.textHeight)
        row.text("Text_Height", text ? s.distance(e.dTextHeight) : dim ? s.distance(e.dDimTextHeight) : std::wstring());
    if (o.textFont)
        row.text("Text_Font", text ? FIELD(e.cFontNameA) : dim ? FIELD(e.cDimTextFontA) : std::wstring());
    if (o.textStyle)
    {
        std::wstring style = FIELD(e.cTextStyleA);
        row.text("Text_Style", text || dim ? (style.empty() ? L"<none>" : style) : std::wstring());
    }
    if (o.dimStyle)
    {
        std::wstring style = FIELD(e.cDimStyleA);
        row.text("Dim_Style", dim ? (style.empty() ? L"<none>" : style) : std::wstring());
    }
    if (o.dimScale)
    {
        if (dim && e.dDimScale > 0)
            row.real("Dim_Scale", e.dDimScale, L", %lf");
        else
            row.null("Dim_Scale");
    }
    if (o.symbology)
        row.text("Symbology", symbology);
    if (o.full)
        row.text("Full_Description", full);
    if (o.brief)
        row.text("Brief_Description", brief);
    if (o.components && !componentsEarly)
        row.integer("Components", e.iCellComponentCount);
}

/* A result row's name in the first of Symbology, Full_Description and Brief_Description
   that is on. */
void addResultName(Row& row, const Options& o, const std::wstring& name)
{
    if (o.symbology)
        row.text("Symbology", name);
    else if (o.full)
        row.text("Full_Description", name);
    else if (o.brief)
        row.text("Brief_Description", name);
}

std::wstring lastPart(const std::wstring& path)
{
    size_t dot = path.rfind(L'.');
    return dot == std::wstring::npos ? path : path.substr(dot + 1);
}

} // namespace reportlog

using namespace reportlog;

int reportLog_unmatchedFeature(const TChar* report, const TChar* designFile, const QXLIB_ELEMENTSYMBOLOGY* symbology,
                               const void* searchMarker, UInt32 filePos, UInt64 elementId, DgnModelRefP model,
                               const TChar* name, const TChar* newSymbology, int count, const TChar* description,
                               const TChar* secondText, int kind)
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
            if (filePos > 0 && r.detail.error.iFilePos)
                row.integer("FilePos", static_cast<int>(filePos));
            if (filePos > 0 && r.detail.error.iElementID)
                row.integer64("Element_ID", elementId);
            addResultName(row, o, nameW);
        }
        else if (kind == REPORT_TABLE_ErrorSummary)
        {
            addResultName(row, optionsOf(r.summary.error), nameW);
            row.integer("Num_Errors", count);
        }
        else if (kind == REPORT_TABLE_FeatureSummary)
        {
            addResultName(row, optionsOf(r.summary.feature), nameW);
            row.integer("Num_Found", count);
        }
        int status = row.write(kAppendFailed);
        return databaseMode() ? status : QX_SUCCESS;
    }

    Symbology s(*symbology, model);
    switch (kind)
    {
    case REPORT_TABLE_AllErrors:
    {
        const Options o = optionsOf(r.detail.error);
        const bool own = hasName && nameW != s.defaultName;
        const bool withType = !o.featureType && !o.elementType;
        addAttributes(row, o, s, hasName ? nameW : s.defaultName,
                      own ? nameW : (o.full ? s.description(false, withType) : std::wstring()),
                      own ? nameW : (o.brief ? s.description(true, withType) : std::wstring()), true);
        if (r.detail.error.iXCoord || r.detail.error.iYCoord)
        {
            double perMaster = qxDgnFile_getUnitsByModel(model);
            if (perMaster <= 0)
                perMaster = 1;
            if (r.detail.error.iXCoord)
                row.real("XCoord", symbology->origin.x / perMaster, L", %.3lf");
            if (r.detail.error.iYCoord)
                row.real("YCoord", symbology->origin.y / perMaster, L", %.3lf");
        }
        if (r.detail.error.iFilePos)
            row.integer("FilePos", static_cast<int>(filePos));
        if (r.detail.error.iElementID)
            row.integer64("Element_ID", elementId);
        break;
    }
    case REPORT_TABLE_ErrorSummary:
    {
        const Options o = optionsOf(r.summary.error);
        const bool withType = !o.featureType && !o.elementType;
        addAttributes(row, o, s, s.defaultName, o.full ? s.description(false, withType) : std::wstring(),
                      o.brief ? s.description(true, withType) : std::wstring(), false);
        row.integer("Num_Errors", count);
        break;
    }
    case REPORT_TABLE_FeatureSummary:
    {
        const DICTIONARY_SETTINGS_REPORT_SUMMARY_FEATURE& f = r.summary.feature;
        const Options o = optionsOf(f);
        const bool withType = !o.featureType && !o.elementType;
        addAttributes(row, o, s, s.defaultName, o.full ? s.description(false, withType) : std::wstring(),
                      o.brief ? s.description(true, withType) : std::wstring(), false);
        if (f.iFeatureName && hasName)
            row.text("Feature", lastPart(nameW));
        if (f.iFeatureDescr)
            row.text("Description", wide(description));
        if (f.iFullPath && hasName)
            row.text("Full_Name", nameW);
        row.integer("Num_Found", count);
        break;
    }
    case REPORT_TABLE_SearchReplace:
        row.text("Original_Symbology", hasName ? nameW : s.defaultName);
        row.text("New_Symbology", wide(newSymbology));
        row.text("Search_For", wide(description));
        row.text("Replace_With", wide(secondText));
        row.integer("Num_Features", count);
        break;
    case REPORT_TABLE_MatchList:
    {
        double perMaster = qxDgnFile_getUnitsByModel(model);
        if (perMaster <= 0)
            perMaster = 1;
        row.text("Symbology", s.defaultName);
        row.real("XCoord", symbology->origin.x / perMaster, L", '%.3lf'");
        row.real("YCoord", symbology->origin.y / perMaster, L", '%.3lf'");
        row.text("Search_For", wide(description));
        row.text("FilePos", report_format(L"%u", filePos));
        break;
    }
    default: /* match summary */
        row.text("Feature", s.defaultName);
        row.text("Symbology", hasName ? nameW : std::wstring(L"***UNKNOWN***"));
        row.integer("Num_Features", count);
        break;
    }
    int status = row.write(kAppendFailed);
    return databaseMode() ? status : QX_SUCCESS;
}

namespace reportlog {

std::wstring narrowToWide(const char* text) { return fromField(text, std::strlen(text)); }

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
    flush();
    return out;
}

/* Runs one custom check and adds its column to the row; the errors it finds are counted
   after the row's Num_Errors was taken. */
void customCheck(Row& row, REPORT_CUSTOM_Command& check, BATCH_PROCESS_Args& args, DgnModelRefP model,
                 int& errors)
{
    const std::wstring name = report_customColumnName(check);
    WChar quoted[2 * 256 + 3];
    const std::wstring sqlName = qxDB_quoteIdentifier(quoted, name.c_str()) == QX_SUCCESS ? quoted : name;
    if (check.cKeyinA[0])
    {
        /* a message of the model before must not be reported for this one */
        check.cResultA[0] = 0;
        check.cMessageA[0] = 0;
        std::wstring keyin = FIELD(check.cKeyinA) + L" _QUILLMARSH_REPORT_CUSTOM_RESULT", value;
        mdlInput_sendSynchronizedKeyin(keyin.c_str(), 0, INPUTQ_EOQ, nullptr);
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
            const int value = std::atoi(check.cResultA);
            const std::wstring text = std::to_wstring(value);
            row.custom(sqlName, name, text, &text);
        }
        else if (check.iColumnType == 2)
        {
            const double value = std::atof(check.cResultA);
            row.custom(sqlName, name, report_format(L"%.5lf", value), &result);
        }
        else
            row.custom(sqlName, name, L"'" + sqlText(result, 255) + L"'", &result);
    }
    else if (!message.empty())
    {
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
        DPoint3d own{}, base{};
        mdlModelRef_getGlobalOrigin(model, &own);
        if (master && master != model)
            mdlModelRef_getGlobalOrigin(master, &base);
        double perMaster = qxDgnFile_getUnitsByModel(master ? master : model);
        if (perMaster <= 0)
            perMaster = 1;
        origin = {(own.x - base.x) / perMaster, (own.y - base.y) / perMaster, (own.z - base.z) / perMaster};
    }
    const std::wstring drawing = scaleText && *scaleText ? std::wstring(scaleText) : report_format(L"%.3f", drawingScale);
    double refScale = 1;
    if (model && model != master && mdlModelRef_isReference(model))
    {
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
        featureDiscipline = native ? FIELD(gSettings.login.Discipline) : FIELD(gSettings.login.cDatabaseNameA);
        char* names = featureTableInfo_buildNamesFromList(gSettings.tableList);
        featureTables = names ? narrowToWide(names) : std::wstring();
        qxStringDynamic_freeA(&names);
    }
    if (branded)
    {
        const bool folderBrand = useBrand ? brandKind == 1 : native;
        brandedDiscipline = text(folderBrand ? brandDiscipline : brandDatabase);
        brandedTables = text(brandTables);
    }
    for (WChar* p : {brandDiscipline, brandDatabase, brandTables})
        if (p)
            dlmSystem_mdlFree(p);

    const std::wstring report = wide(args->cReport);
    Row row(REPORT_TABLE_Design, report.c_str());
    row.designLimit = 511;
    row.names(args->cDesignFile, model);
    if (d.iMSLevel)
        row.text("MSLevel", args->cLevels);
    if (d.iMasterUnits)
        row.integer("Master_Units", static_cast<int>(std::lround(subPerMaster)));
    if (d.iSubUnits)
        row.integer("Sub_Units", static_cast<int>(std::lround(uorPerSub)));
    if (d.iMasterUnitsLabel)
        row.text("MU_Name", muName, 31);
    if (d.iSubUnitsLabel)
        row.text("SU_Name", suName, 31);
    if (d.iGlobalOrg)
    {
        row.real("Origin_X", origin.x, L", %.3lf");
        row.real("Origin_Y", origin.y, L", %.3lf");
        row.real("Origin_Z", origin.z, L", %.3lf");
    }
    if (d.iRefScale)
        row.text("Ref_Scale", report_format(L"%.3f", refScale));
    if (d.iDgnScale)
        row.text("Drawing_Scale", drawing);
    if (d.iActiveDiscipline)
        row.text("Feature_Discipline", featureDiscipline);
    if (d.iActiveFeatureTables)
        row.text("Feature_Tables", featureTables);
    if (d.iBrandedDiscipline)
        row.text("Branded_Discipline", brandedDiscipline);
    if (d.iBrandedFeatureTables)
        row.text("Branded_Tables", brandedTables);
    if (d.iNumElmsPassed)
        row.integer("Num_Passed", static_cast<int>(args->iNumPassed));
    if (d.iNumElmsFailed)
        row.integer("Num_Errors", static_cast<int>(args->iNumErrors));
    if (d.iMissingRefFiles)
        row.integer("Num_Missing_Refs", static_cast<int>(missingRefs));
    if (d.iValidFileName)
        row.integer("Valid_File_Name", args->bValidFileName ? 1 : 0);
    if (d.iValidModelName)
        row.integer("Valid_Model_Name", args->bValidModelName ? 1 : 0);
    if (d.iCorrectBorder)
        row.integer("Valid_Border", args->bValidBorder ? 1 : 0);
    if (d.iValidColourTable)
        row.integer("Valid_Colour_Table", args->bValidColourTable ? 1 : 0);
    if (d.iNothingOutsideBorder)
        row.integer("No_Outside_Border", args->bNoOutsideBorder ? 1 : 0);
    if (d.iNumDesignModels)
        row.integer("Num_Design_Models", static_cast<int>(args->iNumDesignModels));
    if (d.iNumSheetModels)
        row.integer("Num_Sheet_Models", static_cast<int>(args->iNumSheetModels));
    int errors = 0;
    const int count = d.iNumCustomCmds < 0                          ? 0
                    : d.iNumCustomCmds > REPORT_CUSTOM_COMMANDS_MAX ? REPORT_CUSTOM_COMMANDS_MAX
                                                                    : d.iNumCustomCmds;
    for (int i = 0; i < count; ++i)
        if (gSettings.dialog.report.design.customCmds[i].iEnabled)
            customCheck(row, gSettings.dialog.report.design.customCmds[i], *args, model, errors);
    args->iNumErrors += errors;
    if (args->piFileErrors)
        *args->piFileErrors += errors;
    int status = row.write(L"ERROR: Couldn't append to Design File report table '%s' using SQL statement:\n'%s'",
                           report.c_str());
    return databaseMode() ? status : QX_SUCCESS;
}

int reportLog_updateMissingRefs(BATCH_PROCESS_Args* args)
{
    if (!args)
        return QX_ERROR;
    const std::wstring report = wide(args->cReport);
    wchar_t table[REPORT_TABLE_NAME_SIZE];
    if (report_getReportName(table, report.c_str(), REPORT_TABLE_Design) != QX_SUCCESS)
        return QX_ERROR;
    const std::wstring design(args->cDesignFile);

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
    WChar quoted[2 * REPORT_TABLE_NAME_SIZE + 3];
    if (qxDB_quoteIdentifier(quoted, table) != QX_SUCCESS)
        return QX_ERROR;
    std::wstring sql = std::wstring(L"UPDATE ") + quoted + L" SET Num_Missing_Refs = " +
                       std::to_wstring(args->iNumMissingRefs) + L" WHERE Design_File = '" + sqlText(design, 511) +
                       L"';";
    int status = qxDB_processSQL(sql.c_str());
    if (status != QX_SUCCESS)
        errorMsg_logDBError((std::wstring(L"ERROR: Couldn't update report '") + table + L"' using SQL: '" + sql + L"'")
                                .c_str(),
                            status);
    return status;
}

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
    while (!date.empty() && (date.back() == L'\n'))
        date.pop_back();
    Row row(REPORT_TABLE_Watermarks, report);
    row.designLimit = 511;
    row.names(designFile, nullptr);
    row.text("Action_Date", date);
    row.text("User_Name", user);
    row.text("Feature_Tables", tables);
    row.text("WaterMark_Status", status);
    return row.write(L"ERROR: Couldn't append to WaterMark report table '%s' using SQL:\n'%s'");
}

int reportLog_beginModelRows(void)
{
    if (!databaseMode() || gModelRows)
        return QX_SUCCESS;
    int status = qxDB_beginTransaction();
    if (status == QX_SUCCESS)
        gModelRows = onPostgreSQL() ? 2 : 1;
    return status;
}

int reportLog_endModelRows(void)
{
    if (!gModelRows)
        return QX_SUCCESS;
    gModelRows = 0;
    return qxDB_commitTransaction();
}

int report_checkMaxLoggable(QXLIB_LINKEDLISTNODE*, const wchar_t* reportName)
{
    Int32& disabled = gSettings.dialog.prompts.disabled.iMaxLoggableErrors;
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
