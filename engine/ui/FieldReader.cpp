/*
 * Reads named JSON fields into C++ members. A missing field leaves its member as it was, so
 * callers pass members that already hold their defaults. Problems do not stop the reading: they go
 * to Impl::Fail, which stores a message in the shared Impl, and reading goes on with the next
 * field. References are queued by Defer instead of being resolved on the spot.
 */
#include "engine/ui/FieldReader.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/HexColour.h"
#include "engine/json/JsonValue.h"
#include "engine/ui/FieldReaderImpl.h"

namespace engine::ui {

// Keeps the first error and drops later ones. With `where` "Card", a bad "size" gives "Card.size:
// " and the message.
void FieldReader::Impl::Fail(std::string_view field, std::string_view message) {
    if (error.empty()) {
        error = fmt::format("{}.{}: {}", where, field, message);
    }
}

void FieldReader::Impl::WrongType(std::string_view field, std::string_view expected,
                                  const json::Json& found) {
    Fail(field, fmt::format("expected {}, found {}", expected, json::Describe(found)));
}

void FieldReader::Impl::WrongItem(std::string_view field, std::size_t index,
                                  std::string_view expected, const json::Json& found) {
    Fail(field, fmt::format("expected a list whose items are each {}, found item {} that is {}",
                            expected, index, json::Describe(found)));
}

bool FieldReader::Has(std::string_view name) const {
    return _impl.fields.Has(name);
}

void FieldReader::Fail(std::string_view name, std::string_view message) {
    _impl.Fail(name, message);
}

void FieldReader::Float(std::string_view name, float& out) {
    out = _impl.fields.Float(name).value_or(out);
}
void FieldReader::Double(std::string_view name, double& out) {
    out = _impl.fields.Double(name).value_or(out);
}
void FieldReader::Int(std::string_view name, int& out) {
    out = _impl.fields.Int(name).value_or(out);
}
void FieldReader::Bool(std::string_view name, bool& out) {
    out = _impl.fields.Bool(name).value_or(out);
}
void FieldReader::String(std::string_view name, std::string& out) {
    if (auto value = _impl.fields.Text(name))
        out = std::move(*value);
}

void FieldReader::StringList(std::string_view name, std::vector<std::string>& out) {
    // An error left by an earlier field must not make a good list look bad, so only an error that
    // appears during this read counts against it.
    bool failedBefore = !_impl.error.empty();
    auto values = _impl.fields.TextList(name);
    // A list with an item that is not a text is an error as a whole, not a shorter list.
    if (values && (failedBefore || _impl.error.empty()))
        out = std::move(*values);
}

void FieldReader::Vector2(std::string_view name, Vec2& out) {
    if (auto v = _impl.fields.Numbers(name, 2, 2, "[x, y]"))
        out = {(*v)[0], (*v)[1]};
}

void FieldReader::ColorValue(std::string_view name, Color& out) {
    const json::Json* j = _impl.fields.Find(name);
    if (j == nullptr)
        return;
    if (j->is_string()) {
        if (auto colour = ParseHexColour(j->get<std::string>()))
            out = *colour;
        else
            _impl.Fail(name, fmt::format("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found "
                                         "\"{}\"",
                                         j->get<std::string>()));
    } else if (auto v = json::NumberList(*j, 3, 4)) {
        // Three numbers mean an opaque colour: [1, 0.5, 0] becomes {1, 0.5, 0, 1}.
        out = {(*v)[0], (*v)[1], (*v)[2], v->size() == 4 ? (*v)[3] : 1.0f};
    } else {
        _impl.WrongType(name, "a colour \"#RRGGBB\" or [r, g, b, a]", *j);
    }
}

void FieldReader::PaddingValue(std::string_view name, Padding& out) {
    const json::Json* j = _impl.fields.Find(name);
    if (j == nullptr)
        return;
    // The list form needs all four sides, in the order left, right, top, bottom; the object form
    // below may name just some.
    if (auto v = json::NumberList(*j, 4, 4)) {
        out = {(*v)[0], (*v)[1], (*v)[2], (*v)[3]};
        return;
    }
    if (!j->is_object()) {
        _impl.WrongType(name, "[left, right, top, bottom]", *j);
        return;
    }
    // Works on a copy, so a bad side found halfway leaves `out` unchanged. With {1, 2, 3, 4} and
    // {"top": 5} the result is {1, 2, 5, 4}.
    Padding p = out;
    for (const auto& [key, value] : j->items()) {
        if (!value.is_number()) {
            _impl.Fail(name, "expected numbers for left, right, top, bottom");
            return;
        }
        float f = value.get<float>();
        if (key == "left") {
            p.left = f;
        } else if (key == "right") {
            p.right = f;
        } else if (key == "top") {
            p.top = f;
        } else if (key == "bottom") {
            p.bottom = f;
        } else {
            // An unknown key is an error, so a misspelt side does not pass unnoticed.
            _impl.Fail(name, fmt::format("unknown side \"{}\"", key));
            return;
        }
    }
    out = p;
}

// Only queues the work. The full field name is formatted now, from the current `where`, and
// travels with the path and the callback.
void FieldReader::Defer(std::string_view name, std::string path,
                        std::function<bool(Node&)> resolve) {
    _impl.pending.push_back(
        {fmt::format("{}.{}", _impl.where, name), std::move(path), std::move(resolve)});
}

}  // namespace engine::ui
