/*
 * Checks the audio player's fades, muting, end-of-music event, voice-over and error messages on
 * generated sine tones. Most tests drive fades by calling Update with chosen time steps, so
 * volumes can be compared with exact fractions without waiting; only the end of a clip is awaited
 * in real time. The last test attaches the player to an engine instead and lets its frames do the
 * updating.
 */
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioPlayer.h"
#include "engine/core/Log.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/TempDir.h"

namespace {

using engine::AudioPlayer;
using engine::MusicLoop;

// A mono 16-bit PCM WAV file of a sine tone.
void WriteTone(const std::filesystem::path& file, double seconds, int rate = 22050) {
    // The fraction is cut off: 0.15 s at 22050 Hz is 3307.5, so 3307 samples are written.
    auto samples = static_cast<std::uint32_t>(seconds * rate);
    std::vector<std::int16_t> pcm(samples);
    for (std::uint32_t i = 0; i < samples; ++i) {
        pcm[i] = static_cast<std::int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * i / rate));
    }
    std::ofstream out(file, std::ios::binary);
    // WAV numbers are little-endian, and these helpers write bytes as they lie in memory, so the
    // host must be little-endian too.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    std::uint32_t bytes = samples * 2;
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus the
    // samples. For short.wav that is 36 + 6614 = 6650.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    // A 16-byte format block follows: PCM, one channel, the sample rate, bytes per second, 2 bytes
    // per sample frame and 16 bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(pcm.data()), bytes);
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetTerminalOutput(false);
        engine::Log::StartCapture();
        WriteTone(dir / "long.wav", 3.0);
        WriteTone(dir / "short.wav", 0.15);
        auto made = AudioPlayer::Create(dir.Path());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use player
        // without a null check.
        ASSERT_TRUE(made.Ok()) << made.Message();
        player = std::move(made.Value());
    }
    void TearDown() override {
        // The player goes before capture stops, so anything it logs while closing stays off the
        // terminal.
        player.reset();
        engine::Log::StopCapture();
        engine::Log::SetTerminalOutput(true);
    }
    // Update in frames of 1/30 s.
    void Step(double seconds) {
        // Rounds to whole frames, so 0.5 s is 15 updates and 0 s is none.
        int frames = static_cast<int>(std::lround(seconds * 30));
        for (int i = 0; i < frames; ++i)
            player->Update(1.0 / 30);
    }

    testing_support::TempDir dir;
    std::unique_ptr<AudioPlayer> player;
};

TEST_F(AudioTest, OpensADriverEvenWithoutASoundDevice) {
    EXPECT_FALSE(player->DriverName().empty());
    EXPECT_TRUE(player->PlayMusic("long.wav").Ok());
    EXPECT_TRUE(player->IsMusicPlaying());
    EXPECT_EQ(player->CurrentMusic(), "long.wav");
}

TEST(AudioDriverTest, FallsBackToTheDummyDriverWhenTheDeviceCannotOpen) {
    engine::Log::SetTerminalOutput(false);
    engine::Log::StartCapture();
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the pointer getenv returned; afterwards saved is only
    // compared with null.
    std::string keep = saved != nullptr ? saved : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        // The inner scope destroys the player before the environment variable is put back.
        testing_support::TempDir dir;
        auto made = AudioPlayer::Create(dir.Path());
        ASSERT_TRUE(made.Ok()) << made.Message();
        EXPECT_EQ(made.Value()->DriverName(), "dummy");
    }
    if (saved != nullptr) {
        setenv("SDL_AUDIODRIVER", keep.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
    EXPECT_NE(engine::Log::Captured().find("using the dummy driver"), std::string::npos)
        << engine::Log::Captured();
    engine::Log::StopCapture();
    engine::Log::SetTerminalOutput(true);
}

TEST_F(AudioTest, VolumeFadesFollowTheTimeGiven) {
    struct Case {
        float from, to, seconds, after, expected;
    };
    // Fades are linear: in the second case 1 s of 2 s has passed, so the volume is 0.2 + 0.8 * 0.5
    // = 0.6.
    const Case cases[] = {
        {1.0f, 0.0f, 1.0f, 0.5f, 0.5f},
        {0.2f, 1.0f, 2.0f, 1.0f, 0.6f},
        {0.8f, 0.4f, 0.5f, 2.0f, 0.4f},  // a finished fade rests at its target
        {0.3f, 0.9f, 0.0f, 0.0f, 0.9f},  // no duration: at once
    };
    ASSERT_TRUE(player->PlayMusic("long.wav").Ok());
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to << " over " << c.seconds);
        player->SetMusicVolume(c.from);
        player->SetMusicVolume(c.to, c.seconds);
        // Starting a fade must not jump: until the first update the old volume holds, unless the
        // duration is zero.
        EXPECT_NEAR(player->EffectiveMusicVolume(), c.seconds > 0 ? c.from : c.to, 0.01);
        Step(c.after);
        EXPECT_NEAR(player->EffectiveMusicVolume(), c.expected, 0.02);
        // MusicVolume gives the fade's target even midway, where EffectiveMusicVolume gives what
        // is heard now.
        EXPECT_FLOAT_EQ(player->MusicVolume(), c.to);
    }
}

