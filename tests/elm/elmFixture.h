// Fixture of the element tests: an active drawing and small descriptors built in memory.
#pragma once
#include "common/descrChain.h"
#include <cstring>
#include <memory>
#include <vector>
#include "host/test_dgn_fixture.h"
#include "mdl.h"
#include "mdlCell.h"
#include "qxElm.h"

namespace elmtest {

inline std::unique_ptr<MSElement> lineAt(double x, LevelId level = LEVEL_DEFAULT_LEVEL_ID, ElementId id = 0)
{
    auto el = std::make_unique<MSElement>();
    DPoint3d pts[2] = {{x, 0, 0}, {x + 1, 0, 0}};
    mdlLine_create(el.get(), nullptr, pts);
    mdlElement_setProperties(el.get(), &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    mdlElement_setID(el.get(), id);
    return el;
}

inline std::unique_ptr<MSElement> recordOf(int type, LevelId level = LEVEL_DEFAULT_LEVEL_ID, ElementId id = 0)
{
    auto el = std::make_unique<MSElement>();
    if (mdlElement_createRecord(el.get(), type, true, true) != SUCCESS)
    {
        /* a type without a fixed record: a bare graphic one of 112 bytes */
        std::memset(el.get(), 0, 112);
        el->ehdr.type = UInt16(type);
        el->ehdr.flags = ELMHDR_GRAPHIC;
        el->ehdr.elementSize = 56;
        el->hdr.dhdr.props = ELMPROP_3D;
    }
    el->ehdr.level = level;
    mdlElement_setID(el.get(), id);
    return el;
}

/* a cell header over copies of the components, each a single descriptor */
inline MSElementDescr* cellOf(const std::vector<const MSElement*>& components, ElementId id = 0,
                              const wchar_t* name = L"DOOR")
{
    auto cell = std::make_unique<MSElement>();
    mdlCell_create(cell.get(), name, nullptr, false);
    mdlElement_setID(cell.get(), id);
    MSElementDescr* d = nullptr;
    mdlElmdscr_new(&d, nullptr, cell.get());
    for (const MSElement* c : components)
        mdlElmdscr_appendElement(d, c);
    d->h.isHeader = 1;
    return d;
}

inline MSElementDescr* single(const MSElement* el)
{
    MSElementDescr* d = nullptr;
    mdlElmdscr_new(&d, nullptr, el);
    return d;
}

using Chain = qmtest::DescrChain;

} // namespace elmtest
