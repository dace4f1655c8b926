#pragma once

#include <string>
#include <vector>

#include "engine/flow/TextTags.h"

namespace engine::flow {

// Reveals a parsed text over time: characters at a speed, pauses for their length. Pure logic,
// stepped by the say dialog with each frame's time.
class Typewriter {
public:
    // charactersPerSecond 0 or less shows text at once; pauses still take their time.
    void Start(ParsedText text, double charactersPerSecond);
    // Moves time on; true when everything is shown and every pause is over.
    bool Advance(double seconds);
    // Shows everything at once and skips the remaining pauses.
    void Complete();
    void Clear();

    bool Done() const { return _token >= _text.tokens.size(); }
    bool InPause() const;
    int VisibleCharacters() const { return _visible; }
    int TotalCharacters() const { return _text.totalCharacters; }
    const ParsedText& Text() const { return _text; }
    std::string VisibleText() const;
    void AppendVisibleText(std::string& out) const;
    std::vector<TextSpan> VisibleSpans() const;

private:
    ParsedText _text;
    double _speed = 0;
    size_t _token = 0;
    int _shownInToken = 0;   // characters of the current text token already shown
    double _pauseLeft = -1;  // seconds left of the current pause; -1 before it starts
    double _carry = 0;       // time not yet spent on characters
    int _visible = 0;
};

}  // namespace engine::flow
