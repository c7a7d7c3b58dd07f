/* Cells: the active cell library, cell models, cell elements and shared cells. */
#pragma once
#include "DgnPlatform.h"

/* ---- cell libraries: design files whose models carry the cell mark ---- */
/* Attaches the active cell library. The library is looked for as given, then in the default
   folder (when given), then along MS_CELL, with the default extension ".cel"; it is opened
   read-only. With reportName the found file's name is written to attached (MAXFILELENGTH
   characters). A null or empty library detaches. MDLERR_NOSUCHFILE when it is not found,
   MDLERR_BADFILE when it is no design file; the library attached before stays then. The
   active parameter 66 (ACTIVEPARAM_CELLLIB) follows the attached file. */
StatusInt mdlCell_attachLibrary(MSWChar* attached, const MSWChar* library, const MSWChar* defaultDir, bool reportName);
/* The same with the extended options: reportName non-zero writes the attached name; openMode
   must be CELLLIB_OPEN_READONLY (the stand-in opens libraries read-only only), else
   MDLERR_BADARG. */
#define CELLLIB_OPEN_READONLY 2
StatusInt mdlCell_attachLibraryEx(MSWChar* attached, const MSWChar* library, const MSWChar* defaultDir,
                                  int reportName, int openMode);
/* The design file of a library found as by the attach (the active library's own object when
   it is that file); opened read-only and kept for the session; null when not found or no
   design file. */
DgnFileP  mdlCell_getLibraryObject(const MSWChar* library);

/* search options of mdlCell_findCell */
#define CELL_SEARCH_ACTIVE   0   /* the active cell library only */
#define CELL_SEARCH_LISTS    1   /* then each library of MS_CELLLIST, found along MS_CELL */
#define CELL_SEARCH_ALL      2   /* then every design file in the folders of MS_CELL */
/* Finds a cell model by name (ignoring case) in the libraries the option names, in that
   order; *library (may be null) is the library that holds it, null when none does.
   MDLERR_NOTFOUND when no library holds it, MDLERR_BADARG for a bad name or option. */
StatusInt mdlCell_findCell(DgnFileP* library, const MSWChar* cellName, int searchOption);

/* ---- walking a file's models ---- */
typedef struct ModelIterator* ModelIteratorP;
#define MODELITERATE_ALL       0
#define MODELITERATE_PLACEABLE 1   /* only models that can be placed as cells (the cell mark) */
StatusInt             mdlModelIterator_create(ModelIteratorP* out, DgnFileP file, int filter);
const ModelIndexItem* mdlModelIterator_getNext(ModelIteratorP it);   /* null at the end */
void                  mdlModelIterator_free(ModelIteratorP* it);

/* ---- cell elements ---- */
/* A cell header named cellName over the elements of that cell model (from library, or the
   active library when null): placed at origin (null: 0,0,0), scaled (null: 1,1,1; with
   trueScale also by the cell model's master unit over the active model's), rotated (null:
   none), graphic group set, components counted and ranged. The cell keeps the model's
   coordinates as they are, relative to 0,0,0. Components may be lines, line strings, shapes,
   curves, point strings, arcs, ellipses, texts, text nodes, complex chains and shapes and
   nested cells; another type gives MDLERR_BADELEMENT. textNodes (may be null) is set null:
   the stand-in's cells keep their text nodes inside. attributes and shared are not used:
   a shared instance is made with mdlSharedCell_fromCellHeader. MDLERR_NOTFOUND when the
   library holds no such cell, MDLERR_BADARG for a null output or name, or a cell model of
   another dimension than the active model. */
StatusInt mdlCell_getElmDscr(MSElementDescr** cell, MSElementDescr** textNodes, const DPoint3d* origin,
                             const DPoint3d* scale, bool trueScale, const RotMatrix* rotation,
                             const UInt16* attributes, UInt32 ggroup, int shared, const MSWChar* cellName,
                             DgnFileP library);
/* The same; with tags non-null also the cell model's tag elements (type 37) as a chain of
   copies for the destination model (null: the active one), or null when it has none. */
StatusInt mdlCell_getElmDscrExtended(MSElementDescr** cell, MSElementDescr** tags, MSElementDescr** textNodes,
                                     const DPoint3d* origin, const DPoint3d* scale, bool trueScale,
                                     const RotMatrix* rotation, const UInt16* attributes, UInt32 ggroup,
                                     int shared, const MSWChar* cellName, DgnFileP library,
                                     DgnModelRefP destination);