TEST_F(AudioTest, FadeInRisesFromSilenceAndFadeOutStopsTheMusic) {
    ASSERT_TRUE(player->PlayMusic("long.wav", MusicLoop::Forever, 1.0f, 0.8f).Ok());
    EXPECT_NEAR(player->EffectiveMusicVolume(), 0.0, 0.01);
    player->Update(0.5);
    EXPECT_NEAR(player->EffectiveMusicVolume(), 0.4, 0.01);
    player->Update(0.5);
    EXPECT_NEAR(player->EffectiveMusicVolume(), 0.8, 0.01);

    // Falling from 0.8 over 0.5 s, the volume is 0.4 after 0.25 s with the music still playing;
    // reaching zero stops it and clears the current name.
    player->StopMusic(0.5f);
    player->Update(0.25);
    EXPECT_NEAR(player->EffectiveMusicVolume(), 0.4, 0.01);
    EXPECT_TRUE(player->IsMusicPlaying());
    player->Update(0.25);
    EXPECT_FALSE(player->IsMusicPlaying());
    EXPECT_EQ(player->CurrentMusic(), "");
    // The next piece plays at the volume set before the fade-out.
    ASSERT_TRUE(player->PlayMusic("long.wav", MusicLoop::Forever, 0, player->MusicVolume()).Ok());
    EXPECT_NEAR(player->EffectiveMusicVolume(), 0.8, 0.01);
}

TEST_F(AudioTest, MuteSilencesWithoutLosingTheVolume) {
    ASSERT_TRUE(player->PlayMusic("long.wav", MusicLoop::Forever, 0, 0.6f).Ok());
    player->SetMuted(true);
    EXPECT_EQ(player->EffectiveMusicVolume(), 0.0f);
    // The fade keeps running under mute: after 0.5 s it stands at 0.6 + 0.4 * 0.5 = 0.8, which is
    // heard once the mute is lifted.
    player->SetMusicVolume(1.0f, 1.0f);
    Step(0.5);
    EXPECT_EQ(player->EffectiveMusicVolume(), 0.0f);
    player->SetMuted(false);
    EXPECT_NEAR(player->EffectiveMusicVolume(), 0.8, 0.02);
    EXPECT_TRUE(player->IsMusicPlaying());
}

TEST_F(AudioTest, MusicPlayedOnceReportsItsEnd) {
    int finished = 0;
    auto sub = player->OnMusicFinished.Subscribe([&] { ++finished; });
    ASSERT_TRUE(player->PlayMusic("short.wav", MusicLoop::Once).Ok());
    // The dummy driver plays in real time: wait (bounded) for the clip to run out.
    for (int i = 0; i < 300 && finished == 0; ++i) {
        // The bound is 300 passes of 10 ms, about 3 s, for a clip of 0.15 s.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        player->Update(0.01);
    }
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(player->IsMusicPlaying());
    EXPECT_EQ(player->CurrentMusic(), "");

    // Stopping or replacing music is not its end.
    ASSERT_TRUE(player->PlayMusic("long.wav", MusicLoop::Once).Ok());
    // Playing again while the first piece still runs replaces it, and the count must stay at 1.
    ASSERT_TRUE(player->PlayMusic("long.wav", MusicLoop::Once).Ok());
    player->StopMusic();
    player->Update(0.1);
    EXPECT_EQ(finished, 1);
}

TEST_F(AudioTest, VoiceOverPlaysAndStops) {
    ASSERT_TRUE(player->PlayVoiceOver("long.wav").Ok());
    EXPECT_TRUE(player->IsVoiceOverPlaying());
    player->StopVoiceOver();
    EXPECT_FALSE(player->IsVoiceOverPlaying());
}

TEST_F(AudioTest, MissingOrOutsideFilesAreErrorsThatNameThePath) {
    // One path is missing inside the folder, one climbs out of it and one is absolute; each error
    // must repeat the path as it was given.
    const char* paths[] = {"audio/missing.ogg", "../long.wav", "/etc/passwd"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        auto music = player->PlayMusic(path);
        EXPECT_FALSE(music.Ok());
        EXPECT_NE(music.Message().find(path), std::string::npos) << music.Message();
        auto voice = player->PlayVoiceOver(path);
        EXPECT_FALSE(voice.Ok());
        EXPECT_NE(voice.Message().find(path), std::string::npos) << voice.Message();
    }
    EXPECT_FALSE(player->IsMusicPlaying());
}

class AudioEngineTest : public testing_support::EngineTest {};

TEST_F(AudioEngineTest, FadesRunOnTheEnginesFramesInUnscaledTime) {
    testing_support::TempDir dir;
    WriteTone(dir / "long.wav", 3.0);
    // The player is local to the test, so it is destroyed before the fixture's engine.
    auto made = AudioPlayer::Create(dir.Path());
    ASSERT_TRUE(made.Ok()) << made.Message();
    auto& player = *made.Value();
    // From here the engine's frames update the player; the test makes no Update call of its own.
    player.AttachTo(engine());
    engine().SetTimeScale(0);  // a paused game still fades its music
    ASSERT_TRUE(player.PlayMusic("long.wav", MusicLoop::Forever, 1.0f, 1.0f).Ok());
    Advance(0.5);
    EXPECT_NEAR(player.EffectiveMusicVolume(), 0.5, 0.05);
    // This brings the total to 1.1 s, past the 1 s fade, so the volume has come to rest at its
    // target.
    Advance(0.6);
    EXPECT_NEAR(player.EffectiveMusicVolume(), 1.0, 0.01);
}

}  // namespace
