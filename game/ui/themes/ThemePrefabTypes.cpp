/*
 * Registers the themed components with a prefab loader, each with a function that reads named
 * fields into the component. ThemeChange needs two stages: while the prefab is read, each changer
 * line is split, its token looked up and a changer made; the widget paths are resolved only when
 * the ThemeChange is first enabled, with its own node as the root.
 */
#include "game/ui/themes/ThemePrefabTypes.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/PrefabLoader.h"
#include "game/ui/themes/MultiSwitch.h"
#include "game/ui/themes/Point.h"
#include "game/ui/themes/Switch.h"
#include "game/ui/themes/ThemeButton.h"
#include "game/ui/themes/ThemeChange.h"
#include "game/ui/themes/ThemeLabelLocalized.h"
#include "game/ui/themes/ThemeTokens.h"

namespace talebound {

namespace {

// Strips spaces and tabs at both ends, no other whitespace; text that is blank or empty gives an
// empty string.
std::string Trim(std::string_view text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) {
        return {};
    }
    size_t end = text.find_last_not_of(" \t");
    // `end` is the index of the last character kept, hence the + 1: "  ab " has begin 2 and end 3,
    // so the length is 2.
    return std::string(text.substr(begin, end - begin + 1));
}

// One changer line after splitting: the trimmed token and the paths in written order, blank ones
// left out.
struct ChangerLine {
    std::string token;
    std::vector<std::string> paths;
};

// "token: path, path"; nullopt when there is no colon.
std::optional<ChangerLine> ParseLine(const std::string& line) {
    // The first colon splits the line, so a later one belongs to a path: "a: b:c" gives the token
    // "a" and the path "b:c".
    auto colon = line.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    ChangerLine parsed{Trim(std::string_view(line).substr(0, colon)), {}};
    std::string_view rest = std::string_view(line).substr(colon + 1);
    while (!rest.empty()) {
        // For "a, ,b" the passes yield "a", a blank that is dropped, then "b". With no comma left,
        // substr(0, npos) takes the whole rest.
        auto comma = rest.find(',');
        std::string path = Trim(rest.substr(0, comma));
        if (!path.empty()) {
            parsed.paths.push_back(path);
        }
        // Needed before the step below: npos + 1 wraps to 0, so nothing would be removed and the
        // loop would not end.
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    return parsed;
}

template <typename Widget>
void Resolve(engine::Node& root, const std::vector<std::string>& paths,
             std::vector<engine::Handle<Widget>>& out) {
    for (const auto& path : paths) {
        engine::Node* node = path.empty() ? &root : root.Find(path);
        Widget* widget = node != nullptr ? node->GetComponent<Widget>() : nullptr;
        // A missing node and a node without this kind of widget are treated alike: a warning, then
        // an empty handle, which the changers skip while they go on with the rest.
        if (widget == nullptr) {
            engine::Log::Warning("ThemeChange: no widget at " + path);
        }
        out.emplace_back(widget);
    }
}

// Reads one list of changer lines; `make` turns a token into a changer bound to its widgets.
template <typename Changer, typename Data, typename Widget>
void ReadChangers(ThemeChange& theme, engine::ui::FieldReader& f, const char* field,
                  std::vector<std::shared_ptr<Changer>>& out,
                  std::optional<Data> (*lookUp)(std::string_view),
                  std::optional<Data> Changer::*data,
                  std::vector<engine::Handle<Widget>> Changer::*widgets) {
    std::vector<std::string> lines;
    f.StringList(field, lines);
    for (const auto& line : lines) {
        auto parsed = ParseLine(line);
        if (!parsed) {
            // The return leaves the following lines unread, while changers made from earlier lines
            // stay in the list.
            f.Fail(field, "\"" + line + "\" is not \"token: path, path\"");
            return;
        }
        auto found = lookUp(parsed->token);
        if (!found) {
            f.Fail(field, "\"" + parsed->token + "\" names no theme data");
            return;
        }
        auto changer = std::make_shared<Changer>();
        (*changer).*data = std::move(found);
        out.push_back(changer);
        // The binding runs after this function has returned, so it owns what it needs: a share of
        // the changer and a copy of the paths. Until then the changer has its theme data but no
        // widgets.
        theme.BindOnFirstEnable([changer, widgets, paths = parsed->paths](engine::Node& root) {
            Resolve(root, paths, (*changer).*widgets);
        });
    }
}

}  // namespace

void RegisterThemePrefabTypes(engine::ui::PrefabLoader& loader) {
    // ThemeChange stands for the whole set: it is the first type registered below, so finding it
    // means the others need no second registration.
    if (loader.IsRegistered("ThemeChange")) {
        return;
    }
    loader.Register<ThemeChange>("ThemeChange", [](ThemeChange& t, engine::ui::FieldReader& f) {
        f.Bool("palette", t.palette);
        // Image colours and text colours share one lookup, so a token valid in this list is valid
        // in textChangers too; only the kind of widget sought at each path differs.
        ReadChangers(t, f, "colorChangers", t.colorChangers, &ThemeTokens::Colors,
                     &ColorChanger::colorThemes, &ColorChanger::imagesList);
        ReadChangers(t, f, "textChangers", t.textChangers, &ThemeTokens::Colors,
                     &TextChanger::colorThemes, &TextChanger::textsList);
        ReadChangers(t, f, "gradientChangers", t.gradientChangers, &ThemeTokens::Gradients,
                     &GradientChanger::gradientThemes, &GradientChanger::gradientsList);
        ReadChangers(t, f, "spriteChangers", t.spriteChangers, &ThemeTokens::Sprites,
                     &SpriteChanger::spriteThemes, &SpriteChanger::imagesList);
    });
    loader.Register<Switch>("Switch", [](Switch& s, engine::ui::FieldReader& f) {
        f.Ref("body", s.body);
        f.Ref("switcherRound", s.switcherRound);
        f.Ref("rightPosition", s.rightPosition);
        f.Ref("leftPosition", s.leftPosition);
        // Init passes this to the tweens when it builds them, so a later change to the field takes
        // effect only after another Init.
        f.Float("duration", s.duration);
        f.ColorValue("activeColorLight", s.activeColorLight);
        f.ColorValue("activeColorDark", s.activeColorDark);
        f.ColorValue("inactiveColor", s.inactiveColor);
    });
    loader.Register<MultiSwitch>("MultiSwitch", [](MultiSwitch& m, engine::ui::FieldReader& f) {
        f.StringList("options", m.options);
        f.Ref("text", m.text);
        f.Ref("rightButton", m.rightButton);
        f.Ref("leftButton", m.leftButton);
    });
    loader.Register<ThemeButton>("ThemeButton", [](ThemeButton& b, engine::ui::FieldReader& f) {
        f.Ref("image", b.image);
        f.StringList("icon", b.icon);
        f.Ref("button", b.button);
    });
    loader.Register<ThemeLabelLocalized>("ThemeLabelLocalized",
                                         [](ThemeLabelLocalized& l, engine::ui::FieldReader& f) {
                                             // The switcher is not a field here, because the
                                             // label's Awake finds it on its own node; a prefab
                                             // must put both components on the same node.
                                             f.Ref("valueText", l.valueText);
                                             f.String("lightKey", l.lightKey);
                                             f.String("darkKey", l.darkKey);
                                         });
    loader.Register<Point>("Point", [](Point& p, engine::ui::FieldReader& f) {
        f.ColorValue("activeColor", p.activeColor);
        f.ColorValue("inactiveColor", p.inactiveColor);
        f.Ref("image", p.image);
    });
}

}  // namespace talebound
