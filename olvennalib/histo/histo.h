/* Document properties of version 8 design files (compound files), read without the host. */
#pragma once

/* Size of a value buffer: value texts are cut to 1023 bytes. */
#define HISTO_VALUE_SIZE 1024

/* The value of the first property of that name (exact, case included) in the summary,
   then the document-summary, then the user-defined set, as 8-bit text in value (which
   holds HISTO_VALUE_SIZE bytes); 1 when found, else 0 with value empty. Diagnostics go to
   standard output. */
int histo_getV8Prop(const char* designFilePath, const char* propertyName, char* value);
