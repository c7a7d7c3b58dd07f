/*
 * Forwards computer-name queries, refusing a null buffer, and message pumping to lower layers.
 */
#include "mdlSystem.h"
#include "ovWinAPI.h"
#include "qxSystem.h"

int qxSystem_getComputerName(char* buffer)
{
    if (!buffer)
        return QX_ERROR;
    return ovWinAPI_getComputerNameA(buffer);
}

int qxSystem_pumpMessages()
{
    mdlSystem_pumpMessages();
    return 0;
}
