/*
 * Helpers for driving another process's windows from the test driver. They find windows and
 * controls by enumeration, read texts and combo selections through messages, and act through
 * posted messages or real keyboard input. RemoteList reaches a list view by writing structures
 * into a page allocated in the list's process and reading the answers back. dropFiles builds a
 * DROPFILES block in the target's memory, and pixelAt and screenshot read what the screen shows.
 */
#include "ui/tests/driver/remote.h"

#include <commctrl.h>
#include <shlobj.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace driver {

// ready is tried at least once, even with a zero timeout, and then about every 20 ms until the
// deadline passes.
bool waitFor(const std::function<bool()>& ready, int timeoutMs) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
  for (;;) {
    if (ready()) return true;
    if (GetTickCount64() > end) return false;
    Sleep(20);
  }
}

namespace {

// Carries the criteria in, and the match out, through EnumWindows's LPARAM.
struct Search {
  DWORD pid;
  const wchar_t* windowClass;
  const wchar_t* caption;
  HWND found;
};

BOOL CALLBACK matchTop(HWND hwnd, LPARAM param) {
  auto* s = reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  // Returning TRUE goes on to the next window. The FALSE at the end stops at the first match.
  if (pid != s->pid || !IsWindowVisible(hwnd)) return TRUE;
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  // The class is compared case-sensitively here, unlike matchClass, and the caption must match
  // exactly.
  if (lstrcmpW(cls, s->windowClass) != 0) return TRUE;
  if (s->caption) {
    wchar_t caption[256] = {};
    GetWindowTextW(hwnd, caption, 256);
    if (lstrcmpW(caption, s->caption) != 0) return TRUE;
  }
  s->found = hwnd;
  return FALSE;
}

struct ChildSearch {
  int id;
  HWND found;
};

BOOL CALLBACK matchChild(HWND hwnd, LPARAM param) {
  auto* s = reinterpret_cast<ChildSearch*>(param);
  // EnumChildWindows visits descendants at every depth, so this takes the first window with the id
  // in enumeration order.
  if (GetDlgCtrlID(hwnd) != s->id) return TRUE;
  s->found = hwnd;
  return FALSE;
}

BOOL CALLBACK collectStatic(HWND hwnd, LPARAM param) {
  wchar_t cls[32] = {};
  GetClassNameW(hwnd, cls, 32);
  if (lstrcmpiW(cls, L"Static") == 0) {
    const std::string t = text(hwnd);
    if (!t.empty()) {
      auto* all = reinterpret_cast<std::string*>(param);
      // Empty texts are skipped. Statics "A" and "B" give "A|B".
      if (!all->empty()) *all += "|";
      *all += t;
    }
  }
  return TRUE;
}

}  // namespace

