/*
 * Plays the part of an advert network inside the game, with timed loads, full-screen adverts, a
 * banner and a debug panel. Loads and the start queue a callback with a due time, and Update runs
 * the due ones, which raise the events. A filled load makes its unit ready; showing uses that up
 * and occupies the single on-screen slot, which closing empties again. Loads answered before
 * promotions are set stay parked until SetPromotions queues them again.
 */
#include "services/ads/HouseAds.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PrefabLoader.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace services::ads {

namespace {

constexpr const char* RootName = "HouseAds";
constexpr const char* OverlayPrefab = "ui/core/AdvertOverlay.json";
constexpr int NoFillCode = 204;
constexpr int NotReadyCode = -24;

const std::map<std::string, std::string>& EnglishTexts() {
    static const std::map<std::string, std::string> texts = {
        {"ad_read_now", "Read now"}, {"ad_close", "Close"}, {"ad_mark", "Advert"}};
    return texts;
}

}  // namespace

// The root's name is the key: Find looks it up, so a second call returns the same component
// instead of building another root.
HouseAds& HouseAds::Of(engine::Engine& engine) {
    if (auto* existing = Find(engine)) {
        return *existing;
    }
    auto& root = engine.CreateRoot(RootName);
    root.Rect().Stretch();
    root.SetSurvivesSceneLoad(true);
    auto& ads = root.AddComponent<HouseAds>();
    // Without a UI system the service still works; its root is just not put on the top layer.
    if (auto* ui = engine.Find<engine::ui::UiSystem>()) {
        ui->AddTopLayer(root);
    }
    return ads;
}

HouseAds* HouseAds::Find(engine::Engine& engine) {
    auto* root = engine.Find(RootName);
    return root != nullptr ? root->GetComponent<HouseAds>() : nullptr;
}

void HouseAds::Configure(const AdsSettings& settings) {
    _settings = settings;
    // Reseeding restarts the sequence of fill decisions, so the same seed and order of loads give
    // the same fills. Answers already queued keep their due times but use the new fill rate.
    _random.seed(settings.seed);
}

void HouseAds::SetPromotions(std::vector<Promotion> promotions) {
    _promotions = std::move(promotions);
    _nextPromotion = 0;
    if (!_promotions.empty()) {
        // The parked loads are taken out and queued afresh, so they wait one more latency. Their
        // units stayed marked as loading meanwhile, which kept repeated LoadAd calls from parking
        // them twice. An empty list of promotions leaves them parked.
        auto waiting = std::move(_waitingForPromotions);
        _waitingForPromotions.clear();
        for (auto& [format, unit] : waiting) {
            After(_settings.latencySeconds,
                  [this, format = format, unit = unit] { AnswerLoad(format, unit); });
        }
    }
    // A game started again in another language promotes its stories under their new titles.
    RefreshBanner();
}

// A set localize decides alone, with no fall back to English. Without it, an unknown key is
// returned as its own text.
std::string HouseAds::Text(const std::string& key) const {
    if (localize) {
        return localize(key);
    }
    auto it = EnglishTexts().find(key);
    return it != EnglishTexts().end() ? it->second : key;
}

engine::Micros HouseAds::Now() const {
    return GetEngine().GetClock().RealSinceStart();
}

// Even a delay of zero does not run the callback here; it waits for the next pass of Update. The
// due time is fixed now, so a later change of latency does not move it.
void HouseAds::After(double seconds, std::function<void()> fn) {
    _pending.push_back({Now() + engine::SecondsToMicros(seconds), std::move(fn)});
}

void HouseAds::InitializeSdk() {
    // Calls during the wait or after it are ignored, so the event is raised once. Both flags are
    // set before the event, so a handler already sees the service as initialised.
    if (_initialized || _initializing) {
        return;
    }
    _initializing = true;
    After(_settings.latencySeconds, [this] {
        _initializing = false;
        _initialized = true;
        OnSdkInitializedEvent.Raise();
    });
}

// Looking a unit up creates an empty entry when it is new. The returned reference survives later
// insertions, because std::map does not move its elements. The same unit name in the two formats
// means two separate states.
HouseAds::Unit& HouseAds::UnitOf(AdFormat format, const std::string& unit) {
    return format == AdFormat::Rewarded ? _rewardedUnits[unit] : _interstitialUnits[unit];
}

AdInfo HouseAds::InfoOf(const std::string& unit, const Promotion& promotion) const {
    return {unit, promotion.storyId};
}

