/* Names that come from users or from a database's own table list go into statements
   between the driver's identifier quotes, so that they keep their case and cannot end
   the name early. */
#include <cwctype>
#include "qxDB.h"
#include "qxDBTable.h"

int qxDB_quoteIdentifier(WChar* out, size_t size, const WChar* name)
{
    WChar quote = 0;
    if (!out || !name || !*name || qxDB_getIdentifierQuote(&quote) != QX_SUCCESS)
        return QX_ERROR;
    size_t w = 0;
    for (const WChar* p = name; *p; ++p)
    {
        if (std::iswcntrl(static_cast<wint_t>(*p)))
            return QX_ERROR;
        w += *p == quote ? 2 : 1;
    }
    if (w + 3 > size)
        return QX_ERROR;
    w = 0;
    out[w++] = quote;
    for (; *name; ++name)
    {
        if (*name == quote)
            out[w++] = quote;
        out[w++] = *name;
    }
    out[w++] = quote;
    out[w] = 0;
    return QX_SUCCESS;
}
