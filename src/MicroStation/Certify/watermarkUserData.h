/* Watermark linkages on a cell: the in-memory records, the tamper digest and the readers
   of the user-data linkages (id 20223 with sub-types, and the legacy id 20227).
   Statuses: 0 success, 0x8000 failure or a missing argument. Stored strings are
   single-byte Windows-1252 text ending in one zero byte. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

#define WATERMARK_LINKAGE_ID        20223
#define WATERMARK_LEGACY_LINKAGE_ID 20227

/* sub-types of id 20223 and the record versions they are written with */
#define WATERMARK_SUBTYPE_INFO          13
#define WATERMARK_SUBTYPE_DICTVERSION   14
#define WATERMARK_SUBTYPE_ENCRYPTION    15
#define WATERMARK_SUBTYPE_MARKER        16
#define WATERMARK_SUBTYPE_WMHASH        19
#define WATERMARK_SUBTYPE_EXTRA         20
#define WATERMARK_SUBTYPE_EXCLLEVELS    21
#define WATERMARK_SUBTYPE_IGNLEVELS     22
#define WATERMARK_SUBTYPE_IGNREFFILES   23
#define WATERMARK_SUBTYPE_CLEARMODIFY   24

#define WATERMARK_VERSION_INFO          421
#define WATERMARK_VERSION_DICTVERSION   422
#define WATERMARK_VERSION_ENCRYPTION    421
#define WATERMARK_VERSION_MARKER        421
#define WATERMARK_VERSION_WMHASH        556
#define WATERMARK_VERSION_EXTRA         60413
#define WATERMARK_VERSION_EXCLLEVELS    60504
#define WATERMARK_VERSION_IGNLEVELS     7020
#define WATERMARK_VERSION_IGNREFFILES   7125
#define WATERMARK_VERSION_CLEARMODIFY   8147

#define WATERMARK_DIGEST_BYTES 20
#define WATERMARK_MAX_CLEARMODIFY_IDS 64

struct WATERMARK_SCAN_PERIOD
{
    UInt32 startTime;
    UInt32 endTime;
    UInt8  oldScanMode;          /* 255: no period */
    UInt8  periodOn;
    UInt8  selectors[7];         /* second flag, then the six values */
};

struct WATERMARK_INFO
{
    UInt16 version;
    Int32  masterElementCount;
    UInt32 masterChecksum;
    UInt32 certificationTime;
    UInt32 invalidationTime;
    UInt32 expiryTime;           /* 0: none */
    WATERMARK_SCAN_PERIOD scanPeriod;
    TChar  user[64];
    TChar  featureTables[256];   /* or the signature reason */
    Int16  state;                /* 0 invalid, 1 valid, 2 invalidated, 4 conformance errors */
    UInt16 optionWord;
    UInt32 checksumOptionWord;
    TChar  productVersion[32];
    Int16  modelCount;
    Int32  refElementTotal;
    UInt32 refChecksum;
    TChar  computerName[32];
    TChar  excludedCells[256];
    UInt32 legacyCheckValue;
    UInt8  digestKind;
    UInt8  digestLength;
    UInt64 digestValue;
    UInt8* digest;               /* digestLength bytes, owned; watermarkUserData_free */
    TChar  dictVersions[256];
    UInt8  selfHashPresent;
    UInt8  tampered;
    UInt8  digestMismatch;
    UInt8  spare;
    TChar  excludedLevels[512];
    TChar  ignoredLevels[512];
    TChar  excludedRefFiles[512];
    Int32  refNestingDepth;      /* -1: none recorded */
    UInt16 placingVersion[4];
    UInt32 reservedValue;
    TChar  hostProduct[32];
    UInt32 clearModifyIds[WATERMARK_MAX_CLEARMODIFY_IDS];
    Int32  clearModifyCount;
    /* run-time part, never stored */
    TChar        text[256];
    TChar        cellName[256];
    UInt32       filePos;
    DgnModelRefP model;
    DPoint3d     origin;
    DPoint3d     secondPoint;
    UInt8        spare2[8];
    Int32        extractedModels;
    Int32        hiddenModels;
    UInt32       runFlags;       /* bit 0 master comparison ran, bit 1 undetermined */
    UInt8        spare3[4];
};

