/* The utility's control files into features: cells and lines with the ZRT ID of their
   construction unit, their labels, and the follow-up links between them. */
#include <cctype>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <utility>
#include <vector>
#include "conformDialog.h"
#include "conformEngine.h"
#include "dialog.h"
#include "errorMsg.h"
#include "featureCreate.h"
#include "featureEdit.h"
#include "featureForest.h"
#include "featureKeyinBuild.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "featureSymbText.h"
#include "featureTables.h"
#include "featureTypes.h"
#include "fileImport.h"
#include "fileZRTControl.h"
#include "fteDialogAccess.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlModelRef.h"
#include "qxData.h"
#include "qxDialog.h"
#include "qxLevel.h"
#include "qxTextFont.h"
#include "toolsServices.h"

namespace {

using Feature = QXLIB_SYMBOLOGYFEATURE;

// Matches two runs of one to five digits with optional blanks and one optional dash between them:
// "12-34", "12 - 34" and "1234" match. A single digit does not, because each run needs at least
// one.
const wchar_t kSizeLabelPattern[] = L"^[0-9]{1,5} *-? *[0-9]{1,5}$";
const wchar_t kLandText[] = L"SEE DETAIL A FOR LAND REQUIREMENTS";
const int     kLargestFont = 65335;

/* the link pairs of the file being read */
std::vector<std::pair<int, int>> s_links;

// N comes from the array type, so the cut follows the field's own size; a plain pointer does not
// compile here. At most N - 1 characters go to the conversion, which leaves room for the
// terminating zero.
template <size_t N>
void zrtImport_store(char (&field)[N], const std::wstring& text)
{
    qxData_wideToCp1252Field(field, N, text.substr(0, N - 1).c_str());
}

// True only when the whole text is one decimal number. An empty text leaves *value as it was, but
// "12a" returns false with 12 already stored, so a caller that ignores the result depends on what
// it put into *value beforehand.
bool zrtImport_whole(const std::wstring& text, long* value)
{
    if (text.empty())
        return false;
    wchar_t* end = nullptr;
    *value = std::wcstol(text.c_str(), &end, 10);
    return end && *end == 0;
}

// Tests the beginning only. Callers that need the exact word also compare the length, as the
// special commands and the label keywords do.
bool zrtImport_startsNoCase(const std::wstring& text, const wchar_t* prefix)
{
    const size_t n = std::wcslen(prefix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::towupper(text[i]) != std::towupper(prefix[i]))
            return false;
    return true;
}

// Only the text is raised to upper case, so the sought word must be passed in upper case or it can
// never match.
bool zrtImport_containsNoCase(const std::wstring& text, const wchar_t* sought)
{
    std::wstring upper = text;
    for (wchar_t& c : upper)
        c = wchar_t(std::towupper(c));
    return upper.find(sought) != std::wstring::npos;
}

// A text shorter than the prefix fails at its terminating zero, which differs from the prefix
// character, so nothing behind the text is read. An empty prefix matches every text.
bool zrtImport_startsNoCaseA(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (std::toupper(static_cast<unsigned char>(*text)) != std::toupper(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

/* level by the name of the code's level in the active model, with its switch */
void zrtImport_setLevel(QXLIB_SYMBOLOGYDIALOG& d, const std::wstring& field)
{
    long code = 0;
    // An empty, non-numeric or negative field changes nothing, switch included. The other setters
    // treat an empty field the same way, which lets a label or arms feature keep the values copied
    // from its line.
    if (!zrtImport_whole(field, &code) || code < 0)
        return;
    wchar_t name[QXSYMB_LEVELNAME_MAXCHARS + 1] = L"";
    if (qxLevel_getNameFromLevelCode(name, unsigned(code), mdlModelRef_getActive(), true, false) != QX_SUCCESS)
        return;
    qxData_wideToCp1252Field(d.required.cLevelNameA, sizeof d.required.cLevelNameA, name);
    d.checks.iLevel = 1;
}

void zrtImport_setColour(QXLIB_SYMBOLOGYDIALOG& d, const std::wstring& field, bool alsoText)
{
    long value = 0;
    if (!zrtImport_whole(field, &value))
        return;
    d.required.iColour = UInt32(value);
    d.checks.iColour = 1;
    if (alsoText)
    {
        d.required.iTextColour = Int32(value);
        d.checks.iTextColour = 1;
    }
}

void zrtImport_setWeight(QXLIB_SYMBOLOGYDIALOG& d, const std::wstring& field)
{
    long value = 0;
    if (!zrtImport_whole(field, &value))
        return;
    d.required.iWeight = UInt32(value);
    d.checks.iWeight = 1;
}

/* 0 to 7 as the number; a name only where names are allowed */
void zrtImport_setStyle(QXLIB_SYMBOLOGYDIALOG& d, const std::wstring& field, bool namesAllowed)
{
    // "3" is stored as the number. "12" is out of range, so it is stored as a style name where
    // names are allowed and ignored where they are not.
    long value = 0;
    if (zrtImport_whole(field, &value) && value >= 0 && value <= 7)
        zrtImport_store(d.required.cLineStyleA, std::to_wstring(value));
    else if (namesAllowed && !field.empty())
        zrtImport_store(d.required.cLineStyleA, field.substr(0, 63));
    else
        return;
    d.checks.iStyle = 1;
}

void zrtImport_setAngle(QXLIB_SYMBOLOGYDIALOG& d, const std::wstring& field)
{
    if (field.empty())
        return;
    // Text that does not begin with a number gives 0, and the angle is still switched on; only an
    // empty field leaves it off.
    d.required.dAngleZ = std::wcstod(field.c_str(), nullptr);
    d.checks.iAngle = 1;
}

void zrtImport_appendKeyin(QXLIB_SYMBOLOGYDIALOG& d, const char* statement)
{
    const size_t used = strnlen(d.cKeyinA, sizeof d.cKeyinA);
    // The bound is the room left behind the present text, less the terminating zero, so a
    // statement that does not fit is cut at the end of the field.
    std::strncat(d.cKeyinA, statement, sizeof d.cKeyinA - 1 - used);
}

/* The key-in built from the settings; the two angle statements the lines ask for are not
   settings, so they are kept at the end. */
void zrtImport_buildKeyin(QXLIB_SYMBOLOGYDIALOG& d)
{
    static const char* const kKept[] = {"active angle FlipText;", "active angle pt2;"};
    // Looked up before the rebuild because the new key-in is written into the same buffer and may
    // replace the old text.
    bool had[2] = {};
    for (int i = 0; i < 2; ++i)
        had[i] = std::strstr(d.cKeyinA, kKept[i]) != nullptr;
    featureKeyin_getKeyinFromDialog(&d, d.cKeyinA);
    // The second search stops a statement from being added twice. The key-in of one feature is
    // built again whenever the linking walk gives it a follow-up.
    for (int i = 0; i < 2; ++i)
        if (had[i] && !std::strstr(d.cKeyinA, kKept[i]))
        {
            zrtImport_appendKeyin(d, kKept[i]);
            zrtImport_appendKeyin(d, "\n");
        }
}

void zrtImport_clearUserData(QXLIB_SYMBOLOGYDIALOG& d)
{
    d.checks.iUserData = d.checks.iUserDataContents = 0;
    d.iUserDataType = 0;
    d.required.iAttributeId = 0;
    d.required.iUserDataLength = 0;
    std::memset(d.required.cUserData, 0, sizeof d.required.cUserData);
}

// The id must lie in 0 to 65535, otherwise the data bytes are not filled; the caller passes 1 to
// 9998. Old user data is cleared first, so the rest of the field behind the 12 bytes is zero.
void zrtImport_setUserData(QXLIB_SYMBOLOGYDIALOG& d, int zrtId, int measureFlag)
{
    UInt8 data[ZRT_LINKAGE_DATA_BYTES];
    fileZRTControl_setAttributeData(data, zrtId, measureFlag);
    zrtImport_clearUserData(d);
    std::memcpy(d.required.cUserData, data, sizeof data);
    d.required.iUserDataLength = ZRT_LINKAGE_DATA_BYTES;
    d.required.iUserDataMatchMode = QXSYMB_USERDATA_EQUALS;
    d.required.iAttributeId = ZRT_LINKAGE_ID;
    d.iUserDataType = comSymb_getUserDataTypeFromSig(ZRT_LINKAGE_ID);
    d.checks.iUserData = d.checks.iUserDataContents = 1;
}

void zrtImport_clearTextSettings(QXLIB_SYMBOLOGYDIALOG& d)
{
    d.checks.iTextFont = d.checks.iTextHeight = d.checks.iTextWidth = 0;
    d.checks.iTextString = d.checks.iTextMatch = 0;
    d.required.cFontNameA[0] = 0;
    d.required.dTextHeight = d.required.dTextWidth = 0;
    d.required.cTextA[0] = 0;
    d.iTextWildcardLevel = 0;
}

void zrtImport_setText(QXLIB_SYMBOLOGYDIALOG& d, const std::wstring& text, bool matched, int wildcardLevel)
{
    zrtImport_store(d.required.cTextA, text.substr(0, 255));
    d.checks.iTextString = 1;
    d.checks.iTextMatch = matched ? 1 : 0;
    d.iTextWildcardLevel = wildcardLevel;
}

void zrtImport_restartOnReset(QXLIB_SYMBOLOGYDIALOG& d)
{
    d.checks.iOnReset = 1;
    d.iOnResetMode = QXFEATURE_POSTPLACE_Restart;
}

/* One feature line's fields by their meaning, whatever the form. */
struct ZrtLine
{
    std::wstring name, cell, level, colour, weight, style, scale, angle, zrtId, link;
    std::wstring text, label, font, size, labelLevel, labelColour, labelWeight, labelStyle, labelAngle;
    std::wstring landText, arms, armsLevel, armsColour, armsWeight, armsStyle;
};

// Field numbers count from 1, and a field behind the end of the line reads as empty, so short
// lines are valid. The label fields start at 13 in the long form and 11 in the short one, which
// puts the label angle at 20 or 18. Fields 22 and, in the long form, 12 are not read.
ZrtLine zrtImport_fields(const std::vector<std::wstring>& f, bool longForm)
{
    auto at = [&f](size_t number) { return number <= f.size() ? f[number - 1] : std::wstring(); };
    ZrtLine l;
    l.name = at(1);
    l.cell = at(2);
    l.level = at(3);
    l.colour = at(4);
    l.weight = at(5);
    l.style = at(6);
    l.scale = at(7);
    l.angle = at(8);
    l.zrtId = at(9);
    /* the long form puts the link in 10, skips 12 and moves 10 to 18 up */
    const size_t base = longForm ? 1 : 0;
    if (longForm)
        l.link = at(10);
    l.text = at(10 + base);
    const size_t rest = longForm ? 13 : 11;
    l.label = at(rest);
    l.font = at(rest + 1);
    l.size = at(rest + 2);
    l.labelLevel = at(rest + 3);
    l.labelColour = at(rest + 4);
    l.labelWeight = at(rest + 5);
    l.labelStyle = at(rest + 6);
    l.labelAngle = at(rest + 7);
    if (longForm)
    {
        l.landText = at(21);
        l.arms = at(23);
        l.armsLevel = at(24);
        l.armsColour = at(25);
        l.armsWeight = at(26);
        l.armsStyle = at(27);
    }
    return l;
}

/* The temporary root the lines are read into, with the current group. */
class ZrtTree
{
public:
    // current_ is initialised from root_, which relies on root_ being declared first. valid() must
    // be checked before any other call, since the other methods use the root without a test.
    explicit ZrtTree(const WChar* path) : root_(featureTable_createList(path)), current_(root_) {}
    ZrtTree(const ZrtTree&) = delete;
    ZrtTree& operator=(const ZrtTree&) = delete;
    ~ZrtTree() { featureTable_destroyList(&root_); }

    bool valid() const { return root_ != nullptr; }
    // Adds below the current group, which is named by its id. The ids are therefore brought up to
    // date after each addition, before the next one needs them. Only a group that was really
    // created becomes the current one.
    Feature* add(const QXLIB_SYMBOLOGYDIALOG& settings, UInt32 flags, bool opensGroup)
    {
        Feature* node = feature_addNew(root_, &settings, current_->iId, flags);
        featureTable_addListIds(root_);
        if (node && opensGroup)
            current_ = node;
        return node;
    }
    // At the top level the root stays current, so a surplus closing bracket has no effect.
    void closeGroup() { current_ = current_ != root_ && current_->pParent ? current_->pParent : root_; }
    void pasteInto(Feature* forest, int anchorId)
    {
        if (!forest || !root_->pFirstChild)
            return;
        Feature* chain = root_->pFirstChild;
        // The root lets go of the chain before it is pasted. The destructor would otherwise
        // destroy features that now belong to the forest.
        root_->pFirstChild = nullptr;
        feature_pasteChainById(forest, chain, anchorId, 12, true);
    }

private:
    Feature* root_;
    Feature* current_;
};

/* the feature's own defaults and type mask, its key-in built from its settings */
void zrtImport_finish(Feature* node)
{
    feature_setDefaultOptions(node, false, false, false, false, false, false);
    feature_setElmTypeMask(&node->dialog);
    zrtImport_buildKeyin(node->dialog);
}

// Turns one line into up to five features, added in the order chain, main feature, text, land
// text, arms. Settings are built up in the one node and copied at chosen points, so moving a step
// changes what the copies inherit. The linking walk finds the parts of a line by this order and by
// their names, which all begin with the line's name.
void zrtImport_readFeatureLine(ZrtTree& tree, const std::wstring& text, int mode, Feature* node)
{
    const bool longForm = mode == 0 || mode == 3;
    const ZrtLine l = zrtImport_fields(zrtFile_splitFields(text), longForm);
    // The node is reused for each line, so settings of the line before must be wiped.
    std::memset(static_cast<void*>(node), 0, sizeof *node);
    QXLIB_SYMBOLOGYDIALOG& d = node->dialog;
    d.iType = QXFEATURE_TYPE_Linear;
    zrtImport_store(d.cNameA, l.name.substr(0, 254));

    long zrtId = 0, link = 0;
    zrtImport_whole(l.zrtId, &zrtId);
    if (longForm)
        zrtImport_whole(l.link, &link);
    /* the line leads nowhere else: drafting starts again after it */
    const bool restart = zrtId < 1 || link < 1;

    // The length test makes these exact words: "!MACRO2" is none of them. Such a command is
    // logged, and the line then continues as a linear feature.
    const bool special = !l.cell.empty() && l.cell[0] == L'!';
    const bool macro = special && zrtImport_startsNoCase(l.cell, L"!MACRO") && l.cell.size() == 6;
    const bool extend = special && zrtImport_startsNoCase(l.cell, L"!EXTEND") && l.cell.size() == 7;
    const bool clip = special && zrtImport_startsNoCase(l.cell, L"!CLIP") && l.cell.size() == 5;
    const bool isCell = !l.cell.empty() && !special;
    if (special && !macro && !extend && !clip)
        errorMsg_logMessageV(-97, MSGBOX_ICON_WARNING, false, TEXT("Unsupported Control File special command '%ls'"),
                             l.cell.c_str());

    // For a macro this field holds the name that goes into the "vba run" key-in, not a level code.
    if (!macro)
        zrtImport_setLevel(d, l.level);
    zrtImport_setColour(d, l.colour, false);
    zrtImport_setWeight(d, l.weight);
    zrtImport_setStyle(d, l.style, true);
    if (isCell)
    {
        zrtImport_store(d.required.cCellNameA, l.cell.substr(0, 511));
        d.checks.iCellName = 1;
        if (!l.scale.empty())
        {
            const double scale = std::wcstod(l.scale.c_str(), nullptr);
            d.required.scale.x = d.required.scale.y = d.required.scale.z = scale;
            d.checks.iCellXScale = d.checks.iCellYScale = d.checks.iCellZScale = 1;
        }
        if (zrtImport_containsNoCase(l.angle, L"P2"))
            zrtImport_store(d.cKeyinA, L"active angle pt2;");
        else
            zrtImport_setAngle(d, l.angle);
    }
    // Ids from 9999 up get no user data, so the linking walk cannot find a feature by them. A cell
    // carries flag 0 and is counted, anything else carries flag 1 and is measured.
    if (zrtId >= 1 && zrtId <= 9998)
        zrtImport_setUserData(d, int(zrtId), isCell ? 0 : 1);
    if (!l.text.empty())
    {
        // This text and the font and size below are meant for the label. They are set here so that
        // the label copy takes them along, and are removed from the main feature afterwards.
        zrtImport_setText(d, l.text, true, 0);
        d.iTextCase = 1;
    }
    long font = 0;
    if (zrtImport_whole(l.font, &font) && font >= 0 && font <= kLargestFont &&
        qxText_getFontNameFromNumA(d.required.cFontNameA, int(font), mdlModelRef_getActive()) == QX_SUCCESS)
        d.checks.iTextFont = 1;
    if (!l.size.empty())
    {
        d.required.dTextHeight = d.required.dTextWidth = std::wcstod(l.size.c_str(), nullptr);
        // A size of 0, or one that is not a number, leaves both switches off.
        d.checks.iTextHeight = d.checks.iTextWidth = d.required.dTextHeight > 0 ? 1 : 0;
    }

    if (macro || extend || clip)
    {
        d.iType = QXFEATURE_TYPE_Command;
        d.required.iElementType = 0;
        if (macro)
            zrtImport_store(d.cKeyinA, L"vba run " + l.level + L";");
        else
            zrtImport_store(d.cKeyinA, extend ? L"vba run BrennochUtils.ExtendOnHiddenLevel;"
                                              : L"vba run BrennochUtils.ClipToHiddenLevel;");
    }
    else if (isCell)
    {
        d.iType = QXFEATURE_TYPE_Cell;
        d.iCellKind = mode == 3 ? QXFEATURE_CELLKIND_Typed : QXFEATURE_CELLKIND_Active;
        d.iPlaceCellOrigin = 0;
        d.biPlaceCellInteractive = 3;
        d.required.iElementType = CELL_HEADER_ELM;
        if (zrtImport_containsNoCase(l.cell, L"CAP ENDS"))
        {
            // The copy is taken after the cell settings are complete, so it shares the cell name,
            // scale and user data. It differs in its origin, its name and the absence of text
            // settings, and it is added before the cell itself.
            Feature chain = *node;
            QXLIB_SYMBOLOGYDIALOG& c = chain.dialog;
            zrtImport_store(c.cNameA, (l.name + L" Chain").substr(0, 254));
            c.iPlaceCellOrigin = 3;
            c.required.iElementType = CELL_HEADER_ELM;
            zrtImport_clearTextSettings(c);
            if (restart)
                zrtImport_restartOnReset(c);
            zrtImport_finish(&chain);
            tree.add(c, QXFEATURE_FLAG_Dropdown | QXFEATURE_FLAG_HiddenInDraftAndConform, false);
        }
    }
    else
    {
        d.biLinearPlaceCommand = 14;
        d.checks.iCellXScale = d.checks.iCellYScale = d.checks.iCellZScale = d.checks.iAngle = 0;
        d.required.iElementType = LINE_STRING_ELM;
    }
    feature_setDefaultOptions(node, false, false, false, false, false, false);
    feature_setElmTypeMask(&d);

    const bool sizeLabel = zrtImport_startsNoCase(l.label, L"ISize") && l.label.size() == 5;
    const bool plainLabel = (!l.label.empty() && (l.label[0] == L'Y' || l.label[0] == L'y')) ||
                            (zrtImport_startsNoCase(l.label, L"ILabel") && l.label.size() == 6);
    const bool landText = longForm && !l.landText.empty() && l.landText[0] == L'Y';
    const bool arms = longForm && !l.arms.empty() && l.arms[0] == L'Y';
    Feature label{};
    // Must come before the text settings are cleared, because the label needs the font, size and
    // text that the main feature must not keep.
    if (plainLabel || sizeLabel || landText)
        label = *node;

    zrtImport_clearTextSettings(d);
    zrtImport_buildKeyin(d);
    tree.add(d, QXFEATURE_FLAG_Dropdown, false);
    // Taken after the text settings are cleared, as the starting point for the arms.
    const QXLIB_SYMBOLOGYDIALOG feature = d;

    if (plainLabel || sizeLabel || landText)
    {
        QXLIB_SYMBOLOGYDIALOG& t = label.dialog;
        t.iType = QXFEATURE_TYPE_Text;
        zrtImport_store(t.cNameA, (l.name + L" Text").substr(0, 254));
        t.required.iElementType = TEXT_ELM;
        // The construction unit belongs to the cell or line, so its label must not carry the id as
        // well.
        zrtImport_clearUserData(t);
        t.cKeyinA[0] = 0;
        // The main feature's angle is not inherited, unlike its level, colour, weight and style:
        // an empty label angle means none. "P2" and "S" become key-in statements, anything else is
        // read as a number.
        t.checks.iAngle = 0;
        if (zrtImport_containsNoCase(l.labelAngle, L"P2"))
            zrtImport_store(t.cKeyinA, L"active angle pt2;");
        else if (l.labelAngle == L"S" || l.labelAngle == L"s")
            zrtImport_appendKeyin(t, "active angle FlipText;");
        else
            zrtImport_setAngle(t, l.labelAngle);
        zrtImport_setLevel(t, l.labelLevel);
        zrtImport_setColour(t, l.labelColour, true);
        zrtImport_setWeight(t, l.labelWeight);
        zrtImport_setStyle(t, l.labelStyle, false);
        t.checks.iPostPlaceOrReset = 1;
        if (restart)
        {
            t.checks.iPostPlace = 1;
            t.iPostPlaceMode = QXFEATURE_POSTPLACE_Restart;
        }
        if (plainLabel || sizeLabel)
            t.biTextPlaceCommand = 2;
        if (sizeLabel)
        {
            // Replaces the text copied from the line, so a size label accepts sizes only.
            zrtImport_setText(t, kSizeLabelPattern, true, 5);
        }
        feature_setElmTypeMask(&t);
        zrtImport_buildKeyin(t);
        tree.add(t, QXFEATURE_FLAG_Dropdown | QXFEATURE_FLAG_HiddenInDraft, false);

        if (landText)
        {
            QXLIB_SYMBOLOGYDIALOG land = t;
            // Drops an angle statement taken over from the label, which the rebuild would
            // otherwise keep. A numeric label angle stays, since it is a setting.
            land.cKeyinA[0] = 0;
            zrtImport_store(land.cNameA, (l.name + L" Land Text").substr(0, 254));
            land.biTextPlaceCommand = 2;
            zrtImport_setText(land, kLandText, false, 0);
            zrtImport_buildKeyin(land);
            tree.add(land, QXFEATURE_FLAG_Dropdown | QXFEATURE_FLAG_HiddenInDraft, false);
        }
    }

    if (arms)
    {
        QXLIB_SYMBOLOGYDIALOG a = feature;
        a.iType = QXFEATURE_TYPE_Linear;
        zrtImport_store(a.cNameA, (l.name + L" Arms").substr(0, 254));
        // Arms are linear features, which the search by ZRT ID examines. With the id left in place
        // they could be taken for the main feature.
        zrtImport_clearUserData(a);
        a.cKeyinA[0] = 0;
        a.biLinearPlaceCommand = 16;
        a.required.iElementType = LINE_ELM;
        a.checks.iCellName = a.checks.iCellXScale = a.checks.iCellYScale = a.checks.iCellZScale = 0;
        zrtImport_setLevel(a, l.armsLevel);
        zrtImport_setColour(a, l.armsColour, false);
        zrtImport_setWeight(a, l.armsWeight);
        zrtImport_setStyle(a, l.armsStyle, false);
        if (restart)
            zrtImport_restartOnReset(a);
        else
            a.checks.iPostPlaceOrReset = 1;
        feature_setElmTypeMask(&a);
        zrtImport_buildKeyin(a);
        tree.add(a, QXFEATURE_FLAG_Dropdown | QXFEATURE_FLAG_HiddenInDraft, false);
    }

    // A pair is stored even when the link is 0; the walk tests for that. Ids below 1 are left out
    // because 0 stands for no id there.
    if (zrtId >= 1)
        s_links.emplace_back(int(zrtId), int(link));
}

void zrtImport_readLine(ZrtTree& tree, const std::wstring& raw, int mode, Feature* scratch)
{
    std::wstring line = zrtFile_cutLine(raw);
    if (!zrtFile_isDataLine(line))
        return;
    if (line[0] == L'{' || line[0] == L'(')
    {
        std::memset(static_cast<void*>(scratch), 0, sizeof *scratch);
        const std::wstring rest = line.substr(1);
        // A group name ends at the first ':', so "{ Poles : old" opens the group "Poles". The name
        // is trimmed after the cut because blanks may stand before the colon.
        std::wstring name = rest.substr(0, rest.find_first_of(L";:|"));
        const size_t a = name.find_first_not_of(L" \t");
        name = a == std::wstring::npos ? std::wstring() : name.substr(a, name.find_last_not_of(L" \t") - a + 1);
        zrtImport_store(scratch->dialog.cNameA, name.substr(0, 254));
        tree.add(scratch->dialog, QXFEATURE_FLAG_Group | QXFEATURE_FLAG_Dropdown, true);
        return;
    }
    if (line[0] == L'}' || line[0] == L')')
    {
        tree.closeGroup();
        return;
    }
    const size_t cut = line.find_first_of(L":;");
    if (cut == 0)
        return;   /* ':' before a bracket: an empty feature line */
    // Only the part before the first ':' holds fields; without one the whole line is used.
    zrtImport_readFeatureLine(tree, line.substr(0, cut), mode, scratch);
}

/* ---- the linking walk ---- */

bool zrtImport_isCellOrLinear(const Feature* f)
{
    return !(f->iFlags & QXFEATURE_FLAG_Group) &&
           (f->dialog.iType == QXFEATURE_TYPE_Cell || f->dialog.iType == QXFEATURE_TYPE_Linear);
}

/* the ZRT ID in the feature's user data (third data word), 0 when it has none */
int zrtImport_featureZrtId(const Feature* f)
{
    const QXLIB_SYMBOLOGYDIALOG& d = f->dialog;
    if (!d.checks.iUserData || d.required.iUserDataLength < ZRT_LINKAGE_DATA_BYTES)
        return 0;
    // Low byte first, matching how the data is built: id 300 is stored as 44 and 1, and 44 + 1 *
    // 256 gives 300 again.
    return d.required.cUserData[4] | (d.required.cUserData[5] << 8);
}

bool zrtImport_nameStartsWith(const Feature* f, const Feature* prefixOf)
{
    return zrtImport_startsNoCaseA(f->dialog.cNameA, prefixOf->dialog.cNameA);
}

bool zrtImport_isText(const Feature* f)
{
    return f && f->dialog.iType == QXFEATURE_TYPE_Text;
}

// Replaces a restart set while the line was read, since both use the same post-place mode. The
// key-in is rebuilt because the settings it is made from have changed.
void zrtImport_followWith(Feature* from, const Feature* to)
{
    QXLIB_SYMBOLOGYDIALOG& d = from->dialog;
    d.checks.iPostPlace = 1;
    d.iPostPlaceMode = QXFEATURE_POSTPLACE_Feature;
    feature_buildFullPathNameAN(d.cPostPlaceA, to, true, false, 254);
    zrtImport_buildKeyin(d);
}

} // namespace

const std::pair<int, int>* fileZRTControl_findLinkEntry(int zrtId)
{
    // When several lines share an id, the first pair decides the link for all of them. The pointer
    // is valid only until the list changes.
    for (const auto& pair : s_links)
        if (pair.first == zrtId)
            return &pair;
    return nullptr;
}

int fileZRTControl_findFeatureByZRTID(QXLIB_SYMBOLOGYFEATURE* feature, void* userData)
{
    auto* want = static_cast<std::pair<int, QXLIB_SYMBOLOGYFEATURE*>*>(userData);
    // A result already found is kept, so the first match wins even if the walk continues.
    if (want->second || !zrtImport_isCellOrLinear(feature) || zrtImport_featureZrtId(feature) != want->first)
        return 0;
    want->second = feature;
    return 1;
}

// Chains a main feature to its own label or arms, and the last of these to the feature its link
// names. For "Pole", "Pole Text", "Pole Land Text" with link 135, Pole leads to the text, the text
// to the land text, and that to the feature with id 135. Without such parts the feature leads to
// the target directly.
int fileZRTControl_linkFeaturesCallback(QXLIB_SYMBOLOGYFEATURE* feature, void* userData)
{
    auto* forest = static_cast<QXLIB_SYMBOLOGYFEATURE*>(userData);
    if (!zrtImport_isCellOrLinear(feature))
        return 0;
    QXLIB_SYMBOLOGYFEATURE* target = nullptr;
    if (const int zrtId = zrtImport_featureZrtId(feature))
        if (const std::pair<int, int>* entry = fileZRTControl_findLinkEntry(zrtId); entry && entry->second > 0)
        {
            std::pair<int, QXLIB_SYMBOLOGYFEATURE*> want(entry->second, nullptr);
            featureTable_modifyFeatureList(forest, fileZRTControl_findFeatureByZRTID, &want);
            target = want.second;
        }

    QXLIB_SYMBOLOGYFEATURE* last = feature;
    QXLIB_SYMBOLOGYFEATURE* next = feature->pNext;
    QXLIB_SYMBOLOGYFEATURE* afterNext = next ? next->pNext : nullptr;
    if (zrtImport_isText(next) && zrtImport_nameStartsWith(next, feature))
        last = next;
    else if (next && zrtImport_isText(afterNext) && zrtImport_nameStartsWith(feature, next))
        last = afterNext;
    if (next && next->dialog.iType == QXFEATURE_TYPE_Linear && zrtImport_nameStartsWith(next, feature))
        last = next;
    if (last != feature)
        zrtImport_followWith(feature, last);
    if (zrtImport_isText(next) && zrtImport_isText(afterNext) && zrtImport_nameStartsWith(next, feature) &&
        zrtImport_nameStartsWith(afterNext, feature))
    {
        const size_t n = strnlen(afterNext->dialog.cNameA, sizeof afterNext->dialog.cNameA);
        const char   suffix[] = " Land Text";
        // The length is tested first, so that stepping back by the suffix length cannot leave the
        // name field.
        if (n >= sizeof suffix - 1 && std::strcmp(afterNext->dialog.cNameA + n - (sizeof suffix - 1), suffix) == 0)
        {
            zrtImport_followWith(next, afterNext);
            if (last == next)
                last = afterNext;
        }
    }
    if (target)
        zrtImport_followWith(last, target);
    return 0;
}

int fileZRTControl_readControlFile(DICTIONARY_SETTINGS* settings, const WChar* path, int mode)
{
    if (!settings || !path || !path[0])
        return QX_ERROR;
    // The id is noted before anything is added, and 0 stands for no selection. It is the anchor
    // for the paste.
    int selectedId = 0;
    if (QXLIB_SYMBOLOGYFEATURE* selected = featureListBox_getSelectedFeature(fteDialog_getListBoxP(), nullptr))
        selectedId = selected->iId;
    int status = QX_ERROR;
    std::vector<std::wstring> lines;
    ZrtTree tree(path);
    if (tree.valid() && zrtFile_readLines(path, lines))
    {
        QXLIB_SYMBOLOGYFEATURE* selected = featureListBox_getSelectedFeature(fteDialog_getListBoxP(), nullptr);
        featureTable_setModifiedByFeature(settings->tableList, selected ? selected : settings->featureForest, true);
        // The pairs belong to one file; leftovers would link features by the ids of another.
        s_links.clear();
        Feature scratch{};
        for (const std::wstring& line : lines)
        {
            zrtImport_readLine(tree, line, mode, &scratch);
        }
        // Pasting comes before linking, because follow-ups are stored as full path names and a
        // target may be anywhere in the forest.
        tree.pasteInto(settings->featureForest, selectedId);
        // The label follow-ups are made in this walk too, so a file without any ZRT ID gets none
        // of them.
        if (!s_links.empty())
            featureTable_modifyFeatureList(settings->featureForest, fileZRTControl_linkFeaturesCallback,
                                           settings->featureForest);
        s_links.clear();
        status = QX_SUCCESS;
    }
    featureTable_initialise();
    return status;
}

int fileZRTControl_importControlFile(int mode)
{
    // Checked before the dialog opens, so without a login or the edit right nothing is asked and
    // nothing changes.
    if (!loginDialog_loggedIn() || !tools_allowFeatureEdit())
        return QX_ERROR;
    WChar path[MAXFILELENGTH] = L"";
    const int status = qxDialog_requestSingleFile(path, L"*.ctl", L"*.ctl,ZRT Control File [*.ctl]",
                                                  L"Import Brennoch ZRT Control File", false, 0);
    if (status != QX_SUCCESS)
    {
        // The displays are refreshed even when no file was chosen.
        conformDialog_updateDialog();
        dialog_refreshAllFeatureListBoxes();
        return status;
    }
    /* kept whole: a later preview reads the file again by this name */
    if (fileImport_rememberFile(&gSettings, path) != QX_SUCCESS)
        return QX_ERROR;
    conform_initialise(nullptr);
    QXLIB_SYMBOLOGYFEATURE* selected = featureListBox_getSelectedFeature(fteDialog_getListBoxP(), nullptr);
    fileZRTControl_readControlFile(&gSettings, path, mode);
    featureTable_setModifiedByFeature(gSettings.tableList, selected ? selected : gSettings.featureForest, true);
    dialog_refreshAllFeatureListBoxes();
    return status;
}

// The four commands differ only in the mode they pass and ignore the rest of the key-in. Modes 1
// and 2 are read alike.
void cmd_quillmarsh_import_zrtcontrol_mode0(const MSWChar*)
{
    fileZRTControl_importControlFile(0);
}

void cmd_quillmarsh_import_zrtcontrol_mode1(const MSWChar*)
{
    fileZRTControl_importControlFile(1);
}

void cmd_quillmarsh_import_zrtcontrol_mode2(const MSWChar*)
{
    fileZRTControl_importControlFile(2);
}

void cmd_quillmarsh_import_zrtcontrol_mode3(const MSWChar*)
{
    fileZRTControl_importControlFile(3);
}
