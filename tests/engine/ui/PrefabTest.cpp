/*
 * These tests turn JSON prefabs, read from files or given as text, into node trees through
 * PrefabLoader, and check the resulting components, references and error messages. Instantiate and
 * InstantiateText return a result that holds either a handle to the new root or a message. The
 * fixture registers the Probe component, so a type from outside the engine takes the same path as
 * the built-in widgets. PrefabBinder is then tested on a finished tree, and the last test compares
 * the loaders of two engines.
 */
#include "engine/ui/HorizontalScrollSnap.h"
#include "engine/ui/ModalDialog.h"
#include "engine/ui/PrefabLoader.h"
#include "engine/ui/ScrollRect.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace ui_test {
namespace {

using namespace engine::ui;

// A game-side component type: records what it had when it woke.
class Probe final : public engine::Component {
public:
    int value = 0;
    engine::Handle<Text> label;
    // It stays -1 until Awake runs, so it also tells whether the component has woken at all.
    int valueAtAwake = -1;
    bool labelAtAwake = false;

protected:
    // The values are copied at this moment because the fields themselves would look right later
    // even if the loader filled them after waking.
    void Awake() override {
        valueAtAwake = value;
        labelAtAwake = static_cast<bool>(label);
    }
};

// Each test has a loader that knows Probe. The engine's own types, such as Text and Image, need no
// registration here.
class PrefabTest : public UiTest {
protected:
    PrefabTest() {
        // The callback ties JSON field names to members. Ref takes the name of a node and yields
        // the component of the handle's type on that node, so "label" must lead to a node with a
        // Text.
        loader.Register<Probe>("Probe", [](Probe& p, FieldReader& f) {
            f.Int("value", p.value);
            f.Ref("label", p.label);
        });
    }
    PrefabLoader loader;
};

// The canvas is 1080 × 1920, so a centred panel of 900 × 720 has its corner at (1080 - 900) / 2 =
// 90 and (1920 - 720) / 2 = 600.
TEST_F(PrefabTest, BuildsTheEnginesDialogTemplateWithNestedPrefabsAndReferences) {
    Node& root = Root();
    auto built = loader.Instantiate("ui/engine/ModalDialog.json", root);
    ASSERT_TRUE(built.Ok()) << built.Message();
    // The first star opens the result, the second the handle inside it.
    Node& dialog = **built;
    EXPECT_EQ(dialog.Name(), "ModalDialog");
    EXPECT_TRUE(dialog.ActiveInHierarchy());
    Node* title = dialog.Find("Panel/Title");
    ASSERT_NE(title, nullptr);
    EXPECT_FLOAT_EQ(title->GetComponent<Text>()->style.size, 54);
    EXPECT_EQ(title->GetComponent<Text>()->style.align, engine::TextAlign::MiddleCenter);
    // Nested button prefabs take the names given where they are used.
    for (const char* name : {"Button0", "Button1", "Button2"}) {
        Node* slot = dialog.Find(std::string("Panel/Buttons/") + name);
        ASSERT_NE(slot, nullptr) << name;
        EXPECT_NE(slot->GetComponent<Button>(), nullptr);
        EXPECT_NE(slot->Find("Label"), nullptr);
    }
    auto* view = dialog.GetComponent<ModalDialogView>();
    ASSERT_NE(view, nullptr);
    // The view's references must be the very components that a lookup by path finds, not copies of
    // them.
    EXPECT_EQ(view->title.Get(), title->GetComponent<Text>());
    ASSERT_EQ(view->buttonSlots.size(), 3u);
    // The slot list keeps the template's order, so index 2 is Button2.
    EXPECT_EQ(view->buttonSlots[2].Get(),
              dialog.Find("Panel/Buttons/Button2")->GetComponent<Button>());
    // The rectangle fields arrive: the panel is 900 × 720 in the middle of the canvas.
    EXPECT_EQ(dialog.Find("Panel")->WorldRect(), (Rect{90, 600, 900, 720}));
}

TEST_F(PrefabTest, ComponentsWakeWithTheirFieldsAndReferencesSet) {
    Node& root = Root();
    // The root's Probe refers to "Caption", a child that appears later in the text. The reference
    // can only be set once that child exists, and it must still be set before the Probe wakes.
    auto built = loader.InstantiateText(R"({"name": "Screen",
        "components": [{"type": "Probe", "value": 7, "label": "Caption"}],
        "children": [{"name": "Caption", "components": [{"type": "Text", "text": "Hi"}]},
                     {"name": "Hidden", "active": false, "components": [{"type": "Probe", "value": 3}]}]})",
                                        "ui/probe.json", root);
    ASSERT_TRUE(built.Ok()) << built.Message();
    auto* probe = (*built)->GetComponent<Probe>();
    EXPECT_EQ(probe->valueAtAwake, 7);
    EXPECT_TRUE(probe->labelAtAwake);
    EXPECT_EQ(probe->label->text, "Hi");
    // An inactive child has not woken.
    EXPECT_EQ((*built)->Find("Hidden")->GetComponent<Probe>()->valueAtAwake, -1);
    EXPECT_FALSE((*built)->Find("Hidden")->ActiveSelf());
}

