/* Batch runs over the batch design-file list. */
#pragma once
#include "batchReport.h"
