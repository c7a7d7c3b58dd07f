/* Place commands and chaining statements of the feature key-in text, and their recognisers. */
#include "featureKeyinPlace.h"
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include "featureNoCase.h"
#include "featureSymbField.h"
#include "mainSettings.h"
#include "qxTypes.h"
#include "winCrt.h"

namespace {

// A text and number pair searched in both directions. findNamed looks a statement up by its text,
// so texts must differ there while values may repeat. featureKeyin_getPlaceKeyinFromElementType
// looks up by value, so there texts may repeat: types 1 and 2 both give "place cell icon".
struct Named
{
    const wchar_t* text;
    int            value;
};

bool sameText(const wchar_t* a, const wchar_t* b) { return noCase_equal(a, b); }

bool beginsWith(const wchar_t* text, const wchar_t* prefix)
{
    return noCase_startsWith(text, prefix);
}

/* the value of the row whose text is the whole statement, or -1 */
int findNamed(const Named* rows, size_t n, const wchar_t* statement)
{
    // Compares the whole statement, so "hatch" in kHatchAlso does not catch "hatch fence", and a
    // trailing ";" or argument prevents a match.
    for (size_t i = 0; i < n; i++)
        if (sameText(rows[i].text, statement))
            return rows[i].value;
    return -1;
}

/* the 1-based position of the statement in a list of texts (null rows skipped), or -1 */
int findIndexed(const wchar_t* const* texts, size_t n, const wchar_t* statement)
{
    for (size_t i = 0; i < n; i++)
        if (texts[i] && sameText(texts[i], statement))
            return int(i) + 1;
    return -1;
}

/* out = text followed by ";\n" */
void writeStatement(wchar_t* out, const wchar_t* text)
{
    // No size is passed: out must hold the text plus three more characters, the ";", the line feed
    // and the terminator.
    wcscpy(out, text);
    wcscat(out, L";\n");
}

// Read from the settings on each call, so the meaning of a linear selector depends on the switch
// at that moment: selector 2 is "place bspline" with it off and "place block" with it on.
bool shapesAsLinear() { return gSettings.config.bCheckShapesAsLinear != 0; }

/* ---- Tables ---- */

const Named kElementTypePlace[] = {
    {L"place cell icon", 1},   {L"place cell icon", 2},   {L"place cell icon", 34},  {L"place cell icon", 35},
    {L"place line", 3},        {L"place smartline", 4},   {L"place smartline", 12},  {L"place smartline", 22},
    {L"place shape", 6},       {L"place shape", 14},      {L"place dialogtext", 7},  {L"place dialogtext", 17},
    {L"place curve icon", 11}, {L"place curve icon", 27}, {L"place ellipse icon", 15},
    {L"place arc icon", 16},   {L"place surface", 18},    {L"place surface", 24},    {L"place slab icon", 19},
    {L"place cone icon", 23},  {L"dimcreate linear size", 33}, {L"place mline", 36}, {L"attach tags", 37},
};

// A row's position, counted from 1, is the selector's value, so inserting or reordering rows
// changes the meaning of selectors already held. "place line" is 5 here but 8 in kLinearOn.
const wchar_t* const kLinearOff[] = {
    L"place arc",   L"place bspline", L"place composite", L"place curve",  L"place line",       L"place lstring",
    L"place parabola", L"place point", L"place smartline", L"place spiral", L"place Line2Points",
};
// The eleven commands of kLinearOff plus block, circle, ellipse, polygon and shape, merged in
// among them, which is why the two tables number the same command differently.
const wchar_t* const kLinearOn[] = {
    L"place arc",      L"place block",   L"place bspline",   L"place circle",  L"place composite", L"place curve",
    L"place ellipse",  L"place line",    L"place lstring",   L"place parabola", L"place point",    L"place polygon",
    L"place shape",    L"place smartline", L"place spiral",  L"place Line2Points",
};

const wchar_t* const kShape[] = {
    L"place block", L"place bspline", L"place circle", L"place ellipse", L"place polygon", L"place shape",
};

// The order carries meaning beyond the selector: three groups of eight (hatch, crosshatch, pattern
// area) and then the pattern line rows. featureKeyin_getHatchPlaceDialogFromKeyin derives the
// hatch kind from the position, so a row added inside a group would shift the kinds after it.
const wchar_t* const kHatch[] = {
    L"hatch icon", L"hatch element", L"hatch flood", L"hatch union", L"hatch intersection", L"hatch difference",
    L"hatch points", L"hatch fence",
    L"crosshatch icon", L"crosshatch element", L"crosshatch flood", L"crosshatch union",
    L"crosshatch intersection", L"crosshatch difference", L"crosshatch points", L"crosshatch fence",
    L"pattern area icon", L"pattern area element", L"pattern area flood", L"pattern area union",
    L"pattern area intersection", L"pattern area difference", L"pattern area points", L"pattern area fence",
    L"pattern line icon", L"pattern line element", L"pattern line scale", L"pattern line single",
    L"pattern line multiple",
};
// Values are 1-based positions in kHatch: the bare "hatch" counts as "hatch icon" and "pattern
// line" as "pattern line element". They must be renumbered if kHatch changes.
const Named kHatchAlso[] = {{L"hatch", 1}, {L"pattern line", 26}};

const wchar_t* const k3D[] = {
    L"place cone",     L"place cylinder", L"place dome",    L"place ellipticalconesolid", L"place ellipticalconesurface",
    L"place ellipsoid", L"place mesh",    L"place polyhedron", L"place pyramid",         L"place slab icon",
    L"place sphere",   L"place surface",  L"place torus",   L"place wedge",               L"terrainmodel import landxml",
};
// 10 is the position of "place slab icon" in k3D and must move with that row.
const Named k3DAlso[] = {{L"place slab", 10}};

/* selector 3 is the user's own command */
const wchar_t* const kText[] = {
    L"place dialogtext icon;\n", L"place text;\n", L"quillmarsh draftcmd placetext;\n", nullptr,
    L"place bilingualtext;\n",   L"place note;\n", L"place node icon;\n",
};

// Each row holds two statements, with their separators already in place. Row order must match
// kNoteMode, since a selector found there is written back from here.
const wchar_t* const kNote[] = {L"notemode note;place note;\n", L"notemode callout;place note;\n"};
// Only the mode statement tells the two kinds of note apart; the "place note" that follows it is
// the same for both, so it is not listed.
const wchar_t* const kNoteMode[] = {L"notemode note", L"notemode callout"};

const wchar_t* const kDim[] = {
    L"dimcreate element diameter",         L"dimcreate element diameterextended",
    L"dimcreate element diameterparallel", L"dimcreate element labelline",
    L"dimcreate element perpendicular",    L"dimcreate element radius",
    L"dimcreate element radiusextended",   L"dimcreate element size",
    L"dimcreate linear single",            L"dimcreate linear size",
    L"dimcreate linear stacked",           L"dimcreate angular arclocation",
    L"dimcreate angular arcsize",          L"dimcreate angular lines",
    L"dimcreate angular location",         L"dimcreate angular size",
    L"dimcreate ordinate",                 L"dimcreate center mark",
};
// Other spellings, valued by their position in kDim. Several may share one value, as "dimension
// element" and "dimension size" both do with 8. The builder writes only the kDim spelling, so a
// key-in read in one of these forms comes back as "dimcreate ...".
const Named kDimAlso[] = {
    {L"dimension diameter", 1},           {L"dimension diameter extended", 2},
    {L"dimension diameter parallel", 3},  {L"label line", 4},
    {L"dimension diameter perpendicular", 5}, {L"dimension radius", 6},
    {L"dimension radius extended", 7},    {L"dimension element", 8},
    {L"dimension size", 8},               {L"dimension linear", 9},
    {L"dimension location single", 10},   {L"dimension location stacked", 11},
    {L"dimension arc location", 12},      {L"dimension arc size", 13},
    {L"dimension angle lines", 14},       {L"dimension angle location", 15},
    {L"dimension angle size", 16},        {L"dimension ordinate", 17},
    {L"dimension center mark", 18},
};

// Taking the array by reference keeps its length known at compile time; a plain pointer is refused
// instead of giving a wrong count.
template <size_t N> constexpr size_t count(const wchar_t* const (&)[N]) { return N; }

/* a table's 1-based position of the statement, else the value of its other spellings, or -1 */
template <size_t N, size_t M>
int findWithOthers(const wchar_t* const (&texts)[N], const Named (&others)[M], const wchar_t* statement)
{
    // The main table wins; the other spellings are tried only after a miss. "dimension radius" is
    // not in kDim, so it gets its 6 from kDimAlso.
    int value = findIndexed(texts, N, statement);
    return value < 0 ? findNamed(others, M, statement) : value;
}

/* out emptied, then the selector's statement of a 1-based table with ";\n" */
int placeFromTable(wchar_t* out, int selector, const wchar_t* const* texts, size_t n)
{
    if (!out)
        return QX_ERROR;
    *out = 0;
    // out is already empty here, so a refused selector leaves no earlier text behind. The lower
    // bound is tested before the cast, because a negative number would turn into a huge size_t.
    if (selector < 1 || size_t(selector) > n || !texts[selector - 1])
        return QX_ERROR;
    writeStatement(out, texts[selector - 1]);
    return QX_SUCCESS;
}

/* a recognised selector into the caller's byte */
int giveSelector(UInt8* selector, int value)
{
    // A miss leaves the caller's byte as it was, so a statement that is not recognised does not
    // disturb an earlier selector. The test is against 0, not 1, because text selector 0 is a real
    // result.
    if (value < 0)
        return QX_ERROR;
    // With a null selector the call only answers whether the statement is recognised.
    if (selector)
        *selector = UInt8(value);
    return QX_SUCCESS;
}

/* ---- Chaining statements ---- */

const wchar_t kChooseElement[] = L"choose element";
// The trailing blank belongs to the prefix: chainDialog skips exactly this length to reach the
// command name, and chainKeyin puts the name straight after it.
const wchar_t kDraftFeature[] = L"Quillmarsh Draft ";

/* lead is "Quillmarsh DraftCmd PostPlace" (with "OrReset") or "Quillmarsh DraftCmd OnReset" */
int chainKeyin(wchar_t* out, size_t size, int mode, char* command, const wchar_t* lead)
{
    // Modes are 0 choose element, 1 a plain command, 2 a command behind kDraftFeature, 3 restart.
    // With the PostPlace lead, mode 2 and command "Wall" the result is "Quillmarsh DraftCmd
    // PostPlaceCmd Quillmarsh Draft Wall;" and a line feed.
    if (!out || size == 0 || mode < 0 || mode > 3)
        return QX_ERROR;
    std::wstring text(lead);
    if (mode == 3)
        text += L"Restart";
    else
    {
        text += L"Cmd ";
        if (mode == 0)
        {
            text += kChooseElement;
            // In this mode command is output, not input: its old content is replaced, and it must
            // hold at least 15 bytes. Modes 1 and 2 only read it.
            if (command)
                strcpy(command, "choose element");
        }
        else
        {
            if (mode == 2)
                text += kDraftFeature;
            // A null command is accepted and leaves the name empty, giving "Cmd ;".
            if (command)
            {
                // One wide character is reserved per byte, terminator included, since a multi-byte
                // character takes several bytes in the 8-bit text.
                size_t         bytes = strlen(command) + 1;
                std::wstring   wide(bytes, L'\0');
                symbText_fromField(wide.data(), bytes, command, bytes);
                // Appended through c_str() so that it stops at the first zero. Appending the
                // string object would carry its padding zeros along, and the copy into out would
                // then end before the ";".
                text += wide.c_str();
            }
        }
    }
    text += L";\n";
    // wcsncpy does not terminate a text that fills its count, hence the explicit zero after it. A
    // longer statement is cut to size - 1 characters, and a shorter one has the remainder zeroed,
    // so size must be the true capacity of out.
    wcsncpy(out, text.c_str(), size - 1);
    out[size - 1] = 0;
    return QX_SUCCESS;
}

/* lead as for chainKeyin without "OrReset"; orReset null where the statement has no such form */
int chainDialog(const wchar_t* statement, int* mode, char* command, size_t size, int* orReset, const wchar_t* lead)
{
    // Nothing is written to the caller's variables until the whole form has been accepted, so a
    // statement with another lead can be passed on to the next recogniser with its values intact.
    if (!statement || !mode || !command || size == 0 || !beginsWith(statement, lead))
        return QX_ERROR;
    const wchar_t* rest = statement + wcslen(lead);
    bool           withReset = false;
    // Must come before the "Cmd " and "Restart" tests, as the switch stands between the lead and
    // either word. When orReset is null the word stays in place and both tests then fail, which
    // refuses the statement.
    if (orReset && beginsWith(rest, L"OrReset"))
    {
        rest += 7;
        withReset = true;
    }
    int found;
    std::wstring name;
    if (!beginsWith(rest, L"Cmd "))
    {
        // The word must end the statement, so a remaining ";" is refused here, whereas the command
        // forms stop at it. command keeps its old text in this mode.
        if (!sameText(rest, L"Restart"))
            return QX_ERROR;
        found = 3;
    }
    else
    {
        rest += 4;
        // A prefix test: whatever follows is dropped and the fixed spelling is stored.
        if (beginsWith(rest, kChooseElement))
        {
            found = 0;
            name = kChooseElement;
        }
        else
        {
            found = 1;
            if (beginsWith(rest, kDraftFeature))
            {
                found = 2;
                rest += wcslen(kDraftFeature);
            }
            // The name runs to the first ";" or to the end, with blanks trimmed from both sides: "
            // Wall ;" gives "Wall". A name of blanks only becomes empty and is still accepted.
            const wchar_t* end = rest + wcscspn(rest, L";");
            while (rest < end && iswspace(*rest))
                rest++;
            while (end > rest && iswspace(end[-1]))
                end--;
            name.assign(rest, end);
        }
        symbText_toField(command, size, name.c_str());
    }
    *mode = found;
    // Only ever set, never cleared, so the caller must start it at 0. No null test is needed,
    // because withReset becomes true only when orReset was given.
    if (withReset)
        *orReset = 1;
    return QX_SUCCESS;
}

} // namespace

