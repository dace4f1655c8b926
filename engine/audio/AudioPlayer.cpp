/*
 * Plays one piece of music and one voice-over clip at a time through SDL2_mixer, holding the
 * loaded data for each and freeing it when it is replaced or stopped. Calls change the volume
 * fields, and ApplyVolumes alone turns them into mixer volumes. Update moves a fade along and
 * picks up the flag that the mixer's audio thread sets when music ends, so freeing the piece and
 * raising the event stay on the caller's thread. AttachTo has an engine call Update each frame;
 * without it the owner must do so, or fades and endings stand still.
 */
#include "engine/audio/AudioPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Set by SDL2_mixer on its audio thread when music ends or is halted.
std::atomic<bool> MusicEnded{false};

// Does no more than set the flag: SDL2_mixer functions must not be called from this callback, so
// Update does the rest.
void SDLCALL OnMixerMusicFinished() {
    MusicEnded.store(true, std::memory_order_release);
}

constexpr int VoiceChannel = 0;

// Maps 0..1 onto SDL2_mixer's 0..128, rounding to the nearest step: 0.5 gives 64, and 1.5 is
// clamped to 128.
int MixerVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

bool OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // Undoes the init above, so a failed try leaves SDL's audio subsystem as it was and the
        // next try can pick another driver.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

}  // namespace

Result<std::unique_ptr<AudioPlayer>> AudioPlayer::Create(std::filesystem::path contentRoot) {
    std::unique_ptr<AudioPlayer> player(new AudioPlayer());
    player->_root = std::move(contentRoot);
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (!OpenDevice()) {
        // Copied now, because the second attempt can overwrite SDL's error text.
        std::string why = SDL_GetError();
        // Overrides SDL_AUDIODRIVER too: whatever the environment asked for did not open.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        bool opened = OpenDevice();
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (!opened) {
            return Error{fmt::format("No audio, not even the dummy driver: {}", SDL_GetError())};
        }
        Log::Warning(fmt::format("Audio: no sound device ({}); using the dummy driver", why));
    }
    player->_open = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    player->_driver = driver != nullptr ? driver : "unknown";
    Log::Info(fmt::format("Audio: {}", player->_driver));
    Mix_AllocateChannels(8);
    Mix_ReserveChannels(1);  // the voice-over channel is never taken by other sounds
    MusicEnded.store(false);
    Mix_HookMusicFinished(OnMixerMusicFinished);
    return player;
}

