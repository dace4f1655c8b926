#pragma once

#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace crash_test {

// One run of a program with its standard error read line by line as it comes (standard output
// goes to a file). Destroying a run that is still going kills it.
class GameProcess {
public:
    GameProcess(const std::string& binary, const std::vector<std::string>& args,
                const std::filesystem::path& output);
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool Started() const { return _pid > 0; }
    // The next line the program wrote to standard error; false at its end, or when nothing came
    // for `quietSeconds` (a hung program).
    bool NextLine(std::string& line, int quietSeconds, bool& quiet);
    void Kill();
    // The exit code; -1 when it was killed by a signal.
    int Wait();

private:
    pid_t _pid = -1;
    int _fd = -1;
    std::string _buffer;
    bool _ended = false;
};

}  // namespace crash_test
