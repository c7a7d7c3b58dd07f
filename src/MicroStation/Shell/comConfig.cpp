/*
 * Fills the settings record from the host's configuration variables, group by group, and releases
 * the texts that the record owns. A read first frees the texts of the previous one and sets a few
 * starting values, then runs the group readers in a fixed order, because later ones use flags and
 * numbers that earlier ones stored. Small helpers settle what an undefined variable does: without
 * a default the field keeps its value, with one it takes the default. Short texts are cut to fixed
 * fields, while long ones hang on pointers that one list names for release. At the end the
 * finished flags narrow the scan types and are handed to the watermark and scan code.
 */
#include <cstdlib>
#include <cstring>
#include <string>
#include "comConfig.h"
#include "comLog.h"
#include "mdlSystem.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "scan.h"
#include "watermark.h"

typedef std::basic_string<TChar> TString;

// The two levels are where readPath and readLogging have their defaults defined on the host.
// Folders mostly use the application level, while the log file and its size limit use the user
// level.
static const int kLevelApplication = 1;
static const int kLevelUser = CFGVAR_LEVEL_User;
#define CLEAR_BYATTRIB_DEFAULT_ID 22224u

/* in the order of the QXWEIGHTING_* slots */
static const TChar* const weightingVariables[QXWEIGHTING_COUNT] = {
    TEXT("_QUILLMARSH_WEIGHTING_LEVEL_NAME"), TEXT("_QUILLMARSH_WEIGHTING_COLOUR"),
    TEXT("_QUILLMARSH_WEIGHTING_WEIGHT"),     TEXT("_QUILLMARSH_WEIGHTING_STYLE"),
    TEXT("_QUILLMARSH_WEIGHTING_CELL_NAME"),  TEXT("_QUILLMARSH_WEIGHTING_TEXTSTYLE"),
    TEXT("_QUILLMARSH_WEIGHTING_TEXTHEIGHT"), TEXT("_QUILLMARSH_WEIGHTING_DIMENSIONSTYLE"),
};

int comConfig_getWeightings(DICTIONARY_SETTINGS* settings)
{
    // A null record is an error here, whereas comConfig_getVariables and comConfig_freeVariables
    // answer it with success.
    if (!settings)
        return QX_ERROR;
    for (int i = 0; i < QXWEIGHTING_COUNT; ++i)
    {
        int value = 0;   /* an unset variable leaves it */
        qxConfig_getInteger(weightingVariables[i], &value);
        // Only the low byte is kept and then read as signed: 100 stays 100, 200 becomes -56 and
        // 300 becomes 44. Values outside -128 to 127 therefore don't survive.
        settings->config.weighting[i] = static_cast<signed char>(value & 0xFF);
    }
    return QX_SUCCESS;
}

/* ---- reading one value ------------------------------------------------------------- */

static bool isBlank(TChar c) { return c == ' ' || c == '\t'; }

/* Blanks and tabs at both ends, then one pair of surrounding double quotes. */
static void trim(TString& text)
{
    // The two ends move inward over blanks first, and only then are the quotes looked at. So
    // blanks inside the quotes are kept: ' "a b " ' becomes 'a b ', and text made only of blanks
    // becomes empty.
    size_t first = 0, last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    // At least two characters are needed, or a single quote would count as both the opening and
    // the closing one.
    if (last - first >= 2 && text[first] == '"' && text[last - 1] == '"')
    {
        ++first;
        --last;
    }
    text = text.substr(first, last - first);
}

static void trimInPlace(TChar* text)
{
    if (!text)
        return;
    // The work is done on a copy, because copying a string onto an overlapping part of itself is
    // undefined for strcpy-like calls.
    TString t(text);
    trim(t);
    qxTChar_strcpy(text, t.c_str());   /* never longer than before */
}

/* The expanded value, false when the variable is undefined. */
static bool expandedValue(const TChar* name, TString* value)
{
    // The host's text is copied into the string and released here, so callers have nothing to
    // free. When the variable is undefined, value is left unchanged.
    TChar* v = qxConfig_getExpandedCfgVar(name);
    if (!v)
        return false;
    *value = v;
    qxConfig_free(v);
    return true;
}

/* The product's 8-bit fields are Windows-1252, whatever the process locale: a name read
   here is compared with the same name read elsewhere. */
static void toField(char* field, size_t size, const TString& text)
{
    // The size must be at least 1, since size - 1 is unsigned and also indexes the last byte. The
    // field is emptied before the conversion and closed after it, so it ends in a zero whatever
    // the conversion does.
    field[0] = 0;
    TString cut = text.substr(0, size - 1);
    qxData_textToCp1252Field(field, size, cut.c_str());
    field[size - 1] = 0;
}

/* text(N), trimmed or not, into an 8-bit field of N + 1; undefined: the default, or kept
   without one. True when the variable is defined. */
template <size_t Size>
static bool readText(const TChar* name, char (&field)[Size], bool trimmed, const char* undefinedValue = nullptr)
{
    TString value;
    if (!expandedValue(name, &value))
    {
        if (undefinedValue)
        {
            // strncat on an emptied field writes a closing zero even when the default is cut,
            // which strncpy would not do.
            field[0] = 0;
            strncat(field, undefinedValue, Size - 1);
        }
        return false;
    }
    // The cut comes before the trimming, so leading blanks use up room: with a field of 5, "
    // abcd" is cut to "  ab" and ends as "ab".
    value = value.substr(0, Size - 1);
    if (trimmed)
        trim(value);
    toField(field, Size, value);
    return true;
}

/* On when the first character is not '0', so an empty value is on. */
static void readSwitch(const TChar* name, UInt8* field)
{
    // The host's value goes through a local, so an undefined variable leaves the field as it was.
    // Callers without a default rely on this to keep what the record already holds.
    bool on = false;
    if (qxConfig_getBoolean(name, &on) == QX_SUCCESS)
        *field = on ? 1 : 0;
}

static void readSwitch(const TChar* name, UInt8* field, bool undefinedValue)
{
    *field = undefinedValue ? 1 : 0;
    // The default is stored first and the plain version then overwrites it only if the variable is
    // defined.
    readSwitch(name, field);
}

static bool readInteger(const TChar* name, Int32* field)
{
    // The local starts with the field's present value and is stored only on success, so a failed
    // read changes nothing. The result tells callers whether the variable gave a number.
    int value = *field;
    if (qxConfig_getInteger(name, &value) != QX_SUCCESS)
        return false;
    *field = value;
    return true;
}

