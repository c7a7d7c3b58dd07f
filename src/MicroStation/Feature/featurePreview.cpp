/* Preview elements of features: what a feature places, drawn in memory only. */
#include "featurePreview.h"
#include <cwchar>
#include <memory>
#include <new>
#include <string>
#include "comSymbRead.h"
#include "featureSymbField.h"
#include "mainSettings.h"
#include "mdlDim.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "mdlSolid.h"
#include "mdlText.h"
#include "qxCell.h"
#include "qxText.h"
#include "toolsSet.h"

// Builds a sample element in memory that shows what a feature looks like. feature_getPreviewElmDSP
// picks a sample by feature type; cells, texts and notes have builders that apply the feature
// themselves, while lines, shapes and dimensions share the applyFeature call at the end. Two
// lengths run through the code: u is one master unit, and d is the dimension text height in the
// same units. A null result means that no sample could be built; otherwise the descriptor is
// handed to the caller.
#define PREVIEW_DIM_LINEAR 1    /* host dimension kinds */
#define PREVIEW_DIM_NOTE   53

/* the feature's symbology onto the descriptor; a preview is kept even when that fails */
static void applyFeature(MSElementDescr** dscr, QXLIB_SYMBOLOGYDIALOG* feature, DgnModelRefP model)
{
    auto element = std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY>(new (std::nothrow) QXLIB_ELEMENTSYMBOLOGY{});
    // The element's present symbology is read first because the call below needs it beside the
    // feature. If there is no memory or the read fails, the sample keeps the look it was created
    // with.
    if (!element || qxSymb_readFromElement(*dscr, &(*dscr)->el, 0, model, element.get()) == QX_ERROR)
        return;
    // The descriptor goes on by address, so callers must use their own pointer after the call and
    // not an earlier copy of it.
    toolsSet_setElmdscrByFeature(dscr, 0, model, feature, element.get(), false, 1.0, false, 0, nullptr, 1, nullptr);
}

static MSElementDescr* descrOf(const MSElement& el)
{
    MSElementDescr* out = nullptr;
    return mdlElmdscr_new(&out, nullptr, &el) == SUCCESS ? out : nullptr;
}

/* a text node of the lines of text, characters size high, its origin at origin */
static MSElementDescr* textNode(const std::wstring& text, const DPoint3d& origin, double size)
{
    const RotMatrix     identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const TextSizeParam sizes{size, size, 0, {}};
    TextParamWide       params{};
    MSElementDescr*     out = nullptr;
    // On failure whatever was built so far is released, so callers only have to test for null.
    if (qxTextNode_buildFromBuffer(&out, nullptr, text.c_str(), nullptr, &origin, &identity, &sizes, &params,
                                   nullptr) != 0)
    {
        mdlElmdscr_freeAll(&out);
        return nullptr;
    }
    return out;
}

static MSElementDescr* previewCell(QXLIB_SYMBOLOGYDIALOG* feature, const WChar* cellLibrary, double u,
                                   DgnModelRefP model)
{
    const QXLIB_ELEMENTSYMBOLOGY& r = feature->required;
    // A library named by the feature takes precedence over the one passed in. The outcome of
    // attaching is not tested; the cell search below decides.
    if (feature->checks.iCellLibrary)
        qxCell_attachLibrary(nullptr, SYMB_FIELD_WIDE(r.cCellLibraryA), nullptr, false, false);
    else if (cellLibrary && cellLibrary[0])
        qxCell_attachLibrary(nullptr, cellLibrary, nullptr, false, false);

    SYMB_FIELD_WIDE_VAR(cellName, r.cCellNameA);
    if (feature->checks.iCellName)
    {
        WChar found[QXCELL_NAME_SIZE] = L"";
        MSElementDescr* cell = nullptr;
        MSElementDescr* tags = nullptr;
        const DPoint3d  origin{0, 0, 0};
        // The steps depend on each other: the search turns the wildcard name into a real one in
        // found, which is then loaded. The first failure skips the rest and leads to the message
        // text.
        if (qxCell_findCellWithWildcards(found, cellName.s, nullptr, nullptr, true, false,
                                         gSettings.config.iWildcardType) == 0 &&
            qxCell_getElmDscrWithTags(&cell, &tags, found, &origin, nullptr, nullptr, 0, false, false, false, model,
                                      false) == 0 &&
            cell)
        {
            applyFeature(&cell, feature, model);
            // The tags join the chain after the feature was applied, so they are not part of what
            // applyFeature is given.
            if (tags)
                mdlElmdscr_addToChain(cell, tags);
            return cell;
        }
        mdlElmdscr_freeAll(&cell);
        mdlElmdscr_freeAll(&tags);
    }

    const std::wstring name = cellName.s;
    // Names of seven or more characters get a line of their own. DOOR gives "CELL 'DOOR'" and "NOT
    // FOUND", while MANHOLE is spread over three lines.
    std::wstring text = name.size() >= 7 ? L"Cell\n'" + name + L"'\nnot found" : L"Cell '" + name + L"'\nnot found";
    for (wchar_t& c : text)
        c = wchar_t(std::towupper(c));
    return textNode(text, DPoint3d{0, 0, 0}, 2.5 * u);   // colour, weight and style 0
}

