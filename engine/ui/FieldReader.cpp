#include "engine/ui/FieldReader.h"

#include <cstdlib>

#include <fmt/format.h>

#include "engine/ui/FieldReaderImpl.h"
#include "engine/ui/PrefabJson.h"

namespace engine::ui {

using Json = nlohmann::json;

void FieldReader::Impl::Fail(std::string_view field, std::string_view message) {
    if (error.empty()) {
        error = fmt::format("{}.{}: {}", where, field, message);
    }
}

bool FieldReader::Has(std::string_view name) const {
    return _impl.object.contains(std::string(name));
}
void FieldReader::Fail(std::string_view name, std::string_view message) {
    _impl.Fail(name, message);
}

namespace {
// Reads one scalar field: absent leaves `out`, the wrong JSON type is an error naming what was
// expected.
template <typename T>
void ReadScalar(FieldReader::Impl& impl, std::string_view name, T& out,
                bool (Json::*isType)() const noexcept, const char* expected) {
    if (auto* j = impl.Get(name)) {
        if (((*j).*isType)())
            out = j->get<T>();
        else
            impl.Fail(name, std::string("expected ") + expected + ", found " + DescribeJson(*j));
    }
}
}  // namespace

void FieldReader::Float(std::string_view name, float& out) {
    ReadScalar(_impl, name, out, &Json::is_number, "a number");
}
void FieldReader::Double(std::string_view name, double& out) {
    ReadScalar(_impl, name, out, &Json::is_number, "a number");
}
void FieldReader::Int(std::string_view name, int& out) {
    ReadScalar(_impl, name, out, &Json::is_number_integer, "a whole number");
}
void FieldReader::Bool(std::string_view name, bool& out) {
    ReadScalar(_impl, name, out, &Json::is_boolean, "true or false");
}
void FieldReader::String(std::string_view name, std::string& out) {
    ReadScalar(_impl, name, out, &Json::is_string, "a text");
}
void FieldReader::StringList(std::string_view name, std::vector<std::string>& out) {
    if (auto* j = _impl.Get(name)) {
        if (!j->is_array()) {
            _impl.Fail(name, "expected a list of texts, found " + DescribeJson(*j));
            return;
        }
        std::vector<std::string> values;
        for (auto& item : *j) {
            if (!item.is_string()) {
                _impl.Fail(name,
                           "expected a list of texts, found an item that is " + DescribeJson(item));
                return;
            }
            values.push_back(item.get<std::string>());
        }
        out = std::move(values);
    }
}

namespace {
bool ParseHexColor(const std::string& s, Color& out) {
    if (s.size() != 7 && s.size() != 9)
        return false;
    if (s[0] != '#')
        return false;
    unsigned values[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
        char* end = nullptr;
        std::string byte = s.substr(1 + i * 2, 2);
        values[i] = static_cast<unsigned>(std::strtoul(byte.c_str(), &end, 16));
        if (end != byte.c_str() + 2)
            return false;
    }
    out = {values[0] / 255.0f, values[1] / 255.0f, values[2] / 255.0f, values[3] / 255.0f};
    return true;
}
}  // namespace

void FieldReader::Vector2(std::string_view name, Vec2& out) {
    if (auto* j = _impl.Get(name)) {
        std::vector<float> v;
        if (ReadNumbers(*j, 2, 2, v))
            out = {v[0], v[1]};
        else
            _impl.Fail(name, "expected [x, y], found " + DescribeJson(*j));
    }
}

void FieldReader::ColorValue(std::string_view name, Color& out) {
    if (auto* j = _impl.Get(name)) {
        std::vector<float> v;
        if (j->is_string()) {
            if (!ParseHexColor(j->get<std::string>(), out)) {
                _impl.Fail(name, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" +
                                     j->get<std::string>() + "\"");
            }
        } else if (ReadNumbers(*j, 3, 4, v)) {
            out = {v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0f};
        } else {
            _impl.Fail(name,
                       "expected a colour \"#RRGGBB\" or [r, g, b, a], found " + DescribeJson(*j));
        }
    }
}

void FieldReader::PaddingValue(std::string_view name, Padding& out) {
    if (auto* j = _impl.Get(name)) {
        std::vector<float> v;
        if (ReadNumbers(*j, 4, 4, v)) {
            out = {v[0], v[1], v[2], v[3]};
        } else if (j->is_object()) {
            Padding p = out;
            for (auto& [key, value] : j->items()) {
                if (!value.is_number()) {
                    _impl.Fail(name, "expected numbers for left, right, top, bottom");
                    return;
                }
                float f = value.get<float>();
                if (key == "left")
                    p.left = f;
                else if (key == "right")
                    p.right = f;
                else if (key == "top")
                    p.top = f;
                else if (key == "bottom")
                    p.bottom = f;
                else {
                    _impl.Fail(name, "unknown side \"" + key + "\"");
                    return;
                }
            }
            out = p;
        } else {
            _impl.Fail(name, "expected [left, right, top, bottom], found " + DescribeJson(*j));
        }
    }
}

void FieldReader::Defer(std::string_view name, std::string path,
                        std::function<bool(Node&)> resolve) {
    _impl.pending.push_back(
        {fmt::format("{}.{}", _impl.where, name), std::move(path), std::move(resolve)});
}

}  // namespace engine::ui