static void readInteger(const TChar* name, Int32* field, Int32 undefinedValue)
{
    *field = undefinedValue;
    // The result can be dropped, because the default is already in the field if the read fails.
    readInteger(name, field);
}

static void readNumber(const TChar* name, double* field, double undefinedValue)
{
    qxConfig_getDoubleWithDefault(name, field, undefinedValue);
}

/* A path that falls back to a default (defined on the host at that level, macros kept);
   with makeFolder its folder (the parent when isFile) is created when missing. */
static void readPath(const TChar* name, MSWChar* field, size_t size, const TChar* defaultValue, int level,
                     bool makeFolder = false, bool isFile = false)
{
    // The buffer is as long as the field and zeroed. The reader is told size - 1, which leaves the
    // last character as the terminator.
    TString buffer(size, 0);
    // The two calls differ only in the folder handling. Both define the default on the host when
    // the variable is missing, so a read can change the host's configuration as well as the
    // record.
    const int status =
        makeFolder ? qxConfig_getExpandedWithDefaultExt(buffer.data(), name, defaultValue, nullptr, level, true, false,
                                                        false, size - 1, isFile, true)
                   : qxConfig_getExpandedWithDefault(buffer.data(), name, defaultValue, nullptr, level, true, false,
                                                     false, size - 1);
    /* a path longer than the field is left out (the reader logs it), never cut into another */
    if (status == QXCONFIG_VALUE_CUT)
        buffer[0] = 0;
    // The field is emptied before the copy, so a path that was left out gives an empty string and
    // not the path of an earlier read.
    field[0] = 0;
    qxTChar_towcs(field, buffer.c_str(), size - 1);
    field[size - 1] = 0;
}

/* A whole value the record owns; null when undefined. */
static TChar* readOwnedText(const TChar* name, bool trimmed = true)
{
    // The host's own buffer is kept and trimmed in place instead of being copied. The caller
    // becomes its owner, and comConfig_freeVariables later gives it back through qxConfig_free.
    TChar* value = qxConfig_getExpandedCfgVar(name);
    if (trimmed)
        trimInPlace(value);
    return value;
}

static TChar* readFileList(const TChar* name)
{
    // Like readOwnedText, but the host first turns the value into a list of files. The returned
    // buffer is owned and released in the same way.
    TChar* value = qxConfig_getExpandedCfgVarFileList(name, true);
    trimInPlace(value);
    return value;
}

static TChar* ownedCopy(const TChar* text)
{
    // Gives the record a text of its own, so that two pointers never share one buffer and each can
    // be released once. A null text gives null.
    TChar* copy = nullptr;
    if (text)
        qxStringDynamic_add(&copy, text);
    return copy;
}

static void replaceChar(TChar* text, TChar from, TChar to)
{
    // One character takes the place of another, so the length stays the same and the text can be
    // changed in its own buffer. A null text is skipped.
    for (; text && *text; ++text)
        if (*text == from)
            *text = to;
}

/* The 29 references the record owns, in one place so reading and releasing agree. */
static TChar** ownedTexts(DICTIONARY_SETTINGS_CONFIG& c, int i)
{
    // The array is built anew on each call, but what is returned is the address of a field in the
    // record, so it stays valid after the array is gone. The index must lie between 0 and
    // COMCONFIG_OWNED_TEXTS - 1.
    TChar** all[] = {
        &c.cConventionModelnameP,       &c.cConventionFilenameP,           &c.cConventionModelnameDescrP,
        &c.cConventionFilenameDescrP,   &c.cConventionModelnameHelpStringP, &c.cConventionFilenameHelpStringP,
        &c.cWatermarkCellExclusionsP,   &c.cAllowedTableNamesP,            &c.cDisallowedTableNamesP,
        &c.cWatermarkCrossP,            &c.cCertifyPrewatermarkKeyinP,     &c.cCertifyPostwatermarkKeyinP,
        &c.cDrawingScaleValuesP,        &c.cColourTablesP,                 &c.cReportIgnoredRefFilesP,
        &c.cSignatureCellCellLibsP,     &c.cTitleBlockCellLibsP,           &c.cBorderSheetsP,
        &c.cFileDsnDirP,                &c.cReportFileDsnDirP,             &c.cWatermarkLevelExclusionsP,
        &c.cSignatureCellCellsP,        &c.cTitleBlockCellsP,              &c.cPlaceBorderKeyinP,
        &c.cBrandingRenameTablesP,      &c.cBorderSheetsPlotShapeP,        &c.cReportCustomCommandsP,
        &c.cReportCustomMvbaP,          &c.cCheckIgnoredLevelsP,
    };
    // A pointer added to the list without raising the count, or the other way round, stops the
    // build. A pointer missing from both isn't noticed, and its text would not be released.
    static_assert(sizeof(all) / sizeof(all[0]) == COMCONFIG_OWNED_TEXTS);
    return all[i];
}

/* ---- the tables, in their order ------------------------------------------------------ */

