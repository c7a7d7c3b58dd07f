/* The report run over design files and models: the per-model checks, the run's entry, the
   prompt switch, the replacement of the design-file list and small tally callbacks. */
#include "reportRun.h"
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <set>
#include <string>
#include <vector>
#include "batch.h"
#include "clipBorder.h"
#include "colourTable.h"
#include "conformEngine.h"
#include "conformFunc.h"
#include "conformGlobal.h"
#include "dgnData.h"
#include "disciplineFile.h"
#include "disciplines.h"
#include "featureEdit.h"
#include "featureForest.h"
#include "featureTables.h"
#include "fileDict.h"
#include "mainSettings.h"
#include "mdlColorTable.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlFence.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "mdlStringList.h"
#include "mdlSystem.h"
#include "qxCell.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxDB.h"
#include "qxDgnFile.h"
#include "qxFile.h"
#include "qxFileSearch.h"
#include "qxList.h"
#include "qxStringAsList.h"
#include "qxStringMatchWildcards.h"
#include "qxTChar.h"
#include "reportDialog.h"
#include "reportLog.h"
#include "reportScan.h"
#include "reportTables.h"
#include "scan.h"
#include "server.h"
#include "toolsDrawingScale.h"
#include "toolsFence.h"
#include "toolsServices.h"

// Checks the models of a report run one by one, and holds the prompt switch, list replacement and
// tally callbacks around it. processModel first decides whether a model is checked at all, then
// runs the name, colour table, cell, border and scale checks, loads a reference's branded tables,
// scans when a per-element result is wanted and writes the design row last. ModelRun carries the
// clips and the open transaction through these steps, while counts and verdicts gather in the
// caller's BATCH_PROCESS_Args. The steps share gSettings, including the active scale and the
// feature forest, so their order matters.
#define REPORTRUN_CELLNAME_SIZE 511
#define REPORTRUN_CELLLIB_SIZE  255
#define REPORTRUN_PATTERN_SIZE  511
// Limits only the joined table names in the row about tables that could not be loaded; the fixed
// wording around them comes on top.
#define REPORTRUN_UNLOADED_MAX  255

