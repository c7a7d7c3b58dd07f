/* Headless message boxes: the answer comes from the script queue, else the box's
   default button; every box shown is recorded. */
#include <cwctype>
#include <deque>
#include <fstream>
#include "host/testing.h"
#include "hostUtil.h"
#include "mdlDialog.h"
#include "ui/ui.h"

namespace {

// The scripts and the record shared by every box. Button answers, choices and toggles wait in
// separate queues, each used from the front, so a script must push each kind in the order the
// boxes will ask for it.
struct Boxes
{
    std::deque<int>                                          answers;
    std::deque<int>                                          choices;
    std::deque<bool>                                         toggles;
    std::vector<hostTesting::MessageBoxRecord>               shown;
    std::function<void(const hostTesting::MessageBoxRecord&)> observer;
    int                                                      lastDefaultId = 0;   /* the last box nobody answered */
    std::wstring                                             lastDefaultText;
};

/* Whether the box's text asks to try again. */
bool asksRetry(const std::wstring& text)
{
    std::wstring lower(text);
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    return lower.find(L"retry") != std::wstring::npos;
}

/* Whether the box has a Cancel button. */
bool hasCancel(int id)
{
    // Only these boxes may be answered with Cancel when a retry question repeats; any other id
    // keeps its default answer.
    switch (id)
    {
    case MSGBOX_OKCANCEL_100:
    case MSGBOX_OKCANCEL_112:
    case MSGBOX_OKCANCEL_13:
    case MSGBOX_YESNOCANCEL_113:
    case MSGBOX_OKCANCEL_TOGGLE_1301:
    case MSGBOX_OKCANCEL_TOGGLE_1304:
    case MSGBOX_RADIO_TOGGLE_1302:
        return true;
    default:
        return false;
    }
}

Boxes& boxes()
{
    static Boxes b;
    return b;
}

} // namespace

/* answers the box from the queue (else its default) and records it */
static int answerBox(hostTesting::MessageBoxRecord& rec)
{
    Boxes& b = boxes();
    // A scripted answer is taken as it is, without checking that the box has such a button.
    if (!b.answers.empty())
    {
        rec.answer = b.answers.front();
        rec.scripted = true;
        b.answers.pop_front();
    }
    else
    {
        /* the same retry question again with nobody to answer it is a retry loop: its
           default ("retry") would keep it going for ever, so the second asking is cancelled */
        const bool again = rec.id == b.lastDefaultId && rec.text == b.lastDefaultText && asksRetry(rec.text);
        // The box stays remembered after a Cancel too, so a third asking in a row is also
        // cancelled. A different box in between, or a scripted answer, starts the count afresh.
        rec.answer = again && hasCancel(rec.id) ? ACTIONBUTTON_CANCEL : hostTesting::defaultAnswer(rec.id);
        b.lastDefaultId = rec.id;
        b.lastDefaultText = rec.text;
    }
    if (rec.scripted)
        b.lastDefaultId = 0;
    // Recorded before the observer runs, so an observer that reads the list finds this box in it.
    // The answer is already settled: one pushed by the observer serves a later box.
    b.shown.push_back(rec);
    hostUi::record(hostTesting::HostEvent::MessageBox, rec.text, rec.scripted ? L"" : L"default",
                   static_cast<UInt64>(static_cast<Int64>(rec.id)), rec.answer);
    if (b.observer)
        b.observer(rec);
    return rec.answer;
}

int mdlDialog_openMessageBox(int dialogId, const MSWChar* text, int icon)
{
    hostTesting::MessageBoxRecord rec{dialogId, text ? text : L"", icon, 0, false};
    return answerBox(rec);
}

