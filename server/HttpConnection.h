#pragma once

#include "server/CloudServer.h"
#include "server/HttpExchange.h"

#include <boost/asio/ip/tcp.hpp>

#include <functional>
#include <optional>

namespace server {

// What a connection needs from its server.
class RequestRunner {
public:
    virtual ~RequestRunner() = default;
    virtual const ServerOptions& Options() const = 0;
    // Runs the request on a request thread and calls `done` there with the reply; false (and
    // `done` is never called) when too many requests are waiting already.
    virtual bool Submit(HttpRequest request, std::function<void(HttpReply)> done) = 0;
    // Reads of a store in the process are quick (an index lookup): they run on the I/O thread
    // itself, which saves two thread hand-overs per request. Nullopt for requests that must go
    // through Submit.
    virtual std::optional<HttpReply> RunQuick(const HttpRequest& request) = 0;
    // A reply that Submit accepted was written (or the connection died first).
    virtual void Answered() = 0;
    virtual bool Stopping() const = 0;
    virtual void ConnectionClosed() = 0;
};

// Serves one accepted connection until the client closes it, it idles too long or a request
// breaks the rules. The connection keeps itself alive through its pending operations.
void StartConnection(boost::asio::ip::tcp::socket socket, RequestRunner& runner);

// A request target's path, percent-decoded and without its query; false when an escape is
// malformed or decodes to a NUL byte.
bool DecodeTargetPath(std::string_view target, std::string& path);

}  // namespace server
