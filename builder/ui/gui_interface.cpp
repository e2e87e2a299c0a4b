/*
 * Connects the builds' user interface to the GUI: ProgressBar forwards range, step and position to
 * a common-controls progress bar, and GuiInterface shows message boxes owned by the attached
 * window and writes status lines. Tape counts build up across note calls until takeTapeCounts
 * reads and resets them.
 */
#include "ui/gui_interface.h"

#include <commctrl.h>

#include "ui/text.h"

namespace tmb::ui {

void ProgressBar::setMinimum(int value) {
  minimum_ = value;
  // PBM_SETRANGE32 needs both ends, so the other end is kept from its last setting (0 to 100 at
  // first).
  SendMessageW(bar_, PBM_SETRANGE32, static_cast<WPARAM>(minimum_), maximum_);
}

void ProgressBar::setMaximum(int value) {
  maximum_ = value;
  SendMessageW(bar_, PBM_SETRANGE32, static_cast<WPARAM>(minimum_), maximum_);
}

void ProgressBar::setStep(int value) { SendMessageW(bar_, PBM_SETSTEP, static_cast<WPARAM>(value), 0); }

// The builds run on the window's thread: paint each step at once, or the bar shows only the end.
void ProgressBar::stepIt() {
  SendMessageW(bar_, PBM_STEPIT, 0, 0);
  UpdateWindow(bar_);
}

void ProgressBar::setPosition(int value) {
  SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(value), 0);
  UpdateWindow(bar_);
}

void GuiInterface::message(const std::string& text, const std::string& caption, MessageIcon icon) {
  UINT style = MB_OK;
  if (icon == MessageIcon::Exclamation) style |= MB_ICONEXCLAMATION;
  if (icon == MessageIcon::Error) style |= MB_ICONERROR;
  MessageBoxW(owner_, windowsText(text).c_str(), widen(caption).c_str(), style);
}

bool GuiInterface::askYesNo(const std::string& text, const std::string& caption) {
  return MessageBoxW(owner_, windowsText(text).c_str(), widen(caption).c_str(), MB_YESNO | MB_ICONEXCLAMATION) ==
         IDYES;
}

void GuiInterface::showStatus(const std::string& line) {
  if (!status_) return;
  // Painted at once, like the progress steps, because the builds hold the window's thread.
  SetWindowTextW(status_, widen(line).c_str());
  InvalidateRect(status_, nullptr, TRUE);
  UpdateWindow(status_);
}

// The status line is one line of the window's width: a tape's name without its folder.
void GuiInterface::note(const std::string& line) {
  // Every noted line counts as a tape, and those containing "; starts at once" also count as
  // loaded.
  ++tapes_;
  if (line.find("; starts at once") != std::string::npos) ++loaded_;
  // The part from the space before the parenthesis to its closing parenthesis is cut out: Added
  // "Game" (C:\x\Game.tap): ok becomes Added "Game": ok. Lines without both markers are shown
  // unchanged.
  const std::size_t open = line.find("\" (");
  const std::size_t close = open == std::string::npos ? open : line.find("): ", open);
  showStatus(close == std::string::npos ? line : line.substr(0, open + 1) + line.substr(close + 1));
}

std::pair<int, int> GuiInterface::takeTapeCounts() {
  const std::pair<int, int> counts{tapes_, loaded_};
  // Resetting here starts the next count from zero.
  tapes_ = loaded_ = 0;
  return counts;
}

}  // namespace tmb::ui
