/*
 * Fills a command registry with the engine's own command types, so that ChapterLoader can turn the
 * type text of a JSON command into an object of the matching class. Each registration ties one
 * class to a one-word type, a group, a spaced title, a sentence of description and a colour.
 * Nothing is created here; the loader calls an entry's factory when it meets the type in a
 * chapter.
 */
#include "engine/flow/CallCommand.h"
#include "engine/flow/CommandRegistry.h"
#include "engine/flow/ConditionCommands.h"
#include "engine/flow/MenuCommand.h"
#include "engine/flow/MusicCommands.h"
#include "engine/flow/PortraitCommand.h"
#include "engine/flow/SavePointCommand.h"
#include "engine/flow/SayCommand.h"
#include "engine/flow/SetBackgroundCommand.h"
#include "engine/flow/SetVariableCommand.h"
#include "engine/flow/StopCommands.h"
#include "engine/flow/WaitCommand.h"

namespace engine::flow {

// Has to run before a chapter is loaded with this registry: a type the loader does not find there
// becomes a placeholder command and a reported problem.
void RegisterBuiltinCommands(CommandRegistry& registry) {
    // Channels are given out of 255 and scaled to 0 to 1, so 184 becomes about 0.72. The f suffix
    // matters: the integer division 184 / 255 would give 0.
    const Color narrative{184 / 255.0f, 210 / 255.0f, 235 / 255.0f, 1};
    const Color flow{253 / 255.0f, 253 / 255.0f, 150 / 255.0f, 1};
    const Color variable{253 / 255.0f, 253 / 255.0f, 150 / 255.0f, 1};
    const Color audio{242 / 255.0f, 209 / 255.0f, 176 / 255.0f, 1};
    const Color stage{230 / 255.0f, 200 / 255.0f, 250 / 255.0f, 1};
    // Marks the save point and the two stop commands, so colour does not follow the group: all
    // three are listed under Flow.
    const Color ends{253 / 255.0f, 200 / 255.0f, 150 / 255.0f, 1};

    registry.Register<SayCommand>({"Say", "Narrative", "Say",
                                   "Writes a character's line in the active say dialog",
                                   narrative});
    registry.Register<MenuCommand>(
        {"Menu", "Narrative", "Menu",
         "Adds an option to the active menu dialog that executes a block", narrative});
    registry.Register<SavePointCommand>({"SavePoint", "Flow", "Save Point",
                                         "Records a save point that a restore resumes after",
                                         ends});
    registry.Register<CallCommand>(
        {"Call", "Flow", "Call",
         "Executes another block: stop this one, continue both, or wait for it", flow});
    // JumpCommand derives from CallCommand and does what a Call with mode "stop" does.
    registry.Register<JumpCommand>(
        {"Jump", "Flow", "Jump", "Ends this block and executes another", flow});
    // If, Else If, Else and End are separate commands in a flat list. The loader pairs them by
    // their Role, not by the texts given here.
    registry.Register<IfCommand>(
        {"If", "Flow", "If",
         "Runs the commands up to the next Else If, Else or End when the condition holds", flow});
    registry.Register<ElseIfCommand>(
        {"ElseIf", "Flow", "Else If",
         "Runs its commands when the branches above were skipped and its condition holds", flow});
    registry.Register<ElseCommand>(
        {"Else", "Flow", "Else", "Runs its commands when every branch above was skipped", flow});
    registry.Register<EndCommand>({"End", "Flow", "End", "Closes an If structure", flow});
    registry.Register<WaitCommand>({"Wait", "Flow", "Wait", "Waits for a number of seconds", flow});
    registry.Register<StopCommand>(
        {"Stop", "Flow", "Stop", "Stops every block of the chapter", ends});
    // Ends its own block, where Stop above ends all blocks of the chapter.
    registry.Register<StopIfRestoredCommand>(
        {"StopIfRestored", "Flow", "Stop If Restored",
         "Ends the block when the chapter was restored from a save point", ends});
    registry.Register<SetVariableCommand>({"SetVariable", "Variable", "Set Variable",
                                           "Assigns, adds to, subtracts from or toggles a variable",
                                           variable});
    registry.Register<PlayMusicCommand>({"PlayMusic", "Audio", "Play Music",
                                         "Plays a music clip, looping, with an optional fade-in",
                                         audio});
    registry.Register<StopMusicCommand>(
        {"StopMusic", "Audio", "Stop Music", "Stops the music", audio});
    registry.Register<SetMusicVolumeCommand>(
        {"SetMusicVolume", "Audio", "Set Music Volume", "Fades the music volume", audio});
    registry.Register<PortraitCommand>({"Portrait", "Portrait", "Portrait",
                                        "Shows, hides, fades or moves a character's portrait",
                                        stage});
    registry.Register<SetBackgroundCommand>({"SetBackground", "Portrait", "Set Background",
                                             "Sets the stage's background picture", stage});
}

}  // namespace engine::flow
