/* The text entry dialog of the drafting text placement and its two modes. */
#include "toolsTextChoice.h"
#include <algorithm>
#include <cstring>
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlOutput.h"
#include "qxData.h"

namespace {

#define TOOLSTEXTCHOICE_ATTRIBUTES 0x10040
/* dialog units */
#define TOOLSTEXTCHOICE_DEFAULT_Width  246
// Just enough for the first opening: the multi-line text, which takes the height less 39, gets 3
// units.
#define TOOLSTEXTCHOICE_DEFAULT_Height 42
// Estimated width of one character, used to size the dialog to a text: 40 characters ask for 240
// units.
#define TOOLSTEXTCHOICE_CHAR_Width     6
/* pixels, as the host reports a size the user drags to */
#define TOOLSTEXTCHOICE_MIN_Width      180
// Heights are cut down to a multiple of this. The snapping starts at 42, three steps, so the
// smallest snapped height is 42 and anything lower becomes 36.
#define TOOLSTEXTCHOICE_HEIGHT_Step    14
#define TOOLSTEXTCHOICE_HEIGHT_SnapFrom 42
#define TOOLSTEXTCHOICE_HEIGHT_Low     36
/* a corner value that needs no new layout */
#define TOOLSTEXTCHOICE_CORNER_NoLayout 4

// A reference into the global settings: what is written through it is what the next opening of the
// dialog reads.
DICTIONARY_SETTINGS_TOOLS_DRAFTTEXTSETTINGS& textChoiceRecord()
{
    return gSettings.dialog.tools.draftTextSettings;
}

DialogItem* textChoiceItem(MSDialog* db, UInt32 type, Int32 id)
{
    return mdlDialog_itemGetByTypeAndId(db, type, id, 0);
}

void textChoiceShowItem(MSDialog* db, DialogItem* item, bool show)
{
    // A dialog without the item is accepted, so callers can pass the result of a lookup unchecked.
    if (!item)
        return;
    if (show)
        mdlDialog_itemShow(db, item->itemIndex, true);
    else
        mdlDialog_itemHide(db, item->itemIndex, true);
}

/* the other mode's item hidden before this mode's is shown */
void textChoiceShowMode(MSDialog* db)
{
    // Any value other than the multi-line one counts as single line.
    const bool  multiLine = textChoiceRecord().TextMode == TOOLSTEXTCHOICE_MODE_MultiLine;
    DialogItem* lines = textChoiceItem(db, RTYPE_MLText, TOOLSTEXTCHOICE_ITEM_MLText);
    DialogItem* combo = textChoiceItem(db, RTYPE_ComboBox, TOOLSTEXTCHOICE_ITEM_Combo);
    textChoiceShowItem(db, multiLine ? combo : lines, false);
    textChoiceShowItem(db, textChoiceItem(db, RTYPE_ButtonGroup, TOOLSTEXTCHOICE_ITEM_Mode), true);
    textChoiceShowItem(db, multiLine ? lines : combo, true);
}

/* the items for a dialog of that size in pixels */
void textChoiceLayout(MSDialog* db, int widthPixels, int heightPixels)
{
    // Sizes arrive in pixels but item extents are in dialog units, so both are converted before
    // the arithmetic.
    const int width = mdlDialog_toDCoord(db, widthPixels);
    const int height = mdlDialog_toDCoord(db, heightPixels);
    /* the smallest heights leave no room for the multi-line text: it shrinks to nothing */
    if (DialogItem* lines = textChoiceItem(db, RTYPE_MLText, TOOLSTEXTCHOICE_ITEM_MLText))
    {
        // The item's own extent is the starting point, so the x position stays as it was.
        Sextent extent = lines->extent;
        extent.y = 27;
        extent.width = Int16(std::max(0, width - 6));
        // 39 is the top of 27 plus 12 left below: a dialog 84 units high gives a text of 45. Below
        // 39 the difference would be negative, hence the floor of 0.
        extent.height = Int16(std::max(0, height - 39));
        mdlDialog_itemSetExtent(db, lines->itemIndex, &extent, false);
    }
    if (DialogItem* combo = textChoiceItem(db, RTYPE_ComboBox, TOOLSTEXTCHOICE_ITEM_Combo))
    {
        Sextent extent = combo->extent;
        // Only the width follows the dialog: 246 units give a combo box of 204.
        extent.width = Int16(std::max(0, width - 42));
        mdlDialog_itemSetExtent(db, combo->itemIndex, &extent, false);
    }
    if (DialogItem* mode = textChoiceItem(db, RTYPE_ButtonGroup, TOOLSTEXTCHOICE_ITEM_Mode))
    {
        Sextent extent = mode->extent;
        // The button group keeps its size and moves with the right edge, 36 units from it: at 246
        // it stands at 210.
        extent.x = Int16(width - 36);
        mdlDialog_itemSetExtent(db, mode->itemIndex, &extent, false);
    }
    // The items are shown after they have their new extents. It also makes a layout enough to
    // switch between the two modes.
    textChoiceShowMode(db);
}

/* a size the user drags to: a least width, and heights in whole steps */
void textChoiceSnap(int& widthPixels, int& heightPixels)
{
    // Example: 100 by 55 becomes 180 by 42, since 55 / 14 is 3 in whole numbers; a height of 56
    // stays and 41 becomes 36.
    widthPixels = std::max(widthPixels, TOOLSTEXTCHOICE_MIN_Width);
    heightPixels = heightPixels >= TOOLSTEXTCHOICE_HEIGHT_SnapFrom
                       ? heightPixels / TOOLSTEXTCHOICE_HEIGHT_Step * TOOLSTEXTCHOICE_HEIGHT_Step
                       : TOOLSTEXTCHOICE_HEIGHT_Low;
}

/* the window set to a size in pixels; the host sends it through WINDOWMOVING, which snaps,
   remembers and lays out */
void textChoiceSize(MSDialog* db, int widthPixels, int heightPixels)
{
    // The present extent is read for its origin, so the window grows or shrinks from there. The
    // corner is inclusive: 180 pixels from origin 100 end at 279, hence the - 1.
    BSIRect extent{};
    mdlWindow_extentGet(&extent, db);
    extent.corner = {extent.origin.x + widthPixels - 1, extent.origin.y + heightPixels - 1};
    mdlWindow_extentSet(db, &extent);
}

void textChoiceWindowMoving(DialogMessage* message)
{
    if (message->u.windowMoving.whichCorners == TOOLSTEXTCHOICE_CORNER_NoLayout)
    {
        message->msgUnderstood = false;
        return;
    }
    // References into the message, so the snapped size goes back to the host as the size to use.
    int& width = message->u.windowMoving.newWidth;
    int& height = message->u.windowMoving.newHeight;
    textChoiceSnap(width, height);
    DICTIONARY_SETTINGS_TOOLS_DRAFTTEXTSETTINGS& record = textChoiceRecord();
    // Stored after the snap, so the remembered size is one that snaps to itself.
    record.LastWindowWidthInPixels = width;
    record.LastWindowHeightInPixels = height;
    textChoiceLayout(message->db, width, height);
    message->u.windowMoving.handled = true;
}

void textChoiceInit(MSDialog* db)
{
    DICTIONARY_SETTINGS_TOOLS_DRAFTTEXTSETTINGS& record = textChoiceRecord();
    // Either value missing replaces both, since a width and a height belong to one size. The
    // defaults are in dialog units and the record is in pixels.
    if (record.LastWindowWidthInPixels <= 0 || record.LastWindowHeightInPixels <= 0)
    {
        record.LastWindowWidthInPixels = mdlDialog_toPixels(db, TOOLSTEXTCHOICE_DEFAULT_Width);
        record.LastWindowHeightInPixels = mdlDialog_toPixels(db, TOOLSTEXTCHOICE_DEFAULT_Height);
    }
    /* the window's own size is the remembered one: a pixel more would widen it at every opening */
    textChoiceSize(db, record.LastWindowWidthInPixels, record.LastWindowHeightInPixels);
    // The record is read again here: setting the size can have passed through
    // textChoiceWindowMoving, which stores the snapped values.
    textChoiceLayout(db, record.LastWindowWidthInPixels, record.LastWindowHeightInPixels);
}

} // namespace

