/*
 * Walks a JSON text with one forward cursor, _pos, which every read shares and advances. Scalars
 * and strings are decoded in ReadScalar and ReadString, while objects and arrays go through the
 * header's templates, whose callbacks must consume one value per member or item to keep the cursor
 * in step. Every failure goes through Fail, which records where the cursor stood and returns
 * false, so that false travels up through all the nested reads. SkipValue combines these pieces to
 * step over a value of any shape.
 */
#include "engine/flow/JsonCursor.h"

#include <charconv>

#include <fmt/format.h>

namespace engine::flow {
namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Marks a character that is no hex digit; read4 tests for a negative result.
    return -1;
}

// Writes one code point as one to four bytes: the lead byte holds the top bits, each following
// byte six more under 0x80. For example 0xE9 becomes 0xC3 (0xE9 >> 6 is 3) and 0xA9 (0xE9 & 0x3F
// is 0x29). Surrogates must be joined or refused before this, as it does not check for them.
void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The deepest level at which SkipValue still reads a value, counting the outermost as 0. It bounds
// the recursion, and so the stack, whatever the text holds.
constexpr int MaxDepth = 64;

}  // namespace

bool JsonCursor::Fail(std::string message) {
    // Only the first error is kept, since it has the position nearest the cause; a later Fail in
    // an outer call leaves it as it is.
    if (_error.empty()) {
        _error = fmt::format("{} at byte {}", message, _pos);
    }
    return false;
}

void JsonCursor::SkipSpace() {
    while (_pos < _text.size() && (_text[_pos] == ' ' || _text[_pos] == '\n' ||
                                   _text[_pos] == '\r' || _text[_pos] == '\t')) {
        ++_pos;
    }
}

// Moves past white space but not past the character, so a caller can test for several characters
// in turn.
bool JsonCursor::Peek(char c) {
    SkipSpace();
    return _pos < _text.size() && _text[_pos] == c;
}

bool JsonCursor::Expect(char c) {
    if (!Peek(c)) {
        return Fail(fmt::format("expected '{}'", c));
    }
    ++_pos;
    return true;
}

bool JsonCursor::AtEnd() {
    SkipSpace();
    return _pos == _text.size();
}

// Decodes a string into out, replacing what it held, so one buffer can serve for many keys. On
// failure out may hold the part decoded so far.
bool JsonCursor::ReadString(std::string& out) {
    if (!Expect('"')) {
        return false;
    }
    out.clear();
    while (_pos < _text.size()) {
        size_t run = _pos;
        // Finds the longest stretch that needs no decoding and copies it in one go. The cast
        // matters where char is signed: bytes of 0x80 and up would otherwise be negative and pass
        // for control characters.
        while (run < _text.size() && _text[run] != '"' && _text[run] != '\\' &&
               static_cast<unsigned char>(_text[run]) >= 0x20) {
            ++run;
        }
        out.append(_text.substr(_pos, run - _pos));
        _pos = run;
        if (_pos >= _text.size()) {
            break;
        }
        char c = _text[_pos];
        if (c == '"') {
            ++_pos;
            return true;
        }
        if (c != '\\') {
            return Fail("a control character inside a string");
        }
        // A backslash as the very last byte has no escape letter to read, so it ends as an
        // unterminated string.
        if (_pos + 1 >= _text.size()) {
            break;
        }
        char e = _text[_pos + 1];
        _pos += 2;
        switch (e) {
            case '"':
                out.push_back('"');
                break;
            case '\\':
                out.push_back('\\');
                break;
            case '/':
                out.push_back('/');
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'u': {
                // Reads exactly four hex digits and moves the cursor only on success, so the error
                // position stays at the first digit of a bad group.
                auto read4 = [&](unsigned& code) {
                    if (_pos + 4 > _text.size())
                        return false;
                    code = 0;
                    for (int k = 0; k < 4; ++k) {
                        int h = Hex(_text[_pos + static_cast<size_t>(k)]);
                        if (h < 0)
                            return false;
                        code = code * 16 + static_cast<unsigned>(h);
                    }
                    _pos += 4;
                    return true;
                };
                unsigned code = 0;
                if (!read4(code)) {
                    return Fail("a bad \\u escape");
                }
                // Code points above 0xFFFF are written as two escapes, a high surrogate and then a
                // low one; either without the other is an error.
                if (code >= 0xD800 && code < 0xDC00) {
                    unsigned low = 0;
                    if (_pos + 2 > _text.size() || _text[_pos] != '\\' || _text[_pos + 1] != 'u') {
                        return Fail("a lone surrogate");
                    }
                    _pos += 2;
                    if (!read4(low) || low < 0xDC00 || low >= 0xE000) {
                        return Fail("a lone surrogate");
                    }
                    // Each half gives ten bits. For D83D and DE00: 0x10000 + (0x3D << 10) + 0x200
                    // = 0x1F600.
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code < 0xE000) {
                    return Fail("a lone surrogate");
                }
                AppendUtf8(out, code);
                break;
            }
            default:
                return Fail("an unknown escape");
        }
    }
    return Fail("an unterminated string");
}

