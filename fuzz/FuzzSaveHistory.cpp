// The save history's stored text: read, written back, read again (read-only use of the runtime).
#include "engine/flow/SaveManager.h"
#include "fuzz/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& saves = engine::flow::SaveManager::For(fuzz::SharedEngine());
    if (saves.SetHistoryText(fuzz::Text(data, size)).Ok()) {
        std::string again = saves.HistoryText();
        (void)saves.SetHistoryText(again);
    }
    saves.ClearHistory();
    return 0;
}
