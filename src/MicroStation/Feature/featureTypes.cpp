/* Feature types from host element types and elements, and their compatibility. */
#include "featureTypes.h"
#include "featureForest.h"
#include <algorithm>
#include <iterator>
#include <charconv>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include "featureCreate.h"
#include "featureDefaultName.h"
#include "featureRecord.h"
#include "featureSymbField.h"
#include "featureSymbText.h"
#include "mainSettings.h"
#include "mdlElement.h"
#include "mdlPattern.h"
#include "mdlSolid.h"
#include "qxCell.h"
#include "qxElm.h"

/* attribute linkage ids that mark kinds of cells */
#define ATTRIBUTE_NOTE_CELL  22062
#define ATTRIBUTE_HATCH_CELL 22232

// Both table lookups of this code go through here, the one on the global setting and those where
// the caller passes shapesAsLinear. open matters for type 27 alone, and a type not listed gives
// Command.
static int featureTypeOf(int elementType, bool open, bool shapesAsLinear)
{
    switch (elementType)
    {
    case 1: case 2: case 34: case 35:
        return QXFEATURE_TYPE_Cell;
    case 3: case 4: case 11: case 12: case 13: case 16:
        return QXFEATURE_TYPE_Linear;
    case 27:
        // An open 27 is Linear whatever shapesAsLinear says. A closed one falls through to the
        // shapes, so it gives Shape, or Linear when shapesAsLinear is set.
        if (open)
            return QXFEATURE_TYPE_Linear;
        [[fallthrough]];
    case 6: case 14: case 15:
        return shapesAsLinear ? QXFEATURE_TYPE_Linear : QXFEATURE_TYPE_Shape;
    case 7: case 17: case 37:
        return QXFEATURE_TYPE_Text;
    case 18: case 19: case 23: case 24: case 105: case 106:
        return QXFEATURE_TYPE_3DObject;
    case 33:
        return QXFEATURE_TYPE_Dimension;
    default:
        return QXFEATURE_TYPE_Command;
    }
}

int feature_getFeatureType(int elementType, bool open)
{
    // The setting is read at each call, so the type of a closed shape can change between calls
    // when the setting does.
    return featureTypeOf(elementType, open, gSettings.config.bCheckShapesAsLinear != 0);
}

static bool hasPattern(const MSElement* el, DgnModelRefP model)
{
    // Just the status is wanted, so no place for the pattern is passed.
    return mdlPattern_extractAssociative(nullptr, el, model, 0) == SUCCESS;
}

/* a named cell: 3D object, hatch or the type it has */
static int namedCellType(const ComSymbElementFacts& f, DgnModelRefP model, int type)
{
    const MSElement* el = &f.descriptor->el;
    // Tested before the pattern setting, so a 3D object is found whether or not patterns are
    // checked. Without a model the solid and sheet questions are not put, and just the two names
    // can tell.
    if ((model && (f.solid() || f.smartSheet())) || !std::wcscmp(f.name, L"Smart Solid") ||
        !std::wcscmp(f.name, L"Smart Surface"))
        return QXFEATURE_TYPE_3DObject;
    if (!gSettings.config.bCheckPatterns)
        return type;
    // For this name the linkage id alone decides; a cell without it keeps its type and is not
    // asked for an associative pattern.
    if (!std::wcscmp(f.name, L"DWG Hatch"))
        return qxElm_hasAttributeId(el, ATTRIBUTE_HATCH_CELL) ? QXFEATURE_TYPE_Hatch : type;
    return hasPattern(el, model) ? QXFEATURE_TYPE_Hatch : type;
}

static bool isClosedShape(int elementType, bool open)
{
    // 6, 14 and 15 count as closed whatever open says; for 27 the flag decides.
    return elementType == 6 || elementType == 14 || elementType == 15 || (elementType == 27 && !open);
}

// Fills the whole record so that the type can be worked out later without reading the header
// again. A null element gives type 0, open and an empty name. The record keeps the descriptor
// pointer and does not own it, so the element must outlive the record.
void feature_readElementFacts(ComSymbElementFacts* f, MSElementDescr* element, DgnModelRefP model)
{
    f->descriptor = element;
    f->type = element ? mdlElement_getType(&element->el) : 0;
    f->open = !element || qxElm_isOpen(&element->el);
    f->stored = f->placed = f->orphan = false;
    f->model = model;
    // -1 means not asked yet; solid() and smartSheet() put the question to the host at their first
    // call.
    f->solidRead = f->smartSheetRead = -1;
    f->name[0] = 0;
    if (f->type != CELL_HEADER_ELM)
        return;
    const MSElement* el = &element->el;
    // A failed extraction counts as no name, so the cell is then treated as unnamed and as an
    // orphan.
    if (mdlCell_extractName(f->name, int(std::size(f->name)), el) != SUCCESS)
        f->name[0] = 0;
    /* as qxElm_isOrphanCell and the placement's extraction tell them */
    f->placed = mdlElement_size(el) >= 144 + (mdlElement_is3D(el) ? 24u : 16u);
    // A 3D cell counts as placed from a size of 144 + 24 = 168 on, a 2D one from 160. One that is
    // placed but has no name is an orphan too.
    f->orphan = !f->placed || !f->name[0];
}

// The first call stores 0 or 1 and later calls return that. A descriptor or model changed
// afterwards goes unnoticed until feature_readElementFacts sets the field back to -1. The type
// test keeps elements other than cell headers from reaching the host call.
bool ComSymbElementFacts::solid() const
{
    if (solidRead < 0)
        solidRead = type == CELL_HEADER_ELM && qxElm_isSolidElement(descriptor, model);
    return solidRead != 0;
}

