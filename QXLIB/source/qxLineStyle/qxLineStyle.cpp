#include <cstring>
#include <cwchar>
#include "featureSymbText.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "qxLineStyle.h"
#include "qxMSWChar.h"
#include "qxTChar.h"

int qxLineStyle_getNameFromNumber(WChar* name, UInt32 number, DgnModelRefP model)
{
    if (!name)
        return QX_ERROR;
    if (number == STYLE_BYLEVEL || number == STYLE_BYCELL)
    {
        wcscpy(name, number == STYLE_BYLEVEL ? L"ByLevel" : L"ByCell");
        return QX_SUCCESS;
    }
    if (number <= 7)
    {
        swprintf(name, QXLINESTYLE_NAME_MAX + 1, L"%u", number);
        return QX_SUCCESS;
    }
    const MSWChar* found = LineStyleManager::GetNameFromNumber(Int32(number), mdlModelRef_getDgnFile(model));
    if (!found)
    {
        swprintf(name, QXLINESTYLE_NAME_MAX + 1, L"%d", Int32(number));
        return QX_ERROR;
    }
    wcsncpy(name, found, QXLINESTYLE_NAME_MAX);
    name[QXLINESTYLE_NAME_MAX] = 0;
    return QX_SUCCESS;
}

int qxLineStyle_getNameFromNumberA(char* name, UInt32 number, DgnModelRefP model)
{
    if (!name)
        return QX_ERROR;
    WChar wide[QXLINESTYLE_NAME_MAX + 1];
    int st = qxLineStyle_getNameFromNumber(wide, number, model);
    qxMSWChar_toMono(name, wide);
    return st;
}

/* names are short: 8-bit builds convert into a local buffer, longer texts into a copy */
#define NAME_BUFFER 256

UInt32 qxLineStyle_getNumberFromName(const TChar* name, DgnModelRefP model, bool searchLibraries)
{
    if (!name)
        return UInt32(-1);
#if QX_WIDE_TEXT
    const MSWChar* wide = name;
#else
    MSWChar local[NAME_BUFFER];
    MSWChar* copy = nullptr;
    const MSWChar* wide = local;
    if (std::strlen(name) < NAME_BUFFER)
        qxMSWChar_fromMonoN(local, name, NAME_BUFFER);
    else if (!(wide = copy = qxMSWChar_tcsDup(name)))
        return UInt32(-1);
#endif
    UInt32 number;
    Int32 found = 0;
    if (comSymb_isByLevel(wide))
        number = STYLE_BYLEVEL;
    else if (comSymb_isByCell(wide))
        number = STYLE_BYCELL;
    else if (name[0] >= TEXT('1') && name[0] <= TEXT('7'))
        number = UInt32(qxTChar_atol(name));
    else
        number = mdlLineStyle_numberFromName(&found, wide, model, searchLibraries) == SUCCESS ? UInt32(found) : UInt32(-1);
#if !QX_WIDE_TEXT
    dlmSystem_mdlFree(copy);
#endif
    return number;
}

bool qxLineStyle_isContinuous(const TChar* name)
{
    return name && qxTChar_strcmp(name, TEXT("Continuous")) == 0;
}

int qxLineStyle_nameQuery(LineStyleNameInfo* info, const WChar* name, DgnModelRefP model, int option)
{
    if (!name)
        return QX_ERROR;
    LineStyleNameInfo scratch;
    return mdlLineStyle_nameQuery(info ? info : &scratch, name, model, option);
}
