/*
 * Checks and extracts members of a parsed JSON document, keeping the first error as text. Parse
 * comes first; the typed readers then look a member up through one shared helper, test its type
 * and write the result only once it has passed. Each failure goes through Fail, whose false result
 * lets callers chain reads with || and stop at the first problem. The error is never cleared, so
 * one reader serves one file.
 */
#include "game/character/model/ContentReader.h"

#include <fmt/format.h>

#include <limits>

namespace talebound {

using Json = nlohmann::json;

std::string ContentReader::Place(const std::string& where, std::string_view name) {
    return where.empty() ? std::string(name) : where + "." + std::string(name);
}

// Place("seasons[1]", "seriesInfo", 0) gives "seasons[1].seriesInfo[0]", and an empty `where`
// gives a top-level place such as "items[2]" with no leading dot.
std::string ContentReader::Place(const std::string& where, std::string_view name, size_t index) {
    return fmt::format("{}[{}]", Place(where, name), index);
}

bool ContentReader::Fail(const std::string& where, const std::string& what) {
    // Later failures leave the text alone, so a caller may report a follow-up problem without
    // hiding the cause.
    if (_error.empty()) {
        _error = where.empty() ? fmt::format("{}: {}", _source, what)
                               : fmt::format("{}: {}: {}", _source, where, what);
    }
    return false;
}

bool ContentReader::Parse(std::string_view text, Json& out) {
    // The last argument turns exceptions off: malformed text yields a discarded value, which is
    // tested below, instead of a throw.
    out = Json::parse(text.begin(), text.end(), nullptr, false);
    if (out.is_discarded()) {
        return Fail("", "not JSON");
    }
    if (!out.is_object()) {
        return Fail("", "not a JSON object");
    }
    return true;
}

bool ContentReader::CheckFormat(const Json& object, int version) {
    const Json* format = Member(object, "", "format", Need::Required);
    if (format == nullptr) {
        return false;
    }
    // A value written as 1.0 is parsed as floating point and is refused here even when version 1
    // is expected.
    if (!format->is_number_integer()) {
        return Fail("format", "must be the number " + std::to_string(version));
    }
    if (format->get<long long>() != version) {
        return Fail("format", fmt::format("version {} is not known (this game reads version {})",
                                          format->dump(), version));
    }
    return true;
}

bool ContentReader::CheckMembers(const Json& object, const std::string& where,
                                 std::initializer_list<std::string_view> known) {
    // Stops at the first unlisted key. This is what turns a misspelt optional member into an error
    // instead of letting its default apply silently.
    for (const auto& [key, value] : object.items()) {
        bool listed = false;
        for (auto name : known) {
            listed = listed || key == name;
        }
        if (!listed) {
            return Fail(Place(where, key), "unknown member");
        }
    }
    return true;
}

const Json* ContentReader::Member(const Json& object, const std::string& where,
                                  std::string_view name, Need need) {
    auto it = object.find(name);
    if (it == object.end()) {
        if (need == Need::Required) {
            Fail(Place(where, name), "missing");
        }
        return nullptr;
    }
    // Points into `object`, so the result is valid only while that JSON value lives and is not
    // modified.
    return &*it;
}

bool ContentReader::Text(const Json& object, const std::string& where, std::string_view name,
                         std::string& out, Need need, bool nonEmpty) {
    const Json* value = Member(object, where, name, need);
    if (value == nullptr) {
        // Absence alone is not a failure: Member has recorded an error only if the member was
        // required. An error left from an earlier read also makes this false, even for an optional
        // member. The other readers use the same test.
        return !Failed();
    }
    if (!value->is_string()) {
        return Fail(Place(where, name), "must be a text");
    }
    if (nonEmpty && value->get_ref<const std::string&>().empty()) {
        return Fail(Place(where, name), "must not be empty");
    }
    out = value->get<std::string>();
    return true;
}

bool ContentReader::IsAddress(std::string_view text) {
    if (text.empty() || text.front() == '/' || text.back() == '/') {
        return false;
    }
    // Walks the parts between slashes. For "ui/a.png" the parts are [0,2) and [3,8); start then
    // becomes 9, past the size of 8, and the loop ends. For "a//b" the second part starts and ends
    // at 2, is empty, and the address is refused.
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        auto part = text.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        for (char c : part) {
            // The cast matters where char is signed: bytes of non-ASCII UTF-8 letters would be
            // negative there, compare below 0x20 and be refused as control characters.
            if (c == '\\' || static_cast<unsigned char>(c) < 0x20) {
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

bool ContentReader::AddressValue(const Json& value, const std::string& where, std::string& out,
                                 bool allowEmpty) {
    if (!value.is_string()) {
        return Fail(where, "must be a text");
    }
    const auto& text = value.get_ref<const std::string&>();
    // An empty text that is allowed clears `out`, unlike an absent optional member, which leaves
    // the earlier value in place.
    if (text.empty() && allowEmpty) {
        out.clear();
        return true;
    }
    if (!IsAddress(text)) {
        return Fail(where, "\"" + text +
                               "\" is not a file under the content root (a relative path with '/' "
                               "between parts and no '.', '..' or empty part)");
    }
    out = text;
    return true;
}

bool ContentReader::Address(const Json& object, const std::string& where, std::string_view name,
                            std::string& out, Need need, bool allowEmpty) {
    const Json* value = Member(object, where, name, need);
    if (value == nullptr) {
        return !Failed();
    }
    return AddressValue(*value, Place(where, name), out, allowEmpty);
}

bool ContentReader::TextList(const Json& object, const std::string& where, std::string_view name,
                             std::vector<std::string>& out, Need need) {
    const Json* list = nullptr;
    // A null list with a true result means an absent optional member, which is a success and
    // leaves `out` untouched.
    if (!Array(object, where, name, list, need) || list == nullptr) {
        return !Failed();
    }
    // Collected aside and moved at the end, so a bad element halfway through does not leave `out`
    // partly replaced.
    std::vector<std::string> texts;
    for (size_t i = 0; i < list->size(); ++i) {
        if (!(*list)[i].is_string()) {
            return Fail(Place(where, name, i), "must be a text");
        }
        texts.push_back((*list)[i].get<std::string>());
    }
    out = std::move(texts);
    return true;
}

bool ContentReader::Number(const Json& object, const std::string& where, std::string_view name,
                           float& out, Need need) {
    const Json* value = Member(object, where, name, need);
    if (value == nullptr) {
        return !Failed();
    }
    if (!value->is_number()) {
        return Fail(Place(where, name), "must be a number");
    }
    out = value->get<float>();
    return true;
}

bool ContentReader::Integer(const Json& object, const std::string& where, std::string_view name,
                            int& out, Need need) {
    const Json* value = Member(object, where, name, need);
    if (value == nullptr) {
        return !Failed();
    }
    if (!value->is_number_integer()) {
        return Fail(Place(where, name), "must be a whole number");
    }
    // Unsigned values are compared in their own type first. Read as signed 64-bit,
    // 18446744073709551615 would turn into -1 and pass the range test; here it exceeds 2147483647
    // and is refused.
    if (value->is_number_unsigned()
            ? value->get<unsigned long long>() >
                  static_cast<unsigned long long>(std::numeric_limits<int>::max())
            : (value->get<long long>() < std::numeric_limits<int>::min() ||
               value->get<long long>() > std::numeric_limits<int>::max())) {
        return Fail(Place(where, name), "is out of the 32-bit range");
    }
    out = value->get<int>();
    return true;
}

bool ContentReader::Bool(const Json& object, const std::string& where, std::string_view name,
                         bool& out, Need need) {
    const Json* value = Member(object, where, name, need);
    if (value == nullptr) {
        return !Failed();
    }
    if (!value->is_boolean()) {
        return Fail(Place(where, name), "must be true or false");
    }
    out = value->get<bool>();
    return true;
}

bool ContentReader::Array(const Json& object, const std::string& where, std::string_view name,
                          const Json*& out, Need need) {
    // Cleared before the lookup so that callers can tell an absent optional list from a present
    // but empty one.
    out = nullptr;
    const Json* value = Member(object, where, name, need);
    if (value == nullptr) {
        return !Failed();
    }
    if (!value->is_array()) {
        return Fail(Place(where, name), "must be a list");
    }
    out = value;
    return true;
}

}  // namespace talebound
