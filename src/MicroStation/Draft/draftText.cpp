/* Bilingual text: linkage, untranslated markers, builders and placing. */
#include "draftText.h"
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include <algorithm>
#include <cassert>
#include "mdlElement.h"
#include "mdlHeap.h"
#include "mdlElmdscr.h"
#include "mdlDim.h"
#include "mdlModelRef.h"
#include "mdlParams.h"
#include "mdlTcb.h"
#include "mdlText.h"
#include "mdlTMatrix.h"
#include "mdlView.h"
#include "qxData.h"
#include "featureActiveSettings.h"
#include "featureKeyinParse.h"
#include "mdlDialog.h"
#include "mdlDimStyle.h"
#include "mdlInput.h"
#include "mdlOutput.h"
#include "mdlSelect.h"
#include "mdlState.h"
#include "mdlModify.h"
#include "comSymbRead.h"
#include "featureCreate.h"
#include "mdlLocate.h"
#include "toolsLocate.h"
#include "toolsServices.h"
#include "conformFind.h"
#include "draftCmd.h"
#include "toolsTextChoice.h"
#include "featureElmTypes.h"
#include "draftHooks.h"
#include "mdlResource.h"
#include "errorMsg.h"
#include <memory>

/* ---------------------------------------------------------------- linkage ---- */

int draftText_buildLinkage(UInt8 linkage[DRAFTTEXT_LINKAGE_BYTES], const DRAFT_BILINGUAL_TEXT* record)
{
    if (!linkage || !record)
        return QX_ERROR;
    /* the codec grows its own buffer: start it with room for the header word */
    UInt8* data = static_cast<UInt8*>(dlmSystem_mdlMalloc(2));
    if (!data)
        return QX_ERROR;
    // The first two bytes are room for the header word, which is written last, so the codec
    // appends behind them from size 2.
    data[0] = data[1] = 0;
    UInt64 size = 2;
    const UInt16 id = DRAFTTEXT_LINKAGE_ID, subType = DRAFTTEXT_LINKAGE_SUBTYPE, version = DRAFTTEXT_LINKAGE_VERSION;
    qxData_insertUnsignedShort(&data, &size, &id);
    qxData_insertUnsignedShort(&data, &size, &subType);
    qxData_insertUnsignedShort(&data, &size, &version);
    // Only the low byte of the group is kept: a group of 300 is stored as 44 (300 & 0xFF).
    qxData_insertByte(&data, &size, record->GraphicGroup & 0xFF);
    qxData_insertByte(&data, &size, record->DimToggle);
    qxData_insertByte(&data, &size, record->LeaderToggle);
    qxData_insertByte(&data, &size, record->FrameOpt);
    qxData_insertByte(&data, &size, record->PlaceOpt);
    // 2 header bytes, 3 words and 5 single bytes make 13. Any other size, or a lost buffer, means
    // that an insert did not work; the caller's linkage is still untouched then.
    if (!data || size != 13)
    {
        dlmSystem_mdlFree(data);
        return QX_ERROR;
    }
    std::memset(linkage, 0, DRAFTTEXT_LINKAGE_BYTES);
    std::memcpy(linkage, data, size_t(size));
    dlmSystem_mdlFree(data);
    /* words after the header, rounded so the whole linkage is a multiple of 4 words */
    const UInt16 words = UInt16(((DRAFTTEXT_LINKAGE_BYTES - 2) / 2) | 3);
    // The count says how many words follow the header; | 3 sets its two low bits, so count + 1 is
    // a multiple of 4. A linkage of 16 bytes gives (14 / 2) | 3 = 7, which is 8 words in all.
    // draftText_readAttribs steps over a linkage by this count.
    const UInt16 header = UInt16(LINKAGE_USER_BIT | words);
    linkage[0] = UInt8(header & 0xFF);
    linkage[1] = UInt8(header >> 8);
    return QX_SUCCESS;
}

// Walks the attribute words from linkage to linkage and stops at the first one with the id,
// subtype and version that draftText_buildLinkage writes. A null record turns the call into a
// plain test, as draftText_isBilingualText uses it. On QX_ERROR the record is unchanged.
int draftText_readAttribs(const UInt16* attribs, int wordCount, DRAFT_BILINGUAL_TEXT* record)
{
    if (!attribs || wordCount <= 3)
        return QX_ERROR;
    for (int i = 0; i + 3 < wordCount;)
    {
        const int count = attribs[i] & 0xFF;
        // The low byte counts the words after the header, so 7 means a step of 8. A count of 0
        // moves on by 4 words.
        const int step = count ? count + 1 : 4;
        // The options reach up to byte 12, which needs 7 words (14 bytes). A shorter linkage, or
        // one that runs past the end of the words, is stepped over.
        const bool whole = i + step <= wordCount && step >= 7;
        if (whole && (attribs[i] & LINKAGE_USER_BIT) && attribs[i + 1] == DRAFTTEXT_LINKAGE_ID &&
            attribs[i + 2] == DRAFTTEXT_LINKAGE_SUBTYPE && attribs[i + 3] == DRAFTTEXT_LINKAGE_VERSION)
        {
            if (record)
            {
                // Bytes 0 to 7 are the header and the three identifying words, so the five options
                // start at byte 8, in the order in which draftText_buildLinkage inserted them.
                const UInt8* b = reinterpret_cast<const UInt8*>(attribs + i);
                record->GraphicGroup = b[8];
                record->DimToggle = b[9];
                record->LeaderToggle = b[10];
                record->FrameOpt = b[11];
                record->PlaceOpt = b[12];
            }
            return QX_SUCCESS;
        }
        i += step;
    }
    return QX_ERROR;
}

// Asks the host twice: the first call, without a buffer, gives the size in bytes and the second
// fills the words. With fewer than 8 bytes there is no room for the header and the three
// identifying words, so such an element is turned down early.
bool draftText_isBilingualText(const MSElement* el)
{
    int bytes = 0;
    if (!el || !el->ehdr.attrOffset || mdlElement_extractAttributes(&bytes, nullptr, el) != SUCCESS || bytes < 8)
        return false;
    std::vector<UInt16> words(size_t(bytes) / 2 + 1);
    if (mdlElement_extractAttributes(&bytes, words.data(), el) != SUCCESS)
        return false;
    return draftText_readAttribs(words.data(), bytes / 2, nullptr) == QX_SUCCESS;
}

/* ---------------------------------------------------------------- markers ---- */

void draftText_untranslatedMarker(char* out, size_t outBytes, int n)
{
    if (!out || outBytes == 0)
        return;
    // Up to 18 characters the short word is used, above that the long one. The spaces on both
    // sides widen the marker towards n: 24 gives k = 3 and 1 + 3 + 16 + 3 + 1 = 24 characters, 10
    // gives k = 2 and 9 characters. For n of 6 or less the marker is a plain [TBT].
    const char* word = n > 18 ? "TO BE TRANSLATED" : "TBT";
    const int   k = n > 18 ? (n - 18) / 2 : n > 5 ? (n - 5) / 2 : 0;
    std::string marker = "[" + std::string(size_t(k), ' ') + word + std::string(size_t(k), ' ') + "]";
    std::snprintf(out, outBytes, "%s", marker.c_str());
}

// Peels brackets and spaces off both ends and compares the rest exactly, so the padding of
// draftText_untranslatedMarker does not matter: "[  TBT  ]" and a bare "TBT" both count, "tbt" and
// an empty line do not.
bool draftText_isUntranslated(const WChar* line)
{
    if (!line)
        return false;
    while (*line == L'[' || *line == L' ')
        ++line;
    size_t n = std::wcslen(line);
    while (n && (line[n - 1] == L' ' || line[n - 1] == L']'))
        --n;
    const std::wstring word(line, n);
    return word == L"TBT" || word == L"TO BE TRANSLATED";
}

/* lines of an 8-bit text at its line feeds; an empty text has none */
static std::vector<std::string> draftText_splitLines(const char* text, size_t maxLine)
{
    std::vector<std::string> lines;
    if (!text || !*text)
        return lines;
    for (const char* p = text;;)
    {
        const char* end = std::strchr(p, '\n');
        const size_t n = end ? size_t(end - p) : std::strlen(p);
        lines.emplace_back(p, n < maxLine ? n : maxLine);
        if (!end)
            break;
        p = end + 1;
    }
    return lines;
}

// Decides whether a line needs translating: plain A to Z and a to z count, while digits, signs and
// accented letters of the 8-bit set do not.
static bool draftText_hasAsciiLetter(const std::string& s)
{
    for (unsigned char c : s)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return true;
    return false;
}

// Fills the gaps of text, in place, so that it has a line for each line of other. An own line that
// is not empty stays; where it is missing, a line of other with letters gives a marker and another
// line is copied. With other "X\nHELLO\n12" and text "A" the result is "A\n[TBT]\n12". Own lines
// beyond the end of other are kept.
int draftText_padUntranslated(char* text, const char* other, size_t capacity)
{
    if (!text || !other || capacity == 0)
        return QX_ERROR;
    const std::vector<std::string> own = draftText_splitLines(text, 511);
    const std::vector<std::string> theirs = draftText_splitLines(other, 511);
    std::vector<std::string> pieces;
    for (size_t i = 0; i < theirs.size(); ++i)
    {
        if (i < own.size() && !own[i].empty())
            pieces.push_back(own[i]);
        else if (draftText_hasAsciiLetter(theirs[i]))
        {
            char marker[64];
            draftText_untranslatedMarker(marker, sizeof marker, int(theirs[i].size()));
            pieces.emplace_back(marker);
        }
        else
            pieces.push_back(theirs[i]);   /* numbers and symbols need no translation */
    }
    for (size_t i = theirs.size(); i < own.size(); ++i)
        pieces.push_back(own[i]);

    std::string rebuilt;
    int status = QX_SUCCESS;
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        // The line feed before a piece counts from the second piece on. Reaching capacity is
        // already too much, as the terminating zero needs the last byte. The text then ends with
        // the last piece that fitted whole, and the status is QX_ERROR.
        const size_t next = rebuilt.size() + (i ? 1 : 0) + pieces[i].size();
        if (next >= capacity)
        {
            status = QX_ERROR;
            break;
        }
        if (i)
            rebuilt += '\n';
        rebuilt += pieces[i];
    }
    std::memcpy(text, rebuilt.c_str(), rebuilt.size() + 1);
    return status;
}

