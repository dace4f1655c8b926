#pragma once

#include <functional>
#include <string>

namespace engine {
class Engine;
}

namespace engine::flow {

// Where the music player's sound goes; the app connects it to the audio engine. Volume is the
// product of the fades, 0 to 1.
class MusicOutput {
public:
    virtual ~MusicOutput() = default;
    virtual void Play(const std::string& clip, bool loop, double atSeconds) = 0;
    virtual void Stop() = 0;
    virtual void SetVolume(float volume) = 0;
};

// The runtime's music: one clip at a time, looping or not, an optional fade-in from silence at
// its start, and a volume that fades over time (the settings' sound switch uses it). One per
// engine, stepped each frame on unscaled time.
class MusicPlayer {
public:
    MusicPlayer() = default;

    // The engine's player, made on first use.
    static MusicPlayer& For(Engine& engine);

    void SetOutput(MusicOutput* output);

    // Plays the clip from atSeconds; a fade above 0 rises from silence to full over that long.
    // The same clip already playing is left alone.
    void PlayMusic(const std::string& clip, bool loop, double fadeDuration, double atSeconds);
    void StopMusic();
    // Fades the volume to `volume` over `duration` seconds (0: at once); onComplete after it.
    void SetAudioVolume(float volume, double duration, std::function<void()> onComplete = {});

    void Step(double seconds);

    const std::string& CurrentClip() const { return _clip; }
    bool IsPlaying() const { return _playing; }
    bool Loop() const { return _loop; }
    // The volume setting (after its fade) and what the output hears now.
    float Volume() const { return _volume; }
    float OutputVolume() const { return _volume * _fadeIn; }
    bool IsFading() const { return _volumeFadeLeft > 0 || _fadeInLeft > 0; }

private:
    void Push();

    MusicOutput* _output = nullptr;
    std::string _clip;
    bool _playing = false;
    bool _loop = true;
    float _volume = 1;
    float _volumeFrom = 1, _volumeTo = 1;
    double _volumeFadeTime = 0, _volumeFadeLeft = 0;
    std::function<void()> _onVolumeDone;
    float _fadeIn = 1;
    double _fadeInTime = 0, _fadeInLeft = 0;
    float _pushed = -1;
};

}  // namespace engine::flow
