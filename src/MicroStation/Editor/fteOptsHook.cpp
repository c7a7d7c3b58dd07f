/* Focus help and value hints of the feature option dialogs. The help is one table keyed by
   item type and id (single ids and ranges); a row holds a fixed text, a text in one of the
   table's forms around a subject, a text chosen by a working-copy value, a hint builder,
   or a terminator template. */
#include "fteOptsHook.h"
#include <cstdio>
#include <cwchar>
#include <string>
#include "dialog.h"
#include "featureRecord.h"
#include "qxDebug.h"
#include "qxStringDynamic.h"
#include "qxStringMatchWildcards.h"
#include "qxTChar.h"

namespace {

using Hint = std::wstring;

/* shows the hint; an empty hint leaves the item as it was */
int fteOptsShow(MSDialog* dialog, const Hint& text)
{
    // A null dialog and an empty hint both end in QX_SUCCESS, so callers can pass on whatever a
    // choose function or fteOptsJoin returned without testing it. The status is the same on both
    // paths and does not tell whether a text was shown.
    if (!dialog || text.empty())
        return QX_SUCCESS;
    dialog_displayMLText(dialog, FTEOPTSHOOK_ITEM_Hint, text.c_str());
    return QX_SUCCESS;
}

// Turns a TChar text into the wide string that the hint item takes. The result owns its
// characters, so the source can be freed right after the call, as fteOptsShowGrowing and
// fteOptsHook_setRegExHint do.
Hint fteOptsFromT(const TChar* text)
{
    // A null text becomes an empty hint, because the length call below would read through the
    // pointer. This also covers a growing string that is still null after a successful append.
    if (!text)
        return Hint();
    // Room for four wide characters for each TChar, plus one that stays zero. A text of 3 TChars
    // gives 13 elements, of which the converter is offered 12.
    std::wstring out(std::char_traits<TChar>::length(text) * 4 + 1, L'\0');
    // The arguments are evaluated before resize runs, so the converter still works on the full
    // buffer and the string is cut to the returned count afterwards. Shrinking the buffer first
    // would also shrink the limit, which is taken from out.size().
    out.resize(qxTChar_towcs(out.data(), text, out.size() - 1));
    // Building the result from c_str() stops at the first zero, so the hint has no zeros inside it
    // even if the returned count covered one. Returning out itself could keep such a zero, and
    // text joined on later would stand behind it, where a reader of c_str() no longer looks.
    return out.c_str();
}

// Counterpart of fteOptsFromT for hints that are built in a growing TChar string: a fixed wide
// sentence is converted and added to *handle. The status of the add is handed back so that
// fteOptsAppendHint can stop at the first failure.
int fteOptsAppend(TChar** handle, const wchar_t* text)
{
    // Four TChars for each wide character leave room for characters that need several units after
    // conversion, and the extra element keeps the text terminated. The one-character sentence "\n"
    // gets 5 elements, 4 of them offered to the converter.
    std::basic_string<TChar> t(std::wcslen(text) * 4 + 1, TChar(0));
    qxTChar_fromwcs(t.data(), text, t.size() - 1);
    // c_str() hands over the text up to its first zero, so the unused tail of the buffer does not
    // count as part of it.
    return qxStringDynamic_add(handle, t.c_str());
}

/* the sentence of a value, or null outside the table */
const wchar_t* fteOptsPick(const wchar_t* const* texts, int count, int value)
{
    // The lower bound matters because the parameter is signed: a negative value would index in
    // front of the table. With a count of 5, value 4 gives the last sentence and 5 gives null. The
    // count must equal the length of the table passed with it. An entry inside the table may be
    // null too, as slot 3 of kTextOrigin is, and has the same effect as a value out of range.
    return value >= 0 && value < count ? texts[value] : nullptr;
}

// Without a sentence the opening is dropped as well, so the user does not get a general
// introduction with no word on the current value. The empty result then makes fteOptsShow do
// nothing.
Hint fteOptsJoin(const wchar_t* opening, const wchar_t* sentence)
{
    return sentence ? Hint(opening) + sentence : Hint();
}

/* ---- value texts ---- */

const wchar_t* const kTextOrigin[] = {
    L"'Any Point' means the user is free to place the text origin anywhere in the view.",
    L"'Origin of Last Element' means the text automatically locks to the origin point of the last element placed in "
    L"the model.",
    L"'End-point of Last Element' means the text automatically locks to the last point of the last linear element "
    L"(usually a line-string) placed in the model.",
    nullptr,
    L"'Start-point of Last Element' means the text automatically locks to the first point of the last linear element "
    L"(usually a line-string) placed in the model.",
};

// Indexed by the placement method, 0 to 4. The position in the table is the stored value, so a new
// method goes at the end, and the count of 5 in fteOptsHook_displayTextPlaceMethodHint has to grow
// with it.
const wchar_t* const kTextPlace[] = {
    L"'Dialog' means that the normal MicroStation Place Text dialog will be used to enter the text when drafting.",
    L"'Keyin' means that the text will be entered into the keyin window when drafting.",
    L"'Quillmarsh' means that the Quillmarsh Place Text dialog will be used to enter the text when drafting. This "
    L"placement method is required when a specific string format or case is required, or when the text origin or "
    L"offset is predefined.",
    L"'User Defined' means that a special command is used for enetring text, e.g. a VBA macro is launched prior to "
    L"entering the text when drafting. Any valid MicroStation keyin can be entered as the User Defined command to run.",
    L"'Bilingual Text' means that the Quillmarsh Bilingual Text dialog will be used to enter the text when drafting. "
    L"This command is used for entering dual-language text (e.g. English and French) in a design file.",
};

// Indexed by the cell origin mode, 0 to 4. The order runs parallel to kTextOrigin except at 3,
// which here means the start and end points and there has no sentence. In both tables 4 is the
// start point, so the empty slot over there must not be closed up.
const wchar_t* const kCellOrigin[] = {
    L"'Any Point' means the user is free to place the cell origin anywhere in the view.",
    L"'Origin of Last Element' means the cell automatically locks to the origin point of the last element placed in "
    L"the model.",
    L"'End-point of Last Linear Element' means the cell automatically locks to the last point of the last linear "
    L"element (usually a line-string) placed in the model.",
    L"'Start & End-points of Last Element' means the cell automatically locks to the first and last point of the last "
    L"linear element (usually a line-string) placed in the model.",
    L"'Start-point of Last Linear Element' means the cell automatically locks to the first point of the last linear "
    L"element (usually a line-string) placed in the model.",
};

// Indexed by iCellKind, 0 to 5, when reached through buildCellPlace. The six sentences go with the
// count of 6 in fteOptsHooks_setCellPlaceMethodHint.
const wchar_t* const kCellPlace[] = {
    L"'Placement Cell' is the normal way to place a free-standing cell in the current model.",
    L"'Pattern Cell' is used for patterning an area.",
    L"'Active Point' will start the place active point command.",
    L"'Line Terminator' starts the place terminator command.",
    L"'Triforma Compound Cell' starts the standard Triforma command to place compound cells. This option will do "
    L"nothing if Triforma is not loaded.",
    L"'ZRT Cell with Type' places a normal cell with the option to automatically place a piece of text specifying the "
    L"type (A-Z) for use as a footnote. This is usually only useful for placing street light cells that refer back to "
    L"a legend for use in the ZRT Tools use by Brennoch.",
};

// Indexed by biChooseCellMode, 0 to 3. Nothing but the position ties a sentence to its value, so a
// reordered table would describe the wrong choice without any error.
const wchar_t* const kCellChoose[] = {
    L"'Active Cell' is useful if the cell name is defined by the feature, or if you wish the user to choose the cell "
    L"by using the Place Active Cell dialog.",
    L"MicroStation Cell Selector' means that the cell can be chosen from the MicroStation Cell Selector dialog, which "
    L"provides a thumbnail view of all cells in the library.",
    L"'Quillmarsh Cell Selector' means that the cell can be chosen from the Quillmarsh Cell Selector dialog, which is "
    L"similar to the Cell Library Dialog except that it supports keyword filtering.",
    L"'Show Library Dialog' means that the standard MicroStation cell library dialog is displayed.",
};

// Shared by the wait command and the reset command: iPostPlaceMode and iOnResetMode both index it,
// 0 to 3. Slot 1, the user key-in, is also the value that fteOptsHook_showCommandTextHint tests
// for, so moving the sentences means changing that function too.
const wchar_t* const kCommandActions[] = {
    L"The 'Start the Default Command' option starts the MicroStation default command, which is usually the Element "
    L"Selection tool, however this is configurable in the MicroStation Preferences dialog under the 'Look and Feel' "
    L"category.",
    L"The 'Queue as User Keyin' option allows the administrator to define a user keyin that will be executed when the "
    L"command is triggered. This might be a call to a macro for further processing, or any other valid MicroStation "
    L"keyin.",
    L"The 'Queue Next Feature to Draft' allows the administrator to create a chain of features that will be drafted "
    L"one after the other. For example, the user might create a line representing a pipe, then some text to be placed "
    L"to describe the pipe guage, and then a valve represented by a cell symbol and then more text representing the "
    L"valve type.",
    L"The 'Restart Feature Chain Queue' restarts a chain of features from the first feature in the chain. Quillmarsh "
    L"remembers the first feature drafted in a feature chain and restarting the chain will call the first feature "
    L"again, allowing a multi-step drafting chain to be restarted.",
};

// Indexed by iWaitCommandOff, 0 to 5. Whatever the field's name suggests, its value selects a kind
// of event here, with 0 the creation of an element, and is not read as an on or off switch.
const wchar_t* const kWaitTypes[] = {
    L"The 'Wait for Element Create' option will trigger after the user has added a new element to the active model.",
    L"The 'Wait for Element Delete' option will trigger after the user has deleted an existing element from the "
    L"active model.",
    L"The 'Wait for Element Modify' option will trigger after the user has modified an existing element in the active "
    L"model.",
    L"The 'Wait for Selection Set' option will trigger after the user has confirmed a selection set in a view window.",
    L"The 'Wait for Datapoint' option will trigger after the user has confimed a datapoint (usually left-mouse button "
    L"click) in a view window.",
    L"The 'Wait for Reset' option will trigger after the user has clicked reset (usually right-mouse button click) in "
    L"a view window.",
};

// The order is that of the item ids in three rows of kFocusRows: toggles 35385-35389, option
// buttons 37181-37185 and text items 36670-36684. fteOptsRowText computes the index from the id
// without a bounds check, so those rows must not span more terminators than there are names here.
const wchar_t* const kTerminators[] = {L"arrow head", L"stroke", L"origin", L"dot", L"note"};

/* ---- value-chosen rows ---- */

const QXLIB_SYMBOLOGYDIALOG& optsWc() { return symbologyDialog; }

// Text for option button 37007. The choose functions read the working copy at the moment they are
// called, so the sentence follows the value held then. The dialog argument belongs to the
// signature in FocusRow and stays unnamed where the text does not depend on it.
Hint chooseLineSpacing(MSDialog*)
{
    static const wchar_t* const t[] = {
        L"'Exact' is the recommended default: the distance between lines is the top of the line plus the line spacing "
        L"plus the baseline. It is set in the Text Style dialog.",
        L"'Automatic' uses the same formula as 'Exact' and differs from it only for vertical text. It is set in the "
        L"Text Style dialog.",
        L"'From Line Top' measures the line spacing from the top of one line to the top of the next. It is set in the "
        L"Text Style dialog.",
        L"'At Least' makes the line spacing a minimum, raised where a line needs more room. It is set in the Text "
        L"Style dialog.",
    };
    // Type 2 gives the opening followed by the 'From Line Top' sentence. A type outside 0 to 3,
    // such as 4, gives an empty hint.
    return fteOptsJoin(L"Defines how the line spacing is interpreted for the current feature. ",
                       fteOptsPick(t, 4, optsWc().required.iLineSpacingType));
}

// Text for option button 37114. Conform is described as able to replace data for mode 0 alone,
// because the three partial matches do not say what the whole value should be.
Hint chooseUserDataMatch(MSDialog*)
{
    static const wchar_t* const t[] = {
        L"'Equals' means the whole user data must match. The Conform tool may replace missing data with 'Change' or "
        L"'Change All'.",
        L"'Contains' means the defined data must appear somewhere in the user data. Conform cannot replace the data, "
        L"because only part of the value is defined.",
        L"'Begins With' means the user data must start with the defined data. Conform cannot replace the data, because "
        L"only part of the value is defined.",
        L"'Ends With' means the user data must end with the defined data. Conform cannot replace the data, because "
        L"only part of the value is defined.",
    };
    return fteOptsJoin(L"Defines the logical operation to use when performing a match on the user data contents. ",
                       fteOptsPick(t, 4, optsWc().required.iUserDataMatchMode));
}

// Text for option button 37116, which concerns checking. Drafting has its own mode and its own
// function, chooseCellScaleDraft. The two sets of choices correspond at 0 and 1 but differ at 2,
// where checking accepts either scale and drafting leaves the choice to the user.
Hint chooseCellScaleCheck(MSDialog*)
{
    static const wchar_t* const t[] = {
        L"'Always' means the cell scale is checked as a multiple of the active drawing scale.",
        L"'Never' means the cell scale is checked exactly as defined.",
        L"'Allow Either' means the cell scale may be either the defined scale or a multiple of the drawing scale.",
    };
    return fteOptsJoin(L"Defines whether to scale the cell by the active drawing scale or not, when checking. ",
                       fteOptsPick(t, 3, optsWc().required.iCellScaleMode));
}

// Text for option button 37117, read from iDraftScaleMode and not from the iCellScaleMode of the
// checking hint. With a defined scale of 2 and a drawing scale of 50, the texts mean a cell placed
// at 100 for value 0 and at 2 for value 1.
Hint chooseCellScaleDraft(MSDialog*)
{
    static const wchar_t* const t[] = {
        L"'Always' means the cell is placed at the defined scale multiplied by the active drawing scale.",
        L"'Never' means the cell is placed at the defined scale.",
        L"'User Definable' lets the user choose when placing; only the Quillmarsh Cell Selector supports it.",
    };
    return fteOptsJoin(
        L"Defines whether to scale the cell by the active drawing scale or not, when placed using the Drafting Menu. ",
        fteOptsPick(t, 3, optsWc().required.iDraftScaleMode));
}

// Text for option button 37118. biCellTagsRequired is a field of the working copy itself, whereas
// the other choose functions that read a value take it from the required part.
Hint chooseCellTags(MSDialog*)
{
    switch (optsWc().biCellTagsRequired)
    {
    case 1:
        return L"Defines whether the cell must have tags attached to it or not. If it must have tags, then a cell with "
               L"no defined tags will be reported as an error. In this case Conform-Change will not succeed until the "
               L"user manually places the correct tag on the cell.";
    case 0:
        return L"Defines whether the cell must have tags attached to it or not. If it must not have tags, then a cell "
               L"with tags will be reported as an error. Any tags in the cell instance or the cell definition in the "
               L"library will be removed upon Conform-Change.";
    // A value other than 0 or 1 has no text, and the empty hint leaves the item unchanged.
    default:
        return Hint();
    }
}

// Text for option button 37119. The choice is packed into bits 6 and 7 of iCellFlags, next to the
// level mode in bits 4 and 5 that chooseCellLevelMode reads. The annotation flag of
// chooseAnnotationCell is bit 12 of the same word.
Hint chooseTagTreatment(MSDialog*)
{
    static const wchar_t* const t[] = {
        L"'Allow User to Choose Tags' means the user is asked which tags to keep.",
        L"'Use Cell Library Tags' means the tags of the cell instance are discarded and the tags of the library cell "
        L"are used.",
        L"'Use Cell Instance Tags' means the tags of the cell instance are kept and the tags of the library cell are "
        L"discarded.",
    };
    // Shifting by 6 and masking with 3 isolates the two bits: flags of 0x90 give 2, the tags of
    // the cell instance. With both bits set the value is 3, for which this table of three has no
    // sentence, so nothing is shown.
    return fteOptsJoin(L"Defines how to treat tag data on the cell in Conform. ",
                       fteOptsPick(t, 3, (optsWc().required.iCellFlags >> 6) & 3));
}

// Text for option button 37014. Zero alone reads as a point cell. Any other value of iGraphicCell
// is described as a graphic cell, so the result is never empty.
Hint chooseCellType(MSDialog*)
{
    return Hint(L"Defines the type of the cell. This affects only checking and not drafting, as the cell type is set "
                L"by the original cell in the library. ") +
           (optsWc().required.iGraphicCell == 0
                ? L"'Point Cell' means the cell takes the active symbology when placed."
                : L"'Graphic Cell' means the cell keeps the symbology of its components.");
}

// Text for option button 37015, taken from bits 4 and 5 of iCellFlags.
Hint chooseCellLevelMode(MSDialog*)
{
    // Each of the four values of the two-bit field has an entry. Both 2 and 3 are described as
    // relative placement, so the sentence stands twice and 3 does not end in an empty hint as it
    // does in chooseTagTreatment.
    static const wchar_t* const t[] = {
        L"'User Defined' leaves the level mode to the user's active settings.",
        L"'Place Absolute' places the cell's components on the levels they were defined on.",
        L"'Place Relative' places the cell's components on levels relative to the active level.",
        L"'Place Relative' places the cell's components on levels relative to the active level.",
    };
    // Flags of 0x90 give 0x90 >> 4 = 9, and 9 & 3 = 1, absolute placement. Without the mask the
    // tag bits above would reach the index, and 9 lies outside the table.
    return fteOptsJoin(L"Defines the default cell level mode for Graphic Cells when Drafting only. ",
                       fteOptsPick(t, 4, (optsWc().required.iCellFlags >> 4) & 3));
}

// Text for option button 37188, about what checking demands. It reads iAnnotationScaleOn, a
// different field from the iAnnotationScaleLock that chooseAnnotationDefault uses for the default
// state of the lock.
Hint chooseAnnotationCheck(MSDialog*)
{
    static const wchar_t* const t[] = {
        L"'Off' means the annotation scale lock is not checked.",
        L"'On' means an annotation cell without the annotation scale lock is reported as an error.",
    };
    // Values other than 0 and 1 give no hint here.
    return fteOptsJoin(
        L"Defines whether the cell must have the annotation scale lock turned on for annotation cells, when checking. ",
        fteOptsPick(t, 2, optsWc().required.iAnnotationScaleOn));
}

// Text for option button 37189. The value 1 counts as ON and every other value is described as
// OFF, so unlike chooseAnnotationCheck this function always returns a text.
Hint chooseAnnotationDefault(MSDialog*)
{
    return optsWc().required.iAnnotationScaleLock == 1
               ? L"This options controls the default status of the annotation scale lock. When it is ON, the current "
                 L"text, cell or dimension is scaled by the active annotation scale."
               : L"This options controls the default status of the annotation scale lock. When it is OFF, the current "
                 L"text, cell or dimension is not scaled by the active annotation scale.";
}

// Text for option button 37190. Bit 12 of iCellFlags decides alone, whatever the tag and level
// bits hold: 0x1090 gives 'Yes' and 0x0090 gives 'No'.
Hint chooseAnnotationCell(MSDialog*)
{
    return Hint(L"Defines whether the cell must have the 'Is Annotation' toggle turned on, when checking. ") +
           ((optsWc().required.iCellFlags & 0x1000) ? L"'Yes' means the cell must be an annotation cell."
                                                 : L"'No' means the cell need not be an annotation cell.");
}

// Text for text item 36710. The item serves two purposes: with hatch type 2 its number is the
// spacing of rows, otherwise the spacing of hatch lines. chooseHatchSpacing2 makes the same test
// for the partner item 36711, so the two conditions have to change together.
Hint chooseHatchSpacing1(MSDialog*)
{
    return optsWc().required.biHatchType == 2 ? L"This text item specifies the required row spacing in master units."
                                              : L"This text item specifies the required hatch spacing in master units.";
}

// Text for text item 36711, the second number of the pair: columns for hatch type 2, the
// cross-hatch for every other type.
Hint chooseHatchSpacing2(MSDialog*)
{
    return optsWc().required.biHatchType == 2
               ? L"This text item specifies the required column spacing in master units."
               : L"This text item specifies the required cross-hatch in master units.";
}

// Toggle 35670 has one row in kFocusRows but two meanings, so its id alone cannot select the
// sentence. This is the one choose function that looks at the dialog, and it reads no working-copy
// value.
Hint chooseProportional(MSDialog* dialog)
{
    // Text item 36267 is described in kFocusRows as the cell X scale, so a dialog that has it is
    // treated as a cell dialog. Any dialog without it gets the text about width and height.
    if (mdlDialog_itemGetByTypeAndId(dialog, RTYPE_Text, 36267, 0))
        return L"If ON, then cell scale must be proportional in all axes (e.g. 1 x 1 or 25 x 25). This only affects "
               L"checking and not drafting, and can be enabled even if cell scale is not defined.";
    return L"If ON, then text size must be proportional (i.e. the same) for width and height. This only affects "
           L"checking and not drafting, and can be enabled even if text size is not defined.";
}

/* ---- builder rows ---- */

const TChar* const kTemplateLead =
    TEXT("This option defines whether the template string above contains wildcards or regular expressions. If it is "
         "set to 0, then the string will have to match one or more predefined strings exactly. ");
// Lead for the range strings, used by option button 37218 as kTemplateLead is by 37021. Both are
// TChar texts because fteOptsHook_setRegExHint takes its lead in that type. It ends with a blank
// and no line break, since the line naming the level brings its own.
const TChar* const kRangeLead =
    TEXT("This option defines whether the range strings above contains wildcards or regular expressions. For example, "
         "your level name range may allow u ndefined level names if they are preceded by an allowed prefix, such as "
         "'G-USERDEFINED-'. If it is set to 0, then all strings will be treated as literal and no special characters "
         "will be interpreted as wildcard characters or regular expressions. ");

// The functions from here on give the hint functions the one-argument form that FocusRow::build
// needs, mostly by supplying the working-copy value. Their status is dropped, as
// fteOptsHook_showFocusHelp returns QX_SUCCESS after a hit in any case. This one passes no value
// because its hint function reads the field itself.
void buildCellChoose(MSDialog* d) { fteOptsHook_displayCellChooseMethodHint(d); }
// The level comes from iTextWildcardLevel, while buildRangeWildcards takes iRangeWildcardLevel.
// The template string and the range strings have separate levels, so lead and level must be
// changed as a pair.
void buildTemplateWildcards(MSDialog* d) { fteOptsHook_setRegExHint(d, kTemplateLead, optsWc().iTextWildcardLevel); }
void buildRangeWildcards(MSDialog* d) { fteOptsHook_setRegExHint(d, kRangeLead, optsWc().iRangeWildcardLevel); }
void buildTextPlace(MSDialog* d) { fteOptsHook_displayTextPlaceMethodHint(d, optsWc().biTextPlaceCommand); }
void buildTextOrigin(MSDialog* d) { fteOptsHook_displayTextDraftOriginModeHint(d, optsWc().iTextOrigin); }
void buildCellPlace(MSDialog* d) { fteOptsHooks_setCellPlaceMethodHint(d, optsWc().iCellKind); }
void buildCellOrigin(MSDialog* d) { fteOptsHook_setCellDraftOriginModeHint(d, optsWc().iPlaceCellOrigin); }

// Shows a hint that one of the fteOptsHook functions appends piece by piece. The growing string
// belongs to this function: it starts it as null, lends the handle to append and releases it at
// the end.
void fteOptsShowGrowing(MSDialog* d, int (*append)(TChar**))
{
    TChar* hint = nullptr;
    // An error means that the current value has no sentence or that an append failed, possibly
    // with the opening already in the string. A partial text is not shown.
    if (append(&hint) == QX_SUCCESS)
        fteOptsShow(d, fteOptsFromT(hint));
    // This stands outside the test because a failed append can leave text behind. The hint was
    // converted to a wide string of its own before, so the release must stay after the display.
    qxStringDynamic_free(&hint);
}
// Combo boxes 38123, 38124 and 38125 differ in the append function they hand over, and
// fteOptsShowGrowing does the rest. The append functions are also declared for use outside this
// table, which is why they fill a string and do not display it.
void buildWaitCommand(MSDialog* d) { fteOptsShowGrowing(d, fteOptsHook_setWaitCommandComboHint); }
void buildWaitType(MSDialog* d) { fteOptsShowGrowing(d, fteOptsHook_setWaitCommandTypeComboHint); }
void buildResetCommand(MSDialog* d) { fteOptsShowGrowing(d, fteOptsHook_setResetCmdComboHint); }
// Text items 36718 and 36719 share one hint function that tells them apart by id. FocusRow::build
// has no id parameter, so the two adapters below each supply their own.
void buildCommandText(MSDialog* d, Int32 id) { fteOptsHook_showCommandTextHint(d, id); }
void buildWaitText(MSDialog* d) { buildCommandText(d, 36718); }
void buildResetText(MSDialog* d) { buildCommandText(d, 36719); }

/* ---- the table ---- */

enum class Kind : UInt8
{
    Text,      /* the text as it stands */
    Match,     /* "If ON, then the current feature must match the defined <subject>." */
    TextMatch, /* "If ON, then the current text feature must match the defined <subject>." */
    ElmType,   /* "If ON, then the current feature will match <subject>." */
    Option,    /* "Defines the <subject> for the current feature." */
    Picker,    /* "Defines the <subject> that the feature must match." */
    Tab,       /* "This tab page allows the user to <subject>." */
    Chosen,    /* chosen by a working-copy value */
    Builder,   /* a hint builder shows its own text */
    TermSym,   /* 36670-36684: symbol, font, cell name by terminator */
    TermSeq,   /* one id per terminator, template in text */
    NotYet,    /* unfinished item */
    None,      /* no hint */
};

// One line of the help table. The macros below fill it by position, so the fields cannot be
// reordered without changing the macros. The kind decides which of text, choose and build is read;
// the macros set the function pointers that do not apply to null.
struct FocusRow
{
    UInt32         type;
    // Both bounds are inclusive, and a row for a single item has the same id in both. For TermSym
    // and TermSeq, first is also the base from which the terminator is counted, so it must be the
    // id that belongs to the arrow head.
    Int32          first, last;
    Kind           kind;
    // Holds a whole text, a subject to be put into a form, or for TermSeq a form with its own %ls.
    // It is null in rows whose kind does not read it, so a change of kind usually needs a change
    // here as well.
    const wchar_t* text;
    // Must be set in Chosen rows, since it is called without a null test. It returns the text and
    // leaves the display to fteOptsHook_showFocusHelp.
    Hint (*choose)(MSDialog*);
    // Must be set in Builder rows, since it is called without a null test. It displays its text
    // itself and returns nothing.
    void (*build)(MSDialog*);
};

// Short names for the item types in the rows of kFocusRows. The lookup compares plain numbers, so
// a row can name a type constant directly just as well, as the FTEOPTSHOOK_TYPE rows at the end of
// the table do.
constexpr UInt32 tBtn = RTYPE_ToggleButton, oBtn = RTYPE_OptionButton, cmBx = RTYPE_ComboBox, dTxt = RTYPE_Text,
                 pBtn = RTYPE_PushButton, spnB = RTYPE_SpinBox, tabP = RTYPE_TabPage, mTxt = RTYPE_MLText,
                 rBtn = RTYPE_RadioButton, lBox = RTYPE_ListBox, gnrc = RTYPE_Generic;

// A row for one item, whose id goes into both bounds. The kind is written without its scope, which
// the macro adds: R(tBtn, 35014, TextMatch, L"font") becomes {tBtn, 35014, 35014, Kind::TextMatch,
// L"font", nullptr, nullptr}.
#define R(type, id, kind, text) {type, id, id, Kind::kind, text, nullptr, nullptr}
// A row for a run of ids of one type. A later row for an id inside the run would not be reached,
// because the first hit ends the search.
#define RR(type, first, last, kind, text) {type, first, last, Kind::kind, text, nullptr, nullptr}
// RC and RB put fn into different fields because the function types differ: an RC function returns
// its text as a Hint, an RB function shows it and returns nothing. Both leave text null.
#define RC(type, id, fn) {type, id, id, Kind::Chosen, nullptr, fn, nullptr}
#define RB(type, id, fn) {type, id, id, Kind::Builder, nullptr, nullptr, fn}

const wchar_t* const kDraftingTab =
    L"This tab page allows the user to define Drafting options which do not effect the way the feature is checked "
    L"for conformity";

// Searched from top to bottom by type and id, and the first hit ends the search, so a narrow row
// has to stand before a range that covers it. Otherwise the grouping has no effect on the result.
// An id needs to be unique within its type only: 39944 occurs under three type names. Once a type
// has a single row here, the lookup treats the type as known, which changes what it does for an id
// without a row.
const FocusRow kFocusRows[] = {
    /* unfinished items and the one toggle without help */
    RR(tBtn, 35110, 35118, NotYet, nullptr), RR(tBtn, 35240, 35244, NotYet, nullptr), R(tBtn, 35320, NotYet, nullptr),
    RR(dTxt, 36298, 36299, NotYet, nullptr), RR(oBtn, 37034, 37048, NotYet, nullptr), R(tBtn, 39083, None, nullptr),

    /* toggles: match switches */
    R(tBtn, 35010, Text, L"If ON, then the defined colour is added to the match criteria for the current feature."),
    R(tBtn, 35011, Text, L"If ON, then the defined weight is added to the match criteria for the current feature."),
    R(tBtn, 35012, Text, L"If ON, then the defined line style is added to the match criteria for the current feature."),
    R(tBtn, 35013, Text, L"If ON, then the defined level is added to the match criteria for the current feature."),
    R(tBtn, 35014, TextMatch, L"font"), R(tBtn, 35015, TextMatch, L"text height"),
    R(tBtn, 35016, TextMatch, L"text width"), R(tBtn, 35103, TextMatch, L"line spacing"),
    R(tBtn, 35109, TextMatch, L"text style name"), R(tBtn, 35120, TextMatch, L"text override colour"),
    R(tBtn, 35308, TextMatch, L"text string"),
    R(tBtn, 35309, Text, L"If ON, then the case of the text string defined above matters when matching."),
    R(tBtn, 35310, Text,
      L"If ON, then the text string defined above may contain wildcards, interpreted at the wildcard level chosen for "
      L"the template."),
    R(tBtn, 35312, TextMatch, L"text slant"), R(tBtn, 35044, Match, L"shape fill type"),
    R(tBtn, 35045, Match, L"shape fill colour"), R(tBtn, 35119, Match, L"dimension style"),
    R(tBtn, 35122, Match, L"level range"), R(tBtn, 35123, Match, L"colour range"),
    R(tBtn, 35124, Match, L"weight range"), R(tBtn, 35125, Match, L"line-style range"),
    R(tBtn, 35213, Match, L"cell name"), R(tBtn, 35217, Match, L"cell type"),
    R(tBtn, 35271, Text, L"If ON, then the levels of the cell's components must be those of the library cell."),
    R(tBtn, 35316, Match, L"cell modification date"), R(tBtn, 35325, Match, L"cell X scale range"),
    R(tBtn, 35326, Match, L"cell Y scale range"), R(tBtn, 35327, Match, L"cell Z scale range"),
    R(tBtn, 35335, Match, L"cell X scale"), R(tBtn, 35336, Match, L"cell Y scale"),
    R(tBtn, 35337, Match, L"cell Z scale"), R(tBtn, 35338, Match, L"X angle"), R(tBtn, 35339, Match, L"Y angle"),
    R(tBtn, 35340, Match, L"Z angle"),
    R(tBtn, 35328, Text, L"If ON, then the cell must have the same number of data fields as the library cell."),
    R(tBtn, 35329, Text, L"If ON, then the cell's data fields are checked against the defined templates."),
    R(tBtn, 35750, Text, L"If ON, then the cell must be found in the defined cell library."),
    R(tBtn, 35751, Text, L"If ON, then the cell must match its definition in the cell library."),
    R(tBtn, 35752, Text, L"If ON, then the item-type values of the cell may differ from those of the library cell."),
    R(tBtn, 35222, Match, L"dimension extension line colour"),
    R(tBtn, 35223, Match, L"dimension extension line style"),
    R(tBtn, 35224, Match, L"dimension extension line weight"),
    R(tBtn, 35227, Match, L"presence of dimension extension lines"), R(tBtn, 35228, Match, L"note text frame type"),
    R(tBtn, 35229, Match, L"dimension extension line joins"), R(tBtn, 35230, Match, L"dimension terminator colour"),
    R(tBtn, 35232, Match, L"dimension terminator line style"),
    R(tBtn, 35233, Match, L"dimension terminator weight"), R(tBtn, 35234, Match, L"dimension text colour"),
    R(tBtn, 35235, Match, L"dimension text weight"), R(tBtn, 35236, Match, L"dimension text font"),
    R(tBtn, 35237, Match, L"dimension text underline"), R(tBtn, 35238, Match, L"dimension text height"),
    R(tBtn, 35239, Match, L"dimension text width"), R(tBtn, 35245, Match, L"dimension stack offset"),
    R(tBtn, 35246, Match, L"dimension extension offset"), R(tBtn, 35247, Match, L"dimension extension extension"),
    R(tBtn, 35248, Match, L"dimension terminator orientation"), R(tBtn, 35249, Match, L"dimension terminator head"),
    R(tBtn, 35250, Match, L"dimension terminator width"), R(tBtn, 35251, Match, L"dimension terminator height"),
    R(tBtn, 35252, Match, L"dimension terminator minimum leader"),
    R(tBtn, 35253, Match, L"dimension text orientation"), R(tBtn, 35254, Match, L"dimension text justification"),
    R(tBtn, 35255, Match, L"dimension text frame"), R(tBtn, 35302, Match, L"dimension text left margin"),
    R(tBtn, 35303, Match, L"dimension text lower margin"), R(tBtn, 35319, Match, L"dimension text location"),
    R(tBtn, 35346, Match, L"alternative dimension styles"),
    RR(tBtn, 35385, 35389, TermSeq, L"If ON, then the current feature must match the defined dimension %ls terminator"),
    R(tBtn, 35390, Match, L"uniform scaling of cell terminators"),
    R(tBtn, 35530, Match, L"dimension annotation scale"), R(tBtn, 35257, Match, L"element class"),
    R(tBtn, 35258, Match, L"line-style scale"), R(tBtn, 35259, Match, L"graphic group"),
    R(tBtn, 35260, Text,
      L"If ON, then the custom line-style scale for the current feature will be multiplied by the active drawing "
      L"scale. For example, if the custom line-style scale is set to '2.00' and the active drawing scale is set to "
      L"'50.00', then the custom line-style scale will be set '100.00'."),
    R(tBtn, 35261, Match, L"design and model name"), R(tBtn, 35274, TextMatch, L"text width range"),
    R(tBtn, 35275, TextMatch, L"text height range"), R(tBtn, 35344, TextMatch, L"text style range"),
    R(tBtn, 35345, TextMatch, L"font range"), R(tBtn, 35341, Text,
      L"If ON, then the annotation scale lock of the element is checked for the current feature."),
    R(tBtn, 35342, Text, L"If ON, then the 'Is Annotation' setting of the cell is checked for the current feature."),
    R(tBtn, 35343, Text, L"If ON, then the annotation scale lock is forced on when the current feature is drafted."),
    R(tBtn, 35321, Text, L"If ON, then the element must carry a user data attribute for the current feature."),
    R(tBtn, 35322, Match, L"user data values"), R(tBtn, 35577, Match, L"maximum element size"),
    R(tBtn, 35540, Match, L"tag set count"), R(tBtn, 35541, Match, L"allowed tag sets"),
    R(tBtn, 35542, Match, L"allowed tag names"),
    R(tBtn, 35543, Text, L"If ON, then the tags must match the symbology of the defined text feature."),
    R(tBtn, 35545, Match, L"tag values"),
    R(tBtn, 37194, Text,
      L"This option allows the user to define the match operation used for defining the correct tag count. For "
      L"example, to allow up to 3 tags you could choose '<=' and set the tag count to 3."),
    R(tBtn, 36706, Text, L"Defines the name of the text feature whose symbology the tags must match."),
    /* toggles: element types */
    R(tBtn, 35017, ElmType, L"an Arc (type 16 element)"), R(tBtn, 35018, ElmType, L"a Line (type 3 element)"),
    R(tBtn, 35019, ElmType, L"a Line String (type 4 element)"), R(tBtn, 35020, ElmType, L"a Curve (type 11 element)"),
    R(tBtn, 35021, ElmType, L"a B-Spline (type 27 element)"),
    R(tBtn, 35022, ElmType, L"a Complex Chain (type 12 element)"),
    R(tBtn, 35040, ElmType, L"an Ellipse (type 15 element)"), R(tBtn, 35041, ElmType, L"a Shape (type 6 element)"),
    R(tBtn, 35043, ElmType, L"a Complex Shape (type 14 element)"),
    R(tBtn, 35023, ElmType, L"a normal cell (type 2 element)"),
    R(tBtn, 35024, ElmType, L"a shared cell (type 35 element)"),
    R(tBtn, 35662, ElmType, L"an associative region cell (type 2 element)"),
    R(tBtn, 35030, ElmType, L"Normal Text (type 17 element)"), R(tBtn, 35031, ElmType, L"a Text Node (type 7 element)"),
    R(tBtn, 35033, Text,
      L"If ON, then the current text feature will match a Tag (type 37 element). Note that Tags will be ignored if Tag "
      L"checking is disabled in the Administrator's configuration file, which it is by default."),
    R(tBtn, 35391, ElmType, L"a dimension (type 33 element)"), R(tBtn, 35570, ElmType, L"a Smart Solid"),
    R(tBtn, 35571, ElmType, L"a cone (type 23 element)"), R(tBtn, 35572, ElmType, L"a surface (type 18 element)"),
    R(tBtn, 35573, ElmType, L"a solid (type 19 element)"),
    R(tBtn, 35574, ElmType, L"a B-spline Surface (type 24 element)"),
    R(tBtn, 35575, ElmType, L"a mesh (type 105 element)"),
    R(tBtn, 35576, ElmType, L"an extended terrain model (type 106 element)"),
    /* toggles: drafting */
    R(tBtn, 35107, Text, L"If ON, then the current feature is hidden in the Drafting Menu."),
    R(tBtn, 35108, Text, L"If ON, then the children of the current group are shown as cascading drop-down menus."),
    R(tBtn, 35262, Text, L"If ON, then the current group is shown in its own Drafting Menu."),
    R(tBtn, 35305, Text, L"If ON, then the user chooses values from the defined ranges when drafting or conforming."),
    R(tBtn, 35318, Text, L"If ON, then the cell is chosen from a Cell Selector file when drafting."),
    R(tBtn, 36413, Text,
      L"Defines the name and optionally the path of the Cell Selector File (*.CSF). By default the CSF files are "
      L"located in the directory pointed to by the configuration variable: 'MS_CELLSELECTORDIR'"),
    R(tBtn, 35650, Text, L"If ON, then the pattern is associated with the geometry it fills."),
    R(tBtn, 35651, Text, L"If ON, then the pattern is associated with the region boundary."),
    R(tBtn, 35652, Match, L"hatch spacing"), R(tBtn, 35654, Match, L"hatch angle"),
    R(tBtn, 35656, Match, L"pattern cell name"), R(tBtn, 35657, Match, L"pattern cell scale"),
    R(tBtn, 35660, Text, L"If ON, then the pattern placed for the current feature is snappable."),
    R(tBtn, 35661, Text, L"If ON, then pattern cells are placed at true scale."),
    R(tBtn, 35663, Text, L"If ON, then a command is run after the current feature has been placed."),
    R(tBtn, 35671, Text, L"If ON, then the wait command is also triggered on reset."),
    R(tBtn, 35672, Text, L"If ON, then a command is run when the user resets while drafting the current feature."),
    R(tBtn, 35673, Text, L"If ON, then the cell is placed interactively, so the user may rotate and scale it."),
    R(tBtn, 35674, Text,
      L"If ON, then the active angle will be flipped 180 degrees if the current angle would make the text upside down. "
      L"One way to visualise this is to consider normal left-to-right text on a page as being rotated 0 degrees. "
      L"Rotation in either direction from -90 to +90 degrees is considered allowable, but anything outside this range "
      L"will cause the active angle to flip the text back into this range. This affects both drafting and checking."),
    R(tBtn, 35675, Text, L"If ON, then the text is placed at the defined offset from its origin."),
    RC(tBtn, 35670, chooseProportional),

    /* option buttons */
    R(oBtn, 37000, Option, L"line style"), RC(oBtn, 37007, chooseLineSpacing),
    R(oBtn, 37011, Text, L"Defines whether the text override colour must equal the element colour."),
    RC(oBtn, 37014, chooseCellType), RC(oBtn, 37015, chooseCellLevelMode), RB(oBtn, 37016, buildCellChoose),
    RB(oBtn, 37021, buildTemplateWildcards), R(oBtn, 37022, Option, L"text case"),
    R(oBtn, 37023, Option, L"dimension extension line weight"), R(oBtn, 37024, Option, L"note frame type"),
    R(oBtn, 37026, Option, L"dimension terminator weight"), R(oBtn, 37027, Option, L"dimension terminator orientation"),
    R(oBtn, 37028, Option, L"dimension terminator arrow head"), R(oBtn, 37029, Option, L"dimension text weight"),
    R(oBtn, 37031, Option, L"dimension text orientation"), R(oBtn, 37032, Option, L"dimension text justification"),
    R(oBtn, 37033, Option, L"dimension text frame"), R(oBtn, 37051, Option, L"element class"),
    R(oBtn, 37055, Text, L"Defines where the user's own key-ins are run among the generated key-ins."),
    R(oBtn, 37060, Text, L"Defines where the current feature is hidden: in the short menu, in drafting, or in "
                         L"drafting and conform."),
    R(oBtn, 37112, Option, L"dimension text location"), R(oBtn, 37113, Option, L"user data signature"),
    RC(oBtn, 37114, chooseUserDataMatch),
    R(oBtn, 37115, Text, L"Defines whether the maximum size is given in kilobytes or in components."),
    RC(oBtn, 37116, chooseCellScaleCheck), RC(oBtn, 37117, chooseCellScaleDraft), RC(oBtn, 37118, chooseCellTags),
    RC(oBtn, 37119, chooseTagTreatment),
    R(oBtn, 37120, Text, L"Defines whether the template string is forced or only suggested when drafting."),
    RB(oBtn, 37123, buildTextPlace), RB(oBtn, 37126, buildTextOrigin),
    R(oBtn, 37180, Option, L"presence of dimension extension lines"),
    RR(oBtn, 37181, 37185, TermSeq, L"Defines the type of %ls terminator for the current feature"),
    RB(oBtn, 37187, buildCellPlace), RC(oBtn, 37188, chooseAnnotationCheck), RC(oBtn, 37189, chooseAnnotationDefault),
    RC(oBtn, 37190, chooseAnnotationCell), RB(oBtn, 37191, buildCellOrigin),
    R(oBtn, 37193, Option, L"dimension annotation scale override"),
    R(oBtn, 37216, Text, L"Defines how the user data attribute is shown: as a string or as hexadecimal words."),
    R(oBtn, 37217, Option, L"number of extra data points after placement"), RB(oBtn, 37218, buildRangeWildcards),

    /* combo boxes */
    R(cmBx, 38000, Text, L"Defines the type of the current feature."), R(cmBx, 38001, Picker, L"font"),
    R(cmBx, 38002, Picker, L"weight"), R(cmBx, 38009, Picker, L"weight"), R(cmBx, 38003, Picker, L"fill type"),
    R(cmBx, 38007, Picker, L"level name"), R(cmBx, 38008, Picker, L"colour"), R(cmBx, 38010, Picker, L"line style"),
    R(cmBx, 38011, Picker, L"fill colour"), R(cmBx, 38012, Picker, L"text style"),
    R(cmBx, 38013, Picker, L"dimension style"), R(cmBx, 38014, Picker, L"text override colour"),
    R(cmBx, 38017, Picker, L"dimension text font"), R(cmBx, 38019, Picker, L"dimension extension line colour"),
    R(cmBx, 38020, Picker, L"dimension extension line weight"),
    R(cmBx, 38021, Picker, L"dimension extension line style"), R(cmBx, 38022, Picker, L"dimension terminator colour"),
    R(cmBx, 38023, Picker, L"dimension terminator weight"), R(cmBx, 38024, Picker, L"dimension terminator style"),
    R(cmBx, 38025, Picker, L"dimension text colour"), R(cmBx, 38026, Picker, L"dimension text weight"),
    R(cmBx, 38080, Option, L"Place 3D Solid command"), R(cmBx, 38081, Option, L"linear placement command"),
    R(cmBx, 38082, Option, L"linear or shape placement command"), R(cmBx, 38083, Option, L"Place Shape command"),
    R(cmBx, 38085, Option, L"dimension placement command"), R(cmBx, 38086, Option, L"Place Note command"),
    R(cmBx, 38111, Text,
      L"This option defines the name of the design and/or model within which the feature must be found. If an element "
      L"matching this feature is found in a different model, then it will display as a conformance or reporting "
      L"error. The format of this field is similar to the border sheet setting in the global configuration file, and "
      L"supports regular expressions. The syntax is [Design Name][,]Model Name]. Multiple strings can be separated by "
      L"a semi-colon. Design name and model name are both optional, but a comma must be defined if the model name is "
      L"defined. Undefined models or design file names will match any name. For examples: "
      L"'BIO[AB][0-4]_v[6-7].dgn;,BIO[AB][0-4]_v[6-7].dgn' will match a design file named 'BIOA0_v7.dgn' as well as a "
      L"model named 'BIOB1_v6.dgn'"),
    R(cmBx, 38122, Option, L"patterning command"), RB(cmBx, 38123, buildWaitCommand), RB(cmBx, 38124, buildWaitType),
    RB(cmBx, 38125, buildResetCommand),

    /* text items */
    R(dTxt, 35025, Option, L"tags checked on cells"), R(dTxt, 36200, Option, L"colour"),
    R(dTxt, 36201, Option, L"weight"), R(dTxt, 36202, Option, L"line style"), R(dTxt, 36203, Option, L"level number"),
    R(dTxt, 36204, Option, L"font"), R(dTxt, 36205, Option, L"text height"), R(dTxt, 36207, Option, L"feature name"),
    R(dTxt, 36209, Option, L"fill colour"), R(dTxt, 36255, Option, L"line spacing"),
    R(dTxt, 36261, Option, L"text width"),
    R(dTxt, 36262, Text,
      L"This field defines a comma separated list of the levels allowed for this feature. Ranges can be entered using "
      L"a dash, for example: '1-4' would match levels 1 through to 4 inclusive."),
    R(dTxt, 36263, Text,
      L"This field defines a comma separated list of the colours allowed for this feature, from 0 to 255. Ranges can "
      L"be entered using a dash, for example: '1-4' would match colours 1 through to 4 inclusive."),
    R(dTxt, 36264, Text,
      L"This field defines a comma separated list of the line-weights allowed for this feature, from 0 to 31. Ranges "
      L"can be entered using a dash, for example: '1-4' would match line-weights 1 through to 4 inclusive."),
    R(dTxt, 36265, Text,
      L"This field defines a comma separated list of the line-styles allowed for this feature, from 0 to 7 for "
      L"built-in line-styles, or line-style names. Ranges can be entered using a dash, for example: '1-4,{Fence}' "
      L"would match line-styles 1 through to 4 inclusive, as well as a custom line-style named '{Fence}'. Wildcard "
      L"characters are also supported."),
    R(dTxt, 36266, Option, L"cell name"), R(dTxt, 36267, Option, L"cell X scale"),
    R(dTxt, 36268, Option, L"cell Y scale"), R(dTxt, 36269, Option, L"cell Z scale"),
    R(dTxt, 36279, Option, L"dimension extension line colour"), R(dTxt, 36280, Option, L"dimension extension style"),
    R(dTxt, 36281, Option, L"dimension extension weight"), R(dTxt, 36283, Option, L"dimension stack offset"),
    R(dTxt, 36284, Option, L"dimension extension offset"), R(dTxt, 36285, Option, L"dimension extension extension"),
    R(dTxt, 36286, Option, L"dimension terminator colour"), R(dTxt, 36287, Option, L"dimension terminator style"),
    R(dTxt, 36288, Option, L"dimension terminator weight"), R(dTxt, 36289, Option, L"dimension terminator width"),
    R(dTxt, 36290, Option, L"dimension terminator height"),
    R(dTxt, 36291, Option, L"dimension terminator minimum leader"),
    R(dTxt, 36292, Option, L"dimension text colour"), R(dTxt, 36293, Option, L"dimension text weight"),
    R(dTxt, 36294, Option, L"dimension text font"), R(dTxt, 36296, Option, L"dimension text height"),
    R(dTxt, 36297, Option, L"dimension text width"), R(dTxt, 36300, Option, L"line-style scale"),
    R(dTxt, 36302, Option, L"graphic group"),
    R(dTxt, 36303, Text,
      L"Defines the cell library for the current feature. If this file name does not include a full path, then the "
      L"cell library will be searched for in the standard workspace-specified location defined by the configuration "
      L"variable 'MS_CELL'."),
    R(dTxt, 36308, Text,
      L"This field defines the allowed text widths for the current feature, as a comma separated list of exact values "
      L"(e.g. '1.50, 2.50, 3.00') or ranges (e.g. '2.25-2.75,3.99-4.01')."),
    R(dTxt, 36309, Text,
      L"This field defines the allowed text heights for the current feature, as a comma separated list of exact "
      L"values (e.g. '1.50, 2.50, 3.00') or ranges (e.g. '2.25-2.75,3.99-4.01')."),
    R(dTxt, 36381, Option, L"dimension text left margin"), R(dTxt, 36382, Option, L"dimension text lower margin"),
    R(dTxt, 36405, Option, L"text string"), R(dTxt, 36410, Option, L"placement key-in"),
    R(dTxt, 36411, Option, L"text slant"), R(dTxt, 36412, Option, L"cell modification date"),
    R(dTxt, 36421, Text,
      L"Defines the user data unique identifier (0-65535) to match on for the current feature. This is different for "
      L"each 3rd party application."),
    R(dTxt, 36422, Option, L"user data bytes, as hexadecimal pairs,"),
    RR(dTxt, 36424, 36431, Text,
       L"These fields represent the 2 byte words of the user data attributes to be matched on. They are shown and "
       L"entered as 16-bit hexadecimal values."),
    R(dTxt, 36434, Text, L"Defines the text that filters the feature list."),
    RR(dTxt, 36609, 36611, Text,
       L"This field defines the allowed cell scales for the current feature, as a comma separated list of exact values "
       L"(e.g. '1.50, 2.50, 3.00') or ranges (e.g. '2.25-2.75,3.99-4.01')."),
    R(dTxt, 36653, Option, L"description"), R(dTxt, 36654, Option, L"allowed text styles"),
    R(dTxt, 36655, Text,
      L"This field defines a comma separated list of font names (or numbers) allowed for this feature. Numeric ranges "
      L"are supported (e.g. '1,3-10' would support any font between 1 and 10 except 2). Wildcard characters are also "
      L"supported (e.g. 'courier*' would support 'courier' as well as 'courier bold')."),
    R(dTxt, 36656, Option, L"allowed dimension styles"), RR(dTxt, 36670, 36684, TermSym, nullptr),
    R(dTxt, 36685, Option, L"dimension annotation scale"), R(dTxt, 36700, Option, L"X angle"),
    R(dTxt, 36701, Option, L"Y angle"), R(dTxt, 36702, Option, L"Z angle"), R(dTxt, 36703, Option, L"allowed tag sets"),
    R(dTxt, 36704, Option, L"allowed tag names"), R(dTxt, 36705, Option, L"summary of tag values"),
    RC(dTxt, 36710, chooseHatchSpacing1), RC(dTxt, 36711, chooseHatchSpacing2),
    R(dTxt, 36712, Option, L"first hatch angle"), R(dTxt, 36713, Option, L"second hatch angle"),
    R(dTxt, 36714, Option, L"pattern cell name"), R(dTxt, 36715, Option, L"pattern cell scale"),
    RB(dTxt, 36718, buildWaitText), RB(dTxt, 36719, buildResetText),
    R(dTxt, 36780, Option, L"text offset along X"), R(dTxt, 36781, Option, L"text offset along Y"),

    /* push buttons */
    R(pBtn, 34151, Text, L"This button opens the list of alternative text styles allowed for the current feature."),
    R(pBtn, 34152, Text,
      L"This button opens the list of alternative dimension styles allowed for the current feature."),
    R(pBtn, 34200, Text, L"This button allows the user to take the data field templates from the library cell."),
    R(pBtn, 34201, Text, L"This button allows the user to take the data field templates from a cell element."),
    R(pBtn, 34202, Text, L"This button opens the data field requirements of the current feature."),
    R(pBtn, 34203, Text, L"This button opens the list of tag sets to choose from."),
    R(pBtn, 34204, Text, L"This button opens the list of tag names to choose from."),
    R(pBtn, 34205, Text, L"This button allows the user to choose the feature whose symbology the tags must match."),
    R(pBtn, 34207, Text, L"This button opens the Tag Value dialog."),
    R(pBtn, 34208, Text, L"This button opens the wildcard tester."),
    R(pBtn, 34498, Text, L"This button allows the user to choose the next feature to call."),
    R(pBtn, 34508, Text, L"This button opens the list of predefined strings."),

    /* spin boxes */
    R(spnB, 38659, Text, L"Defines the line of the generated key-ins after which the user's key-ins are run."),
    R(spnB, 38660, Text,
      L"This setting defines the maximum element size allowed for the element in KiloBytes (KB). Elements over the "
      L"defined size will be considered to be a conformance error."),
    R(spnB, 38661, Text,
      L"This setting defines the maximum number of element components allowed for the feature. Elements with a "
      L"component count over the defined maximum will be considered to be a conformance error."),
    R(spnB, 38662, Text,
      L"This setting defines the 16 byte offset of the user data attribute that is used for matching. It is used to "
      L"allow the user to change which 16 bytes are currently displayed for viewing and editing. It is only available "
      L"when viewing the user data attributes as hexadecimal words of 2 bytes each."),
    R(spnB, 38663, Text, L"Defines the number of tags required for the current feature."),
    R(spnB, 38664, Text,
      L"This setting defines the length of the user data attribute that is used for matching. It should be set to a "
      L"size less than the full attribute size unless the content match is set to 'equal'."),

    /* tab pages */
    R(tabP, 42307, Tab, L"define the 3D object element types the feature matches"),
    R(tabP, 42500, Tab, L"define the symbology ranges the feature matches"),
    R(tabP, 42510, Tab, L"define the symbology ranges the feature matches"),
    R(tabP, 42526, Tab, L"define the symbology ranges the feature matches"),
    R(tabP, 42593, Tab, L"define the symbology ranges the feature matches"),
    R(tabP, 42501, Tab, L"define the key-in commands run when the feature is drafted"),
    R(tabP, 42502, Tab, L"define the general properties of the feature"),
    R(tabP, 42511, Tab, L"define the cell conformance settings"), R(tabP, 42512, Tab, L"define the cell types"),
    R(tabP, 42513, Tab, L"define the cell match criteria"), R(tabP, 42514, Text, kDraftingTab),
    R(tabP, 42521, Text, kDraftingTab), R(tabP, 42540, Text, kDraftingTab), R(tabP, 42551, Text, kDraftingTab),
    R(tabP, 42582, Text, kDraftingTab), R(tabP, 42592, Text, kDraftingTab), R(tabP, 42594, Text, kDraftingTab),
    R(tabP, 42520, Tab, L"define the dimension lines"), R(tabP, 42522, Tab, L"define the extension lines"),
    R(tabP, 42523, Tab, L"define the placement options"), R(tabP, 42524, Tab, L"define the dimension settings"),
    R(tabP, 42525, Tab, L"define the dimension style"), R(tabP, 42527, Tab, L"define the terminators"),
    R(tabP, 42528, Tab, L"define the terminator symbols"), R(tabP, 42529, Tab, L"define the dimension text"),
    R(tabP, 42530, Tab, L"define the dimension units"), R(tabP, 42541, Tab, L"define additional match criteria"),
    R(tabP, 42542, Tab, L"define the note element types"), R(tabP, 42550, Tab, L"define the linear element types"),
    R(tabP, 42561, Tab, L"define the linear element types"), R(tabP, 42571, Tab, L"define the shape element types"),
    R(tabP, 42572, Tab, L"define the shape criteria"), R(tabP, 42590, Tab, L"define the element type criteria"),
    R(tabP, 42591, Tab, L"define the text element types"), R(tabP, 42595, Tab, L"define the hatch criteria"),
    R(tabP, 42597, Tab, L"define the tag criteria"),

    /* single rows of other types */
    R(FTEOPTSHOOK_TYPE_ColourPicker, 36950, Picker, L"colour"),
    R(FTEOPTSHOOK_TYPE_ColourPicker, 36951, Picker, L"fill colour"),
    R(FTEOPTSHOOK_TYPE_ColourPicker, 36952, Picker, L"text override colour"),
    R(FTEOPTSHOOK_TYPE_ColourPicker, 36960, Picker, L"dimension extension line colour"),
    R(FTEOPTSHOOK_TYPE_ColourPicker, 36961, Picker, L"dimension terminator colour"),
    R(FTEOPTSHOOK_TYPE_ColourPicker, 36962, Picker, L"dimension text colour"),
    R(gnrc, 40660, Text, L"Locks the text width and height together, so that changing one changes the other."),
    R(gnrc, 40661, Text, L"Locks the cell X, Y and Z scales together, so that changing one changes the others."),
    R(gnrc, 40667, Text, L"Locks the cell X, Y and Z scales together, so that changing one changes the others."),
    R(lBox, 36800, Text, L"This list shows the feature tables and their features. Select a feature to edit it."),
    R(FTEOPTSHOOK_TYPE_LevelPicker, 36790, Picker, L"level number"),
    R(mTxt, 40401, Text, L"Defines the key-ins run when the current feature is drafted, one statement a line."),
    R(mTxt, 40429, Option, L"user data attribute, as a string,"),
    R(rBtn, 40143, Text, L"Shows and enters the user data attribute as hexadecimal bytes."),
    R(rBtn, 40144, Text, L"Shows and enters the user data attribute as a string."),
    R(FTEOPTSHOOK_TYPE_ButtonGroup, 42103, Option, L"hatch type"),
    R(FTEOPTSHOOK_TYPE_Icon, 39944, Text, L"This button opens the Cell Selector to choose the pattern cell."),
    R(FTEOPTSHOOK_TYPE_IconCmd, 39944, Text, L"This button opens the Cell Selector to choose the pattern cell."),
    R(FTEOPTSHOOK_TYPE_IconCmdX, 39944, Text, L"This button opens the Cell Selector to choose the pattern cell."),
    R(FTEOPTSHOOK_TYPE_PushButtonX, 34208, Text, L"This button opens the wildcard tester."),
};
#undef R
#undef RR
#undef RC
#undef RB

// Puts one subject into a form that has a single %ls, the conversion for a wide string. The
// subject must not be null, and a percent sign meant literally in the form has to be doubled. The
// finished text must fit into 1024 characters with its closing zero; the longest texts of the
// table are Text rows, which do not come through here.
Hint fteOptsFormat(const wchar_t* format, const wchar_t* subject)
{
    wchar_t text[1024];
    // swprintf takes the size in wide characters, so the byte size is divided by that of one
    // element. Passing sizeof text alone would allow writing past the end of the array.
    std::swprintf(text, sizeof text / sizeof text[0], format, subject);
    // The return converts the local array into a Hint, so the caller gets a copy and not a pointer
    // into this call's stack.
    return text;
}

// Builds the text for rows that need nothing but the row and the id. The id must lie within the
// bounds of the row, because the terminator cases use its distance from row.first as an index.
Hint fteOptsRowText(const FocusRow& row, Int32 id)
{
    switch (row.kind)
    {
    case Kind::Text:
        // The text is returned as it stands and is not used as a format, so it may contain percent
        // signs and may be longer than the buffer in fteOptsFormat.
        return row.text;
    case Kind::Match:
        // The subject is a noun phrase without article or full stop. The row of toggle 35044 gives
        // "If ON, then the current feature must match the defined shape fill type."
        return fteOptsFormat(L"If ON, then the current feature must match the defined %ls.", row.text);
    case Kind::TextMatch:
        return fteOptsFormat(L"If ON, then the current text feature must match the defined %ls.", row.text);
    case Kind::ElmType:
        // These subjects bring their own article where they need one, because the form cannot know
        // it: "an Arc", "a Line", but "Normal Text" without any.
        return fteOptsFormat(L"If ON, then the current feature will match %ls.", row.text);
    case Kind::Option:
        // A subject may end in a comma to close an insertion: "user data bytes, as hexadecimal
        // pairs," gives "Defines the user data bytes, as hexadecimal pairs, for the current
        // feature."
        return fteOptsFormat(L"Defines the %ls for the current feature.", row.text);
    case Kind::Picker:
        return fteOptsFormat(L"Defines the %ls that the feature must match.", row.text);
    case Kind::Tab:
        // The subject is a verb phrase here. Tab page 42512 gives "This tab page allows the user
        // to define the cell types."
        return fteOptsFormat(L"This tab page allows the user to %ls.", row.text);
    case Kind::TermSym:
    {
        // Each terminator has three consecutive ids, in the order of these templates: symbol
        // character, its font, shared cell name.
        static const wchar_t* const templates[] = {
            L"Defines the symbol character for the %ls terminator for the current feature",
            L"Defines the symbol character font for the %ls terminator for the current feature",
            L"Defines the shared cell name for the %ls terminator symbol for the current feature",
        };
        // Item 36674 is 4 past 36670: 4 % 3 = 1 selects the font template and 4 / 3 = 1 the
        // stroke. The last id, 36684, has offset 14 and gives template 2 and terminator 4, the
        // note, so the 15 ids use up the five names exactly.
        const int offset = id - row.first;
        return fteOptsFormat(templates[offset % 3], kTerminators[offset / 3]);
    }
    case Kind::TermSeq:
        // One id per terminator, with the form taken from the row. Option button 37183 is 2 past
        // 37181, so its text speaks of the origin terminator.
        return fteOptsFormat(row.text, kTerminators[id - row.first]);
    case Kind::NotYet:
        // The unfinished items need their rows to get this text. Without them the toggles would
        // show the message about an undocumented item, while the text items and option buttons
        // would show nothing.
        return L"*** Not Implemented Yet ***";
    default:
        // Reached for None. The row of toggle 39083 still matters, because it counts as a hit with
        // an empty hint, where a missing row would bring up the message about an undocumented
        // item. Chosen and Builder rows would end here with an empty text too, so the caller has
        // to deal with them first.
        return Hint();
    }
}

} // namespace