// Takes the markers of draftText_padUntranslated out of a text read back. Markers ahead of the
// first kept line vanish with their line, while later ones become empty lines, so that the lines
// after them keep their distance to the first kept one: "[TBT]\nA\n[TBT]\nB" becomes "A\n\nB".
int draftText_stripUntranslated(WChar* text, size_t capacity)
{
    if (!text || capacity == 0)
        return QX_ERROR;
    std::wstring kept;
    bool anyKept = false;
    for (const WChar* p = text;;)
    {
        const WChar* end = std::wcschr(p, L'\n');
        const std::wstring line(p, end ? size_t(end - p) : std::wcslen(p));
        const bool marker = draftText_isUntranslated(line.c_str());
        /* once a line was kept, every later line keeps its place, a marker as an empty line */
        if (anyKept)
            kept += L'\n';
        if (!marker)
        {
            kept += line;
            anyKept = true;
        }
        if (!end)
            break;
        p = end + 1;
    }
    const size_t n = kept.size() < capacity ? kept.size() : capacity - 1;
    std::wmemcpy(text, kept.c_str(), n);
    text[n] = 0;
    return QX_SUCCESS;
}

// Looks for a word of more than n letters in String1, or in String2 when String1 is empty. A
// digit, sign or accented letter rules its whole word out: with n = 3, "AB12" does not count but
// "WALL" does. The length must exceed n, so "ABC" is not enough.
bool draftText_hasLongWord(const DRAFT_BILINGUAL_TEXT* record, int n)
{
    if (!record)
        return false;
    const char* text = record->String1[0] ? record->String1 : record->String2;
    if (!*text)
        return false;
    int run = 0;
    bool letters = true;
    for (const char* p = text;; ++p)
    {
        const char c = *p;
        if (c == 0 || c == '\n' || c == ' ' || c == '\t' || c == '\r' || c == '\\')
        {
            if (letters && run > n)
                return true;
            run = 0;
            letters = true;
            if (!c)
                return false;
            continue;
        }
        ++run;
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            letters = false;
    }
}

/* ----------------------------------------------------------------- record ---- */

void draftText_addPoint(DRAFT_BILINGUAL_TEXT* record, const DPoint3d* point)
{
    // Writes the slot of the next point without raising NumPoints. That lets the dynamics
    // overwrite the same slot with each cursor position, while a data point raises the count
    // itself afterwards. From NumPoints 2 on, the third slot takes the point.
    if (!record || !point)
        return;
    DPoint3d* slot = record->NumPoints == 0 ? &record->pointsSA1
                   : record->NumPoints == 1 ? &record->pointsSA2
                                            : &record->pointsSA3;
    *slot = *point;
}

/* ---------------------------------------------------------------- builder ---- */

namespace {

// What the elements of one text have in common: finishElement gives them this level, symbology,
// graphic group and linkage, by which they are later found again as one text. The model serves to
// validate the dimension.
struct BuildContext
{
    DgnModelRefP model;
    LevelId      level;
    UInt32       colour, weight, graphicGroup;
    Int32        style;
    UInt8        linkage[DRAFTTEXT_LINKAGE_BYTES];
};

// Counts line feeds plus one, so a text that ends in a line feed has its empty last line counted
// too. Null and empty texts have 0 lines, which the builder uses to leave out leader and frame.
int lineCount(const char* text)
{
    if (!text || !*text)
        return 0;
    int n = 1;
    for (const char* p = text; *p; ++p)
        n += *p == '\n';
    return n;
}

RotMatrix multiply(const RotMatrix& a, const RotMatrix& b)
{
    RotMatrix out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                out.form3d[i][j] += a.form3d[i][k] * b.form3d[k][j];
    return out;
}

DPoint3d apply(const RotMatrix& m, const DPoint3d& p)
{
    return {m.form3d[0][0] * p.x + m.form3d[0][1] * p.y + m.form3d[0][2] * p.z,
            m.form3d[1][0] * p.x + m.form3d[1][1] * p.y + m.form3d[1][2] * p.z,
            m.form3d[2][0] * p.x + m.form3d[2][1] * p.y + m.form3d[2][2] * p.z};
}

/* the point in the text's own frame about the origin o */
DPoint3d toLocal(const RotMatrix& inverse, const DPoint3d& o, const DPoint3d& p)
{
    // Only the offset from o is turned back, and o is added again. So o itself stays put, and left
    // and right can be compared by x alone.
    const DPoint3d d = apply(inverse, {p.x - o.x, p.y - o.y, p.z - o.z});
    return {o.x + d.x, o.y + d.y, o.z + d.z};
}

/* symbology, graphic group and linkage of one element of the text, then into the chain */
bool finishElement(MSElementDescr** chain, MSElementDescr* dscr, const BuildContext& ctx)
{
    if (!dscr)
        return false;
    mdlElmdscr_setProperties(dscr, &ctx.level, &ctx.graphicGroup, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr);
    mdlElement_setSymbology(&dscr->el, &ctx.colour, &ctx.weight, &ctx.style);
    // The call gets the address of the pointer and may change it, so the attributes are appended
    // before the descriptor is linked into the chain. The chain holds it from then on: a caller
    // must neither free its own copy of the pointer nor go on using it.
    mdlElmdscr_appendAttributes(&dscr, DRAFTTEXT_LINKAGE_BYTES, ctx.linkage);
    if (!*chain)
        *chain = dscr;
    else
        mdlElmdscr_addToChain(*chain, dscr);
    return true;
}

bool addElement(MSElementDescr** chain, const MSElement& el, const BuildContext& ctx)
{
    MSElementDescr* dscr = nullptr;
    if (mdlElmdscr_new(&dscr, nullptr, &el) != SUCCESS)
        return false;
    return finishElement(chain, dscr, ctx);
}

/* One text (one line) or text node (several) of an 8-bit text at the origin; its box
   corners into box. Null when the host could not make it. */
MSElementDescr* buildText(const char* text, const DPoint3d& origin, const RotMatrix& rotation,
                          const TextSizeParam& size, const TextParamWide& params, int view, DPoint3d box[4])
{
    std::vector<WChar> wide(DRAFTTEXT_CAPACITY);
    qxData_wideFromCp1252Field(wide.data(), wide.size(), text, std::strlen(text));
    MSElementDescr* out = nullptr;
    if (!std::wcschr(wide.data(), L'\n'))
    {
        MSElement el;
        if (mdlText_create(&el, nullptr, wide.data(), &origin, &rotation, &size, &params, nullptr, nullptr) !=
                SUCCESS ||
            mdlElmdscr_new(&out, nullptr, &el) != SUCCESS)
            return nullptr;
        // Without a shape the corners fall back to the origin, so that the caller's limits and the
        // place of the second text are still computed from set values.
        if (box && mdlText_extractShape(box, nullptr, &out->el, view) != SUCCESS)
            for (int i = 0; i < 4; ++i)
                box[i] = origin;
        return out;
    }
    MSElementDescr* lines = nullptr;
    for (WChar *state = nullptr, *line = std::wcstok(wide.data(), L"\n", &state); line;
         line = std::wcstok(nullptr, L"\n", &state))
    {
        MSElement el;
        MSElementDescr* next = nullptr;
        if (mdlText_create(&el, nullptr, line, &origin, &rotation, &size, &params, nullptr, nullptr) != SUCCESS ||
            mdlElmdscr_new(&next, nullptr, &el) != SUCCESS)
            continue;
        if (!lines)
            lines = next;
        else
            mdlElmdscr_addToChain(lines, next);
    }
    // The node is built from the chain of line descriptors. When that fails, no node has taken the
    // lines and they are freed here.
    if (!lines ||
        mdlTextNode_createEx(&out, nullptr, lines, &origin, &rotation, &size, &params, nullptr) != SUCCESS)
    {
        mdlElmdscr_freeAll(&lines);
        return nullptr;
    }
    if (box && mdlTextNode_extractShape(box, out, view) != SUCCESS)
        for (int i = 0; i < 4; ++i)
            box[i] = origin;
    return out;
}

// Reads the settings active at the moment of the call, so it has to run after
// featureSettings_setActive to see what that made active.
void activeSymbology(BuildContext& ctx)
{
    ActiveParams::GetValue(ctx.level, ACTIVEPARAM_LEVEL);
    ActiveParams::GetValue(ctx.colour, ACTIVEPARAM_COLOR);
    ActiveParams::GetValue(ctx.weight, ACTIVEPARAM_LINEWEIGHT);
    ActiveParams::GetValue(ctx.style, ACTIVEPARAM_LINESTYLE);
}

/* The text parameters of the active settings with justification just. */
void activeText(TextSizeParam& size, TextParamWide& params, int just)
{
    // Both structures are cleared first, so members not read from the active settings are zero.
    // The builder calls this once per language, because the second settings block may have changed
    // size and font in between.
    size = TextSizeParam{};
    params = TextParamWide{};
    ActiveParams::GetValue(size.width, ACTIVEPARAM_TEXTWIDTH);
    ActiveParams::GetValue(size.height, ACTIVEPARAM_TEXTHEIGHT);
    ActiveParams::GetValue(params.font, ACTIVEPARAM_FONT);
    ActiveParams::GetValue(params.lineSpacing, ACTIVEPARAM_LINESPACING);
    ActiveParams::GetValue(params.slant, ACTIVEPARAM_TEXTSLANT);
    params.just = just;
}

/* the rotation of the texts: the view's (when asked) turned by the angle about z */
RotMatrix textRotation(const DRAFT_BILINGUAL_TEXT* record, int view, bool useViewRotation)
{
    RotMatrix viewToWorld;
    mdlRMatrix_getIdentity(&viewToWorld);
    if (useViewRotation && mdlRMatrix_fromView(&viewToWorld, view, false) != SUCCESS)
        mdlRMatrix_getIdentity(&viewToWorld);
    RotMatrix turn;
    // Angle is in degrees and the rotation wants radians: 90 becomes 1.5708.
    mdlRMatrix_rotate(&turn, nullptr, 0, 0, record->Angle * M_PI / 180.0);
    // The turn acts first, about the text's own z axis, and the view rotation after it, so the
    // angle is measured in the plane of the view.
    return multiply(viewToWorld, turn);
}

// Turns a chain that was built unrotated, with about as the point that stays in place. The builder
// passes the point its layout starts from.
void transformChain(MSElementDescr* chain, const RotMatrix& rotation, const DPoint3d& about)
{
    Transform t;
    mdlTMatrix_getIdentity(&t);
    mdlTMatrix_rotateByRMatrix(&t, &t, &rotation);
    mdlTMatrix_setOrigin(&t, &about);
    for (MSElementDescr* member = chain; member; member = member->h.next)
    {
        /* one member at a time: the transform would walk on along the chain */
        MSElementDescr* next = member->h.next;
        member->h.next = nullptr;
        MSElementDescr* one = member;
        mdlElmdscr_transform(&one, &t);
        // The transform gets the address of a pointer and could hand back another descriptor. The
        // chain still links to member, so the two must be equal.
        assert(one == member);
        member->h.next = next;
    }
}

// Widens the limits by the four corners. The caller starts from 1e300 and -1e300, so the first box
// replaces them and a second one can only extend them.
void boxLimits(const DPoint3d box[4], double& lowX, double& highX, double& lowY, double& highY)
{
    for (int i = 0; i < 4; ++i)
    {
        lowX = std::min(lowX, box[i].x);
        highX = std::max(highX, box[i].x);
        lowY = std::min(lowY, box[i].y);
        highY = std::max(highY, box[i].y);
    }
}

}   // namespace

