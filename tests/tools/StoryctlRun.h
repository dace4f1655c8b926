#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace storyctl_test {

// What one run of the real storyctl binary gave.
struct Run {
    int exitCode = -1;
    std::string output;  // standard output
    std::string errors;  // standard error
};

// Runs storyctl through the shell with the given arguments and standard input.
Run Storyctl(const std::string& arguments, const std::string& input = "");

// A real storyctl process talked to over pipes, as a program that answers what it reads would:
// each read waits for a piece of the output before the next line of input is written.
class Conversation {
public:
    explicit Conversation(const std::vector<std::string>& arguments);
    ~Conversation();
    Conversation(const Conversation&) = delete;
    Conversation& operator=(const Conversation&) = delete;

    // The output up to and including `text`, which must come before the process waits for
    // input; empty when it does not (the process waited first, ended, or gave nothing for a
    // minute, so that a fault fails the test instead of hanging it).
    std::string ReadUntil(const std::string& text);
    void WriteLine(const std::string& line);
    // Closes the input and waits for the end: the rest of the output and the exit code.
    Run Finish();

private:
    int _pid = -1;
    int _input = -1;
    int _output = -1;
    std::string _pending;
};

// The path in single quotes for the shell.
std::string Quoted(const std::filesystem::path& path);
// Writes `text` to `path`, making its folders.
void WriteFile(const std::filesystem::path& path, const std::string& text);
std::string ReadFile(const std::filesystem::path& path);
// The project's sample chapter.
std::string Sample();

}  // namespace storyctl_test
