// The localisation table's CSV, loaded by the game's manager and looked up (read-only use).
#include "engine/core/Node.h"
#include "fuzz/FuzzEngine.h"
#include "game/ui/localization/UILocalizationManager.h"

// One manager serves all cases, so the table text is replaced before each LoadCsv. Every language
// found is selected and asked for a plain key and an empty one; the raw input also goes straight
// to the line splitter, whatever the table loader made of it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Engine& engine = fuzz::SharedEngine();
    static engine::Node& node = engine.CreateRoot("FuzzLocalization");
    static auto& manager = node.AddComponent<talebound::UILocalizationManager>();
    manager.csvFile = std::string(fuzz::Text(data, size));
    manager.LoadCsv();
    for (const auto& code : manager.Languages()) {
        manager.SetLanguage(code);
        (void)manager.Get("Play");
        (void)manager.Get("");
    }
    (void)talebound::UILocalizationManager::SplitCsvLine(fuzz::Text(data, size));
    fuzz::Step();
    return 0;
}
