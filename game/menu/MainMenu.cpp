#include "game/menu/MainMenu.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Canvas.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/PrefabLoader.h"
#include "engine/ui/UiSystem.h"
#include "game/data/FirebaseController.h"
#include "game/menu/AddRewardPopup.h"
#include "game/menu/StoryPreViewPage.h"
#include "game/menu/WatchAd.h"
#include "game/story/catalogue/StoryDataInfo.h"

namespace talebound {

void MainMenu::Init(const std::vector<std::shared_ptr<StoryDataInfo>>& stories,
                    FirebaseController& firebaseController) {
    _storiesCache = stories;
    _firebaseController = &firebaseController;
    for (size_t i = 0; i < scrolls.size(); ++i) {
        if (i < scrollRectRefs.size() && scrollRectRefs[i]) {
            scrolls[i].scrollRect = scrollRectRefs[i];
        }
        if (i < scrollSectionRefs.size() && scrollSectionRefs[i]) {
            scrolls[i].section = scrollSectionRefs[i];
        }
    }
    auto& loader = engine::ui::PrefabLoader::Of(GetEngine());
    for (auto& scroll : scrolls) {
        engine::Node* content = nullptr;
        if (scroll.scrollRect) {
            content = scroll.scrollRect->content ? scroll.scrollRect->content.Get()
                                                 : &scroll.scrollRect->GetNode();
        }
        int tiles = 0;
        for (const auto& story : _storiesCache) {
            if (content == nullptr || !story->InGroup(scroll.storyGroup)) {
                continue;
            }
            auto built = loader.Instantiate(storyUIHandlerPrefab, *content);
            if (!built.Ok()) {
                engine::Log::Error(fmt::format("[MainMenu]: {}", built.Message()));
                continue;
            }
            auto* tile = built.Value()->GetComponent<StoryUIHandler>();
            if (tile == nullptr) {
                engine::Log::Error(
                    fmt::format("[MainMenu]: {} has no StoryUIHandler", storyUIHandlerPrefab));
                continue;
            }
            tile->GetNode().SetName(fmt::format("Tile_{}", story->StoryID()));
            tile->Init(story);
            _tileClicks.push_back(tile->OnStoryClick.Subscribe(
                [this](const std::shared_ptr<StoryDataInfo>& s) { ShowStoryInfo(s); }));
            _storyHandlers.emplace_back(tile);
            ++tiles;
        }
        if (scroll.section) {
            scroll.section->SetActive(tiles > 0);
        }
    }
    if (storyPreviewPage) {
        storyPreviewPage->Init(firebaseController);
        _previewSelect = storyPreviewPage->OnSelectStory.Subscribe(
            [this](const std::shared_ptr<StoryDataInfo>& s) { PlayStory(s); });
    }
    if (watchAd) {
        watchAd->GetNode().SetActive(false);
    }
    if (addRewardPopup) {
        addRewardPopup->GetNode().SetActive(false);
    }
    UpdateWindow();
}

void MainMenu::UpdateWindow() {
    if (storyPreviewPage) {
        storyPreviewPage->ForceHide();
    }
    for (auto& scroll : scrolls) {
        if (scroll.scrollRect) {
            scroll.scrollRect->SetNormalizedPosition({0, 1});
        }
    }
}

void MainMenu::ShowLastStory() {
    if (_lastStoryInfo) {
        ShowStoryInfo(_lastStoryInfo);
    }
}

void MainMenu::ShowStoryInfo(const std::shared_ptr<StoryDataInfo>& story) {
    if (storyPreviewPage && story) {
        storyPreviewPage->Show(story);
    }
}

void MainMenu::PlayStory(const std::shared_ptr<StoryDataInfo>& story) {
    _lastStoryInfo = story;
    OnSelectStory.Raise(story);
}

void MainMenu::SelectStory(const std::shared_ptr<StoryDataInfo>& story) {
    OnSelectStory.Raise(story);
}

void MainMenu::Update() {
    if (!showDebug || _firebaseController == nullptr || !_firebaseController->DataBase) {
        return;
    }
    auto* ui = GetEngine().Find<engine::ui::UiSystem>();
    if (ui == nullptr) {
        return;
    }
    constexpr float Width = engine::CanvasWidth;
    auto& db = *_firebaseController->DataBase;
    if (ui->Debug().Button({Width - 290, 10, 110, 40}, "100 cards")) {
        db.CardHandler().SetValue(db.CardHandler().Value() + 100);
    }
    if (ui->Debug().Button({Width - 410, 10, 110, 40}, "1000 diamonds")) {
        db.DiamondHandler().SetValue(db.DiamondHandler().Value() + 1000);
    }
}

}  // namespace talebound
