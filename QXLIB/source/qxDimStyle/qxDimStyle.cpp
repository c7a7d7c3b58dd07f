/* Typed reads of dimension-style properties and of property masks. */
#include <cwchar>
#include "qxDimStyle.h"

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

int qxDimStyle_getMSWCharProp(const DimensionStyle* style, MSWChar* buffer, int maxChars, DimStyleProp prop)
{
    if (!style)
        return QX_ERROR;
    WString text;
    int st = style->GetStringProp(text, prop);
    if (st != QX_SUCCESS)
        return st;
    size_t limit = maxChars > 0 ? size_t(maxChars) : 0;
    size_t n = text.size() < limit ? text.size() : limit;
    wmemcpy(buffer, text.c_str(), n);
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
