/* The host's colour-table files: 256 red, green and blue triples, no header. */
#pragma once

#define MSAPIFILE_COLOURTABLE_SIZE 768

/* Fills rgb (768 bytes) from the colour-table file; 0, or 32768 for a null argument, a
   path that does not convert, a file that cannot be opened or one shorter than 768 bytes
   (rgb then untouched). */
int msapiFile_readColourTableToRGBArray(unsigned char* rgb, const char* path);
