/*
 * Checks typed reading of JSON objects, the document parser's limits and failure kinds, and the
 * helpers that describe values. The typed reads run over two parsed forms, a Json tree and a
 * simdjson element, and must give the same values and the same problem lines. Problems go to a log
 * that writes each one as text, so a case can state its outcome in a single row. Readers also
 * remember which fields were asked for, and several tests check what is left unread.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/json/ObjectReader.h"
#include "engine/json/SimdJson.h"

namespace {

using engine::json::Element;
using engine::json::Json;
using engine::json::NullField;
using engine::json::ObjectReader;

std::string Dump(const Json& value) {
    return value.dump();
}
// Both overloads give compact JSON, so the same value from either parsed form produces the same
// problem line.
std::string Dump(const Element& value) {
    return simdjson::minify(value);
}

// Writes each problem as "field: expected / found" so a case can compare one line.
template <typename Value>
struct ProblemLog : engine::json::BasicFieldProblems<Value> {
    void WrongType(std::string_view field, std::string_view expected, const Value& found) override {
        lines.push_back(fmt::format("{}: {} / {}", field, expected, Dump(found)));
    }
    // A wrong item carries its index, as in "f[1]: a text / 2", while a wrong field is logged by
    // its name alone.
    void WrongItem(std::string_view field, std::size_t index, std::string_view expected,
                   const Value& found) override {
        lines.push_back(fmt::format("{}[{}]: {} / {}", field, index, expected, Dump(found)));
    }
    std::vector<std::string> lines;
};

// Reads field "f" of the object with one reader and says what came back, as text.
template <typename Reader>
std::string ReadAs(const std::string& kind, Reader& reader) {
    // An empty result becomes "none", so a value and its absence can be compared in the same
    // column of the table.
    auto show = [](const auto& value) -> std::string {
        return value ? fmt::format("{}", *value) : std::string("none");
    };
    if (kind == "text") {
        return show(reader.Text("f"));
    }
    if (kind == "int") {
        return show(reader.Int("f"));
    }
    if (kind == "float") {
        return show(reader.Float("f"));
    }
    if (kind == "bool") {
        return show(reader.Bool("f"));
    }
    if (kind == "texts") {
        auto list = reader.TextList("f");
        return list ? fmt::format("[{}]", fmt::join(*list, ",")) : std::string("none");
    }
    // Reached for every kind not matched above. The list must have two or three numbers, and "[x,
    // y]" is the wording the problem line gives as expected.
    auto numbers = reader.Numbers("f", 2, 3, "[x, y]");
    return numbers ? fmt::format("[{}]", fmt::join(*numbers, ",")) : std::string("none");
}

TEST(ObjectReaderTest, TypedReadsGiveTheValueOrReportWhatWasExpected) {
    struct Case {
        const char* object;
        const char* kind;
        const char* value;
        const char* problem;  // empty when none
    };
    // The two list kinds treat a bad item differently. A list of texts drops it and keeps the
    // others, so ["a", 2, "c"] gives [a,c] with one problem for item 1. A list of numbers is
    // refused whole. A whole number is accepted as a float, but 7.5 is not accepted as an int.
    const Case cases[] = {
        {R"({"f": "hello"})", "text", "hello", ""},
        {R"({"f": 3})", "text", "none", "f: a text / 3"},
        {R"({})", "text", "none", ""},
        {R"({"f": 7})", "int", "7", ""},
        {R"({"f": 7.5})", "int", "none", "f: a whole number / 7.5"},
        {R"({"f": 2})", "float", "2", ""},
        {R"({"f": 0.25})", "float", "0.25", ""},
        {R"({"f": "x"})", "float", "none", "f: a number / \"x\""},
        {R"({"f": true})", "bool", "true", ""},
        {R"({"f": 1})", "bool", "none", "f: true or false / 1"},
        {R"({"f": ["a", "b"]})", "texts", "[a,b]", ""},
        {R"({"f": ["a", 2, "c"]})", "texts", "[a,c]", "f[1]: a text / 2"},
        {R"({"f": "a"})", "texts", "none", "f: a list of texts / \"a\""},
        {R"({"f": [1, 2.5]})", "numbers", "[1,2.5]", ""},
        {R"({"f": [1]})", "numbers", "none", "f: [x, y] / [1]"},
        {R"({"f": [1, "2"]})", "numbers", "none", "f: [x, y] / [1,\"2\"]"},
        // A field written as null reads as absent by default.
        {R"({"f": null})", "int", "none", ""},
    };
    // The same reads over both parsed forms give the same answers.
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} as {}", c.object, c.kind));
        std::vector<std::string> expected;
        if (*c.problem != '\0') {
            expected.emplace_back(c.problem);
        }
        Json tree = Json::parse(c.object);
        ProblemLog<Json> treeProblems;
        ObjectReader treeReader(tree, treeProblems);
        EXPECT_EQ(ReadAs(c.kind, treeReader), c.value);
        EXPECT_EQ(treeProblems.lines, expected);
        // A field counts as read once it was asked for, even if its value had the wrong type and
        // nothing came back.
        EXPECT_TRUE(treeReader.UnreadFields().empty());

        // The document has to stay alive while the root element and the reader are in use, since
        // simdjson elements point into its parsed data.
        auto document = engine::json::Document::Parse(c.object, 64);
        ASSERT_TRUE(document.Ok());
        Element root = document->Root();
        ProblemLog<Element> problems;
        engine::json::BasicObjectReader<Element> reader(root, problems);
        EXPECT_EQ(ReadAs(c.kind, reader), c.value);
        EXPECT_EQ(problems.lines, expected);
        EXPECT_TRUE(reader.AllReadBut(""));
    }
}

TEST(ObjectReaderTest, NullIsAValueOfTheWrongTypeWhenAsked) {
    Json object = Json::parse(R"({"f": null})");
    ProblemLog<Json> problems;
    // With this setting a null is reported like any other wrong type, where the default in the
    // table above reads it as absent without a problem.
    ObjectReader reader(object, problems, NullField::IsValue);
    EXPECT_FALSE(reader.Int("f"));
    EXPECT_EQ(problems.lines, std::vector<std::string>{"f: a whole number / null"});
}

TEST(ObjectReaderTest, FieldsNobodyAskedForAreListedInTheObjectsOrder) {
    // Past 64 fields too, where the reader's read marks leave their fixed-size store.
    Json object = Json::object();
    for (int i = 0; i < 70; ++i) {
        // Two-digit names make the order of insertion and the alphabetical order the same, so k03
        // comes before k66 either way.
        object[fmt::format("k{:02}", i)] = i;
    }
    ProblemLog<Json> problems;
    ObjectReader reader(object, problems);
    for (int i = 0; i < 70; ++i) {
        // The two fields left out stand on either side of the 64th, so both ways of storing read
        // marks are tested.
        if (i != 3 && i != 66) {
            EXPECT_EQ(reader.Int(fmt::format("k{:02}", i)), i);
        }
    }
    // Asking whether a field exists does not mark it as read: k03 is still listed on the next
    // line.
    EXPECT_TRUE(reader.Has("k03"));
    EXPECT_EQ(reader.UnreadFields(), (std::vector<std::string>{"k03", "k66"}));
    reader.MarkRead("k66");
    EXPECT_EQ(reader.UnreadFields(), std::vector<std::string>{"k03"});
    reader.MarkAllRead();
    EXPECT_TRUE(reader.UnreadFields().empty());
    EXPECT_TRUE(problems.lines.empty());
}

TEST(SimdJsonTest, DocumentsRefuseDeepNestingAndReadMembersAsATreeWould) {
    // Builds that many lists inside one another. With a limit of 64, 64 levels parse and 65 fail
    // as TooDeep, so the limit itself is allowed.
    auto nest = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    EXPECT_TRUE(engine::json::Document::Parse(nest(64), 64).Ok());
    auto deep = engine::json::Document::Parse(nest(65), 64);
    ASSERT_FALSE(deep.Ok());
    using Kind = engine::json::ParseFailure::Kind;
    EXPECT_EQ(deep.GetError().kind, Kind::TooDeep);
    // Cut-off or empty input is not JSON, a complete value followed by more is a separate kind,
    // and an escaped surrogate without its partner counts as broken text.
    const std::pair<const char*, Kind> failures[] = {
        {"", Kind::NotJson},
        {"{\"a\": ", Kind::NotJson},
        {"{\"a\": 1} tail", Kind::TextAfterEnd},
        {"[1] [2]", Kind::TextAfterEnd},
        {"{\"a\": \"\\ud800\"}", Kind::BrokenText},
    };
    for (const auto& [text, kind] : failures) {
        auto parsed = engine::json::Document::Parse(text, 64);
        ASSERT_FALSE(parsed.Ok()) << text;
        EXPECT_EQ(parsed.GetError().kind, kind) << text;
    }

    // A repeated key reads as its last value; unread fields come in key order, each once.
    auto document = engine::json::Document::Parse(R"({"z": 1, "a": 2, "a": 3, "m": "x"})", 64);
    ASSERT_TRUE(document.Ok());
    Element root = document->Root();
    ASSERT_TRUE(engine::json::MemberOf(root, "a"));
    EXPECT_EQ(engine::json::IntOf(*engine::json::MemberOf(root, "a")), 3);
    EXPECT_FALSE(engine::json::MemberOf(root, "b"));
    ProblemLog<Element> problems;
    engine::json::BasicObjectReader<Element> reader(root, problems);
    EXPECT_EQ(reader.Int("a"), 3);
    // Both m and z are unread here, so excepting m alone is not enough. After m is read, z is the
    // only one left and the same question about z is true.
    EXPECT_FALSE(reader.AllReadBut("m"));
    EXPECT_EQ(reader.UnreadFields(), (std::vector<std::string>{"m", "z"}));
    EXPECT_EQ(reader.Text("m"), "x");
    EXPECT_TRUE(reader.AllReadBut("z"));
    // The limit of 12 includes the dots: nine characters of the text and three dots.
    EXPECT_EQ(engine::json::Excerpt(root, 12), "{\"z\":1,\"a...");
}

TEST(ObjectReaderTest, ANonObjectHasNoFields) {
    // A list given to the reader is treated as an object without fields: nothing is found, nothing
    // is unread, and no failure is raised.
    Json list = Json::parse("[1, 2]");
    ProblemLog<Json> problems;
    ObjectReader reader(list, problems);
    EXPECT_FALSE(reader.Has("f"));
    EXPECT_FALSE(reader.Text("f"));
    EXPECT_TRUE(reader.UnreadFields().empty());
}

TEST(JsonValueTest, ParseErrorsSayWhereTheTextStopsBeingJson) {
    // The value for "b" is missing, so parsing stops at the closing brace on the third line, and
    // the message must name that line.
    auto parsed = engine::json::Parse("{\n  \"a\": 1,\n  \"b\": }");
    ASSERT_FALSE(parsed.Ok());
    EXPECT_NE(parsed.Message().find("line 3"), std::string::npos) << parsed.Message();
    EXPECT_TRUE(engine::json::Parse(R"({"a": [1, {"b": null}]})").Ok());
}

TEST(JsonValueTest, ANumberBeyondADoubleIsAnErrorNotAThrow) {
    // The largest double is about 1.8e308, so 1e355 cannot be stored. The failure comes back as a
    // result whose message quotes the number.
    auto parsed = engine::json::Parse(R"({"size": 1e355})");
    ASSERT_FALSE(parsed.Ok());
    EXPECT_NE(parsed.Message().find("1e355"), std::string::npos) << parsed.Message();
}

TEST(JsonValueTest, DescribeExcerptAndNesting) {
    EXPECT_EQ(engine::json::Describe(Json::parse("[]")), "a list");
    EXPECT_EQ(engine::json::Describe(Json::parse("\"x\"")), "a text");
    EXPECT_EQ(engine::json::Describe(Json::parse("2")), "a number");
    // The excerpt is cut from the JSON form, so the opening quote counts too: one quote, six
    // letters and three dots make 10.
    EXPECT_EQ(engine::json::Excerpt(Json(std::string(100, 'a')), 10), "\"aaaaaa...");
    std::string deep(40, '[');
    deep += std::string(40, ']');
    // Forty nested lists are deeper than 39 but not deeper than 40, so the comparison is strict.
    EXPECT_TRUE(engine::json::NestsDeeperThan(Json::parse(deep), 39));
    EXPECT_FALSE(engine::json::NestsDeeperThan(Json::parse(deep), 40));
}

}  // namespace
