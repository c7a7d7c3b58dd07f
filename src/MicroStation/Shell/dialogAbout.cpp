/* The About dialog's hooks: its picture is read once and kept until the item goes. */
#include <string>
#include "dialog.h"
#include "mdlFile.h"
#include "mdlHeap.h"
#include "mdlImage.h"
#include "mdlSystem.h"
#include "qxImage.h"
#include "qxTypes.h"

// Pixels owned by this file; null means not loaded. The size below is valid only while this is
// set.
static UInt8*  s_picture;
static Point2d s_pictureSize;

// Creation and destruction are accepted without any work; all other messages are handed back as
// not understood.
void aboutHooks_dialog(void* message)
{
    auto* m = static_cast<DialogMessage*>(message);
    if (m->messageType != DIALOG_MESSAGE_CREATE && m->messageType != DIALOG_MESSAGE_DESTROY)
        m->msgUnderstood = false;
}

static bool aboutHooks_fileExists(const std::wstring& path)
{
    UInt32 attributes = 0;
    return mdlFile_getFileAttributes(path.c_str(), &attributes) == SUCCESS;
}

/* The picture file in the documentation folder, or the shorter-named one when the first
   is missing. */
static std::wstring aboutHooks_picturePath()
{
    WString folder;
    msMacro_expandMacroExpression(&folder, L"$(_QUILLMARSH_DOCS_DIR)", 1);
    // A separator is added only where one is missing: C:/docs becomes C:/docs/, while an empty
    // folder stays empty and does not turn into the root.
    if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\')
        folder += L'/';
    std::wstring first = folder + L"HTMLExtras/About Quillmarsh for MicroStation.jpg";
    // The second name is returned unchecked; if it is missing too, the read fails and nothing is
    // drawn.
    return aboutHooks_fileExists(first) ? first : folder + L"HTMLExtras/Quillmarsh About.jpg";
}

static void aboutHooks_drawPicture(DialogItemMessage* m)
{
    const BSIRect& rect = m->dialogItemP->rect;
    if (!s_picture)
    {
        std::wstring path = aboutHooks_picturePath();
        int type = 0;
        // Both corners are part of the rectangle, hence the + 1: from 10 to 109 is 100 pixels.
        Point2d wanted = {rect.corner.x - rect.origin.x + 1, rect.corner.y - rect.origin.y + 1};
        if (mdlImage_typeFromFile(&type, path.c_str()) != SUCCESS ||
            qxImage_readFileToRGB(&s_picture, &s_pictureSize, path.c_str(), type, &wanted, nullptr) != SUCCESS)
        {
            // Stays null after a failure, so the next draw message tries again.
            s_picture = nullptr;
            return;
        }
    }
    mdlWindow_rgbDataDrawClipped(m->db, &rect, s_picture, s_pictureSize.x, s_pictureSize.y, nullptr);
}

void aboutHooks_picture(void* message)
{
    auto* m = static_cast<DialogItemMessage*>(message);
    switch (m->messageType)
    {
    case DITEM_MESSAGE_DRAW:
        aboutHooks_drawPicture(m);
        break;
    case DITEM_MESSAGE_DESTROY:
        dlmSystem_mdlFree(s_picture);
        // Cleared so that a later draw reloads the picture instead of using freed memory.
        s_picture = nullptr;
        break;
    default:
        m->msgUnderstood = false;
        break;
    }
}
