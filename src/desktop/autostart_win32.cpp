#include <windows.h>

#include "base/utf.h"
#include "desktop/autostart.h"

bool file_exists(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(to_wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    // Only a definite "not there" counts as absent: a drive not plugged in or a share out of
    // reach may still hold the executable.
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}
