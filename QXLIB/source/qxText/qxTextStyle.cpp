/*
 * Makes text styles active and reads or changes the active slant and line spacing, keeping no
 * state of its own: the values live in the host's active settings. A style found by name is an
 * object that must be freed, while activating it takes the id it has in the file, so a style is
 * added to the file before it is made active.
 */
#include <cwchar>
#include "mdlDialog.h"
#include "mdlInput.h"
#include "mdlModelRef.h"
#include "mdlParams.h"
#include "msapiText.h"
#include "qxTextStyle.h"

/* the dialog items that show the active slant */
#define SYNONYMID_TextSlant (-6310)

int qxTextStyle_setActiveByName(const WChar* name, const TextStyleOverrideFlags* overrides, DgnModelRefP model,
                                bool searchLibraries)
{
    if (!name)
        return QX_ERROR;
    /* the name goes whole: cut, it could name another style */
    MdlTextStyle* style = nullptr;
    StatusInt st = mdlTextStyle_getByName(&style, nullptr, name, model, searchLibraries);
    if (st != SUCCESS)
        return st;
    // From here on style must be freed, so a failure to add it skips the activation but still
    // reaches the free below.
    UInt32 id = 0;
    st = mdlTextStyle_addToFile(&id, style, name);
    if (st == SUCCESS)
        st = overrides ? mdlTextStyle_setTextStyleInTCBEx(id, mdlModelRef_getActive(), overrides)
                       : mdlTextStyle_setTextStyleInTCB(id, mdlModelRef_getActive());
    mdlTextStyle_free(style);
    return st;
}

int qxTextStyle_setActiveNone()
{
    // Id 0 stands for no style.
    mdlTextStyle_setTextStyleInTCB(0, mdlModelRef_getActive());
    return QX_SUCCESS;
}

UInt32 qxTextStyle_addtoMaster(unsigned, const MdlTextStyle* style, const WChar* name, MSElementDescr*,
                               const WChar* otherName)
{
    UInt32 id = 0;
    // The comparison is exact: "Note" and "note" differ, and nothing is added.
    if (!name || !otherName || wcscmp(name, otherName) != 0 || mdlTextStyle_addToFile(&id, style, name) != SUCCESS)
        return 0;
    return id;
}

int qxText_getActiveLineSpaceType() { return msapiText_getActiveLineSpacingType(); }

int qxText_setActiveLineSpaceType(int type) { return msapiText_setActiveLineSpacingType(type); }

int qxText_getActiveSlant(double* slant)
{
    if (slant)
        ActiveParams::GetValue(*slant, ACTIVEPARAM_TEXTSLANT);
    return QX_SUCCESS;
}

int qxText_setActiveSlant(double slant)
{
    // At 90 degrees the characters would lie flat on the baseline, so both limits are excluded.
    if (slant <= -90 || slant >= 90)
        return QX_ERROR;
    // The slant is stored after the key-in, so the exact angle is written last: 15 turns italics
    // on and then stores 15, 0 turns them off and stores 0.
    mdlInput_sendSynchronizedKeyin(slant != 0 ? L"textstyleset italics on" : L"textstyleset italics off", 1, INPUTQ_EOQ,
                                   nullptr);
    ActiveParams::SetValue(slant, ACTIVEPARAM_TEXTSLANT);
    mdlDialog_synonymsSynch(SYNONYMID_TextSlant);
    return QX_ERROR;
}

UInt32 qxTextStyle_getIdByName(const WChar* name, DgnModelRefP model, bool searchLibraries)
{
    if (!name)
        return 0;
    MdlTextStyle* style = nullptr;
    UInt32 id = 0;
    if (mdlTextStyle_getByName(&style, &id, name, model, searchLibraries) != SUCCESS)
        return 0;
    // Only the id is wanted, but the lookup also hands over a style object.
    mdlTextStyle_free(style);
    return id;
}
