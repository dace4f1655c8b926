/*
 * Reads a regular file whole into a padded buffer and keeps its descriptor open, so that parts of
 * it can be read again at the same offsets, each time only after its size and modification time
 * still match those taken at opening.
 */
#include "engine/json/SourceFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace engine::json {

std::unique_ptr<SourceFile> SourceFile::Read(const std::string& path) {
    std::unique_ptr<SourceFile> file(new SourceFile());
    file->_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A directory also opens read-only without error, so the mode check is what refuses it.
    if (file->_fd < 0 || ::fstat(file->_fd, &file->_read) != 0 || !S_ISREG(file->_read.st_mode)) {
        return nullptr;
    }
    auto size = static_cast<std::size_t>(file->_read.st_size);
    file->_text = simdjson::padded_string(size);
    if (size > 0 && !file->ReadAt(0, size, file->_text.data())) {
        return nullptr;
    }
    return file;
}

SourceFile::~SourceFile() {
    if (_fd >= 0) {
        ::close(_fd);
    }
}

bool SourceFile::Unchanged() const {
    struct stat now {};
    return ::fstat(_fd, &now) == 0 && now.st_size == _read.st_size &&
           now.st_mtim.tv_sec == _read.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == _read.st_mtim.tv_nsec;
}

bool SourceFile::ReadAt(std::size_t offset, std::size_t size, char* into) const {
    if (offset + size > static_cast<std::size_t>(_read.st_size) || !Unchanged()) {
        return false;
    }
    while (size > 0) {
        ssize_t got = ::pread(_fd, into, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero bytes mean the file ended early, cut after the check above.
        if (got <= 0) {
            return false;
        }
        into += got;
        offset += static_cast<std::size_t>(got);
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace engine::json
