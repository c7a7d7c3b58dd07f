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
