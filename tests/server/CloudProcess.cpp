/*
 * Runs the server binary as a child with fork and execv, learns its port from the first line it
 * prints, and ends it with a signal. The constructor returns once the port is known or the start
 * has failed; after a failure StartError holds the reason and Running is false. StopWith reaps the
 * child and forgets its pid, and both the failed start and the destructor go through it.
 */
#include "tests/server/CloudProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace testing_support {

CloudProcess::CloudProcess(const std::string& dataDir, const std::vector<std::string>& extraArgs)
    : _stderrFile(dataDir + "/stderr.log") {
    std::vector<std::string> args = {TB_CLOUD_BIN, "--listen", "127.0.0.1:0", "--data-dir",
                                     dataDir};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    int out[2];
    if (::pipe(out) != 0) {
        _error = "pipe failed";
        return;
    }
    _pid = ::fork();
    if (_pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        // Appending keeps the output of an earlier server on the same data directory, so Stderr
        // then returns both runs.
        int err = ::open(_stderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ::dup2(err, STDERR_FILENO);
        ::close(out[0]);
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // The server prints "talebound-cloud listening on HOST:PORT (...)" once it is bound.
    std::string line;
    char c;
    pollfd p{out[0], POLLIN, 0};
    // The 60 seconds are allowed for each byte, not for the whole line; a child that dies early
    // ends the loop because read returns 0.
    while (line.find('\n') == std::string::npos && ::poll(&p, 1, 60000) > 0 &&
           ::read(out[0], &c, 1) == 1)
        line += c;
    ::close(out[0]);
    auto colon = line.rfind(':', line.find(" ("));
    if (line.rfind("talebound-cloud listening on ", 0) != 0 || colon == std::string::npos) {
        _error = "talebound-cloud did not start: " + Stderr();
        StopWith(SIGKILL);
        return;
    }
    _port = std::stoi(line.substr(colon + 1));
}

CloudProcess::~CloudProcess() {
    if (_pid > 0)
        StopWith(SIGKILL);
}

int CloudProcess::StopWith(int signal) {
    if (_pid <= 0)
        return -1;
    ::kill(_pid, signal);
    int status = 0;
    ::waitpid(_pid, &status, 0);
    // Without a pid a second call returns -1 instead of signalling a process that may have reused
    // the number.
    _pid = -1;
    return status;
}

std::string CloudProcess::Stderr() const {
    std::ifstream in(_stderrFile);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace testing_support
