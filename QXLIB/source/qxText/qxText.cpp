/*
 * Reads text elements through the host into caller buffers, creates and patches them, translates
 * justification codes and computes the shifts caused by indents, tabs and line breaks. Reading
 * takes two routes: the mdlText calls fill the host's own records, while the text-block route
 * walks the runs of the first block. White space read from the mask linkage has the form that the
 * whitespace offset accepts, and that function takes its tab stops from the indentation linkage.
 * The linkage is read in place through small memcpy helpers.
 */
#include <cmath>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include "mdlElement.h"
#include "mdlHeap.h"
#include "mdlLevel.h"
#include "mdlLinkage.h"
#include "qxMSWChar.h"
#include "qxString.h"
#include "qxText.h"
#include "qxTextFont.h"

/* ---- reading text elements ---- */

int qxText_extractWide(MSWChar* text, DPoint3d* origin, DPoint3d* userOrigin, RotMatrix* rotation,
                       TextSizeParam* size, TextParamWide* params, TextEDParam* edParams, const MSElement* el)
{
    if (!el)
        return QX_ERROR;
    /* kept from call to call: its room is reused, not taken from the heap for every text */
    static thread_local WString all;
    // The string is requested only when the caller wants it. The null before el is the place for
    // field data, which a separate call below fetches.
    StatusInt st = mdlText_extract(text ? &all : nullptr, origin, userOrigin, rotation, size, params, nullptr, el);
    // The reused string can still hold the text of an earlier call, so it is copied only after
    // this one succeeded.
    if (st != SUCCESS)
        return st;
    if (text)
        qxString_copyNW(text, all.c_str(), 255);
    // The result becomes the status of this second read, so an error from here can come with text
    // and origins already filled in.
    if (edParams)
        st = mdlText_extract(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, edParams, el);
    return st;
}

int qxText_extract(DPoint3d* userOrigin, DPoint3d* origin, int* numFields, TextEDField* fields, MSWChar* text,
                   RotMatrix* rotation, void*, int* just, TextSizeParam* runSize, TextSizeParam* nominalSize,
                   const MSElement* el)
{
    TextBlockPtr block = TextHandlerBase::GetFirstTextPartValue(el, nullptr);
    if (!block)
        return QX_ERROR;
    DPoint3d at = block->GetUserOrigin();
    if (userOrigin)
        *userOrigin = at;
    if (origin)
        *origin = at;
    // The limit comes from the element's stored count: 100 characters give 2 x 100 + 2 = 202, so
    // at most 201 are copied and one place is left.
    if (text)
        qxString_copyNW(text, block->ToString().c_str(), size_t(qxText_getStringMinBufLenFromElm(el) - 1));
    if (rotation)
        *rotation = block->GetOrientation();
    if (just)
        *just = block->GetParagraphJustification();
    if (nominalSize)
    {
        DRange3d r = block->GetNominalRange();
        *nominalSize = TextSizeParam{r.high.x - r.low.x, r.high.y - r.low.y, 0, {}};
    }
    int count = 0;
    for (const TextRun& run : block->GetRuns())
    {
        // Overwritten at each run, so the last one remains; without runs the caller's value is
        // untouched.
        if (runSize)
            *runSize = TextSizeParam{run.fontWidth, run.fontHeight, 0, {}};
        if (run.type != TEXTRUN_EDField)
            continue;
        // The count advances even without an array, so a caller can ask for the number of fields
        // first and then size the array.
        if (fields)
            fields[count] = TextEDField{1, UInt8(run.text.size()), UInt8(run.edJustification)};
        ++count;
    }
    if (numFields)
        *numFields = count;
    return QX_SUCCESS;
}

int qxText_extractString(MSWChar* text, const MSElement* el, DgnModelRefP)
{
    if (!text || !el)
        return QX_ERROR;
    text[0] = 0;
    WString all;
    StatusInt st = mdlText_extractString(&all, el);
    if (st == SUCCESS)
        qxString_copyNW(text, all.c_str(), 255);
    return st;
}

