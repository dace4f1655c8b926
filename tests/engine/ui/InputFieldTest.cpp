/*
 * Drives a text field through taps, typed text and keys, and checks its value, caret, focus,
 * displayed text and notifications. The fixture builds one field and a button elsewhere on the
 * canvas, and records each change, end of editing and submission in its vectors. Input goes
 * through ui.Dispatch or a tap, so a test has to focus the field before typing can reach it. The
 * stored value from GetText differs from what the text widget shows, which may be a caret or a row
 * of stars. The widget is therefore read after a frame has run.
 */
#include "engine/ui/Accessibility.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Platform.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace ui_test {
namespace {

using namespace engine::ui;

class InputFieldTest : public UiTest {
protected:
    InputFieldTest() {
        Node& root = Root();
        Node& n = Box(root, "Name", {100, 1000, 800, 120});
        n.AddComponent<Image>();
        Node& t = n.AddChild("Text");
        t.Rect().Stretch();
        Node& p = n.AddChild("Placeholder");
        p.Rect().Stretch();
        field = &n.AddComponent<InputField>();
        field->textComponent = &t.AddComponent<Text>();
        field->placeholder = &p.AddComponent<Text>();
        field->placeholder->text = "enter a name";
        // The three listeners capture the fixture and append to its vectors, so the vectors have
        // to outlive any notification the field may still send.
        field->OnValueChanged.AddForever([this](const std::string& s) { changes.push_back(s); });
        field->OnEndEdit.AddForever([this](const std::string& s) { ended.push_back(s); });
        field->OnSubmit.AddForever([this](const std::string& s) { submitted.push_back(s); });
        // Gives tests a place to tap outside the field, which ends editing. It counts no clicks.
        other = &MakeButton(root, "Elsewhere", {100, 100, 300, 100}, nullptr);
        harness.Frames(1);
    }
    // Ends editing while the recording vectors still live: the engine goes after them.
    ~InputFieldTest() override { field->SetEnabled(false); }
    // Taps the centre of the field: 100 + 800 / 2 = 500 across and 1000 + 120 / 2 = 1060 up.
    void Focus() { Tap({500, 1060}); }
    // Sends the whole string as a single event, which is why typing a word adds one entry to
    // changes and not one for each letter.
    void Type(const std::string& s) {
        engine::PlatformEvent e;
        e.type = engine::PlatformEvent::Type::TextInput;
        e.text = s;
        ui.Dispatch(e);
    }
    // Goes through the same dispatch as typed text, so a key does nothing to the field unless it
    // has focus.
    void Key(const std::string& k, bool ctrl = false) {
        engine::PlatformEvent e;
        e.type = engine::PlatformEvent::Type::Key;
        e.key = k;
        e.ctrl = ctrl;
        ui.Dispatch(e);
    }

