/* Test hook of the database library: the driver name the driver tests read, without a
   connection. Only tests call it. */
#pragma once

extern "C" void qxDBWinTesting_setDriverName(const wchar_t* name);