// Kept apart from solid() because namedCellType asks this one only when solid() said no, so often
// just one of the two is read.
bool ComSymbElementFacts::smartSheet() const
{
    if (smartSheetRead < 0)
        smartSheetRead = type == CELL_HEADER_ELM && mdlSolid_isSmartSheetElement(descriptor, model);
    return smartSheetRead != 0;
}

// The model given here is used for the pattern test and to decide whether solids are asked about,
// while solid() and smartSheet() use the one stored in the facts. Pass the same model to both, as
// feature_getFeatureTypeByElm does.
int feature_getFeatureTypeByFacts(const ComSymbElementFacts& f, DgnModelRefP model)
{
    if (!f.descriptor)
        return QXFEATURE_TYPE_Command;
    const MSElement* el = &f.descriptor->el;
    const int        type = feature_getFeatureType(f.type, f.open);
    if (f.type == CELL_HEADER_ELM)
    {
        // An unnamed cell can become a Note or stay a Cell; it returns before the solid and hatch
        // tests.
        if (!f.name[0])
            return qxElm_hasAttributeId(el, ATTRIBUTE_NOTE_CELL) ? QXFEATURE_TYPE_Note : type;
        return namedCellType(f, model, type);
    }
    // Uses the element type and not the feature type found above, so a patterned shape becomes a
    // Hatch even where the setting has made it Linear.
    if (isClosedShape(f.type, f.open) && gSettings.config.bCheckPatterns && hasPattern(el, model))
        return QXFEATURE_TYPE_Hatch;
    return type;
}

int feature_getFeatureTypeByElm(MSElementDescr* element, UInt32 filePosition, DgnModelRefP model)
{
    (void)filePosition;   /* the descriptor holds all that is read */
    if (!element)
        return QXFEATURE_TYPE_Command;
    // The facts live on the stack for this one call, which is enough because they point to the
    // caller's descriptor.
    ComSymbElementFacts facts;
    feature_readElementFacts(&facts, element, model);
    return feature_getFeatureTypeByFacts(facts, model);
}

static bool oneOf(int type, int a, int b, int c, int d)
{
    return type == a || type == b || type == c || type == d;
}

/* one of the record's first linkage ids, up to the first 0 */
static bool hasLinkageId(const QXLIB_ELEMENTSYMBOLOGY& e, Int32 id)
{
    // With ids 22232, 0, 22062 the first is found and the last is not, since the search ends at
    // the 0. A full array needs no closing 0; the loop ends with it.
    for (Int32 linkage : e.iLinkageIds)
    {
        if (!linkage)
            return false;
        if (linkage == id)
            return true;
    }
    return false;
}

// Does for a filled-in symbology record what feature_getFeatureTypeByFacts does for an element:
// flags, names and linkage ids stored in the record take the place of host calls.
int feature_getFeatureTypeBySym(const QXLIB_ELEMENTSYMBOLOGY* element)
{
    if (!element)
        return QXFEATURE_TYPE_Command;
    const QXLIB_ELEMENTSYMBOLOGY& e = *element;
    const int elementType = e.iElementType;
    int       type = feature_getFeatureType(elementType, e.bOpen != 0);
    const bool cell = elementType == CELL_HEADER_ELM;
    if (cell)
    {
        // The unnamed flag outweighs the name field, so a cell carrying the flag is treated as
        // nameless even if text stands there.
        const bool named = e.cCellNameA[0] && !(e.iCellFlags & QXSYMB_CELL_UNNAMED);
        if (!named)
        {
            if ((e.iCellFlags & QXSYMB_CELL_NOTE) || hasLinkageId(e, ATTRIBUTE_NOTE_CELL))
                type = QXFEATURE_TYPE_Note;
        }
        else if ((e.iCellFlags & QXSYMB_CELL_3D) || !std::strcmp(e.cCellNameA, "Smart Solid") ||
                 !std::strcmp(e.cCellNameA, "Smart Surface"))
            type = QXFEATURE_TYPE_3DObject;
        else if (gSettings.config.bCheckPatterns &&
                 (!std::strcmp(e.cCellNameA, "DWG Hatch") || (e.iCellFlags & QXSYMB_CELL_ASSOCREGION)) &&
                 hasLinkageId(e, ATTRIBUTE_HATCH_CELL))
            type = QXFEATURE_TYPE_Hatch;
    }
    // Runs last and so overrides the cell kinds above: a filled note cell becomes a Shape.
    // Hatching comes after fill, so an element that is both is a Hatch when patterns are checked
    // and a Shape when they are not.
    if (cell || isClosedShape(elementType, e.bOpen != 0))
    {
        // Just the value 1 counts as filled. It gives Shape even where the setting has turned a
        // closed shape into Linear.
        if (e.iFilled == 1)
            type = QXFEATURE_TYPE_Shape;
        if (gSettings.config.bCheckPatterns && e.bHatched)
            type = QXFEATURE_TYPE_Hatch;
    }
    return type;
}

