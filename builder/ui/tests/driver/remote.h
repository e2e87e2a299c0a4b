#pragma once
// Finding and driving another process's windows, and reading what they show.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace driver {

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& utf16);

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
  // Edits a row's name in place, as typing a name and pressing Enter does.
  bool rename(int row, const std::string& name) const;

 private:
  HWND list_;
  HANDLE process_;
  void* remote_;
};

// Saves the window as it is on the screen as a PNG.
bool screenshot(HWND window, const std::string& path);

}  // namespace driver
