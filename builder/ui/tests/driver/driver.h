#pragma once
// The GUI test driver's shared pieces: checks, the program under test, the fixture's paths.
#include <windows.h>

#include <string>

namespace driver {

// Where things are, as Windows paths (the runner turns the Linux ones into Z:\...).
struct Paths {
  std::string exe;      // TMB.exe
  std::string work;     // the fixture folders the runner prepared
  std::string shots;    // screenshots go here
  std::string image;    // the emulator image TMB.exe must carry
};
extern Paths paths;

// A failed expectation: printed, counted for the scenario.
void expect(bool ok, const std::string& what, const char* file, int line);
#define EXPECT(ok, what) ::driver::expect((ok), (what), __FILE__, __LINE__)
#define EXPECT_EQ_TEXT(actual, wanted)                                                                       \
  ::driver::expect((actual) == (wanted), std::string(#actual " is \"") + (actual) + "\", wanted \"" + (wanted) + \
                                             "\"",                                                           \
                   __FILE__, __LINE__)

std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

// TMB.exe started in a folder; ended on destruction if it still runs.
class App {
 public:
  explicit App(const std::string& folder);
  ~App();
  bool running() const;
  DWORD pid() const { return info_.dwProcessId; }
  HWND main() const { return main_; }
  // Asks the main window to close; returns the exit code (or -1 when it did not end).
  int close();
  // Waits for a message box; returns it (null when none came).
  HWND messageBox(int timeoutMs = 10000) const;
  // Answers the current message box with the button (IDOK, IDYES, IDNO) after checking its
  // caption and text ("\r" in `text` is a line break); false when there was none.
  bool answer(const std::string& caption, const std::string& text, int button);
  void shot(HWND window, const std::string& name) const;

 private:
  PROCESS_INFORMATION info_{};
  HWND main_ = nullptr;
};

}  // namespace driver
