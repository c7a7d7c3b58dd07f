/* Associative regions and their area patterns.

   An associative region is a cell header (type 2) whose components are its boundary
   elements and which carries two linkages:
   - the region linkage (LINKAGEID_AssocRegion), 20 bytes: the linkage header, u16 version
     (1), u16 region type, u32 flags, double gap;
   - the pattern linkage (LINKAGEID_Pattern), optional: the linkage header, u16 version
     (1), u16 name length n (16-bit units), u32 modifiers, u64 pattern cell id, i32
     minimum line, i32 maximum line, u32 colour, u32 weight, i32 style, i16 hole style,
     u16 reserved (0), then the pattern cell's name as n UTF-16LE units, then, only when
     one of them is not 0, five doubles: first and second spacing (UORs), first and second
     angle (radians) and scale; zero padded to the linkage's length. A linkage without
     them reads them as 0.
   Everything is little-endian, as the rest of the record. The host gives such a cell the
   associative-region handler; its IAssocRegionQuery reads the region linkage. */
#pragma once
#include <memory>
#include "DgnPlatform.h"

/* The stand-in's own linkages take ids of the host's reserved range, which the product
   never reads as user data. */
#define LINKAGEID_AssocRegion 0x5712
#define LINKAGEID_Pattern     0x5713

#define REGION_LINKAGE_VERSION  1
#define PATTERN_LINKAGE_VERSION 1

/* how the region was formed from its boundaries */
enum RegionType : UInt16
{
    RegionType_Flood        = 0,
    RegionType_Union        = 1,
    RegionType_Intersection = 2,
    RegionType_Difference   = 3,
};

/* flags of RegionParams */
#define REGIONFLAG_ASSOCIATIVE  0x1   /* follows its boundary elements */
#define REGIONFLAG_INTERIORTEXT 0x2   /* text inside the boundary makes a hole */

struct RegionParams
{
    RegionType type;
    UInt32     flags;     /* REGIONFLAG_* */
    double     gap;       /* closure tolerance between boundaries, in UORs */
};

#define PATTERN_CELLNAME_CHARS 512   /* with the terminator */

struct PatternParams;
typedef std::shared_ptr<PatternParams> PatternParamsPtr;

/* The area pattern of a region. The modifiers are the host's bits that say which of the
   optional fields the pattern sets; the stand-in keeps them as given: the setters change
   their field only, SetModifiers says which fields count. */
struct PatternParams
{
    UInt32    modifiers;
    ElementId cellId;                             /* 0: the cell is known by name */
    MSWChar   cellName[PATTERN_CELLNAME_CHARS];
    Int32     minLine;
    Int32     maxLine;
    UInt32    color;
    UInt32    weight;
    Int32     style;
    Int16     holeStyle;
    double    space1;                             /* row spacing, UORs */
    double    space2;                             /* column or cross-hatch spacing, UORs */
    double    angle1;                             /* radians */
    double    angle2;
    double    scale;
    RotMatrix rotMatrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};   /* the pattern's orientation */

    /* a new pattern: every field 0, no name, the identity orientation */
    static PatternParamsPtr Create() { return std::make_shared<PatternParams>(); }
    UInt32 GetModifiers() const { return modifiers; }
    void   SetModifiers(UInt32 m) { modifiers = m; }
    void   SetPrimarySpacing(double uors) { space1 = uors; }
    void   SetSecondarySpacing(double uors) { space2 = uors; }
    void   SetPrimaryAngle(double radians) { angle1 = radians; }
    void   SetSecondaryAngle(double radians) { angle2 = radians; }
    void   SetScale(double s) { scale = s; }
    void   SetColor(UInt32 c) { color = c; }
    void   SetWeight(UInt32 w) { weight = w; }
    void   SetStyle(Int32 s) { style = s; }
    void   SetOrientation(const RotMatrix& r) { rotMatrix = r; }
    const RotMatrix& GetOrientation() const { return rotMatrix; }
    /* at most PATTERN_CELLNAME_CHARS - 1 characters are kept; null clears the name */
    void   SetCellName(const MSWChar* name)
    {
        size_t n = 0;
        for (; name && name[n] && n < PATTERN_CELLNAME_CHARS - 1; ++n)
            cellName[n] = name[n];
        cellName[n] = 0;
    }
};

/* The handler the host gives an element. The interfaces an element answers to (such as
   IAssocRegionQuery) are reached by dynamic_cast on it. */
class ElementHandler
{
public:
    virtual ~ElementHandler() = default;
};

/* The handler of an element: the associative-region handler for a cell header carrying
   the region linkage, a plain handler otherwise (also for null). */
ElementHandler& mdlElement_getHandler(const MSElement* el);

class IAssocRegionQuery
{
public:
    virtual ~IAssocRegionQuery() = default;
    /* SUCCESS and the region's parameters; MDLERR_BADARG when the element is no readable
       region (no cell, no region linkage, a short linkage, another version, an unknown
       type); params are then left as they were. */
    virtual StatusInt GetParams(const MSElement* el, RegionParams& params) const = 0;
};

/* The pattern of an associative region in the model: SUCCESS and the parameters (the name
   terminated, at most 511 characters); MDLERR_BADARG for a null argument or an element
   that is no readable region, MDLERR_NOTFOUND when the region has no sound pattern
   linkage. The parameters live on the element, so the model only names where it lies. */
StatusInt mdlPattern_extractAssociative2(PatternParams* params, const MSElement* el, DgnModelRefP model);
