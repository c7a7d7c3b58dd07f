/* The registry of applications' event callbacks and the firing functions. */
#include <map>
#include <vector>
#include "callbacks.h"
#include "dgn/dgnEvents.h"
#include "mdlElmdscr.h"
#include "ui.h"
#include "host/testingCallbacks.h"

namespace {

// Keeps applications' event callbacks in one registry and calls them when events fire. A setter
// writes into the current application's entry, which is made on first use, and notes the call in a
// log for tests. The firing functions walk a copy of the registry and make each call under that
// application's AppScope. Undo and change-track functions are instead wrapped in adapters
// registered with dgnEvents; the entry keeps their handles, so callbacksForget can remove them
// when the application goes.
struct AppCallbacks
{
    SystemCallback::UnloadProgramFunc     unload = nullptr;
    SystemCallback::ReloadProgramFunc     reload = nullptr;
    SystemCallback::NewDesignFileFunc     newDesignFile = nullptr;
    SystemCallback::FenceChangedFunc      fenceChanged = nullptr;
    SystemCallback::ElmDscrToFileFunc     elmDscrToFile = nullptr;
    SystemCallback::ColorMapChangeFunc    colorMap = nullptr;
    SystemCallback::ReferenceAttachedFunc refAttached = nullptr;
    SystemCallback::ReferenceDetachedFunc refDetached = nullptr;
    SystemCallback::ReferenceModifiedFunc refModified = nullptr;
    SystemCallback::ModelChangeFunc       modelChange = nullptr;
    SystemCallback::LevelChangeFunc       levelChange = nullptr;
    SystemCallback::WorkspaceChangedFunc  workspace = nullptr;
    SystemCallback::DgnCacheFillFunc      cacheFill = nullptr;
    SystemCallback::DgnCacheFillFunc      cacheFilled = nullptr;
    SystemCallback::CompressDgnFileFunc   compress = nullptr;
    SystemCallback::SymbologyChangedFunc  symbology = nullptr;
    InputCallback::PreprocessKeyinFunc    preprocess = nullptr;
    InputCallback::MonitorFunc            monitor = nullptr;
    int                                   monitorFilter = 0;
    std::vector<int>                      dgnHandles;   /* our adapters on the design-file firing points */
};

/* Applications in registration order; null is code running outside any application. */
std::vector<std::pair<MdlDesc*, AppCallbacks>>& registry()
{
    static std::vector<std::pair<MdlDesc*, AppCallbacks>> r;
    return r;
}

// Finds the current application's entry or appends an empty one. The reference points into the
// registry's vector, so use it at once: adding or erasing an entry can leave it dangling.
AppCallbacks& mine()
{
    MdlDesc* app = hostUi::current();
    for (auto& [a, c] : registry())
        if (a == app)
            return c;
    registry().push_back({app, AppCallbacks{}});
    return registry().back().second;
}

/* Calls f(app, callbacks) for every application with the callback set, inside a dispatch. */
template <typename F> void each(F f)
{
    hostUi::Dispatch dispatch;
    // Because the copy is walked, a callback set during the event is first called at the next one,
    // and one cleared during it is still called this time.
    auto copy = registry();   /* a callback may register or unload */
    for (auto& [app, c] : copy)
    {
        hostUi::AppScope scope(app);
        // f gets each entry whether or not its callback is set, so the lambdas passed in test the
        // pointer themselves.
        f(c);
    }
}

// Any action other than Add and Delete is reported as Modify.
int changeAction(int dgnAction)
{
    switch (dgnAction)
    {
    case dgnEvents::Add: return CHANGE_TRACK_ACTION_Add;
    case dgnEvents::Delete: return CHANGE_TRACK_ACTION_Delete;
    default: return CHANGE_TRACK_ACTION_Modify;
    }
}

// Wraps a bare element in a new descriptor tied to the model, which the caller must free. A null
// element gives null, so the application sees no descriptor for that side of the change.
MSElementDescr* descriptorOf(const MSElement* el, DgnModelRefP model)
{
    MSElementDescr* d = nullptr;
    if (el && mdlElmdscr_new(&d, nullptr, el) == SUCCESS && d)
        d->h.dgnModelRef = model;
    return d;
}

std::vector<hostTesting::CallbackRegistration>& registrations()
{
    static std::vector<hostTesting::CallbackRegistration> r;
    return r;
}

void noteRegistration(const char* name, bool set, int filter = 0)
{
    registrations().push_back({name, filter, set});
}

} // namespace

