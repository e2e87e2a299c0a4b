#pragma once
// What `tmb tape` shows: one line per block of a tape image, so a user sees what a tape holds.
#include <string>
#include <vector>

#include "core/bytes.h"

namespace tmb {

// "   3  Turbo speed data      6,914 bytes, flag 0xFF; pilot 2,000 x 3,000, ..." for each
// block of a converted tape image (numbers from 1, as the tape menu counts).
std::vector<std::string> describeTape(ByteView image);

// A line about the whole tape: its blocks, its size on the cartridge, the loading screen and
// the machine it asks for.
std::string tapeSummary(ByteView image);

}  // namespace tmb
