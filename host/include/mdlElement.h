/* Element records: header fields, symbology, properties, sizes, file access of single
   elements, linkages and the element creation helpers. */
#pragma once
#include "DgnPlatform.h"

/* status values of element and scan calls */
#define MDLERR_BADELEMENT        (-750)   /* a record whose size or linkages run past its end */
#define MDLERR_READONLY          (-751)
#define MDLERR_NOMODEL           (-752)
#define MDLERR_ELEMENTTOOLARGE   (-753)
#define MDLERR_BADFILEPOS        (-754)
#define MDLERR_SCANABORTED       (-755)
#define MDLERR_BADFILE           (-756)   /* not a design file, or a corrupt one */
#define MDLERR_WRITECANCELLED    (-757)   /* an application cancelled the write */

/* fixed record size of a type: the size in bytes of the type's fixed part in 3-D or 2-D;
   0 for types without a fixed record */
UInt32    mdlElement_fixedSize(int type, bool threeD);

int       mdlElement_getType(const MSElement* el);
ElementId mdlElement_getID(const MSElement* el);
void      mdlElement_setID(MSElement* el, ElementId id);
UInt32    mdlElement_size(const MSElement* el);                  /* bytes */
bool      mdlElement_is3D(const MSElement* el);
StatusInt mdlElement_getSymbology(UInt32* color, UInt32* weight, Int32* style, const MSElement* el);
StatusInt mdlElement_setSymbology(MSElement* el, const UInt32* color, const UInt32* weight, const Int32* style);
StatusInt mdlElement_getProperties(LevelId* level, UInt32* ggroup, int* elemClass, int* locked, int* newElem,
                                   int* modified, int* viewIndependent, int* solidHole, const MSElement* el);
StatusInt mdlElement_setProperties(MSElement* el, const LevelId* level, const UInt32* ggroup, const int* elemClass,
                                   const int* locked, const int* newElem, const int* modified,
                                   const int* viewIndependent, const int* solidHole);
StatusInt mdlElement_extractRange(DRange3d* range, const MSElement* el);
/* checks the record: size, attribute offset, linkage lengths within the element */
StatusInt mdlElement_validate(const MSElement* el, UInt32 maxBytes);

/* file access in the active model (mdlElement_add, _rewrite, _undoableDelete) or a given one */
UInt32    mdlElement_add(MSElement* el);                                   /* new position, 0 on failure */
UInt32    mdlElement_addByModelRef(MSElement* el, DgnModelRefP model);
UInt32    mdlElement_rewrite(MSElement* newEl, const MSElement* oldEl, UInt32 filePos);
UInt32    mdlElement_rewriteByModelRef(MSElement* newEl, UInt32 filePos, DgnModelRefP model);
StatusInt mdlElement_undoableDelete(const MSElement* el, UInt32 filePos, bool display);
StatusInt mdlElement_deleteByModelRef(UInt32 filePos, DgnModelRefP model);
StatusInt mdlElement_read(MSElement* el, DgnModelRefP model, UInt32 filePos);

/* positions of a model: kinds below; *model null = the active model */
#define FILEPOS_EOF            0
#define FILEPOS_CURRENT        1   /* the element last read or written */
#define FILEPOS_FIRST_ELE      2
#define FILEPOS_GRAPHICS_START 3
#define FILEPOS_GRAPHICS_END   4
UInt32    mdlElement_getFilePos(int kind, DgnModelRefP* model);
/* the position of the outermost complex header holding the component at filePos; 0 when
   that element is no component, is missing or the model is unknown (null = the active model) */
UInt32    mdlElement_getHeaderFilePos(UInt32 filePos, DgnModelRefP model);

/* ---- linkages ---- */
int       mdlLinkage_getWords(const LinkageHeader* linkage);   /* whole length in words, 0 = unset */
/* words 2..LINKAGE_MAX_WORDS, or 0 for unset; MDLERR_BADARG otherwise */
StatusInt mdlLinkage_setWords(LinkageHeader* linkage, int words);
/* appends bytes (a whole linkage, a multiple of 2) at the end of the element */
StatusInt mdlElement_appendAttributes(MSElement* el, int bytes, const void* data);
/* copies the linkage area: *bytes its size */
StatusInt mdlElement_extractAttributes(int* bytes, void* out, const MSElement* el);
/* removes every linkage with the id; the number removed */
int       mdlLinkage_deleteFromElement(MSElement* el, UInt16 linkageId);
/* the first linkage with the id and a non-zero length, null when none */
const LinkageHeader* mdlLinkage_find(const MSElement* el, UInt16 linkageId);
StatusInt mdlLinkage_appendUsingDescr(MSElementDescr** dscr, const void* linkage);   /* length from its header */
int       mdlLinkage_deleteUsingDescr(MSElementDescr** dscr, UInt16 linkageId);
/* dependency linkage: header, u16 application id, u16 application value, u8 root type,
   u8 copy option, u16 root count, then the roots' element ids (u64) */
#define LINKAGEID_Dependency 0x56D0
/* the element carries a dependency linkage of that application id and value */
bool      mdlDependency_hasLinkage(const MSElement* el, UInt16 appId, UInt16 appValue);
/* The element's first dependency linkage of that application id and value: its two words
   into out (may be null). SUCCESS, MDLERR_NOTFOUND when it has none, MDLERR_BADARG for a
   missing element. */
