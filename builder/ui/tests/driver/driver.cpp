// tmb_gui_driver EXE WORK SHOTS IMAGE: runs every GUI scenario against TMB.exe and prints one
// line per scenario and a summary line that the runner checks.
#include "ui/tests/driver/driver.h"

#include <cstdio>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "ui/tests/driver/remote.h"
#include "ui/tests/driver/scenarios.h"

namespace driver {

// Filled once by wmain from the command line, before any scenario runs.
Paths paths;
// Only ever grows. A scenario passes when the count is the same after it runs as before.
static int failures = 0;

void expect(bool ok, const std::string& what, const char* file, int line) {
  if (ok) return;
  ++failures;
  const char* name = file;
  for (const char* p = file; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  std::printf("  failed: %s (%s:%d)\n", what.c_str(), name, line);
  std::fflush(stdout);
}

std::string readFile(const std::string& path) {
  std::ifstream in(widen(path).c_str(), std::ios::binary);
  // A file that cannot be opened gives an empty string.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path) {
  const DWORD a = GetFileAttributesW(widen(path).c_str());
  // A folder does not count as a file.
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

App::App(const std::string& folder) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  // The exe path is quoted so a path with spaces stays one argument. No other arguments are
  // passed, and the folder becomes the working directory.
  std::wstring command = L"\"" + widen(paths.exe) + L"\"";
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, widen(folder).c_str(), &si,
                      &info_)) {
    // info_ stays zeroed here, so the destructor does nothing and main() stays null for callers to
    // test.
    EXPECT(false, "TMB.exe starts in " + folder);
    return;
  }
  // The first visible top-level window of class TForm1 in this process, waited for up to the
  // default timeout.
  main_ = waitForWindow(info_.dwProcessId, L"TForm1");
  EXPECT(main_ != nullptr, "the main window TForm1 appears");
  if (main_) {
    // Let it finish its first paint before it is driven.
    WaitForInputIdle(info_.hProcess, 5000);
  }
}

App::~App() {
  if (!info_.hProcess) return;
  if (running()) {
    // Exit code 99 marks a forced end. close() reports the program's own code instead.
    TerminateProcess(info_.hProcess, 99);
    WaitForSingleObject(info_.hProcess, 5000);
  }
  CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
}

// A zero-timeout wait returns WAIT_TIMEOUT only while the process has not ended.
bool App::running() const { return info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }

int App::close() {
  if (!running()) return -1;
  PostMessageW(main_, WM_CLOSE, 0, 0);
  // Both "not running" and "still running after 15 s" give -1.
  if (WaitForSingleObject(info_.hProcess, 15000) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(info_.hProcess, &code);
  return static_cast<int>(code);
}

// Message boxes are windows of the dialog class #32770.
HWND App::messageBox(int timeoutMs) const { return waitForWindow(pid(), L"#32770", nullptr, timeoutMs); }

bool App::answer(const std::string& caption, const std::string& text, int button) {
  HWND box = messageBox();
  EXPECT(box != nullptr, "a message box \"" + text + "\" appears");
  if (!box) return false;
  EXPECT_EQ_TEXT(driver::text(box), caption);
  std::string wanted = text;
  // Each "\r" in the wanted text and each "\r\n" in the shown text become "\n", so the two compare
  // line for line. The match is a substring match, so the wanted text may be part of the box's
  // text.
  for (std::size_t at; (at = wanted.find('\r')) != std::string::npos;) wanted.replace(at, 1, "\n");
  std::string shown = messageText(box);
  for (std::size_t at; (at = shown.find("\r\n")) != std::string::npos;) shown.replace(at, 2, "\n");
  EXPECT(shown.find(wanted) != std::string::npos, "the box says \"" + text + "\" (it says \"" + shown + "\")");
  // The button is found by its id: IDOK, IDYES or IDNO.
  HWND b = GetDlgItem(box, button);
  EXPECT(b != nullptr, "the box has the button " + std::to_string(button));
  if (b) click(b);
  // click only posts the message, so the box is waited for before the next step, which could
  // otherwise meet it still open.
  EXPECT(waitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }), "the box closes");
  return true;
}

void App::shot(HWND window, const std::string& name) const {
  EXPECT(screenshot(window, paths.shots + "\\" + name), "screenshot " + name);
}

}  // namespace driver

int wmain(int argc, wchar_t** argv) {
  using namespace driver;
  if (argc < 5) {
    std::printf("usage: tmb_gui_driver EXE WORK SHOTS IMAGE [SCENARIO...]\n");
    return 2;
  }
  // Arguments 1 to 4 fill paths. Any further arguments name scenarios.
  paths = {narrow(argv[1]), narrow(argv[2]), narrow(argv[3]), narrow(argv[4])};
  std::vector<std::string> only;
  for (int i = 5; i < argc; ++i) only.push_back(narrow(argv[i]));
  int passed = 0, failed = 0;
  for (const Scenario& s : scenarios()) {
    const bool named = std::find(only.begin(), only.end(), s.name) != only.end();
    // Without names, every scenario runs except those marked onlyWhenNamed. With names, only the
    // named ones run, including marked ones such as high_dpi.
    if (only.empty() ? s.onlyWhenNamed : !named) continue;
    const int before = failures;
    const ULONGLONG start = GetTickCount64();
    s.run();
    const bool ok = failures == before;
    (ok ? passed : failed)++;
    std::printf("%s %s (%.1f s)\n", ok ? "PASS" : "FAIL", s.name, static_cast<double>(GetTickCount64() - start) / 1000);
    std::fflush(stdout);
  }
  std::printf("gui scenarios: %d passed, %d failed\n", passed, failed);
  // Exit codes: 2 for a usage error, 1 when any scenario failed, 0 otherwise.
  return failed ? 1 : 0;
}
