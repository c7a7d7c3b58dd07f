/* Design-file types of the host: element records, descriptors, element refs, model
   references, bit masks, scan criteria, geometry records and the transaction classes. */
#pragma once
#include "mdlTypes.h"

/* ---- geometry records ---- */
struct DPoint2d { double x, y; };
struct DPoint3d { double x, y, z; };
typedef DPoint3d DVec3d;
struct DRange3d { DPoint3d low, high; };
struct RotMatrix { double form3d[3][3]; };
struct Transform { double form3d[3][4]; };

typedef Int32  ModelId;
typedef UInt32 LevelId;
typedef UInt64 ElementId;

#define INVALID_MODELID        (-2)
#define DICTIONARY_MODELID     (-1)
#define LEVEL_DEFAULT_LEVEL_ID 64
#define LEVEL_NULL_ID          0
#define LEVEL_NULL_CODE        0xFFFFFFFFu

/* ---- element records (stored byte for byte, little-endian) ---- */
#define MAX_ELEMENT_WORDS 65536
#define MAX_ELEMENT_SIZE  (2 * MAX_ELEMENT_WORDS)

/* header flag word at byte 2 */
#define ELMHDR_DELETED          0x8000
#define ELMHDR_COMPLEX          0x4000   /* component of a complex element */
#define ELMHDR_COMPLEX_HEADER   0x2000
#define ELMHDR_GRAPHIC          0x1000
#define ELMHDR_LOCKED           0x0800
#define ELMHDR_BIT26            0x0400   /* bit 26 of the header's first word; kept, never set by the stand-in */

/* property word at byte 40 */
#define ELMPROP_CLASS_MASK      0x000F
#define ELMPROP_NEW             0x0010
#define ELMPROP_MODIFIED        0x0020
#define ELMPROP_INVISIBLE       0x0080
#define ELMPROP_VIEWINDEPENDENT 0x0100
#define ELMPROP_3D              0x0800
#define ELMPROP_SOLIDHOLE       0x8000

/* symbology special values */
#define COLOR_BYLEVEL  0xFFFFFFFFu
#define COLOR_BYCELL   0xFFFFFFFEu
#define WEIGHT_BYLEVEL 0xFFFFFFFFu
#define WEIGHT_BYCELL  0xFFFFFFFEu
#define STYLE_BYLEVEL  0x7FFFFFFF
#define STYLE_BYCELL   0x7FFFFFFE

/* element types */
enum
{
    CELL_LIB_ELM = 1, CELL_HEADER_ELM = 2, LINE_ELM = 3, LINE_STRING_ELM = 4, GROUP_DATA_ELM = 5, SHAPE_ELM = 6,
    TEXT_NODE_ELM = 7, CURVE_ELM = 11, CMPLX_STRING_ELM = 12, CMPLX_SHAPE_ELM = 14,
    ELLIPSE_ELM = 15, ARC_ELM = 16, TEXT_ELM = 17, SURFACE_ELM = 18, SOLID_ELM = 19,
    BSPLINE_POLE_ELM = 21, POINT_STRING_ELM = 22, CONE_ELM = 23, BSPLINE_SURFACE_ELM = 24,
    BSURF_BOUNDARY_ELM = 25, BSPLINE_KNOT_ELM = 26, BSPLINE_CURVE_ELM = 27,
    BSPLINE_WEIGHT_ELM = 28, DIMENSION_ELM = 33, SHAREDCELL_DEF_ELM = 34, SHARED_CELL_ELM = 35,
    MULTILINE_ELM = 36, ATTRIBUTE_ELM = 37, DGNSTORE_COMP = 38, DGNSTORE_HDR = 39,
    MICROSTATION_ELM = 66, RASTER_HDR = 87, RASTER_COMP = 88
};

/* The 32-byte element header. */
struct Elm_hdr
{
    UInt16    type;
    UInt16    flags;          /* ELMHDR_* */
    UInt32    elementSize;    /* in 16-bit words */
    UInt32    attrOffset;     /* in 16-bit words, 0 = no linkages */
    UInt32    level;          /* level id */
    ElementId uniqueId;
    double    lastModified;   /* milliseconds since 1970 */
};

/* The 72-byte display header of graphic elements (bytes 32 to 104). */
struct Disp_hdr
{
    UInt32 grphgrp;
    Int32  priority;
    UInt16 props;             /* ELMPROP_* */
    UInt16 reserved;
    Int32  style;
    UInt32 weight;
    UInt32 color;
    DRange3d range;
};

