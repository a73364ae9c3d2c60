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

char input_buffer[4096];
int input_length = 0;
int input_position = 0;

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

int read_input_byte() {
    prepare_streams();
    if (input_position == input_length) {
        const int length = _read(input_fd, input_buffer, sizeof input_buffer);
        if (length <= 0) {
            return end_of_input;
        }
        input_length = length;
        input_position = 0;
    }
    return static_cast<unsigned char>(input_buffer[input_position++]);
}

// Writes all of `bytes`; 0, or the error number.
int write_all(int fd, const char* bytes, std::size_t length) {
    prepare_streams();
    while (length > 0) {
        const unsigned chunk = length > INT_MAX / 2 ? INT_MAX / 2 : static_cast<unsigned>(length);
        // In text mode the count is of the bytes given, not of those with "\r" added.
        const int written = _write(fd, bytes, chunk);
        if (written <= 0) {
            return written < 0 ? errno : EIO;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return 0;
}

int write_output(const char* bytes, std::size_t length) {
    return write_all(output_fd, bytes, length);
}

// Standard error is in text mode too, which passes a carriage return as it is.
void write_errors(const char* bytes, std::size_t length) {
    write_all(error_fd, bytes, length);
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

// A console key is read by _getche, which needs no mode switch; other input is a byte stream.
void no_mode_switch() {}

// A console key comes from _getche; a byte of other input is never the end.
int end_of_input_key() {
    return -1;
}

// From the console's handler thread, straight to the console: no C runtime on the way.
void write_errors_from_handler(const char* bytes, std::size_t length) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), bytes, static_cast<DWORD>(length), &written, nullptr);
}

// Ctrl-C or Ctrl-Break: the line is erased, and the next handler, the system's, ends the
// program.
BOOL WINAPI on_console_break(DWORD) {
    write_progress_erase_on_signal(write_errors_from_handler);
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

// The console's code page is 1251 from terminal_start on: bytes pass as they are both ways.
const ConsoleStreams terminal_streams{
    .read_byte = read_input_byte,
    .write_output = write_output,
    .write_errors = write_errors,
    .input_is_terminal = input_is_terminal,
    .errors_are_terminal = errors_are_terminal,
    .error_columns = error_columns,
    .read_console_key = read_console_key,
    .begin_key_read = no_mode_switch,
    .begin_quiet_input = no_mode_switch,
    .restore_mode = no_mode_switch,
    .end_of_input_key = end_of_input_key,
    .erase_on_signal = erase_progress_line_on_signal,
    .now = steady_clock_now,
    .encoding = Encoding::windows_1251,
};
