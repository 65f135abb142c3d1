#include "Console_text.h"

#include <cstdlib>
#include <windows.h>

namespace {

UINT codePageBefore = 0;

} // namespace

void WriteUtf8ToConsole()
{
    codePageBefore = ::GetConsoleOutputCP();
    // 0: no console (output to a pipe or a file takes the bytes as they are).
    if (codePageBefore == 0 || codePageBefore == CP_UTF8)
        return;
    ::SetConsoleOutputCP(CP_UTF8);
    // The console outlives us: leave it as we found it.
    std::atexit([] { ::SetConsoleOutputCP(codePageBefore); });
}
