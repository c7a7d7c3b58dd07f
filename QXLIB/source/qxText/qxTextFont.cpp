#include <cwchar>
#include "mdlModelRef.h"
#include "qxTextFont.h"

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
