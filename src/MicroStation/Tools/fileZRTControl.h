/* The utility-company module's files: the ZRT ID linkage, the CU-ID definitions, the
   decorative street-light definition and validation files, the URD CU-ID report and the
   control-file import. Status 0 or QX_ERROR unless a function says otherwise. */
#pragma once
#include <cstdio>
#include <string>
#include <utility>
#include <vector>
#include "DgnPlatform.h"
#include "draftCmd.h"
#include "qxTypes.h"

/* ---- the ZRT ID linkage: 16 bytes, a user-data linkage with these 12 data bytes ---- */
#define ZRT_LINKAGE_ID         31575
#define ZRT_LINKAGE_DATA_BYTES 12
#define ZRT_LINKAGE_BYTES      16
/* a bracket's ZRT ID from this value up means none */
#define ZRT_NO_BRACKET_ID      999999

/* The 12 data bytes (words 8, 0, id, 0, flag, 0, low byte first); a flag other than 0 is
   stored as 1. 0; QX_ERROR (data untouched) without data or for an id outside 0 to 65535. */
int fileZRTControl_setAttributeData(UInt8 data[ZRT_LINKAGE_DATA_BYTES], int zrtId, int measureFlag);
/* The whole 16-byte linkage, header included. */
int fileZRTControl_buildLinkage(UInt8 linkage[ZRT_LINKAGE_BYTES], int zrtId, int measureFlag);
/* The linkage counts as a ZRT ID (more than 6 words, the id, a first data word of 8): its
   ZRT ID and measure flag (either may be null). */
bool fileZRTControl_readLinkage(const LinkageHeader* linkage, UInt32 bytes, int* zrtId, int* measureFlag);
/* Walk over the element's ZRT ID linkages: *at starts at 0; false at the end. */
bool fileZRTControl_nextZrtId(const MSElement* el, UInt32* at, int* zrtId, int* measureFlag);
bool fileZRTControl_hasZrtId(const MSElement* el);

/* ---- CU-ID definitions ---- */
struct ZRT_URD_CUID
{
    Int32 iCUNumber;                 /* the ZRT ID */
    WChar cURCABW[12];
    Int32 iKVA;
    Int32 iBush;
    WChar cCUIDW[32];                /* "CU - ID" */
    WChar cPoleW[32];
    Int32 iVolts;
    Int32 iPhase;
    WChar cCondW[32];
    Int32 iRelated[3];               /* related units' CU numbers, 0: none */
    Int32 iRelatedMultiplier[3];     /* 0 when the field has no '*' */
    Int32 iField13;
    Int32 iLamp;
    Int32 iField15To18[4];
    Int32 iLengthDivisor;
    WChar cDescriptionW[64];
};

struct ZRT_URD_CUID_File
{
    ZRT_URD_CUID* pUnits;            /* host heap */
    Int32         iNumUnits;
    WChar         cRevisionW[64];
    WChar         cDateW[32];
};

/* One ZRT ID found on a drawing: a count (measure flag 0) or a length in master units. */
struct ZRT_URD_CUID_ReportEntry
{
    Int32  iZrtId;
    Int32  iMeasureFlag;
    Int32  iMultiplier;
    double dQuantity;
};

struct ZRT_URD_CUID_Report
{
    ZRT_URD_CUID_ReportEntry* pEntries;   /* host heap, in order found */
    Int32                     iNumEntries;
};

/* One line of the report. */
struct ZTR_REPORT_CUID_Pair
{
    Int32               iCUNumber;
    Int32               iMeasureFlag;
    Int32               iMultiplier;
    Int32               iCount;
    double              dLength;
    const ZRT_URD_CUID* pUnit;        /* into the CU-ID file's records */
};

struct ZTR_REPORT_CUID_AllPairs
{
    ZTR_REPORT_CUID_Pair* pPairs;     /* host heap */
    Int32                 iNumPairs;
};

/* Revision and date (64 and 32 characters) of the file's first "REVISION =" line; QX_ERROR
   when the file cannot be opened or has none. */
int fileZRTControl_getRevision(const WChar* path, WChar* revision, WChar* date);
/* Appends a record per valid line; 0 when at least one was read. */
int fileZRTControl_readCUIDFile(const WChar* path, ZRT_URD_CUID_File* file);
void fileZRTControl_freeCUIDFile(ZRT_URD_CUID_File* file);
void fileZRTControl_freeReport(ZRT_URD_CUID_Report* report);
void fileZRTControl_freeReportPairs(ZTR_REPORT_CUID_AllPairs* pairs);
void fileZRTControl_freeURDSLDec(ZRT_DECSL_Defs* defs);

/* Both street-light files into defs (level codes of the active model); 0 only when colours,
   components and combinations are all present. */
