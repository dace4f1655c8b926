#pragma once

#include <string>

namespace engine::flow {

class Block;

// A command whose text can be translated: string tables read and replace its standard text under
// its string identifier.
class LocalizableCommand {
public:
    virtual ~LocalizableCommand() = default;
    virtual std::string GetStandardText() const = 0;
    virtual void SetStandardText(const std::string& text) = 0;
    // Notes for translators.
    virtual std::string GetDescription() const = 0;
    // The key of the text in string tables, unique within the chapter.
    virtual std::string GetStringId() const = 0;
};

// A command that may start a block; the authoring view follows it.
class BlockCaller {
public:
    virtual ~BlockCaller() = default;
    virtual bool MayCallBlock(const Block& block) const = 0;
};

}  // namespace engine::flow
