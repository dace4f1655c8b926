/*
 * These tests open dialogs through one ModalDialog component and judge them by the node tree, the
 * tap results and the harness log. Show returns a handle to the dialog's root node, and a frame is
 * run before positions and sizes are read. Taps go through Accessibility by button text, as a user
 * would reach them, and OpenCount tells how many dialogs are open. A closed dialog leaves the
 * count at once, but its handle is checked for emptiness only after a further frame. The last test
 * sets a second engine beside the first to show that each has its own live component.
 */
#include "engine/core/Log.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/ModalDialog.h"
#include "engine/ui/SceneTransition.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace ui_test {
namespace {

using namespace engine::ui;

class ModalDialogTest : public UiTest {
protected:
    // One frame passes before the body of a test starts, so the component has been through an
    // engine update by the first Show.
    ModalDialogTest() {
        Node& root = Root("Modals");
        modal = &root.AddComponent<ModalDialog>();
        harness.Frames(1);
    }
    // The index becomes part of the path: 2 looks up "Panel/Buttons/Button2". Inactive slots are
    // found too, which lets a test ask whether an unused slot is hidden.
    Node* Slot(const engine::Handle<Node>& dialog, int i) {
        return dialog->Find("Panel/Buttons/Button" + std::to_string(i));
    }
    // The slot, its "Label" child and the Text on it must all exist, because none of them is
    // tested for null here.
    std::string Label(const engine::Handle<Node>& dialog, int i) {
        return Slot(dialog, i)->Find("Label")->GetComponent<Text>()->text;
    }

