/* Firing points of the design-file events. The shell's callback registrations hang their
   handlers here; tests observe them through hostTesting. */
#pragma once
#include <functional>
#include "DgnPlatform.h"

namespace dgnEvents {

enum Action { Add = 1, Modify = 2, Delete = 3 };

/* after an element record was written */
using ElementWritten = std::function<void(DgnModelRefP model, UInt32 filePos, const MSElement* el, int action)>;
/* the change for the change-track: new and old records (either null for add or delete) */
using ChangeTrack = std::function<void(const MSElement* newEl, const MSElement* oldEl, int action,
                                       DgnModelRefP model, UInt32 filePos)>;
/* after an undo (true) or redo (false) of a group */
using UndoFinished = std::function<void(bool undo)>;

int  onElementWritten(ElementWritten handler);
int  onChangeTrack(ChangeTrack handler);
int  onUndoFinished(UndoFinished handler);
void remove(int handle);
void clear();

void fireElementWritten(DgnModelRefP model, UInt32 filePos, const MSElement* el, int action);
void fireChangeTrack(const MSElement* newEl, const MSElement* oldEl, int action, DgnModelRefP model, UInt32 filePos);
void fireUndoFinished(bool undo);

} // namespace dgnEvents
