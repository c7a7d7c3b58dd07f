/* Writing a feature onto a drawing element: the element-modify callback that the host runs
   with a write request, and the writer of linear elements. */
#pragma once
#include <cstdio>
#include "DgnPlatform.h"
#include "qxFeature.h"
#include "qxSymbology.h"
#include "qxTypes.h"

/* One write request per modify call: zeroed and owned by the caller, handed to the host as
   the callback's user data. */
struct QXLIB_SYMBOLOGYWRITE
{
    UInt8                   reserved[24];
    QXLIB_SYMBOLOGYDIALOG*  pFeature;           /* the caller's copy; writers change its line-style and text parameters */
    QXLIB_ELEMENTSYMBOLOGY* pElementSymbology;  /* the element as read before the change */
    UInt32                  iFilePos;
    UInt8                   bWritten;           /* 1 when the writer starts; any failure clears it */
    UInt8                   bInteractive;       /* prompts and message boxes may be shown */
    UInt8                   bCancelled;         /* the user cancelled a prompt */
    UInt8                   bMessageShown;      /* the user was told why it failed */
    UInt32                  iWriteMode;         /* 1: only what differs; else everything checked */
    UInt8                   bRepeatChoice;      /* Change All over cells: reuse the first chosen cell */
    UInt8                   bCellChosen;        /* a cell was chosen in this run */
    UInt8                   bTextMessageShown;  /* a text-style or font warning was shown */
    UInt8                   bSilent;            /* no prompt at all */
    Int32*                  piChangedCount;     /* raised once per rebuilt text component, or null */
    UInt64                  iElementId;
    UInt8                   bOnlyThisElement;   /* change only the element whose id is iElementId */
    UInt32                  iComponentCount;
    UInt32                  iComponentsDone;
    char                    cLevelPromptState[4];   /* the missing-level prompt's state for this run */
    FILE*                   pLogFile;           /* the conform command log, or null */
    /* Data-field texts of a replaced cell that the user chose to drop: added to the file
       only when the write succeeds (16 or 20), freed otherwise. Owned by the writer. */
    MSElementDescr*         pPendingDataFieldTexts;
};

/* Modify statuses of the writers (bits of the host's modify status). */
#define QXSYMB_WRITE_NOCHANGE   0
#define QXSYMB_WRITE_REPLACE    1
#define QXSYMB_WRITE_NEWDSCR    16
#define QXSYMB_WRITE_NEWDSCR_STOP 20
#define QXSYMB_WRITE_FAILED     12

/* The host's element-modify callback (params is the QXLIB_SYMBOLOGYWRITE*). */
int qxSymb_writeToElement(MSElement* element, void* request, DgnModelRefP model, MSElementDescr* elementDescr,
                          MSElementDescr** newDescr);

/* A B-spline curve (27) is copied into *newDescr (16, *descriptorMade set); any other type,
   a missing argument or a failed copy: 1. */
int comSymb_writeLinear(MSElementDescr** newDescr, MSElementDescr* elementDescr, bool* descriptorMade, int elementType);
