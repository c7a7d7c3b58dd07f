/* The sidebar menu (.sbm) import: MAIN_MENU and SUB_MENU lines make groups, item lines
   make features of their actions; an item whose action binds a sub-menu names that
   sub-menu's group. */
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "errorMsg.h"
#include "fMenus.h"
#include "featureCreate.h"
#include "featureEdit.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "fileImport.h"
#include "mainSettings.h"
#include "qxDialogMsgBox.h"
#include "qxList.h"
#include "qxTChar.h"
#include "qxTextFile.h"

namespace {

/* one remembered binding: the item's name and the sub-menu it opens */
struct FsbBinding
{
    // Fixed arrays, since the list is created with the size of this struct for its members.
    // fsb_setField cuts longer names to 255 characters.
    char cItemA[256];
    char cSubMenuA[256];
};

std::string fsb_trimmed(const std::string& text)
{
    // A text of nothing but blanks and tabs has no first character to keep and returns empty, so
    // the subtraction below does not meet npos.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

/* From pos to the first ',' or ':' outside single quotes (dropped), trimmed; '/' outside
   quotes ends the line's useful text, so pos then moves to the end. */
std::string fsb_field(const std::string& line, size_t& pos, size_t maxChars)
{
    std::string out;
    bool        quoted = false;
    for (; pos < line.size(); ++pos)
    {
        const char c = line[pos];
        // Each quote flips the state and is not copied, so separators and slashes between quotes
        // stay in the field. "Line, 'a,b' / note" gives "Line" and then "a,b".
        if (c == '\'')
            quoted = !quoted;
        else if (!quoted && (c == ',' || c == ':'))
        {
            // Steps past the separator, so the next call with the same pos starts at the next
            // field.
            ++pos;
            break;
        }
        else if (!quoted && c == '/')
        {
            pos = line.size();
            break;
        }
        else
            out += c;
    }
    // Trimming comes before the length limit, so outer blanks do not use up the allowed
    // characters. Blanks inside quotes at either end are trimmed too, as the quotes are gone by
    // now.
    out = fsb_trimmed(out);
    if (out.size() > maxChars)
        out.resize(maxChars);
    return out;
}

std::string fsb_upper(std::string text)
{
    // The cast is needed because toupper is undefined for negative values, which accented
    // characters have where char is signed.
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Only the text is raised to upper case, so the prefix must be given in upper case. A text shorter
// than the prefix simply does not match.
bool fsb_startsWithNoCase(const std::string& text, const char* prefix)
{
    return fsb_upper(text.substr(0, std::strlen(prefix))) == prefix;
}

template <size_t N> void fsb_setField(char (&field)[N], const std::string& text)
{
    std::snprintf(field, N, "%s", text.c_str());
}

// Builds the menu in a temporary tree and keeps two places in it: the main group, which takes the
// sub-menus, and the current group, which takes the items. One settings record is reused for all
// features. Whatever is not pasted is freed with the tree.
class FsbTree
{
public:
    FsbTree(const MSWChar* path, int type) : root_(featureTable_createList(path)), type_(type)
    {
        // Both places start at the root, so items and sub-menus that come before any main menu
        // still have a parent.
        main_ = current_ = root_;
    }
    FsbTree(const FsbTree&) = delete;
    FsbTree& operator=(const FsbTree&) = delete;
    ~FsbTree()
    {
        delete settings_;
        featureTable_destroyList(&root_);
    }

    bool valid() const { return root_ && settings_; }
    /* a group under parent named name; it becomes the current group */
    QXLIB_SYMBOLOGYFEATURE* group(QXLIB_SYMBOLOGYFEATURE* parent, const std::string& name)
    {
        // Clears what the previous item left in the shared record, so a group starts with nothing
        // but its type and name.
        clear();
        fsb_setField(settings_->cNameA, name);
        QXLIB_SYMBOLOGYFEATURE* added = add(parent, QXFEATURE_FLAG_Group);
        if (added)
            current_ = added;
        return added;
    }
    void item(const std::string& name, const std::string& command)
    {
        fMenus_settingsFromCommand(settings_, command.c_str(), type_, type_ == QXFEATURE_TYPE_Command);
        // The name is set after the command has been turned into settings, so the menu's own text
        // is the one that stays.
        fsb_setField(settings_->cNameA, name);
        add(current_, 0);
    }
    void setMain(QXLIB_SYMBOLOGYFEATURE* group) { main_ = group; }
    QXLIB_SYMBOLOGYFEATURE* mainGroup() const { return main_; }
    QXLIB_SYMBOLOGYFEATURE* currentGroup() const { return current_; }
    void pasteInto(QXLIB_SYMBOLOGYFEATURE* forest, int anchorId)
    {
        if (!forest || !root_->pFirstChild)
            return;
        QXLIB_SYMBOLOGYFEATURE* chain = root_->pFirstChild;
        // Detached first, so the destructor no longer reaches nodes that now hang in the forest.
        root_->pFirstChild = nullptr;
        feature_pasteChainById(forest, chain, anchorId, 12, true);
    }

private:
    void clear()
    {
        std::memset(settings_, 0, sizeof *settings_);
        settings_->iType = type_;
    }
    QXLIB_SYMBOLOGYFEATURE* add(QXLIB_SYMBOLOGYFEATURE* parent, UInt32 flags)
    {
        if (!settings_->cNameA[0])
            flags |= QXFEATURE_FLAG_AutoNamed;
        QXLIB_SYMBOLOGYFEATURE* added = feature_addNewUnderFeature(root_, settings_, parent, flags);
        if (added)
        {
            feature_setDefaultOptions(added, true, true, false, false, false, true);
            // Cleared after the defaults are applied, so a group ends up without a key-in whatever
            // they put there.
            if (flags & QXFEATURE_FLAG_Group)
                added->dialog.cKeyinA[0] = 0;
        }
        return added;
    }

    QXLIB_SYMBOLOGYFEATURE* root_;
    QXLIB_SYMBOLOGYFEATURE* main_ = nullptr;
    QXLIB_SYMBOLOGYFEATURE* current_ = nullptr;
    QXLIB_SYMBOLOGYDIALOG*  settings_ = new QXLIB_SYMBOLOGYDIALOG();
    int                     type_;
};

/* the name of the first item bound to a sub-menu whose name occurs in the title */
const FsbBinding* fsb_boundItem(QXLIB_LINKEDLISTNODE* bindings, const std::string& title)
{
    const std::string upperTitle = fsb_upper(title);
    // The list counts its members from 1, so the last index equals the size.
    for (int i = 1; i <= qxList_getSize(bindings); ++i)
    {
        auto* binding = static_cast<const FsbBinding*>(qxList_getMemberByIndex(bindings, i));
        // An empty sub-menu name is passed over because it would be found in every title. The
        // match is by part and ignores case: a binding to "draw" fits the title "Drawing Tools".
        // The earliest binding that fits wins.
        if (binding && binding->cSubMenuA[0] && upperTitle.find(fsb_upper(binding->cSubMenuA)) != std::string::npos)
            return binding;
    }
    return nullptr;
}

/* Command features (the first choice), Linear ones (the second), or -1 when cancelled. */
int fsb_askType()
{
    Int32 choice = 0;
    if (qxDialogMsgBox_radioOKCancel(&choice, nullptr, L"Sidebar Menu Import Options",
                                     L"How do you wish to treat imported features when the feature type can not be "
                                     L"determined from the keyin?",
                                     L"Import them as Command Features", L"Import them as Linear Features", nullptr,
                                     nullptr, nullptr, 2) != ACTIONBUTTON_OK)
        return -1;
    // The choice is the position of the radio button, counted from 0, so 1 is the second button.
    return choice == 1 ? QXFEATURE_TYPE_Linear : QXFEATURE_TYPE_Command;
}

// Turns one menu line into a group, a remembered binding, a feature or nothing. The outcome
// depends on the lines before it: items go to the group opened last, and a sub-menu can take an
// item's name only if the line that binds it came earlier.
void fsb_readLine(FsbTree& tree, QXLIB_LINKEDLISTNODE* bindings, QXLIB_LINKEDLISTNODE** lastBinding,
                  const std::string& line)
{
    size_t            pos = 0;
    const std::string first = fsb_field(line, pos, FSIDEBAR_TITLE_MAX);
    if (first.empty())
        return;
    char       title[FSIDEBAR_TITLE_MAX + 1];
    // Tried on each line with a first field, though only the two menu branches use the result. A
    // menu line without a title makes no group, and the items after it stay in the current one.
    const bool titled = fSideBar_getMenuTitle(title, line.c_str(), nullptr);
    if (fsb_startsWithNoCase(first, "MAIN_MENU "))
    {
        if (titled)
            tree.setMain(tree.group(tree.currentGroup(), title));
        return;
    }
    if (fsb_startsWithNoCase(first, "SUB_MENU "))
    {
        if (!titled)
            return;
        const FsbBinding* bound = fsb_boundItem(bindings, title);
        // The group goes under the main menu, not under the sub-menu before it, so sub-menus are
        // siblings. It is named after the item that opens it, or by its own title when no binding
        // fits.
        tree.group(tree.mainGroup(), bound ? bound->cItemA : title);
        return;
    }
    const std::string action = fsb_field(line, pos, FSIDEBAR_ACTION_MAX);
    if (action.empty() || fsb_startsWithNoCase(action, "AM=") || fsb_startsWithNoCase(action, "ATTACH MENU"))
        return;
    // The comma is part of the action only if the action was quoted in the file; unquoted,
    // fsb_field would have ended there.
    if (fsb_startsWithNoCase(action, "B,"))
    {
        FsbBinding binding{};
        fsb_setField(binding.cItemA, first);
        fsb_setField(binding.cSubMenuA, fsb_trimmed(action.size() > 3 ? action.substr(3) : std::string()));
        qxList_appendMember(bindings, lastBinding, &binding);
        return;
    }
    tree.item(first, action);
}

} // namespace

bool fSideBar_getMenuTitle(char* title, const char* line, int* consumed)
{
    if (!title || !line)
        return false;
    title[0] = 0;
    const std::string text = line;
    // The search runs on an upper-case copy of the same length, so the position found is valid in
    // the original text, which keeps its case.
    const size_t      at = fsb_upper(text).find("TITLE");
    if (at == std::string::npos)
        return false;
    size_t            pos = at;
    const std::string field = fsb_field(text, pos, std::string::npos);
    // Counted from the start of the line, and set even when the field turns out to have no '='.
    if (consumed)
        *consumed = int(pos);
    const size_t equals = field.find('=');
    if (equals == std::string::npos)
        return false;
    std::string value = field.substr(equals);
    // Drops the '=' with any blanks after it: "TITLE = 'Edit Tools'" gives "Edit Tools". With
    // nothing after the '=', the value becomes empty and the call still succeeds.
    value.erase(0, value.find_first_not_of("= \t"));
    value = fsb_trimmed(value);
    if (value.size() > FSIDEBAR_TITLE_MAX)
        value.resize(FSIDEBAR_TITLE_MAX);
    std::memcpy(title, value.c_str(), value.size() + 1);
    return true;
}

int fSideBar_readSbmFile(DICTIONARY_SETTINGS* settings, const MSWChar* path)
{
    if (!settings)
        return QX_ERROR;
    const int             targetId = fileImport_getTargetId();
    QXLIB_LINKEDLISTNODE* bindings = qxList_create(sizeof(FsbBinding), 0, 0, 0);
    const int             type = fsb_askType();
    int                   status = QX_ERROR;
    QXTextFile            file;
    // Zeroed and one element longer than the size passed to the conversion, so the path is
    // terminated. A null path counts as empty here and is turned away below.
    std::vector<TChar>    pathT(4 * std::wcslen(path ? path : L"") + 1);
    if (path)
        qxTChar_fromwcs(pathT.data(), path, pathT.size() - 1);
    if (type < 0 || !path || !path[0])
        ;
    else if (qxTextFile_open(&file, pathT.data(), QXTEXTFILE_READ) != QX_SUCCESS)
        errorMsg_logMessageV(-97, 3, true, TEXT("Couldn't find CSV file:\n '%") QX_PRI_W TEXT("'"), path);
    else
    {
        FsbTree tree(path, type);
        char*   raw = nullptr;
        // Lives outside the loop because every append needs the end of the list that the previous
        // one left.
        QXLIB_LINKEDLISTNODE* lastBinding = nullptr;
        while (tree.valid() && qxTextFile_getAStringP(&file, &raw) == QX_SUCCESS)
        {
            fsb_readLine(tree, bindings, &lastBinding, raw);
            // Each line is allocated by the read and released here; fsb_readLine works on its own
            // string copy.
            qxTextFile_freeAString(&raw);
        }
        qxTextFile_close(&file);
        // Tested again because an invalid tree also ends the loop at once; the file is closed
        // either way and the status stays QX_ERROR. A file without usable lines still succeeds,
        // and the paste then does nothing.
        if (tree.valid())
        {
            tree.pasteInto(settings->featureForest, targetId);
            featureTable_initialise();
            status = QX_SUCCESS;
        }
    }
    // Reached on every path, including a cancelled question and a file that did not open, as the
    // list was created before both.
    qxList_destroy(&bindings);
    return status;
}
