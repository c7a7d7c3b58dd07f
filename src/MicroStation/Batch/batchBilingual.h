/* Importing translated texts from a batch output file back into the drawings. */
#pragma once
#include <string>
#include <vector>
#include "qxTypes.h"

struct ScanStatisticsS;

/* Reads the batch output file and, record by record, replaces the bilingual text of the
   record's graphic group in its design file by a bilingual text with the record's two
   texts, keeping its place and options. Counts deleted elements, errors (unknown feature,
   no drawing scale) and imported texts into statistics (may be null). The design file open
   at the start is open again at the end. 0 when the last record was placed; QX_ERROR when
   the file cannot be opened, the reporting database cannot be attached again, or the last
   placement failed. */
int batch_importBilingualText(const WChar* inputFile, const WChar* databaseName, const WChar* fileDsnDirs,
                              ScanStatisticsS* statistics);

/* The fields of one line of that file appended to fields (at most wanted in all): each
   trimmed of blanks and tabs, optionally in double quotes (a doubled quote inside is one
   quote), ending at a comma or the line's end. */
void batchBilingual_readFields(const std::wstring& line, std::vector<std::wstring>& fields, size_t wanted);
