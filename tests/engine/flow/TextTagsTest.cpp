/*
 * Checks how tagged story text becomes tokens, visible spans and problem messages, and how the
 * typewriter reveals it over time. Parsed text is handed to a typewriter, whose visible spans are
 * turned into rich text and compared with the one-call conversions. Broken tags stay in the output
 * as written, while a separate check explains what is wrong with them.
 */
#include <gtest/gtest.h>

#include "engine/flow/TextTags.h"
#include "engine/flow/Typewriter.h"

namespace engine::flow {
namespace {

// One input with the results expected from it. The pauses are seconds, in the order in which their
// tags stand in the text.
struct ParseCase {
    std::string text;
    std::string plain;  // visible text
    std::string rich;   // spans in the game's markup
    std::vector<double> pauses;
};

TEST(TextTags, ParsesStylesPausesAndLeavesBrokenTagsAsWritten) {
    // A pause tag without a value lasts 1 second. A doubled brace gives one literal brace and
    // keeps the tag after it from being read. Nested styles come out as separate spans that each
    // carry their full styling, so the italic is closed and opened again around the bold part.
    const std::vector<ParseCase> cases = {
        {"plain words", "plain words", "plain words", {}},
        {"a{b}bold{/b}c", "aboldc", "a<b>bold</b>c", {}},
        {"{i}it{b}both{/b}{/i}", "itboth", "<i>it</i><b><i>both</i></b>", {}},
        {"{color=red}R{/color}", "R", "<color=#FF0000>R</color>", {}},
        {"{color=#00FF0080}G{/color}", "G", "<color=#00FF0080>G</color>", {}},
        {"{w=0.3}Hi{w}!", "Hi!", "Hi!", {0.3, 1.0}},
        {"{w=2}x", "x", "x", {2.0}},
        // A decimal comma is not a pause: the tag stays visible.
        {"{w=0,3}x", "{w=0,3}x", "{w=0,3}x", {}},
        {"{{w=1}", "{w=1}", "{w=1}", {}},
        {"{unknown}x", "{unknown}x", "{unknown}x", {}},
        {"{/b}x", "{/b}x", "{/b}x", {}},
        {"open {b no close", "open {b no close", "open {b no close", {}},
        {"left {$missing} over", "left {$missing} over", "left {$missing} over", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ParsedText parsed = ParseText(c.text);
        EXPECT_EQ(parsed.PlainText(), c.plain);
        Typewriter writer;
        writer.Start(parsed, 0);
        // Completing makes the whole text visible despite any pauses, so the spans can be compared
        // with the full rich text.
        writer.Complete();
        EXPECT_EQ(SpansToRichText(writer.VisibleSpans()), c.rich);
        EXPECT_EQ(TagsToRichText(c.text), c.rich);
        EXPECT_EQ(TagsToPlainText(c.text), c.plain);
        std::vector<double> pauses;
        for (const auto& token : parsed.tokens) {
            if (token.kind == TextToken::Kind::Pause) {
                pauses.push_back(token.seconds);
            }
        }
        EXPECT_EQ(pauses, c.pauses);
        EXPECT_EQ(parsed.hasPauses, !c.pauses.empty());
    }
}

TEST(TextTags, CheckNamesEachBrokenTag) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"fine {b}text{/b} {w=0.5} {color=#112233}c{/color}", ""},
        {"{w=0,3}", "decimal point"},
        {"{w=abc}", "decimal point"},
        {"{b}never closed", "{b} is never closed"},
        {"{i}never closed", "{i} is never closed"},
        {"{color=red}x", "{color} is never closed"},
        {"x{/i}", "{/i} closes a tag that is not open"},
        {"{color=nocolour}x{/color}", "unknown colour"},
        {"{shout}x", "unknown tag {shout}"},
        {"oops {b", "not closed with '}'"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        auto problems = CheckTextTags(text);
        if (expected.empty()) {
            // The message after << is evaluated only when the check fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(problems.empty()) << problems.front();
        } else {
            ASSERT_FALSE(problems.empty());
            EXPECT_NE(problems.front().find(expected), std::string::npos) << problems.front();
        }
    }
}

TEST(TextTags, CustomTagsReplaceStartAndEndSymbolsOnlyWhenBothAreGiven) {
    CustomTags tags;
    EXPECT_FALSE(tags.Any());
    EXPECT_EQ(tags.Apply("{shout}Hey{/shout}"), "{shout}Hey{/shout}");
    tags.Add({"{shout}", "{/shout}", "{b}", "!{/b}"});
    // The second entry has no replacement for its end symbol, so [note] becomes {i} while [/note]
    // stays as written.
    tags.Add({"[note]", "[/note]", "{i}", ""});
    EXPECT_TRUE(tags.Any());
    EXPECT_EQ(tags.Apply("{shout}Hey{/shout} [note]aside[/note]"), "{b}Hey!{/b} {i}aside[/note]");
    tags.Clear();
    EXPECT_FALSE(tags.Any());
    EXPECT_EQ(tags.Apply("{shout}Hey{/shout}"), "{shout}Hey{/shout}");
}

TEST(Typewriter, TypesAtItsSpeedAndHonoursPauses) {
    Typewriter writer;
    // At 10 characters a second, two half-second steps type all ten letters before the pause. The
    // pause then lasts 1 s, of which 0.9 s passes without a new character.
    writer.Start(ParseText("abcdefghij{w=1}klm"), 10);
    EXPECT_FALSE(writer.Advance(0.5));
    EXPECT_EQ(writer.VisibleText(), "abcde");
    EXPECT_FALSE(writer.Advance(0.5));
    EXPECT_EQ(writer.VisibleCharacters(), 10);
    EXPECT_TRUE(writer.InPause());
    EXPECT_FALSE(writer.Advance(0.9));
    EXPECT_EQ(writer.VisibleCharacters(), 10);
    // 0.1 s ends the pause and the next 0.1 s types one character.
    EXPECT_FALSE(writer.Advance(0.2));
    EXPECT_EQ(writer.VisibleText(), "abcdefghijk");
    EXPECT_TRUE(writer.Advance(0.2));
    EXPECT_EQ(writer.VisibleText(), "abcdefghijklm");
}

TEST(Typewriter, CountsCodePointsNotBytesAndCompletesAtOnce) {
    Typewriter writer;
    // Six letters, a space and three more letters make 10 characters, while the UTF-8 text takes
    // 19 bytes. At 2 characters a second, one second shows two whole letters.
    writer.Start(ParseText("{b}привет{/b} мир"), 2);
    EXPECT_EQ(writer.TotalCharacters(), 10);
    writer.Advance(1.0);
    EXPECT_EQ(writer.VisibleText(), "пр");
    writer.Complete();
    EXPECT_TRUE(writer.Done());
    EXPECT_EQ(SpansToRichText(writer.VisibleSpans()), "<b>привет</b> мир");
}

TEST(Typewriter, InstantTextStillWaitsForItsPauses) {
    Typewriter writer;
    writer.Start(ParseText("ab{w=1.5}cd"), 0);
    // Speed 0 shows text without using time, but only up to the pause. The remaining letters
    // appear once 1.4 s and 0.1 s add up to 1.5 s.
    EXPECT_FALSE(writer.Advance(0));
    EXPECT_EQ(writer.VisibleText(), "ab");
    EXPECT_FALSE(writer.Advance(1.4));
    EXPECT_TRUE(writer.Advance(0.1));
    EXPECT_EQ(writer.VisibleText(), "abcd");
}

}  // namespace
}  // namespace engine::flow