union MSElement
{
    Elm_hdr ehdr;
    struct { Elm_hdr ehdr; Disp_hdr dhdr; } hdr;
    UInt16  buf[MAX_ELEMENT_WORDS];
    UInt8   bytes[MAX_ELEMENT_SIZE];
};
typedef MSElement MSElementUnion;
static_assert(sizeof(Elm_hdr) == 32 && sizeof(Disp_hdr) == 72, "element header layout");

/* ---- linkages: a 4-byte header, the second word the id ---- */
struct LinkageHeader
{
    UInt16 wtf;               /* low byte: length in words - 1; 0x1000 user linkage */
    UInt16 primaryID;
};
#define LINKAGE_USER_BIT 0x1000
#define LINKAGE_MAX_WORDS 256  /* the longest length the low byte can state */

/* ---- element refs, descriptors, models ---- */
struct DgnFile;
struct DgnModel;
struct DgnModelRef;
struct ElementRefBase;
struct ModelIndexItem;
struct BitMask;
struct ScanCriteria;
struct ModelRefIterator;
typedef DgnFile*          DgnFileP;
typedef DgnModel*         DgnModelP;
typedef DgnModelRef*      DgnModelRefP;
typedef ElementRefBase*   ElementRefP;
typedef BitMask*          BitMaskP;
typedef const BitMask*    BitMaskCP;
typedef ScanCriteria*     ScanCriteriaP;
typedef ModelRefIterator* ModelRefIteratorP;

struct MSElementDescr
{
    struct
    {
        MSElementDescr* next;
        MSElementDescr* previous;
        MSElementDescr* myHeader;     /* parent header, null at the top */
        MSElementDescr* firstElem;    /* first component of a header */
        int             isHeader;
        int             isValid;
        DgnModelRefP    dgnModelRef;
        ElementRefP     elementRef;   /* null for an element not read from a file */
    } h;
    MSElement el;                     /* only mdlElement_size bytes are allocated */
};

/* model types */
#define MODELTYPE_Normal 0
#define MODELTYPE_Sheet  1

/* ---- transactions and XAttributes ---- */
struct XAttributeHandlerId
{
    UInt16 major = 0, minor = 0;
    XAttributeHandlerId() = default;
    XAttributeHandlerId(UInt16 maj, UInt16 min) : major(maj), minor(min) {}
    UInt16 GetMajorId() const { return major; }
    UInt16 GetMinorId() const { return minor; }
};

class XAttributeHandle
{
public:
    XAttributeHandle(ElementRefP ref, XAttributeHandlerId handler, UInt32 id);
    bool        IsValid() const { return m_valid; }
    const void* PeekData() const;
    UInt32      GetSize() const;
    ElementRefP GetElementRef() const { return m_ref; }
    XAttributeHandlerId GetHandlerId() const { return m_handler; }
    UInt32      GetId() const { return m_id; }
private:
    ElementRefP         m_ref;
    XAttributeHandlerId m_handler;
    UInt32              m_id;
    bool                m_valid;
};

class EditElementHandle
{
public:
    EditElementHandle(ElementRefP ref, DgnModelRefP model);
    ~EditElementHandle();
    EditElementHandle(const EditElementHandle&) = delete;
    EditElementHandle& operator=(const EditElementHandle&) = delete;
    bool            IsValid() const { return m_dscr != nullptr; }
    ElementRefP     GetElementRef() const { return m_ref; }
    DgnModelRefP    GetModelRef() const { return m_model; }
    MSElementDescr* GetElementDescrP() { return m_dscr; }
    const MSElement* GetElementCP() const { return m_dscr ? &m_dscr->el : nullptr; }
    StatusInt ScheduleWriteXAttribute(XAttributeHandlerId handler, UInt32 id, UInt32 size, const void* data);
    StatusInt ScheduleDeleteXAttribute(XAttributeHandlerId handler, UInt32 id);
    struct Pending;
    Pending* GetPending() { return m_pending; }
private:
    ElementRefP     m_ref;
    DgnModelRefP    m_model;
    MSElementDescr* m_dscr;
    Pending*        m_pending;
};

class ITxn
{
public:
    /* writes the handle's element and its scheduled XAttribute changes; the element's
       new file position, 0 when nothing was written */
    UInt32    ReplaceElement(EditElementHandle& element);
    StatusInt DeleteXAttribute(XAttributeHandle& xattr);
    StatusInt AddXAttribute(ElementRefP ref, XAttributeHandlerId handler, UInt32 id, const void* data, UInt32 size);
};

class ITxnManager
{
public:
    static ITxnManager& GetManager();
    static ITxn&        GetCurrentTxn();
};
