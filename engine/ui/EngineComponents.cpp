/*
 * Ties the component names used in prefab data to functions that fill the components' fields. For
 * each type, RegisterEngineComponents gives the loader a name and, where there is something to
 * read, a function that hands field names and members to a FieldReader. The reader leaves a member
 * alone when it gets no value for it, so the initial values of the members act as the defaults of
 * the data format. Helpers at the top read the fields that several types share.
 */
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Gradient.h"
#include "engine/ui/HorizontalScrollSnap.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Masks.h"
#include "engine/ui/ModalDialog.h"
#include "engine/ui/PrefabLoader.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace engine::ui {

namespace {

// Shared by texts and by the row, column and grid layouts, so an alignment is spelled the same way
// in all of them.
constexpr std::initializer_list<std::pair<const char*, TextAlign>> kAlignments = {
    {"UpperLeft", TextAlign::UpperLeft},       {"UpperCenter", TextAlign::UpperCenter},
    {"UpperRight", TextAlign::UpperRight},     {"MiddleLeft", TextAlign::MiddleLeft},
    {"MiddleCenter", TextAlign::MiddleCenter}, {"MiddleRight", TextAlign::MiddleRight},
    {"LowerLeft", TextAlign::LowerLeft},       {"LowerCenter", TextAlign::LowerCenter},
    {"LowerRight", TextAlign::LowerRight},
};

// Used for Image and Text, which call it before reading their own fields. The tint is not among
// the fields: Button::LateUpdate overwrites it on its target graphic.
void ReadGraphic(Graphic& g, FieldReader& f) {
    f.ColorValue("color", g.color);
    f.Bool("raycastTarget", g.raycastTarget);
}

// Takes the common base, so rows and columns accept the same fields.
void ReadRowOrColumn(HorizontalOrVerticalLayoutGroup& g, FieldReader& f) {
    f.PaddingValue("padding", g.padding);
    f.Float("spacing", g.spacing);
    f.Enum("childAlignment", g.childAlignment, kAlignments);
    f.Bool("childControlWidth", g.childControlWidth);
    f.Bool("childControlHeight", g.childControlHeight);
    f.Bool("childForceExpandWidth", g.childForceExpandWidth);
    f.Bool("childForceExpandHeight", g.childForceExpandHeight);
}

// A template so that one body serves ScrollRect and ScrollRectEx; the type needs members with
// exactly these names.
template <typename T>
void ReadScroll(T& s, FieldReader& f) {
    f.Ref("content", s.content);
    f.Ref("viewport", s.viewport);
    f.Bool("horizontal", s.horizontal);
    f.Bool("vertical", s.vertical);
    f.Bool("inertia", s.inertia);
    f.Float("decelerationRate", s.decelerationRate);
    f.Float("scrollSensitivity", s.scrollSensitivity);
}

}  // namespace

