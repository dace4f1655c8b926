#pragma once

#include <string>
#include <string_view>

namespace engine::flow {

// A small reader that walks a JSON text in place, for the save history, which is read at every
// restore: it skips building a tree of the whole text. Each call reads one piece and returns
// false at the first error, which Error() then describes. Internal to the runtime.
class JsonCursor {
public:
    explicit JsonCursor(std::string_view text) : _text(text) {}

    // A scalar read at the cursor.
    struct Scalar {
        enum class Kind { String, Number, Bool, Null } kind = Kind::Null;
        std::string text;
        double number = 0;
        bool integral = false;
        long long integer = 0;
        bool boolean = false;
    };

    bool ReadString(std::string& out);
    bool ReadInteger(long long& out);
    bool ReadScalar(Scalar& out);
    bool SkipValue();
    // Calls onMember(key) for each member; onMember must read (or skip) the member's value.
    template <typename F>
    bool ReadObject(F&& onMember) {
        if (!Expect('{'))
            return false;
        if (Peek('}'))
            return Expect('}');
        std::string key;
        while (true) {
            if (!ReadString(key) || !Expect(':') || !onMember(key))
                return false;
            if (Peek(',')) {
                Expect(',');
                continue;
            }
            return Expect('}');
        }
    }
    template <typename F>
    bool ReadArray(F&& onItem) {
        if (!Expect('['))
            return false;
        if (Peek(']'))
            return Expect(']');
        while (true) {
            if (!onItem())
                return false;
            if (Peek(',')) {
                Expect(',');
                continue;
            }
            return Expect(']');
        }
    }
    // True when only white space is left.
    bool AtEnd();
    bool Fail(std::string message);
    const std::string& Error() const { return _error; }

private:
    void SkipSpace();
    bool Peek(char c);
    bool Expect(char c);
    bool SkipValue(int depth);

    std::string_view _text;
    size_t _pos = 0;
    std::string _error;
};

}  // namespace engine::flow
