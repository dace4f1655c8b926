#include "server/CloudServer.h"

#include <engine/core/Log.h>

#include <httplib.h>
#include <sys/socket.h>
#include <nlohmann/json.hpp>

namespace server {
namespace {

using nlohmann::json;

void SendError(httplib::Response& res, int status, const char* code, const std::string& message) {
    res.status = status;
    res.set_content(json{{"error", {{"code", code}, {"message", message}}}}.dump(),
                    "application/json");
}

void SendError(httplib::Response& res, const cloud::ApiError& error) {
    if (error.httpStatus >= 500)
        engine::Log::Error("talebound-cloud: " + error.message);
    SendError(res, error.httpStatus, cloud::ErrorCodeName(error.code), error.message);
}

void SendSession(httplib::Response& res, const cloud::Session& s) {
    res.set_content(json{{"uid", s.uid},
                         {"email", s.email},
                         {"idToken", s.idToken},
                         {"refreshToken", s.refreshToken},
                         {"expiresIn", s.expiresIn}}
                        .dump(),
                    "application/json");
}

void SendOk(httplib::Response& res) {
    res.set_content("{}", "application/json");
}

// The body as a JSON object; nullopt (with the 400 already sent) otherwise.
std::optional<json> BodyObject(const httplib::Request& req, httplib::Response& res) {
    json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        SendError(res, 400, "BAD_JSON", "the body must be a JSON object");
        return std::nullopt;
    }
    return body;
}

// A string member, "" when absent; nullopt (with the 400 sent) when present but not a string.
std::optional<std::string> StringMember(const json& body, const char* name,
                                        httplib::Response& res) {
    auto it = body.find(name);
    if (it == body.end() || it->is_null())
        return std::string();
    if (!it->is_string()) {
        SendError(res, 400, "BAD_JSON", std::string(name) + " must be a string");
        return std::nullopt;
    }
    return it->get<std::string>();
}

// The bearer token of the request; "" when there is none (the core then answers 401).
std::string BearerToken(const httplib::Request& req) {
    const std::string& header = req.get_header_value("Authorization");
    constexpr std::string_view prefix = "Bearer ";
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0)
        return {};
    return header.substr(prefix.size());
}

}  // namespace

struct CloudServer::Impl {
    cloud::CloudCore& core;
    ServerOptions options;
    httplib::Server http;

    Impl(cloud::CloudCore& c, const ServerOptions& o) : core(c), options(o) { Routes(); }

    template <typename Call>
    void Credentials(const httplib::Request& req, httplib::Response& res, Call call) {
        auto body = BodyObject(req, res);
        if (!body)
            return;
        auto email = StringMember(*body, "email", res);
        if (!email)
            return;
        auto password = StringMember(*body, "password", res);
        if (!password)
            return;
        auto session = call(*email, *password);
        if (!session)
            return SendError(res, session.Error());
        SendSession(res, session.Value());
    }

