#include "engine/flow/LoadReport.h"

#include <fmt/format.h>

namespace engine::flow {

std::string Diagnostic::Format(const std::string& file) const {
    if (block.empty()) {
        return fmt::format("{}: {}", file, message);
    }
    if (command < 0) {
        return fmt::format("{}:{}: {}", file, block, message);
    }
    return fmt::format("{}:{}:{} {}: {}", file, block, command, commandType, message);
}

std::vector<std::string> LoadReport::Lines(const std::string& file) const {
    std::vector<std::string> lines;
    if (!fatal.empty()) {
        lines.push_back(fmt::format("{}: {}", file, fatal));
    }
    for (const auto& problem : problems) {
        lines.push_back(problem.Format(file));
    }
    return lines;
}

}  // namespace engine::flow