// The order of the arguments matters for hatches: (Hatch, Linear) is compatible, (Linear, Hatch)
// is not. feature_allowElmTypeByFeatureType passes the wanted feature type first and the element's
// own second; keep to that order.
bool feature_typesAreCompatible(int a, int b, bool shapesAsLinear)
{
    if (a == b || a == QXFEATURE_TYPE_AnyElement || b == QXFEATURE_TYPE_AnyElement)
        return true;
    const int linear = QXFEATURE_TYPE_Linear, shape = QXFEATURE_TYPE_Shape;
    // A Note goes with Linear, Shape, Text and Dimension in either order, hence the two mirrored
    // tests.
    if ((a == QXFEATURE_TYPE_Note && oneOf(b, linear, shape, QXFEATURE_TYPE_Text, QXFEATURE_TYPE_Dimension)) ||
        (b == QXFEATURE_TYPE_Note && oneOf(a, linear, shape, QXFEATURE_TYPE_Text, QXFEATURE_TYPE_Dimension)))
        return true;
    if (shapesAsLinear && ((a == linear && b == shape) || (a == shape && b == linear)))
        return true;
    /* a hatch may lie on linear and shape elements, not the reverse */
    return a == QXFEATURE_TYPE_Hatch && (b == linear || b == shape);
}

bool feature_allowElmTypeByFeatureType(int elementType, int featureType, bool open, bool shapesAsLinear)
{
    // Takes the caller's shapesAsLinear and not the global setting, so the answer depends on the
    // arguments alone.
    int elementFeatureType = featureTypeOf(elementType, open, shapesAsLinear);
    if (featureType == elementFeatureType || featureType == QXFEATURE_TYPE_AnyElement)
        return true;
    // The element type alone cannot tell whether a cell header is a note, a hatch or a 3D object,
    // so all three are let through here. The shared cell types 34 and 35 do not pass this way.
    if (elementType == CELL_HEADER_ELM &&
        (featureType == QXFEATURE_TYPE_Note || featureType == QXFEATURE_TYPE_Hatch || featureType == QXFEATURE_TYPE_3DObject))
        return true;
    return feature_typesAreCompatible(featureType, elementFeatureType, shapesAsLinear);
}

bool feature_isGfxCell(const QXLIB_ELEMENTSYMBOLOGY* element)
{
    // iGraphicCell must be exactly 1, and a record of another element type is refused whatever
    // that field holds.
    return element && oneOf(element->iElementType, 1, CELL_HEADER_ELM, 34, 35) && element->iGraphicCell == 1;
}

/* ---- defaults of a feature type ---- */

int featureDefaults_getElmTypeFromFeatureType(int featureType)
{
    // Gives one element type to stand for the whole feature type, so it is no inverse of
    // featureTypeOf: Text gives 17 though 7 and 37 are Text too. Command and unknown types give 0.
    switch (featureType)
    {
    case QXFEATURE_TYPE_Cell: case QXFEATURE_TYPE_Note: case QXFEATURE_TYPE_Hatch:
        return CELL_HEADER_ELM;
    case QXFEATURE_TYPE_Linear: case QXFEATURE_TYPE_AnyElement:
        return 4;
    case QXFEATURE_TYPE_Shape:
        return 6;
    case QXFEATURE_TYPE_Text:
        return 17;
    case QXFEATURE_TYPE_Dimension:
        return 33;
    case QXFEATURE_TYPE_3DObject:
        return 19;
    default:
        return 0;
    }
}

int featureDefaults_getFeatureTypeFromElmType(int elementType, bool closed, bool shapesAsLinear)
{
    /* the finer table, with plain linear kinds, 106 and the unknown ones as Any Element */
    const int type = featureTypeOf(elementType, !closed, shapesAsLinear);
    // 27 is included whether open or closed, so an open one stays Linear below and is not widened
    // to Any Element.
    const bool shapeKind = elementType == 6 || elementType == 14 || elementType == 15 || elementType == 27;
    // Type 4 is Linear and no shape kind, so it gives Any Element. Type 6 with shapesAsLinear is
    // Linear as well but stays so. 106 is named because the table would make it a 3D object.
    if (elementType == 106 || type == QXFEATURE_TYPE_Command || (type == QXFEATURE_TYPE_Linear && !shapeKind))
        return QXFEATURE_TYPE_AnyElement;
    return type;
}

/* whether word occurs in text, ignoring case */
static bool containsNoCase(const wchar_t* text, const wchar_t* word)
{
    for (; *text; ++text)
    {
        // The comparison restarts at each character of text. It cannot run past the end, as the
        // inner loop stops at either terminator.
        size_t i = 0;
        while (word[i] && text[i] && std::towlower(text[i]) == std::towlower(word[i]))
            ++i;
        // The end of word was reached, so all its characters matched from this start.
        if (!word[i])
            return true;
    }
    return false;
}

int feature_getFeatureTypeByName(QXLIB_SYMBOLOGYDIALOG* settings, const wchar_t* typeText, bool shapesAsLinear)
{
    (void)shapesAsLinear;   /* a type name says Shape or Linear itself */
    if (!settings || !typeText)
        return QX_ERROR;
    /* checked in this order: the first keyword found wins ("Dimension Text" is Text) */
    static const struct { const wchar_t* word; int type; } keywords[] = {
        {L"Cell", QXFEATURE_TYPE_Cell},
        {L"Shape", QXFEATURE_TYPE_Shape}, {L"Ellipse", QXFEATURE_TYPE_Shape},
        {L"Text", QXFEATURE_TYPE_Text}, {L"Tag", QXFEATURE_TYPE_Text},
        {L"Dimension", QXFEATURE_TYPE_Dimension},
        {L"Hatch", QXFEATURE_TYPE_Hatch}, {L"Cross Hatch", QXFEATURE_TYPE_Hatch},
        {L"Area Pattern", QXFEATURE_TYPE_Hatch}, {L"Linear Pattern", QXFEATURE_TYPE_Hatch},
        {L"Leader", QXFEATURE_TYPE_Note}, {L"Note", QXFEATURE_TYPE_Note},
        {L"Solid", QXFEATURE_TYPE_3DObject}, {L"3D Object", QXFEATURE_TYPE_3DObject},
        {L"Conic", QXFEATURE_TYPE_3DObject}, {L"Cone", QXFEATURE_TYPE_3DObject},
        {L"Surface", QXFEATURE_TYPE_3DObject}, {L"BSpline Surface", QXFEATURE_TYPE_3DObject},
        {L"Mesh", QXFEATURE_TYPE_3DObject},
        {L"Any Element", QXFEATURE_TYPE_AnyElement}, {L"All Elements", QXFEATURE_TYPE_AnyElement},
    };
    // The answer when no keyword occurs, so "Line" gives Linear. "Linear Pattern" has a keyword of
    // its own and gives Hatch.
    settings->iType = QXFEATURE_TYPE_Linear;
    for (const auto& k : keywords)
    {
        // The keyword may stand anywhere in the text, which lets "Shared Cell Definition" and
        // "Unnamed Cell" both give Cell. A new keyword must be placed with regard to longer names
        // that contain it.
        if (containsNoCase(typeText, k.word))
        {
            settings->iType = k.type;
            break;
        }
    }
    return QX_SUCCESS;
}

