/* The per-user cache of a cell library's definitions: one text file per library holding
   each named cell's geometry and level checksums, last-modified time, enter-data field
   count and component count, rebuilt whenever the library or the checksum settings
   change. A cache only speeds the lookup: answers are those of reading the library. */
#pragma once
#include "DgnPlatform.h"
#include "mdlFile.h"
#include "qxTypes.h"

#define QXCELLCACHE_VERSION        80131
#define QXCELLCACHE_DEFAULT_FLAGS  1328

/* Finds the cell in the libraries (";" list of files or patterns; null or empty: the
   expanded MS_CELLLIST) through their caches. cachePath (MAXFILELENGTH characters) and
   dataFieldCount may be null. 0 when a cache answered, found or not; else the last
   status (QX_ERROR when no cache could be read or made). Inside a scan scope
   (ComSymbScanScope), and while a candidate of the newest candidate list is scored
   (ComSymbLookupRound with its list's round), each lookup is made once and its answer given again, and each
   library's files, state and cache are found once, unless a log is being written. A list
   after a list keeps the answers while the files, folders, variables and settings they came
   from are found as they were. */
int comSymbMatch_findCellInLibraryCached(const wchar_t* libraries, const wchar_t* cellName, wchar_t* cachePath,
                                         int* libraryFound, int* cellFound, UInt32* geometryChecksum,
                                         UInt32* levelChecksum, double* lastModified, UInt32* dataFieldCount,
                                         UInt32* componentCount, bool edf, bool stripWM, bool create, bool fallback);

/* Reads one cache file of the library: 0 when it is valid and was searched, else 32768
   with rebuild, usable and pathMatched telling why. */
int comSymbMatch_readCellCache(const wchar_t* cachePath, const wchar_t* libraryPath, const findfileinfo* libraryInfo,
                               int* rebuild, int* usable, int* pathMatched, const wchar_t* cellName, int* found,
                               UInt32* geometryChecksum, UInt32* levelChecksum, double* lastModified,
                               UInt32* dataFieldCount, UInt32* componentCount, bool edf, bool stripWM);

/* Searches the cell lines of an open cache file (positioned after its header). 0; 32768
   when the cell is absent and the lines read differ from the header's count. */
int comSymbMatch_findCellInCache(int* found, UInt32* geometryChecksum, UInt32* levelChecksum, double* lastModified,
                                 UInt32* dataFieldCount, UInt32* componentCount, const wchar_t* cellName, FILE* cache,
                                 unsigned long cellCount);

/* Writes the library's cache and fills the outputs for the wanted cell on the way. */
int comSymbMatch_buildCellCache(const wchar_t* cachePath, const wchar_t* libraryPath, const wchar_t* libraryName,
                                const findfileinfo* libraryInfo, bool edf, bool stripWM, const wchar_t* cellName,
                                int* found, UInt32* geometryChecksum, UInt32* levelChecksum, double* lastModified,
                                UInt32* dataFieldCount, UInt32* componentCount);

/* The library walk's callback of the build. Always 0. */
int comSymbMatch_cacheCellCallback(const wchar_t* file, DgnFileP library, const ModelIndexItem* item, int index,
                                   va_list args);

/* Gives the cache path's name part a free "_n" suffix (changed in place, MAXFILELENGTH
   characters with the terminator). 0; 32768, the path as it was, for a null path, a name
   part of 253 or more characters or a free name the path cannot hold whole. */
int comSymbMatch_makeCacheNameUnique(wchar_t* cachePath);

/* 0; the flags are QXCELLCACHE_DEFAULT_FLAGS. */
int comSymbMatch_getDefaultCacheChecksumFlags(UInt32* flags);

/* A candidate list's round of lookups: each list build begins one (its number, never 0),
   so that a library added or removed meanwhile is seen by the new list's scores. */
unsigned comSymbMatch_beginLookupRound();
/* The round of the candidate being scored (0: none); only the newest list's round keeps
   lookups. Gives the round in use before. */
unsigned comSymbMatch_useLookupRound(unsigned round);
/* The answers comSymbMatch_findCellInLibraryCached keeps now (for the scan scope, else
   for the newest candidate list while it is scored): a number that changes whenever they
   are dropped, so that answers a caller keeps under it go with them; 0 when every lookup
   is made. */
unsigned long long comSymbMatch_getLookupKey();
/* What the comparisons may keep answers for (a level's symbology, a pair of names' score):
   the element scope open, else the newest candidate list while it is scored; 0 when
   nothing is kept (caching off). Differs for each scope and each list. */
unsigned long long comSymbMatch_getKeepingKey();
class ComSymbLookupRound
{
public:
    explicit ComSymbLookupRound(unsigned round) : outer(comSymbMatch_useLookupRound(round)) {}
    ~ComSymbLookupRound() { comSymbMatch_useLookupRound(outer); }
    ComSymbLookupRound(const ComSymbLookupRound&) = delete;
    ComSymbLookupRound& operator=(const ComSymbLookupRound&) = delete;

private:
    unsigned outer;
};
