/* Report row writers. */
#include "reportLog.h"
#include <cstdarg>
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

std::wstring format(const wchar_t* format, ...)
{
    wchar_t out[128];
    va_list args;
    va_start(args, format);
    int n = std::vswprintf(out, 128, format, args);
    va_end(args);
    return n < 0 ? std::wstring() : std::wstring(out);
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
        values += format(L", %d", value);
        if (row)
            mdlXMLDomNode_free(qxXMLDomElement_addElementInt32(name, value, row, doc));
    }
    void integer64(const char* name, UInt64 value)
    {
        column(name);
        values += format(L", %llu", static_cast<unsigned long long>(value));
        if (row)
            mdlXMLDomNode_free(qxXMLDomElement_addElementInt64(name, static_cast<Int64>(value), row, doc));
    }
    /* form: the statement's printf form of the value, ", %.3lf" and the like */
    void real(const char* name, double value, const wchar_t* form)
    {
        column(name);
        values += format(form, value);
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
    int write(const wchar_t* failure)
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
            message.replace(at, 2, table);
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
        qxStringDynamic_free(&text);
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
        row.text("Line_Colour", format(L"%u", e.iColour));
    if (o.style)
        row.text("Line_Style", FIELD(e.cLineStyleA));
    if (o.weight)
        row.text("Line_Weight", format(L"%u", e.iWeight));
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
        row.text("FilePos", format(L"%u", filePos));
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
