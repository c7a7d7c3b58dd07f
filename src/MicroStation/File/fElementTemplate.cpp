/* The element-template import: the walk of the tree, and a template's symbology read into
   feature settings. */
#include "fElementTemplate.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <unordered_map>
#include "dialog.h"
#include "featureCreate.h"
#include "featureForest.h"
#include "featureKeyinBuild.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "featureTypes.h"
#include "fteDialog.h"
#include "fteDialogAccess.h"
#include "mainSettings.h"
#include "mdlCell.h"
#include "mdlFile.h"
#include "mdlModelRef.h"
#include "mdlState.h"
#include "mdlSystem.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxDialog.h"
#include "qxLineStyle.h"
#include "qxTextFont.h"
#include "toolsServices.h"
#include "winUser.h"

namespace {

using Feature = QXLIB_SYMBOLOGYFEATURE;

#if !defined(QM_HOST_V8I)
// Each pattern is followed by its label, all separated by commas. The library pair comes first and
// is repeated in the default filter below, so a change to one needs the same change in the other.
const MSWChar* const kTemplateFilter =
    L"*.dgnlib,MicroStation DGN Library File [*.dgnlib],*.dgn,MicroStation Design File [*.dgn],";
const MSWChar* const kTemplatePattern = L"*.dgnlib,MicroStation DGN Library File [*.dgnlib]";
#endif

/* the place-command selectors a template's type asks for */
const UInt8 kTemplateShapeCommand = 6;
const UInt8 kTemplateDimCommand = 8;
const UInt8 kTemplateHatchCommand = 9;
const UInt8 kTemplatePatternCommand = 17;

// A count of characters, not bytes: it sizes the name buffers and is passed as their length to the
// calls that fill them.
const int kTemplateNameChars = 512;

/* what one import keeps: the counter of new ids, the group made for each group node, and
   the library's model */
struct TemplateImport
{
    // Advanced only when a feature was really added below a group, so a failed add leaves no gap
    // in the numbering.
    int                               nextId = 0;
    // Maps the id of a template node to the id of the feature made for it. The value is -1 when
    // the group could not be added.
    std::unordered_map<UInt64, int>   groupIds;
    // Not owned here: fElementTemplate_importDgnLib opens and closes the file behind it, and null
    // means that the active model is used instead.
    DgnModelRefP                      model = nullptr;
};
// Shared by the walk, the two add functions and the readers, so only one import can run at a time.
// It is reset before and after each import.
TemplateImport templateImport;

// Resolves font numbers, line style numbers and units. Numbers have a meaning only within their
// own file, so an import must look them up in the library and not in the open drawing.
DgnModelRefP templateModel()
{
    return templateImport.model ? templateImport.model : mdlModelRef_getActive();
}

void templateField(char* field, size_t fieldBytes, const MSWChar* text)
{
    qxData_wideToCp1252Field(field, fieldBytes, text);
}
// The field must be a true char array. With a pointer, sizeof would give the size of the pointer
// and the text would be cut to a few bytes.
#define TEMPLATE_FIELD(field, text) templateField(field, sizeof(field), text)

/* appends one range value, "," between values */
void templateRangeAdd(std::wstring* range, const std::wstring& value)
{
    // The separator goes in only once there is text, so "Walls" and then "Doors" give
    // "Walls,Doors" without a leading comma.
    if (!range->empty())
        *range += L",";
    *range += value;
}

/* a range's text into its field, with its switch and the use-ranges switch */
void templateRangeSet(QXLIB_SYMBOLOGYDIALOG* d, char* field, size_t fieldBytes, Int32* rangeSwitch,
                      const std::wstring& range)
{
    // A template with a single entry has no range. Its switch then stays 0, as the clearing in
    // fElementTemplate_readTemplate left it, and drafting by ranges is not turned on for its sake.
    if (range.empty())
        return;
    templateField(field, fieldBytes, range.c_str());
    *rangeSwitch = 1;
    d->checks.iDraftByRanges = 1;
}
// Takes the switch by name and passes its address; as with TEMPLATE_FIELD, the field must be an
// array.
#define TEMPLATE_RANGE(d, field, rangeSwitch, range) templateRangeSet(d, field, sizeof(field), &(rangeSwitch), range)

// Colour and weight ranges both use this. The two special values become words, since printed as
// numbers they would read as ordinary entries; a plain 3 becomes "3".
std::wstring templateSymbologyText(UInt32 value)
{
    if (value == COLOR_BYLEVEL)
        return L"ByLevel";
    if (value == COLOR_BYCELL)
        return L"ByCell";
    return std::to_wstring(value);
}

std::wstring templateStyleText(Int32 style)
{
    // Starts empty, so a lookup that writes nothing gives an empty text, which the caller treats
    // as no style.
    MSWChar name[kTemplateNameChars] = L"";
    qxLineStyle_getNameFromNumber(name, UInt32(style), templateModel());
    return name;
}

// Fills level, colour, weight, line style and class independently of each other and of the feature
// type. Each block turns on its check only when entry 0 exists, so a property that the template
// lacks is not required of an element. Expects settings that were cleared before.
void templateReadSymbology(QXLIB_SYMBOLOGYDIALOG* d, ElementTemplateInstanceCP instance)
{
    QXLIB_ELEMENTSYMBOLOGY& r = d->required;
    QXLIB_SYMBOLOGYCHECKS&  c = d->checks;
    MSWChar name[kTemplateNameChars];
    std::wstring range;

    if (mdlElementTemplate_getLevelName(name, kTemplateNameChars, instance, 0) == SUCCESS)
    {
        TEMPLATE_FIELD(r.cLevelNameA, name);
        c.iLevel = 1;
        // Entries are read until the first one that fails. With levels A, B and C, A has already
        // become the required level and the range gets "B,C".
        for (int i = 1; mdlElementTemplate_getLevelName(name, kTemplateNameChars, instance, i) == SUCCESS; ++i)
            templateRangeAdd(&range, name);
        TEMPLATE_RANGE(d, d->cLevelRangeA, c.iLevelRange, range);
    }
    UInt32 value = 0;
    if (mdlElementTemplate_getColor(&value, instance, 0) == SUCCESS)
    {
        // Must be stored before the loop below, which reuses the same variable for the further
        // entries.
        r.iColour = value;
        c.iColour = 1;
        // One string serves all the ranges of this function; without the clearing, the level names
        // collected above would turn up in the colour range.
        range.clear();
        for (int i = 1; mdlElementTemplate_getColor(&value, instance, i) == SUCCESS; ++i)
            templateRangeAdd(&range, templateSymbologyText(value));
        TEMPLATE_RANGE(d, d->cColourRangeA, c.iColourRange, range);
    }
    if (mdlElementTemplate_getWeight(&value, instance, 0) == SUCCESS)
    {
        r.iWeight = value;
        c.iWeight = 1;
        range.clear();
        for (int i = 1; mdlElementTemplate_getWeight(&value, instance, i) == SUCCESS; ++i)
            templateRangeAdd(&range, templateSymbologyText(value));
        TEMPLATE_RANGE(d, d->cWeightRangeA, c.iWeightRange, range);
    }
    Int32 style = 0;
    if (mdlElementTemplate_getLineStyle(&style, instance, 0) == SUCCESS)
    {
        const std::wstring text = templateStyleText(style);
        TEMPLATE_FIELD(r.cLineStyleA, text.c_str());
        // A style number without a name cannot be compared by name, so the check stays off rather
        // than requiring an empty style.
        c.iStyle = !text.empty();
        range.clear();
        for (int i = 1; mdlElementTemplate_getLineStyle(&style, instance, i) == SUCCESS; ++i)
            templateRangeAdd(&range, templateStyleText(style));
        TEMPLATE_RANGE(d, d->cStyleRangeA, c.iStyleRange, range);
    }
    Int32 elementClass = 0;
    if (mdlElementTemplate_getClass(&elementClass, instance, 0) == SUCCESS)
    {
        r.iClass = elementClass;
        c.iClass = 1;
    }
}

// Returns false without touching the settings when the template has no area mode, which lets the
// next reader try. Otherwise the feature is a shape, filled or not.
bool templateReadFill(QXLIB_SYMBOLOGYDIALOG* d, ElementTemplateInstanceCP instance)
{
    Int32 mode = 0;
    if (mdlElementTemplate_getAreaMode(&mode, instance, 0) != SUCCESS)
        return false;
    QXLIB_ELEMENTSYMBOLOGY& r = d->required;
    // Mode 0 is a requirement too: the fill check is turned on below either way, so such a
    // template asks for an unfilled shape. The colour stays at the "none" value unless the shape
    // is filled and a fill colour can be read.
    r.iFilled = mode != 0;
    r.iFillColour = QXSYMB_FILL_NONE;
    d->checks.iFill = 1;
    UInt32 colour = 0;
    bool gradient = false;
    if (r.iFilled && mdlElementTemplate_getFillColor(&colour, &gradient, instance, 0) == SUCCESS)
    {
        r.iFillColour = Int32(colour);
        d->checks.iFillColour = 1;
    }
    d->biShapePlaceCommand = kTemplateShapeCommand;
    d->iType = QXFEATURE_TYPE_Shape;
    return true;
}

// The cell name alone decides the type. Library and scale are extras, and failing to find them
// still leaves a valid cell feature.
bool templateReadCell(QXLIB_SYMBOLOGYDIALOG* d, ElementTemplateInstanceCP instance)
{
    MSWChar name[kTemplateNameChars];
    if (mdlElementTemplate_getCellName(name, kTemplateNameChars, instance, 0) != SUCCESS)
        return false;
    QXLIB_ELEMENTSYMBOLOGY& r = d->required;
    TEMPLATE_FIELD(r.cCellNameA, name);
    d->checks.iCellName = 1;
    DgnFileP library = nullptr;
    MSWChar path[MAXFILELENGTH] = L"";
    // The library is known only if the cell can be found through the search lists of this session;
    // if not, the library check stays off and any library will do.
    if (mdlCell_findCell(&library, name, CELL_SEARCH_LISTS) == SUCCESS && library &&
        mdlDgnFileObj_getFileName(path, MAXFILELENGTH, library) == SUCCESS)
    {
        MSWChar file[MAXFILELENGTH] = L"", extension[MAXFILELENGTH] = L"";
        mdlFile_parseName(path, nullptr, nullptr, file, extension);
        std::wstring shown = file;
        // Copes with an extension given with or without its dot, so "symbols" with "cel" or ".cel"
        // is shown as "symbols.cel". Device and directory are left out.
        if (extension[0])
            shown += (extension[0] == L'.' ? L"" : L".") + std::wstring(extension);
        TEMPLATE_FIELD(r.cCellLibraryA, shown.c_str());
        d->checks.iCellLibrary = 1;
    }
    double scale = 0;
    if (mdlElementTemplate_getCellScale(&scale, instance, 0) == SUCCESS)
    {
        // The template holds one scale for the cell, so all three axes are required to have the
        // same value.
        r.scale.x = r.scale.y = r.scale.z = scale;
        d->checks.iCellXScale = d->checks.iCellYScale = d->checks.iCellZScale = 1;
        /* the type's value stays 0: a point cell */
        d->checks.iCellType = 1;
    }
    d->iType = QXFEATURE_TYPE_Cell;
    return true;
}

/* text parameters count only where they override their style */
bool templateTextOverrides(const TextParamWide& params)
{
    return params.overrides[0] != 0;
}

std::wstring templateNumberText(double value)
{
    // Six decimals with "%f": 2.5 becomes "2.500000".
    wchar_t text[64];
    std::swprintf(text, 64, L"%f", value);
    return text;
}

// A text feature needs a style name or at least one override in entry 0. Parameters without
// overrides merely repeat what the style says, so by themselves they do not make the template a
// text.
bool templateReadText(QXLIB_SYMBOLOGYDIALOG* d, ElementTemplateInstanceCP instance)
{
    MSWChar name[kTemplateNameChars];
    TextParamWide params{};
    DPoint2d size{};
    const bool styled = mdlElementTemplate_getTextStyleName(name, kTemplateNameChars, instance, 0) == SUCCESS;
    // The overrides are looked at only after a successful read, as the structure has no meaningful
    // content otherwise.
    const bool overridden = mdlElementTemplate_getTextParams(&params, &size, instance, 0) == SUCCESS &&
                            templateTextOverrides(params);
    if (!styled && !overridden)
        return false;
    QXLIB_ELEMENTSYMBOLOGY& r = d->required;
    QXLIB_SYMBOLOGYCHECKS&  c = d->checks;
    if (styled)
    {
        TEMPLATE_FIELD(r.cTextStyleA, name);
        c.iTextStyle = 1;
        std::wstring range;
        for (int i = 1; mdlElementTemplate_getTextStyleName(name, kTemplateNameChars, instance, i) == SUCCESS; ++i)
            templateRangeAdd(&range, name);
        TEMPLATE_RANGE(d, d->cTextStyleRangeA, c.iTextStyleRange, range);
    }
    if (overridden)
    {
        // Copied because the loop further down reads the later entries into the same structure.
        // All values of entry 0 have to be taken out before that loop starts.
        const UInt16 o = params.overrides[0];
        // The template stores a font number, while the feature requires a name. If the number
        // cannot be resolved, the font is not checked at all.
        if ((o & ETTEXT_OVERRIDE_Font) &&
            qxText_getFontNameFromNum(name, int(params.font), templateModel()) == QX_SUCCESS)
        {
            TEMPLATE_FIELD(r.cFontNameA, name);
            c.iTextFont = 1;
        }
        if (o & ETTEXT_OVERRIDE_Width)
        {
            r.dTextWidth = size.x;
            c.iTextWidth = 1;
        }
        if (o & ETTEXT_OVERRIDE_Height)
        {
            r.dTextHeight = size.y;
            c.iTextHeight = 1;
        }
        if (o & ETTEXT_OVERRIDE_LineSpacing)
        {
            r.dLineSpacing = params.lineSpacing;
            c.iLineSpacing = 1;
        }
        if (o & ETTEXT_OVERRIDE_Slant)
        {
            r.dSlant = params.slant;
            c.iTextSlant = 1;
        }
        std::wstring fonts, widths, heights;
        // The flags are tested anew for each entry, so the three ranges can differ in length.
        // Entries overriding the width only, then width and height, give two widths and one
        // height.
        for (int i = 1; mdlElementTemplate_getTextParams(&params, &size, instance, i) == SUCCESS; ++i)
        {
            // Skips the entry but goes on with the next one; only a failed read ends the list.
            if (!templateTextOverrides(params))
                continue;
            if ((params.overrides[0] & ETTEXT_OVERRIDE_Font) &&
                qxText_getFontNameFromNum(name, int(params.font), templateModel()) == QX_SUCCESS)
                templateRangeAdd(&fonts, name);
            if (params.overrides[0] & ETTEXT_OVERRIDE_Width)
                templateRangeAdd(&widths, templateNumberText(size.x));
            if (params.overrides[0] & ETTEXT_OVERRIDE_Height)
                templateRangeAdd(&heights, templateNumberText(size.y));
        }
        TEMPLATE_RANGE(d, d->cFontRangeA, c.iFontRange, fonts);
        TEMPLATE_RANGE(d, d->cTextWidthRangeA, c.iTextWidthRange, widths);
        TEMPLATE_RANGE(d, d->cTextHeightRangeA, c.iTextHeightRange, heights);
    }
    d->iType = QXFEATURE_TYPE_Text;
    return true;
}

bool templateReadDimension(QXLIB_SYMBOLOGYDIALOG* d, ElementTemplateInstanceCP instance)
{
    MSWChar name[kTemplateNameChars];
    if (mdlElementTemplate_getDimensionStyleName(name, kTemplateNameChars, instance, 0) != SUCCESS)
        return false;
    TEMPLATE_FIELD(d->required.cDimStyleA, name);
    d->checks.iDimStyle = 1;
    d->biDimPlaceCommand = kTemplateDimCommand;
    std::wstring range;
    for (int i = 1; mdlElementTemplate_getDimensionStyleName(name, kTemplateNameChars, instance, i) == SUCCESS; ++i)
        templateRangeAdd(&range, name);
    TEMPLATE_RANGE(d, d->cDimStyleRangeA, d->checks.iDimStyleRange, range);
    d->iType = QXFEATURE_TYPE_Dimension;
    return true;
}

// Converts spacings from units of resolution to master units. With 10000 units per master unit, a
// space1 of 25000 gives 2.5. One check covers both spacings, and a spacing without its modifier
// keeps the value it had.
void templateReadSpacings(QXLIB_SYMBOLOGYDIALOG* d, const PatternParams& p, double uors)
{
    if (!(p.modifiers & (QXSYMB_PATMOD_SPACE1 | QXSYMB_PATMOD_SPACE2)))
        return;
    if (p.modifiers & QXSYMB_PATMOD_SPACE1)
        d->required.dHatchSpacing = p.space1 / uors;
    if (p.modifiers & QXSYMB_PATMOD_SPACE2)
        d->required.dHatchSpacing2 = p.space2 / uors;
    d->checks.biHatchSpacing = 1;
}

// The last reader in the chain, which therefore sets a type in any case. Pattern and hatch
// parameters are separate entries of a template and both are tried.
void templateReadPatterns(QXLIB_SYMBOLOGYDIALOG* d, ElementTemplateInstanceCP instance)
{
    const double masterUors = mdlModelRef_getUorPerMaster(templateModel());
    // Guards the divisions in templateReadSpacings: if the model gives no positive resolution, the
    // spacings are taken over unscaled.
    const double uors = masterUors > 0 ? masterUors : 1.0;
    QXLIB_ELEMENTSYMBOLOGY& r = d->required;
    PatternParams p{};
    bool read = false;
    if (mdlElementTemplate_getPatternParams(&p, instance, 0) == SUCCESS)
    {
        read = true;
        if (p.modifiers & QXSYMB_PATMOD_CELL)
        {
            TEMPLATE_FIELD(r.cPatternCellA, p.cellName);
            d->checks.biPatternCell = 1;
            r.biHatchType = QXSYMB_HATCH_AREAPATTERN;
            d->biHatchPlaceCommand = kTemplatePatternCommand;
        }
        if (p.modifiers & QXSYMB_PATMOD_SCALE)
        {
            r.dPatternScale = p.scale;
            d->checks.biPatternScale = 1;
        }
        templateReadSpacings(d, p, uors);
    }
    // Runs after the pattern so that hatch type, place command and spacings of the hatch win when
    // a template has both. The pattern's cell and scale remain set.
    if (mdlElementTemplate_getHatchParams(&p, instance, 0) == SUCCESS)
    {
        read = true;
        r.biHatchType = QXSYMB_HATCH_CROSSHATCH;
        d->biHatchPlaceCommand = kTemplateHatchCommand;
        templateReadSpacings(d, p, uors);
        if (p.modifiers & (QXSYMB_PATMOD_ANGLE1 | QXSYMB_PATMOD_ANGLE2))
        {
            // The parameters hold radians and the feature holds degrees: an angle of pi/4 is
            // stored as 45.
            if (p.modifiers & QXSYMB_PATMOD_ANGLE1)
                r.dHatchAngle = p.angle1 * 180.0 / M_PI;
            if (p.modifiers & QXSYMB_PATMOD_ANGLE2)
                r.dHatchAngle2 = p.angle2 * 180.0 / M_PI;
            d->checks.biHatchAngle = 1;
        }
    }
    d->iType = read ? QXFEATURE_TYPE_Hatch : QXFEATURE_TYPE_AnyElement;
}

#if !defined(QM_HOST_V8I)
// Compares the full paths without regard to case. An active model without a file name counts as a
// different file, and so does the same file reached by another spelling of its path.
bool templateIsActiveFile(const MSWChar* path)
{
    MSWChar active[MAXFILELENGTH] = L"";
    if (mdlModelRef_getFileName(mdlModelRef_getActive(), active, MAXFILELENGTH) != SUCCESS || !active[0])
        return false;
    const std::wstring a = active, b = path;
    // std::equal gets no end for the second string, so the sizes must be compared first to keep it
    // from reading past the end.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(x) == std::towlower(y);
           });
}

