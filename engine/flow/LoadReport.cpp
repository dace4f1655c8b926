/*
 * Turns load problems into lines of text that start with the file name and narrow the place down
 * as far as it is known. Lines puts the fatal problem first and returns an empty list when nothing
 * was found.
 */
#include "engine/flow/LoadReport.h"

#include <fmt/format.h>

namespace engine::flow {

std::string Diagnostic::Format(const std::string& file) const {
    if (block.empty()) {
        return fmt::format("{}: {}", file, message);
    }
    // A negative index means the block itself is at fault, so no command is named.
    if (command < 0) {
        return fmt::format("{}:{}: {}", file, block, message);
    }
    return fmt::format("{}:{}:{} {}: {}", file, block, command, commandType, message);
}

std::string LoadReport::FatalLine(const std::string& file) const {
    if (fatalLine > 0) {
        return fmt::format("{}:{}:{}: {}", file, fatalLine, fatalColumn, fatal);
    }
    return fmt::format("{}: {}", file, fatal);
}

std::vector<std::string> LoadReport::Lines(const std::string& file) const {
    std::vector<std::string> lines;
    if (!fatal.empty()) {
        lines.push_back(FatalLine(file));
    }
    for (const auto& problem : problems) {
        lines.push_back(problem.Format(file));
    }
    return lines;
}

}  // namespace engine::flow