    InputField* field = nullptr;
    Button* other = nullptr;
    std::vector<std::string> changes, ended, submitted;
};

TEST_F(InputFieldTest, TypingEditsAtTheCaret) {
    Type("ignored before focus");
    EXPECT_EQ(field->GetText(), "");
    Focus();
    ASSERT_TRUE(field->IsFocused());
    struct Step {
        const char* key;  // a key, or nullptr to type `text`
        const char* text;
        const char* expected;
        int caret;
    };
    // Each step starts from the text and caret the previous one left, so the order matters. Carets
    // count characters, not bytes: Ж takes two bytes in UTF-8 but moves the caret by one.
    // Backspace at the start and Right at the end leave everything as it was.
    const Step steps[] = {
        {nullptr, "Hello", "Hello", 5}, {"Backspace", "", "Hell", 4}, {"Left", "", "Hell", 3},
        {"Left", "", "Hell", 2},        {nullptr, "X", "HeXll", 3},   {"Delete", "", "HeXl", 3},
        {"Home", "", "HeXl", 0},        {"Backspace", "", "HeXl", 0}, {nullptr, "Ж", "ЖHeXl", 1},
        {"End", "", "ЖHeXl", 5},        {"Right", "", "ЖHeXl", 5},    {"Home", "", "ЖHeXl", 0},
        {"Delete", "", "HeXl", 0},
    };
    for (const Step& s : steps) {
        if (s.key != nullptr)
            Key(s.key);
        else
            Type(s.text);
        EXPECT_EQ(field->GetText(), s.expected) << (s.key ? s.key : s.text);
        EXPECT_EQ(field->CaretPosition(), s.caret) << (s.key ? s.key : s.text);
    }
    EXPECT_EQ(changes.back(), "HeXl");
    // The six are Hello, Backspace, X, Delete, Ж and the last Delete. The Backspace at the start
    // of the text altered nothing and so is not reported.
    EXPECT_EQ(changes.size(), 6u);  // every change, no moves of the caret
}

TEST_F(InputFieldTest, ATapInTheFocusedFieldMovesTheCaretToTheNearestBoundary) {
    Focus();
    Type("Hello");
    // Where each boundary between characters lies, by the measurer in use (a proportional font).
    auto& style = field->textComponent->style;
    float left = field->textComponent->GetNode().WorldRect().x;
    std::vector<float> at;
    // Five letters have six boundaries, hence the inclusive limit. Each boundary is the measured
    // width of the prefix before it, and cutting by bytes is fine because the word is ASCII.
    for (size_t i = 0; i <= 5; ++i) {
        at.push_back(left + Text::Measurer().Advance(std::string("Hello").substr(0, i), style));
    }
    struct Case {
        float x;
        int caret;
    };
    // The first two taps fall inside the third letter: 30 percent of the way across is nearer to
    // boundary 2, and 70 percent is nearer to boundary 3.
    const Case cases[] = {
        {at[2] + (at[3] - at[2]) * 0.3f, 2},
        {at[2] + (at[3] - at[2]) * 0.7f, 3},
        {at[0] + 1, 0},
        {left - 50, 0},
        {at[5] - 1, 5},
        {at[5] + 400, 5},
    };
    for (const Case& c : cases) {
        Tap({c.x, 1060});
        EXPECT_EQ(field->CaretPosition(), c.caret) << "x " << c.x;
    }
    Tap({at[2] + 1, 1060});
    // Shows that the caret placed by a tap is also where typing goes: X lands after the first two
    // letters.
    Type("X");
    EXPECT_EQ(field->GetText(), "HeXllo");
}

TEST_F(InputFieldTest, ThePlaceholderShowsOnlyWhenEmptyAndIdle) {
    harness.Frames(1);
    EXPECT_TRUE(field->placeholder->Enabled());
    Focus();
    harness.Frames(1);
    EXPECT_FALSE(field->placeholder->Enabled());
    // The caret is drawn as a character in the text widget, so while the field has focus the
    // widget's text is not the field's value.
    EXPECT_EQ(field->textComponent->text, "|");  // the caret
    Type("Ann");
    Tap({200, 150});  // elsewhere: editing ends
    harness.Frames(1);
    EXPECT_FALSE(field->placeholder->Enabled());
    EXPECT_EQ(field->textComponent->text, "Ann");
    EXPECT_EQ(ended, (std::vector<std::string>{"Ann"}));
}

TEST_F(InputFieldTest, ReturnSubmitsOnceAndEndsEditing) {
    Focus();
    Type("Kate");
    Key("Return");
    EXPECT_EQ(submitted, (std::vector<std::string>{"Kate"}));
    EXPECT_EQ(ended, (std::vector<std::string>{"Kate"}));
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ui.Focused(), nullptr);
    // With focus gone these events have no field to go to, so neither the value nor the number of
    // submissions may change.
    Type("more");
    Key("Return");
    EXPECT_EQ(field->GetText(), "Kate");
    EXPECT_EQ(submitted.size(), 1u);
}

