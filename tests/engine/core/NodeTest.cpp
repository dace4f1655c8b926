/*
 * Checks nodes and components inside a running engine, then rectangle layout on bare nodes.
 * Recorder components write each hook they receive into the fixture's journal, and the tests
 * compare it after stepping frames through the harness. Activation takes effect within the call,
 * while destruction and LoadScene wait for the end of the frame, so those tests look both before
 * and after a step.
 */
#include "engine/core/Node.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "tests/support/EngineHarness.h"

namespace {

using testing_support::EngineTest;

// Records every hook it receives into a shared journal.
class Recorder : public engine::Component {
public:
    Recorder(std::vector<std::string>& journal, std::string name)
        : _journal(journal), _name(std::move(name)) {}

protected:
    void Awake() override { _journal.push_back(_name + ".Awake"); }
    void OnEnable() override { _journal.push_back(_name + ".OnEnable"); }
    void Start() override { _journal.push_back(_name + ".Start"); }
    void Update() override { _journal.push_back(_name + ".Update"); }
    void OnDisable() override { _journal.push_back(_name + ".OnDisable"); }
    void OnDestroy() override { _journal.push_back(_name + ".OnDestroy"); }

private:
    // Held by reference, so the journal must outlive the component.
    std::vector<std::string>& _journal;
    std::string _name;
};

using Journal = std::vector<std::string>;

// The journal outlives the engine, whose teardown still calls OnDestroy.
class NodeTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so this has to stay declared above harness.
    Journal j;
    testing_support::EngineHarness harness;
    engine::Engine& engine() { return harness.Engine(); }
};

