/* Typed reads of dimension-style properties and of property masks. */
#include <cstdio>
#include <cstring>
#include <cwchar>
#include "mdlDim.h"
#include "mdlElement.h"
#include "mdlInput.h"
#include "mdlModelRef.h"
#include "mdlParams.h"
#include "mdlSelect.h"
#include "mdlTcb.h"
#include "qxDimStyle.h"
#include "qxParams.h"
#include "qxSelect.h"
#include "qxTextStyle.h"

// The host fills a reference, so the pointer is dereferenced in the call itself and both null
// tests must come first.
int qxDimStyle_getAccuracyProp(const DimensionStyle* style, UInt8* value, DimStyleProp prop)
{
    if (!style || !value)
        return QX_ERROR;
    return style->GetAccuracyProp(*value, prop);
}

int qxDimStyle_getBoolIntProp(const DimensionStyle* style, bool* value, DimStyleProp prop)
{
    if (!style || !value)
        return QX_ERROR;
    return style->GetBooleanProp(*value, prop);
}

int qxDimStyle_getCharProp(const DimensionStyle* style, UInt16* value, DimStyleProp prop)
{
    if (!style)
        return QX_ERROR;
    return style->GetCharProp(*value, prop);
}

int qxDimStyle_getColorProp(const DimensionStyle* style, UInt32* value, DimStyleProp prop)
{
    if (!style)
        return QX_ERROR;
    return style->GetColorProp(*value, prop);
}

// The host wants a DgnModelP here: a caller that holds a model reference converts it first with
// mdlModelRef_getDgnModel, as effectiveSize does.
int qxDimStyle_getDistanceProp(const DimensionStyle* style, double* value, DgnModelP model, DimStyleProp prop)
{
    if (!style || !value)
        return QX_ERROR;
    return style->GetDistanceProp(*value, prop, model);
}

int qxDimStyle_getDoubleProp(const DimensionStyle* style, double* value, DimStyleProp prop)
{
    if (!style || !value)
        return QX_ERROR;
    return style->GetDoubleProp(*value, prop);
}

int qxDimStyle_getFontProp(const DimensionStyle* style, UInt32* value, DimStyleProp prop)
{
    if (!style)
        return QX_ERROR;
    return style->GetFontProp(*value, prop);
}

int qxDimStyle_getIntegerProp(const DimensionStyle* style, Int32* value, DimStyleProp prop)
{
    if (!style || !value)
        return QX_ERROR;
    return style->GetIntegerProp(*value, prop);
}

int qxDimStyle_getLevelProp(const DimensionStyle* style, LevelId* value, DimStyleProp prop)
{
    if (!style)
        return QX_ERROR;
    return style->GetLevelProp(*value, prop);
}

int qxDimStyle_getLineStyleProp(const DimensionStyle* style, Int32* value, DimStyleProp prop)
{
    if (!style)
        return QX_ERROR;
    return style->GetLineStyleProp(*value, prop);
}

// The host writes into a WString, so the text is read there first and cut to the caller's buffer
// afterwards; a failed read returns before buffer is touched.
int qxDimStyle_getMSWCharProp(const DimensionStyle* style, MSWChar* buffer, int maxChars, DimStyleProp prop)
{
    if (!style)
        return QX_ERROR;
    WString text;
    int st = style->GetStringProp(text, prop);
    if (st != QX_SUCCESS)
        return st;
    // A zero or negative maxChars becomes a limit of 0, which leaves an empty string. A direct
    // cast would turn -1 into a huge unsigned limit and let the copy run past the buffer.
    size_t limit = maxChars > 0 ? size_t(maxChars) : 0;
    size_t n = text.size() < limit ? text.size() : limit;
    wmemcpy(buffer, text.c_str(), n);
    // With maxChars 4 and the text ABCDEF, n is 4: ABCD is copied and the zero goes to index 4,
    // hence the one extra place the buffer needs.
    buffer[n] = 0;
    return QX_SUCCESS;
}

int qxDimStyle_getTemplateFlagProp(const DimensionStyle* style, UInt16* value, DimensionType type, DimStyleProp prop)
{
    if (!style)
        return QX_ERROR;
    return style->GetTemplateFlagProp(*value, type, prop);
}

int qxDimStyle_getWeightProp(const DimensionStyle* style, UInt32* value, DimStyleProp prop)
{
    if (!style)
        return QX_ERROR;
    return style->GetWeightProp(*value, prop);
}

int qxDimStylePropMask_getPropertyBit(const DimStylePropMask* mask, DimStyleProp prop, bool* value)
{
    if (mask && value)
        *value = mask->GetPropertyBit(prop);
    return QX_ERROR;
}

int qxDimStyle_getTextStyleProp(const DimensionStyle* style, UInt32* styleId, DimStyleProp prop)
{
    if (!style)
        return QX_ERROR;
    return style->GetTextStyleProp(*styleId, prop);
}

