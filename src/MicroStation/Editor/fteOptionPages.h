/* The option pages' own rules: which items of the feature option dialogs (and of the
   conform change-criteria dialog that reuses them) are shown and enabled for the working
   copy, and which switches are cleared because they cannot apply. */
#pragma once
#include "qxTypes.h"

struct MSDialog;

/* the text-style components dialog */
#define FTEOPTIONS_DIALOG_StyleComponents 15

/* Runs the page rules after the editor's update: options is the current option dialog
   (null: none), tabPage its active tab page, criteria the change-criteria dialog when
   open. Changes the working copy where a switch cannot apply. */
void fteOptionPages_update(MSDialog* options, int tabPage, MSDialog* criteria);

/* The number of rules in a tag-value rule text: ';'-separated members, '"' quoting a
   separator; empty members do not count. */
int fteOptionPages_countTagRules(const char* rules);
