/* Writing a Hatch feature onto the associative pattern of a closed element. */
#include <cmath>
#include "comSymbWriteText.h"
#include "featureSymbField.h"
#include "mdlElmdscr.h"
#include "mdlPattern.h"
#include "mdlTcb.h"
#include "mdlView.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxElm.h"
#include "qxLineStyle.h"

namespace {

// Puts a feature's hatch settings onto an element that already carries an associative pattern, by
// building a changed copy of the element. comSymb_writeHatch extracts the pattern, applyFeature
// lays the checked values over it, and the copy then loses its old pattern and receives the
// changed one. A word of modifier bits travels beside the pattern: it is read from it at the start
// and set back just before the pattern is attached. The caller's outputs are written after every
// step has succeeded; the other paths return QXSYMB_WRITE_REPLACE and leave them untouched.
constexpr int TYPE_CELL_HEADER   = 2;
constexpr int TYPE_SHAPE         = 6;
constexpr int TYPE_COMPLEX_SHAPE = 14;
constexpr int TYPE_ELLIPSE       = 15;
constexpr int TYPE_BSPLINE_CURVE = 27;

constexpr double PI = 3.14159265358979323846;

bool canCarryPattern(const MSElement* el, int elementType)
{
    switch (elementType)
    {
    case TYPE_CELL_HEADER: case TYPE_SHAPE: case TYPE_COMPLEX_SHAPE: case TYPE_ELLIPSE: return true;
    // A B-spline curve may be open or closed, so the element itself has to be asked.
    case TYPE_BSPLINE_CURVE: return !qxElm_isOpen(el);
    default: return false;
    }
}

/* Lays the feature's checked hatch values over the pattern; whether any step acted. */
bool applyFeature(PatternParams& pattern, UInt32& modifiers, const QXLIB_SYMBOLOGYDIALOG& feature, double units,
                  DgnModelRefP model)
{
    const QXLIB_SYMBOLOGYCHECKS&  c = feature.checks;
    const QXLIB_ELEMENTSYMBOLOGY& r = feature.required;
    // The tests below use the bits the pattern had on entry, not those added on the way.
    const UInt32                  m = modifiers;
    bool                          changed = false;
    if (c.biHatchSpacing)
    {
        // A spacing is replaced where the pattern has one and is not added to a pattern without
        // it. With units at 1000, a feature spacing of 2.5 is stored as 2500.
        if (m & QXSYMB_PATMOD_SPACE1)
        {
            pattern.SetPrimarySpacing(r.dHatchSpacing * units);
            changed = true;
        }
        if ((m & QXSYMB_PATMOD_SPACE2) &&
            (r.biHatchType == QXSYMB_HATCH_CROSSHATCH || r.biHatchType == QXSYMB_HATCH_AREAPATTERN))
        {
            pattern.SetSecondarySpacing(r.dHatchSpacing2 * units);
            changed = true;
        }
    }
    if (c.biHatchAngle)
    {
        if (m & QXSYMB_PATMOD_ANGLE1)
        {
            // The feature holds degrees and the pattern radians: 45 becomes about 0.785.
            pattern.SetPrimaryAngle(r.dHatchAngle * PI / 180.0);
            changed = true;
        }
        if ((m & QXSYMB_PATMOD_ANGLE2) && r.biHatchType == QXSYMB_HATCH_CROSSHATCH)
        {
            pattern.SetSecondaryAngle(r.dHatchAngle2 * PI / 180.0);
            changed = true;
        }
    }
    if (c.biPatternCell && (m & QXSYMB_PATMOD_CELL) && r.cPatternCellA[0] && pattern.cellName[0])
    {
        pattern.SetCellName(SYMB_FIELD_WIDE(r.cPatternCellA));
        changed = true;
    }
    if (c.biPatternScale && (m & QXSYMB_PATMOD_SCALE))
    {
        pattern.SetScale(r.dPatternScale);
        changed = true;
    }
    if (c.biHatchColour)
    {
        // Colour, weight and style are set even when the pattern had none, so their modifier bits
        // are added along with the values.
        pattern.SetColor(r.iPatternColour);
        modifiers |= QXSYMB_PATMOD_COLOUR;
        changed = true;
    }
    if (c.biHatchWeight)
    {
        pattern.SetWeight(r.iPatternWeight);
        modifiers |= QXSYMB_PATMOD_WEIGHT;
        changed = true;
    }
    if (c.biHatchStyle)
    {
        TChar name[sizeof r.cPatternStyleA * 4];
        qxData_textFromCp1252Field(name, sizeof name / sizeof name[0], r.cPatternStyleA, sizeof r.cPatternStyleA);
        pattern.SetStyle(Int32(qxLineStyle_getNumberFromName(name, model, true)));
        modifiers |= QXSYMB_PATMOD_STYLE;
        changed = true;
    }
    return changed;
}

}

int comSymb_writeHatch(MSElementDescr** newDescr, MSElementDescr* elementDescr, bool* descriptorMade, int elementType,
                       QXLIB_SYMBOLOGYDIALOG* feature, DgnModelRefP model, QXLIB_SYMBOLOGYWRITE* request)
{
    if (!newDescr || !elementDescr || !descriptorMade || !feature || !request || !request->pElementSymbology ||
        !canCarryPattern(&elementDescr->el, elementType))
        return QXSYMB_WRITE_REPLACE;
    PatternParamsPtr pattern = PatternParams::Create();
    if (mdlPattern_extractAssociative(pattern.get(), &elementDescr->el, model, 0) != SUCCESS)
        return QXSYMB_WRITE_REPLACE;
    UInt32 modifiers = pattern->GetModifiers();
    // When no checked value applies, for example a cell name checked against a pattern without a
    // cell, nothing has been copied yet.
    if (!applyFeature(*pattern, modifiers, *feature, qxDgnFile_getUnitsByModel(model), model))
        return QXSYMB_WRITE_REPLACE;

    /* the copy must not take the elements chained after this one */
    MSElementDescr* copy = nullptr;
    MSElementDescr* following = elementDescr->h.next;
    elementDescr->h.next = nullptr;
    StatusInt status = mdlElmdscr_duplicate(&copy, elementDescr);
    // The link is restored before the status is tested, so the caller's chain is whole on failure
    // too.
    elementDescr->h.next = following;
    RotMatrix viewRotation;
    if (status == SUCCESS)
        status = mdlPattern_deleteAssociative(&copy, -1);
    if (status == SUCCESS)
        status = mdlRMatrix_fromView(&viewRotation, tcb->lstvw, true);
    if (status == SUCCESS)
    {
        // The orientation comes from the view in tcb->lstvw and replaces the one extracted with
        // the pattern.
        pattern->SetOrientation(viewRotation);
        pattern->SetModifiers(modifiers);
        status = mdlPattern_addAssociative(&copy, pattern.get(), request->pElementSymbology->biHatchType);
    }
    if (status != SUCCESS)
    {
        mdlElmdscr_freeAll(&copy);
        return QXSYMB_WRITE_REPLACE;
    }
    *newDescr = copy;
    *descriptorMade = true;
    return QXSYMB_WRITE_NEWDSCR_STOP;
}