struct WATERMARK_MARKER_INFO
{
    TChar  string1[32];          /* the watermark cell name the marker stands for */
    TChar  string2[64];          /* the user's full name */
    TChar  string3[128];
    TChar  string4[64];
    UInt16 markerFlags;
    /* run-time part */
    TChar        cellName[64];
    UInt32       filePos;
    DgnModelRefP model;
    DPoint3d     origin;
    DPoint3d     secondPoint;
};

/* The version-420 digest input: 816 bytes, little-endian, UTF-16 texts zero-terminated. */
struct WATERMARK_V420_RECORD
{
    UInt16 version;
    UInt16 zero1;
    Int32  masterElementCount;
    UInt32 masterChecksum;
    UInt32 certificationTime;
    UInt16 user[64];
    UInt16 featureTables[110];
    Int16  state;
    UInt16 optionWord;
    Int16  modelCount;
    UInt16 zero2;
    Int32  refElementTotal;
    UInt16 computerName[32];
    UInt16 excludedCells[32];
    UInt32 expiryTime;
    UInt32 refChecksum;
    UInt32 legacyCheckValue;
    UInt8  digestLength;
    UInt8  zero3[19];
    UInt16 dictVersions[140];
};
static_assert(sizeof(WATERMARK_V420_RECORD) == 816, "version-420 digest record");

/* ---- record accessors (false or 0 for a null record) ---- */
bool watermarkInfo_isSetValid(const WATERMARK_INFO* info);
bool watermark_isDigitalSignature(const WATERMARK_INFO* info);
bool watermark_isTransient(const WATERMARK_INFO* info);
bool watermarkInfo_isChecksumMarkers(const WATERMARK_INFO* info);
bool watermarkInfo_isChecksumDependencies(const WATERMARK_INFO* info);
bool watermarkInfo_isChecksumArchive(const WATERMARK_INFO* info);
bool watermarkInfo_isChecksumRasterFrames(const WATERMARK_INFO* info);
bool watermarkInfo_isChecksumRasterAttachments(const WATERMARK_INFO* info);
bool watermarkInfo_isCountOrphanCellComps(const WATERMARK_INFO* info);
bool watermarkInfo_isChecksumFontNum(const WATERMARK_INFO* info);
bool watermarkInfo_isChecksumFontName(const WATERMARK_INFO* info);
bool watermarkInfo_isClearCoords(const WATERMARK_INFO* info);
bool watermarkInfo_isClearCustomLineStyle(const WATERMARK_INFO* info);
bool watermarkInfo_isIgnoreGeorefs(const WATERMARK_INFO* info);
bool watermarkInfo_isCheckUndisplayedRefs(const WATERMARK_INFO* info);
bool watermarkInfo_isClearCustomLineStyleName(const WATERMARK_INFO* info);
bool watermarkInfo_isIgnoreClipped(const WATERMARK_INFO* info);
bool watermarkInfo_isIgnoreExtractedModels(const WATERMARK_INFO* info);
bool watermarkInfo_isIgnoreHiddenModels(const WATERMARK_INFO* info);
bool watermarkInfo_isClearSolidHole(const WATERMARK_INFO* info);
bool watermarkInfo_isDimHdrOnly(const WATERMARK_INFO* info);
bool watermarkInfo_isClearModTimeOnAllDepLinks(const WATERMARK_INFO* info);
/* 4 for a valid watermark or none, otherwise its state */
int  watermark_getCrossType(const WATERMARK_INFO* info);