namespace reportrun {
namespace {

/* ---- text helpers ---- */

std::wstring wide(const TChar* text)
{
    // Settings texts may be null pointers, and they become an empty string here so that callers
    // need no test of their own.
    if (!text)
        return std::wstring();
    // The vector starts out zeroed and the conversion is told of one element fewer than it has, so
    // the last element stays 0 and the text is terminated even when it fills the buffer.
    std::vector<WChar> out(qxTChar_strlen(text) + 1);
    qxTChar_towcs(out.data(), text, out.size() - 1);
    return out.data();
}

// Returns a writable buffer, which suits calls that take a plain TChar pointer. It has at least
// one element, so data() is a valid empty string for empty text. The vector must outlive the call
// that gets its pointer.
std::vector<TChar> tchars(const std::wstring& text)
{
    /* an 8-bit character may take several bytes */
    std::vector<TChar> out(text.size() * 4 + 1);
    qxTChar_fromwcs(out.data(), text.c_str(), out.size() - 1);
    return out;
}

// Null and empty both count as not configured, which is how most optional checks find out that
// they have nothing to do.
bool isSet(const TChar* text)
{
    return text && *text;
}

// The array reference lets the compiler deduce the field's size, so a pointer whose length is
// unknown does not compile here. The output gets the same number of elements because each code
// page 1252 byte becomes one wide character.
template <size_t Size>
std::wstring fromField(const char (&field)[Size])
{
    WChar out[Size];
    qxData_wideFromCp1252Field(out, Size, field, Size);
    return out;
}

bool sameNoCase(const std::wstring& a, const std::wstring& b)
{
    // Folding is done character by character, so texts of different length cannot be equal, and
    // the early return also keeps the index into b within range.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}

// Takes the path by value and changes the copy. Only separators are unified, so C:\a\b.dgn and
// C:/a/b.dgn compare equal, while relative parts and letter case are left as they are.
std::wstring normalised(std::wstring path)
{
    for (wchar_t& c : path)
        if (c == L'\\')
            c = L'/';
    return path;
}

/* The members of a ',' list, blanks trimmed, double quotes grouping a member. */
std::vector<std::wstring> commaMembers(const std::wstring& list)
{
    // For the list A, "B,C" ,,D the result is A then B,C then D: the quoted comma does not split,
    // the quotes are dropped and the empty member between the two commas is left out.
    std::vector<std::wstring> out;
    std::wstring item;
    bool quoted = false;
    auto flush = [&] {
        // Trimming happens after the quotes are gone, so blanks at the ends of a quoted member are
        // removed as well. When a member is all blanks both searches give npos, so testing the
        // first is enough.
        const size_t first = item.find_first_not_of(L" \t"), last = item.find_last_not_of(L" \t");
        if (first != std::wstring::npos)
            out.push_back(item.substr(first, last - first + 1));
        item.clear();
    };
    for (wchar_t c : list)
    {
        if (c == L'"')
            quoted = !quoted;
        else if (c == L',' && !quoted)
            flush();
        else
            item += c;
    }
    // The last member has no comma after it and would be lost without this call. An unclosed quote
    // ends here too, with the rest of the list as one member.
    flush();
    return out;
}

/* ---- the model's run ---- */

struct ModelRun
{
    // Held by reference: the checks write their verdicts and counts straight into the caller's
    // arguments, which must outlive this object.
    BATCH_PROCESS_Args& args;
    DgnModelRefP        model;
    bool                isReference = false;
    bool                isDefault = false;
    ClipVectorPtr       fenceClip;
    ClipVectorPtr       refClip;
    std::vector<TChar>  design;    /* the row's text, written to every row */
    // True only between a successful begin and its end. It lets beginRows and endRows be called
    // repeatedly without opening a second transaction or closing one that was never opened.
    bool                rowsOpen = false;

    ModelRun(BATCH_PROCESS_Args& a, DgnModelRefP m) : args(a), model(m), design(tchars(a.cDesignFile)) {}

    /* the rows of one model go into one transaction in database mode */
    void beginRows()
    {
        // Type 0 is the database report. If the begin call fails the flag stays false and the rows
        // are still written, just without a transaction around them.
        if (!rowsOpen && gSettings.dialog.report.iType == 0)
            rowsOpen = reportLog_beginModelRows() == 0;
    }
    void endRows()
    {
        if (rowsOpen)
            reportLog_endModelRows();
        rowsOpen = false;
    }

    void countError()
    {
        // The per-file counter is optional and may be null, while the run's total is raised in
        // either case.
        if (args.piFileErrors)
            ++*args.piFileErrors;
        ++args.iNumErrors;
    }

    /* A model-wide finding: an individual-error and an error-summary row, as the report has
       them, with no element and a count of 1. */
    void logResult(const std::wstring& text)
    {
        // Writes rows but counts nothing, so a caller whose finding is an error also calls
        // countError. An unusable name template, for example, gets its row without raising the
        // error count.
        const DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
        std::vector<TChar> name = tchars(text);
        if (r.iAllErrors)
            reportLog_unmatchedFeature(args.cReport, design.data(), nullptr, nullptr, 0, 0, model, name.data(),
                                       nullptr, 1, nullptr, nullptr, REPORTLOG_KIND_IndividualErrors);
        if (r.iErrorSummary)
            reportLog_unmatchedFeature(args.cReport, design.data(), nullptr, nullptr, 0, 0, model, name.data(),
                                       nullptr, 1, nullptr, nullptr, REPORTLOG_KIND_ErrorSummary);
    }
};

/* ---- which models are checked ---- */

std::wstring masterFileName()
{
    WChar name[MAXFILELENGTH] = L"";
    qxDgnFile_getActiveDgnName(name, true);
    return normalised(name);
}

// File objects are compared first. When they differ, the names decide, with separators unified and
// case ignored, so the master file opened a second time is still recognised. A model without a
// file name is not taken for the master.
bool isMasterFile(DgnModelRefP model)
{
    DgnFileP file = mdlModelRef_getDgnFile(model);
    if (file && file == mdlDgnFileObj_getMasterFile())
        return true;
    WChar name[MAXFILELENGTH] = L"";
    return mdlModelRef_getFileName(model, name, MAXFILELENGTH) == SUCCESS && name[0] &&
           sameNoCase(normalised(name), masterFileName());
}

/* The reference's part of steps that decide whether it is checked; false when it is not. */
bool prepareReference(ModelRun& run)
{
    BATCH_PROCESS_Args& a = run.args;
    DgnModelRefP model = run.model;
    WChar attached[MAXFILELENGTH] = L"", modelName[QXDGNFILE_MODELNAME_SIZE] = L"";
    mdlRefFile_getStringParameters(attached, MAXFILELENGTH, REFERENCE_FILENAME, model);
    mdlRefFile_getStringParameters(modelName, QXDGNFILE_MODELNAME_SIZE, REFERENCE_MODELNAME, model);
    // An attachment may name no model; the name is then asked of the model itself, and if that is
    // empty too the plain file name is matched against the row.
    if (!modelName[0])
        mdlModelRef_getModelName(model, modelName, QXDGNFILE_MODELNAME_SIZE);
    // Builds the form used by the report's list, file name, comma, model name, for example
    // plan.dgn,Sheet1. The comparison with the row's text then applies the configured wildcard
    // type.
    const std::wstring name = modelName[0] ? std::wstring(attached) + L"," + modelName : std::wstring(attached);
    const bool rowsReference =
        qxDgnFile_isFileNameModelNameInList(name.c_str(), a.cDesignFile, gSettings.config.iWildcardType);

    /* the host keeps no model for an attachment whose file was not found */
    if (!mdlModelRef_getDgnModel(model))
    {
        // A missing reference gets a row of its own only while the missing-references column is
        // off. It is counted either way, and the count goes into the row written for a model that
        // is checked.
        if (!gSettings.dialog.report.design.iMissingRefFiles)
            report_logDesignFile(&a, model, mdlModelRef_getActive(), 0, nullptr, 0);
        ++a.iNumMissingRefs;
        return false;
    }
    if (!rowsReference)
        return false;
    // A file name set by the caller is kept. Otherwise the attached name is searched for through
    // MS_RFDIR, and if that finds nothing the row's own text is used further down.
    if (!a.cFileName[0])
    {
        TChar found[MAXFILELENGTH] = {};
        std::vector<TChar> file = tchars(attached);
        if (qxFile_find(found, file.data(), TEXT("MS_RFDIR"), nullptr) == QX_SUCCESS)
            std::swprintf(a.cFileName, 256, L"%ls", wide(found).c_str());
    }
    // processModel set this to 0, so each accepted model must supply its own end of file before
    // anything scans it.
    gSettings.conformRun.endFilePos = qxDgnFile_getEOF(model);

    ModelInfo info{};
    if (mdlModelRef_getModelInfo(&info, model) == SUCCESS && info.type == 2)
        return false;
    // A reference that leads back into the master file is not checked as a reference, even when it
    // was attached under a differently written path.
    if (mdlModelRef_getModelFlag(model, 1) || isMasterFile(model))
        return false;
    if (gSettings.dialog.report.iClipReference)
    {
        // The boundary goes into the run only when it could be read; otherwise refClip stays empty
        // and the later scans get no reference clip.
        ClipVectorPtr boundary;
        if (mdlClip_getRefBoundary(&boundary, model, 0) == SUCCESS)
            run.refClip = boundary;
    }
    if (!a.cFileName[0])
        std::swprintf(a.cFileName, 256, L"%ls", a.cDesignFile);
    return true;
}

bool prepareMaster(ModelRun& run)
{
    // The master model is checked only when the caller named a file and that file is the active
    // one; for anything else the run leaves the model alone without an error.
    if (!run.args.cFileName[0] || !qxDgnFile_isActive(run.args.cFileName, nullptr))
        return false;
    gSettings.conformRun.endFilePos = qxDgnFile_getEOF(run.model);
    return true;
}

/* ---- naming conventions ---- */

struct Naming
{
    // Points into the settings and is not copied, so the struct is meant to live no longer than
    // the call it is built for.
    const TChar*   templates;
    bool           caseSensitive;
    const wchar_t* invalidName;      /* "%ls": the name */
    const wchar_t* invalidTemplate;  /* "%d": position from 1, "%ls": the template */
};

/* A name no usable template matches counts an error; an unusable template is reported
   with its position (from 1) and matches nothing. True when the name matched. */
bool checkName(ModelRun& run, const Naming& n, const std::wstring& name)
{
    const std::vector<std::wstring> templates = conform_listMembers(n.templates, REPORTRUN_PATTERN_SIZE);
    const std::vector<TChar> text = tchars(name);
    bool matched = false;
    // The loop does not stop at a match, so each unusable template is reported even when another
    // one fits. With two templates, the first matching and the second unusable, a row names
    // template 2 and the result is still true.
    for (size_t i = 0; i < templates.size(); ++i)
    {
        const std::vector<TChar> pattern = tchars(templates[i]);
        bool hit = false;
        if (qxStringMatch_withWildcards(&hit, pattern.data(), text.data(), gSettings.config.iWildcardType,
                                        n.caseSensitive) != QX_SUCCESS)
            run.logResult(report_format(n.invalidTemplate, int(i + 1), templates[i].c_str()));
        else if (hit)
            matched = true;
    }
    if (!matched)
    {
        run.countError();
        run.logResult(report_format(n.invalidName, name.c_str()));
    }
    return matched;
}

void checkNames(ModelRun& run)
{
    WChar file[MAXFILELENGTH] = L"", modelName[MAXFILELENGTH] = L"";
    // When the names cannot be read, neither verdict is touched and no row is written.
    if (qxDgnFile_getFileNameAndModelName(file, modelName, run.model) != QX_SUCCESS)
        return;
    const DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    // Model names are compared with case and file names without it, as the two flags passed to
    // checkName show. Each verdict is set only if its convention is configured.
    if (isSet(c.cConventionModelnameP))
        run.args.bValidModelName =
            checkName(run, {c.cConventionModelnameP, true, L"INVALID MODEL NAME: '%ls'",
                            L"INVALID MODEL NAME CONVENTION FOR TEMPLATE %d VALUE '%ls'"},
                      modelName);
    // The file name is tested for the master and for references from other files, so one file name
    // is not reported again for each reference that lives in the master file.
    const bool ownFile = !run.isReference || !sameNoCase(normalised(file), masterFileName());
    if (ownFile && isSet(c.cConventionFilenameP))
    {
        WChar name[MAXFILELENGTH] = L"", extension[MAXFILELENGTH] = L"";
        qxFile_parseNameW(file, nullptr, nullptr, name, extension);
        std::wstring nameAndExtension = name;
        // The dot is added only when the parsed extension lacks it, so both dgn and .dgn give
        // plan.dgn for the file plan.
        if (extension[0])
            nameAndExtension += (extension[0] == L'.' ? L"" : L".") + std::wstring(extension);
        run.args.bValidFileName =
            checkName(run, {c.cConventionFilenameP, false, L"INVALID DESIGN FILE NAME: '%ls'",
                            L"INVALID FILE NAME CONVENTION FOR TEMPLATE %d VALUE '%ls'"},
                      nameAndExtension);
    }
}

/* ---- colour table ---- */

void checkColourTable(ModelRun& run)
{
    const DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    // With any table allowed, or none listed, the verdict keeps the value the caller gave it.
    if (c.bAllowAnyColourTable || !isSet(c.cColourTablesP))
        return;
    RgbColorDef table[256] = {};
    mdlColor_getColorTable(table, run.model);
    COLOURTABLE_MatchContext context{reinterpret_cast<const unsigned char*>(table), nullptr, true};
    int position = 0;
    // One matching table is enough. The position rises for each file tried, and the error below is
    // reached only after all of them have failed to match.
    for (const std::wstring& name : conform_listMembers(c.cColourTablesP, MAXFILELENGTH - 1))
        if (colourTable_matchFile(tchars(name).data(), position++, &context))
        {
            run.args.bValidColourTable = 1;
            return;
        }
    run.countError();
    run.logResult(L"INVALID COLOUR TABLE");
}

/* ---- signature and title-block cells ---- */

struct CellCheck
{
    bool           on, defaultModelOnly, allowOne;
    const TChar*   cells;
    const TChar*   libraries;
    const wchar_t* multiple;
    const wchar_t* none;
};

void checkCells(ModelRun& run, const CellCheck& k)
{
    if (!k.on || !isSet(k.cells) || (k.defaultModelOnly && !run.isDefault))
        return;
    // One total serves all cell names. Two listed names placed once each give 2 and are reported
    // as multiple, just like one cell placed twice.
    Int32 total = 0;
    for (const std::wstring& cellName : conform_listMembers(k.cells, REPORTRUN_CELLNAME_SIZE))
        for (const std::wstring& library : conform_listMembers(k.libraries, REPORTRUN_CELLLIB_SIZE))
        {
            TChar found[MAXFILELENGTH] = {};
            // A library that is not found, cannot be attached or lacks the cell is passed over
            // without a row. If this happens for all of them the total stays 0, which ends in the
            // row for no cells.
            if (qxFile_find(found, tchars(library).data(), TEXT("MS_CELL"), TEXT(".CEL")) != QX_SUCCESS)
                continue;
            const std::wstring path = wide(found);
            if (qxCell_attachLibrary(nullptr, path.c_str(), nullptr, false, false) != QX_SUCCESS)
                continue;
            WChar cell[MAXFILELENGTH] = L"";
            if (qxCell_findCellWithWildcards(cell, cellName.c_str(), nullptr, nullptr, false, false,
                                             gSettings.config.iWildcardType) != QX_SUCCESS)
                continue;
            conform_processCells(cellName.c_str(), path.c_str(), false, true, UInt8(k.allowOne),
                                 conformFunc_checkCellCountIsOne, run.model, &total, false, false, false, false, 0);
            // The first library that holds the cell settles it. Going on to the next would process
            // the same cell name again and could count its placements twice.
            break;
        }
    // The count is judged only when exactly one cell is asked for; without that setting the cells
    // are processed but no row is written here.
    if (k.allowOne && total != 1)
    {
        run.countError();
        run.logResult(total > 0 ? k.multiple : k.none);
    }
}

/* ---- border sheet, elements outside it ---- */

void checkBorderSheet(ModelRun& run)
{
    const DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    // References, switched-off checks and, where so configured, models other than the default one
    // count as having a valid border, so the design row does not show them as failures.
    if (run.isReference || !c.bCheckBorderSheets || !isSet(c.cBorderSheetsP) ||
        (c.bBorderSheetsDefaultModel && !run.isDefault))
    {
        run.args.bValidBorder = 1;
        return;
    }
    DICTIONARY_SETTINGS_DRAWINGSCALE& scale = gSettings.dialog.tools.drawingScale;
    // A result above 0 means that border references were read. The call also fills the scales
    // taken from the reference in the shared drawing scale settings.
    if (toolsDrawingScale_readBorderRef(&scale.ScaleFromRef, scale.MultiScalesFromRef, c.cBorderSheetsP, run.model) >
        0)
        run.args.bValidBorder = 1;
    else
    {
        run.countError();
        run.logResult(L"NO BORDER SHEET");
    }
}

void checkOutside(ModelRun& run, QXP_Clip_Array_Struct* areas)
{
    const DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    // Elements are tallied only if the settings forbid them outside, a plot shape is configured
    // and border areas were found. A fence rules the check out, since it limits the run to its own
    // area. Where the ignore setting is on, only a certifying run does the check.
    if (!c.bBorderSheetsDisallowOutside || !(run.args.bCertify || !c.bBorderSheetsIgnoreOutside) ||
        !isSet(c.cBorderSheetsPlotShapeP) || !areas || run.fenceClip.IsValid())
        return;
    unsigned first = 0, last = 0;
    qxDgnFile_getGraphicElmPos(run.model, &first, &last);
    int inside = 0, outside = 0;
    // A copy is handed over because the call takes it by move; run.refClip itself is needed again
    // for the element scan in processModel.
    ClipVectorPtr refClip = run.refClip;
    // The arguments after the message reach the callback as variable arguments, where types are
    // not converted. The casts fix what it reads, so order and types must match
    // conform_tallyInsideElements. The flag tells it whether individual error rows are wanted.
    scan_processAllElements(conform_tallyInsideElements, nullptr, first, last, true, nullptr, run.model, 0, 0,
                            ClipVectorPtr(), std::move(refClip), areas, nullptr, false,
                            L"Scanning for elements outside the clipping region...", &inside, &outside,
                            int(gSettings.dialog.report.iAllErrors != 0), static_cast<const TChar*>(run.args.cReport),
                            static_cast<const TChar*>(run.design.data()));
    if (outside == 0)
    {
        run.args.bNoOutsideBorder = 1;
        return;
    }
    if (run.args.piFileErrors)
        *run.args.piFileErrors += outside;
    // The errors are added in bulk instead of through countError, one for each element outside,
    // and the summary row carries the same number as its count.
    run.args.iNumErrors += UInt32(outside);
    if (gSettings.dialog.report.iErrorSummary)
    {
        std::vector<TChar> name =
            tchars(outside == 1 ? L"ELEMENT OUTSIDE BORDER SHAPE" : L"ELEMENTS OUTSIDE BORDER SHAPE");
        reportLog_unmatchedFeature(run.args.cReport, run.design.data(), nullptr, nullptr, 0, 0, run.model,
                                   name.data(), nullptr, outside, nullptr, nullptr, REPORTLOG_KIND_ErrorSummary);
    }
}

/* ---- drawing scale ---- */

double checkDrawingScale(ModelRun& run)
{
    const DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    /* the model's own scale becomes the active one (the active one stays when none is found) */
    if (c.bReportRefsScaleIndependent &&
        toolsDrawingScale_get(&ds.ActiveScale, ds.MultiScales, c.cBorderSheetsP, false, run.model) != QX_SUCCESS &&
        !c.bDrawingScaleAllowNone)
        run.args.iScaleStatus = QX_ERROR;
    double effective = toolsDrawingScale_getEffective();
    if (run.args.iScaleStatus || effective == 0)
    {
        run.countError();
        // From here the default scale is the effective one and is also stored as active, so the
        // value returned for the design row and the one the scan works with agree.
        effective = gSettings.dialog.feature.dDefaultScale;
        /* the rest of the model, its scan included, works at the default scale */
        ds.ActiveScale = effective;
        run.logResult(L"NO SCALE DEFINED");
    }
    return effective;
}

/* ---- branding ---- */

std::wstring fileDsnFolders()
{
    return wide(gSettings.config.cFileDsnDirP);
}

/* Looked for first, so that a missing one is a result row and no warning box; without
   File DSN folders the name is a plain data source. */
bool fileDsnExists(const std::wstring& name)
{
    const std::wstring folders = fileDsnFolders();
    WChar found[MAXFILELENGTH] = L"";
    // With no folders configured there is no file to look for, so the name is accepted and a wrong
    // one shows up only when attaching it fails.
    return folders.empty() || qxDB_findFileDSN(found, name.c_str(), folders.c_str()) == QX_SUCCESS;
}

/* The tables a branded reference loads live only while it is checked: every table root
   hung into the forest meanwhile is taken out again afterwards, also after a failure half
   way through a load. */
struct BrandedTables
{
    // Holds the root pointers present before the load. Membership is by address, so remember must
    // run before any table of the brand is imported.
    std::set<QXLIB_SYMBOLOGYFEATURE*> before;
    bool                              loaded = false;

    void remember()
    {
        for (QXLIB_SYMBOLOGYFEATURE* root = gSettings.featureForest; root; root = root->pNext)
            before.insert(root);
    }
    void removeAdded()
    {
        if (!loaded)
            return;
        // The added roots are collected first and destroyed afterwards, because destroying them
        // during the walk would pull the pNext links out from under the loop.
        std::vector<QXLIB_SYMBOLOGYFEATURE*> added;
        for (QXLIB_SYMBOLOGYFEATURE* root = gSettings.featureForest; root; root = root->pNext)
            if (!before.count(root))
                added.push_back(root);
        for (QXLIB_SYMBOLOGYFEATURE* root : added)
            featureTable_destroyChain(&gSettings.featureForest, root);
        featureTable_addListIds(gSettings.featureForest);
        feature_noteForestChanged();
        loaded = false;
    }
};

// Owns the three texts that the reading call allocates and frees them with the matching MDL call.
// A copy would free them a second time, so the struct stays local to checkBrand.
struct Brand
{
    WChar* discipline = nullptr;
    WChar* database = nullptr;
    WChar* tables = nullptr;
    int    kind = -1;   /* 1 a native discipline, 0 a database */
    ~Brand()
    {
        for (WChar* p : {discipline, database, tables})
            if (p)
                dlmSystem_mdlFree(p);
    }
    static std::wstring text(const WChar* t) { return t ? t : L""; }
};

bool reportToDatabase()
{
    return gSettings.dialog.report.iType == 0;
}

void attachReportDatabase(ModelRun& run)
{
    // Goes back to the report's database after a brand's store was attached. Without a database
    // report or a database name it does nothing.
    if (reportToDatabase() && run.args.cReportDatabase[0])
        qxDB_attachDatabase(run.args.cReportDatabase, run.args.cReportDsnDir);
}

/* Loads the brand's tables that are not loaded yet into the forest; the names that could
   not be loaded go to failed. The status of the last failure, else 0. */
int loadBrandTables(ModelRun& run, BrandedTables& branded, const std::wstring& tables, bool native,
                    const std::wstring& store, bool& leftReportDatabase, std::wstring& failed)
{
    const DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    int status = QX_SUCCESS;
    for (const std::wstring& name : commaMembers(tables))
    {
        const std::vector<TChar> nameT = tchars(name);
        // A table that the user or an earlier load already provides is left alone, so it is not
        // imported twice and not removed with the brand's tables afterwards.
        if (ftm_findTableByName(gSettings.tableList, name.c_str()) ||
            featureTable_findByTableName(gSettings.featureForest, nameT.data(), false))
            continue;
        // Both lists are optional, and an empty one restricts nothing. If a table is missing from
        // the allowed list and also stands in the disallowed one, the row names the allowed list.
        const bool notAllowed =
            isSet(c.cAllowedTableNamesP) &&
            !qxStringAsList_isMember(c.cAllowedTableNamesP, nameT.data(), TEXT(",;"), TEXT(" \t"), true);
        const bool disallowed =
            isSet(c.cDisallowedTableNamesP) &&
            qxStringAsList_isMember(c.cDisallowedTableNamesP, nameT.data(), TEXT(",;"), TEXT(" \t"), true);
        if (notAllowed || disallowed)
        {
            // The row belongs in the report's database, but the brand's store is attached at this
            // point. The connection is switched over for the row and back again below, since the
            // next tables still have to be read from the store.
            if (leftReportDatabase)
                attachReportDatabase(run);
            run.logResult(report_format(notAllowed ? L"BRANDED TABLE '%ls' NOT IN ALLOWED LIST"
                                                   : L"BRANDED TABLE '%ls' IS IN DISALLOWED LIST",
                                        name.c_str()));
            if (leftReportDatabase)
                qxDB_attachDatabase(store.c_str(), fileDsnFolders().c_str());
            continue;
        }
        FEATURE_TABLE_INFO info{};
        qxData_wideToCp1252Field(info.cShortNameA, sizeof info.cShortNameA, name.c_str());
        info.biSelected = 1;
        int loaded = QX_ERROR;
        // Set before the import so that removeAdded also clears away what a failing import may
        // already have hung into the forest.
        branded.loaded = true;
        // loaded starts as an error, so a name refused here takes the same path as a failed import
        // and ends up among the failed names.
        if (featureTable_isSafeTableName(info.cShortNameA))
        {
            if (native)
            {
                loaded = fileDict_getSingleTableInfoA(&info, info.cShortNameA, store.c_str());
                if (loaded == QX_SUCCESS)
                    loaded = featureTable_importTable(&info, &gSettings.featureForest, nullptr, store.c_str(),
                                                      STORAGE_MODE_DICTIONARY, 0, 0);
            }
            else
            {
                loaded = server_readTableInfo(&info, store.c_str(), info.cShortNameA, nullptr);
                if (loaded == QX_SUCCESS)
                    loaded = featureTable_importTable(&info, &gSettings.featureForest, store.c_str(), nullptr,
                                                      STORAGE_MODE_DATABASE, 0, 0);
            }
        }
        if (loaded != QX_SUCCESS)
        {
            // A later success does not clear this, so one failed table is enough to make the whole
            // load report a failure, while the remaining tables are still tried.
            status = loaded;
            failed += (failed.empty() ? L"" : L",") + name;
        }
    }
    return status;
}

/* Step of a branded reference; the status of a failed attach or load, else 0. */
int checkBrand(ModelRun& run, BrandedTables& branded)
{
    Brand brand;
    // Only references with a readable brand go on. The master model, an unbranded file and an
    // unknown kind all count as success.
    if (!run.isReference ||
        dgnData_readDisciplineFromDGN(run.model, nullptr, &brand.discipline, &brand.database, &brand.tables, nullptr,
                                      nullptr, nullptr, &brand.kind) != QX_SUCCESS ||
        brand.kind < 0)
        return QX_SUCCESS;
    const DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    const DICTIONARY_SETTINGS_LOGIN& login = gSettings.login;
    const bool native = brand.kind == 1;
    const bool nativeLogin = login.Type == STORAGE_MODE_DICTIONARY;
    const std::wstring discipline = Brand::text(brand.discipline), database = Brand::text(brand.database);
    const std::wstring store = native ? discipline : database;

    bool matches = false;
    // A brand matches the login when both are of the same kind and name the same store. Discipline
    // names are compared exactly and database names without case, the latter only while the report
    // itself goes to a database.
    if (native == nativeLogin)
        matches = native ? discipline == fromField(login.Discipline)
                         : reportToDatabase() && sameNoCase(database, fromField(login.cDatabaseNameA));
    int status = QX_SUCCESS;
    bool leftReportDatabase = false;
    if (!matches)
    {
        if (c.bBrandingDisableAutoload || (c.bBrandingOverride && gSettings.dialog.report.biBrandingOverride))
            return QX_SUCCESS;
        // A database brand is not loaded under a discipline login. The opposite case goes on,
        // because a discipline is read by name and needs no change of database.
        if (!native && nativeLogin)
            return QX_SUCCESS;
        /* a brand's name is joined into a path or a File DSN's name: one that fails the
           name check names nothing that is there */
        const bool safe = disciplines_isSafeName(store.c_str());
        if (native)
            status = safe && disciplineFile_dirExists(store.c_str()) ? QX_SUCCESS : QX_ERROR;
        else if (safe && fileDsnExists(store))
        {
            // The open transaction belongs to the report's database and has to be ended before
            // another one is attached in its place.
            run.endRows();
            status = qxDB_attachDatabase(store.c_str(), fileDsnFolders().c_str());
            // Set even if the attach failed, because the report's connection may be gone by then
            // and must be restored before the error row is written.
            leftReportDatabase = reportToDatabase();
        }
        else
            status = QX_ERROR;
        if (status != QX_SUCCESS)
        {
            if (leftReportDatabase)
            {
                attachReportDatabase(run);
                run.beginRows();
            }
            run.countError();
            run.logResult(report_format(native ? L"BRANDED WITH MISSING DISCIPLINE '%ls'"
                                               : L"BRANDED WITH MISSING DATABASE '%ls'",
                                        store.c_str()));
            return status;
        }
    }
    std::wstring failed;
    status = loadBrandTables(run, branded, Brand::text(brand.tables), native, store, leftReportDatabase, failed);
    if (leftReportDatabase)
    {
        // The connection comes back first and the transaction is opened on it second, so the rows
        // that follow, starting with the one for failed tables, land in the report.
        attachReportDatabase(run);
        run.beginRows();
    }
    if (!failed.empty())
        run.logResult(
            report_format(L"BRANDED TABLE '%ls' COULD NOT BE LOADED", failed.substr(0, REPORTRUN_UNLOADED_MAX).c_str()));
    return status;
}

/* ---- the per-model function ---- */

bool scanAsked()
{
    const DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    return r.design.iNumElmsPassed || r.design.iNumElmsFailed || r.iFeatureSummary || r.iAllErrors ||
           r.iErrorSummary || r.iWaterMarks;
}

int processModel(DgnModelRefP model, BATCH_PROCESS_Args& a)
{
    ConformPositionS& position = gSettings.conformRun.position;
    // Positions left from the previous model would point into another file, so both are cleared
    // before this one is accepted or refused.
    position.resumeFilePos = 0;
    gSettings.conformRun.endFilePos = 0;

    ModelRun run(a, model);
    if (gSettings.dialog.conform.iClipFence && mdlFence_isDefined())
        run.fenceClip = tools_getFenceClip();
    run.isReference = mdlModelRef_isReference(model);
    // A refused model returns here before areas, rows or tables are set up, so there is nothing to
    // undo. Any return added further down must still end the rows, remove the branded tables and
    // drop the border areas.
    if (run.isReference ? !prepareReference(run) : !prepareMaster(run))
        return QX_SUCCESS;
    run.isDefault = mdlModelRef_isDefault(model);

    const DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    // Drops the areas of an earlier model before asking for this one's. The pointer is used by
    // checkOutside, so they are not dropped again until the end.
    conform_dropBorderAreas();
    QXP_Clip_Array_Struct* areas = conform_getBorderAreas(model);

    run.beginRows();
    checkNames(run);
    checkColourTable(run);
    // The cell checks look at the whole master model. Inside a fence a cell could be missing
    // merely because it lies outside, so they are left out then.
    if (!run.isReference && !run.fenceClip.IsValid())
    {
        checkCells(run, {c.bCheckSignatureCell != 0, c.bSignatureCellDefaultModel != 0, c.bSignatureCellAllowOne != 0,
                         c.cSignatureCellCellsP, c.cSignatureCellCellLibsP, L"MULTIPLE SIGNATURE CELLS",
                         L"NO SIGNATURE CELLS"});
        checkCells(run, {c.bCheckTitleBlock != 0, c.bTitleBlockDefaultModel != 0, c.bTitleBlockAllowOne != 0,
                         c.cTitleBlockCellsP, c.cTitleBlockCellLibsP, L"MULTIPLE TITLEBLOCK CELLS",
                         L"NO TITLE BLOCK CELLS"});
    }
    checkBorderSheet(run);
    checkOutside(run, areas);
    // Runs before the scan, because it may replace the active scale that the scan works with.
    const double drawingScale = checkDrawingScale(run);

    BrandedTables branded;
    branded.remember();
    const int brandStatus = checkBrand(run, branded);

    // The brand's status is what the function returns when no scan is wanted; a scan puts its own
    // status in its place.
    int status = brandStatus;
    bool abort = false;
    if (scanAsked())
    {
        status = report_scanModel(model, a.cReport, a.cReportName, a.piFileErrors, &a.iNumErrors, &a.iNumPassed,
                                  run.fenceClip, run.refClip, !a.bCertify, &abort, a.cDesignFile, a.cLevels,
                                  a.iListPosition, a.iListCount);
        // An abort is passed on through the arguments so the caller can stop the run, yet the
        // design row and the clean-up below still happen for this model.
        if (abort)
        {
            a.bAbort = true;
            status = QX_ERROR;
        }
    }

    if (a.piModels)
        ++*a.piModels;
    WChar multi[256] = L"";
    qxData_wideFromCp1252Field(multi, 256, gSettings.dialog.tools.drawingScale.MultiScales,
                               sizeof gSettings.dialog.tools.drawingScale.MultiScales);
    // Written last because it reports the verdicts and counts that the steps above have put into
    // the arguments, and before endRows so that it shares the transaction.
    report_logDesignFile(&a, model, mdlModelRef_getActive(), drawingScale, multi, unsigned(a.iNumMissingRefs));
    run.endRows();

    // The branded tables go only after the scan has used them; left in place, they would also
    // apply to the next model.
    branded.removeAdded();
    conform_dropBorderAreas();
    return status;
}

/* ---- prompts ---- */

bool sPromptsBlocked = false;

void* sGlobalSettings = nullptr;

} // namespace
} // namespace reportrun

void report_generate(int mode)
{
    // Runs before the batch starts; any mode other than 0 is passed on as true.
    reportOpts_setWatermarkSettings(nullptr);
    batch_report_generate(mode != 0);
}

int report_processModelsFunc(DgnModelRefP model, BATCH_PROCESS_Args** args)
{
    // The callback gets the address of the caller's pointer, so both levels are tested before the
    // arguments are bound to a reference.
    if (!model || !args || !*args)
        return QX_ERROR;
    return reportrun::processModel(model, **args);
}

bool report_blockMSPrompts(int mode)
{
    bool own = false;
    qxConfig_getBoolean(TEXT("_QUILLMARSH_BATCH_SUPPRESS_PROCESS_STATE"), &own);
    if (own)
    {
        // 1 blocks and 0 unblocks; any other mode changes nothing and merely asks for the state.
        // The same holds for the host's state below.
        if (mode == 0 || mode == 1)
            reportrun::sPromptsBlocked = mode == 1;
        return reportrun::sPromptsBlocked;
    }
    // Read before the switch, so the caller learns which state was in force and can put it back
    // afterwards.
    const bool before = mdlSystem_getBatchProcessingState() != BATCHPROCESSING_None;
    if (mode == 0 || mode == 1)
        mdlSystem_setBatchProcessingState(mode == 1 ? BATCHPROCESSING_Processing : BATCHPROCESSING_None, nullptr);
    return before;
}

int report_replaceWithModel(DgnModelRefP model)
{
    MSDialog*   db = nullptr;
    RawItemHdr* listBox = nullptr;
    StringList* list = nullptr;
    const int status = reportDialog_getItems(&db, &listBox, &list);
    if (status != QX_SUCCESS || !db)
        return status != QX_SUCCESS ? status : QX_ERROR;
    // The list box lets go of its string list before that list is destroyed, so it is not left
    // drawing from freed memory while the new list is built.
    if (listBox)
        mdlDialog_listBoxSetStrListP(listBox, nullptr, 2);
    /* the shown list is the report's own: it goes through its owner, which forgets it */
    if (list == reportFile_getList())
        reportFile_destroyList();
    else if (list)
        mdlStringList_destroy(list);
    return reportHooks_initModelStringList(db, listBox, model);
}

int reportLog_countModelTypes(const ModelIndexItem* item, DgnModelRefP, va_list args)
{
    // The arguments are two int pointers, design count first and sheet count second. Either may be
    // null, which leaves that type uncounted.
    int* design = va_arg(args, int*);
    int* sheet = va_arg(args, int*);
    if (!item)
        return 0;
    // Type 0 raises the design count and type 1 the sheet count; models of other types are in
    // neither, so the sum can be below the number of models.
    const int type = mdlModelItem_getType(item);
    if (type == 0 && design)
        ++*design;
    else if (type == 1 && sheet)
        ++*sheet;
    return 0;
}

int reportFunc_tallyAdditions(void* member, va_list args)
{
    // The caller must pass a counter, a file position and a model in this order and with these
    // types, as variable arguments are not checked.
    int*         counter = va_arg(args, int*);
    UInt32       filePos = va_arg(args, UInt32);
    DgnModelRefP model = va_arg(args, DgnModelRefP);
    const auto*  element = static_cast<const REPORT_LIST_ELEMENT*>(member);
    // The comparison is strict: with a file position of 500, an element at 500 is not counted and
    // one at 501 is.
    if (element && counter && element->model == model && element->filePos > filePos)
        ++*counter;
    return 0;
}

int reportFunc_tallyMatchingModel(void* member, va_list args)
{
    int*         counter = va_arg(args, int*);
    DgnModelRefP model = va_arg(args, DgnModelRefP);
    Int64*       earliest = va_arg(args, Int64*);
    Int64*       latest = va_arg(args, Int64*);
    const auto*  element = static_cast<const REPORT_LIST_ELEMENT*>(member);
    if (!element || element->model != model)
        return 0;
    // Counted before the element is read, so one that cannot be read still counts but leaves the
    // times unchanged. Without time pointers no read is done at all.
    if (counter)
        ++*counter;
    if (!earliest && !latest)
        return 0;
    MSElement el;
    if (mdlElement_read(&el, model, element->filePos) != SUCCESS)
        return 0;
    // The cast drops the fraction, so 1999 milliseconds become 1 second.
    const Int64 modified = Int64(el.ehdr.lastModified / 1000.0);   /* milliseconds to seconds */
    // 0 stands for no time yet, so the caller starts both values at 0. Times of 1700 and then 1600
    // leave 1600 as the earliest and 1700 as the latest.
    if (earliest && (*earliest == 0 || *earliest > modified))
        *earliest = modified;
    if (latest && (*latest == 0 || *latest < modified))
        *latest = modified;
    return 0;
}

int reportFunc_filterModelsFromPath(wchar_t* text)
{
    if (!text || !*text)
        return QX_ERROR;
    std::wstring first;
    bool quoted = false, found = false;
    // Stops at the first comma outside quotes, so "a,b.dgn",Sheet1 leaves a,b.dgn: the quotes are
    // dropped and the model part is cut off.
    for (const wchar_t* p = text; *p; ++p)
    {
        if (*p == L'"')
            quoted = !quoted;
        else if (*p == L',' && !quoted)
            break;
        else
            first += *p;
    }
    const size_t from = first.find_first_not_of(L" \t"), to = first.find_last_not_of(L" \t");
    if (from != std::wstring::npos)
    {
        first = first.substr(from, to - from + 1);
        found = true;
    }
    // If the part before the comma is empty or blank, the error is returned and the caller's text
    // stays as it was.
    if (!found)
        return QX_ERROR;
    // The result replaces the text in the caller's own buffer. It fits because characters are only
    // ever removed, and the extra element copied is the terminator.
    std::wmemcpy(text, first.c_str(), first.size() + 1);
    return 0;
}

int reportFunc_getOrSetGlobalSettings(void** value, bool set)
{
    if (!value)
        return QX_ERROR;
    // Only the pointer is kept in the single shared slot, so what it points to must live as long
    // as others may fetch it. Setting a null pointer empties the slot.
    if (set)
        reportrun::sGlobalSettings = *value;
    else
        *value = reportrun::sGlobalSettings;
    return 0;
}
