/* Test hooks of the database library: the driver name the driver tests read, without a
   connection, and the completed connect string of the open connection. Only tests call them. */
#pragma once

extern "C" void qxDBWinTesting_setDriverName(const wchar_t* name);
extern "C" void qxDBWinTesting_setCompletedConnectString(const wchar_t* text);
