/* The About dialog's link buttons: each opens one of the maker's pages. */
#include "admin.h"
#include "mdlDialog.h"

// Each address is found by a button's offset from ABOUT_ITEMID_FirstLink, so the table must keep
// the order of the item ids and reach to ABOUT_ITEMID_LastLink; the chosen address is then queued
// as a host command.
static const wchar_t* const s_pages[] = {
    L"https://www.olvenna.example/quillmarsh",          L"https://www.olvenna.example/support",
    L"https://www.olvenna.example/downloads",           L"https://www.olvenna.example/training",
    L"https://www.olvenna.example/contact",
};

void aboutHooks_linkButtons(void* message)
{
    auto* m = static_cast<DialogItemMessage*>(message);
    Int32 id = m->dialogItemP ? m->dialogItemP->id : 0;
    if (m->messageType != DITEM_MESSAGE_BUTTON || id < ABOUT_ITEMID_FirstLink || id > ABOUT_ITEMID_LastLink)
    {
        m->msgUnderstood = false;
        return;
    }
    mdlDialog_cmdNumberQueue(true, 0x0307000000000000ULL, s_pages[id - ABOUT_ITEMID_FirstLink], nullptr);
}
