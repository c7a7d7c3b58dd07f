/* Certification: the product's own watermark edits (while they run, the element-written
   callback leaves watermarks alone) and the certification of one design file. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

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

/* Certifies (place) or verifies (verify) one design file: designFile is the row's display
   name, compareFile the one compared with the active file; filePos and model: the one
   watermark to examine (0: every one); the counts out are the watermarks, the skipped
   watermarks and the marker cells found. Not available in this version: logs so and
   gives QX_ERROR. */
int certify_processFile(const WChar* designFile, const WChar* compareFile, BATCH_PROCESS_Args* report,
                        TChar* reportText, UInt32 filePos, DgnModelRefP model, const UserProfile* user,
                        const TChar* featureTables, const CERTIFY_RUN_SETTINGS* run, const TChar* storedExclusions,
                        bool place, bool verify, bool replaceWatermarks, const WATERMARK_CERTIFY_OPTIONS* options,
                        int nestingDepth, const QXLIB_CHECKSUMOPTIONS* checksumOptions, UInt32 expiryTime,
                        const DICTIONARY_SETTINGS_PERIOD* period, QXLIB_LINKEDLISTNODE* changes, int* watermarkCount,
                        int* skippedCount, int* markerCount);

/* Certifies the design files of the report's list (silent: no prompts). */
int certify_cmd(bool silent);
