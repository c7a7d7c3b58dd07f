/* Element templates: the tree of template nodes a design file (as a rule a DGN library)
   keeps. Group nodes allow child nodes; template nodes carry a default instance whose
   parameters each hold one or more entries, entry 0 the template's value and entries 1 on
   further allowed values. The tree is read-only here; the stand-in fills it from the
   design file (its stream "ElementTemplates", or "template" lines of the text form). */
#pragma once
#include "DgnPlatform.h"
#include "mdlRegion.h"
#include "mdlText.h"

struct ElementTemplateNode;
struct ElementTemplateInstance;
typedef const ElementTemplateNode*     ElementTemplateNodeCP;
typedef const ElementTemplateInstance* ElementTemplateInstanceCP;

/* The parameters of a default instance. */
enum ElementTemplateParam
{
    ETPARAM_Level = 1,        /* level name */
    ETPARAM_Color,            /* colour number; COLOR_BYLEVEL, COLOR_BYCELL */
    ETPARAM_Weight,           /* weight; WEIGHT_BYLEVEL, WEIGHT_BYCELL */
    ETPARAM_LineStyle,        /* line style id; STYLE_BYLEVEL, STYLE_BYCELL */
    ETPARAM_Class,            /* element class */
    ETPARAM_AreaMode,         /* fill mode: 0 none, else filled */
    ETPARAM_FillColor,        /* fill colour number, or a gradient */
    ETPARAM_CellName,
    ETPARAM_CellScale,
    ETPARAM_TextStyle,        /* text style name */
    ETPARAM_TextParams,       /* text parameters with their size */
    ETPARAM_DimensionStyle,   /* dimension style name */
    ETPARAM_Pattern,          /* area pattern parameters */
    ETPARAM_Hatch,            /* hatch parameters */
};

/* The override bits of a template's text parameters (TextParamWide::overrides[0]): which
   values the parameters set over their text style. None set: the parameters are not used. */
#define ETTEXT_OVERRIDE_Font        0x0001
#define ETTEXT_OVERRIDE_Width       0x0002
#define ETTEXT_OVERRIDE_Height      0x0004
#define ETTEXT_OVERRIDE_LineSpacing 0x0008
#define ETTEXT_OVERRIDE_Slant       0x0010

/* The root of the file's tree, a group node without a name; null when the file keeps no
   element templates (or for a null file). */
ElementTemplateNodeCP mdlElementTemplate_getTreeRoot(DgnFileP file);
/* A node's id, unique in its file (0 for the root and for null). */
UInt64 mdlElementTemplate_getNodeId(ElementTemplateNodeCP node);
/* True for group nodes (and the root); false for templates and null. */
bool mdlElementTemplate_allowsChildNodes(ElementTemplateNodeCP node);
/* The node's children in the tree's order; 0 and null past the end or for null. */
int                   mdlElementTemplate_getChildCount(ElementTemplateNodeCP node);
ElementTemplateNodeCP mdlElementTemplate_getChild(ElementTemplateNodeCP node, int index);
/* The node's name; "" for the root and null. */
const MSWChar* mdlElementTemplate_getName(ElementTemplateNodeCP node);
/* A template's default instance; null for groups and templates without one. */
ElementTemplateInstanceCP mdlElementTemplate_getDefaultInstance(ElementTemplateNodeCP node);

/* How many entries the instance holds of the parameter (ElementTemplateParam); 0 when the
   parameter is absent or the instance null. */
int mdlElementTemplate_getEntryCount(ElementTemplateInstanceCP instance, int param);

/* One entry of a parameter. SUCCESS; MDLERR_NOTFOUND when the instance lacks that entry,
   MDLERR_BADARG for a null argument. Names are cut to size characters with the terminator. */
StatusInt mdlElementTemplate_getLevelName(MSWChar* name, size_t size, ElementTemplateInstanceCP instance, int index);
StatusInt mdlElementTemplate_getColor(UInt32* color, ElementTemplateInstanceCP instance, int index);
StatusInt mdlElementTemplate_getWeight(UInt32* weight, ElementTemplateInstanceCP instance, int index);
StatusInt mdlElementTemplate_getLineStyle(Int32* style, ElementTemplateInstanceCP instance, int index);
StatusInt mdlElementTemplate_getClass(Int32* elementClass, ElementTemplateInstanceCP instance, int index);
StatusInt mdlElementTemplate_getAreaMode(Int32* mode, ElementTemplateInstanceCP instance, int index);
/* *gradient true for a gradient fill (its colour 0) */
StatusInt mdlElementTemplate_getFillColor(UInt32* color, bool* gradient, ElementTemplateInstanceCP instance,
                                          int index);
StatusInt mdlElementTemplate_getCellName(MSWChar* name, size_t size, ElementTemplateInstanceCP instance, int index);
StatusInt mdlElementTemplate_getCellScale(double* scale, ElementTemplateInstanceCP instance, int index);
StatusInt mdlElementTemplate_getTextStyleName(MSWChar* name, size_t size, ElementTemplateInstanceCP instance,
                                              int index);
/* the parameters and the character size (x width, y height) in master units; either may be null */
StatusInt mdlElementTemplate_getTextParams(TextParamWide* params, DPoint2d* size, ElementTemplateInstanceCP instance,
                                           int index);
StatusInt mdlElementTemplate_getDimensionStyleName(MSWChar* name, size_t size, ElementTemplateInstanceCP instance,
                                                   int index);
/* spacings in storage units, angles in radians; the modifiers say which fields count */
StatusInt mdlElementTemplate_getPatternParams(PatternParams* params, ElementTemplateInstanceCP instance, int index);
StatusInt mdlElementTemplate_getHatchParams(PatternParams* params, ElementTemplateInstanceCP instance, int index);