void HouseAds::LoadAd(AdFormat format, const std::string& unit) {
    auto& state = UnitOf(format, unit);
    // A unit has at most one load under way and holds at most one advert, so a repeated request is
    // dropped without an event.
    if (state.loading || state.ready) {
        return;
    }
    state.loading = true;
    After(_settings.latencySeconds, [this, format, unit] { AnswerLoad(format, unit); });
}

void HouseAds::AnswerLoad(AdFormat format, const std::string& unit) {
    // Before the catalogue is known there is nothing to promote yet: that is no answer, not a
    // missing fill, so the load waits instead of backing off.
    if (_promotions.empty()) {
        _waitingForPromotions.emplace_back(format, unit);
        return;
    }
    auto& answered = UnitOf(format, unit);
    // Cleared before the events below, so a handler of a failed load may call LoadAd again at
    // once.
    answered.loading = false;
    ++_loadsAnswered;
    std::uniform_real_distribution<double> roll(0.0, 1.0);
    // The roll lies in [0, 1) and the comparison is strict: a rate of 0 fills nothing, 1 fills
    // every load and 0.25 about one in four.
    bool filled = roll(_random) < _settings.fillRate;
    if (!filled) {
        Events(format).OnAdLoadFailedEvent.Raise(unit, AdError{NoFillCode, "No fill"});
        return;
    }
    ++_fills;
    answered.ready = true;
    // Only fills advance the rotation: with three promotions, successive fills take 0, 1, 2 and
    // then 0 again. The unit keeps its own copy, so replacing the list does not change an advert
    // that is already loaded.
    answered.promotion = _promotions[_nextPromotion++ % _promotions.size()];
    Events(format).OnAdLoadedEvent.Raise(unit, InfoOf(unit, answered.promotion));
}

bool HouseAds::IsAdReady(AdFormat format, const std::string& unit) const {
    // Uses find rather than UnitOf, so asking about an unknown unit does not add it to the map.
    const auto& units = format == AdFormat::Rewarded ? _rewardedUnits : _interstitialUnits;
    auto it = units.find(unit);
    return it != units.end() && it->second.ready;
}

void HouseAds::ShowAd(AdFormat format, const std::string& unit) {
    auto& state = UnitOf(format, unit);
    // Fails also while another advert is on screen; in that case the unit stays ready and can be
    // shown later.
    if (!state.ready || _showing.active) {
        Events(format).OnAdDisplayFailedEvent.Raise(
            unit, AdError{NotReadyCode, "No advert is ready to show"}, InfoOf(unit, {}));
        return;
    }
    state.ready = false;
    // Must be set before BuildOverlay, whose closing Update reads it for the countdown.
    _showing = {true, format, unit, state.promotion, Now(), false};
    BuildOverlay(state.promotion, format);
    Events(format).OnAdDisplayedEvent.Raise(unit, InfoOf(unit, state.promotion));
}

