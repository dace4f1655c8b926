#pragma once

#include <string>
#include <vector>

#include "engine/flow/Command.h"
#include "engine/flow/Operand.h"
#include "game/character/model/EmotionType.h"
#include "game/character/presenter/Stat.h"

namespace talebound {

// Hands the heroine her stats and the variable of her name, for the stats screen and for what
// travels into the next series.
class SetStatsCommand : public engine::flow::Command {
public:
    void Load(engine::flow::FieldReader& fields) override;
    void OnEnter() override;
    std::string GetSummary() const override;
    bool HasReference(const engine::flow::Variable& variable) const override;

    const std::vector<Stat>& Stats() const { return _stats; }

private:
    engine::flow::TextOperand _characterName;
    std::vector<Stat> _stats;
};

// Changes the heroine's emotion, by kind or, for Custom, by identifier.
class SetEmotionCommand : public engine::flow::Command {
public:
    void Load(engine::flow::FieldReader& fields) override;
    void OnEnter() override;
    std::string GetSummary() const override;

private:
    EmotionType _emotion = EmotionType::Normal;
    std::string _emotionId;
};

// Adds items to what the heroine may wear in this story.
class UnlockAwailableItemsCommand : public engine::flow::Command {
public:
    void Load(engine::flow::FieldReader& fields) override;
    void OnEnter() override;
    std::string GetSummary() const override;

private:
    // Only for the authoring view, which offers its identifiers.
    std::string _itemCollection;
    std::vector<std::string> _awailableItemsId;
};

}  // namespace talebound
