// The real setup.exe on Windows that speaks another ANSI code page: run once per code page of
// tests/code_pages.h by its own ctest entry, which sets LC_ALL (Wine takes the process's ANSI code
// page from it, and setup.exe and the product inherit it) and ZV_CODE_PAGE. The source folder,
// the destination and the user's Start Menu and StartUp folders are named in that code page.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "base/process_win32.h"
#include "paths/special_folders.h"
#include "tests/buffer_checks.h"
#include "tests/code_pages.h"
#include "tests/win/end_to_end.h"
#include "tests/win/import_patch.h"
#include "tests/win/link_reader.h"
#include "tests/win/results_log.h"
#include "tests/win/setup_module.h"

namespace {

// Whether the bytes are text of the process's code page that reads back unchanged.
bool RoundTrips(const std::string& bytes)
{
    wchar_t wide[MAX_PATH];
    const int units = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.c_str(), -1, wide, MAX_PATH);
    char back[MAX_PATH * 2];
    BOOL lossy = FALSE;
    return units > 0 &&
           WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, back, sizeof back, nullptr, &lossy) > 0 &&
           !lossy && bytes == back;
}

}  // namespace

class InTheUsersCodePage : public EndToEnd {};

TEST_F(InTheUsersCodePage, InstallAndUninstallWithFoldersNamedInIt)
{
    const char* number = getenv("ZV_CODE_PAGE");
    ASSERT_NE(number, nullptr) << "run by the ctest entries that set ZV_CODE_PAGE and LC_ALL";
    const CodePage* page = FindCodePage(static_cast<unsigned>(atoi(number)));
    ASSERT_NE(page, nullptr) << number;
    ASSERT_EQ(GetACP(), page->number) << "Wine did not take the code page from LC_ALL=" << page->locale;
    for (const char* name : {page->destination, page->source}) ASSERT_TRUE(RoundTrips(name)) << name;

    const std::string source = kRoot + "\\" + page->source, folder = kRoot + "\\" + page->destination;
    const std::string menu = kRoot + "\\Menu " + page->destination, startup = kRoot + "\\StartUp " + page->destination;
    RemoveTree(kSource);
    CopyFolderFiles(DEMO_SOURCE, source);
    MakeFolder(menu);
    MakeFolder(startup);
    SavedValue programsValue(HKEY_CURRENT_USER, kShellFolders, names::kProgramsValue);
    SavedValue startupValue(HKEY_CURRENT_USER, kShellFolders, names::kStartUpValue);
    SetString(HKEY_CURRENT_USER, kShellFolders, names::kProgramsValue, menu);
    SetString(HKEY_CURRENT_USER, kShellFolders, names::kStartUpValue, startup);

    const Outcome outcome = DriveInstall(source + "\\setup.exe", folder, {}, true, {{IDC_START_PRODUCT, false}});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(outcome.boxes.empty()) << BoxTexts(outcome.boxes);
    for (const char* name : kRowNames) EXPECT_TRUE(FileExists(folder + "\\" + name)) << name;
    for (const auto& file : ReadTree(kRoot)) {
        const std::string& path = file.first;
        const bool inside = path.rfind(std::string(page->destination) + "\\", 0) == 0 ||
                            path.rfind(std::string(page->source) + "\\", 0) == 0 ||
                            path.rfind(menu.substr(kRoot.size() + 1) + "\\", 0) == 0 ||
                            path.rfind(startup.substr(kRoot.size() + 1) + "\\", 0) == 0;
        EXPECT_TRUE(inside) << path << " lies beside the folders";
    }
    EXPECT_EQ(Value(HKEY_CURRENT_USER, names::kSettingsKey, names::kInstallFolderValue), folder);
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, names::kUninstallKey, "UninstallString"),
              "\"" + folder + "\\setup.exe\" uninstall");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, names::kUninstallKey, "InstallLocation"), folder);

    const std::string links = menu + "\\Zevrin 2\\";
    EXPECT_EQ(ReadLink(links + names::kProductLink).path, folder + "\\zv.exe");
    EXPECT_EQ(ReadLink(links + names::kUninstallLink).path, folder + "\\setup.exe");
    EXPECT_EQ(ReadLink(startup + "\\" + names::kProductLink).path, folder + "\\zv.exe");
    // The product starts from each of its links, in its folder.
    for (const std::string& link : {links + names::kProductLink, startup + "\\" + names::kProductLink}) {
        DeleteFileA((folder + "\\zv-standin.log").c_str());
        EXPECT_TRUE(OpenThroughShell(nullptr, link)) << link;
        EXPECT_EQ(ReadTextFile(folder + "\\zv-standin.log").rfind("start", 0), 0u) << link;
    }

    EXPECT_EQ(DriveUninstall(Value(HKEY_LOCAL_MACHINE, names::kUninstallKey, "UninstallString")), 0);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, names::kUninstallKey));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, names::kListClass));
    EXPECT_FALSE(FolderExists(menu + "\\Zevrin 2"));
    EXPECT_FALSE(FileExists(startup + "\\" + names::kProductLink));
    if (!HasFailure())
        ReportFigure(std::string(number) + " (" + page->locale + "): installed, started from its links and uninstalled",
                     "code page");
}

