#include "substDialog.h"
#include "mainUtility.h"
#include "mdlListModel.h"

void substDialog_updateRowSummary(ListModel* /*listModel*/)
{
    mainUtility_logNotAvailable(TEXT("substDialog_updateRowSummary"));
}

ListModel* substDialog_getListModel(bool create)
{
    static ListModel* model = nullptr;
    if (!model && create)
        model = mdlListModel_create(5);
    return model;
}
