/*
 * Keeps the state of the music and sends it to an output that may be attached or replaced at any
 * time. Two fades run side by side, the clip's fade-in and the volume setting, and the output
 * hears their product. Step advances both each frame, and Push passes the result on only when it
 * changed.
 */
#include "engine/flow/MusicPlayer.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine::flow {

MusicPlayer& MusicPlayer::For(Engine& engine) {
    if (auto* player = engine.Find<MusicPlayer>()) {
        return *player;
    }
    MusicPlayer& player = engine.Provide(std::make_unique<MusicPlayer>());
    // The hook looks the player up each frame, so it never outlives it.
    Engine* owner = &engine;
    // Added only when the player is made, so it is stepped once a frame however often For is
    // called.
    engine.AddFrameHook(FramePhase::Tweens, [owner] {
        if (auto* p = owner->Find<MusicPlayer>()) {
            p->Step(MicrosToSeconds(owner->Time().unscaledDelta));
        }
    });
    return player;
}

void MusicPlayer::SetOutput(MusicOutput* output) {
    _output = output;
    // No real volume is negative, so -1 makes the next Push send its value to the new output.
    _pushed = -1;
    if (_output != nullptr && _playing) {
        _output->Play(_clip, _loop, 0);
    }
    Push();
}

void MusicPlayer::PlayMusic(const std::string& clip, bool loop, double fadeDuration,
                            double atSeconds) {
    if (_playing && clip == _clip) {
        return;
    }
    _clip = clip;
    _loop = loop;
    _playing = true;
    if (fadeDuration > 0) {
        _fadeIn = 0;
        _fadeInTime = _fadeInLeft = fadeDuration;
    } else {
        _fadeIn = 1;
        _fadeInTime = _fadeInLeft = 0;
    }
    // The volume first, so a fade-in never starts with a moment at full volume.
    _pushed = -1;
    Push();
    if (_output != nullptr) {
        _output->Play(clip, loop, atSeconds);
    }
}

void MusicPlayer::StopMusic() {
    if (!_playing) {
        return;
    }
    _playing = false;
    _clip.clear();
    // Ends a fade-in cut short, so IsFading does not keep reporting it.
    _fadeIn = 1;
    _fadeInLeft = 0;
    if (_output != nullptr) {
        _output->Stop();
    }
}

void MusicPlayer::SetAudioVolume(float volume, double duration, std::function<void()> onComplete) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    // Replaces a callback still waiting from an earlier fade, which is then not called.
    _onVolumeDone = std::move(onComplete);
    if (duration <= 0) {
        _volume = _volumeTo = volume;
        _volumeFadeLeft = 0;
        Push();
        // Taken out of the member before the call, so the callback can itself start a new fade
        // with its own callback.
        if (auto done = std::exchange(_onVolumeDone, {})) {
            done();
        }
        return;
    }
    // Starts from the current volume, so a fade begun during another continues without a jump.
    _volumeFrom = _volume;
    _volumeTo = volume;
    _volumeFadeTime = _volumeFadeLeft = duration;
}

void MusicPlayer::Step(double seconds) {
    if (_fadeInLeft > 0) {
        _fadeInLeft = std::max(0.0, _fadeInLeft - seconds);
        _fadeIn = static_cast<float>(1.0 - _fadeInLeft / _fadeInTime);
    }
    bool volumeDone = false;
    if (_volumeFadeLeft > 0) {
        _volumeFadeLeft = std::max(0.0, _volumeFadeLeft - seconds);
        // Going from 1 to 0 over 2 seconds, a first step of 0.5 leaves 1.5, so t is 0.25 and the
        // volume 0.75.
        float t = static_cast<float>(1.0 - _volumeFadeLeft / _volumeFadeTime);
        _volume = _volumeFrom + (_volumeTo - _volumeFrom) * t;
        volumeDone = _volumeFadeLeft <= 0;
    }
    Push();
    // After Push, so the output already has the final volume when the callback runs.
    if (volumeDone) {
        if (auto done = std::exchange(_onVolumeDone, {})) {
            done();
        }
    }
}

void MusicPlayer::Push() {
    float volume = OutputVolume();
    if (_output != nullptr && volume != _pushed) {
        _pushed = volume;
        _output->SetVolume(volume);
    }
}

}  // namespace engine::flow
