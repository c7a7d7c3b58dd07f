/* Text nodes built from a list of strings, one text element a line. */
#include "dgn/dgnInternal.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlText.h"

// Builds a text node descriptor from a string list: a header first, then one text element per
// string appended below it. One element buffer is reused for the header and for each line in turn.
// Every step runs only while st is SUCCESS, so the first failure ends the loop, frees the partly
// built chain and comes back as the result; a missing argument or an empty list is refused before
// *out is touched.
StatusInt mdlTextNode_createWithStrings(MSElementDescr** out, const MSElement* in, StringListP strings,
                                        const DPoint3d* origin, const RotMatrix* rotation, const TextSizeParam* size,
                                        const TextParamWide* params, const TextEDParam* edParams, DgnModelRefP model)
{
    long count = strings ? mdlStringList_size(strings) : 0;
    if (!out || !origin || !size || !params || count <= 0)
        return MDLERR_BADARG;
    *out = nullptr;
    double spacing = size->height / 2;
    auto el = std::make_unique<MSElement>();   /* the header, then each line */
    StatusInt st = mdlTextNode_create(el.get(), in, origin, rotation, params->font, spacing);
    if (st == SUCCESS)
        st = mdlElmdscr_new(out, nullptr, el.get());
    RotMatrix id{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const RotMatrix& r = rotation ? *rotation : id;
    double step = size->height + spacing;
    for (long i = 0; st == SUCCESS && i < count; ++i)
    {
        MSWChar* text = nullptr;
        mdlStringList_getMember(&text, nullptr, strings, i);
        double down = step * double(i);
        // Lines go down the y column of the rotation, so a turned node stays stacked. Height 2
        // gives spacing 1 and step 3: unrotated, string 2 lies 6 below the origin.
        DPoint3d at{origin->x - r.form3d[0][1] * down, origin->y - r.form3d[1][1] * down,
                    origin->z - r.form3d[2][1] * down};
        st = mdlText_create(el.get(), in, text ? text : L"", &at, rotation, size, params,
                            edParams ? &edParams[i] : nullptr, model);
        if (st == SUCCESS)
            st = mdlElmdscr_appendElement(*out, el.get());
    }
    if (st == SUCCESS)
        st = mdlElmdscr_validate(*out, model);
    if (st != SUCCESS)
        mdlElmdscr_freeAll(out);
    return st;
}