/* Places the named cell (library null: the active one) into the active model as
   mdlCell_getElmDscr builds it at origin with scale, trueScale and rotation, and draws it.
   attributes (may be null) is not used, ggroup goes to the header; a non-zero baseLevel puts
   the components on it as mdlCell_fixLevels does (relative as there), 0 keeps their levels;
   classMap is not used. The file position of the new cell; MDLERR_NOTFOUND for no such cell,
   MDLERR_BADARG for a null or empty name or a cell model of another dimension, another
   status of the build; MDLERR_NOMODEL without an active model, MDLERR_WRITECANCELLED when
   the write was refused. */
int mdlCell_placeCell(const DPoint3d* origin, const DPoint3d* scale, bool trueScale, const RotMatrix* rotation,
                      const short* attributes, UInt32 ggroup, bool relative, UInt32 baseLevel, int classMap,
                      const MSWChar* cellName, DgnFileP library);
/* The header's range (and every nested header's) from its components; component counts too. */
StatusInt mdlCell_setRange(MSElementDescr* cell, DgnModelRefP model);
/* A cell header's origin, shape (range high - low), rotation and scale (the lengths of its
   transform's columns); the name cut to nameSize - 1. Outputs may be null. */
StatusInt mdlCell_extract(DPoint3d* origin, DPoint3d* shape, RotMatrix* rotation, DPoint3d* scale,
                          MSWChar* name, int nameSize, const MSElement* cell);
/* a cell header (type 2) whose flags word at 108 has bit 0: a point cell */
bool      mdlCell_isPointCell(const MSElement* el);

/* ---- shared cells: definitions (type 34, in a file's dictionary model) and instances (35) ---- */
struct SCOverride
{
    UInt16 flags;   /* the stand-in's instances override nothing: 0 */
};
#define SHAREDCELL_SEARCH_ACTIVE  0   /* the active file's dictionary */
#define SHAREDCELL_SEARCH_LIBRARY 1   /* then the active cell library's dictionary */
/* The definition of that name (ignoring case): its file position in the dictionary model and
   that model (each output may be null). MDLERR_NOTFOUND when there is none. */
StatusInt mdlSharedCell_find(UInt32* defFilePos, DgnModelRefP* model, const MSWChar* name, int searchOption);
/* An instance (type 35) of the cell header's name at its origin with the header's scale and
   the given rotation (null: the header's own), ranged like the cell. The cell is not changed. */
StatusInt mdlSharedCell_fromCellHeader(MSElementDescr** instance, const MSElementDescr* cell,
                                       const RotMatrix* rotation);
/* Writes a definition (type 34) of the cell into the dictionary of the model's file (null: the
   active file) unless one of that name is there: the cell's components brought back to the
   cell's own coordinates. SUCCESS when it exists afterwards. */
StatusInt mdlSharedCell_makeSureDefExists(const MSElementDescr* cell, DgnModelRefP model);
/* An instance's origin, shape (the eight corners of its range block, the low face first,
   counter-clockwise from the low corner: shape holds 8 points), rotation, scale, override
   and name; a definition's name and origin (its shape all zero). MDLERR_BADELEMENT for a
   record too short for its fields. */
StatusInt mdlSharedCell_extract(DPoint3d* origin, DPoint3d* shape, RotMatrix* rotation, DPoint3d* scale,
                                SCOverride* override, MSWChar* name, int nameSize, const MSElement* el,
                                DgnModelRefP model);

/* ---- the true-scale lock of cell placement ---- */
bool      mdlParams_getTrueScaleLock();
void      mdlParams_setTrueScaleLock(bool on);

/* ---- a placed cell's component levels ----
   Absolute (relative false): every graphic component goes onto the base level. Relative: the
   components keep their distances in level codes from the lowest of them, which goes onto the
   base level's code (a component's level is looked up in the model, else in the library's
   table). MDLERR_NOTFOUND (nothing changed) for a base level the model lacks or a code it
   does not have; SUCCESS for a shared-cell instance (its components are its definition's);
   MDLERR_BADARG for another element. */
StatusInt mdlCell_fixLevels(MSElementDescr* cell, DgnModelRefP model, LevelId baseLevel, bool relative,
                            DgnFileP library);
/* A shared-cell instance's range from its definition's components (the active file's
   dictionary) through its origin, scale and rotation. MDLERR_NOTFOUND without a definition. */
StatusInt mdlSharedCell_setRange(MSElementDescr* instance, DgnModelRefP model);
/* Drops a shared-cell instance to a normal cell: a new cell header (type 2) of the instance's
   name, origin, scale and rotation, with its level, graphic group and symbology, over copies
   of the definition's components (the active file's dictionary) placed as the instance
   places them. Neither the instance nor the file is changed: the new cell (element ids 0) is
   handed back for the caller to write and free. MDLERR_BADARG for a null argument or an
   element that is no instance, MDLERR_NOTFOUND without a definition. */
StatusInt mdlSharedCell_drop(MSElementDescr** cell, const MSElementDescr* instance, DgnModelRefP model);
