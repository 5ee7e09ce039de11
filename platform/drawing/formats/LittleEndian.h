#pragma once

#include <cstdint>

// Numbers stored least significant byte first, as the Windows and PC file
// formats keep them, read from a byte buffer whatever the machine's own order.
struct LittleEndian {
    static uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
    static uint32_t U32(const uint8_t* p) {
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    static int32_t I32(const uint8_t* p) { return int32_t(U32(p)); }
};
