// TMB.exe: the Tamberlin builder for Windows.
#include <windows.h>
#include <commctrl.h>

#include "ui/form.h"
#include "ui/main_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  // Registers the list view, progress bar and standard control classes before any window that uses
  // them is made.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  tmb::ui::registerClasses(instance);

  tmb::ui::MainWindow window;
  if (!window.create()) return 1;
  ShowWindow(window.hwnd(), show);
  UpdateWindow(window.hwnd());

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // The main window takes accelerator keys and dialog navigation first; a message it handled is
    // not translated or dispatched again.
    if (window.preTranslate(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