/* ---- digest ---- */
/* The record's version-420 image (zeroed first). */
void watermarkInfo_copyToV420(WATERMARK_V420_RECORD* out, const WATERMARK_INFO* info);
/* The 20-byte tamper digest of the record as the given version stores it; versions below
   420 have none (digest untouched, 0x8000). */
int  watermarkUserData_encodeWatermarkInfo(UInt8 digest[WATERMARK_DIGEST_BYTES], const WATERMARK_INFO* info,
                                           int version);

/* ---- sub-type readers: one whole linkage (head included) of `bytes` bytes; every value
   must lie inside it. 0 when the linkage read. ---- */
/* sub-type 13, or a legacy id-20227 linkage */
int  watermarkUserData_readInfo(WATERMARK_INFO* info, const UInt8* linkage, UInt32 bytes);
int  watermarkUserData_readDictVersion(WATERMARK_INFO* info, const UInt8* linkage, UInt32 bytes);
/* Reads the stored digest and compares it with the record decoded so far; a mismatch sets
   the tampered and digest-mismatch flags and still reads. */
int  watermarkUserData_readEncryption(WATERMARK_INFO* info, const UInt8* linkage, UInt32 bytes);
int  watermarkUserData_readMarker(WATERMARK_MARKER_INFO* marker, const UInt8* linkage, UInt32 bytes);
/* Reads the cell self-hash (info may be null) and checks it against the cell at filePos. */
int  watermarkUserData_readWMHash(WATERMARK_INFO* info, const UInt8* linkage, UInt32 bytes, UInt32 filePos,
                                  DgnModelRefP model);
/* 0 when the cell at filePos hashes to the stored bytes (or there is nothing to check);
   0x8000 sets the record's tampered flag. */
int  watermarkUserData_checkWMHash(WATERMARK_INFO* info, const UInt8* stored, int length, int kind, UInt32 filePos,
                                   DgnModelRefP model);
int  watermarkUserData_readExtra(WATERMARK_INFO* info, const UInt8* linkage, UInt32 bytes);
int  watermarkUserData_readExclusionLevels(WATERMARK_INFO* info, const UInt8* linkage, UInt32 bytes);
int  watermarkUserData_readIgnoredLevels(WATERMARK_INFO* info, const UInt8* linkage, UInt32 bytes);
int  watermarkUserData_readIgnoredRefFiles(WATERMARK_INFO* info, const UInt8* linkage, UInt32 bytes);
int  watermarkUserData_readClearModifyOnAttribute(WATERMARK_INFO* info, const UInt8* linkage, UInt32 bytes);
/* Scan-period selectors from an old scan mode (records that end after the nesting depth). */
void watermarkInfo_convertFromOldScanMode(WATERMARK_SCAN_PERIOD* period);

/* ---- the whole cell ---- */
/* Decodes every watermark linkage of the element at filePos. Returns the info status;
   markerStatus gets 0 when a marker record was read (else 0x8000), selfHashStatus 0 unless
   a self-hash was present and failed. info and marker may be null. */
int  watermarkUserData_readLinkages(UInt32 filePos, WATERMARK_INFO* info, WATERMARK_MARKER_INFO* marker,
                                    int* markerStatus, DgnModelRefP model, int* selfHashStatus);
/* The same statuses from element, the cell as stored at filePos, held in memory (null:
   none could be read). The records are filled only when the cell carries a watermark
   linkage; info's digest is nulled in any case. */
int  watermarkUserData_readElementLinkages(const MSElement* element, UInt32 filePos, WATERMARK_INFO* info,
                                           WATERMARK_MARKER_INFO* marker, int* markerStatus, DgnModelRefP model,
                                           int* selfHashStatus);
/* Releases the digest bytes. */
void watermarkUserData_free(WATERMARK_INFO* info);
/* Fill the run-time part (the info's is zeroed first); names cut at 254 characters. */
void watermarkInfo_setAsRead(WATERMARK_INFO* info, const TChar* text, const TChar* cellName, UInt32 filePos,
                             DgnModelRefP model, const DPoint3d* origin, const DPoint3d* secondPoint);