    void Routes() {
        http.Post("/v1/accounts/signup",
                  [this](const httplib::Request& req, httplib::Response& res) {
                      Credentials(req, res, [this](const std::string& e, const std::string& p) {
                          return core.SignUp(e, p);
                      });
                  });
        http.Post("/v1/accounts/signin",
                  [this](const httplib::Request& req, httplib::Response& res) {
                      Credentials(req, res, [this](const std::string& e, const std::string& p) {
                          return core.SignIn(e, p);
                      });
                  });
        http.Post("/v1/token", [this](const httplib::Request& req, httplib::Response& res) {
            auto body = BodyObject(req, res);
            if (!body)
                return;
            auto token = StringMember(*body, "refreshToken", res);
            if (!token)
                return;
            auto session = core.Refresh(*token);
            if (!session)
                return SendError(res, session.Error());
            SendSession(res, session.Value());
        });
        http.Get("/v1/accounts/me", [this](const httplib::Request& req, httplib::Response& res) {
            auto me = core.Me(BearerToken(req));
            if (!me)
                return SendError(res, me.Error());
            res.set_content(
                json{{"uid", me->uid}, {"email", me->email}, {"displayName", me->displayName}}
                    .dump(),
                "application/json");
        });
        http.Delete("/v1/accounts/me", [this](const httplib::Request& req, httplib::Response& res) {
            auto done = core.DeleteAccount(BearerToken(req));
            if (!done)
                return SendError(res, done.Error());
            SendOk(res);
        });
        http.Get("/v1/db/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            auto value = core.Get(BearerToken(req), req.matches[1].str());
            if (!value)
                return SendError(res, value.Error());
            res.set_content(value.Value(), "application/json");
        });
        http.Put("/v1/db/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            auto done = core.Set(BearerToken(req), req.matches[1].str(), req.body);
            if (!done)
                return SendError(res, done.Error());
            SendOk(res);
        });
        http.Delete("/v1/db/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            auto done = core.Remove(BearerToken(req), req.matches[1].str());
            if (!done)
                return SendError(res, done.Error());
            SendOk(res);
        });
        http.Get("/healthz", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"status":"ok"})", "application/json");
        });

        // Fills in a JSON error for what the library answers by itself (413, 404, 400...).
        http.set_error_handler(httplib::Server::HandlerWithResponse(
            [](const httplib::Request&, httplib::Response& res) {
                if (!res.body.empty())
                    return httplib::Server::HandlerResponse::Unhandled;
                switch (res.status) {
                    case 413:
                        SendError(res, 413, "TOO_LARGE", "the body is larger than the limit");
                        break;
                    case 404:
                        SendError(res, 404, "NOT_FOUND", "no such endpoint");
                        break;
                    case 405:
                        SendError(res, 405, "METHOD_NOT_ALLOWED", "method not allowed");
                        break;
                    default:
                        SendError(res, res.status, res.status >= 500 ? "INTERNAL" : "BAD_REQUEST",
                                  "the request failed");
                }
                return httplib::Server::HandlerResponse::Handled;
            }));
        http.set_exception_handler(
            [](const httplib::Request&, httplib::Response& res, const std::exception_ptr& ep) {
                std::string what = "unknown error";
                try {
                    std::rethrow_exception(ep);
                } catch (const std::exception& e) {
                    what = e.what();
                } catch (...) {
                }
                engine::Log::Error("talebound-cloud: request failed: " + what);
                SendError(res, 500, "INTERNAL", "internal error");
            });

        int threads = options.threads < 2 ? 2 : options.threads;
        http.new_task_queue = [threads] {
            return new httplib::ThreadPool(static_cast<size_t>(threads));
        };
        // Without it every keep-alive request waits about 40 ms for the delayed ACK.
        http.set_tcp_nodelay(true);
        http.set_keep_alive_max_count(1000000);
        http.set_keep_alive_timeout(options.keepAliveSeconds);
        http.set_read_timeout(10, 0);
        http.set_write_timeout(10, 0);
        http.set_payload_max_length(options.maxBodyBytes);
        http.set_socket_options([this](socket_t sock) {
            httplib::default_socket_options(sock);
            listenSocket = sock;
        });
    }

    socket_t listenSocket = INVALID_SOCKET;
};

CloudServer::CloudServer(cloud::CloudCore& core, const ServerOptions& options)
    : _impl(std::make_unique<Impl>(core, options)) {}

CloudServer::~CloudServer() = default;

int CloudServer::Bind(const std::string& host, int port) {
    int bound = port == 0 ? _impl->http.bind_to_any_port(host.c_str())
                          : (_impl->http.bind_to_port(host.c_str(), port) ? port : -1);
    // The library listens with a backlog of 5: a burst of new connections would overflow it and
    // wait a second for the SYN to be sent again. Listening again only changes the backlog.
    if (bound >= 0 && _impl->listenSocket != INVALID_SOCKET)
        ::listen(_impl->listenSocket, SOMAXCONN);
    return bound;
}

bool CloudServer::Serve() {
    return _impl->http.listen_after_bind();
}

void CloudServer::Stop() {
    _impl->http.stop();
}

}  // namespace server
