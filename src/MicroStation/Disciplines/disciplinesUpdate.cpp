#include "disciplinesUpdate.h"

UpdateDownloadState disciplines_updateDownload = {nullptr, true};
