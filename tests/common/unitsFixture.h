// Sets the active model's units of resolution per master unit for tests that convert sizes.
#pragma once
#include <gtest/gtest.h>
#include "mdlModelRef.h"

namespace unitstest {

inline void setUnits(double uorsPerMaster)
{
    ModelInfo info;
    ASSERT_EQ(SUCCESS, mdlModelRef_getModelInfo(&info, mdlModelRef_getActive()));
    info.uorPerSub = uorsPerMaster;
    info.subPerMaster = 1;
    ASSERT_EQ(SUCCESS, mdlModelRef_setModelInfo(mdlModelRef_getActive(), &info));
}

} // namespace unitstest
