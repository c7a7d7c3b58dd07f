/* Test hooks of the design-file share. */
#include "dgn/dgnEvents.h"
#include "dgn/dgnInternal.h"
#include "host/testingDgn.h"

namespace hostTesting {

// Lets tests read the last error, set a file's read-only mark, watch writes, change tracking and
// undo through handles that removeDgnObserver takes back, and reach the raw bytes of a record.
std::string dgnLastError() { return dgn::lastError(); }

void setFileReadOnly(DgnFileP file, bool readOnly)
{
    if (file)
        file->readOnly = readOnly;
}

int observeElementWritten(std::function<void(DgnModelRefP, UInt32, const MSElement*, int)> f)
{
    return dgnEvents::onElementWritten(std::move(f));
}

int observeChangeTrack(std::function<void(const MSElement*, const MSElement*, int, DgnModelRefP, UInt32)> f)
{
    return dgnEvents::onChangeTrack(std::move(f));
}

int observeUndoFinished(std::function<void(bool)> f) { return dgnEvents::onUndoFinished(std::move(f)); }

void removeDgnObserver(int handle) { dgnEvents::remove(handle); }

UInt8* recordBytes(DgnModelRefP model, UInt32 filePos)
{
    DgnModel* m = dgn::modelOf(model);
    ElementRefBase* s = m ? m->slotAt(filePos) : nullptr;
    if (!s)
        return nullptr;
    // The marks are set by this call and not by the later write, so a caller that keeps the
    // pointer and writes again should call again first.
    m->graphicCountStale = true;   /* the caller may change the header's flags */
    m->changeCount = dgn::nextChangeCount();   /* or anything else of the record */
    return m->record(*s);
}

} // namespace hostTesting