/* where the tree goes: the selected group, the group of a selected feature, else the
   first table's root */
int templateTargetId()
{
    const Feature* selected = featureListBox_getSelectedFeature(fteDialog_getListBoxP(), nullptr);
    if (!selected)
        return 0;
    if (feature_isGroup(selected))
        return selected->iId;
    return selected->pParent ? selected->pParent->iId : 0;
}

/* every node in the tree's order, its children added under the node's feature */
void templateWalk(ElementTemplateNodeCP node, int target)
{
    // The root has no entry in the map, so its children go to the target. A group that could not
    // be added is mapped to -1, which templateParent refuses, so nothing below that group is
    // imported either.
    const auto mapped = templateImport.groupIds.find(mdlElementTemplate_getNodeId(node));
    const int parentId = mapped != templateImport.groupIds.end() ? mapped->second : target;
    const int children = mdlElementTemplate_getChildCount(node);
    // First pass: all direct children are added before anything below them. This enters each child
    // group's id in the map before the second pass descends and looks it up.
    for (int i = 0; i < children; ++i)
    {
        ElementTemplateNodeCP child = mdlElementTemplate_getChild(node, i);
        if (mdlElementTemplate_allowsChildNodes(child))
            templateImport.groupIds[mdlElementTemplate_getNodeId(child)] =
                fElementTemplate_addGroupFeature(parentId, child);
        else
            fElementTemplate_addTemplateFeature(parentId, child, templateImport.model);
    }
    // Second pass: descends in the same order. A node without children ends the recursion; the
    // target is handed down unchanged and matters only for nodes missing from the map.
    for (int i = 0; i < children; ++i)
        templateWalk(mdlElementTemplate_getChild(node, i), target);
}

