/* The Conform dialog's helpers shared by its modules (the refresh, the previews and the
   balloons); not for other areas. */
#pragma once
#include <string>
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "flatList.h"
#include "qxFeature.h"

namespace conformdialog {

/* the selected row of the matches list; -1 when none */
int selectedRow(RawItemHdr* list);
/* the candidate whose id is the row's info field; null when none */
QXLIB_FLATFEATURE* candidateOfRow(ListModel* model, int row);
/* the settings described by featureText_getFullDescription (heading 0 none, 1 element
   type, 2 feature type) */
std::wstring describe(const QXLIB_SYMBOLOGYDIALOG& settings, const wchar_t* separator, bool multiLine, int heading);
/* lines longer than width broken at their last blank within it (else at width) */
std::wstring wrapLines(const std::wstring& text, size_t width);

} // namespace conformdialog
