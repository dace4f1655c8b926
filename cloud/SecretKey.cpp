#include "cloud/SecretKey.h"

#include <engine/core/Log.h>

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace cloud {

Outcome<std::string> LoadSecretKey(const std::filesystem::path& file, bool create) {
    if (create && !std::filesystem::exists(file)) {
        unsigned char key[32];
        randombytes_buf(key, sizeof key);
        char hex[2 * sizeof key + 1];
        sodium_bin2hex(hex, sizeof hex, key, sizeof key);
        sodium_memzero(key, sizeof key);
        // O_EXCL: two processes starting at once never overwrite each other's key.
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            bool ok = ::write(fd, hex, 64) == 64 && ::fsync(fd) == 0;
            ::close(fd);
            sodium_memzero(hex, sizeof hex);
            if (!ok)
                return MakeError(ErrorCode::Internal,
                                 "cannot write the token key file " + file.string());
            engine::Log::Info("cloud: created a new token signing key in " + file.string());
        } else if (errno != EEXIST) {
            return MakeError(ErrorCode::Internal, "cannot create the token key file " +
                                                      file.string() + ": " + std::strerror(errno));
        }
    }
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return MakeError(ErrorCode::Internal, "cannot read the token key file " + file.string());
    if (info.st_mode & (S_IRWXG | S_IRWXO))
        engine::Log::Warning("cloud: the token key file " + file.string() +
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