/* ---- Builders ---- */

int featureKeyin_getPlaceKeyinFromElementType(wchar_t* out, int hostElementType)
{
    if (!out)
        return QX_ERROR;
    // The first row with the type wins. The text is written without ";" and line feed, unlike the
    // statements from placeFromTable.
    for (const Named& row : kElementTypePlace)
        if (row.value == hostElementType)
        {
            wcscpy(out, row.text);
            return QX_SUCCESS;
        }
    // An unlisted type still yields a usable command; the error return is what distinguishes this
    // fallback from a real match such as type 4, which gives the same text.
    wcscpy(out, L"place smartline");
    return QX_ERROR;
}

int featureKeyin_getPlaceCellKeyin(wchar_t* out, int cellKind, int placement, bool rotated, bool interactive)
{
    static const wchar_t* const kOthers[] = {L"pattern area", L"place point", L"place terminator",
                                              L"tfplace compound cell", L"zrt place cellwithtype"};
    // A kind outside 0 to 5 reports success but leaves out untouched, so the caller should set out
    // beforehand.
    if (!out || cellKind < 0 || cellKind > 5)
        return QX_SUCCESS;
    // Kinds 1 to 5 take a fixed command, for example kind 3 gives "place terminator", and ignore
    // the other arguments. For kind 0, rotation overrides placement: placement 1 gives "place cell
    // absolute", but with rotated set it gives "place cell icon". Any placement other than 0 and 1
    // counts as relative.
    if (cellKind > 0)
        wcscpy(out, kOthers[cellKind - 1]);
    else if (placement == 0 || rotated)
        wcscpy(out, interactive ? L"place cell interactive" : L"place cell icon");
    else if (placement == 1)
        wcscpy(out, interactive ? L"place cell interactive absolute" : L"place cell absolute");
    else
        wcscpy(out, interactive ? L"place cell interactive relative" : L"place cell relative");
    return QX_SUCCESS;
}

