#pragma once

#include <new>

#include "image/codecs/CodecError.h"

// The frame every codec of the library runs its body in. (RxImage::RunCodec,
// in the installed header, stays for codec classes derived outside the
// library; it takes any thrown text for a message, which this frame does not.)
struct CodecFrame {
    // Runs a codec's body. What the body stops with, a CodecError or a failed
    // allocation, is reported through `report` as a text, and the result is
    // false. The codec passes its own SetLastError, which only it may call:
    // `CodecFrame::Run(this, &RxImageTGA::SetLastError, [&] { ... })`.
    // Anything else thrown is a fault, not a message: it is reported under one
    // fixed text, because no exception may leave the image classes.
    template <class Codec, class Report, class Body>
    static bool Run(Codec* codec, Report report, Body&& body) noexcept {
        try {
            body();
            return true;
        } catch (const CodecError& error) {
            (codec->*report)(error.Text());
        } catch (const std::bad_alloc&) {
            (codec->*report)(CodecError::kOutOfMemory);
        } catch (...) {
            (codec->*report)("Unexpected decoder failure");
        }
        return false;
    }
};
