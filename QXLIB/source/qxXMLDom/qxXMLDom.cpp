/* Saving a host XML document with a retry prompt. */
#include <string>
#include "errorMsg.h"
#include "mdlHeap.h"
#include "qxDialogMsgBox.h"
#include "qxFile.h"
#include "qxMSWChar.h"
#include "qxTChar.h"
#include "qxXMLDom.h"
#include "winCrt.h"
// Null text gives an empty string. The duplicate is freed here once its characters are in the
// returned string.
static std::wstring wideOf(const TChar* text)
{
    MSWChar* wide = qxMSWChar_tcsDup(text ? text : TEXT(""));
    std::wstring out = wide ? wide : L"";
    dlmSystem_mdlFree(wide);
    return out;
}

int qxXMLDom_save(XmlDomRef dom, int options, const TChar* path, const MSWChar* styleSheet, const MSWChar* indentText,
                  const MSWChar* encoding, bool omitDeclaration, bool indent, bool writeBom, const TChar* folderLabel)
{
    if (!dom || !path)
        return QX_ERROR;
    TChar device[MAXDEVICELENGTH], directory[MAXDIRLENGTH], name[MAXNAMELENGTH], extension[MAXEXTENSIONLENGTH];
    TChar folder[MAXFILELENGTH];
    qxFile_parseName(path, device, directory, name, extension);
    qxFile_buildName(folder, device, directory, nullptr, nullptr);
    std::wstring widePath = wideOf(path), wideFolder = wideOf(folder);
    std::wstring freshPath = widePath + L".new";
    int status;
    // Each pass makes the folder, saves and renames; success leaves at once, and a failure builds
    // the prompt and asks. The folder is tried again on every pass, so a cause removed while the
    // prompt is open no longer counts. asked outlives the single pass, as errorMsg_askRetry gets
    // its address each time.
    for (int asked = 0;;)
    {
        std::wstring prompt;
        if (qxFile_ensurePathExists(folder, true) != 0)
        {
            status = QX_ERROR;
            prompt = L"ERROR: Couldn't create " + wideOf(folderLabel) + L" folder at location:\n '" + wideFolder +
                     L"'\n\nPlease check that you have the necessary privileges to create folders in this location.";
        }
        else
        {
            /* written beside and renamed over, so a save that fails leaves the old file */
            status = mdlXMLDom_save(dom, options, freshPath.c_str(), styleSheet, indentText, encoding, omitDeclaration,
                                    indent, writeBom);
            // The rename waits for a successful save, and its own failure becomes QX_ERROR so that
            // the prompt follows.
            if (status == SUCCESS && qxFile_renameOverW(freshPath.c_str(), widePath.c_str()) != 0)
                status = QX_ERROR;
            if (status == SUCCESS)
                return 0;
            // This removes what a failed save or rename left beside the target before the user is
            // asked; the next pass writes it anew.
            _wremove(freshPath.c_str());
            prompt = L"WARNING: Couldn't write to XML output file:\n '" + widePath +
                     L"'\n\nPlease check that you have write permissions to this location and that the file is not "
                     L"currently open in another application.";
        }
        prompt += L"\n\nRetry?";
        // Any answer but 3 ends the loop with the status of the latest pass.
        if (errorMsg_askRetry(&asked, -112, 3, prompt.c_str()) != 3)
            return status;
    }
}