// Builds the text unrotated around one origin and then turns it: leader, first text, second text
// and frame. The dimension comes last, as its points are drawing positions already. The parts are
// appended to *chain, which the caller frees. The status can be QX_ERROR although a chain was
// built, when an untranslated marker did not fit. The call also pads the strings of the record and
// leaves the text settings it made active in force.
int draftText_buildTextElmDSP(MSElementDescr** chain, DRAFT_BILINGUAL_TEXT* record, int view, bool useViewRotation)
{
    if (!chain || !record)
        return QX_ERROR;
    // A dimension needs two points. With none counted yet, even the cursor position only fills the
    // first slot, so there is nothing to build.
    if (record->DimToggle == 1 && record->NumPoints == 0)
        return QX_ERROR;
    double w = 0, h = 0, s = 0;
    ActiveParams::GetValue(w, ACTIVEPARAM_TEXTWIDTH);
    ActiveParams::GetValue(h, ACTIVEPARAM_TEXTHEIGHT);
    ActiveParams::GetValue(s, ACTIVEPARAM_LINESPACING);

    const bool dim = record->DimToggle == 1;
    const DPoint3d origin = dim ? record->pointsSA2 : record->pointsSA1;
    const RotMatrix rotation = textRotation(record, view, useViewRotation);
    // The points are brought into the text's own frame, where left and right are a comparison of x
    // whatever the angle is.
    RotMatrix inverse;
    mdlRMatrix_getInverse(&inverse, &rotation);
    const DPoint3d local1 = toLocal(inverse, origin, record->pointsSA1);
    const DPoint3d local2 = toLocal(inverse, origin, record->pointsSA2);
    const DPoint3d local3 = toLocal(inverse, origin, record->pointsSA3);

    /* justification and the side the texts grow to */
    const int just1 = record->featureSettings1.required.iTextJustification;
    const int just2 = record->featureSettings2.required.iTextJustification;
    // d is the direction the text grows in along x, J the justification made active for both
    // texts. A dimension whose second point lies left of the first, say x 4 against 10, gives J =
    // 13 and d = -1, so the text runs away from the dimension. Centred texts keep d = 1.
    int J = 1, d = 1;
    if ((dim && local2.x < local1.x) || just1 == 13 || just2 == 13)
        J = 13, d = -1;
    else if (!dim && (just1 == 7 || just1 == 8 || just2 == 6))
        J = 7;

    const int n1 = lineCount(record->String1), n2 = lineCount(record->String2);
    const bool keyin1 = gSettings.config.cBilingualTextKeyin1A[0] != 0;
    const bool keyin2 = gSettings.config.cBilingualTextKeyin2A[0] != 0;
    const bool applyScale = gSettings.dialog.tools.drawingScale.UseScale;
    const double scale = gSettings.dialog.tools.drawingScale.ActiveScale;
    if (keyin1)
        featureSettings_setActive(&record->featureSettings1, applyScale, scale);
    ActiveParams::SetValue(UInt32(J), ACTIVEPARAM_TEXTJUST);
    ActiveParams::SetValue(UInt32(J), ACTIVEPARAM_NODEJUST);

    BuildContext ctx{};
    ctx.model = mdlModelRef_getActive();
    // The next graphic group is used but not taken: a preview leaves the counter alone, and
    // draftText_placeText advances it after placing. draftText_keepGroupApart counts on the same +
    // 1.
    ctx.graphicGroup = mdlParams_getActiveGraphicGroup() + 1;
    draftText_buildLinkage(ctx.linkage, record);
    // Read after the first settings block and before the second, so the elements of both languages
    // get this one level and symbology.
    activeSymbology(ctx);

    RotMatrix identity;
    mdlRMatrix_getIdentity(&identity);
    MSElementDescr* built = nullptr;
    DPoint3d o = origin;
    if (record->LeaderToggle == 1 && (n1 || n2))
    {
        // The leader is two text widths long and runs in the growing direction: with w = 5 and d =
        // -1 it ends 10 to the left. The texts then start from its end.
        const DPoint3d leader[2] = {o, {o.x + 2 * w * d, o.y, o.z}};
        MSElement el;
        if (mdlLine_create(&el, nullptr, leader) == SUCCESS)
            addElement(&built, el, ctx);
        o = leader[1];
    }
    // The box frame starts here, before the inset is added, so a gap is left between its edge and
    // the text.
    const double x0 = o.x;
    // A right-justified text is moved in by 0.75 of the width, a left-justified one by 0.5 and a
    // centred one not at all. draftText_readTextElement undoes the same amounts, so both places
    // have to change together.
    if (d == -1)
        o.x -= 0.75 * w;
    else if (J == 1)
        o.x += 0.5 * w;

    const int n = std::max(n1, n2);
    int status = QX_SUCCESS;
    // The first text is filled up from the second, in the record itself. When the markers do not
    // fit, building goes on with what did, and the status tells the caller.
    if (record->String2[0] && draftText_padUntranslated(record->String1, record->String2, DRAFTTEXT_CAPACITY) != QX_SUCCESS)
        status = QX_ERROR;

    TextSizeParam size;
    TextParamWide params;
    double lowX = 1e300, highX = -1e300, lowY = 1e300, highY = -1e300;
    bool anyBox = false;
    // Without a first text the box is the single point o, so a second text placed beside it still
    // has something to measure from.
    DPoint3d box1[4] = {o, o, o, o};
    if (record->String1[0])
    {
        activeText(size, params, J);
        if (MSElementDescr* text = buildText(record->String1, o, identity, size, params, view, box1))
        {
            finishElement(&built, text, ctx);
            boxLimits(box1, lowX, highX, lowY, highY);
            anyBox = true;
        }
    }

    // The second block becomes active after the first text is built and before activeText reads
    // the sizes for the second one.
    if (keyin2)
        featureSettings_setActive(&record->featureSettings2, applyScale, scale);
    DPoint3d o2 = o;
    // The point of the second text counts once the points before it are given. Until then the
    // preview shows the second text below the first.
    const bool besidePoint = dim ? record->NumPoints >= 2 : record->NumPoints >= 1;
    if (record->PlaceOpt != 0 && besidePoint)
    {
        const DPoint3d& p = dim ? local3 : local2;
        double left = box1[0].x, right = box1[0].x;
        for (const DPoint3d& c : box1)
            left = std::min(left, c.x), right = std::max(right, c.x);
        // The point gives the x, but the second text keeps at least two widths clear of the first:
        // with a right edge of 30 and w = 5, a point at 35 gives 40 and a point at 60 gives 60.
        // Growing left mirrors this. The y stays that of the first text, so the first lines are
        // level.
        o2.x = d == 1 ? std::max(p.x, right + 2 * w) : std::min(p.x, left - 2 * w);
    }
    else
        o2.y = o.y - (h + s) * n;
    // Now the second text is filled up from the first, whose own gaps are filled already, so both
    // end with the same number of lines as long as the markers fit.
    if (record->String1[0] &&
        draftText_padUntranslated(record->String2, record->String1, DRAFTTEXT_CAPACITY) != QX_SUCCESS)
        status = QX_ERROR;
    if (record->String2[0])
    {
        activeText(size, params, J);
        DPoint3d box2[4];
        if (MSElementDescr* text = buildText(record->String2, o2, identity, size, params, view, box2))
        {
            finishElement(&built, text, ctx);
            boxLimits(box2, lowX, highX, lowY, highY);
            anyBox = true;
        }
    }

    if ((record->FrameOpt == 1 || record->FrameOpt == 2) && (n1 || n2) && anyBox)
    {
        const double bottom = lowY - 0.5 * h, top = highY + 0.5 * h;
        const double far = d == -1 ? lowX - 0.5 * w : highX + 0.5 * w;
        MSElement el;
        if (record->FrameOpt == 1)
        {
            // The bar stands on the side the text grows away from, half a width off; far is the
            // opposite side and closes the box frame.
            const double x = d == -1 ? highX + 0.5 * w : lowX - 0.5 * w;
            const DPoint3d bar[2] = {{x, bottom, o.z}, {x, top, o.z}};
            if (mdlLine_create(&el, nullptr, bar) == SUCCESS)
                addElement(&built, el, ctx);
        }
        else
        {
            const DPoint3d frame[5] = {
                {x0, bottom, o.z}, {far, bottom, o.z}, {far, top, o.z}, {x0, top, o.z}, {x0, bottom, o.z}};
            if (mdlShape_create(&el, nullptr, frame, 5, 0) == SUCCESS)
                addElement(&built, el, ctx);
        }
    }

    // The turn comes before the dimension is added: the dimension's points are not in the text's
    // frame and must not be turned with it.
    if (built)
        transformChain(built, rotation, origin);

    if (dim)
    {
        const DPoint3d points[2] = {record->pointsSA1, record->pointsSA2};
        MSElementDescr* note = nullptr;
        // A dimension that cannot be made or validated is freed, and the text goes on without it.
        if (mdlDim_createByKind(&note, nullptr, 53, points, 2, h) == SUCCESS && note &&
            mdlElmdscr_validate(note, ctx.model) == SUCCESS)
            finishElement(&built, note, ctx);
        else
            mdlElmdscr_freeAll(&note);
    }

    if (built)
    {
        if (!*chain)
            *chain = built;
        else
            mdlElmdscr_addToChain(*chain, built);
    }
    return status;
}