// Looks up the row of the item and lets its kind decide who displays the help: a builder shows its
// own text, the other kinds go through fteOptsShow. The result is QX_SUCCESS on every path, with
// or without a help text.
int fteOptsHook_showFocusHelp(MSDialog* dialog, UInt32 itemType, Int32 itemId)
{
    // The choose and build functions get the dialog as it is, and chooseProportional asks the host
    // for one of its items, so a null dialog is turned away before the search.
    if (!dialog)
        return QX_SUCCESS;
    // Tells two kinds of miss apart: a type that no row has, and an id missing from a type that
    // has rows. A full pass is needed to know which it is, so the messages come after the loop.
    bool typeKnown = false;
    for (const FocusRow& row : kFocusRows)
    {
        if (row.type != itemType)
            continue;
        // Set before the ids are compared, so a single row of the type is enough, however far its
        // ids are from the one asked for.
        typeKnown = true;
        if (itemId < row.first || itemId > row.last)
            continue;
        // Builder and Chosen are handled here because their functions need the dialog, which
        // fteOptsRowText does not receive. A new kind that needs the dialog belongs here, while
        // one that lives on text and id belongs in fteOptsRowText.
        if (row.kind == Kind::Builder)
            row.build(dialog);
        else if (row.kind == Kind::Chosen)
            fteOptsShow(dialog, row.choose(dialog));
        else
            fteOptsShow(dialog, fteOptsRowText(row, itemId));
        // A hit ends the search even when its hint came out empty, for example for a value outside
        // its table. Such an item must not fall through to the messages below, which are for items
        // without a row.
        return QX_SUCCESS;
    }
    // Both messages print the type as a number and in this character form.
    const char* code = qxDebug_fourCharCodeToString(itemType);
    wchar_t     text[160];
    // A type without rows is reported for any item, but a missing id is reported for toggle
    // buttons alone; for other known types the function returns without a message. A new toggle
    // therefore needs a row, if only of kind None, whereas a new text item without one just has no
    // help.
    if (!typeKnown)
        std::swprintf(text, sizeof text / sizeof text[0], L"*** Unimplemented item %d of type %d (%s) ***", int(itemId),
                      int(itemType), code);
    else if (itemType == RTYPE_ToggleButton)
        std::swprintf(text, sizeof text / sizeof text[0], L"*** Undocumented item %d of type %d (%s) ***", int(itemId),
                      int(itemType), code);
    else
        return QX_SUCCESS;
    return fteOptsShow(dialog, text);
}