HWND findWindow(DWORD pid, const wchar_t* windowClass, const wchar_t* caption) {
  Search s{pid, windowClass, caption, nullptr};
  EnumWindows(matchTop, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

HWND waitForWindow(DWORD pid, const wchar_t* windowClass, const wchar_t* caption, int timeoutMs) {
  HWND found = nullptr;
  // found is updated on every poll and stays null if the time runs out.
  waitFor([&] { return (found = findWindow(pid, windowClass, caption)) != nullptr; }, timeoutMs);
  return found;
}

HWND child(HWND parent, int id) {
  ChildSearch s{id, nullptr};
  EnumChildWindows(parent, matchChild, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

std::string text(HWND hwnd) {
  wchar_t buffer[2048] = {};
  // SMTO_ABORTIFHUNG with 5 s keeps a hung target from blocking the driver. The zeroed buffer
  // gives "" on failure, and texts past 2047 characters are cut.
  SendMessageTimeoutW(hwnd, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000, nullptr);
  return narrow(buffer);
}

std::string messageText(HWND box) {
  std::string all;
  EnumChildWindows(box, collectStatic, reinterpret_cast<LPARAM>(&all));
  return all;
}

namespace {

struct ClassSearch {
  const wchar_t* windowClass;
  HWND found;
};

BOOL CALLBACK matchClass(HWND hwnd, LPARAM param) {
  auto* s = reinterpret_cast<ClassSearch*>(param);
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  if (lstrcmpiW(cls, s->windowClass) != 0) return TRUE;
  s->found = hwnd;
  return FALSE;
}

}  // namespace

HWND childOfClass(HWND parent, const wchar_t* windowClass) {
  ClassSearch s{windowClass, nullptr};
  EnumChildWindows(parent, matchClass, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

std::string comboText(HWND combo) {
  const auto index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL returns CB_ERR (-1) when nothing is chosen.
  if (index < 0) return "";
  wchar_t buffer[256] = {};
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
  return narrow(buffer);
}

bool chooseInCombo(HWND combo, const std::string& entry) {
  // Starting at -1 searches the whole list. CB_FINDSTRINGEXACT does not compare case.
  const auto index = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                  reinterpret_cast<LPARAM>(widen(entry).c_str()));
  if (index < 0) return false;
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // Setting the selection reports nothing; the user's choice would: say it as the list does.
  SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo));
  return true;
}

bool checked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Posted, so this returns before the button handles the click. Callers wait for its effect.
void click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

namespace {

void sendKeys(std::vector<INPUT> keys) { SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT)); }

INPUT key(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return in;
}

}  // namespace

void pressCtrl(HWND window, char letter) {
  // SendInput goes to the foreground window, so the window is brought forward first, with up to 2
  // s for the switch.
  SetForegroundWindow(window);
  waitFor([&] { return GetForegroundWindow() == window; }, 2000);
  // Virtual-key codes for A to Z equal the upper-case ASCII letters, so callers pass 'C', not 'c'.
  const WORD vk = static_cast<WORD>(letter);
  sendKeys({key(VK_CONTROL, false), key(vk, false), key(vk, true), key(VK_CONTROL, true)});
}

void pressKey(WORD vk) { sendKeys({key(vk, false), key(vk, true)}); }

RemoteList::RemoteList(HWND list, DWORD pid) : list_(list) {
  // List-view messages that carry a pointer need it in the list's process, so one 4096-byte page
  // there holds every structure sent.
  process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  remote_ = VirtualAllocEx(process_, nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

RemoteList::~RemoteList() {
  VirtualFreeEx(process_, remote_, 0, MEM_RELEASE);
  CloseHandle(process_);
}

int RemoteList::count() const { return static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0)); }

std::string RemoteList::cell(int row, int column) const {
  // The item structure, then its text buffer, both in the list's own process.
  LVITEMW item{};
  item.iSubItem = column;
  item.cchTextMax = 512;
  // The page layout puts the LVITEMW at offset 0 and 512 wide characters of text at byte 1024,
  // ending at byte 2048.
  item.pszText = reinterpret_cast<wchar_t*>(static_cast<char*>(remote_) + 1024);
  WriteProcessMemory(process_, remote_, &item, sizeof item, nullptr);
  // The message returns the character count, which cuts the copied buffer to the cell's text.
  const auto n = SendMessageW(list_, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote_));
  wchar_t buffer[512] = {};
  ReadProcessMemory(process_, item.pszText, buffer, sizeof buffer - sizeof(wchar_t), nullptr);
  return narrow(std::wstring(buffer, static_cast<std::size_t>(n)));
}

std::vector<std::vector<std::string>> RemoteList::rows() const {
  std::vector<std::vector<std::string>> all;
  // Four columns per row. The count is asked again for each row.
  for (int r = 0; r < count(); ++r) all.push_back({cell(r, 0), cell(r, 1), cell(r, 2), cell(r, 3)});
  return all;
}

void RemoteList::select(int row, bool on) const {
  LVITEMW item{};
  // A row of -1 in LVM_SETITEMSTATE applies the state to every item.
  item.stateMask = LVIS_SELECTED;
  item.state = on ? LVIS_SELECTED : 0;
  WriteProcessMemory(process_, remote_, &item, sizeof item, nullptr);
  SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote_));
}

bool RemoteList::selected(int row) const {
  // LVM_GETITEMSTATE takes the mask by value, so no remote memory is needed.
  return SendMessageW(list_, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) & LVIS_SELECTED;
}