int featureKeyin_getActiveCellKeyin(wchar_t* out, int cellKind, int placement, const wchar_t* cellName)
{
    if (!out || !cellName)
        return QX_ERROR;
    const wchar_t* lead;
    // The kinds are those of featureKeyin_getPlaceCellKeyin, so the two must stay in step: kind 2
    // pairs "place point" with "pt=", and kind 0 with placement 2 pairs "place cell relative" with
    // "ar=".
    switch (cellKind)
    {
    case 0:
    case 5: lead = placement == 2 ? L"ar=" : L"ac="; break;
    case 1: lead = L"ap="; break;
    case 2: lead = L"pt="; break;
    case 3: lead = L"lt="; break;
    case 4: lead = L"tfset active ccell "; break;
    default: return QX_SUCCESS;
    }
    wcscpy(out, lead);
    wcscat(out, cellName);
    return QX_SUCCESS;
}

int featureKeyin_getActiveCellScaleKeyin(wchar_t* out, int cellKind, const DPoint3d* scale, int decimals, bool x,
                                         bool y, bool z, double factor)
{
    // out is emptied next and then only appended to. With at most three statements of 64
    // characters it needs room for 193, terminator included.
    if (!out || !scale)
        return QX_SUCCESS;
    *out = 0;
    /* a statement is at most 64 characters; one that would be longer is left out */
    auto add = [&](const wchar_t* format, double value) {
        wchar_t one[65];
        int     n = swprintf(one, 65, format, decimals, value * factor);
        if (n > 0 && n <= 64)
            wcscat(out, one);
    };
    switch (cellKind)
    {
    case 0:
    case 2:
    case 4:
    case 5:
        // Compared exactly, before factor and rounding. Scales 2, 2, 2 with factor 0.5 and 3
        // decimals give the single "as=1.000;", while 2, 2, 3 give "xs=1.000;", "ys=1.000;" and
        // "zs=1.500;". Unchecked axes are left out, and with none checked out stays empty.
        if (x && y && z && scale->x == scale->y && scale->y == scale->z)
            add(L"as=%.*lf;\n", scale->x);
        else
        {
            if (x)
                add(L"xs=%.*lf;\n", scale->x);
            if (y)
                add(L"ys=%.*lf;\n", scale->y);
            if (z)
                add(L"zs=%.*lf;\n", scale->z);
        }
        break;
    case 1:
    case 3:
        // These kinds have a single scale: the first checked axis in the order x, y, z supplies
        // it, and z is used even when none is checked.
        add(cellKind == 1 ? L"ps=%.*lf;\n" : L"ts=%.*lf;\n", x ? scale->x : y ? scale->y : scale->z);
        break;
    default: break;
    }
    return QX_SUCCESS;
}