// Name goes into the wrapper's name and Call into the host's method, since the two can differ:
// BoolInt ends in SetBooleanProp and MSWChar in SetStringProp. T must match the header's
// declaration, or the row would define an overload and leave the declared function without a body.
// Distance and template-flag setters take an extra argument and are written out below the table.
#define QX_DIMSTYLE_SET(Name, T, Call)                                                 \
    int qxDimStyle_set##Name##Prop(DimensionStyle* style, T value, DimStyleProp prop)   \
    {                                                                                  \
        if (!style)                                                                    \
            return QX_ERROR;                                                           \
        return style->Set##Call##Prop(value, prop);                                    \
    }
QX_DIMSTYLE_SET(Accuracy, UInt8, Accuracy)
QX_DIMSTYLE_SET(BoolInt, bool, Boolean)
QX_DIMSTYLE_SET(Char, UInt16, Char)
QX_DIMSTYLE_SET(Color, UInt32, Color)
QX_DIMSTYLE_SET(Double, double, Double)
QX_DIMSTYLE_SET(Font, UInt32, Font)
QX_DIMSTYLE_SET(Integer, Int32, Integer)
QX_DIMSTYLE_SET(Level, LevelId, Level)
QX_DIMSTYLE_SET(LineStyle, Int32, LineStyle)
QX_DIMSTYLE_SET(MSWChar, const MSWChar*, String)
QX_DIMSTYLE_SET(Weight, UInt32, Weight)
#undef QX_DIMSTYLE_SET

int qxDimStyle_setDistanceProp(DimensionStyle* style, double value, DgnModelP model, DimStyleProp prop)
{
    if (!style)
        return QX_ERROR;
    return style->SetDistanceProp(value, prop, model);
}

int qxDimStyle_setTemplateFlagProp(DimensionStyle* style, UInt16 value, DimensionType type, DimStyleProp prop)
{
    if (!style)
        return QX_ERROR;
    return style->SetTemplateFlagProp(value, type, prop);
}

int qxDimStylePropMask_setPropertyBit(DimStylePropMask* mask, DimStyleProp prop, bool value)
{
    if (!mask)
        return QX_ERROR;
    return mask->SetPropertyBit(prop, value);
}

/* ---- styles by name and the active style ---- */

DimensionStylePtr qxDimStyle_getActive()
{
    return DimensionStyle::GetActive();
}

int qxDimStyle_getByName(DimensionStyle* style, const MSWChar* name, DgnModelRefP, bool inFile, bool inLibraries)
{
    if (!style || !name)
        return QX_ERROR;
    // Two false flags do not mean that nothing is searched: they end in LibrariesOnly, the same as
    // inLibraries alone.
    StyleIteratorMode mode = inFile && inLibraries ? StyleIteratorMode::ActiveFileAndLibraries
                             : inFile              ? StyleIteratorMode::ActiveFileOnly
                                                   : StyleIteratorMode::LibrariesOnly;
    DimensionStylePtr found = DimensionStyle::GetByName(name, mdlModelRef_getDgnFile(mdlModelRef_getActive()), mode);
    if (!found)
        return QX_ERROR;
    style->CopyValues(*found);
    return QX_SUCCESS;
}

int mdlDimStyle_setActiveNone()
{
    DimensionStylePtr settings = DimensionStyle::GetSettings(mdlModelRef_getDgnFile(mdlModelRef_getActive()));
    // Emptied before SetActive, so that the settings carry no style name at the moment they become
    // active.
    settings->SetStringProp(L"", DIMSTYLE_PROP_General_DimStyleName_MSWCHAR);
    return settings->SetActive();
}

int qxDimStyle_setActiveTextStyle(const MSWChar* name, DgnModelRefP model, bool searchLibraries)
{
    // Failures found here are the negative of QX_ERROR, so comparing the result with QX_ERROR
    // would miss them; a failing write gives the host's own status instead.
    if (!name)
        return -QX_ERROR;
    UInt32 id = qxTextStyle_getIdByName(name, model, searchLibraries);
    DimensionStylePtr style = DimensionStyle::GetActive();
    // An id of 0 stands for a name that was not found. It must stop here, or the active style
    // would be given text style 0.
    if (!id || !style)
        return -QX_ERROR;
    return style->SetIntegerProp(int(id), DIMSTYLE_PROP_Text_TextStyleID_INTEGER);
}

int qxDimStyle_setFromDimension(DimensionStyle* style, const MSElement* dim, DgnModelRefP model)
{
    // A null handler marks an element that is not handled as a dimension, and there is then
    // nothing to ask for a style.
    DimensionHandler* handler = DimensionHandler::GetFor(dim);
    if (!style || !handler)
        return QX_ERROR;
    DimensionStylePtr own = handler->GetDimensionStyle(dim, model);
    if (!own)
        return QX_ERROR;
    style->CopyValues(*own);
    return QX_SUCCESS;
}

