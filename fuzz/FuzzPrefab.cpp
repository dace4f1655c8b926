// Prefabs: a JSON node tree built with the engine's component types and then destroyed.
#include "engine/core/Node.h"
#include "engine/ui/PrefabLoader.h"
#include "engine/ui/UiSystem.h"
#include "fuzz/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Engine& engine = fuzz::SharedEngine();
    static engine::ui::UiSystem& ui = engine::ui::UiSystem::Install(engine);
    static engine::Node& parent = engine.CreateRoot("FuzzRoot");
    auto built = engine::ui::PrefabLoader::Of(engine).InstantiateText(fuzz::Text(data, size),
                                                                      "fuzz.json", parent);
    if (built.Ok()) {
        (void)ui.BuildFrame();  // lays out and draws what was built
        engine.Destroy(**built);
    }
    fuzz::Step();
    return 0;
}
