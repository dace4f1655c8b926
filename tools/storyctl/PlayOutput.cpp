/*
 * Collects characters in one fixed 16384-byte buffer and passes them to the target as a block when
 * the next piece does not fit, on sync and at destruction. Whole lines are copied in directly and
 * other output uses the usual stream buffer calls, but both advance the same pointers, so their
 * order holds.
 */
#include "tools/storyctl/PlayOutput.h"

#include <cstring>

namespace storyctl {
namespace {
constexpr std::size_t BufferSize = 16 * 1024;
}

PlayOutput::PlayOutput(std::ostream& target) : _target(target), _buffer(BufferSize) {
    setp(_buffer.data(), _buffer.data() + _buffer.size());
}

PlayOutput::~PlayOutput() {
    sync();
}

void PlayOutput::Line(std::string_view line) {
    auto room = static_cast<std::size_t>(epptr() - pptr());
    if (line.size() + 1 > room) {
        // Comes before the oversized case too, so that earlier text reaches the target ahead of
        // the long line.
        Drain();
        if (line.size() + 1 > _buffer.size()) {
            // Longer than the buffer: straight through.
            if (_target.good()) {
                _target.write(line.data(), static_cast<std::streamsize>(line.size())).put('\n');
            }
            return;
        }
    }
    std::memcpy(pptr(), line.data(), line.size());
    pptr()[line.size()] = '\n';
    pbump(static_cast<int>(line.size() + 1));
}

PlayOutput::int_type PlayOutput::overflow(int_type c) {
    Drain();
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int PlayOutput::sync() {
    return Drain() && _target.flush().good() ? 0 : -1;
}

bool PlayOutput::Drain() {
    auto kept = static_cast<std::streamsize>(pptr() - pbase());
    if (kept > 0 && _target.good()) {
        _target.write(pbase(), kept);
    }
    // Resets even after a failure: both callers that go on writing count on an empty buffer.
    setp(_buffer.data(), _buffer.data() + _buffer.size());
    return _target.good();
}

}  // namespace storyctl
