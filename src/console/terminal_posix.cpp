// The console on POSIX systems: the terminal speaks UTF-8, and its mode is switched only for a
// keystroke read (single keys, no echo) and for a long step (no echo), and back. The signals
// that end or stop the program are taken once, at the start; their handlers touch the terminal
// only while the mode is switched, a progress line is up or a read waits at a prompt, and always
// end by doing what the signal would have done.
// Those signals wait while the mode is switched or restored, while the line to show again is
// set, and while one of their handlers runs, so that a handler never finds the terminal and
// what it keeps of it at odds.
#include "console/console_streams.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int input_fd = STDIN_FILENO;
constexpr int output_fd = STDOUT_FILENO;

// The terminal's mode before a switch, and the mode switched to; while mode_switched, the
// saved mode is restored after the read or the step and on every way out meanwhile. The saved
// mode is always the terminal's own: a switch is made only while mode_switched is 0.
termios saved_mode;
termios switched_mode;
volatile std::sig_atomic_t mode_switched = 0;

// Only write(2): the signal handlers erase a progress line, and show a prompt again, with it.
long write_some(OutputStream stream, const char* bytes, std::size_t length) {
    const int fd = stream == OutputStream::output ? output_fd : STDERR_FILENO;
    ssize_t written = 0;
    do {
        written = write(fd, bytes, length);
    } while (written < 0 && errno == EINTR);
    return written < 0 ? -errno : written;
}

// The line to write to standard output again when the program continues after a stop: its
// bytes stay in place while its length is not 0.
const char* volatile line_to_show_again = nullptr;
volatile std::sig_atomic_t length_to_show_again = 0;

// SIGPIPE too: output is flushed during a key read, and a reader that has gone must not leave
// the terminal in the key mode. SIGABRT too: an abort, whatever its cause, must not leave the
// echo off.
constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGABRT};

// The ending signals and SIGTSTP: those whose handlers touch the terminal.
sigset_t terminal_signals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal_number : ending_signals) {
        sigaddset(&signals, signal_number);
    }
    sigaddset(&signals, SIGTSTP);
    return signals;
}

// Holds the terminal signals back until release_terminal_signals(the mask returned).
sigset_t hold_terminal_signals() {
    const sigset_t held = terminal_signals();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &held, &before);
    return before;
}

void release_terminal_signals(const sigset_t& before) {
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// Only write(2) and tcsetattr: both are async-signal-safe.
void leave_the_terminal_as_it_was() {
    write_erase_of_the_line_up(write_some);
    if (mode_switched != 0) {
        tcsetattr(input_fd, TCSANOW, &saved_mode);
    }
}

// The terminal is restored, then the signal does what it would have done. The mode counts as
// restored from here on, so that nothing switches it again on the way out.
void on_ending_signal(int signal_number) {
    const int saved_errno = errno;
    leave_the_terminal_as_it_was();
    mode_switched = 0;
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number); // delivered once this handler returns
    errno = saved_errno;
}

// Each handler runs with the terminal signals held back, so that none interrupts another.
void take_signal(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_mask = terminal_signals();
    action.sa_flags = SA_RESTART;
    action.sa_handler = handler;
    sigaction(signal_number, &action, nullptr);
}

// Ctrl-Z: restore the terminal, stop, and on continuing take the switched mode back and show
// the line that a read waits at again. A progress line erased here is drawn again when it next
// changes.
void on_stop_signal(int) {
    const int saved_errno = errno;
    leave_the_terminal_as_it_was();
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    std::raise(SIGTSTP);
    // Continued.
    take_signal(SIGTSTP, on_stop_signal);
    if (mode_switched != 0) {
        tcsetattr(input_fd, TCSANOW, &switched_mode);
    }
    if (const std::sig_atomic_t length = length_to_show_again; length > 0) {
        write_whole(write_some, OutputStream::output, line_to_show_again,
                    static_cast<std::size_t>(length));
    }
    errno = saved_errno;
}

