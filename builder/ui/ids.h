#pragma once
// Control and command identifiers of the forms; the GUI test driver finds controls by them.
namespace tmb::ui::ids {

// Main window controls.
constexpr int kList = 100;
constexpr int kAdd = 101;
constexpr int kDelete = 102;
constexpr int kConfigure = 103;
constexpr int kCreate = 104;
constexpr int kBanner = 105;
constexpr int kProgress = 106;
constexpr int kVersion = 107;
constexpr int kStatus = 108;  // what Create TMB saw of each tape, then how many start at once

// Menu bar and context menu commands.
constexpr int kMenuAdd = 201;
constexpr int kMenuDelete = 202;
constexpr int kMenuConfigure = 203;
constexpr int kMenuExit = 204;
constexpr int kMenuSettings = 205;
constexpr int kMenuImport = 206;
constexpr int kMenuHelp = 207;
constexpr int kMenuAbout = 208;
constexpr int kContextConfigure = 210;
constexpr int kContextDelete = 211;
constexpr int kFirstPreset = 300;  // one command per offered preset, in order

// About box.
constexpr int kAboutLogo = 400;
constexpr int kAboutLink = 401;
constexpr int kAboutPicture = 402;
constexpr int kAboutVersion = 403;
constexpr int kAboutLegal = 404;
constexpr int kAboutComments = 405;
constexpr int kAboutOk = 406;

// Control configuration dialog.
constexpr int kRomName = 500;
constexpr int kQuickConfig = 501;
constexpr int kConfigOk = 502;
constexpr int kPreview = 503;
constexpr int kGbaPicture = 504;
constexpr int kFirstButtonBox = 510;  // the ten button boxes, in the order of kButtonBoxes
constexpr int kCheats = 505;
constexpr int kCheatFile = 506;
constexpr int kVideoMode = 507;
constexpr int kMachine = 508;
constexpr int kGameTapeStart = 509;
constexpr int kTapeCount = 520;
constexpr int kAddTape = 521;
constexpr int kRemoveTapes = 522;

// Settings dialog.
constexpr int kBinaryPath = 700;
constexpr int kBinaryBrowse = 701;
constexpr int kPogoshellPath = 702;
constexpr int kPogoshellBrowse = 703;
constexpr int kAssociations = 704;
constexpr int kTheme = 705;
constexpr int kCompile = 706;
constexpr int kSettingsOk = 707;
constexpr int kSettingsCancel = 708;
constexpr int kTapeStart = 709;

// Import dialog.
constexpr int kUpdateCheck = 800;
constexpr int kAddCheck = 801;
constexpr int kImport = 802;
constexpr int kImportCancel = 803;
constexpr int kImportProgress = 804;

// Help window.
constexpr int kHelpText = 600;
constexpr int kHelpOk = 601;

}  // namespace tmb::ui::ids
