#pragma once

#include <new>

#include "image/codecs/CodecError.h"

// Runs a codec's body. What the body stops with, a CodecError or a failed
// allocation, is reported through `report` as a text, and the result is
// false. The codec passes its own SetLastError, which only it may call:
// `RunCodec(this, &RxImageTGA::SetLastError, [&] { ... })`. Anything else
// thrown is a fault, not a message: it is reported under one fixed text,
// because no exception may leave the image classes.
template <class Codec, class Report, class Body>
bool RunCodec(Codec* codec, Report report, Body&& body) noexcept {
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
