/* Drafting a feature: the pick dispatcher, the statement sender and the small tools and
   key-ins around them. */
#include "draft.h"
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>
#include "conformDialog.h"
#include "conformDisplay.h"
#include "conformMatch.h"
#include "comConfig.h"
#include "dialogClose.h"
#include "draftByRanges.h"
#include "draftDialog.h"
#include "draftDialogAccess.h"
#include "draftFeature.h"
#include "draftState.h"
#include "errorMsg.h"
#include "featureDefaultName.h"
#include "featureEdit.h"
#include "featureElmTypes.h"
#include "featureForest.h"
#include "featureKeyinParse.h"
#include "featureSymbText.h"
#include "fileDict.h"
#include "fteDialogAccess.h"
#include "ftm.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mdlInput.h"
#include "mdlModelRef.h"
#include "mdlOutput.h"
#include "mdlParams.h"
#include "mdlSelect.h"
#include "mdlState.h"
#include "mdlTcb.h"
#include "qxData.h"
#include "qxDialogMsgBox.h"
#include "qxDialogWindows.h"
#include "qxLevel.h"
#include "qxStringMatch.h"
#include "qxTChar.h"
#include "qxTextStyle.h"
#include "reportDialog.h"
#include "server.h"
#include "toolsDrawingScale.h"
#include "users.h"
#include "winCrt.h"

/* the host's annotation-scale lock and the model flag saying the model uses one */
#define DRAFT_LOCK_ANNOTATIONSCALE  520
#define DRAFT_MODELFLAG_ANNOTATION  38
/* the tool settings' flags word: the flag aax=/aay= steer and its three-bit field */
#define DRAFT_TOOLFLAG_MIRROR       0x400u
#define DRAFT_TOOLFLAG_FIELD        0x3800u
#define DRAFT_TOOLFLAG_FIELD_800    0x800u
#define DRAFT_TOOLFLAG_FIELD_1000   0x1000u
/* the conform-to-selection tool's command and prompt in the message list */
#define DRAFT_MSG_ConformSelection  3
#define DRAFT_MSG_Prompt            100
#define DRAFT_TOOLS_DIALOGSTOFRONT  0x03111A0000000000ULL
#define DRAFT_LINESPACE_ATLEAST     3
#define DRAFT_KEYIN_CHARS           8192
/* the deferred text's room: the 32-bit builds keep half */
#if QX_WIDE_TEXT
#define DRAFT_DEFERRED_CHARS 1024
#else
#define DRAFT_DEFERRED_CHARS 512
#endif