    // Not owned: the component belongs to the "Modals" node, which lives in the harness's engine.
    ModalDialog* modal = nullptr;
};

TEST_F(ModalDialogTest, TheDefaultTemplateShowsTitleBodyAndButtonsInOrder) {
    EXPECT_EQ(ModalDialog::Instance(), modal);
    auto dialog =
        modal->Show({"Sign in?", "Progress follows your account.", {{"Yes", {}}, {"Later", {}}}});
    ASSERT_TRUE(dialog);
    harness.Frames(1);
    EXPECT_EQ(dialog->Find("Panel/Title")->GetComponent<Text>()->text, "Sign in?");
    EXPECT_EQ(dialog->Find("Panel/Body")->GetComponent<Text>()->text,
              "Progress follows your account.");
    EXPECT_TRUE(Slot(dialog, 0)->ActiveSelf());
    EXPECT_TRUE(Slot(dialog, 1)->ActiveSelf());
    // The template has a third slot, but only two buttons were given, so it is present and
    // switched off.
    EXPECT_FALSE(Slot(dialog, 2)->ActiveSelf());
    EXPECT_EQ(Label(dialog, 0), "Yes");
    EXPECT_EQ(Label(dialog, 1), "Later");
    // The two buttons share the row, in order from left to right.
    EXPECT_LT(Slot(dialog, 0)->WorldRect().x, Slot(dialog, 1)->WorldRect().x);
    // Without its tag in the log, the component has reported nothing about this dialog.
    EXPECT_EQ(harness.LogText().find("[ModalDialog]"), std::string::npos);
}

// The panel takes the height its message needs: a short one leaves no empty band above the
// buttons, a long one grows the panel and still fits in it, and the growth stops at the cap.
TEST_F(ModalDialogTest, ThePanelFitsItsBodyUpToTheTemplatesCap) {
    // The sentence is 52 characters long with its space, so the three bodies below have 52, 416
    // and 20800 characters. The frame is needed before the sizes are read.
    auto show = [&](int sentences) {
        std::string body;
        for (int i = 0; i < sentences; ++i)
            body += "Your progress follows your account to every device. ";
        auto dialog = modal->Show({"Title", body, {{"OK", {}}}});
        harness.Frames(1);
        return dialog;
    };
    auto height = [](const engine::Handle<Node>& dialog, const char* path) {
        return dialog->Find(path)->Rect().sizeDelta.y;
    };
    // All three stay open together, so their sizes can be compared with each other.
    auto shortOne = show(1);
    auto longOne = show(8);
    auto endless = show(400);
    // This is the part of the panel's height that the body doesn't take. It comes from the short
    // dialog and must hold for the long one too, which shows that only the body has grown.
    float around = height(shortOne, "Panel") - shortOne->Find("Panel/Body")->WorldRect().height;
    for (const auto* dialog : {&shortOne, &longOne}) {
        const Node* body = (*dialog)->Find("Panel/Body");
        // Measuring at the body's real width gives the same line breaks as the dialog has, and so
        // the height the text needs.
        float needed = body->GetComponent<Text>()->Measure(body->WorldRect().width).height;
        EXPECT_FLOAT_EQ(body->WorldRect().height, needed);
        EXPECT_FLOAT_EQ(height(*dialog, "Panel"), around + needed);
    }
    EXPECT_LT(height(shortOne, "Panel"), 720);  // the template's own height
    EXPECT_GT(height(longOne, "Panel"), 720);
    // The endless dialog is left out of the loop above: its panel stops at the cap, so its height
    // no longer follows the text.
    EXPECT_FLOAT_EQ(height(endless, "Panel"), 1600);
    // The title and the buttons keep their places at the panel's edges.
    for (const auto* dialog : {&shortOne, &longOne, &endless}) {
        engine::Rect panel = (*dialog)->Find("Panel")->WorldRect();
        engine::Rect title = (*dialog)->Find("Panel/Title")->WorldRect();
        engine::Rect buttons = (*dialog)->Find("Panel/Buttons")->WorldRect();
        // With y pointing up, y + height is a top edge. The title's top stays 40 units below the
        // panel's top, and the buttons' lower edge 50 units above the panel's lower edge.
        EXPECT_FLOAT_EQ(panel.y + panel.height - (title.y + title.height), 40);
        EXPECT_FLOAT_EQ(buttons.y - panel.y, 50);
    }
    EXPECT_EQ(harness.LogText().find("[ModalDialog]"), std::string::npos);
}

TEST_F(ModalDialogTest, AClickRunsTheCallbackFirstAndThenCloses) {
    // It starts at -1, which tells a callback that never ran from one that saw no open dialog.
    int openDuringCallback = -1;
    auto dialog =
        modal->Show({"T", "B", {{"OK", [&] { openDuringCallback = modal->OpenCount(); }}}});
    harness.Frames(1);
    ASSERT_TRUE(Accessibility::Tap(ui, "OK").Ok());
    EXPECT_EQ(openDuringCallback, 1);
    // The count is already down when Tap returns, while the node itself is checked after the next
    // frame.
    EXPECT_EQ(modal->OpenCount(), 0);
    harness.Frames(1);
    EXPECT_FALSE(dialog);  // destroyed
    EXPECT_EQ(Accessibility::Find(Accessibility::Tree(ui), "OK"), nullptr);
}

TEST_F(ModalDialogTest, AButtonWithoutCloseOnClickKeepsTheDialog) {
    int copies = 0;
    // The last value, false, keeps the dialog open after a click. Buttons that leave it out, such
    // as "Back", close it.
    ModalDialogButton copy{"Copy", [&] { ++copies; }, false};
    auto dialog = modal->Show({"Your id", "abc", {copy, {"Back", {}}}});
    harness.Frames(1);
    ASSERT_TRUE(Accessibility::Tap(ui, "Copy").Ok());
    ASSERT_TRUE(Accessibility::Tap(ui, "Copy").Ok());
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(modal->OpenCount(), 1);
    ASSERT_TRUE(Accessibility::Tap(ui, "Back").Ok());  // no callback, closes
    harness.Frames(1);
    EXPECT_FALSE(dialog);
}

TEST_F(ModalDialogTest, SeveralDialogsAreOpenAtOnceAndTheNewestIsOnTop) {
    std::vector<std::string> order;
    // Both buttons read "OK", so the order in which the callbacks run tells which dialog a tap
    // reached.
    auto first = modal->Show({"First", "", {{"OK", [&] { order.push_back("first"); }}}});
    auto second = modal->Show({"Second", "", {{"OK", [&] { order.push_back("second"); }}}});
    harness.Frames(1);
    EXPECT_EQ(modal->OpenCount(), 2);
    ASSERT_TRUE(Accessibility::Tap(ui, "OK").Ok());
    // This frame lets the closed dialog go, so the next tap finds the older one's "OK".
    harness.Frames(1);
    ASSERT_TRUE(Accessibility::Tap(ui, "OK").Ok());
    harness.Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
}

TEST_F(ModalDialogTest, DialogsStayAboveScreensCreatedLater) {
    modal->Show({"Above", "", {{"OK", {}}}});
    int screenClicks = 0;
    // This button covers the whole canvas, is also given "OK" and sits on a root made after the
    // dialog. If it were on top, the tap would raise screenClicks and leave the dialog open.
    MakeButton(Root("LaterScreen"), "Full", {0, 0, 1080, 1920}, &screenClicks, "OK");
    harness.Frames(1);
    ASSERT_TRUE(Accessibility::Tap(ui, "OK").Ok());
    EXPECT_EQ(screenClicks, 0);
    EXPECT_EQ(modal->OpenCount(), 0);
}

TEST_F(ModalDialogTest, MoreButtonsThanSlotsShowsTheFirstOnesAndLogsBothCounts) {
    // Four buttons meet three slots: A, B and C are shown, D is dropped, and Show still succeeds.
    auto dialog = modal->Show({"T", "B", {{"A", {}}, {"B", {}}, {"C", {}}, {"D", {}}}});
    ASSERT_TRUE(dialog);
    harness.Frames(1);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Slot(dialog, i)->ActiveSelf());
    EXPECT_EQ(Label(dialog, 2), "C");
    EXPECT_EQ(Accessibility::Find(Accessibility::Tree(ui), "D"), nullptr);
    std::string log = harness.LogText();
    EXPECT_NE(log.find("3 button slots"), std::string::npos) << log;
    EXPECT_NE(log.find("4 buttons"), std::string::npos) << log;
}

