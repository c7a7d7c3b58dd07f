/* The batch output file's record lines: one line per exported bilingual text group. */
#pragma once
#include <string>
#include "DgnPlatform.h"
#include "qxTypes.h"
#include "qxTextFile.h"
#include "draftText.h"

/* Writes one line "\"file\",\"text 1\",\"text 2\",\"feature\",\"symbology\",group, x, y, z":
   line feeds of the two texts become the two characters backslash and n (a backslash of
   theirs is written twice, so only a lone backslash before n stands for a line break), and a double
   quote inside any quoted field is written twice, so a reader splitting at commas outside
   quotes gets every field back whole. featureName and symbologyName may be null (empty).
   0; QX_ERROR when the origin, file, design file or record is missing or the line could
   not be written (a failed write is also reported by the file's close). element, filePos
   and model are the group's found text (not read here). */
int outputFile_exportElmdscr(MSElementDescr* element, const TChar* featureName, const TChar* symbologyName,
                             int graphicGroup, const DPoint3d* origin, QXTextFile* file, const WChar* designFile,
                             UInt32 filePos, DgnModelRefP model, const DRAFT_BILINGUAL_TEXT* record);

/* A text as a quoted field of that line (without the quotes): line feeds as "\\n", quotes
   doubled. */
std::wstring outputFile_quoteField(const std::wstring& text);
/* One of the two texts as such a field: as outputFile_quoteField, with every backslash
   written twice first. */
std::wstring outputFile_quoteText(const std::wstring& text);
