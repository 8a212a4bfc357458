// The registry operations against the real registry of the test prefix.
#include <windows.h>

#include <string>
#include <vector>

#include "base/product_names.h"
#include "paths/ansi_path.h"
#include "registry/registry.h"
#include "tests/buffer_checks.h"
#include "tests/win/import_patch.h"
#include "tests/win/registry_fixture.h"

namespace {

// Reads the value `name` of the test key under HKEY_CURRENT_USER, expecting REG_SZ unless told
// otherwise. The tests below pin the result: the stored length with its zero byte (1000 characters
// give 1001, an empty string 1), or 0 on failure, with `def` then copied in.
int32_t Read(TextBuffer& b, const char* name, const char* def = nullptr, DWORD type = REG_SZ)
{
    return RegReadString(b, kTestKey, name, def, HKEY_CURRENT_USER, type);
}

// Records every size offered to RegQueryValueExA and can grow the value after the first query.
std::vector<DWORD> offered;
// When true, WatchQuery stores a 5001-byte value right after the first query, so the size that
// query reported no longer fits on the second one.
bool growAfterFirstQuery;
// WatchQuery dereferences this on every call, so each test sets it after installing its patch and
// before the first read.
ImportPatch* queryPatch;

// Stands in for RegQueryValueExA while an ImportPatch is active: it notes the buffer size offered,
// calls the real function and, when asked, grows the value once.
LONG WINAPI WatchQuery(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size)
{
    // Records `*size` before the call, so this is the capacity offered, not the size the query
    // reports back; a null size pointer counts as 0.
    offered.push_back(size ? *size : 0);
    auto original = queryPatch->Original<decltype(&RegQueryValueExA)>();
    const LONG status = original(key, name, reserved, type, data, size);
    // The growth comes after the real call returned, so the first query still answers about the
    // 1000-byte value, and the second meets 5000 characters plus the zero byte.
    if (growAfterFirstQuery && offered.size() == 1) SetString(HKEY_CURRENT_USER, kTestKey, name, std::string(5000, 'g'));
    return status;
}

// The access masks requested by every open and create, in call order; one vector for both hooks
// keeps their relative order.
std::vector<REGSAM> masks;
ImportPatch* openPatch;
ImportPatch* createPatch;

LONG WINAPI WatchOpen(HKEY root, LPCSTR path, DWORD options, REGSAM sam, PHKEY key)
{
    masks.push_back(sam);
    return openPatch->Original<decltype(&RegOpenKeyExA)>()(root, path, options, sam, key);
}

LONG WINAPI WatchCreate(HKEY root, LPCSTR path, DWORD reserved, LPSTR cls, DWORD options, REGSAM sam,
                        LPSECURITY_ATTRIBUTES security, PHKEY key, LPDWORD disposition)
{
    masks.push_back(sam);
    return createPatch->Original<decltype(&RegCreateKeyExA)>()(root, path, reserved, cls, options, sam, security, key,
                                                              disposition);
}

}  // namespace

// The first query offers 300 bytes; 1000 characters plus the zero byte need 1001, so the read asks
// exactly once more with the size it was told, giving {300, 1001}.
TEST_F(RegistryTest, LongValueIsReadWholeThroughOneSecondQuery)
{
    SetString(HKEY_CURRENT_USER, kTestKey, "long", std::string(1000, 'L'));
    ImportPatch patch("advapi32.dll", "RegQueryValueExA", reinterpret_cast<void*>(WatchQuery));
    ASSERT_TRUE(patch.Active());
    queryPatch = &patch;
    offered.clear();
    // These globals outlive each test, so every test resets them before reading.
    growAfterFirstQuery = false;

    TextBuffer b;
    EXPECT_EQ(Read(b, "long"), 1001);
    EXPECT_EQ(b.Length(), 1000);
    EXPECT_EQ(Bytes(b), std::string(1000, 'L'));
    EXPECT_TRUE(Terminated(b));
    EXPECT_EQ(offered, (std::vector<DWORD>{300, 1001}));
}

