/* The modal text prompt (dialog 66): a title, a prompt, a default text and the patterns the
   entry must meet. */
#pragma once
#include "DgnPlatform.h"

struct DIALOG_TEXTPROMPT
{
    const wchar_t*  title;
    const wchar_t*  prompt;
    const wchar_t*  patterns;        /* separated as below, double quote as quote; null: any text */
    const wchar_t*  separator;       /* between the patterns, shown as given; null: the backquote,
                                        shown as "; " */
    const wchar_t*  blanks;          /* trimmed from each pattern, or null */
    int             wildcardLevel;
    bool            caseSensitive;
    bool            validate;        /* OK checks the entry against the patterns */
    const wchar_t*  helpText;        /* or null, 511 characters */
    const wchar_t*  helpFile;        /* the document the prompt's help opens, or null; 255 characters */
    const wchar_t*  labels[5];       /* short labels, 31 characters each, or null */
    MSElementDescr* element;         /* highlighted while the prompt is open, or null */
    DgnModelRefP    model;
    const wchar_t*  suggestions;     /* offered texts, one a line (double quote as quote), or null */
};

/* The request the prompt is open for, null while it is closed. */
const DIALOG_TEXTPROMPT* dialogText_activeRequest();

/* The longest text the prompt takes. */
#define DIALOG_TEXTPROMPT_MAXLENGTH 1023

/* text: in the default, out the entered text, whole: it holds maxLength + 1 characters
   (maxLength 1 to DIALOG_TEXTPROMPT_MAXLENGTH). A default longer than maxLength is never
   offered cut: it is refused with a warning (logged in a non-graphical run). OK on an entry
   longer than maxLength warns and opens the prompt again with the entry as typed.
   0 on OK; 0x8000 on Cancel, a missing buffer, a maxLength out of range or a refused default. */
int dialog_getTextModal(wchar_t* text, int maxLength, const DIALOG_TEXTPROMPT* prompt);

/* Dialog hook of the prompt (HOOKID_TextPrompt): puts the title on the window. */
void dialogText_promptHook(void* message);
