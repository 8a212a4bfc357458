#include "paths/ansi_path.h"

#include <string.h>

#include "registry/reg_key.h"
#include "registry/registry.h"

namespace {

// Fills `units` with the UTF-16 text `fill` writes, as FillFromSystem fills ANSI text: a count
// over the room is the room to offer once more. The count of units, 0 when the call failed.
DWORD FillWide(TextBuffer& units, WideFillFunction fill, const void* context)
{
    DWORD room = MAX_PATH;
    DWORD got = fill(reinterpret_cast<wchar_t*>(units.Reserve(static_cast<int32_t>(2 * room), 0)), room, context);
    if (got > room) {
        room = got;
        got = fill(reinterpret_cast<wchar_t*>(units.Reserve(static_cast<int32_t>(2 * room), 0)), room, context);
        if (got > room) got = 0;
    }
    units.SetLength(static_cast<int32_t>(2 * got), false);
    return got;
}

// Converts `wide` into `target`; true when the text reads back unchanged, so that no character
// became a best-fit look-alike or the default character. Without best fit where the flag exists
// (2000 on), so that what cannot be spelled shows as "?" to the user; NT 4 refuses the flag, and
// there the reading back alone tells.
bool SpellExactly(TextBuffer& target, const wchar_t* wide)
{
    DWORD flags = WC_NO_BEST_FIT_CHARS;
    int bytes = WideCharToMultiByte(CP_ACP, flags, wide, -1, nullptr, 0, nullptr, nullptr);
    if (bytes == 0) bytes = WideCharToMultiByte(CP_ACP, flags = 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) {
        target.AssignText("");
        return false;
    }
    WideCharToMultiByte(CP_ACP, flags, wide, -1, target.Reserve(bytes, 0), bytes, nullptr, nullptr);
    target.SetLength(bytes - 1, false);
    TextBuffer back;
    back.ConvertToWide(target.Data());
    const int32_t wideBytes = 2 * lstrlenW(wide);
    return back.Length() == wideBytes && memcmp(back.Data(), wide, static_cast<size_t>(wideBytes)) == 0;
}

}  // namespace

bool AnsiPathOf(TextBuffer& target, const wchar_t* wide)
{
    if (!*wide) return target.AssignText(""), true;
    if (SpellExactly(target, wide)) return true;
    TextBuffer units, spelled;
    if (FillWide(
            units,
            [](wchar_t* area, DWORD room, const void* path) {
                return GetShortPathNameW(static_cast<const wchar_t*>(path), area, room);
            },
            wide) == 0 ||
        !SpellExactly(spelled, reinterpret_cast<const wchar_t*>(units.Data())))
        return false;
    target.Assign(spelled);
    return true;
}

bool FillPathFromSystem(TextBuffer& target, WideFillFunction wide, FillFunction ansi, const void* context)
{
    TextBuffer units;
    if (FillWide(units, wide, context) == 0) {
        if (GetLastError() == ERROR_CALL_NOT_IMPLEMENTED)
            FillFromSystem(target, ansi, context);
        else
            target.AssignText("");
        return true;
    }
    return AnsiPathOf(target, reinterpret_cast<const wchar_t*>(units.Data()));
}

bool ReadFolderValue(TextBuffer& target, const char* keyPath, const char* valueName, HKEY root)
{
    RegKey key;
    TextBuffer name, units;
    target.AssignText("");
    if (RegOpenKeyExA(root, keyPath, 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS) return true;
    name.ConvertToWide(valueName);
    const wchar_t* wideName = reinterpret_cast<const wchar_t*>(name.Data());
    DWORD type = REG_NONE, size = 2 * MAX_PATH;
    LONG status = RegQueryValueExW(key.Get(), wideName, nullptr, &type, reinterpret_cast<BYTE*>(units.Reserve(size, 0)), &size);
    // One more read with the size asked for; a value that grew again meanwhile is not read.
    if (status == ERROR_MORE_DATA)
        status = RegQueryValueExW(key.Get(), wideName, nullptr, &type, reinterpret_cast<BYTE*>(units.Reserve(size, 0)), &size);
    if (status == ERROR_CALL_NOT_IMPLEMENTED) return RegReadPath(target, keyPath, valueName, root), true;
    if (status != ERROR_SUCCESS || type != REG_SZ) return true;
    // Two zero bytes follow the text whatever it held; it is read up to its first zero unit.
    units.SetLength(static_cast<int32_t>(size & ~1u), true);
    return AnsiPathOf(target, reinterpret_cast<const wchar_t*>(units.Data()));
}
