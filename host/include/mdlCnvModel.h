/* Distances in a given model's units: units of resolution (UORs) and master units. */
#pragma once
#include "DgnPlatform.h"

/* model null: the active model; MDLERR_BADARG for a null output */
StatusInt mdlCnv_UORToMaster(double* master, double uors, DgnModelRefP model);
StatusInt mdlCnv_masterToUOR(double* uors, double master, DgnModelRefP model);
