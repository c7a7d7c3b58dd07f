/* Branding the active design file with feature tables by name. */
#include "toolsBranding.h"
#include "dgnData.h"
#include "errorMsg.h"
#include "fileDictNames.h"
#include "ftm.h"
#include "mainSettings.h"
#include "qxList.h"
#include "qxStringDynamic.h"

int toolsBranding_brandDesign(const WChar* standardName, const WChar* disciplineName, const WChar* databaseName,
                              const char* tableNames)
{
    if ((!disciplineName && !databaseName) || !tableNames)
        return QX_ERROR;
    QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
    if (!list)
        return QX_ERROR;
    const char* locked = gSettings.currentUser.cLockedTablesA;
    int         count = 0;
    ftm_readFeatureTableList(list, &count, locked, databaseName, nullptr, disciplineName, nullptr);
    // An empty list of locked tables is passed as null, which stands for no restriction by user.
    ftm_setSelectedTablesFromString(list, tableNames, locked[0] ? locked : nullptr);

    char *names = nullptr, *versions = nullptr, *modified = nullptr, *checksums = nullptr;
    int   status = ftm_buildSelectedTablesString(list, &names, &versions, &modified, &checksums);
    // Turns a null string into an empty one before widening it. The temporaries made by the calls
    // below live until the store call returns, so their c_str() pointers may be passed to it but
    // must not be kept beyond it.
    auto  wide = [](const char* text) { return fileDict_wideName(text ? text : ""); };
    if (status == QX_SUCCESS)
    {
        status = dgnData_storeDisciplineInDGN(standardName, disciplineName, databaseName, wide(names).c_str(),
                                              wide(versions).c_str(), wide(modified).c_str(), wide(checksums).c_str());
        /* the key-in and the batch command go on either way: the failure is told here */
        if (status != QX_SUCCESS)
            errorMsg_logMessage(FTM_BRAND_FAILED, -119, 4, true);
    }
    // Reached whether the build or the store failed or not. All four pointers start as null, so
    // they hold a defined value even if the build set only some of them.
    qxStringDynamic_freeA(&names);
    qxStringDynamic_freeA(&versions);
    qxStringDynamic_freeA(&modified);
    qxStringDynamic_freeA(&checksums);
    qxList_destroy(&list);
    return status;
}
