#include "paths/special_folders.h"

#include <windows.h>

#include <stdlib.h>
#include <string.h>

#include "base/process_win32.h"
#include "base/product_names.h"
#include "paths/ansi_path.h"
#include "paths/path_token.h"

bool GetSpecialFolder(const char* name, TextBuffer& target)
{
    switch (ClassifyFolderName(name)) {
    case FolderName::ZV:
        target.CopyPart(SourceFolder, 0, SourceFolder.Length() - 1, false);
        break;
    case FolderName::Windows:
        FillFromSystem(target, [](char* area, DWORD room, const void*) { return static_cast<DWORD>(GetWindowsDirectoryA(area, room)); });
        break;
    case FolderName::System:
        FillFromSystem(target, [](char* area, DWORD room, const void*) { return static_cast<DWORD>(GetSystemDirectoryA(area, room)); });
        break;
    case FolderName::Temp:
        // Below the user's profile, whose name may be in any script.
        if (!FillPathFromSystem(
                target, [](wchar_t* area, DWORD room, const void*) { return GetTempPathW(room, area); },
                [](char* area, DWORD room, const void*) { return GetTempPathA(room, area); }))
            target.AssignText("");
        break;
    case FolderName::Registry: {
        HKEY root = IsCommonFolderName(name) ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
        // A folder no ANSI name spells is no folder here: the token stays unresolved.
        if (!ReadFolderValue(target, names::kShellFoldersKey, name, root) ||
            (target.Length() == 0 &&
             !ReadFolderValue(target, names::kCurrentVersionKey, FallbackValueName(name), HKEY_LOCAL_MACHINE)))
            target.AssignText("");
        break;
    }
    }
    target.TrimEnd('\\');
    return target.Length() > 0;
}

bool FindSourceFolder()
{
    const bool named = FillPathFromSystem(
        SetupProgram,
        [](wchar_t* area, DWORD room, const void*) -> DWORD {
            const DWORD got = GetModuleFileNameW(ModuleInstance, area, room);
            return got < room ? got : 32768;
        },
        [](char* area, DWORD room, const void*) -> DWORD {
            const DWORD got = GetModuleFileNameA(ModuleInstance, area, room);
            return got < room ? got : 32768;
        });
    SourceFolder.GetFolderPart(SetupProgram);
    return named;
}

namespace {

// A reference such as %USERPROFILE% may name a folder in any script: expanded in UTF-16 and
// spelled as AnsiPathOf spells it. One no ANSI name spells stays unexpanded, and so unresolved.
void ExpandEnvironment(TextBuffer& buffer, const char* source)
{
    TextBuffer wide;
    wide.ConvertToWide(source);
    struct Texts {
        const char* ansi;
        const wchar_t* wide;
    } texts = {source, reinterpret_cast<const wchar_t*>(wide.Data())};
    if (!FillPathFromSystem(
            buffer,
            [](wchar_t* area, DWORD room, const void* texts) -> DWORD {
                area[0] = 0;
                const DWORD got = ExpandEnvironmentStringsW(static_cast<const Texts*>(texts)->wide, area, room);
                return got > room ? got : got == 0 ? 0 : static_cast<DWORD>(lstrlenW(area));
            },
            [](char* area, DWORD room, const void* texts) -> DWORD {
                area[0] = 0;
                const DWORD got = ExpandEnvironmentStringsA(static_cast<const Texts*>(texts)->ansi, area, room);
                // The count includes the zero byte, and the ANSI function may need one byte more
                // than it reports; the text itself runs to its zero byte.
                if (got > room) return got + 1;
                return got == 0 ? 0 : static_cast<DWORD>(strlen(area));
            },
            &texts))
        buffer.AssignText(source);
}

// source is zero-terminated; when handedBlock, it is the buffer's former block and may be cut.
void ExpandSpecialFolder(TextBuffer& buffer, char* source, bool handedBlock)
{
    const PathToken token = ParsePathToken(source);
    const char* rest = nullptr;
    char* dollarName = source;  // what the buffer receives on failure
    char* copy = nullptr;
    if (token.closed) {
        rest = source + token.restStart;
        const size_t prefix = static_cast<size_t>(token.nameLength) + 1;  // "$" and the name
        if (handedBlock) {
            source[prefix] = 0;
        } else {
            copy = static_cast<char*>(malloc(prefix + 1));
            if (!copy) abort();
            memcpy(copy, source, prefix);
            copy[prefix] = 0;
            dollarName = copy;
        }
    }
    if (GetSpecialFolder(dollarName + 1, buffer)) {
        if (rest && *rest) buffer.AppendText(rest);
    } else {
        buffer.AssignText(dollarName);
    }
    free(copy);
}

}  // namespace

const char* ExpandPathTokens(TextBuffer& buffer, const char* text)
{
    char* handedBlock = nullptr;
    const char* source = text;
    if (text && text != buffer.Data()) {
        if (text[0] != '%' && text[0] != '$') return text;
    } else {
        if (!buffer.Data()) return nullptr;
        if (buffer.Data()[0] != '%' && buffer.Data()[0] != '$') return buffer.Data();
        // The buffer's own block becomes the source; the buffer starts again empty.
        handedBlock = buffer.TakeBlock();
        source = handedBlock;
    }

    if (source[0] == '%') {
        ExpandEnvironment(buffer, source);
    } else if (handedBlock) {
        ExpandSpecialFolder(buffer, handedBlock, true);
    } else {
        // The caller's text is never written to; only the "$Name" part is copied.
        ExpandSpecialFolder(buffer, const_cast<char*>(source), false);
    }
    TextBuffer::FreeBlock(handedBlock);
    return buffer.Data();
}
