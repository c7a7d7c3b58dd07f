/* The control-file reader: groups by brackets, separators, and one feature a line. */
#include "fControl.h"
#include <cctype>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>
#include "featureCreate.h"
#include "featureEdit.h"
#include "featureForest.h"
#include "featureKeyinBuild.h"
#include "featureKeyinParse.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "featureTypes.h"
#include "fileImport.h"
#include "fteDialogAccess.h"
#include "mainSettings.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "qxData.h"
#include "qxLevel.h"
#include "qxTChar.h"
#include "qxText.h"
#include "qxTextFile.h"
#include "qxTextFont.h"

namespace {

using Feature = QXLIB_SYMBOLOGYFEATURE;

/* field numbers of a feature line */
enum ControlField
{
    // The values count up from 0 and are matched against the position of a comma-separated field,
    // so the order here is the order of the columns in the file. kFieldElmType is 10, kFieldKeyin
    // 11 and kFieldAngle 15. An enumerator inserted or removed shifts every field after it.
    kFieldCode,
    kFieldLevel,
    kFieldColour,
    kFieldWeight,
    kFieldStyle,
    kFieldCell,
    kFieldCellScale,
    kFieldFont,
    kFieldTextHeight,
    kFieldTextWidth,
    kFieldElmType,
    kFieldKeyin,
    // Holds position 12 so that the line spacing stays at 13; no case handles it.
    kFieldSpare12,
    kFieldLineSpacing,
    kFieldJust,
    kFieldAngle,
};

// A font number above this, or below 0, leaves both the font and its check unset.
const int kControlLargestFont = 65335;

// Strips the given characters from both ends only, so blanks inside the text stay. The key-in
// field passes a set that also holds the double quote.
std::string controlTrim(const std::string& text, const char* blanks = " \t")
{
    const size_t first = text.find_first_not_of(blanks);
    // Text of nothing but blanks has to leave here, since substr throws when its start is npos.
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A '*' or '+' anywhere in a field means that the file asks for no particular value; the callers
// then leave both the value and its check untouched. The element-type field does not come through
// here, because its leading '+' has a meaning of its own.
bool controlIgnored(const std::string& field)
{
    return field.find_first_of("*+") != std::string::npos;
}

// Copies what fits and always terminates, so longer text is cut without notice. fieldBytes must be
// at least 1, or the subtraction below wraps round.
void controlSetField(char* field, size_t fieldBytes, const std::string& text)
{
    const size_t n = std::min(text.size(), fieldBytes - 1);
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}
// The field must be a real array: with a pointer, sizeof would give the size of the pointer and
// cut the text to a few characters.
#define CONTROL_SET_FIELD(field, text) controlSetField(field, sizeof(field), text)

// True only when the number uses up the whole text: "12" passes, while "12a", "+12", " 12" and an
// empty text fail. *value can already be changed on failure, as "12a" stores 12 first, so it
// counts only after a true result.
bool controlWhole(const std::string& text, long* value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, *value);
    return result.ec == std::errc() && result.ptr == end;
}

/* "u=" and a number, or a number */
bool controlSymbologyNumber(const std::string& field, long* value)
{
    if (field.empty() || controlIgnored(field))
        return false;
    // The length test leaves a bare "u=" to fail as a number. "u=12" and "u= 12" both give 12, the
    // blanks after the prefix being trimmed before the strict parse.
    const bool user = field.size() > 2 && (field[0] == 'u' || field[0] == 'U') && field[1] == '=';
    return controlWhole(controlTrim(user ? field.substr(2) : field), value);
}

/* a value in the "C" form; the text up to the first character that is no part of it */
double controlDouble(const std::string& field)
{
    // Stays 0 when the field does not begin with a number. "1.5x" gives 1.5, and the decimal sign
    // is a point whatever the locale.
    double value = 0;
    const char* begin = field.data();
    std::from_chars(begin, begin + field.size(), value);
    return value;
}

bool controlStartsWith(const std::string& text, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    // Both sides are raised to upper case, so the file may use either. The casts matter because
    // toupper is undefined for a negative char, which an 8-bit letter can be.
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// Gives 0 past the end, so callers can test a suffix letter without checking the length first.
char controlUpperAt(const std::string& text, size_t at)
{
    return at < text.size() ? char(std::toupper(static_cast<unsigned char>(text[at]))) : 0;
}

/* the file's 8-bit text, as every feature field holds it, for the wide readers */
std::wstring controlWide(const std::string& text)
{
    // Leaves room for two wide characters per byte and a terminator; the count returned by the
    // conversion becomes the length of the string.
    std::vector<WChar> wide(text.size() * 2 + 1);
    const size_t n = qxData_wideFromCp1252Field(wide.data(), wide.size(), text.c_str(), text.size() + 1);
    return std::wstring(wide.data(), n);
}

/* The element-type field: the feature type and place command its number gives, then the
   element-type match of that number alone, or with a leading '+' beside the type's own. */
void controlApplyElmType(Feature* node, const std::string& field, bool shapesAsLinear)
{
    QXLIB_SYMBOLOGYDIALOG* d = &node->dialog;
    // Reads the first character unchecked, so the field must not be empty; controlApplyField sees
    // to that.
    const bool keepTypes = field[0] == '+';
    const std::string rest = keepTypes ? field.substr(1) : field;
    long n = 0;
    // Parsing stops at the first non-digit, so "17B" gives 17 and the letter is looked at
    // separately. Without a number n stays 0, no branch below applies and the type remains what it
    // was.
    std::from_chars(rest.data(), rest.data() + rest.size(), n);

    std::string command;
    if (n == 2 || n == 35)
    {
        d->iType = QXFEATURE_TYPE_Cell;
        // Only the suffix P gives a placement; a plain "2" or "35" sets the type and leaves the
        // command empty.
        if (controlStartsWith(rest, "2P") || controlStartsWith(rest, "35P"))
            command = "place cell relative";
    }
    else if (n == 6 || n == 14 || n == 15)
        d->iType = shapesAsLinear ? QXFEATURE_TYPE_Linear : QXFEATURE_TYPE_Shape;
    else if (n == 7 || n == 17 || n == 37)
    {
        d->iType = QXFEATURE_TYPE_Text;
        // The suffix is read for 17 alone; 7 and 37 become Text without a command. "17B" gives
        // "place dialogtext below", and a plain "17" falls to the default, "place dialogtext
        // origin".
        if (controlStartsWith(rest, "17"))
        {
            const char* how;
            switch (controlUpperAt(rest, 2))
            {
            case 'A': how = " above"; break;
            case 'B': how = " below"; break;
            case 'E': how = " on element"; break;
            case 'F': how = " fitted"; break;
            case 'I': how = " fitted vi"; break;
            case 'L': how = " along element"; break;
            case 'V': how = " viewindependent"; break;
            default: how = " origin"; break;
            }
            command = std::string("place dialogtext") + how;
        }
    }
    else if (n == 33)
    {
        d->iType = QXFEATURE_TYPE_Dimension;
        if (controlStartsWith(rest, "33"))
        {
            // "33T" gives "place note", "33LL" gives "label line", and any other suffix, a single
            // L included, gives "dimension element".
            if (controlUpperAt(rest, 2) == 'T')
                command = "place note";
            else if (controlUpperAt(rest, 2) == 'L' && controlUpperAt(rest, 3) == 'L')
                command = "label line";
            else
                command = "dimension element";
        }
    }
    else if (n >= 2 && n <= 888)
        d->iType = QXFEATURE_TYPE_Linear;

    if (!command.empty())
    {
        /* the rebuild keeps a placement the settings know of, so they take it in first */
        CONTROL_SET_FIELD(d->cKeyinA, command);
        featureKeyin_getDialogFromKeyin(d, controlWide(command).c_str(), shapesAsLinear, false, false, nullptr,
                                        nullptr);
    }
    /* only the element types of the type are asked for */
    feature_setDefaultOptions(node, false, false, false, false, false, true);
    // The text is rebuilt from the settings and takes the place of the command stored above. The
    // key-in column comes after this one, so its text is later appended to this result.
    featureKeyin_getKeyinFromDialog(d, d->cKeyinA);
    // The order matters: the types set by the defaults are cleared first, then the number is
    // stored, and only then is the mask made from it. Clearing after the mask would wipe the match
    // just set. With "+6" the clearing is left out, and 6 joins the types already there.
    if (!keepTypes)
        std::memset(d->checks.iElmTypes, 0, sizeof d->checks.iElmTypes);
    d->required.iElementType = Int32(n);
    feature_setElmTypeMask(d);
}

void controlApplyKeyin(QXLIB_SYMBOLOGYDIALOG* d, const std::string& keyin, bool shapesAsLinear)
{
    // The file's key-in is added to what an element type has already put here, not put in its
    // place. "place cell relative" followed by a key-in K is stored as "place cell relative;\nK";
    // text that already ends in a newline gets no second separator.
    std::string text = d->cKeyinA;
    if (!text.empty() && text.back() != '\n')
        text += ";\n";
    text += keyin;
    CONTROL_SET_FIELD(d->cKeyinA, text);
    // Reads back the stored field and not the longer string, so the settings agree with the key-in
    // as it was cut to fit.
    featureKeyin_getDialogFromKeyin(d, controlWide(d->cKeyinA).c_str(), shapesAsLinear, false, true, nullptr,
                                    nullptr);
    /* a key-in that names no placement makes a command */
    if (d->iType < 0)
        d->iType = QXFEATURE_TYPE_Command;
}

void controlApplyField(Feature* node, int index, const std::string& field, bool shapesAsLinear)
{
    // A typical case stores the value and sets the matching check together, and only if the field
    // holds a usable value. An empty or ignored field leaves both as the cleared record had them,
    // so nothing is demanded for it.
    QXLIB_SYMBOLOGYDIALOG* d = &node->dialog;
    QXLIB_ELEMENTSYMBOLOGY& r = d->required;
    QXLIB_SYMBOLOGYCHECKS&  c = d->checks;
    long number = 0;
    switch (index)
    {
    // The code serves as the name for now; a description after the ':' replaces it later.
    case kFieldCode:
        CONTROL_SET_FIELD(d->cNameA, field);
        break;
    case kFieldLevel:
        // The file gives a level number but the record holds a level name, so the number is looked
        // up in the active model. A code that yields no name leaves the level unchecked.
        if (controlSymbologyNumber(field, &number) && number >= 0)
        {
            wchar_t name[QXSYMB_LEVELNAME_MAXCHARS + 1] = L"";
            if (qxLevel_getNameFromLevelCode(name, unsigned(number), mdlModelRef_getActive(), true, false) ==
                QX_SUCCESS)
            {
                qxData_wideToCp1252Field(r.cLevelNameA, sizeof r.cLevelNameA, name);
                c.iLevel = 1;
            }
        }
        break;
    case kFieldColour:
        if (controlSymbologyNumber(field, &number))
        {
            // The conversion wraps a negative number, so -1 is stored as 4294967295.
            r.iColour = UInt32(number);
            c.iColour = 1;
        }
        break;
    case kFieldWeight:
        if (controlSymbologyNumber(field, &number))
        {
            r.iWeight = UInt32(number);
            c.iWeight = 1;
        }
        break;
    case kFieldStyle:
        // Numbers 0 to 7 are written back in plain decimal, so "03" becomes "3". Any other text,
        // "8" included, goes to the next branch and is kept as a style name.
        if (controlWhole(field, &number) && number >= 0 && number <= 7)
        {
            CONTROL_SET_FIELD(r.cLineStyleA, std::to_string(number));
            c.iStyle = 1;
        }
        else if (!field.empty() && !controlIgnored(field))
        {
            CONTROL_SET_FIELD(r.cLineStyleA, field.substr(0, 63));
            c.iStyle = 1;
        }
        break;
    case kFieldCell:
        if (!field.empty() && !controlIgnored(field))
        {
            CONTROL_SET_FIELD(r.cCellNameA, field);
            c.iCellName = 1;
        }
        break;
    case kFieldCellScale:
        if (!field.empty() && !controlIgnored(field))
        {
            // The single number in the file applies to all three axes, and each axis has a check
            // of its own.
            r.scale.x = r.scale.y = r.scale.z = controlDouble(field);
            c.iCellXScale = c.iCellYScale = c.iCellZScale = 1;
        }
        break;
    case kFieldFont:
        // No separate test for '*' or '+' is needed, as such a field fails the whole-number parse.
        if (controlWhole(field, &number) && number >= 0 && number <= kControlLargestFont)
        {
            qxText_getFontNameFromNumA(r.cFontNameA, int(number), mdlModelRef_getActive());
            c.iTextFont = 1;
        }
        break;
    case kFieldTextHeight:
        if (!field.empty() && !controlIgnored(field))
        {
            r.dTextHeight = controlDouble(field);
            c.iTextHeight = 1;
        }
        break;
    case kFieldTextWidth:
        if (!field.empty() && !controlIgnored(field))
        {
            r.dTextWidth = controlDouble(field);
            c.iTextWidth = 1;
        }
        break;
    case kFieldElmType:
        if (!field.empty())
            controlApplyElmType(node, field, shapesAsLinear);
        break;
    case kFieldKeyin:
    {
        const std::string keyin = controlTrim(field, " \t\"");
        if (!keyin.empty())
            controlApplyKeyin(d, keyin, shapesAsLinear);
        break;
    }
    case kFieldLineSpacing:
        if (!field.empty() && !controlIgnored(field))
        {
            r.dLineSpacing = controlDouble(field);
            r.iLineSpacingType = 0;
            c.iLineSpacing = 1;
        }
        break;
    case kFieldJust:
        if (!field.empty())
        {
            // The text is cut to 63 characters, which leaves one of the 64 for a terminator.
            TChar name[64];
            qxTChar_fromwcs(name, controlWide(field.substr(0, 63)).c_str(), 63);
            r.iTextJustification = qxText_getJustFromString(name);
        }
        break;
    case kFieldAngle:
        if (!field.empty() && !controlIgnored(field))
        {
            r.dAngleZ = controlDouble(field);
            c.iAngle = 1;
        }
        break;
    default:
        break;   /* 12, 16 and anything beyond are read and ignored */
    }
}

/* The temporary list the file is read into, and the group lines are added to. */
class ControlTree
{
public:
    // root_ is declared before current_ and so is initialised first, which current_(root_) relies
    // on. The list may fail to be created, so valid() must be asked before add or pasteInto, which
    // use root_ unchecked.
    explicit ControlTree(const MSWChar* path) : root_(featureTable_createList(path)), current_(root_) {}
    ControlTree(const ControlTree&) = delete;
    ControlTree& operator=(const ControlTree&) = delete;
    // Releases whatever still hangs on the root, so an import given up halfway leaves nothing
    // behind. A chain handed over by pasteInto is no longer part of it.
    ~ControlTree() { featureTable_destroyList(&root_); }

    bool valid() const { return root_ != nullptr; }
    void add(const QXLIB_SYMBOLOGYDIALOG& settings, UInt32 flags, bool opensGroup)
    {
        // The parent is named by its id, so the ids are renewed after each addition; otherwise a
        // group just opened could not be found as the parent of the next line.
        Feature* node = feature_addNew(root_, &settings, current_->iId, flags);
        featureTable_addListIds(root_);
        // If a group could not be added, the group open before it stays current and takes the
        // lines that follow.
        if (node && opensGroup)
            current_ = node;
    }
    void closeGroup()
    {
        // A closing bracket too many leaves the root current, so later lines land at the top
        // level.
        if (current_ != root_ && current_->pParent)
            current_ = current_->pParent;
        else
            current_ = root_;
    }
    void pasteInto(Feature* forest, int anchorId)
    {
        if (!forest || !root_->pFirstChild)
            return;
        // The children are cut off the root before the paste, since the forest takes them over and
        // the destructor would otherwise free them as well. This has to be the last use of the
        // tree, because current_ may now point into the forest.
        Feature* chain = root_->pFirstChild;
        root_->pFirstChild = nullptr;
        feature_pasteChainById(forest, chain, anchorId, 12, true);
    }

private:
    Feature* root_;
    Feature* current_;
};

/* One feature line (comment already cut) into cleared settings: the fields before the first
   ':' and the description after it; flags 0x40 when the description hides it from the
   short menu. */
void controlReadFeatureLine(Feature* node, const std::string& text, bool shapesAsLinear, UInt32* flags)
{
    QXLIB_SYMBOLOGYDIALOG* settings = &node->dialog;
    *flags = 0;
    // Linear is the starting type and must be set before the fields, as the element type or the
    // key-in may change it.
    settings->iType = QXFEATURE_TYPE_Linear;
    const size_t colon = text.find(':');
    const std::string fields = text.substr(0, colon);
    size_t start = 0;
    for (int index = 0;; ++index)
    {
        const size_t comma = fields.find(',', start);
        // An empty field still counts as a position: "A1,5,,3" gives code A1, level 5, no colour
        // and weight 3. After the last comma the length passed runs past the end, and substr stops
        // at the end of the text.
        controlApplyField(node, index, controlTrim(fields.substr(start, comma - start)), shapesAsLinear);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (colon == std::string::npos)
        return;
    const std::string after = text.substr(colon + 1);
    // The description ends at a second ':', so "A1,5:Wall:x" is named "Wall". An empty one keeps
    // the code as the name.
    const std::string description = controlTrim(after.substr(0, after.find_first_of(":|")));
    if (description.empty())
        return;
    CONTROL_SET_FIELD(settings->cNameA, description);
    if (description[0] == '*' || description[0] == '-')
        *flags = QXFEATURE_FLAG_HiddenInShortMenu;
}

/* The line's kind by its first character, with a ':' before a bracket dropped. */
void controlReadLine(ControlTree& tree, std::string line, bool* skipping, bool shapesAsLinear, Feature* node)
{
    QXLIB_SYMBOLOGYDIALOG* settings = &node->dialog;
    // The comment is cut before the trim, so a line holding only blanks and a comment is dropped.
    line = controlTrim(line.substr(0, line.find_first_of(";|")));
    if (line.empty())
        return;
    if (line[0] == ':')
    {
        // A line that starts with ':' counts only if a bracket comes next: ":{Walls" is read as
        // "{Walls", and other such lines are dropped.
        if (line.size() < 2 || !std::strchr("{}()", line[1]))
            return;
        line.erase(0, 1);
    }
    // The node is shared by all lines, so without this the values and checks of one line would
    // carry over into the next.
    std::memset(node, 0, sizeof *node);
    switch (line[0])
    {
    case '(':
    case '{':
    {
        const std::string rest = line.substr(1);
        CONTROL_SET_FIELD(settings->cNameA, controlTrim(rest.substr(0, rest.find_first_of(";:|"))));
        tree.add(*settings, QXFEATURE_FLAG_Group, true);
        break;
    }
    case ')':
    case '}':
        // Either closing bracket ends the innermost group, whichever kind opened it.
        tree.closeGroup();
        break;
    case '+':
        // The caller holds the flag, so it lasts from line to line. Between the two markers only
        // feature lines are left out; brackets and separators still take effect.
        if (controlStartsWith(line, "+START_"))
            *skipping = true;
        else if (controlStartsWith(line, "+END_"))
            *skipping = false;
        break;
    case '-':
        settings->iType = QXFEATURE_TYPE_Separator;
        tree.add(*settings, 0, false);
        break;
    default:
        if (!*skipping)
        {
            UInt32 flags = 0;
            controlReadFeatureLine(node, line, shapesAsLinear, &flags);
            tree.add(*settings, flags, false);
        }
        break;
    }
}

} // namespace

int fControl_readControlFile(DICTIONARY_SETTINGS* settings, const MSWChar* path)
{
    const int targetId = fileImport_getTargetId();
    Feature* selected = featureListBox_getSelectedFeature(fteDialog_getListBoxP(), nullptr);
    ControlTree tree(path);
    if (!settings || !path || !path[0])
        return QX_ERROR;

    // Stays an error until the tree has been handed over.
    int status = QX_ERROR;
    TChar name[MAXFILELENGTH];
    qxTChar_fromwcs(name, path, MAXFILELENGTH - 1);
    QXTextFile file{};
    if (tree.valid() && qxTextFile_open(&file, name, QXTEXTFILE_READ) == QX_SUCCESS)
    {
        featureTable_setModifiedByFeature(settings->tableList, selected ? selected : settings->featureForest, true);
        const bool shapesAsLinear = settings->config.bCheckShapesAsLinear != 0;
        /* one unlinked node serves every line: the defaults are given to a node */
        auto* scratch = static_cast<Feature*>(dlmSystem_mdlMalloc(sizeof(Feature)));
        bool skipping = false;
        char* raw = nullptr;
        while (scratch && qxTextFile_getAStringP(&file, &raw) == QX_SUCCESS)
        {
            // The line is copied before the reader's buffer is freed, and the length is limited
            // during the copy.
            const std::string line(raw, strnlen(raw, FCONTROL_LINE_MAX));
            qxTextFile_freeAString(&raw);
            controlReadLine(tree, line, &skipping, shapesAsLinear, scratch);
        }
        qxTextFile_close(&file);
        if (scratch)
        {
            // The forest receives the groups in one step after the last line, under the target
            // read at the start.
            tree.pasteInto(settings->featureForest, targetId);
            status = QX_SUCCESS;
        }
        dlmSystem_mdlFree(scratch);
    }
    featureTable_initialise();
    return status;
}
