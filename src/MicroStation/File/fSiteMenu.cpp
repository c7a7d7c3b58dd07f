/* The SiteMenu (.lst) import. */
#include <algorithm>
#include <cctype>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>
#include "errorMsg.h"
#include "fGeopak.h"
#include "featureCreate.h"
#include "featureEdit.h"
#include "featureKeyinBuild.h"
#include "featureKeyinParse.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "fileImport.h"
#include "fileImportReaders.h"
#include "fteDialogAccess.h"
#include "mainSettings.h"
#include "mdlFile.h"
#include "qxData.h"
#include "qxFile.h"
#include "qxTChar.h"

namespace {

constexpr int kSiteMenuLineMax = 512;

std::string siteMenuTrim(const std::string& text, const char* blanks)
{
    // Text of nothing but blanks has no first position, and substr at npos would throw, so it
    // leaves here as an empty string.
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

/* the '|'-separated fields, each trimmed of blanks */
std::vector<std::string> siteMenuFields(const std::string& line)
{
    // Empty fields are kept so that positions stay fixed: "a| b ||c" gives "a", "b", "" and "c". A
    // line without a bar comes back as one field.
    std::vector<std::string> fields;
    size_t                   start = 0;
    for (;;)
    {
        const size_t bar = line.find('|', start);
        fields.push_back(siteMenuTrim(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start),
                                      " "));
        if (bar == std::string::npos)
            return fields;
        start = bar + 1;
    }
}

template <size_t N> void siteMenuSet(char (&field)[N], const std::string& text, size_t maxChars)
{
    // Text that is too long is cut without an error, with one byte held back for the terminator.
    const size_t count = std::min({text.size(), maxChars, N - 1});
    std::memcpy(field, text.data(), count);
    field[count] = 0;
}

} // namespace

// Builds the features in a temporary list and moves them into forest at the end. A null forest
// means the file is parsed and the result dropped. A file without usable lines still returns
// QX_SUCCESS.
int fSiteMenu_parseTextFile(QXLIB_SYMBOLOGYFEATURE* forest, const MSWChar* path)
{
    if (!path || !path[0])
        return QX_ERROR;
    const int               targetId = fileImport_getTargetId();
    QXLIB_SYMBOLOGYFEATURE* root = featureTable_createList(path);
    if (!root)
        return QX_ERROR;
    // Four elements per wide character plus one: a path of 10 characters gets 41, of which the
    // conversion is offered 40, so the last stays zero.
    std::basic_string<TChar> tPath(std::wcslen(path) * 4 + 1, TChar(0));
    qxTChar_fromwcs(tPath.data(), path, tPath.size() - 1);
    FILE* file = qxFile_fopen(tPath.c_str(), TEXT("rb"));
    if (!file)
    {
        errorMsg_logMessageV(-97, 3, true, TEXT("Couldn't find Site Menu file:\n '%") QX_PRI_W TEXT("'"), path);
        featureTable_destroyList(&root);
        return QX_ERROR;
    }

    const bool shapesAsLinear = gSettings.config.bCheckShapesAsLinear != 0;
    auto       settings = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    std::memset(settings.get(), 0, sizeof *settings);
    MSWChar name[MAXFILELENGTH] = L"";
    mdlFile_parseName(path, nullptr, nullptr, name, nullptr);
    qxData_wideToCp1252Field(settings->cNameA, 255, name);
    QXLIB_SYMBOLOGYFEATURE* fileGroup = feature_addNewUnderFeature(root, settings.get(), root, QXFEATURE_FLAG_Group);
    QXLIB_SYMBOLOGYFEATURE* group = fileGroup ? fileGroup : root;

    char buffer[kSiteMenuLineMax];
    while (qxFile_readStringA(buffer, kSiteMenuLineMax, file, false))
    {
        // The file is read in binary mode, so a carriage return may still be in the text; it goes
        // here with the other blanks.
        const std::string line = siteMenuTrim(buffer, " \t\r\n");
        if (line.empty() || line[0] == '@')
            continue;
        std::vector<std::string> fields = siteMenuFields(line);
        // Pads short lines so that indexes 2 to 4 exist. It must come before the references below
        // are taken, since resizing can move the strings.
        fields.resize(std::max(fields.size(), size_t(5)));
        const std::string& itemName = fields[2];
        const std::string& description = fields[3];
        std::string        keyin = fields[4].substr(0, 4095);
        std::transform(keyin.begin(), keyin.end(), keyin.begin(),
                       [](char ch) { return char(std::tolower(static_cast<unsigned char>(ch))); });

        std::memset(settings.get(), 0, sizeof *settings);
        settings->iType = QXFEATURE_TYPE_Linear;
        // With neither key-in nor item name the line opens a group: "1|x||Roads|" starts the group
        // Roads, while "1|x|Kerb||lv=3" is an item under it.
        const bool isGroup = keyin.empty() && itemName.empty();
        if (!isGroup && description.empty() && itemName.empty())
            continue;
        // Back to the file's group before adding, so that a new group becomes a sibling of the
        // previous one and not its child.
        if (isGroup)
            group = fileGroup ? fileGroup : root;
        /* an item without a description takes the default name */
        siteMenuSet(settings->cNameA, description, 127);
        siteMenuSet(settings->cKeyinA, keyin, 4095);

        std::wstring wide(keyin.size() + 1, L'\0');
        qxData_wideFromCp1252Field(wide.data(), wide.size(), keyin.c_str(), keyin.size());
        featureKeyin_getDialogFromKeyin(settings.get(), wide.c_str(), shapesAsLinear, true, true, nullptr, nullptr);
        // The stored key-in is written again from the parsed settings and replaces the lower-cased
        // text copied above.
        featureKeyin_getKeyinFromDialog(settings.get(), settings->cKeyinA);
        QXLIB_SYMBOLOGYFEATURE* added =
            feature_addNewUnderFeature(root, settings.get(), group, isGroup ? QXFEATURE_FLAG_Group : 0);
        if (added && isGroup)
            group = added;
    }
    qxFile_fclose(file);
    if (forest && root->pFirstChild)
    {
        // The chain is unhooked from root first; otherwise destroying the temporary list would
        // reach the nodes just handed to forest.
        QXLIB_SYMBOLOGYFEATURE* chain = root->pFirstChild;
        root->pFirstChild = nullptr;
        feature_pasteChainById(forest, chain, targetId, 12, true);
    }
    featureTable_destroyList(&root);
    return QX_SUCCESS;
}

int fSiteMenu_readTextFile(DICTIONARY_SETTINGS* settings, const MSWChar* path)
{
    if (!settings || !path)
        return QX_ERROR;
    if (fileImport_rememberFile(settings, path) != QX_SUCCESS)
        return QX_ERROR;
    const int status = fSiteMenu_parseTextFile(settings->featureForest, path);
    // The list is refreshed whatever the parse returned, and the parse status is still what the
    // caller gets.
    if (RawItemHdr* listBox = fteDialog_getListBoxP())
        featureListBox_update(settings->featureForest, listBox, FEATURELIST_MODE_Editor, FEATURELIST_MASK_ALL,
                              FEATURELIST_MASK_ALL, nullptr, 0, true, true, false, true);
    return status;
}
