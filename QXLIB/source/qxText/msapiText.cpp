/*
 * Passes font, file-name and active-style requests on to the host and hands the results back as
 * plain ints and caller-owned buffers. Font numbers are looked up per design file, so each font
 * call first gets the file from the model, and carrying a number to another model goes from number
 * to font to number. The style calls fetch the active style anew each time, so no state is kept
 * here.
 */
#include <cwchar>
#include "mdlModelRef.h"
#include "mdlTextStyle.h"
#include "msapiText.h"

int msapiText_getFontNameFromNumAndModel(WChar* name, int number, DgnModelRefP model)
{
    // A negative number is stopped before the cast, which would turn -1 into 4294967295.
    DgnFontCP font = number < 0 ? nullptr : DgnFontManager::GetFontByNumber(UInt32(number), mdlModelRef_getDgnFile(model));
    if (name && font && font->IsPresent())
        wcscpy(name, font->GetName());
    return QX_ERROR;
}

int msapiText_getFontNumFromNameAndModel(int* number, const WChar* name, DgnModelRefP model)
{
    DgnFontCP font = DgnFontNumMap(mdlModelRef_getDgnFile(model)).FindFontByName(name, DGNFONT_FILTER_All);
    if (!number || !font)
        return QX_ERROR;
    *number = int(font->GetNumber());
    return QX_SUCCESS;
}

int msapiText_getFontNumFromOtherModel(int* number, int sourceNumber, DgnModelRefP source, DgnModelRefP target)
{
    DgnFontCP font = number && sourceNumber >= 0
                         ? DgnFontNumMap(mdlModelRef_getDgnFile(source)).GetFontP(UInt32(sourceNumber))
                         : nullptr;
    if (!font)
        return QX_ERROR;
    UInt32 n = 0;
    // The number arrives in n first, so the caller's value stays as it was when the target's map
    // reports a failure.
    StatusInt st = DgnFontNumMap(mdlModelRef_getDgnFile(target)).GetFontNumber(n, *font, true);
    if (st == SUCCESS)
        *number = int(n);
    return st;
}

int msapiDgnFile_getFileNameFromDgnFileP(WChar* name, DgnFileP file)
{
    if (name)
        mdlDgnFileObj_getFileName(name, 256, file);
    return QX_ERROR;
}

int msapiText_getActiveLineSpacingType()
{
    DgnTextStyle* style = DgnTextStyle::GetActive();
    UInt32 type = 0;
    if (style)
        style->GetProperty(TextStyle_LineSpacingType, type);
    return int(type);
}

int msapiText_setActiveLineSpacingType(int type)
{
    DgnTextStyle* style = DgnTextStyle::GetActive();
    return style ? style->SetProperty(TextStyle_LineSpacingType, UInt32(type)) : QX_ERROR;
}

int msapiText_setActiveSlant(double slant)
{
    if (DgnTextStyle* style = DgnTextStyle::GetActive())
        style->SetProperty(TextStyle_Slant, slant);
    return QX_SUCCESS;
}
