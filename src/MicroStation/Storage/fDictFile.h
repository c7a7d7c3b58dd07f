/* Inside the dictionary-file module: the header as read, line and count readers, and the
   conversion of the file's 8-bit texts from the code page it names. */
#pragma once
#include <cstdio>
#include <string>
#include <vector>
#include "qxTypes.h"

struct QXLIB_SYMBOLOGYFEATURE;

/* the column-count field of a dictionary must stay below this */
#define FDICT_COLUMN_LIMIT 25945

struct FDictHeader
{
    std::string              productLine;   /* line 1 with its line feed */
    int                      format = 0;
    std::vector<std::string> lines;         /* the header lines after line 1 but the checksum, line feeds kept */
    bool                     hasChecksum = false;
    bool                     crLf = false;          /* the checksum line ended in CR LF */
    UInt32                   checksum = 0;
    bool                     hasCounts = false;
    Int32                    columnCount = 0;
    Int32                    featureCount = 0;
    std::string              version;
    std::string              vornel = "VORNEL=False";
    std::string              codePage;
    std::string              decimal;
};

/* The header of an open file, leaving the file after the counts (format 2 to 4). 0, or
   QX_ERROR for a file that is not a dictionary or whose line 1 claims fewer header lines
   than its format has; a format outside 2 to 4 stops after the header lines with 0. */
int  fDictFile_readHeader(FILE* file, FDictHeader& header);
/* One line with its line feed (the last line may lack it), a CR LF end read as LF (crLf,
   when given, says whether it was); false at the end of the file. */
bool fDictFile_readLine(FILE* file, std::string& line, bool* crLf = nullptr);
/* crLf: the file's line ends are CR LF, so a CR LF pair in the bytes stands for a LF */
bool fDictFile_readInt32(FILE* file, Int32& value, bool crLf = false);
/* the text without its line feed (and carriage return) */
std::string fDictFile_withoutLineEnd(std::string text);

/* The code page a header's code-page text names: the digits after the last "." of a
   Windows locale name, the charset of a POSIX name; "C" or empty is 1252, and so is an
   unknown one (with a log line when asked). */
UInt32 fDictFile_codePageOf(const std::string& name, bool logUnknown);
/* The file's 8-bit text in that code page as wide text. */
std::wstring fDictFile_toWide(const std::string& bytes, UInt32 codePage);
/* The same into wide, whose buffer a reader of many lines keeps. */
void fDictFile_toWideInto(const std::string& bytes, UInt32 codePage, std::wstring& wide);
/* The same into a Windows-1252 record field of size bytes ('?' for what 1252 lacks). */
void fDictFile_toRecordText(char* field, size_t size, const std::string& bytes, UInt32 codePage);

/* The dictionary loader; with tell, a table that does not load is named in one ERROR with
   the reason, and one that loads with rows read loosely in one WARNING listing them. */
int fDictFile_load(QXLIB_SYMBOLOGYFEATURE* target, int positionId, const wchar_t* path, const int* minMajor,
                   const int* minMinor, const int* minBuild, bool tell);
