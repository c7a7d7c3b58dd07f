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
/* Releases the digest bytes. */
void watermarkUserData_free(WATERMARK_INFO* info);
/* Fill the run-time part (the info's is zeroed first); names cut at 254 characters. */
void watermarkInfo_setAsRead(WATERMARK_INFO* info, const TChar* text, const TChar* cellName, UInt32 filePos,
                             DgnModelRefP model, const DPoint3d* origin, const DPoint3d* secondPoint);
void watermarkInfo_markerSetAsRead(WATERMARK_MARKER_INFO* marker, const TChar* cellName, UInt32 filePos,
                                   DgnModelRefP model, const DPoint3d* origin, const DPoint3d* secondPoint);
