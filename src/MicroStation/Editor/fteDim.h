/* The option dialog of dimension and note features: its items follow the working copy's
   dimension checks, range switches and terminator types. */
#pragma once

struct MSDialog;

/* Brings the dimension or note option dialog into line with the working copy; clears the
   range switches and the uniform terminator scaling that cannot apply and sets the text
   size lock. Nothing for a null dialog. */
void fteDim_updateDialog(MSDialog* dialog);