#endif

/* the parent for an add, with its table marked modified and opened when a group; null when
   it cannot take one */
Feature* templateParent(int parentId)
{
    // Refuses the -1 that stands for a group that could not be added; 0 passes, as it is the
    // target used when nothing is selected.
    if (parentId < 0 || !gSettings.featureForest)
        return nullptr;
    Feature* parent = feature_getById(gSettings.featureForest, parentId);
    if (!parent)
        return nullptr;
    featureTable_setModifiedByFeature(gSettings.tableList, parent, true);
    if (feature_isGroup(parent))
        featureFunc_setFolderOpen(parent, true);
    return parent;
}

} // namespace

// Overwrites the editor's working feature, whatever it held. The counter moves on only after a
// successful add, and the default command is started again even when nothing was added.
int fElementTemplate_addGroupFeature(int parentId, ElementTemplateNodeCP node)
{
    std::memset(&symbologyDialog, 0, sizeof symbologyDialog);
    TEMPLATE_FIELD(symbologyDialog.cNameA, mdlElementTemplate_getName(node));
    int id = -1;
    if (tools_allowFeatureEdit())
        if (Feature* parent = templateParent(parentId))
            if (Feature* added = feature_addNew(gSettings.featureForest, &symbologyDialog, parent->iId,
                                                QXFEATURE_FLAG_Group))
                id = added->iId = templateImport.nextId++;
    mdlState_startDefaultCommand();
    return id;
}

