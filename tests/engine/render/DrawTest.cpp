#include "tests/engine/render/RenderTestSupport.h"

namespace render_test {
namespace {

using engine::Color;
using engine::DrawList;
using engine::Rect;

TEST_F(RenderTest, Smoke) {
    DrawList list;
    list.AddRect({100, 100, 200, 300}, {1, 0, 0, 1});
    list.AddGradient({400, 100, 300, 600}, {0, 0, 1, 1}, {0, 1, 0, 1}, false);
    engine::TextStyle style;
    style.color = Color::White();
    list.AddText({100, 1200, 800, 400}, "Hello <b>world</b> Привет <color=#ff8000>мир</color> and a long line", style);
    auto shot = Shoot(list, {0.2f, 0.2f, 0.2f, 1});
    EXPECT_TRUE(Near(AtCanvas(*shot, 150, 150), {255, 0, 0, 255}));
}

}  // namespace
}  // namespace render_test
