// A small application for the host's tests: a command table, command numbers, a
// published record, a dialog and an unload callback. What it does is reported through
// the host's message field, which the host records.
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cwchar>
#include <string>
#include "mdl.h"
#include "winCrt.h"

// MdlMain loads the command words, registers their handlers, publishes the hooks and testData,
// sets the unload callback and queues a first command; after that the host calls in through these
// tables. Handlers and hooks mostly answer with a line sent through say, so the order of the lines
// shows the order of the calls. testData is the shared state: two dialog items name its fields as
// text, while cmdCount changes it directly.
extern "C" const VersionNumber mdlAppVersion = {1, 2, 3, 4};

struct TestData
{
    char   cName[16];
    int    iFlag;
    double dScale;
};
CEXPR_RECORD_NAME(TestData, "TEST_DATA");
// The field list repeats the struct by hand, so a new member has to be added here as well to be
// part of the record type.
#define TEST_DATA_FIELDS(X, R) X(R, cName) X(R, iFlag) X(R, dScale)
CEXPR_RECORD_TYPE(TestData, TEST_DATA_FIELDS)

TestData testData = {"start", 0, 1.0};

namespace {

// The buffer holds 511 characters and the terminator. Wide arguments need %ls, because standard C
// reads %s as narrow text even in a wide format.
void say(const wchar_t* format, ...)
{
    wchar_t buf[512];
    va_list args;
    va_start(args, format);
    vswprintf(buf, 512, format, args);
    va_end(args);
    mdlOutput_message(buf);
}

void cmdConform(const MSWChar* u) { say(L"conform:%ls", u); }
void cmdStart(const MSWChar* u) { say(L"start:%ls", u); }
void cmdConfigure(const MSWChar* u) { say(L"configure:%ls", u); }
void cmdX(const MSWChar* u) { say(L"x:%ls", u); }

void cmdQueue(const MSWChar* u)
{
    // Both entries carry the number of cmdX and differ only in their argument, giving "x:first"
    // and "x:second".
    mdlDialog_cmdNumberQueue(1, 0x0303000000000000ULL, L"first", nullptr);
    mdlDialog_cmdNumberQueue(1, 0x0303000000000000ULL, L"second", nullptr);
    say(L"queue:%ls", u);
}

void cmdSync(const MSWChar*)
{
    // One string holds two commands split by a semicolon. The second is in lower case and has a
    // semicolon inside quotes, which belongs to its argument.
    mdlInput_sendSynchronizedKeyin(L"QUILLMARSH X now; quill x \"a;b\"", 0, INPUTQ_EOQ, nullptr);
    say(L"sync done");
}

void cmdUnload(const MSWChar*)
{
    mdlDialog_cmdNumberQueue(0, CMD_MDL_UNLOAD, L"", mdlSystem_getMdlTaskID(nullptr));
}

void cmdAsk(const MSWChar*)
{
    say(L"ask:%d", mdlDialog_openMessageBox(MSGBOX_YESNO_121, L"Proceed?", MSGBOX_ICON_QUESTION));
}

void cmdModal(const MSWChar*)
{
    int action = 0;
    // The call has its own statement because C++ leaves the order of argument evaluation open:
    // inside say, action might be read before it was filled.
    StatusInt s = mdlDialog_openModal(&action, 0, 100);
    say(L"modal:%d:%d", s, action);
}

/* counts iFlag up to 3 and shows the round in the dialog's name field, "done" at 3 */
void cmdCount(const MSWChar*)
{
    ++testData.iFlag;
    // The calls give "round 1", "round 2", then "done"; a fourth makes iFlag 4 and keeps "done".
    // The mask limits the number to 255, so the text always fits in cName.
    if (testData.iFlag >= 3)
        snprintf(testData.cName, sizeof testData.cName, "done");
    else
        snprintf(testData.cName, sizeof testData.cName, "round %d", testData.iFlag & 0xff);
    // The variable was changed behind the dialog's back, so its items must be told to reread it.
    // With no dialog open, only the variable changes.
    if (MSDialog* db = mdlDialog_find(100, nullptr))
        mdlDialog_itemsSynch(db);
}

/* "ICON TEXT": an OK box with that icon and text */
void cmdTell(const MSWChar* u)
{
    MSWChar* rest = nullptr;
    // "2 Hello" gives icon 2 and "Hello", with just one space dropped. Without leading digits the
    // icon is 0 and the whole argument is the text.
    const int icon = static_cast<int>(wcstol(u, &rest, 10));
    mdlDialog_openMessageBox(-119, rest && *rest == L' ' ? rest + 1 : rest, icon);
}

/* "FOLDER|TEXT": TEXT appended as a line to FOLDER's message log, as the add-in writes it */
void cmdLog(const MSWChar* u)
{
    // The first bar splits the argument, so "dir|a|b" logs "a|b" in dir.
    const wchar_t* bar = wcschr(u, L'|');
    if (!bar)
        return;
    std::wstring path = std::wstring(u, bar) + L"/Error Messages.log";
    if (FILE* f = _wfopen(path.c_str(), L"a"))
    {
        fprintf(f, "Thu Jan  1 00:00:00 2026> %ls\n", bar + 1);
        fclose(f);
    }
}

void cmdExit(const MSWChar* u)
{
    mdlSystem_exit(static_cast<int>(wcstol(u, nullptr, 10)), 1);
    say(L"after exit");   /* only where the host's exit returns: tests */
}

bool onUnload(int reason)
{
    say(L"unloading:%d", reason);
    return false;
}

void dialogHook(void* msg)
{
    auto* m = static_cast<DialogMessage*>(msg);
    say(L"dialog %d msg %d", m->dialogId, m->messageType);
}

void itemHook(void* msg)
{
    auto* m = static_cast<DialogItemMessage*>(msg);
    say(L"item %d msg %d", m->dialogItemP->id, m->messageType);
}

// The null entry ends the table, as registration is given no count.
const MdlCommandNumber kCommands[] = {
    {cmdConform, 0x0301000000000000ULL}, {cmdStart, 0x0301010000000000ULL}, {cmdConfigure, 0x0302000000000000ULL},
    {cmdX, 0x0303000000000000ULL},       {cmdQueue, 0x0304000000000000ULL}, {cmdSync, 0x0305000000000000ULL},
    {cmdUnload, 0x0306000000000000ULL},  {cmdAsk, 0x0307000000000000ULL},   {cmdModal, 0x0308000000000000ULL},
    {cmdExit, 0x0309000000000000ULL},    {cmdCount, 0x030A000000000000ULL}, {cmdTell, 0x030B000000000000ULL},
    {cmdLog, 0x030C000000000000ULL},     {nullptr, 0}};

// CONFORM STOP has a number here but no handler in kCommands.
const CmdTableEntry kWords[] = {
    {0x0301000000000000ULL, L"QUILLMARSH CONFORM"}, {0x0301010000000000ULL, L"QUILLMARSH CONFORM START"},
    {0x0301020000000000ULL, L"QUILLMARSH CONFORM STOP"}, {0x0302000000000000ULL, L"QUILLMARSH CONFIGURE"},
    {0x0303000000000000ULL, L"QUILLMARSH X"},       {0x0304000000000000ULL, L"QUILLMARSH QUEUE"},
    {0x0305000000000000ULL, L"QUILLMARSH SYNC"},    {0x0306000000000000ULL, L"QUILLMARSH UNLOAD"},
    {0x0307000000000000ULL, L"QUILLMARSH ASK"},     {0x0308000000000000ULL, L"QUILLMARSH MODAL"},
    {0x0309000000000000ULL, L"QUILLMARSH EXIT"},    {0x030A000000000000ULL, L"QUILLMARSH COUNT"},
    {0x030B000000000000ULL, L"QUILLMARSH TELL"},    {0x030C000000000000ULL, L"QUILLMARSH LOG"}};
const CmdTableRsc kTable = {L"QUILLMARSH", kWords, static_cast<int>(sizeof kWords / sizeof kWords[0])};

// The access strings are resolved at run time through the name published in MdlMain, so renaming
// testData or a field means changing them too.
const DialogItemRsc kItems[] = {
    {RTYPE_Text, 1001, {10, 10, 100, 12}, L"Name", "testData.cName", 2, 0, 0, nullptr, 0},
    {RTYPE_ToggleButton, 1002, {10, 30, 100, 12}, L"Flag", "testData.iFlag", 2, 0, 0, nullptr, 0},
    {RTYPE_PushButton, 1003, {10, 50, 40, 14}, L"OK", nullptr, 2, 0, ACTIONBUTTON_OK, nullptr, 0},
    {RTYPE_PushButton, 1004, {60, 50, 40, 14}, L"Cancel", nullptr, 2, 0, ACTIONBUTTON_CANCEL, nullptr, 0},
};
// The 4 is the item count and must follow kItems, unlike the count in kTable, which is computed.
const DialogBoxRsc kDialog = {100, L"Test dialog", 1, 0, {0, 0, 200, 80}, kItems, 4};

const DialogHookInfo kHooks[] = {{1, dialogHook}, {2, itemHook}};

} // namespace

