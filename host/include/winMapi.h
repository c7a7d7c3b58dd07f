/* Simple MAPI, bound at run time: LoadLibraryW(L"MAPI32.DLL") and
   GetProcAddress(module, "MAPISendMail"). The stand-in's mail system is an outbox: each
   sent message is a file (RFC 5322, attachments as MIME parts) in the folder "outbox" of
   the stand-in's configuration folder. */
#pragma once
#include <cstdint>
#include "winBase.h"

typedef uint32_t  MAPI_ULONG;   /* 32 bits, as on Windows */
typedef uintptr_t LHANDLE;
typedef MAPI_ULONG FLAGS;

#define MAPI_ORIG 0
#define MAPI_TO   1
#define MAPI_CC   2
#define MAPI_BCC  3

#define MAPI_LOGON_UI 0x00000001
#define MAPI_DIALOG   0x00000008

#define SUCCESS_SUCCESS              0
#define MAPI_USER_ABORT              1
#define MAPI_E_FAILURE               2
#define MAPI_E_LOGIN_FAILURE         3
#define MAPI_E_ATTACHMENT_NOT_FOUND  11

struct MapiRecipDesc
{
    MAPI_ULONG ulReserved;
    MAPI_ULONG ulRecipClass;   /* MAPI_TO, MAPI_CC, MAPI_BCC */
    char*      lpszName;
    char*      lpszAddress;    /* "SMTP:" may lead */
    MAPI_ULONG ulEIDSize;
    void*      lpEntryID;
};

struct MapiFileDesc
{
    MAPI_ULONG ulReserved;
    MAPI_ULONG flFlags;
    MAPI_ULONG nPosition;      /* (MAPI_ULONG)-1: not placed in the body */
    char*      lpszPathName;
    char*      lpszFileName;   /* the name the recipient sees; null: the path's */
    void*      lpFileType;
};

struct MapiMessage
{
    MAPI_ULONG     ulReserved;
    char*          lpszSubject;
    char*          lpszNoteText;
    char*          lpszMessageType;
    char*          lpszDateReceived;
    char*          lpszConversationID;
    FLAGS          flFlags;
    MapiRecipDesc* lpOriginator;
    MAPI_ULONG     nRecipCount;
    MapiRecipDesc* lpRecips;
    MAPI_ULONG     nFileCount;
    MapiFileDesc*  lpFiles;
};

/* Texts are in the host's 8-bit code page. With MAPI_DIALOG the send dialog is shown (a
   scripted box): sent (SUCCESS_SUCCESS), cancelled (MAPI_USER_ABORT) or the log-on fails
   (MAPI_E_LOGIN_FAILURE). An attachment that cannot be read gives
   MAPI_E_ATTACHMENT_NOT_FOUND, an outbox that cannot be written MAPI_E_FAILURE. */
typedef MAPI_ULONG (*LPMAPISENDMAIL)(LHANDLE session, uintptr_t uiParam, MapiMessage* message,
                                     FLAGS flags, MAPI_ULONG reserved);
