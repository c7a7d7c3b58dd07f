/* Command tables, key-in parsing with unique-prefix abbreviation, the key-in and
   command-number queue, and the recorder of events. */
#include <deque>
#include <map>
#include <memory>
#include <vector>
#include "core/hostUtil.h"
#include "mdlDialog.h"
#include "mdlInput.h"
#include "mdlParse.h"
#include "mdlState.h"
#include "mdlSystem.h"
#include "callbacks.h"
#include "ui.h"


namespace {

// Turns typed text and 64-bit command numbers into calls of the functions that applications
// registered. A loaded command table becomes a tree of words in which each level supplies one byte
// of the number, and a separate map leads from number to function. Parsing walks the trees to
// build a number, while queued numbers go straight to the map; text the trees don't claim goes to
// the host's own handlers. Everything shares one State, and queued work runs when the outermost
// Dispatch ends. An application's tables, handlers and queue entries hold its pointer, so
// commandsForget has to drop them before that pointer dies.
struct Node
{
    UInt8             byte = 0;
    std::wstring      word;
    std::vector<Node> children;
};

struct Table
{
    MdlDesc*     app;
    std::wstring name;
    Node         root;   /* its children are the table's first-level words */
};

struct Handler
{
    MdlDesc*   app;
    CmdHandler func;
};

// A key-in uses text as the whole line and leaves number at 0; a command number uses text as the
// argument for its function.
struct QueueEntry
{
    bool         isKeyin;
    std::wstring text;
    UInt64       number;
    MdlDesc*     task;      /* null: any application, or the host */
    bool         hasTask;   /* a task was named (or the number was queued by an application) */
};

struct State
{
    std::vector<Table>                               tables;
    // A multimap, because different applications may register the same number; registration
    // refuses a second entry from the same one.
    std::multimap<UInt64, Handler>                   handlers;
    std::deque<QueueEntry>                           queue;
    std::vector<hostTesting::KeyinRecord>            keyins;
    std::vector<hostTesting::HostEvent>              events;
    std::function<void(const hostTesting::HostEvent&)> observer;
    // Keyed by the first word in upper case, which is how runStatement looks it up.
    std::map<std::wstring, hostUi::HostKeyinHandler> hostKeyins;
    // The number of live Dispatch objects; the queue is drained when it falls back to 0.
    int                                              depth = 0;
    bool                                             draining = false;
};

State& state()
{
    static State s;
    return s;
}

// Counts the bytes from the top until the first zero one: 0x0102000000000000 has two levels. The n
// < 8 test comes first because the shift would be negative at n = 8.
int levelsOf(UInt64 number)
{
    int n = 0;
    while (n < 8 && ((number >> (56 - 8 * n)) & 0xFF) != 0)
        ++n;
    return n;
}

// Level 0 is the top byte; level must lie in 0 to 7 for the shift to be valid.
UInt8 byteAt(UInt64 number, int level)
{
    return static_cast<UInt8>((number >> (56 - 8 * level)) & 0xFF);
}

/* The words of a text, each with the position just after it; a word such as "slant=" ends at
   its "=", so that the value after it is the command's argument. */
std::vector<std::pair<std::wstring, size_t>> words(const std::wstring& text)
{
    // For "tool slant=30" the result is "tool" at 4, "slant=" at 11 and "30" at 13.
    std::vector<std::pair<std::wstring, size_t>> out;
    for (size_t i = 0; i < text.size();)
    {
        while (i < text.size() && iswspace(text[i]))
            ++i;
        size_t start = i;
        while (i < text.size() && !iswspace(text[i]))
            if (text[i++] == L'=')
                break;
        // Trailing blanks leave start at the end of the text, and no empty word may be added for
        // them.
        if (i > start)
            out.push_back({text.substr(start, i - start), i});
    }
    return out;
}

/* The host's own words that an application's table shares a first word with: typed whole,
   they stay the host's, as they do in the host's merged table. */
const wchar_t* const kHostWords[][3] = {
    {L"PLACE", L"LINE", nullptr},
    {L"DIMENSION", L"EXTENSION", L"OFF"},
};

/* The host's own first words that applications' tables share. */
const wchar_t* const kHostFirstWords[] = {L"PLACE", L"DIMENSION", L"DIMSTYLE", L"TEXTSTYLE", L"LINESTYLE"};

bool isHostFirstWord(const std::wstring& word)
{
    // The whole word is compared, so an abbreviation doesn't count as the host's.
    for (const wchar_t* host : kHostFirstWords)
        if (hostUi::sameText(word, host))
            return true;
    return false;
}

bool isHostWords(const std::vector<std::pair<std::wstring, size_t>>& tokens)
{
    for (const auto& host : kHostWords)
    {
        size_t n = 0;
        while (n < 3 && host[n] && n < tokens.size() && hostUi::sameText(tokens[n].first, host[n]))
            ++n;
        if (n == 3 || (n < 3 && !host[n]))
            return true;
    }
    return false;
}

/* Adds one command to a table; false when its words and number disagree with it. */
bool addCommand(Node& root, const CmdTableEntry& e)
{
    // The number of words must equal the number of levels, as every word is tied to one byte.
    auto w = words(e.words ? e.words : L"");
    int levels = levelsOf(e.number);
    if (levels == 0 || static_cast<int>(w.size()) != levels)
        return false;
    // A zero byte ends the number, so nothing may follow it: 0x0100020000000000 counts as one
    // level and is refused for its third byte.
    for (int l = levels; l < 8; ++l)
        if (byteAt(e.number, l) != 0)
            return false;
    Node* node = &root;
    for (int l = 0; l < levels; ++l)
    {
        UInt8 b = byteAt(e.number, l);
        Node* next = nullptr;
        for (Node& c : node->children)
        {
            // Among siblings a byte has one word and a word has one byte. Without that rule a
            // typed word could lead to two numbers, or a number to two words.
            if (c.byte == b)
            {
                if (!hostUi::sameText(c.word, w[l].first))
                    return false;
                next = &c;
            }
            else if (hostUi::sameText(c.word, w[l].first))
                return false;   /* one word, two numbers */
        }
        if (!next)
        {
            node->children.push_back(Node{b, w[l].first, {}});
            // Taken after the push, which may move the siblings. The current node is stored in its
            // parent's list, which isn't touched here, so it stays valid.
            next = &node->children.back();
        }
        node = next;
    }
    return true;
}

const Handler* findHandler(UInt64 number, MdlDesc* app)
{
    auto range = state().handlers.equal_range(number);
    // Without an application the first one registered under the number is taken, since equal keys
    // keep their order of insertion.
    for (auto it = range.first; it != range.second; ++it)
        if (!app || it->second.app == app)
            return &it->second;
    return nullptr;
}

/* The children of node whose word the token starts; an exact word wins. */
std::vector<const Node*> matches(const std::vector<const Node*>& candidates, const std::wstring& token)
{
    std::vector<const Node*> found;
    for (const Node* c : candidates)
    {
        // Returning at once lets a whole word win over longer ones that start with it. It also
        // settles a word shared by several tables: the earliest candidate is taken, whereas an
        // abbreviation of it would be found in each table and be ambiguous.
        if (hostUi::sameText(c->word, token))
            return {c};
        if (c->word.size() > token.size() && hostUi::sameText(c->word.substr(0, token.size()), token))
            found.push_back(c);
    }
    return found;
}

std::vector<hostUi::RunningCommand>& runningCommands()
{
    static std::vector<hostUi::RunningCommand> running;
    return running;
}

// The function, application and argument are copied into a RunningCommand, so the call doesn't
// depend on the handler entry staying in the map.
void runCommand(const Handler& h, const std::wstring& text)
{
    hostUi::runCommandAgain({h.app, h.func, text});
}

/* Runs one statement of a key-in. */
void runStatement(const std::wstring& statement, MdlDesc* task)
{
    State& s = state();
    auto tokens = words(statement);
    if (tokens.empty())
        return;

    /* every first-level word of the tables of the task (of all tasks without one) */
    std::vector<const Node*> level;
    // Remembers which application a first word came from, since the nodes don't say; the deeper
    // words and the handler must then come from that same application.
    std::map<const Node*, MdlDesc*> owner;
    for (const Table& t : s.tables)
        if (!task || t.app == task)
            for (const Node& c : t.root.children)
            {
                level.push_back(&c);
                owner[&c] = t.app;
            }
    UInt64 number = 0;
    MdlDesc* app = nullptr;
    size_t used = 0, consumed = 0;
    const Node* node = nullptr;
    // With no candidates the first word can't match, and the statement takes the host's route
    // below.
    if (isHostWords(tokens))
        level.clear();
    while (used < tokens.size())
    {
        std::vector<const Node*> m = matches(level, tokens[used].first);
        if (m.size() > 1)
        {
            hostUi::record(hostTesting::HostEvent::KeyinUnknown, statement, L"ambiguous");
            return;
        }
        // The first word that matches nothing ends the command; it and what follows become the
        // argument.
        if (m.empty())
            break;
        node = m[0];
        if (used == 0)
            app = owner[node];
        // Each level fills the next byte from the top: byte 1 and then byte 2 give
        // 0x0102000000000000. A table tree is at most eight levels deep, so the shift stays in
        // range.
        number |= static_cast<UInt64>(node->byte) << (56 - 8 * used);
        // Kept as a position in the typed text, because an abbreviation is shorter than the
        // table's word.
        consumed = tokens[used].second;
        ++used;
        level.clear();
        for (const Node& c : node->children)
            level.push_back(&c);
    }
    /* under a first word the host shares, words that leave the tables before reaching a
       command are the host's ("dimension text color 3") */
    if (node && used < tokens.size() && !findHandler(number, app) && isHostFirstWord(tokens[0].first))
        node = nullptr;
    if (!node)
    {
        /* not the applications': a host key-in */
        std::wstring first = tokens[0].first;
        for (auto& c : first)
            c = static_cast<wchar_t>(towupper(c));
        // Recorded whether or not a host handler is registered for the word.
        hostUi::record(hostTesting::HostEvent::KeyinHost, statement);
        // Key-ins starting with "@" share one handler, whatever follows the sign.
        if (first[0] == L'@')
            first = L"@";
        auto it = s.hostKeyins.find(first);
        if (it != s.hostKeyins.end())
            it->second(statement);
        return;
    }
    // The words can be complete in the table and still have no function, for instance when the
    // user stops at an inner level. That is reported as unknown, with the number reached.
    const Handler* h = findHandler(number, app);
    if (!h)
    {
        hostUi::record(hostTesting::HostEvent::KeyinUnknown, statement, L"unknown", number);
        return;
    }
    // If "tool slant=30" matched two words, consumed is 11 and the function receives "30".
    std::wstring rest = hostUtil::trim(statement.substr(consumed));
    hostUi::record(hostTesting::HostEvent::KeyinRun, statement, h->app ? h->app->taskId : L"", number);
    runCommand(*h, rest);
}

/* Splits at ";" outside double quotes. */
std::vector<std::wstring> statements(const std::wstring& keyin)
{
    std::vector<std::wstring> out;
    std::wstring cur;
    bool quoted = false;
    for (wchar_t c : keyin)
    {
        // The quotes stay in the text, and an unclosed one keeps the rest in a single statement:
        // a;"b;c"; gives a and "b;c".
        if (c == L'"')
            quoted = !quoted;
        if (c == L';' && !quoted)
        {
            out.push_back(hostUtil::trim(cur));
            cur.clear();
        }
        else
            cur += c;
    }
    out.push_back(hostUtil::trim(cur));
    std::erase_if(out, [](const std::wstring& t) { return t.empty(); });
    return out;
}

void runKeyin(const std::wstring& keyin, MdlDesc* task)
{
    // A false answer swallows the whole line, before it is split into statements.
    if (!hostCallbacks::preprocessKeyin(keyin.c_str()))
    {
        hostUi::record(hostTesting::HostEvent::KeyinUnknown, keyin, L"swallowed");
        return;
    }
    for (const std::wstring& st : statements(keyin))
        runStatement(st, task);
}

void runNumber(const QueueEntry& e)
{
    // Unloading is done by the host itself, so no handler is looked up, and without a task only
    // the event is recorded.
    if (e.number == CMD_MDL_UNLOAD)
    {
        hostUi::record(hostTesting::HostEvent::CommandRun, e.text, e.task ? e.task->taskId : L"", e.number);
        if (e.task)
            hostTesting::unloadApplication(e.task, 0);
        return;
    }
    const Handler* h = findHandler(e.number, e.hasTask ? e.task : nullptr);
    if (!h)
    {
        // The value -1 tells this event from one whose function was found and run.
        hostUi::record(hostTesting::HostEvent::CommandRun, e.text, e.task ? e.task->taskId : L"", e.number, -1);
        return;
    }
    hostUi::record(hostTesting::HostEvent::CommandRun, e.text, h->app ? h->app->taskId : L"", e.number);
    runCommand(*h, e.text);
}

StatusInt queueKeyin(const MSWChar* keyin, int position, const MSWChar* taskId)
{
    MdlDesc* task = nullptr;
    // A named application has to be loaded, or nothing is queued. No name leaves task null, which
    // lets the parser use the tables of all applications.
    if (taskId && *taskId && !(task = hostUi::findApplication(taskId)))
        return MDLERR_NOTLOADED;
    QueueEntry e{true, keyin, 0, task, task != nullptr};
    if (position == INPUTQ_HEAD)
        state().queue.push_front(e);
    else
        state().queue.push_back(e);
    return SUCCESS;
}

// Keeps the full record and also raises an event, whose value is 1 for a synchronized key-in and 0
// for a queued one.
StatusInt recordSent(hostTesting::KeyinRecord::Kind kind, const MSWChar* keyin, int literal, int position, const MSWChar* taskId,
                     int source)
{
    state().keyins.push_back({kind, keyin, literal, position, taskId ? taskId : L"", source});
    hostUi::record(hostTesting::HostEvent::KeyinSent, keyin, taskId ? taskId : L"", 0,
                   kind == hostTesting::KeyinRecord::Synchronized ? 1 : 0);
    return SUCCESS;
}

} // namespace

