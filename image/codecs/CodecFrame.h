#pragma once

#include <new>

#include "image/codecs/CodecError.h"

// Runs a codec's body. What the body stops with, a CodecError or a failed
// allocation, is handed to `fail` as a text (codecs pass their SetLastError)
// and the result is false. Anything else thrown is a fault, not a message: it
// is reported under one fixed text, because no exception may leave the image
// classes.
template <class Fail, class Body>
bool RunCodec(Fail&& fail, Body&& body) noexcept {
    try {
        body();
        return true;
    } catch (const CodecError& error) {
        fail(error.Text());
    } catch (const std::bad_alloc&) {
        fail(CodecError::kOutOfMemory);
    } catch (...) {
        fail("Unexpected decoder failure");
    }
    return false;
}
