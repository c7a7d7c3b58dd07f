/* Key-in recording: while recording is on, every key-in typed, data point and reset in the
   host becomes a statement appended to the key-in text of the feature edited in the options
   dialog; further commands step through the recorded lines and run them. The recording
   installs a key-in preprocess function and an input monitor, and stopping puts back what
   was installed when it started. */
#pragma once
#include "mdlCallbacks.h"
#include "mdlTypes.h"

/* command numbers */
#define FTERECORD_CMD_Start        0x03102D0100000000ULL
#define FTERECORD_CMD_Run          0x03102D0200000000ULL
#define FTERECORD_CMD_NextLine     0x03102D0300000000ULL
#define FTERECORD_CMD_PreviousLine 0x03102D0400000000ULL
#define FTERECORD_CMD_Stop         0x03102D0500000000ULL

/* the tool states of gSettings.dialog.feature.keyin.iKeyinTools */
#define FTERECORD_TOOL_Recording    1
#define FTERECORD_TOOL_Run          2
#define FTERECORD_TOOL_PreviousLine 3
#define FTERECORD_TOOL_NextLine     4
#define FTERECORD_TOOL_Stopped      5

/* the recorded key-in text holds at most this many characters */
#define FTERECORD_TEXT_MAX 8191

/* ---- commands; without the feature-edit right each does nothing but what is said ---- */
/* Installs the recording functions (without the right: queues the stop command). */
void fte_recordStart(const MSWChar* unparsed);
/* Puts back the functions installed before the start and, with the options dialog open and
   a recorded text, parses the text into the working copy and saves it into the feature. */
void fte_recordStop(const MSWChar* unparsed);
/* Sends the recorded text as the key-in of the selected feature, then queues the stop. */
void fte_recordRun(const MSWChar* unparsed);
/* Moves the options dialog's key-in cursor one line down or up and highlights that line,
   then queues the stop. */
void fte_recordNextLine(const MSWChar* unparsed);
void fte_recordPreviousLine(const MSWChar* unparsed);

/* The preprocess function while recording: appends text and ";\n" to the working key-in
   text (cut to FTERECORD_TEXT_MAX) and shows it; with the options dialog closed queues the
   stop command instead. Always 0: the key-in goes on unchanged. */
int fte_processUserString(const MSWChar* text);
/* The input monitor while recording: key-ins, data points ("XY=..."), resets ("RESET")
   and commands (their full key-in, except the product's editing key-in, window moves and
   message-dialog key-ins, and those of source 400) are appended. Always 0. */
int fte_keyinRecordMonitorFunction(const Inputq_element* element);
