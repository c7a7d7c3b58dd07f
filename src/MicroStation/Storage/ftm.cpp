/* Feature Table Manager lookups and picker rows. */
#include "ftm.h"
#include <algorithm>
#include <cwctype>
#include <vector>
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

namespace {

struct PickerRow
{
    std::wstring           text;
    std::vector<InfoField> fields;
    std::string            description;
    bool                   described;
};

} // namespace

void ftm_sortTableRows(StringListP list, long first, bool byDescription, FTM_DescribeFunc describe, void* context)
{
    const long size = mdlStringList_size(list), fieldCount = mdlStringList_numInfoFields(list);
    std::vector<PickerRow> rows;
    for (long i = std::max(first, 0L); i < size; ++i)
    {
        MSWChar* text = nullptr;
        InfoField* fields = nullptr;
        if (mdlStringList_getMember(&text, &fields, list, i) != SUCCESS)
            return;
        PickerRow row{text ? text : L"", std::vector<InfoField>(fields, fields + fieldCount), {}, true};
        if (byDescription && describe)
            row.described = describe(row.text, row.description, context);
        rows.push_back(std::move(row));
    }
    /* std::string compares as unsigned bytes */
    auto before = [byDescription](const PickerRow& a, const PickerRow& b) {
        if (!byDescription)
            return a.text < b.text;
        return a.described && b.described && a.description < b.description;
    };
    /* an insertion sort: stable, and well defined for rows that compare equal to all */
    for (size_t i = 1; i < rows.size(); ++i)
        for (size_t j = i; j > 0 && before(rows[j], rows[j - 1]); --j)
            std::swap(rows[j], rows[j - 1]);
    for (size_t i = 0; i < rows.size(); ++i)
        mdlStringList_setMember(list, std::max(first, 0L) + long(i), rows[i].text.c_str(), rows[i].fields.data());
}
