/*
 * Thin wrappers over ntdll calls that setup uses to act on files through handles rather than
 * paths. Each wrapper looks its entry point up at the moment it is called and returns false when
 * the lookup fails, so on systems without ntdll every act fails quietly. NtCountedName feeds both
 * NtOpenInside and NtRenameInto, where a name is always taken relative to a folder handle. The
 * delete, rename and attribute changes all go through SetInformation, and each needs a handle
 * opened with the matching access.
 */
#include "install/nt_file.h"

#include <stddef.h>
#include <string.h>

#include "base/platform.h"
#include "base/text_buffer.h"

namespace {

// A call of ntdll.dll as this Windows has it, or null.
template <typename Function>
Function NtCall(const char* name)
{
    // Nothing is cached: each call repeats the lookup, and every caller checks the result for null
    // before using it.
    return reinterpret_cast<Function>(SystemFunction(name, "ntdll.dll"));
}

// FileDispositionInformationEx and its flags (Windows 10 1709 on), which winternl.h lacks.
const auto kFileDispositionInformationEx = static_cast<FILE_INFORMATION_CLASS>(64);
// NtDeleteThrough sends both flags together as one ULONG, so the marked name goes at once instead
// of lingering.
const ULONG kDispositionDelete = 0x1, kDispositionPosixSemantics = 0x2;

bool SetInformation(HANDLE handle, void* information, ULONG length, FILE_INFORMATION_CLASS kind)
{
    const auto set = NtCall<decltype(&NtSetInformationFile)>("NtSetInformationFile");
    IO_STATUS_BLOCK status;
    // Only a status of exactly zero counts as success; the status block is filled but not read.
    return set && set(handle, &status, information, length, kind) == 0;
}

}  // namespace

UNICODE_STRING NtCountedName(TextBuffer& wide, const char* name)
{
    wide.ConvertToWide(name);
    // Length and MaximumLength are both byte counts with no terminator, so "ab" gives 4.
    const USHORT bytes = static_cast<USHORT>(wide.Length());
    return {bytes, bytes, reinterpret_cast<wchar_t*>(wide.Data())};
}

bool HasNtFileCalls() { return NtCall<decltype(&NtCreateFile)>("NtCreateFile") != nullptr; }

bool NtOpenInside(OwnedHandle& opened, HANDLE folder, const char* name, NtOpen what, DWORD access, DWORD sharing,
                  bool& created)
{
    opened.Close();
    created = false;
    const auto open = NtCall<decltype(&NtCreateFile)>("NtCreateFile");
    TextBuffer wide;
    UNICODE_STRING counted = NtCountedName(wide, name);
    // No security of its own: a file made here takes what its folder passes on.
    OBJECT_ATTRIBUTES attributes = {};
    attributes.Length = sizeof attributes;
    attributes.RootDirectory = folder;
    attributes.ObjectName = &counted;
    attributes.Attributes = OBJ_CASE_INSENSITIVE;
    IO_STATUS_BLOCK status = {};
    // Synchronous, as ReadFile and WriteFile expect a handle of CreateFileA's to be.
    const ULONG options = (what == NtOpen::Folder ? FILE_DIRECTORY_FILE : FILE_NON_DIRECTORY_FILE) |
                          FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT;
    HANDLE handle = nullptr;
    // An empty name, a null or invalid folder, or a missing NtCreateFile returns false before
    // anything is opened.
    if (!open || !folder || folder == INVALID_HANDLE_VALUE || counted.Length == 0 ||
        open(&handle, access | SYNCHRONIZE, &attributes, &status, nullptr, FILE_ATTRIBUTE_NORMAL, sharing,
             what == NtOpen::FileOrNew ? FILE_OPEN_IF : FILE_OPEN, options, nullptr, 0) != 0)
        return false;
    // The handle is kept only after success, so the Close above leaves `opened` empty on every
    // failure path.
    opened.Reset(handle);
    // FILE_CREATED is reported only when FILE_OPEN_IF made the file; opening an existing file
    // reports otherwise.
    created = status.Information == FILE_CREATED;
    return true;
}

bool NtReadResolvedName(HANDLE handle, NtResolvedName& name)
{
    const auto query = NtCall<decltype(&NtQueryObject)>("NtQueryObject");
    ULONG needed;
    // The whole union, 2048 bytes, is offered; a longer name gives a non-zero status, and a name
    // with a null buffer is also treated as failure.
    return query && query(handle, ObjectNameInformation, &name, sizeof name, &needed) == 0 && name.info.Name.Buffer;
}