static void readChecking(DICTIONARY_SETTINGS* s)
{
    // The switches here have no default, so an undefined variable keeps what the record held
    // before the call. The check flags stored here are used later by narrowScanTypes, the
    // watermark symbology and the scan setup.
    DICTIONARY_SETTINGS_CONFIG& c = s->config;
    readSwitch(TEXT("_QUILLMARSH_REPORT_TRACKING"), &c.bReportTracking);
    readSwitch(TEXT("_QUILLMARSH_REPORT_PROMPTMAXLOG"), &c.bReportPromptMaxLog);
    readSwitch(TEXT("_QUILLMARSH_CHECK_CELLS"), &c.bCheckCells);
    readSwitch(TEXT("_QUILLMARSH_CHECK_TEXT"), &c.bCheckText);
    readSwitch(TEXT("_QUILLMARSH_CHECK_TAGS"), &c.bCheckTags);
    readSwitch(TEXT("_QUILLMARSH_CHECK_SHAPESASLINEAR"), &c.bCheckShapesAsLinear);
    readInteger(TEXT("_QUILLMARSH_REPORT_MAXLOGGABLE"), &c.iReportMaxLoggable);
    readSwitch(TEXT("_QUILLMARSH_ALLOW_UNKNOWN_CONFORMING_CELLS"), &c.bAllowUnknownConformingCells);
    readSwitch(TEXT("_QUILLMARSH_CHECK_SHAREDCELLDEF"), &c.bCheckSharedCellDef);
    readSwitch(TEXT("_QUILLMARSH_CHECK_CELLCOMPONENTS"), &c.bCheckCellComponents);
    readSwitch(TEXT("_QUILLMARSH_CHECK_COMPLEXCOMPONENTS"), &c.bCheckComplexComponents);
    readSwitch(TEXT("_QUILLMARSH_WATERMARKS_INSTANTINVALIDATE"), &c.bWatermarksInstantInvalidate);
    readSwitch(TEXT("_QUILLMARSH_DRAFT_BY_RANGES"), &c.bDraftByRanges);
    readSwitch(TEXT("_QUILLMARSH_COPY_DATA_FIELDS"), &c.bCopyDataFields);
    readSwitch(TEXT("_QUILLMARSH_CHECK_DIMENSIONEDITING"), &c.bCheckDimensionEditing);
    readSwitch(TEXT("_QUILLMARSH_SUPPORT_VORNEL"), &c.bSupportVornel);
    readSwitch(TEXT("_QUILLMARSH_DRAFT_MENUS_ORDERBYDESCRIPTION"), &c.bDraftMenusOrderByDescription);
    /* defined and off leaves the user's order alone */
    bool byDescription = false;
    // There are three outcomes: undefined changes nothing, off clears only the flag, and on sets
    // the flag and also the order in the table dialog.
    if (qxConfig_getBoolean(TEXT("_QUILLMARSH_TABLE_ORDERBY_DESCRIPTION"), &byDescription) == QX_SUCCESS)
    {
        c.bTableOrderByDescription = byDescription ? 1 : 0;
        if (byDescription)
            s->dialog.ftm.orderBy = 1;
    }
    readNumber(TEXT("_QUILLMARSH_MAX_ERROR_UORS"), &c.dMaxErrorUors, 0.0);
    readNumber(TEXT("_QUILLMARSH_MAX_REPROJECTED_ERROR_UORS"), &c.dMaxReprojectedErrorUors, 15.0);
    /* a fixed error scale makes the minimum meaningless, so it is not even read */
    TString errorScale;
    // Only one of the two scales is read in a pass, and the other field keeps its earlier value.
    // The text is cut to 256 characters before it is turned into a number.
    if (expandedValue(TEXT("_QUILLMARSH_MAX_ERRORSCALE"), &errorScale))
        c.dMaxErrorScale = qxTChar_atof(errorScale.substr(0, 256).c_str());
    else
        readNumber(TEXT("_QUILLMARSH_MIN_MU_ERRORSCALE"), &c.dMinMuErrorScale, 0.001);
    readSwitch(TEXT("_QUILLMARSH_TEXT_FORCECOLOUROVERRIDEMATCH"), &c.bTextForceColourOverrideMatch);
}

static void readFolders(DICTIONARY_SETTINGS* s)
{
    DICTIONARY_SETTINGS_CONFIG& c = s->config;
    // The two discipline folders are read without being created. The standards folder below passes
    // true and is created when it is missing.
    readPath(TEXT("_QUILLMARSH_DISCIPLINES_DIR"), c.cDisciplinesDirW, 256,
             TEXT("$(QUILLMARSH_SERVER_DIR)\\Standards\\$(QUILLMARSH_STANDARD_NAME)\\Disciplines\\"),
             kLevelApplication);
    readPath(TEXT("_QUILLMARSH_REPORT_DISCIPLINES_DIR"), c.cReportDisciplinesDirW, 256,
             TEXT("$(APPDATA)\\Olvenna Software\\Quillmarsh Client\\Reports\\"), kLevelApplication);
    readPath(TEXT("QUILLMARSH_STANDARDS_DIR"), c.cStandardsDirW, 256, TEXT("$(QUILLMARSH_SERVER_DIR)\\Standards\\"),
             kLevelApplication, true);
    // There is no default for the two lock names, so an undefined variable keeps the name already
    // in the record.
    readText(TEXT("QUILLMARSH_LOCK_STANDARD_NAME"), c.cLockStandardNameA, true);
    readText(TEXT("QUILLMARSH_LOCK_DISCIPLINE_NAME"), c.cLockDisciplineNameA, true);
}

/* Undefined keeps the label; defined but empty names the language with a colon. */
template <size_t Size>
static void readLanguage(const TChar* name, char (&field)[Size], const char* emptyValue)
{
    // The order of the tests matters: readText returns false for an undefined variable, and the
    // label is then kept even if it is empty. A value made only of blanks is trimmed to nothing
    // and counts as empty.
    if (readText(name, field, true) && !field[0])
    {
        field[0] = 0;
        strncat(field, emptyValue, Size - 1);
    }
}

static void readDrawingScaleAndText(DICTIONARY_SETTINGS* s)
{
    DICTIONARY_SETTINGS_CONFIG& c = s->config;
    // The empty default clears the field when the variable is undefined. The calls below without a
    // default keep the old text instead.
    readText(TEXT("_QUILLMARSH_DRAWINGSCALE_DEFAULT_VALUE"), c.cDrawingScaleDefaultValueA, true, "");
    readLanguage(TEXT("_QUILLMARSH_BILINGUAL_TEXT_LANGUAGE_1"), c.cBilingualTextLanguage1A, "French:");
    readLanguage(TEXT("_QUILLMARSH_BILINGUAL_TEXT_LANGUAGE_2"), c.cBilingualTextLanguage2A, "English:");
    readText(TEXT("_QUILLMARSH_BILINGUAL_TEXT_KEYIN_1"), c.cBilingualTextKeyin1A, true);
    readText(TEXT("_QUILLMARSH_BILINGUAL_TEXT_KEYIN_2"), c.cBilingualTextKeyin2A, true);
    readText(TEXT("_QUILLMARSH_BILINGUAL_TEXT_INITIAL_KEYIN"), c.cBilingualTextInitialKeyinA, true);
    readText(TEXT("_QUILLMARSH_BILINGUAL_TEXT_TEMPLATE_FILE"), c.cBilingualTextTemplateFileA, true);
    readSwitch(TEXT("_QUILLMARSH_CONVENTION_FILENAME_PROMPT"), &c.bConventionFilenamePrompt);
    readSwitch(TEXT("_QUILLMARSH_CONVENTION_MODELNAME_PROMPT"), &c.bConventionModelnamePrompt);
    readText(TEXT("_QUILLMARSH_CONVENTION_MODELNAME_HELP_FILE"), c.cConventionModelnameHelpFileA, true);
    readText(TEXT("_QUILLMARSH_CONVENTION_FILENAME_HELP_FILE"), c.cConventionFilenameHelpFileA, true);
}

