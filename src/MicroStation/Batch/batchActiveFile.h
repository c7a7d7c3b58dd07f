/* The design file and model active when a batch run starts, put back when it ends. */
#pragma once
#include <cwchar>
#include "DgnPlatform.h"
#include "qxDgnFile.h"

struct BatchActiveFile
{
    wchar_t file[MAXFILELENGTH] = L"";
    wchar_t model[QXDGNFILE_MODELNAME_SIZE] = L"";

    void remember()
    {
        DgnModelRefP active = qxDgnFile_getActiveModel();
        if (!active || qxDgnFile_getActiveDgnName(file, true) != QX_SUCCESS)
        {
            file[0] = 0;
            return;
        }
        wchar_t name[QXDGNFILE_FILENAME_SIZE];
        if (qxDgnFile_getFileNameAndModelName(name, model, active) != QX_SUCCESS)
            model[0] = 0;
    }

    void reopen() const
    {
        if (file[0] && !qxDgnFile_isActive(file, model[0] ? model : nullptr))
            qxDgnFile_openDesignAndModel(file, model[0] ? model : nullptr);
    }
};
