// The console on POSIX systems: the terminal speaks UTF-8, and a keystroke is read with the
// terminal in non-canonical mode for that one read only.
#include "console/console_streams.h"

#include <cerrno>
#include <csignal>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int input_fd = STDIN_FILENO;
constexpr int output_fd = STDOUT_FILENO;

char input_buffer[4096];
ssize_t input_length = 0;
ssize_t input_position = 0;

// The terminal's mode before a key read; restored after it and on every way out meanwhile.
termios saved_mode;
volatile std::sig_atomic_t key_mode_active = 0;

// SIGPIPE too: output is flushed during a key read, and a reader that has gone must not leave
// the terminal in the key mode.
constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
struct sigaction previous_ending_actions[std::size(ending_signals)];
struct sigaction previous_stop_action;

termios key_mode_of(const termios& mode) {
    termios key_mode = mode;
    key_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    key_mode.c_lflag |= ISIG; // Ctrl-C and Ctrl-Z keep working
    key_mode.c_cc[VMIN] = 1;
    key_mode.c_cc[VTIME] = 0;
    return key_mode;
}

void restore_saved_mode() {
    if (key_mode_active != 0) {
        tcsetattr(input_fd, TCSANOW, &saved_mode);
    }
}

// The terminal is restored, then the signal does what it would have done.
void on_ending_signal(int signal_number) {
    const int saved_errno = errno;
    restore_saved_mode();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number); // delivered once this handler returns
    errno = saved_errno;
}

// Ctrl-Z: restore the terminal, stop, and on continuing take the key mode back.
void on_stop_signal(int) {
    const int saved_errno = errno;
    restore_saved_mode();
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    std::raise(SIGTSTP);
    // Continued.
    struct sigaction again {};
    again.sa_handler = on_stop_signal;
    sigemptyset(&again.sa_mask);
    again.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &again, nullptr);
    if (key_mode_active != 0) {
        const termios key_mode = key_mode_of(saved_mode);
        tcsetattr(input_fd, TCSANOW, &key_mode);
    }
    errno = saved_errno;
}

// A signal that whoever started the program ignores (a background job's Ctrl-C, nohup's
// hangup) stays ignored: only the others get the handler.
void install_unless_ignored(int signal_number, void (*handler)(int), struct sigaction& previous) {
    sigaction(signal_number, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = handler;
    sigaction(signal_number, &action, nullptr);
}

void install_key_signal_handlers() {
    for (std::size_t i = 0; i < std::size(ending_signals); ++i) {
        install_unless_ignored(ending_signals[i], on_ending_signal, previous_ending_actions[i]);
    }
    install_unless_ignored(SIGTSTP, on_stop_signal, previous_stop_action);
}

void restore_signal_handlers() {
    for (std::size_t i = 0; i < std::size(ending_signals); ++i) {
        sigaction(ending_signals[i], &previous_ending_actions[i], nullptr);
    }
    sigaction(SIGTSTP, &previous_stop_action, nullptr);
}

int read_input_byte() {
    if (input_position == input_length) {
        ssize_t length;
        do {
            length = read(input_fd, input_buffer, sizeof input_buffer);
        } while (length < 0 && errno == EINTR);
        if (length <= 0) {
            return -1;
        }
        input_length = length;
        input_position = 0;
    }
    return static_cast<unsigned char>(input_buffer[input_position++]);
}

// Writes all of `bytes` over short and interrupted writes; 0, or the error number.
int write_all(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = write(fd, bytes, length);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return 0;
}

int write_output(const char* bytes, std::size_t length) {
    return write_all(output_fd, bytes, length);
}

void write_errors(const char* bytes, std::size_t length) {
    write_all(STDERR_FILENO, bytes, length);
}

bool input_is_terminal() {
    return isatty(input_fd) != 0;
}

bool errors_are_terminal() {
    return isatty(STDERR_FILENO) != 0;
}

// A terminal's key goes through the byte stream, so that it can be decoded from UTF-8.
int read_console_key() {
    return no_console_key;
}

void begin_key_read() {
    if (isatty(input_fd) == 0 || tcgetattr(input_fd, &saved_mode) != 0) {
        return; // not a terminal: nothing to switch
    }
    install_key_signal_handlers();
    key_mode_active = 1;
    const termios key_mode = key_mode_of(saved_mode);
    tcsetattr(input_fd, TCSANOW, &key_mode);
}

void end_key_read() {
    if (key_mode_active == 0) {
        return;
    }
    tcsetattr(input_fd, TCSANOW, &saved_mode);
    key_mode_active = 0;
    restore_signal_handlers();
}

int end_of_input_key() {
    if (key_mode_active == 0) {
        return -1;
    }
    const cc_t end_of_file = saved_mode.c_cc[VEOF];
    return end_of_file == static_cast<cc_t>(_POSIX_VDISABLE) ? -1 : end_of_file;
}

} // namespace

// POSIX terminals have no code page to switch: UTF-8 is spoken at the boundary instead.
void terminal_start() {}

const ConsoleStreams terminal_streams{
    .read_byte = read_input_byte,
    .write_output = write_output,
    .write_errors = write_errors,
    .input_is_terminal = input_is_terminal,
    .errors_are_terminal = errors_are_terminal,
    .read_console_key = read_console_key,
    .begin_key_read = begin_key_read,
    .end_key_read = end_key_read,
    .end_of_input_key = end_of_input_key,
    .encoding = Encoding::utf8,
};
