#include "tests/tools/StoryctlRun.h"

#include <sys/wait.h>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "tests/support/TempDir.h"

namespace storyctl_test {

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

}  // namespace storyctl_test
