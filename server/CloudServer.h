#pragma once

#include "cloud/CloudCore.h"

#include <cstddef>
#include <memory>
#include <string>

namespace server {

struct ServerOptions {
    // Largest request body in bytes. Compressed bodies are refused, so this is also the decoded
    // size; chunked bodies are stopped as soon as they pass it.
    std::size_t maxBodyBytes = 1 << 20;
    // Request line and header fields together.
    std::size_t maxHeaderBytes = 8 << 10;
    // Threads that run requests (they wait for the store and for password hashes). Connections
    // do not hold one: an idle or slow client costs only its socket.
    int threads = 64;
    // Threads that read and write sockets and answer reads.
    int ioThreads = 4;
    // Open connections at most; more are closed as soon as they are accepted.
    int maxConnections = 20000;
    // Requests waiting for a thread at most; more are answered 503 at once.
    int maxQueuedRequests = 4096;
    // A whole request (line, header and body) must arrive within this many seconds of its
    // first byte.
    int requestSeconds = 10;
    // A keep-alive connection with no request for this long is closed.
    int keepAliveSeconds = 60;
    // Take the client's address from the last X-Forwarded-For entry (behind a proxy of ours).
    bool trustForwardedFor = false;
};

// The HTTP/1.1 front of cloud::CloudCore: JSON bodies, bearer tokens, errors as
// {"error":{"code":...,"message":...}}. Framing is strict: one length, no length beside chunked,
// no content encodings, no ranges.
class CloudServer {
public:
    CloudServer(cloud::CloudCore& core, const ServerOptions& options);
    ~CloudServer();
    CloudServer(const CloudServer&) = delete;
    CloudServer& operator=(const CloudServer&) = delete;

    // Binds host:port (port 0 picks a free one); the bound port, or -1.
    int Bind(const std::string& host, int port);
    // Serves until Stop(); requests in flight are answered first.
    bool Serve();
    // Safe from any thread.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace server
