/* Model references: the model behind one and its write access. */
#pragma once
#include "DgnPlatform.h"

/* null for null or a reference whose model is not loaded */
DgnModelP qxModelRef_getModelP(DgnModelRefP model);
bool      qxModelRef_isReadOnly(DgnModelRefP model);
