/*
 * Starts the binary at STORYCTL_PATH for the tests and hands back what it printed and how it
 * ended. Storyctl runs one command through the shell to its end, with input and errors in
 * temporary files. Conversation uses fork and execv with two pipes, so a test can alternate
 * ReadUntil and WriteLine before a final Finish. Bytes read but not yet returned stay in _pending,
 * which ReadUntil and Finish share.
 */
#include "tests/tools/StoryctlRun.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "tests/support/TempDir.h"

namespace storyctl_test {

// The single quotes keep spaces and $ literal for the shell; the path must not contain a single
// quote itself.
std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Sample() {
    return (testing_support::SourceDir() / "assets/samples/lighthouse.json").string();
}

Run Storyctl(const std::string& arguments, const std::string& input) {
    testing_support::TempDir dir;
    auto inputFile = dir / "stdin.txt";
    auto errorFile = dir / "stderr.txt";
    WriteFile(inputFile, input);
    // The arguments reach the shell as they are, so callers quote paths. Errors go to a file
    // because a second pipe could fill up and block the child while only the first is being read.
    std::string command = fmt::format("'{}' {} < {} 2> {}", STORYCTL_PATH, arguments,
                                      Quoted(inputFile), Quoted(errorFile));
    Run run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.output.append(buffer, n);
    }
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errors = ReadFile(errorFile);
    return run;
}

Conversation::Conversation(const std::vector<std::string>& arguments) {
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
        return;
    }
    _pid = fork();
    if (_pid == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        // The child must drop its copy of the writing end, or it would never see the end of its
        // own input.
        close(toChild[0]);
        close(toChild[1]);
        close(fromChild[0]);
        close(fromChild[1]);
        std::vector<char*> argv{const_cast<char*>(STORYCTL_PATH)};
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(STORYCTL_PATH, argv.data());
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    _input = toChild[1];
    _output = fromChild[0];
}

// After Finish only _output is left to close; without Finish the child is killed and reaped here.
Conversation::~Conversation() {
    if (_input >= 0) {
        close(_input);
    }
    if (_output >= 0) {
        close(_output);
    }
    if (_pid > 0) {
        kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
    }
}

// Returns everything up to and including text and keeps the rest: with "a\nb" pending, "\n" gives
// "a\n" and leaves "b". Silence, end of output or an error gives an empty string.
std::string Conversation::ReadUntil(const std::string& text) {
    // A minute with nothing new: the process waits for input it was not given a reason to.
    constexpr int QuietMilliseconds = 60'000;
    while (_pending.find(text) == std::string::npos) {
        pollfd ready{_output, POLLIN, 0};
        if (poll(&ready, 1, QuietMilliseconds) <= 0) {
            return {};
        }
        char buffer[4096];
        ssize_t n = read(_output, buffer, sizeof buffer);
        if (n <= 0) {
            return {};
        }
        _pending.append(buffer, static_cast<size_t>(n));
    }
    size_t end = _pending.find(text) + text.size();
    std::string head = _pending.substr(0, end);
    _pending.erase(0, end);
    return head;
}

void Conversation::WriteLine(const std::string& line) {
    std::string text = line + "\n";
    (void)!write(_input, text.data(), text.size());
}

Run Conversation::Finish() {
    // Closing comes first: a child still waiting for an answer sees the end of input and can
    // finish, which ends the read loop below.
    close(_input);
    _input = -1;
    Run run;
    run.output = std::move(_pending);
    char buffer[4096];
    ssize_t n;
    while ((n = read(_output, buffer, sizeof buffer)) > 0) {
        run.output.append(buffer, static_cast<size_t>(n));
    }
    int status = 0;
    waitpid(_pid, &status, 0);
    _pid = -1;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace storyctl_test
