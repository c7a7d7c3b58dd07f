/* The text entry dialog of the drafting text placement: a single-line combo box or a
   multi-line text, switched by a button group. */
#pragma once

#define TOOLSTEXTCHOICE_HOOK_Dialog 0xa142
#define TOOLSTEXTCHOICE_HOOK_Mode   0xa143
#define TOOLSTEXTCHOICE_ITEM_MLText 40424   /* mode 1 */
#define TOOLSTEXTCHOICE_ITEM_Combo  38053   /* any other mode */
#define TOOLSTEXTCHOICE_ITEM_Mode   42104
#define TOOLSTEXTCHOICE_MODE_MultiLine 1

struct DialogMessage;
struct DialogItemMessage;
/* Creation marks the dialog; initialisation gives it its remembered size (246 by 42 dialog
   units the first time) and shows the mode's items; a focus request focuses the multi-line
   text; a size the user drags to is kept at least 180 pixels wide and its height snapped
   (below 42: 36, else down to a multiple of 14), remembered and laid out. */
void toolsHooks_textChoiceDialog(DialogMessage* message);
/* A mode the user chooses: multi-line takes the chosen text into the multi-line text,
   single-line takes the predefined text into the chosen text; the dialog is sized to the
   predefined text and laid out. A predefined text longer than the chosen text holds (254
   characters) keeps the multi-line mode, with a message. */
void toolsHooks_textChoiceMode(DialogItemMessage* message);
struct MSDialog;
/* The items of the record's mode shown (the other mode's hidden) and the mode button set to it. */
void toolsTextChoice_showMode(MSDialog* db);
