// The data file on POSIX systems: one open, non-blocking so that a FIFO or a device without data
// cannot hold the program, then everything from that descriptor.
#include "records/data_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

OpenedFile platform_open_for_reading(const char* name) {
    OpenedFile opened;
    // O_NOCTTY: a terminal named BASE3.DAT must not become the program's controlling terminal.
    do {
        opened.descriptor = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (opened.descriptor < 0 && errno == EINTR);
    if (opened.descriptor < 0) {
        opened.error = errno;
    }
    return opened;
}

void platform_close(int descriptor) {
    close(descriptor);
}

FileFacts platform_facts_of(int descriptor) {
    struct stat status;
    if (fstat(descriptor, &status) != 0) {
        return FileFacts{errno};
    }
    FileFacts facts;
    facts.kind = S_ISREG(status.st_mode)   ? FileKind::regular
                 : S_ISDIR(status.st_mode) ? FileKind::directory
                                           : FileKind::other;
    facts.size = static_cast<std::uintmax_t>(status.st_size);
    return facts;
}

int platform_clear_nonblocking(int descriptor) {
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        return errno;
    }
    return 0;
}

std::ptrdiff_t platform_read_once(int descriptor, char* into, std::size_t wanted) {
    ssize_t got;
    do {
        got = read(descriptor, into, wanted);
    } while (got < 0 && errno == EINTR);
    return got;
}

std::string platform_current_folder() {
    std::string folder(256, '\0');
    while (getcwd(folder.data(), folder.size()) == nullptr) {
        if (errno != ERANGE) {
            return {};
        }
        folder.resize(folder.size() * 2);
    }
    folder.resize(std::strlen(folder.c_str()));
    return folder;
}
