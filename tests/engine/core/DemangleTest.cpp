/*
 * Pins the exact spelling of demangled names, default template arguments and the space in "> >"
 * included; text that cannot be demangled comes back unchanged.
 */
#include "engine/core/Demangle.h"

#include <gtest/gtest.h>

#include "engine/core/Node.h"

namespace engine {
namespace {

TEST(DemangleTest, NamesTypesAsTheSourceSpellsThem) {
    EXPECT_EQ(TypeName<bool>(), "bool");
    EXPECT_EQ(TypeName<Node>(), "engine::Node");
    EXPECT_EQ(TypeName<std::vector<int>>(), "std::vector<int, std::allocator<int> >");
    EXPECT_EQ(Demangle("not a mangled name"), "not a mangled name");
}

}  // namespace
}  // namespace engine
