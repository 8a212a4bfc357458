// Path tokens against the real folders and registry of the test prefix.
#include <windows.h>

#include <string>
#include <vector>

#include "base/product_names.h"
#include "base/process_win32.h"
#include "paths/special_folders.h"
#include "tests/buffer_checks.h"
#include "tests/win/import_patch.h"
#include "tests/win/registry_fixture.h"

namespace {

// The per-user and machine Shell Folders values are looked up under this key; the tests below save
// and restore each value they touch with SavedValue.
constexpr const char* kShellFolders = names::kShellFoldersKey;
// When a folder name is missing from Shell Folders, the expander reads a value of that same name
// below this key, for example ProgramFilesDir.
const char kCurrentVersion[] = "Software\\Microsoft\\Windows\\CurrentVersion";

// Each path passed here holds a '$' or '%', so the expander is expected to write its result into
// the buffer and return the buffer's own data, zero-terminated. The bytes are returned for
// comparison.
std::string Expand(const char* path)
{
    TextBuffer b;
    const char* result = ExpandPathTokens(b, path);
    EXPECT_EQ(result, b.Data()) << path;
    EXPECT_TRUE(Terminated(b));
    return Bytes(b);
}

std::string TrimmedSystem(UINT (WINAPI *get)(LPSTR, UINT))
{
    // Zeroed, so a getter that fails leaves an empty string instead of stack bytes.
    char path[MAX_PATH] = {};
    get(path, MAX_PATH);
    std::string s = path;
    while (!s.empty() && s.back() == '\\') s.pop_back();
    return s;
}

std::string Windows() { return TrimmedSystem(GetWindowsDirectoryA); }

// GetTempPathA takes its size first, so it cannot go through TrimmedSystem's signature. Its answer
// always ends in a backslash, which the loop removes.
std::string Temp()
{
    char path[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, path);
    std::string s = path;
    while (!s.empty() && s.back() == '\\') s.pop_back();
    return s;
}

std::string RegistryText(HKEY root, const char* path, const char* name)
{
    DWORD type = 0;
    std::string bytes;
    // Any failure to read the value yields an empty string, which ProgramFilesDir's test rejects
    // with ASSERT_FALSE.
    if (!GetRaw(root, path, name, &type, &bytes)) return "";
    // Cuts the raw REG_SZ bytes at their first zero, dropping the terminator stored with the
    // value.
    return std::string(bytes.c_str());
}

}  // namespace

// Token names match in any letter case, a closing '$' may be left off at the end of the path, and
// text right after the closing '$' is kept as it is.
TEST(PathTokens, SystemFolders)
{
    EXPECT_EQ(Expand("$Windows$"), Windows());
    EXPECT_EQ(Expand("$windows$"), Windows());
    EXPECT_EQ(Expand("$Windows"), Windows());
    EXPECT_EQ(Expand("$Windows$x"), Windows() + "x");
    EXPECT_EQ(Expand("$SYSTEM$\\kernel32.dll"), TrimmedSystem(GetSystemDirectoryA) + "\\kernel32.dll");
    EXPECT_EQ(Expand("$Temp$\\x.tmp"), Temp() + "\\x.tmp");
    EXPECT_NE(Windows().back(), '\\');
}

// A name runs from '$' to the next '$' or the end. An unresolved one yields "$" plus the name, and
// the rest is dropped, so "$NoSuchFolder$\abc" gives "$NoSuchFolder" and "$$\x" gives "$".
TEST(PathTokens, UnresolvedNamesKeepTheirDollar)
{
    EXPECT_EQ(Expand("$Windows\\notepad.exe"), "$Windows\\notepad.exe");
    EXPECT_EQ(Expand("$NoSuchFolder$\\abc"), "$NoSuchFolder");
    EXPECT_EQ(Expand("$"), "$");
    EXPECT_EQ(Expand("$$\\x"), "$");
}

TEST(PathTokens, SourceFolderToken)
{
    // SourceFolder's trailing backslash is dropped on expansion: "C:\Setup\" with "\readme.txt"
    // gives "C:\Setup\readme.txt".
    SourceFolder.AssignText("C:\\Setup\\");
    EXPECT_EQ(Expand("$ZV$\\readme.txt"), "C:\\Setup\\readme.txt");
    EXPECT_EQ(Expand("$zv$"), "C:\\Setup");
    // SourceFolder is shared state, so it is released for the tests that follow. EXPECT failures
    // still reach this line.
    SourceFolder.Release();
}

TEST(PathTokens, ProgramFilesFallsBackToProgramFilesDir)
{
    SavedValue user(HKEY_CURRENT_USER, kShellFolders, "Program Files");
    HKEY key;
    // Deleting the user's value makes the lookup fall through to the machine's ProgramFilesDir.
    // SavedValue puts the value back when the test ends.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kShellFolders, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, "Program Files");
        RegCloseKey(key);
    }
    const std::string programFiles = RegistryText(HKEY_LOCAL_MACHINE, kCurrentVersion, "ProgramFilesDir");
    ASSERT_FALSE(programFiles.empty());
    EXPECT_EQ(Expand("$Program Files$\\Zevrin 2"), programFiles + "\\Zevrin 2");

    // The user's own Shell Folders value wins, and loses its trailing backslashes.
    SetString(HKEY_CURRENT_USER, kShellFolders, "Program Files", "D:\\Apps\\\\");
    EXPECT_EQ(Expand("$Program Files$\\Zevrin 2"), "D:\\Apps\\Zevrin 2");
}

