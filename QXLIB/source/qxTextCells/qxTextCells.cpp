/*
 * Encodes single cells into a row of text and decodes them again. Writing first decides whether a
 * cell needs quotes, then appends it plain or quoted; the caller adds the separators. Reading is
 * repeated on one position, which each call moves forward until it returns false. Both sides need
 * matching separators, quotes and comment characters for a cell to come back unchanged.
 */
#include "qxTextCells.h"
#include "qxTChar.h"

namespace {

bool isBlank(TChar c)
{
    return c == TChar(' ') || c == TChar('\t');
}

bool isIn(const TChar* set, TChar c)
{
    // The search would also find the set's own terminator, so a zero character must be ruled out
    // or the end of a text would count as a separator.
    return set && c && qxTChar_strchr(set, c) != nullptr;
}

const TChar* separatorsOr(const TChar* separators)
{
    return separators && *separators ? separators : TEXT(" \t");
}

}   // namespace

bool qxTextCells_holdsLineEnd(const TChar* text)
{
    for (; text && *text; ++text)
        if (*text == TChar('\r') || *text == TChar('\n'))
            return true;
    return false;
}

bool qxTextCells_needsQuotes(const TChar* text, const TChar* separator, const TChar* special, const TChar* quote)
{
    if (!quote || !*quote || !text)
        return false;
    // Tested before separatorsOr, which would turn the empty separator into blanks.
    if (separator && !*separator)
    {
        /* padded columns: blanks inside a cell are kept as written */
        const size_t n = qxTChar_strlen(text);
        if (n && (isBlank(text[0]) || isBlank(text[n - 1])))
            return true;
        for (const TChar* p = text; *p; ++p)
            if (isIn(special, *p) || isIn(quote, *p))
                return true;
        return false;
    }
    const TChar* separators = separatorsOr(separator);
    // With a comma, "a,,b" still shows its empty cell. Returning here also keeps the index of the
    // last character below from going under zero.
    if (!*text)
    {
        /* between blanks an empty cell would vanish */
        for (const TChar* s = separators; *s; ++s)
            if (!isBlank(*s))
                return false;
        return true;
    }
    if (isBlank(text[0]) || isBlank(text[qxTChar_strlen(text) - 1]))
        return true;
    for (const TChar* p = text; *p; ++p)
        if (isIn(separators, *p) || isIn(special, *p) || isIn(quote, *p))
            return true;
    return false;
}

int qxTextCells_append(std::basic_string<TChar>* line, const TChar* text, const TChar* separator,
                       const TChar* special, const TChar* quote)
{
    if (!line || !text || qxTextCells_holdsLineEnd(text))
        return QX_ERROR;
    if (!qxTextCells_needsQuotes(text, separator, special, quote))
    {
        line->append(text);
        return QX_SUCCESS;
    }
    // Any character of quote makes a cell need quotes, but only the first one encloses it and is
    // doubled: say "x" becomes "say ""x""".
    const TChar q = quote[0];
    line->push_back(q);
    for (const TChar* p = text; *p; ++p)
    {
        if (*p == q)
            line->push_back(q);
        line->push_back(*p);
    }
    line->push_back(q);
    return QX_SUCCESS;
}

bool qxTextCells_read(const TChar** at, std::basic_string<TChar>* cell, const TChar* separators,
                      const TChar* comments, const TChar* quotes)
{
    if (!at || !*at || !cell)
        return false;
    separators = separatorsOr(separators);
    cell->clear();
    const TChar* p = *at;
    // Runs of blanks count as one gap, so "a   b" split at blanks gives two cells.
    while (isBlank(*p))
        ++p;
    if (!*p || isIn(comments, *p))
    {
        *at = p + qxTChar_strlen(p);
        return false;
    }
    if (isIn(quotes, *p))
    {
        const TChar q = *p++;
        while (*p)
        {
            // Steps over the first of a doubled pair; the second is then stored as an ordinary
            // character.
            if (*p == q && p[1] == q)
                p += 1;
            else if (*p == q)
            {
                ++p;
                break;
            }
            cell->push_back(*p++);
        }
        // A blank that is itself a separator stays, to be consumed once at the end.
        while (isBlank(*p) && !isIn(separators, *p))
            ++p;
    }
    /* an unquoted cell, or what an older file left behind a closing quote */
    size_t kept = cell->size();
    while (*p && !isIn(separators, *p) && !isIn(comments, *p))
        cell->push_back(*p++);
    size_t end = cell->size();
    // Trimming stops at kept, so blanks that stood between the quotes survive.
    while (end > kept && isBlank((*cell)[end - 1]))
        --end;
    cell->resize(end);
    // A comment uses up the line, yet the cell before it is still returned. Otherwise exactly one
    // separator is passed, so "a,,b" gives an empty middle cell.
    if (isIn(comments, *p))
        p += qxTChar_strlen(p);
    else if (*p)
        ++p;
    *at = p;
    return true;
}