int fileZRTControl_readURDSLDecFile(ZRT_DECSL_Defs* defs, const WChar* definitionPath, const WChar* validationPath);
ZRT_DECSL_Colours*   fileZRTControl_getColourByCode(ZRT_DECSL_Defs* defs, int code);
ZRT_DECSL_PBL*       fileZRTControl_getPBLFromIDs(ZRT_DECSL_Defs* defs, int pole, int bracket, int luminaire);
int                  fileZRTControl_findComponentByName(ZRT_DECSL_Defs* defs, const WChar* name);
ZRT_DECSL_Component* fileZRTControl_getColouredComponent(ZRT_DECSL_Defs* defs, const WChar* name, int colourCode);

/* Append file name, revision and date of the two street-light files (of the CU-ID file) to
   the delimited list; QX_ERROR and nothing appended when a variable is undefined or a file
   has no revision line. */
int fileZRTControl_getDecSLDescription(TChar** list);
int fileZRTControl_getCUIDDescription(TChar** list);

/* ---- the URD CU-ID report ---- */
/* Adds one to the ZRT ID's count (flag 0) or the length to its length; the entry is
   created at the end when new and takes the flag given. */
int zrtDraft_addReportEntry(ZRT_URD_CUID_Report* report, int zrtId, int measureFlag, double quantity);
/* Scan callback: every ZRT ID linkage of the element into the report (the first argument
   behind the progress text is the ZRT_URD_CUID_Report*). */
int zrtDraft_collectIDsCallback(MSElementDescr** dscr, UInt32 filePos, UInt64 elementId, DgnModelRefP model,
                                bool inside, UInt32 headerPos, va_list args);
/* Builds the report lines of the entries: related units first, then the unit itself. */
int fileZRTControl_writeURDReport(ZTR_REPORT_CUID_AllPairs* pairs, const ZRT_URD_CUID_Report* report,
                                  const ZRT_URD_CUID_File* cuid);
int fileZRTControl_addReportPair(ZTR_REPORT_CUID_AllPairs* pairs, const ZRT_URD_CUID* unit,
                                 const ZRT_URD_CUID_ReportEntry* entry, int multiplier);
/* Stable ascending order of the "CU - ID" texts. */
int fileZRTControl_sortReportPairs(ZTR_REPORT_CUID_AllPairs* pairs);
/* The ten column widths of the padded form: ZRT_REPORT_FIELD_WIDTHS when it holds exactly
   ten integers, else the defaults. */
void fileZRTControl_getReportWidths(int widths[10]);
/* The lines as CSV or padded text (8-bit). */
int fileZRTControl_exportReportPairs(FILE* out, const ZTR_REPORT_CUID_AllPairs* pairs, bool csv);
/* Writes the report of the model to path, beside it first and renamed over it. QX_ERROR
   when it was not written (an ERROR names it; an earlier report stays as it was). */
int zrtDraft_exportASCIIFile(const WChar* path, DgnModelRefP model, bool csv);

/* ---- the control-file import ---- */
struct DICTIONARY_SETTINGS;
struct QXLIB_SYMBOLOGYFEATURE;
/* Modes 0 and 3 read the long line form, 1 and 2 the short one; mode 3 places cells as
   typed cells. Needs a login with the edit right; the file dialog's status, or QX_ERROR
   (reported, nothing read) for a chosen path the last-import field cannot hold whole. */
int fileZRTControl_importControlFile(int mode);
/* Reads the file into the forest at the feature selected in the editor, then links the
   features by their ZRT IDs; QX_ERROR when the file cannot be opened. */
int fileZRTControl_readControlFile(DICTIONARY_SETTINGS* settings, const WChar* path, int mode);
/* The link pair (ZRT ID, link ZRT ID) of the file being read, or null. */
const std::pair<int, int>* fileZRTControl_findLinkEntry(int zrtId);
/* Walk callbacks: userData the pair (ZRT ID, found feature) / the forest. */
int fileZRTControl_findFeatureByZRTID(QXLIB_SYMBOLOGYFEATURE* feature, void* userData);
int fileZRTControl_linkFeaturesCallback(QXLIB_SYMBOLOGYFEATURE* feature, void* userData);
void cmd_quillmarsh_import_zrtcontrol_mode0(const MSWChar* unparsed);
void cmd_quillmarsh_import_zrtcontrol_mode1(const MSWChar* unparsed);
void cmd_quillmarsh_import_zrtcontrol_mode2(const MSWChar* unparsed);
void cmd_quillmarsh_import_zrtcontrol_mode3(const MSWChar* unparsed);

/* ---- the line rules every ZRT file shares ---- */
/* Every line of the file (any encoding the text reader knows), wide, up to 512 characters;
   false when it cannot be opened. */
bool zrtFile_readLines(const WChar* path, std::vector<std::wstring>& lines);
/* false for a line that is skipped: empty, a comment, ':' not followed by a bracket, the
   revision line. The line is the one cut at its first ';' or '|' and trimmed. */
bool zrtFile_isDataLine(const std::wstring& cut);
std::wstring zrtFile_cutLine(const std::wstring& line);
/* ','-separated, each field trimmed of blanks and tabs */
std::vector<std::wstring> zrtFile_splitFields(const std::wstring& cut);
std::wstring zrtFile_toWide(const TChar* text);
std::basic_string<TChar> zrtFile_toT(const WChar* text);
