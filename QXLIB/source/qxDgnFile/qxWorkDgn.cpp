#include "mdlModelRef.h"
#include "qxDgnFile.h"

int qxWorkDgn_openFile(DgnModelRefP* model, int* format, int, bool* isReadOnly, const wchar_t* file, wchar_t* fullName,
                       bool readOnly)
{
    if (model)
        *model = nullptr;
    if (format)
        *format = 0;
    if (isReadOnly)
        *isReadOnly = false;
    if (fullName)
        fullName[0] = 0;
    return mdlWorkDgn_openFile(model, format, isReadOnly, file, fullName, readOnly);
}

int qxWorkDgn_read(MSElementDescr** out, unsigned position, int, DgnModelRefP model, unsigned* next, bool)
{
    return mdlWorkDgn_read(out, position, model, next);
}

int qxWorkDgn_closeFile(int, DgnModelRefP model)
{
    if (!model)
        return QX_ERROR;
    return mdlWorkDgn_closeFile(model);
}
