/* The host's active parameters by number, one pair of calls per kind of value. Each gives
   the host's status (MDLERR_BADARG for a number of another kind), QX_ERROR for a null
   pointer argument. */
#pragma once
#include "DgnPlatform.h"
#include "mdlLineStyle.h"
#include "qxTypes.h"

/* Text values: at most size characters and the terminator. */
int  qxParams_getActiveTChar(TChar* text, int size, int param);
int  qxParams_getActiveWChar(WChar* text, int size, int param);
/* In the host's 8-bit code page; text holds size bytes with the terminator. */
int  qxParams_getActiveChar(char* text, int size, int param);
int  qxParams_setActiveTChar(const TChar* text, int param);
int  qxParams_setActiveChar(const char* text, int param);

int  qxParams_getActiveDouble(double* value, int param);
int  qxParams_setActiveDouble(double value, int param);
int  qxParams_setActiveDoublePtr(const double* value, int param);
int  qxParams_getActiveInteger(int* value, int param);
int  qxParams_setActiveInteger(int value, int param);
int  qxParams_getActiveUInteger(unsigned* value, int param);
int  qxParams_setActiveUInteger(unsigned value, int param);
int  qxParams_setActiveUIntegerPtr(const unsigned* value, int param);
int  qxParams_getActiveDPoint3d(DPoint3d* value, int param);
int  qxParams_setActiveDPoint3d(const DPoint3d* value, int param);
int  qxParams_getActiveLineStyleParams(LineStyleParams* value, int param);
int  qxParams_setActiveLineStyleParams(const LineStyleParams* value, int param);

/* True when the annotation-scale lock is on and the active model carries an annotation
   scale. */
bool qxParams_getActiveAnnotationScaleLock();
