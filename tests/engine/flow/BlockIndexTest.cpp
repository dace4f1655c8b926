#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/flow/Block.h"
#include "engine/flow/BlockIndex.h"
#include "engine/flow/Flowchart.h"

namespace engine::flow {
namespace {

// Names as chapters write them: runs that differ in their last characters only, long ones past
// one and two words of eight bytes, and the empty name. The index grows past what it reserved.
TEST(BlockIndex, FindsEveryBlockByItsNameAndNoOther) {
    Flowchart flowchart;
    std::vector<std::string> names = {"", "a", "Scene", "Start"};
    for (int i = 0; i < 3000; ++i) {
        names.push_back("Scene" + std::to_string(i));
        names.push_back("chapter-two/the-long-way-round-" + std::to_string(i));
    }
    std::vector<std::unique_ptr<Block>> blocks;
    BlockIndex index;
    index.Reserve(10);
    for (const auto& name : names) {
        blocks.push_back(std::make_unique<Block>(flowchart, name));
        ASSERT_EQ(index.Find(name), nullptr) << name;
        index.Add(*blocks.back());
    }
    for (const auto& block : blocks) {
        EXPECT_EQ(index.Find(block->Name()), block.get()) << block->Name();
    }
    for (const char* absent :
         {"Scene3000", "scene1", "Scene01", "b", "chapter-two/the-long-way-round-",
          "chapter-two/the-long-way-round-30000"}) {
        EXPECT_EQ(index.Find(absent), nullptr) << absent;
    }
    index.Clear();
    EXPECT_EQ(index.Find("Scene1"), nullptr);
    index.Add(*blocks[5]);
    EXPECT_EQ(index.Find(blocks[5]->Name()), blocks[5].get());
}

}  // namespace
}  // namespace engine::flow
