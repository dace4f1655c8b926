#pragma once

namespace Nivrel::GameData {

// Something whose state can be saved on request.
class BaseDataEditorCommand {
public:
    virtual ~BaseDataEditorCommand() = default;

    // Saves the state now, unless saving is switched off for this kind of state.
    void Save() {
        if (CanSaveData()) {
            BaseOnSaveData();
        }
    }

    virtual void BaseOnSaveData() = 0;

protected:
    // Whether Save() may save; values that save themselves on every change do not pass through it.
    virtual bool CanSaveData() const { return true; }
};

}  // namespace Nivrel::GameData