/* ---- host names ------------------------------------------------------------------- */

StatusInt mdlParse_loadCommandTable(const MSWChar* name)
{
    // Tables are read from the resources of the current application, which becomes their owner.
    MdlDesc* app = hostUi::current();
    if (!app || !app->resources || !name)
        return MDLERR_NOTFOUND;
    for (int i = 0; i < app->resources->count; ++i)
    {
        const MdlResourceEntry& r = app->resources->entries[i];
        if (r.type != RTYPE_CommandTable || !r.data)
            continue;
        auto* rsc = static_cast<const CmdTableRsc*>(r.data);
        if (!rsc->name || !hostUi::sameText(rsc->name, name))
            continue;
        // The tree is built aside, so a bad entry drops the half-built one and leaves a table
        // loaded earlier in force.
        Table t{app, rsc->name, {}};
        for (int k = 0; k < rsc->count; ++k)
            if (!addCommand(t.root, rsc->entries[k]))
                return MDLERR_BADARG;
        // Loading the same name again replaces that application's table instead of adding a second
        // one with the same words.
        std::erase_if(state().tables, [&](const Table& old) { return old.app == app && hostUi::sameText(old.name, name); });
        state().tables.push_back(std::move(t));
        return SUCCESS;
    }
    return MDLERR_NOTFOUND;
}

