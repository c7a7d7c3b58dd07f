/*
 * Composes the display text of a level's line style, the level being found by name, and converts
 * it to 8-bit text as the last step. A style number up to 7 is shown in parentheses, a higher one
 * by the name qxLineStyle_getNameFromNumber finds, and the suffix follows in both cases.
 */
#include <cwchar>
#include "mdlModelRef.h"
#include "qxLevel.h"
#include "qxLineStyle.h"
#include "qxMSWChar.h"

int qxLevel_getStyleByLevelName(char* out, const wchar_t* suffix, const wchar_t* levelName, size_t size,
                                DgnModelRefP model)
{
    if (!out || !levelName)
        return QX_ERROR;
    if (!model)
        model = mdlModelRef_getActive();
    if (!suffix)
        suffix = L"";
    LevelId id = LEVEL_NULL_ID;
    Int32 style = 0;
    // An unknown level name or an unreadable style counts as style 0, so with the suffix "ByLevel"
    // the text becomes "(0) ByLevel".
    if (mdlLevel_getIdFromName(&id, model, LEVEL_NULL_ID, levelName) != SUCCESS ||
        mdlLevel_getElementStyle(&style, model, id) != SUCCESS)
        style = 0;
    WChar text[QXLINESTYLE_NAME_MAX + 16 + 512];
    int st = QX_ERROR;
    // The unsigned comparison sends negative style numbers to the name lookup too.
    if (UInt32(style) <= 7)
        swprintf(text, sizeof text / sizeof *text, L"(%d) %.511ls", style, suffix);
    else
    {
        WChar name[QXLINESTYLE_NAME_MAX + 1];
        st = qxLineStyle_getNameFromNumber(name, UInt32(style), model);
        if (st != QX_SUCCESS)
        {
            if (size)
                out[0] = 0;
            return st;
        }
        // a long name gives way, never the suffix: "ByLevel" cut short is no longer read as one
        for (int room = int(wcslen(name)); room >= 0; --room)
        {
            swprintf(text, sizeof text / sizeof *text, L"%.*ls  %.511ls", room, name, suffix);
            char bytes[4 * (sizeof text / sizeof *text)];
            if (!size || size_t(qxMSWChar_toMonoN(bytes, text, int(sizeof bytes))) <= size)
                break;
        }
    }
    if (size)
        qxMSWChar_toMonoN(out, text, int(size));
    return st;
}
