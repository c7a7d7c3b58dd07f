/* Hooks of the database library for tests: a connection's driver name, for the driver
   tests without a connection, and the connect string a driver completed. The library
   defines them beside the connection; nothing it ships declares them. */
#pragma once

extern "C" void qxDBWinTesting_setDriverName(const wchar_t* name);
extern "C" void qxDBWinTesting_setCompletedConnectString(const wchar_t* text);