void RemoteList::doubleClick(int row) const {
  // LVM_GETITEMRECT reads the rectangle kind from left on input, so LVIR_BOUNDS is written to the
  // remote page, and the result is read back from it.
  RECT r{LVIR_BOUNDS, 0, 0, 0};
  WriteProcessMemory(process_, remote_, &r, sizeof r, nullptr);
  SendMessageW(list_, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote_));
  ReadProcessMemory(process_, remote_, &r, sizeof r, nullptr);
  // The point is 10 pixels in from the row's left edge and halfway down it, in the list's client
  // coordinates.
  PostMessageW(list_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(r.left + 10, (r.top + r.bottom) / 2));
  PostMessageW(list_, WM_LBUTTONUP, 0, MAKELPARAM(r.left + 10, (r.top + r.bottom) / 2));
}

bool RemoteList::rename(int row, const std::string& name) const {
  // LVM_EDITLABEL needs the list's window to have focus.
  SetForegroundWindow(GetAncestor(list_, GA_ROOT));
  HWND edit = reinterpret_cast<HWND>(SendMessageW(list_, LVM_EDITLABELW, static_cast<WPARAM>(row), 0));
  if (!edit) return false;
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(widen(name).c_str()));
  PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
  // Enter commits the edit. The rename counts as done once the list has no edit control, within 5
  // s.
  return waitFor([&] { return !SendMessageW(list_, LVM_GETEDITCONTROL, 0, 0); }, 5000);
}

bool dropFiles(HWND window, DWORD pid, const std::vector<std::string>& paths) {
  // DROPFILES, then the wide names, each ended by 0, and a last 0. Fixed global memory is its
  // own handle, so memory placed in the other process serves as the drop handle there.
  std::vector<char> block(sizeof(DROPFILES));
  DROPFILES header{};
  // pFiles is the offset of the names from the start of the block, and fWide marks them as wide
  // characters.
  header.pFiles = sizeof(DROPFILES);
  header.fWide = TRUE;
  CopyMemory(block.data(), &header, sizeof header);
  for (const std::string& path : paths) {
    const std::wstring name = widen(path) + L'\0';
    const auto* bytes = reinterpret_cast<const char*>(name.c_str());
    block.insert(block.end(), bytes, bytes + name.size() * sizeof(wchar_t));
  }
  // The extra terminator ends the list: names "a" and "b" give "a\0b\0\0".
  block.insert(block.end(), sizeof(wchar_t), '\0');
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return false;
  void* remote = VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  const bool ok = remote && WriteProcessMemory(process, remote, block.data(), block.size(), nullptr);
  CloseHandle(process);
  return ok && PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
}

unsigned pixelAt(HWND window, int x, int y) {
  POINT p{x, y};
  // Reads the screen, not the window, so the result is whatever is visible at that point.
  ClientToScreen(window, &p);
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, p.x, p.y);
  ReleaseDC(nullptr, screen);
  // A COLORREF holds 0x00BBGGRR. It is repacked so that RGB(192, 0, 0) gives 0xC00000.
  return static_cast<unsigned>(GetRValue(c)) << 16 | static_cast<unsigned>(GetGValue(c)) << 8 | GetBValue(c);
}

bool screenshot(HWND window, const std::string& path) {
  RECT r;
  // The window rectangle includes the frame. Pixels are copied from the screen at that position,
  // so anything covering the window is captured too.
  if (!GetWindowRect(window, &r)) return false;
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Sleep(150);  // the other process paints on its own thread
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  // A negative height makes the rows top-down, the order stbi_write_png expects.
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  SelectObject(mem, old);
  std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
  const auto* px = static_cast<const unsigned char*>(bits);
  // The 32-bit DIB stores B, G, R, X per pixel. They are reordered to tightly packed R, G, B rows
  // of w*3 bytes for the PNG.
  for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
    rgb[3 * i] = px[4 * i + 2];
    rgb[3 * i + 1] = px[4 * i + 1];
    rgb[3 * i + 2] = px[4 * i];
  }
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3) != 0;
}

}  // namespace driver