/* the first text block's string; false when the descriptor has none */
static bool firstBlockString(WString* out, const MSElementDescr* dscr)
{
    TextBlockPtr block = TextHandlerBase::GetFirstTextPartValue(dscr, nullptr);
    if (!block)
        return false;
    *out = block->ToString();
    return true;
}

int qxText_extractStringsFromDscr(MSWChar* text, int max, const MSElementDescr* dscr)
{
    WString all;
    if (!text || !firstBlockString(&all, dscr))
        return mdlText_extractStringsFromDscr(nullptr, 0, dscr);
    // A negative max becomes 0, because the cast to size_t would make it a huge limit.
    return int(qxString_copyNW(text, all.c_str(), size_t(max > 0 ? max : 0)));
}

int qxText_extractStringsFromDscrA(char* text, int max, const MSElementDescr* dscr)
{
    if (text)
    {
        text[0] = 0;
        WString all;
        if (max > 0 && firstBlockString(&all, dscr))
            qxMSWChar_toMonoN(text, all.c_str(), max + 1);
    }
    // Unlike the wide form, this returns the host's result even after a copy, so it does not tell
    // how many characters were stored.
    return mdlText_extractStringsFromDscr(nullptr, 0, dscr);
}

int qxText_extractShape(DPoint3d* corners, DPoint3d* second, const MSElement* el, DgnModelRefP, int view)
{
    return mdlText_extractShape(corners, second, el, view);
}

int qxText_getStringMinBufLenFromElm(const MSElement* el)
{
    if (!el || mdlElement_getType(el) != TEXT_ELM)
        return 0;
    // The count is stored low byte first: bytes 44 and 1 give 44 + 256 = 300 and a result of 602.
    // A text of 10 characters is raised to 64 and gives 130.
    int chars = el->bytes[110] | el->bytes[111] << 8;
    return 2 * (chars > 64 ? chars : 64) + 2;
}

int qxText_extractWhiteSpaceLinkage(MSWChar* text, const MSElement* el, int maxBits)
{
    if (!text || !el)
        return QX_ERROR;
    text[0] = 0;
    BitMaskP mask = nullptr;
    StatusInt st = mdlLinkage_extractBitMask(&mask, el, QXLIB_TEXT_WHITESPACE_MASKID, 0);
    if (st != SUCCESS)
        return st;
    Int64 bits = mdlBitMask_getNumValidBits(mask);
    // With maxBits 8 the end is at most 7, so b takes 0, 2, 4 and 6: four characters and the zero
    // fill the 8 / 2 + 1 = 5 places. The subtraction is done in 64 bits so that it cannot
    // overflow.
    Int64 end = bits < Int64(maxBits) - 1 ? bits : Int64(maxBits) - 1;
    int n = 0;
    for (Int64 b = 0; b < end; b += 2)
    {
        // The first bit of a pair is the low one: bits 1, 0 make 1, a carriage return, and bits 0,
        // 1 make 2, a line feed.
        int v = mdlBitMask_testBit(mask, UInt32(b)) + 2 * mdlBitMask_testBit(mask, UInt32(b + 1));
        text[n++] = v == 0 ? L'\t' : v == 1 ? L'\r' : L'\n';
    }
    text[n] = 0;
    mdlBitMask_free(&mask);
    return SUCCESS;
}

/* members of an indentation linkage read where it lies (element records are not aligned) */
static double indentDouble(const QXLIB_MS_TEXT_INDENTATION_LINKAGE* l, size_t offset)
{
    double d;
    std::memcpy(&d, reinterpret_cast<const UInt8*>(l) + offset, sizeof d);
    return d;
}

static UInt32 indentTabCount(const QXLIB_MS_TEXT_INDENTATION_LINKAGE* l)
{
    UInt32 n;
    std::memcpy(&n, reinterpret_cast<const UInt8*>(l) + offsetof(QXLIB_MS_TEXT_INDENTATION_LINKAGE, numTabs), sizeof n);
    return n;
}

// Stop i = 2 lies at byte 32 + 16 = 48. Nothing checks the range here, so i must be below
// indentTabCount.
static double indentTabStop(const QXLIB_MS_TEXT_INDENTATION_LINKAGE* l, UInt32 i)
{
    return indentDouble(l, sizeof(QXLIB_MS_TEXT_INDENTATION_LINKAGE) + 8 * size_t(i));
}

