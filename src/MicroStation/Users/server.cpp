#include "mainUtility.h"
#include "server.h"

void server_disconnectDatabase()
{
    mainUtility_logNotAvailable(TEXT("server_disconnectDatabase"));
}
