/*
 * Holds only string constants: the texts a build reports and the three dialog captions.
 */
#pragma once
// The builds' texts, exactly as users know them. "\r" is a line break.
namespace tmb::messages {

// Shown when no games are selected; the text itself says a PogoShell resource is made instead.
constexpr const char* kNoRoms = "No ROMS selected!\rThis will create a PogoShell resource.";
constexpr const char* kNoPath =
    "You have not setup a path for this binary!\rPlease check the Options-->Settings menu option.";
constexpr const char* kReplaceImage = "TMB binary already exists.\rReplace?";
constexpr const char* kReplacePlugin = "TMB Pogoshell binary already exists.\rReplace?";
constexpr const char* kImageCreated = "TMB binary created. Have fun!";
constexpr const char* kPluginCreated = "TMB4POGO binary created. Have fun!";

// Singular and plural openings of one report; each ends in a colon, so the file names follow.
constexpr const char* kNotASnapshot = "TMB binary not created. This file cannot be a game:";
constexpr const char* kNotSnapshots = "TMB binary not created. These files cannot be games:";

constexpr const char* kWarningCaption = "Warning";
constexpr const char* kErrorBangCaption = "ERROR!";
constexpr const char* kTmbCaption = "TMB";

}  // namespace tmb::messages
