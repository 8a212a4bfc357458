/*
 * Drives setup.exe from another process through window messages and a polling loop. Start launches
 * it and waits for its dialog, whose handle `dialog_` every later call uses, so Start must succeed
 * first; PressOk relabels the OK button and posts the click; Next polls for a message box, the
 * dialog enabled again with "Retry", the process's end or the time-out; and Answer posts a button
 * to the box and waits for it to close. DriveInstall and DriveUninstall chain these calls into
 * whole runs, and OpenThroughShell closes the product window that a shell open starts.
 */
#include "tests/win/setup_session.h"

#include <shellapi.h>

#include <stdio.h>

#include "base/product_names.h"

namespace {

// The buffer is zeroed and holds 64 characters, so a failed read yields "" and a longer label is
// cut.
std::string ButtonText(HWND dialog, int id)
{
    char text[64] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

}  // namespace

// The narrow command line goes through the ANSI code page, so both overloads share one start path.
bool SetupSession::Start(const std::string& commandLine) { return Start(Widened(commandLine)); }

bool SetupSession::Start(const std::wstring& commandLine)
{
    if (!process_.Start(commandLine)) return false;
    // On failure the report shows the exit code from WaitExit(0), which is -1 while setup still
    // runs.
    dialog_ = WaitForDialog(process_, 30000);
    if (!dialog_)
        fprintf(stderr, "setup.exe: no dialog (it ended with code %ld, or 30 s passed: -1); on screen:\n%s",
                process_.WaitExit(0), ShownWindows().c_str());
    return dialog_ != nullptr;
}

void SetupSession::SetDestination(const std::string& text)
{
    // Sent, not posted: the text is in the edit box before PressOk. WM_SETTEXT is copied across
    // processes by the system, so a pointer into this process works.
    SendMessageA(GetDlgItem(dialog_, 1000), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void SetupSession::SetBox(int id, bool ticked)
{
    // BM_SETCHECK only sets the state; no click notification reaches setup, which sees the state
    // when it reads the box.
    SendMessageA(GetDlgItem(dialog_, id), BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void SetupSession::PressOk()
{
    // The command writes "Retry" when a run stops early; a different text before makes that
    // moment visible from here.
    SetDlgItemTextA(dialog_, IDOK, "OK ");
    // Posted, so this thread never blocks while setup works and shows its modal boxes; Next
    // observes the run instead.
    PostMessageA(dialog_, WM_COMMAND, IDOK, 0);
}

// Checks in this order on each pass: a message box, then Ready, then the process's end, whose 20
// ms wait is also the pause between passes. The unsigned subtraction of tick counts survives the
// counter wrapping.
SetupSession::Event SetupSession::Next(DWORD milliseconds, MessageBoxSeen* box)
{
    const DWORD start = GetTickCount();
    for (;;) {
        // Excluding `dialog_` keeps the main dialog itself from being taken for a message box.
        if (HWND found = FindDialogOf(process_.id, dialog_)) {
            box->window = found;
            box->caption = WindowText(found);
            char text[4096] = {};
            GetDlgItemTextA(found, 0xFFFF, text, sizeof text);
            box->text = text;
            box->yesNo = GetDlgItem(found, IDYES) != nullptr;
            return Box;
        }
        // The enabled state together with "Retry" tells a stopped run apart from a running one,
        // whose button still reads the "OK " set by PressOk.
        if (IsWindow(dialog_) && IsWindowEnabled(dialog_) && ButtonText(dialog_, IDOK) == "Retry") return Ready;
        if (WaitForSingleObject(process_.process, 20) == WAIT_OBJECT_0) return Exited;
        if (GetTickCount() - start > milliseconds) {
            fprintf(stderr, "setup.exe: no message box, retry or end within %lu ms; on screen:\n%s", milliseconds,
                    ShownWindows().c_str());
            return TimedOut;
        }
    }
}

void SetupSession::Answer(const MessageBoxSeen& box, int button)
{
    PostMessageA(box.window, WM_COMMAND, button, 0);
    // Waits up to 500 × 20 ms, 10 s, for the box to go, stopping early if setup ends.
    for (int i = 0; i < 500 && IsWindow(box.window); ++i) {
        if (WaitForSingleObject(process_.process, 20) == WAIT_OBJECT_0) break;
    }
}

void CloseProductStandIn()
{
    // Each pass closes one window of the product class, up to five. A window is asked to close
    // first and its process is ended with code 9 only after 10 s. When the process cannot be
    // opened, there is no wait, and the next pass may find the same window.
    for (int i = 0; i < 5; ++i) {
        HWND product = FindWindowA(names::kProductWindowClass, nullptr);
        if (!product) return;
        DWORD id = 0;
        GetWindowThreadProcessId(product, &id);
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id);
        PostMessageA(product, WM_CLOSE, 0, 0);
        if (process) {
            if (WaitForSingleObject(process, 10000) != WAIT_OBJECT_0) TerminateProcess(process, 9);
            CloseHandle(process);
        }
    }
}

bool OpenThroughShell(const char* verb, const std::string& file)
{
    // ShellExecuteA reports success with a value above 32.
    if (reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, verb, file.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) <= 32)
        return false;
    const bool started =
        WaitUntil([] { return FindWindowA(names::kProductWindowClass, nullptr) != nullptr; }, 30000);
    // Runs even when the wait failed, so a window that came up late is closed too; with no window
    // it returns at once.
    CloseProductStandIn();
    return started;
}

InstallOutcome DriveInstall(const std::string& setupExe, const std::string& destination, std::vector<int> yesNoAnswers,
                            bool retryThenCancel, const std::vector<std::pair<int, bool>>& boxes,
                            const std::function<bool(const MessageBoxSeen&, SetupSession&)>& beforeAnswer)
{
    return DriveInstall(Widened(setupExe), destination, std::move(yesNoAnswers), retryThenCancel, boxes, beforeAnswer);
}

InstallOutcome DriveInstall(const std::wstring& setupExe, const std::string& destination, std::vector<int> yesNoAnswers,
                            bool retryThenCancel, const std::vector<std::pair<int, bool>>& boxes,
                            const std::function<bool(const MessageBoxSeen&, SetupSession&)>& beforeAnswer)
{
    InstallOutcome outcome;
    SetupSession setup;
    // Quoted because the path may contain spaces and Start passes the command line on unchanged.
    if (!setup.Start(L"\"" + setupExe + L"\"")) return outcome;
    setup.SetDestination(destination);
    for (const auto& box : boxes) setup.SetBox(box.first, box.second);
    setup.PressOk();
    for (;;) {
        MessageBoxSeen box;
        outcome.last = setup.Next(60000, &box);
        if (outcome.last != SetupSession::Box) break;
        outcome.boxes.push_back(box);
        if (beforeAnswer && !beforeAnswer(box, setup)) break;
        int answer = IDOK;
        if (box.yesNo) {
            // Answers are used front first, one per question; once they run out, every further
            // question gets No.
            answer = yesNoAnswers.empty() ? IDNO : yesNoAnswers.front();
            if (!yesNoAnswers.empty()) yesNoAnswers.erase(yesNoAnswers.begin());
        }
        setup.Answer(box, answer);
    }
    // Only a run back at Retry is cancelled here. After a time-out, or after beforeAnswer stopped
    // the loop, WaitExit gives -1 if setup is still running 30 s later.
    if (outcome.last == SetupSession::Ready && retryThenCancel) PostMessageA(setup.Dialog(), WM_COMMAND, IDCANCEL, 0);
    outcome.exitCode = setup.WaitExit(30000);
    return outcome;
}

long DriveUninstall(const std::string& commandLine, int answer)
{
    SetupSession setup;
    if (!setup.Start(commandLine)) return -1;
    PostMessageA(setup.Dialog(), WM_COMMAND, IDOK, 0);
    // A message about what was left comes before the closing question.
    MessageBoxSeen box;
    do {
        // Any event other than a box, whether Ready, the process's end or a time-out, gives -2;
        // plain boxes get OK, and the loop ends once a question has been answered.
        if (setup.Next(120000, &box) != SetupSession::Box) return -2;
        setup.Answer(box, box.yesNo ? answer : IDOK);
    } while (!box.yesNo);
    return setup.WaitExit(30000);
}

std::string BoxTexts(const std::vector<MessageBoxSeen>& boxes)
{
    std::string all;
    for (const auto& b : boxes) all += "[" + b.caption + "] " + b.text + "\n";
    return all;
}
