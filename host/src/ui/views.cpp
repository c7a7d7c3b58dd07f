/* The eight views of the session: open, top rotation and no flags until a test says else. */
#include <cstring>
#include <memory>
#include <vector>
#include "dgn/dgnInternal.h"
#include "host/testingDlg.h"
#include "host/testingScan.h"
#include "host/testingCombo.h"
#include "mdlColor.h"
#include "mdlElmdscr.h"
#include "mdlView.h"

namespace {

// Keeps the session's views as plain data in a fixed static array, so that view calls change
// fields and counters instead of a screen. Most calls reach a view through openView, which refuses
// closed views and bad numbers. Beside the array stand a stack of rotations that can take in a
// view's rotation, lists of models for fitting, and a registry that owns the transient element
// sets. The hostTesting functions set this state up and read back what the calls left.
struct View
{
    bool      open = true;
    RotMatrix rotation{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    ViewFlags flags{};
    hostTesting::ViewRecord record;
    MSColorDescr background = *mdlColorDescr_getDefaultBackground();
};

View* views()
{
    static View all[MAX_VIEWS];
    return all;
}

// Null stands for a closed view as well as a number outside 0 to MAX_VIEWS - 1, so one test covers
// both. Code that must reach a closed view, such as turning it on, checks the range itself.
View* openView(int view)
{
    if (view < 0 || view >= MAX_VIEWS || !views()[view].open)
        return nullptr;
    return &views()[view];
}

} // namespace

StatusInt mdlView_getFlags(ViewFlags* flags, int view)
{
    View* v = openView(view);
    if (!v || !flags)
        return MDLERR_BADARG;
    *flags = v->flags;
    return SUCCESS;
}

StatusInt mdlView_setFlags(const ViewFlags* flags, int view)
{
    View* v = openView(view);
    if (!v || !flags)
        return MDLERR_BADARG;
    v->flags = *flags;
    return SUCCESS;
}

StatusInt mdlRMatrix_fromView(RotMatrix* out, int view, bool forward)
{
    View* v = openView(view);
    if (!v || !out)
        return MDLERR_BADARG;
    // Backward reads the matrix with row and column swapped. This transpose equals the inverse as
    // long as the view holds a pure rotation.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out->form3d[i][j] = forward ? v->rotation.form3d[i][j] : v->rotation.form3d[j][i];
    return SUCCESS;
}

namespace hostTesting {

bool setView(int view, bool open, const RotMatrix* rotation, const ViewFlags* flags)
{
    if (view < 0 || view >= MAX_VIEWS)
        return false;
    View& v = views()[view];
    v.open = open;
    // A null rotation or flags pointer keeps what the view had; the open state is replaced on each
    // successful call.
    if (rotation)
        v.rotation = *rotation;
    if (flags)
        v.flags = *flags;
    return true;
}

void resetViews()
{
    // A fresh View also drops the flags, background and call record, and opens the view again.
    for (int i = 0; i < MAX_VIEWS; ++i)
        views()[i] = View();
}

ViewRecord viewRecord(int view)
{
    if (view < 0 || view >= MAX_VIEWS)
        return ViewRecord();
    return views()[view].record;
}

void clearViewRecords()
{
    for (int i = 0; i < MAX_VIEWS; ++i)
        views()[i].record = ViewRecord();
}

} // namespace hostTesting

/* ---- the current-transform stack ---- */

namespace {

std::vector<RotMatrix>& transStack()
{
    static std::vector<RotMatrix> stack;
    return stack;
}

const RotMatrix kIdentity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

} // namespace

StatusInt mdlCurrTrans_begin()
{
    auto& st = transStack();
    // Starts from a copy of the current top, so changes made until the matching end vanish with
    // its pop and the outer rotation comes back.
    st.push_back(st.empty() ? kIdentity : st.back());
    return SUCCESS;
}

StatusInt mdlCurrTrans_end()
{
    if (transStack().empty())
        return MDLERR_BADARG;
    transStack().pop_back();
    return SUCCESS;
}

StatusInt mdlCurrTrans_identity()
{
    if (transStack().empty())
        return MDLERR_BADARG;
    transStack().back() = kIdentity;
    return SUCCESS;
}

StatusInt mdlCurrTrans_rotateByView(int view)
{
    View* v = openView(view);
    if (!v || transStack().empty())
        return MDLERR_BADARG;
    RotMatrix& top = transStack().back();
    // Built apart from top, because each sum still reads the old top values. The view's rotation
    // stands on the left, so it applies after what was there; on an identity top the result is the
    // view's rotation itself.
    RotMatrix out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                out.form3d[i][j] += v->rotation.form3d[i][k] * top.form3d[k][j];
    top = out;
    return SUCCESS;
}

// Unlike the calls that change the top, this works without a begin: an empty stack reads as
// identity.
StatusInt mdlCurrTrans_getRotMatrix(RotMatrix* out)
{
    if (!out)
        return MDLERR_BADARG;
    *out = transStack().empty() ? kIdentity : transStack().back();
    return SUCCESS;
}

/* ---- view state ---- */

bool mdlView_isActive(int view)
{
    return openView(view) != nullptr;
}

StatusInt mdlView_turnOn(int view)
{
    if (view < 0 || view >= MAX_VIEWS)
        return MDLERR_BADARG;
    views()[view].open = true;
    // Counts the call even if the view was open before.
    views()[view].record.turnedOn++;
    return SUCCESS;
}

StatusInt mdlView_fitToRange(const DRange3d* range, int options, int view)
{
    View* v = openView(view);
    if (!v || !range)
        return MDLERR_BADARG;
    v->record.fits++;
    v->record.fitRange = *range;
    v->record.fitOptions = options;
    // Zero marks a fit to a range; a fit to a list stores the list's size here and leaves fitRange
    // as it was.
    v->record.fitModels = 0;
    return SUCCESS;
}

StatusInt mdlView_setWindowCenter(const DPoint3d* centre, int view)
{
    View* v = openView(view);
    if (!v || !centre)
        return MDLERR_BADARG;
    v->record.centre = *centre;
    return SUCCESS;
}

StatusInt mdlView_updateSingle(int view)
{
    View* v = openView(view);
    if (!v)
        return MDLERR_BADARG;
    v->record.updates++;
    return SUCCESS;
}

struct ModelRefList
{
    // The models are not owned: freeing the list leaves them alone. A model added twice counts
    // twice.
    std::vector<DgnModelRefP> models;
};

StatusInt mdlModelRefList_create(ModelRefList** list)
{
    if (!list)
        return MDLERR_BADARG;
    *list = new ModelRefList();
    return SUCCESS;
}

StatusInt mdlModelRefList_add(ModelRefList* list, DgnModelRefP model)
{
    if (!list || !model)
        return MDLERR_BADARG;
    list->models.push_back(model);
    return SUCCESS;
}

int mdlModelRefList_getCount(const ModelRefList* list)
{
    return list ? static_cast<int>(list->models.size()) : 0;
}

// Takes the address of the caller's pointer to null it, so a second free through the same variable
// does nothing.
void mdlModelRefList_free(ModelRefList** list)
{
    if (!list)
        return;
    delete *list;
    *list = nullptr;
}

StatusInt mdlView_fitToModelRefList(ModelRefList* list, int options, int view)
{
    View* v = openView(view);
    if (!v || !list)
        return MDLERR_BADARG;
    v->record.fits++;
    v->record.fitOptions = options;
    v->record.fitModels = static_cast<int>(list->models.size());
    return SUCCESS;
}

/* ---- transients ---- */

struct TransDescr
{
    bool shown = true;
    std::vector<MSElementDescr*> elements;   /* copies, freed with the set */
    // Runs parallel to elements: the mask at an index belongs to the element at that index, so
    // both must grow together.
    std::vector<int>             viewMasks;