// Goes the opposite way to runStatement: it follows the bytes of the number down a tree and joins
// the full words with blanks. Having a handler for the number isn't required.
StatusInt mdlParse_reconstructFullKeyin(MSWChar* out, int maxChars, const MSWChar* taskId, UInt64 cmdNumber, const MSWChar* text)
{
    if (!out || maxChars <= 0)
        return MDLERR_BADARG;
    MdlDesc* task = taskId && *taskId ? hostUi::findApplication(taskId) : hostUi::current();
    int levels = levelsOf(cmdNumber);
    for (const Table& t : state().tables)
    {
        // A null task searches all tables, and the first one holding the whole number supplies the
        // words.
        if (task && t.app != task)
            continue;
        const Node* node = &t.root;
        std::wstring keyin;
        int l = 0;
        for (; l < levels; ++l)
        {
            const Node* next = nullptr;
            for (const Node& c : node->children)
                if (c.byte == byteAt(cmdNumber, l))
                    next = &c;
            if (!next)
                break;
            keyin += (l ? L" " : L"") + next->word;
            node = next;
        }
        if (l == levels && levels > 0)
        {
            if (text && *text)
                keyin += std::wstring(L" ") + text;
            hostUtil::copyOut(out, static_cast<size_t>(maxChars), keyin);
            return SUCCESS;
        }
    }
    return MDLERR_NOTFOUND;
}