int featureKeyin_getChooseCellKeyin(wchar_t* out, int chooseCellMode, bool openFile, const wchar_t* file)
{
    if (!out)
        return QX_ERROR;
    switch (chooseCellMode)
    {
    case 1:
        // A null or empty file name falls back to loading the cell selector without a file, as
        // does openFile being off.
        if (openFile && file && *file)
        {
            wcscpy(out, L"mdl keyin cellsel cellsel file open ");
            wcscat(out, file);
        }
        else
            wcscpy(out, L"cellsel clear;mdl load cellsel");
        return QX_SUCCESS;
    case 2: wcscpy(out, L"Quillmarsh draftcmd selectcell dialog"); return QX_SUCCESS;
    case 3: wcscpy(out, L"show library"); return QX_SUCCESS;
    case 4: wcscpy(out, L"tfdialog compound cell"); return QX_SUCCESS;
    // out is left as it was for an unknown mode, not emptied.
    default: return QX_ERROR;
    }
}

int featureKeyin_getLinearPlaceKeyinFromDialog(wchar_t* out, int selector)
{
    return shapesAsLinear() ? placeFromTable(out, selector, kLinearOn, count(kLinearOn))
                            : placeFromTable(out, selector, kLinearOff, count(kLinearOff));
}

int featureKeyin_getShapePlaceKeyinFromDialog(wchar_t* out, int selector)
{
    return placeFromTable(out, selector, kShape, count(kShape));
}

