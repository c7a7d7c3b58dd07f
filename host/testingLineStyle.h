/* Test hooks of line styles, input messages, fonts and text styles. Only tests call these. */
#pragma once
#include <string>
#include <vector>
#include "mdlFont.h"
#include "mdlInput.h"
#include "mdlTypes.h"

namespace hostTesting {

/* Input-queue messages sent with mdlInput_sendMessage, in order, byte for byte. */
struct InputMessageRecord
{
    std::vector<UInt8> bytes;
    int                position;
};
const std::vector<InputMessageRecord>& inputMessages();
void clearInputMessages();

/* Synonym ids passed to mdlDialog_synonymsSynch, in order. */
const std::vector<Int32>& synonymsSynched();
void clearSynonymsSynched();

/* Fonts installed on this system (DgnFontManager::FindSystemFont); none until added. */
void addSystemFont(const std::wstring& name, DgnFontType type);
void clearSystemFonts();

/* The override flags the active text style was set with (0 without). */
UInt64 activeTextStyleOverrides();

} // namespace hostTesting
