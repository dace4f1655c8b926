/*
 * Walks a token cursor through a parsed text, spending each frame's time on the token under the
 * cursor and passing what is left to the next. Advance keeps the cursor and the count of visible
 * characters in step, while Complete moves both to the end at once. The functions that give the
 * visible text ignore the cursor: they rebuild it from that count, walking the tokens from the
 * start.
 */
#include "engine/flow/Typewriter.h"

#include <cmath>

#include "engine/core/Utf8.h"

namespace engine::flow {
namespace {

// The first `count` code points of a UTF-8 text.
std::string_view PrefixCodePoints(const std::string& text, int count) {
    return count < 0 ? std::string_view(text)
                     : utf8::FirstCodePoints(text, static_cast<size_t>(count));
}

}  // namespace

void Typewriter::Start(ParsedText text, double charactersPerSecond) {
    _text = std::move(text);
    _speed = charactersPerSecond;
    _token = 0;
    _shownInToken = 0;
    _pauseLeft = -1;
    _carry = 0;
    _visible = 0;
}

void Typewriter::Clear() {
    // An empty text has no tokens, so Done holds at once; the speed is kept.
    Start({}, _speed);
}

bool Typewriter::InPause() const {
    return !Done() && _text.tokens[_token].kind == TextToken::Kind::Pause;
}

bool Typewriter::Advance(double seconds) {
    double budget = _carry + seconds;
    _carry = 0;
    while (!Done()) {
        const TextToken& token = _text.tokens[_token];
        if (token.kind == TextToken::Kind::Pause) {
            if (_pauseLeft < 0) {
                _pauseLeft = token.seconds;
            }
            // A little slack: frame times summed in floating point land a hair short.
            if (budget + 1e-9 < _pauseLeft) {
                // The whole budget goes into the pause and nothing is carried: 0.1 s spent on a
                // 0.3 s pause leaves 0.2 s.
                _pauseLeft -= budget;
                return false;
            }
            budget -= _pauseLeft;
            _pauseLeft = -1;
            ++_token;
            continue;
        }
        int remaining = token.characters - _shownInToken;
        // Without a speed, text costs no time, and the divisions by the speed below are not
        // reached.
        if (_speed <= 0) {
            _visible += remaining;
            _shownInToken = 0;
            ++_token;
            continue;
        }
        // A tiny slack keeps 0.1 s at 10 characters per second from showing only 0.
        int affordable = static_cast<int>(std::floor(budget * _speed + 1e-9));
        if (affordable < remaining) {
            _shownInToken += affordable;
            _visible += affordable;
            // Time short of a whole character waits for the next call: at 10 characters per
            // second, 0.25 s shows 2 characters and carries 0.05 s.
            _carry = budget - affordable / _speed;
            return false;
        }
        budget -= remaining / _speed;
        _visible += remaining;
        _shownInToken = 0;
        ++_token;
    }
    return true;
}

void Typewriter::Complete() {
    _visible = _text.totalCharacters;
    // Past the last token, so Done holds and a pause under way is dropped.
    _token = _text.tokens.size();
    _shownInToken = 0;
    _pauseLeft = -1;
    _carry = 0;
}

std::vector<TextSpan> Typewriter::VisibleSpans() const {
    std::vector<TextSpan> spans;
    int left = _visible;
    for (const auto& token : _text.tokens) {
        if (left <= 0) {
            break;
        }
        if (token.kind != TextToken::Kind::Text) {
            continue;
        }
        TextSpan span;
        // A count of 7 over tokens of 5 and 4 characters gives the first whole and 2 characters of
        // the second.
        int take = std::min(left, token.characters);
        span.text =
            take == token.characters ? token.text : std::string(PrefixCodePoints(token.text, take));
        span.bold = token.bold;
        span.italic = token.italic;
        if (token.hasColor) {
            span.color = token.color;
        }
        left -= take;
        spans.push_back(std::move(span));
    }
    return spans;
}

std::string Typewriter::VisibleText() const {
    std::string out;
    AppendVisibleText(out);
    return out;
}

void Typewriter::AppendVisibleText(std::string& out) const {
    int left = _visible;
    for (const auto& token : _text.tokens) {
        if (left <= 0) {
            break;
        }
        if (token.kind != TextToken::Kind::Text) {
            continue;
        }
        int take = std::min(left, token.characters);
        out += take == token.characters ? std::string_view(token.text)
                                        : PrefixCodePoints(token.text, take);
        left -= take;
    }
}

}  // namespace engine::flow
