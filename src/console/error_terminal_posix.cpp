/*
 * Tells whether standard error is a terminal and writes bytes straight to its descriptor, looping
 * over short writes until done or failed.
 */
#include "console/error_terminal.h"

#include <cerrno>
#include <unistd.h>

bool error_is_terminal() {
    return isatty(STDERR_FILENO) != 0;
}

Encoding error_terminal_encoding() {
    return Encoding::utf8;
}

void write_to_error_terminal(const std::string& bytes) {
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = write(STDERR_FILENO, next, left);
        // Interrupted before any byte went out, so the same bytes are tried again.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
}
