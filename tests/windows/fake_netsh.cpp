// Stands in for Windows' netsh.exe in the wine prefix of the installer's
// checks: appends its command line (UTF-8, one line) to the file that
// NORVANE_FAKE_NETSH_LOG names and answers as netsh does: 1 to a delete
// (as when no rule matched), 0 to an add, or 1 when NORVANE_FAKE_NETSH_REFUSE
// is set (as for a user without the right).

#include <cwchar>
#include <string>

#include <windows.h>

int main()
{
    const std::wstring line = GetCommandLineW();
    wchar_t log[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"NORVANE_FAKE_NETSH_LOG", log, MAX_PATH) > 0) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string text(static_cast<size_t>(size > 0 ? size - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, text.data(), size, nullptr, nullptr);
        text += "\r\n";
        const HANDLE file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
            CloseHandle(file);
        }
    }
    if (line.find(L" delete ") != std::wstring::npos)
        return 1;
    if (line.find(L" add ") != std::wstring::npos)
        return GetEnvironmentVariableW(L"NORVANE_FAKE_NETSH_REFUSE", nullptr, 0) > 0 ? 1 : 0;
    return 0;
}
