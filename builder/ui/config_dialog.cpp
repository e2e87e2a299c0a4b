#include "ui/config_dialog.h"

#include "core/prepared_game.h"
#include "core/cheat_files.h"
#include "core/file_system.h"
#include "core/game_tapes.h"
#include "core/image_layout.h"
#include "core/key_codes.h"
#include "core/path.h"
#include "core/settings_file.h"
#include "core/tape_convert.h"
#include "core/tape_loading.h"
#include "core/rom_list.h"
#include "data/embedded.h"
#include "ui/ids.h"
#include "ui/pickers.h"
#include "ui/resources.h"
#include "ui/text.h"

namespace tmb::ui {

void ConfigDialog::create(HWND owner) {
  Form::create(owner, "Configuration", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME,
               665, 394);
  ui_.attach(hwnd(), nullptr);
  addLabel(hwnd(), {8, 8, 110, 16}, "Rom Name", {});
  romName_ = add(hwnd(), L"EDIT", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, {8, 24, 109, 21}, ids::kRomName);
  SendMessageW(romName_, EM_SETLIMITTEXT, kRomNameLength, 0);
  addLabel(hwnd(), {128, 8, 200, 16}, "Quick Keyboard Configuration", {});
  quickConfig_ = add(hwnd(), L"COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, {128, 24, 161, 200},
                     ids::kQuickConfig);
  addFlatButton(hwnd(), 580, 8, "OK", ids::kConfigOk);
  addFlatButton(hwnd(), 495, 8, "Cheats...", ids::kCheats);
  cheatFile_ = addLabel(hwnd(), {294, 8, 196, 34}, "", {DT_RIGHT, true}, ids::kCheatFile);
  HWND panel = addPanel(hwnd(), {kPanelX, kPanelY, kPanelWidth, kPanelHeight}, PanelStyle::White);
  // The boxes and the preview lie on the GBA picture, so they are made before it.
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    const ButtonBox& b = kButtonBoxes[i];
    boxes_[i] = add(panel, L"COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0,
                    {b.x, b.y, kButtonBoxWidth, 300}, ids::kFirstButtonBox + static_cast<int>(i));
    for (const char* key : kKeyList)
      SendMessageW(boxes_[i], CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(key).c_str()));
  }
  // The game's starting video mode, in the picture's empty corner.
  addLabel(panel, {8, 6, 130, 16}, "Video Mode", {});
  videoMode_ = add(panel, L"COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, {8, 22, 130, 200},
                   ids::kVideoMode);
  SendMessageW(videoMode_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"(the cartridge's)"));
  for (const char* mode : kVideoModeNames)
    SendMessageW(videoMode_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(mode).c_str()));
  // The machine the game runs on, below the video mode, above the D-pad's boxes.
  addLabel(panel, {8, 50, 130, 16}, "Machine", {});
  machine_ = add(panel, L"COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, {8, 66, 130, 200}, ids::kMachine);
  for (const char* name : kMachineNames)
    SendMessageW(machine_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(name).c_str()));
  // How a tape game starts, in the picture's other empty corner: its own choice or the global one.
  addLabel(panel, {510, 6, 130, 16}, "Start Tape", {});
  tapeStart_ = add(panel, L"COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, {510, 22, 130, 200},
                   ids::kGameTapeStart);
  SendMessageW(tapeStart_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"(the global one)"));
  for (const char* name : kTapeStartNames)
    SendMessageW(tapeStart_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(name).c_str()));
  // A tape game's further tapes (side B, a data tape), below its Start Tape.
  tapeCount_ = addLabel(panel, {510, 50, 130, 16}, "", {}, ids::kTapeCount);
  addTape_ = addFlatButton(panel, 510, 68, "Add tape...", ids::kAddTape, 72, 25);
  removeTapes_ = addFlatButton(panel, 586, 68, "Remove", ids::kRemoveTapes, 54, 25);
  previewPicture_ = addPicture(panel, {kPreviewX - kPanelX, kPreviewY - kPanelY, kPreviewWidth, kPreviewHeight},
                               nullptr, ids::kPreview);
  addPicture(panel, {kGbaPictureX, kGbaPictureY, kGbaPictureWidth, kGbaPictureHeight}, bitmapFromFile(data::gbaPicture()),
             ids::kGbaPicture);
  showPreview();
}

