/*
 * Wraps the desktop services the UI needs: the clipboard, and opening web addresses in an external
 * program. Clipboard calls go to SDL while its video subsystem runs and otherwise to a string in
 * the process. OpenUrl checks the address, starts the opener and returns without waiting for it.
 */
#include "engine/ui/Platform.h"

#include <spawn.h>
#include <sys/wait.h>

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

// POSIX leaves it to the program to declare this variable; it hands our environment on to the
// opener.
extern char** environ;

namespace engine::ui {

namespace {
// Guards both g_localClipboard and g_opener.
std::mutex g_mutex;
std::string g_localClipboard;
std::string g_opener = "xdg-open";

bool VideoRunning() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}
}  // namespace

std::string Clipboard::Get() {
    if (VideoRunning()) {
        char* text = SDL_GetClipboardText();
        std::string out = text != nullptr ? text : "";
        // SDL allocates the returned text, so it must be freed with SDL's own function after the
        // copy is taken.
        SDL_free(text);
        return out;
    }
    std::lock_guard lock(g_mutex);
    return g_localClipboard;
}

void Clipboard::Set(std::string_view text) {
    if (VideoRunning()) {
        // A string_view need not end in a null character, which SDL requires.
        std::string copy(text);
        if (SDL_SetClipboardText(copy.c_str()) == 0) {
            return;
        }
    }
    std::lock_guard lock(g_mutex);
    g_localClipboard = std::string(text);
}

bool IsWebAddress(std::string_view url) {
    std::string lower;
    // Eight characters cover the longer scheme, and substr copes with shorter input. The cast
    // matters because tolower is undefined for negative char values.
    for (char c : url.substr(0, 8))
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    size_t schemeLength = lower.starts_with("https://") ? 8 : lower.starts_with("http://") ? 7 : 0;
    if (schemeLength == 0 || url.size() <= schemeLength) {
        return false;
    }
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F) {
            return false;
        }
    }
    // A host must follow the scheme.
    char first = url[schemeLength];
    return first != '/' && first != '?' && first != '#' && first != '-';
}

void SetUrlOpener(std::string program) {
    std::lock_guard lock(g_mutex);
    g_opener = std::move(program);
}

Status OpenUrl(std::string_view url) {
    if (!IsWebAddress(url)) {
        Log::Error("[OpenUrl]: refused an address that is not an http(s) web address");
        return Error{"not an http(s) web address"};
    }
    std::string program;
    {
        // The lock covers only the copy, so it is not held while the process starts.
        std::lock_guard lock(g_mutex);
        program = g_opener;
    }
    std::string address(url);
    std::vector<char*> argv{program.data(), address.data(), nullptr};
    pid_t pid = 0;
    // Looks the program up in PATH and returns an error number instead of setting errno. Success
    // means only that the opener started, not that a page was shown.
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        Log::Error("[OpenUrl]: could not start " + program);
        return Error{"could not start " + program};
    }
    // Reap the opener when it exits so that it leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return {};
}

}  // namespace engine::ui