TEST_F(InputFieldTest, AMultiLineFieldTakesReturnAsALineBreakAndEscapeEnds) {
    field->multiLine = true;
    Focus();
    Type("one");
    // The same key that submits a single-line field goes into the value here, so Escape is used to
    // leave the field.
    Key("Return");
    Type("two");
    EXPECT_EQ(field->GetText(), "one\ntwo");
    EXPECT_TRUE(field->IsFocused());
    EXPECT_TRUE(submitted.empty());
    Key("Escape");
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"one\ntwo"}));
    EXPECT_TRUE(submitted.empty());  // Escape ends without submitting
}

TEST_F(InputFieldTest, LimitsAndContentTypesFilterWhatIsTyped) {
    struct Case {
        InputField::ContentType type;
        int limit;
        const char* typed;
        const char* expected;
        const char* shown;  // the text widget after focus is lost
    };
    // A limit of 0 means no limit, and limits count characters: При is three letters but six
    // bytes. The address loses its space, its second @ and its tab. The number keeps a minus only
    // at the front, so -12-3x4 becomes -1234. A line break is dropped because the field is
    // single-line.
    const Case cases[] = {
        {InputField::ContentType::Standard, 5, "abcdefgh", "abcde", "abcde"},
        {InputField::ContentType::Standard, 3, "Привет", "При", "При"},
        {InputField::ContentType::Password, 0, "s3cret!", "s3cret!", "*******"},
        {InputField::ContentType::EmailAddress, 0, "a b@c@d.ru\t", "ab@cd.ru", "ab@cd.ru"},
        {InputField::ContentType::IntegerNumber, 0, "-12-3x4", "-1234", "-1234"},
        {InputField::ContentType::Standard, 0, "line\nbreak", "linebreak", "linebreak"},
    };
    for (const Case& c : cases) {
        // Clears the previous case's text first, so that it neither counts towards the new limit
        // nor mixes with what is typed.
        field->SetTextWithoutNotify("");
        field->contentType = c.type;
        field->characterLimit = c.limit;
        Focus();
        Type(c.typed);
        EXPECT_EQ(field->GetText(), c.expected) << c.typed;
        // Focus has to end and a frame has to run before the widget is read, or it could still
        // show the caret.
        field->DeactivateInputField();
        harness.Frames(1);
        EXPECT_EQ(field->textComponent->text, c.shown) << c.typed;
    }
}

TEST_F(InputFieldTest, PasswordsAreMaskedForTheAccessibilityTreeAndNeverCopied) {
    field->contentType = InputField::ContentType::Password;
    // A known value makes a refused copy visible: the clipboard must still hold it after the copy
    // key.
    Clipboard::Set("before");
    Focus();
    Type("hunter2");
    Key("c", true);
    EXPECT_EQ(Clipboard::Get(), "before");
    field->DeactivateInputField();
    harness.Frames(1);
    auto tree = Accessibility::Tree(ui);
    auto* e = Accessibility::Find(tree, "Canvas/Name");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->role, "input");
    EXPECT_EQ(e->label, "*******");
    // Searches the dump of the whole tree, so the password may not leak through another element or
    // attribute either.
    EXPECT_EQ(Accessibility::Dump(tree).find("hunter2"), std::string::npos);
}

TEST_F(InputFieldTest, CopyAndPasteGoThroughTheClipboard) {
    Focus();
    Type("copy me");
    // Nothing has been selected, so the copy takes the whole text.
    Key("c", true);
    EXPECT_EQ(Clipboard::Get(), "copy me");
    Clipboard::Set(" pasted");
    // Pasting inserts at the caret, so it is put at the end first to make the expected text
    // independent of where it was.
    Key("End");
    Key("v", true);
    EXPECT_EQ(field->GetText(), "copy me pasted");
}

TEST_F(InputFieldTest, ANonInteractableFieldTakesNoFocus) {
    field->interactable = false;
    Focus();
    EXPECT_FALSE(field->IsFocused());
    // Typing after the refused tap confirms that the field does not take text by some way other
    // than focus.
    Type("x");
    EXPECT_EQ(field->GetText(), "");
}

}  // namespace
}  // namespace ui_test