int qxText_getIndentOffset(DPoint3d* point, const QXLIB_MS_TEXT_INDENTATION_LINKAGE* linkage, bool firstLine)
{
    if (!point || !linkage)
        return QX_ERROR;
    double indent = indentDouble(linkage, firstLine ? offsetof(QXLIB_MS_TEXT_INDENTATION_LINKAGE, firstLineIndent)
                                                    : offsetof(QXLIB_MS_TEXT_INDENTATION_LINKAGE, paragraphIndent));
    // Written as a negation so that a NaN indent is refused as well.
    if (!(indent > 0))
        return QX_ERROR;
    point->x += indent;
    return QX_SUCCESS;
}

double qxText_getOppositeAngle(double angle)
{
    // An angle from 0 to 360 stays in that range: 270 gives 90, 180 gives 360.
    return angle > 180 ? angle - 180 : angle + 180;
}

/* ---- creating text ---- */

int qxText_create(MSElement* out, const MSElement* tmpl, const MSWChar* text, const DPoint3d* origin,
                  const RotMatrix* rotation, const TextSizeParam* size, const TextParamWide* params,
                  const TextEDParam* edParams, DgnModelRefP model)
{
    if (!out)
        return QX_ERROR;
    StatusInt st = mdlText_create(out, tmpl, text, origin, rotation, size, params, edParams, model);
    if (st == SUCCESS && tmpl)
    {
        // If the template's symbology cannot be read, the new text keeps what mdlText_create gave
        // it and the result is still success.
        UInt32 color, weight;
        Int32  style;
        if (mdlElement_getSymbology(&color, &weight, &style, tmpl) == SUCCESS)
            mdlElement_setSymbology(out, &color, &weight, &style);
    }
    return st;
}

int qxText_setFont(MSElementDescr* dscr, UInt32 font)
{
    if (!dscr)
        return QX_SUCCESS;
    // Writes byte by byte, low byte first, so neither alignment nor the machine's byte order
    // matters: font 300 is stored as 44, 1, 0, 0.
    auto put = [font](MSElement* el, size_t at) {
        for (int i = 0; i < 4; ++i)
            el->bytes[at + i] = UInt8(font >> (8 * i));
    };
    MSElementDescr* d = dscr;
    if (mdlElement_getType(&dscr->el) == TEXT_NODE_ELM)
    {
        put(&dscr->el, 112);
        // A node with components passes the font to those alone; its following descriptors are
        // walked only when it has none.
        d = dscr->h.firstElem ? dscr->h.firstElem : dscr->h.next;
    }
    // Text elements keep the font at byte 104, the node header at 112. Other element types in the
    // chain are passed over.
    for (; d; d = d->h.next)
        if (mdlElement_getType(&d->el) == TEXT_ELM)
            put(&d->el, 104);
    return QX_SUCCESS;
}

/* ---- justification names ---- */

namespace {
struct JustName
{
    const TChar* name;
    int          value;
};
// Serves both directions. A value is not an index, since 15 and the odd values after it have no
// name, so both lookups search.
const JustName justNames[] = {
    {TEXT("LT"), 0},   {TEXT("LC"), 1},   {TEXT("LB"), 2},   {TEXT("LMT"), 3},  {TEXT("LMC"), 4},
    {TEXT("LMB"), 5},  {TEXT("CT"), 6},   {TEXT("CC"), 7},   {TEXT("CB"), 8},   {TEXT("RMT"), 9},
    {TEXT("RMC"), 10}, {TEXT("RMB"), 11}, {TEXT("RT"), 12},  {TEXT("RC"), 13},  {TEXT("RB"), 14},
    {TEXT("LD"), 16},  {TEXT("LMD"), 18}, {TEXT("CD"), 20},  {TEXT("RMD"), 22}, {TEXT("RD"), 24},
};
} // namespace

int qxText_getJustFromString(const TChar* name)
{
    // The compared length includes the terminator, so "LTX" is not taken for "LT". The 0 for an
    // unknown name is also the value of "LT".
    if (name)
        for (const JustName& j : justNames)
            if (std::char_traits<TChar>::compare(name, j.name, std::char_traits<TChar>::length(j.name) + 1) == 0)
                return j.value;
    return 0;
}

