#include <cstdio>
#include <cstring>
#include <string>
#include "ovMAPI.h"
#include "winMapi.h"

namespace {
/* no position in the body: the attachment is not placed inside the text */
const MAPI_ULONG kNoPosition = static_cast<MAPI_ULONG>(-1);
}

int ovMAPI_sendFileToMailRecipient(HWND parent, const char* path, const char* subject, const char* text)
{
    if (!path || !*path)
        return -1;
    HMODULE mapi = LoadLibraryW(L"MAPI32.DLL");
    if (!mapi)
        return -1;
    LPMAPISENDMAIL send = reinterpret_cast<LPMAPISENDMAIL>(GetProcAddress(mapi, "MAPISendMail"));
    if (!send)
    {
        FreeLibrary(mapi);
        return -1;
    }

    /* whole copies: a cut path would attach another file */
    std::string pathBuffer(path);
    std::string subjectBuffer(subject ? subject : "");
    char name[] = OVMAPI_SUPPORT_NAME;
    char address[] = OVMAPI_SUPPORT_ADDRESS;

    MapiRecipDesc recipient;
    std::memset(&recipient, 0, sizeof recipient);
    recipient.ulRecipClass = MAPI_TO;
    recipient.lpszName = name;
    recipient.lpszAddress = address;

    MapiFileDesc attachment;
    std::memset(&attachment, 0, sizeof attachment);
    attachment.nPosition = kNoPosition;
    attachment.lpszPathName = pathBuffer.data();
    attachment.lpszFileName = pathBuffer.data();

    MapiMessage message;
    std::memset(&message, 0, sizeof message);
    message.lpszSubject = subjectBuffer.data();
    message.lpszNoteText = const_cast<char*>(text);
    message.nRecipCount = 1;
    message.lpRecips = &recipient;
    message.nFileCount = 1;
    message.lpFiles = &attachment;

    /* no session: the mail program logs on with its own dialog if it must */
    MAPI_ULONG answer = send(0, reinterpret_cast<uintptr_t>(parent), &message, MAPI_LOGON_UI | MAPI_DIALOG, 0);
    FreeLibrary(mapi);
    /* a failed log-on sent nothing, so it is a failure like any other */
    return answer == SUCCESS_SUCCESS || answer == MAPI_USER_ABORT ? 0 : -1;
}