// The "active" field counts for the root as well: the loader must not switch it on when the build
// is done, or its Probe would wake.
TEST_F(PrefabTest, AnInactiveRootStaysInactive) {
    Node& root = Root();
    auto built = loader.InstantiateText(
        R"({"name": "Off", "active": false, "components": [{"type": "Probe"}]})", "ui/off.json",
        root);
    ASSERT_TRUE(built.Ok()) << built.Message();
    EXPECT_FALSE((*built)->ActiveSelf());
    EXPECT_EQ((*built)->GetComponent<Probe>()->valueAtAwake, -1);
}

TEST_F(PrefabTest, MalformedPrefabsGiveAnErrorNamingFileNodeAndField) {
    struct Case {
        const char* json;
        // Only a part of the message: the check is a substring search, so the text may go on after
        // it.
        const char* expected;
    };
    // Most messages run from the file through the node's path to the component and field, then the
    // reason, as in "ui/test.json: Root/Title: Text.size: expected a number". A child without a
    // name is called by its index, such as Child0, and a root without a usable name is called
    // Prefab.
    const Case cases[] = {
        {R"({"name": "Root", )", "ui/test.json: not valid JSON"},
        {R"([1, 2])", "ui/test.json: Prefab: a node must be an object"},
        {R"({"name": "Root", "childs": []})", "ui/test.json: Root: unknown field \"childs\""},
        {R"({"name": "Root", "components": [{"type": "Imag"}]})",
         "ui/test.json: Root: components[0]: unknown component type \"Imag\""},
        {R"({"name": "Root", "children": [{"name": "Title", "components": [{"type": "Text", "size": "big"}]}]})",
         "ui/test.json: Root/Title: Text.size: expected a number, found a text"},
        {R"({"name": "Root", "components": [{"type": "Text", "colour": "#FFFFFF"}]})",
         "ui/test.json: Root: Text.colour: unknown field"},
        {R"({"name": "Root", "components": [{"type": "Image", "color": "#12"}]})",
         "ui/test.json: Root: Image.color: expected a colour"},
        {R"({"name": "Root", "components": [{"type": "Text", "alignment": "Centre"}]})",
         "ui/test.json: Root: Text.alignment: \"Centre\" is not one of UpperLeft"},
        {R"({"name": "Root", "components": [{"type": "ScrollRect", "content": "Viewport/Content"}]})",
         "ui/test.json: Root: ScrollRect.content: no node \"Viewport/Content\" in the prefab"},
        {R"({"name": "Root", "components": [{"type": "Probe", "label": "Plain"}], "children": [{"name": "Plain"}]})",
         "ui/test.json: Root: Probe.label: node \"Plain\" lacks the component"},
        {R"({"name": "Root", "rect": {"sizeDelta": [1]}})",
         "ui/test.json: Root: rect.sizeDelta: expected [x, y]"},
        {R"({"name": "Root", "components": [{"type": "Probe", "value": 1.5}]})",
         "ui/test.json: Root: Probe.value: expected a whole number"},
        {R"({"name": "Root", "components": [{"type": "Probe", "value": null}]})",
         "ui/test.json: Root: Probe.value: expected a whole number, found null"},
        {R"({"name": "Root", "components": [{"type": "ModalDialogView", "buttonSlots": ["A", 2]}]})",
         "ui/test.json: Root: ModalDialogView.buttonSlots: expected a list whose items are each a "
         "text, found item 1 that is a number"},
        {R"({"name": "Root", "components": [{"type": "VerticalLayoutGroup", "padding": {"middle": 1}}]})",
         "ui/test.json: Root: VerticalLayoutGroup.padding: unknown side \"middle\""},
        {R"({"name": "Root", "children": [{"prefab": "ui/nope.json"}]})",
         "ui/test.json: Root/Child0: prefab: ui/nope.json: cannot open"},
        {R"({"name": "Root", "children": [{"prefab": "../CMakeLists.txt"}]})", "without \"..\""},
        {R"({"name": "Ro/ot"})",
         "ui/test.json: Prefab: name: expected a non-empty text without \"/\""},
    };
    // All cases build under the same root, so anything a failed build leaves there is still
    // present for the checks after the loop.
    Node& root = Root();
    for (const Case& c : cases) {
        auto built = loader.InstantiateText(c.json, "ui/test.json", root);
        ASSERT_FALSE(built.Ok()) << c.json;
        EXPECT_NE(built.Message().find(c.expected), std::string::npos)
            << "got: " << built.Message();
    }
    // Nothing half-built is left behind.
    for (auto& child : root.Children())
        EXPECT_FALSE(child->ActiveSelf());
    // Remains of failed builds may wait under the root for this frame, provided they are inactive.
    // After it they must be gone.
    harness.Frames(1);
    EXPECT_EQ(root.ChildCount(), 0u);
    // Absolute paths are refused, and so are paths with "..", even where they start in a permitted
    // directory.
    EXPECT_FALSE(loader.Instantiate("/etc/passwd", root).Ok());
    EXPECT_FALSE(loader.Instantiate("ui/engine/../../CMakeLists.txt", root).Ok());
}