/* A positive value is the default choice; a negative one is imposed. */
static void readReportModels(DICTIONARY_SETTINGS* s)
{
    DICTIONARY_SETTINGS_CONFIG& c = s->config;
    // A reference into the report dialog's settings, so the assignments below change what the user
    // sees selected there.
    Int32& choice = s->dialog.report.iAddAllModels;
    // Undefined leaves the number as it was. If that number is -1, the dialog's choice goes back
    // to 0; with any other number the choice is left alone.
    if (!readInteger(TEXT("_QUILLMARSH_REPORT_AUTOGETMODELS"), &c.iReportAutoGetModels))
    {
        if (c.iReportAutoGetModels == -1)
            choice = 0;
        return;
    }
    const Int32 value = std::abs(c.iReportAutoGetModels);
    // Example: 2 sets the choice to 2 only if it was 0, so a user's 1 stays 1. With -2 the choice
    // becomes 2 whatever it was, at every read.
    if (choice == 0 || c.iReportAutoGetModels < 0)
        choice = value;
}

static void readReferencesAndReports(DICTIONARY_SETTINGS* s)
{
    DICTIONARY_SETTINGS_CONFIG& c = s->config;
    readSwitch(TEXT("_QUILLMARSH_PROMPT_REF_ATTACHED"), &c.bPromptRefAttached);
    readSwitch(TEXT("_QUILLMARSH_PROMPT_REF_DETACHED"), &c.bPromptRefDetached);
    readSwitch(TEXT("_QUILLMARSH_PROMPT_REF_MODIFIED"), &c.bPromptRefModified);
    readInteger(TEXT("_QUILLMARSH_REPORT_REFS_NESTLEVEL"), &c.iReportRefsNestLevel);
    readSwitch(TEXT("_QUILLMARSH_CHECK_USERATTRIBUTES"), &c.bCheckUserAttributes);
    readInteger(TEXT("_QUILLMARSH_CERTIFY_CHECK_REFERENCE_WATERMARKS"), &c.iCertifyCheckReferenceWatermarks);
    readSwitch(TEXT("_QUILLMARSH_REPORT_AUTOGETREFS"), &c.bReportAutoGetRefs);
    readReportModels(s);
    // A call with a third argument resets the field at each read, so removing the variable brings
    // back the default. The calls without one keep the last value.
    readSwitch(TEXT("_QUILLMARSH_CERTIFY_NO_DIFFERING_STGS"), &c.bCertifyNoDifferingStgs, true);
    readSwitch(TEXT("_QUILLMARSH_REPORT_REFS_SCALEINDEPENDENT"), &c.bReportRefsScaleIndependent);
    readSwitch(TEXT("_QUILLMARSH_CHECK_GEOPAK"), &c.bCheckGeopak);
    readSwitch(TEXT("_QUILLMARSH_CHECK_INROADS"), &c.bCheckInroads);
    readSwitch(TEXT("_QUILLMARSH_CHECK_TRIFORMA"), &c.bCheckTriforma);
    readSwitch(TEXT("_QUILLMARSH_CHECK_V7_ELEMENTS"), &c.bCheckV7Elements, true);
    readSwitch(TEXT("_QUILLMARSH_CHECK_V8_ELEMENTS"), &c.bCheckV8Elements, true);
    readSwitch(TEXT("_QUILLMARSH_CHECK_DWG_ELEMENTS"), &c.bCheckDwgElements, true);
    readSwitch(TEXT("_QUILLMARSH_ALLOW_ANY_COLOURTABLE"), &c.bAllowAnyColourTable, true);
    readSwitch(TEXT("_QUILLMARSH_PROMPT_COLOURTABLE_ON_FILE_OPEN"), &c.bPromptColourTableOnFileOpen, true);
    readInteger(TEXT("_QUILLMARSH_PROMPT_COLOURTABLE_REMAP"), &c.iPromptColourTableRemap, 2);
}

static void readScanPeriod(DICTIONARY_SETTINGS* s)
{
    DICTIONARY_SETTINGS_PERIOD& period = s->dialog.conform.period;
    // The switch is read into a local because readSwitch writes a UInt8, and is then stored as a
    // plain true or false.
    UInt8 allow = 0;
    readSwitch(TEXT("_QUILLMARSH_SCANPERIOD_ALLOWUSER"), &allow, false);
    period.bAllow = allow != 0;
    // Without the user's permission both dates are switched off. This happens before the variables
    // are read, so whatever comConfig_readScanPeriodVariables sets is not cleared again.
    if (!period.bAllow)
        period.bActiveDate1 = period.bActiveDate2 = false;
    comConfig_readScanPeriodVariables(s);
}

static void readUpgradesAndScale(DICTIONARY_SETTINGS* s)
{
    DICTIONARY_SETTINGS_CONFIG& c = s->config;
    readSwitch(TEXT("_QUILLMARSH_REPORT_DOUBLECROSS_ON_FAIL"), &c.bReportDoubleCrossOnFail, true);
    readSwitch(TEXT("_QUILLMARSH_WARN_MAJOR_UPGRADE"), &c.bWarnMajorUpgrade, true);
    readSwitch(TEXT("_QUILLMARSH_WARN_MINOR_UPGRADE"), &c.bWarnMinorUpgrade, false);
    readSwitch(TEXT("_QUILLMARSH_FEATURES_SHOWHIDDEN"), &c.bFeaturesShowHidden, false);
    readSwitch(TEXT("_QUILLMARSH_FEATURES_SHOWSUGGESTED"), &c.bFeaturesShowSuggested, true);
    readSwitch(TEXT("_QUILLMARSH_DRAWINGSCALE_ALLOW_NONE"), &c.bDrawingScaleAllowNone, false);
    readSwitch(TEXT("_QUILLMARSH_CERTIFY_CHECK_REFERENCE_MARKERCELLS"), &c.bCertifyCheckReferenceMarkerCells, true);
    readText(TEXT("_QUILLMARSH_REPORT_NAMING"), c.cReportNamingA, true, "Untitled");
    readText(TEXT("_QUILLMARSH_SQL_LONG_STRING"), c.cSqlLongStringA, true, "");
    readInteger(TEXT("_QUILLMARSH_REPORT_USEREFCLIPPING"), &c.iReportUseRefClipping, -1);
    /* quotes are peeled while the name is still quoted */
    TString name;
    if (expandedValue(TEXT("_QUILLMARSH_REPORT_OUTPUT_DEFAULT_NAME"), &name))
    {
        // Here the cut also comes before the quotes are removed. Unlike trim, the loop takes off
        // every pair, so ""A"" becomes A, but blanks outside the quotes are kept and stop it.
        name = name.substr(0, sizeof c.cReportOutputDefaultNameA - 1);
        while (name.size() >= 2 && name.front() == '"' && name.back() == '"')
            name = name.substr(1, name.size() - 2);
        toField(c.cReportOutputDefaultNameA, sizeof c.cReportOutputDefaultNameA, name);
    }
    else
        c.cReportOutputDefaultNameA[0] = 0;
    readText(TEXT("_QUILLMARSH_MENU_NAME"), c.cMenuNameA, true, "~Quillmarsh");
    // Only the value 1 clears the override; 0 and 2 set it. If the variable is undefined, the 1
    // set at the start of comConfig_getVariables stands. readDrawingScaleValues may still clear it
    // later, and needs the number read here.
    if (readInteger(TEXT("_QUILLMARSH_DRAWINGSCALE_USE_DEFAULT"), &c.iDrawingScaleUseDefault))
        c.bDrawingScaleDefaultOverride = c.iDrawingScaleUseDefault != 1;
}

