/* What the standards module's folder functions and its key-ins share. */
#pragma once
#include <string>
#include <vector>
#include "qxTypes.h"

struct RawItemHdr;

/* The standards folder joined with the name. */
std::wstring standard_folderOf(const wchar_t* name);
/* The messages for an invalid standard name, in the order they are shown (a name with an
   invalid character before any letter or digit gets two); none when valid. */
std::vector<std::wstring> standard_checkName(const std::wstring& name);
/* The first selected row of the list, -1 for none. */
int standard_selectedRow(RawItemHdr* list);

/* A path as TChar text. */
struct TCharText
{
    TChar text[MAXFILELENGTH];
};
TCharText standard_tchar(const std::wstring& wide);
