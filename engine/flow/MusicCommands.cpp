/*
 * Lets a chapter control the engine's one MusicPlayer. Each command reads its fields in Load,
 * looks the player up on entry and then calls Continue. Only the volume command can put that off,
 * until the fades have ended.
 */
#include "engine/flow/MusicCommands.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/flow/Block.h"
#include "engine/flow/FieldReader.h"
#include "engine/flow/FlowInstances.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/MusicPlayer.h"

namespace engine::flow {

void PlayMusicCommand::Load(FieldReader& fields) {
    _clip = fields.Text("clip");
    // The problem is reported but the command stays usable: OnEnter skips the player for an empty
    // clip and goes on.
    if (_clip.empty()) {
        fields.Problem("field \"clip\" must name a music clip");
    }
    _loop = fields.Bool("loop", true);
    _fadeDuration = fields.Float("fadeDuration", 0);
    _atTime = fields.Float("atTime", 0);
}

void PlayMusicCommand::OnEnter() {
    if (!_clip.empty()) {
        MusicPlayer::For(GetFlowchart().GetEngine())
            .PlayMusic(_clip, _loop, _fadeDuration, _atTime);
    }
    Continue();
}

void StopMusicCommand::OnEnter() {
    MusicPlayer::For(GetFlowchart().GetEngine()).StopMusic();
    Continue();
}

void SetMusicVolumeCommand::Load(FieldReader& fields) {
    _volume = fields.Float("volume", 1);
    // Only reported here; the value is kept, and SetAudioVolume clamps it when the command runs.
    if (_volume < 0 || _volume > 1) {
        fields.Problem(fmt::format("volume {} should be between 0 and 1", _volume));
    }
    _fadeDuration = fields.Float("fadeDuration", 1);
    _waitUntilFinished = fields.Bool("waitUntilFinished", false);
}

void SetMusicVolumeCommand::OnEnter() {
    MusicPlayer& player = MusicPlayer::For(GetFlowchart().GetEngine());
    player.SetAudioVolume(_volume, _fadeDuration);
    // IsFading also covers a clip's fade-in, so the wait lasts until both fades are over. The
    // lambda captures nothing and takes its objects as parameters, because the routine outlives
    // this call and with it the lambda.
    if (_waitUntilFinished && player.IsFading()) {
        // A routine, not the fade's callback, so a stopped chapter never hears back from it.
        auto wait = [](Command& self, MusicPlayer& music) -> Routine {
            // A named awaiter: g++ 12 can destroy temporaries of a co_await expression twice.
            auto fading = WaitWhile([&music] { return music.IsFading(); });
            co_await fading;
            self.Continue();
        };
        // Once started, the routine calls Continue itself, so returning here keeps it to one call.
        // If it cannot start, the command goes on at once.
        if (StartRoutine(wait(*this, player))) {
            return;
        }
    }
    Continue();
}

std::string SetMusicVolumeCommand::GetSummary() const {
    return fmt::format("volume {} over {} s{}", _volume, _fadeDuration,
                       _waitUntilFinished ? ", wait" : "");
}

}  // namespace engine::flow