void watermarkInfo_markerSetAsRead(WATERMARK_MARKER_INFO* marker, const TChar* cellName, UInt32 filePos,
                                   DgnModelRefP model, const DPoint3d* origin, const DPoint3d* secondPoint);

/* ---- builders: one finished linkage (head, payload, padding) in a new host block of
   *bytes bytes, freed by the caller with dlmSystem_mdlFree. Strings are cut to their
   stored lengths. A linkage longer than 512 bytes cannot be stored (its header holds at
   most 256 words): QX_ERROR. On failure the outputs are untouched. ---- */
#define WATERMARK_LINKAGE_MAX_BYTES 512
/* The linkage from its bytes as built (a 2-byte placeholder, id, sub-type, version, payload):
   the header word written and the padding added. */
int  watermarkUserData_finishLinkage(const UInt8* data, UInt64 size, UInt8** linkage, int* bytes);
int  watermarkUserData_build(UInt8** linkage, int* bytes, const WATERMARK_INFO* info);
int  watermarkUserData_buildDictVersion(UInt8** linkage, int* bytes, const TChar* dictVersions);
/* the record's digest kind, length and bytes; QX_ERROR when it has no digest bytes */
int  watermarkUserData_buildEncryption(UInt8** linkage, int* bytes, const WATERMARK_INFO* info);
int  watermarkUserData_buildExtra(UInt8** linkage, int* bytes, const WATERMARK_INFO* info);
int  watermarkUserData_buildExclusionLevels(UInt8** linkage, int* bytes, const WATERMARK_INFO* info);
int  watermarkUserData_buildIgnoredLevels(UInt8** linkage, int* bytes, const WATERMARK_INFO* info);
int  watermarkUserData_buildIgnoredRefFiles(UInt8** linkage, int* bytes, const WATERMARK_INFO* info);
/* at most 63 ids, then a 0 id */
int  watermarkUserData_buildClearModifyAttribs(UInt8** linkage, int* bytes, const WATERMARK_INFO* info);
/* The cell self-hash: the CRC-32 of a copy of the cell (components included) under the
   options; kind 0 stores the 4 bytes, another kind or a cell that cannot be copied stores
   none. Take it before any watermark linkage is appended and before the cell is locked. */
struct QXLIB_CHECKSUMOPTIONS;
int  watermarkUserData_buildWMElmDHash(UInt8** linkage, int* bytes, const MSElementDescr* cell, DgnModelRefP model,
                                       int kind, const QXLIB_CHECKSUMOPTIONS* options);
/* Deletes every linkage of ids 20223 and 20227 from the descriptor's header. */
int  watermarkUserData_removeAll(MSElementDescr** cell);
/* The self-hash options of a stored watermark (ids, the level and its checksum-option bits). */
void watermarkInfo_getChecksumOptions(QXLIB_CHECKSUMOPTIONS* options, const WATERMARK_INFO* info);

/* ---- filling a new record, in this order ---- */
#define WATERMARK_PRODUCT_VERSION TEXT("8.01.69")
/* The longest exclusion-cell list a new record stores. */
#define WATERMARK_EXCLUSION_LIST_CHARS 254
/* The longest user name and dictionary-version text a new record stores. */
#define WATERMARK_USER_CHARS 63
#define WATERMARK_DICT_VERSIONS_CHARS 255
/* The longest feature-table list a new record stores. */
#define WATERMARK_FEATURE_TABLES_CHARS 255
/* The longest excluded-level, ignored-level and ignored-reference list a record stores:
   what one linkage holds after its four words, with the terminator. */
