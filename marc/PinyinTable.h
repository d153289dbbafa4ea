#pragma once

#include <cstddef>
#include <cstdint>

// The table generated at build time from the Unihan readings: characters in ascending order, each
// with the index of its syllable.
namespace pinyintable {

struct Reading {
    std::uint32_t codepoint;
    std::uint16_t syllable;
};

extern const char* const Syllables[];
extern const Reading Readings[];
extern const std::size_t ReadingCount;

} // namespace pinyintable