/* the text a Text or Note feature shows */
static std::wstring previewText(const QXLIB_SYMBOLOGYDIALOG* feature, const WChar* text)
{
    // The first usable text wins: the caller's, then the required text, then the feature name. The
    // last two must be longer than six characters; a feature named Kerb with no longer required
    // text shows "Feature Name: 'Kerb'", with its description on the next line if it has one.
    if (text && text[0])
        return text;
    const std::wstring required = SYMB_FIELD_WIDE(feature->required.cTextA);
    if (required.size() > 6)
        return required;
    const std::wstring name = SYMB_FIELD_WIDE(feature->cNameA);
    if (name.size() > 6)
        return name;
    std::wstring out = L"Feature Name: '" + name + L"'";
    const std::wstring description = SYMB_FIELD_WIDE(feature->cDescrA);
    if (!description.empty())
        out += L"\nDescription: " + description;
    return out;
}

static MSElementDescr* previewText(QXLIB_SYMBOLOGYDIALOG* feature, const WChar* text, double u, double d,
                                   DgnModelRefP model)
{
    MSElementDescr* dim = nullptr;
    DPoint3d        at{0, 0, 0};
    // A note is a leader from the origin to a point 5d across and 2d up, with the text placed at
    // that end. A text feature skips this and stays at the origin.
    if (feature->iType == QXFEATURE_TYPE_Note)
    {
        const DPoint3d points[2] = {{0, 0, 0}, {5 * d, 2 * d, 0}};
        if (mdlDim_createByKind(&dim, nullptr, PREVIEW_DIM_NOTE, points, 2, 2.5 * d) != SUCCESS)
            return nullptr;
        applyFeature(&dim, feature, model);
        at = points[1];
    }
    MSElementDescr* node = textNode(previewText(feature, text), at, 2.5 * u);
    if (node)
        applyFeature(&node, feature, model);
    if (!dim)
        return node;
    // Leader and text have each had the feature applied before they are chained. If the text could
    // not be built, the leader is returned alone.
    if (node)
        mdlElmdscr_addToChain(dim, node);
    return dim;
}

MSElementDescr* feature_getPreviewElmDSP(QXLIB_SYMBOLOGYDIALOG* feature, const WChar* cellLibrary, const WChar* text)
{
    if (!feature)
        return nullptr;
    DgnModelRefP model = mdlModelRef_getActive();
    const double u = mdlModelRef_getUorPerMaster(model);
    // With 1000 units per master unit and a checked height of 2, d is 2000; without that check it
    // is 3500.
    const double d = feature->checks.iDimTextHeight ? u * feature->required.dDimTextHeight : 3.5 * u;
    MSElementDescr* out = nullptr;
    MSElement       el;
    switch (feature->iType)
    {
    case QXFEATURE_TYPE_Cell:
        return previewCell(feature, cellLibrary, u, model);
    case QXFEATURE_TYPE_Linear:
    case QXFEATURE_TYPE_AnyElement:
    {
        const DPoint3d points[2] = {{0, 0, 0}, {1000, 500, 0}};
        if (mdlLine_create(&el, nullptr, points) == SUCCESS)
            out = descrOf(el);
        break;
    }
    case QXFEATURE_TYPE_Shape:
    case QXFEATURE_TYPE_Hatch:
    {
        // The fifth point repeats the first to close the outline.
        const DPoint3d points[5] = {{0, 0, 0}, {1000, 0, 0}, {1000, 500, 0}, {0, 500, 0}, {0, 0, 0}};
        if (mdlShape_create(&el, nullptr, points, 5, 0) == SUCCESS)
            out = descrOf(el);
        // The fill is added before the feature is applied. A null colour is passed when the
        // feature names no fill colour.
        if (out && feature->required.iFilled)
        {
            const UInt32 colour = UInt32(feature->required.iFillColour);
            mdlElmdscr_addFill(&out, feature->required.iFillColour != QXSYMB_FILL_NONE ? &colour : nullptr);
        }
        break;
    }
    case QXFEATURE_TYPE_Dimension:
    {
        const DPoint3d points[2] = {{0, 0, 0}, {5 * d, 0, 0}};
        mdlDim_createByKind(&out, nullptr, PREVIEW_DIM_LINEAR, points, 2, 2.5 * d);
        break;
    }
    case QXFEATURE_TYPE_Text:
    case QXFEATURE_TYPE_Note:
        return previewText(feature, text, u, d, model);
    case QXFEATURE_TYPE_3DObject:
    {
        SolidBody* body = nullptr;
        if (mdlSolid_makeCone(&body, 2, 1, 0.5, nullptr) == SUCCESS)
            mdlSolid_bodyToElement(&out, body, 0, 0, nullptr, model);
        // The body is only needed for the conversion and is released whether or not that worked.
        // This branch returns directly, so the feature's symbology is not applied to the solid.
        mdlSolid_freeBody(body);
        return out;
    }
    default:
        return nullptr;
    }
    // Shared end for lines, shapes and dimensions; out is still null here when creation failed.
    if (out)
        applyFeature(&out, feature, model);
    return out;
}