int mdlDialog_openChoiceBox(int dialogId, const MSWChar* title, const MSWChar* text, const MSWChar* const* choices,
                            int* choice, const MSWChar* toggleLabel, bool* toggle, int icon)
{
    Boxes& b = boxes();
    // A box that offers no choices leaves the queue alone, so the scripted choice waits for one
    // that does.
    if (choices && choice && !b.choices.empty())
    {
        int count = 0;
        while (choices[count])
            ++count;
        // An index outside the list leaves the caller's preset but is still used up: 5 for a box
        // of three choices changes nothing and does not reach the next box.
        if (b.choices.front() >= 0 && b.choices.front() < count)
            *choice = b.choices.front();
        b.choices.pop_front();
    }
    // Likewise taken only by a box that shows a toggle; with none queued the caller's preset
    // stands.
    if (toggleLabel && toggle && !b.toggles.empty())
    {
        *toggle = b.toggles.front();
        b.toggles.pop_front();
    }
    hostTesting::MessageBoxRecord rec{dialogId, text ? text : L"", icon, 0, false};
    rec.title = title ? title : L"";
    // Reads the value after any scripted change, so the caller must set *choice beforehand; -1
    // records a box without choices.
    rec.choice = choices && choice ? *choice : -1;
    rec.toggle = toggleLabel && toggle && *toggle;
    return answerBox(rec);
}

namespace hostTesting {

int defaultAnswer(int dialogId)
{
    switch (dialogId)
    {
    case MSGBOX_YESNOCANCEL_113:
    case MSGBOX_YESNO_121:
        return ACTIONBUTTON_YES;
    default:
        return ACTIONBUTTON_OK;   /* the first button of OK and OK/Cancel boxes */
    }
}

void pushAnswer(int action) { boxes().answers.push_back(action); }
void pushChoiceAnswer(int choice) { boxes().choices.push_back(choice); }
void pushToggleAnswer(bool on) { boxes().toggles.push_back(on); }
// Forgets the last default as well, so a retry box seen before this call is not taken for a repeat
// after it.
void clearAnswers()
{
    boxes().lastDefaultId = 0;
    boxes().answers.clear();
    boxes().choices.clear();
    boxes().toggles.clear();
}
// Button answers only; choices and toggles still waiting are not counted.
size_t pendingAnswers() { return boxes().answers.size(); }
const std::vector<MessageBoxRecord>& messageBoxes() { return boxes().shown; }
void clearMessageBoxes()
{
    boxes().shown.clear();
    boxes().lastDefaultId = 0;
}
void setMessageBoxObserver(std::function<void(const MessageBoxRecord&)> observer) { boxes().observer = std::move(observer); }

// Reads one answer a line and returns how many were queued, or -1 with the reason in error if that
// is given. The answers go behind those already waiting.
int loadAnswersFile(const char* path, std::string* error)
{
    std::ifstream in(path ? path : "");
    if (!in)
    {
        if (error)
            *error = std::string("cannot read answers file '") + (path ? path : "") + "'";
        return -1;
    }
    static const struct { const char* name; int action; } names[] = {
        {"ok", ACTIONBUTTON_OK}, {"cancel", ACTIONBUTTON_CANCEL}, {"yes", ACTIONBUTTON_YES}, {"no", ACTIONBUTTON_NO}};
    std::string line;
    int lineNo = 0, count = 0;
    // Held back until the whole file has been read, so an unknown word on the last line leaves the
    // queue as it was.
    std::vector<int> read;
    while (std::getline(in, line))
    {
        ++lineNo;
        // Cut before trimming, so a line with only a remark becomes empty and is skipped; it still
        // counts in the line number of an error.
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::string word = hostUtil::toUtf8(hostUtil::trim(hostUtil::fromUtf8(line)));
        if (word.empty())
            continue;
        for (auto& c : word)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Zero means no match so far; the digits are tried only when no name fitted.
        int action = 0;
        for (auto& n : names)
            if (word == n.name)
                action = n.action;
        if (!action && (word == "3" || word == "4" || word == "6" || word == "7"))
            action = std::stoi(word);
        if (!action)
        {
            if (error)
                *error = std::string(path) + ":" + std::to_string(lineNo) + ": unknown answer '" + word + "' (OK, Cancel, Yes, No)";
            return -1;
        }
        read.push_back(action);
        ++count;
    }
    for (int a : read)
        pushAnswer(a);
    return count;
}

} // namespace hostTesting