// The quoted names are the data format. Changing one breaks the prefabs that use it, while
// renaming a C++ member or enumerator here does not.
void RegisterEngineComponents(PrefabLoader& loader) {
    loader.Register<Image>("Image", [](Image& c, FieldReader& f) {
        ReadGraphic(c, f);
        f.String("sprite", c.sprite);
        f.Float("fillAmount", c.fillAmount);
        f.Enum("fillMethod", c.fillMethod,
               {{"Horizontal", FillMethod::Horizontal},
                {"Vertical", FillMethod::Vertical},
                {"Radial360", FillMethod::Radial360}});
        f.Bool("preserveAspect", c.preserveAspect);
        f.Bool("cutOut", c.cutOut);
        f.Enum("imageType", c.imageType,
               {{"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced}});
        // The reader fills a Padding, so the border is copied into one and back. Starting from the
        // current border keeps the sides that are not given: {"left": 8} changes the left side and
        // leaves the other three as they were.
        Padding border{c.border.left, c.border.right, c.border.top, c.border.bottom};
        f.PaddingValue("border", border);
        c.border = {border.left, border.right, border.top, border.bottom};
        f.Float("borderScale", c.borderScale);
    });
    loader.Register<Text>("Text", [](Text& c, FieldReader& f) {
        ReadGraphic(c, f);
        f.String("text", c.text);
        // The key is flat in the data although the member sits in the nested style, as with the
        // other style fields below.
        f.String("font", c.style.font);
        f.Float("size", c.style.size);
        f.Enum("alignment", c.style.align, kAlignments);
        f.Bool("wrap", c.style.wrap);
        f.Bool("richText", c.style.richText);
        f.Bool("bold", c.style.bold);
        f.Bool("italic", c.style.italic);
        f.Float("lineSpacing", c.style.lineSpacing);
    });
    loader.Register<Button>("Button", [](Button& c, FieldReader& f) {
        f.Bool("interactable", c.interactable);
        f.ColorValue("normalColor", c.normalColor);
        f.ColorValue("pressedColor", c.pressedColor);
        f.ColorValue("disabledColor", c.disabledColor);
        // Without this reference Button::Target falls back to the graphic on the button's own
        // node.
        f.Ref("targetGraphic", c.targetGraphic);
    });
    loader.Register<CanvasGroup>("CanvasGroup", [](CanvasGroup& c, FieldReader& f) {
        f.Float("alpha", c.alpha);
        f.Bool("interactable", c.interactable);
        f.Bool("blocksRaycasts", c.blocksRaycasts);
    });
    // Has no fields to read, but the name must still be registered for prefabs to use it.
    loader.Register<RectMask>("RectMask");
    loader.Register<Mask>(
        "Mask", [](Mask& c, FieldReader& f) { f.Bool("showMaskGraphic", c.showMaskGraphic); });
    loader.Register<SoftMask>("SoftMask",
                              [](SoftMask& c, FieldReader& f) { f.Float("alpha", c.alpha); });
    loader.Register<Gradient>("Gradient", [](Gradient& c, FieldReader& f) {
        f.ColorValue("color1", c.color1);
        f.ColorValue("color2", c.color2);
        f.Enum("direction", c.direction,
               {{"Vertical", Gradient::Direction::Vertical},
                {"Horizontal", Gradient::Direction::Horizontal}});
        // The angle is reached through accessors, so it goes through a local. Without the field
        // SetAngle is not called at all, and the direction read above stands untouched.
        if (f.Has("angle")) {
            float angle = c.Angle();
            f.Float("angle", angle);
            c.SetAngle(angle);
        }
    });
    loader.Register<InputField>("InputField", [](InputField& c, FieldReader& f) {
        f.Ref("textComponent", c.textComponent);
        f.Ref("placeholder", c.placeholder);
        // Password also changes what Accessibility::Tree reports: asterisks in place of the text.
        f.Enum("contentType", c.contentType,
               {{"Standard", InputField::ContentType::Standard},
                {"Password", InputField::ContentType::Password},
                {"EmailAddress", InputField::ContentType::EmailAddress},
                {"IntegerNumber", InputField::ContentType::IntegerNumber}});
        f.Int("characterLimit", c.characterLimit);
        f.Bool("multiLine", c.multiLine);
        f.Bool("interactable", c.interactable);
        // Set through the method once contentType, characterLimit and multiLine hold their loaded
        // values, so keep it after them. Without a "text" field the local stays empty and the
        // input is set to an empty text.
        std::string text;
        f.String("text", text);
        c.SetTextWithoutNotify(text);
    });
    loader.Register<ScrollRect>("ScrollRect",
                                [](ScrollRect& c, FieldReader& f) { ReadScroll(c, f); });
    loader.Register<ScrollRectEx>("ScrollRectEx",
                                  [](ScrollRectEx& c, FieldReader& f) { ReadScroll(c, f); });
    loader.Register<HorizontalScrollSnap>("HorizontalScrollSnap",
                                          [](HorizontalScrollSnap& c, FieldReader& f) {
                                              f.Ref("content", c.content);
                                              f.Float("snapTime", c.snapTime);
                                              f.Float("swipeThreshold", c.swipeThreshold);
                                              f.Bool("loop", c.loop);
                                          });
    loader.Register<HorizontalLayoutGroup>(
        "HorizontalLayoutGroup",
        [](HorizontalLayoutGroup& c, FieldReader& f) { ReadRowOrColumn(c, f); });
    loader.Register<VerticalLayoutGroup>(
        "VerticalLayoutGroup",
        [](VerticalLayoutGroup& c, FieldReader& f) { ReadRowOrColumn(c, f); });
    loader.Register<GridLayoutGroup>("GridLayoutGroup", [](GridLayoutGroup& c, FieldReader& f) {
        f.PaddingValue("padding", c.padding);
        f.Vector2("cellSize", c.cellSize);
        // A pair here, unlike the single number of rows and columns: [4, 8] for a grid, 4 for a
        // row.
        f.Vector2("spacing", c.spacing);
        f.Enum("childAlignment", c.childAlignment, kAlignments);
        f.Enum("startAxis", c.startAxis,
               {{"Horizontal", GridLayoutGroup::Axis::Horizontal},
                {"Vertical", GridLayoutGroup::Axis::Vertical}});
        f.Enum("constraint", c.constraint,
               {{"Flexible", GridLayoutGroup::Constraint::Flexible},
                {"FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount},
                {"FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount}});
        f.Int("constraintCount", c.constraintCount);
    });
    loader.Register<ContentSizeFitter>(
        "ContentSizeFitter", [](ContentSizeFitter& c, FieldReader& f) {
            // Both axes take the same names. The list is a local variable, so the array behind it
            // lives through both calls.
            std::initializer_list<std::pair<const char*, ContentSizeFitter::Fit>> fits = {
                {"Unconstrained", ContentSizeFitter::Fit::Unconstrained},
                {"PreferredSize", ContentSizeFitter::Fit::PreferredSize}};
            f.Enum("horizontalFit", c.horizontalFit, fits);
            f.Enum("verticalFit", c.verticalFit, fits);
        });
    loader.Register<LayoutElement>("LayoutElement", [](LayoutElement& c, FieldReader& f) {
        f.Float("preferredWidth", c.preferredWidth);
        f.Float("preferredHeight", c.preferredHeight);
        f.Bool("ignoreLayout", c.ignoreLayout);
    });
    loader.Register<ModalDialogView>("ModalDialogView", [](ModalDialogView& c, FieldReader& f) {
        f.Ref("title", c.title);
        f.Ref("body", c.body);
        // A list of references, where title and body take one each.
        f.RefList("buttonSlots", c.buttonSlots);
        f.Float("fitPanelUpTo", c.fitPanelUpTo);
    });
}

}  // namespace engine::ui