namespace {

// A folder's short (8.3) name, which setup uses where the code page cannot spell the long one.
std::string ShortOf(const std::wstring& path)
{
    wchar_t spelled[MAX_PATH] = {};
    char narrow[MAX_PATH] = {};
    GetShortPathNameW(path.c_str(), spelled, MAX_PATH);
    WideCharToMultiByte(CP_ACP, 0, spelled, -1, narrow, MAX_PATH, nullptr, nullptr);
    return narrow;
}

void SetWideString(const char* name, const std::wstring& text)
{
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kShellFolders, 0, KEY_SET_VALUE, &key), 0);
    const std::wstring value = Widened(name);
    RegSetValueExW(key, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

}  // namespace

// Code page 1252 (its own ctest entry): folders named in Polish and in Cyrillic, which it cannot
// spell. setup.exe started from either by its own name installs its files, and never those of
// the folder a best-fit spelling names ("Lodz" for "Łódź" on Windows, "Lódz" under Wine); a
// profile named in Cyrillic gets its four links through the short names of its folders, and
// the uninstall, started from the list of installed programs, removes them.
class BeyondTheCodePage : public EndToEnd {
protected:
    // The folders named in other scripts, which the ANSI calls of RemoveTree cannot name.
    static void RemoveRoot()
    {
        const std::wstring from = Widened(kRoot) + L'\0';
        SHFILEOPSTRUCTW operation = {};
        operation.wFunc = FO_DELETE;
        operation.pFrom = from.c_str();
        operation.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
        SHFileOperationW(&operation);
    }
    void SetUp() override
    {
        RemoveRoot();
        EndToEnd::SetUp();
    }
    void TearDown() override
    {
        EndToEnd::TearDown();
        RemoveRoot();
    }
};

TEST_F(BeyondTheCodePage, FoldersTheCodePageCannotSpellAreUsedByTheirShortNames)
{
    ASSERT_EQ(GetACP(), 1252u) << "run by the ctest entry that sets LC_ALL=de_DE.UTF-8";
    const std::wstring root = Widened(kRoot) + L"\\", polish = L"\u0141\u00f3d\u017a", cyrillic = L"\u041e\u043b\u044c\u0433\u0430";
    const std::wstring profile = root + cyrillic;
    for (const wchar_t* folder : {L"", L"\\Programs", L"\\StartUp"}) CreateDirectoryW((profile + folder).c_str(), nullptr);
    SavedValue programsValue(HKEY_CURRENT_USER, kShellFolders, names::kProgramsValue);
    SavedValue startupValue(HKEY_CURRENT_USER, kShellFolders, names::kStartUpValue);
    SetWideString(names::kProgramsValue, profile + L"\\Programs");
    SetWideString(names::kStartUpValue, profile + L"\\StartUp");
    const std::string menu = ShortOf(profile + L"\\Programs") + "\\Zevrin 2", startup = ShortOf(profile + L"\\StartUp");
    std::string folder;

    char lookAlike[MAX_PATH] = {};
    WideCharToMultiByte(CP_ACP, 0, polish.c_str(), -1, lookAlike, MAX_PATH, nullptr, nullptr);
    MakeFolder(kRoot + "\\" + lookAlike);
    WriteTextFile(kRoot + "\\" + lookAlike + "\\license.txt", "the other folder's");
    for (const std::wstring& name : {polish, cyrillic + L" setup"}) {
        const std::wstring source = root + name, destination = profile + L"\\Zevrin " + name;
        CreateDirectoryW(source.c_str(), nullptr);
        CreateDirectoryW(destination.c_str(), nullptr);
        folder = ShortOf(destination);
        CopyFolderFiles(DEMO_SOURCE, ShortOf(source));
        const Outcome outcome = DriveInstall(source + L"\\setup.exe", folder, {}, true, {{IDC_START_PRODUCT, false}});
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_TRUE(outcome.boxes.empty()) << BoxTexts(outcome.boxes);
        for (const char* file : kRowNames) EXPECT_TRUE(FileExists(folder + "\\" + file)) << file;
        EXPECT_EQ(ReadTextFile(folder + "\\license.txt"), ReadTextFile(std::string(DEMO_SOURCE) + "\\license.txt"));
    }
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, names::kUninstallKey, "UninstallString"), "\"" + folder + "\\setup.exe\" uninstall");
    for (const char* link : {names::kProductLink, names::kHelpLink, names::kUninstallLink})
        EXPECT_EQ(ReadLink(menu + "\\" + link).path.rfind(folder + "\\", 0), 0u) << link;
    EXPECT_EQ(ReadLink(startup + "\\" + names::kProductLink).path, folder + "\\zv.exe");

    EXPECT_TRUE(RemoveThroughTheList(folder + "\\zv-standin.log"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, names::kUninstallKey));
    EXPECT_FALSE(FolderExists(menu));
    EXPECT_FALSE(FileExists(startup + "\\" + names::kProductLink));
}