// The first query learns 1001, the hook then stores 5001 bytes, and the second query with 1001 is
// too small again: the read stops after those two queries, returns 0 and replaces the buffer's
// earlier "default" with the given default.
TEST_F(RegistryTest, ValueThatGrowsBetweenTheQueriesFailsTheRead)
{
    SetString(HKEY_CURRENT_USER, kTestKey, "growing", std::string(1000, 'x'));
    ImportPatch patch("advapi32.dll", "RegQueryValueExA", reinterpret_cast<void*>(WatchQuery));
    queryPatch = &patch;
    offered.clear();
    growAfterFirstQuery = true;

    TextBuffer b;
    Fill(b, "default");
    EXPECT_EQ(Read(b, "growing", "fallback"), 0);
    EXPECT_EQ(Bytes(b), "fallback");
    EXPECT_EQ(offered.size(), 2u) << "one retry only";
    // Cleared so that no later test that installs WatchQuery finds its value grown.
    growAfterFirstQuery = false;
}

// Only a value of the expected type is read: DWORD, binary, multi-string, expand-string and
// missing values all give 0. An empty string gives 1 and a real block of length 0, whereas a
// failure without a default leaves Data() null.
TEST_F(RegistryTest, EmptyMissingAndOtherTypes)
{
    SetString(HKEY_CURRENT_USER, kTestKey, "empty", "");
    const DWORD number = 7;
    SetRaw(HKEY_CURRENT_USER, kTestKey, "dword", REG_DWORD, &number, sizeof number);
    SetRaw(HKEY_CURRENT_USER, kTestKey, "binary", REG_BINARY, "ab\0c", 4);
    // Five bytes: two strings, each with its zero byte, plus the zero byte that ends the list.
    SetRaw(HKEY_CURRENT_USER, kTestKey, "multi", REG_MULTI_SZ, "a\0b\0", 5);
    // Six characters plus the zero byte; read as REG_EXPAND_SZ further down, the same value then
    // gives 7.
    SetRaw(HKEY_CURRENT_USER, kTestKey, "expand", REG_EXPAND_SZ, "%TEMP%", 7);

    TextBuffer b;
    EXPECT_EQ(Read(b, "empty"), 1);
    EXPECT_EQ(b.Length(), 0);
    ASSERT_NE(b.Data(), nullptr);

    for (const char* name : {"dword", "binary", "multi", "expand", "missing"}) {
        TextBuffer none;
        EXPECT_EQ(Read(none, name), 0) << name;
        EXPECT_EQ(none.Data(), nullptr) << name << ": no default leaves no block";
        TextBuffer withDefault;
        EXPECT_EQ(Read(withDefault, name, "def"), 0) << name;
        EXPECT_EQ(Bytes(withDefault), "def") << name;
    }
    TextBuffer e;
    EXPECT_EQ(Read(e, "expand", nullptr, REG_EXPAND_SZ), 7) << "the expected type decides";

    TextBuffer missingKey;
    // A key that does not exist fails like a missing value, and the default "d" is used.
    EXPECT_EQ(RegReadString(missingKey, "Software\\ZevrinTests\\NoSuchKey", "x", "d", HKEY_CURRENT_USER, REG_SZ), 0);
    EXPECT_EQ(Bytes(missingKey), "d");
}

// The default here points into b's own block, so the read must take its copy of the default before
// it frees or overwrites that block, both when the value is missing and when the key is.
TEST_F(RegistryTest, DefaultMayBeTheBuffersOwnText)
{
    SetString(HKEY_CURRENT_USER, kTestKey, "other", "x");
    TextBuffer b;
    Fill(b, "C:\\Program Files\\Zevrin 2");
    EXPECT_EQ(Read(b, "missing", b.Data()), 0);
    EXPECT_EQ(Bytes(b), "C:\\Program Files\\Zevrin 2");
    EXPECT_EQ(RegReadString(b, "Software\\NoSuchKeyAtAll", "x", b.Data(), HKEY_CURRENT_USER, REG_SZ), 0);
    EXPECT_EQ(Bytes(b), "C:\\Program Files\\Zevrin 2");
}

