/* Element descriptors, element refs, modify and undo. */
#pragma once
#include "DgnPlatform.h"

StatusInt mdlElmdscr_new(MSElementDescr** out, MSElementDescr* header, const MSElement* el);
StatusInt mdlElmdscr_appendElement(MSElementDescr* header, const MSElement* el);
StatusInt mdlElmdscr_appendDscr(MSElementDescr* header, MSElementDescr* component);
StatusInt mdlElmdscr_addToChain(MSElementDescr* chain, MSElementDescr* dscr);
StatusInt mdlElmdscr_duplicate(MSElementDescr** out, const MSElementDescr* in);
StatusInt mdlElmdscr_duplicateSingle(MSElementDescr** out, const MSElementDescr* in);
void      mdlElmdscr_freeAll(MSElementDescr** dscr);
/* replaces the element of a descriptor (the descriptor may move) */
StatusInt mdlElmdscr_replaceElement(MSElementDescr** dscr, const MSElement* el);
StatusInt mdlElmdscr_appendAttributes(MSElementDescr** dscr, int bytes, const void* data);
/* component counts, component bits and header ranges set from the tree */
StatusInt mdlElmdscr_validate(MSElementDescr* dscr, DgnModelRefP model);
StatusInt mdlElmdscr_setProperties(MSElementDescr* dscr, const LevelId* level, const UInt32* ggroup,
                                   const int* elemClass, const int* locked, const int* newElem,
                                   const int* modified, const int* viewIndependent, const int* solidHole);

/* ---- geometry ---- */
/* The outline of one element as a host-heap array of points (freed by the caller): the
   vertices of lines, line strings and shapes as they are, arcs and ellipses stroked so no
   chord leaves the curve by more than the tolerance (a tolerance of 0 or less: 5 degrees a
   chord), complex chains and shapes as their components joined into one path.
   MDLERR_BADARG for another type or a record that is too short. */
StatusInt mdlElmdscr_stroke(DPoint3d** points, int* count, const MSElementDescr* dscr, double tolerance);
/* true for a cell whose components are closed elements, the first a solid and every
   other a hole */
bool      mdlElmdscr_isGroupedHole(const MSElementDescr* dscr);
/* A grouped-hole cell of the solid and the chain of holes, which it takes over (the
   solid's hole bit cleared, the holes' set); the solid alone when holes is null.
   MDLERR_BADARG when the solid or a hole is not closed (nothing taken over). */
StatusInt mdlElmdscr_createShapeWithHoles(MSElementDescr** out, MSElementDescr* solid, MSElementDescr* holes);

/* reads the whole (outermost) element at a position: its size in bytes, 0 on failure */
UInt32    mdlElmdscr_read(MSElementDescr** out, UInt32 filePos, DgnModelRefP model, int expandShared, UInt32* readPos);
UInt32    mdlElmdscr_readToMaster(MSElementDescr** out, UInt32 filePos, DgnModelRefP model, int expandShared,
                                  UInt32* readPos);
UInt32    mdlElmdscr_add(MSElementDescr* dscr);                                  /* active model */
UInt32    mdlElmdscr_addByModelRef(MSElementDescr* dscr, DgnModelRefP model);
/* the new position, 0 on failure */
UInt32    mdlElmdscr_rewrite(MSElementDescr* newDscr, MSElementDescr* oldDscr, UInt32 filePos);
UInt32    mdlElmdscr_rewriteByModelRef(MSElementDescr* newDscr, MSElementDescr* oldDscr, UInt32 filePos,
                                       DgnModelRefP model);
StatusInt mdlElmdscr_undoableDelete(MSElementDescr* dscr, UInt32 filePos, bool display);

/* operations: 1 the descriptor and its components, 11 every descriptor of the chain and
   their components; a non-zero callback result stops and is returned */
#define ELMD_ELEMENT 1
#define ELMD_ALL     11
typedef int (*ElmdscrOperationFunc)(MSElementDescr* dscr, void* params, int operation, UInt32 offset,
                                    MSElementDescr* top);
