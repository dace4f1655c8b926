/*
 * Starts a program in a child process and hands its standard error to the caller line by line
 * through a pipe. The constructor forks and keeps the read end; NextLine fills a buffer from it
 * and cuts lines out. Kill and Wait reap the child, and output already written can still be read
 * afterwards.
 */
#include "tests/crash/GameProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace crash_test {

GameProcess::GameProcess(const std::string& binary, const std::vector<std::string>& args,
                         const std::filesystem::path& output) {
    int err[2];
    // Close-on-exec keeps a program started from another thread from holding this write end open,
    // which would delay the end of file here.
    if (::pipe2(err, O_CLOEXEC) != 0) {
        return;
    }
    std::vector<const char*> argv{binary.c_str()};
    for (const auto& arg : args) {
        argv.push_back(arg.c_str());
    }
    argv.push_back(nullptr);
    _pid = ::fork();
    if (_pid == 0) {
        ::dup2(err[1], STDERR_FILENO);
        int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            ::dup2(out, STDOUT_FILENO);
        }
        ::execv(binary.c_str(), const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    ::close(err[1]);
    _fd = err[0];
}

GameProcess::~GameProcess() {
    Kill();
    if (_fd >= 0) {
        ::close(_fd);
    }
}

bool GameProcess::NextLine(std::string& line, int quietSeconds, bool& quiet) {
    quiet = false;
    while (true) {
        auto end = _buffer.find('\n');
        if (end != std::string::npos) {
            line = _buffer.substr(0, end);
            _buffer.erase(0, end + 1);
            return true;
        }
        if (_ended || _fd < 0) {
            if (_buffer.empty()) {
                return false;
            }
            // A last line without a newline still counts: for "ab\ncd" the calls give "ab", "cd",
            // then false.
            line = std::move(_buffer);
            _buffer.clear();
            return true;
        }
        pollfd wanted{_fd, POLLIN, 0};
        int ready = ::poll(&wanted, 1, quietSeconds * 1000);
        if (ready == 0) {
            quiet = true;
            return false;
        }
        char chunk[4096];
        ssize_t got = ready > 0 ? ::read(_fd, chunk, sizeof chunk) : -1;
        if (got <= 0) {
            _ended = true;
        } else {
            _buffer.append(chunk, static_cast<std::size_t>(got));
        }
    }
}

void GameProcess::Kill() {
    if (_pid > 0) {
        ::kill(_pid, SIGKILL);
        Wait();
    }
}

int GameProcess::Wait() {
    if (_pid <= 0) {
        return -1;
    }
    int status = 0;
    ::waitpid(_pid, &status, 0);
    // Once reaped, the number may go to another process, which the destructor's Kill must not hit.
    _pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace crash_test