TEST_F(RegistryTest, BadlyStoredAndHugeValues)
{
    // A string stored without its zero byte keeps its last character.
    SetRaw(HKEY_CURRENT_USER, kTestKey, "unterminated", REG_SZ, "abc", 3);
    TextBuffer b;
    EXPECT_EQ(Read(b, "unterminated"), 4);
    EXPECT_EQ(Bytes(b), "abc");
    EXPECT_TRUE(Terminated(b));

    // A path ends at its first zero byte, read in the ANSI code page (95, 98 and Me) or in UTF-16.
    SetRaw(HKEY_CURRENT_USER, kTestKey, "path", REG_SZ, "C:\\a\0C:\\b", 9);
    EXPECT_EQ(RegReadPath(b, kTestKey, "path", HKEY_CURRENT_USER), 5);
    EXPECT_EQ(Bytes(b), "C:\\a");
    EXPECT_TRUE(ReadFolderValue(b, kTestKey, "path", HKEY_CURRENT_USER));
    EXPECT_EQ(Bytes(b), "C:\\a");

    // At 100000 characters the read still returns the whole value, 100001 bytes, and terminates
    // it.
    std::string huge(100000, 'h');
    SetString(HKEY_CURRENT_USER, kTestKey, "huge", huge);
    EXPECT_EQ(Read(b, "huge"), 100001);
    EXPECT_EQ(Bytes(b), huge);
    EXPECT_TRUE(Terminated(b));
}

// A buffer that was never filled is still stored as one REG_SZ zero byte, returning 1. The
// 11-character path returns 12 and stores its zero byte, creating a, b and c on the way; the empty
// name sets the key's default value.
TEST_F(RegistryTest, WritesCreateKeysAndStoreTheZeroByte)
{
    TextBuffer none;
    EXPECT_EQ(RegWriteValue(none, kTestKey, "blank", HKEY_CURRENT_USER, REG_SZ), 1);
    DWORD type = 0;
    std::string bytes;
    ASSERT_TRUE(GetRaw(HKEY_CURRENT_USER, kTestKey, "blank", &type, &bytes));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(bytes, std::string(1, '\0'));

    TextBuffer text;
    Fill(text, "C:\\Zevrin 2");
    EXPECT_EQ(RegWriteValue(text, "Software\\ZevrinTests\\a\\b\\c", "", HKEY_CURRENT_USER, REG_SZ), 12);
    ASSERT_TRUE(GetRaw(HKEY_CURRENT_USER, "Software\\ZevrinTests\\a\\b\\c", "", &type, &bytes));
    EXPECT_EQ(bytes, std::string("C:\\Zevrin 2", 12));
}

TEST_F(RegistryTest, WriteUnderClassesRootCreatesTheWholeChain)
{
    // Deleted first so the chain is known to be absent before the write, and deleted again at the
    // end so it does not outlive the test.
    SHDeleteKeyA(HKEY_CLASSES_ROOT, names::kListClass);
    TextBuffer command;
    Fill(command, "C:\\Zevrin 2\\zv.exe \"%1\"");
    EXPECT_EQ(RegWriteValue(command, names::kListOpenCommandKey, "", HKEY_CLASSES_ROOT, REG_SZ), command.Length() + 1);
    for (const char* path : {names::kListClass, names::kListShellKey, names::kListOpenKey, names::kListOpenCommandKey})
        EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, path)) << path;
    TextBuffer back;
    EXPECT_EQ(RegReadString(back, names::kListOpenCommandKey, "", nullptr, HKEY_CLASSES_ROOT, REG_SZ),
              command.Length() + 1);
    EXPECT_EQ(Bytes(back), Bytes(command));
    SHDeleteKeyA(HKEY_CLASSES_ROOT, names::kListClass);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, names::kListClass));
}

