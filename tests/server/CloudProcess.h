#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

// talebound-cloud as a child process on a free port of 127.0.0.1. Its standard error goes to a
// file that tests read to check what was logged.
class CloudProcess {
public:
    explicit CloudProcess(const std::string& dataDir,
                          const std::vector<std::string>& extraArgs = {});
    ~CloudProcess();  // SIGKILL if still running
    CloudProcess(const CloudProcess&) = delete;
    CloudProcess& operator=(const CloudProcess&) = delete;

    bool Running() const { return _pid > 0; }
    int Port() const { return _port; }
    const std::string& StartError() const { return _error; }
    // Sends the signal and waits for the exit; the exit status as waitpid gives it.
    int StopWith(int signal);
    std::string Stderr() const;

private:
    std::string _stderrFile;
    pid_t _pid = -1;
    int _port = 0;
    std::string _error;
};

}  // namespace testing_support
