/* Test hooks of the active parameters, the selection set and the views. Only tests and the
   runner call these; product code never does. */
#pragma once
#include <string>
#include <utility>
#include <vector>
#include "DgnPlatform.h"

struct ViewFlags;

namespace hostTesting {

/* every active parameter back to its value at start */
void resetActiveParams();
/* Every later setting of the parameter is refused with status (nothing changes), as the
   host refuses an active cell that no library holds; until resetActiveParams. */
void refuseActiveParam(int param, StatusInt status);

/* the selection set: (model, position) in the order added; clearing empties it */
std::vector<std::pair<DgnModelRefP, UInt32>> selection();
void clearSelection();

/* A view opened or closed, with its rotation and flags (null: kept); false for a number
   outside 0..7. */
bool setView(int view, bool open, const RotMatrix* rotation, const ViewFlags* flags);
/* every view open, top rotation, no flags */
void resetViews();

/* A scan's element-type test: the types it passes, ascending (empty when every type
   passes or none does; scanHasTypeTest tells which), and its cell-name test ("" for none). */
std::vector<int> scanElementTypes(ScanCriteriaP criteria);
bool             scanHasTypeTest(ScanCriteriaP criteria);
std::wstring     scanCellName(ScanCriteriaP criteria);

} // namespace hostTesting