TEST(PathTokens, CommonNamesAreTheMachinesOthersTheUsers)
{
    SavedValue machineDocs(HKEY_LOCAL_MACHINE, kShellFolders, "Common Documents");
    SavedValue userDocs(HKEY_CURRENT_USER, kShellFolders, "Common Documents");
    SavedValue machineDesk(HKEY_LOCAL_MACHINE, kShellFolders, "Desktop");
    SavedValue userDesk(HKEY_CURRENT_USER, kShellFolders, "Desktop");
    SetString(HKEY_LOCAL_MACHINE, kShellFolders, "Common Documents", "C:\\Machine Docs");
    SetString(HKEY_CURRENT_USER, kShellFolders, "Common Documents", "C:\\User Docs");
    SetString(HKEY_LOCAL_MACHINE, kShellFolders, "Desktop", "C:\\Machine Desk");
    SetString(HKEY_CURRENT_USER, kShellFolders, "Desktop", "C:\\User Desk\\");

    // Names beginning with "Common" come from HKEY_LOCAL_MACHINE even when the user has their own
    // value, and their match ignores case.
    EXPECT_EQ(Expand("$Common Documents$\\a"), "C:\\Machine Docs\\a");
    EXPECT_EQ(Expand("$COMMON DOCUMENTS$"), "C:\\Machine Docs");
    // Other names come from HKEY_CURRENT_USER, and the user's trailing backslash is dropped before
    // "\a" is joined.
    EXPECT_EQ(Expand("$Desktop$\\a"), "C:\\User Desk\\a");

    // Missing from Shell Folders: looked up under its own name below CurrentVersion.
    SavedValue fallback(HKEY_LOCAL_MACHINE, kCurrentVersion, "ZvTestFolder");
    SetString(HKEY_LOCAL_MACHINE, kCurrentVersion, "ZvTestFolder", "C:\\Fallback");
    EXPECT_EQ(Expand("$ZvTestFolder$\\b"), "C:\\Fallback\\b");
}

TEST(PathTokens, ReturnContract)
{
    TextBuffer b;
    Fill(b, "keep");
    char* block = b.Data();
    const char* plain = "C:\\Data";
    // A source without tokens is returned as the very same pointer, and the buffer is neither
    // reallocated nor changed.
    EXPECT_EQ(ExpandPathTokens(b, plain), plain) << "the very same pointer";
    EXPECT_EQ(b.Data(), block);
    EXPECT_EQ(Bytes(b), "keep");

    // A null source means the buffer's own text is expanded in place.
    EXPECT_EQ(ExpandPathTokens(b, nullptr), block) << "in place without a token: the buffer's own text";
    EXPECT_EQ(Bytes(b), "keep");

    TextBuffer none;
    // An empty buffer with a null source gives null.
    EXPECT_EQ(ExpandPathTokens(none, nullptr), nullptr);

    Fill(b, "$Windows$\\win.ini");
    EXPECT_EQ(std::string(ExpandPathTokens(b, nullptr)), Windows() + "\\win.ini");
    Fill(b, "$NoSuch$\\x");
    // The source may also be the buffer's own data.
    EXPECT_EQ(std::string(ExpandPathTokens(b, b.Data())), "$NoSuch");
    Fill(b, "%WINDIR%\\y");
    EXPECT_EQ(std::string(ExpandPathTokens(b, nullptr)), Windows() + "\\y");
}

TEST(PathTokens, EnvironmentForm)
{
    SetEnvironmentVariableA("ZVTEST_A", "alpha");
    SetEnvironmentVariableA("ZVTEST_B", "beta");
    // Every %NAME% reference is replaced. An unknown variable is left as written.
    EXPECT_EQ(Expand("%ZVTEST_A%\\%ZVTEST_B%.txt"), "alpha\\beta.txt") << "every reference, not only the first";
    EXPECT_EQ(Expand("%NO_SUCH_VARIABLE_ZV%\\x"), "%NO_SUCH_VARIABLE_ZV%\\x");

    // Longer than MAX_PATH: one more call with the size the platform asked for.
    const std::string longValue = "C:\\" + std::string(400, 'L');
    // 403 characters, beyond MAX_PATH (260), so the first expansion call cannot fit it.
    SetEnvironmentVariableA("ZVTEST_LONG", longValue.c_str());
    EXPECT_EQ(Expand("%ZVTEST_LONG%\\end"), longValue + "\\end");
    SetEnvironmentVariableA("ZVTEST_LONG", nullptr);
}