TEST_F(PrefabTest, AbsurdlyDeepNestingIsRefusedNotFollowed) {
    // One opening per level, a leaf, then one closing per level: nested(1) gives a node N with a
    // single child, Leaf.
    auto nested = [](int levels) {
        std::string json;
        for (int i = 0; i < levels; ++i)
            json += R"({"name": "N", "children": [)";
        json += R"({"name": "Leaf"})";
        for (int i = 0; i < levels; ++i)
            json += "]}";
        return json;
    };
    Node& root = Root();
    auto ok = loader.InstantiateText(nested(20), "ui/deep.json", root);
    EXPECT_TRUE(ok.Ok()) << ok.Message();
    // Input this deep must end in an ordinary error instead of using up the stack. The message is
    // checked only up to "more than", so the limit itself can change without breaking the test, as
    // long as 20 levels pass and 5000 don't.
    auto refused = loader.InstantiateText(nested(5000), "ui/deep.json", root);
    ASSERT_FALSE(refused.Ok());
    EXPECT_NE(refused.Message().find("ui/deep.json: nodes are nested more than"), std::string::npos)
        << refused.Message();
}

TEST_F(PrefabTest, TheBinderNamesTheMissingChildAndTheMissingComponent) {
    Node& root = Root();
    auto built = loader.Instantiate("ui/engine/ModalDialog.json", root);
    ASSERT_TRUE(built.Ok()) << built.Message();
    // The second argument is only a label here: it opens the binder's error messages, while the
    // lookups go through the given node.
    PrefabBinder bind(**built, "ui/engine/ModalDialog.json");
    Text* title = bind.Bind<Text>("Panel/Title");
    EXPECT_NE(title, nullptr);
    EXPECT_TRUE(bind.Ok());
    // A failed Bind returns null and keeps the reason for GetError, so a caller can bind several
    // parts and ask for the error afterwards.
    EXPECT_EQ(bind.Bind<Text>("Panel/Subtitle"), nullptr);
    EXPECT_EQ(bind.GetError().message,
              "ui/engine/ModalDialog.json: child \"Panel/Subtitle\" is missing");
    // A new binder starts without an error, so its message can only come from the lookup below.
    PrefabBinder bind2(**built, "ui/engine/ModalDialog.json");
    // Here the node exists but carries a Text and no Button, which gives a different message from
    // a missing child.
    EXPECT_EQ(bind2.Bind<Button>("Panel/Title"), nullptr);
    EXPECT_EQ(bind2.GetError().message,
              "ui/engine/ModalDialog.json: child \"Panel/Title\" has no engine::ui::Button");
}

TEST_F(PrefabTest, ScrollersAndLayoutsReadTheirFields) {
    Node& root = Root();
    // "Pages" has no children, yet its "content" leads to the node "Content" beside it: references
    // are looked up in the prefab, not just below the node that holds them. The padding is given
    // as a list here, with the bottom side last.
    auto built = loader.InstantiateText(R"({"name": "List",
        "components": [{"type": "Image"}, {"type": "ScrollRectEx", "content": "Content", "horizontal": false, "decelerationRate": 0.5}],
        "children": [{"name": "Content", "components": [{"type": "VerticalLayoutGroup", "spacing": 12, "padding": [1, 2, 3, 4],
                       "childAlignment": "MiddleCenter", "childControlWidth": true}]},
                     {"name": "Pages", "components": [{"type": "HorizontalScrollSnap", "content": "Content", "loop": true}]}]})",
                                        "ui/list.json", root);
    ASSERT_TRUE(built.Ok()) << built.Message();
    auto* scroll = (*built)->GetComponent<ScrollRectEx>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->horizontal);
    EXPECT_FLOAT_EQ(scroll->decelerationRate, 0.5f);
    EXPECT_EQ(scroll->content.Get(), (*built)->Find("Content"));
    auto* group = (*built)->Find("Content")->GetComponent<VerticalLayoutGroup>();
    EXPECT_FLOAT_EQ(group->spacing, 12);
    EXPECT_FLOAT_EQ(group->padding.bottom, 4);
    EXPECT_TRUE(group->childControlWidth);
    EXPECT_TRUE((*built)->Find("Pages")->GetComponent<HorizontalScrollSnap>()->loop);
}

