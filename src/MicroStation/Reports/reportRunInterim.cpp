/* Stand-ins for two report-run functions the batch loop calls, until the report run
   module provides them. */
#include <cstdarg>
#include "mdlModelRef.h"
#include "reportRun.h"

bool report_blockMSPrompts(int mode)
{
    static bool blocked = false;
    const bool before = blocked;
    if (mode == 0 || mode == 1)
        blocked = mode == 1;
    return before;
}

int reportLog_countModelTypes(const ModelIndexItem* item, DgnModelRefP /*model*/, va_list args)
{
    int* design = va_arg(args, int*);
    int* sheet = va_arg(args, int*);
    const int type = item ? mdlModelItem_getType(item) : -1;
    if (type == 0 && design)
        ++*design;
    else if (type == 1 && sheet)
        ++*sheet;
    return 0;
}
