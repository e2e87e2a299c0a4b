/*
 * Resolves the "Start Tapes" setting, appends a state loaded at build time to a tape image, and
 * words the outcome of each build-time load. Names map to TapeStart through kTapeStartNames, which
 * is in the enum's order. A game's own section wins over [Settings], and a missing or unknown
 * value falls back to Loaded. withLoadedState writes the state's place into the image header's
 * loaded and loadedLength fields, and tapeLoadMessage words every duration through tapeTimeText.
 */
#include "core/tape_loading.h"

#include "core/path.h"
#include "core/settings_file.h"
#include "layout/tape_image.h"

namespace tmb {

// Indexing by the enum's value works only because the array keeps the enum's order.
const char* tapeStartName(TapeStart start) { return kTapeStartNames[static_cast<std::size_t>(start)]; }

std::optional<TapeStart> tapeStartFromName(const std::string& name) {
  if (equalsIgnoreCase(name, kTapeStartNames[0])) return TapeStart::Loaded;
  if (equalsIgnoreCase(name, kTapeStartNames[1]) || equalsIgnoreCase(name, "tape")) return TapeStart::FromTheTape;
  return std::nullopt;
}

TapeStart globalTapeStart(const SettingsFile& settings) {
  // A missing key reads as "", which no name matches, so it gives Loaded.
  return tapeStartFromName(settings.readString("Settings", kTapeStartKey, "")).value_or(TapeStart::Loaded);
}

TapeStart gameTapeStart(const SettingsFile& settings, const std::string& gameKey) {
  const auto own = tapeStartFromName(settings.readString(gameKey, kTapeStartKey, ""));
  // Only a name that is recognised in the game's section wins; an unknown value there falls
  // through to the global choice.
  return own ? *own : globalTapeStart(settings);
}

Bytes withLoadedState(Bytes image, const std::vector<std::uint8_t>& state, std::size_t padding) {
  // The state begins after the padding zeros: an image of 1,002 bytes with padding 2 puts the
  // state at 1,004.
  const std::size_t at = image.size() + padding;
  image.resize(at, 0);
  image.insert(image.end(), state.begin(), state.end());
  // Writes 32 bits little-endian, low byte first, into the header, which must already lie inside
  // the image.
  auto put32 = [&](std::size_t offset, std::size_t value) {
    for (int i = 0; i < 4; ++i) image[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  put32(offsetof(TapeImageHeader, loaded), at);
  put32(offsetof(TapeImageHeader, loadedLength), state.size());
  return image;
}

std::string tapeTimeText(std::uint32_t ms) {
  if (ms < 10000) {
    // Rounds to tenths: 449 ms gives 4 tenths, shown as "0.4 s". 2,000 ms gives 20 tenths, shown
    // as "2 s" with no ".0".
    const std::uint32_t tenths = (ms + 50) / 100;
    return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "") + " s";
  }
  // From 10 s on, whole seconds are rounded: 183,400 ms gives 183 s, shown as "3 min 3 s".
  const std::uint32_t s = (ms + 500) / 1000;
  if (s < 60) return std::to_string(s) + " s";
  return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
}

std::string tapeLoadMessage(const preload::Outcome& o) {
  using preload::Ending;
  if (o.loaded) {
    std::string blocks = o.firstBlock == o.lastBlock ? "block " + std::to_string(o.firstBlock)
                                                      : "blocks " + std::to_string(o.firstBlock) + "\u2013" +
                                                            std::to_string(o.lastBlock);
    return "loaded in " + tapeTimeText(o.readingMs) + " of tape (" + blocks + "); starts at once";
  }
  const std::string onTheGba = "; it will load from the tape on the GBA";
  switch (o.ending) {
    case Ending::kNeverPlayed:
      return "did not finish loading: the program never read the tape" + onTheGba;
    case Ending::kTimeLimit:
      return "did not finish loading: the program still read the tape after " + tapeTimeText(o.tapeMs) + onTheGba;
    case Ending::kTapeEnd:
    case Ending::kStopBlock:
      // The tape's end and a stop block share one wording and differ only in the phrase.
      return std::string("did not finish loading: the program still read the tape after ") +
             (o.ending == Ending::kTapeEnd ? "its end" : "the stop block") + " at block " +
             std::to_string(o.lastBlock) + " of " + std::to_string(o.blockCount) + onTheGba;
    case Ending::kNoImage:
      return "was not loaded: the emulator image carries no Spectrum ROM for the builder" + onTheGba;
    default:
      // Every other ending says where reading stopped and how long the reading took.
      return "did not finish loading: the program stopped reading the tape at block " + std::to_string(o.lastBlock) +
             " of " + std::to_string(o.blockCount) + " after " + tapeTimeText(o.readingMs) + onTheGba;
  }
}

}  // namespace tmb
