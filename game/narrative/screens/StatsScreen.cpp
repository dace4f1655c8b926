/*
 * Builds one row per visible stat of the heroine and stretches the card to fit them. Init records
 * the card's own height, so it has to run before Show. Show drops the old rows, adds new ones,
 * resizes the card and activates the node; Close only hides it, leaving the rows until the next
 * Show or Clear.
 */
#include "game/narrative/screens/StatsScreen.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/PrefabLoader.h"

namespace talebound {

void StatsScreen::Init() {
    if (engine::Node* card = background.Get()) {
        // Later heights are computed from this value, so it must be read while the card holds no
        // rows.
        baseSize = card->Rect().sizeDelta.y;
    }
    if (auto* button = closeButton.Get()) {
        _close = button->OnClick.Subscribe([this] { Close(); });
    }
    GetNode().SetActive(false);
}

bool StatsScreen::IsShown() const {
    return GetNode().ActiveSelf();
}

void StatsScreen::Show() {
    Clear();
    int rows = 0;
    engine::Node* parent = baseStats.Get();
    if (MainCharacterController* shown = heroine.Get(); shown != nullptr && parent != nullptr) {
        for (const Stat& stat : shown->Stats) {
            if (!stat.IsVisible()) {
                continue;
            }
            auto built =
                engine::ui::PrefabLoader::Of(GetEngine()).Instantiate(statHandlerPrefab, *parent);
            if (!built) {
                engine::Log::Error("[StatsScreen] " + built.Message());
                continue;
            }
            auto* row = (*built)->GetComponent<StatHandler>();
            if (row == nullptr) {
                engine::Log::Error("[StatsScreen] " + statHandlerPrefab + " has no StatHandler");
                continue;
            }
            row->Init(stat);
            _statHandlers.emplace_back(row);
            // Counts only rows that were really built, so a stat that failed leaves no empty space
            // on the card.
            ++rows;
        }
    }
    if (engine::Node* card = background.Get()) {
        // With a base of 150 and 100 per row, three rows give 150 + 100 * 3 = 450.
        card->Rect().sizeDelta.y = baseSize + anyStatSize * static_cast<float>(rows);
    }
    GetNode().SetActive(true);
}

void StatsScreen::Clear() {
    for (auto& row : _statHandlers) {
        if (StatHandler* handler = row.Get()) {
            // Detached at once so that a Show in the same frame lays out only the new rows.
            engine::Node& node = handler->GetNode();
            node.SetActive(false);
            GetEngine().Destroy(node);
        }
    }
    _statHandlers.clear();
    if (engine::Node* card = background.Get()) {
        card->Rect().sizeDelta.y = baseSize;
    }
}

void StatsScreen::Close() {
    GetNode().SetActive(false);
}

}  // namespace talebound
