/* The rows of the Conform dialog's matches list: candidate features with their scores, and
   plain, formatted and reference rows of the model-wide checks' fix choices. */
#include <string>
#include "conformFunc.h"
#include "featureTypes.h"
#include "flatList.h"
#include "mainSettings.h"
#include "mdlColor.h"
#include "mdlListModel.h"
#include "mdlResource.h"
#include "mdlSystem.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxStringDynamic.h"
#include "qxStringMatch.h"
#include "qxTChar.h"
#include "toolsDrawingScale.h"

namespace conformrows {

constexpr int kColourHidden = 5;    /* hidden features, and every selected row */
constexpr int kColourFlagged = 4;   /* temporary or flagged features */
constexpr int kScoreChars = 32;
constexpr size_t kRowChars = 1024;

// Null gives an empty string. The zero-filled buffer has one element more than the text and the
// copy is limited to the text's length, so wcslen stops inside the buffer; the last resize then
// drops the spare zeros. "abc" gets 4 elements, a limit of 3 and ends with size 3.
std::wstring toHost(const TChar* text)
{
    if (!text)
        return {};
    std::wstring out(qxTChar_strlen(text) + 1, L'\0');
    qxTChar_towcs(out.data(), text, out.size() - 1);
    out.resize(wcslen(out.c_str()));
    return out;
}

// For fixed-width CP1252 fields: the caller passes the field's whole width, not its text length.
// There is one wide character per byte plus a terminator, and the final resize cuts the result at
// the first zero.
std::wstring fieldToHost(const char* field, size_t bytes)
{
    std::wstring out(bytes + 1, L'\0');
    qxData_wideFromCp1252Field(out.data(), out.size(), field, bytes);
    out.resize(wcslen(out.c_str()));
    return out;
}

// Without a loaded palette the cell keeps its default text colour.
void setColour(ListCell* cell, int colour)
{
    if (gSettings.colourPalette)
        mdlListCell_setTextColor(cell, mdlColorPal_getColorDescr(gSettings.colourPalette, colour));
}

/* the filter text of the string filter, empty when the filter does not apply */
bool filterApplies()
{
    // Three things must hold: the filter is on, at least one field kind is chosen and the text is
    // not empty. With no field kind chosen every feature therefore passes, instead of none.
    const DICTIONARY_SETTINGS_CONFORM_FILTER& filter = gSettings.dialog.conform.filter;
    return filter.biOn && gSettings.dialog.draft.iActiveFilter && filter.cFeatureStringA[0];
}

bool fieldHas(const char* field, const char* sought)
{
    return qxStringMatch_findAStringI(field, sought) != nullptr;
}

// The bits of iActiveFilter choose the fields searched: 1 the name, 2 the description, 4 the
// required level name. One hit is enough, so a value of 5 keeps a feature whose name or level name
// holds the text.
bool passesStringFilter(const QXLIB_SYMBOLOGYDIALOG& d)
{
    if (!filterApplies())
        return true;
    const char* sought = gSettings.dialog.conform.filter.cFeatureStringA;
    const Int32 kinds = gSettings.dialog.draft.iActiveFilter;
    return ((kinds & 0x1) && fieldHas(d.cNameA, sought)) || ((kinds & 0x2) && fieldHas(d.cDescrA, sought)) ||
           ((kinds & 0x4) && fieldHas(d.required.cLevelNameA, sought));
}

/* member's row text and score; 0, or -1 when a member is filtered out or the row fails */
int appendMemberRow(const TChar* text, int index, const ConformRowBuilderS* rec)
{
    if (!rec || !text)
        return -1;
    // A member without the filter text gets no row but still returns 0, just like an added one; -1
    // is left for missing input and rows that could not be built.
    if (rec->filter && rec->filter[0] && !qxStringMatch_findTStringI(text, rec->filter))
        return 0;
    // Stays empty when the builder has no scores, which gives an empty second cell. Scores are
    // padded to two digits: 7 becomes "07%", 100 becomes "100%".
    TChar score[kScoreChars] = {};
    if (rec->scores)
        qxTChar_snprintf(score, kScoreChars - 1, TEXT("%02d%%"), rec->scores[index]);
    return conformFunc_copyOneStringToListModel(rec->listModel, 0, text, score, nullptr);
}

} // namespace conformrows

// Appends one row: the text in column 0 and, where the row has a column 1, the score there, with
// null shown as empty. Info field 0 is set only when infoId is given, so rows made through
// appendMemberRow carry none. Returns 0, or -1 when the model or text is missing or the row cannot
// be created or added.
int conformFunc_copyOneStringToListModel(ListModel* listModel, int unused, const TChar* text, const TChar* scoreText,
                                         const int* infoId)
{
    (void)unused;
    if (!listModel || !text)
        return -1;
    ListRow* row = mdlListRow_create(listModel);
    if (!row)
        return -1;
    ListCell* name = mdlListRow_getCellAtIndex(row, 0);
    mdlListCell_setStringValue(name, conformrows::toHost(text).c_str(), true);
    if (infoId)
        mdlListCell_setInfoField(name, 0, *infoId);
    if (ListCell* score = mdlListRow_getCellAtIndex(row, 1))
        mdlListCell_setStringValue(score, conformrows::toHost(scoreText ? scoreText : TEXT("")).c_str(), true);
    if (mdlListModel_addRow(listModel, row) != SUCCESS)
    {
        // The model did not take the row, so it still belongs to this function and must be
        // released here.
        mdlListRow_destroy(row);
        return -1;
    }
    return 0;
}

