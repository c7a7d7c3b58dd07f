/* The host's eight views: open state, rotation and view flags. */
#pragma once
#include "DgnPlatform.h"

#define MAX_VIEWS 8

/* The view's display switches as the host keeps them: three words of bits. */
struct ViewFlags { UInt32 words[3]; };

/* SUCCESS and the flags for an open view 0..7; MDLERR_BADARG (flags untouched) for a closed
   view, a number out of range or a null output. */
StatusInt mdlView_getFlags(ViewFlags* flags, int view);
/* Sets an open view's flags: SUCCESS, MDLERR_BADARG as mdlView_getFlags (nothing set). */
StatusInt mdlView_setFlags(const ViewFlags* flags, int view);

/* The view's rotation (world to view, rows are the view's x, y and z axes); forward false
   gives its inverse (the transpose). SUCCESS for an open view 0..7, else MDLERR_BADARG and
   out untouched. */
StatusInt mdlRMatrix_fromView(RotMatrix* out, int view, bool forward);

/* ---- rotations by angles (radians; rows are the rotated x, y and z axes) ---- */
void mdlRMatrix_getIdentity(RotMatrix* out);
/* out = Rz(zrot) Ry(yrot) Rx(xrot) in: in (the identity when null) turned about the fixed
   x axis, then y, then z, each counter-clockwise looking down the axis. out may be in. */
void mdlRMatrix_rotate(RotMatrix* out, const RotMatrix* in, double xrot, double yrot, double zrot);
/* Whether the matrix is Rz(z) Ry(y) Rx(x) times a uniform scale (the form mdlRMatrix_rotate
   builds from the identity), with the angles in radians and the scale; each output may be
   null. */
bool mdlRMatrix_isXRotationYRotationZRotationScale(const RotMatrix* matrix, double* xrot, double* yrot, double* zrot,
                                                   double* scale);

/* ---- the current-transform stack: rotations only (nothing is drawn) ---- */
/* Pushes a copy of the current transform (the identity on an empty stack). */
StatusInt mdlCurrTrans_begin();
/* Pops it; MDLERR_BADARG when nothing was pushed. */
StatusInt mdlCurrTrans_end();
StatusInt mdlCurrTrans_identity();
/* Multiplies the current rotation by the view's (world to view); MDLERR_BADARG for a closed
   view or an empty stack. */
StatusInt mdlCurrTrans_rotateByView(int view);
/* The current rotation; MDLERR_BADARG for a null output. */
StatusInt mdlCurrTrans_getRotMatrix(RotMatrix* out);

/* ---- view state ---- */
/* Open (switched on) views; a number outside 0..7 is never active. */
bool      mdlView_isActive(int view);
StatusInt mdlView_turnOn(int view);
/* Fits the view to a range in its own axes; options are kept as given (2: no margin).
   MDLERR_BADARG for a closed view or a null range. */
#define FITVIEW_NOMARGIN 2
StatusInt mdlView_fitToRange(const DRange3d* range, int options, int view);
StatusInt mdlView_setWindowCenter(const DPoint3d* centre, int view);
/* Redraws the view: counted (hostTesting::viewRecord). */
StatusInt mdlView_updateSingle(int view);

/* A list of model references (the caller frees it). */
struct ModelRefList;
StatusInt mdlModelRefList_create(ModelRefList** list);
StatusInt mdlModelRefList_add(ModelRefList* list, DgnModelRefP model);
int       mdlModelRefList_getCount(const ModelRefList* list);
void      mdlModelRefList_free(ModelRefList** list);
/* Fits the view to the models of the list: the view keeps the list's models;
   MDLERR_BADARG for a closed view or no list. */
StatusInt mdlView_fitToModelRefList(ModelRefList* list, int options, int view);

/* Transient elements: shown over the views, never stored. Erasing takes them off the
   screen (eraseAll also forgets they were shown). */
struct TransDescr;
typedef TransDescr* TransDescrP;
StatusInt mdlTransient_eraseDisplay(TransDescrP transient, bool eraseAll);
/* Frees the set and clears *transient; with erase it first leaves the screen as
   mdlTransient_eraseDisplay(set, true) does. Nothing for a null set. */
void      mdlTransient_free(TransDescrP* transient, bool erase);
/* Adds a copy of the descriptor (with its components, not its chain) to the set, a new set
   when transient is null, shown in the views of viewMask (bit n: view n; 0xFFFF all) unless
   display is false. singleSymbology, drawMode, masterFile and cached are recorded only.
   The set; null (nothing added) for a null descriptor or one that cannot be copied. */
#define TRANSIENT_ALL_VIEWS 0xFFFF
TransDescrP mdlTransient_addElemDescr(TransDescrP transient, const MSElementDescr* elements, int singleSymbology,
                                      int viewMask, int drawMode, bool masterFile, bool display, bool cached);

/* ---- view colours ---- */
/* Colour kinds of a view window. */
#define VIEWCOLOR_BACKGROUND (-2)
struct MSColorDescr;
/* The colour descriptor of an open view's window for the kind (VIEWCOLOR_BACKGROUND: its
   background, the default background until a test sets another); null for a closed view,
   a number outside 0..7 or another kind. The descriptor stays the host's. */
const MSColorDescr* mdlView_getColorDescr(int view, int kind);
/* The host's default background: black, no entry of a colour table (0xFFFFFFFF),
   marked as a background. */
const MSColorDescr* mdlColorDescr_getDefaultBackground();
