#pragma once

// The framework's text as the accessibility bus carries it: well-formed
// UTF-8 (a byte that is no UTF-8 goes as U+FFFD), with offsets counted in
// characters (code points). Positions in the framework's text are the byte
// positions edits report for their caret and selection.

#include <string>
#include <vector>

class BusText {
public:
    static std::string ToBus(const std::string& text);
    static std::string FromBus(const std::string& utf8) { return utf8; }
    static int CharacterCount(const std::string& text);
    // A byte position of the framework's text as a character offset, and
    // back; both clamped to the text.
    static int OffsetOfPosition(const std::string& text, int position);
    static int PositionOfOffset(const std::string& text, int offset);
    // UTF-8 text cut into its characters.
    static std::vector<std::string> Characters(const std::string& utf8);
};
