/* The element-modify callback that writes a feature onto one element: compare, let the
   writer of the feature's kind rebuild what is particular to it, then write the common
   attributes the feature checks. */
#include "comSymbWrite.h"
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include "comConfig.h"
#include "comSymbMatch.h"
#include "comSymbRead.h"
#include "comSymbWriteCell.h"
#include "comSymbWriteDim.h"
#include "comSymbWriteText.h"
#include "featureElmTypes.h"
#include "featureSymbField.h"
#include "featureSymbText.h"
#include "featureTypes.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlLineStyle.h"
#include "qxColour.h"
#include "qxDgnFile.h"
#include "qxDialogMsgBox.h"
#include "qxElm.h"
#include "qxElmGeometry.h"
#include "qxLevel.h"
#include "toolsServices.h"

/* the editor's command that shows the placed data-field texts */
#define CMD_SHOW_DROPPED_DATAFIELDS 0x010B000000000000ULL

/* the box texts are bounded; a longer text is cut after its last whole line */
#define WRITE_MESSAGE_CHARS 1024

namespace {

// These switches narrow the feature's checks: the common write needs both the check and the switch
// for colour, weight, style and level. They start on, so a write of everything checked depends on
// the checks alone. The library checksum starts off and is raised only by a comparison of a cell.
struct Switches
{
    bool colour = true, weight = true, style = true, level = true;
    bool textWidth = true, textHeight = true, dimText = true, cellScale = true, cellName = true;
    bool cellLibraryChecksum = false;
};

/* ranges are read once per call: the configuration and the conform dialog's switch */
struct Ranges
{
    // This holds the result of both the configuration and the dialog switch. The checks beside it
    // are a reference into the feature, so a Ranges object must not outlive the request's feature.
    bool active;
    const QXLIB_SYMBOLOGYCHECKS& checks;
    bool feature() const { return active && checks.iDraftByRanges; }
    bool ranged(Int32 rangeSwitch) const { return feature() && rangeSwitch; }
};

// Without bInteractive nothing is shown and bMessageShown stays as it was, so the caller can still
// tell that the user has not been told. The arguments must match the wide format, with %ls for
// wide strings.
void showMessage(QXLIB_SYMBOLOGYWRITE* request, int boxId, int icon, const wchar_t* format, ...)
{
    if (!request->bInteractive)
        return;
    request->bMessageShown = 1;
    wchar_t text[WRITE_MESSAGE_CHARS * 2];
    va_list args;
    va_start(args, format);
    int n = std::vswprintf(text, sizeof text / sizeof *text, format, args);
    va_end(args);
    // A negative result means the text did not fit into the 2048 characters or could not be
    // converted. The last position is then terminated so that the length test below stays inside
    // the buffer.
    if (n < 0)
        text[sizeof text / sizeof *text - 1] = 0;
    // The text is first cut to 1023 characters and then back to its last line break. Of 1500
    // characters with a break at 900, the first 900 are shown; without a break all 1023 remain.
    if (std::wcslen(text) >= WRITE_MESSAGE_CHARS)
    {
        text[WRITE_MESSAGE_CHARS - 1] = 0;
        if (wchar_t* line = std::wcsrchr(text, L'\n'))
            *line = 0;
    }
    qxDialog_openMessageBox(boxId, text, icon);
}

// Takes back the bWritten that writeElement sets on entry. Callers return its result directly, so
// the flag and the status change together.
int fail(QXLIB_SYMBOLOGYWRITE* request)
{
    request->bWritten = 0;
    return QXSYMB_WRITE_FAILED;
}

/* Compares the feature with the element (the drawing scale applied to a copy when asked);
   true when they match. */
bool compare(const QXLIB_SYMBOLOGYDIALOG* feature, const QXLIB_ELEMENTSYMBOLOGY* element, bool applyScale,
             DgnModelRefP model, QXLIB_SYMBOLOGYCHECKS* differences)
{
    // The record is cleared because a dimension is compared twice with the same one, and flags of
    // the first pass must not survive into the second.
    std::memset(differences, 0, sizeof *differences);
    const DICTIONARY_SETTINGS_DRAWINGSCALE& drawing = gSettings.dialog.tools.drawingScale;
    // The scale goes onto a copy since pElementSymbology has to keep the element as it was read;
    // the line-style and size steps use it later.
    QXLIB_ELEMENTSYMBOLOGY copy = *element;
    double scale = 1.0;
    if (drawing.UseScale)
    {
        if (applyScale)
            qxSymb_applyDrawingScale(&copy, drawing.ActiveScale, true, true, false);
        // The matcher gets the active scale whether or not the copy was scaled. Only the scaling
        // of the copy depends on applyScale.
        scale = drawing.ActiveScale;
    }
    const wchar_t* multiScales = nullptr;
    comSymb_getActiveScale(nullptr, &multiScales);
    return comSymb_match(feature, &copy, scale, comSymb_getGlobalErrorUors(), tools_getErrorScale(model), multiScales,
                         nullptr, true, differences, false, nullptr, model);
}

/* the colour, weight, style and level switches of a write of differences only */
void followDifferences(Switches& s, const QXLIB_SYMBOLOGYCHECKS& d, const Ranges& r, bool noteText)
{
    const QXLIB_SYMBOLOGYCHECKS& c = r.checks;
    // An attribute checked by range is switched on even if no difference was reported. The text of
    // a note takes its colour from the dimension-text settings, so that check switches colour on
    // as well.
    s.colour = d.iColour || r.ranged(c.iColourRange) || (noteText && c.iDimTextColour);
    s.weight = d.iWeight || r.ranged(c.iWeightRange) || (noteText && c.iDimTextWeight);
    // A difference in scale alone also switches the style on, because the scale is written as part
    // of the custom line style's parameters.
    s.style = d.iStyle || d.iLineStyleScale || r.ranged(c.iStyleRange);
    s.level = d.iLevel || r.ranged(c.iLevelRange);
}

// Shared by text and note features, and by text elements that a dimension or note feature is
// written to. Width and height are switched separately, so a text with the right height and the
// wrong width has only its width switched on.
void followTextSize(Switches& s, const QXLIB_SYMBOLOGYCHECKS& d, const Ranges& r)
{
    s.textWidth = d.iTextWidth || r.ranged(r.checks.iTextWidthRange);
    s.textHeight = d.iTextHeight || r.ranged(r.checks.iTextHeightRange);
}

/* the line style to write (*value), or the custom style set at once on target */
int writeLineStyle(QXLIB_SYMBOLOGYWRITE* request, MSElement* target, DgnModelRefP model, Int32* value, bool* haveValue)
{
    QXLIB_SYMBOLOGYDIALOG* feature = request->pFeature;
    QXLIB_ELEMENTSYMBOLOGY& required = feature->required;
    SYMB_FIELD_WIDE_VAR(name, required.cLineStyleA);
    *haveValue = true;
    // The names for by-level and by-cell are tested first, then custom styles; what remains is
    // read as a number. A field of "3" gives style 3, and one that does not begin with a number
    // gives 0.
    if (comSymb_isByLevel(name.s))
        *value = STYLE_BYLEVEL;
    else if (comSymb_isByCell(name.s))
        *value = STYLE_BYCELL;
    else if (qxSymb_isCustomLineStyle(name.s))
    {
        *haveValue = false;
        // The element's own parameters are the starting point, so settings the feature does not
        // check survive. Only the scale is replaced, and only when it is checked. The result is
        // stored in the caller's feature and is rebuilt from the element at the next custom style.
        required.lineStyleParams = request->pElementSymbology->lineStyleParams;
        if (feature->checks.iLineStyleScale)
        {
            required.lineStyleParams.scale = required.dLineStyleScale;
            // A scale counts only while its modifier bit is set. A required scale of zero or less
            // clears the bit, so the style is drawn without a scale of its own.
            if (required.dLineStyleScale > 0.0)
                required.lineStyleParams.modifiers |= LINESTYLE_PARAM_SCALE;
            else
                required.lineStyleParams.modifiers &= ~UInt32(LINESTYLE_PARAM_SCALE);
        }
        // A custom style has a name and parameters rather than a number, so it is set here and
        // *haveValue stays false. That keeps the common write from putting a number over it.
        if (mdlElement_setLineStyle(target, model, 0, name.s, &required.lineStyleParams) != SUCCESS)
        {
            showMessage(request, -97, MSGBOX_ICON_INFORMATION,
                        L"WARNING: Could not set custom linestyle: '%ls'.\nPlease check that the appropriate "
                        L"linestyle resources are attached in this workspace.",
                        name.s);
            return fail(request);
        }
    }
    else
        *value = Int32(std::atol(required.cLineStyleA));
    // The caller tests only for QXSYMB_WRITE_FAILED; this value merely says that the style was
    // settled.
    return QXSYMB_WRITE_REPLACE;
}

// A model whose display name cannot be read is let through: the template is enforced only where
// there is a name to test.
bool modelNameAllowed(QXLIB_SYMBOLOGYWRITE* request, DgnModelRefP model)
{
    wchar_t display[QXDGNFILE_DISPLAYNAME_SIZE + 1];
    if (qxDgnFile_getDisplayName(display, model, false, false) != QX_SUCCESS)
        return true;
    SYMB_FIELD_WIDE_VAR(templates, request->pFeature->required.cModelNameA);
    if (qxDgnFile_isFileNameModelNameInList(display, templates.s, 3))
        return true;
    showMessage(request, -119, MSGBOX_ICON_WARNING,
                L"WARNING: This feature can only be written to a design/model matching the template string:\n'%ls'.\n\n"
                L"You need to either manually move the feature to this design/model, rename the current design/model "
                L"to match this name, or choose a different feature to change it to.",
                templates.s);
    return false;
}

// The limit is either memory or component count, as biMaxSizeByMemory selects. Reaching it is
// allowed: with a limit of 500 components, 500 pass and 501 are refused. The size is the one read
// before the change, not that of a rebuilt element.
bool sizeAllowed(QXLIB_SYMBOLOGYWRITE* request)
{
    const QXLIB_SYMBOLOGYDIALOG* feature = request->pFeature;
    const QXLIB_ELEMENTSYMBOLOGY& element = *request->pElementSymbology;
    const bool byMemory = feature->checks.biMaxSizeByMemory != 0;
    double allowed = byMemory ? feature->required.dMemorySizeKB : feature->required.dComponentCount;
    double found = byMemory ? element.dMemorySizeKB : element.dComponentCount;
    if (found <= allowed)
        return true;
    // Both texts take the same two doubles in the same order, allowed and then found. A change to
    // one format has to keep to that.
    showMessage(request, -119, MSGBOX_ICON_INFORMATION,
                byMemory ? L"WARNING: this element is beyond the maximum allowed size.\n\nSize allowed: %.0lf KB\n"
                           L"Size found: %.0lf KB.\n\nYou will need to edit this element manually to resize it."
                         : L"WARNING: this element is beyond the maximum allowed size.\n\nNumber of components "
                           L"allowed: %.0lf\nNumber of components found: %.0lf.\n\nYou will need to edit this element "
                           L"manually to resize it.",
                allowed, found);
    return false;
}

/* The level id to write: *have false when none is to be written; false when the user
   refused to create a missing level. */
bool findLevel(QXLIB_SYMBOLOGYWRITE* request, DgnModelRefP model, LevelId* id, bool* have)
{
    SYMB_FIELD_WIDE_VAR(name, request->pFeature->required.cLevelNameA);
    unsigned found = 0;
    DgnModelRefP holder = nullptr;
    // The level may be found in a model other than the one written to; the id is then looked up in
    // that holder. If the lookup fails the result is still true with *have false, so the element
    // is written without a level.
    if (qxLevel_nameExists(name.s, model, &holder))
    {
        *have = qxLevel_getIdFromName(&found, name.s, holder ? holder : model, true, true) == QX_SUCCESS;
        *id = found;
        return true;
    }
    // A silent run neither asks nor creates anything. The caller's *have is still false, so the
    // level is skipped and the other attributes are written.
    if (request->bSilent)
        return true;
    // The prompt state lives in the request, so it carries over from one element to the next in
    // the same run. A nonzero result ends the write of this element as a failure.
    if (comConfig_createMissingLevel(name.s, request->bInteractive != 0, request->cLevelPromptState) != 0)
        return false;
    *have = qxLevel_getIdFromName(&found, name.s, model, true, true) == QX_SUCCESS;
    *id = found;
    return true;
}

// The comparison sets the switches, the writer for the feature's kind may rebuild the element into
// *newDescr, and the common attributes then go onto whichever of the two will be kept. The order
// matters: the rebuild must come before the common write, and the tests that can refuse the
// element come before the level prompt. The pointers used here are checked by
// qxSymb_writeToElement.
int writeElement(MSElement* element, QXLIB_SYMBOLOGYWRITE* request, DgnModelRefP model, MSElementDescr* elementDescr,
                 MSElementDescr** newDescr)
{
    QXLIB_SYMBOLOGYDIALOG* feature = request->pFeature;
    const QXLIB_SYMBOLOGYCHECKS& checks = feature->checks;
    const QXLIB_ELEMENTSYMBOLOGY& required = feature->required;

    /* 1. entry */
    if (request->bOnlyThisElement && mdlElement_getID(element) != request->iElementId)
        return QXSYMB_WRITE_NOCHANGE;
    *newDescr = nullptr;
    // Set after the id test, so an element passed over because of its id does not count as
    // written.
    request->bWritten = 1;
    const int elementType = mdlElement_getType(element);
    int type = feature->iType;
    const bool note = type == QXFEATURE_TYPE_Note;
    const bool noteText = note && (elementType == TEXT_ELM || elementType == TEXT_NODE_ELM);

    /* 2. comparison */
    const Ranges ranges{gSettings.config.bDraftByRanges && gSettings.dialog.conform.scanType.iAllowRanges, checks};
    const bool onlyDifferences = request->iWriteMode == 1;
    Switches on;
    bool recompare = false;
    QXLIB_SYMBOLOGYCHECKS differences;
    std::memset(&differences, 0, sizeof differences);
    // These kinds are compared even when everything checked is to be written: the cell switches
    // follow the differences in either mode, and the text writer is given the difference record
    // itself.
    if (onlyDifferences || type == QXFEATURE_TYPE_Cell || type == QXFEATURE_TYPE_Text ||
        type == QXFEATURE_TYPE_Dimension || note || type == QXFEATURE_TYPE_AnyElement)
    {
        if (!compare(feature, request->pElementSymbology, true, model, &differences))
        {
            const QXLIB_SYMBOLOGYCHECKS& d = differences;
            if (onlyDifferences)
                followDifferences(on, d, ranges, noteText);
            if (type == QXFEATURE_TYPE_Cell)
            {
                // The three axes share one switch, so a difference in the X scale alone makes the
                // cell writer handle the scale as a whole.
                on.cellScale = d.iCellXScale || d.iCellYScale || d.iCellZScale ||
                               (ranges.feature() &&
                                (checks.iCellXScaleRange || checks.iCellYScaleRange || checks.iCellZScaleRange));
                on.cellName = d.iCellName || d.iCellLibrary;
                on.cellLibraryChecksum = d.iCellLibraryChecksum != 0;
            }
            if (onlyDifferences && (type == QXFEATURE_TYPE_Text || note))
                followTextSize(on, d, ranges);
            if (onlyDifferences && (type == QXFEATURE_TYPE_Dimension || note))
            {
                if (elementType == DIMENSION_ELM)
                {
                    // Rebuilding a dimension can change its header, so the switches found now hold
                    // only until the dimension writer has run. The dimText switch is for that
                    // writer and is not computed again.
                    recompare = true;
                    on.dimText = d.iDimTextFont || d.iDimTextColour || d.iDimTextWidth || d.iDimTextHeight ||
                                 (ranges.feature() && (checks.iTextWidthRange || checks.iTextHeightRange ||
                                                       checks.iColourRange || checks.iFontRange));
                }
                else if (elementType == TEXT_ELM || elementType == TEXT_NODE_ELM)
                    followTextSize(on, d, ranges);
            }
        }
    }

    /* 3. kind */
    if (type == QXFEATURE_TYPE_AnyElement)
    {
        // A feature for any element has no writer of its own, so the kind is derived from the
        // element as read. Command and Separator are not accepted, since they would end the write
        // without the common attributes. The switches above were chosen by the feature's own type
        // and are not revised for the derived one.
        int derived = feature_getFeatureTypeBySym(request->pElementSymbology);
        if (derived != QXFEATURE_TYPE_Command && derived != QXFEATURE_TYPE_Separator)
            type = derived;
    }

    /* 4. kind writer */
    bool made = false, colourWritten = false;
    UInt32 fillColour = 0;
    int fill = 0;
    bool haveFillColour = false, haveFill = false;
    int status;
    switch (type)
    {
    case QXFEATURE_TYPE_Cell:
        status = comSymbWrite_writeCell(element, elementDescr, newDescr, &made, feature, model, request, on.level,
                                        on.cellScale, on.cellName, on.cellLibraryChecksum);
        break;
    case QXFEATURE_TYPE_Linear:
    case QXFEATURE_TYPE_Shape:
        status = comSymb_writeLinear(newDescr, elementDescr, &made, elementType);
        // Fill belongs to shapes. A linear feature carries it only when the configuration has
        // shapes checked as linear; otherwise both flags stay false and the fill is not touched.
        if (type == QXFEATURE_TYPE_Shape || gSettings.config.bCheckShapesAsLinear)
        {
            haveFillColour = checks.iFillColour != 0;
            fillColour = UInt32(required.iFillColour);
            haveFill = checks.iFill != 0;
            fill = required.iFilled;
        }
        break;
    case QXFEATURE_TYPE_Text:
        status = comSymb_writeText(element, elementDescr, newDescr, &made, feature, model, request, on.textWidth,
                                   on.textHeight, on.colour, &colourWritten, elementType, &differences);
        break;
    case QXFEATURE_TYPE_Dimension:
        status = comSymb_writeDimension(element, elementDescr, newDescr, &made, feature, model, request, on.dimText);
        if (recompare && made && *newDescr)
        {
            /* the rebuilt header decides what the common write still has to change */
            QXLIB_ELEMENTSYMBOLOGY rebuilt;
            // The record is zeroed first so that fields the reader does not fill hold no stray
            // values in the comparison.
            std::memset(&rebuilt, 0, sizeof rebuilt);
            qxSymb_readFromElement(*newDescr, &(*newDescr)->el, 0, model, &rebuilt);
            // The rebuilt dimension is compared without scaling the copy, unlike the element in
            // the first pass. The new differences then replace the colour, weight, style and level
            // switches.
            compare(feature, &rebuilt, false, model, &differences);
            followDifferences(on, differences, ranges, noteText);
        }
        break;
    case QXFEATURE_TYPE_Note:
        status = comSymbWrite_writeNote(element, elementDescr, newDescr, &made, feature, model, request, on.dimText,
                                        on.textWidth, on.textHeight, on.colour, &colourWritten, elementType);
        break;
    case QXFEATURE_TYPE_Hatch:
        status = comSymb_writeHatch(newDescr, elementDescr, &made, elementType, feature, model, request);
        break;
    case QXFEATURE_TYPE_3DObject:
    case QXFEATURE_TYPE_AnyElement:
        status = QXSYMB_WRITE_REPLACE;
        break;
    default:   /* Command, Separator */
        // Leaves before the common write, so these kinds change no attribute at all.
        return QXSYMB_WRITE_NOCHANGE;
    }
    /* nothing the host would write: no common attribute, no prompt */
    if (!(status & (QXSYMB_WRITE_REPLACE | QXSYMB_WRITE_NEWDSCR)) || (status & MODIFY_STATUS_FAIL))
        return status;
    // A status of 12 has already returned, as it shares no bit with 1 or 16, while 20 contains 16
    // and goes on. If the writer made a descriptor, the common attributes must go there, because
    // it takes the element's place. Otherwise chain is null and the element itself is changed.
    MSElementDescr** chain = made && *newDescr ? newDescr : nullptr;
    MSElement* target = chain ? &(*chain)->el : element;

    /* 5. colour */
    UInt32 colour = 0;
    bool haveColour = false;
    // The text and note writers can set the colour themselves and report it in colourWritten;
    // writing it again here would override their choice.
    if (checks.iColour && on.colour && !colourWritten)
    {
        colour = required.iColour;
        haveColour = true;
        // Values up to 255 are table indexes and are used as they are, like the by-level and
        // by-cell values. For anything else, such as 300, the colour comes from rgbColour and is
        // converted for this model. If that fails, no colour is written.
        if (colour > 255 && colour != COLOR_BYLEVEL && colour != COLOR_BYCELL)
        {
            RgbColorDef rgb{required.rgbColour[0], required.rgbColour[1], required.rgbColour[2]};
            unsigned elementColour = 0;
            haveColour = qxColour_rgbToElementColour(&elementColour, &rgb, model) == QX_SUCCESS;
            colour = elementColour;
        }
    }

    /* 6. weight */
    UInt32 weight = 0;
    bool haveWeight = false;
    if (on.weight)
    {
        // The text of a note takes its weight from the dimension-text settings, while its other
        // elements use the general weight.
        if (noteText)
            haveWeight = checks.iDimTextWeight != 0, weight = required.iDimTextWeight;
        else
            haveWeight = checks.iWeight != 0, weight = required.iWeight;
    }

    /* 7. line style */
    Int32 style = 0;
    bool haveStyle = false;
    // The failure has already cleared bWritten and shown its message in writeLineStyle, so the
    // status is returned directly.
    if (checks.iStyle && on.style && writeLineStyle(request, target, model, &style, &haveStyle) == QXSYMB_WRITE_FAILED)
        return QXSYMB_WRITE_FAILED;

    /* 8. model-name template */
    if (checks.iModelName && !modelNameAllowed(request, model))
        return fail(request);

    /* 9, 10. class and graphic group, at once */
    if (checks.iClass || checks.iGraphicGroup)
    {
        // Null is passed for whatever the feature does not check. For a rebuilt element the whole
        // descriptor is handed over, so the change is not limited to its header.
        int elementClass = required.iClass;
        UInt32 group = required.iGraphicGroup;
        const int* classP = checks.iClass ? &elementClass : nullptr;
        const UInt32* groupP = checks.iGraphicGroup ? &group : nullptr;
        if (chain)
            qxElmdscr_setProperties(*chain, nullptr, groupP, classP, nullptr, nullptr, nullptr, nullptr, nullptr);
        else
            mdlElement_setProperties(element, nullptr, groupP, classP, nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    /* 11. maximum size */
    if (checks.iMaxSize && !sizeAllowed(request))
        return fail(request);

    /* 12. level (the cell writer sets a cell's levels) */
    LevelId level = 0;
    // The level is settled last because findLevel may ask the user and create a level. An element
    // refused for its model name or size has returned by now and does not lead to that prompt.
    bool haveLevel = false;
    if (type != QXFEATURE_TYPE_Cell && checks.iLevel && on.level && !findLevel(request, model, &level, &haveLevel))
        return fail(request);

    /* 13. common write */
    qxElm_setSymbology(chain, chain ? nullptr : element, haveColour ? &colour : nullptr, haveWeight ? &weight : nullptr,
                       haveStyle ? &style : nullptr, haveLevel ? &level : nullptr,
                       haveFillColour ? &fillColour : nullptr, haveFill ? &fill : nullptr);
    // The status is still the one from the kind writer, so the host learns whether to replace the
    // element or to take the new descriptor.
    return status;
}

/* Data-field texts of a dropped cell: placed once the cell is replaced, else thrown away. */
void settlePendingTexts(QXLIB_SYMBOLOGYWRITE* request, DgnModelRefP model, int status)
{
    // The list is taken out of the request before anything else, so a later call with the same
    // request cannot place or free it again.
    MSElementDescr* pending = request->pPendingDataFieldTexts;
    request->pPendingDataFieldTexts = nullptr;
    if (!pending)
        return;
    // Only 16 and 20 mean that a new descriptor replaces the cell. With any other status the cell
    // keeps its own texts, and adding these would duplicate them, so the whole chain is freed.
    if (status != QXSYMB_WRITE_NEWDSCR && status != QXSYMB_WRITE_NEWDSCR_STOP)
    {
        mdlElmdscr_freeAll(&pending);
        return;
    }
    while (pending)
    {
        MSElementDescr* text = pending;
        pending = text->h.next;
        // Each text is cut from the chain before it is added and freed; otherwise
        // mdlElmdscr_freeAll would take the texts still waiting along with it.
        text->h.next = nullptr;
        if (pending)
            pending->h.previous = nullptr;
        // The texts were components of a cell and are now added as elements of their own, so the
        // flag marking them as part of a complex element must go.
        qxElm_clearComplexFlag(&text->el);
        mdlElmdscr_addByModelRef(text, model);
        mdlElmdscr_freeAll(&text);
    }
    // Queued once after the loop, when all the texts are in the file, and not at all if there were
    // none.
    mdlDialog_cmdNumberQueue(0, CMD_SHOW_DROPPED_DATAFIELDS, L"", nullptr);
}

} // namespace

// A null request returns at once. If another argument is missing, nothing is written, but the
// pending texts are still settled with status 0 and therefore freed. Settling comes after the
// write because its status decides what happens to them.
int qxSymb_writeToElement(MSElement* element, void* params, DgnModelRefP model, MSElementDescr* elementDescr,
                          MSElementDescr** newDescr)
{
    auto* request = static_cast<QXLIB_SYMBOLOGYWRITE*>(params);
    if (!request)
        return QXSYMB_WRITE_NOCHANGE;
    int status = QXSYMB_WRITE_NOCHANGE;
    if (element && elementDescr && newDescr && request->pFeature && request->pElementSymbology)
        status = writeElement(element, request, model, elementDescr, newDescr);
    settlePendingTexts(request, model, status);
    return status;
}