int qxText_setStringByJust(TChar* name, int value)
{
    if (!name)
        return QX_ERROR;
    for (const JustName& j : justNames)
        if (j.value == value)
        {
            std::char_traits<TChar>::copy(name, j.name, std::char_traits<TChar>::length(j.name) + 1);
            return QX_SUCCESS;
        }
    return QX_ERROR;
}

/* ---- offsets ---- */

double qxText_getLineSpacingOffset(int type, double factor, double spacing, const TextSizeParam* size)
{
    if (!size)
        return 0;
    // Only the magnitude of the height counts. With h = 3, type 3 and factor 2 give 5 x 3 / 3 x 2
    // = 10; another type with spacing 0.5 gives 3 + 1.5 = 4.5.
    double h = std::fabs(size->height);
    if (h == 0)
        h = 1;
    return type == 3 ? 5 * h / 3 * factor : h + spacing * h;
}

int qxText_getWhitespaceOffset(DPoint3d* point, double x, const MSWChar* text,
                               const QXLIB_MS_TEXT_INDENTATION_LINKAGE* linkage, int lineSpacingType,
                               double factor, double spacing, const TextSizeParam* size, int* lineCounter)
{
    if (!point || !text || !size)
        return QX_ERROR;
    double g = std::fabs(size->width) > 0 ? std::fabs(size->width) : 1;
    int breaks = 0, tabs = 0;
    // A break starts a new line, so earlier tabs are dropped and the position returns to 0. A
    // carriage return and line feed pair counts as two breaks.
    for (const MSWChar* c = text; *c; ++c)
        if (*c == L'\r' || *c == L'\n')
            ++breaks, tabs = 0, x = 0;
        else if (*c == L'\t')
            ++tabs;
    if (breaks > 0)
        point->y -= (breaks - 1) * qxText_getLineSpacingOffset(lineSpacingType, factor, spacing, size);
    if (tabs > 0)
    {
        UInt32 stops = linkage ? indentTabCount(linkage) : 0;
        int passed = 0;
        UInt32 i = 0;
        bool beyond = false, done = false;
        // Searches for the first stop that x does not exceed. The index is checked before the next
        // stop is read, and passing the last one sets beyond, which leaves the rest to the default
        // tabs.
        if (stops && x > 0)
        {
            while (x > indentTabStop(linkage, i))
            {
                if (++i >= stops)
                {
                    beyond = true;
                    break;
                }
                ++passed;
            }
            if (i > 0)
                x = indentTabStop(linkage, --i);
        }
        if (stops && !beyond)
        {
            // Stops count from 1 here, hence the index stop - 1: two tabs from x = 0 with stops at
            // 10, 20 and 30 give stop 2 and add 20.
            Int64 stop = Int64(tabs) + i;
            if (stop >= 1 && stop <= Int64(stops))
            {
                point->x += indentTabStop(linkage, UInt32(stop - 1));
                done = true;
            }
            else
            {
                // More tabs than stops: the default tabs continue from the last stop. With stops
                // 10, 20, 30, character width 2, x = 0 and five tabs, three tabs are used up and
                // two remain; the tab is 8, k = ceil(30 / 8) = 4, and 8 x (3 + 2) = 40 is added.
                x = indentTabStop(linkage, stops - 1);
                passed = int(stops) - passed;
                beyond = true;
            }
        }
        if (!done)
        {
            double tab = 4 * g;
            // k is the number of the default tab at or after x. Without stops, width 2, x = 10 and
            // one tab give k = 2 and 8 x (1 + 1) = 16. A position above 1000 is treated like the
            // line start.
            double k = x <= 0 || x > 1000 ? 0 : std::ceil(x / tab);
            int r = beyond ? tabs - passed : tabs;
            point->x += k > 0 ? tab * (k - 1 + r) : tab * r;
        }
    }
    // Follows the move in y: a single break changes neither.
    if (lineCounter && breaks > 1)
        *lineCounter += breaks - 1;
    return QX_SUCCESS;
}