// The parameter type is taken from the field, so a setter and its slot can't drift apart. Setting
// null turns the callback off but keeps the application's entry, and is logged with set as false.
#define QM_SET(Func, field) \
    void SystemCallback::Func(decltype(AppCallbacks::field) func) \
    { \
        mine().field = func; \
        noteRegistration("SystemCallback::" #Func, func != nullptr); \
    }
QM_SET(SetUnloadProgramFunction, unload)
QM_SET(SetReloadProgramFunction, reload)
QM_SET(SetNewDesignFileFunction, newDesignFile)
QM_SET(SetFenceChangedFunction, fenceChanged)
QM_SET(SetElmDscrToFileFunction, elmDscrToFile)
QM_SET(SetColorMapChangeFunction, colorMap)
QM_SET(SetReferenceAttachedFunction, refAttached)
QM_SET(SetReferenceDetachedFunction, refDetached)
QM_SET(SetReferenceModifiedFunction, refModified)
QM_SET(SetModelChangeFunction, modelChange)
QM_SET(SetLevelChangeFunction, levelChange)
QM_SET(SetWorkspaceChangedFunction, workspace)
QM_SET(SetDgnCacheFillFunction, cacheFill)
QM_SET(SetDgnCacheFilledFunction, cacheFilled)
QM_SET(SetCompressDgnFileFunction, compress)
QM_SET(SetSymbologyChangedFunction, symbology)
#undef QM_SET

void InputCallback::SetPreprocessKeyinFunction(PreprocessKeyinFunc func)
{
    mine().preprocess = func;
    noteRegistration("InputCallback::SetPreprocessKeyinFunction", func != nullptr);
}

void InputCallback::SetMonitorFunction(MonitorFunc func, int filter)
{
    mine().monitor = func;
    mine().monitorFilter = filter;
    noteRegistration("InputCallback::SetMonitorFunction", func != nullptr, filter);
}

// Reading goes through mine() too, so asking creates an empty entry for an application that has
// none.
InputCallback::PreprocessKeyinFunc InputCallback::GetPreprocessKeyinFunction() { return mine().preprocess; }

InputCallback::MonitorFunc InputCallback::GetMonitorFunction(int* filter)
{
    if (filter)
        *filter = mine().monitorFilter;
    return mine().monitor;
}

StatusInt ChangeTrackCallback::AddUndoRedoFinishedFunction(UndoRedoFinishedFunc func)
{
    // Functions are added here, not replaced, so null has no meaning as a way to clear one.
    if (!func)
        return MDLERR_BADARG;
    noteRegistration("ChangeTrackCallback::AddUndoRedoFinishedFunction", true);
    MdlDesc* app = hostUi::current();
    // The adapter captures the application that is current now, because another one may be current
    // when the event fires.
    mine().dgnHandles.push_back(dgnEvents::onUndoFinished([app, func](bool undo) {
        hostUi::Dispatch dispatch;
        hostUi::AppScope scope(app);
        func(undo);
    }));
    return SUCCESS;
}

StatusInt ChangeTrackCallback::AddChangedFunction(ChangedFunc func)
{
    if (!func)
        return MDLERR_BADARG;
    noteRegistration("ChangeTrackCallback::AddChangedFunction", true);
    MdlDesc* app = hostUi::current();
    mine().dgnHandles.push_back(dgnEvents::onChangeTrack(
        [app, func](const MSElement* newEl, const MSElement* oldEl, int action, DgnModelRefP model, UInt32 filePos) {
            // Each adapter builds its own pair of descriptors, so what one function does to them
            // is not seen by the next.
            MSElementDescr* n = descriptorOf(newEl, model);
            MSElementDescr* o = descriptorOf(oldEl, model);
            ChangeTrackInfo info{changeAction(action), model, filePos};
            bool cantBeUndone = false;
            {
                // The inner block ends the dispatch and the scope before the descriptors are
                // freed.
                hostUi::Dispatch dispatch;
                hostUi::AppScope scope(app);
                func(n, o, &info, &cantBeUndone);
            }
            mdlElmdscr_freeAll(&n);
            mdlElmdscr_freeAll(&o);
        }));
    return SUCCESS;
}

namespace hostCallbacks {

// No callback runs here, so the registry is read directly rather than through a copy.
bool wantsElementWrites()
{
    for (auto& [app, c] : registry())
        if (c.elmDscrToFile)
            return true;
    return false;
}

int elementAboutToBeWritten(int action, DgnModelRefP model, UInt32 filePos, MSElementDescr* newDscr,
                            MSElementDescr* oldDscr, MSElementDescr** outDscr)
{
    // Example: the first application answers USE_OUT with X, so the second is shown X as the new
    // descriptor. If it answers USE_OUT with Y, X is freed and Y is handed out; if it answers
    // PROCEED, X stands; if it cancels, X is freed and the result is CANCEL.
    int result = ELMDSCR_TO_FILE_PROCEED;
    MSElementDescr* replacement = nullptr;
    each([&](AppCallbacks& c) {
        // The walk can't be broken off from inside the lambda, so after a cancel the remaining
        // entries are passed over here.
        if (!c.elmDscrToFile || result == ELMDSCR_TO_FILE_CANCEL)
            return;
        MSElementDescr* out = nullptr;
        int r = c.elmDscrToFile(action, model, filePos, replacement ? replacement : newDscr, oldDscr, &out);
        if (r == ELMDSCR_TO_FILE_CANCEL)
            result = ELMDSCR_TO_FILE_CANCEL;
        else if (r == ELMDSCR_TO_FILE_USE_OUT && out)
        {
            mdlElmdscr_freeAll(&replacement);
            replacement = out;
            result = ELMDSCR_TO_FILE_USE_OUT;
        }
    });
    // A cancelled write has nothing to put in the file, so a replacement supplied earlier is
    // dropped.
    if (result == ELMDSCR_TO_FILE_CANCEL)
        mdlElmdscr_freeAll(&replacement);
    // Ownership of the replacement moves to the caller through outDscr; without one it ends here.
    if (outDscr)
        *outDscr = replacement;
    else
        mdlElmdscr_freeAll(&replacement);
    return result;
}

void designFile(const MSWChar* fileName, int reason)
{
    each([&](AppCallbacks& c) { if (c.newDesignFile) c.newDesignFile(fileName, reason); });
}
void fenceChanged() { each([](AppCallbacks& c) { if (c.fenceChanged) c.fenceChanged(); }); }
void colorMapChanged() { each([](AppCallbacks& c) { if (c.colorMap) c.colorMap(); }); }
void referenceAttached(DgnModelRefP model) { each([&](AppCallbacks& c) { if (c.refAttached) c.refAttached(model); }); }
void referenceDetached(DgnModelRefP model, const MSWChar* fileName)
{
    each([&](AppCallbacks& c) { if (c.refDetached) c.refDetached(model, fileName); });
}
void referenceModified(DgnModelRefP oldAttachment, DgnModelRefP attachment)
{
    each([&](AppCallbacks& c) { if (c.refModified) c.refModified(oldAttachment, attachment); });
}
void modelChanged(DgnModelRefP model, int changeType)
{
    each([&](AppCallbacks& c) { if (c.modelChange) c.modelChange(model, changeType); });
}
void levelChanged(DgnModelRefP model, UInt32 levelId, int changeType)
{
    each([&](AppCallbacks& c) { if (c.levelChange) c.levelChange(model, levelId, changeType); });
}
void workspaceChanged() { each([](AppCallbacks& c) { if (c.workspace) c.workspace(); }); }
void dgnCacheFill(DgnModelRefP model) { each([&](AppCallbacks& c) { if (c.cacheFill) c.cacheFill(model); }); }
void dgnCacheFilled(DgnModelRefP model) { each([&](AppCallbacks& c) { if (c.cacheFilled) c.cacheFilled(model); }); }
int designFileCompressed(const MSWChar* fileName, int compressType)
{
    int result = 0;
    // One non-zero answer is enough for a result of 1, but the other applications are still
    // called.
    each([&](AppCallbacks& c) { if (c.compress && c.compress(fileName, compressType)) result = 1; });
    return result;
}
void symbologyChanged() { each([](AppCallbacks& c) { if (c.symbology) c.symbology(); }); }

void inputElement(const Inputq_element& element)
{
    each([&](AppCallbacks& c) { if (c.monitor) c.monitor(&element); });
}

bool preprocessKeyin(const MSWChar* keyin)
{
    bool pass = true;
    // pass is tested first, so once a function has swallowed the key-in, the ones registered after
    // it are not called.
    each([&](AppCallbacks& c) { if (pass && c.preprocess && c.preprocess(keyin) != 0) pass = false; });
    return pass;
}

} // namespace hostCallbacks

namespace hostUi {

// Calls just this application's unload function and returns its answer; false also covers an
// application with no entry or no function set.
bool callUnloadCallback(MdlDesc* app, int reason)
{
    for (auto& [a, c] : registry())
        if (a == app && c.unload)
        {
            Dispatch dispatch;
            AppScope scope(app);
            return c.unload(reason);
        }
    return false;
}

void callbacksForget(MdlDesc* app)
{
    auto& r = registry();
    // The adapters must be removed before the entry is erased, as their handles are kept nowhere
    // else here. One left behind would go on calling a function of an application that is gone.
    for (auto& [a, c] : r)
        if (a == app)
            for (int h : c.dgnHandles)
                dgnEvents::remove(h);
    std::erase_if(r, [app](const auto& e) { return e.first == app; });
}

} // namespace hostUi

namespace hostTesting {

// This is the live log, not a snapshot: later set calls add to it and clearCallbackRegistrations
// empties it.
const std::vector<CallbackRegistration>& callbackRegistrations() { return registrations(); }
void clearCallbackRegistrations() { registrations().clear(); }
void fireWorkspaceChanged() { hostCallbacks::workspaceChanged(); }
void fireColorMapChanged() { hostCallbacks::colorMapChanged(); }
void fireFenceChanged() { hostCallbacks::fenceChanged(); }
int  fireDesignFileCompressed(const MSWChar* fileName, int compressType)
{
    return hostCallbacks::designFileCompressed(fileName, compressType);
}
void fireInputElement(const Inputq_element& element) { hostCallbacks::inputElement(element); }

} // namespace hostTesting
