/* The maker library's one failure status: a failure seen by the library itself (a missing
   argument, a refused value), as opposed to a status handed through from Windows or ODBC. */
#pragma once

#define OV_ERROR 0x8000