StatusInt mdlSystem_registerCommandNumbers(const MdlCommandNumber* table)
{
    if (!table)
        return MDLERR_BADARG;
    MdlDesc* app = hostUi::current();
    // This pass checks the whole table before the next one inserts anything, so a refused table
    // registers none of its commands. The end is an entry with neither function nor number; one
    // with just one of them is an error.
    for (const MdlCommandNumber* p = table; p->cmdFunc || p->cmdNumber; ++p)
    {
        if (!p->cmdFunc || !p->cmdNumber)
            return MDLERR_BADARG;
        auto range = state().handlers.equal_range(p->cmdNumber);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second.app == app)
                return MDLERR_BADARG;
    }
    for (const MdlCommandNumber* p = table; p->cmdFunc; ++p)
        state().handlers.insert({p->cmdNumber, Handler{app, p->cmdFunc}});
    return SUCCESS;
}

StatusInt mdlDialog_cmdNumberQueue(int literal, UInt64 cmdNumber, const MSWChar* text, const MSWChar* taskId)
{
    (void)literal;
    MdlDesc* task = hostUi::current();
    // With neither a current application nor a name, the number may later run the handler of any
    // application.
    bool named = task != nullptr;
    if (taskId && *taskId)
    {
        task = hostUi::findApplication(taskId);
        if (!task)
            return MDLERR_NOTLOADED;
        named = true;
    }
    state().queue.push_back(QueueEntry{false, text ? text : L"", cmdNumber, task, named});
    hostUi::record(hostTesting::HostEvent::CommandQueued, text ? text : L"", task ? task->taskId : L"", cmdNumber);
    return SUCCESS;
}

