/* The host's key-in input queue. */
#pragma once
#include "mdlTypes.h"

/* Queues a key-in; the host runs it after the current command returns. */
StatusInt mdlInput_sendKeyin(const MSWChar* keyin, int literal, int position, const MSWChar* taskId);
/* Runs a key-in before returning. */
StatusInt mdlInput_sendSynchronizedKeyin(const MSWChar* keyin, int literal, int position, const MSWChar* taskId);
/* Asks the host to resume its input queue. */
StatusInt mdlInput_sendResume(int position);

/* Queue positions. */
#define INPUTQ_HEAD 0
#define INPUTQ_EOQ  (-1)

/* Input sources the product names. */
#define FROM_KEYBOARD   1
#define FROM_DIALOG     416
#define FROM_APPLICATION 418

/* As mdlInput_sendKeyin, naming the input source. */
StatusInt mdlInput_sendKeyinFrom(const MSWChar* keyin, int literal, int position, const MSWChar* taskId, int source);
/* As mdlInput_sendSynchronizedKeyin, naming the input source. */
StatusInt mdlInput_sendSynchronizedKeyinFrom(const MSWChar* keyin, int literal, int position, const MSWChar* taskId, int source);
/* Queues a command number with its text to the application of taskId (null: the current
   one); MDLERR_NOTLOADED when no such task is loaded. */
StatusInt mdlInput_sendCommand(UInt64 cmdNumber, const MSWChar* text, int position, const MSWChar* taskId, int literal);

/* A message of the host's input queue (a keystroke, ...): a fixed block laid out as the
   host's queue element. */
#define INPUTQ_MESSAGE_SIZE 2424
struct InputQueueMessage
{
    UInt8 bytes[INPUTQ_MESSAGE_SIZE];
};
/* Queues a message (INPUTQ_HEAD first, else last); MDLERR_BADARG for a null message. The
   stand-in records the block byte for byte and does not act on it. */
StatusInt mdlInput_sendMessage(const InputQueueMessage* message, int position);

/* Queues a data point (design coordinates, UORs) for the view on the screen: the host
   hands it to the command that the key-ins before it started. MDLERR_BADARG for a null
   point or a view outside 0..7. The stand-in records the point in order and does not act
   on it (hostTesting::dataPoints). */
struct DPoint3d;
StatusInt mdlInput_sendDataPoint(const DPoint3d* point, int view, int screen, int position);
