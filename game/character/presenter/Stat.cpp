/*
 * Turns a stat into its stored record. Without a bound variable, the display name serves as the
 * key and Integer as the type.
 */
#include "game/character/presenter/Stat.h"

namespace talebound {

StoryData Stat::GetStoryData() const {
    const engine::flow::Variable* variable = value.BoundVariable();
    StoryData data;
    data.Name = variable != nullptr ? variable->key : name;
    data.Value = std::to_string(value.Get());
    data.DataType = StoryData::GetDataType(
        variable != nullptr ? variable->type : engine::flow::VariableType::Integer);
    return data;
}

}  // namespace talebound