// Sets the type and marks the element types a search for it has to look at. Marks are just added,
// so those of an earlier call stay; clear the mask first if it must hold this type alone.
int featureDefaults_setElmTypeMask(QXLIB_SYMBOLOGYDIALOG* settings, int featureType, bool shapesAsLinear)
{
    if (!settings)
        return QX_ERROR;
    static const int cell[] = {2, 34, 35};
    static const int linear[] = {3, 4, 11, 12, 16, 27};
    // 27 stands here and among the linear types, because the number does not say whether the
    // element is open or closed.
    static const int shape[] = {6, 14, 15, 27};
    static const int text[] = {7, 17, 37};
    static const int dimension[] = {33};
    static const int note[] = {2, 3, 4, 6, 11, 12, 14, 15, 16, 27};
    static const int hatch[] = {2, 3, 4, 6, 7, 11, 12, 14, 15, 16, 17, 27, 33};
    static const int object3d[] = {2, 18, 19, 23, 24, 105};
    static const int closedShapes[] = {6, 14, 15};
    Int32* on = settings->checks.iElmTypes;
    // Taking the table by reference keeps its length for the loop. The numbers index the mask
    // unchecked, so one added to a table must be below QXFEATURE_ELMTYPES.
    auto turnOn = [on](const auto& types) {
        for (int t : types)
            on[t] = 1;
    };
    settings->iType = featureType;
    switch (featureType)
    {
    case QXFEATURE_TYPE_Cell: turnOn(cell); break;
    case QXFEATURE_TYPE_Linear:
        turnOn(linear);
        // Closed shapes join a Linear search when they are treated as linear; featureTypeOf gives
        // them that type under the same switch.
        if (shapesAsLinear)
            turnOn(closedShapes);
        break;
    case QXFEATURE_TYPE_Shape: turnOn(shape); break;
    case QXFEATURE_TYPE_Text: turnOn(text); break;
    case QXFEATURE_TYPE_Dimension: turnOn(dimension); break;
    case QXFEATURE_TYPE_Note: turnOn(note); break;
    case QXFEATURE_TYPE_Hatch: turnOn(hatch); break;
    case QXFEATURE_TYPE_3DObject: turnOn(object3d); break;
    case QXFEATURE_TYPE_AnyElement:
        /* the shape types whatever the switch */
        turnOn(cell), turnOn(linear), turnOn(shape), turnOn(text), turnOn(dimension);
        turnOn(note), turnOn(hatch), turnOn(object3d);
        break;
    default: break;
    }
    return QX_SUCCESS;
}

int feature_setElmTypeMask(QXLIB_SYMBOLOGYDIALOG* settings)
{
    if (!settings)
        return QX_ERROR;
    // Marks the one element type the record requires. A number outside the mask leaves it
    // unchanged and still returns success.
    const int type = settings->required.iElementType;
    if (type >= 0 && type < QXFEATURE_ELMTYPES)
        settings->checks.iElmTypes[type] = 1;
    return QX_SUCCESS;
}

bool featureTypeMask_isEmpty(const Int32* elmTypes)
{
    // A missing mask counts as an empty one.
    if (!elmTypes)
        return true;
    for (int i = 0; i < QXFEATURE_ELMTYPES; ++i)
        if (elmTypes[i])
            return false;
    return true;
}

// The mask is inverted: the bits of the types that belong to featureType are 0 and all others 1.
// For a plain type numbered 3 it is 0xFFFFFFF7.
UInt32 feature_buildFeatureTypeMask(int featureType)
{
    auto bit = [](int type) { return 1u << type; };
    if (featureType == QXFEATURE_TYPE_Shape && gSettings.config.bCheckShapesAsLinear)
        return ~(bit(QXFEATURE_TYPE_Linear) | bit(QXFEATURE_TYPE_Shape));
    // Dimension and Note share one mask, so asking for either clears both bits.
    if (featureType == QXFEATURE_TYPE_Dimension || featureType == QXFEATURE_TYPE_Note)
        return ~(bit(QXFEATURE_TYPE_Dimension) | bit(QXFEATURE_TYPE_Note));
    // Must come before the last shift, since shifting a 32-bit value by a negative count or by 32
    // and more is undefined. Such a type clears no bit.
    if (featureType < 0 || featureType > 31)
        return 0xFFFFFFFFu;
    return ~bit(featureType);
}

