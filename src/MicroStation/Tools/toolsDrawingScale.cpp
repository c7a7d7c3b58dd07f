/* Drawing scales from border sheets. */
#include "toolsDrawingScale.h"
#include <vector>
#include "qxDgnFile.h"
#include "qxTChar.h"

#define BORDERSHEET_WILDCARD_LEVEL 3

bool toolsDrawingScale_isBorderRefByModel(DgnModelRefP model, const TChar* borderSheets)
{
    if (!model || !borderSheets)
        return false;
    wchar_t name[QXDGNFILE_DISPLAYNAME_SIZE + 1];
    if (qxDgnFile_getDisplayName(name, model, false, false) != QX_SUCCESS)
        return false;
    /* the list is a configured file list and may be long */
    size_t length = qxTChar_strlen(borderSheets);
    std::vector<wchar_t> list(length + 1, L'\0');
    qxTChar_towcs(list.data(), borderSheets, length);
    return qxDgnFile_isFileNameModelNameInList(name, list.data(), BORDERSHEET_WILDCARD_LEVEL);
}
