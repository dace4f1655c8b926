#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/flow/LoadReport.h"
#include "engine/flow/Operand.h"
#include "engine/json/ObjectReader.h"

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
    FieldReader(const simdjson::dom::element& fields, Flowchart& flowchart, LoadReport& report,
                Diagnostic place);
    // With the object's members already collected (they must outlive the reader).
    FieldReader(const simdjson::dom::element& fields, const json::Member* members,
                std::size_t count, Flowchart& flowchart, LoadReport& report, Diagnostic place);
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
    void WrongType(std::string_view field, std::string_view expected,
                   const simdjson::dom::element& found) override;
    void WrongItem(std::string_view field, std::size_t index, std::string_view expected,
                   const simdjson::dom::element& found) override;
    void CheckStoryText(std::string_view name, const std::string& text);

    Flowchart* _flowchart;
    LoadReport* _report;
    Diagnostic _place;
    json::BasicObjectReader<simdjson::dom::element> _fields;
    std::unique_ptr<nlohmann::json> _tree;
    int _problems = 0;
};

}  // namespace engine::flow