namespace {

// Stand-ins for the platform's folder calls that, like the real ones, answer a too-small area
// with the size they need (the zero byte included) and fill a large enough one.
const std::string kLongFolder = "C:\\" + std::string(300, 'f') + "\\";
// Records the size offered on each call, so the tests can check the exact retry sequence.
std::vector<DWORD> roomsOffered;

DWORD WINAPI LongTempPath(DWORD room, LPSTR area)
{
    roomsOffered.push_back(room);
    // kLongFolder is 304 characters. An offer of 260 gets 305 back, and the retry with 305 is
    // filled.
    if (room <= kLongFolder.size()) return static_cast<DWORD>(kLongFolder.size() + 1);
    memcpy(area, kLongFolder.c_str(), kLongFolder.size() + 1);
    return static_cast<DWORD>(kLongFolder.size());
}

UINT WINAPI LongWindowsDirectory(LPSTR area, UINT room) { return LongTempPath(room, area); }

DWORD WINAPI LongTempPathWide(DWORD room, LPWSTR area)
{
    roomsOffered.push_back(room);
    if (room <= kLongFolder.size()) return static_cast<DWORD>(kLongFolder.size() + 1);
    // Widens byte by byte, with the terminating zero included (i <= size).
    for (size_t i = 0; i <= kLongFolder.size(); ++i) area[i] = static_cast<unsigned char>(kLongFolder.c_str()[i]);
    return static_cast<DWORD>(kLongFolder.size());
}

}  // namespace

TEST(PathTokens, FoldersLongerThanMaxPathAreAskedForOnceMore)
{
    // Wine 8 cannot produce such folders (its GetTempPathA fails on a TMP longer than MAX_PATH),
    // so the platform's answers are stood in for.
    const std::string expected = kLongFolder.substr(0, kLongFolder.size() - 1);
    {
        ImportPatch patch("kernel32.dll", "GetTempPathW", reinterpret_cast<void*>(LongTempPathWide));
        ASSERT_TRUE(patch.Active());
        roomsOffered.clear();
        EXPECT_EQ(Expand("$Temp$\\x"), expected + "\\x");
        // $Temp$ is read through GetTempPathW. The offers are MAX_PATH first, then exactly the 305
        // reported.
        EXPECT_EQ(roomsOffered, (std::vector<DWORD>{MAX_PATH, static_cast<DWORD>(kLongFolder.size() + 1)}));
    }
    {
        ImportPatch patch("kernel32.dll", "GetWindowsDirectoryA", reinterpret_cast<void*>(LongWindowsDirectory));
        ASSERT_TRUE(patch.Active());
        TextBuffer b;
        EXPECT_TRUE(GetSpecialFolder("Windows", b));
        EXPECT_EQ(Bytes(b), expected);
    }
}

namespace {

// The ANSI expansion as some systems have it: it reports the count with the zero byte, but
// fills the area only when it has one byte more than that.
DWORD WINAPI ExpandNeedingOneMore(LPCSTR source, LPSTR area, DWORD room)
{
    roomsOffered.push_back(room);
    const std::string expanded = kLongFolder + source;
    // For "%X%" the expansion is 307 characters, so 308 is reported and only an offer of 309 (304
    // + 3 + 2) is filled.
    const DWORD reported = static_cast<DWORD>(expanded.size() + 1);
    if (room < reported + 1) return reported;
    memcpy(area, expanded.c_str(), expanded.size() + 1);
    return reported;
}

}  // namespace

// 95, 98 and Me, whose UTF-16 call is a stub: the ANSI one answers.
static DWORD WINAPI ExpandNotImplemented(LPCWSTR, LPWSTR, DWORD)
{
    // Returning zero with ERROR_CALL_NOT_IMPLEMENTED makes the expander turn to the ANSI call that
    // is patched beside it.
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return 0;
}

TEST(PathTokens, EnvironmentRetryOffersOneByteMoreThanReported)
{
    ImportPatch patch("kernel32.dll", "ExpandEnvironmentStringsA", reinterpret_cast<void*>(ExpandNeedingOneMore));
    ImportPatch stub("kernel32.dll", "ExpandEnvironmentStringsW", reinterpret_cast<void*>(ExpandNotImplemented));
    ASSERT_TRUE(patch.Active() && stub.Active());
    roomsOffered.clear();
    EXPECT_EQ(Expand("%X%"), kLongFolder + "%X%");
    ASSERT_EQ(roomsOffered.size(), 2u);
    EXPECT_EQ(roomsOffered[1], kLongFolder.size() + 3 + 2) << "the count reported, plus one";
}

TEST(PathTokens, GetSpecialFolderReplacesTheTarget)
{
    TextBuffer b;
    Fill(b, "old text");
    // A failed lookup empties the target rather than leaving its old text.
    EXPECT_FALSE(GetSpecialFolder("NoSuchFolderAnywhere", b));
    EXPECT_EQ(b.Length(), 0);
    Fill(b, "old text");
    // Folder names match here in any letter case too.
    EXPECT_TRUE(GetSpecialFolder("WINDOWS", b));
    EXPECT_EQ(Bytes(b), Windows());
}