// Builds String1 alone, at the first point and directly in its rotation, so no turning is needed
// afterwards. It gets the active level and symbology but neither the bilingual linkage nor a
// graphic group, so the reading back sees an ordinary text. Size and parameters given by the
// caller replace the active ones.
int draftText_buildNormalTextElmDSP(MSElementDescr** chain, DRAFT_BILINGUAL_TEXT* record, int view,
                                    bool useViewRotation, const TextSizeParam* size, const TextParamWide* params)
{
    if (!chain || !record)
        return QX_ERROR;
    if (!record->String1[0])
        return QX_ERROR;
    const RotMatrix rotation = textRotation(record, view, useViewRotation);
    TextSizeParam activeSize;
    TextParamWide activeParams;
    UInt32 just = 0;
    ActiveParams::GetValue(just, ACTIVEPARAM_TEXTJUST);
    activeText(activeSize, activeParams, int(just));
    MSElementDescr* text = buildText(record->String1, record->pointsSA1, rotation, size ? *size : activeSize,
                                     params ? *params : activeParams, view, nullptr);
    if (!text)
        return QX_ERROR;
    BuildContext ctx{};
    activeSymbology(ctx);
    mdlElmdscr_setProperties(text, &ctx.level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    mdlElement_setSymbology(&text->el, &ctx.colour, &ctx.weight, &ctx.style);
    if (!*chain)
        *chain = text;
    else
        mdlElmdscr_addToChain(*chain, text);
    return QX_SUCCESS;
}

/* displays and adds every member of a chain to the active model; false when one failed */
static bool draftText_addChain(MSElementDescr* chain)
{
    bool added = true;
    for (MSElementDescr* member = chain; member; member = member->h.next)
    {
        // Display and add get one member alone. Its link is put back before the loop moves on, so
        // the caller can still free the whole chain.
        MSElementDescr* next = member->h.next;
        member->h.next = nullptr;
        mdlElmdscr_display(member, mdlModelRef_getActive(), 0);
        // The add stands first in the expression so that it is carried out even after an earlier
        // member failed.
        added = mdlElmdscr_add(member) != 0 && added;
        member->h.next = next;
    }
    return added;
}

/* places the record's text; *added tells whether every element of it went into the file
   (the status also reports a marker that did not fit) */
static int draftText_placeText(DRAFT_BILINGUAL_TEXT* record, int view, bool useViewRotation, bool* added)
{
    *added = false;
    // After placing, the number is set to one more than this, so a text advances it by one
    // whatever the building did to it.
    const UInt32 nodeNumber = tcb->textNodeNumber;
    MSElementDescr* chain = nullptr;
    int status = draftText_buildTextElmDSP(&chain, record, view, useViewRotation);
    if (!chain)
        return QX_ERROR;
    *added = draftText_addChain(chain);
    if (!*added)
        status = QX_ERROR;
    mdlElmdscr_freeAll(&chain);
    record->NumPoints = 0;
    tcb->textNodeNumber = nodeNumber + 1;
    mdlParams_advanceGraphicGroup();
    return status;
}

int draftText_placeBilingualText(DRAFT_BILINGUAL_TEXT* record, int view, bool useViewRotation)
{
    if (!record)
        return QX_ERROR;
    bool added = false;
    return draftText_placeText(record, view, useViewRotation, &added);
}

/* The new text of a replacement takes the next graphic group; when that is the old
   text's own, the group moves on first, so that deleting the old one spares the new. */
static void draftText_keepGroupApart(DgnModelRefP model, UInt32 oldPos)
{
    MSElement el;
    UInt32 group = 0;
    if (mdlElement_read(&el, model, oldPos) != SUCCESS)
        return;
    mdlElement_getProperties(nullptr, &group, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &el);
    // With 11 active the new text would take 12. If the old text has group 12 too, moving on to 12
    // here makes the new one take 13. Group 0 means the old text is in no group, so there is
    // nothing to keep apart.
    if (group != 0 && group == UInt32(mdlParams_getActiveGraphicGroup()) + 1)
        mdlParams_advanceGraphicGroup();
}

// Places first and deletes afterwards: the old text goes only when all elements of the new one are
// in the file, so a failure leaves it in place. A marker that did not fit does not hold the
// deletion back but is still reported. deleted may be null when the count is not wanted.
int draftText_placeInstead(DRAFT_BILINGUAL_TEXT* record, int view, bool useViewRotation, DgnModelRefP model,
                           UInt32 oldPos, bool bilingualOnly, int* deleted)
{
    if (!record)
        return QX_ERROR;
    draftText_keepGroupApart(model, oldPos);
    bool added = false;
    const int status = draftText_placeText(record, view, useViewRotation, &added);
    if (added)
        draftText_deleteAll(model, oldPos, deleted, bilingualOnly, false);
    return added ? status : QX_ERROR;
}

// Places String1 as one ordinary text. The node number is handled as in draftText_placeText, but
// the graphic group is not advanced, as the element built here does not use it.
int draftText_placePredefinedText(DRAFT_BILINGUAL_TEXT* record, int view, bool useViewRotation)
{
    if (!record)
        return QX_ERROR;
    const UInt32 nodeNumber = tcb->textNodeNumber;
    MSElementDescr* chain = nullptr;
    int status = draftText_buildNormalTextElmDSP(&chain, record, view, useViewRotation, nullptr, nullptr);
    if (!chain)
        return QX_ERROR;
    if (!draftText_addChain(chain))
        status = QX_ERROR;
    mdlElmdscr_freeAll(&chain);
    record->NumPoints = 0;
    tcb->textNodeNumber = nodeNumber + 1;
    return status;
}

/* ---------------------------------------------------------- active settings ---- */

void draftText_initialiseSettings()
{
    DimensionStylePtr style = DimensionStyle::GetActive();
    const bool active = style != nullptr;
    // Without an active dimension style the settings of the file serve as a base and are made
    // active at the end. With no file or no settings the function changes nothing.
    if (!active)
    {
        DgnFileP file = mdlModelRef_getDgnFile(mdlModelRef_getActive());
        if (!file)
            return;
        style = DimensionStyle::GetSettings(file);
        if (!style)
            return;
    }
    UInt32 colour = 0, weight = 0;
    Int32 lineStyle = 0;
    LevelId level = 0;
    double width = 0, height = 0;
    ActiveParams::GetValue(colour, ACTIVEPARAM_COLOR);
    ActiveParams::GetValue(weight, ACTIVEPARAM_LINEWEIGHT);
    ActiveParams::GetValue(lineStyle, ACTIVEPARAM_LINESTYLE);
    ActiveParams::GetValue(level, ACTIVEPARAM_LEVEL);
    ActiveParams::GetValue(width, ACTIVEPARAM_TEXTWIDTH);
    ActiveParams::GetValue(height, ACTIVEPARAM_TEXTHEIGHT);
    // The active colour, weight and line style go to the dimension in general and to its extension
    // lines and terminators, and the text size goes to its text, so the dimension matches the text
    // drawn with it.
    style->SetColorProp(colour, DIMSTYLE_PROP_General_Color_COLOR);
    style->SetWeightProp(weight, DIMSTYLE_PROP_General_Weight_WEIGHT);
    style->SetLineStyleProp(lineStyle, DIMSTYLE_PROP_General_LineStyle_LINESTYLE);
    style->SetLevelProp(level, DIMSTYLE_PROP_Placement_Level_LEVEL);
    style->SetColorProp(colour, DIMSTYLE_PROP_ExtensionLine_Color_COLOR);
    style->SetWeightProp(weight, DIMSTYLE_PROP_ExtensionLine_Weight_WEIGHT);
    style->SetLineStyleProp(lineStyle, DIMSTYLE_PROP_ExtensionLine_LineStyle_LINESTYLE);
    style->SetColorProp(colour, DIMSTYLE_PROP_Terminator_Color_COLOR);
    style->SetWeightProp(weight, DIMSTYLE_PROP_Terminator_Weight_WEIGHT);
    style->SetLineStyleProp(lineStyle, DIMSTYLE_PROP_Terminator_LineStyle_LINESTYLE);
    style->SetDistanceProp(width, DIMSTYLE_PROP_Text_Width_DISTANCE, nullptr);
    style->SetDistanceProp(height, DIMSTYLE_PROP_Text_Height_DISTANCE, nullptr);
    if (!active)
        style->SetActive();
}

/* ------------------------------------------------------------------ dialog ---- */

static MSDialog* draftText_openDialog()
{
    return mdlDialog_find(DRAFTTEXT_DIALOG_ToolSettings, nullptr);
}

static DialogItem* draftText_textItem(MSDialog* db, int id)
{
    return db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_MLText, id, 0) : nullptr;
}

// draftText_readItems and draftText_exchange copy whole fields through buffers of this size, so a
// field of another size would be overrun or cut.
static_assert(sizeof(DRAFT_BILINGUAL_TEXT::String1) == DRAFTTEXT_CAPACITY &&
                  sizeof(DRAFT_BILINGUAL_TEXT::String2) == DRAFTTEXT_CAPACITY,
              "the items are read into fields of DRAFTTEXT_CAPACITY bytes");

#define DRAFTTEXT_NOT_PLACED L"Text not placed: a text is longer than a placed text holds (1023 characters)"

/* A whole text into an 8-bit field of the record (DRAFTTEXT_CAPACITY bytes).
   QX_ERROR, the field as it was, for a text longer than the field holds (1023 characters). */
static int draftText_storeWhole(char* field, const WChar* text)
{
    const size_t length = std::wcslen(text);
    if (length >= DRAFTTEXT_CAPACITY)
        return QX_ERROR;
    // Converted into a buffer of its own first, so the field is written only when the text went
    // over whole, one byte for each character.
    char held[DRAFTTEXT_CAPACITY];
    if (qxData_wideToCp1252Field(held, sizeof held, text) != length)
        return QX_ERROR;
    std::memcpy(field, held, sizeof held);
    return QX_SUCCESS;
}

/* The item's whole text into an 8-bit field of the record (DRAFTTEXT_CAPACITY bytes).
   QX_SUCCESS: the field holds it, or is as it was when the dialog does not show the item.
   QX_ERROR, the field as it was: a text longer than the field holds (1023 characters),
   or one the host does not give. */
static int draftText_readItem(MSDialog* db, int id, char* field)
{
    DialogItem* item = draftText_textItem(db, id);
    if (!item)
        return QX_SUCCESS;
    /* one more than the field holds: a longer text shows as one */
    WChar text[DRAFTTEXT_CAPACITY + 1] = {};
    if (mdlDialog_itemGetValue(nullptr, nullptr, text, db, item->itemIndex, DRAFTTEXT_CAPACITY + 1) != SUCCESS)
        return QX_ERROR;
    return draftText_storeWhole(field, text);
}

static void draftText_showItem(MSDialog* db, int id, const char* field)
{
    DialogItem* item = draftText_textItem(db, id);
    if (!item)
        return;
    std::vector<WChar> text(DRAFTTEXT_CAPACITY);
    qxData_wideFromCp1252Field(text.data(), text.size(), field, std::strlen(field));
    mdlDialog_itemSetStringValue(db, item->itemIndex, text.data());
}

/* Both items into the record's strings, or neither: QX_ERROR, the strings as they were,
   when an item's text does not fit (draftText_readItem). The strings stay as they are
   while the dialog is closed. */
static int draftText_readItems(DRAFT_BILINGUAL_TEXT* record)
{
    MSDialog* db = draftText_openDialog();
    // Both items are read into copies that start with the present strings, so an item that is not
    // shown gives back the old text. The record is written only after both reads worked.
    char string1[DRAFTTEXT_CAPACITY], string2[DRAFTTEXT_CAPACITY];
    std::memcpy(string1, record->String1, sizeof string1);
    std::memcpy(string2, record->String2, sizeof string2);
    if (draftText_readItem(db, DRAFTTEXT_ITEM_Language1, string1) != QX_SUCCESS ||
        draftText_readItem(db, DRAFTTEXT_ITEM_Language2, string2) != QX_SUCCESS)
        return QX_ERROR;
    std::memcpy(record->String1, string1, sizeof string1);
    std::memcpy(record->String2, string2, sizeof string2);
    return QX_SUCCESS;
}