/* the host's input source of a key-in the product sends for a command it starts */
#define KEYIN_SOURCE_CHANGE_DIMENSION 418

int qxDimStyle_addActiveToExistingElm(UInt32 filePos, DgnModelRefP model)
{
    if (!filePos || !model)
        return QX_ERROR;
    // The selection set carries the element to the key-in, so it is emptied first; otherwise the
    // command could also reach what was selected before. That earlier selection is not put back.
    mdlSelect_freeAll();
    if (qxSelect_addElement(filePos, model, false) != SUCCESS)
        return QX_ERROR;
    wchar_t keyin[64];
    std::swprintf(keyin, 64, L"CHANGE DIMENSION;SELVIEW %d;xy=0.0,0.0", tcb->lstvw);
    // The command works on the selection set, so the set may be emptied only after this call. The
    // outcome of the command is not looked at: QX_SUCCESS means that the key-in was sent.
    mdlInput_sendSynchronizedKeyinFrom(keyin, 0, -1, nullptr, KEYIN_SOURCE_CHANGE_DIMENSION);
    mdlSelect_freeAll();
    return QX_SUCCESS;
}

int qxDimStyle_removeStyleFromElm(MSElement* el)
{
    // The type test guards the fixed offset below, which has its meaning in a dimension record
    // alone.
    if (!el || mdlElement_getType(el) != DIMENSION_ELM)
        return QX_ERROR;
    /* the two words that link the dimension to its named style */
    std::memset(el->bytes + 104, 0, 4);
    // Only the record in memory has changed; the caller has to write it back, as
    // qxDimStyle_removeStyleFromElmByID does.
    return QX_SUCCESS;
}

int qxDimStyle_removeStyleFromElmByID(ElementId id)
{
    MSElement el;
    UInt32 filePos = 0;
    DgnModelRefP model = mdlModelRef_getActive();
    int status = mdlAssoc_getElement(&el, &filePos, id, model);
    if (status != SUCCESS)
        return status;
    status = qxDimStyle_removeStyleFromElm(&el);
    if (status != QX_SUCCESS)
        return status;
    // The rewrite answers with a file position, not a status, so non-zero is turned into SUCCESS
    // and 0 into QX_ERROR.
    return mdlElement_rewriteByModelRef(&el, filePos, model) ? SUCCESS : QX_ERROR;
}

/* ---- effective text sizes ---- */

namespace {

// Height and width share this choice of source and differ in the properties and the active
// parameter they pass. With the override off, an elementValue of 120 comes back as 120 even if the
// style holds 200. With it on, the style's 200 is used, unless sizeValue points to a value, which
// then wins.
double effectiveSize(const DimensionStyle* style, double elementValue, const double* sizeValue, DimStyleProp overrideFlag,
                     DimStyleProp sizeProp, int activeParam, DgnModelRefP model)
{
    bool on = false;
    if (!style || style->GetBooleanProp(on, overrideFlag) != SUCCESS)
        return 1.0;
    if (!on)
        return elementValue;
    // Starting from 0 matters: the status of the distance read is not tested, so a failed read
    // that leaves size alone falls through to the active parameter.
    double size = 0;
    if (sizeValue)
        size = *sizeValue;
    else
        style->GetDistanceProp(size, sizeProp, mdlModelRef_getDgnModel(model ? model : mdlModelRef_getActive()));
    // A sizeValue pointing to 0 also lands here and takes the active parameter; the style's own
    // size is not tried in that case.
    if (size == 0)
        qxParams_getActiveDouble(&size, activeParam);
    return size;
}

} // namespace

// The member's address is formed only when textSize is given; a null pointer tells effectiveSize
// to read the style instead. The element itself plays no part in the result.
double qxDimStyle_getEffectiveTextHeight(const DimensionStyle* style, double elementValue, const TextSizeParam* textSize,
                                         const MSElement*, DgnModelRefP model)
{
    return effectiveSize(style, elementValue, textSize ? &textSize->height : nullptr, DIMSTYLE_PROP_Text_OverrideHeight_BOOLINT,
                         DIMSTYLE_PROP_Text_Height_DISTANCE, ACTIVEPARAM_TEXTHEIGHT, model);
}

double qxDimStyle_getEffectiveTextWidth(const DimensionStyle* style, double elementValue, const TextSizeParam* textSize,
                                        const MSElement*, DgnModelRefP model)
{
    return effectiveSize(style, elementValue, textSize ? &textSize->width : nullptr, DIMSTYLE_PROP_Text_OverrideWidth_BOOLINT,
                         DIMSTYLE_PROP_Text_Width_DISTANCE, ACTIVEPARAM_TEXTWIDTH, model);
}
