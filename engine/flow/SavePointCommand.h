#pragma once

#include <string>

#include "engine/flow/Command.h"

namespace engine::flow {

// Records a save point with the save manager.
class SavePointCommand : public Command {
public:
    void Load(FieldReader& fields) override;
    void OnEnter() override;
    std::string GetSummary() const override;

private:
    std::string _key;
    std::string _description;
};

}  // namespace engine::flow