StatusInt mdlInput_sendCommand(UInt64 cmdNumber, const MSWChar* text, int position, const MSWChar* taskId, int literal)
{
    (void)literal;
    // Unlike mdlDialog_cmdNumberQueue, this needs an application, named or current, and fails
    // without one.
    MdlDesc* task = taskId && *taskId ? hostUi::findApplication(taskId) : hostUi::current();
    if (!task)
        return MDLERR_NOTLOADED;
    QueueEntry e{false, text ? text : L"", cmdNumber, task, true};
    if (position == INPUTQ_HEAD)
        state().queue.push_front(e);
    else
        state().queue.push_back(e);
    hostUi::record(hostTesting::HostEvent::CommandQueued, e.text, task->taskId, cmdNumber);
    return SUCCESS;
}

StatusInt mdlInput_sendKeyinFrom(const MSWChar* keyin, int literal, int position, const MSWChar* taskId, int source)
{
    if (!keyin)
        return MDLERR_BADARG;
    // Recorded before the task is looked up, so a key-in that ends in MDLERR_NOTLOADED still shows
    // among those sent.
    recordSent(hostTesting::KeyinRecord::Queued, keyin, literal, position, taskId, source);
    return queueKeyin(keyin, position, taskId);
}

StatusInt mdlInput_sendKeyin(const MSWChar* keyin, int literal, int position, const MSWChar* taskId)
{
    return mdlInput_sendKeyinFrom(keyin, literal, position, taskId, FROM_APPLICATION);
}

// Runs the key-in before returning, ahead of whatever is already waiting in the queue.
StatusInt mdlInput_sendSynchronizedKeyinFrom(const MSWChar* keyin, int literal, int position, const MSWChar* taskId, int source)
{
    if (!keyin)
        return MDLERR_BADARG;
    recordSent(hostTesting::KeyinRecord::Synchronized, keyin, literal, position, taskId, source);
    MdlDesc* task = nullptr;
    if (taskId && *taskId && !(task = hostUi::findApplication(taskId)))
        return MDLERR_NOTLOADED;
    runKeyin(keyin, task);
    return SUCCESS;
}

StatusInt mdlInput_sendSynchronizedKeyin(const MSWChar* keyin, int literal, int position, const MSWChar* taskId)
{
    return mdlInput_sendSynchronizedKeyinFrom(keyin, literal, position, taskId, FROM_APPLICATION);
}

