/* Where the stand-in fires the event callbacks of applications. The design-file share
   calls these at the points named; change-track and undo events come from its own
   firing points (dgn/dgnEvents.h). */
#pragma once
#include "mdlCallbacks.h"

namespace hostCallbacks {

/* Before an element is appended, replaced or deleted: ELMDSCR_TO_FILE_PROCEED, _CANCEL or
   _USE_OUT with *outDscr the descriptor to write instead (the caller writes and frees it).
   The first application that cancels wins; a replacement goes on to the next one. */
bool wantsElementWrites();   /* an application asks to see writes */
int  elementAboutToBeWritten(int action, DgnModelRefP model, UInt32 filePos, MSElementDescr* newDscr,
                             MSElementDescr* oldDscr, MSElementDescr** outDscr);
void designFile(const MSWChar* fileName, int reason);   /* SYSTEM_NEWFILE_COMPLETE after an open, _CLOSE before a close */
void fenceChanged();
void colorMapChanged();
void referenceAttached(DgnModelRefP model);
void referenceDetached(DgnModelRefP model, const MSWChar* fileName);
void referenceModified(DgnModelRefP oldAttachment, DgnModelRefP attachment);
void modelChanged(DgnModelRefP model, int changeType);
void levelChanged(DgnModelRefP model, UInt32 levelId, int changeType);
void workspaceChanged();
void dgnCacheFill(DgnModelRefP model);
void dgnCacheFilled(DgnModelRefP model);
int  designFileCompressed(const MSWChar* fileName, int compressType);
void symbologyChanged();
/* An input-queue element passes (interactive tools send their data points and resets). */
void inputElement(const Inputq_element& element);
/* A typed key-in: false when a preprocess function swallowed it. */
bool preprocessKeyin(const MSWChar* keyin);

} // namespace hostCallbacks
