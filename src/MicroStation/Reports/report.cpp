/*
 * Copies the default query, 22 characters and its terminator, into the caller's buffer before the
 * options dialogs are synchronised.
 */
#include <cassert>
#include <cstring>
#include "report.h"
#include "reportOpts.h"

static const char sDefaultSql[] = "SELECT * FROM <TABLE>;";
static_assert(sizeof sDefaultSql == REPORT_DEFAULT_SQL_SIZE, "the query and its size agree");

void report_defaultSQL(char* buffer)
{
    assert(buffer);
    std::memcpy(buffer, sDefaultSql, sizeof sDefaultSql);
    reportOpts_synchDialogs();
}
