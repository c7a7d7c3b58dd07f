/* The scripting format of tests and the runner, and the text of recorded events. */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>
#include "core/hostUtil.h"
#include "mdlDialog.h"
#include "ui.h"

namespace hostTesting {

namespace {

// Turns script text into nested steps and carries them out on dialogs, menus, the clock and access
// strings. parse reads and checks the whole text first; run then hands the steps to runStep one by
// one and stops at the first failure, reported as name:line: reason. The leading answer steps form
// a preamble that can run apart from the rest. A modal block is queued for its dialog, while a
// repeat block runs in place. Expected log lines collect in a shared list until cleared, and
// describe words a recorded event.
struct Step
{
    int                      line;
    std::string              verb;
    std::vector<std::string> args;   /* words */
    // Kept beside args because splitting into words loses the spacing and quotes that free text
    // needs; after() cuts further words off it.
    std::string              rest;   /* the text after the verb, trimmed */
    std::vector<Step>        block;  /* the steps of a "modal" or "repeat" block */
};

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes of
// UTF-8 text can be where char is signed.
std::string lower(std::string s)
{
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Text of nothing but blanks gives an empty string, which parse uses to skip blank lines. The \r
// in the set takes care of files with CRLF line ends.
std::string trimA(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return std::string();
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

/* The text after the first n words. */
std::string after(const std::string& text, size_t n)
{
    // Each round skips blanks and then one word, so i ends on the blank behind word n. With n = 3,
    // '5 Text 7 "a  b"' leaves '"a  b"', which becomes 'a  b' with its inner spacing intact. Text
    // that ends at or before word n gives an empty string.
    size_t i = 0;
    for (size_t w = 0; w < n; ++w)
    {
        i = text.find_first_not_of(" \t", i);
        if (i == std::string::npos)
            return std::string();
        i = text.find_first_of(" \t", i);
        if (i == std::string::npos)
            return std::string();
    }
    std::string r = trimA(text.substr(i));
    // One pair of enclosing quotes is dropped, so a script can write an empty value as "" or keep
    // blanks at the ends of a value.
    if (r.size() >= 2 && r.front() == '"' && r.back() == '"')
        r = r.substr(1, r.size() - 2);
    return r;
}

// Takes the name in either case or its number as text. 0 means no such action, and callers test
// for it, so an unknown word must keep returning 0.
int actionOf(const std::string& word)
{
    std::string w = lower(word);
    if (w == "ok" || w == "3") return ACTIONBUTTON_OK;
    if (w == "cancel" || w == "4") return ACTIONBUTTON_CANCEL;
    if (w == "yes" || w == "6") return ACTIONBUTTON_YES;
    if (w == "no" || w == "7") return ACTIONBUTTON_NO;
    return 0;
}

// Base 0 lets a script write 16 as 16, 0x10 or 020. The whole word must be a number: '12a' leaves
// end on the 'a' and fails, and an empty word fails too. *v is written even then, so use it only
// after a true result.
bool toInt(const std::string& s, long* v)
{
    char* end = nullptr;
    *v = std::strtol(s.c_str(), &end, 0);
    return !s.empty() && !*end;
}

// Item types are case-sensitive and exactly four characters long; other lengths give 0, which
// callers treat as not a type.
UInt32 typeOf(const std::string& s)
{
    return s.size() == 4 ? QM_FOURCC(s[0], s[1], s[2], s[3]) : 0;
}

/* The arguments of a step checked when the script is read, so that a bad step fails the
   run before the add-in starts rather than when it is reached. */
bool wellFormed(const Step& s, std::string* why)
{
    // Shared with the number lambda, which leaves its latest value here. The clock and repeat
    // branch reads it for the sign test before item(1) overwrites it.
    long n = 0;
    auto number = [&](size_t i, const char* what) {
        if (toInt(s.args[i], &n))
            return true;
        *why = "bad " + std::string(what) + " '" + s.args[i] + "'";
        return false;
    };
    // Checks three words in a row: dialog id, type, item id. They are indexed without a size test,
    // so parse must have compared the argument count with its table first.
    auto item = [&](size_t first) {
        if (!number(first, "dialog id"))
            return false;
        if (!typeOf(s.args[first + 1]))
        {
            *why = "'" + s.args[first + 1] + "' is no item type of four characters";
            return false;
        }
        return number(first + 2, "item id");
    };
    const std::string& v = s.verb;
    if (v == "modal" || v == "open")
        return number(0, "dialog id");
    if (v == "press")
        return number(0, "dialog id") && number(1, "push-button id");
    if (v == "choose")
        return number(0, "menu id") && number(1, "item search id");
    if (v == "close")
    {
        if (!number(0, "dialog id"))
            return false;
        // The action word is optional; runStep takes Cancel when it is left out.
        if (s.args.size() > 1 && !actionOf(s.args[1]))
        {
            *why = "'close' takes a dialog id and OK, Cancel, Yes or No";
            return false;
        }
        return true;
    }
    if (v == "set" || v == "print")
        return item(0);
    if (v == "select")
        return item(0) && number(3, "row");
    if (v == "clock" || v == "repeat")
    {
        if (!number(0, v == "clock" ? "tick count" : "repeat limit"))
            return false;
        if (n < 0)
        {
            *why = "bad " + std::string(v == "clock" ? "tick count" : "repeat limit") + " '" + s.args[0] + "'";
            return false;
        }
        // For repeat the item words follow the limit, hence item(1) where set and print use
        // item(0).
        return v == "clock" || item(1);
    }
    return true;
}

// The steps that prepare replies or expectations instead of acting on the host. runScriptText uses
// this to find where the preamble ends; a modal step counts together with its whole block, since
// the block is nested inside it.
bool isAnswer(const Step& s) { return s.verb == "answer" || s.verb == "file" || s.verb == "modal" || s.verb == "logged"; }

// One list for the process, so heads added by several scripts add up until clearExpectedLogLines
// is called.
std::vector<std::string>& expectedLogLines()
{
    static std::vector<std::string> heads;
    return heads;
}

// Fills *steps from the text. On failure it returns false with *error set, if given, and *steps
// may already hold the steps read before the bad line.
bool parse(const std::string& text, const std::string& name, std::vector<Step>* steps, std::string* error)
{
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // The lists now open, innermost last. The bottom entry is the caller's list and is never
    // popped; each open modal or repeat adds its block on top.
    std::vector<std::vector<Step>*> stack{steps};
    while (std::getline(in, line))
    {
        ++lineNo;
        // Only a # that is the first non-blank character makes a comment; further along the line
        // it belongs to the step's text.
        if (line.find('#') != std::string::npos && trimA(line).rfind('#', 0) == 0)
            continue;
        std::string t = trimA(line);
        if (t.empty())
            continue;
        Step s;
        s.line = lineNo;
        std::istringstream words(t);
        std::string w;
        words >> s.verb;
        s.verb = lower(s.verb);
        while (words >> w)
            s.args.push_back(w);
        s.rest = after(t, 1);
        // A line 'Yes' becomes the step 'answer yes'. This must come before the table lookup,
        // which does not know the bare answer words.
        if (actionOf(s.verb))   /* an answers file: one answer a line */
        {
            s.args = {s.verb};
            s.verb = "answer";
        }
        auto fail = [&](const std::string& why) {
            if (error)
                *error = name + ":" + std::to_string(lineNo) + ": " + why;
            return false;
        };
        // The minimum counts are what allow wellFormed and runStep to index args directly. A new
        // verb needs an entry here, and its count must cover each argument read without a size
        // test.
        static const struct { const char* verb; size_t min; } known[] = {
            {"answer", 1}, {"file", 0}, {"modal", 1}, {"end", 0}, {"open", 1}, {"set", 3}, {"press", 2},
            {"select", 4}, {"choose", 2}, {"close", 1}, {"keyin", 1}, {"clock", 1}, {"expect", 1},
            {"assign", 1}, {"print", 3}, {"repeat", 5}, {"say", 0}, {"logged", 1}};
        bool ok = false;
        for (const auto& k : known)
            if (s.verb == k.verb)
            {
                if (s.args.size() < k.min)
                    return fail("'" + s.verb + "' needs " + std::to_string(k.min) + " argument(s)");
                ok = true;
            }
        if (!ok)
            return fail("unknown step '" + s.verb + "'");
        if (s.verb == "answer" && !actionOf(s.args[0]))
            return fail("unknown answer '" + s.args[0] + "' (OK, Cancel, Yes, No)");
        std::string why;
        // Must follow the count check above, as it reads args by position.
        if (!wellFormed(s, &why))
            return fail(why);
        // 'end' only closes the innermost open block and is not stored as a step. A stack of one
        // means that just the caller's list is open, so there is nothing to close.
        if (s.verb == "end")
        {
            if (stack.size() < 2)
                return fail("'end' without 'modal' or 'repeat'");
            stack.pop_back();
            continue;
        }
        stack.back()->push_back(std::move(s));
        // s has been moved from, so the stored step is looked at instead. The pointer to its block
        // stays valid because the list holding the step gets no further steps until 'end' pops the
        // block; growing that list earlier could move the step.
        if (stack.back()->back().verb == "modal" || stack.back()->back().verb == "repeat")
            stack.push_back(&stack.back()->back().block);
    }
    if (stack.size() > 1)
    {
        // The second list from the top holds the step that opened the innermost block as its last
        // element, so its verb names the block left open.
        if (error)
            *error = name + ": '" + stack[stack.size() - 2]->back().verb + "' without 'end'";
        return false;
    }
    return true;
}

// Declared ahead because runStep and run call each other for nested blocks.
bool run(const std::vector<Step>& steps, size_t from, size_t to, const std::string& name, std::string* error);

/* The text of the item named by the words from args[first] on (dialog id, type, item id). */
bool itemText(const Step& s, size_t first, std::wstring* text, std::string* why)
{
    long dialog = 0, id = 0;
    UInt32 type = typeOf(s.args[first + 1]);
    if (!toInt(s.args[first], &dialog) || !type || !toInt(s.args[first + 2], &id))
    {
        *why = "'" + s.verb + "' takes a dialog id, an item type of four characters and an item id";
        return false;
    }
    // An item without a value counts as a failure too, so callers may use *text only after true.
    if (!getItemValue(text, static_cast<Int32>(dialog), type, static_cast<Int32>(id)))
    {
        *why = "dialog " + s.args[first] + " has no item " + s.args[first + 1] + " " + s.args[first + 2] + " with a value";
        return false;
    }
    return true;
}

// Carries out one step. Helpers report through why, and fail adds the script name and the step's
// line; error may be null, in which case only the false result tells.
bool runStep(const Step& s, const std::string& name, std::string* error)
{
    std::string why;
    auto fail = [&](const std::string& reason) {
        if (error)
            *error = name + ":" + std::to_string(s.line) + ": " + reason;
        return false;
    };
    long dialog = 0, id = 0, n = 0;
    if (s.verb == "answer")
        pushAnswer(actionOf(s.args[0]));
    else if (s.verb == "file")
        pushFileAnswer(fromUtf8(s.rest));
    else if (s.verb == "logged")
        expectedLogLines().push_back(s.rest);
    else if (s.verb == "modal")
    {
        if (!toInt(s.args[0], &dialog))
            return fail("bad dialog id '" + s.args[0] + "'");
        // The queued handler can run after this script's steps are gone, since runScriptText holds
        // them in a local vector. It therefore shares ownership of a copy of the block and
        // captures the name by value.
        auto block = std::make_shared<std::vector<Step>>(s.block);
        pushModalStep(static_cast<Int32>(dialog), [block, name](MSDialog*) {
            // The handler runs outside this call and returns nothing to it, so a failing step
            // inside the block is recorded as an error event instead of ending the script.
            std::string e;
            if (!run(*block, 0, block->size(), name, &e))
                hostUi::record(HostEvent::Error, fromUtf8(e), L"script");
        });
    }
    else if (s.verb == "open")
    {
        if (!toInt(s.args[0], &dialog))
            return fail("bad dialog id '" + s.args[0] + "'");
        if (!mdlDialog_open(0, static_cast<Int32>(dialog)))
            return fail("dialog " + s.args[0] + " cannot be opened");
    }
    else if (s.verb == "set" || s.verb == "select")
    {
        UInt32 type = typeOf(s.args[1]);
        if (!toInt(s.args[0], &dialog) || !type || !toInt(s.args[2], &id))
            return fail("'" + s.verb + "' takes a dialog id, an item type of four characters and an item id");
        // The value is everything behind the three item words, so it may hold blanks and may be
        // empty.
        if (s.verb == "set")
            return setItemValue(static_cast<Int32>(dialog), type, static_cast<Int32>(id), fromUtf8(after(s.rest, 3)), &why)
                       ? true : fail(why);
        if (!toInt(s.args[3], &n))
            return fail("bad row '" + s.args[3] + "'");
        // An optional fifth word 'double' asks for a double click; other words there are ignored.
        bool twice = s.args.size() > 4 && lower(s.args[4]) == "double";
        return selectRow(static_cast<Int32>(dialog), type, static_cast<Int32>(id), static_cast<int>(n), twice, &why) ? true : fail(why);
    }
    else if (s.verb == "press")
    {
        if (!toInt(s.args[0], &dialog) || !toInt(s.args[1], &id))
            return fail("'press' takes a dialog id and a push-button id");
        return pressButton(static_cast<Int32>(dialog), static_cast<Int32>(id), &why) ? true : fail(why);
    }
    else if (s.verb == "choose")
    {
        if (!toInt(s.args[0], &dialog) || !toInt(s.args[1], &id))
            return fail("'choose' takes a menu id and an item search id");
        return chooseMenuItem(static_cast<Int32>(dialog), static_cast<Int32>(id), &why) ? true : fail(why);
    }
    else if (s.verb == "close")
    {
        int action = s.args.size() > 1 ? actionOf(s.args[1]) : ACTIONBUTTON_CANCEL;
        if (!toInt(s.args[0], &dialog) || !action)
            return fail("'close' takes a dialog id and OK, Cancel, Yes or No");
        return closeDialog(static_cast<Int32>(dialog), action, &why) ? true : fail(why);
    }
    else if (s.verb == "keyin")
        typeKeyin(fromUtf8(s.rest));
    else if (s.verb == "clock")
    {
        if (!toInt(s.args[0], &n) || n < 0)
            return fail("bad tick count '" + s.args[0] + "'");
        advanceClock(static_cast<UInt32>(n));
    }
    else if (s.verb == "assign")
    {
        // A non-zero status is a failure. With nothing after the variable's name, an empty string
        // is written.
        if (StatusInt st = writeAccessString(s.args[0].c_str(), fromUtf8(after(s.rest, 1))))
            return fail("cannot set '" + s.args[0] + "' (" + std::to_string(st) + ")");
    }
    else if (s.verb == "print")
    {
        std::wstring text;
        if (!itemText(s, 0, &text, &why))
            return fail(why);
        // The event carries the dialog id as its number, the type as its detail and the item id as
        // its value, the order that describe reads. itemText has already checked both numbers, so
        // they are converted here without a test.
        hostUi::record(HostEvent::ItemText, text, fromUtf8(s.args[1]), static_cast<UInt64>(std::strtol(s.args[0].c_str(), nullptr, 0)),
                       std::strtol(s.args[2].c_str(), nullptr, 0));
    }
    else if (s.verb == "say")
    {
        /* the text, each {access string} replaced by the variable's value */
        std::string out, text = s.rest;
        // For 'a{V}b' the first round finds the braces at 1 and 3, adds 'a' and the value of V,
        // and goes on at 4; the second finds no brace, adds 'b' and stops. Replaced text is not
        // searched again, so braces within a value stay as they are.
        for (size_t i = 0; i < text.size();)
        {
            size_t open = text.find('{', i);
            if (open == std::string::npos)
            {
                out += text.substr(i);
                break;
            }
            size_t close = text.find('}', open);
            // A failure here or on reading a variable ends the step before anything is recorded.
            if (close == std::string::npos)
                return fail("'{' without '}'");
            out += text.substr(i, open - i);
            std::wstring value;
            std::string name = text.substr(open + 1, close - open - 1);
            if (StatusInt st = readAccessString(&value, name.c_str()))
                return fail("cannot read '" + name + "' (" + std::to_string(st) + ")");
            out += toUtf8(value);
            i = close + 1;
        }
        // Recorded as item text with both ids 0 and the detail 'say', so describe prints: item 0
        // say 0 "text".
        hostUi::record(HostEvent::ItemText, fromUtf8(out), L"say", 0, 0);
    }
    else if (s.verb == "repeat")
    {
        /* the block runs while the item's text does not begin with the given text */
        if (!toInt(s.args[0], &n) || n < 0)
            return fail("bad repeat limit '" + s.args[0] + "'");
        // Four words precede the wanted text: limit, dialog id, type and item id. An empty text
        // matches at once, so the block is then not run.
        const std::wstring head = fromUtf8(after(s.rest, 4));
        // The item is read before each round and once more after the last. With a limit of 3 the
        // block runs at most three times and the text is tested up to four times; a limit of 0
        // only tests it.
        for (long round = 0;; ++round)
        {
            std::wstring text;
            if (!itemText(s, 1, &text, &why))
                return fail(why);
            if (text.compare(0, head.size(), head) == 0)
                break;
            // Comes after the match test so that success in the last permitted round still counts.
            // The message quotes at most 60 characters of the item.
            if (round == n)
                return fail("item " + s.args[3] + " still reads '" + toUtf8(text.substr(0, 60)) + "' after " + s.args[0] + " round(s)");
            // The inner run has already filled error with the line of the failing step, so it is
            // passed on unchanged.
            if (!run(s.block, 0, s.block.size(), name, error))
                return false;
        }
    }
    else if (s.verb == "expect")
    {
        std::wstring value;
        if (StatusInt st = readAccessString(&value, s.args[0].c_str()))
            return fail("cannot read '" + s.args[0] + "' (" + std::to_string(st) + ")");
        // The comparison is exact, including case. With no text after the name, the variable is
        // expected to be empty.
        std::wstring wanted = fromUtf8(after(s.rest, 1));
        if (value != wanted)
            return fail(s.args[0] + " is '" + toUtf8(value) + "', expected '" + toUtf8(wanted) + "'");
    }
    return true;
}

// Runs the half-open range from..to in order. Steps behind a failing one are not carried out, and
// what earlier steps did stays done.
bool run(const std::vector<Step>& steps, size_t from, size_t to, const std::string& name, std::string* error)
{
    for (size_t i = from; i < to; ++i)
        if (!runStep(steps[i], name, error))
            return false;
    return true;
}

} // namespace

// A head matches when the line begins with it, case included. A line shorter than the head does
// not match.
bool isExpectedLogLine(const std::string& line)
{
    for (const std::string& head : expectedLogLines())
        if (line.compare(0, head.size(), head) == 0)
            return true;
    return false;
}

void clearExpectedLogLines() { expectedLogLines().clear(); }

// The whole text is parsed in each phase, so a bad step near the end already fails the preamble.
// For 'ok', 'file a', 'open 5', 'no', firstAction is 2: Preamble runs steps 0 and 1, Rest runs 2
// and 3, and otherwise all four run. Calling Preamble and then Rest thus runs each step once; the
// late 'no' belongs to Rest.
bool runScriptText(const std::string& text, const std::string& name, std::string* error, ScriptPhase phase)
{
    std::vector<Step> steps;
    if (!parse(text, name, &steps, error))
        return false;
    size_t firstAction = 0;
    while (firstAction < steps.size() && isAnswer(steps[firstAction]))
        ++firstAction;
    size_t from = phase == ScriptPhase::Rest ? firstAction : 0;
    size_t to = phase == ScriptPhase::Preamble ? firstAction : steps.size();
    return run(steps, from, to, name, error);
}

bool runScript(const std::string& path, std::string* error, ScriptPhase phase)
{
    // stat comes before the stream because it sets errno, which gives the message its reason.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
    {
        if (error)
            *error = "cannot read script '" + path + "': " + std::strerror(errno);
        return false;
    }
    // Tested by itself because some platforms let a folder be opened as a stream and fail only on
    // reading.
    if (S_ISDIR(st.st_mode))
    {
        if (error)
            *error = "cannot read script '" + path + "': it is a folder";
        return false;
    }
    std::ifstream in(path);
    std::stringstream text;
    if (in)
        text << in.rdbuf();
    // An empty file passes: inserting no characters marks text as failed, not in, and the script
    // then has no steps.
    if (!in || in.bad())
    {
        if (error)
            *error = "cannot read script '" + path + "'";
        return false;
    }
    return runScriptText(text.str(), path, error, phase);
}

// Gives one line for an event. What number, value and detail mean depends on the kind, so each
// case must agree with the code that records it.
std::string describe(const HostEvent& e)
{
    auto q = [](const std::wstring& t) { return "\"" + toUtf8(t) + "\""; };
    auto hex = [](UInt64 n) {
        char buf[24];
        // The 2 characters of the prefix, 16 digits and the terminator take 19 of the 24 bytes.
        std::snprintf(buf, sizeof buf, "0x%016llX", static_cast<unsigned long long>(n));
        return std::string(buf);
    };
    auto action = [](long a) -> std::string {
        switch (a)
        {
        case ACTIONBUTTON_OK: return "OK";
        case ACTIONBUTTON_CANCEL: return "Cancel";
        case ACTIONBUTTON_YES: return "Yes";
        case ACTIONBUTTON_NO: return "No";
        default: return std::to_string(a);
        }
    };
    // The number is stored unsigned; going back through the signed type prints a dialog id
    // recorded as -5 as -5 and not as a huge value.
    long id = static_cast<long>(static_cast<Int64>(e.number));
    switch (e.kind)
    {
    case HostEvent::MessageBox:
        // For a message box the detail is only a flag: when it is not empty, the line is marked as
        // a default answer.
        return "message box " + std::to_string(id) + " " + q(e.text) + " -> " + action(e.value) + (e.detail.empty() ? "" : " (default)");
    case HostEvent::Prompt: return "prompt " + q(e.text);
    case HostEvent::Command: return "command field " + q(e.text);
    case HostEvent::Status: return "status " + q(e.text);
    case HostEvent::Error: return "error " + q(e.text);
    case HostEvent::Message: return "message " + q(e.text);
    case HostEvent::MessageCentre:
        return "message centre (priority " + std::to_string(e.number) + ", alert " + std::to_string(e.value) + ") " + q(e.text) +
               (e.detail.empty() ? "" : " / " + q(e.detail));
    case HostEvent::KeyinSent: return std::string(e.value ? "key-in run now: " : "key-in queued: ") + q(e.text);
    case HostEvent::KeyinRun: return "key-in " + q(e.text) + " -> command " + hex(e.number) + " of " + toUtf8(e.detail);
    case HostEvent::KeyinHost: return "host key-in " + q(e.text);
    case HostEvent::KeyinUnknown: return "key-in " + q(e.text) + " refused (" + toUtf8(e.detail) + ")";
    case HostEvent::CommandQueued: return "command " + hex(e.number) + " queued for " + (e.detail.empty() ? "the host" : toUtf8(e.detail)) + (e.text.empty() ? "" : " with " + q(e.text));
    case HostEvent::CommandRun:
        // A negative value means that no handler was found; otherwise an empty detail stands for
        // the host itself.
        return "command " + hex(e.number) + (e.value < 0 ? " has no handler" : " run by " + (e.detail.empty() ? std::string("the host") : toUtf8(e.detail))) +
               (e.text.empty() ? "" : " with " + q(e.text));
    case HostEvent::DialogOpened: return "dialog " + std::to_string(id) + " " + q(e.text) + (e.value ? " opened modal" : " opened");
    case HostEvent::DialogClosed:
        return "dialog " + std::to_string(id) + " closed with " + action(e.value) + (e.detail.empty() ? "" : " (" + toUtf8(e.detail) + ")");
    case HostEvent::CompletionBar:
        // -1 and -2 in the value mark opening and closing; other values are the percentage.
        return e.value == -1 ? "completion bar opened " + q(e.text) : e.value == -2 ? "completion bar closed"
                             : "completion bar " + std::to_string(e.value) + "% " + q(e.text);
    case HostEvent::UserMessage:
        return "user message " + std::to_string(e.value) + " to dialog " + std::to_string(id) + (e.text.empty() ? "" : " " + q(e.text));
    case HostEvent::FileChooser: return "file chooser " + q(e.text) + " -> " + toUtf8(e.detail) + (e.value ? " (unscripted)" : "");
    case HostEvent::ItemText: return "item " + std::to_string(id) + " " + toUtf8(e.detail) + " " + std::to_string(e.value) + " " + q(e.text);
    case HostEvent::Drawing: return "drawing " + toUtf8(e.text) + " in dialog " + std::to_string(id) + (e.detail.empty() ? "" : " at " + toUtf8(e.detail));
    case HostEvent::TimerFired: return "timer " + std::to_string(e.number) + " fired";
    case HostEvent::Unloaded: return "application " + toUtf8(e.text) + " unloaded";
    case HostEvent::Exit: return "exit with status " + std::to_string(e.value);
    case HostEvent::AreaOrganized: return "application area organised";
    case HostEvent::PopupMenu: return "pop-up menu " + std::to_string(e.value) + " in dialog " + std::to_string(id);
    }
    // Reached only by a kind that has no case above.
    return "?";
}

} // namespace hostTesting
