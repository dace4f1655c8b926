#pragma once

#include <string>

#include "engine/flow/Command.h"
#include "engine/flow/Operand.h"

namespace talebound {

class SimpleMessageDialog;

// What the message commands share: a message dialog of the scene, shown for a time or until
// tapped. A duration of 0.5 s or less waits for the tap.
class MessageCommandBase : public engine::flow::Command {
protected:
    // "upper" or "parameter": which of the scene's message dialogs; empty for the default.
    std::string _setSayDialog;
    float _showDuration = 0;
    std::string _voiceOverClip;

    void LoadMessageFields(engine::flow::FieldReader& fields);
    SimpleMessageDialog* FindDialog(bool upperByDefault) const;
    // Shows the text and continues when the dialog closes; without a dialog logs and continues.
    void ShowMessage(const std::string& text, bool upperByDefault);
    void OnStopExecuting() override;

private:
    bool _waiting = false;
};

// Adds to a stat and announces the change: "{parameter} + {added}".
class ChangeVariablesCommand : public MessageCommandBase {
public:
    void Load(engine::flow::FieldReader& fields) override;
    void OnEnter() override;
    std::string GetSummary() const override;
    bool HasReference(const engine::flow::Variable& variable) const override;

    // "{0} + {1}": a negative value keeps its minus sign after the plus.
    static std::string ChangeText(const std::string& parameterName, int addValue);

private:
    std::string _parameterName;
    engine::flow::IntegerOperand _variable;
    int _addValue = 0;
};

// A message at the top of the screen.
class UpperMessageCommand : public MessageCommandBase {
public:
    void Load(engine::flow::FieldReader& fields) override;
    void OnEnter() override;
    std::string GetSummary() const override { return _message; }

private:
    std::string _message;
};

}  // namespace talebound