extern "C" const MdlResourceEntry testAppResourceEntries[] = {
    {RTYPE_CommandTable, 1, &kTable, sizeof kTable},
    {RTYPE_DialogBox, 100, &kDialog, sizeof kDialog},
    {RTYPE_CExprType, 1, &TestData_cexprType, sizeof TestData_cexprType},
};
extern "C" const MdlResourceTable mdlAppResources = {testAppResourceEntries, 3};

extern "C" int MdlMain(int argc, const MSWChar* argv[])
{
    (void)argc;
    (void)argv;
    // The numbers are registered only if the command table has loaded; either failure ends the
    // start with 1.
    if (mdlParse_loadCommandTable(L"QUILLMARSH") != SUCCESS || mdlSystem_registerCommandNumbers(kCommands) != SUCCESS)
        return 1;
    mdlDialog_hookPublish(2, kHooks);
    SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX | VISIBILITY_CALCULATOR | VISIBILITY_DEBUGGER, 0, false);
    // "TEST_DATA" must be the name given to CEXPR_RECORD_NAME, which ties the variable to its
    // record type.
    if (mdlDialog_publishComplexVariable(set, "TEST_DATA", "testData", &testData) != SUCCESS)
        return 1;
    SystemCallback::SetUnloadProgramFunction(onUnload);
    /* runs once MdlMain has returned */
    mdlDialog_cmdNumberQueue(1, 0x0303000000000000ULL, L"loaded", nullptr);
    return 0;
}