TEST_F(NodeTest, LifecycleHooksRunInOrder) {
    auto& root = engine().CreateRoot("Root");
    root.AddComponent<Recorder>(j, "a");
    EXPECT_EQ(j, (Journal{"a.Awake", "a.OnEnable"}));
    // The first frame runs Start and then Update; the second runs only Update.
    harness.Frames(2);
    EXPECT_EQ(j, (Journal{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.Update"}));
    j.clear();
    engine().Destroy(root);
    EXPECT_TRUE(j.empty()) << "destruction waits for the end of the frame";
    harness.Frames(1);
    // A node marked for destruction takes no more updates.
    EXPECT_EQ(j, (Journal{"a.OnDisable", "a.OnDestroy"}));
}

TEST_F(NodeTest, InactiveParentDisablesChildrenAndDefersAwake) {
    auto& root = engine().CreateRoot("Root");
    auto& child = root.AddChild("Child");
    // Deactivated before the component is added, so that the component never sees an active
    // hierarchy until the parent is switched on.
    root.SetActive(false);
    child.AddComponent<Recorder>(j, "c");
    EXPECT_TRUE(j.empty()) << "Awake waits until the node is active in the hierarchy";
    harness.Frames(1);
    EXPECT_TRUE(j.empty());
    // Awake and OnEnable run inside this call, with no frame needed.
    root.SetActive(true);
    EXPECT_EQ(j, (Journal{"c.Awake", "c.OnEnable"}));
    root.SetActive(false);
    EXPECT_EQ(j.back(), "c.OnDisable");
    EXPECT_FALSE(child.ActiveInHierarchy());
    // The child's own flag is untouched; only the combined state follows the parent.
    EXPECT_TRUE(child.ActiveSelf());
}

TEST_F(NodeTest, HandlesReadEmptyOnlyAfterTheDeferredDestruction) {
    auto& root = engine().CreateRoot("Root");
    auto& child = root.AddChild("Child");
    engine::Handle<engine::Node> nodeHandle(child);
    engine::Handle<Recorder> componentHandle(child.AddComponent<Recorder>(j, "c"));
    engine().Destroy(child);
    // The node still exists until the frame ends, so its handle stays valid after Destroy.
    EXPECT_TRUE(nodeHandle);
    harness.Frames(1);
    EXPECT_FALSE(nodeHandle);
    EXPECT_FALSE(componentHandle);
    EXPECT_EQ(root.ChildCount(), 0u);
}

TEST_F(NodeTest, DestroyingAComponentKeepsItsNode) {
    auto& root = engine().CreateRoot("Root");
    auto& rec = root.AddComponent<Recorder>(j, "r");
    // After the frame, rec refers to a destroyed object; the handle is what can still be asked.
    engine::Handle<Recorder> handle(rec);
    rec.Destroy();
    harness.Frames(1);
    EXPECT_FALSE(handle);
    EXPECT_TRUE(root.Components().empty());
    EXPECT_EQ(engine().Find("Root"), &root);
}

TEST_F(NodeTest, ScenesDestroyRootsThatDoNotSurvive) {
    int built = 0;
    engine().RegisterScene(0, "start", [&](engine::Engine& e) {
        ++built;
        e.CreateRoot("Start");
    });
    engine().RegisterScene(1, "story", [](engine::Engine& e) { e.CreateRoot("Story"); });
    // Builds the scene at once, unlike LoadScene below, which only requests the change.
    engine().LoadSceneNow(0);
    auto& keeper = engine().CreateRoot("GameManager");
    keeper.SetSurvivesSceneLoad(true);
    engine().LoadScene(1);
    EXPECT_NE(engine().Find("Start"), nullptr) << "loading waits for the end of the frame";
    harness.Frames(1);
    EXPECT_EQ(engine().Find("Start"), nullptr);
    EXPECT_NE(engine().Find("Story"), nullptr);
    // Comparing addresses shows that the root was kept, not rebuilt under the same name.
    EXPECT_EQ(engine().Find("GameManager"), &keeper);
    EXPECT_EQ(engine().ActiveSceneIndex(), 1);
    EXPECT_EQ(built, 1);
}

TEST_F(NodeTest, FindsByPathAndReordersSiblings) {
    auto& root = engine().CreateRoot("Root");
    auto& a = root.AddChild("A");
    a.AddChild("Deep");
    auto& b = root.AddChild("B");
    // The engine's path starts with the root's name, a node's path starts at its children, and
    // FindDeep takes a bare name at any depth.
    EXPECT_EQ(engine().Find("Root/A/Deep"), root.FindDeep("Deep"));
    EXPECT_EQ(root.Find("A/Missing"), nullptr);
    b.SetAsFirstSibling();
    EXPECT_EQ(root.Child(0), &b);
    EXPECT_EQ(a.SiblingIndex(), 1);
    EXPECT_EQ(root.FindDeep("Deep")->Path(), "Root/A/Deep");
}

// Needs no engine: a root without a parent is laid out on the 1080 by 1920 canvas.
TEST(RectTransform, LaysOutAgainstParentWithAnchorsPivotAndScale) {
    engine::Node root("Root");
    root.Rect().Stretch();
    auto& panel = root.AddChild("Panel");
    // Bottom strip of 200 units, inset 10 on each side.
    panel.Rect().anchorMin = {0, 0};
    panel.Rect().anchorMax = {1, 0};
    panel.Rect().pivot = {0.5f, 0};
    // With the anchors spread across the full width, x is added to the parent's width: 1080 - 20 =
    // 1060.
    panel.Rect().sizeDelta = {-20, 200};
    panel.Rect().anchoredPosition = {0, 10};
    EXPECT_EQ(panel.WorldRect(), (engine::Rect{10, 10, 1060, 200}));
    EXPECT_EQ(panel.Rect().OffsetMin(), (engine::Vec2{10, 10}));

    // Moving the lower edge keeps the upper one at 210, so the height becomes 210 - 50 = 160.
    panel.Rect().SetOffsetMin({panel.Rect().OffsetMin().x, 50});
    EXPECT_EQ(panel.WorldRect(), (engine::Rect{10, 50, 1060, 160}));

    auto& icon = panel.AddChild("Icon");
    icon.Rect().sizeDelta = {100, 100};
    panel.Rect().localScale = {2, 2, 1};
    // The child scales around the panel's pivot (bottom centre at 540, 50).
    EXPECT_EQ(icon.WorldRect(), (engine::Rect{440, 110, 200, 200}));
    // The setter has to undo the panel's scale: (60, 350) from its pivot in world units is (30,
    // 175) in panel units.
    icon.SetWorldPosition({600, 400});
    EXPECT_EQ(icon.WorldPosition(), (engine::Vec2{600, 400}));
}

}  // namespace
