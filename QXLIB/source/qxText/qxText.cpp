#include <cwchar>
#include "mdlModelRef.h"
#include "qxString.h"
#include "qxText.h"

int qxText_extractWide(MSWChar* text, DPoint3d* origin, DPoint3d* userOrigin, RotMatrix* rotation,
                       TextSizeParam* size, TextParamWide* params, TextEDParam* edParams, const MSElement* el)
{
    if (!el)
        return QX_ERROR;
    WString all;
    StatusInt st = mdlText_extract(text ? &all : nullptr, origin, userOrigin, rotation, size, params, nullptr, el);
    if (st != SUCCESS)
        return st;
    if (text)
        qxString_copyNW(text, all.c_str(), 255);
    if (edParams)
        st = mdlText_extract(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, edParams, el);
    return st;
}

DgnFontCP qxText_getFontByNumber(int number, DgnModelRefP model)
{
    if (number < 0)
        return nullptr;
    return DgnFontManager::GetFontByNumber(UInt32(number), mdlModelRef_getDgnFile(model));
}

int qxText_getFontNameFromNum(WChar* name, int number, DgnModelRefP model)
{
    if (!name)
        return QX_ERROR;
    DgnFontCP font = mdlModelRef_getActive() ? qxText_getFontByNumber(number, model) : nullptr;
    if (font)
    {
        wcscpy(name, font->GetName());
        return QX_SUCCESS;
    }
    swprintf(name, 16, L"%d", number);
    return QX_ERROR;
}

int qxText_getFontNameFromNumAndModel(WChar* name, int number, int, DgnModelRefP model)
{
    if (!name)
        return QX_ERROR;
    name[0] = 0;
    int st = qxText_getFontNameFromNum(name, number, model);
    if (!name[0])
        swprintf(name, 16, L"%d", number);
    return st;
}