int featureKeyin_getHatchPlaceKeyinFromDialog(wchar_t* out, int selector)
{
    return placeFromTable(out, selector, kHatch, count(kHatch));
}

int featureKeyin_get3DPlaceKeyinFromDialog(wchar_t* out, int selector)
{
    return placeFromTable(out, selector, k3D, count(k3D));
}

int featureKeyin_getTextPlaceKeyinFromDialog(wchar_t* out, int selector)
{
    if (!out)
        return QX_ERROR;
    *out = 0;
    // Counted from 0, unlike the other tables, so placeFromTable does not fit. The null row,
    // selector 3, is refused, leaving out empty. The rows already end in ";" and a line feed and
    // are copied as they are.
    if (selector < 0 || size_t(selector) >= count(kText) || !kText[selector])
        return QX_ERROR;
    wcscpy(out, kText[selector]);
    return QX_SUCCESS;
}

int featureKeyin_getNotePlaceKeyinFromDialog(wchar_t* out, int selector)
{
    if (!out)
        return QX_ERROR;
    *out = 0;
    if (selector < 1 || size_t(selector) > count(kNote))
        return QX_ERROR;
    wcscpy(out, kNote[selector - 1]);
    return QX_SUCCESS;
}

int featureKeyin_getDimPlaceKeyinFromDialog(wchar_t* out, int selector)
{
    // Differs from the other place builders: an unusable selector leaves out untouched, the return
    // is success either way, and the text has no closing ";".
    if (out && selector >= 1 && size_t(selector) <= count(kDim))
        wcscpy(out, kDim[selector - 1]);
    return QX_SUCCESS;
}

