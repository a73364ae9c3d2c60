// The console on Windows: the console itself is switched to code page 1251, so text passes as
// Windows-1251 bytes both ways. A keystroke at an interactive console is read from the console's
// input events, raw for that read as the C runtime's single-key read has them, and console.cpp
// echoes it as on POSIX. The console echoes a typed line only while a read waits for it, so no
// mode is switched for a long step.
#include "console/console_streams.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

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

// Keys that only change what another key gives, and give no key of their own.
bool only_modifies(WORD virtual_key) {
    switch (virtual_key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
        return true;
    default:
        return false;
    }
}

// Alt held, other than as the AltGr that some layouts type characters with: Ctrl and right Alt.
bool alt_held(DWORD state) {
    const bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
    return (state & LEFT_ALT_PRESSED) != 0 || ((state & RIGHT_ALT_PRESSED) != 0 && !ctrl);
}

// One key pressed, from the console's input events, read raw as the C runtime's single-key read
// does (Ctrl-C is a key there too): a key that gives a character is its byte in the console's
// input code page, 1251; any other key (an arrow, a function key, Alt with a key) is
// escape_key, like Escape itself. Keys that only modify others, keys let go and the other
// events are passed over. The C runtime's read gives such keys as two codes, the first 0 or
// 0xE0, which is also the byte of 'а'; the events tell them apart.
int read_console_key() {
    prepare_streams();
    if (!input_is_console) {
        return no_console_key;
    }
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    GetConsoleMode(input, &mode);
    SetConsoleMode(input, 0);
    int key = no_console_key;
    while (key == no_console_key) {
        INPUT_RECORD event{};
        DWORD count = 0;
        if (ReadConsoleInputA(input, &event, 1, &count) == 0 || count == 0) {
            key = end_of_input;
            break;
        }
        const KEY_EVENT_RECORD& pressed = event.Event.KeyEvent;
        if (event.EventType != KEY_EVENT || !pressed.bKeyDown ||
            only_modifies(pressed.wVirtualKeyCode)) {
            continue;
        }
        const auto character = static_cast<unsigned char>(pressed.uChar.AsciiChar);
        key = character != 0 && !alt_held(pressed.dwControlKeyState) ? character : escape_key;
    }
    SetConsoleMode(input, mode);
    return key;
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
// console key comes from its events; other input is a byte stream, in which no byte is the end.
const ConsoleStreams terminal_streams{
    .read_some = read_some,
    .write_some = write_some,
    .input_is_terminal = input_is_terminal,
    .errors_are_terminal = errors_are_terminal,
    .error_columns = error_columns,
    .read_console_key = read_console_key,
    .encoding = Encoding::windows_1251,
};