namespace draftfeature {

using Text = std::wstring;

// Created on the first call and kept for the life of the process, so that number() reads '.' as
// the decimal point under any user locale.
_locale_t cLocale()
{
    static _locale_t c = _create_locale(LC_ALL, "C");
    return c;
}

// Text that does not start with a number gives 0, and whatever follows the number is ignored.
double number(const Text& text) { return _wcstod_l(text.c_str(), nullptr, cLocale()); }

/* "%f": six decimals with a '.' whatever the user's locale */
Text fixed(double value)
{
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return Text(buffer, r.ptr);
}

// Case is ignored. A text shorter than the prefix does not match.
bool startsWith(const Text& text, const wchar_t* prefix)
{
    return _wcsnicmp(text.c_str(), prefix, std::wcslen(prefix)) == 0;
}

// One wide character per byte plus a terminator is enough for code page 1252. The result is cut at
// the first null, so the padding of a fixed-size field is dropped.
Text wide(const char* text, size_t bytes)
{
    Text out(bytes + 1, L'\0');
    qxData_wideFromCp1252Field(out.data(), out.size(), text, bytes);
    out.resize(std::wcslen(out.c_str()));
    return out;
}

Text wide(const char* text) { return text ? wide(text, std::strlen(text)) : Text(); }

Text trim(const Text& text)
{
    const size_t first = text.find_first_not_of(L" \t");
    if (first == Text::npos)
        return Text();
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

// Removes the given characters wherever they stand, not only at the ends; the key-in loop uses it
// to drop line breaks as well.
Text unquote(Text text, const wchar_t* quotes)
{
    Text out;
    for (wchar_t c : text)
        if (!std::wcschr(quotes, c))
            out += c;
    return out;
}

/* 'Main St' or "Main St" as Main St; an apostrophe inside stays */
Text withoutEnclosingQuotes(const Text& text)
{
    if (text.size() >= 2 && (text[0] == L'\'' || text[0] == L'"') && text.back() == text[0])
        return text.substr(1, text.size() - 2);
    return text;
}

void send(const Text& keyin, int literal = 0, int source = DRAFT_KEYIN_SOURCE)
{
    mdlInput_sendSynchronizedKeyinFrom(keyin.c_str(), literal, INPUTQ_EOQ, nullptr, source);
}

// Four TChar per character leave room for a multibyte conversion, and the last element is kept out
// of the conversion's reach as terminator.
void showBox(int boxId, const Text& text)
{
    std::basic_string<TChar> t(text.size() * 4 + 1, 0);
    qxTChar_fromwcs(t.data(), text.c_str(), t.size() - 1);
    errorMsg_logMessage(t.c_str(), boxId, MSGBOX_ICON_WARNING, false);
}

/* false, with the template warning shown, when the feature may not be placed in the model */
bool allowedInModel(const QXLIB_SYMBOLOGYFEATURE* feature, DgnModelRefP model)
{
    TChar message[2048] = {0};
    if (feature_isAllowedInModel(feature, model, message))
        return true;
    WChar text[2048] = L"";
    qxTChar_towcs(text, message, 2047);
    showBox(-119, text);
    return false;
}

// A Drafting dialog's slot keeps the root of its feature tree as an integer in runData. A dialog
// without a slot gives null.
QXLIB_SYMBOLOGYFEATURE* slotRoot(MSDialog* db)
{
    const int slot = draftDialog_getSlot(db);
    if (slot < 0)
        return nullptr;
    return reinterpret_cast<QXLIB_SYMBOLOGYFEATURE*>(static_cast<uintptr_t>(gSettings.dialog.draft.dialog[slot].runData));
}

/* the Drafting dialog that last received a message */
MSDialog* currentDialog()
{
    // An open dialog found by draftDialog_get is preferred. The remembered pointer can outlast its
    // window, so it is used only while the host still knows it as valid.
    if (MSDialog* db = draftDialog_get(false))
        return db;
    MSDialog* db = gSettings.dialog.draft.pDialog;
    return db && mdlWindow_isValid(db) ? db : nullptr;
}

/* ---- the statement sender ---- */

/* "Exact" 0, "Automatic" 1, "From Line Top" 2, "At Least" 3, anything else 0 */
int lineSpaceType(const Text& name)
{
    static const wchar_t* const names[] = {L"Exact", L"Automatic", L"From Line Top", L"At Least"};
    const Text n = trim(name);
    for (int i = 0; i < 4; ++i)
        if (_wcsicmp(n.c_str(), names[i]) == 0)
            return i;
    return 0;
}

// The state carried through the statements of one key-in. statement() passes each one down a chain
// of rewrites until one of them handles it, and asItStands() sends what is left. The order of
// statements matters, since spaceType follows the "lspace" statements seen so far and deferred
// collects text that has to be sent after all of them.
struct Sender
{
    const QXLIB_SYMBOLOGYFEATURE* feature = nullptr;   /* null: the rewrites needing it are off */
    int          id = 0;
    DgnModelRefP model = nullptr;
    bool         scaling = false;
    double       scale = 1.0;
    int          spaceType = 0;
    bool         annotation = false;
    double       annotationScale = 1.0;
    Text         deferred;
    bool         deferredUsed = false;

    bool isNote() const { return feature && feature->dialog.iType == QXFEATURE_TYPE_Note; }

    // Pieces are joined with ';' and the total is cut to one less than the room: with 1000
    // characters held and a room of 1024, at most 23 more are added, the separator included.
    void defer(const Text& text)
    {
        Text piece = deferred.empty() ? text : L";" + text;
        if (deferred.size() + piece.size() > DRAFT_DEFERRED_CHARS - 1)
            piece.resize(DRAFT_DEFERRED_CHARS - 1 - std::min<size_t>(deferred.size(), DRAFT_DEFERRED_CHARS - 1));
        deferred += piece;
    }

    /* the drawing-scale rewrites; true when the statement was rewritten and sent */
    bool scaled(const Text& s)
    {
        static const wchar_t* const cellScales[] = {L"as=", L"xs=", L"ys=", L"zs=", L"ps=", L"ts="};
        for (const wchar_t* p : cellScales)
            if (startsWith(s, p))
            {
                // Only the first number counts, so "xs=1.5,2" is read as 1.5.
                Text raw = s.substr(3);
                raw = raw.substr(0, raw.find_first_of(L",;\n"));
                double value = number(raw);
                // Zero, which is also what unreadable text gives, is taken as a scale of 1.
                if (value == 0.0)
                    value = 1.0;
                // The drawing scale is applied only for a known feature whose settings allow it:
                // "as=2" at scale 50 then goes out as "as=100.000000". Otherwise the value is sent
                // unscaled, but still in the fixed form.
                if (feature && comSymb_draftScaleCellByDrawingScale(
                                   &feature->dialog.required, gSettings.dialog.draft.chooseCell.iApplyDrawingScale != 0))
                    value *= scale;
                send(s.substr(0, 3) + fixed(value));
                return true;
            }
        for (const wchar_t* p : {L"tw=", L"th=", L"tx="})
            if (startsWith(s, p))
            {
                // Text sizes take the drawing scale without further conditions: "th=0.1" at scale
                // 40 becomes "th=4.000000".
                send(s.substr(0, 3) + fixed(number(s.substr(3)) * scale));
                return true;
            }
        if (startsWith(s, L"lspace "))
        {
            send(s);
            // Remembered because the line space statements that follow are scaled or left alone
            // according to this type.
            spaceType = lineSpaceType(s.substr(7));
            return true;
        }
        for (const wchar_t* p : {L"ls=", L"active line space "})
            if (startsWith(s, p))
            {
                // An "At Least" spacing keeps its value, any other type is multiplied by the
                // scale. Both spellings go out as "ls=".
                double value = number(s.substr(std::wcslen(p)));
                if (spaceType != DRAFT_LINESPACE_ATLEAST)
                    value *= scale;
                send(L"ls=" + fixed(value));
                return true;
            }
        if (startsWith(s, L"linestyle scale "))
        {
            double value = number(s.substr(16));
            if (feature && feature->dialog.required.iLineStyleScaleByDrawingScale)
                value *= scale;
            send(L"linestyle scale " + fixed(value));
            return true;
        }
        return false;
    }

    // Adds a statement and replaces none: for "co=3" the colour's name is sent first as "active
    // color", then the chain goes on and sends "co=3" too. A colour that cannot be read or named
    // adds nothing.
    void colourName(const Text& s)
    {
        const size_t skip = startsWith(s, L"co=") ? 3 : startsWith(s, L"active color ") ? 13 : 0;
        if (!skip)
            return;
        unsigned      colour = 0;
        unsigned char rgb[3] = {0, 0, 0};
        wchar_t       name[256] = L"";
        if (qxSymb_getColourFromString(&colour, rgb, s.c_str() + skip) == QX_SUCCESS &&
            qxSymb_getColourAsStringExt(name, colour, rgb, false, model, 0) == QX_SUCCESS)
            send(Text(L"active color ") + name);
    }

    /* the dimension text statements; true when handled */
    bool dimensionText(const Text& s)
    {
        const bool height = startsWith(s, L"dimension text height ");
        if (height || startsWith(s, L"dimension text width "))
        {
            const Text   head = height ? L"dimension text height " : L"dimension text width ";
            const double value = number(s.substr(head.size()));
            // With an annotation scale above 1 the size is divided by it: a height of 2 at
            // annotation scale 50 is sent as 0.040000.
            if (annotation && annotationScale > 1.0)
                send(head + fixed(value / annotationScale));
            else
                send(s);
            // A note's own text gets the size as well, this time multiplied by the drawing scale
            // and taken from the undivided value. A product of zero or less is not sent.
            if (scaling && isNote() && value * scale > 0.0)
                send((height ? L"th=" : L"tw=") + fixed(value * scale));
            return true;
        }
        const bool colour = startsWith(s, L"dimension text color ");
        if (colour || startsWith(s, L"dimension text weight "))
        {
            send(s);
            // 21 and 22 are the lengths of the two prefixes, trailing blank included. A note
            // repeats the colour or weight for its text; an empty value is not passed on.
            const Text value = trim(s.substr(colour ? 21 : 22));
            if (isNote() && !value.empty())
                send((colour ? L"textstyle color " : L"wt=") + value);
            return true;
        }
        return false;
    }

    // Angles within 0.25 of 0 clear the mirror flag and those within 0.25 of 180 set it; any other
    // angle leaves the flags alone.
    void toolFlags(const Text& s, bool xAxis)
    {
        const double angle = number(s.substr(4));
        UInt32&      flags = tcb->toolSettingsFlags;
        const UInt32 field = flags & DRAFT_TOOLFLAG_FIELD;
        if (std::fabs(angle) <= 0.25)
        {
            // The field tells which axis set the mirror, so that a zero angle of one axis does not
            // undo the other's. Starting from a zero field, "aax=180" sets 0x400 and 0x800; a
            // following "aay=0" then finds the field non-zero and keeps the mirror, while "aax=0"
            // clears it.
            if (xAxis && (flags & DRAFT_TOOLFLAG_MIRROR) && (field == DRAFT_TOOLFLAG_FIELD_800 || field == DRAFT_TOOLFLAG_FIELD_1000))
                flags &= ~DRAFT_TOOLFLAG_MIRROR;
            if (!xAxis && (flags & DRAFT_TOOLFLAG_MIRROR) && field == 0)
                flags &= ~DRAFT_TOOLFLAG_MIRROR;
        }
        else if (std::fabs(angle - 180.0) <= 0.25)
            flags |= xAxis ? (DRAFT_TOOLFLAG_MIRROR | DRAFT_TOOLFLAG_FIELD_800) : DRAFT_TOOLFLAG_MIRROR;
        // The flags were written straight into the host's control block, so the tool settings have
        // to be told to show them.
        qxDialog_syncToolSettings();
    }

    /* text colour that a forced override match needs */
    void forcedTextColour()
    {
        // Needs a feature; the caller checks that. Nothing is added unless the feature checks its
        // colour, does not allow an override and the configuration asks for the forced match.
        const QXLIB_SYMBOLOGYDIALOG& d = feature->dialog;
        if (!d.checks.iColour || comSymb_allowColourOverride(&d) || !gSettings.config.bTextForceColourOverrideMatch)
            return;
        unsigned   level = 0;
        const Text levelName = wide(d.required.cLevelNameA, strnlen(d.required.cLevelNameA, sizeof d.required.cLevelNameA));
        qxLevel_getIdFromName(&level, levelName.c_str(), model, true, false);
        wchar_t name[256] = L"";
        if (qxSymb_getColourAsStringExt(name, d.required.iColour, d.required.rgbColour, false, model, level) == QX_SUCCESS)
        {
            // Deferred and not sent now, because the command that places the text is only sent
            // after this returns.
            defer(Text(L"textstyle color ") + name);
            deferredUsed = true;
        }
    }

    /* the statement kinds; false when the statement is still to be sent as it stands */
    bool kind(const Text& s)
    {
        // A comma as second character ends the matching here, so none of the prefixes below is
        // tried.
        if (s.size() > 1 && s[1] == L',')
        {
            send(s);
            return true;
        }
        if (startsWith(s, L"string="))
        {
            if (!feature)
                return false;
            // The text is held back until the other statements have gone out, since the placing
            // command must be running to receive it. Without a feature the placing method is
            // unknown and the statement is sent in its turn.
            deferredUsed = true;
            const int method = feature->dialog.biTextPlaceCommand;
            if (method == 0 || method == 4)
                defer(s);
            else
            {
                // For the other methods the bare text is wanted, without "string=" and its
                // enclosing quotes. It takes the place of anything deferred before it.
                deferred = withoutEnclosingQuotes(s.substr(7));
                deferred.resize(std::min<size_t>(deferred.size(), DRAFT_DEFERRED_CHARS - 1));
            }
            return true;
        }
        for (const wchar_t* p : {L"dimstyle active ", L"textstyle active "})
            if (startsWith(s, p))
            {
                // Quotes already there are removed and one pair is put back, so a style name with
                // blanks stays one argument and is never quoted twice. An empty name falls through
                // and is sent unchanged.
                const Text name = trim(unquote(s.substr(std::wcslen(p)), L"\""));
                if (name.empty())
                    return false;
                send(Text(p) + L"\"" + name + L"\"");
                return true;
            }
        if (startsWith(s, L"place dialogtext") || startsWith(s, L"wordprocessor `"))
        {
            if (feature)
                forcedTextColour();
            return false;
        }
        if (startsWith(s, L"place text"))
        {
            /* sent once more as it stands, below */
            send(s, 1, DRAFT_KEYIN_SOURCE_LITERAL);
            return false;
        }
        if (startsWith(s, L"place note"))
        {
            // Anything written after the command's two words is dropped.
            send(L"place note");
            return true;
        }
        if (startsWith(s, L"aax=") || startsWith(s, L"aay="))
        {
            // The flags are set before the statement itself goes out, which happens because false
            // is returned.
            toolFlags(s, startsWith(s, L"aax="));
            return false;
        }
        if (startsWith(s, L"Quillmarsh draftcmd selectcell dialog"))
        {
            if (!feature)
                return false;
            // Whatever follows "dialog" in the stored text is replaced by the id of the feature
            // being placed.
            send(L"Quillmarsh draftcmd selectcell dialog " + std::to_wstring(id));
            return true;
        }
        return false;
    }

    void asItStands(const Text& s)
    {
        if (!startsWith(s, L"lv="))
        {
            send(s);
            return;
        }
        const Text name = trim(unquote(s.substr(3), L"\""));
        char       promptState = 0;
        // Comes before the "lv=" statement, so that a level created here can be made active by it.
        comConfig_createMissingLevel(name.c_str(), true, &promptState);
        std::basic_string<TChar> t(name.size() * 4 + 1, 0);
        qxTChar_fromwcs(t.data(), name.c_str(), t.size() - 1);
        // A name with blanks or one that looks like a number is quoted: without quotes a level
        // called 12 could be taken for level number 12.
        if (name.find(L' ') != Text::npos || qxStringMatch_isNumeric(t.c_str(), true, false, false))
            send(L"lv=\"" + name + L"\"");
        else
            send(s);
    }

    void statement(const Text& s)
    {
        if (s.empty())
            return;
        // A statement that scaled() handles is finished and sees none of the rewrites below. With
        // no scale in use they all start at colourName().
        if (scaling && scaled(s))
            return;
        colourName(s);
        if (dimensionText(s))
            return;
        if (kind(s))
            return;
        asItStands(s);
    }
};

} // namespace draftfeature

/* ---- sending a feature's statements ---- */

int draft_callFeatureKeyin(const char* keyin, int id)
{
    using namespace draftfeature;
    // A null or empty key-in is the only failure reported. Once sending starts the result is 0, as
    // the sends give no answer.
    if (!keyin || !*keyin)
        return QX_ERROR;
    Text text = wide(keyin, strnlen(keyin, DRAFT_KEYIN_CHARS - 1));

    const DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    Sender sender;
    // An id below 1 or one missing from the forest leaves the feature null; the statements are
    // still sent, without the rewrites that depend on it.
    sender.feature = id > 0 ? feature_getById(gSettings.featureForest, id) : nullptr;
    sender.id = id;
    sender.model = mdlModelRef_getActive();
    sender.scale = ds.ActiveScale;
    // At scale 1.0 the whole scaling step is skipped, so its statements keep their original
    // spelling.
    sender.scaling = ds.UseScale && ds.ActiveScale != 1.0;
    // Starts from the host's current type, so that an "ls=" with no "lspace" before it is still
    // judged correctly.
    sender.spaceType = qxText_getActiveLineSpaceType();
    // Both are needed: the user's lock and the model's own flag.
    sender.annotation = mdlParams_getLock(DRAFT_LOCK_ANNOTATIONSCALE) &&
                        mdlModelRef_getModelFlag(sender.model, DRAFT_MODELFLAG_ANNOTATION) > 0;
    if (sender.annotation)
        sender.annotationScale = mdlModelRef_getEffectiveAnnotationScale(sender.model);

    size_t start = 0;
    for (;;)
    {
        const size_t semi = text.find(L';', start);
        Text         s = text.substr(start, semi == Text::npos ? Text::npos : semi - start);
        /* statements of a stored text are one to a line */
        s = unquote(s, L"\r\n");
        sender.statement(s);
        if (semi == Text::npos)
            break;
        start = semi + 1;
        // Stops when only line breaks remain after a ';', so "a;b;" followed by a line end sends
        // two statements.
        if (unquote(text.substr(start), L"\r\n").empty())
            break;
    }
    /* the text itself goes last, after the command that places it */
    if (sender.deferredUsed && !sender.deferred.empty())
        send(sender.deferred);
    return 0;
}

/* ---- the pick ---- */

int draft_matchConformFeature(QXLIB_SYMBOLOGYFEATURE* feature)
{
    // The candidate list belongs to a conform run, so without its dialog there is nothing to
    // choose from.
    if (!conformDialog_get() || !feature)
        return QX_ERROR;
    return conformDialog_selectMatchingFeature(gSettings.conformRun.candidateList, feature, &feature->dialog.required,
                                               &gSettings.dialog.conform.elementSymbology,
                                               gSettings.config.bCheckShapesAsLinear != 0);
}

int draft_callByFeature(MSDialog* window, QXLIB_SYMBOLOGYFEATURE* root, QXLIB_SYMBOLOGYFEATURE* feature,
                        const char* name, const char* keyin, int id)
{
    using namespace draftfeature;
    // The pick takes one of three ways: with the conform dialog open on an unmatched element it
    // matches that element to the feature, with an active selection it starts the
    // conform-to-selection tool, and otherwise it places the feature. The chosen way is kept in
    // iActiveCmdType and shown in the window title.
    if (feature && feature->dialog.iType == QXFEATURE_TYPE_Separator)
        return QX_ERROR;
    DICTIONARY_SETTINGS_DRAFT& draft = gSettings.dialog.draft;
    DgnModelRefP               model = mdlModelRef_getActive();
    const Text                 featureName = name ? wide(name) : Text();
    Text                       title;
    int                        result = 0;
    const bool                 conformOpen = conformDialog_get() != nullptr;

    // With the dialog open but no unmatched element the pick goes on to placing, because the
    // selection way requires the dialog to be closed.
    if (conformOpen && gSettings.conformRun.position.unmatchedFilePos != 0)
    {
        // The feature passed in wins; the id is looked up only when there is none.
        QXLIB_SYMBOLOGYFEATURE* match = feature ? feature : (id > 0 ? feature_getById(root, id) : nullptr);
        if (!match || !allowedInModel(match, model))
            return QX_ERROR;
        draft.iActiveCmdType = DRAFT_CMDTYPE_ConformChange;
        title = L"Conform Change to '" + featureName + L"'";
        result = draft_matchConformFeature(match);
    }
    else if (!conformOpen && SelectionSetManager::GetManager().IsActive() && feature &&
             feature->dialog.iType != QXFEATURE_TYPE_Command)
    {
        if (!allowedInModel(feature, model))
            return 0;
        draft.iActiveCmdType = DRAFT_CMDTYPE_ConformSelection;
        title = L"Conform to '" + featureName + L"'";
        // Only starts the tool. The elements are changed later, when the host calls draft_dataFunc
        // on a data point; draft_resetFunc ends the tool without changing them.
        mdlState_startPrimitive(draft_dataFunc, draft_resetFunc, DRAFT_MSG_ConformSelection, DRAFT_MSG_Prompt);
    }
    else
    {
        if (feature && !allowedInModel(feature, model))
            return QX_ERROR;
        draft.iActiveCmdType = DRAFT_CMDTYPE_Place;
        title = L"Place '" + featureName + L"'";
        // A known feature is sent at once. With only an id, the work is queued as the draft-by-id
        // command, which gets the id as text; with neither, a warning is shown.
        if (feature)
        {
            result = draft_callFeatureKeyin(keyin, id);
            // Follows the statements, as these settings have no key-in to set them.
            draft_setNonKeyinSettings(&feature->dialog);
        }
        else if (id < 1)
        {
            showBox(-97, L"Unknown feature activated in Draft menu.\n\nTry reloading the Feature Tables.");
            result = QX_ERROR;
        }
        else
            mdlDialog_cmdNumberQueue(0, DRAFT_CMD_DraftFeatureById, std::to_wstring(id).c_str(), nullptr);
    }

    if (window)
        mdlWindow_titleSet(window, title.c_str());
    // The dialog of the feature picked before is closed first. It opens again only when the new
    // feature is drafted by ranges, and it has to be open before its values are initialised.
    draftByRangesHooks_close();
    if (draftByRangesHooks_isFeatureDraftByRanges())
    {
        mdlDialog_open(0, DRAFT_DIALOGID_ByRanges);
        draftByRangesHooks_initialiseFeature();
    }
    return result;
}

/* ---- the conform-to-selection tool ---- */

void draft_dataFunc(DPoint3d*, int)
{
    using namespace draftfeature;
    // Runs on the tool's data point. The point itself is ignored: the feature comes from the
    // active id, name and key-in stored at the pick, and the elements from the selection.
    DICTIONARY_SETTINGS_DRAFT& draft = gSettings.dialog.draft;
    static QXLIB_SYMBOLOGYDIALOG work;
    // The record is static and keeps the last call's values, so it is reset before each use.
    work = QXLIB_SYMBOLOGYDIALOG{};
    QXLIB_SYMBOLOGYFEATURE* root = slotRoot(currentDialog());
    if (QXLIB_SYMBOLOGYFEATURE* feature = root ? feature_getById(root, draft.iActiveFeatureID) : nullptr)
        work = feature->dialog;
    else
    {
        // When the id is not in the dialog's tree, the symbology is worked out from the stored
        // key-in. The key-in does not supply the name, which is therefore copied separately and
        // terminated by hand.
        const Text keyin = wide(draft.cActiveKeyinA, strnlen(draft.cActiveKeyinA, sizeof draft.cActiveKeyinA));
        featureKeyin_getDialogFromKeyin(&work, keyin.c_str(), gSettings.config.bCheckShapesAsLinear != 0, true, true,
                                        nullptr, nullptr);
        std::memcpy(work.cNameA, draft.cActiveFeatureNameA, sizeof work.cNameA - 1);
        work.cNameA[sizeof work.cNameA - 1] = 0;
    }
    if (gSettings.config.bDraftByRanges && work.checks.iDraftByRanges)
    {
        /* the draft-by-ranges values in the form the symbology conversion reads */
        const DICTIONARY_SETTINGS_DRAFT_BYRANGES& from = draft.byRanges;
        static DICTIONARY_SETTINGS_BYRANGES ranges;
        ranges = DICTIONARY_SETTINGS_BYRANGES{};
        // The level comes from the feature itself, while the other values copied here come from
        // the by-ranges settings. Copying one byte less than the field keeps the zero of the reset
        // record as terminator.
        std::memcpy(ranges.cLevelNameA, work.required.cLevelNameA, sizeof ranges.cLevelNameA - 1);
        ranges.iColour = from.iColour;
        ranges.iWeight = from.iWeight;
        std::memcpy(ranges.cLineStyleNameA, from.cLineStyleNameA, sizeof ranges.cLineStyleNameA);
        ranges.dTextWidth = from.dTextWidth;
        ranges.dTextHeight = from.dTextHeight;
        ranges.dTextWidthUORs = from.dTextWidthUORs;
        ranges.dTextHeightUORs = from.dTextHeightUORs;
        ranges.cellScalePtS = from.cellScalePtS;
        std::memcpy(ranges.cDimStyleNameA, from.cDimStyleNameA, sizeof ranges.cDimStyleNameA);
        std::memcpy(ranges.cTextStyleNameA, from.cTextStyleNameA, sizeof ranges.cTextStyleNameA);
        std::memcpy(ranges.cTextFontNameA, from.cTextFontNameA, sizeof ranges.cTextFontNameA);
        ranges.iShowActualSize = from.iShowActualSize;
        ranges.dCurrentScale = from.dCurrentScale;
        ranges.iScaleLock = from.iScaleLock;
        // Writes the chosen values into the required symbology, so it has to come before the
        // selection is changed.
        featureSym_getSymbologyByRanges(&work.required, &ranges);
    }
    feature_setBySelection(&work);
    // One data point finishes the tool: the title and the default command are restored, then the
    // selection is released.
    draft_resetFunc();
    mdlSelect_freeAll();
}

// Serves as the tool's reset and as the last part of its data point. Without a Drafting dialog
// only the default command is started.
void draft_resetFunc()
{
    if (MSDialog* db = draftfeature::currentDialog())
    {
        mdlWindow_titleSet(db, L"Drafting Menu");
        conform_stop(false);
    }
    mdlState_startDefaultCommand();
}

/* ---- drafting by id, starting again, walking the shown features ---- */

void draftCmd_draftFeatureById(const MSWChar* unparsed)
{
    // Null or non-numeric text gives 0. That, like an id not in the forest, ends the command
    // without a message.
    const int id = unparsed ? int(std::wcstol(unparsed, nullptr, 10)) : 0;
    QXLIB_SYMBOLOGYFEATURE* feature = id > 0 ? feature_getById(gSettings.featureForest, id) : nullptr;
    if (!feature)
        return;
    draft_callFeatureKeyin(feature->dialog.cKeyinA, id);
    draft_setNonKeyinSettings(&feature->dialog);
}

int draft_initialise()
{
    // Only reopens a menu that is already open; otherwise the result is QX_ERROR and nothing is
    // touched.
    if (!draftDialog_firstOpen())
        return QX_ERROR;
    draftDialog_close(nullptr);
    return draftDialog_open(gSettings.featureForest) == 0 ? 0 : QX_ERROR;
}

static bool draftHiddenInMenu(const QXLIB_SYMBOLOGYFEATURE* feature)
{
    // Any one of these flags hides the feature. The short-menu flag below counts only while
    // draftDialog_isDraftMenuType() holds.
    if (feature->iFlags & (QXFEATURE_FLAG_HiddenInDraft | QXFEATURE_FLAG_HiddenInDraftAndConform | QXFEATURE_FLAG_Flagged))
        return true;
    return draftDialog_isDraftMenuType() && (feature->iFlags & QXFEATURE_FLAG_HiddenInShortMenu);
}

// Visits parents before children and skips a hidden feature together with everything below it. The
// first feature for which the callback returns non-zero ends the walk at every depth and is
// returned; null means the walk ran to its end or there was no callback.
QXLIB_SYMBOLOGYFEATURE* draft_modifyFeatureList(QXLIB_SYMBOLOGYFEATURE* first, DraftModifyFeatureFunc callback,
                                                void* userData)
{
    if (!callback)
        return nullptr;
    // userData, when given, must point to at least five UInt64 values, the fifth being a counter
    // that the walk saves and restores.
    UInt64* counter = userData ? static_cast<UInt64*>(userData) + 4 : nullptr;
    for (QXLIB_SYMBOLOGYFEATURE* f = first; f; f = f->pNext)
    {
        if (draftHiddenInMenu(f))
            continue;
        const UInt64 saved = counter ? *counter : 0;
        if (callback(f, userData))
            return f;
        if (f->pFirstChild)
            if (QXLIB_SYMBOLOGYFEATURE* stop = draft_modifyFeatureList(f->pFirstChild, callback, userData))
                return stop;
        // A change made by the callback is seen by the children but not by the next sibling: if it
        // raises the counter from 2 to 3, the children start at 3 and the sibling at 2 again.
        // After an early stop the value stays as it was.
        if (counter)
            *counter = saved;
    }
    return nullptr;
}

/* ---- the Drafting menu's open command ---- */

static void draftOpenByName(const MSWChar* unparsed)
{
    using namespace draftfeature;
    // The text must not be null; the open command calls this only with non-empty text.
    const Text name = trim(unquote(unparsed, L"\""));
    std::basic_string<TChar> t(name.size() * 4 + 1, 0);
    qxTChar_fromwcs(t.data(), name.c_str(), t.size() - 1);
    /* as chains and menus write it (with root, dots in names doubled), then looser */
    QXLIB_SYMBOLOGYFEATURE* feature = feature_getByFullName(gSettings.featureForest, t.c_str(), true, true);
    if (!feature)
        feature = feature_getByFullName(gSettings.featureForest, t.c_str(), true, false);
    if (!feature)
        feature = feature_getByFullName(gSettings.featureForest, t.c_str(), false, true);
    // Leaves before the active feature is touched, so a mistyped name does not disturb the current
    // one.
    if (!feature)
    {
        const Text text = L"Feature '" + name + L"' not found in current feature tables.";
        mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Warning, text.c_str(), nullptr, false);
        return;
    }
    DICTIONARY_SETTINGS_DRAFT& draft = gSettings.dialog.draft;
    // The active name, key-in and id are stored before the dispatcher runs, because the
    // conform-to-selection tool it may start reads them later.
    std::memcpy(draft.cActiveFeatureNameA, feature->dialog.cNameA, sizeof feature->dialog.cNameA);
    draft.cActiveFeatureNameA[sizeof draft.cActiveFeatureNameA - 1] = 0;
    std::memcpy(draft.cActiveKeyinA, feature->dialog.cKeyinA, sizeof draft.cActiveKeyinA);
    draft.cActiveKeyinA[sizeof draft.cActiveKeyinA - 1] = 0;
    draft.iActiveFeatureID = feature->iId;
    draftState_clearChain();
    // A null window means that no title is changed.
    draft_callByFeature(nullptr, gSettings.featureForest, feature, draft.cActiveFeatureNameA, draft.cActiveKeyinA,
                        feature->iId);
}

