#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/core/Event.h"
#include "engine/core/Result.h"

// SDL_mixer's own spelling of the type, declared here to keep its header out of ours.
typedef struct _Mix_Music Mix_Music;  // NOLINT(bugprone-reserved-identifier)
struct Mix_Chunk;

namespace engine {

class Engine;

// How a piece of music starts.
enum class MusicLoop { Once, Forever };

// Music and sound clips through SDL2_mixer. With no sound device it opens SDL's dummy driver, so
// everything works (and can be tested) in silence. Volumes are 0..1. Fades are stepped by Update,
// in the seconds it is given, so they follow the engine's unscaled time rather than the sound
// card's. Paths are relative to the content root and may not leave it. Main thread only.
class AudioPlayer {
public:
    // Opens the audio device (or the dummy driver). Fails only when neither can be opened.
    static Result<std::unique_ptr<AudioPlayer>> Create(std::filesystem::path contentRoot);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // Replaces the music. With fadeInSeconds > 0 the volume rises from 0 to `volume`.
    Status PlayMusic(const std::string& path, MusicLoop loop = MusicLoop::Forever,
                     float fadeInSeconds = 0, float volume = 1);
    // Stops the music, at once or after fading it out.
    void StopMusic(float fadeOutSeconds = 0);
    // Moves the music volume to `volume` over `seconds` (at once when seconds <= 0).
    void SetMusicVolume(float volume, float seconds = 0);
    float MusicVolume() const { return _volume; }
    bool IsMusicPlaying() const;
    // The path of the music playing or fading, or empty.
    const std::string& CurrentMusic() const { return _musicPath; }
    // Raised (from Update) when a piece played Once comes to its end.
    Event<> OnMusicFinished;

    // Plays a clip (a voice-over) on its own channel; a clip already playing there is cut off.
    Status PlayVoiceOver(const std::string& path, float volume = 1);
    void StopVoiceOver();
    bool IsVoiceOverPlaying() const;

    // Silences everything without losing the volumes set; the settings screen's sound switch.
    void SetMuted(bool muted);
    bool Muted() const { return _muted; }

    // Advances fades by `seconds` and reports finished music; call once per frame.
    void Update(double seconds);
    // Steps Update from the engine's frames with their unscaled time. The hook is removed when
    // this player goes away.
    void AttachTo(Engine& engine);

    // "pulseaudio", "alsa", "dummy"...
    const std::string& DriverName() const { return _driver; }
    // The volume the mixer is playing music at, after fades and mute (0..1).
    float EffectiveMusicVolume() const;

private:
    AudioPlayer() = default;
    std::optional<std::filesystem::path> Resolve(const std::string& path) const;
    void ApplyVolumes();
    void FreeMusic();

    std::filesystem::path _root;
    bool _open = false;
    std::string _driver;
    Mix_Music* _music = nullptr;
    std::string _musicPath;
    float _volume = 1;   // what the caller set, or where a fade is heading
    float _current = 1;  // where the fade is now
    float _fadeFrom = 1;
    float _fadeSeconds = 0;  // length of the fade in progress; 0 when none
    float _fadeElapsed = 0;
    bool _stopAfterFade = false;
    float _voiceVolume = 1;
    bool _muted = false;
    Mix_Chunk* _voice = nullptr;
    std::string _voicePath;
    Engine* _engine = nullptr;
    std::weak_ptr<const void> _engineAlive;
    int _hook = 0;
};

}  // namespace engine
