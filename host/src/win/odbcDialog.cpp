/* The data-source selection dialog and debugger output, headless: the dialog takes its
   answer from a script; debugger text is kept for tests to read. */
#include <algorithm>
#include <cwchar>
#include <deque>
#include <optional>
#include <string>
#include <vector>
#include "host/testingWin.h"
#include "winOdbc.h"

namespace {
std::deque<std::optional<std::wstring>> gAnswers;
int gShown = 0;
std::vector<std::wstring> gDebugOutput;
const size_t kDebugLines = 256;   /* a debugger window scrolls too */
}

int winOdbc_selectDataSource(const MSWChar* /*initial*/, MSWChar* connect, int size)
{
    ++gShown;
    if (gAnswers.empty())
        return 0;
    std::optional<std::wstring> answer = std::move(gAnswers.front());
    gAnswers.pop_front();
    if (!answer || !connect || size <= 0)
        return 0;
    size_t n = std::min(answer->size(), static_cast<size_t>(size - 1));
    std::wmemcpy(connect, answer->data(), n);
    connect[n] = 0;
    return 1;
}

void OutputDebugStringW(const MSWChar* text)
{
    if (!text)
        return;
    if (gDebugOutput.size() == kDebugLines)
        gDebugOutput.erase(gDebugOutput.begin());
    gDebugOutput.emplace_back(text);
}

namespace hostTesting {
void pushDataSourceAnswer(std::optional<std::wstring> connect) { gAnswers.push_back(std::move(connect)); }
void clearDataSourceAnswers() { gAnswers.clear(); }
int  dataSourceDialogCount() { return gShown; }
const std::vector<std::wstring>& debugOutput() { return gDebugOutput; }
void clearDebugOutput() { gDebugOutput.clear(); }
} // namespace hostTesting
