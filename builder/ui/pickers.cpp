#include "ui/pickers.h"

#include <commctrl.h>
#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include "ui/text.h"

namespace tmb::ui {

std::optional<std::string> chooseFile(HWND owner, const wchar_t* title, const wchar_t* filter,
                                      const std::string& initialFolder) {
  std::wstring file(32768, L'\0');
  const std::wstring folder = widen(initialFolder);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.lpstrTitle = title;
  ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING;
  if (!GetOpenFileNameW(&ofn)) return std::nullopt;
  return narrow(file.c_str());
}

namespace {

struct Browse {
  std::wstring start;
  std::wstring typed;  // a folder typed into the chooser's edit box, made if the user agreed
};

bool isAbsolute(const std::wstring& path) {
  return (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
         (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\');
}

// OK in the chooser with a full path typed into its edit box: the typed folder is the answer,
// made first (with its parents) when it does not exist and the user agrees. Choosers differ in
// what they make of typed text, so the builder decides it itself.
LRESULT CALLBACK chooserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    auto* browse = reinterpret_cast<Browse*>(data);
    HWND edit = FindWindowExW(dialog, nullptr, L"Edit", nullptr);
    wchar_t text[MAX_PATH * 4] = {};
    if (edit) GetWindowTextW(edit, text, static_cast<int>(std::size(text)));
    std::wstring typed = text;
    while (!typed.empty() && typed.back() == L' ') typed.pop_back();
    if (isAbsolute(typed)) {
      const DWORD attributes = GetFileAttributesW(typed.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) {
        const std::wstring question = L"The folder \"" + typed + L"\" does not exist.\r\nCreate it?";
        if (MessageBoxW(dialog, question.c_str(), L"Tamberlin", MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
        const int made = SHCreateDirectoryExW(dialog, typed.c_str(), nullptr);
        if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS) {
          MessageBoxW(dialog, (L"The folder \"" + typed + L"\" could not be created.").c_str(), L"Error",
                      MB_OK | MB_ICONERROR);
          return 0;  // the chooser stays open
        }
      } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        MessageBoxW(dialog, (L"\"" + typed + L"\" is a file, not a folder.").c_str(), L"Error", MB_OK | MB_ICONERROR);
        return 0;
      }
      browse->typed = typed;
      SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(typed.c_str()));
    }
  }
  return DefSubclassProc(dialog, message, wParam, lParam);
}

int CALLBACK browseCallback(HWND dialog, UINT message, LPARAM, LPARAM data) {
  auto* browse = reinterpret_cast<Browse*>(data);
  if (message == BFFM_INITIALIZED) {
    if (!browse->start.empty())
      SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(browse->start.c_str()));
    SetWindowSubclass(dialog, chooserProc, 1, reinterpret_cast<DWORD_PTR>(browse));
  }
  return 0;
}

}  // namespace

std::optional<std::string> chooseFolder(HWND owner, const std::string& start) {
  // The chooser with an edit box needs COM on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  Browse browse{widen(start), {}};
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.lpszTitle = L"Choose a folder, or type the name of a new one:";
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
  info.lpfn = browseCallback;
  info.lParam = reinterpret_cast<LPARAM>(&browse);
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  std::optional<std::string> result;
  if (chosen) {
    wchar_t path[MAX_PATH * 4] = {};
    if (!browse.typed.empty())
      result = narrow(browse.typed);
    else if (SHGetPathFromIDListEx(chosen, path, static_cast<DWORD>(std::size(path)), GPFIDL_DEFAULT))
      result = narrow(path);
    CoTaskMemFree(chosen);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return result;
}

}  // namespace tmb::ui
