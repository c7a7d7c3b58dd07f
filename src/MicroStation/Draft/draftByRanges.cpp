/* The Drafting menu's by-ranges dialog: closing it on behalf of other tools, and the
   pickers limited to what a feature allows. */
#include "draftByRanges.h"
#include <cstdio>
#include <cwchar>
#include <string>
#include "featureForest.h"
#include "featureSymbText.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlLevel.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "qxComboBox.h"
#include "qxData.h"
#include "qxStringAsList.h"
#include "qxTChar.h"
#include "winCrt.h"

void draftByRangesHooks_close()
{
    if (MSDialog* db = mdlDialog_find(DRAFT_DIALOGID_ByRanges, nullptr))
        mdlDialog_closeCommandQueue(db);
}

bool draftByRangesHooks_isFeatureDraftByRanges()
{
    if (!gSettings.config.bDraftByRanges)
        return false;
    const int id = gSettings.dialog.draft.iActiveFeatureID;
    const QXLIB_SYMBOLOGYFEATURE* feature = id > 0 ? feature_getById(gSettings.featureForest, id) : nullptr;
    return feature && feature->dialog.checks.iDraftByRanges;
}

int draftByRangesHooks_initialiseFeature()
{
    mainUtility_logNotAvailable(TEXT("draftByRangesHooks_initialiseFeature"));
    return QX_ERROR;
}

namespace draftbyranges {

std::wstring wide(const char* field, size_t bytes)
{
    std::wstring out(bytes + 1, L'\0');
    qxData_wideFromCp1252Field(out.data(), out.size(), field, bytes);
    out.resize(wcslen(out.c_str()));
    return out;
}

bool inList(const std::wstring& list, const std::wstring& value, int wildcardLevel)
{
    if (list.empty() || value.empty())
        return false;
    std::basic_string<TChar> tList(list.size() * 4 + 1, 0), tValue(value.size() * 4 + 1, 0);
    qxTChar_fromwcs(tList.data(), list.c_str(), tList.size() - 1);
    qxTChar_fromwcs(tValue.data(), value.c_str(), tValue.size() - 1);
    return qxStringAsList_matchStringInAlphaNumericRange(tList.c_str(), tValue.c_str(), wildcardLevel, TEXT(" "),
                                                         TEXT(" "), nullptr, TEXT(","), TEXT("\""), nullptr, nullptr,
                                                         nullptr, false);
}

bool same(const std::wstring& a, const std::wstring& b) { return !a.empty() && _wcsicmp(a.c_str(), b.c_str()) == 0; }

std::wstring cellText(ListRow* row, int column)
{
    ListCell*      cell = mdlListRow_getCellAtIndex(row, column);
    const MSWChar* text = cell ? mdlListCell_getDisplayText(cell) : nullptr;
    if (!text || !*text)
        text = cell ? mdlListCell_getStringValue(cell) : nullptr;
    return text ? text : L"";
}

} // namespace draftbyranges

int draftByRangesHooks_filterV8SymbologyPickers(MSDialog* db, Int32 comboId, unsigned kind,
                                                const QXLIB_SYMBOLOGYDIALOG* feature, const char* levelName)
{
    using namespace draftbyranges;
    (void)levelName;
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, comboId, 0) : nullptr;
    ListModel*  list = item ? mdlDialog_comboBoxGetListModelP(item->rawItemP) : nullptr;
    if (!list || !feature)
        return QX_ERROR;
    const QXLIB_ELEMENTSYMBOLOGY& q = feature->required;
    std::wstring allowed, required;
    int          column = 0;
    bool         keepByLevel = false, byCode = false;
    wchar_t      number[32];
    switch (kind)
    {
    case QXCOMBOBOX_LEVELNAMES:
        allowed = wide(feature->cLevelRangeA, sizeof feature->cLevelRangeA);
        required = wide(q.cLevelNameA, sizeof q.cLevelNameA);
        byCode = qxStringAsList_isNumericRangeA(feature->cLevelRangeA, nullptr);
        break;
    case QXCOMBOBOX_COLOURS:
        allowed = wide(feature->cColourRangeA, sizeof feature->cColourRangeA);
        std::swprintf(number, 32, L"%d", Int32(q.iColour));
        required = number;
        keepByLevel = Int32(q.iColour) == -1;
        break;
    case QXCOMBOBOX_WEIGHTS:
        allowed = wide(feature->cWeightRangeA, sizeof feature->cWeightRangeA);
        std::swprintf(number, 32, L"%d", Int32(q.iWeight));
        required = number;
        keepByLevel = comSymb_isByLevel(allowed.c_str()) || Int32(q.iWeight) == -1;
        break;
    case QXCOMBOBOX_LINESTYLES:
        allowed = wide(feature->cStyleRangeA, sizeof feature->cStyleRangeA);
        required = wide(q.cLineStyleA, sizeof q.cLineStyleA);
        keepByLevel = comSymb_isByLevel(allowed.c_str()) || comSymb_isByLevel(required.c_str());
        break;
    case QXCOMBOBOX_TEXTSTYLES:
        allowed = wide(feature->cTextStyleRangeA, sizeof feature->cTextStyleRangeA);
        required = wide(q.cTextStyleA, sizeof q.cTextStyleA);
        break;
    case QXCOMBOBOX_FONTS:
        allowed = wide(feature->cFontRangeA, sizeof feature->cFontRangeA);
        required = wide(q.cFontNameA, sizeof q.cFontNameA);
        column = 1;
        break;
    case QXCOMBOBOX_DIMSTYLES:
        allowed = wide(feature->cDimStyleRangeA, sizeof feature->cDimStyleRangeA);
        required = wide(q.cDimStyleA, sizeof q.cDimStyleA);
        break;
    default:
        return QX_ERROR;
    }
    DgnModelRefP model = mdlModelRef_getActive();
    for (int i = mdlListModel_getRowCount(list) - 1; i >= 0; --i)
    {
        ListRow*     row = mdlListModel_getRowAtIndex(list, i);
        std::wstring text = cellText(row, column);
        if (text.empty() && column)
            text = cellText(row, 0);
        if (comSymb_isByLevel(text.c_str()) && keepByLevel)
            continue;
        std::wstring tested = text;
        if (byCode)
        {
            Int32  id = 0;
            UInt32 code = 0;
            if (mdlListCell_getInfoField(mdlListRow_getCellAtIndex(row, 0), 0, &id) == SUCCESS &&
                mdlLevel_getCode(&code, model, LevelId(id)) == SUCCESS)
            {
                std::swprintf(number, 32, L"%u", code);
                tested = number;
            }
        }
        if (same(text, required) || inList(allowed, tested, feature->iRangeWildcardLevel))
            continue;
        mdlListModel_removeRowAtIndex(list, i);
    }
    return 0;
}
