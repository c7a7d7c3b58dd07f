/* Numbers, distances in working units and version numbers as text. */
#include <cmath>
#include <cstring>
#include <memory>
#include "qxString.h"
#include "qxTChar.h"
#include "qxMath.h"
#include "qxDgnFile.h"
#include "qxStringToken.h"
#include "mdl.h"

void qxString_formatNumberWithSeparator(TChar* number, TChar separator, int decimals)
{
    if (!number || !separator)
        return;
    TChar scratch[256];
    // The text is parsed and written anew, so it is rounded to the decimals: "1234567.891" with 2
    // becomes "1234567.89".
    qxTChar_snprintf(scratch, 255, TEXT("%.*lf"), decimals < 0 ? 0 : decimals, qxTChar_atof(number));
    TChar* fraction = qxTChar_strchr(scratch, TEXT('.'));
    if (fraction)
    {
        *fraction++ = 0;
        if (qxTChar_strlen(fraction) > 64)
            fraction[64] = 0;
    }
    /* the sign stays in front; only the digits are grouped */
    const TChar* digits = scratch[0] == TEXT('-') ? scratch + 1 : scratch;
    size_t n = qxTChar_strlen(digits);
    if (n <= 3)
        return;
    TChar out[256 + 128];
    size_t o = 0;
    if (digits != scratch)
        out[o++] = TEXT('-');
    for (size_t i = 0; i < n; ++i)
    {
        // Counts from the right: of 7 digits, the second (6 left) and the fifth (3 left) get a
        // separator in front, giving 1,234,567.
        if (i > 0 && (n - i) % 3 == 0)
            out[o++] = separator;
        out[o++] = digits[i];
    }
    out[o] = 0;
    if (fraction && decimals > 0)
    {
        out[o++] = TEXT('.');
        qxString_copyN(out + o, fraction, 64);
        qxMath_trimDoubleAsTString(out, decimals);
        // A decimal point left without digits behind it is dropped.
        size_t len = qxTChar_strlen(out);
        if (len && out[len - 1] == TEXT('.'))
            out[len - 1] = 0;
    }
    qxString_copyN(number, out, 255);
}

/* the active model's linear precision code, or -1 */
static int linearPrecision(ModelInfo* info)
{
    // Also fills info, which setLinearPrecision later writes back whole; its other fields must
    // therefore stay as read.
    DgnModelRefP model = mdlModelRef_getActive();
    return model && mdlModelRef_getModelInfo(info, model) == SUCCESS ? info->linearPrecision : -1;
}

static void setLinearPrecision(ModelInfo* info, int code)
{
    info->linearPrecision = code;
    mdlModelRef_setModelInfo(mdlModelRef_getActive(), info);
}

void qxString_fromUors(TChar* dest, double value, bool fromMaster, int decimals)
{
    if (!dest)
        return;
    if (fromMaster)
        value *= qxDgnFile_getUors();
    /* raised in place, so the model's working-unit form is kept (the accuracy setter
       would write a master-units code) */
    auto info = std::make_unique<ModelInfo>();
    int saved = linearPrecision(info.get());
    // Raised only if the model could be read, the decimals are at most 8 and the present accuracy
    // is lower.
    bool raised = saved >= 0 && decimals <= 8 && qxDgnFile_getUnitsAccuracy() < decimals;
    // Keeps the hundreds of a code from 100 to 399 and replaces the rest, so 203 with 4 decimals
    // becomes 204; other codes start from 100.
    if (raised)
        setLinearPrecision(info.get(), (saved >= 100 && saved < 400 ? saved / 100 * 100 : 100) + decimals);
    MSWChar text[64];
    // A failed conversion yields an empty text instead of returning, so the saved precision is
    // still put back below.
    if (mdlString_fromUors(text, value) != SUCCESS)
        text[0] = 0;
    if (raised)
        setLinearPrecision(info.get(), saved);
#if QX_WIDE_TEXT
    qxString_copyN(dest, text, 63);
#else
    mdlCnv_convertUnicodeToMultibyte(text, -1, dest, 64);
#endif
    if (decimals >= 0)
        qxMath_trimDoubleAsTString(dest, decimals);
}

void qxString_toUors(double* value, const TChar* text, bool toMaster)
{
    if (!value || !text)
        return;
#if QX_WIDE_TEXT
    mdlString_toUors(value, text);
#else
    // A multibyte text has at least as many bytes as wide characters, so its byte count is room
    // enough.
    size_t n = std::strlen(text) + 1;
    std::unique_ptr<MSWChar[]> wide(new MSWChar[n]);
    mdlCnv_convertMultibyteToUnicode(text, -1, wide.get(), int(n));
    mdlString_toUors(value, wide.get());
#endif
    if (toMaster)
    {
        double uors = qxDgnFile_getUors();
        // With a zero factor the value stays in UORs.
        if (uors != 0)
            *value /= uors;
    }
}

int qxString_uorToWorkingUnit(TChar* dest, double value, int form, int decimals)
{
    if (!dest || form < 0 || form > 2)
        return QX_ERROR;
    if (form == 0)
    {
        qxTChar_sprintf(dest, TEXT("%.*lf"), decimals, value);
        return QX_SUCCESS;
    }
    // Rounds down below zero too, so the rest is not negative: -1.25 master units of 10 sub-units
    // each split into -2 and 7.5, written "-2:7.5" with one decimal.
    int master = int(std::floor(mdlCnv_uorsToMasterUnits(value)));
    double rest = value - mdlCnv_masterUnitsToUors(master);
    if (form == 1)
    {
        qxTChar_sprintf(dest, TEXT("%d:%.*lf"), master, decimals, mdlCnv_uorsToSubUnits(rest));
        return QX_SUCCESS;
    }
    // The last part is what remains in UORs after the whole master units and sub-units.
    int sub = int(std::floor(mdlCnv_uorsToSubUnits(rest)));
    qxTChar_sprintf(dest, TEXT("%d:%d:%.*lf"), master, sub, decimals, rest - mdlCnv_subUnitsToUors(sub));
    return QX_SUCCESS;
}

int qxString_splitVersionNumber(const TChar* text, const TChar* separators, int* major, int* minor, int* build)
{
    // Cleared before the checks, so the outputs given are 0 on failure too.
    if (major)
        *major = 0;
    if (minor)
        *minor = 0;
    if (build)
        *build = 0;
    if (!text || !separators || !major)
        return QX_ERROR;
    size_t len = qxTChar_strlen(text);
    TChar small[64];
    // A part cannot outgrow the text, so the text's length sizes the buffer; below 64 characters
    // the local array serves.
    std::unique_ptr<TChar[]> large(len < 64 ? nullptr : new TChar[len + 1]);
    TChar* part = large ? large.get() : small;
    int* outs[3] = {major, minor, build};
    size_t pos = 0;
    // Stops at the first null output, so without minor the build is not read either. With "." as
    // separator, "8.11" gives 8 and 11 and leaves build at 0.
    for (int i = 0; i < 3 && outs[i]; ++i)
    {
        int used = qxStringToken_getTTokenN(part, text + pos, TEXT(" "), TEXT(" "), nullptr, separators, nullptr, 0);
        if (used == 0)
        {
            if (i == 0)
                return QX_ERROR;
            break;
        }
        pos += size_t(used);
        if (qxTChar_strlen(part) > 15)
            part[15] = 0;
        *outs[i] = qxTChar_atol(part);
    }
    return QX_SUCCESS;
}