int fElementTemplate_addTemplateFeature(int parentId, ElementTemplateNodeCP node, DgnModelRefP model)
{
    // Must come before the read, which resolves fonts, line styles and units through this model.
    templateImport.model = model;
    fElementTemplate_readTemplate(&symbologyDialog, node);
    fteDialog_clearFilter();
    if (tools_allowFeatureEdit())
        if (Feature* parent = templateParent(parentId))
        {
            // Only an add below a group takes an id from the counter. A feature added to a parent
            // that is no group keeps the id that feature_addNew gave it.
            if (feature_isGroup(parent))
            {
                if (Feature* added = feature_addNew(gSettings.featureForest, &symbologyDialog, parent->iId, 0))
                    added->iId = templateImport.nextId++;
            }
            else
                feature_addNew(gSettings.featureForest, &symbologyDialog, parent->iId,
                               parent->iFlags & QXFEATURE_FLAG_AutoNamed);
        }
    mdlState_startDefaultCommand();
    return -1;
}

int fElementTemplate_readTemplate(QXLIB_SYMBOLOGYDIALOG* settings, ElementTemplateNodeCP node)
{
    QXLIB_SYMBOLOGYDIALOG* d = settings;
    // The readers only write what they find and never turn a check off, so values left from the
    // previous template would otherwise become requirements of this one.
    std::memset(d, 0, sizeof *d);
    TEMPLATE_FIELD(d->cNameA, mdlElementTemplate_getName(node));
    // Without a default instance the settings hold just the name, and the type is still the
    // cleared 0.
    ElementTemplateInstanceCP instance = mdlElementTemplate_getDefaultInstance(node);
    if (!instance)
        return 1;
    templateReadSymbology(d, instance);
    // Evaluation stops at the first reader that returns true, so the order is a ranking: a
    // template with both an area mode and a cell name becomes a shape. Patterns are read only when
    // the other four decline.
    if (!templateReadFill(d, instance) && !templateReadCell(d, instance) && !templateReadText(d, instance) &&
        !templateReadDimension(d, instance))
        templateReadPatterns(d, instance);

    // These steps depend on the type chosen above, and the key-in is built last because it is made
    // from the finished settings.
    featureDefaults_setElmTypeMask(d, d->iType, gSettings.config.bCheckShapesAsLinear != 0);
    d->required.iElementType = featureDefaults_getElmTypeFromFeatureType(d->iType);
    featureKeyin_getKeyinFromDialog(d, d->cKeyinA);
    return 1;
}