// Explains the mode passed in and does not look at the working copy itself; buildTextOrigin
// supplies iTextOrigin. Mode 3 meets the null slot of kTextOrigin, and modes outside 0 to 4 find
// no entry. In both cases the hint already on display stays.
int fteOptsHook_displayTextDraftOriginModeHint(MSDialog* dialog, int mode)
{
    return fteOptsShow(dialog, fteOptsJoin(L"Defines the origin of the text. ", fteOptsPick(kTextOrigin, 5, mode)));
}

// The method is the index into kTextPlace: 1 gives the opening followed by the sentence about the
// key-in window. Values outside 0 to 4 show nothing.
int fteOptsHook_displayTextPlaceMethodHint(MSDialog* dialog, int method)
{
    return fteOptsShow(dialog, fteOptsJoin(L"Defines the placement method for text when placed using the Drafting "
                                           L"Menu. This does not affect checking. ",
                                           fteOptsPick(kTextPlace, 5, method)));
}

// Works like the text origin hint but over kCellOrigin, where mode 3 does have a sentence. The two
// tables are therefore not interchangeable, although both have five slots.
int fteOptsHook_setCellDraftOriginModeHint(MSDialog* dialog, int mode)
{
    return fteOptsShow(dialog, fteOptsJoin(L"Defines the origin of the cell. ", fteOptsPick(kCellOrigin, 5, mode)));
}