// With the last argument true, a key that has a subkey is refused and left whole. A missing key or
// a missing parent fails in either mode, and removal succeeds once the child is gone.
TEST_F(RegistryTest, RemoveKeyOnlyWhenItHasNoSubkeys)
{
    TextBuffer v;
    RegWriteValue(v, "Software\\ZevrinTests\\parent\\child", "x", HKEY_CURRENT_USER, REG_SZ);
    EXPECT_FALSE(RegRemoveKey(kTestKey, "parent", HKEY_CURRENT_USER, true));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\ZevrinTests\\parent"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\ZevrinTests\\parent\\child"));

    EXPECT_FALSE(RegRemoveKey(kTestKey, "nosuch", HKEY_CURRENT_USER, true));
    EXPECT_FALSE(RegRemoveKey(kTestKey, "nosuch", HKEY_CURRENT_USER, false));
    EXPECT_FALSE(RegRemoveKey("Software\\ZevrinTests\\NoParent", "child", HKEY_CURRENT_USER, false));

    EXPECT_TRUE(RegRemoveKey("Software\\ZevrinTests\\parent", "child", HKEY_CURRENT_USER, true));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\ZevrinTests\\parent\\child"));
    EXPECT_TRUE(RegRemoveKey(kTestKey, "parent", HKEY_CURRENT_USER, false));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\ZevrinTests\\parent"));
}

// Returns 1 when the value was removed and 0 when the value or its key is missing; a missing key
// is not created by the attempt.
TEST_F(RegistryTest, RemoveValue)
{
    SetString(HKEY_CURRENT_USER, kTestKey, "gone", "x");
    EXPECT_EQ(RegRemoveValue(kTestKey, "gone", HKEY_CURRENT_USER), 1);
    EXPECT_EQ(RegRemoveValue(kTestKey, "gone", HKEY_CURRENT_USER), 0);
    EXPECT_EQ(RegRemoveValue("Software\\ZevrinTests\\NoSuchKey", "gone", HKEY_CURRENT_USER), 0);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kTestKey));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\ZevrinTests\\NoSuchKey")) << "removal creates nothing";
}

// Records the access mask of each call. A read opens only with KEY_QUERY_VALUE, a write and a
// value removal with KEY_SET_VALUE, and a key removal makes two opens, KEY_ALL_ACCESS and then
// KEY_ENUMERATE_SUB_KEYS.
TEST_F(RegistryTest, EachOperationOpensWithItsOwnAccess)
{
    SetString(HKEY_CURRENT_USER, kTestKey, "v", "x");
    // Prepared before the patches are installed, so the value read and the key removed below both
    // exist and each operation takes its full path.
    RegWriteValue(TextBuffer(), "Software\\ZevrinTests\\k", "v", HKEY_CURRENT_USER, REG_SZ);
    ImportPatch open("advapi32.dll", "RegOpenKeyExA", reinterpret_cast<void*>(WatchOpen));
    ImportPatch create("advapi32.dll", "RegCreateKeyExA", reinterpret_cast<void*>(WatchCreate));
    ASSERT_TRUE(open.Active() && create.Active());
    openPatch = &open;
    createPatch = &create;

    TextBuffer b;
    masks.clear();
    Read(b, "v");
    EXPECT_EQ(masks, (std::vector<REGSAM>{KEY_QUERY_VALUE}));
    masks.clear();
    RegWriteValue(b, kTestKey, "w", HKEY_CURRENT_USER, REG_SZ);
    EXPECT_EQ(masks, (std::vector<REGSAM>{KEY_SET_VALUE}));
    masks.clear();
    RegRemoveKey(kTestKey, "k", HKEY_CURRENT_USER, true);
    EXPECT_EQ(masks, (std::vector<REGSAM>{KEY_ALL_ACCESS, KEY_ENUMERATE_SUB_KEYS}));
    masks.clear();
    RegRemoveValue(kTestKey, "w", HKEY_CURRENT_USER);
    EXPECT_EQ(masks, (std::vector<REGSAM>{KEY_SET_VALUE}));
}

