/* Test hooks of the stand-in's launcher, batch runner, "DOS" key-in and mail outbox. */
#pragma once
#include <string>
#include <vector>

namespace hostTesting {

/* One request: a ShellExecuteExW call ("open") or a "DOS" key-in ("DOS", its command
   line in file). commands are the argument vectors started for it, in order (a batch
   file gives one per line); error is the Windows error code of a refused request. */
struct LaunchRecord
{
    std::wstring                          origin;
    std::wstring                          file;
    std::wstring                          parameters;
    int                                   show;
    std::vector<std::vector<std::string>> commands;
    unsigned                              error;
};
/* true: nothing is started (files and programs are still looked for); false (the
   default): started. */
void setLaunchRecordOnly(bool recordOnly);
/* Requests are kept only while recording is on (off by default); switching it off drops
   them, so a long run does not collect them. */
void setLaunchRecording(bool on);
const std::vector<LaunchRecord>& launches();
void clearLaunches();

/* The mail system: without it LoadLibraryW(L"MAPI32.DLL") fails (ERROR_MOD_NOT_FOUND). */
void setMailSystemInstalled(bool installed);
/* The send dialog's next answer: 0 send, 1 the user cancels, 3 the log-on fails; with
   none queued the message is sent. */
void pushMailDialogAnswer(unsigned answer);
struct MailRecord
{
    std::string subject;
    unsigned    answer;        /* MAPISendMail's result */
    std::string messageFile;   /* the outbox file, empty when nothing was sent */
};
const std::vector<MailRecord>& mails();
void clearMails();   /* also the queued answers */
/* The outbox folder (under $XDG_CONFIG_HOME/qmhost, read at each send). */
std::string outboxFolder();

}