TEST_F(ModalDialogTest, TemplatesAreChosenByIdentifier) {
    // The map leads from an identifier to a prefab path. Here a second name leads to the default
    // template, and a dialog without buttons is accepted.
    modal->templates["Plain"] = std::string(ModalDialog::DefaultTemplatePrefab);
    auto plain = modal->Show("Plain", {"P", "", {}});
    EXPECT_TRUE(plain);
    // An unknown identifier gives an empty handle and a log line that quotes it. The count stays
    // at 1, for the "Plain" dialog.
    auto missing = modal->Show("Fancy", {"F", "", {{"OK", {}}}});
    EXPECT_FALSE(missing);
    EXPECT_EQ(modal->OpenCount(), 1);
    std::string log = harness.LogText();
    EXPECT_NE(log.find("\"Fancy\""), std::string::npos) << log;
    // A template without the dialog's parts is refused, not shown half-built.
    modal->templates["Broken"] = "ui/engine/DialogButton.json";
    EXPECT_FALSE(modal->Show("Broken", {"B", "", {}}));
    EXPECT_EQ(modal->OpenCount(), 1);
}

// The live dialog and transition components belong to their engine: a second engine beside the
// first sees none until it has its own, and the first keeps its own meanwhile.
TEST_F(ModalDialogTest, EachEngineHasItsOwnLiveDialogAndTransition) {
    Node& transitionRoot = engine().CreateRoot("Transition");
    auto& transition = transitionRoot.AddComponent<SceneTransition>();
    harness.Frames(1);
    testing_support::EngineHarness second;
    EXPECT_EQ(ModalDialog::Instance(second.Engine()), nullptr);
    EXPECT_EQ(SceneTransition::Instance(second.Engine()), nullptr);
    auto& secondModal = second.Engine().CreateRoot("Modals").AddComponent<ModalDialog>();
    second.Frames(1);
    EXPECT_EQ(ModalDialog::Instance(second.Engine()), &secondModal);
    EXPECT_EQ(ModalDialog::Instance(engine()), modal);
    EXPECT_EQ(SceneTransition::Instance(engine()), &transition);
    // Once the node is destroyed and a frame has passed, the second engine has no live dialog
    // again, and the first engine's is untouched.
    second.Engine().Destroy(secondModal.GetNode());
    second.Frames(1);
    EXPECT_EQ(ModalDialog::Instance(second.Engine()), nullptr);
    EXPECT_EQ(ModalDialog::Instance(engine()), modal);
}

}  // namespace
}  // namespace ui_test