struct DependencyLinkage
{
    UInt16 appID;
    UInt16 appValue;
};
StatusInt mdlDependency_getLinkage(DependencyLinkage* out, const MSElement* el, UInt16 appId, UInt16 appValue);

/* ---- creation helpers: a record in out (template: symbology and level of in when given) ---- */
StatusInt mdlLine_create(MSElement* out, const MSElement* in, const DPoint3d points[2]);
StatusInt mdlLineString_create(MSElement* out, const MSElement* in, const DPoint3d* points, int count);
StatusInt mdlShape_create(MSElement* out, const MSElement* in, const DPoint3d* points, int count, int fillMode);
StatusInt mdlArc_create(MSElement* out, const MSElement* in, const DPoint3d* centre, double primary,
                        double secondary, const RotMatrix* rotation, double start, double sweep);
StatusInt mdlEllipse_create(MSElement* out, const MSElement* in, const DPoint3d* centre, double primary,
                            double secondary, const RotMatrix* rotation, int fillMode);
StatusInt mdlText_create(MSElement* out, const MSElement* in, const MSWChar* text, const DPoint3d* origin,
                         const RotMatrix* rotation, double width, double height, UInt32 font, int just);
StatusInt mdlTextNode_create(MSElement* out, const MSElement* in, const DPoint3d* origin,
                             const RotMatrix* rotation, UInt32 font, double lineSpacing);
StatusInt mdlCell_create(MSElement* out, const MSWChar* name, const DPoint3d* origin, bool pointCell);
StatusInt mdlCell_extractName(MSWChar* name, int size, const MSElement* el);
StatusInt mdlSharedCellDef_create(MSElement* out, const MSWChar* name, const DPoint3d* origin);
StatusInt mdlSharedCell_create(MSElement* out, const MSWChar* name, const DPoint3d* origin, double scale);
StatusInt mdlComplexChain_createHeader(MSElement* out, int fillMode);
StatusInt mdlComplexShape_createHeader(MSElement* out, int fillMode);
/* a complex shape header when closed, a complex chain header when open */
StatusInt mdlComplexChain_createHeader(MSElement* out, bool closed, int fillMode);
StatusInt mdlDim_create(MSElement* out, const MSElement* in, int dimType, UInt16 styleLink0, UInt16 styleLink1,
                        const DPoint3d* points, int count);
/* a type-66 application element: signature at 32, then the data */
StatusInt mdlElement_createApplication(MSElement* out, UInt16 signature, const void* data, UInt32 bytes, LevelId level);
/* a zeroed record of a type at its fixed size (B-spline and solid types and the like) */
StatusInt mdlElement_createRecord(MSElement* out, int type, bool threeD, bool graphic);
/* the level of a name onto an element */
StatusInt mdlElement_setLevelByName(MSElement* el, DgnModelRefP model, const MSWChar* levelName);

/* ---- fill of closed elements ----
   Fill is a linkage of 4 words: its header (id LINKAGEID_Fill) and the u32 fill colour. */
#define LINKAGEID_Fill 0x0041
/* true when the element carries fill */
bool      mdlElement_isFilled(const MSElement* el);
/* the fill colour; MDLERR_NOTFOUND (colour untouched) for an element without fill */
StatusInt mdlElement_getFillColor(UInt32* color, const MSElement* el);
/* the fill colour of a filled element, rewritten in place; MDLERR_NOTFOUND for an element
   without fill (fill is added with mdlElmdscr_addFill) */
StatusInt mdlElement_setFillColor(MSElement* el, UInt32 color);

/* ---- vertices, shapes by handler, drawing one element (src/dgn/fence.cpp) ---- */
/* The vertices of a line, line string, shape, curve or point string as stored (a shape's
   closing point too) and their number; points may be null to ask for the number only.
   MDLERR_BADARG for a null element or count, MDLERR_BADELEMENT for another type. */
StatusInt mdlLinear_extract(DPoint3d* points, int* count, const MSElement* el, DgnModelRefP model);
/* Draws one element into the views (recorded as mdlElmdscr_display, the active model). */
#define DRAW_MODE_Normal 0
#define DRAW_MODE_Hilite 2
#define DRAW_MODE_TempDraw 3
void      mdlElement_display(const MSElement* el, int drawMode);
class ShapeHandler
{
public:
    /* A shape of the points (at least 3; closed with the first point when the last differs)
       in the active model's dimension; the template's symbology and level when given.
       MDLERR_BADARG for null arguments or too few points. */
    static StatusInt CreateShapeElement(MSElement* out, const MSElement* templateEl, const DPoint3d* points,
                                        size_t count);
};

/* Descriptor linkage forms that name the header's kind: notCellHeader tells that the
   header is not to be taken as a cell header. The stand-in's records keep no complex
   total length, so both kinds change the header element alone. delete: the number
   removed. append: the header (its length covering header and data) then the data;
   MDLERR_BADARG for a missing argument or a length of less than 2 words. */
int       mdlLinkage_deleteUsingDescr(MSElementDescr** dscr, UInt16 linkageId, bool notCellHeader);
StatusInt mdlLinkage_appendUsingDescr(MSElementDescr** dscr, const LinkageHeader* header, const void* data,
                                      bool notCellHeader);