int fElementTemplate_importDgnLib()
{
#if defined(QM_HOST_V8I)
    /* the V8i hosts keep no element templates */
    return 0;
#else
    WString libraries;
    std::wstring start;
    if (msMacro_expandMacroExpression(&libraries, L"$(MS_DGNLIBLIST)", 1) == SUCCESS)
    {
        std::wstring first = libraries.c_str();
        // The variable can list several libraries separated by semicolons, and the first one
        // supplies the folder. Without a semicolon, find returns npos and the whole text is kept.
        first = first.substr(0, first.find(L';'));
        MSWChar device[MAXFILELENGTH] = L"", directory[MAXFILELENGTH] = L"", folder[MAXFILELENGTH] = L"";
        mdlFile_parseName(first.c_str(), device, directory, nullptr, nullptr);
        mdlFile_buildName(folder, device, directory, nullptr, nullptr);
        start = folder;
    }
    FileOpenParams params{};
    params.defaultFilter = kTemplatePattern;
    params.filterList = kTemplateFilter;
    // Points into the string above, which must therefore stay unchanged until the dialog has
    // closed.
    params.defaultDir = start.c_str();
    params.title = L"Select DGN library...";
    MSWChar path[MAXFILELENGTH] = L"";
    if (qxDialog_requestSingleFileExt(path, &params) != QX_SUCCESS)
        return 0;

    DgnModelRefP model = nullptr;
    // A library that is already the active file is used in place. The flag also decides at the end
    // whether to close, as closing the active model would take away the user's drawing.
    const bool opened = !templateIsActiveFile(path);
    if (opened)
    {
        int format = 0;
        bool readOnly = true;
        if (qxWorkDgn_openFile(&model, &format, 0, &readOnly, path, nullptr, true) != QX_SUCCESS)
            return 0;
    }
    else
        model = mdlModelRef_getActive();

    templateImport = TemplateImport();
    templateImport.model = model;
    // Starts beyond the list size so that new ids do not meet those in use during the walk: a size
    // of 10 makes the first new id 12.
    templateImport.nextId = gSettings.featureForest ? featureTable_getListSize(gSettings.featureForest) + 2 : 0;
    const int target = templateTargetId();
    ElementTemplateNodeCP root = mdlElementTemplate_getTreeRoot(mdlModelRef_getDgnFile(model));
    int imported = 0;
    if (root && mdlElementTemplate_getChildCount(root) > 0)
    {
        templateWalk(root, target);
        /* the counter's ids served the walk; the forest's ids are walk positions again */
        if (gSettings.featureForest)
            featureTable_addListIds(gSettings.featureForest);
        dialog_refreshAllFeatureListBoxes();
        fteDialog_updateItems(fteDialog_getDBP(), false);
        imported = 1;
    }
    else
        MessageBoxW(nullptr, L"There is no element templates defined in this file.", L"Element Templates",
                    MB_ICONWARNING);
    // Comes after the walk, which still reads names, fonts and styles from this model.
    if (opened)
        qxWorkDgn_closeFile(0, model);
    // Drops the pointer to a model that may just have been closed, so a later
    // fElementTemplate_readTemplate falls back to the active model.
    templateImport = TemplateImport();
    return imported;
#endif
}
