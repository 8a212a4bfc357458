#include "tests/win/process.h"

#include <tlhelp32.h>

#include <vector>

std::wstring Widened(const std::string& text)
{
    std::wstring wide(text.size() + 1, L'\0');
    wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], static_cast<int>(wide.size())) - 1));
    return wide;
}

bool ChildProcess::Start(const std::string& commandLine, const char* directory)
{
    const std::wstring folder = directory ? Widened(directory) : L"";
    return Start(Widened(commandLine), directory ? folder.c_str() : nullptr);
}

bool ChildProcess::Start(const std::wstring& commandLine, const wchar_t* directory)
{
    Close();
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, directory, &startup, &info))
        return false;
    // Wine 8 starts a Linux program detached and reports success with no process handle and
    // whatever its stack held in place of the thread handle; closing that value closed a handle
    // of this process's own (the key behind HKEY_CURRENT_USER, once), and every later case met
    // the loss. Only a real start hands over a thread handle to close.
    if (info.hProcess) CloseHandle(info.hThread);
    process = info.hProcess;
    id = info.dwProcessId;
    return true;
}

long ChildProcess::WaitExit(DWORD milliseconds)
{
    if (!process || WaitForSingleObject(process, milliseconds) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return static_cast<long>(code);
}

void ChildProcess::Close()
{
    // A process a test started does not outlive it: a setup.exe left waiting would hold the
    // single-instance guard, so that every later one exits at once, and, like any program left
    // running, keep the test runner waiting for the output it shares until its own time limit.
    if (process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process, 9);
        WaitForSingleObject(process, 5000);
    }
    if (process) CloseHandle(process);
    process = nullptr;
    id = 0;
}

namespace {

struct Search {
    DWORD processId;
    HWND except;
    HWND found;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM param)
{
    Search* search = reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && window != search->except && IsWindowVisible(window) &&
        ClassOf(window) == "#32770") {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

struct Count {
    const char* caption;
    int count;
};

BOOL CALLBACK CountCaption(HWND window, LPARAM param)
{
    Count* count = reinterpret_cast<Count*>(param);
    if (IsWindowVisible(window) && WindowText(window) == count->caption) ++count->count;
    return TRUE;
}

}  // namespace

HWND FindDialogOf(DWORD processId, HWND except)
{
    Search search = {processId, except, nullptr};
    EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > milliseconds) return false;
        Sleep(20);
    }
    return true;
}

HWND WaitForDialog(const ChildProcess& child, DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    // The dialog exists once the new process first waits for input.
    WaitForInputIdle(child.process, milliseconds);
    for (;;) {
        if (HWND dialog = FindDialogOf(child.id)) return dialog;
        if (GetTickCount() - start > milliseconds) return nullptr;
        // Wakes early when the process ends instead of showing a dialog.
        if (WaitForSingleObject(child.process, 20) == WAIT_OBJECT_0) return nullptr;
    }
}

std::string WindowText(HWND window)
{
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string ClassOf(HWND window)
{
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// A named CALLBACK function: a lambda converts only to a __cdecl pointer, and i686's
// WNDENUMPROC is __stdcall.
static BOOL CALLBACK DescribeShown(HWND window, LPARAM param)
{
    char text[1024] = {};
    GetDlgItemTextA(window, 0xFFFF, text, sizeof text);
    if (IsWindowVisible(window)) *reinterpret_cast<std::string*>(param) += "[" + WindowText(window) + "] " + text + "\n";
    return TRUE;
}

std::string ShownWindows()
{
    std::string shown;
    EnumWindows(DescribeShown, reinterpret_cast<LPARAM>(&shown));
    return shown.empty() ? "no window\n" : shown;
}

int CountWindows(const char* caption)
{
    Count count = {caption, 0};
    EnumWindows(CountCaption, reinterpret_cast<LPARAM>(&count));
    return count.count;
}

int EndChildrenOf(DWORD parentId, const char* exeName)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    int ended = 0;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if ((parentId && entry.th32ParentProcessID != parentId) || lstrcmpiA(entry.szExeFile, exeName) != 0) continue;
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
        if (!process) continue;
        if (TerminateProcess(process, 0)) ++ended;
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    return ended;
}

HWND MakeStandInDialog(const char* className, WNDPROC procedure)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass);
    return CreateWindowExA(0, className, "Install Zevrin", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

void DiscardMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

std::string RunningPrograms()
{
    std::string running;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return running;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        running += std::string(entry.szExeFile) + " " + std::to_string(entry.th32ProcessID) + "\n";
    CloseHandle(snapshot);
    return running;
}
