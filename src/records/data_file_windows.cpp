// The data file on Windows: one _open, binary and read-only, then everything from that
// descriptor.
#include "records/data_file.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <string>

OpenedFile platform_open_for_reading(const char* name) {
    OpenedFile opened;
    opened.descriptor = _open(name, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (opened.descriptor < 0) {
        opened.error = errno;
        // Windows opens no directory as a file, and says only EACCES: the name, looked at after
        // the refusal, tells a directory from a file that may not be read.
        struct _stat64 status;
        if (_stat64(name, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFDIR) {
            opened.error = EISDIR;
        }
    }
    return opened;
}

void platform_close(int descriptor) {
    _close(descriptor);
}

FileFacts platform_facts_of(int descriptor) {
    struct _stat64 status;
    if (_fstat64(descriptor, &status) != 0) {
        return FileFacts{errno};
    }
    FileFacts facts;
    const auto type = status.st_mode & _S_IFMT;
    facts.kind = type == _S_IFREG   ? FileKind::regular
                 : type == _S_IFDIR ? FileKind::directory
                                    : FileKind::other;
    facts.size = static_cast<std::uintmax_t>(status.st_size);
    return facts;
}

int platform_clear_nonblocking(int) {
    return 0; // _open never opens without blocking
}

std::ptrdiff_t platform_read_once(int descriptor, char* into, std::size_t wanted) {
    return _read(descriptor, into, static_cast<unsigned>(wanted));
}

// The wide name, which holds any folder's; WideCharToMultiByte writes U+FFFD for what UTF-8
// cannot hold (a lone surrogate).
std::string platform_current_folder() {
    const DWORD room = GetCurrentDirectoryW(0, nullptr);
    std::wstring wide(room, L'\0');
    const DWORD length = room == 0 ? 0 : GetCurrentDirectoryW(room, wide.data());
    if (length == 0 || length >= room) {
        return {};
    }
    const int wide_length = static_cast<int>(length);
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
    std::string folder(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes <= 0 || WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, folder.data(),
                                          bytes, nullptr, nullptr) != bytes) {
        return {};
    }
    return folder;
}
