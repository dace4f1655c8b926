/*
 * Speaks HTTP/1.1 by hand over one blocking loopback socket. The constructor connects, Send writes
 * the bytes, and Read gathers input in _pending until a head and its declared body are there, then
 * cuts them off. What is left in _pending belongs to the next answer, so several can be read in
 * turn from one connection.
 */
#include "tests/server/RawHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace testing_support {

RawHttp::RawHttp(int port) {
    _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // A failed connect ends with _fd at -1, the value that Connected() tests and the destructor
    // skips.
    if (_fd >= 0 && ::connect(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(_fd);
        _fd = -1;
    }
}

RawHttp::~RawHttp() {
    if (_fd >= 0)
        ::close(_fd);
}

bool RawHttp::Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error return instead of a SIGPIPE that would end the test
        // process.
        ssize_t n = ::send(_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool RawHttp::Readable() {
    pollfd p{_fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

std::string RawHttp::Reply::Header(const std::string& name) const {
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    };
    std::string h = lower(head);
    auto at = h.find("\r\n" + lower(name) + ":");
    if (at == std::string::npos)
        return {};
    // Skips the CR LF before the name and the colon after it: "Retry-After" found at 15 gives 15 +
    // 11 + 3 = 29. Lowering keeps the length, so offsets found in h also fit head.
    auto start = at + name.size() + 3;
    auto end = h.find("\r\n", start);
    std::string value = head.substr(start, end - start);
    value.erase(0, value.find_first_not_of(' '));
    return value;
}

RawHttp::Reply RawHttp::Read() {
    Reply reply;
    auto fill = [&] {
        char chunk[65536];
        pollfd p{_fd, POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0)
            return false;
        ssize_t n = ::recv(_fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        _pending.append(chunk, static_cast<std::size_t>(n));
        return true;
    };
    // Interim answers (100 Continue) are skipped.
    while (true) {
        std::size_t end;
        while ((end = _pending.find("\r\n\r\n")) == std::string::npos)
            if (!fill())
                return reply;
        // Keeps the last header line's CR LF, which Header needs to find the end of that value.
        reply.head = _pending.substr(0, end + 2);
        _pending.erase(0, end + 4);
        if (reply.head.size() > 12 && reply.head.compare(0, 12, "HTTP/1.1 100") == 0)
            continue;
        break;
    }
    std::size_t length = 0;
    std::string declared = reply.Header("Content-Length");
    if (!declared.empty())
        length = std::stoul(declared);
    while (_pending.size() < length)
        if (!fill())
            return reply;
    reply.body = _pending.substr(0, length);
    _pending.erase(0, length);
    // Set last, so each early return above leaves status at 0. In "HTTP/1.1 503" the three digits
    // start at index 9.
    reply.status = std::stoi(reply.head.substr(9, 3));
    return reply;
}

}  // namespace testing_support