// Like the two callbacks after it, this takes a single ConformRowBuilderS pointer from args;
// whoever starts the walk must pass exactly that. The quotes are removed before the row is made,
// so the filter is matched against the bare text.
int conformFunc_copyStringToListModel(const TChar* list, const TChar* member, int index, va_list args)
{
    (void)list;
    const ConformRowBuilderS* rec = va_arg(args, const ConformRowBuilderS*);
    TChar* bare = qxStringDynamic_copyWithoutQuotes(member, TEXT("\""));
    int status = conformrows::appendMemberRow(bare, index, rec);
    qxStringDynamic_free(&bare);
    return status;
}

// The format must take exactly one string, the member; without a format the member is shown as it
// is. The filter sees the finished text, so with "Level %s" a filter of "Level" keeps each member.
// The text is limited to 1023 characters.
int conformFunc_copyFormattedStringToListModel(const TChar* list, const TChar* member, int index, va_list args)
{
    (void)list;
    const ConformRowBuilderS* rec = va_arg(args, const ConformRowBuilderS*);
    if (!rec || !member)
        return -1;
    TChar text[conformrows::kRowChars];
    qxTChar_snprintf(text, conformrows::kRowChars - 1, rec->format ? rec->format : TEXT("%s"), member);
    return conformrows::appendMemberRow(text, index, rec);
}

// The member holds a file and a model name in one string. Empty members and those without a file
// part are skipped with 0. The filter and the row use the display name, not the stored string.
int conformFunc_copyRefFileToListModel(const TChar* list, const TChar* member, int index, va_list args)
{
    (void)list;
    const ConformRowBuilderS* rec = va_arg(args, const ConformRowBuilderS*);
    if (!member || !member[0])
        return 0;
    WChar file[MAXFILELENGTH] = {}, model[512] = {};
    qxDgnFile_splitFileNameModelName(conformrows::toHost(member).c_str(), file, model);
    if (!file[0])
        return 0;
    WChar wide[512];
    toolsDrawingScale_getRefDisplayName(wide, file, model);
    TChar text[conformrows::kRowChars] = {};
    qxTChar_fromwcs(text, wide, conformrows::kRowChars - 1);
    return conformrows::appendMemberRow(text, index, rec);
}

int conformFunc_copyMatchesToListModel(QXLIB_FLATFEATURE* candidate, ListModel* listModel)
{
    if (!candidate || !listModel)
        return 0;
    const QXLIB_SYMBOLOGYDIALOG& d = *candidate->dialog;
    // Candidates are compared with the type of the element symbology currently in gSettings, so
    // that must be set before the list is filled.
    const int elementType = feature_getFeatureTypeBySym(&gSettings.dialog.conform.elementSymbology);
    if (!feature_typesAreCompatible(d.iType, elementType, gSettings.config.bCheckShapesAsLinear != 0))
        return 0;
    if (!conformrows::passesStringFilter(d))
        return 0;
    const UInt32 flags = candidate->iFlags;
    const UInt32 hidden = QXFEATURE_FLAG_HiddenInShortMenu | QXFEATURE_FLAG_HiddenInDraft;
    // The first flag drops a feature whatever the settings. The other two drop it only while
    // iShowFeatures is off; with it on, the feature is listed in the hidden colour.
    if ((flags & QXFEATURE_FLAG_HiddenInDraftAndConform) ||
        ((flags & hidden) && !gSettings.dialog.conform.filter.iShowFeatures))
        return 0;

    TChar score[conformrows::kScoreChars];
    flatList_formatScore(score, conformrows::kScoreChars, &candidate->score, gSettings.dialog.conform.display.iScoreMethod);
    ListRow* row = mdlListRow_create(listModel);
    if (!row)
        return 0;
    ListCell* name = mdlListRow_getCellAtIndex(row, 0);
    mdlListCell_setStringValue(name, conformrows::fieldToHost(d.cNameA, sizeof d.cNameA).c_str(), true);
    // Hidden wins over flagged: a feature that is both hidden and temporary gets colour 5, not 4.
    if (flags & hidden)
        conformrows::setColour(name, conformrows::kColourHidden);
    else if (flags & (QXFEATURE_FLAG_Flagged | QXFEATURE_FLAG_Temporary))
        conformrows::setColour(name, conformrows::kColourFlagged);
    // Done for each row whatever its flags. The colour index is passed directly here, not as a
    // palette descriptor as in setColour.
    mdlListCell_setBackgroundColors(name, -1, conformrows::kColourHidden);
    // The id in info field 0 links the row to its feature. This call's status is also the
    // function's result once the row is added; the early exits and a failed add return 0.
    int status = mdlListCell_setInfoField(name, 0, candidate->iId);
    // An icon number of 0 means the row has no icon.
    if (int icon = feature_getIconByType(flags, d.iType, d.required.iFilled != 0, false))
        mdlListCell_setIcon(name, RTYPE_Icon, icon, mdlSystem_getCurrMdlDesc());
    if (ListCell* cell = mdlListRow_getCellAtIndex(row, 1))
        mdlListCell_setStringValue(cell, conformrows::toHost(score).c_str(), true);
    if (mdlListModel_addRow(listModel, row) != SUCCESS)
    {
        mdlListRow_destroy(row);
        return 0;
    }
    return status;
}
