#pragma once
// The system's file and folder choosers.
#include <windows.h>

#include <optional>
#include <string>

namespace tmb::ui {

// One existing file; `filter` as the open-file dialog takes it (pairs ended by 0).
std::optional<std::string> chooseFile(HWND owner, const wchar_t* title, const wchar_t* filter,
                                      const std::string& initialFolder);

// A folder, starting at `start`. A typed name of a folder that does not exist is offered for
// creating (with its missing parents) and created when the user agrees.
std::optional<std::string> chooseFolder(HWND owner, const std::string& start);

}  // namespace tmb::ui