int featureKeyin_getPostPlaceKeyinFromDialog(wchar_t* out, size_t size, int mode, char* command, bool orReset)
{
    return chainKeyin(out, size, mode, command,
                      orReset ? L"Quillmarsh DraftCmd PostPlaceOrReset" : L"Quillmarsh DraftCmd PostPlace");
}

int featureKeyin_getOnResetKeyinFromDialog(wchar_t* out, size_t size, int mode, char* command)
{
    return chainKeyin(out, size, mode, command, L"Quillmarsh DraftCmd OnReset");
}

/* ---- Recognisers ---- */

int featureKeyin_getLinearPlaceDialogFromKeyin(UInt8* selector, const wchar_t* statement)
{
    if (!statement)
        return QX_ERROR;
    /* with the switch off the old numbering holds; shape-only commands keep their new numbers */
    int value = shapesAsLinear() ? -1 : findIndexed(kLinearOff, count(kLinearOff), statement);
    if (value < 0)
        value = findIndexed(kLinearOn, count(kLinearOn), statement);
    return giveSelector(selector, value);
}

int featureKeyin_getShapePlaceDialogFromKeyin(UInt8* selector, const wchar_t* statement)
{
    if (!statement)
        return QX_ERROR;
    return giveSelector(selector, findIndexed(kShape, count(kShape), statement));
}

int featureKeyin_get3DPlaceDialogFromKeyin(UInt8* selector, const wchar_t* statement)
{
    if (!statement)
        return QX_ERROR;
    return giveSelector(selector, findWithOthers(k3D, k3DAlso, statement));
}

int featureKeyin_getTextPlaceDialogFromKeyin(UInt8* selector, const wchar_t* statement)
{
    if (!statement)
        return QX_ERROR;
    int value = -1;
    // The short forms must match whole, so that a longer command merely starting with "place text"
    // is not taken for it; the icon forms and those below may carry further text. "place text
    // icon" gives 1, and so does "place text".
    if (sameText(statement, L"place dialogtext") || beginsWith(statement, L"place dialogtext icon"))
        value = 0;
    else if (sameText(statement, L"place text") || beginsWith(statement, L"place text icon"))
        value = 1;
    else if (sameText(statement, L"place node") || beginsWith(statement, L"place node icon"))
        value = 6;
    else if (beginsWith(statement, L"Quillmarsh draftcmd placetext") || beginsWith(statement, L"kestrand draftcmd placetext"))
        value = 2;
    else if (beginsWith(statement, L"place bilingualtext"))
        value = 4;
    return giveSelector(selector, value);
}

int featureKeyin_getNotePlaceDialogFromKeyin(UInt8* selector, const wchar_t* statement)
{
    if (!statement)
        return QX_ERROR;
    // Yields 1 or 2, the row of kNote that writes the same mode back.
    return giveSelector(selector, findIndexed(kNoteMode, count(kNoteMode), statement));
}

int featureKeyin_getDimPlaceDialogFromKeyin(UInt8* selector, const wchar_t* statement)
{
    if (!statement)
        return QX_ERROR;
    return giveSelector(selector, findWithOthers(kDim, kDimAlso, statement));
}

int featureKeyin_getHatchPlaceDialogFromKeyin(UInt8* hatchKind, UInt8* selector, const wchar_t* statement)
{
    if (!statement)
        return QX_ERROR;
    int value = findWithOthers(kHatch, kHatchAlso, statement);
    if (value < 0)
        return QX_ERROR;
    // Positions 1 to 24 fall into groups of eight: "crosshatch flood" is 11, and (11 - 1) / 8
    // gives kind 1. Everything after 24 is kind 3, however many pattern line rows there are. The
    // selector remains the position in the whole table, so the builder needs no kind.
    if (hatchKind)
        *hatchKind = UInt8(value <= 24 ? (value - 1) / 8 : 3);
    return giveSelector(selector, value);
}

int featureKeyin_getPostPlaceDialogFromKeyin(const wchar_t* statement, int* mode, char* command, size_t size,
                                             int* orReset)
{
    /* the or-reset form is recognised even when the caller does not want the switch */
    int ignored = 0;
    return chainDialog(statement, mode, command, size, orReset ? orReset : &ignored, L"Quillmarsh DraftCmd PostPlace");
}

int featureKeyin_getOnResetDialogFromKeyin(const wchar_t* statement, int* mode, char* command, size_t size)
{
    // The null orReset means the "OrReset" form is not accepted after this lead.
    return chainDialog(statement, mode, command, size, nullptr, L"Quillmarsh DraftCmd OnReset");
}
