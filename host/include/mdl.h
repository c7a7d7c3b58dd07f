/* Everything the host offers an application. */
#pragma once
#include "mdlTypes.h"
#include "mdlHeap.h"
#include "mdlCnv.h"
#include "mdlStringList.h"
#include "mdlSystem.h"
#include "msConfiguration.h"
#include "mdlFile.h"
#include "mdlInput.h"
#include "mdlDialog.h"
#include "mdlSql.h"
