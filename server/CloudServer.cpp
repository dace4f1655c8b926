#include "server/CloudServer.h"

#include "cloud/CloudLog.h"
#include "server/CloudRoutes.h"
#include "server/HttpConnection.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <thread>
#include <vector>

namespace server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

struct CloudServer::Impl : RequestRunner {
    cloud::CloudCore& core;
    ServerOptions options;
    // Declared before the I/O context: connections that die with it still count themselves out.
    std::atomic<int> connections{0};
    std::atomic<int> queued{0};
    std::atomic<int> inFlight{0};
    std::atomic<bool> stopping{false};
    // One I/O context per I/O thread, each serving the connections handed to it. Threads that
    // share one context hand its event loop to each other through a lock on every wake-up; under
    // load that hand-over, not the requests, set the pace, and it differed widely from run to run.
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    // Keeps the contexts without a connection running until the server stops.
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning;
    std::size_t nextContext = 0;  // only the accept handler, which runs one at a time, moves it
    asio::io_context& io;         // the first context: it accepts and stops the server
    tcp::acceptor acceptor{io};
    asio::steady_timer acceptPause{io};
    asio::thread_pool requestThreads;

    Impl(cloud::CloudCore& c, const ServerOptions& o)
        : core(c),
          options(o),
          contexts(MakeContexts(std::max(1, o.ioThreads))),
          io(*contexts.front()),
          requestThreads(static_cast<std::size_t>(std::max(1, o.threads))) {
        keepRunning.reserve(contexts.size());
        for (auto& context : contexts)
            keepRunning.push_back(asio::make_work_guard(*context));
    }

    static std::vector<std::unique_ptr<asio::io_context>> MakeContexts(int count) {
        std::vector<std::unique_ptr<asio::io_context>> made;
        made.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            made.push_back(std::make_unique<asio::io_context>(1));
        return made;
    }

    asio::io_context& NextContext() {
        asio::io_context& context = *contexts[nextContext];
        nextContext = (nextContext + 1) % contexts.size();
        return context;
    }

    ~Impl() override { requestThreads.join(); }

    const ServerOptions& Options() const override { return options; }
    bool Stopping() const override { return stopping.load(); }
    void ConnectionClosed() override { connections.fetch_sub(1); }

    bool Submit(HttpRequest request, std::function<void(HttpReply)> done) override {
        if (queued.fetch_add(1) >= options.maxQueuedRequests) {
            queued.fetch_sub(1);
            return false;
        }
        // Counted before stopping is read, as Stop sets stopping before it reads the count: one
        // of the two sees the other, so the server never stops with a request still out.
        inFlight.fetch_add(1);
        if (stopping.load()) {
            inFlight.fetch_sub(1);
            queued.fetch_sub(1);
            return false;
        }
        // Tree writes wait in the store's writer lanes, and reads of a store on a server in its
        // reader threads, not on a request thread.
        auto answer = [this, done](HttpReply reply) {
            queued.fetch_sub(1);
            done(std::move(reply));
        };
        if (StartTreeWrite(core, request, answer) || StartTreeRead(core, request, answer))
            return true;
        asio::post(requestThreads, [this, request = std::move(request),
                                    done = std::move(done)]() mutable {
            queued.fetch_sub(1);
            HttpReply reply;
            try {
                reply = Route(core, request);
            } catch (const std::exception& e) {
                cloud::CloudLog::Error(std::string("talebound-cloud: request failed: ") + e.what());
                reply = ErrorReply(500, "INTERNAL", "internal error");
            }
            done(std::move(reply));
        });
        return true;
    }

    std::optional<HttpReply> RunQuick(const HttpRequest& request) override {
        // With a store on a database server, an I/O thread never waits for it: tree reads go
        // to the store's reader threads and other reads to the request threads.
        if (request.method != "GET" || core.ReadsInBackground())
            return std::nullopt;
        try {
            return Route(core, request);
        } catch (const std::exception& e) {
            cloud::CloudLog::Error(std::string("talebound-cloud: request failed: ") + e.what());
            return ErrorReply(500, "INTERNAL", "internal error");
        }
    }

    void Answered() override {
        if (inFlight.fetch_sub(1) == 1 && stopping.load())
            asio::post(io, [this] { StopWhenDrained(); });
    }

    void StopWhenDrained() {
        if (inFlight.load() != 0)
            return;
        for (auto& context : contexts)
            context->stop();
    }

    void Accept() {
        acceptor.async_accept(
            NextContext(), [this](boost::system::error_code ec, tcp::socket socket) {
                if (!acceptor.is_open())
                    return;
                if (ec) {
                    // Out of descriptors or memory: wait a little instead of spinning on the error.
                    cloud::CloudLog::Warning("talebound-cloud: accept failed: " + ec.message());
                    acceptPause.expires_after(std::chrono::milliseconds(100));
                    acceptPause.async_wait([this](boost::system::error_code) { Accept(); });
                    return;
                }
                if (connections.load() >= options.maxConnections) {
                    boost::system::error_code ignored;
                    socket.close(ignored);
                } else {
                    connections.fetch_add(1);
                    StartConnection(std::move(socket), *this);
                }
                Accept();
            });
    }
};

CloudServer::CloudServer(cloud::CloudCore& core, const ServerOptions& options)
    : _impl(std::make_unique<Impl>(core, options)) {}

CloudServer::~CloudServer() = default;

int CloudServer::Bind(const std::string& host, int port) {
    boost::system::error_code ec;
    tcp::resolver resolver(_impl->io);
    auto endpoints = resolver.resolve(host, std::to_string(port), tcp::resolver::passive, ec);
    if (ec || endpoints.empty())
        return -1;
    tcp::endpoint endpoint = endpoints.begin()->endpoint();
    auto& acceptor = _impl->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        acceptor.bind(endpoint, ec);
    if (!ec)
        acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        acceptor.close(ec);
        return -1;
    }
    return acceptor.local_endpoint().port();
}

bool CloudServer::Serve() {
    if (!_impl->acceptor.is_open())
        return false;
    _impl->Accept();
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < _impl->contexts.size(); ++i)
        threads.emplace_back([context = _impl->contexts[i].get()] { context->run(); });
    _impl->io.run();
    for (auto& thread : threads)
        thread.join();
    return true;
}

void CloudServer::Stop() {
    _impl->stopping = true;
    asio::post(_impl->io, [impl = _impl.get()] {
        boost::system::error_code ec;
        impl->acceptor.close(ec);
        impl->acceptPause.cancel();
        impl->StopWhenDrained();
    });
}

}  // namespace server