static void draftText_showItems(const DRAFT_BILINGUAL_TEXT* record)
{
    MSDialog* db = draftText_openDialog();
    draftText_showItem(db, DRAFTTEXT_ITEM_Language1, record->String1);
    draftText_showItem(db, DRAFTTEXT_ITEM_Language2, record->String2);
}

/* the settings the placement shows in the Tool Settings dialog */
#define DRAFTTEXT_VAR "gSettings.dialog.tools.draftTextSettings."
// The position in the list is the value stored: 0 is below and 1 beside, as the builder and
// draftText_pointsToPlace test PlaceOpt. The frame list below works the same way, with 1 for the
// bar and 2 for the box.
static const MSWChar* const kDraftTextPlaceOptions[] = {L"Below", L"Beside", nullptr};
static const MSWChar* const kDraftTextFrameOptions[] = {L"None", L"Side bar", L"Box", nullptr};
// A toggle or option names the record field it shows and sets, so no code here copies these
// values. The two texts name none, and draftText_readItems fetches them. The texts, the dimension
// toggle and the placement option also carry the hook, which reacts to typing and to a change of
// mode.
static const DialogItemRsc kDraftTextItems[] = {
    {RTYPE_MLText, DRAFTTEXT_ITEM_Language1, {6, 4, 240, 36}, L"French:", nullptr, DRAFTHOOKS_HOOK_EnterTextCombo, 0,
     0, nullptr, 0},
    {RTYPE_MLText, DRAFTTEXT_ITEM_Language2, {6, 44, 240, 36}, L"English:", nullptr, DRAFTHOOKS_HOOK_EnterTextCombo,
     0, 0, nullptr, 0},
    {RTYPE_ToggleButton, DRAFTTEXT_ITEM_DimToggle, {6, 84, 100, 12}, L"Dimension", DRAFTTEXT_VAR "DimToggle",
     DRAFTHOOKS_HOOK_EnterTextCombo, 0, 0, nullptr, 0},
    {RTYPE_ToggleButton, DRAFTTEXT_ITEM_LeaderToggle, {120, 84, 100, 12}, L"Leader", DRAFTTEXT_VAR "LeaderToggle", 0,
     0, 0, nullptr, 0},
    {RTYPE_OptionButton, DRAFTTEXT_ITEM_PlaceOpt, {6, 100, 120, 12}, L"Language 2:", DRAFTTEXT_VAR "PlaceOpt",
     DRAFTHOOKS_HOOK_EnterTextCombo, 0, 0, kDraftTextPlaceOptions, 0},
    {RTYPE_OptionButton, DRAFTTEXT_ITEM_FrameOpt, {130, 100, 116, 12}, L"Frame:", DRAFTTEXT_VAR "FrameOpt", 0, 0, 0,
     kDraftTextFrameOptions, 0},
    {RTYPE_PushButton, DRAFTTEXT_ITEM_Replace, {6, 116, 60, 14}, L"Replace", nullptr, 0, 0, 0, nullptr, 0},
};
static const DialogItemListRsc kDraftTextItemList = {kDraftTextItems,
                                                     int(sizeof kDraftTextItems / sizeof kDraftTextItems[0])};

const MdlResourceEntry draftText_resources[] = {
    {RTYPE_DItemList, DRAFTTEXT_ITEMLIST_Settings, &kDraftTextItemList, sizeof(DialogItemListRsc)},
};
// Kept by hand: it has to grow with the table above.
const int draftText_resourceCount = 1;

/* Shows the settings in the Tool Settings dialog, with the record's strings; settings that
   are shown already keep what the user typed (the placement restarts after each text). */
static void draftText_loadSettings(const DRAFT_BILINGUAL_TEXT* record)
{
    if (draftText_textItem(draftText_openDialog(), DRAFTTEXT_ITEM_Language1))
        return;
    if (mdlDialog_toolSettingsLoad(DRAFTTEXT_ITEMLIST_Settings) != SUCCESS)
        return;
    draftText_showItems(record);
    draftText_updateBilingualTextDialog(draftText_openDialog(), record->ulFilePos != 0);
}

// Empties the two items on the screen. The strings of the record stay until the items are read the
// next time.
void draftText_clearDialog()
{
    MSDialog* db = draftText_openDialog();
    draftText_showItem(db, DRAFTTEXT_ITEM_Language1, "");
    draftText_showItem(db, DRAFTTEXT_ITEM_Language2, "");
}

// Keeps the leader tied to the dimension. The record is corrected even without a dialog; then the
// leader toggle and the replace button are enabled or disabled, and the synch at the end shows
// values that were changed behind the items.
void draftText_updateBilingualTextDialog(MSDialog* db, bool replaceEnabled)
{
    DRAFT_BILINGUAL_TEXT* record = &gSettings.dialog.tools.draftTextSettings;
    if (record->DimToggle == 0)
        record->LeaderToggle = 0;
    if (!db)
        return;
    if (DialogItem* leader = mdlDialog_itemGetByTypeAndId(db, RTYPE_ToggleButton, DRAFTTEXT_ITEM_LeaderToggle, 0))
        mdlDialog_itemSetEnabledState(db, leader->itemIndex, record->DimToggle == 1, false);
    if (DialogItem* replace = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, DRAFTTEXT_ITEM_Replace, 0))
        mdlDialog_itemSetEnabledState(db, replace->itemIndex, replaceEnabled, false);
    mdlDialog_itemsSynch(db);
}

/* ---------------------------------------------------------- placement state ---- */

static DRAFT_BILINGUAL_TEXT* draftText_record()
{
    return &gSettings.dialog.tools.draftTextSettings;
}

/* the number of points that completes the current mode; 0 for a mode that never completes */
static int draftText_pointsToPlace(const DRAFT_BILINGUAL_TEXT* record)
{
    // A dimension takes one point more than a plain text, and placing beside takes one more than
    // placing below: 1 and 2 points without a dimension, 2 and 3 with one.
    const bool dim = record->DimToggle == 1;
    if (record->PlaceOpt == 0)
        return dim ? 2 : 1;
    if (record->PlaceOpt == 1)
        return dim ? 3 : 2;
    return 0;
}

static void draftText_startPlacement();

/* Takes a point; the last one places the text with the items' texts. QX_ERROR, nothing
   placed and the record as it was (the user shortens the text and gives the point again),
   when an item's text does not fit. */
static int draftText_takePoint(DPoint3d* point, int view)
{
    DRAFT_BILINGUAL_TEXT* record = draftText_record();
    const int complete = draftText_pointsToPlace(record);
    // True for the point that reaches the number needed, and also when that many are counted
    // already, which cmd_bilingualtext_replace relies on. A mode that gives 0 has no last point.
    // The texts are read before the point is stored, so a refusal changes nothing.
    const bool last = complete && record->NumPoints + 1 >= complete;
    if (last && draftText_readItems(record) != QX_SUCCESS)
    {
        mdlOutput_error(DRAFTTEXT_NOT_PLACED);
        return QX_ERROR;
    }
    // Stored before the count goes up, because the count selects the slot.
    draftText_addPoint(record, point);
    record->NumPoints++;
    if (!last)
        return QX_SUCCESS;
    // A new text follows the rotation of the view. A replacement does not, because its angle was
    // read from the element itself.
    if (record->ulFilePos == 0)
        draftText_placeBilingualText(record, view, true);
    else
    {
        /* the replacement picked: the old text goes once the new one is placed */
        draftText_placeInstead(record, view, false, record->modelRef, UInt32(record->ulFilePos), false, nullptr);
        record->ulFilePos = 0;
    }
    mdlSystem_saveDesignFile();
    draftText_startPlacement();
    return QX_SUCCESS;
}

void draftText_dataPoint(DPoint3d* point, int view)
{
    if (point)
        draftText_takePoint(point, view);
}

// Goes back in two steps. With a dimension begun it drops the points and keeps the texts;
// otherwise it also empties the items and queues the placement command afresh. Either way a picked
// text is let go, so the next point no longer replaces it.
void draftText_reset()
{
    DRAFT_BILINGUAL_TEXT* record = draftText_record();
    record->ulFilePos = 0;
    if (record->NumPoints > 0 && record->DimToggle == 1)
    {
        record->NumPoints = 0;
        draftText_showItems(record);
        return;
    }
    draftText_clearDialog();
    record->pointsSA1 = record->pointsSA2 = record->pointsSA3 = DPoint3d{};
    record->NumPoints = 0;
    mdlDialog_cmdNumberQueue(0, DRAFTTEXT_CMD_Place, L"", nullptr);
}

// Shows the text as it would be placed with the cursor as the next point. The point goes into the
// slot that the next data point will overwrite, and NumPoints stays as it is. The hook of the text
// items calls this too while the user types.
void draftText_dynamics(DPoint3d* point, int view, int drawMode)
{
    DRAFT_BILINGUAL_TEXT* record = draftText_record();
    if (!point)
        return;
    // A new text follows the active angle; a picked one keeps the angle read from it.
    if (record->ulFilePos == 0)
        ActiveParams::GetValue(record->Angle, ACTIVEPARAM_ANGLE);
    draftText_addPoint(record, point);
    if (draftText_readItems(record) != QX_SUCCESS)
        return;   /* the placement will refuse it: nothing to show */
    const UInt32 nodeNumber = tcb->textNodeNumber;
    MSElementDescr* chain = nullptr;
    draftText_buildTextElmDSP(&chain, record, view, record->ulFilePos == 0);
    tcb->textNodeNumber = nodeNumber;   /* drawing is not placing */
    // Drawn member by member, unlinked meanwhile, as in draftText_addChain. Nothing is added to
    // the model, and the chain is freed afterwards.
    for (MSElementDescr* member = chain; member; member = member->h.next)
    {
        MSElementDescr* next = member->h.next;
        member->h.next = nullptr;
        mdlElmdscr_display(member, mdlModelRef_getActive(), drawMode);
        member->h.next = next;
    }
    mdlElmdscr_freeAll(&chain);
}

// The dynamics function is set after the start, as it belongs to the command just started. The
// points are not touched here, so cmd_bilingualtext_replace can go on with those it read.
static void draftText_startPlacement()
{
    mdlState_startPrimitive(draftText_dataPoint, draftText_reset, 18, 107);
    mdlState_setFunction(STATE_COMPLEX_DYNAMICS, reinterpret_cast<void*>(draftText_dynamics));
    mdlOutput_prompt(L"Define start point");
}

/* ---------------------------------------------------------------- key-ins ---- */

