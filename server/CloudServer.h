#pragma once

#include "cloud/CloudCore.h"

#include <cstddef>
#include <memory>
#include <string>

namespace server {

struct ServerOptions {
    std::size_t maxBodyBytes = 1 << 20;
    // Worker threads; each keep-alive connection holds one while it is open.
    int threads = 128;
    int keepAliveSeconds = 5;
};

// The HTTP front of cloud::CloudCore: JSON bodies, bearer tokens, errors as
// {"error":{"code":...,"message":...}}.
class CloudServer {
public:
    CloudServer(cloud::CloudCore& core, const ServerOptions& options);
    ~CloudServer();
    CloudServer(const CloudServer&) = delete;
    CloudServer& operator=(const CloudServer&) = delete;

    // Binds host:port (port 0 picks a free one); the bound port, or -1.
    int Bind(const std::string& host, int port);
    // Serves until Stop(); requests in flight finish first.
    bool Serve();
    // Safe from any thread.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace server
