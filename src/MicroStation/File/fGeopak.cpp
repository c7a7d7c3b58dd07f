/* The GEOPAK D&C Manager text import. */
#include "fGeopak.h"
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <cwchar>
#include "errorMsg.h"
#include "featureCreate.h"
#include "featureEdit.h"
#include "featureKeyinBuild.h"
#include "featureKeyinParse.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "featureSymbText.h"
#include "featureTypes.h"
#include "fileImport.h"
#include "fileImportReaders.h"
#include "fteDialogAccess.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlSystem.h"
#include "qxData.h"
#include "qxDialogMsgBox.h"
#include "qxFile.h"
#include "qxTChar.h"
#include "winCrt.h"

namespace {

using Feature = QXLIB_SYMBOLOGYFEATURE;
using Settings = QXLIB_SYMBOLOGYDIALOG;

// The buffer size includes the terminator, so 511 characters of a line fit.
constexpr int kGeopakLineMax = 512;
constexpr int kGeopakNameMax = 254;
// Serves both as the entry's attribute id and as the key its user data type is looked up by, so
// the two stay in step.
constexpr int kGeopakAttributeSig = 20299;
/* a Linear entry's attribute data is at least this long */
constexpr int kGeopakLinearDataMin = 56;
// Attribute lengths are rounded up to a multiple of this by fGeopak_finishAttributeLinkage.
constexpr int kGeopakDataBlock = 28;

std::string geopakTrim(const std::string& text, const char* blanks = " \t")
{
    const size_t first = text.find_first_not_of(blanks);
    // Text made up of blanks alone, or empty text, has no first position to cut from and gives an
    // empty string.
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool geopakKeyIs(const std::string& key, const char* name)
{
    return _stricmp(key.c_str(), name) == 0;
}

/* text into a fixed 8-bit field of at most maxChars characters */
template <size_t N> void geopakSet(char (&field)[N], const std::string& text, size_t maxChars = N - 1)
{
    // The smallest of the three limits wins, so a maxChars larger than the field still leaves room
    // for the terminator; longer text is cut without notice.
    const size_t count = std::min({text.size(), maxChars, N - 1});
    std::memcpy(field, text.data(), count);
    field[count] = 0;
}

std::wstring geopakWide(const std::string& text)
{
    // Windows-1252 gives one wide character per byte, so the text's size plus a terminator is
    // enough; the string is then shortened to the characters before the terminator.
    std::wstring out(text.size() + 1, L'\0');
    qxData_wideFromCp1252Field(out.data(), out.size(), text.c_str(), text.size());
    out.resize(std::wcslen(out.c_str()));
    return out;
}

/* a value in double quotes loses them, and the text is cut at ';' */
std::string geopakUnquote(const std::string& value)
{
    std::string text = value;
    if (!text.empty() && text[0] == '"')
    {
        // The text starts at index 1, so the count is close - 1: in "Edge one" with its quotes the
        // closing quote is at 9 and 8 characters are taken. Without a closing quote the rest of
        // the value is kept.
        const size_t close = text.find('"', 1);
        text = text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    // The cut comes after the quotes are removed, so a semicolon inside them ends the text as
    // well: "Curb; left" in quotes gives Curb. Without a semicolon find returns npos and substr
    // keeps it all.
    return text.substr(0, text.find(';'));
}

struct GeopakOptions
{
    // Both defaults are replaced by the answers in geopakAskOptions before any line is read.
    bool linear = true;           /* an entry the key-in does not type becomes Linear */
    bool matchAttributes = true;
};

/* cleared settings of a new entry */
void geopakClear(Settings& s)
{
    // The record is reused for entry after entry, so without this the checks and texts of the
    // previous entry would carry over to the next.
    std::memset(&s, 0, sizeof s);
    s.iType = QXFEATURE_TYPE_Linear;
}

// Splits the value at commas into level, colour, style and weight, in that order. An empty field,
// or one the symbology parser refuses, leaves its check and value as they were: "EDGE,3,,2" takes
// the level from EDGE, offers 3 as colour and 2 as weight, and does not touch the style. Text
// after a fourth comma is ignored.
void geopakPlacement(Settings& s, const std::string& value)
{
    std::string fields[4];
    size_t      start = 0;
    for (int i = 0; i < 4 && start <= value.size(); ++i)
    {
        const size_t comma = value.find(',', start);
        fields[i] = geopakTrim(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        // A trailing comma puts start exactly at the end of the value, where substr still works
        // and gives an empty field.
        start = comma + 1;
    }
    QXLIB_ELEMENTSYMBOLOGY& r = s.required;
    if (!fields[0].empty())
    {
        s.checks.iLevel = 1;
        geopakSet(r.cLevelNameA, fields[0], 511);
    }
    unsigned colour = 0;
    unsigned char rgb[3] = {0, 0, 0};
    if (!fields[1].empty() && qxSymb_getColourFromString(&colour, rgb, geopakWide(fields[1]).c_str()) == QX_SUCCESS)
    {
        s.checks.iColour = 1;
        r.iColour = colour;
        std::memcpy(r.rgbColour, rgb, sizeof rgb);
    }
    // Parsed into a local buffer of the field's size first, so that a style that does not parse
    // cannot overwrite one set by an earlier line.
    char style[sizeof r.cLineStyleA] = "";
    if (!fields[2].empty() && qxSymb_getStyleAsStringA(style, fields[2].c_str()) == QX_SUCCESS)
    {
        s.checks.iStyle = 1;
        geopakSet(r.cLineStyleA, style);
    }
    int weight = 0;
    if (!fields[3].empty() && qxSymb_getWeightFromString(&weight, geopakWide(fields[3]).c_str()) == QX_SUCCESS)
    {
        s.checks.iWeight = 1;
        r.iWeight = UInt32(weight);
    }
}

/* one "key = value" line into the entry under construction; unknown keys do nothing */
void geopakSetting(Settings& s, const std::string& key, const std::string& value, const GeopakOptions& options)
{
    QXLIB_ELEMENTSYMBOLOGY& r = s.required;
    QXLIB_SYMBOLOGYCHECKS&  c = s.checks;
    // The Use...Mask switches look at the first character alone: "1" sets the flag, and "0" or an
    // empty value clears it.
    const bool              on = !value.empty() && value[0] == '1';
    if (geopakKeyIs(key, "Description"))
    {
        // The description is appended to the name that header() has already set, as in "Edge -
        // Left side", and the result is cut at kGeopakNameMax. A second Description line extends
        // the name again.
        const std::string text = geopakUnquote(value);
        if (!text.empty())
            geopakSet(s.cNameA, std::string(s.cNameA) + " - " + text, kGeopakNameMax);
    }
    else if (geopakKeyIs(key, "Level"))
        c.iLevel = 1, geopakSet(r.cLevelNameA, value, 511);
    else if (geopakKeyIs(key, "UseLevelNameMask"))
        c.iLevelRange = on;
    else if (geopakKeyIs(key, "LevelNameMask"))
        geopakSet(s.cLevelRangeA, value);
    else if (geopakKeyIs(key, "Color"))
        c.iColour = 1, r.iColour = UInt32(std::strtol(value.c_str(), nullptr, 10));
    else if (geopakKeyIs(key, "UseColorMask"))
        c.iColourRange = on;
    else if (geopakKeyIs(key, "ColorMask"))
        geopakSet(s.cColourRangeA, value);
    else if (geopakKeyIs(key, "Weight"))
        c.iWeight = 1, r.iWeight = UInt32(std::strtol(value.c_str(), nullptr, 10));
    else if (geopakKeyIs(key, "UseWeightMask"))
        c.iWeightRange = on;
    else if (geopakKeyIs(key, "WeightMask"))
        geopakSet(s.cWeightRangeA, value);
    else if (geopakKeyIs(key, "Style"))
        c.iStyle = 1, geopakSet(r.cLineStyleA, !value.empty() && value[0] == '"' ? geopakUnquote(value) : value);
    else if (geopakKeyIs(key, "UseStyleMask"))
        c.iStyleRange = on;
    else if (geopakKeyIs(key, "StyleMask"))
        geopakSet(s.cStyleRangeA, value);
    else if (geopakKeyIs(key, "Placement"))
        geopakPlacement(s, value);
    else if (geopakKeyIs(key, "UseAttribute"))
    {
        // With attribute matching declined iUserData stays 0, and fGeopak_finishAttributeLinkage
        // then leaves the contents of an Attribute line as they are.
        if (std::strtol(value.c_str(), nullptr, 10) != 0 && options.matchAttributes)
        {
            c.iUserData = 1;
            r.iAttributeId = kGeopakAttributeSig;
            s.iUserDataType = comSymb_getUserDataTypeFromSig(kGeopakAttributeSig);
        }
    }
    else if (geopakKeyIs(key, "Attribute"))
    {
        if (value.empty())
            return;
        c.iUserDataContents = 1;
        // Cleared first, so a shorter second Attribute line leaves no tail of the longer one. The
        // bytes may fill the whole array without a terminator; iUserDataLength tells where they
        // end.
        std::memset(r.cUserData, 0, sizeof r.cUserData);
        const size_t count = std::min(value.size(), sizeof r.cUserData);
        std::memcpy(r.cUserData, value.data(), count);
        r.iUserDataLength = Int32(count);
    }
    else if (geopakKeyIs(key, "Design"))
        geopakSet(s.cKeyinA, value, FEATUREKEYIN_MAX);
    else if (geopakKeyIs(key, "Cell"))
        c.iCellName = 1, geopakSet(r.cCellNameA, value, 511);
    else if (geopakKeyIs(key, "CreationScale"))
    {
        const double scale = std::strtod(value.c_str(), nullptr);
        // One number scales all three axes, and their checks are set together.
        c.iCellXScale = c.iCellYScale = c.iCellZScale = 1;
        r.scale.x = r.scale.y = r.scale.z = scale;
    }
}

/* The entries of one file under a temporary root; the root and whatever was not pasted
   are freed with it. */
class GeopakTree
{
public:
    // The list can fail to be created, so root() has to be tested before use, as
    // fGeopak_parseTextFile does.
    explicit GeopakTree(const MSWChar* path) : root_(featureTable_createList(path)) {}
    // A copy would hold the same root, and the two destructors would destroy the list twice.
    GeopakTree(const GeopakTree&) = delete;
    GeopakTree& operator=(const GeopakTree&) = delete;
    ~GeopakTree() { featureTable_destroyList(&root_); }

    Feature* root() const { return root_; }
    void     pasteInto(Feature* forest, int anchorId)
    {
        if (!forest || !root_ || !root_->pFirstChild)
            return;
        Feature* chain = root_->pFirstChild;
        // The children are unhooked before the paste, because the destructor destroys whatever
        // still hangs under the root and would take the pasted features with it. With a null
        // forest they stay attached and are freed there.
        root_->pFirstChild = nullptr;
        feature_pasteChainById(forest, chain, anchorId, 12, true);
    }

private:
    Feature* root_;
};

/* The reading state: the entry under construction and where it goes. */
struct GeopakReader
{
    // The tree is held by reference and must outlive the reader; parent and lastGroup point into
    // it.
    GeopakTree&            tree;
    GeopakOptions          options;
    std::unique_ptr<Settings> entry = std::make_unique<Settings>();
    bool                   isGroup = false;
    Feature*               parent = nullptr;
    Feature*               lastGroup = nullptr;
    int                    depth = 0;

    explicit GeopakReader(GeopakTree& t) : tree(t), parent(t.root()), lastGroup(t.root()) { geopakClear(*entry); }

    // Turns the collected settings into a feature under parent. The order matters: the key-in
    // decides the type, the type may fall back to Linear, the key-in text is rebuilt from the
    // result, and the attribute data is completed last because its form depends on the type.
    void finishEntry()
    {
        Settings&          s = *entry;
        const bool         shapesAsLinear = gSettings.config.bCheckShapesAsLinear != 0;
        const std::wstring keyin = geopakWide(s.cKeyinA);
        featureKeyin_getDialogFromKeyin(&s, keyin.c_str(), shapesAsLinear, true, true, nullptr, nullptr);
        // Command is what remains when the key-in tells no other type. The element type mask and
        // element type are set again here, since they must agree with the new type.
        if (options.linear && s.iType == QXFEATURE_TYPE_Command)
        {
            s.iType = QXFEATURE_TYPE_Linear;
            featureDefaults_setElmTypeMask(&s, QXFEATURE_TYPE_Linear, shapesAsLinear);
            s.required.iElementType = featureDefaults_getElmTypeFromFeatureType(QXFEATURE_TYPE_Linear);
        }
        featureKeyin_getKeyinFromDialog(&s, s.cKeyinA);
        /* the entry's type is known only now */
        if (s.checks.iUserDataContents && s.iType == QXFEATURE_TYPE_Linear)
            s.required.iUserDataLength = std::max(s.required.iUserDataLength, kGeopakLinearDataMin);
        // Needs the raised length from above: 10 bytes of data become 56 here, then 56 + 2 = 58,
        // which rounds up to 84.
        fGeopak_finishAttributeLinkage(&s);
        Feature* added = feature_addNewUnderFeature(tree.root(), &s, parent, isGroup ? QXFEATURE_FLAG_Group : 0);
        // Kept for header(), which makes the latest group the parent when the depth grows. An item
        // does not replace it, so entries nested below an item go into the group added last.
        if (added && isGroup)
            lastGroup = added;
    }

    /* "N: text": finishes the entry read so far and starts the next at depth N */
    void header(int level, const std::string& text)
    {
        // The previous entry must be added before anything else changes, since finishEntry uses
        // the old settings, parent and isGroup. At the first header depth is still 0, so the
        // cleared starting entry is not added.
        if (depth > 0)
            finishEntry();
        geopakClear(*entry);
        // For "1: Roads", "2: Item = Edge", "1: Drains": Roads goes under the root, depth 2 makes
        // Roads the parent of Edge, and the fall by one level returns to the root for Drains. A
        // jump of several levels down still descends by one parent.
        if (level > depth)
            parent = lastGroup;
        else
            /* a depth that falls further than the nesting stops at the root */
            for (int up = depth - level; up > 0 && parent != tree.root() && parent->pParent; --up)
                parent = parent->pParent;
        depth = level;

        std::string lower = text;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char ch) { return char(std::tolower(static_cast<unsigned char>(ch))); });
        // The search runs on a lower-cased copy so that case does not matter, while the name is
        // taken from the original text; both have the same length, so positions agree.
        const size_t item = lower.find("item =");
        // Points at the '=' of "item =", its sixth character. A header without that text is a
        // group, named by the whole text.
        const size_t at = item == std::string::npos ? item : item + 5;
        isGroup = at == std::string::npos;
        std::string name = text;
        if (!isGroup)
        {
            // The name ends before a further '=' if there is one, otherwise at the end of the
            // line.
            const size_t end = text.find('=', at + 1);
            name = text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        }
        geopakSet(entry->cNameA, geopakTrim(name), kGeopakNameMax);
    }
};

/* the whole number of an item header, or -1 for any other line */
int geopakDepth(const std::string& line, size_t* textStart)
{
    // The cast matters for bytes above 127, which as negative char values are outside what isdigit
    // accepts.
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0])))
        return -1;
    size_t i = 0;
    long   level = 0;
    // Capped at every digit, so a long run of digits cannot overflow: the largest intermediate
    // value is 10000009.
    for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i)
        level = std::min(level * 10 + (line[i] - '0'), 1000000L);
    // Blanks may stand before the colon: "2 : Item = Edge" gives 2, while "12 = 5" gives -1 and is
    // then read as a key = value line.
    const size_t colon = line.find_first_not_of(" \t", i);
    if (colon == std::string::npos || line[colon] != ':')
        return -1;
    *textStart = colon + 1;
    return int(level);
}