int feature_getIconByType(UInt32 flags, int featureType, bool filled, bool isTableRoot)
{
    // A group is settled here and its feature type is not looked at. The dropdown flag is tested
    // before isTableRoot, so a dropdown at the table root keeps the dropdown icon.
    if (flags & QXFEATURE_FLAG_Group)
    {
        const bool open = (flags & QXFEATURE_FLAG_FolderOpen) != 0;
        if (flags & QXFEATURE_FLAG_Dropdown)
            return open ? 39180 : 39181;
        if (isTableRoot)
            return open ? 39155 : 39156;
        return open ? -6802 : -6801;   /* the host's folder icons */
    }
    switch (featureType)
    {
    case QXFEATURE_TYPE_Cell: return 38800;
    case QXFEATURE_TYPE_Linear: return 38801;
    case QXFEATURE_TYPE_Shape: return filled ? 38803 : 38804;
    case QXFEATURE_TYPE_Text: return 38802;
    case QXFEATURE_TYPE_Command: return 38840;
    case QXFEATURE_TYPE_Dimension: return 39150;
    case QXFEATURE_TYPE_Note: return 39151;
    case QXFEATURE_TYPE_Hatch: return 39152;
    case QXFEATURE_TYPE_3DObject: return 39153;
    case QXFEATURE_TYPE_AnyElement: return 39154;
    default: return 0;
    }
}

/*----------------------------------------------------------------------------------
  Default names
----------------------------------------------------------------------------------*/

#define FEATURE_NAME_CHARS 254

// The limit handed on is 254 characters; featureDefaults_getNameA reserves 255 for the name, and a
// direct caller should give as much. A group has a fixed name, whatever fromSettings says.
int featureDefaults_getName(QXLIB_SYMBOLOGYFEATURE* feature, wchar_t* buffer, bool fromSettings)
{
    if (!feature || !buffer)
        return QX_ERROR;
    if (feature_isGroup(feature))
    {
        std::wcscpy(buffer, L"New Group");
        return QX_SUCCESS;
    }
    return featureSym_getDefaultName(&feature->dialog, buffer, fromSettings, FEATURE_NAME_CHARS);
}

int featureDefaults_getNameA(QXLIB_SYMBOLOGYFEATURE* feature, char* buffer, bool fromSettings)
{
    if (!buffer)
        return QX_ERROR;
    wchar_t name[FEATURE_NAME_CHARS + 1];
    // A null feature is caught in this call. On failure the caller's buffer is left as it was.
    int status = featureDefaults_getName(feature, name, fromSettings);
    if (status == QX_SUCCESS)
        symbText_toField(buffer, FEATURE_NAME_CHARS + 1, name);
    return status;
}

/*----------------------------------------------------------------------------------
  Reading a default name back
----------------------------------------------------------------------------------*/

#define NAME_TOKEN_CHARS 1024