static void readLogging(DICTIONARY_SETTINGS* s)
{
    TChar size[512] = {0};
    qxConfig_getExpandedWithDefault(size, TEXT("QUILLMARSH_LOG_FILE_MAXSIZE"), TEXT("10240"), nullptr, kLevelUser,
                                    true, false, false, 511);
    const Int64 kilobytes = qxTChar_atoi64(size);
    // The variable is in kilobytes and the record in bytes: the default of 10240 gives 10485760.
    // Zero, a negative number or text that gives no positive number is stored as 0.
    s->log.ulMaxSize = kilobytes > 0 ? static_cast<UInt64>(kilobytes) * 1024 : 0;
    readPath(COMLOG_VAR_LOG_FOLDER, s->log.cLogDirW, 256, COMLOG_DEFAULT_LOG_FOLDER, kLevelApplication, true);
    // The last argument marks this as a file, so it is the parent folder that gets created and not
    // a folder with the log's name.
    readPath(TEXT("QUILLMARSH_LOG_FILE"), s->log.cLogFileW, 256,
             TEXT("$(APPDATA)\\Olvenna Software\\Quillmarsh Client\\Log Files\\General.log"), kLevelUser, true, true);
    readInteger(COMLOG_VAR_DEBUG_LEVEL, &s->log.iDebugLevel);
}

/* Members 1, 2, ... up to the first that is not a positive id; at most the list's room. */
static void readClearByAttrib(DICTIONARY_SETTINGS_CONFIG& c)
{
    char text[512];
    // The list is read untrimmed, because each member is trimmed by itself below. Undefined gives
    // a list with the single default id, while a defined but empty value gives an empty list.
    if (!readText(TEXT("_QUILLMARSH_WATERMARKS_CLEAR_BYATTRIB"), text, false))
    {
        c.clearByAttribIds[0] = CLEAR_BYATTRIB_DEFAULT_ID;
        c.iClearByAttribCount = 1;
        return;
    }
    int count = 0;
    // The loop ends at the end of the text or when the list is full, so further members are
    // dropped without an error. '5, "31",x,7' stores 5 and 31, then stops at x and never reaches
    // 7.
    for (const char* p = text; *p && count < QX_CLEAR_BYATTRIB_MAX;)
    {
        size_t length = std::strcspn(p, ",");
        std::string member(p, length);
        // The comma is skipped only if there is one. At the last member p stays on the closing
        // zero, which ends the loop.
        p += length + (p[length] ? 1 : 0);
        size_t first = member.find_first_not_of(" \t"), last = member.find_last_not_of(" \t");
        // A blank member has no first character to find, so it is made empty instead of calling
        // substr with npos, which would throw. It then converts to 0 and ends the list.
        member = first == std::string::npos ? std::string() : member.substr(first, last - first + 1);
        if (member.size() >= 2 && member.front() == '"' && member.back() == '"')
            member = member.substr(1, member.size() - 2);
        member = member.substr(0, 31);
        long id = std::atol(member.c_str());
        if (id < 1)
            break;
        c.clearByAttribIds[count++] = static_cast<UInt32>(id);
    }
    // Only the first entries up to this count are valid. The rest of the array may still hold ids
    // from an earlier read.
    c.iClearByAttribCount = count;
}

static void readUsersAndMatching(DICTIONARY_SETTINGS* s)
{
    DICTIONARY_SETTINGS_CONFIG& c = s->config;
    readInteger(TEXT("_QUILLMARSH_WATERMARKS_CHECK_RASTER"), &c.iWatermarksCheckRaster);
    readInteger(TEXT("_QUILLMARSH_WATERMARKS_CHECK_METADATA"), &c.iWatermarksCheckMetadata);
    readInteger(TEXT("_QUILLMARSH_WATERMARKS_OVERWRITE"), &c.iWatermarksOverwrite);
    readSwitch(TEXT("_QUILLMARSH_USERS_ALLOW_GROUPS"), &c.bUsersAllowGroups);
    readText(TEXT("_QUILLMARSH_USERS_CURRENT_GROUP"), c.cUsersCurrentGroupA, true);
    readInteger(TEXT("_QUILLMARSH_WINDOWS_AUTHENTICATION"), &c.iWindowsAuthentication);
    // The number goes through an Int32 because the record's field is a single byte. Only the low
    // byte is stored, so 2 stays 2 and 256 would become 0.
    Int32 unscale = 0;
    readInteger(TEXT("_QUILLMARSH_REPORT_REF_UNSCALE_DIMS"), &unscale, 0);
    c.bReportRefUnscaleDims = static_cast<UInt8>(unscale);
    // The record goes back to 3 at each read, but the dialog's wildcard mode changes only when the
    // variable is defined. Otherwise the user's own mode remains.
    c.iWildcardType = 3;
    if (readInteger(TEXT("_QUILLMARSH_WILDCARD_TYPE"), &c.iWildcardType))
        s->dialog.tools.regex.WildcardMode = c.iWildcardType;
    comConfig_getWeightings(s);
    /* the key-in runs later, so its macros stay for the host to expand then */
    TChar command[256] = {0};
    // If the variable is undefined, the command already in the record stays. The text is cut to
    // 255 characters, and the quotes come off only when they are the very first and last
    // characters.
    if (qxConfig_getCfgVar(command, TEXT("_QUILLMARSH_DRAWINGSCALE_COMMAND"), 255) == SUCCESS)
    {
        TString text(command);
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            text = text.substr(1, text.size() - 2);
        toField(c.cDrawingScaleCommandA, sizeof c.cDrawingScaleCommandA, text);
    }
}

