#pragma once

#include <string>
#include <utility>

// What a codec throws to stop with one of its error texts. The codec frame
// (CodecFrame.h) turns it into the image's lastError and a false result;
// callers compare these texts, so each codec writes its own once, together.
class CodecError {
public:
    // The texts every codec shares.
    static constexpr char kCancelled[] = "Cancelled";
    static constexpr char kOutOfMemory[] = "Can't allocate memory";
    static constexpr char kEmptyImage[] = "Cannot encode an empty image";

    explicit CodecError(const char* text) : m_text(text) {}
    // A text made while decoding, such as an outside library's own message.
    explicit CodecError(std::string text) : m_text(std::move(text)) {}

    const char* Text() const { return m_text.c_str(); }

private:
    std::string m_text;
};
