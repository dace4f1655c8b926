#pragma once

#include "engine/audio/AudioPlayer.h"
#include "engine/flow/MusicPlayer.h"

namespace engine::flow {

// Sends the runtime's music to the engine's audio player. The music player does its own fades
// and hands the output one volume, so the audio player only ever sets volumes at once.
// A start time within the clip is not supported by the audio player; music starts at its top.
class AudioMusicOutput : public MusicOutput {
public:
    explicit AudioMusicOutput(AudioPlayer& player) : _player(player) {}

    void Play(const std::string& clip, bool loop, double atSeconds) override;
    void Stop() override;
    void SetVolume(float volume) override;

private:
    AudioPlayer& _player;
    float _volume = 1;
};

}  // namespace engine::flow
