/* Drafting a feature: the settings its key-in text cannot carry. */
#include "draftFeature.h"
#include "draftDialog.h"
#include "mdlDialog.h"
#include "mdlParams.h"
#include "mdlTcb.h"
#include "qxData.h"
#include "qxParams.h"

/* draftCmd_watchSymbologyOn: watches the symbology so the user data can be attached */
#define CMD_DRAFT_WATCH_SYMBOLOGY_ON 0x031d020000000000ULL

/* where each of the four hatch option bits lives in the host's settings words */
#define HATCH_BIT_FIRST_WORD_28  (1u << 28)
#define HATCH_BIT_SECOND_WORD_18 (1u << 18)
#define HATCH_BIT_FIRST_WORD_25  (1u << 25)
#define HATCH_BIT_FIRST_WORD_29  (1u << 29)
/* cleared so the hatch takes the colour, weight and style set here */
#define HATCH_BIT_SECOND_WORD_9  (1u << 9)

static void copyBit(UInt32& word, UInt32 bit, bool on)
{
    word = on ? (word | bit) : (word & ~bit);
}

static void applyHatchOptions(const QXLIB_SYMBOLOGYDIALOG* settings)
{
    const int flags = settings->iHatchFlags;
    copyBit(tcb->lockFlags, HATCH_BIT_FIRST_WORD_28, flags & 0x1);
    copyBit(tcb->extLockFlags, HATCH_BIT_SECOND_WORD_18, flags & 0x2);
    copyBit(tcb->lockFlags, HATCH_BIT_FIRST_WORD_25, flags & 0x4);
    copyBit(tcb->lockFlags, HATCH_BIT_FIRST_WORD_29, flags & 0x8);

    const QXLIB_SYMBOLOGYCHECKS& checks = settings->checks;
    const QXLIB_ELEMENTSYMBOLOGY& required = settings->required;
    if (checks.biHatchColour)
    {
        tcb->extLockFlags &= ~HATCH_BIT_SECOND_WORD_9;
        qxParams_setActiveUInteger(required.iPatternColour, ACTIVEPARAM_COLOR);
    }
    if (checks.biHatchWeight)
    {
        tcb->extLockFlags &= ~HATCH_BIT_SECOND_WORD_9;
        qxParams_setActiveUInteger(required.iPatternWeight, ACTIVEPARAM_LINEWEIGHT);
    }
    if (checks.biHatchStyle)
    {
        tcb->extLockFlags &= ~HATCH_BIT_SECOND_WORD_9;
        TChar style[4 * sizeof required.cPatternStyleA];
        qxData_textFromCp1252Field(style, sizeof style / sizeof *style, required.cPatternStyleA,
                                   sizeof required.cPatternStyleA);
        qxParams_setActiveTChar(style, ACTIVEPARAM_LINESTYLENAME);
    }
}

int draft_setNonKeyinSettings(QXLIB_SYMBOLOGYDIALOG* settings)
{
    if (!settings)
        return 0;
    const QXLIB_SYMBOLOGYCHECKS& checks = settings->checks;
    /* a fixed-length attribute can only be attached once the element exists */
    if (checks.iUserData && checks.iUserDataContents && settings->iUserDataType > 0 &&
        settings->required.iUserDataMatchMode == QXSYMB_USERDATA_EQUALS)
        mdlDialog_cmdNumberQueue(0, CMD_DRAFT_WATCH_SYMBOLOGY_ON, L"", nullptr);

    if (settings->iType == QXFEATURE_TYPE_Hatch && settings->required.biHatchType != QXSYMB_HATCH_LINEARPATTERN)
        applyHatchOptions(settings);
    return 0;
}
