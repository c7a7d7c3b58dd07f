/* Cells: the active cell library, finding cells in libraries, the active cell and the
   true-scale lock, and cell elements for placement. Names and paths are wide text; path
   outputs hold QXCELL_PATH_SIZE characters, name outputs QXCELL_NAME_SIZE. Status: 0,
   QX_ERROR for a missing argument or when nothing was found, else the host's status. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

#define QXCELL_NAME_SIZE 512
#define QXCELL_PATH_SIZE 256

/* ---- the active cell library ---- */
/* Attaches the library as the active cell library; it must be attachable along MS_CELL.
   With report a failure shows a warning box. attached may be null; QX_ERROR, with the
   library active before given back, when its path does not fit attached whole. */
int  qxCell_attachLibrary(WChar* attached, const WChar* library, const WChar* defaultDir, bool report, bool extended);
/* The 8-bit form: attached holds QXCELL_PATH_SIZE bytes, and a path whose 8-bit text does
   not fit them whole fails as above. */
int  qxCell_attachLibraryA(char* attached, const char* library, const char* defaultDir, bool report, bool extended);
/* The host's extended attach, only while a design file is open; a path that does not fit
   attached as above. */
int  qxCell_attachLibraryEx(WChar* attached, const WChar* library, const WChar* defaultDir, int option1, int option2);
int  qxCell_detachLibrary();
/* QX_ERROR (output untouched) when no library is attached or its path does not fit whole;
   path may be null. The N form takes a buffer of size characters, the terminator counted. */
int  qxCell_getActiveLibrary(WChar* path);
int  qxCell_getActiveLibraryN(WChar* path, size_t size);
/* path holds QXCELL_PATH_SIZE bytes; QX_ERROR, path untouched, when the 8-bit text of the
   path does not fit them whole */
int  qxCell_getActiveLibraryA(char* path);
DgnFileP qxCell_getLibraryObject(const WChar* library);
bool qxCell_existsInLibrary(const WChar* cellName);

/* ---- finding cells ---- */
/* library may be null; the option goes to the host's search */
int  qxCell_findCell(const WChar* cellName, DgnFileP* library, int searchOption);
/* As qxCell_findCell; then with searchShared a shared-cell definition of that name, whose
   file position and model are written when the host gives them (both required then). */
int  qxCell_findCellExt(const WChar* cellName, DgnFileP* library, int searchOption, bool searchShared,
                        UInt32* definition, DgnModelRefP* model, int sharedOption);
/* Tries the libraries of MS_CELLLIST in turn; the one that holds the cell stays attached,
   and when none does, or its path does not fit libraryPath whole, the library active
   before is attached again. */
int  qxCell_findCellInStdLibs(WChar* libraryPath, const WChar* cellName);
/* The first cell whose name matches the pattern: in the first library, the active one, then
   (with searchLists) the libraries of MS_CELLLIST and MS_BLOCKLIST. */
int  qxCell_findCellWithWildcards(WChar* cellName, const WChar* pattern, DgnFileP* library, DgnFileP firstLibrary,
                                  bool searchLists, bool placeableOnly, int level);
int  qxCell_findCellWithWildcardsA(char* cellName, const char* pattern, DgnFileP* library, DgnFileP firstLibrary,
                                   bool searchLists, bool placeableOnly, int level);
int  qxCell_findCellWithWildcardsByDgnFileObj(WChar* cellName, const WChar* pattern, DgnFileP library,
                                              bool placeableOnly, int level);

/* ---- the active cell and the true-scale lock ---- */
/* The active cell's name whole: 0; the host's status; QX_ERROR, name empty, when it is null
   or the name does not fit (QXCELL_NAME_SIZE units: bytes for 8-bit text). */
int  qxCell_getActiveCellW(WChar* name);
int  qxCell_getActiveCellA(char* name);
int  qxCell_getActiveCellT(TChar* name);
bool qxCell_getActiveTrueScaleLock();
void qxCell_setActiveTrueScaleLock(bool on);

/* ---- cell elements ---- */
/* A cell for placement at origin (null: 0,0,0); scale null: the host's default. */
int  qxCell_getElmDscr(MSElementDescr** cell, const WChar* cellName, const DPoint3d* origin, const DPoint3d* scale,
                       const RotMatrix* rotation, UInt32 ggroup, bool shared, bool globalOrigin, bool trueScale);
/* The same; with shared the result is a shared-cell instance whose definition exists in the
   active file. The model is not used. */
int  qxCell_getElmDscrExt(MSElementDescr** cell, const WChar* cellName, const DPoint3d* origin, const DPoint3d* scale,
                          const RotMatrix* rotation, UInt32 ggroup, bool shared, bool globalOrigin, bool trueScale,
                          DgnModelRefP model, bool searchShared);
/* The same with the cell's tag elements for the destination model when tags is given. */
int  qxCell_getElmDscrWithTags(MSElementDescr** cell, MSElementDescr** tags, const WChar* cellName,
                               const DPoint3d* origin, const DPoint3d* scale, const RotMatrix* rotation,
                               UInt32 ggroup, bool shared, bool globalOrigin, bool trueScale,
                               DgnModelRefP destination, bool searchShared);
int  qxCell_setRange(MSElementDescr* cell, DgnModelRefP model);
int  qxCell_extract(DPoint3d* origin, DPoint3d* shape, RotMatrix* rotation, DPoint3d* scale, WChar* name,
                    int nameSize, const MSElement* cell);
/* The cell's name, at most 511 characters; empty when the host fails; QX_ERROR for a null
   output or element. */
int  qxCell_extractName(WChar* name, const MSElement* el);
int  qxCell_extractNameA(char* name, const MSElement* el);
/* Bit 0 of the cell header's flags byte at 110. */
bool qxCell_isAnnotationCell(const MSElement* el);
/* Does nothing in this build: QX_ERROR. */
int  qxCell_fixv7LevelMask(MSElementDescr* cell, DgnModelRefP model, bool flag);
