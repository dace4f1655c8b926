#pragma once

#include <string>

namespace server {

// One request as the routes see it: framing already checked, the path percent-decoded and
// without its query, the body complete and within the limit.
struct HttpRequest {
    std::string method;
    std::string path;
    std::string authorization;
    std::string body;
    // The client's IP address as text (the proxy's client when the proxy is trusted).
    std::string client;
};

// What the routes answer: a JSON body with its status; a Retry-After header when set.
struct HttpReply {
    int status = 200;
    std::string body;
    int retryAfterSeconds = 0;
};

// {"error":{"code":...,"message":...}}; text that is not valid UTF-8 is replaced, never thrown on.
HttpReply ErrorReply(int status, const char* code, const std::string& message);

}  // namespace server
