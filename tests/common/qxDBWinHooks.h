/* Hooks of the database library for tests: a connection's driver name, for the driver
   tests without a connection, and the connect string a driver completed. The library
   defines them beside the connection; nothing it ships declares them. */
#pragma once

extern "C" void qxDBWinTesting_setDriverName(const wchar_t* name);
extern "C" void qxDBWinTesting_setCompletedConnectString(const wchar_t* text);
/* The occurrence-th statement without rows from now (1: the next) whose text contains text
   fails as a driver's refusal would, status -1 with its text recorded; null clears it. */
extern "C" void qxDBWinTesting_failStatement(const wchar_t* text, int occurrence);
/* 0 or 1 replaces the driver's answer whether it undoes DDL with a roll back; -1 asks it again. */
extern "C" void qxDBWinTesting_setDDLInTransaction(int capable);