namespace {

// `opened` counts only successful opens and creates, the ones that hand back a key; `closed`
// counts every RegCloseKey call.
int opened, closed;
ImportPatch* closePatch;

LONG WINAPI CountOpen(HKEY root, LPCSTR path, DWORD options, REGSAM sam, PHKEY key)
{
    const LONG status = openPatch->Original<decltype(&RegOpenKeyExA)>()(root, path, options, sam, key);
    if (status == ERROR_SUCCESS) ++opened;
    return status;
}

LONG WINAPI CountCreate(HKEY root, LPCSTR path, DWORD reserved, LPSTR cls, DWORD options, REGSAM sam,
                        LPSECURITY_ATTRIBUTES security, PHKEY key, LPDWORD disposition)
{
    const LONG status = createPatch->Original<decltype(&RegCreateKeyExA)>()(root, path, reserved, cls, options, sam,
                                                                           security, key, disposition);
    if (status == ERROR_SUCCESS) ++opened;
    return status;
}

LONG WINAPI CountClose(HKEY key)
{
    ++closed;
    return closePatch->Original<decltype(&RegCloseKey)>()(key);
}

// Each round takes every operation through both its success and failure paths. The `w` key
// survives the round: its removal is refused while `x` exists, and `x` is removed afterwards, so
// the next round's write creates `x` again.
void RunEveryOperation(int times)
{
    for (int i = 0; i < times; ++i) {
        TextBuffer b;
        // Callers store 700 characters in "v", more than the first 300-byte offer, so this read
        // takes the second-query path.
        Read(b, "v");                              // second query path
        Read(b, "missing");                        // value missing
        RegReadString(b, "Software\\ZevrinTests\\none", "v", nullptr, HKEY_CURRENT_USER, REG_SZ);
        RegWriteValue(b, "Software\\ZevrinTests\\w\\x", "v", HKEY_CURRENT_USER, REG_SZ);
        RegRemoveKey(kTestKey, "w", HKEY_CURRENT_USER, true);     // refused: has a subkey
        RegRemoveKey(kTestKey, "none", HKEY_CURRENT_USER, true);  // probe fails
        RegRemoveKey("Software\\ZevrinTests\\w", "x", HKEY_CURRENT_USER, false);
        RegRemoveValue(kTestKey, "missing", HKEY_CURRENT_USER);
        RegRemoveValue("Software\\ZevrinTests\\none", "v", HKEY_CURRENT_USER);
    }
}

}  // namespace

TEST_F(RegistryTest, EveryOpenedKeyIsClosed)
{
    SetString(HKEY_CURRENT_USER, kTestKey, "v", std::string(700, 'v'));
    {
        // Every successful open or create is matched by a close, failures included.
        ImportPatch open("advapi32.dll", "RegOpenKeyExA", reinterpret_cast<void*>(CountOpen));
        ImportPatch create("advapi32.dll", "RegCreateKeyExA", reinterpret_cast<void*>(CountCreate));
        ImportPatch close("advapi32.dll", "RegCloseKey", reinterpret_cast<void*>(CountClose));
        ASSERT_TRUE(open.Active() && create.Active() && close.Active());
        openPatch = &open;
        createPatch = &create;
        closePatch = &close;
        opened = closed = 0;
        RunEveryOperation(300);
        // Requiring more than five successful opens per round shows that the hooks really saw the
        // calls; otherwise 0 opens and 0 closes would pass the equality below.
        EXPECT_GT(opened, 300 * 5);
        EXPECT_EQ(opened, closed);
    }
}

// Counts the process's handles around 300 rounds, which also catches handles that the three import
// patches cannot see.
TEST_F(RegistryTest, ProcessHandleCountIsUnchanged)
{
    SetString(HKEY_CURRENT_USER, kTestKey, "v", std::string(700, 'v'));
    DWORD before = 0, after = 0;
    GetProcessHandleCount(GetCurrentProcess(), &before);
    HANDLE probe = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    GetProcessHandleCount(GetCurrentProcess(), &after);
    CloseHandle(probe);
    // Creating one event must raise the count by exactly one; where it does not, the count says
    // nothing about leaks and the test is skipped.
    if (after != before + 1) GTEST_SKIP() << "Wine 8's GetProcessHandleCount always reports " << after;
    GetProcessHandleCount(GetCurrentProcess(), &before);
    RunEveryOperation(300);
    GetProcessHandleCount(GetCurrentProcess(), &after);
    EXPECT_EQ(after, before);
}