void ConfigDialog::show(HWND owner, SettingsFile& settings, FileSystem& fs, RomList& list, std::size_t row) {
  row_ = row;
  RomListEntry& entry = list.row(row);
  settings_ = &settings;
  fs_ = &fs;
  gameKey_ = entry.gameKey();
  logic_.emplace(settings, entry);
  SendMessageW(quickConfig_, CB_RESETCONTENT, 0, 0);
  for (const std::string& choice : logic_->choices())
    SendMessageW(quickConfig_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(choice).c_str()));
  SendMessageW(quickConfig_, CB_SETCURSEL, logic_->choice() ? static_cast<WPARAM>(*logic_->choice()) : static_cast<WPARAM>(-1), 0);
  SetWindowTextW(romName_, widen(logic_->romName()).c_str());
  showBoxes();
  showCheatFile();
  SendMessageW(videoMode_, CB_SETCURSEL, videoModeByte(settings.readString(gameKey_, kVideoModeKey, "")), 0);
  // The file is read once, for its machine and its picture.
  const PreparedGame game = prepareGame(fs, entry.path());
  logic_->setFileMachine(game.machine);
  showMachine();
  const auto own = tapeStartFromName(settings.readString(gameKey_, kTapeStartKey, ""));
  SendMessageW(tapeStart_, CB_SETCURSEL, own ? static_cast<WPARAM>(*own) + 1 : 0, 0);
  EnableWindow(tapeStart_, isTapeName(entry.path()));
  tapeGame_ = isTapeName(entry.path());
  showTapes();
  // The screen first, as the dialog opens: a file that cannot be read is reported over the
  // main window and the picture keeps what it showed.
  ui_.attach(owner, nullptr);
  if (preview_.show(game, ui_)) showPreview();
  ui_.attach(hwnd(), nullptr);
  showModal(owner);
  logic_.reset();
}

void ConfigDialog::showBoxes() {
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    const auto key = logic_->boxKey(static_cast<int>(i));
    SendMessageW(boxes_[i], CB_SETCURSEL, key ? static_cast<WPARAM>(*key) : static_cast<WPARAM>(-1), 0);
    EnableWindow(boxes_[i], logic_->boxesEnabled());
  }
}

void ConfigDialog::showMachine() {
  SendMessageW(machine_, CB_SETCURSEL, static_cast<WPARAM>(logic_->machine()), 0);
  EnableWindow(machine_, logic_->machineEnabled());
}

void ConfigDialog::showPreview() {
  setPicture(previewPicture_, bitmapFromPixels(kScreenWidth, kScreenHeight, preview_.pixels().data()));
}

// The .POK the game's section names; a file beside the snapshot is found when the image is made.
void ConfigDialog::showCheatFile() {
  const std::string named = settings_->readString(gameKey_, kPokesKey, "");
  SetWindowTextW(cheatFile_, widen(named.empty() ? "Cheats: a .pok beside it" : "Cheats: " + fileNameOf(named)).c_str());
}

// "Cheats...": a .POK for the game, checked before it is taken; a bad one is named with its line.
void ConfigDialog::chooseCheats() {
  const std::string named = settings_->readString(gameKey_, kPokesKey, "");
  const auto path = chooseFile(hwnd(), L"Select a .POK cheat file", L"POK Cheats\0*.POK\0All Files\0*.*\0",
                               named.empty() ? settings_->readString("Settings", "LastDir", "") : folderOf(named));
  if (!path) return;
  try {
    const std::size_t n = choosePokFile(*fs_, *settings_, gameKey_, *path);
    showCheatFile();
    ui_.message(std::to_string(n) + (n == 1 ? " cheat" : " cheats") + " in \"" + fileNameOf(*path) +
                    "\" go onto the cartridge with this game.",
                "Cheats", MessageIcon::None);
  } catch (const FileError& e) {
    ui_.message(std::string(e.what()) + "\rThe game keeps the cheats it had.", "TMB Error", MessageIcon::Error);
  }
}

