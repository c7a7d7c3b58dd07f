/* An entry of a design file's model index. */
#pragma once
#include "DgnPlatform.h"

struct ModelIndexItem
{
    DgnModel* model;
    ModelId GetModelId() const;
    bool    IsCell() const;
};
