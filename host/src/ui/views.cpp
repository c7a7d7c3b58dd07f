/* The eight views of the session: open, top rotation and no flags until a test says else. */
#include "host/testingScan.h"
#include "mdlView.h"

namespace {

struct View
{
    bool      open = true;
    RotMatrix rotation{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    ViewFlags flags{};
};

View* views()
{
    static View all[MAX_VIEWS];
    return all;
}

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

StatusInt mdlRMatrix_fromView(RotMatrix* out, int view, bool forward)
{
    View* v = openView(view);
    if (!v || !out)
        return MDLERR_BADARG;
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
    if (rotation)
        v.rotation = *rotation;
    if (flags)
        v.flags = *flags;
    return true;
}

void resetViews()
{
    for (int i = 0; i < MAX_VIEWS; ++i)
        views()[i] = View();
}

} // namespace hostTesting
