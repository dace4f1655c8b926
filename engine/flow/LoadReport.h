#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine::flow {

// One problem found while loading a chapter: where it is and what is wrong.
struct Diagnostic {
    std::string block;        // empty for problems of the chapter as a whole
    int command = -1;         // index in the block, -1 for problems of the block
    std::string commandType;  // the command's type name
    std::string message;

    // "file:block:command: message", with the parts that apply.
    std::string Format(const std::string& file) const;
};

// What loading a chapter found. A chapter with problems still loads as far as it can: unknown
// commands become no-ops and missing references stay empty, so a bad chapter never crashes play.
struct LoadReport {
    // Set when the text is not a chapter at all (not JSON, no blocks); nothing was loaded then.
    std::string fatal;
    // Where in the text the fatal problem is, counted from 1 (a text that is not JSON); 0 when
    // it has no one place.
    std::size_t fatalLine = 0;
    std::size_t fatalColumn = 0;
    std::vector<Diagnostic> problems;

    bool Loaded() const { return fatal.empty(); }
    bool Clean() const { return fatal.empty() && problems.empty(); }
    // "file:line:column: fatal" (or "file: fatal") first, then one line per problem.
    std::vector<std::string> Lines(const std::string& file) const;
    // The fatal problem's line, as Lines gives it.
    std::string FatalLine(const std::string& file) const;
};

}  // namespace engine::flow
