/*
 * Checks where log text goes and in what form: colour markup stays as written in the file, while
 * terminal text has it turned into ANSI codes or removed. The log is reached through static calls,
 * so its settings are shared by the tests in this process.
 */
#include "engine/core/Log.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

namespace {

TEST(Log, KeepsColourMarkupInTheFileAndShowsAnsiOnATerminal) {
    testing_support::TempDir dir;
    engine::Log::SetTerminalOutput(false);
    ASSERT_TRUE(engine::Log::OpenFile(dir / "logs" / "talebound.log"));
    engine::Log::Info("<color=#FF6666>[REWARD]</color><color=#7F7F7F>: granted</color>");
    // Closed before reading, so that no buffered text is missing from the file.
    engine::Log::CloseFile();

    std::ifstream in(dir / "logs" / "talebound.log");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "<color=#FF6666>[REWARD]</color><color=#7F7F7F>: granted</color>\n");

    // 0x66 is 102, which gives the 24-bit colour sequence 255;102;102.
    EXPECT_EQ(engine::Log::ToTerminal("<color=#FF6666>x</color> y", true),
              "\x1b[38;2;255;102;102mx\x1b[0m y");
    EXPECT_EQ(engine::Log::ToTerminal("<color=#FF6666>x</color> y", false), "x y");
    EXPECT_EQ(engine::Log::ToTerminal("no markup <b>", true), "no markup <b>");
}

TEST(Log, CaptureSeesLevelsInOrder) {
    engine::Log::SetTerminalOutput(false);
    engine::Log::StartCapture();
    engine::Log::Info("a");
    engine::Log::Warning("b");
    engine::Log::Error("c");
    // Info lines carry no prefix; the other two levels name themselves.
    EXPECT_EQ(engine::Log::Captured(), "a\nwarning: b\nerror: c\n");
    engine::Log::StopCapture();
}

}  // namespace
