// A design file of n lines over four levels, as the design-file benchmarks open it.
#pragma once
#include <string>
#include "mdl.h"

namespace dgnbench {

inline void writeLines(const std::wstring& path, size_t n)
{
    DgnFileP f = nullptr;
    mdlDgnFileObj_create(&f, path.c_str(), true);
    DgnModelRefP m = nullptr;
    mdlDgnFileObj_loadModelById(&m, f, 0);
    LevelId levels[4];
    for (int i = 0; i < 4; ++i)
        mdlLevel_create(m, (L"L" + std::to_wstring(i)).c_str(), LEVEL_NULL_CODE, &levels[i]);
    MSElement el;
    for (size_t i = 0; i < n; ++i)
    {
        DPoint3d pts[2] = {{double(i), 0, 0}, {double(i), 1, 0}};
        mdlLine_create(&el, nullptr, pts);
        mdlElement_setProperties(&el, &levels[i % 4], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        mdlElement_addByModelRef(&el, m);
    }
    mdlDgnFileObj_save(f);
    mdlDgnFileObj_free(&f);
}

} // namespace dgnbench