// Picks the kind from the first character. Only the fields belonging to that kind are set, so a
// reused Scalar keeps old values in the others.
bool JsonCursor::ReadScalar(Scalar& out) {
    SkipSpace();
    if (_pos >= _text.size()) {
        return Fail("a missing value");
    }
    char c = _text[_pos];
    if (c == '"') {
        out.kind = Scalar::Kind::String;
        return ReadString(out.text);
    }
    auto word = [&](std::string_view w) {
        if (_text.substr(_pos, w.size()) == w) {
            _pos += w.size();
            return true;
        }
        return false;
    };
    if (word("true") || word("false")) {
        out.kind = Scalar::Kind::Bool;
        // c was taken before word moved the cursor, so it still tells "true" from "false".
        out.boolean = c == 't';
        return true;
    }
    if (word("null")) {
        out.kind = Scalar::Kind::Null;
        return true;
    }
    // Gathers every character a number could contain, in any order; from_chars then decides
    // whether they form one.
    size_t end = _pos;
    bool integral = true;
    while (end < _text.size()) {
        char d = _text[end];
        if (d == '.' || d == 'e' || d == 'E') {
            integral = false;
        } else if (!(d == '-' || d == '+' || (d >= '0' && d <= '9'))) {
            break;
        }
        ++end;
    }
    if (end == _pos) {
        return Fail("an unexpected character");
    }
    const char* first = _text.data() + _pos;
    const char* last = _text.data() + end;
    auto result = std::from_chars(first, last, out.number);
    // The whole stretch must be used up: for "1-2" from_chars stops at the second character, so
    // the number is refused instead of read as 1.
    if (result.ec != std::errc() || result.ptr != last) {
        return Fail("a malformed number");
    }
    out.kind = Scalar::Kind::Number;
    // A whole number too large for long long, such as one of 25 digits, still succeeds as a
    // double, but with integral false, so ReadInteger refuses it.
    out.integral = integral && std::from_chars(first, last, out.integer).ec == std::errc();
    _pos = end;
    return true;
}

bool JsonCursor::ReadInteger(long long& out) {
    Scalar scalar;
    if (!ReadScalar(scalar)) {
        return false;
    }
    if (scalar.kind != Scalar::Kind::Number || !scalar.integral) {
        return Fail("expected a whole number");
    }
    out = scalar.integer;
    return true;
}

bool JsonCursor::SkipValue() {
    return SkipValue(0);
}

bool JsonCursor::SkipValue(int depth) {
    if (depth > MaxDepth) {
        return Fail("nesting too deep");
    }
    if (Peek('{')) {
        // The callback reads the member's value one level deeper; its false ends the enclosing
        // ReadObject as well.
        return ReadObject([&](const std::string&) { return SkipValue(depth + 1); });
    }
    if (Peek('[')) {
        return ReadArray([&] { return SkipValue(depth + 1); });
    }
    Scalar ignored;
    return ReadScalar(ignored);
}

}  // namespace engine::flow