// The count of 6 belongs to kCellPlace, which has one entry more than the tables of the functions
// above. Mode 5 is the last with a sentence, and 6 or -1 shows nothing.
int fteOptsHooks_setCellPlaceMethodHint(MSDialog* dialog, int mode)
{
    return fteOptsShow(dialog, fteOptsJoin(L"Defines the placement mode for the cell. This only affects which command "
                                           L"is started when the feature is placed using the Drafting Menu. ",
                                           fteOptsPick(kCellPlace, 6, mode)));
}

// Unlike the functions above it takes no value and reads biChooseCellMode from symbologyDialog.
// The working copy has to hold the new choice before the call, or the hint describes the old one.
int fteOptsHook_displayCellChooseMethodHint(MSDialog* dialog)
{
    return fteOptsShow(dialog, fteOptsJoin(L"Defines how the cell is chosen when Drafting. ",
                                           fteOptsPick(kCellChoose, 4, symbologyDialog.biChooseCellMode)));
}

// Composes the lead, a line naming the level, and the list of expressions for that level. The list
// comes from qxStringMatch_buildWildcardHints, so the syntax of the levels is not written out a
// second time here. QX_SUCCESS is returned even when nothing is shown.
int fteOptsHook_setRegExHint(MSDialog* dialog, const TChar* leadText, int level)
{
    TChar* list = nullptr;
    // Without a list nothing is shown, not even the lead, which would leave the level unexplained.
    // Success without a string is treated like a failure.
    if (qxStringMatch_buildWildcardHints(&list, level) != QX_SUCCESS || !list)
    {
        // If the call failed with a string already begun, that string is released on this path as
        // well.
        qxStringDynamic_free(&list);
        return QX_SUCCESS;
    }
    wchar_t line[96];
    // Level 1 gives "With option 1, the following expressions are allowed:" between two line
    // breaks. The fixed words and an int of at most 11 characters stay below the 96 characters of
    // the buffer.
    std::swprintf(line, sizeof line / sizeof line[0], L"\nWith option %d, the following expressions are allowed:\n",
                  level);
    // The first operand is already a Hint, so the array and the converted list can be joined to it
    // with +. A null leadText becomes an empty Hint, and the text then begins with the option
    // line. The list is read here, so it must not be freed earlier.
    fteOptsShow(dialog, fteOptsFromT(leadText) + line + fteOptsFromT(list));
    qxStringDynamic_free(&list);
    return QX_SUCCESS;
}

