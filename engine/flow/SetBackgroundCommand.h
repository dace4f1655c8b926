/*
 * Keeps the image and the fade length from Load, which reads them, until OnEnter passes them to a
 * stage.
 */
#pragma once

#include <string>

#include "engine/flow/Command.h"

namespace engine::flow {

class SetBackgroundCommand : public Command {
public:
    void Load(FieldReader& fields) override;
    void OnEnter() override;
    std::string GetSummary() const override { return _image; }

private:
    std::string _image;
    double _fadeDuration = 0;
};

}  // namespace engine::flow
