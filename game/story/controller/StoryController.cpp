/*
 * Runs one chapter from its creation to its end. CreateStoryObject builds the scene and fills the
 * flowchart; Init then binds the progress store, dresses the heroine, connects the interface and
 * asks the save manager for the last save point. LoadCoroutine waits for that answer, brings over
 * variables from the previous series where needed, and reports completion once. During play, each
 * added save point is written to the history. CompleteStory and ExitStory both end in Stash, which
 * saves and drops the listeners, so a new run must subscribe again.
 */
#include "game/story/controller/StoryController.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <fmt/format.h>

#include "engine/core/Canvas.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/flow/FlowInstances.h"
#include "engine/flow/MenuDialog.h"
#include "engine/flow/SaveManager.h"
#include "engine/flow/SayDialog.h"
#include "engine/ui/PrefabLoader.h"
#include "engine/ui/UiSystem.h"
#include "game/character/presenter/MainCharacterController.h"
#include "game/data/progress/StoryDataHandler.h"
#include "game/story/controller/StorySession.h"
#include "game/story/controller/StoryStage.h"
#include "game/story/controller/StoryUIController.h"

namespace talebound {
namespace {

// Null items are skipped, so the result can be shorter than the input.
std::vector<std::string> IdsOf(const std::vector<const ISelectableInfo*>& items) {
    std::vector<std::string> ids;
    ids.reserve(items.size());
    for (const ISelectableInfo* item : items) {
        if (item != nullptr) {
            ids.push_back(item->GetID());
        }
    }
    return ids;
}

// Lives on the heap because the store's callback and the waiting routine both use it, and either
// may finish first.
struct CarriedVariables {
    bool loaded = false;
    std::vector<StoryData> variables;
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The casts matter because std::tolower is undefined for negative values, which a plain char
    // can hold.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

bool StoryController::IsLoaded() {
    return StorySession::Current().isLoaded;
}

StoryController* StoryController::Current() {
    return StorySession::Current().story.Get();
}

void StoryController::Init(StoryDataHandler& storyDataHandler,
                           std::shared_ptr<const ItemCollection> items,
                           std::function<void()> onComplete,
                           const std::string& endScreenBacground) {
    engine::flow::FlowInstances::For(GetEngine()).ClearSayDialogs();

    _items = std::move(items);
    // These flags are reset before the save manager's Load below. Its callback and the save point
    // event set them, so a later reset could wipe out an answer already given.
    IsLoadedFromData = false;
    _storyDataHandler = &storyDataHandler;
    StorySession& session = StorySession::Of(GetEngine());
    session.story = this;
    // OnDestroy takes this pointer back, so the port does not keep a destroyed controller.
    ChapterPort::Of(GetEngine()).story = this;
    session.isLoaded = false;
    _loadedLastPoint = false;
    _loadingCompleted = false;
    _saveKey = storyDataHandler.SaveHistoryKey();

    // Static so that the reference below stays valid when a story comes without items; the lookups
    // then run on an empty collection.
    static const ItemCollection none;
    const ItemCollection& collection = _items ? *_items : none;
    // The collection's skins are reported as available on every Init, whatever the player has
    // picked.
    storyDataHandler.SetAwailableItems(IdsOf(collection.GetItemsByType(SelectableItemType::Skin)));

    _saveManager = &engine::flow::SaveManager::For(GetEngine());

    std::vector<const ISelectableInfo*> selected =
        collection.GetItemsByID(storyDataHandler.SelectedItemsID());
    // Without a usable stored selection the heroine gets the first item of each of the four types.
    // A type with no items is left out, so a collection without makeup gives three. The choice is
    // written back to the store.
    if (selected.empty()) {
        for (SelectableItemType type : {SelectableItemType::Skin, SelectableItemType::Dress,
                                        SelectableItemType::Makeup, SelectableItemType::Hair}) {
            auto ofType = collection.GetItemsByType(type);
            if (!ofType.empty()) {
                selected.push_back(ofType.front());
            }
        }
        storyDataHandler.SetSelectedItems(IdsOf(selected));
    }

    StoryStage* stage = storyStage.Get();
    engine::flow::Flowchart* chart = flowchart.Get();
    if (stage != nullptr) {
        // A character already set on the stage is kept. Otherwise the chapter names it, with
        // "heroine" as the fallback, and this must come before the stage's Init.
        if (chart != nullptr && stage->mainCharacter == nullptr) {
            stage->mainCharacter =
                chart->FindCharacter(chart->FieldText("mainCharacter", "heroine"));
        }
        stage->Init(selected);
    }

    if (StoryUIController* ui = uIController.Get()) {
        // Comes after the stage's Init, so the interface is given the character the stage has by
        // then.
        ui->Init(endScreenBacground, stage != nullptr ? stage->MainCharacter() : nullptr);
        _mainMenu = ui->OnMainMenu.Subscribe([this] { ExitStory(); });
        if (EndScreen* end = ui->EndScreen()) {
            _endScreenComplete = end->OnComplete.Subscribe([this] { CompleteStory(); });
            if (chart != nullptr) {
                end->SetChapterTitle(chart->FieldText("title"));
            }
        }
    }

    // The answer may arrive after this controller is gone. The handle then gives null and the
    // answer is dropped, where a captured `this` would dangle.
    engine::Handle<StoryController> self(this);
    _saveManager->Load(_saveKey, [self](bool loadedLastPoint) {
        if (StoryController* controller = self.Get()) {
            controller->StoryLoaded(loadedLastPoint);
        }
    });
    StartRoutine(LoadCoroutine(std::move(onComplete)));
}

void StoryController::StoryLoaded(bool loadedLastPoint) {
    // LoadCoroutine waits for this flag; OnSavePointLoaded can raise it as well.
    _loadedLastPoint = loadedLastPoint;
}

engine::Routine StoryController::LoadCoroutine(std::function<void()> onComplete) {
    co_await engine::WaitUntil([this] { return _loadedLastPoint; });
    // Shared with the store's callback, which may arrive after this routine has been stopped.
    auto carried = std::make_shared<CarriedVariables>();
    StoryDataHandler* store = _storyDataHandler;
    // The store's FirstLoad reflects the history as it last loaded it, which a chapter played
    // since in this run has outdated; a restored save point already holds every variable.
    if (store != nullptr && store->Series() > 0 && store->FirstLoad() && !IsLoadedFromData) {
        // Series 3 takes the variables stored for series 2. Series 0 has no predecessor, which is
        // why the condition asks for more than 0.
        store->LoadSeriesVariables(store->Series() - 1, [carried](std::vector<StoryData> vars) {
            carried->variables = std::move(vars);
            carried->loaded = true;
        });
    } else {
        // With nothing to fetch, the wait below ends at once and the loop over the empty list does
        // nothing.
        carried->loaded = true;
    }
    // A plain pointer: g++ 12 destroys a co_await operand's captures twice; the routine's own
    // `carried` keeps the state alive.
    CarriedVariables* state = carried.get();
    co_await engine::WaitUntil([state] { return state->loaded; });
    // The variables are in the flowchart before onComplete runs, so a chapter started from there
    // already sees the carried values.
    for (const StoryData& data : carried->variables) {
        SetVariable(data);
    }
    // Guards onComplete: a routine that finds loading already reported since the last Init leaves
    // without calling it again.
    if (_loadingCompleted) {
        co_return;
    }
    _loadingCompleted = true;
    // Set before the callback, so code called from onComplete that asks the session finds the
    // story loaded.
    StorySession::Of(GetEngine()).isLoaded = true;
    if (onComplete) {
        onComplete();
    }
}

void StoryController::SetItems(const std::vector<const ISelectableInfo*>& items) {
    if (_storyDataHandler != nullptr) {
        _storyDataHandler->SetSelectedItems(IdsOf(items));
    }
}

bool StoryController::HasAwailableItem(const ISelectableInfo& item) const {
    return HasAwailableItem(item.GetID());
}

bool StoryController::HasAwailableItem(const std::string& itemID) const {
    if (_storyDataHandler == nullptr) {
        return false;
    }
    auto available = _storyDataHandler->GetCurrentAwailableItems();
    return std::find(available.begin(), available.end(), itemID) != available.end();
}

void StoryController::SetAwailableItems(const std::vector<const ISelectableInfo*>& items) {
    SetAwailableItems(IdsOf(items));
}

void StoryController::SetAwailableItems(const std::vector<std::string>& items) {
    if (_storyDataHandler != nullptr) {
        _storyDataHandler->SetAwailableItems(items);
    }
}

std::vector<const ISelectableInfo*> StoryController::GetAwailableItems() const {
    if (_storyDataHandler == nullptr || !_items) {
        return {};
    }
    auto available = _items->GetItemsByID(_storyDataHandler->GetCurrentAwailableItems());
    // Sorts by descending type value and keeps the collection's order within a type: items A, B
    // and C of types 1, 2 and 2 come out as B, C, A.
    std::stable_sort(
        available.begin(), available.end(), [](const ISelectableInfo* a, const ISelectableInfo* b) {
            return static_cast<int>(a->GetItemType()) > static_cast<int>(b->GetItemType());
        });
    return available;
}

bool StoryController::HasMenuID(const std::string& menuID) const {
    if (_storyDataHandler == nullptr) {
        return false;
    }
    // The store is not const even inside this const method, so as_const is needed to pick the
    // read-only overload.
    const auto& menus = std::as_const(*_storyDataHandler).SelectedMenus();
    return std::find(menus.begin(), menus.end(), menuID) != menus.end();
}

void StoryController::AddMenuID(const std::string& menuID) {
    if (_storyDataHandler == nullptr) {
        return;
    }
    // Edits the store's own list, which is why the separate save call has to follow. The ID is
    // appended without a search, so adding it twice lists it twice; HasMenuID answers the same
    // either way.
    _storyDataHandler->SelectedMenus().push_back(menuID);
    _storyDataHandler->SaveSelectedMenus();
}

// Gathers what the next series should start with: the heroine's stats marked for it and her name.
// SetVariable later writes such entries into the next chapter's flowchart by name. Without a stage
// or heroine the list is empty.
std::vector<StoryData> StoryController::GetSeriesVariables() const {
    std::vector<StoryData> variables;
    StoryStage* stage = storyStage.Get();
    MainCharacterController* heroine = stage != nullptr ? stage->MainCharacter() : nullptr;
    if (heroine == nullptr) {
        return variables;
    }
    for (const Stat& stat : heroine->Stats) {
        if (stat.SendToNextStory()) {
            variables.push_back(stat.GetStoryData());
        }
    }
    // The name is passed on only when it is bound to a flowchart variable, because the variable's
    // key is the name it is stored under.
    if (const engine::flow::Variable* name = heroine->CharacterName.BoundVariable()) {
        variables.push_back({name->key, heroine->CharacterName.Get(), DataType::String});
    }
    return variables;
}

// Parses the stored text by its declared type and sets the flowchart variable of that name. Text
// that does not parse leaves the variable untouched and is logged, so one bad entry does not stop
// the others.
void StoryController::SetVariable(const StoryData& data) {
    engine::flow::Flowchart* chart = flowchart.Get();
    if (chart == nullptr) {
        return;
    }
    const std::string& text = data.Value;
    bool set = false;
    switch (data.DataType) {
        case DataType::Int: {
            int value = 0;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            // Both tests are needed: from_chars accepts the front of "12a" and stops at the "a",
            // so only reaching the end proves that the whole text was a number. Empty text and
            // values beyond the range of int give an error code.
            if (error == std::errc() && end == text.data() + text.size()) {
                set = chart->SetIntegerVariable(data.Name, value);
            }
            break;
        }
        case DataType::Float: {
            float value = 0;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (error == std::errc() && end == text.data() + text.size()) {
                set = chart->SetFloatVariable(data.Name, value);
            }
            break;
        }
        case DataType::String:
            set = chart->SetStringVariable(data.Name, text);
            break;
        case DataType::Bool:
            // "True" and "FALSE" are accepted, while "1" or empty text counts as a failure instead
            // of being read as false.
            if (EqualsIgnoringCase(text, "true") || EqualsIgnoringCase(text, "false")) {
                set = chart->SetBooleanVariable(data.Name, EqualsIgnoringCase(text, "true"));
            }
            break;
    }
    if (!set) {
        // Stored values come from the same variable kinds; anything else is kept out of play.
        engine::Log::Error(
            fmt::format("[StoryController] variable not carried over: {}", data.ToString()));
    }
}

// Stores the variables and the heroine's outfit before raising the event, so a listener that moves
// the story on does so after this series' data is recorded. Stash comes last because it clears the
// listeners.
void StoryController::CompleteStory() {
    if (_storyDataHandler != nullptr) {
        _storyDataHandler->SaveSeriesVariables(GetSeriesVariables());
        StoryStage* stage = storyStage.Get();
        if (MainCharacterController* heroine =
                stage != nullptr ? stage->MainCharacter() : nullptr) {
            _storyDataHandler->SaveSeriesSelectedItems(IdsOf(heroine->GetAllSelectedItems()));
        }
    }
    OnCompleteStory.Raise(true);
    Stash();
}

void StoryController::ExitStory() {
    // Listeners get false for leaving early and true for finishing. Once Stash has cleared them, a
    // further exit raises nothing but still saves.
    if (OnCompleteStory.HasSubscribers()) {
        OnCompleteStory.Raise(false);
    }
    Stash();
}

void StoryController::Save() {
    // The manager is set in Init, so a call before that does nothing.
    if (_saveManager != nullptr) {
        _saveManager->Save(_saveKey);
    }
}

// Common end of both ways out of a chapter. The history is saved before the store sends its data
// to the server, and only then are the dialogs, the listeners and the active menu let go.
void StoryController::Stash() {
    Save();
    if (_storyDataHandler != nullptr) {
        _storyDataHandler->SaveSeriesDataToServer();
    }
    engine::flow::FlowInstances& flow = engine::flow::FlowInstances::For(GetEngine());
    flow.ClearSayDialogs();
    OnCompleteStory.Clear();
    flow.SetActiveMenuDialog(nullptr);
}

void StoryController::OnSavePointLoaded(const std::string& key) {
    engine::Log::Info(fmt::format("[StoryController] resumed at save point {}", key));
    // Makes LoadCoroutine skip the previous series' variables, which would overwrite the restored
    // ones, while the next line ends its wait.
    IsLoadedFromData = true;
    _loadedLastPoint = true;
}

void StoryController::OnSavePointAdded(const std::string& key, const std::string&) {
    // The event can arrive between OnEnable and Init, when neither pointer is set. The count check
    // keeps an empty history from replacing the stored one.
    if (_saveManager != nullptr && _storyDataHandler != nullptr &&
        _saveManager->NumSavePoints() > 0) {
        _saveManager->Save(_storyDataHandler->SaveHistoryKey());
        // After the write has returned: a log read after a crash tells which save points were
        // kept.
        engine::Log::Info(fmt::format("[StoryController] save point {} saved in {}", key,
                                      _storyDataHandler->SaveHistoryKey()));
    }
}

MainCharacterController* StoryController::StageHeroine() const {
    StoryStage* stage = storyStage.Get();
    return stage != nullptr ? stage->MainCharacter() : nullptr;
}

void StoryController::OnDestroy() {
    ChapterPort& port = ChapterPort::Of(GetEngine());
    // A later controller may have taken the port in its own Init; clearing without this test would
    // cut that one off.
    if (port.story == this) {
        port.story = nullptr;
    }
}

void StoryController::OnEnable() {
    // Asks the engine for the manager because `_saveManager` is still null when the component is
    // enabled before Init.
    auto& saves = engine::flow::SaveManager::For(GetEngine());
    _savePointLoaded = saves.OnSavePointLoaded.Subscribe(
        [this](const std::string& key) { OnSavePointLoaded(key); });
    _savePointAdded = saves.OnSavePointAdded.Subscribe(
        [this](const std::string& key, const std::string& description) {
            OnSavePointAdded(key, description);
        });
}

// While disabled, the controller neither writes save points nor takes a loaded one for its own.
void StoryController::OnDisable() {
    _savePointLoaded.Reset();
    _savePointAdded.Reset();
}

// Offers a debug button that ends the series just as the end screen does, with the same saving and
// the same event.
void StoryController::Update() {
    if (!StorySession::Of(GetEngine()).showDebug) {
        return;
    }
    if (auto* ui = engine::ui::UiSystem::Find()) {
        // The button is 160 wide and starts 170 before the right edge, which leaves a margin of
        // 10.
        float left = engine::CanvasWidth - 170;
        if (ui->Debug().Button({left, 60, 160, 40}, "Пропустить серию")) {
            CompleteStory();
        }
    }
}

// Creates the story object under `parent` and loads the chapter into its flowchart. Each failure
// returns an error, and once the object exists it is destroyed first, so no half-built scene stays
// under `parent`. The caller still has to run Init, which reads the character and title from the
// loaded chapter. The returned pointer is a component of the new node and lasts only as long as
// that node.
engine::Result<StoryController*> CreateStoryObject(engine::Node& parent,
                                                   std::string_view chapterText,
                                                   std::string_view chapterAddress) {
    auto built =
        engine::ui::PrefabLoader::Of(*parent.GetEngine()).Instantiate(StoryObjectPrefab, parent);
    if (!built) {
        return engine::Error{built.Message()};
    }
    engine::Node* root = *built;
    auto* controller = root->GetComponentInChildren<StoryController>();
    // Null stands for both a missing controller and a controller without a flowchart, so one check
    // covers the two.
    engine::flow::Flowchart* chart = controller != nullptr ? controller->Flowchart() : nullptr;
    if (chart == nullptr) {
        root->GetEngine()->Destroy(*root);
        return engine::Error{
            fmt::format("{}: no StoryController with a flowchart", StoryObjectPrefab)};
    }
    auto report = chart->LoadText(chapterText, chapterAddress);
    if (!report.Loaded()) {
        root->GetEngine()->Destroy(*root);
        // The error is built from the report, which is a local value, so it stays usable after the
        // object has been destroyed.
        return engine::Error{report.FatalLine(std::string(chapterAddress))};
    }
    return controller;
}

}  // namespace talebound