AudioPlayer::~AudioPlayer() {
    if (_engine != nullptr && _hook != 0 && !_engineAlive.expired()) {
        _engine->RemoveFrameHook(_hook);
    }
    // Create failed before a device was open, so there is only Mix_Init to undo.
    if (!_open) {
        Mix_Quit();
        return;
    }
    Mix_HookMusicFinished(nullptr);
    Mix_HaltChannel(-1);
    FreeMusic();
    if (_voice != nullptr)
        Mix_FreeChunk(_voice);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Judges the path by its text alone and does not look whether the file exists. Any ".." part is
// refused, even in "a/../b.ogg", which would end up inside the root.
std::optional<std::filesystem::path> AudioPlayer::Resolve(const std::string& path) const {
    std::filesystem::path relative(path);
    if (path.empty() || relative.is_absolute() || relative.has_root_name())
        return std::nullopt;
    for (const auto& part : relative) {
        if (part == "..")
            return std::nullopt;
    }
    return _root / relative;
}

void AudioPlayer::FreeMusic() {
    if (_music != nullptr) {
        Mix_HaltMusic();
        Mix_FreeMusic(_music);
        _music = nullptr;
    }
    // Halting raises the mixer's finished hook; that is not the piece coming to its end.
    MusicEnded.store(false, std::memory_order_release);
    _musicPath.clear();
    _fadeSeconds = 0;
    _stopAfterFade = false;
}

Status AudioPlayer::PlayMusic(const std::string& path, MusicLoop loop, float fadeInSeconds,
                              float volume) {
    auto file = Resolve(path);
    if (!file)
        return Error{fmt::format("Music {}: the path must stay inside the content folder", path)};
    // Loaded before FreeMusic, so a missing or unreadable file leaves the current piece playing.
    Mix_Music* music = Mix_LoadMUS(file->string().c_str());
    if (music == nullptr) {
        std::string message = fmt::format("Music {}: {}", path, Mix_GetError());
        Log::Error(message);
        return Error{message};
    }
    FreeMusic();
    _music = music;
    _musicPath = path;
    _volume = std::clamp(volume, 0.0f, 1.0f);
    if (fadeInSeconds > 0) {
        _current = 0;
        _fadeFrom = 0;
        _fadeSeconds = fadeInSeconds;
        _fadeElapsed = 0;
    } else {
        _current = _volume;
    }
    ApplyVolumes();
    if (Mix_PlayMusic(_music, loop == MusicLoop::Forever ? -1 : 1) != 0) {
        std::string message = fmt::format("Music {}: {}", path, Mix_GetError());
        Log::Error(message);
        FreeMusic();
        return Error{message};
    }
    return {};
}

void AudioPlayer::StopMusic(float fadeOutSeconds) {
    if (_music == nullptr)
        return;
    if (fadeOutSeconds <= 0) {
        FreeMusic();
        return;
    }
    // SetMusicVolume would leave _volume at 0, and it clears _stopAfterFade, so the flag has to be
    // set after the call.
    float keep = _volume;
    SetMusicVolume(0, fadeOutSeconds);
    _volume = keep;  // the next piece plays at the volume set before the fade-out
    _stopAfterFade = true;
}

void AudioPlayer::SetMusicVolume(float volume, float seconds) {
    _volume = std::clamp(volume, 0.0f, 1.0f);
    _stopAfterFade = false;
    if (seconds > 0) {
        // Starts from where the volume is now, so a fade begun in the middle of another does not
        // jump.
        _fadeFrom = _current;
        _fadeSeconds = seconds;
        _fadeElapsed = 0;
    } else {
        _current = _volume;
        _fadeSeconds = 0;
    }
    ApplyVolumes();
}

bool AudioPlayer::IsMusicPlaying() const {
    return _music != nullptr && Mix_PlayingMusic() != 0;
}

float AudioPlayer::EffectiveMusicVolume() const {
    return static_cast<float>(Mix_VolumeMusic(-1)) / static_cast<float>(MIX_MAX_VOLUME);
}

void AudioPlayer::ApplyVolumes() {
    Mix_VolumeMusic(_muted ? 0 : MixerVolume(_current));
    // Channel -1 means all of them, the voice channel included, so its own volume has to be set
    // afterwards.
    Mix_Volume(-1, _muted ? 0 : MIX_MAX_VOLUME);
    if (!_muted)
        Mix_Volume(VoiceChannel, MixerVolume(_voiceVolume));
}

Status AudioPlayer::PlayVoiceOver(const std::string& path, float volume) {
    auto file = Resolve(path);
    if (!file)
        return Error{fmt::format("Sound {}: the path must stay inside the content folder", path)};
    Mix_Chunk* chunk = Mix_LoadWAV(file->string().c_str());
    if (chunk == nullptr) {
        std::string message = fmt::format("Sound {}: {}", path, Mix_GetError());
        Log::Error(message);
        return Error{message};
    }
    StopVoiceOver();
    _voice = chunk;
    _voicePath = path;
    _voiceVolume = std::clamp(volume, 0.0f, 1.0f);
    ApplyVolumes();
    if (Mix_PlayChannel(VoiceChannel, _voice, 0) < 0) {
        std::string message = fmt::format("Sound {}: {}", path, Mix_GetError());
        Log::Error(message);
        StopVoiceOver();
        return Error{message};
    }
    return {};
}

void AudioPlayer::StopVoiceOver() {
    Mix_HaltChannel(VoiceChannel);
    if (_voice != nullptr) {
        Mix_FreeChunk(_voice);
        _voice = nullptr;
    }
    _voicePath.clear();
}

bool AudioPlayer::IsVoiceOverPlaying() const {
    return _voice != nullptr && Mix_Playing(VoiceChannel) != 0;
}

void AudioPlayer::SetMuted(bool muted) {
    _muted = muted;
    ApplyVolumes();
}

void AudioPlayer::Update(double seconds) {
    if (_fadeSeconds > 0) {
        _fadeElapsed += static_cast<float>(seconds);
        float t = std::min(_fadeElapsed / _fadeSeconds, 1.0f);
        float target = _stopAfterFade ? 0.0f : _volume;
        // Going from 1 to 0.5 over 2 seconds, t is 0.25 after half a second and _current is 1 -
        // 0.5 * 0.25 = 0.875.
        _current = _fadeFrom + (target - _fadeFrom) * t;
        if (t >= 1) {
            _fadeSeconds = 0;
            if (_stopAfterFade) {
                float keep = _volume;
                FreeMusic();
                _current = _volume = keep;
            }
        }
        ApplyVolumes();
    }
    // The exchange uses up the flag even when the other tests fail. Asking the mixer as well keeps
    // a late flag from an earlier piece from ending one that is playing.
    if (MusicEnded.exchange(false, std::memory_order_acq_rel) && _music != nullptr &&
        Mix_PlayingMusic() == 0) {
        // Freed before the event, so a listener can start the next piece without having it freed
        // here.
        FreeMusic();
        OnMusicFinished.Raise();
    }
}

void AudioPlayer::AttachTo(Engine& engine) {
    // The hook calls this player, so attaching again must first drop the old one, or fades would
    // step twice per frame.
    if (_engine != nullptr && _hook != 0 && !_engineAlive.expired())
        _engine->RemoveFrameHook(_hook);
    _engine = &engine;
    _engineAlive = engine.Alive();
    _hook = engine.AddFrameHook(FramePhase::Tweens, [this] {
        Update(static_cast<double>(_engine->Time().unscaledDelta) / 1e6);
    });
}

}  // namespace engine