#define WATERMARK_LIST_CHARS (WATERMARK_LINKAGE_MAX_BYTES - 9)
/* Zeroes the record: version 421, the master count and checksum from slot 0, the reference
   totals from slots 1 to modelCount - 1 (checksums summed modulo 2^32), now as the
   certification time, this computer's name. Texts may be null; the feature-table list is
   cut to its field. QX_ERROR, the record untouched, for a user, exclusion list or
   dictionary-version text longer than its field holds. */
int  waterMarkInfo_build1(WATERMARK_INFO* info, const Int32* counts, const UInt32* checksums, const TChar* user,
                          const TChar* featureTables, const TChar* excludedCells, const TChar* dictVersions,
                          int modelCount, int state);
struct DICTIONARY_SETTINGS_PERIOD;
/* The period (may be null), the depth, both times, the product and host versions; clears the
   checksum-option word. */
int  waterMarkInfo_buildExtraInfo(WATERMARK_INFO* info, UInt32 invalidationTime, UInt32 expiryTime,
                                  const DICTIONARY_SETTINGS_PERIOD* period, int nestingDepth);
/* What a certification checks (the option word and the checksum-option word). */
struct WATERMARK_CERTIFY_OPTIONS
{
    bool references = false, designSettings = false, digitalSignature = false, transient = false;
    bool trueScale = false, referenceClipping = false, countOrphanCellComps = false, markersLeftOut = false;
    bool rasterFramesIgnored = false, rasterAttachmentsIgnored = false, ignoreGeorefs = false;
    bool checkUndisplayedRefs = false, ignoreClipped = false, ignoreExtracted = false, ignoreHidden = false;
};
/* checksumFlags: the run's QXLIB_CHECKSUMFLAGS. Bit 15 of the option word and the bits
   above 12 of the checksum-option word keep their values. */
int  waterMarkInfo_setOptionBits(WATERMARK_INFO* info, const WATERMARK_CERTIFY_OPTIONS* options, UInt32 checksumFlags);
/* A new digest of version 421 (kind 1, 20 bytes) kept in the record. */
int  waterMarkInfo_buildDigest(WATERMARK_INFO* info);
/* The option bits, then the digest. */
int  waterMarkInfo_build2(WATERMARK_INFO* info, const WATERMARK_CERTIFY_OPTIONS* options, UInt32 checksumFlags);
/* The lists kept whole; QX_ERROR, the record unchanged, for a null argument or a list
   longer than the record's field (511 characters; a linkage takes WATERMARK_LIST_CHARS). */
int  waterMarkInfo_buildLevelExceptions(WATERMARK_INFO* info, const TChar* levels);
int  waterMarkInfo_buildIgnoredLevels(WATERMARK_INFO* info, const TChar* levels);
int  waterMarkInfo_buildIgnoredRefFiles(WATERMARK_INFO* info, const TChar* files);
/* at most 63 ids */
int  waterMarkInfo_buildClearModifyAttribs(WATERMARK_INFO* info, const UInt32* ids, int count);

/* ---- scan period and versions ---- */
/* The old scan mode of the selectors: 6, 2, 5 or 0. */
int  watermarkInfo_convertToOldScanMode(const WATERMARK_SCAN_PERIOD* period);
void watermarkInfo_setScanPeriod(WATERMARK_INFO* info, const DICTIONARY_SETTINGS_PERIOD* period);
/* The record's period as conform settings; a period that is off sets the old scan mode 255. */
void watermarkInfo_getScanPeriod(DICTIONARY_SETTINGS_PERIOD* period, WATERMARK_INFO* info);
/* True when the record's product version is the given "a.b.c" or lower, or either is missing;
   an empty product version reads as 0.0.0. */
bool watermark_isVersionEqualOrLower(const WATERMARK_INFO* info, const TChar* version);
/* "'<model>' (Master|Ref|Unknown): Pos = <filePos>" into out (256 bytes). */
int  waterMarkInfo_getModelString(char* out, UInt32 filePos, DgnModelRefP model);
