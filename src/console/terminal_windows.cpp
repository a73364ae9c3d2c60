// The console on Windows: the console itself is switched to code page 1251, so text passes as
// Windows-1251 bytes both ways, and a keystroke at an interactive console is read with _getche.
// A console echoes typed keys only while a read waits for them, so no mode is ever switched.
#include "console/console_streams.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <conio.h>
#include <fcntl.h>
#include <io.h>

namespace {

constexpr int input_fd = 0;
constexpr int output_fd = 1;
constexpr int error_fd = 2;

bool streams_prepared = false;
bool input_is_console = false;

// GetConsoleMode, not _isatty: _isatty is also true for the NUL device, which has no keys.
bool handle_is_console(DWORD standard_handle) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(standard_handle), &mode) != 0;
}

// Output stays in text mode, so every "\n" reaches the console or the pipe as "\r\n". Input
// that is no console is read in binary mode: its bytes arrive as they are, Ctrl-Z included,
// exactly as on other systems. A console keeps text mode, where Ctrl-Z at a line's start is
// the end of input.
void prepare_streams() {
    if (streams_prepared) {
        return;
    }
    streams_prepared = true;
    input_is_console = handle_is_console(STD_INPUT_HANDLE);
    if (!input_is_console) {
        _setmode(input_fd, _O_BINARY);
    }
    _setmode(output_fd, _O_TEXT);
    _setmode(error_fd, _O_TEXT);
}

std::size_t read_some(char* bytes, std::size_t size) {
    prepare_streams();
    const int length = _read(input_fd, bytes, static_cast<unsigned>(size));
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}

// Standard error is in text mode too, which passes a carriage return as it is.
long write_some(OutputStream stream, const char* bytes, std::size_t length) {
    prepare_streams();
    const unsigned chunk = length > INT_MAX / 2 ? INT_MAX / 2 : static_cast<unsigned>(length);
    // In text mode the count is of the bytes given, not of those with "\r" added.
    const int written = _write(stream == OutputStream::output ? output_fd : error_fd, bytes, chunk);
    return written < 0 ? -errno : written;
}

bool input_is_terminal() {
    prepare_streams();
    return input_is_console;
}

// GetConsoleMode, not _isatty, as for the input.
bool errors_are_terminal() {
    return handle_is_console(STD_ERROR_HANDLE);
}

int error_columns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) == 0) {
        return 0;
    }
    return info.srWindow.Right - info.srWindow.Left + 1;
}

int read_console_key() {
    prepare_streams();
    if (!input_is_console) {
        return no_console_key;
    }
    // The console delivers the key in its input code page, 1251, and echoes it itself.
    return _getche() & 0xFF;
}

// From the console's handler thread, straight to the console: no C runtime on the way.
long write_from_handler(OutputStream, const char* bytes, std::size_t length) {
    DWORD written = 0;
    const BOOL ok = WriteFile(GetStdHandle(STD_ERROR_HANDLE), bytes, static_cast<DWORD>(length),
                              &written, nullptr);
    return ok != 0 ? static_cast<long>(written) : -EIO;
}

// Ctrl-C or Ctrl-Break: the line is erased, and the next handler, the system's, ends the
// program.
BOOL WINAPI on_console_break(DWORD) {
    write_erase_of_the_line_up(write_from_handler);
    return FALSE;
}

} // namespace

void terminal_start() {
    // Without a command processor the program goes on in whatever code page the console has.
    [[maybe_unused]] const int ignored = std::system("chcp 1251>nul");
    // The C runtime may pass console output through its locale's code page (Wine does).
    std::setlocale(LC_CTYPE, ".1251");
    prepare_streams();
    SetConsoleCtrlHandler(on_console_break, TRUE);
}

// The console's code page is 1251 from terminal_start on: bytes pass as they are both ways. A
// console key is read by _getche, which needs no mode switch; other input is a byte stream, in
// which no byte is the end.
const ConsoleStreams terminal_streams{
    .read_some = read_some,
    .write_some = write_some,
    .input_is_terminal = input_is_terminal,
    .errors_are_terminal = errors_are_terminal,
    .error_columns = error_columns,
    .read_console_key = read_console_key,
    .encoding = Encoding::windows_1251,
};
