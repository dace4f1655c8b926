#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace talebound {

// Reads the game's content files (catalogues, story infos, item collections) strictly: a member of
// the wrong type, a missing required member, an unknown member or a bad value is an error. The
// first error is kept, as "file: place: what", where place is the path of the member in the file
// ("seasons[1].seriesInfo[0].chapterName"). For the readers' own .cpp files only: it brings in
// the JSON library.
class ContentReader {
public:
    enum class Need { Required, Optional };

    explicit ContentReader(std::string_view source) : _source(source) {}

    // The file's text as an object; false (with the error) when it is not JSON or not an object.
    bool Parse(std::string_view text, nlohmann::json& out);
    // The file's "format" member must be `version`.
    bool CheckFormat(const nlohmann::json& object, int version);
    // Every member of `object` must be one of `known`.
    bool CheckMembers(const nlohmann::json& object, const std::string& where,
                      std::initializer_list<std::string_view> known);

    // Each reads member `name` of `object` (at place `where`) into `out`; an optional member that
    // is absent leaves `out` as it is. False once an error has been recorded.
    bool Text(const nlohmann::json& object, const std::string& where, std::string_view name,
              std::string& out, Need need, bool nonEmpty = false);
    // A file under the content root: relative, '/'-separated, no '.', '..' or empty parts.
    bool Address(const nlohmann::json& object, const std::string& where, std::string_view name,
                 std::string& out, Need need, bool allowEmpty = false);
    // The same check for a value on its own, as an element of a list at place `where`.
    bool AddressValue(const nlohmann::json& value, const std::string& where, std::string& out,
                      bool allowEmpty = false);
    bool TextList(const nlohmann::json& object, const std::string& where, std::string_view name,
                  std::vector<std::string>& out, Need need);
    bool Number(const nlohmann::json& object, const std::string& where, std::string_view name,
                float& out, Need need);
    bool Integer(const nlohmann::json& object, const std::string& where, std::string_view name,
                 int& out, Need need);
    bool Bool(const nlohmann::json& object, const std::string& where, std::string_view name,
              bool& out, Need need);
    // The member as an array (of anything); `out` points into `object`.
    bool Array(const nlohmann::json& object, const std::string& where, std::string_view name,
               const nlohmann::json*& out, Need need);

    // Records an error at `where` (the first one wins) and returns false.
    bool Fail(const std::string& where, const std::string& what);
    bool Failed() const { return !_error.empty(); }
    const std::string& Error() const { return _error; }
    const std::string& Source() const { return _source; }

    static bool IsAddress(std::string_view text);
    static std::string Place(const std::string& where, std::string_view name);
    static std::string Place(const std::string& where, std::string_view name, size_t index);

private:
    const nlohmann::json* Member(const nlohmann::json& object, const std::string& where,
                                 std::string_view name, Need need);

    std::string _source;
    std::string _error;
};

}  // namespace talebound