bool geopakAskOptions(GeopakOptions* options)
{
    // The choices count from 0, so 1 preselects Linear; the attribute toggle starts switched on.
    Int32 choice = 1, toggle = 1;
    if (qxDialogMsgBox_radioOKCancel(&choice, &toggle, L"Geopak Import Options",
                                     L"How do you wish to treat imported features when the feature type can not be "
                                     L"determined from the keyin?",
                                     L"Import them as Command Features", L"Import them as Linear Features", nullptr,
                                     nullptr, L"Also Match on Geopak Attributes", 2) != ACTIONBUTTON_OK)
        return false;
    options->linear = choice == 1;
    options->matchAttributes = toggle != 0;
    return true;
}

std::basic_string<TChar> geopakTPath(const MSWChar* path)
{
    // Leaves room for four TChar units per wide character, for builds where a character takes
    // several bytes; the last unit stays zero as terminator.
    std::basic_string<TChar> out(std::wcslen(path) * 4 + 1, TChar(0));
    qxTChar_fromwcs(out.data(), path, out.size() - 1);
    out.resize(std::char_traits<TChar>::length(out.c_str()));
    return out;
}

} // namespace

void fGeopak_finishAttributeLinkage(QXLIB_SYMBOLOGYDIALOG* settings)
{
    // Runs on a null record or with one check missing change nothing.
    if (!settings || !settings->checks.iUserData || !settings->checks.iUserDataContents)
        return;
    if (settings->iType != QXFEATURE_TYPE_Linear)
        return;
    QXLIB_ELEMENTSYMBOLOGY& r = settings->required;
    const int               room = int(sizeof r.cUserData);
    // Clamped before the copy, so a negative or oversized length cannot run past either buffer.
    const int               length = std::clamp(r.iUserDataLength, 0, room);
    // The buffer is four bytes longer than the field, so the leading word and a full field fit
    // together.
    UInt8                   data[sizeof r.cUserData + 4] = {0x00, 0x00, 0x01, 0x00};
    std::memcpy(data + 4, r.cUserData, size_t(length));
    const int kept = std::min(length + 2, room);
    std::memset(r.cUserData, 0, sizeof r.cUserData);
    std::memcpy(r.cUserData, data, size_t(kept));
    // The length rounds up to whole blocks: 26 + 2 = 28 stays 28, and 27 + 2 = 29 becomes 56. The
    // bytes past the kept data are zero from the memset above, and the result is limited to the
    // field's size.
    const int rounded = (length + 2 + kGeopakDataBlock - 1) / kGeopakDataBlock * kGeopakDataBlock;
    r.iUserDataLength = std::min(rounded, room);
}

