#include "colourTable.h"
#include <algorithm>
#include "comSymbMatchScore.h"
#include "mdlModelRef.h"
#include "mdlColor.h"
#include "qxFileCad.h"
#include "qxFileSearch.h"

bool colourTable_matchFile(const TChar* name, int position, COLOURTABLE_MatchContext* context)
{
    if (!name || !*name || !context || !context->table)
        return false;
    TChar found[MAXFILELENGTH] = {};
    if (qxFile_find(found, name, TEXT("_USTN_PROJECTDATA"), TEXT(".tbl")) != QX_SUCCESS)
        return false;
    RgbColorDef table[256];
    static_assert(sizeof table == 768);
    if (qxFile_readColourTableToRGBArray(table, found) != QX_SUCCESS)
        return false;
    int score = 0;
    const bool same = colourTable_compare(context->table, reinterpret_cast<const unsigned char*>(table), 256, nullptr,
                                          &score, context->stopAtFirst);
    if (context->scores && position >= 0)
        context->scores[position] = score;
    return same;
}

bool colourTable_compare(const unsigned char* a, const unsigned char* b, int count, int* differences, int* score,
                         bool stopAtFirst)
{
    if (differences)
        *differences = 0;
    if (score)
        *score = 0;
    if (!a || !b)
        return false;
    // a sheet's first entry is its own background
    const int first = mdlModelRef_isSheet(mdlModelRef_getActive()) ? 1 : 0;
    bool same = true;
    long total = 0;
    for (int i = first; i <= count - 2; ++i)
    {
        const unsigned char* ea = a + 3 * i;
        const unsigned char* eb = b + 3 * i;
        if (score)
            total += comSymbMatch_getRGBColourScore(ea, eb);
        if (ea[0] == eb[0] && ea[1] == eb[1] && ea[2] == eb[2])
            continue;
        same = false;
        if (differences)
            ++*differences;
        if (stopAtFirst)
            break;
    }
    if (score)
        *score = int(total / std::max(count, 1));
    return same;
}
