// Chapter JSON through the flowchart's loader (read-only use of the runtime).
#include "engine/core/Node.h"
#include "engine/flow/Flowchart.h"
#include "fuzz/FuzzEngine.h"

// The node and flowchart are made on the first case and reused, so every later text is loaded over
// what earlier cases left there. The load result is ignored, since rejected input is a normal
// outcome.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Engine& engine = fuzz::SharedEngine();
    static engine::Node& node = engine.CreateRoot("FuzzChapter");
    static engine::flow::Flowchart& flowchart = []() -> engine::flow::Flowchart& {
        auto& f = node.AddComponent<engine::flow::Flowchart>();
        f.autoStart = false;
        return f;
    }();
    (void)flowchart.LoadText(fuzz::Text(data, size), "fuzz.json");
    return 0;
}