static void readModelChecksAndBranding(DICTIONARY_SETTINGS* s)
{
    DICTIONARY_SETTINGS_CONFIG& c = s->config;
    readSwitch(TEXT("_QUILLMARSH_CHECK_SIGNATURECELL"), &c.bCheckSignatureCell);
    readSwitch(TEXT("_QUILLMARSH_SIGNATURECELL_ALLOW_ONE"), &c.bSignatureCellAllowOne);
    readSwitch(TEXT("_QUILLMARSH_SIGNATURECELL_DEFAULT_MODEL"), &c.bSignatureCellDefaultModel);
    readSwitch(TEXT("_QUILLMARSH_CHECK_TITLEBLOCK"), &c.bCheckTitleBlock);
    readSwitch(TEXT("_QUILLMARSH_TITLEBLOCK_ALLOW_ONE"), &c.bTitleBlockAllowOne);
    readSwitch(TEXT("_QUILLMARSH_TITLEBLOCK_DEFAULT_MODEL"), &c.bTitleBlockDefaultModel);
    readSwitch(TEXT("_QUILLMARSH_CHECK_BORDERSHEETS"), &c.bCheckBorderSheets);
    readSwitch(TEXT("_QUILLMARSH_BORDERSHEETS_DEFAULT_MODEL"), &c.bBorderSheetsDefaultModel);
    readSwitch(TEXT("_QUILLMARSH_WATERMARKS_CONFORM"), &c.bWatermarksConform);
    // The three texts read with false keep their blanks and quotes, which therefore belong to the
    // string or format. The two below them are trimmed.
    readText(TEXT("_QUILLMARSH_REPLACETEXT_DATE_STRING"), c.cReplaceTextDateStringA, false);
    readText(TEXT("_QUILLMARSH_REPLACETEXT_DATE_FORMAT"), c.cReplaceTextDateFormatA, false);
    readText(TEXT("_QUILLMARSH_REPLACETEXT_DICTVERSION_STRING"), c.cReplaceTextDictVersionStringA, false);
    readText(TEXT("_QUILLMARSH_REPLACETEXT_USERDEFINED_STRING"), c.cReplaceTextUserDefinedStringA, true);
    readText(TEXT("_QUILLMARSH_REPLACETEXT_APP_VERSION_STRING"), c.cReplaceTextAppVersionStringA, true);
    readSwitch(TEXT("_QUILLMARSH_BRANDING_AUTO"), &c.bBrandingAuto);
    readSwitch(TEXT("_QUILLMARSH_BRANDING_OVERRIDE"), &c.bBrandingOverride);
    readSwitch(TEXT("_QUILLMARSH_BRANDING_CERTIFY"), &c.bBrandingCertify);
    readSwitch(TEXT("_QUILLMARSH_BRANDING_DISABLE_AUTOLOAD"), &c.bBrandingDisableAutoload);
    readSwitch(TEXT("_QUILLMARSH_BORDERSHEETS_PLOTSHAPE_EXISTS"), &c.bBorderSheetsPlotShapeExists);
    readSwitch(TEXT("_QUILLMARSH_BORDERSHEETS_IGNORE_OUTSIDE"), &c.bBorderSheetsIgnoreOutside);
    readSwitch(TEXT("_QUILLMARSH_BORDERSHEETS_DISALLOW_OUTSIDE"), &c.bBorderSheetsDisallowOutside);
    readText(TEXT("_QUILLMARSH_REPORT_TEMPLATE_ACE_DSN_XLS"), c.cReportTemplateAceDsnXlsA, true);
    readText(TEXT("_QUILLMARSH_REPORT_TEMPLATE_JET_DSN_XLS"), c.cReportTemplateJetDsnXlsA, true);
    // The general variable is a fallback for when neither specific one gave a text, and its value
    // goes into the Jet field. It has to follow both reads, and one filled field is enough to skip
    // it.
    if (!c.cReportTemplateAceDsnXlsA[0] && !c.cReportTemplateJetDsnXlsA[0])
        readText(TEXT("_QUILLMARSH_REPORT_TEMPLATE_DSN_XLS"), c.cReportTemplateJetDsnXlsA, true);
    readSwitch(TEXT("_QUILLMARSH_WATERMARKS_CHECK_FONTNUMS"), &c.bWatermarksCheckFontNums);
    readSwitch(TEXT("_QUILLMARSH_WATERMARKS_CHECK_FONTNAMES"), &c.bWatermarksCheckFontNames);
    readSwitch(TEXT("_QUILLMARSH_CELL_CACHING"), &c.bCellCaching, true);
    readSwitch(TEXT("_QUILLMARSH_CHECK_PATTERNS"), &c.bCheckPatterns, false);
    readSwitch(TEXT("_QUILLMARSH_CHECK_HIDDEN_CELLS"), &c.bCheckHiddenCells, false);
    readSwitch(TEXT("_QUILLMARSH_REPORT_CUSTOM_COMMANDS_LOCKED"), &c.bReportCustomCommandsLocked, false);
    readNumber(TEXT("_QUILLMARSH_BORDERSHEETS_ERROR_SCALE"), &c.dBorderSheetsErrorScale, 1.001);
    readSwitch(TEXT("_QUILLMARSH_CHECK_MULTILINE_DIMS"), &c.bCheckMultilineDims, true);
    readSwitch(TEXT("_QUILLMARSH_REPORT_REFS_LEGACY_NESTING"), &c.bReportRefsLegacyNesting, false);
    readSwitch(TEXT("_QUILLMARSH_CHECK_ATTACHED_TAGS"), &c.bCheckAttachedTags, true);
    readSwitch(TEXT("_QUILLMARSH_DISCIPLINES_ENABLED"), &c.bDisciplinesEnabled, true);
    readSwitch(TEXT("_QUILLMARSH_DATABASES_ENABLED"), &c.bDatabasesEnabled, true);
    readText(TEXT("_QUILLMARSH_TECHSUPPORT_URL"), c.cTechSupportUrlA, false, COMCONFIG_TECHSUPPORT_URL);
    readSwitch(TEXT("_QUILLMARSH_CHECK_3D_OBJECTS"), &c.bCheck3dObjects, false);
    readSwitch(TEXT("_QUILLMARSH_TOOLS_REORDERALLWINDOWS"), &c.bToolsReorderAllWindows);
    readInteger(TEXT("_QUILLMARSH_TABLE_BACKUP_MAX"), &c.iTableBackupMax);
    readSwitch(TEXT("_QUILLMARSH_WATERMARKS_CHECK_CLIPPEDREFELMS"), &c.bWatermarksCheckClippedRefElms, true);
    readSwitch(TEXT("_QUILLMARSH_ALLOW_NEGATIVE_TEXTSIZE"), &c.bAllowNegativeTextSize, false);
    readSwitch(TEXT("_QUILLMARSH_DRAWINGSCALE_ANNO_LOCK"), &c.bDrawingScaleAnnoLock, false);
    readSwitch(TEXT("_QUILLMARSH_WATERMARKS_CHECK_EXTRACTEDMODELS"), &c.bWatermarksCheckExtractedModels, true);
    readSwitch(TEXT("_QUILLMARSH_WATERMARKS_CHECK_HIDDENMODELS"), &c.bWatermarksCheckHiddenModels, true);
    readSwitch(TEXT("_QUILLMARSH_WATERMARKS_RECURSIVEREFS"), &c.bWatermarksRecursiveRefs, false);
    readSwitch(TEXT("_QUILLMARSH_WATERMARKS_ALLOW_INVALID_MARKERS"), &c.bWatermarksAllowInvalidMarkers, false);
    readSwitch(TEXT("_QUILLMARSH_DRAFT_IGNORE_SUBMENULIMIT"), &c.bDraftIgnoreSubmenuLimit, false);
    // The reader has its own rule for an undefined variable, so it takes no default here.
    readClearByAttrib(c);
    readSwitch(TEXT("_QUILLMARSH_CHECK_CONTINUOUSISZERO"), &c.bCheckContinuousIsZero, true);
    readSwitch(TEXT("_QUILLMARSH_AUTOLOGIN_USERDEFINED"), &c.bAutoLoginUserDefined, true);
    readSwitch(TEXT("_QUILLMARSH_AUTOLOGIN_DEFAULTVALUE"), &c.bAutoLoginDefaultValue, true);
    readSwitch(TEXT("_QUILLMARSH_CHECK_RGB_COLOUR_MATCH"), &c.bCheckRgbColourMatch, false);
}