    TransDescr() = default;
    // A copy would hold the same element pointers, and both destructors would free them.
    TransDescr(const TransDescr&) = delete;
    TransDescr& operator=(const TransDescr&) = delete;
    ~TransDescr()
    {
        for (MSElementDescr*& d : elements)
            mdlElmdscr_freeAll(&d);
    }
};

namespace {

// Owns the sets through pointers, so a TransDescrP given out stays valid while the vector grows or
// other sets are erased.
std::vector<std::unique_ptr<TransDescr>>& transients()
{
    static std::vector<std::unique_ptr<TransDescr>> all;
    return all;
}

// A log of erase calls. Its pointers can outlive their sets, so use them for comparison and do not
// follow them.
std::vector<std::pair<TransDescrP, bool>>& transientErases()
{
    static std::vector<std::pair<TransDescrP, bool>> all;
    return all;
}

} // namespace

StatusInt mdlTransient_eraseDisplay(TransDescrP transient, bool eraseAll)
{
    if (!transient)
        return MDLERR_BADARG;
    transient->shown = false;
    transientErases().emplace_back(transient, eraseAll);
    return SUCCESS;
}

void mdlTransient_free(TransDescrP* transient, bool erase)
{
    if (!transient || !*transient)
        return;
    // Must come before the removal below, since it writes to the set that the removal destroys.
    if (erase)
        mdlTransient_eraseDisplay(*transient, true);
    std::vector<std::unique_ptr<TransDescr>>& all = transients();
    for (auto it = all.begin(); it != all.end(); ++it)
        if (it->get() == *transient)
        {
            all.erase(it);
            break;
        }
    *transient = nullptr;
}

TransDescrP mdlTransient_addElemDescr(TransDescrP transient, const MSElementDescr* elements, int, int viewMask, int,
                                      bool, bool display, bool)
{
    // Copied before a set is made or changed, so a failed copy leaves the registry and a passed
    // set untouched. The null result then says nothing about the passed set, which still exists.
    MSElementDescr* copy = nullptr;
    if (!elements || mdlElmdscr_duplicate(&copy, elements) != SUCCESS || !copy)
        return nullptr;
    if (!transient)
    {
        transients().push_back(std::make_unique<TransDescr>());
        transient = transients().back().get();
        // A set is born shown; one made here stays hidden until an add asks for display. A later
        // add without display does not hide it again.
        transient->shown = false;
    }
    transient->elements.push_back(copy);
    transient->viewMasks.push_back(viewMask);
    if (display)
        transient->shown = true;
    return transient;
}

namespace hostTesting {

TransDescrP makeTransient()
{
    transients().push_back(std::make_unique<TransDescr>());
    return transients().back().get();
}

bool transientShown(TransDescrP transient)
{
    return transient && transient->shown;
}

size_t transientCount()
{
    return transients().size();
}

std::vector<std::pair<TransDescrP, bool>> transientEraseCalls()
{
    return transientErases();
}

size_t transientElementCount(TransDescrP transient)
{
    return transient ? transient->elements.size() : 0;
}

const MSElementDescr* transientElement(TransDescrP transient, size_t index, int* viewMask)
{
    // Null past the last element, with viewMask left unwritten. The element still belongs to the
    // set.
    if (!transient || index >= transient->elements.size())
        return nullptr;
    if (viewMask)
        *viewMask = transient->viewMasks[index];
    return transient->elements[index];
}

} // namespace hostTesting

/* ---- element records by ref ---- */

int elementRef_getElement(ElementRefP ref, MSElement* out, int maxBytes)
{
    if (!ref || !out || maxBytes <= 0 || elementRef_isDeleted(ref))
        return 0;
    const UInt8* rec = ref->model->record(*ref);
    UInt32 bytes = dgn::recordBytes(rec);
    // A record that does not fit is not cut short: nothing is copied and 0 is returned, as for a
    // deleted element.
    if (bytes > static_cast<UInt32>(maxBytes))
        return 0;
    std::memcpy(out, rec, bytes);
    return static_cast<int>(bytes);
}

/* ---- view colours ---- */

const MSColorDescr* mdlColorDescr_getDefaultBackground()
{
    // Static, so the returned pointer stays valid; new views copy this value as their background.
    static const MSColorDescr black{{0, 0, 0}, 0xFFFFFFFFu, 0, true};
    return &black;
}

const MSColorDescr* mdlView_getColorDescr(int view, int kind)
{
    View* v = openView(view);
    // Points into the view itself, so a later setViewBackground shows through a pointer already
    // held.
    return v && kind == VIEWCOLOR_BACKGROUND ? &v->background : nullptr;
}

namespace hostTesting {

bool setViewBackground(int view, const RgbColorDef& rgb)
{
    if (view < 0 || view >= MAX_VIEWS)
        return false;
    // Works on a closed view too, though the colour can be read back through mdlView_getColorDescr
    // once the view is open.
    views()[view].background = {rgb, 0xFFFFFFFFu, 0, true};
    return true;
}

} // namespace hostTesting
