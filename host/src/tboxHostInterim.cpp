/* Interim host names another piece of work provides in full. */
#include "mdlSelect.h"
#include "mdlTypes.h"

StatusInt mdlSelect_allElements()
{
    return ERROR;
}
