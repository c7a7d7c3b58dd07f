/* The BarMenu definition file import, and the item settings all menu imports share. */
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "errorMsg.h"
#include "fMenus.h"
#include "featureCreate.h"
#include "featureEdit.h"
#include "featureKeyinBuild.h"
#include "featureKeyinParse.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "fileImport.h"
#include "mainSettings.h"
#include "qxData.h"
#include "qxTChar.h"
#include "qxTextFile.h"

namespace {

// Turns a BarMenu definition text into a tree of features and pastes it into a forest. Each line
// is trimmed and then classed as skipped, closing brace, separator, command item or group, and a
// stack of open groups supplies the parent of the next item. The tree grows under a temporary
// root, and its top-level chain moves to the forest only once the whole file is read. One settings
// record is refilled for each item, so its contents last only until the next one.
std::string fbm_trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

/* From pos to stop outside double quotes (the quotes group text; kept when keepQuotes,
   so that a key-in statement holding ';' stays one), trimmed, at most maxChars; pos ends
   after the stop character. */
std::string fbm_field(const std::string& line, size_t& pos, char stop, size_t maxChars, bool keepQuotes)
{
    std::string out;
    bool        quoted = false;
    for (; pos < line.size(); ++pos)
    {
        const char c = line[pos];
        if (c == '"')
        {
            // An unclosed quote makes the rest of the line part of the field, stop characters
            // included.
            quoted = !quoted;
            if (keepQuotes)
                out += c;
        }
        else if (c == stop && !quoted)
        {
            ++pos;
            break;
        }
        else
            out += c;
    }
    out = fbm_trimmed(out);
    // Cutting comes after trimming, so leading blanks don't use up the room.
    if (out.size() > maxChars)
        out.resize(maxChars);
    return out;
}

// The prefix must be given in lower case, since only the text is lowered.
bool fbm_startsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

/* 8-bit fields are cut to their room */
template <size_t N> void fbm_setField(char (&field)[N], const std::string& text)
{
    // Cuts to N - 1 characters and always terminates; the "%s" keeps a percent sign in a name from
    // being read as a format.
    std::snprintf(field, N, "%s", text.c_str());
}

} // namespace

// Passes the key-in through the dialog fields and back: the text is parsed into settings, then
// cKeyinA is rebuilt from what was parsed. The record is zeroed before command is read, so command
// must not point into it. A null command counts as empty text.
void fMenus_settingsFromCommand(QXLIB_SYMBOLOGYDIALOG* settings, const char* command, int type, bool deriveType)
{
    std::memset(settings, 0, sizeof *settings);
    settings->iType = type;
    std::snprintf(settings->cKeyinA, sizeof settings->cKeyinA, "%s", command ? command : "");
    const size_t         bytes = std::strlen(settings->cKeyinA);
    std::vector<WChar>   wide(bytes + 1);
    qxData_wideFromCp1252Field(wide.data(), wide.size(), settings->cKeyinA, bytes);
    featureKeyin_getDialogFromKeyin(settings, wide.data(), gSettings.config.bCheckShapesAsLinear != 0, true,
                                    deriveType, nullptr, nullptr);
    featureKeyin_getKeyinFromDialog(settings, settings->cKeyinA);
}