/* Element classes whose checks are off are not offered for scanning either. */
static void narrowScanTypes(DICTIONARY_SETTINGS* s)
{
    // This needs the final flags, so it runs after readChecking and readModelChecksAndBranding;
    // the 3D flag comes from the second. It only switches types off: turning a check on again at a
    // later read doesn't bring its type back.
    const DICTIONARY_SETTINGS_CONFIG& c = s->config;
    DICTIONARY_SETTINGS_SCANTYPE& scanType = s->dialog.conform.scanType;
    if (!c.bCheckText)
        scanType.iText = 0;
    if (!c.bCheckCells)
        scanType.iCells = 0;
    if (!c.bCheck3dObjects)
        scanType.iSolid = 0;
    if (!c.bCheckTags)
        scanType.iTags = 0;
}

static void readDrawingScaleValues(DICTIONARY_SETTINGS_CONFIG& c)
{
    c.cDrawingScaleValuesP = readOwnedText(TEXT("_QUILLMARSH_DRAWINGSCALE_VALUES"));
    TChar* values = c.cDrawingScaleValuesP;
    // "[1:50,1:100] x" becomes "1:50,1:100", since the text is cut at the first closing bracket.
    // Without a closing bracket, everything after the opening one is kept.
    if (values && values[0] == '[')
    {
        /* a bracketed list leaves the default's place to _USE_DEFAULT alone */
        TString inner(values + 1);
        size_t close = inner.find(']');
        if (close != TString::npos)
            inner.resize(close);
        // The shorter text goes back into the same buffer, so the pointer that will be released
        // later stays the one the host returned.
        qxTChar_strcpy(values, inner.c_str());
    }
    else if (values && values[0] && c.iDrawingScaleUseDefault != 2)
        c.bDrawingScaleDefaultOverride = 0;
}

