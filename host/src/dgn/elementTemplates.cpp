/* The element-template tree of a design file, read through mdlElementTemplate.h. */
#include "dgn/elementTemplates.h"
#include <cwchar>
#include "dgn/dgnInternal.h"

namespace {

// Reads properties out of a file's element-template tree for callers that hold only opaque node
// and instance pointers. A walk starts at the file's root, goes down by child count and index, and
// takes a leaf's default instance, from which the property getters read one entry by parameter and
// index. Those getters go through one lookup, which returns null for a null instance, an absent
// parameter or an index out of range. Nothing here changes the tree, and the pointers returned
// point into it, so they last only as long as the nodes they came from.
const ElementTemplateValue* templateEntry(ElementTemplateInstanceCP instance, int param, int index)
{
    if (!instance || index < 0)
        return nullptr;
    auto it = instance->params.find(param);
    if (it == instance->params.end() || size_t(index) >= it->second.size())
        return nullptr;
    return &it->second[size_t(index)];
}

// Shared by the getters that return a name. A null buffer, zero size or null instance gives
// MDLERR_BADARG before any lookup, while an entry that isn't there gives MDLERR_NOTFOUND and
// leaves the buffer untouched.
StatusInt templateName(MSWChar* out, size_t size, ElementTemplateInstanceCP instance, int param, int index)
{
    if (!out || !size || !instance)
        return MDLERR_BADARG;
    const ElementTemplateValue* v = templateEntry(instance, param, index);
    if (!v)
        return MDLERR_NOTFOUND;
    // One place is kept for the terminating zero, and size is at least 1 here, so size - 1 cannot
    // wrap. A longer name is cut and still returns SUCCESS: with size 4, "Walls" comes back as
    // "Wal".
    const size_t n = std::min(v->name.size(), size - 1);
    std::wmemcpy(out, v->name.c_str(), n);
    out[n] = 0;
    return SUCCESS;
}

template <typename T>
StatusInt templateNumber(T* out, ElementTemplateInstanceCP instance, int param, int index)
{
    // T is deduced from the caller's out pointer, so one body serves the signed and unsigned
    // getters by converting the stored Int64. On an error status *out keeps its old value.
    if (!out || !instance)
        return MDLERR_BADARG;
    const ElementTemplateValue* v = templateEntry(instance, param, index);
    if (!v)
        return MDLERR_NOTFOUND;
    *out = T(v->number);
    return SUCCESS;
}

} // namespace

// The file keeps ownership of the root. The result is null for a null file and also for a file
// whose tree has not been created, so callers need to test it.
ElementTemplateNodeCP mdlElementTemplate_getTreeRoot(DgnFileP file)
{
    return file ? file->templateRoot.get() : nullptr;
}

// A null node reads as id 0, the same value a node has until it is given an id.
UInt64 mdlElementTemplate_getNodeId(ElementTemplateNodeCP node)
{
    return node ? node->id : 0;
}

bool mdlElementTemplate_allowsChildNodes(ElementTemplateNodeCP node)
{
    return node && node->group;
}

// Counts direct children only; a walk of the whole tree has to recurse through
// mdlElementTemplate_getChild.
int mdlElementTemplate_getChildCount(ElementTemplateNodeCP node)
{
    return node ? int(node->children.size()) : 0;
}

ElementTemplateNodeCP mdlElementTemplate_getChild(ElementTemplateNodeCP node, int index)
{
    // The sign is tested before the cast, because a negative index turned into size_t would become
    // a huge number. With 3 children, indexes 0 to 2 are valid and 3 gives null.
    if (!node || index < 0 || size_t(index) >= node->children.size())
        return nullptr;
    return node->children[size_t(index)].get();
}

// Never returns null: a null node gives an empty string. The text belongs to the node, so it must
// be copied if it has to outlive the node or a change of its name.
const MSWChar* mdlElementTemplate_getName(ElementTemplateNodeCP node)
{
    return node ? node->name.c_str() : L"";
}

// Only a node that is not a group and has its instance flag set yields one. The instance is a
// member of the node itself, so the caller must not free it.
ElementTemplateInstanceCP mdlElementTemplate_getDefaultInstance(ElementTemplateNodeCP node)
{
    return node && !node->group && node->hasInstance ? &node->instance : nullptr;
}

// Gives the upper limit for the index passed to the getters. An absent parameter and one with an
// empty list both count as 0.
int mdlElementTemplate_getEntryCount(ElementTemplateInstanceCP instance, int param)
{
    if (!instance)
        return 0;
    auto it = instance->params.find(param);
    return it == instance->params.end() ? 0 : int(it->second.size());
}

