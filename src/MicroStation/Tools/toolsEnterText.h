/* Entering and editing texts against allowed patterns. */
#pragma once
#include "qxTypes.h"

/* Edits a list of patterns (members joined with separator) in the shared editable list box
   "Allowed String Patterns" with its New, Delete and Modify buttons. text is a dynamic
   string (qxStringDynamic handle); on OK it receives the edited list, cut to at most 255
   characters at a whole member, and 0 is returned; otherwise QX_ERROR and text unchanged. */
int toolsEnterText_editStringPatterns(TChar** text, TChar separator, int wildcardLevel);

/* The Enter Text dialog (66) of dialog_getTextModal: its items and hooks. */
#define TOOLSENTERTEXT_HOOK_Dialog  0xa06d
#define TOOLSENTERTEXT_HOOK_Combo   0xa066
#define TOOLSENTERTEXT_HOOK_Preview 0xa08f
#define TOOLSENTERTEXT_HOOK_Prompt  0xa128
#define TOOLSENTERTEXT_ITEM_Combo   38053
#define TOOLSENTERTEXT_ITEM_Prompt  40427
#define TOOLSENTERTEXT_ITEM_Preview 40671
struct DialogMessage;
struct DialogItemMessage;
/* creation marks the dialog; initialisation puts the request's title on it and, with a
   prompt, makes it 600 by 207 dialog units */
void toolsEnterTextHooks_dialog(DialogMessage* message);
/* offers the suggestions that meet a template, "-", then the templates; each change and
   synchronisation enables OK only while a text that must match does */
void toolsEnterTextHooks_comboBox(DialogItemMessage* message);
/* draws the request's element into the item, or the background without one */
void toolsEnterTextHooks_generic(DialogItemMessage* message);
/* shows the request's prompt */
void toolsEnterTextHooks_mlineText(DialogItemMessage* message);
/* The help of the open Enter Text dialog: the request's help target queued, quoted, to be
   run as a program; else the templates and the level's hints in a message box. */
void cmd_entertext_help(const MSWChar* unparsed);
