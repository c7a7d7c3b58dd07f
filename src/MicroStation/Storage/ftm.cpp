/* Feature Table Manager lookups and picker rows. */
#include "ftm.h"
#include <cwctype>
#include <string>
#include "featureTables.h"
#include "qxData.h"
#include "qxList.h"
#include "qxStringAsList.h"

bool ftm_compareTableNames(const FEATURE_TABLE_INFO* info, const wchar_t* name)
{
    if (!info || !name)
        return false;
    WChar shortName[sizeof info->cShortNameA];
    qxData_wideFromCp1252Field(shortName, sizeof info->cShortNameA, info->cShortNameA, sizeof info->cShortNameA);
    const wchar_t* a = shortName;
    const wchar_t* b = name;
    while (*a && std::towlower(static_cast<wint_t>(*a)) == std::towlower(static_cast<wint_t>(*b)))
        ++a, ++b;
    return *a == 0 && *b == 0;
}

QXLIB_LINKEDLISTNODE* ftm_findTableNodeByName(QXLIB_LINKEDLISTNODE* list, const wchar_t* name)
{
    FEATURE_TABLE_INFO* info = ftm_findTableByName(list, name);
    return info ? qxList_getNodeByUserDataP(list, info) : nullptr;
}

QXLIB_SYMBOLOGYFEATURE* ftm_findFeatureListByTableName(QXLIB_LINKEDLISTNODE* list, const wchar_t* name)
{
    FEATURE_TABLE_INFO* info = ftm_findTableByName(list, name);
    return info ? info->pRoot : nullptr;
}

/* the name as the 8-bit lists hold it */
static bool namedIn(const char* tables, const wchar_t* name)
{
    if (!tables || !*tables)
        return false;
    char name8[MAXFILELENGTH];
    qxData_wideToCp1252Field(name8, sizeof name8, name);
    return qxStringAsList_isMemberA(tables, name8, ",", " \t", true);
}

int ftm_insertTableName(StringListP list, const wchar_t* name, const char* lockedTables, const char* brandedTables)
{
    if (!list || !name)
        return QX_ERROR;
    InfoField fields[FTM_ROW_INFOFIELDS] = {};
    fields[FTM_ROW_Kind] = FTM_ROWKIND_Plain;
    if (namedIn(brandedTables, name))
        fields[FTM_ROW_Icon] = FTM_ICON_Branded;
    else if (namedIn(lockedTables, name))
        fields[FTM_ROW_Icon] = FTM_ICON_Locked;
    if (fields[FTM_ROW_Icon])
        fields[FTM_ROW_Kind] = FTM_ROWKIND_Icon;
    long index = -1;
    if (mdlStringList_insertMember(&index, list, -1, 1) != SUCCESS)
        return QX_ERROR;
    return mdlStringList_setMember(list, index, name, fields) == SUCCESS ? QX_SUCCESS : QX_ERROR;
}
