#pragma once

#include <string_view>

namespace talebound {

// One tagged line of an advert placement: the tag in cyan, the message in yellow.
void LogAdMessage(std::string_view tag, std::string_view message);

}  // namespace talebound