/* the two settings blocks from the key-in variables that are set */
static void draftText_settingsFromKeyins(DRAFT_BILINGUAL_TEXT* record)
{
    const bool shapes = gSettings.config.bCheckShapesAsLinear != 0;
    if (gSettings.config.cBilingualTextKeyin1A[0])
    {
        // The block is cleared first so that nothing of an earlier key-in or picked text is left
        // in it. A variable that is not set leaves its block alone.
        std::memset(&record->featureSettings1, 0, sizeof record->featureSettings1);
        featureDefine_dialogFromKeyin(&record->featureSettings1, gSettings.config.cBilingualTextKeyin1A,
                                      QXFEATURE_TYPE_Text, shapes);
    }
    if (gSettings.config.cBilingualTextKeyin2A[0])
    {
        std::memset(&record->featureSettings2, 0, sizeof record->featureSettings2);
        featureDefine_dialogFromKeyin(&record->featureSettings2, gSettings.config.cBilingualTextKeyin2A,
                                      QXFEATURE_TYPE_Text, shapes);
    }
}

static void draftText_sendInitialKeyin()
{
    if (!gSettings.config.cBilingualTextInitialKeyinA[0])
        return;
    std::vector<WChar> keyin(sizeof gSettings.config.cBilingualTextInitialKeyinA + 1);
    qxData_wideFromCp1252Field(keyin.data(), keyin.size(), gSettings.config.cBilingualTextInitialKeyinA,
                               std::strlen(gSettings.config.cBilingualTextInitialKeyinA));
    mdlInput_sendSynchronizedKeyin(keyin.data(), 0, 0, nullptr);
}

// Sets the dimension defaults, sends the configured key-in and loads the settings blocks, then
// clears points and pick before the dialog is shown. The strings of the record are left, so items
// that are newly shown open with the last texts.
void cmd_bilingualtext_place(const MSWChar*)
{
    DRAFT_BILINGUAL_TEXT* record = draftText_record();
    draftText_initialiseSettings();
    draftText_sendInitialKeyin();
    draftText_settingsFromKeyins(record);
    record->pointsSA1 = record->pointsSA2 = record->pointsSA3 = DPoint3d{};
    record->NumPoints = 0;
    record->ulFilePos = 0;
    draftText_loadSettings(record);
    draftText_startPlacement();
}

void cmd_bilingualtext_reset(const MSWChar*)
{
    draftText_reset();
}

/* Copy or swap between the two items; nothing while the dialog is closed. A text that
   does not fit the record leaves both items and the record as they were. */
static void draftText_exchange(int mode)
{
    MSDialog* db = draftText_openDialog();
    if (!db)
        return;
    DRAFT_BILINGUAL_TEXT* record = draftText_record();
    if (mode == 0)   /* 2 to 1 */
    {
        if (draftText_readItem(db, DRAFTTEXT_ITEM_Language2, record->String2) != QX_SUCCESS)
        {
            mdlOutput_error(L"Text not copied: it is longer than a placed text holds (1023 characters)");
            return;
        }
        std::memcpy(record->String1, record->String2, sizeof record->String1);
        draftText_showItem(db, DRAFTTEXT_ITEM_Language1, record->String1);
    }
    else if (mode == 1)   /* 1 to 2 */
    {
        if (draftText_readItem(db, DRAFTTEXT_ITEM_Language1, record->String1) != QX_SUCCESS)
        {
            mdlOutput_error(L"Text not copied: it is longer than a placed text holds (1023 characters)");
            return;
        }
        std::memcpy(record->String2, record->String1, sizeof record->String2);
        draftText_showItem(db, DRAFTTEXT_ITEM_Language2, record->String2);
    }
    else
    {
        // Both items are read before either string moves, so a text that does not fit cannot leave
        // half a swap.
        if (draftText_readItems(record) != QX_SUCCESS)
        {
            mdlOutput_error(L"Texts not swapped: a text is longer than a placed text holds (1023 characters)");
            return;
        }
        char held[DRAFTTEXT_CAPACITY];
        std::memcpy(held, record->String1, sizeof held);
        std::memcpy(record->String1, record->String2, sizeof held);
        std::memcpy(record->String2, held, sizeof held);
        draftText_showItems(record);
    }
}

void cmd_bilingualtext_copy2to1(const MSWChar*) { draftText_exchange(0); }
void cmd_bilingualtext_copy1to2(const MSWChar*) { draftText_exchange(1); }
void cmd_bilingualtext_swap(const MSWChar*) { draftText_exchange(2); }

void cmd_bilingualtext_clearselection(const MSWChar*)
{
    mdlSelect_freeAll();
}

/* ---------------------------------------------------------------- reading back ---- */

static bool draftText_isZero(const DPoint3d& p)
{
    return p.x == 0 && p.y == 0 && p.z == 0;
}

// A block counts as unset while all bytes of its checks are zero, which is how
// draftText_readAllElms leaves it before the elements are visited.
static bool draftText_blockUnset(const QXLIB_SYMBOLOGYDIALOG& block)
{
    const UInt8* bytes = reinterpret_cast<const UInt8*>(&block.checks);
    for (size_t i = 0; i < sizeof block.checks; ++i)
        if (bytes[i])
            return false;
    return true;
}

/* the element's linkage options into the record; false when it has none */
static bool draftText_readLinkage(const MSElement* el, DRAFT_BILINGUAL_TEXT* record)
{
    int bytes = 0;
    if (!el->ehdr.attrOffset || mdlElement_extractAttributes(&bytes, nullptr, el) != SUCCESS || bytes < 8)
        return false;
    std::vector<UInt16> words(size_t(bytes) / 2 + 1);
    if (mdlElement_extractAttributes(&bytes, words.data(), el) != SUCCESS)
        return false;
    return draftText_readAttribs(words.data(), bytes / 2, record) == QX_SUCCESS;
}

/* One text or text node of a bilingual text into the record: settings, angle, points, string.
   QX_SUCCESS, also for an element it cannot read (the record as it was for that element);
   QX_ERROR for a text longer than String1/String2 holds (1023 characters): the rest is read,
   the string is left as it was, never cut. */
static int draftText_readTextElement(MSElementDescr* dscr, MSElement* el, DgnModelRefP model,
                                     DRAFT_BILINGUAL_TEXT* record)
{
    const bool node = el->ehdr.type == TEXT_NODE_ELM;
    QXLIB_ELEMENTSYMBOLOGY symbology{};
    if (qxSymb_readFromElement(dscr, el, 0, model, &symbology) != QX_SUCCESS)
        return QX_SUCCESS;
    /* the drawing holds sizes at the drawing scale; the settings hold them at scale 1, and
       making them active scales them again */
    if (gSettings.dialog.tools.drawingScale.UseScale)
        qxSymb_applyDrawingScale(&symbology, gSettings.dialog.tools.drawingScale.ActiveScale, false, false, false);
    DPoint3d corners[4];
    RotMatrix rotation;
    TextSizeParam size{};
    TextParamWide params{};
    WString single;
    MSElement* firstLine = el;
    if (node)
    {
        // Rotation, size and parameters of a node are taken from its first line; a node without
        // lines is passed over.
        if (!dscr || mdlTextNode_extractShape(corners, dscr, 0) != SUCCESS)
            return QX_SUCCESS;
        MSElementDescr* line = dscr->h.firstElem;
        if (!line || mdlText_extract(nullptr, nullptr, nullptr, &rotation, &size, &params, nullptr, &line->el) !=
                         SUCCESS)
            return QX_SUCCESS;
        firstLine = &line->el;
    }
    else if (mdlText_extract(&single, nullptr, nullptr, &rotation, &size, &params, nullptr, el) != SUCCESS ||
             mdlText_extractShape(corners, nullptr, el, 0) != SUCCESS)
        return QX_SUCCESS;
    (void)firstLine;

    /* the text's own origin is its justification point: the mid-point of the box edge (or
       its centre) that the justification names */
    DPoint3d origin{};
    if (node)
        mdlTextNode_extractWide(&origin, nullptr, nullptr, nullptr, el, model);
    else
        mdlText_extract(nullptr, &origin, nullptr, nullptr, nullptr, nullptr, nullptr, el);
    double xrot = 0, yrot = 0, zrot = 0;
    mdlRMatrix_isXRotationYRotationZRotationScale(&rotation, &xrot, &yrot, &zrot, nullptr);
    // The rotation about z is the angle of the text, turned from radians to degrees: 0.7854
    // becomes 45.
    record->Angle = zrot * 180.0 / M_PI;
    // Reduced to the three justifications the builder uses: 12 to 14 become 13, 6 to 8 become 7
    // and the rest 1.
    const int just = params.just >= 12 && params.just <= 14 ? 13 : params.just >= 6 && params.just <= 8 ? 7 : 1;
    const DPoint3d q = origin;
    // The slant tells the languages apart: an upright text is the first, a slanted one the second.
    const bool language2 = params.slant != 0;

    QXLIB_SYMBOLOGYDIALOG& block = language2 ? record->featureSettings2 : record->featureSettings1;
    // An unset block is filled from the element. The tag marks it as coming from an element;
    // draftText_replaceWithBilingualText looks for that tag to keep the justification.
    if (draftText_blockUnset(block))
    {
        featureDefine_dialogFromSymbology(&block, &symbology);
        block.iTagWildcardLevel = DRAFTTEXT_ELEMENT_DEFINED;
        block.required.iTextJustification = params.just;
        // Made active at once, so that a replacement built without a configured key-in takes the
        // settings of the text it replaces.
        featureSettings_setActive(&block, gSettings.dialog.tools.drawingScale.UseScale,
                                  gSettings.dialog.tools.drawingScale.ActiveScale);
    }

    /* the inset the builder gave the text, undone along the angle */
    const double a = record->Angle * M_PI / 180.0;
    // The opposite of the builder's shift: a left-justified text of width 4 clicked at x 10 was
    // put at 12, and 12 - 0.5 * 4 gives 10 again. A right-justified one gets 0.75 of the width
    // back, a centred one nothing.
    const double inset = just == 1 ? -0.5 * size.width : just == 13 ? 0.75 * size.width : 0;
    const DPoint3d clicked = {q.x + inset * std::cos(a), q.y + inset * std::sin(a), q.z};
    const bool dim = record->DimToggle == 1;
    const bool pointsFree = draftText_isZero(record->pointsSA1) && draftText_isZero(record->pointsSA2);
    if (!language2)
    {
        // With a dimension the first two points come from the dimension element, so the position
        // of the text goes into the third slot.
        if (dim)
            record->NumPoints = 2, record->pointsSA3 = q;
        else if (record->PlaceOpt == 1)
            record->NumPoints = 1, record->pointsSA1 = q;
        else if (record->LeaderToggle != 1)   /* a leader's start is the clicked point already */
            record->NumPoints = 1, record->pointsSA1 = clicked;
    }
    else if (!node || pointsFree)
    {
        // Placed beside, the second text gives the last point of the mode. Placed below, it is
        // used only when there is no dimension and no other element has given a point.
        if (record->PlaceOpt == 1)
        {
            if (dim)
                record->NumPoints = 2, record->pointsSA3 = q;
            else
                record->NumPoints = 1, record->pointsSA2 = q;
        }
        else if (!dim && record->NumPoints == 0 && draftText_isZero(record->pointsSA1))
            record->NumPoints = 1, record->pointsSA1 = clicked;
    }

    char* field = language2 ? record->String2 : record->String1;
    if (!node)
        return draftText_isUntranslated(single.c_str()) ? QX_SUCCESS : draftText_storeWhole(field, single.c_str());
    /* the lines whole, read again only when longer than the field: markers may still take
       them down to what fits */
    std::vector<WChar> text(DRAFTTEXT_CAPACITY + 1, 0);
    const int length = mdlText_extractStringsFromDscr(text.data(), DRAFTTEXT_CAPACITY, dscr);
    if (length < 0)
        return QX_SUCCESS;
    if (length > DRAFTTEXT_CAPACITY)
    {
        text.assign(size_t(length) + 1, 0);
        mdlText_extractStringsFromDscr(text.data(), length, dscr);
    }
    draftText_stripUntranslated(text.data(), text.size());
    return draftText_storeWhole(field, text.data());
}

