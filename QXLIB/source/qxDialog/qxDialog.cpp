#include <cwchar>
#include "mdlDialog.h"
#include "qxDialog.h"

int qxDialog_requestSingleFile(WChar* path, const WChar* defaultFolder, const WChar* filterList,
                               const WChar* title, bool save, int option)
{
    if (!path)
        return QX_ERROR;
    /* the default filter is the list's first entry */
    WChar defaultFilter[MAXFILELENGTH] = L"";
    if (filterList)
    {
        size_t n = wcscspn(filterList, L",");
        if (n >= MAXFILELENGTH)
            n = MAXFILELENGTH - 1;
        wmemcpy(defaultFilter, filterList, n);
        defaultFilter[n] = 0;
    }
    FileOpenParams params{};
    params.defaultFilter = defaultFilter;
    params.filterList = filterList;
    params.defaultDir = defaultFolder;
    params.title = title;
    params.dialogId = option;
    StatusInt st = save ? mdlDialog_fileCreateExt(path, &params) : mdlDialog_fileOpenExt(path, &params);
    return st == SUCCESS && path[0] ? QX_SUCCESS : QX_ERROR;
}
