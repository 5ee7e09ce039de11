#pragma once

// The vector instructions the codecs' hand-written passes need, asked of the
// processor once: the library is built for every 64-bit x86 processor, and
// each pass falls back to plain code where its instructions are missing.
namespace ProcessorFeatures {

#if defined(__x86_64__)
// The byte shuffle came with SSSE3, which some older 64-bit processors lack.
inline bool HasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

inline bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// The byte permutation across 64 bytes, which many processors lack.
inline bool HasAvx512Vbmi() {
    static const bool has = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    return has;
}
#endif

}  // namespace ProcessorFeatures
