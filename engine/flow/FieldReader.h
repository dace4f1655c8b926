#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/flow/LoadReport.h"
#include "engine/flow/Operand.h"
#include "engine/json/ObjectReader.h"
#include "engine/json/SimdJson.h"

namespace engine::flow {

class Block;
struct Character;
class Flowchart;

// Reads one command's fields from the chapter. Every read checks the field's type, and problems
// (a mistyped field, an undefined variable, a missing block, a text with a broken tag) go to the
// load report with the command's place; the read then gives the default.
//
// An operand field holds either a literal ("value": 3) or a variable ({"variable": "courage"}).
class FieldReader : private json::BasicFieldProblems<simdjson::dom::element> {
public:
    // Where the command is, for its problems: views that must outlive the reader, so that a
    // command without problems copies no names.
    struct Place {
        std::string_view block;
        int command = -1;
        std::string_view commandType;
    };
    FieldReader(const simdjson::dom::element& fields, Flowchart& flowchart, LoadReport& report,
                Place place);
    // With the object's members already collected (they must outlive the reader).
    FieldReader(const simdjson::dom::element& fields, const json::Member* members,
                std::size_t count, Flowchart& flowchart, LoadReport& report, Place place);
    ~FieldReader() override;
    FieldReader(const FieldReader&) = delete;
    FieldReader& operator=(const FieldReader&) = delete;

    bool Has(std::string_view name) const;
    std::string Text(std::string_view name, std::string_view defaultValue = {});
    // A text the player reads: also checks its tags and the variables it substitutes.
    std::string StoryText(std::string_view name, std::string_view defaultValue = {});
    int Int(std::string_view name, int defaultValue = 0);
    float Float(std::string_view name, float defaultValue = 0);
    bool Bool(std::string_view name, bool defaultValue = false);
    std::vector<std::string> TextList(std::string_view name);

    IntegerOperand IntegerOp(std::string_view name, int defaultValue = 0);
    FloatOperand FloatOp(std::string_view name, float defaultValue = 0);
    TextOperand TextOp(std::string_view name, std::string_view defaultValue = {});
    BoolOperand BoolOp(std::string_view name, bool defaultValue = false);
    // A literal or variable of exactly this type.
    ValueOperand Value(std::string_view name, VariableType type);

    // A variable named by the field's text, of one of the allowed types (any when empty).
    Variable* VariableRef(std::string_view name, std::initializer_list<VariableType> allowed = {},
                          bool required = true);
    // A block named by the field's text; an absent field is fine unless required.
    Block* BlockRef(std::string_view name, bool required = false);
    Character* CharacterRef(std::string_view name, bool required = false);

    // For commands with fields of their own shape: no field counts as unknown.
    void MarkAllRead();
    // The whole field object as a tree, for commands that read fields of their own shape; made
    // on first use (the chapter itself is not kept as a tree). Marks every field read.
    const nlohmann::json& Raw();
    Flowchart& GetFlowchart() const { return *_flowchart; }
    void Problem(std::string message);
    // How many problems this command's reads have reported so far.
    int ProblemCount() const { return _problems; }
    // Fields of the object that no read asked for (besides "type"), for the unknown-field check;
    // AnyUnread answers without allocating.
    std::vector<std::string> UnreadFields() const;
    bool AnyUnread() const;

private:
    // Each key's first eight bytes as a number, so that a key is told apart by one comparison,
    // and one bit per key (of 64) so that most reads of an absent field look at no key at all.
    // Before either, one bit per length of key: most fields a command reads are absent, and most
    // of those have a length no key of the object has, which is told without reading the name.
    static std::uint64_t HeadOf(std::string_view key);
    static std::uint64_t BitOf(std::uint64_t head, std::size_t size);
    static std::uint64_t SizeBitOf(std::size_t size);
    void Collect(const json::Member* members, std::size_t count);
    bool KeyMatches(std::size_t index, std::uint64_t head, std::string_view name) const;
    // The last member of that name (an object may repeat a key), every one of that name marked
    // read; null when absent or null. A pointer into the collected members rather than an
    // optional copy, which the compiler passes back through memory.
    const simdjson::dom::element* Find(std::string_view name);
    void MarkRead(std::string_view name);
    bool IsRead(std::size_t index) const;
    void SetRead(std::size_t index);

    void WrongType(std::string_view field, std::string_view expected,
                   const simdjson::dom::element& found) override;
    void WrongItem(std::string_view field, std::size_t index, std::string_view expected,
                   const simdjson::dom::element& found) override;
    void CheckStoryText(std::string_view name, const std::string& text);

    static constexpr std::size_t LocalFields = 24;
    Flowchart* _flowchart;
    LoadReport* _report;
    Place _place;
    const simdjson::dom::element* _object;
    const json::Member* _members = nullptr;
    std::size_t _count = 0;
    std::uint64_t _localHeads[LocalFields];  // NOLINT: filled up to _count only
    std::uint64_t* _heads = _localHeads;
    std::uint64_t _keyBits = 0;
    std::uint64_t _sizeBits = 0;
    // For objects the caller did not collect, or with more members than fit above.
    std::vector<json::Member> _ownMembers;
    std::vector<std::uint64_t> _ownHeads;
    std::uint64_t _readMask = 0;
    std::vector<bool> _readPast64;
    bool _allRead = false;
    std::unique_ptr<nlohmann::json> _tree;
    int _problems = 0;
};

}  // namespace engine::flow
