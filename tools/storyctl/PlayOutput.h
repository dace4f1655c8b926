#pragma once

#include <ostream>
#include <streambuf>
#include <string_view>
#include <vector>

namespace storyctl {

// Keeps what a play writes and hands it on to the real output in large pieces: a long chapter
// says tens of thousands of lines, and a write to a file stream costs more per line than a copy
// into a buffer. Flushing a stream over it (as the play does before it waits for a line of
// input) hands on everything kept and flushes the real output too. Once the real output has
// failed, what is written is dropped, as a failed stream drops it.
class PlayOutput : public std::streambuf {
public:
    explicit PlayOutput(std::ostream& target);
    ~PlayOutput() override;
    PlayOutput(const PlayOutput&) = delete;
    PlayOutput& operator=(const PlayOutput&) = delete;

    // A line and its end: the way in for said lines, without a stream's checks per piece.
    void Line(std::string_view line);

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    // Hands what is kept to the real output; false once that has failed.
    bool Drain();

    std::ostream& _target;
    std::vector<char> _buffer;
};

}  // namespace storyctl
