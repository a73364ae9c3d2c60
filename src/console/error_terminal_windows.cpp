#include "console/error_terminal.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <io.h>

// GetConsoleMode, not _isatty: _isatty is also true for the NUL device.
bool error_is_terminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

// The console was switched to code page 1251 at start.
Encoding error_terminal_encoding() {
    return Encoding::windows_1251;
}

// Standard error is in text mode, which passes a carriage return as it is.
void write_to_error_terminal(const std::string& bytes) {
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const int written = _write(2, next, static_cast<unsigned>(left));
        if (written <= 0) {
            return;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
}
