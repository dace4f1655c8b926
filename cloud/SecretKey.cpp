#include "cloud/SecretKey.h"

#include "cloud/CloudLog.h"

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

namespace cloud {
namespace {

// Writes a new random key beside the file, syncs it and links it into place, so that the file is
// there whole or not at all (a full disk leaves nothing behind). link() never replaces a file:
// of two processes starting at once, the first one's key is kept and the other reads it.
std::optional<ApiError> CreateKeyFile(const std::filesystem::path& file) {
    unsigned char key[32];
    randombytes_buf(key, sizeof key);
    char hex[2 * sizeof key + 1];
    sodium_bin2hex(hex, sizeof hex, key, sizeof key);
    sodium_memzero(key, sizeof key);
    std::string temporary = file.string() + ".tmp." + std::to_string(::getpid());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return MakeError(ErrorCode::Internal, "cannot create the token key file " + file.string() +
                                                  ": " + std::strerror(errno));
    bool written = ::write(fd, hex, 64) == 64 && ::fsync(fd) == 0;
    sodium_memzero(hex, sizeof hex);
    written = ::close(fd) == 0 && written;
    bool linked = written && (::link(temporary.c_str(), file.c_str()) == 0 || errno == EEXIST);
    int linkError = errno;
    ::unlink(temporary.c_str());
    if (!linked)
        return MakeError(ErrorCode::Internal, "cannot write the token key file " + file.string() +
                                                  ": " + std::strerror(written ? linkError : EIO));
    // The new name must survive a power cut too.
    int dir = ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(),
                     O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);  // best effort: the key is already in place
        ::close(dir);
    }
    CloudLog::Info("cloud: created a new token signing key in " + file.string());
    return std::nullopt;
}

}  // namespace

Outcome<std::string> LoadSecretKey(const std::filesystem::path& file, bool create) {
    if (create && !std::filesystem::exists(file)) {
        if (auto error = CreateKeyFile(file))
            return *error;
    }
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return MakeError(ErrorCode::Internal, "cannot read the token key file " + file.string());
    if (info.st_mode & (S_IRWXG | S_IRWXO))
        CloudLog::Warning("cloud: the token key file " + file.string() +
                          " is readable by other users; make it mode 0600");
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    std::string key = content.str();
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r'))
        key.pop_back();
    if (!in || key.size() < 32)
        return MakeError(ErrorCode::Internal,
                         "the token key file " + file.string() + " must hold at least 32 bytes");
    return key;
}

}  // namespace cloud
