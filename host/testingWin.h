/* Test hooks of the stand-in's Windows services. */
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace hostTesting {
/* Resolves the drive letter to a folder of this machine; an empty folder removes it. */
void mapDrive(wchar_t letter, const std::string& folder);

/* The ODBC data-source selection dialog: each showing takes the next answer, a connect
   string or a cancel (std::nullopt); with none queued it is cancelled. */
void pushDataSourceAnswer(std::optional<std::wstring> connect);
void clearDataSourceAnswers();
int  dataSourceDialogCount();

/* Text sent to the debugger (OutputDebugStringW), the most recent 256 pieces. */
const std::vector<std::wstring>& debugOutput();
void clearDebugOutput();

/* The user's decimal separator as GetLocaleInfoW reports it; std::nullopt reads the
   environment again. */
void setDecimalSeparator(std::optional<std::wstring> separator);
}
