#pragma once
// The ANSI spelling of a path the system gives in UTF-16. setup.exe works in the ANSI code page,
// and a folder named in a script that page lacks (a profile named Łódź or Ольга on a Western
// Windows) has no ANSI name of its own: the ANSI calls give it with "?" in place of what they
// cannot spell, or, on Windows, with a best-fit look-alike ("Lodz") that names another folder,
// perhaps another user's. Setup asks for such paths in UTF-16 and spells them itself: the name
// as it is where every character converts and reads back unchanged, otherwise its short (8.3)
// name, which a volume that keeps short names (system drives do by default) gives every folder
// in letters any code page has. A best-fit spelling is never used.
// 95, 98 and Me answer the UTF-16 calls with ERROR_CALL_NOT_IMPLEMENTED and name every folder in
// the ANSI code page: there the ANSI call answers instead.
#include <windows.h>

#include "base/process_win32.h"
#include "base/text_buffer.h"

// As FillFromSystem's fill, in UTF-16 units.
typedef DWORD (*WideFillFunction)(wchar_t* area, DWORD room, const void* context);

// `target` receives the ANSI spelling of the path `wide` (zero-terminated UTF-16). False where
// neither the path nor its short form spells it (a volume without short names, a path that does
// not exist yet): `target` then holds it with "?" for what cannot be spelled, to tell the user,
// never to be used as a path.
bool AnsiPathOf(TextBuffer& target, const wchar_t* wide);

// A path the system writes through `wide` (or, where this Windows has no UTF-16 call, through
// `ansi`), spelled as AnsiPathOf spells it. True with `target` empty when the call gave nothing;
// false as AnsiPathOf says.
bool FillPathFromSystem(TextBuffer& target, WideFillFunction wide, FillFunction ansi, const void* context = nullptr);

// A folder value (REG_SZ) of the registry, read in UTF-16, ended at its first zero as
// RegReadPath ends it, and spelled as AnsiPathOf spells it. True with `target` empty when the
// value is missing or of another type; false as AnsiPathOf says.
bool ReadFolderValue(TextBuffer& target, const char* keyPath, const char* valueName, HKEY root);
