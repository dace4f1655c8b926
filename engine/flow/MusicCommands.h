/*
 * Declares the chapter commands that start and stop music and set its volume. The defaults here
 * match those Load uses for absent fields.
 */
#pragma once

#include <string>

#include "engine/flow/Command.h"

namespace engine::flow {

// Commands of the music player.

class PlayMusicCommand : public Command {
public:
    void Load(FieldReader& fields) override;
    void OnEnter() override;
    std::string GetSummary() const override { return _clip; }

private:
    std::string _clip;
    bool _loop = true;
    // In seconds; at 0 the clip starts without a fade-in.
    double _fadeDuration = 0;
    double _atTime = 0;
};

class StopMusicCommand : public Command {
public:
    void OnEnter() override;
    std::string GetSummary() const override { return "Stop the music"; }
};

class SetMusicVolumeCommand : public Command {
public:
    void Load(FieldReader& fields) override;
    void OnEnter() override;
    std::string GetSummary() const override;

private:
    // Kept as loaded, even outside 0 to 1.
    float _volume = 1;
    double _fadeDuration = 1;
    bool _waitUntilFinished = false;
};

}  // namespace engine::flow