bool NtNamesEqualNoCase(const UNICODE_STRING& first, const UNICODE_STRING& second)
{
    typedef BOOLEAN(NTAPI * EqualFunction)(const UNICODE_STRING*, const UNICODE_STRING*, BOOLEAN ignoreCase);
    const auto equal = NtCall<EqualFunction>("RtlEqualUnicodeString");
    return equal && equal(&first, &second, TRUE);
}

bool NtShortNameIs(HANDLE folder, const UNICODE_STRING& name, const UNICODE_STRING& shortName)
{
    typedef NTSTATUS(NTAPI * QueryDirectory)(HANDLE, HANDLE, PIO_APC_ROUTINE, void*, IO_STATUS_BLOCK*, void*, ULONG,
                                             FILE_INFORMATION_CLASS, BOOLEAN, UNICODE_STRING*, BOOLEAN);
    const auto query = NtCall<QueryDirectory>("NtQueryDirectoryFile");
    // FILE_BOTH_DIR_INFORMATION, which winternl.h lacks; it holds no pointer, so its layout is
    // one on every flavour (the short name at byte 70).
    const auto kFileBothDirectoryInformation = static_cast<FILE_INFORMATION_CLASS>(3);
    union {
        struct {
            ULONG next, index;
            LARGE_INTEGER times[4], endOfFile, allocation;
            ULONG attributes, nameLength, eaSize;
            CCHAR shortLength;
            WCHAR shortName[12];
            WCHAR name[1];
        } info;
        BYTE room[128 + MAX_PATH * sizeof(WCHAR)];
    } entry;
    IO_STATUS_BLOCK status;
    // The mask is a copy because the call takes a non-const pointer; with ReturnSingleEntry and
    // RestartScan set, only the first entry matching that exact name is returned.
    UNICODE_STRING mask = name;
    if (!query || query(folder, nullptr, nullptr, nullptr, &status, &entry, sizeof entry, kFileBothDirectoryInformation, TRUE,
                        &mask, TRUE) != 0)
        return false;
    // shortLength is already in bytes; it is zero when the entry has no 8.3 name, and that case
    // gives false.
    const USHORT bytes = static_cast<USHORT>(entry.info.shortLength);
    const UNICODE_STRING found = {bytes, bytes, entry.info.shortName};
    return bytes > 0 && NtNamesEqualNoCase(found, shortName);
}

bool NtDeleteThrough(HANDLE handle)
{
    ULONG flags = kDispositionDelete | kDispositionPosixSemantics;
    // The classic disposition is the fallback whenever information class 64 is refused, as it is
    // before the POSIX flag existed or where it is not supported.
    if (SetInformation(handle, &flags, sizeof flags, kFileDispositionInformationEx)) return true;
    FILE_DISPOSITION_INFORMATION remove = {TRUE};
    return SetInformation(handle, &remove, sizeof remove, FileDispositionInformation);
}

bool NtRenameInto(HANDLE file, HANDLE folder, const char* newName)
{
    // The name follows the fixed part, in room of the record's own.
    union {
        FILE_RENAME_INFORMATION info;
        BYTE room[sizeof(FILE_RENAME_INFORMATION) + MAX_PATH * sizeof(wchar_t)];
    } rename = {};
    TextBuffer wide;
    const UNICODE_STRING counted = NtCountedName(wide, newName);
    const size_t at = offsetof(FILE_RENAME_INFORMATION, FileName);
    // A name that would run past the union's room gives false, so memcpy never writes beyond the
    // record.
    if (counted.Length == 0 || at + counted.Length > sizeof rename) return false;
    // With ReplaceIfExists FALSE, the rename fails if the target name is taken; RootDirectory
    // makes the name relative to `folder`.
    rename.info.ReplaceIfExists = FALSE;
    rename.info.RootDirectory = folder;
    rename.info.FileNameLength = counted.Length;
    memcpy(rename.room + at, counted.Buffer, counted.Length);
    return SetInformation(file, &rename, sizeof rename, FileRenameInformation);
}

bool NtSetAttributes(HANDLE handle, DWORD attributes)
{
    // Times of zero leave them as they are.
    FILE_BASIC_INFORMATION basic = {};
    basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    return SetInformation(handle, &basic, sizeof basic, FileBasicInformation);
}
