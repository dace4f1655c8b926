/*
 * Gives each object a process-wide id and a shared life record, which its destructor clears so
 * that handles read empty.
 */
#include "engine/core/Object.h"

#include <atomic>

#include <fmt/format.h>

namespace engine {
namespace {
std::atomic<std::uint64_t> nextId{1};
}

Object::Object() : _life(std::make_shared<ObjectLife>()), _id(nextId++) {
    _life->object = this;
}

Object::~Object() {
    _life->object = nullptr;
}

std::string Object::DebugDescription() const {
    return fmt::format("Object#{}", _id);
}

}  // namespace engine
