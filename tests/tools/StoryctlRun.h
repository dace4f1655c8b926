#pragma once

#include <filesystem>
#include <string>

namespace storyctl_test {

// What one run of the real storyctl binary gave.
struct Run {
    int exitCode = -1;
    std::string output;  // standard output
    std::string errors;  // standard error
};

// Runs storyctl through the shell with the given arguments and standard input.
Run Storyctl(const std::string& arguments, const std::string& input = "");

// The path in single quotes for the shell.
std::string Quoted(const std::filesystem::path& path);
// Writes `text` to `path`, making its folders.
void WriteFile(const std::filesystem::path& path, const std::string& text);
std::string ReadFile(const std::filesystem::path& path);
// The project's sample chapter.
std::string Sample();

}  // namespace storyctl_test
