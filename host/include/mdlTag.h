/* Tags: tag-set definitions kept in a design file's tag-set table, and tag elements
   (type 37) attached to the element they describe. Names are wide text. */
#pragma once
#include "mdlTypes.h"
#include "mdlElement.h"
#include "mdlText.h"

#define TAG_NAME_MAX   32      /* characters of a set or tag name */
#define TAG_PROMPT_MAX 32
#define TAG_STRING_MAX 511     /* characters of a string value */

/* Value types of a tag. */
#define MS_TAGTYPE_CHAR   1     /* 8-bit text */
#define MS_TAGTYPE_SINT   2
#define MS_TAGTYPE_LINT   3
#define MS_TAGTYPE_DOUBLE 4
#define MS_TAGTYPE_BINARY 5
#define MS_TAGTYPE_WCHAR  6     /* wide text; both text types keep stringValue */

/* One value; only the member of its type is meaningful. */
struct DgnTagValue
{
    int     type;                              /* MS_TAGTYPE_* */
    MSWChar stringValue[TAG_STRING_MAX + 1];
    Int16   shortValue;
    Int32   longValue;
    double  doubleValue;
};

/* Definition property bits. */
#define TAG_PROP_DISPLAY_OFF 0x1               /* new tags of this definition are hidden */
#define TAG_PROP_CONSTANT    0x2
#define TAG_PROP_VARIABLE    0x4

/* One tag of a set, in the set's definition order. */
struct DgnTagDefinition
{
    MSWChar     name[TAG_NAME_MAX + 1];
    UInt16      id;                            /* 1, 2, ... within the set */
    MSWChar     prompt[TAG_PROMPT_MAX + 1];
    UInt16      propsMask;                     /* TAG_PROP_* */
    DgnTagValue value;                         /* default value */
};

/* Adds a tag set to the model's file. 0; non-zero for a null or empty name, no
   definitions, a name already defined or a model without a file. */
StatusInt mdlTag_createSetDef(const MSWChar* setName, const MSWChar* reportName, const DgnTagDefinition* tagDefs,
                              int numTagDefs, DgnModelRefP model);

/* The set's tags in definition order, in a block the caller frees with
   mdlTag_freeTagDefs; reportName (512 characters) may be null. 0; non-zero when the set
   is not defined in the model's file (outputs untouched). */
StatusInt mdlTag_getSetDef(DgnTagDefinition** tagDefs, int* numTagDefs, MSWChar* reportName,
                           const MSWChar* setName, DgnModelRefP model);
void      mdlTag_freeTagDefs(DgnTagDefinition* tagDefs, int numTagDefs);

/* One tag of a set by name (ignoring case): its definition with the default value.
   0; MDLERR_BADARG for a missing argument, MDLERR_NOTFOUND when the set or the tag is not
   defined in the model's file (output untouched). */
StatusInt mdlTag_getTagDef(DgnTagDefinition* tagDef, const MSWChar* setName, const MSWChar* tagName,
                           DgnModelRefP model);
/* Replaces the type, prompt, properties and default value of the set's tag; its name and id
   stay, and tag elements already placed keep their own values. 0; MDLERR_BADARG for a
   missing argument or an unknown value type, MDLERR_NOTFOUND as above, MDLERR_READONLY for a
   read-only file. */
StatusInt mdlTag_setTagDef(const DgnTagDefinition* tagDef, const MSWChar* setName, const MSWChar* tagName,
                           DgnModelRefP model);

/* Builds a tag element (type 37) of the set's tag attached to the element of id target
   (0: attached to none), for the model: origin required; rotation (null: none), size (null:
   1 x 1) and params (font and justification are kept; null: 0, 0) place its text; the
   template (may be null) gives level, class and symbology. value null takes the definition's
   default, else its type must be the definition's (a binary value carries no bytes);
   displayed null follows TAG_PROP_DISPLAY_OFF of the definition. A hidden tag is an
   invisible element. 0; MDLERR_BADARG for a missing argument or a value of another type,
   MDLERR_NOMODEL without a model, MDLERR_NOTFOUND when the set or tag is not defined in the
   model's file. The caller adds the element. */
StatusInt mdlTag_create(MSElement* tagEl, const MSElement* templateEl, const MSWChar* setName, const MSWChar* tagName,
                        const DgnTagValue* value, ElementId target, const DPoint3d* origin, const RotMatrix* rotation,
                        const TextSizeParam* size, const TextParamWide* params, const bool* displayed,
                        DgnModelRefP model);

/* The tag elements in the model attached to the element (by its element id), in file
   order, as a chain of descriptors (h.next; each with its element ref) that the caller frees
   with mdlElmdscr_freeAll. 0 (with *numTags 0 and *tags null when it has none, also for an
   element without an id); MDLERR_BADARG for a missing argument or model. */
StatusInt mdlTag_getElementTags(MSElementDescr** tags, int* numTags, const MSElement* element, DgnModelRefP model);

/* Reads a tag element; every output may be null: set and tag name (TAG_NAME_MAX + 1
   characters each), whether it is displayed, its value, origin, rotation, text size, text
   parameters (font and justification, the rest zero) and the id of the element it is
   attached to. 0; MDLERR_BADARG for a missing element or one of another type,
   MDLERR_BADELEMENT for a tag record too short for its value, MDLERR_NOTFOUND when its set or
   tag is not defined in the model's file (outputs untouched). */
StatusInt mdlTag_extract(MSWChar* setName, MSWChar* tagName, bool* displayed, DgnTagValue* value, DPoint3d* origin,
                         RotMatrix* rotation, TextSizeParam* size, TextParamWide* params, ElementId* target,
                         const MSElement* tagEl, DgnModelRefP model);

/* Strips the element's associations to its tag elements before it is rewritten without
   them. The stand-in keeps a tag's link in the tag element alone (its target id), so the
   element's record stays as it is. 0; MDLERR_BADARG for a null element. */
StatusInt mdlAssoc_stripTag(MSElement* element);
