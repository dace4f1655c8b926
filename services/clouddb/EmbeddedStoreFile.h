#pragma once

#include <filesystem>
#include <string>

namespace services {

// Why the embedded cloud's SQLite file cannot be used as it stands (it is not a database, or
// its pages fail the quick check), or empty when it reads well or does not exist yet.
std::string UnreadableReason(const std::filesystem::path& file);

// Moves an unreadable embedded cloud database aside, with one error line naming the file, the
// reason and where it went, so that the cloud starts on a fresh file instead of staying off on
// every later run. Returns false only when the file is unreadable and could not be moved.
bool SetAsideWhenUnreadable(const std::filesystem::path& file, std::string& error);

}  // namespace services
