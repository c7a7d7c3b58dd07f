/* Drafting commands of the utility-company module. */
#pragma once

/* Frees the street-light decoration data read from the control files. */
void draftCmd_freeURDSLDec();