int       mdlElmdscr_operation(MSElementDescr* dscr, ElmdscrOperationFunc func, void* params, int operation);

/* ---- element refs ---- */
UInt32       elementRef_getFilePos(ElementRefP ref);
ElementId    elementRef_getElemID(ElementRefP ref);
ElementRefP  elementRef_getParent(ElementRefP ref);
ElementRefP  elementRef_getOutermostParent(ElementRefP ref);
UInt32       elementRef_getComponentCount(ElementRefP ref);
int          elementRef_getElementType(ElementRefP ref);
DgnModelP    elementRef_getDgnModel(ElementRefP ref);
bool         elementRef_isDeleted(ElementRefP ref);
ElementRefP  dgnModel_findElemByID(DgnModelP model, ElementId id);
ElementRefP  dgnModel_findElemByFilePos(DgnModelP model, UInt32 filePos, bool exactMatch);
/* element counts of a model by kind; only the graphic count is kept, other kinds read 0 */
#define DGNMODEL_COUNT_GRAPHIC 4   /* undeleted top-level graphic elements */
UInt32       dgnModel_getElementCount(DgnModelP model, int kind);
/* A number that changes whenever an element record of the model is written, deleted, undone
   or redone, or the model's elements are loaded; no two states of any models of the session
   share one, so an unchanged number says the model's elements are as they were.
   MDLERR_BADARG for a null model or count. */
StatusInt    dgnModel_getChangeCount(DgnModelP model, UInt64* count);

/* ---- modify: the callback gets (element copy, params, model, descriptor, new descriptor out) ---- */
#define MODIFY_STATUS_NOCHANGE    0
#define MODIFY_STATUS_REPLACE     1
#define MODIFY_STATUS_DELETE      2
#define MODIFY_STATUS_ABORT       4
#define MODIFY_STATUS_FAIL        8
#define MODIFY_STATUS_REPLACEDSCR 16
typedef int (*ModifyFunc)(MSElement* el, void* params, DgnModelRefP model, MSElementDescr* dscr,
                          MSElementDescr** newDscr);
#define MODIFY_REQUEST_HEADERS 0x1
#define MODIFY_REQUEST_ONLYONE 0x2   /* with MODIFY_ORIG: only the element at the offset */
#define MODIFY_ORIG            1     /* type: the result is the element's new position */
/* Type 0: the callback sees the element at the position once; 0, or ERROR when the callback
   failed (nothing written) or nothing is at the position.
   Type MODIFY_ORIG: the element at filePos (its outermost element) is rewritten as the
   callback's results say, and the result is its new file position, or 0 when nothing was
   written: a failure bit (8) from any call, an abort (4) before anything was replaced, a
   model that cannot be written (the callback is then not called), nothing at the position,
   or a rewrite the write callbacks refused. A callback result that replaces nothing leaves
   the element as it is and gives its position. With MODIFY_REQUEST_ONLYONE the callback
   sees only the element offsetForComplex records into it (0: the element itself, n: the
   n-th component in file order); otherwise it sees the element and every component in file
   order (complex headers only with MODIFY_REQUEST_HEADERS) until an abort. A replaced
   component is written with the rest of its complex element. */
StatusInt mdlModify_elementSingle(DgnModelRefP model, UInt32 filePos, int type, int modifyFlags,
                                  ModifyFunc func, void* params, int offsetForComplex);
/* walks the descriptor (headers and components); replacements are made in memory */
StatusInt mdlModify_elementDescr(MSElementDescr** dscr, DgnModelRefP model, int type, int modifyFlags,
                                 ModifyFunc func, void* params, int offsetForComplex);

/* ---- undo: every write is recorded in the open group ---- */
StatusInt mdlUndo_startGroup();
StatusInt mdlUndo_endGroup();
StatusInt mdlUndo_mark();
StatusInt mdlUndo_undo();     /* the last group; ERROR when there is none */
StatusInt mdlUndo_redo();