int HouseAds::SecondsLeft() const {
    if (!_showing.active) {
        return 0;
    }
    // Rounds up to whole seconds, so 0 appears only once the time has really run out: 14,200,000
    // microseconds left give 15, and a single microsecond still gives 1.
    engine::Micros left =
        engine::SecondsToMicros(_settings.lengthSeconds) - (Now() - _showing.started);
    return left <= 0 ? 0 : static_cast<int>((left + 999'999) / 1'000'000);
}

// Update sets the completed flag and raises the reward while the advert is still active, so a
// rewarded advert closed earlier gives none.
void HouseAds::PressClose() {
    if (!_showing.active) {
        return;
    }
    if (!_showing.completed && _showing.format == AdFormat::Interstitial) {
        return;  // an interstitial runs to its end
    }
    CloseShown(false);
}

// Unlike PressClose, this does not wait for the running time in either format. Leaving a rewarded
// advert this way before its end therefore brings no reward.
void HouseAds::PressReadNow() {
    if (!_showing.active) {
        return;
    }
    // Copied because CloseShown empties the slot before openStory gets the identifier.
    std::string story = _showing.promotion.storyId;
    Events(_showing.format)
        .OnAdClickedEvent.Raise(_showing.unit, InfoOf(_showing.unit, _showing.promotion));
    CloseShown(true);
    if (openStory) {
        openStory(story);
    }
}

void HouseAds::CloseShown(bool /*clicked*/) {
    // The slot is copied and emptied before the hidden event, so a handler finds nothing showing
    // and may show the next advert. The click subscriptions go before the overlay they belong to.
    Shown closed = _showing;
    _showing = {};
    _overlayClicks.clear();
    if (_overlay) {
        GetEngine().Destroy(*_overlay);
        _overlay.Reset();
    }
    Events(closed.format).OnAdHiddenEvent.Raise(closed.unit, InfoOf(closed.unit, closed.promotion));
}

void HouseAds::BuildOverlay(const Promotion& promotion, AdFormat format) {
    auto built = engine::ui::PrefabLoader::Of(GetEngine()).Instantiate(OverlayPrefab, GetNode());
    if (!built.Ok()) {
        engine::Log::Error(fmt::format("[HouseAds]: {}", built.Message()));
        return;
    }
    engine::Node& overlay = *built.Value();
    overlay.SetName(format == AdFormat::Rewarded ? "RewardedAdvert" : "InterstitialAdvert");
    _overlay = &overlay;
    // Parts are looked up by name and skipped when absent, so renaming a node in the prefab
    // silently drops its picture, text or click.
    if (auto* header = overlay.Find("Header")) {
        if (auto* image = header->GetComponent<engine::ui::Image>()) {
            image->sprite = promotion.headerArt;
        }
    }
    auto setText = [&overlay](const char* path, const std::string& text) {
        if (auto* node = overlay.Find(path)) {
            if (auto* label = node->GetComponentInChildren<engine::ui::Text>()) {
                label->SetText(text);
            }
        }
    };
    setText("Title", promotion.title);
    setText("Mark", Text("ad_mark"));
    setText("ReadNow", Text("ad_read_now"));
    if (auto* node = overlay.Find("ReadNow")) {
        if (auto* button = node->GetComponent<engine::ui::Button>()) {
            // The subscriptions are held until CloseShown clears them along with the overlay.
            _overlayClicks.push_back(button->OnClick.Subscribe([this] { PressReadNow(); }));
        }
    }
    if (auto* node = overlay.Find("Countdown")) {
        if (auto* button = node->GetComponent<engine::ui::Button>()) {
            _overlayClicks.push_back(button->OnClick.Subscribe([this] { PressClose(); }));
        }
    }
    // Puts the countdown in place at once instead of a frame later. It is the full Update, so load
    // answers that are due can also run inside ShowAd.
    Update();
}

void HouseAds::Update() {
    // Answers due now run in the order they were asked; an answer may ask for more.
    engine::Micros now = Now();
    std::vector<Pending> due;
    // Callbacks that are not yet due move to the front, and the due ones are taken out of the
    // queue before they run. A callback may thus call After, which appends to the queue, without
    // disturbing this loop.
    auto split = std::stable_partition(_pending.begin(), _pending.end(),
                                       [now](const Pending& p) { return p.due > now; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(_pending.end()));
    _pending.erase(split, _pending.end());
    // The due time decides the order, and equal times keep the order of asking. A load with a
    // latency of 2 s can thus be overtaken by a later one queued after the latency was cut to 0.5
    // s.
    std::stable_sort(due.begin(), due.end(),
                     [](const Pending& a, const Pending& b) { return a.due < b.due; });
    for (auto& pending : due) {
        pending.fn();
    }

    if (_showing.active) {
        if (!_showing.completed && SecondsLeft() == 0) {
            // Set before the events so that an Update nested in a handler does not pay or reward
            // the same advert again. Revenue is raised first, then the reward.
            _showing.completed = true;
            auto info = InfoOf(_showing.unit, _showing.promotion);
            Events(_showing.format).OnAdRevenuePaidEvent.Raise(_showing.unit, info);
            if (_showing.format == AdFormat::Rewarded) {
                Events(AdFormat::Rewarded)
                    .OnAdReceivedRewardEvent.Raise(_showing.unit, AdReward{"diamonds", 1}, info);
            }
        }
        if (_overlay) {
            if (auto* node = _overlay->Find("Countdown")) {
                if (auto* label = node->GetComponentInChildren<engine::ui::Text>()) {
                    label->SetText(_showing.completed ? Text("ad_close")
                                                      : std::to_string(SecondsLeft()));
                }
            }
        }
    }
    if (_debugger) {
        if (auto* label = _debugger->GetComponentInChildren<engine::ui::Text>()) {
            label->SetText(DebuggerText());
        }
    }
}

void HouseAds::CreateBanner(const std::string& unit) {
    // A later call only changes the unit that ShowBanner and HideBanner answer to; the existing
    // strip and its visibility stay as they are.
    _bannerUnit = unit;
    if (_banner) {
        return;
    }
    auto& banner = GetNode().AddChild("Banner");
    // Anchored along the whole bottom edge, so a width delta of 0 spans the parent. The height is
    // read from the settings when the strip is created.
    banner.Rect().anchorMin = {0, 0};
    banner.Rect().anchorMax = {1, 0};
    banner.Rect().pivot = {0.5f, 0};
    banner.Rect().anchoredPosition = {0, 0};
    banner.Rect().sizeDelta = {0, _settings.bannerHeight};
    banner.AddComponent<engine::ui::Image>();
    auto& line = banner.AddChild("Line");
    line.Rect().Stretch();
    auto& text = line.AddComponent<engine::ui::Text>();
    text.style.size = 30;
    text.style.bold = true;
    text.style.align = engine::TextAlign::MiddleCenter;
    text.color = {0.13f, 0.11f, 0.2f, 1};
    // Stays hidden until ShowBanner is called for this unit.
    banner.SetActive(false);
    _banner = &banner;
    RefreshBanner();
}

void HouseAds::SetBannerExtraParameter(const std::string&, const std::string&, const std::string&) {
    // The house banner is always adaptive: it takes the screen's width.
}

void HouseAds::SetBannerBackgroundColor(const std::string&, engine::Color color) {
    _bannerColor = color;
    RefreshBanner();
}

void HouseAds::StartBannerAutoRefresh(const std::string&) {
    // No timer is started; the strip is redrawn once.
    RefreshBanner();
}

void HouseAds::ShowBanner(const std::string& unit) {
    if (unit != _bannerUnit || !_banner) {
        return;
    }
    _bannerShown = true;
    _banner->SetActive(true);
}

void HouseAds::HideBanner(const std::string& unit) {
    if (unit != _bannerUnit || !_banner) {
        return;
    }
    _bannerShown = false;
    _banner->SetActive(false);
}

float HouseAds::GetAdaptiveBannerHeight(float /*width*/) const {
    return _settings.bannerHeight;
}

// Does nothing before the strip exists. Colour and promotions may be set earlier, since they are
// stored and CreateBanner ends with this call.
void HouseAds::RefreshBanner() {
    if (!_banner) {
        return;
    }
    if (auto* image = _banner->GetComponent<engine::ui::Image>()) {
        image->color = _bannerColor;
    }
    if (auto* text = _banner->GetComponentInChildren<engine::ui::Text>()) {
        // Uses the first promotion, not the rotating one. Without a title the mark stands alone;
        // with one, the English text reads "Advert · " and the title.
        std::string title = _promotions.empty() ? std::string() : _promotions.front().title;
        text->SetText(title.empty() ? Text("ad_mark") : Text("ad_mark") + " · " + title);
    }
}

std::string HouseAds::DebuggerText() const {
    std::string text = fmt::format(
        "House ads {}\nkey \"{}\", test devices {}\nfill rate {:.2f}, latency {:.1f} s, length "
        "{:.0f} s\nloads answered {}, filled {}\n",
        _initialized ? "initialised" : "not initialised", _sdkKey, _testDevices.size(),
        _settings.fillRate, _settings.latencySeconds, _settings.lengthSeconds, _loadsAnswered,
        _fills);
    for (const auto& [name, unit] : _rewardedUnits) {
        text += fmt::format("rewarded {}: {}\n", name,
                            unit.ready     ? "ready"
                            : unit.loading ? "loading"
                                           : "empty");
    }
    for (const auto& [name, unit] : _interstitialUnits) {
        text += fmt::format("interstitial {}: {}\n", name,
                            unit.ready     ? "ready"
                            : unit.loading ? "loading"
                                           : "empty");
    }
    text += fmt::format("banner {}: {}", _bannerUnit.empty() ? "-" : _bannerUnit,
                        _bannerShown ? "shown" : "hidden");
    return text;
}

void HouseAds::ShowMediationDebugger() {
    // Works as a toggle: a call while the panel is open closes it.
    if (_debugger) {
        HideMediationDebugger();
        return;
    }
    auto& panel = GetNode().AddChild("MediationDebugger");
    panel.Rect().Stretch();
    panel.AddComponent<engine::ui::Image>().color = {0, 0, 0, 0.85f};
    _debuggerClick = panel.AddComponent<engine::ui::Button>().OnClick.Subscribe(
        [this] { HideMediationDebugger(); });
    auto& body = panel.AddChild("Text");
    body.Rect().Stretch();
    body.Rect().SetOffsets({48, 48}, {-48, -200});
    auto& text = body.AddComponent<engine::ui::Text>();
    text.style.size = 34;
    text.color = {0.95f, 0.94f, 1, 1};
    text.style.align = engine::TextAlign::UpperLeft;
    _debugger = &panel;
    // Fills in the text at once; while the panel is open, later updates keep rewriting it.
    Update();
}

// May be called with no panel open. The click subscription is released before its button is
// destroyed.
void HouseAds::HideMediationDebugger() {
    _debuggerClick.Reset();
    if (_debugger) {
        GetEngine().Destroy(*_debugger);
        _debugger.Reset();
    }
}

}  // namespace services::ads
