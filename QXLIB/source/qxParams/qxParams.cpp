#include "mdlParams.h"
#include "qxParams.h"
#include "qxTChar.h"

int qxParams_getActiveTChar(TChar* text, int size, int param)
{
    if (!text)
        return QX_ERROR;
    WString value;
    StatusInt st = ActiveParams::GetValue(value, param);
    text[0] = 0;
    if (st == SUCCESS && size > 0)
        qxTChar_fromwcs(text, value.c_str(), size_t(size));
    return st;
}
