// Fixture of the element-type tests: an active drawing, the settings record restored after
// each test, and small elements built in memory.
#pragma once
#include <cstring>
#include <memory>
#include <vector>
#include "elm/elmFixture.h"
#include "host/test_dgn_fixture.h"
#include "host/testingPattern.h"
#include "mainSettings.h"
#include "mdl.h"
#include "mdlCell.h"

namespace elmtypes {

// Gives each test an active drawing and puts the global settings back afterwards, so tests can
// change gSettings freely. The helpers below build elements, add linkages or patterns to them and
// wrap them in cells. A chain made this way is handed to Dscr, which frees it when it goes out of
// scope.
class ElmTypes : public dgntest::DgnFixture
{
protected:
    // A full copy of the settings, taken before the test body runs.
    DICTIONARY_SETTINGS saved;

    void SetUp() override
    {
        dgntest::DgnFixture::SetUp();
        saved = gSettings;
    }
    void TearDown() override
    {
        gSettings = saved;
        dgntest::DgnFixture::TearDown();
    }
};

/* owns a descriptor chain */
struct Dscr
{
    // The chain is freed through this pointer's address. Copying is ruled out because two owners
    // would free the same chain twice.
    MSElementDescr* d = nullptr;
    explicit Dscr(MSElementDescr* descr) : d(descr) {}
    ~Dscr() { mdlElmdscr_freeAll(&d); }
    Dscr(const Dscr&) = delete;
    Dscr& operator=(const Dscr&) = delete;
};

// Types 3, 4 and 6 get real geometry and other types a bare record. The line string uses four of
// the points and stays open, while the shape takes the fifth, equal to the first, to close.
inline std::unique_ptr<MSElement> element(int type)
{
    DPoint3d pts[5] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    if (type == 3)
        return elmtest::lineAt(0);
    auto el = std::make_unique<MSElement>();
    if (type == 4)
        mdlLineString_create(el.get(), nullptr, pts, 4);
    else if (type == 6)
        mdlShape_create(el.get(), nullptr, pts, 5, 0);
    else
        return elmtest::recordOf(type);
    return el;
}

inline void addAttribute(MSElement* el, UInt16 id)
{
    std::vector<UInt8> link = dgntest::userLinkage(id, 2, 0);
    // A failed assertion leaves this helper only; the calling test runs on.
    ASSERT_EQ(SUCCESS, mdlElement_appendAttributes(el, int(link.size()), link.data()));
}

inline PatternParams pattern(const wchar_t* cellName = L"")
{
    PatternParams p{};
    p.modifiers = 0x20;
    // At most one character less than the array holds is copied, and the zeroed record supplies
    // the terminator.
    std::wcsncpy(p.cellName, cellName, PATTERN_CELLNAME_CHARS - 1);
    return p;
}

/* a cell header of that name over one line; the header may carry linkages first */
inline MSElementDescr* cell(const wchar_t* name, const std::vector<UInt16>& attributes = {},
                            const PatternParams* pat = nullptr, int componentType = 3)
{
    MSElement header;
    mdlCell_create(&header, name, nullptr, false);
    // Linkages go on in the order given and before the pattern, while the header is still a plain
    // element.
    for (UInt16 id : attributes)
        addAttribute(&header, id);
    if (pat)
        hostTesting::addPattern(&header, *pat);
    MSElementDescr* d = nullptr;
    mdlElmdscr_new(&d, nullptr, &header);
    auto component = element(componentType);
    mdlElmdscr_appendElement(d, component.get());
    d->h.isHeader = 1;
    return d;
}

using elmtest::single;

} // namespace elmtypes
