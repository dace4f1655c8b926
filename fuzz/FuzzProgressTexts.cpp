// The stored texts of a story's progress (read-only use of the game's readers).
#include "fuzz/FuzzEngine.h"
#include "game/data/progress/ProgressTexts.h"

// Feeds the same text to each reader, then formats the parsed items and variables and parses them
// again, so the writers' output is exercised too. Results are not compared; only a crash or a
// sanitizer report marks a failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talebound::progress_text;
    std::string_view text = fuzz::Text(data, size);
    auto items = ParseAwailableItems(text, "fuzz");
    (void)ParseAwailableItems(FormatAwailableItems(items), "fuzz");
    auto variables = ParseVariables(text, "fuzz");
    (void)ParseVariables(FormatVariables(variables), "fuzz");
    (void)JoinIdentifiers(SplitIdentifiers(text));
    int value = 0;
    bool flag = false;
    (void)ParseDecimal(text, value);
    (void)ParseBool(text, flag);
    return 0;
}
