/* Certification: the product's own watermark edits (while they run, the element-written
   callback leaves watermarks alone) and the certification of one design file. */
#pragma once
#include <cstdarg>
#include <string>
#include <vector>
#include "DgnPlatform.h"
#include "qxMathElmChecksum.h"
#include "qxTypes.h"
#include "watermarkUserData.h"

void certify_blockWatermarks();
void certify_unblockWatermarks();
bool certify_isWatermarkBlocked();

struct BATCH_PROCESS_Args;
struct UserProfile;
struct QXLIB_CHECKSUMOPTIONS;
struct WATERMARK_CERTIFY_OPTIONS;
struct DICTIONARY_SETTINGS_PERIOD;
struct QXLIB_LINKEDLISTNODE;

/* What a certify run leaves out of its checksums (each may be null). */
struct CERTIFY_RUN_SETTINGS
{
    const TChar* exclusionCells;
    const TChar* ignoredLevels;
    const TChar* ignoredRefFiles;
};

/* The report text of certify_processFile holds this many characters (ending zero included);
   longer details are cut. */
#define CERTIFY_REPORT_TEXT_CHARS 4096

/* Certifies (place) or verifies (verify) one design file: designFile is the row's display
   name, compareFile the one compared with the active file; filePos and model: the one
   watermark to examine (0: every one); the counts out are the watermarks, the skipped
   watermarks and the marker cells found. Statuses go to the report's watermark table
   (report may be null: the log only), details to reportText (CERTIFY_REPORT_TEXT_CHARS,
   may be null). changes (a list of REPORT_LIST_ELEMENT, may be null) gets the elements
   changed since the newest watermark. 0; QX_ERROR when placing or rejecting failed, the
   user cancelled or aborted, or the drawing could not be saved (its rows then say only
   that: the report rows are written at the end of the run). */
int certify_processFile(const WChar* designFile, const WChar* compareFile, BATCH_PROCESS_Args* report,
                        TChar* reportText, UInt32 filePos, DgnModelRefP model, const UserProfile* user,
                        const TChar* featureTables, const CERTIFY_RUN_SETTINGS* run, const TChar* storedExclusions,
                        bool place, bool verify, bool replaceWatermarks, const WATERMARK_CERTIFY_OPTIONS* options,
                        int nestingDepth, const QXLIB_CHECKSUMOPTIONS* checksumOptions, UInt32 expiryTime,
                        const DICTIONARY_SETTINGS_PERIOD* period, QXLIB_LINKEDLISTNODE* changes, int* watermarkCount,
                        int* skippedCount, int* markerCount);

/* The certify command and the check of the newest watermark. */
#include "certifyCmd.h"

/* ---- the engine's parts ---- */
/* The checksum options of a new certification: level, archive bits cleared, whole texts,
   locked bit (0x71), font numbers and names as the configuration asks; the flags alone,
   or with the clear-modify attribute ids (22224 when none are configured). */
void watermark_setCurrentChecksumFlags(QXLIB_CHECKSUMOPTIONS* options);
void watermark_setCurrentChecksumOptions(QXLIB_CHECKSUMOPTIONS* options);

#define CERTIFY_SLOTS        256   /* the master model and 255 references */
#define CERTIFY_MAX_EXCLUDED 512   /* file positions kept per exclusion list */

/* What the walk counted in one model slot. */
struct CERTIFY_SLOT
{
    Int32  count;            /* orphan cells by their components */
    Int32  countCellsOnce;   /* orphan cells once */
    UInt32 checksumA, checksumB, checksumC, checksumD;
    Int32  excludedStored;   /* elements matching the stored exclusion-cell list */
    Int32  matchingCurrent;  /* ... the current (or combined) list */
    Int32  matchingAny;      /* ... either */
};

/* The run context the per-model callback works in: what the caller sets, then what the
   walk found. Watermark records own their digests until certify_freeRun. */
struct CERTIFY_RUN
{
    /* given */
    DgnModelRefP          root = nullptr;
    std::wstring          certifiedFile;          /* the active design file */
    std::wstring          watermarkCell, markerCell;   /* expanded */
    std::wstring          storedExclusions, currentExclusions, combinedExclusions;
    std::wstring          excludedLevels, ignoredLevels;
    WATERMARK_CERTIFY_OPTIONS options{};
    int                   nestingDepth = -1;
    QXLIB_CHECKSUMOPTIONS checksum{};
    bool                  place = false, failedRun = false;
    bool                  withA = true, withCD = false;
    UInt32                changedAfter = 0;        /* seconds since 1970; 0: no change list */
    QXLIB_LINKEDLISTNODE* changes = nullptr;
    QXLIB_LINKEDLISTNODE* lastChange = nullptr;   /* appends in a row: no walk to the end per element */
    std::wstring*         reportText = nullptr;
    /* found */
    int                   slots = 0;
    bool                  limitReached = false, aborted = false, scanFailed = false;
    CERTIFY_SLOT          slot[CERTIFY_SLOTS]{};
    DgnModelRefP          slotModel[CERTIFY_SLOTS]{};
    UInt32                excludedPos[CERTIFY_MAX_EXCLUDED]{}, matchingPos[CERTIFY_MAX_EXCLUDED]{};
    int                   excludedPosCount = 0, matchingPosCount = 0;
    std::vector<WATERMARK_INFO>        watermarks;
    std::vector<WATERMARK_MARKER_INFO> markers;
    std::vector<std::wstring>          invalidMarkers;   /* names of markers without their record */
    std::wstring          reprojected;             /* "Slot %d: name", joined by ", " */
    int                   extractedModels = 0, hiddenModels = 0, changedElements = 0;
};
/* Releases the digests of the run's watermark records. */
void certify_freeRun(CERTIFY_RUN* run);

/* The per-model function of qxDgnFile_processRefModels; args: a CERTIFY_RUN*. Counts and
   checksums the model into the next slot (or skips it by the run's options); non-zero
   stops the walk (all slots used, abort, scan error). */
int certify_checksumModelFunc(DgnModelRefP model, va_list args);

/* The master slot as the master comparison reads it. */
struct CERTIFY_MASTER_COUNTS
{
    Int32  a;   /* with orphan cell components */
    Int32  o;   /* orphan cells once */
    Int32  x;   /* excluded by the stored list */
    Int32  c;   /* matching the current list */
    Int32  y;   /* matching any list */
    UInt32 A, B, C, D;
};
/* Compares the record's stored master count and checksum with the computed ones: true
   when accepted. Sets run flag bit 0 of the record, bit 1 when accepted as undetermined;
   with detail the notes are appended to reportText (may be null). */
bool certify_getWatermarkStatusText(bool valid, int selfHashStatus, int watermarkCount, WATERMARK_INFO* record,
                                    const WATERMARK_INFO* watermarks, const CERTIFY_MASTER_COUNTS* master,
                                    std::wstring* reportText, bool detail, int changedElements);

/* Change-list members (REPORT_LIST_ELEMENT) of the model: all of them with the first and
   last change times (seconds since 1970; either may be null), or those beyond filePos. */
int certify_countModelChanges(QXLIB_LINKEDLISTNODE* changes, DgnModelRefP model, Int64* first, Int64* last);
int certify_countAdditions(QXLIB_LINKEDLISTNODE* changes, DgnModelRefP model, UInt32 filePos);

/* Sends the key-in as a dialog command; nothing for null or empty text. */
void certify_sendKeyin(const TChar* keyin);
