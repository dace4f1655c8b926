#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <simdjson.h>

namespace engine::json {

// A file read whole into a padded buffer for the parser, that can be read again in parts while
// it is unchanged: a reader that needs only pieces of a large text later lets the text go and
// reads the pieces again, instead of holding the whole text all along.
class SourceFile {
public:
    // Nothing when the file cannot be opened or read.
    static std::unique_ptr<SourceFile> Read(const std::string& path);
    ~SourceFile();
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    // Empty once released.
    std::string_view Text() const { return {_text.data(), _text.size()}; }
    void ReleaseText() { _text = simdjson::padded_string(); }
    // Reads `size` bytes from `offset` into `into`; false when the read fails or the file is no
    // longer the one the text was read from (written to, cut or grown since).
    bool ReadAt(std::size_t offset, std::size_t size, char* into) const;

private:
    SourceFile() = default;
    bool Unchanged() const;

    int _fd = -1;
    struct stat _read {};
    simdjson::padded_string _text;
};

}  // namespace engine::json