static void draftOpenMenu()
{
    // The login, the Drafting right and the closing of the file are settled first; a refusal at
    // any of them returns with the open menu left as it was.
    if (!loginDialog_loggedIn() && server_openConnectDialog() != QX_SUCCESS)
        return;
    if (!(gSettings.currentUser.iRights & USERS_RIGHT_Drafting))
    {
        errorMsg_noPrivilege(TEXT("Draft"));
        return;
    }
    if (!file_fileClose(false))
        return;
    draftDialog_close(nullptr);
    // The feature tables are checked again only when none of these dialogs is open, or when the
    // forest is empty and there would be nothing to show.
    const bool othersOpen = mdlDialog_find(FTEDIALOG_ID, nullptr) || conformDialog_get() ||
                            mdlDialog_find(REPORTDIALOG_ID, nullptr);
    if (!othersOpen || featureTable_isEmpty(gSettings.featureForest))
    {
        // The windows are closed before the tables are checked, and a failed check ends the
        // command with no Drafting menu open.
        dialog_closeAllWindows(true, false);
        if (ftm_checkFeatureTable(nullptr, false, true, true, false, 0, 0, true, false) != QX_SUCCESS)
            return;
    }
    draftState_clearChain();
    /* the steps after it still apply to what did open */
    if (draftDialog_open(gSettings.featureForest) != 0)
        draftfeature::showBox(-97, L"ERROR: Couldn't open Drafting Menu.");
    mdlWindow_organizeApplicationArea();
    // The second argument is a count, and the range includes both its first and last id.
    draftDialog_redockWindows(DRAFTDIALOG_FIRST_ID, DRAFTDIALOG_LAST_ID - DRAFTDIALOG_FIRST_ID + 1);
    // The user is prompted for a scale only when none could be obtained for the active model.
    DICTIONARY_SETTINGS_DRAWINGSCALE& scale = gSettings.dialog.tools.drawingScale;
    if (toolsDrawingScale_get(&scale.ActiveScale, scale.MultiScales, gSettings.config.cBorderSheetsP, false,
                              mdlModelRef_getActive()) != QX_SUCCESS)
        toolsDrawingScale_checkForScalePrompt();
    DICTIONARY_SETTINGS_DRAFT& draft = gSettings.dialog.draft;
    // -1 stands for a choice not yet made. Cancel leaves it at -1, so the question comes back the
    // next time the menu is opened; OK stores 1 or 0.
    if (draft.biSingleClickActivate == -1)
    {
        Int32 choice = 0;
        const int answer = qxDialogMsgBox_radioOKCancel(
            &choice, nullptr, L"Quillmarsh Drafting Options",
            L"Quillmarsh now has the option to choose between single-click and double-click activation for the "
            L"list-box.\n\nTo change this option at any time, use the menu item:\n Tools > Interface > List-Box "
            L"Activation.\n\nChoose your preferred list-box activation method:",
            L"Single-click", L"Double-click", nullptr, nullptr, nullptr, MSGBOX_ICON_INFORMATION);
        if (answer == ACTIONBUTTON_OK && choice == 0)
        {
            draft.biSingleClickActivate = 1;
            draft.biShowSingleClickHelp = true;
        }
        else if (answer == ACTIONBUTTON_OK)
            draft.biSingleClickActivate = 0;
    }
}

// With text the feature of that name is drafted, without text the menu is opened.
void draftDialog_openDraftingMenu(const MSWChar* unparsed)
{
    if (unparsed && *unparsed)
        draftOpenByName(unparsed);
    else
        draftOpenMenu();
    // Queued and not called directly, so the windows are brought forward after this command has
    // finished, whichever way it took.
    if (gSettings.config.bToolsReorderAllWindows)
        mdlDialog_cmdNumberQueue(0, DRAFT_TOOLS_DIALOGSTOFRONT, L"", nullptr);
}