// A signal that whoever started the program ignores (a background job's Ctrl-C, nohup's
// hangup) stays ignored: only the others get the handler.
void take_unless_ignored(int signal_number, void (*handler)(int)) {
    struct sigaction previous {};
    sigaction(signal_number, nullptr, &previous);
    if (previous.sa_handler != SIG_IGN) {
        take_signal(signal_number, handler);
    }
}

// Switches the terminal to `mode_of(saved mode)`; nothing when the input is no terminal or a
// switch is already in force.
void switch_mode(termios (*mode_of)(const termios&)) {
    const sigset_t before = hold_terminal_signals();
    if (mode_switched == 0 && isatty(input_fd) != 0 && tcgetattr(input_fd, &saved_mode) == 0) {
        switched_mode = mode_of(saved_mode);
        tcsetattr(input_fd, TCSANOW, &switched_mode);
        mode_switched = 1;
    }
    release_terminal_signals(before);
}

termios key_mode_of(const termios& mode) {
    termios key_mode = mode;
    key_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    key_mode.c_lflag |= ISIG; // Ctrl-C and Ctrl-Z keep working
    key_mode.c_cc[VMIN] = 1;
    key_mode.c_cc[VTIME] = 0;
    return key_mode;
}

// Lines are still gathered as typed, for the reads after the step, but not shown meanwhile.
termios quiet_mode_of(const termios& mode) {
    termios quiet_mode = mode;
    quiet_mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    return quiet_mode;
}

void begin_key_read() {
    switch_mode(key_mode_of);
}

void begin_quiet_input() {
    switch_mode(quiet_mode_of);
}

void restore_mode() {
    const sigset_t before = hold_terminal_signals();
    if (mode_switched != 0) {
        tcsetattr(input_fd, TCSANOW, &saved_mode);
        mode_switched = 0;
    }
    release_terminal_signals(before);
}

std::size_t read_some(char* bytes, std::size_t size) {
    ssize_t length = 0;
    do {
        length = read(input_fd, bytes, size);
    } while (length < 0 && errno == EINTR);
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}

bool input_arrives_within(int milliseconds) {
    pollfd input{input_fd, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&input, 1, milliseconds);
    } while (ready < 0 && errno == EINTR);
    return ready != 0; // a failed poll, like the end of input, lets the read tell
}

bool input_is_terminal() {
    return isatty(input_fd) != 0;
}

bool errors_are_terminal() {
    return isatty(STDERR_FILENO) != 0;
}

int error_columns() {
    winsize size{};
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

int end_of_input_key() {
    if (mode_switched == 0 || (switched_mode.c_lflag & ICANON) != 0) {
        return -1;
    }
    const cc_t end_of_file = saved_mode.c_cc[VEOF];
    return end_of_file == static_cast<cc_t>(_POSIX_VDISABLE) ? -1 : end_of_file;
}

// Only a terminal shows the line again: into a file or a pipe it was written once.
void show_again_on_resume(std::string_view line) {
    const sigset_t before = hold_terminal_signals();
    length_to_show_again = 0;
    if (!line.empty() && isatty(output_fd) != 0) {
        line_to_show_again = line.data();
        length_to_show_again = static_cast<std::sig_atomic_t>(line.size());
    }
    release_terminal_signals(before);
}

} // namespace

// POSIX terminals have no code page to switch: UTF-8 is spoken at the boundary instead.
void terminal_start() {
    for (const int signal_number : ending_signals) {
        take_unless_ignored(signal_number, on_ending_signal);
    }
    take_unless_ignored(SIGTSTP, on_stop_signal);
}

// A terminal's key goes through the byte stream, so that it can be decoded from UTF-8.
const ConsoleStreams terminal_streams{
    .read_some = read_some,
    .input_arrives_within = input_arrives_within,
    .write_some = write_some,
    .input_is_terminal = input_is_terminal,
    .errors_are_terminal = errors_are_terminal,
    .error_columns = error_columns,
    .begin_key_read = begin_key_read,
    .begin_quiet_input = begin_quiet_input,
    .restore_mode = restore_mode,
    .end_of_input_key = end_of_input_key,
    .show_again_on_resume = show_again_on_resume,
};