StatusInt mdlInput_sendResume(int position)
{
    // Only the record is kept; nothing is queued or run.
    state().keyins.push_back({hostTesting::KeyinRecord::Resume, L"", 0, position, L""});
    return SUCCESS;
}

/* ---- inside the host ----------------------------------------------------------------- */

namespace hostUi {

Dispatch::Dispatch() { ++state().depth; }

Dispatch::~Dispatch()
{
    State& s = state();
    // Nested objects just count down. Only the outermost one drains, so queued work starts after
    // the work in progress has returned.
    if (--s.depth == 0 && !s.draining)
    {
        s.draining = true;
        ++s.depth;   /* what the queue runs drains nothing itself */
        // Entries that a command adds while the queue runs are picked up by the same loop.
        while (runQueueOnce())
        {
        }
        --s.depth;
        s.draining = false;
        // Comes last, when the queue is empty and the functions run from it have returned.
        freeClosedDialogs();
    }
}

bool insideDispatch() { return state().depth > 0; }

bool runQueueOnce()
{
    State& s = state();
    if (s.queue.empty())
        return false;
    // The entry is taken out before it runs, because running it may add to the queue or erase from
    // it.
    QueueEntry e = std::move(s.queue.front());
    s.queue.pop_front();
    if (e.isKeyin)
        runKeyin(e.text, e.task);
    else
        runNumber(e);
    return true;
}

// Entries queued without a task stay. The app must not be null, as a null one would match exactly
// those.
void commandsForget(MdlDesc* app)
{
    State& s = state();
    std::erase_if(s.tables, [app](const Table& t) { return t.app == app; });
    std::erase_if(s.handlers, [app](const auto& h) { return h.second.app == app; });
    std::erase_if(s.queue, [app](const QueueEntry& e) { return e.task == app; });
}

void registerHostKeyin(const std::wstring& firstWord, HostKeyinHandler handler)
{
    std::wstring w = firstWord;
    for (auto& c : w)
        c = static_cast<wchar_t>(towupper(c));
    // Registering the same word again replaces the earlier handler.
    state().hostKeyins[w] = std::move(handler);
}

void queueHostKeyin(const std::wstring& keyin)
{
    state().queue.push_back(QueueEntry{true, keyin, 0, nullptr, false});
}

void record(hostTesting::HostEvent::Kind kind, const std::wstring& text, const std::wstring& detail, UInt64 number, long value)
{
    State& s = state();
    s.events.push_back(hostTesting::HostEvent{kind, text, detail, number, value});
    // The observer gets a reference into the event list, good only until the list next changes.
    if (s.observer)
        s.observer(s.events.back());
}

} // namespace hostUi

namespace hostTesting {

const std::vector<KeyinRecord>& keyins() { return state().keyins; }
void clearKeyins() { state().keyins.clear(); }
const std::vector<HostEvent>& events() { return state().events; }
void clearEvents() { state().events.clear(); }
void setEventObserver(std::function<void(const HostEvent&)> observer) { state().observer = std::move(observer); }

void runQueue()
{
    // Inside another Dispatch this drains nothing; the outer one does it when it ends.
    hostUi::Dispatch dispatch;   /* its end drains the queue */
}

size_t pendingQueue() { return state().queue.size(); }

void typeKeyin(const std::wstring& keyin)
{
    // Also drains what was queued earlier, after the typed line itself has run.
    hostUi::Dispatch dispatch;
    runKeyin(keyin, nullptr);
}

} // namespace hostTesting

// Gives the innermost command, as one function can start another. The pointer holds only until a
// command starts or ends.
const hostUi::RunningCommand* hostUi::runningCommand()
{
    return runningCommands().empty() ? nullptr : &runningCommands().back();
}

void hostUi::runCommandAgain(const RunningCommand& command)
{
    // Locals are destroyed in reverse order, so the application scope closes before this Dispatch
    // can drain the queue.
    hostUi::Dispatch dispatch;
    hostUi::AppScope scope(command.app);
    runningCommands().push_back(command);
    command.func(command.text.c_str());
    runningCommands().pop_back();
}

void mdlState_startDefaultCommand()
{
    hostUi::record(hostTesting::HostEvent::KeyinHost, L"choose element");
    hostUi::endTool();
}