StatusInt mdlElementTemplate_getLevelName(MSWChar* name, size_t size, ElementTemplateInstanceCP instance, int index)
{
    return templateName(name, size, instance, ETPARAM_Level, index);
}

StatusInt mdlElementTemplate_getColor(UInt32* color, ElementTemplateInstanceCP instance, int index)
{
    return templateNumber(color, instance, ETPARAM_Color, index);
}

StatusInt mdlElementTemplate_getWeight(UInt32* weight, ElementTemplateInstanceCP instance, int index)
{
    return templateNumber(weight, instance, ETPARAM_Weight, index);
}

StatusInt mdlElementTemplate_getLineStyle(Int32* style, ElementTemplateInstanceCP instance, int index)
{
    return templateNumber(style, instance, ETPARAM_LineStyle, index);
}

StatusInt mdlElementTemplate_getClass(Int32* elementClass, ElementTemplateInstanceCP instance, int index)
{
    return templateNumber(elementClass, instance, ETPARAM_Class, index);
}

StatusInt mdlElementTemplate_getAreaMode(Int32* mode, ElementTemplateInstanceCP instance, int index)
{
    return templateNumber(mode, instance, ETPARAM_AreaMode, index);
}

StatusInt mdlElementTemplate_getFillColor(UInt32* color, bool* gradient, ElementTemplateInstanceCP instance,
                                          int index)
{
    const StatusInt status = templateNumber(color, instance, ETPARAM_FillColor, index);
    // The entry is looked up again without a null test, which holds because templateNumber has
    // just succeeded with the same parameter and index. The gradient flag is optional and is left
    // unwritten on failure.
    if (status == SUCCESS && gradient)
        *gradient = templateEntry(instance, ETPARAM_FillColor, index)->gradient;
    return status;
}

StatusInt mdlElementTemplate_getCellName(MSWChar* name, size_t size, ElementTemplateInstanceCP instance, int index)
{
    return templateName(name, size, instance, ETPARAM_CellName, index);
}

// Does not use templateNumber, since the scale is kept in its own double field and the number
// field holds integers.
StatusInt mdlElementTemplate_getCellScale(double* scale, ElementTemplateInstanceCP instance, int index)
{
    if (!scale || !instance)
        return MDLERR_BADARG;
    const ElementTemplateValue* v = templateEntry(instance, ETPARAM_CellScale, index);
    if (!v)
        return MDLERR_NOTFOUND;
    *scale = v->scale;
    return SUCCESS;
}

StatusInt mdlElementTemplate_getTextStyleName(MSWChar* name, size_t size, ElementTemplateInstanceCP instance,
                                              int index)
{
    return templateName(name, size, instance, ETPARAM_TextStyle, index);
}

// Both outputs are optional, so a caller may ask for just one of them, or pass null for both to
// learn whether the entry exists.
StatusInt mdlElementTemplate_getTextParams(TextParamWide* params, DPoint2d* size, ElementTemplateInstanceCP instance,
                                           int index)
{
    if (!instance)
        return MDLERR_BADARG;
    const ElementTemplateValue* v = templateEntry(instance, ETPARAM_TextParams, index);
    if (!v)
        return MDLERR_NOTFOUND;
    if (params)
        *params = v->text;
    if (size)
        *size = v->size;
    return SUCCESS;
}

StatusInt mdlElementTemplate_getDimensionStyleName(MSWChar* name, size_t size, ElementTemplateInstanceCP instance,
                                                   int index)
{
    return templateName(name, size, instance, ETPARAM_DimensionStyle, index);
}

// Pattern and hatch entries use the same field of a value, so the two getters below differ only in
// the parameter they look up.
static StatusInt templatePattern(PatternParams* params, ElementTemplateInstanceCP instance, int param, int index)
{
    if (!params || !instance)
        return MDLERR_BADARG;
    const ElementTemplateValue* v = templateEntry(instance, param, index);
    if (!v)
        return MDLERR_NOTFOUND;
    *params = v->pattern;
    return SUCCESS;
}

StatusInt mdlElementTemplate_getPatternParams(PatternParams* params, ElementTemplateInstanceCP instance, int index)
{
    return templatePattern(params, instance, ETPARAM_Pattern, index);
}

StatusInt mdlElementTemplate_getHatchParams(PatternParams* params, ElementTemplateInstanceCP instance, int index)
{
    return templatePattern(params, instance, ETPARAM_Hatch, index);
}
