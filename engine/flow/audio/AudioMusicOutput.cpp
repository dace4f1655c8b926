/*
 * Forwards music calls to the audio player and remembers the last volume, so that a clip started
 * later begins at it.
 */
#include "engine/flow/audio/AudioMusicOutput.h"

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine::flow {

void AudioMusicOutput::Play(const std::string& clip, bool loop, double) {
    auto status = _player.PlayMusic(clip, loop ? MusicLoop::Forever : MusicLoop::Once, 0, _volume);
    // A failure is only logged; the caller gets no result.
    if (!status) {
        Log::Warning(fmt::format("music {} does not play: {}", clip, status.Message()));
    }
}

void AudioMusicOutput::Stop() {
    _player.StopMusic();
}

void AudioMusicOutput::SetVolume(float volume) {
    _volume = volume;
    _player.SetMusicVolume(volume);
}

}  // namespace engine::flow