/* One element of a text into the record; QX_ERROR as draftText_readTextElement. */
static int draftText_readElement(MSElement* el, DRAFT_BILINGUAL_TEXT* record, DgnModelRefP model,
                                 MSElementDescr* dscr)
{
    int status = QX_SUCCESS;
    // The linkage is read first and wins: the options guessed from the geometry below are set only
    // for elements without one.
    const bool linked = draftText_readLinkage(el, record);
    switch (el->ehdr.type)
    {
    case LINE_ELM:
    {
        DPoint3d points[2];
        int count = 2;
        if (mdlLinear_extract(points, &count, el, model) != SUCCESS || count < 2)
            break;
        // A line with equal y at both ends is taken as the leader, and its start as the point the
        // text was placed from. Another line counts as the side bar.
        if (points[0].y == points[1].y)
        {
            record->NumPoints = 1;
            record->pointsSA1 = points[0];
            if (!linked)
                record->LeaderToggle = 1;
        }
        else if (!linked)
            record->FrameOpt = 1;
        break;
    }
    case SHAPE_ELM:
        if (!linked)
            record->FrameOpt = 2;
        break;
    case DIMENSION_ELM:
    {
        int count = 0;
        if (mdlDim_getNumberOfPoints(&count, el) != SUCCESS || count < 1)
            break;
        DPoint3d points[2] = {};
        // At most two points are taken, which is what the builder gives a dimension. With one, the
        // second slot stays as it was.
        const int used = count < 2 ? count : 2;
        for (int i = 0; i < used; ++i)
            mdlDim_extractPoint(&points[i], el, i);
        record->pointsSA1 = points[0];
        if (used > 1)
            record->pointsSA2 = points[1];
        record->NumPoints = used;
        if (!linked)
            record->DimToggle = 1;
        break;
    }
    case TEXT_ELM:
        if (dscr && dscr->h.myHeader)
            break;   /* a line of a node: the node is read whole */
        status = draftText_readTextElement(dscr, el, model, record);
        break;
    case TEXT_NODE_ELM:
        status = draftText_readTextElement(dscr, el, model, record);
        break;
    default:
        break;
    }
    return status;
}

// Reads the element it is given into the record passed as params and changes nothing in the file.
// The status of a text that does not fit is dropped here; draftTextHooks_readBack is the variant
// that keeps it.
int draftTextHooks_readExisting(MSElement* el, void* params, DgnModelRefP model, MSElementDescr* dscr,
                                MSElementDescr** /*newDscr*/)
{
    DRAFT_BILINGUAL_TEXT* record = static_cast<DRAFT_BILINGUAL_TEXT*>(params);
    if (el && record)
        draftText_readElement(el, record, model, dscr);
    return MODIFY_STATUS_NOCHANGE;
}

/* the read-back's record and whether a text of the group did not fit it */
struct DraftTextReadBack
{
    DRAFT_BILINGUAL_TEXT* record;
    int                   status;
};

static int draftTextHooks_readBack(MSElement* el, void* params, DgnModelRefP model, MSElementDescr* dscr,
                                   MSElementDescr** /*newDscr*/)
{
    DraftTextReadBack* back = static_cast<DraftTextReadBack*>(params);
    // The error stays set once a text did not fit, while the visit goes on to the remaining
    // elements.
    if (el && draftText_readElement(el, back->record, model, dscr) != QX_SUCCESS)
        back->status = QX_ERROR;
    return MODIFY_STATUS_NOCHANGE;
}

/* visits the element, or its whole graphic group, with the graphic-group lock on meanwhile */
static void draftText_visit(DgnModelRefP model, UInt32 filePos, bool group, ModifyFunc func, void* params,
                            bool modify = false)
{
    (void)modify;   /* one visit of the outermost element reads, replaces or deletes it */
    const int type = 0, flags = 0;
    // The state of the lock is noted and put back, so a user who works with it off finds it off
    // afterwards. A visit to a single element leaves the lock alone.
    const bool wasOn = mdlParams_getLock(LOCK_GraphicGroup);
    if (group && !wasOn)
        mdlParams_setLock(LOCK_GraphicGroup, true);
    if (group)
        mdlModify_elementMulti(model, filePos, type, flags, func, params, 0);
    else
        mdlModify_elementSingle(model, filePos, type, flags, func, params, 0);
    if (group && !wasOn)
        mdlParams_setLock(LOCK_GraphicGroup, false);
}

int draftText_readAllElms(DRAFT_BILINGUAL_TEXT* record, UInt32 filePos, DgnModelRefP model)
{
    if (!record)
        return QX_ERROR;
    // The strings are held across the clearing, so a language that is not found, or does not fit,
    // keeps the text it had. An element that cannot be read leaves just the strings, position and
    // model in the record and still gives QX_SUCCESS.
    char held1[DRAFTTEXT_CAPACITY], held2[DRAFTTEXT_CAPACITY];
    std::memcpy(held1, record->String1, sizeof held1);
    std::memcpy(held2, record->String2, sizeof held2);
    std::memset(static_cast<void*>(record), 0, sizeof *record);
    std::memcpy(record->String1, held1, sizeof held1);
    std::memcpy(record->String2, held2, sizeof held2);
    record->ulFilePos = Int32(filePos);
    record->modelRef = model;
    MSElement el;
    if (mdlElement_read(&el, model, filePos) != SUCCESS)
        return QX_SUCCESS;
    UInt32 group = 0;
    mdlElement_getProperties(nullptr, &group, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &el);
    DraftTextReadBack back{record, QX_SUCCESS};
    // The whole group is visited only for an element with the bilingual linkage. A plain text that
    // happens to be grouped is read alone.
    draftText_visit(model, filePos, group != 0 && draftText_isBilingualText(&el), draftTextHooks_readBack, &back);
    return back.status;
}

#define DRAFTTEXT_NOT_READ L"it is longer than a placed text holds (1023 characters)"

/* A refusal the user is told of without waiting: in the message field, or in the message
   log of a non-graphical run. */
static void draftText_tell(const WChar* text)
{
    if (gSettings.iNonGraphical)
        errorMsg_logMessageV(MSGBOX_OK_119, MSGBOX_ICON_WARNING, true, TEXT("%ls"), text);
    else
        mdlOutput_error(text);
}

/* ---------------------------------------------------------------- deleting ---- */

struct DraftTextDeleteCount
{
    int* counter;
};

static bool draftText_deletable(int type)
{
    return type == LINE_ELM || type == SHAPE_ELM || type == TEXT_NODE_ELM || type == TEXT_ELM || type == DIMENSION_ELM;
}

// params is the optional counter and goes up by one per element, not per text. The deletion itself
// is left to the host, which acts on the returned status. Types the builder does not make are
// spared.
int draftTextHooks_deleteAll(MSElement* el, void* params, DgnModelRefP, MSElementDescr*, MSElementDescr**)
{
    if (!el || !draftText_deletable(el->ehdr.type))
        return MODIFY_STATUS_NOCHANGE;
    if (int* counter = static_cast<int*>(params))
        ++*counter;
    return MODIFY_STATUS_DELETE;
}

// Lets only elements with the bilingual linkage through to the common deletion, so plain members
// of the same group stay.
int draftTextHooks_deleteBilingual(MSElement* el, void* params, DgnModelRefP model, MSElementDescr* dscr,
                                   MSElementDescr** newDscr)
{
    if (!el || !draftText_isBilingualText(el))
        return MODIFY_STATUS_NOCHANGE;
    return draftTextHooks_deleteAll(el, params, model, dscr, newDscr);
}

int draftText_deleteAll(DgnModelRefP model, UInt32 filePos, int* counter, bool bilingualOnly, bool wholeGroup)
{
    MSElement el;
    if (mdlElement_read(&el, model, filePos) != SUCCESS)
        return QX_ERROR;
    UInt32 group = 0;
    mdlElement_getProperties(nullptr, &group, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &el);
    // With bilingualOnly the visit takes in the group, and the linkage is tested for each element.
    // Otherwise the group is visited on request or when the element itself belongs to a bilingual
    // text, and a plain text goes alone.
    if (bilingualOnly)
        draftText_visit(model, filePos, true, draftTextHooks_deleteBilingual, counter, true);
    else
        draftText_visit(model, filePos, wholeGroup || (group != 0 && draftText_isBilingualText(&el)),
                        draftTextHooks_deleteAll, counter, true);
    // Success means that the element could be read; the counter tells how many elements were
    // deleted.
    return QX_SUCCESS;
}

/* ---------------------------------------------------------------- replacing ---- */

int draftText_replaceWithBilingualText(DRAFT_BILINGUAL_TEXT* record, UInt32 filePos, DgnModelRefP model,
                                       QXLIB_SYMBOLOGYDIALOG* featureSettings, bool onlyLongWords, int minLength)
{
    if (!record)
        return QX_ERROR;
    if (draftText_readAllElms(record, filePos, model) != QX_SUCCESS)
    {
        draftText_tell(L"Text not made bilingual: " DRAFTTEXT_NOT_READ);
        return QX_ERROR;
    }
    if (onlyLongWords ? !draftText_hasLongWord(record, minLength) : !record->String1[0] && !record->String2[0])
        return QX_ERROR;
    if (featureSettings)
        featureSettings_setActive(featureSettings, gSettings.dialog.tools.drawingScale.UseScale,
                                  gSettings.dialog.tools.drawingScale.ActiveScale);
    int just = -1;
    if (record->featureSettings1.iTagWildcardLevel == DRAFTTEXT_ELEMENT_DEFINED)
        just = record->featureSettings1.required.iTextJustification;
    else if (record->featureSettings2.iTagWildcardLevel == DRAFTTEXT_ELEMENT_DEFINED)
        just = record->featureSettings2.required.iTextJustification;
    // This clears the blocks whose key-in is set, and the justification read from the element with
    // them. It was therefore saved in just and is put back into both blocks below; -1 means that
    // no element gave one.
    draftText_settingsFromKeyins(record);
    if (just >= 0)
        for (QXLIB_SYMBOLOGYDIALOG* block : {&record->featureSettings1, &record->featureSettings2})
        {
            block->iTagWildcardLevel = DRAFTTEXT_ELEMENT_DEFINED;
            block->required.iTextJustification = just;
        }
    return draftText_placeInstead(record, tcb->lstvw, false, model, filePos, false, nullptr);
}

