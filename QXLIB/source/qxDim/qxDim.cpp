/* Dimension elements: the font of their text. */
#include <cstring>
#include <cwchar>
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlText.h"
#include "qxDim.h"
#include "qxText.h"

/* the segment and part whose text stands for the dimension's text */
#define FIRST_SEGMENT   0
#define TEXT_PART_VALUE 5

static int fontNameAndType(int number, DgnModelRefP model, WChar* name, int* type)
{
    DgnFontCP font = qxText_getFontByNumber(number, model);
    if (!font)
        return QX_ERROR;
    wcscpy(name, font->GetName());
    if (type)
        *type = int(font->GetType());
    return QX_SUCCESS;
}

int qxDim_getFontNameAndType(const MSElement* dim, DgnModelRefP model, WChar* name, int* type)
{
    DimTextParams params;
    if (!dim || !name || mdlDim_getParam(&params, dim, model, DIMPARAM_TEXT) != SUCCESS)
        return QX_ERROR;
    if (params.held & (1u << DIMTEXTPARAM_FONT))
        return fontNameAndType(int(params.font), model, name, type);
    if (mdlDim_getNumberOfSegments(dim) <= 0)
        return QX_ERROR;
    MSElementDescr* text = nullptr;
    if (mdlDim_getTextDescr(&text, dim, model, FIRST_SEGMENT, TEXT_PART_VALUE) != SUCCESS)
        return QX_ERROR;
    TextParamWide run;
    int status = QX_ERROR;
    if (mdlText_extract(nullptr, nullptr, nullptr, nullptr, nullptr, &run, nullptr, &text->el) == SUCCESS)
        status = fontNameAndType(int(run.font), model, name, type);
    mdlElmdscr_freeAll(&text);
    return status;
}

int qxDim_setFont(MSElement* dim, DgnModelRefP model, UInt32 font)
{
    DimensionHandler* handler = DimensionHandler::GetFor(dim);
    if (!handler)
        return QX_ERROR;
    DimensionStylePtr style = handler->GetDimensionStyle(dim, model);
    MSElementDescr* dscr = nullptr;
    if (!style || mdlElmdscr_new(&dscr, nullptr, dim) != SUCCESS)
        return QX_ERROR;
    style->SetFontProp(font, DIMSTYLE_PROP_General_Font_FONT);
    style->SetBooleanProp(true, DIMSTYLE_PROP_Text_Font_BOOLINT);
    /* the caller's record takes the applied element, as records are whole-element buffers */
    if (handler->ApplyDimensionStyle(&dscr, *style, true) == SUCCESS)
        std::memcpy(dim->bytes, dscr->el.bytes, mdlElement_size(&dscr->el));
    mdlElmdscr_freeAll(&dscr);
    return QX_ERROR;
}
