/*
 * Checks that a MusicPlayer connected through an AudioMusicOutput drives the AudioPlayer behind
 * it: the clip, the playing state and the fading volume. Time moves by hand: Step advances the
 * music player, then Update the audio player, before the volume is read. A temporary folder serves
 * as the content root.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "engine/flow/audio/AudioMusicOutput.h"
#include "tests/support/TempDir.h"

namespace engine::flow {
namespace {

// Half a second of a quiet square wave, as 16-bit mono PCM in a WAV file.
void WriteWav(const std::filesystem::path& path) {
    const std::uint32_t rate = 8000, samples = 4000;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes of tag and size: 36 bytes of headers plus 4000 * 2
    // of samples.
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i) {
        // The sign flips every 20 samples, so a period is 40 samples, or 200 Hz at 8000 samples a
        // second.
        u16(static_cast<std::uint16_t>((i / 20) % 2 ? 1000 : -1000));
    }
}

TEST(AudioMusicOutput, TheMusicPlayerDrivesTheAudioPlayer) {
    // The 0 keeps a driver already set in the environment; otherwise SDL's dummy driver needs no
    // sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    testing_support::TempDir content;
    std::filesystem::create_directories(content / "audio");
    WriteWav(content / "audio/theme.wav");
    auto audio = AudioPlayer::Create(content.Path());
    ASSERT_TRUE(audio.Ok()) << audio.Message();
    AudioMusicOutput output(*audio.Value());
    MusicPlayer music;
    music.SetOutput(&output);

    music.PlayMusic("audio/theme.wav", true, 1.0, 0);
    EXPECT_EQ(audio.Value()->CurrentMusic(), "audio/theme.wav");
    EXPECT_TRUE(audio.Value()->IsMusicPlaying());
    // The fade-in of 1 s starts from silence, so half a second later the volume is 0.5.
    EXPECT_FLOAT_EQ(audio.Value()->MusicVolume(), 0.0f);
    music.Step(0.5);
    audio.Value()->Update(0.5);
    EXPECT_NEAR(audio.Value()->MusicVolume(), 0.5f, 1e-4f);
    music.SetAudioVolume(0.2f, 0);
    // Brings the total to 1.1 s, past the end of the fade, so the volume rests at the new 0.2.
    music.Step(0.6);
    audio.Value()->Update(0.6);
    EXPECT_NEAR(audio.Value()->MusicVolume(), 0.2f, 1e-4f);
    music.StopMusic();
    audio.Value()->Update(0.1);
    EXPECT_FALSE(audio.Value()->IsMusicPlaying());
}

TEST(AudioMusicOutput, AClipThatCannotPlayIsAWarningNotACrash) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    testing_support::TempDir content;
    auto audio = AudioPlayer::Create(content.Path());
    ASSERT_TRUE(audio.Ok()) << audio.Message();
    AudioMusicOutput output(*audio.Value());
    MusicPlayer music;
    music.SetOutput(&output);
    music.PlayMusic("../outside.ogg", true, 0, 0);
    EXPECT_FALSE(audio.Value()->IsMusicPlaying());
    EXPECT_TRUE(music.IsPlaying());  // the runtime's own state goes on; the sound is just missing
}

}  // namespace
}  // namespace engine::flow
