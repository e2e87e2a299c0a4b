#pragma once
// Finding and driving another process's windows, and reading what they show.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core/utf16.h"

namespace driver {

using tmb::narrow;
using tmb::widen;

// Polls until `ready` holds or the time is up (milliseconds); true when it held.
bool waitFor(const std::function<bool()>& ready, int timeoutMs = 10000);

// The visible top-level window of a class (and caption, when given) in a process.
HWND findWindow(DWORD pid, const wchar_t* windowClass, const wchar_t* caption = nullptr);
HWND waitForWindow(DWORD pid, const wchar_t* windowClass, const wchar_t* caption = nullptr, int timeoutMs = 10000);
// A child at any depth with the control id.
HWND child(HWND parent, int id);
std::string text(HWND hwnd);
// All texts of a message box's static controls, joined by "|".
std::string messageText(HWND box);

// The first child at any depth of a window class ("Edit", ...).
HWND childOfClass(HWND parent, const wchar_t* windowClass);
// A drop-down list's chosen text ("" when none is chosen).
std::string comboText(HWND combo);
// Chooses the entry of that text as the user would (the list reports the change); false
// when the list has no such entry.
bool chooseInCombo(HWND combo, const std::string& entry);
bool checked(HWND box);

// Posts a click to a button, as a user's click on it would come.
void click(HWND button);
// Real key presses into the foreground window: Ctrl+letter, or a virtual key.
void pressCtrl(HWND window, char letter);
void pressKey(WORD vk);

// A list view in another process: its memory is reached through a buffer in that process.
class RemoteList {
 public:
  RemoteList(HWND list, DWORD pid);
  ~RemoteList();
  int count() const;
  std::string cell(int row, int column) const;
  std::vector<std::vector<std::string>> rows() const;
  void select(int row, bool on) const;  // row -1: every row
  bool selected(int row) const;
  // A double click on the row, as the list's own mouse handling gets it.
  void doubleClick(int row) const;
  // Edits a row's name in place, as typing a name and pressing Enter does.
  bool rename(int row, const std::string& name) const;

 private:
  HWND list_;
  HANDLE process_;
  void* remote_;
};

// Drops files on a window as Explorer does: WM_DROPFILES with the list in the window's process.
bool dropFiles(HWND window, DWORD pid, const std::vector<std::string>& paths);

// The colour (0xRRGGBB) shown at a point of a window's client area.
unsigned pixelAt(HWND window, int x, int y);

// Saves the window as it is on the screen as a PNG.
bool screenshot(HWND window, const std::string& path);

}  // namespace driver
