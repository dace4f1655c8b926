/*
 * Serves HTTP/1.1 on one accepted socket, as a chain of asynchronous steps: wait for bytes, read
 * and check the header, read the body, have the runner answer, write the reply, then wait again. A
 * refusal leaves this loop, writes its error, drains the input and closes. Each step starts the
 * next only when it has finished, so no two operations overlap on the stream. Pending handlers
 * hold a shared pointer to the connection, which is what keeps it alive. Replies from other
 * threads are posted back to the stream's executor before they touch it.
 */
#include "server/HttpConnection.h"

#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <memory>
#include <optional>

namespace server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr std::size_t kReadChunk = 4096;
// After a refusal, what the client still sends is read and dropped for this long (or this much)
// before the socket closes, so that it sees the answer instead of a reset.
constexpr std::chrono::seconds kDrainTime{2};
// 256 << 10 is 262144 bytes, or 64 full reads of kReadChunk.
constexpr std::size_t kDrainBytes = 256 << 10;

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return std::string(text);
}

// Must be owned by a shared_ptr before WaitForRequest runs, since every step calls
// shared_from_this; that is why the constructor starts no read. The runner and its options must
// outlive it.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(tcp::socket socket, RequestRunner& runner)
        : _stream(std::move(socket)),
          _runner(runner),
          _options(runner.Options()),
          _buffer(_options.maxHeaderBytes + kReadChunk * 4) {
        // The client may already be gone, so a failure here only leaves _peer empty; the first
        // read will then end the connection.
        boost::system::error_code ec;
        auto peer = _stream.socket().remote_endpoint(ec);
        if (!ec)
            _peer = peer.address().to_string();
        // Sends small replies at once instead of letting the system hold them back to merge them.
        _stream.socket().set_option(tcp::no_delay(true), ec);
    }
    // The single place where the connection is counted out, whichever way it ended, so no other
    // step may report it.
    ~Connection() { _runner.ConnectionClosed(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void WaitForRequest() {
        if (_runner.Stopping())
            return Close();
        // A parser serves one message only, so each request gets a new one, and the limits must be
        // set before it reads anything.
        _parser.emplace();
        _parser->header_limit(static_cast<std::uint32_t>(_options.maxHeaderBytes));
        _parser->body_limit(_options.maxBodyBytes);
        // Waiting on the socket here would stall a request that has already arrived until the
        // client sent more or the idle time ran out.
        if (_buffer.size() > 0)
            return ReadHeader();  // the next request came with the last one
        // An idle connection holds no thread and no buffer beyond this read's.
        _stream.expires_after(std::chrono::seconds(_options.keepAliveSeconds));
        // Reads raw bytes rather than a header so that idle time and request time are limited
        // separately: by default 60 seconds for the first byte, then 10 for the request.
        _stream.async_read_some(_buffer.prepare(kReadChunk),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    if (ec)
                                        return self->Close();
                                    self->_buffer.commit(n);
                                    self->ReadHeader();
                                });
    }

private:
    void ReadHeader() {
        // From its first byte, the whole request must arrive in time: a client that sends a
        // byte now and then is cut off like one that sends nothing.
        _stream.expires_after(std::chrono::seconds(_options.requestSeconds));
        http::async_read_header(
            _stream, _buffer, *_parser,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
    }

    void OnHeader(beast::error_code ec) {
        if (ec)
            return OnReadError(ec);
        const auto& header = _parser->get();
        // With two lengths, this server and a proxy in front could disagree on where the body ends
        // and the next request begins.
        if (header.count(http::field::content_length) > 1)
            return Refuse(400, "BAD_FRAMING", "more than one Content-Length");
        if (header.count(http::field::transfer_encoding) > 0 && !_parser->chunked())
            return Refuse(400, "BAD_FRAMING", "only the chunked transfer coding is accepted");
        if (header.count(http::field::transfer_encoding) > 1)
            return Refuse(400, "BAD_FRAMING", "more than one Transfer-Encoding");
        auto encodings = header.equal_range(http::field::content_encoding);
        // Every field line is checked, and its whole value must be "identity": "gzip" is refused,
        // and so is "gzip, identity".
        for (auto it = encodings.first; it != encodings.second; ++it)
            if (!beast::iequals(Trim(it->value()), "identity"))
                return Refuse(415, "UNSUPPORTED_ENCODING", "compressed bodies are not accepted");
        if (header.count(http::field::range) > 0)
            return Refuse(416, "RANGE_NOT_SUPPORTED", "range requests are not supported");
        // Comes after the other header checks, so that a client waiting for permission gets the
        // refusal before it sends its body.
        auto expect = header.find(http::field::expect);
        if (expect != header.end()) {
            if (!beast::iequals(Trim(expect->value()), "100-continue"))
                return Refuse(417, "BAD_REQUEST", "only Expect: 100-continue is understood");
            return Continue();
        }
        ReadBody();
    }

    void Continue() {
        // async_write only refers to the message, so the handler's copy of the pointer keeps it
        // alive until the write ends. The body is read after that.
        auto interim =
            std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
        http::async_write(_stream, *interim,
                          [self = shared_from_this(), interim](beast::error_code ec, std::size_t) {
                              if (ec)
                                  return self->Close();
                              self->ReadBody();
                          });
    }

    void ReadBody() {
        // A request without a body, such as a plain GET, is complete once its header is read.
        // Otherwise the body shares the deadline set in ReadHeader, as nothing renews it here.
        if (_parser->is_done())
            return OnRequest();
        http::async_read(_stream, _buffer, *_parser,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec)
                                 return self->OnReadError(ec);
                             self->OnRequest();
                         });
    }

    // Sorts failures into those worth an answer and those where the peer has left, the socket
    // failed or time ran out, which just close. The final 400 catches whatever remains, so new
    // cases belong above it.
    void OnReadError(beast::error_code ec) {
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow)
            return Refuse(431, "HEADER_TOO_LARGE", "the request line or header is too large");
        if (ec == http::error::body_limit)
            return Refuse(413, "TOO_LARGE", "the body is larger than the limit");
        if (ec == http::error::end_of_stream || ec == http::error::partial_message ||
            ec == beast::error::timeout || ec == asio::error::operation_aborted ||
            ec.category() == asio::error::get_system_category() ||
            ec.category() == asio::error::get_misc_category())
            return Close();
        // Any other parser error: a malformed request line, header or chunk.
        Refuse(400, "BAD_REQUEST", "malformed request: " + ec.message());
    }

    void OnRequest() {
        // Moves the message out, so the parser must not be used again until WaitForRequest
        // replaces it.
        auto message = _parser->release();
        _keepAlive = message.keep_alive();
        HttpRequest request;
        request.method = std::string(message.method_string());
        if (!DecodeTargetPath(message.target(), request.path))
            return Refuse(400, "BAD_PATH", "the path has a malformed escape");
        request.authorization = std::string(message[http::field::authorization]);
        request.body = std::move(message.body());
        request.client = _peer;
        // Takes the entry after the last comma, "b" in "a, b", since the nearest proxy appends its
        // own and the earlier ones may come from the client. With no header or an empty entry, the
        // socket's peer address stays.
        if (_options.trustForwardedFor) {
            std::string_view forwarded = message["X-Forwarded-For"];
            auto comma = forwarded.rfind(',');
            std::string last =
                Trim(comma == std::string_view::npos ? forwarded : forwarded.substr(comma + 1));
            if (!last.empty())
                request.client = last;
        }
        // Answered on this I/O thread without being queued. This must precede Submit, which takes
        // the request away.
        if (auto reply = _runner.RunQuick(request))
            return Write(std::move(*reply), Answer::Direct);
        auto self = shared_from_this();
        // Called once; it lets go of the connection as it hands the reply over, so that nothing
        // on a request or writer thread keeps the connection alive afterwards.
        bool queued = _runner.Submit(std::move(request), [self](HttpReply reply) mutable {
            auto connection = std::move(self);
            auto executor = connection->_stream.get_executor();
            // The callback may run on a request or store thread, while the stream may only be used
            // from its own executor.
            asio::post(executor, [connection, reply = std::move(reply)]() mutable {
                connection->Write(std::move(reply), Answer::Submitted);
            });
        });
        // When Submit refuses, it neither calls the callback nor keeps the request counted, so the
        // reply is sent as Direct.
        if (!queued) {
            HttpReply busy = ErrorReply(503, "UNAVAILABLE", "the server is busy; try again");
            busy.retryAfterSeconds = 1;
            Write(std::move(busy), Answer::Direct);
        }
    }

    // Submitted replies are the ones the runner counts as in flight, and Answered must be called
    // exactly once for each. Calling it for the others would upset the count that Stop waits on.
    enum class Answer { Submitted, Direct, Refusal };

    // Gives up keep-alive because part of the refused request may still be unread, so the start of
    // a next one could not be found.
    void Refuse(int status, const char* code, const std::string& message) {
        _keepAlive = false;
        Write(ErrorReply(status, code, message), Answer::Refusal);
    }

    void Write(HttpReply reply, Answer kind) {
        auto response = std::make_shared<http::response<http::string_body>>(
            static_cast<http::status>(reply.status), 11);
        response->set(http::field::server, "talebound-cloud");
        response->set(http::field::content_type, "application/json");
        if (reply.retryAfterSeconds > 0)
            response->set(http::field::retry_after, std::to_string(reply.retryAfterSeconds));
        // Decided once and captured below, so that what the connection does matches what the
        // header told the client. A stopping server ends keep-alive here.
        bool keepAlive = _keepAlive && !_runner.Stopping();
        response->keep_alive(keepAlive);
        response->body() = std::move(reply.body);
        // Sets the Content-Length from the body, so it has to follow the line that fills it.
        response->prepare_payload();
        // A fresh deadline, so the time the runner took is not charged to the write.
        _stream.expires_after(std::chrono::seconds(_options.requestSeconds));
        http::async_write(_stream, *response,
                          [self = shared_from_this(), response, kind, keepAlive](
                              beast::error_code ec, std::size_t) {
                              // Comes before the error check because a failed write also ends the
                              // request; skipping it would leave a stopping server waiting for
                              // good. Reporting only now also keeps the server running until the
                              // reply is out.
                              if (kind == Answer::Submitted)
                                  self->_runner.Answered();
                              if (ec)
                                  return self->Close();
                              // Tested before keepAlive, which is false for refusals too and would
                              // close the socket without draining.
                              if (kind == Answer::Refusal)
                                  return self->Drain();
                              if (!keepAlive)
                                  return self->Close();
                              self->WaitForRequest();
                          });
    }

    // Half-closes, then reads and drops what the client still sends, within bounds.
    void Drain() {
        beast::error_code ec;
        _stream.socket().shutdown(tcp::socket::shutdown_send, ec);
        _drained = 0;
        // Set once for the whole drain and not renewed by DrainSome, so a client that trickles
        // bytes cannot extend it.
        _stream.expires_after(kDrainTime);
        _buffer.clear();
        DrainSome();
    }

    void DrainSome() {
        // The bytes are never committed, so each read reuses the same space and the buffer does
        // not grow.
        _stream.async_read_some(_buffer.prepare(kReadChunk),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    self->_drained += n;
                                    if (ec || self->_drained >= kDrainBytes)
                                        return self->Close();
                                    self->DrainSome();
                                });
    }

    // Errors are ignored, as the peer may have closed first. The object itself goes away when the
    // last handler lets go of it.
    void Close() {
        beast::error_code ec;
        _stream.socket().shutdown(tcp::socket::shutdown_both, ec);
        _stream.close();
    }

    beast::tcp_stream _stream;
    RequestRunner& _runner;
    const ServerOptions& _options;
    // Kept across requests, since a read may bring in the beginning of the next one. By default it
    // may grow to 8192 + 4 * 4096 = 24576 bytes.
    beast::flat_buffer _buffer;
    std::optional<http::request_parser<http::string_body>> _parser;
    std::string _peer;
    bool _keepAlive = false;
    std::size_t _drained = 0;
};

}  // namespace

// The caller must have counted the connection already, as the destructor counts it out even if
// this closes at once. After the return, only the pending read owns it.
void StartConnection(tcp::socket socket, RequestRunner& runner) {
    std::make_shared<Connection>(std::move(socket), runner)->WaitForRequest();
}

bool DecodeTargetPath(std::string_view target, std::string& path) {
    // Drops the query; without a '?', find gives npos and the whole target stays.
    target = target.substr(0, target.find('?'));
    path.clear();
    path.reserve(target.size());
    for (std::size_t i = 0; i < target.size(); ++i) {
        if (target[i] != '%') {
            path += target[i];
            continue;
        }
        // Both digits must exist: "a%4" fails, while "a%41" gives 4 * 16 + 1 = 65, an 'A'.
        if (i + 2 >= target.size())
            return false;
        int high = HexValue(target[i + 1]);
        int low = HexValue(target[i + 2]);
        // "%00" is refused as well, so an escape cannot put a NUL into the path. On false, `path`
        // holds only the part decoded so far.
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return false;
        path += static_cast<char>(high * 16 + low);
        // Skips the two digits, so text is decoded only once: "%2541" becomes "%41", not "A".
        i += 2;
    }
    return true;
}

}  // namespace server