TEST_F(PrefabTest, ASlicedImageCarriesItsBorderIntoTheDrawList) {
    Node& root = Root();
    // The four border sides all differ, so two sides swapped on the way would show in the checks.
    auto built = loader.InstantiateText(R"({"name": "Panel", "rect": {"sizeDelta": [600, 200]},
        "components": [{"type": "Image", "sprite": "art/panel.svg", "imageType": "Sliced",
                        "border": {"left": 10, "right": 12, "top": 14, "bottom": 16},
                        "borderScale": 2}]})",
                                        "ui/panel.json", root);
    ASSERT_TRUE(built.Ok()) << built.Message();
    auto* image = (*built)->GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->imageType, ImageType::Sliced);
    // Populate is called directly with a rectangle of the panel's size, so the test needs no frame
    // and no renderer.
    engine::DrawList list;
    image->Populate(list, {0, 0, 600, 200}, {});
    // A sliced image is a single command that carries its border and scale. It isn't split into
    // pieces at this stage.
    ASSERT_EQ(list.Size(), 1u);
    const engine::DrawCommand& c = list.Commands()[0];
    EXPECT_TRUE(c.sliced);
    EXPECT_FLOAT_EQ(c.border.left, 10);
    EXPECT_FLOAT_EQ(c.border.right, 12);
    EXPECT_FLOAT_EQ(c.border.top, 14);
    EXPECT_FLOAT_EQ(c.border.bottom, 16);
    EXPECT_FLOAT_EQ(c.borderScale, 2);

    // An unknown image type fails the whole build and names the field, instead of falling back to
    // a default type.
    auto wrong = loader.InstantiateText(
        R"({"name": "P", "components": [{"type": "Image", "imageType": "Tiled"}]})", "ui/p.json",
        root);
    ASSERT_FALSE(wrong.Ok());
    EXPECT_NE(wrong.Message().find("Image.imageType"), std::string::npos) << wrong.Message();
}

// Component types registered in one engine are the business of that engine alone: another engine
// in the same process (a test beside another, a game rebuilt after a language change) knows the
// engine's own widgets and nothing else.
TEST(PrefabLoaderScopeTest, EnginesSideBySideHaveTheirOwnComponentTypes) {
    const std::string probePrefab = R"({"name": "P", "components": [{"type": "Probe"}]})";
    testing_support::EngineHarness first;
    testing_support::EngineHarness second;
    PrefabLoader& firstLoader = PrefabLoader::Of(first.Engine());
    PrefabLoader& secondLoader = PrefabLoader::Of(second.Engine());
    ASSERT_NE(&firstLoader, &secondLoader);
    // Asking again for the same engine gives the same loader, so types registered through one call
    // are there for the next.
    EXPECT_EQ(&PrefabLoader::Of(first.Engine()), &firstLoader);
    // The field callback can be left out. The prefab text above accordingly gives the Probe
    // nothing but its type.
    firstLoader.Register<Probe>("Probe");
    EXPECT_FALSE(secondLoader.IsRegistered("Probe"));
    EXPECT_TRUE(secondLoader.IsRegistered("Image"));

    auto inFirst =
        firstLoader.InstantiateText(probePrefab, "probe.json", first.Engine().CreateRoot("Canvas"));
    ASSERT_TRUE(inFirst.Ok()) << inFirst.Message();
    EXPECT_NE((*inFirst)->GetComponent<Probe>(), nullptr);
    // The text that has just been built in the first engine fails here, because the second loader
    // has never been told of Probe.
    auto inSecond = secondLoader.InstantiateText(probePrefab, "probe.json",
                                                 second.Engine().CreateRoot("Canvas"));
    ASSERT_FALSE(inSecond.Ok());
    EXPECT_NE(inSecond.Message().find("unknown component type \"Probe\""), std::string::npos)
        << inSecond.Message();
    // Each builds from files through its own engine.
    auto dialog = secondLoader.Instantiate("ui/engine/ModalDialog.json",
                                           second.Engine().CreateRoot("Dialogs"));
    EXPECT_TRUE(dialog.Ok()) << dialog.Message();
}

}  // namespace
}  // namespace ui_test