// Each line either opens an entry through GeopakReader::header or fills the open one through
// geopakSetting. Everything is gathered in the temporary tree and reaches forest in one paste at
// the end, so the early error returns leave forest unchanged.
int fGeopak_parseTextFile(QXLIB_SYMBOLOGYFEATURE* forest, const MSWChar* path)
{
    const int  targetId = fileImport_getTargetId();
    GeopakTree tree(path ? path : L"");
    if (!tree.root())
        return QX_ERROR;
    auto label = std::make_unique<Settings>();
    std::memset(label.get(), 0, sizeof *label);
    label->iType = QXFEATURE_TYPE_Cell;
    label->required.iElementType = 2;
    geopakSet(label->required.cCellNameA, "GPKLBL");
    label->checks.iCellName = 1;
    featureDefaults_setElmTypeMask(label.get(), QXFEATURE_TYPE_Cell, gSettings.config.bCheckShapesAsLinear != 0);
    geopakSet(label->cNameA, "GEOPAK Label");
    // Added before the file is read, which makes it the first child of the root.
    feature_addNewUnderFeature(tree.root(), label.get(), tree.root(), QXFEATURE_FLAG_HiddenInDraftAndConform);

    GeopakReader reader(tree);
    if (!path || !path[0] || !geopakAskOptions(&reader.options))
        return QX_ERROR;
    FILE* file = qxFile_fopen(geopakTPath(path).c_str(), TEXT("rb"));
    if (!file)
    {
        errorMsg_logMessageV(-97, 3, true, TEXT("Couldn't find Geopak D&C Mgr file:\n '%") QX_PRI_W TEXT("'"), path);
        return QX_ERROR;
    }
    qxFile_fseek(file, 0, SEEK_END);
    // At least 1, because the percentage below divides by it and the file may be empty.
    const long size = std::max(long(qxFile_ftell(file)), 1L);
    qxFile_rewind(file);

    MSDialog* bar = mdlDialog_completionBarOpen(L"Importing GeoPAK file");
    mdlSystem_extendedAbortEnable(true);
    int  percent = 0;
    char buffer[kGeopakLineMax];
    while (qxFile_readStringA(buffer, kGeopakLineMax, file, false))
    {
        const int read = int(long(qxFile_ftell(file)) * 100 / size);
        // The bar is redrawn when the whole percentage grows, not for every line.
        if (read > percent)
        {
            percent = read;
            if (bar)
                mdlDialog_completionBarUpdate(bar, L"Importing GeoPAK file", std::min(percent, 100));
        }
        // The file is opened in binary mode, so carriage returns reach this point and are trimmed
        // with the blanks.
        const std::string line = geopakTrim(buffer, " \t\r\n");
        size_t            textStart = 0;
        const int         level = line.empty() ? -1 : geopakDepth(line, &textStart);
        if (level >= 0)
            reader.header(level, line.substr(textStart));
        else if (!line.empty())
        {
            // Split at the first '=', so a value such as a key-in may contain more of them. Lines
            // without one are skipped.
            const size_t eq = line.find('=');
            if (eq != std::string::npos)
                geopakSetting(*reader.entry, geopakTrim(line.substr(0, eq)), geopakTrim(line.substr(eq + 1)),
                              reader.options);
        }
        if (mdlSystem_extendedAbortRequested())
        {
            // Confirming leaves the loop but not the function: the open entry is still finished
            // and pasted. Otherwise the abort is enabled again and reading goes on.
            if (errorMsg_logMessage(TEXT("Abort GeoPAK import?"), -13, 2, true) == ACTIONBUTTON_OK)
                break;
            mdlSystem_extendedAbortEnable(true);
        }
    }
    /* also the one entry of a file without item headers */
    reader.finishEntry();
    tree.pasteInto(forest, targetId);
    qxFile_fclose(file);
    if (bar)
        mdlDialog_completionBarClose(bar);
    mdlSystem_extendedAbortEnable(false);
    return QX_SUCCESS;
}

int fGeopak_readTextFile(DICTIONARY_SETTINGS* settings, const MSWChar* path)
{
    if (!settings || !path)
        return QX_ERROR;
    // The file has to be remembered successfully before it is parsed; a failure here ends the
    // import.
    if (fileImport_rememberFile(settings, path) != QX_SUCCESS)
        return QX_ERROR;
    const int status = fGeopak_parseTextFile(settings->featureForest, path);
    // The list box is refreshed whatever the parse returned, and skipped when there is none; the
    // caller still gets the parser's status.
    if (RawItemHdr* listBox = fteDialog_getListBoxP())
        featureListBox_update(settings->featureForest, listBox, FEATURELIST_MODE_Editor, FEATURELIST_MASK_ALL,
                              FEATURELIST_MASK_ALL, nullptr, 0, true, true, false, true);
    return status;
}