namespace {

/* one blank-separated token of a default name's details: key=value or a bare word;
   a value quoted with "'" may hold blanks and loses its quotes */
struct NameToken
{
    wchar_t key[NAME_TOKEN_CHARS];
    // A bare word is stored here with an empty key.
    wchar_t value[NAME_TOKEN_CHARS];
    // Tells a bare word from a key with nothing after it: "lv=" has an empty value but true here.
    bool    hasValue;
};

/* reads the token starting at text; returns where the next one starts (null at the end) */
const wchar_t* nextNameToken(const wchar_t* text, NameToken& token)
{
    // Blanks are skipped at the start and not after a token, so the pointer returned may stand on
    // the blank behind it and can be passed straight back in. At the end of the text token is left
    // untouched.
    while (*text == L' ')
        ++text;
    if (!*text)
        return nullptr;
    const wchar_t* end = text;
    // A blank ends the token unless it is inside quotes. From "lv='My Level' co=3" the first call
    // takes the key lv with the value My Level and stops before " co=3". A quote that is not
    // closed runs to the end of the text.
    for (bool quoted = false; *end && (quoted || *end != L' '); ++end)
        if (*end == L'\'' && quoted && end[1] == L'\'')
            ++end;   /* '' inside a quoted value is one apostrophe of it */
        else if (*end == L'\'')
            quoted = !quoted;
    const wchar_t* equals = text;
    // Stops at a quote as well, so an equals sign inside a quoted bare word is part of it: 'A=B'
    // is the word A=B and not a key A.
    while (equals < end && *equals != L'=' && *equals != L'\'')
        ++equals;
    token.hasValue = equals < end && *equals == L'=';
    const wchar_t* valueStart = token.hasValue ? equals + 1 : text;
    size_t keyChars = token.hasValue ? size_t(equals - text) : 0;
    // Longer keys are cut to 1023 characters, which leaves room for the terminator. The return
    // value comes from end, so the next token is still found correctly.
    keyChars = std::min(keyChars, size_t(NAME_TOKEN_CHARS - 1));
    std::wmemcpy(token.key, text, keyChars);
    token.key[keyChars] = 0;
    const wchar_t* valueEnd = end;
    // At least two characters are needed, or a lone apostrophe would serve as both opening and
    // closing quote.
    const bool quotedValue = valueEnd - valueStart >= 2 && *valueStart == L'\'' && valueEnd[-1] == L'\'';
    if (quotedValue)
    {
        ++valueStart;
        --valueEnd;
    }
    size_t valueChars = 0;
    for (const wchar_t* c = valueStart; c < valueEnd && valueChars < size_t(NAME_TOKEN_CHARS - 1); ++c)
    {
        token.value[valueChars++] = *c;
        // Steps over the second of two apostrophes, so '5'' slab' is read as 5' slab. This undoes
        // the doubling that the scan for the end of the token let through.
        if (quotedValue && *c == L'\'' && c + 1 < valueEnd && c[1] == L'\'')
            ++c;
    }
    token.value[valueChars] = 0;
    return end;
}

bool isKey(const NameToken& token, const wchar_t* key)
{
    // The match is exact and heeds case, and a bare word matches no key. That lets each reader be
    // given tokens that are not its own.
    return token.hasValue && std::wcscmp(token.key, key) == 0;
}

bool startsWith(const wchar_t* text, const wchar_t* head)
{
    return std::wcsncmp(text, head, std::wcslen(head)) == 0;
}

/* a number written by the name builder, read the same in every locale */
double nameNumber(const wchar_t* text)
{
    char narrow[64];
    size_t n = 0;
    // Characters beyond ASCII become '?', which ends the number there. At most 63 characters are
    // looked at.
    for (; text[n] && n < sizeof narrow - 1; ++n)
        narrow[n] = text[n] < 0x80 ? char(text[n]) : '?';
    narrow[n] = 0;
    double value = 0;
    // std::from_chars stops at the first character that does not fit and leaves value alone if
    // there is no number, so "abc" gives 0 and "30,60" gives 30.
    std::from_chars(narrow, narrow + n, value);
    return value;
}

/* a value "a" or "a,b"; true when b was there */
bool namePair(const wchar_t* text, double& a, double& b)
{
    // Reading stops at the comma by itself: "30,60" sets a to 30 and b to 60. With "30" alone b
    // keeps its old value.
    a = nameNumber(text);
    const wchar_t* comma = std::wcschr(text, L',');
    if (!comma)
        return false;
    b = nameNumber(comma + 1);
    return true;
}

// field must be a real array; for a pointer sizeof would give the pointer's size.
#define NAME_FIELD(field, text) symbText_toField(field, sizeof(field), text)

void readCellHead(QXLIB_SYMBOLOGYDIALOG& d, const wchar_t* typeText, const wchar_t* details)
{
    QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    NameToken token;
    // Only the first token can be the cell's name, and it must be a bare word. If the details
    // start with a key such as "lv=", no name is read and its check stays off.
    if (!startsWith(typeText, L"Unnamed") && nextNameToken(details, token) && !token.hasValue)
    {
        NAME_FIELD(r.cCellNameA, token.value);
        d.checks.iCellName = 1;
    }
    if (startsWith(typeText, L"Point "))
    {
        r.iGraphicCell = 0;
        d.checks.iCellType = 1;
    }
    else if (startsWith(typeText, L"Gfx ") || startsWith(typeText, L"Graphic ") || startsWith(typeText, L"Graphic Cell"))
    {
        r.iGraphicCell = 1;
        d.checks.iCellType = 1;
    }
    // The longer text is looked for first because it contains "Shared Cell" and would otherwise
    // end up as 35.
    if (std::wcsstr(typeText, L"Shared Cell Definition"))
    {
        r.iCellFlags |= QXSYMB_CELL_SHARED;
        r.iElementType = 34;
    }
    else if (std::wcsstr(typeText, L"Shared Cell"))
    {
        r.iCellFlags |= QXSYMB_CELL_SHARED;
        r.iElementType = 35;
    }
}

/* " pd=" or " pa=": one value narrows a linear pattern to an area pattern, a second makes a
   cross hatch (a second spacing leaves an area pattern one) */
void readHatchPair(QXLIB_ELEMENTSYMBOLOGY& r, const NameToken& token, UInt8& check, double& first, double& second,
                   Int32 oneModifier, Int32 twoModifier, bool keepAreaPattern)
{
    check = 1;
    r.iPatternModifiers = oneModifier;
    if (r.biHatchType == QXSYMB_HATCH_LINEARPATTERN)
        r.biHatchType = QXSYMB_HATCH_AREAPATTERN;
    if (!namePair(token.value, first, second))
        return;
    r.iPatternModifiers = twoModifier;
    // On a linear pattern, already turned into an area pattern above, "pd=5,10" stays an area
    // pattern with two spacings, while "pa=30,60" becomes a cross hatch. With one value this point
    // is not reached.
    if (!keepAreaPattern || r.biHatchType != QXSYMB_HATCH_AREAPATTERN)
        r.biHatchType = QXSYMB_HATCH_CROSSHATCH;
}

void readHatchToken(QXLIB_SYMBOLOGYDIALOG& d, const NameToken& token)
{
    QXLIB_SYMBOLOGYCHECKS&  c = d.checks;
    QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    if (isKey(token, L"ap"))
    {
        NAME_FIELD(r.cPatternCellA, token.value);
        c.biPatternCell = 1;
        r.iPatternModifiers = QXSYMB_PATMOD_CELL;
    }
    else if (isKey(token, L"pd"))
        readHatchPair(r, token, c.biHatchSpacing, r.dHatchSpacing, r.dHatchSpacing2, QXSYMB_PATMOD_SPACE1,
                      QXSYMB_PATMOD_SPACE2, true);
    else if (isKey(token, L"pa"))
        readHatchPair(r, token, c.biHatchAngle, r.dHatchAngle, r.dHatchAngle2, QXSYMB_PATMOD_ANGLE1,
                      QXSYMB_PATMOD_ANGLE2, false);
}

int tokenIndex(const wchar_t* value, std::initializer_list<const wchar_t*> words, int otherwise)
{
    // Returns the place of value in the list, so the order of the words at each call fixes the
    // numbers stored; reordering them changes the result.
    int i = 0;
    for (const wchar_t* word : words)
    {
        if (std::wcscmp(value, word) == 0)
            return i;
        ++i;
    }
    return otherwise;
}

void readColour(const NameToken& token, Int32& check, UInt32& colour, UInt8* rgb)
{
    unsigned value = 0;
    // rgb may be null here; the dimension text colour is read that way, as just its colour number
    // is kept.
    qxSymb_getColourFromString(&value, rgb, token.value);
    check = 1;
    colour = value;
}

void readWeight(const NameToken& token, Int32& check, UInt32& weight)
{
    int value = 0;
    qxSymb_getWeightFromString(&value, token.value);
    check = 1;
    // The weight is read as a signed number and stored unsigned, so -1 would become 0xFFFFFFFF.
    weight = UInt32(value);
}

// The same keys fill the dimension fields when d.iType is Dimension and the plain text fields
// otherwise, notes included. The type must therefore be settled before the first token is read.
void readTextToken(QXLIB_SYMBOLOGYDIALOG& d, const NameToken& token, bool& sizeTogether)
{
    QXLIB_SYMBOLOGYCHECKS&  c = d.checks;
    QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    const bool dim = d.iType == QXFEATURE_TYPE_Dimension;
    if (isKey(token, L"style"))
    {
        c.iTextStyle = 1;
        NAME_FIELD(r.cTextStyleA, std::wcscmp(token.value, L"none") == 0 ? L"Style (none)" : token.value);
    }
    else if (isKey(token, L"dimstyle"))
    {
        c.iDimStyle = 1;
        NAME_FIELD(r.cDimStyleA, std::wcscmp(token.value, L"none") == 0 ? L"Style (none)" : token.value);
    }
    else if (isKey(token, L"ft"))
    {
        if (dim)
        {
            c.iDimTextFont = 1;
            NAME_FIELD(r.cDimTextFontA, token.value);
        }
        else
        {
            c.iTextFont = 1;
            NAME_FIELD(r.cFontNameA, token.value);
        }
    }
    else if (isKey(token, L"tx"))
    {
        double size = nameNumber(token.value);
        (dim ? r.dDimTextWidth : r.dTextWidth) = size;
        (dim ? r.dDimTextHeight : r.dTextHeight) = size;
        (dim ? c.iDimTextWidth : c.iTextWidth) = 1;
        (dim ? c.iDimTextHeight : c.iTextHeight) = 1;
        // One size stands for width and height together, so the scale lock is switched on with it.
        c.biScaleLock = 1;
        // Outlives this call through the reference and makes later "tw=" and "th=" tokens without
        // effect.
        sizeTogether = true;
    }
    else if (isKey(token, L"tw") && !sizeTogether)
    {
        (dim ? r.dDimTextWidth : r.dTextWidth) = nameNumber(token.value);
        (dim ? c.iDimTextWidth : c.iTextWidth) = 1;
    }
    else if (isKey(token, L"th") && !sizeTogether)
    {
        (dim ? r.dDimTextHeight : r.dTextHeight) = nameNumber(token.value);
        (dim ? c.iDimTextHeight : c.iTextHeight) = 1;
    }
    else if (isKey(token, L"ls"))
    {
        c.iLineSpacing = 1;
        r.dLineSpacing = nameNumber(token.value);
        // Puts the spacing type back to 0, so "lst=" must stand after "ls=" to keep its effect.
        r.iLineSpacingType = 0;
    }
    else if (isKey(token, L"lst"))
    {
        c.iLineSpacing = 1;
        r.iLineSpacingType = Int32(nameNumber(token.value));
    }
    else if (isKey(token, L"slant"))
    {
        c.iTextSlant = 1;
        r.dSlant = nameNumber(token.value);
    }
    else if (isKey(token, L"o"))
    {
        c.iDimTextOrient = 1;
        // il gives 0, ab gives 1 and any other word 2.
        r.iDimTextOrientation = tokenIndex(token.value, {L"il", L"ab"}, 2);
    }
    else if (isKey(token, L"loc"))
    {
        c.iDimTextLocation = 1;
        // il, ab and ou give 0, 1 and 2; any other word gives 3.
        r.iDimTextLocation = tokenIndex(token.value, {L"il", L"ab", L"ou"}, 3);
    }
    else if (isKey(token, L"j"))
    {
        static const int justification[] = {1, 2, 2, 4};
        c.iDimJustification = 1;
        // c and cl both lead to 2, and l and cr to 1 and 4. -1 marks an unknown word, which
        // becomes 3 below and must not be used as an index.
        int j = tokenIndex(token.value, {L"l", L"c", L"cl", L"cr"}, -1);
        r.iDimTextJustification = j < 0 ? 3 : justification[j];
    }
    else if (isKey(token, L"txco"))
        readColour(token, c.iDimTextColour, r.iDimTextColour, nullptr);
    else if (isKey(token, L"txwt"))
        readWeight(token, c.iDimTextWeight, r.iDimTextWeight);
}

// These keys are read for each feature type, unlike the hatch and text keys, which the caller
// passes on for some types only.
void readSymbologyToken(QXLIB_SYMBOLOGYDIALOG& d, const NameToken& token)
{
    QXLIB_SYMBOLOGYCHECKS&  c = d.checks;
    QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    if (isKey(token, L"lv"))
    {
        c.iLevel = 1;
        symbText_toField(r.cLevelNameA, QXSYMB_LEVELNAME_MAXCHARS, token.value);
    }
    else if (isKey(token, L"co"))
        readColour(token, c.iColour, r.iColour, r.rgbColour);
    else if (isKey(token, L"wt"))
        readWeight(token, c.iWeight, r.iWeight);
    else if (isKey(token, L"lc"))
    {
        c.iStyle = 1;
        NAME_FIELD(r.cLineStyleA, token.value);
    }
}

bool anyCheckSet(const QXLIB_SYMBOLOGYCHECKS& checks)
{
    // Going through the bytes covers fields of any width, and a check added to the struct is
    // included without a change here. Padding is read too, so the struct should have been zeroed
    // as a whole.
    const UInt8* byte = reinterpret_cast<const UInt8*>(&checks);
    for (size_t i = 0; i < sizeof checks; ++i)
        if (byte[i])
            return true;
    return false;
}

} // namespace