namespace {
// Adds an opening, a line break and the sentence for the value to the caller's growing string. The
// caller releases the string after success and failure alike, because a failure in a later step
// leaves the earlier pieces in it.
int fteOptsAppendHint(TChar** hint, const wchar_t* opening, const wchar_t* const* texts, int count, int value)
{
    const wchar_t* sentence = fteOptsPick(texts, count, value);
    // The sentence is looked up before anything is appended, so a value without one leaves the
    // string untouched. Unlike fteOptsJoin, which returns an empty text, this reports QX_ERROR,
    // and fteOptsShowGrowing then shows nothing.
    if (!hint || !sentence)
        return QX_ERROR;
    int status = fteOptsAppend(hint, opening);
    if (status == QX_SUCCESS)
        status = fteOptsAppend(hint, L"\n");
    // Each piece is appended only if the one before succeeded, and the first failing status is the
    // one returned.
    return status == QX_SUCCESS ? fteOptsAppend(hint, sentence) : status;
}
} // namespace

// Describes what the wait command does. With iPostPlaceMode at 2, the string receives the opening,
// a line break and the sentence on queueing the next feature. The string is not cleared first, so
// a caller that wants this hint alone starts with an empty one.
int fteOptsHook_setWaitCommandComboHint(TChar** hint)
{
    return fteOptsAppendHint(hint, L"This option defines the wait command to execute.", kCommandActions, 4,
                             symbologyDialog.iPostPlaceMode);
}

