/* Feature types from host element types and elements, and which feature types and element
   types go together. Feature types are QXFEATURE_TYPE_*; element types the host's. */
#pragma once
#include "DgnPlatform.h"
#include "qxFeature.h"

/* The feature type an element of the host type stands for; open matters for B-spline
   curves (27) only. Shapes count as linear when _QUILLMARSH_CHECK_SHAPESASLINEAR is on.
   Types without a feature of their own give Command (4). */
int  feature_getFeatureType(int elementType, bool open);
/* The feature type of an element: that of its host type, refined for cells (note, 3D
   object, hatch) and patterned closed shapes (hatch). Command (4) for null. */
int  feature_getFeatureTypeByElm(MSElementDescr* element, UInt32 filePosition, DgnModelRefP model);
/* What the element tests and the record reader each ask of one element, read once for the
   element in hand and passed on with it; never kept past it. */
struct ComSymbElementFacts
{
    MSElementDescr* descriptor;
    int             type;
    bool            open;
    /* the element is the one stored at its own file position (as a scan hands it over):
       what is asked of the stored record is read from it in place */
    bool            stored;
    /* cell headers alone */
    bool            placed;       /* the record is long enough for the placement */
    bool            orphan;       /* qxElm_isOrphanCell */
    WChar           name[512];    /* the host's name; "" when it cannot be extracted */
    DgnModelRefP    model;
    /* qxElm_isSolidElement and the host's sheet test (whatever the model), read when first
       asked: both walk the cell's components, and a cell passed over on a resume asks neither */
    bool            solid() const;
    bool            smartSheet() const;
    mutable signed char solidRead, smartSheetRead;   /* -1 not read yet */
};
/* The facts of the descriptor's element (stored false); a null descriptor has type 0. */
void feature_readElementFacts(ComSymbElementFacts* facts, MSElementDescr* element, DgnModelRefP model);
/* feature_getFeatureTypeByElm from the facts. */
int  feature_getFeatureTypeByFacts(const ComSymbElementFacts& facts, DgnModelRefP model);
/* The same rules on an element-symbology record (cell flags, name, linkage ids, fill and
   hatch as read), which is only read. Command (4) for null. */
int  feature_getFeatureTypeBySym(const QXLIB_ELEMENTSYMBOLOGY* element);
/* Whether elements of feature type b may serve a feature of type a. */
bool feature_typesAreCompatible(int a, int b, bool shapesAsLinear);
/* Whether a feature of the type may check elements of the host type. */
bool feature_allowElmTypeByFeatureType(int elementType, int featureType, bool open, bool shapesAsLinear);
/* A graphic (not point) cell or cell header: element type 1, 2, 34 or 35 read as graphic.
   False for null. */
bool feature_isGfxCell(const QXLIB_ELEMENTSYMBOLOGY* element);

/* ---- defaults of a feature type ---- */
/* The host element type a new feature of the type stands for; 0 when none. */
int  featureDefaults_getElmTypeFromFeatureType(int featureType);
/* The coarser table: linear and unknown element types give Any Element (10). */
int  featureDefaults_getFeatureTypeFromElmType(int elementType, bool closed, bool shapesAsLinear);
/* iType from the first type keyword found in the text, ignoring case; Linear when none.
   Returns 0; 32768 for null arguments (settings unchanged). */
int  feature_getFeatureTypeByName(QXLIB_SYMBOLOGYDIALOG* settings, const wchar_t* typeText, bool shapesAsLinear);
/* Sets iType and turns on the element types of the feature type in iElmTypes; others stay.
   Returns 0; 32768 for null settings. */
int  featureDefaults_setElmTypeMask(QXLIB_SYMBOLOGYDIALOG* settings, int featureType, bool shapesAsLinear);
/* Turns on the entry of the required element type when it is 0 to 110. Returns 0;
   32768 for null settings. */
int  feature_setElmTypeMask(QXLIB_SYMBOLOGYDIALOG* settings);
/* True when all QXFEATURE_ELMTYPES entries are 0, and for null. */
bool featureTypeMask_isEmpty(const Int32* elmTypes);
/* The feature-type filter mask: bit n set hides type n; clear bits are the types shown
   with the given one. */
UInt32 feature_buildFeatureTypeMask(int featureType);
/* The icon id of a feature row or menu item: of the type for a feature, of the open or
   closed state for a group (QXFEATURE_FLAG_Group in flags). 0 for unknown types. */
int  feature_getIconByType(UInt32 flags, int featureType, bool filled, bool isTableRoot);

/* ---- default names ---- */
/* "New Group" for a group; else the feature's default name (fromSettings: the full one),
   cut at a blank to at most 254 characters, never inside '...'. buffer holds 255 units.
   Returns 0; 32768 for null arguments. */
int  featureDefaults_getName(QXLIB_SYMBOLOGYFEATURE* feature, wchar_t* buffer, bool fromSettings);
/* The same into an 8-bit (Windows-1252) buffer of 255 bytes. */
int  featureDefaults_getNameA(QXLIB_SYMBOLOGYFEATURE* feature, char* buffer, bool fromSettings);

/* Reads a default-name text ("Type: details") back into the feature; reset zeroes it first,
   setType lets the type part set the type. 0 when the text had a type part or a check was
   set before the final defaults; else 32768 (also for a null feature or an empty text). */
int  featureDefaults_getByName(QXLIB_SYMBOLOGYFEATURE* feature, const wchar_t* text, bool reset, bool setType);