namespace {

std::wstring modulePath;
ImportPatch* conversionPatch;

DWORD WINAPI ModuleIn(HMODULE, LPWSTR area, DWORD room)
{
    lstrcpynW(area, modulePath.c_str(), static_cast<int>(room));
    return static_cast<DWORD>(modulePath.size() < room ? modulePath.size() : room);
}

// As NT 4 answers: WC_NO_BEST_FIT_CHARS is refused, and without it the conversion best-fits.
int WINAPI RefuseNoBestFit(UINT page, DWORD flags, LPCWSTR wide, int units, LPSTR area, int room, LPCSTR fallback, LPBOOL used)
{
    if (flags & WC_NO_BEST_FIT_CHARS) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    return conversionPatch->Original<decltype(&WideCharToMultiByte)>()(page, flags, wide, units, area, room, fallback, used);
}

// A volume that keeps no short names.
DWORD WINAPI NoShortName(LPCWSTR, LPWSTR, DWORD)
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

}  // namespace

// The same rules inside this process: a best-fit spelling is never taken, on a Windows that
// refuses to convert without one too; where no short name exists, setup's own folder is
// refused and named, and a link folder is named and nothing is made there.
TEST_F(BeyondTheCodePage, NoLookAlikeIsUsedAndAFolderWithoutAShortNameIsTold)
{
    ASSERT_EQ(GetACP(), 1252u);
    const std::wstring folder = Widened(kRoot) + L"\\\u0141\u00f3d\u017a";
    CreateDirectoryW(folder.c_str(), nullptr);
    modulePath = folder + L"\\setup.exe";
    const std::string shortFolder = ShortOf(folder) + "\\";
    WriteTextFile(shortFolder + "setup.exe", "");
    ImportPatch module("kernel32.dll", "GetModuleFileNameW", reinterpret_cast<void*>(ModuleIn));
    ASSERT_TRUE(module.Active());
    EXPECT_TRUE(FindSourceFolder());
    EXPECT_EQ(Bytes(SourceFolder), shortFolder);
    {
        ImportPatch conversion("kernel32.dll", "WideCharToMultiByte", reinterpret_cast<void*>(RefuseNoBestFit));
        conversionPatch = &conversion;
        EXPECT_TRUE(FindSourceFolder());
        EXPECT_EQ(Bytes(SourceFolder), shortFolder) << "never the look-alike";
    }
    ImportPatch noShort("kernel32.dll", "GetShortPathNameW", reinterpret_cast<void*>(NoShortName));
    EXPECT_FALSE(FindSourceFolder());
    EXPECT_EQ(Bytes(SourceFolder), kRoot + "\\?\xF3" "d?\\");

    const std::wstring profile = Widened(kRoot) + L"\\\u041e\u043b\u044c\u0433\u0430";
    for (const wchar_t* part : {L"", L"\\Programs", L"\\StartUp"}) CreateDirectoryW((profile + part).c_str(), nullptr);
    SavedValue programsValue(HKEY_CURRENT_USER, kShellFolders, names::kProgramsValue);
    SavedValue startupValue(HKEY_CURRENT_USER, kShellFolders, names::kStartUpValue);
    SetWideString(names::kProgramsValue, profile + L"\\Programs");
    SetWideString(names::kStartUpValue, profile + L"\\StartUp");
    std::string boxes;
    EXPECT_TRUE(InstallHere(kSource, kTarget, &boxes)) << boxes;
    EXPECT_NE(boxes.find("safely:\r\n" + kRoot + "\\?????\\Programs (this Windows cannot spell its name for setup)\r\n" + kRoot +
                         "\\?????\\StartUp (this Windows cannot spell its name for setup)\r\n"),
              std::string::npos)
        << boxes;
    for (const wchar_t* made : {L"\\Programs\\Zevrin 2", L"\\StartUp\\Zevrin.lnk"})
        EXPECT_EQ(GetFileAttributesW((profile + made).c_str()), INVALID_FILE_ATTRIBUTES);
}
