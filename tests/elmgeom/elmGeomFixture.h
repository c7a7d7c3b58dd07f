// Descriptors built through the stand-in for the geometry, symbology and drawing tests.
#pragma once
#include "common/descrChain.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlHeap.h"

namespace elmgeom {

/* a whole element buffer on the heap (records may grow to the host's limit) */
struct Element
{
    std::unique_ptr<MSElement> el{new MSElement{}};
    MSElement* operator->() { return el.get(); }
    MSElement* get() { return el.get(); }
};

using Chain = qmtest::DescrChain;

inline MSElementDescr* descr(const MSElement* el)
{
    MSElementDescr* d = nullptr;
    EXPECT_EQ(SUCCESS, mdlElmdscr_new(&d, nullptr, el));
    return d;
}

inline MSElementDescr* shape(const std::vector<DPoint3d>& points)
{
    Element e;
    EXPECT_EQ(SUCCESS, mdlShape_create(e.get(), nullptr, points.data(), int(points.size()), 0));
    return descr(e.get());
}

/* a closed square outline of the side, its low corner at (x, y) */
inline MSElementDescr* square(double x, double y, double side)
{
    return shape({{x, y, 0}, {x + side, y, 0}, {x + side, y + side, 0}, {x, y + side, 0}, {x, y, 0}});
}

inline MSElementDescr* line(DPoint3d a, DPoint3d b)
{
    Element e;
    DPoint3d pts[2] = {a, b};
    EXPECT_EQ(SUCCESS, mdlLine_create(e.get(), nullptr, pts));
    return descr(e.get());
}

inline MSElementDescr* record(int type)
{
    Element e;
    EXPECT_EQ(SUCCESS, mdlElement_createRecord(e.get(), type, true, true));
    return descr(e.get());
}

/* an unnamed cell at the origin over the chain of components, validated */
inline MSElementDescr* cell(std::vector<MSElementDescr*> components)
{
    Element e;
    EXPECT_EQ(SUCCESS, mdlCell_create(e.get(), L"", nullptr, false));
    MSElementDescr* header = descr(e.get());
    for (MSElementDescr* c : components)
        mdlElmdscr_appendDscr(header, c);
    mdlElmdscr_validate(header, nullptr);
    return header;
}

inline DRange3d rangeOf(const MSElement* el)
{
    DRange3d r{};
    EXPECT_EQ(SUCCESS, mdlElement_extractRange(&r, el));
    return r;
}

} // namespace elmgeom