int fBarMenu_parseMdfFile(QXLIB_SYMBOLOGYFEATURE* forest, const MSWChar* path)
{
    if (!path || !path[0])
        return QX_ERROR;
    const int targetId = fileImport_getTargetId();
    // Passing one less than the size leaves the last, zeroed element as a terminator.
    std::vector<TChar> pathT(4 * std::wcslen(path) + 1);
    qxTChar_fromwcs(pathT.data(), path, pathT.size() - 1);
    QXTextFile file;
    if (qxTextFile_open(&file, pathT.data(), QXTEXTFILE_READ) != QX_SUCCESS)
    {
        errorMsg_logMessageV(-97, 3, true, TEXT("Couldn't find BarMenu MDF file:\n '%") QX_PRI_W TEXT("'"), path);
        return QX_ERROR;
    }
    QXLIB_SYMBOLOGYFEATURE* root = featureTable_createList(path);
    if (!root)
    {
        qxTextFile_close(&file);
        return QX_ERROR;
    }
    /* open groups, innermost last; the root stays at the bottom */
    std::vector<QXLIB_SYMBOLOGYFEATURE*> groups{root};
    auto                   settingsRecord = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    QXLIB_SYMBOLOGYDIALOG* settings = settingsRecord.get();
    char  buffer[FBARMENU_LINE_MAX + 1];
    // The count rises for skipped lines too, so the number in a warning matches the file.
    for (int lineNumber = 1; qxTextFile_getAString(buffer, sizeof buffer, &file, 0) == QX_SUCCESS; ++lineNumber)
    {
        const std::string line = fbm_trimmed(buffer);
        // An opening brace needs no action, because the group line before it has already pushed
        // its group.
        if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '@' || line[0] == '{' ||
            fbm_startsWithNoCase(line, "title="))
            continue;
        if (line[0] == '}')
        {
            /* more closes than opens: the items stay at the top level */
            if (groups.size() > 1)
                groups.pop_back();
            continue;
        }
        QXLIB_SYMBOLOGYFEATURE* current = groups.back();
        // Tested before the comma, so a line such as "-a,b" is a separator too.
        if (line[0] == '-')
        {
            std::memset(settings, 0, sizeof *settings);
            settings->iType = QXFEATURE_TYPE_Separator;
            fbm_setField(settings->cNameA, " ");
            feature_addNewUnderFeature(root, settings, current, 0);
        }
        else if (line.find(',') != std::string::npos)
        {
            // pos carries from one field to the next: Wall,"lv=3;co=2";x gives the name Wall and
            // the command "lv=3;co=2" with its quotes, and x is ignored.
            size_t            pos = 0;
            const std::string name = fbm_field(line, pos, ',', FBARMENU_NAME_MAX, false);
            const std::string command = fbm_field(line, pos, ';', FBARMENU_COMMAND_MAX, true);
            // A line whose only comma is inside quotes also ends here, as the name takes the whole
            // line.
            if (command.empty())
            {
                errorMsg_logMessageV(-119, 3, true,
                                     TEXT("WARNING: Missing command found at line %d in file:\n '%") QX_PRI_W
                                         TEXT("'\n\nThis line will be ignored."),
                                     lineNumber, path);
                continue;
            }
            fMenus_settingsFromCommand(settings, command.c_str(), QXFEATURE_TYPE_Command, true);
            // The name is set after the command, which zeroes the whole record.
            fbm_setField(settings->cNameA, name);
            feature_addNewUnderFeature(root, settings, current, 0);
        }
        else
        {
            std::memset(settings, 0, sizeof *settings);
            fbm_setField(settings->cNameA, line);
            // Only a group that was really added is pushed, so the parent taken from the stack is
            // never null.
            if (QXLIB_SYMBOLOGYFEATURE* group =
                    feature_addNewUnderFeature(root, settings, current, QXFEATURE_FLAG_Group))
                groups.push_back(group);
        }
    }
    qxTextFile_close(&file);
    if (forest && root->pFirstChild)
    {
        QXLIB_SYMBOLOGYFEATURE* chain = root->pFirstChild;
        // Detaching the chain keeps the destroy call below from reaching items that now go to the
        // forest. Without a forest they stay under root and are destroyed with it, still giving
        // QX_SUCCESS.
        root->pFirstChild = nullptr;
        feature_pasteChainById(forest, chain, targetId, 12, true);
    }
    featureTable_destroyList(&root);
    return QX_SUCCESS;
}

int fBarMenu_readMdfFile(DICTIONARY_SETTINGS* settings, const MSWChar* path)
{
    if (!settings || !path)
        return QX_ERROR;
    if (fileImport_rememberFile(settings, path) != QX_SUCCESS)
        return QX_ERROR;
    const int status = fBarMenu_parseMdfFile(settings->featureForest, path);
    if (status == QX_SUCCESS && settings->featureForest)
        featureTable_checkFeatureTableMapping(settings->featureForest, true, false, true, true, true, true, true,
                                              true);
    // Runs after a failed parse as well, but not when remembering the file failed.
    featureTable_initialise();
    return status;
}
