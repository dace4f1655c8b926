#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/json/SimdJson.h"
#include "engine/json/SplitObject.h"

namespace {

using engine::json::SplitObject;

std::unique_ptr<SplitObject> SplitBlocks(const std::string& text, std::size_t maxDepth = 64) {
    return SplitObject::Split(text, "blocks", {"name", "description"}, maxDepth);
}

TEST(SplitObject, ItemsKeepTheirTextsAndNamedMembersAndTheHeadTheRest) {
    // The text is cut right after the list, so that no item has room after it for the parser to
    // read past its end: the copy into the parser's buffer is taken, beside the parse in place.
    const std::string text =
        R"({"a": 1, "blocks": [ {"name": "One", "x": [1, {"y": "}]"}]},)"
        R"( {"text": "d\u00e9", "description": "dd", "name": "Two"}, {} ], "z": {"k": "[{"}})";
    auto split = SplitBlocks(text);
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(simdjson::minify(split->Head().Root()), R"({"a":1,"blocks":[],"z":{"k":"[{"}})");
    const auto& items = split->Items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, R"({"name": "One", "x": [1, {"y": "}]"}]})");
    EXPECT_EQ(items[0].named[0], "One");
    EXPECT_FALSE(items[0].named[1]);
    // A named member is found wherever it stands; escapes elsewhere in the item do not matter.
    EXPECT_EQ(items[1].named[0], "Two");
    EXPECT_EQ(items[1].named[1], "dd");
    EXPECT_EQ(items[2].text, "{}");
    EXPECT_FALSE(items[2].named[0]);
    // Parsed out of order, each as the whole parse has it.
    for (std::size_t i : {2u, 0u, 1u}) {
        auto item = split->ParseItem(i);
        ASSERT_TRUE(item);
        auto whole = engine::json::Document::Parse(std::string(items[i].text), 62);
        ASSERT_TRUE(whole.Ok());
        EXPECT_EQ(simdjson::minify(*item), simdjson::minify(whole->Root()));
    }
}

TEST(SplitObject, TextsNotPlainlyShapedAreLeftToTheWholeParse) {
    const std::vector<std::string> texts = {
        "",
        "[]",
        R"("blocks")",
        R"({"name": "x"})",
        R"({"blocks": {}})",
        R"({"blocks": [], "blocks": []})",
        R"({"blocks": [1]})",
        R"({"blocks": [{"name": "a"}, []]})",
        R"({"bl\u006fcks": []})",
        R"({"blocks": [{"na\u006de": "a"}]})",
        R"({"blocks": [{"name": "a\"b"}]})",
        R"({"blocks": [{"name": "a", "name": "b"}]})",
        R"({"blocks": [{"name": 3}]})",
        R"({"blocks": [{"description": null}]})",
        R"({"blocks": [{"name": "a"} {"name": "b"}]})",
        R"({"blocks": [{"name": "a"},]})",
        R"({"blocks": []} {})",
        R"({"blocks": [{"name": "a"}]} x)",
        R"({"blocks": [{"name": "a)",
        R"({"blocks": [{"name": "a"}], "x": [1, 2})",
        R"({"blocks": [{"name": "a"}], "x": tru})",
        "{\"blocks\": [{\"name\": \"\xff\"}]}",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SplitBlocks(text), nullptr);
    }
}

// What holds the items together is checked by the split, what is inside an item only by its
// parse: an item that is not JSON, or nests deeper than the whole text may, does not parse,
// exactly where the whole parse fails.
TEST(SplitObject, AnItemParsesExactlyWhenTheWholeTextWould) {
    const std::size_t maxDepth = 8;
    auto nested = [](std::size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    const std::vector<std::string> items = {
        R"({"name": "a", "x": )" + nested(5) + "}",
        R"({"name": "a", "x": )" + nested(6) + "}",
        R"({"name": "a", "x": nul})",
        R"({"name": "a", "x": [1 2]})",
        R"({"name": "a", "x": 1e999})",
        R"({"name": "a", "x": {"k"}})",
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item);
        std::string text = R"({"blocks": [)" + item + "]}";
        bool whole = engine::json::Document::Parse(text, maxDepth).Ok();
        auto split = SplitBlocks(text, maxDepth);
        ASSERT_NE(split, nullptr);
        ASSERT_EQ(split->Items().size(), 1u);
        EXPECT_EQ(split->ParseItem(0).has_value(), whole);
    }
    // The first two tell the limit apart.
    EXPECT_TRUE(engine::json::Document::Parse(R"({"blocks": [)" + items[0] + "]}", maxDepth).Ok());
    EXPECT_FALSE(engine::json::Document::Parse(R"({"blocks": [)" + items[1] + "]}", maxDepth).Ok());
}

// Once the text is let go, the items are read again through the reader, a batch of them at a
// time; a read that fails leaves the item unparsed, and the caller to parse the text whole.
TEST(SplitObject, ItemsReadAgainAfterTheTextGoesParseAsBefore) {
    // Enough items for several batches of reads, one of them larger than a batch by itself.
    std::string text = R"({"blocks": [)";
    for (int i = 0; i < 6000; ++i) {
        text += fmt::format(R"({{"name": "B{}", "filler": "{}"}},)", i, std::string(i % 90, 'x'));
    }
    text += R"({"name": "Big", "filler": ")" + std::string(100 * 1024, 'y') + R"("}]})";
    auto split = SplitBlocks(text);
    ASSERT_NE(split, nullptr);
    const std::size_t count = split->Items().size();
    ASSERT_EQ(count, 6001u);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < count; ++i) {
        expected.emplace_back(split->Items()[i].text);
    }

    // The reader reads a copy; the text itself is blanked once let go.
    const std::string source = text;
    std::vector<std::pair<std::size_t, std::size_t>> reads;
    bool released = false;
    bool failing = false;
    split->ReadItemsFrom(
        [&](std::size_t offset, std::size_t size, char* into) {
            reads.emplace_back(offset, size);
            if (failing) {
                return false;
            }
            source.copy(into, size, offset);
            return true;
        },
        [&] { released = true; });
    EXPECT_TRUE(reads.empty());
    split->ReleaseText();
    EXPECT_TRUE(released);
    std::fill(text.begin(), text.end(), ' ');
    for (std::size_t i = 0; i < count; ++i) {
        auto item = split->ParseItem(i);
        ASSERT_TRUE(item) << i;
        auto whole = engine::json::Document::Parse(expected[i], 62);
        ASSERT_EQ(simdjson::minify(*item), simdjson::minify(whole->Root())) << i;
    }
    EXPECT_GT(reads.size(), 4u);
    EXPECT_LT(reads.size(), 40u);
    // Every byte of the items read once, in order, each read a run of whole items.
    std::size_t next = split->Items().front().offset;
    for (const auto& [offset, size] : reads) {
        EXPECT_GE(offset, next);
        EXPECT_EQ(source[offset], '{');
        EXPECT_EQ(source[offset + size - 1], '}');
        next = offset + size;
    }
    EXPECT_EQ(next, source.size() - 2);

    failing = true;
    EXPECT_FALSE(split->ParseItem(0));
}

}  // namespace
