// A watch over the heap for the secret tests: this test program replaces
// free, realloc and every operator delete, so each block the program (and
// the libraries it loads: libstdc++, OpenSSL) gives back passes here first.
// While the watch is on, each such block is searched for the byte strings
// it was given (a key's bytes, its hex text), and can be copied to a log
// for keys that are only known once the item has made them.
//
// Blocks glibc frees inside itself (stdio buffers) do not pass through the
// replaced free; the items read files through C++ streams, whose buffers do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvex::test::freed {

// Forgets the needles, the hits and the log.
void reset();
// A byte string that must not be found in a freed block, with a short name
// for the report ("d raw", "d hex UTF-16", ...).
void addNeedle(const std::string& name, const std::vector<std::uint8_t>& bytes);
// Every form of `secret` that a block could hold: its bytes and its hex
// ("%02x" and "%02x " runs) as ASCII and as UTF-16; with `upperCaseToo`
// also the "%02X" and "%02X " runs, for items that write those.
void addSecret(const std::string& name, const std::vector<std::uint8_t>& secret, bool upperCaseToo = false);

// Starts and stops the watch. `keepLog` also copies every freed block to
// the log, for a search once the secret is known.
void arm(bool keepLog = false);
void disarm();

// What the watch found: one line per hit ("d hex UTF-16 in a block of 96
// bytes"), the log searched for the needles added since disarm(), and
// whether the log ran out of room.
std::vector<std::string> hits();
std::vector<std::string> searchLog();
bool logOverflowed();
// Blocks that passed while armed (to show the watch saw the item's frees).
std::size_t blocksSeen();

}  // namespace korvex::test::freed
