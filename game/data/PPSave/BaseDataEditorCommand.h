#pragma once

namespace Nivrel::GameData {

// Something whose state can be saved on request.
class BaseDataEditorCommand {
public:
    virtual ~BaseDataEditorCommand() = default;

    // Saves the state now, unless saving is switched off class-wide.
    void Save() {
        if (CanSaveData) {
            BaseOnSaveData();
        }
    }

    virtual void BaseOnSaveData() = 0;

    // Gates Save() only; values that save themselves on every change do not pass through it.
    inline static bool CanSaveData = true;
};

}  // namespace Nivrel::GameData
