/* A number text read with another decimal character. */
#include <memory>
#include "qxTChar.h"
#include "qxString.h"

double qxTChar_atofExt(const TChar* text, const TChar* fromChars, const TChar* toChars)
{
    if (!text || !fromChars || !toChars)
        return text ? qxTChar_atof(text) : 0.0;
    /* each replaced character may become the whole replacement text */
    size_t to = qxTChar_strlen(toChars);
    size_t need = qxTChar_strlen(text) * (to > 1 ? to : 1) + 1;
    TChar small[64];
    std::unique_ptr<TChar[]> large(need <= 64 ? nullptr : new TChar[need]);
    TChar* scratch = large ? large.get() : small;
    qxString_replaceChars(scratch, text, fromChars, toChars, false);
    return qxTChar_atof(scratch);
}