// The text before the first colon settles the feature type, and the type decides which readers see
// the tokens after it. A text without a colon is stored as the name and no details are read.
// Without reset, values already in the record stay unless a token replaces them.
int featureDefaults_getByName(QXLIB_SYMBOLOGYFEATURE* feature, const wchar_t* text, bool reset, bool setType)
{
    feature_noteNodeChanged(feature);
    if (!feature || !text || !text[0])
        return QX_ERROR;
    QXLIB_SYMBOLOGYDIALOG&  d = feature->dialog;
    QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    const bool shapesAsLinear = gSettings.config.bCheckShapesAsLinear != 0;
    if (reset)
    {
        /* the tree links stay: a linked node must stay in its tree */
        QXLIB_SYMBOLOGYFEATURE links = *feature;
        // Clears everything but the four links put back below, the flags and the old name
        // included.
        std::memset(feature, 0, sizeof *feature);
        feature->pNext = links.pNext;
        feature->pPrevious = links.pPrevious;
        feature->pFirstChild = links.pFirstChild;
        feature->pParent = links.pParent;
    }
    // When this is false the type already in the record decides how the details are read, whatever
    // the text before the colon says.
    if (setType)
    {
        d.iType = QXFEATURE_TYPE_Linear;
        r.biHatchType = 255;
    }

    wchar_t typeText[NAME_TOKEN_CHARS] = L"";
    const wchar_t* details = L"";
    const wchar_t* colon = std::wcschr(text, L':');
    if (colon)
    {
        size_t n = std::min(size_t(colon - text), size_t(NAME_TOKEN_CHARS - 1));
        std::wmemcpy(typeText, text, n);
        typeText[n] = 0;
        details = colon + 1;
        if (setType)
        {
            NameToken owner;
            // The first word of the type text is a bare word, so it is found in value and not in
            // key.
            if (nextNameToken(typeText, owner))
                r.iThirdPartyType = comSymb_get3rdPartyTypeFromName(owner.value);
            feature_getFeatureTypeByName(&d, typeText, shapesAsLinear);
        }
    }
    // The whole text becomes the name, not just the part before the colon. This has to follow the
    // reset, which would wipe it.
    symbText_toField(d.cNameA, sizeof d.cNameA, text);

    // Taken after the type text was read, since the choice of readers below rests on it.
    const int type = d.iType;
    if (type == QXFEATURE_TYPE_Cell && colon)
        readCellHead(d, typeText, details);
    // A linear feature takes fill and hatch details only while shapes are treated as linear,
    // because it may then stand for a closed shape.
    const bool filling = type == QXFEATURE_TYPE_Shape || type == QXFEATURE_TYPE_Hatch ||
                         (type == QXFEATURE_TYPE_Linear && shapesAsLinear);
    const bool texts = type == QXFEATURE_TYPE_Text || type == QXFEATURE_TYPE_Dimension || type == QXFEATURE_TYPE_Note;
    bool noFill = false, filled = false, fillColour = false, sizeTogether = false;
    unsigned colour = 0;
    NameToken token;
    /* text sizes: "tx=" wins over "tw=" and "th=" wherever it stands */
    for (const wchar_t* at = details; texts && (at = nextNameToken(at, token));)
        if (isKey(token, L"tx"))
            readTextToken(d, token, sizeTogether);
    // Each token is offered to the readers in turn. Their keys do not overlap, so the order of the
    // calls has no effect; a new key must not repeat one of another reader. "tx=" is left out
    // because the loop above has dealt with it.
    for (const wchar_t* at = details; (at = nextNameToken(at, token));)
    {
        if (filling)
        {
            noFill |= !token.hasValue && std::wcscmp(token.value, L"NoFill") == 0;
            filled |= !token.hasValue && std::wcscmp(token.value, L"Filled") == 0;
            if (isKey(token, L"Fill"))
            {
                fillColour = true;
                qxSymb_getColourFromString(&colour, nullptr, token.value);
            }
            readHatchToken(d, token);
        }
        if (texts && !isKey(token, L"tx"))
            readTextToken(d, token, sizeTogether);
        readSymbologyToken(d, token);
    }
    // NoFill beats the other two and stores 0. "Filled" stores 1 without a colour; "Fill=5" alone
    // stores 1 and switches the fill colour on as well. With "Filled Fill=5" the colour is not
    // used.
    if (noFill || filled || fillColour)
    {
        d.checks.iFill = 1;
        r.iFilled = noFill ? 0 : 1;
        if (!noFill && !filled)
        {
            d.checks.iFillColour = 1;
            r.iFillColour = Int32(colour);
        }
    }

    // Must be taken before the two calls below: feature_setElmTypeMask switches on a check itself,
    // and a text from which nothing was read would then count as read.
    const bool checked = anyCheckSet(d.checks);
    feature_setDefaultOptions(feature, false, true, false, true, false, true);
    feature_setElmTypeMask(&d);
    // A colon is enough for success even if no detail was recognised. On the error returned here
    // the name and the default options have been set all the same.
    return colon || checked ? QX_SUCCESS : QX_ERROR;
}
