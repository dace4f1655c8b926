/*
 * Translates HTTP requests into calls on the cloud core and turns the results into JSON replies.
 * Route handles a request from start to end on the calling thread. StartTreeWrite and
 * StartTreeRead instead hand tree requests to the core and reply through a callback, so a caller
 * that wants this must try them before Route. Both ways share the token parsing and the error
 * mapping, so a client sees the same reply from either. Nothing is kept between requests.
 */
#include "server/CloudRoutes.h"

#include "cloud/CloudLog.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace server {
namespace {

using nlohmann::json;

// Invalid UTF-8 is replaced in the output; the library's default handler would throw, for instance
// on an error message that quotes bad input.
std::string Dump(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

HttpReply Reply(const json& body) {
    return {200, Dump(body), 0};
}

HttpReply FromError(const cloud::ApiError& error) {
    // Server-side failures are logged here, as the client alone would otherwise see them.
    // Unavailable is left out of the log although its status may also be 500 or above.
    if (error.httpStatus >= 500 && error.code != cloud::ErrorCode::Unavailable)
        cloud::CloudLog::Error("talebound-cloud: " + error.message);
    HttpReply reply = ErrorReply(error.httpStatus, cloud::ErrorCodeName(error.code), error.message);
    // These two errors always carry a wait of at least one second: 0 becomes 1 and 30 stays 30.
    // The connection sends no Retry-After header for 0.
    if (error.code == cloud::ErrorCode::Unavailable ||
        error.code == cloud::ErrorCode::TooManyAttempts)
        reply.retryAfterSeconds = error.retryAfterSeconds > 0 ? error.retryAfterSeconds : 1;
    return reply;
}

HttpReply SessionReply(const cloud::Session& s) {
    return Reply(json{{"uid", s.uid},
                      {"email", s.email},
                      {"idToken", s.idToken},
                      {"refreshToken", s.refreshToken},
                      {"expiresIn", s.expiresIn}});
}

// The body as a JSON object, or the 400 to send.
std::optional<HttpReply> ParseObject(const std::string& text, json& body) {
    // With exceptions turned off, bad JSON gives a discarded value instead of a throw. Valid JSON
    // such as [] or 5 is refused as well, so callers can rely on having an object.
    body = json::parse(text, nullptr, false);
    if (body.is_discarded() || !body.is_object())
        return ErrorReply(400, "BAD_JSON", "the body must be a JSON object");
    return std::nullopt;
}

// A string member, "" when absent; nullopt when present but not a string.
std::optional<std::string> StringMember(const json& body, const char* name) {
    auto it = body.find(name);
    // An explicit null counts as absent: {"email":null} gives "", while {"email":5} gives nullopt
    // and so a 400.
    if (it == body.end() || it->is_null())
        return std::string();
    if (!it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

// The bearer token; "" when there is none (the core then answers 401).
std::string BearerToken(const HttpRequest& request) {
    constexpr std::string_view prefix = "Bearer ";
    const std::string& header = request.authorization;
    // At least one character must follow the 7-character prefix, so "Bearer " alone counts as no
    // token.
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0)
        return {};
    return header.substr(prefix.size());
}

// The shared part of sign-up and sign-in: it checks the body's shape, then passes email and
// password to `call`. Missing fields arrive there as "", leaving it to the core to judge them.
template <typename Call>
HttpReply Credentials(const HttpRequest& request, Call call) {
    json body;
    if (auto refused = ParseObject(request.body, body))
        return *refused;
    auto email = StringMember(body, "email");
    if (!email)
        return ErrorReply(400, "BAD_JSON", "email must be a string");
    auto password = StringMember(body, "password");
    if (!password)
        return ErrorReply(400, "BAD_JSON", "password must be a string");
    auto session = call(*email, *password);
    if (!session)
        return FromError(session.Error());
    return SessionReply(session.Value());
}

// Success sends an empty object rather than an empty body, so the client can parse every reply as
// JSON.
HttpReply Ack(const cloud::Ack& done) {
    return done ? HttpReply{200, "{}", 0} : FromError(done.Error());
}

}  // namespace

HttpReply ErrorReply(int status, const char* code, const std::string& message) {
    // The nested braces build objects, for example {"error":{"code":"NOT_FOUND","message":"no such
    // endpoint"}}.
    return {status, Dump(json{{"error", {{"code", code}, {"message", message}}}}), 0};
}

bool StartTreeWrite(cloud::CloudCore& core, const HttpRequest& request,
                    std::function<void(HttpReply)> done) {
    constexpr std::string_view db = "/v1/db/";
    bool put = request.method == "PUT";
    // A path shorter than the prefix simply fails to compare equal, so the substr below is only
    // reached with the whole prefix present: "/v1/db/a/b" leaves "a/b", and "/v1/db/" leaves "".
    if (request.path.compare(0, db.size(), db) != 0 || (!put && request.method != "DELETE"))
        return false;
    std::string treePath = request.path.substr(db.size());
    // Wraps the callback so that the core's result goes through the same mapping as in Route.
    auto finish = [done = std::move(done)](const cloud::Ack& result) { done(Ack(result)); };
    if (put)
        core.SetAsync(BearerToken(request), treePath, request.body, std::move(finish));
    else
        core.RemoveAsync(BearerToken(request), treePath, std::move(finish));
    return true;
}

bool ReadsTreeInBackground(const cloud::CloudCore& core, const HttpRequest& request) {
    constexpr std::string_view db = "/v1/db/";
    return request.method == "GET" && request.path.compare(0, db.size(), db) == 0 &&
           core.ReadsInBackground();
}

bool StartTreeRead(cloud::CloudCore& core, const HttpRequest& request,
                   std::function<void(HttpReply)> done) {
    // Repeats the check itself, so a caller may try this without asking ReadsTreeInBackground
    // first.
    if (!ReadsTreeInBackground(core, request))
        return false;
    constexpr std::string_view db = "/v1/db/";
    core.GetAsync(BearerToken(request), request.path.substr(db.size()),
                  [done = std::move(done)](const cloud::Outcome<std::string>& value) {
                      // The value goes out as the body just as the core returned it, without being
                      // parsed or dumped again.
                      done(value ? HttpReply{200, value.Value(), 0} : FromError(value.Error()));
                  });
    return true;
}

// Matches the path first and the method second, so a known path with a wrong method gets 405 and
// an unknown path 404. Tree requests are handled here too, for callers that did not start them in
// the background; these calls return only once the core has its result.
HttpReply Route(cloud::CloudCore& core, const HttpRequest& request) {
    const std::string& method = request.method;
    const std::string& path = request.path;
    cloud::ClientInfo client{request.client};
    constexpr std::string_view db = "/v1/db/";
    if (path.compare(0, db.size(), db) == 0) {
        std::string treePath = path.substr(db.size());
        std::string token = BearerToken(request);
        if (method == "GET") {
            auto value = core.Get(token, treePath);
            return value ? HttpReply{200, value.Value(), 0} : FromError(value.Error());
        }
        if (method == "PUT")
            return Ack(core.Set(token, treePath, request.body));
        if (method == "DELETE")
            return Ack(core.Remove(token, treePath));
        return ErrorReply(405, "METHOD_NOT_ALLOWED", "method not allowed");
    }
    if (path == "/v1/accounts/signup" || path == "/v1/accounts/signin") {
        if (method != "POST")
            return ErrorReply(405, "METHOD_NOT_ALLOWED", "method not allowed");
        bool signUp = path == "/v1/accounts/signup";
        // Capturing by reference is fine because Credentials runs the lambda before it returns.
        return Credentials(request, [&](const std::string& e, const std::string& p) {
            return signUp ? core.SignUp(e, p, client) : core.SignIn(e, p, client);
        });
    }
    if (path == "/v1/token") {
        if (method != "POST")
            return ErrorReply(405, "METHOD_NOT_ALLOWED", "method not allowed");
        json body;
        if (auto refused = ParseObject(request.body, body))
            return *refused;
        auto token = StringMember(body, "refreshToken");
        if (!token)
            return ErrorReply(400, "BAD_JSON", "refreshToken must be a string");
        auto session = core.Refresh(*token);
        return session ? SessionReply(session.Value()) : FromError(session.Error());
    }
    if (path == "/v1/accounts/me") {
        if (method == "GET") {
            auto me = core.Me(BearerToken(request));
            if (!me)
                return FromError(me.Error());
            return Reply(
                json{{"uid", me->uid}, {"email", me->email}, {"displayName", me->displayName}});
        }
        if (method == "DELETE")
            return Ack(core.DeleteAccount(BearerToken(request)));
        return ErrorReply(405, "METHOD_NOT_ALLOWED", "method not allowed");
    }
    // The one path whose method is part of the match: anything but GET falls through to the 404.
    if (path == "/healthz" && method == "GET")
        return {200, R"({"status":"ok"})", 0};
    return ErrorReply(404, "NOT_FOUND", "no such endpoint");
}

}  // namespace server
