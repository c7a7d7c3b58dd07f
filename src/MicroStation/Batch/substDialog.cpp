#include "substDialog.h"
#include "mainUtility.h"

void substDialog_updateRowSummary(ListModel* /*listModel*/)
{
    mainUtility_logNotAvailable(TEXT("substDialog_updateRowSummary"));
}

namespace {
ListModel* s_substitutions = nullptr;   /* made by the Substitutions dialog */
}

ListModel* substDialog_getListModel(void)
{
    return s_substitutions;
}
