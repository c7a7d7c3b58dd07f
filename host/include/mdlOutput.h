/* The host's message fields, prompts and message centre. Everything shown is recorded. */
#pragma once
#include "mdlTypes.h"

/* Message fields. */
#define MSG_FIELD_COMMAND 1
#define MSG_FIELD_PROMPT  2
#define MSG_FIELD_STATUS  3
#define MSG_FIELD_ERROR   4

/* Message-centre priorities the product uses and the alert flag. */
#define OUTPUTMESSAGE_PRIORITY_Error     10
#define OUTPUTMESSAGE_PRIORITY_Warning   11
#define OUTPUTMESSAGE_PRIORITY_Info      12
#define OUTPUTMESSAGE_PRIORITY_Debug     13
#define OUTPUTMESSAGE_PRIORITY_Temporary 15   /* the temporary message */
#define OUTPUTMESSAGE_ALERT_None         0
#define OUTPUTMESSAGE_ALERT_Dialog       1
#define OUTPUTMESSAGE_ALERT_Balloon      2

/* Writes a printf-formatted wide text into a message field. */
void      mdlOutput_printf(int field, const MSWChar* format, ...);
void      mdlOutput_prompt(const MSWChar* text);
void      mdlOutput_command(const MSWChar* text);
void      mdlOutput_error(const MSWChar* text);
void      mdlOutput_message(const MSWChar* text);
/* A message-centre entry: priority, brief text, detail (may be null) and alert flag. */
StatusInt mdlOutput_messageCenter(int priority, const MSWChar* brief, const MSWChar* detail, int openAlert);