static void readOwnedTexts(DICTIONARY_SETTINGS_CONFIG& c)
{
    // The pointers are overwritten without being released, so comConfig_freeVariables must have
    // run before this or the earlier texts would leak.
    c.cConventionModelnameP = readOwnedText(TEXT("_QUILLMARSH_CONVENTION_MODELNAME"));
    c.cConventionFilenameP = readOwnedText(TEXT("_QUILLMARSH_CONVENTION_FILENAME"));
    c.cConventionModelnameDescrP = readOwnedText(TEXT("_QUILLMARSH_CONVENTION_MODELNAME_DESCR"));
    c.cConventionFilenameDescrP = readOwnedText(TEXT("_QUILLMARSH_CONVENTION_FILENAME_DESCR"));
    c.cConventionModelnameHelpStringP = readOwnedText(TEXT("_QUILLMARSH_CONVENTION_MODELNAME_HELP_STRING"));
    // A configuration value is a single line, so semicolons stand for the line breaks of the help
    // text: "A;B" is shown as two lines.
    replaceChar(c.cConventionModelnameHelpStringP, ';', '\n');
    c.cConventionFilenameHelpStringP = readOwnedText(TEXT("_QUILLMARSH_CONVENTION_FILENAME_HELP_STRING"));
    replaceChar(c.cConventionFilenameHelpStringP, ';', '\n');
    c.cWatermarkCellExclusionsP = readOwnedText(TEXT("_QUILLMARSH_WATERMARK_CELL_EXCLUSIONS"));
    c.cAllowedTableNamesP = readOwnedText(TEXT("_QUILLMARSH_ALLOWED_TABLE_NAMES"));
    c.cDisallowedTableNamesP = readOwnedText(TEXT("_QUILLMARSH_DISALLOWED_TABLE_NAMES"));
    c.cWatermarkCrossP = readOwnedText(TEXT("_QUILLMARSH_WATERMARK_CROSS"));
    c.cCertifyPrewatermarkKeyinP = readOwnedText(TEXT("_QUILLMARSH_CERTIFY_PREWATERMARK_KEYIN"));
    TString levelsOff;
    // The list of levels is only a substitute: it is read when there is no pre-watermark key-in. A
    // value of "1-5" gives the key-in "of=1-5;selview all", with levels switched off first and the
    // views selected after.
    if (!c.cCertifyPrewatermarkKeyinP && expandedValue(TEXT("_QUILLMARSH_DISPLAY_LEVELS_OFF"), &levelsOff))
    {
        levelsOff = levelsOff.substr(0, 511);
        trim(levelsOff);
        TString keyin = TEXT("of=") + levelsOff + TEXT(";selview all");
        c.cCertifyPrewatermarkKeyinP = ownedCopy(keyin.c_str());
    }
    c.cCertifyPostwatermarkKeyinP = readOwnedText(TEXT("_QUILLMARSH_CERTIFY_POSTWATERMARK_KEYIN"));
    readDrawingScaleValues(c);
    c.cColourTablesP = readFileList(TEXT("_QUILLMARSH_COLOURTABLES"));
    c.cReportIgnoredRefFilesP = readFileList(TEXT("_QUILLMARSH_REPORT_IGNORED_REFFILES"));
    c.cSignatureCellCellLibsP = readFileList(TEXT("_QUILLMARSH_SIGNATURECELL_CELLLIBS"));
    c.cTitleBlockCellLibsP = readFileList(TEXT("_QUILLMARSH_TITLEBLOCK_CELLLIBS"));
    c.cBorderSheetsP = readFileList(TEXT("_QUILLMARSH_BORDERSHEETS"));
    c.cFileDsnDirP = readFileList(TEXT("_QUILLMARSH_FILEDSN_DIR"));
    c.cReportFileDsnDirP = readFileList(TEXT("_QUILLMARSH_REPORT_FILEDSN_DIR"));
    // A null list can also mean that the variable is defined but gave no files, so its existence
    // is tested too, and the fallback applies only if it isn't defined. The copy keeps the same
    // buffer from being released twice. cFileDsnDirP must be read before this.
    if (!c.cReportFileDsnDirP && !qxConfig_exists(TEXT("_QUILLMARSH_REPORT_FILEDSN_DIR")))
        c.cReportFileDsnDirP = ownedCopy(c.cFileDsnDirP);
    c.cWatermarkLevelExclusionsP = readOwnedText(TEXT("_QUILLMARSH_WATERMARK_LEVEL_EXCLUSIONS"));
    c.cSignatureCellCellsP = readOwnedText(TEXT("_QUILLMARSH_SIGNATURECELL_CELLS"));
    c.cTitleBlockCellsP = readOwnedText(TEXT("_QUILLMARSH_TITLEBLOCK_CELLS"));
    c.cPlaceBorderKeyinP = readOwnedText(TEXT("_QUILLMARSH_PLACE_BORDER_KEYIN"));
    // The only owned text here that is kept untrimmed, so outer blanks and quotes stay part of the
    // value.
    c.cBrandingRenameTablesP = readOwnedText(TEXT("_QUILLMARSH_BRANDING_RENAME_TABLES"), false);
    c.cBorderSheetsPlotShapeP = readOwnedText(TEXT("_QUILLMARSH_BORDERSHEETS_PLOT_SHAPE"));
    c.cReportCustomCommandsP = readOwnedText(TEXT("_QUILLMARSH_REPORT_CUSTOM_COMMANDS"));
    c.cReportCustomMvbaP = readOwnedText(TEXT("_QUILLMARSH_REPORT_CUSTOM_MVBA"));
    c.cCheckIgnoredLevelsP = readOwnedText(TEXT("_QUILLMARSH_CHECK_IGNORED_LEVELS"));
}

/* ---- interface -------------------------------------------------------------------------- */

int comConfig_getVariables(DICTIONARY_SETTINGS* settings)
{
    // With no record there is nothing to fill, and this counts as success. Past this point the
    // result is success too; a variable that can't be read shows only in its field.
    if (!settings)
        return QX_SUCCESS;
    DICTIONARY_SETTINGS_CONFIG& c = settings->config;
    /* a re-read replaces the owned texts; releasing them here keeps a forgotten free from leaking */
    comConfig_freeVariables(settings);
    // These values hold when the readers find nothing. They must be set before the readers run,
    // because a read without a default keeps whatever is in the field.
    c.cDisciplinesDirW[0] = 0;
    c.cDrawingScaleDefaultValueA[0] = 0;
    c.bReportRefsScaleIndependent = 1;
    c.bDrawingScaleDefaultOverride = 1;

    // Keep this order. readUpgradesAndScale has to come before readOwnedTexts, which uses its
    // drawing scale number, and narrowScanTypes has to follow the readers that store the check
    // flags.
    readChecking(settings);
    readFolders(settings);
    readDrawingScaleAndText(settings);
    readReferencesAndReports(settings);
    readScanPeriod(settings);
    readUpgradesAndScale(settings);
    readLogging(settings);
    readUsersAndMatching(settings);
    readModelChecksAndBranding(settings);
    narrowScanTypes(settings);
    readOwnedTexts(c);
    // This has to wait for readOwnedTexts, which reads the cross text. The pointer is null when
    // that variable is undefined.
    watermark_setCrossSymbology(c.cWatermarkCrossP, c.bCheckShapesAsLinear != 0);

    // The flags are passed as they stand after all the readers, so a later change to one of them
    // doesn't reach the scan setup until the variables are read again.
    scan_disableElmSearchTypes(settings->supportedElementTypes, c.bCheckCells, c.bCheckText, c.bCheckTags,
                               c.bCheckSharedCellDef, c.bCheck3dObjects);
    return QX_SUCCESS;
}

int comConfig_freeVariables(DICTIONARY_SETTINGS* settings)
{
    if (!settings)
        return QX_SUCCESS;
    // The pointers must be null or owned before the first call, and that includes the first
    // comConfig_getVariables, which calls this. A record with uninitialized memory would have
    // random addresses released.
    for (int i = 0; i < COMCONFIG_OWNED_TEXTS; ++i)
    {
        TChar** text = ownedTexts(settings->config, i);
        // Each pointer is set to null after its release, so a second call or the next read doesn't
        // release the same text again. Code that kept a copy of such a pointer must not use it
        // after this.
        qxConfig_free(*text);
        *text = nullptr;
    }
    return QX_SUCCESS;
}

int comConfig_undefineVariables()
{
    // Removes a variable from the host and doesn't touch the settings record. The outcome of the
    // deletion isn't checked, so the result is success even if the variable wasn't there.
    mdlSystem_deleteCfgVar(L"QUILLMARSH_DRAWING_SCALE");
    return QX_SUCCESS;
}