void cmd_bilingualtext_replace(const MSWChar*)
{
    DRAFT_BILINGUAL_TEXT* record = draftText_record();
    if (record->ulFilePos == 0)
        return;
    /* the picked text stays until its replacement is placed (draftText_dataPoint) */
    const int complete = draftText_pointsToPlace(record);
    if (complete && record->NumPoints == complete)
    {
        // All points are known from the picked text. Giving the last one again counts as a
        // complete set in draftText_takePoint, which stores it in the slot behind, or again in the
        // third, so the points read keep their values.
        DPoint3d last = complete == 1 ? record->pointsSA1 : complete == 2 ? record->pointsSA2 : record->pointsSA3;
        /* refused, the picked text and its points stay for another try */
        if (draftText_takePoint(&last, tcb->lstvw) == QX_SUCCESS)
            mdlDialog_cmdNumberQueue(0, DRAFTTEXT_CMD_Place, L"", nullptr);
        return;
    }
    if (draftText_readItems(record) != QX_SUCCESS)
    {
        mdlOutput_error(DRAFTTEXT_NOT_PLACED);
        return;
    }
    // The number of points does not match the mode: the placement starts with those read so far,
    // and the user gives the next one.
    draftText_startPlacement();
}

/* ------------------------------------------------------------------ picking ---- */

void draftText_pickAccept(DPoint3d*, int)
{
    UInt32 filePos = 0;
    DgnModelRefP model = nullptr;
    if (mdlLocate_getCurrElement(&filePos, &model) != SUCCESS || !filePos)
        return;
    DRAFT_BILINGUAL_TEXT* record = draftText_record();
    /* read into a copy: a text the record cannot hold leaves the record, the items and the
       replace button as they were, so no replacement writes it back cut */
    auto picked = std::make_unique<DRAFT_BILINGUAL_TEXT>(*record);
    if (draftText_readAllElms(picked.get(), filePos, model) != QX_SUCCESS)
        draftText_tell(L"Text not picked: " DRAFTTEXT_NOT_READ);
    else
    {
        // Taken over in one piece once the reading succeeded: strings, points, settings and file
        // position together.
        std::memcpy(static_cast<void*>(record), picked.get(), sizeof *record);
        draftText_showItems(record);
        draftText_updateBilingualTextDialog(draftText_openDialog(), record->ulFilePos != 0);
    }
    // The pick command is queued again in both cases, so another text can be picked.
    mdlDialog_cmdNumberQueue(0, DRAFTTEXT_CMD_Pick, L"", nullptr);
}

void cmd_bilingualtext_pick(const MSWChar*)
{
    static const int types[] = {TEXT_NODE_ELM, TEXT_ELM, LINE_ELM, SHAPE_ELM, DIMENSION_ELM, CELL_HEADER_ELM};
    mdlState_startModifyCommand(draftText_reset, draftText_pickAccept, nullptr, nullptr, nullptr, 14, 100, false, 1);
    toolsLocate_setSearchType(types, int(sizeof types / sizeof types[0]), false, false);
    draftText_settingsFromKeyins(draftText_record());
}

/* ---------------------------------------------------------------- selecting ---- */

void draftText_selectAllText(DgnModelRefP model, bool plainTexts, bool bilingualTexts)
{
    if (!model)
        return;
    draftText_initialiseSettings();
    draftText_sendInitialKeyin();
    std::unique_ptr<QXLIB_SYMBOLOGYFEATURE> feature(new QXLIB_SYMBOLOGYFEATURE{});
    feature->dialog.iType = QXFEATURE_TYPE_Text;
    /* the scan visits only the types the feature names: the texts, and the other members of
       a bilingual text's group */
    for (int type : {TEXT_ELM, TEXT_NODE_ELM, LINE_ELM, SHAPE_ELM, DIMENSION_ELM})
        feature->dialog.checks.iElmTypes[type] = 1;
    const double tolerance = comSymb_getGlobalErrorUors();
    const double errorScale = tools_getErrorScale(model);
    UInt32 resume = 0, current = 0, offset = 0;
    UInt64 lastId = 0;
    /* every qualifying text: each search goes on after the element just found */
    while (conformFind_byFeature(feature.get(), nullptr, model, &resume, 0, &current, nullptr, &lastId, &offset,
                                 false, false, false, false, false, false, false, false, tolerance, errorScale))
    {
        if (conformFind_aborted())
            break;
        MSElement el;
        if (mdlElement_read(&el, model, current) == SUCCESS)
        {
            UInt32 group = 0;
            mdlElement_getProperties(nullptr, &group, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &el);
            // A group number is required besides the linkage, since the elements of a bilingual
            // text are placed in a graphic group. Of such a text the leader, frame and dimension
            // are selected as well; of the rest only texts are.
            const bool bilingual = group != 0 && draftText_isBilingualText(&el);
            const bool text = el.ehdr.type == TEXT_ELM || el.ehdr.type == TEXT_NODE_ELM;
            if ((bilingual && bilingualTexts) || (!bilingual && plainTexts && text))
                mdlSelect_addElement(current, model, false);
        }
        else
            break;
    }
}

void cmd_bilingualtext_selectplain(const MSWChar*)
{
    mdlSelect_freeAll();
    draftText_selectAllText(mdlModelRef_getActive(), true, false);
}

void cmd_bilingualtext_selectbilingual(const MSWChar*)
{
    mdlSelect_freeAll();
    draftText_selectAllText(mdlModelRef_getActive(), false, true);
}

/* ------------------------------------------------------- predefined text ---- */

#define DRAFTTEXT_DIALOG_EnterText 83
#define DRAFTTEXT_ITEM_EnterText   40424

/* String1 from the text entry dialog when it is open: its item when shown, else the chosen
   text. The host cuts a typed text to the chosen text's 254 characters: a longer one is read
   whole from the box. False, String1 as it was, for a text longer than String1 holds (with a
   message when tell is set). */
static bool draftText_predefinedString(DRAFT_BILINGUAL_TEXT* record, bool tell)
{
    MSDialog* db = mdlDialog_find(DRAFTTEXT_DIALOG_EnterText, nullptr);
    if (!db)
        return true;
    // A reference to the array rather than a pointer, so that sizeof below gives the size of the
    // field.
    const char (&chosen)[sizeof gSettings.dialog.chooseText.cTextA] = gSettings.dialog.chooseText.cTextA;
    DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_MLText, DRAFTTEXT_ITEM_EnterText, 0);
    const bool lines = item && mdlDialog_itemIsVisible(db, item->itemIndex);
    if (!lines)
        item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, TOOLSTEXTCHOICE_ITEM_Combo, 0);
    /* one more than String1 holds: a longer text shows as one */
    std::vector<WChar> text(DRAFTTEXT_CAPACITY + 1, 0);
    const bool read = item && mdlDialog_itemGetValue(nullptr, nullptr, text.data(), db, item->itemIndex,
                                                     DRAFTTEXT_CAPACITY + 1) == SUCCESS;
    const size_t length = std::wcslen(text.data());
    if (read && length >= DRAFTTEXT_CAPACITY)
    {
        if (tell)
            mdlOutput_error(L"Text not placed: it is longer than a placed text holds (1023 characters)");
        return false;
    }
    // The combo box text is used when it is too long for the chosen text, that is from sizeof
    // chosen characters on; a shorter one comes from the chosen text itself. A visible multi-line
    // item is used whenever it could be read, and String1 stays as it was when it could not.
    if (read && (lines || length >= sizeof chosen))
        qxData_wideToCp1252Field(record->String1, sizeof record->String1, text.data());
    else if (!lines)
        std::snprintf(record->String1, sizeof record->String1, "%s", chosen);
    return true;
}

static void draftText_closeEnterText()
{
    if (MSDialog* db = mdlDialog_find(DRAFTTEXT_DIALOG_EnterText, nullptr))
        mdlDialog_closeCommandQueue(db);
}

// One point is enough here. The text is fetched first, so a refusal leaves the points and the
// dialog alone. After placing, a return function that was set for the command gets control;
// without one the current command starts over.
void draftText_predefinedDataPoint(DPoint3d* point, int view)
{
    DRAFT_BILINGUAL_TEXT* record = draftText_record();
    if (!point)
        return;
    if (!draftText_predefinedString(record, true))
        return;   /* nothing placed: the dialog stays open for a shorter text */
    draftText_addPoint(record, point);
    record->NumPoints++;
    draftText_placePredefinedText(record, view, true);
    draftText_closeEnterText();
    if (DraftCmdReturnFunc after = draftCmd_getPrimitiveReturnFuncP())
        after();
    else
        mdlState_restartCurrentCommand();
}

void draftText_predefinedReset()
{
    DRAFT_BILINGUAL_TEXT* record = draftText_record();
    if (record->NumPoints > 0)
        record->NumPoints = 0;
    draftText_closeEnterText();
    mdlState_startDefaultCommand();
}

// Previews the single text in the manner of draftText_dynamics, with the node number put back
// afterwards. A text that does not fit is not reported, because this runs as the cursor moves and
// the data point gives the message.
void draftText_predefinedDynamics(DPoint3d* point, int view, int drawMode)
{
    DRAFT_BILINGUAL_TEXT* record = draftText_record();
    if (!point)
        return;
    if (record->ulFilePos == 0)
        ActiveParams::GetValue(record->Angle, ACTIVEPARAM_ANGLE);
    draftText_addPoint(record, point);
    if (!draftText_predefinedString(record, false))
        return;
    const UInt32 nodeNumber = tcb->textNodeNumber;
    MSElementDescr* chain = nullptr;
    draftText_buildNormalTextElmDSP(&chain, record, view, true, nullptr, nullptr);
    tcb->textNodeNumber = nodeNumber;
    // The builder made one text or one node, so there is no chain to take apart before displaying.
    if (chain)
        mdlElmdscr_display(chain, mdlModelRef_getActive(), drawMode);
    mdlElmdscr_freeAll(&chain);
}

void draftText_predefinedCleanup()
{
    draftText_closeEnterText();
}