// Uses the same sentences as the wait command, since both fields number the same four actions. The
// opening and the field, iOnResetMode, are what differ.
int fteOptsHook_setResetCmdComboHint(TChar** hint)
{
    return fteOptsAppendHint(hint, L"This option defines the command to execute on reset (usually right-mouse click).",
                             kCommandActions, 4, symbologyDialog.iOnResetMode);
}

// Describes when the wait command fires, whereas fteOptsHook_setWaitCommandComboHint describes
// what it does. An iWaitCommandOff of 5 selects the reset event, the last of the six in
// kWaitTypes.
int fteOptsHook_setWaitCommandTypeComboHint(TChar** hint)
{
    return fteOptsAppendHint(hint, L"This option defines the type of wait command to schedule.", kWaitTypes, 6,
                             symbologyDialog.iWaitCommandOff);
}

// The text item of a command is described as holding a key-in or a feature name, depending on the
// action chosen for that command, so the hint is picked by the action. Any id other than 36718 is
// treated as the reset item 36719.
int fteOptsHook_showCommandTextHint(MSDialog* dialog, Int32 itemId)
{
    const bool wait = itemId == 36718;
    // The wait and the reset command have separate actions. With iPostPlaceMode at 1 and
    // iOnResetMode at 2, item 36718 is described as a key-in and item 36719 as the name of the
    // next feature.
    const int  action = wait ? symbologyDialog.iPostPlaceMode : symbologyDialog.iOnResetMode;
    // 1 is the position of the user key-in in kCommandActions. Every other value, including 0, 3
    // and numbers outside that table, gets the text about the next feature, so there is no value
    // without a hint here.
    if (action == 1)
        return fteOptsShow(dialog, wait ? L"This text field allows the administrator to define the MicroStation user "
                                          L"keyin to call when the wait command is triggered."
                                        : L"This text field allows the administrator to define the MicroStation user "
                                          L"keyin to call when a reset command (usually right-mouse click) is "
                                          L"triggered.");
    return fteOptsShow(dialog, wait ? L"This text field shows the full name of the next feature to call when the wait "
                                      L"command is triggered."
                                    : L"This text field shows the full name of the next feature to call when a reset "
                                      L"command (usually right-mouse click) is triggered.");
}
