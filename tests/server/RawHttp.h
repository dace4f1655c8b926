#pragma once

#include <cstddef>
#include <string>

namespace testing_support {

// A TCP connection to 127.0.0.1 that sends bytes exactly as given, for requests that an HTTP
// client library would refuse to send.
class RawHttp {
public:
    explicit RawHttp(int port);
    ~RawHttp();
    RawHttp(const RawHttp&) = delete;
    RawHttp& operator=(const RawHttp&) = delete;

    bool Connected() const { return _fd >= 0; }
    int Fd() const { return _fd; }
    // False once the server has closed or reset the connection.
    bool Send(const std::string& bytes);
    // True when the server has sent something (or closed) that can be read without waiting.
    bool Readable();

    struct Reply {
        int status = 0;  // 0: no complete answer before the connection ended
        std::string head;
        std::string body;
        std::string Header(const std::string& name) const;
    };
    // Reads one answer, waiting up to 30 s for it.
    Reply Read();

private:
    int _fd = -1;
    std::string _pending;
};

}  // namespace testing_support