void toolsHooks_textChoiceDialog(DialogMessage* message)
{
    // Taken as understood from the start; the default case takes it back for messages left to the
    // host.
    message->msgUnderstood = true;
    MSDialog* db = message->db;
    switch (message->messageType)
    {
    case DIALOG_MESSAGE_CREATE:
        // Or-ed in, so the attributes the dialog already has remain.
        mdlDialog_attributesSet(db, mdlDialog_attributesGet(db) | TOOLSTEXTCHOICE_ATTRIBUTES);
        break;
    case DIALOG_MESSAGE_INIT:
        textChoiceInit(db);
        break;
    case DIALOG_MESSAGE_FOCUSIN:
        if (DialogItem* lines = textChoiceItem(db, RTYPE_MLText, TOOLSTEXTCHOICE_ITEM_MLText))
            mdlDialog_focusItemIndexSet(db, lines->itemIndex, true);
        break;
    case DIALOG_MESSAGE_WINDOWMOVING:
        textChoiceWindowMoving(message);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void toolsTextChoice_showMode(MSDialog* db)
{
    if (!db)
        return;
    textChoiceShowMode(db);
    // The button has to be synchronised because the mode may have been changed in the record by
    // code, not by a click on it.
    if (DialogItem* mode = textChoiceItem(db, RTYPE_ButtonGroup, TOOLSTEXTCHOICE_ITEM_Mode))
        mdlDialog_itemSynch(db, mode->itemIndex);
}

void toolsHooks_textChoiceMode(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_STATECHANGED:
    {
        /* the mode already shown chosen again: the texts typed stay */
        if (!message->u.stateChanged.reallyChanged)
            break;
        MSDialog*                                    db = message->db;
        DICTIONARY_SETTINGS_TOOLS_DRAFTTEXTSETTINGS& record = textChoiceRecord();
        // A reference to the array, not a pointer, so that sizeof chosen below is the size of the
        // whole field.
        char (&chosen)[sizeof gSettings.dialog.chooseText.cTextA] = gSettings.dialog.chooseText.cTextA;
        // Bounded by the field, which may be filled to its end without a terminator.
        const int chars = int(strnlen(record.String1, sizeof record.String1));
        int       width = 0, height = 0;
        if (record.TextMode == TOOLSTEXTCHOICE_MODE_MultiLine)
        {
            // One character more than the field holds, so a completely filled field still gets its
            // terminator.
            MSWChar text[sizeof chosen + 1];
            qxData_wideFromCp1252Field(text, sizeof chosen + 1, chosen, sizeof chosen);
            if (DialogItem* lines = textChoiceItem(db, RTYPE_MLText, TOOLSTEXTCHOICE_ITEM_MLText))
                mdlDialog_itemSetStringValue(db, lines->itemIndex, text);
            // Sized to the predefined text within limits: 10 characters give 60, raised to 150; 50
            // give 300; 100 give 600, cut to 450.
            width = std::clamp(TOOLSTEXTCHOICE_CHAR_Width * chars, 150, 450);
            height = 84;
        }
        else if (size_t(chars) >= sizeof chosen)
        {
            /* cut, another text would be placed */
            record.TextMode = TOOLSTEXTCHOICE_MODE_MultiLine;
            // The button already shows the single line by now. The mode was put back in the
            // record, so the items and the button are set to it again; the dialog's size and the
            // chosen text stay.
            toolsTextChoice_showMode(db);
            mdlOutput_error(L"The text is longer than a single line holds (254 characters): it stays in Multiple lines");
            break;
        }
        else
        {
            // The branch above has ruled out texts that fill the field, so the terminator after
            // the copy still fits.
            std::memcpy(chosen, record.String1, size_t(chars));
            chosen[chars] = '\0';
            // The upper limit is lower than for several lines: 60 characters ask for 360 and get
            // 300.
            width = std::clamp(TOOLSTEXTCHOICE_CHAR_Width * chars, 150, 300);
            height = 30;
        }
        // No items are switched here: the new size passes through textChoiceWindowMoving, whose
        // layout ends by showing the items of the new mode.
        textChoiceSize(db, mdlDialog_toPixels(db, width), mdlDialog_toPixels(db, height));
        /* the host reports only the user's changes of state */
        mdlDialog_itemsSynch(db);
        break;
    }
    default:
        message->msgUnderstood = false;
        break;
    }
}