// How many tapes the game has: its own and those added.
void ConfigDialog::showTapes() {
  const std::size_t added = furtherTapes(*settings_, gameKey_).size();
  SetWindowTextW(tapeCount_, widen(tapeGame_ ? "Tapes: " + std::to_string(added + 1) : "Tapes: none").c_str());
  EnableWindow(addTape_, tapeGame_);
  EnableWindow(removeTapes_, tapeGame_ && added > 0);
}

// "Add tape...": a further tape behind the game's, checked as every tape is; a bad one is named
// with the reason and changes nothing.
void ConfigDialog::addTape() {
  const auto path = chooseFile(hwnd(), L"Select a further tape", L"Tapes\0*.TAP;*.TZX\0All Files\0*.*\0",
                               settings_->readString("Settings", "LastDir", ""));
  if (!path) return;
  if (const auto problem = addFurtherTape(*fs_, *settings_, gameKey_, *path))
    ui_.message(*problem + "\rThe game keeps the tapes it had.", "TMB Error", MessageIcon::Error);
  showTapes();
}

void ConfigDialog::onCommand(int id, int code, HWND) {
  if (!logic_) return;
  if (id == ids::kConfigOk && code == BN_CLICKED) return close();
  if (id == ids::kMachine && code == CBN_SELCHANGE) {
    const auto index = SendMessageW(machine_, CB_GETCURSEL, 0, 0);
    if (index < 0 || index >= static_cast<LRESULT>(kMachineNames.size())) return;
    // A box the file fixes (a 128 snapshot, a tape's hardware block) is disabled; were it
    // chosen anyway, the box shows the file's machine again.
    logic_->chooseMachine(static_cast<Machine>(index));
    showMachine();
    return;
  }
  if (id == ids::kGameTapeStart && code == CBN_SELCHANGE) {
    const auto index = SendMessageW(tapeStart_, CB_GETCURSEL, 0, 0);
    if (index == 0) settings_->deleteKey(gameKey_, kTapeStartKey);
    if (index > 0 && index <= static_cast<LRESULT>(kTapeStartNames.size()))
      settings_->writeString(gameKey_, kTapeStartKey, kTapeStartNames[static_cast<std::size_t>(index - 1)]);
    return;
  }
  if (id == ids::kCheats && code == BN_CLICKED) return chooseCheats();
  if (id == ids::kAddTape && code == BN_CLICKED) return addTape();
  if (id == ids::kRemoveTapes && code == BN_CLICKED) {
    removeFurtherTapes(*settings_, gameKey_);
    return showTapes();
  }
  if (id == ids::kVideoMode && code == CBN_SELCHANGE) {
    const auto index = SendMessageW(videoMode_, CB_GETCURSEL, 0, 0);
    if (index <= 0)
      settings_->deleteKey(gameKey_, kVideoModeKey);
    else
      settings_->writeString(gameKey_, kVideoModeKey, kVideoModeNames[static_cast<std::size_t>(index - 1)]);
    return;
  }
  if (id == ids::kQuickConfig && code == CBN_SELCHANGE) {
    const auto index = static_cast<int>(SendMessageW(quickConfig_, CB_GETCURSEL, 0, 0));
    if (index < 0) return;
    logic_->choose(index);
    showBoxes();
    if (rowChanged) rowChanged(row_);
    return;
  }
  const int box = id - ids::kFirstButtonBox;
  if (box >= 0 && box < kButtonBoxCount && code == CBN_SELCHANGE) {
    const auto key = static_cast<int>(SendMessageW(boxes_[static_cast<std::size_t>(box)], CB_GETCURSEL, 0, 0));
    if (key >= 0) logic_->chooseKey(box, key);
  }
}

bool ConfigDialog::onCloseQuery() {
  if (!logic_) return true;
  wchar_t text[64] = {};
  GetWindowTextW(romName_, text, 64);
  if (!logic_->close(narrow(text), ui_)) return false;
  if (rowChanged) rowChanged(row_);
  return true;
}

}  // namespace tmb::ui
