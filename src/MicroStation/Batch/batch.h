/* Batch runs over the batch design-file list. */
#pragma once
#include "batchReport.h"

/* the per-model actions of the Batch Process pages and the bilingual import */
#include "batchArgs.h"
#include "batchBilingual.h"
#include "batchCommand.h"
#include "substDialog.h"