/* ---- transform, fill, closure and display ---- */
/* Every element of the chain, components too, through the transform (rotation, scale and
   translation): points, origins, rotations and sizes, ranges with them. Lines, line strings,
   shapes, curves, point strings, arcs, ellipses, texts, text nodes, cells, complex chains and
   shapes, dimensions, shared cells and multi-lines; another type anywhere in the chain gives
   MDLERR_BADELEMENT and nothing is changed. MDLERR_BADARG for a null argument. */
StatusInt mdlElmdscr_transform(MSElementDescr** dscr, const Transform* transform);
/* Fill on the descriptor's element, a closed one (mdlElmdscr_isClosed), in the colour given
   (null: the element's own colour); fill it had before is replaced. The descriptor may move.
   MDLERR_BADARG for a null or open element. */
StatusInt mdlElmdscr_addFill(MSElementDescr** dscr, const UInt32* fillColor);
/* Removes the element's fill, if any; MDLERR_BADARG for null. */
StatusInt mdlElmdscr_stripFill(MSElementDescr** dscr);
/* true for shapes, complex shapes, ellipses and closed B-spline curves (bit 8 of the word at
   108); false for null */
bool      mdlElmdscr_isClosed(const MSElementDescr* dscr);

/* Drawing is recorded, never done (host/testingElmGeom.h keeps the records). */
/* draws the descriptor and its components into the views, in a drawing mode (0 normal,
   1 erase, 2 highlight, ...) */
void      mdlElmdscr_display(const MSElementDescr* dscr, DgnModelRefP model, int drawMode);
struct ViewFlags;   /* mdlView.h */
struct BSIRect;     /* mdlDialog.h */
struct MSDialog;
typedef MSDialog MSWindow;
/* draws the descriptor into the rectangle of a dialog's window as a view would show it: the
   view flags, the rotation (world to view), the window's origin and extents (world units),
   whether 3-D, and the colour to draw in (-1: the elements' own). MDLERR_BADARG for a null
   or closed window, a null descriptor, rectangle, origin or extent. */
StatusInt mdlElmdscr_displayToWindow(MSWindow* window, const BSIRect* rect, const ViewFlags* flags,
                                     const MSElementDescr* dscr, const RotMatrix* rotation, const DPoint3d* origin,
                                     const DPoint3d* extent, bool threeD, int colour);

/* The element's own record copied into out; its size in bytes, or 0 for a deleted ref, a
   null argument or a record larger than maxBytes. */
int          elementRef_getElement(ElementRefP ref, MSElement* out, int maxBytes);

/* A copy of the descriptor (and its components) in the 3-D record layout: points get z 0,
   a cell's 2 x 2 transform becomes 3 x 3, linkages are kept; 3-D and non-graphic elements
   are copied as they are. MDLERR_BADELEMENT for a 2-D type without a known 3-D layout
   (anything but lines, line strings, shapes, curves, point strings, complex chains and
   shapes, texts, text nodes and cell headers), with *out null. A text's angle becomes a
   turn about z. */
StatusInt mdlElmdscr_convertTo3D(MSElementDescr** out, const MSElementDescr* in, DgnModelRefP model);
/* The reverse: a copy in the 2-D record layout, z dropped, a cell's 3 x 3 transform cut to
   its 2 x 2 part, a text's rotation to its turn about z, ELMPROP_3D cleared; 2-D and non-graphic elements copied as they are. The
   same types and statuses as mdlElmdscr_convertTo3D. */
StatusInt mdlElmdscr_convertTo2D(MSElementDescr** out, const MSElementDescr* in, DgnModelRefP model);

/* Puts newDscr (a single descriptor) in the place of *oldDscr in its chain or header, whatever
   their sizes, frees the old one and sets *oldDscr to the new. MDLERR_BADARG for null
   arguments or a new descriptor that is linked to others. */
StatusInt mdlElmdscr_replaceDscr(MSElementDescr** oldDscr, MSElementDescr* newDscr);
