/*
 * Runs the main window: a report list view mirroring the RomList model, buttons and menus to add,
 * delete and configure games, and the Create TMB build. create loads the settings before any
 * window exists and returns false when they cannot be read; only then are menus, controls and the
 * owned dialogs built. Buttons, menus, accelerators and the context menu all reach runCommand
 * through onCommand, which turns exceptions into error messages. refill and showRow copy the model
 * into the list view, and filling_ keeps those writes from being taken for user selections.
 * Closing saves the settings, or asks before closing without them.
 */
#include "ui/main_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <exception>

#include "core/create_image.h"
#include "core/path.h"
#include "core/shell_launcher.h"
#include "core/tape_convert.h"
#include "data/embedded.h"
#include "ui/ids.h"
#include "ui/resources.h"
#include "ui/text.h"

namespace tmb::ui {

namespace {

std::string currentDirectory() {
  wchar_t buffer[MAX_PATH * 4];
  const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(std::size(buffer)), buffer);
  // A result of 0 means failure, and one at least the buffer size means the path did not fit (n is
  // then the size needed); both fall back to ".".
  return n && n < std::size(buffer) ? narrow(std::wstring(buffer, n)) : std::string(".");
}

// What Add and a drop take: snapshots, and archives of them.
bool isSnapshotName(const std::string& path) {
  const std::string ext = extensionOf(fileNameOf(path));
  return equalsIgnoreCase(ext, ".sna") || equalsIgnoreCase(ext, ".z80") || equalsIgnoreCase(ext, ".szx") ||
         isTapeName(path) || isZipName(path);
}

// Unscaled widths, one per column name below and in the same order; scale converts them for the
// current DPI when the columns are made and again after every DPI change.
constexpr int kColumnWidths[] = {100, 60, 100, 250};
constexpr const char* kColumnNames[] = {"ROM Name", "Control", "Filename", "Path"};

}  // namespace

MainWindow::~MainWindow() {
  // The context menu is only shown through TrackPopupMenu and belongs to no window, so it is freed
  // here.
  if (accelerators_) DestroyAcceleratorTable(accelerators_);
  if (context_) DestroyMenu(context_);
}

bool MainWindow::create() {
  try {
    // The settings are read from the working directory; a throw stops startup before any window
    // exists, and wWinMain then returns 1.
    settings_ = SettingsFile::load(fs_, settingsPath(currentDirectory()));
  } catch (const std::exception& e) {
    // Nothing is saved on the way out: the file stays as the user has it.
    ui_.message(std::string(e.what()) + "\rTamberlin closes without changing it.", kErrorCaption, MessageIcon::Error);
    return false;
  }
  // The presets, default preset and homepage come from here and are used by buildMenus and the
  // dialogs below, so this runs first.
  startup_ = startUp(settings_);
  buildMenus();
  const VersionInfo& version = versionInfo();
  Form::create(nullptr, version.productName, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 545, 347,
               menu_);
  buildControls();
  // ui_ reports progress and status through these two controls, so it is attached only after
  // buildControls has made them.
  ui_.attach(hwnd(), progress_, status_);
  DragAcceptFiles(hwnd(), TRUE);
  config_.create(hwnd());
  // The configuration dialog reports each row it changed, so that row's cells are redrawn from the
  // model.
  config_.rowChanged = [this](std::size_t row) { showRow(row); };
  about_.create(hwnd(), startup_.homepage);
  settingsForm_.create(hwnd());
  import_.create(hwnd());
  help_.create(hwnd());
  return true;
}

void MainWindow::buildMenus() {
  fileMenu_ = CreatePopupMenu();
  AppendMenuW(fileMenu_, MF_STRING, ids::kMenuAdd, L"&Add ROM\tCtrl+A");
  AppendMenuW(fileMenu_, MF_STRING, ids::kMenuDelete, L"&Delete ROM\tCtrl+D");
  AppendMenuW(fileMenu_, MF_STRING, ids::kMenuConfigure, L"&Configure ROM\tCtrl+C");
  AppendMenuW(fileMenu_, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(fileMenu_, MF_STRING, ids::kMenuExit, L"E&xit\tCtrl+X");
  HMENU options = CreatePopupMenu();
  AppendMenuW(options, MF_STRING, ids::kMenuSettings, L"&Settings\tCtrl+S");
  HMENU tools = CreatePopupMenu();
  AppendMenuW(tools, MF_STRING, ids::kMenuImport, L"&Import Quarn INI");
  HMENU help = CreatePopupMenu();
  AppendMenuW(help, MF_STRING, ids::kMenuHelp, L"&Help\tCtrl+H");
  AppendMenuW(help, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(help, MF_STRING, ids::kMenuAbout, L"&About...");
  menu_ = CreateMenu();
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(fileMenu_), L"&File");
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(options), L"&Options");
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(tools), L"&Tools");
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");

  context_ = CreatePopupMenu();
  AppendMenuW(context_, MF_STRING, ids::kContextConfigure, L"Configure");
  AppendMenuW(context_, MF_STRING, ids::kContextDelete, L"Delete");
  SetMenuDefaultItem(context_, ids::kContextConfigure, FALSE);
  AppendMenuW(context_, MF_SEPARATOR, 0, nullptr);
  // Preset n gets command kFirstPreset + n, so the third preset is 302; runCommand maps ids back
  // the same way. The presets start grayed because nothing is selected yet.
  for (std::size_t n = 0; n < startup_.presets.size(); ++n)
    AppendMenuW(context_, MF_STRING | MF_GRAYED, ids::kFirstPreset + n, widen(startup_.presets[n]).c_str());

  // Each key sends the same id as its menu item, so a shortcut and a menu click run identically
  // through runCommand.
  ACCEL keys[] = {
      {FCONTROL | FVIRTKEY, 'A', ids::kMenuAdd},     {FCONTROL | FVIRTKEY, 'D', ids::kMenuDelete},
      {FCONTROL | FVIRTKEY, 'C', ids::kMenuConfigure}, {FCONTROL | FVIRTKEY, 'X', ids::kMenuExit},
      {FCONTROL | FVIRTKEY, 'S', ids::kMenuSettings}, {FCONTROL | FVIRTKEY, 'H', ids::kMenuHelp},
  };
  accelerators_ = CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));
}

void MainWindow::buildControls() {
  HWND banner = addPanel(hwnd(), {8, 8, 529, 85}, PanelStyle::White);
  // The label first: it lies over the banner's white corner and must stay on top.
  addLabel(banner, {424, 66, 98, 16}, "Version " + versionInfo().fileVersion, {DT_RIGHT, false, false},
           ids::kVersion);
  // A click on the banner arrives as STN_CLICKED with kBanner; onCommand lets it through and
  // runCommand opens the homepage.
  addPicture(banner, {72, 1, 403, 82}, loadBitmap(L"BANNER"), ids::kBanner, true);

  // LVS_EDITLABELS allows in-place renaming, which returns as LVN_ENDLABELEDITW in onNotify.
  // LVS_SHOWSELALWAYS keeps the selection visible while a dialog has the focus.
  listView_ = add(hwnd(), WC_LISTVIEWW, "", WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_EDITLABELS,
                  0, {8, 100, 529, 161}, ids::kList);
  ListView_SetExtendedListViewStyle(listView_, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
  for (int i = 0; i < 4; ++i) {
    std::wstring name = widen(kColumnNames[i]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = name.data();
    column.cx = scale(kColumnWidths[i]);
    ListView_InsertColumn(listView_, i, &column);
  }

  addFlatButton(hwnd(), 8, 268, "Add", ids::kAdd);
  deleteButton_ = addFlatButton(hwnd(), 92, 268, "Delete", ids::kDelete);
  configureButton_ = addFlatButton(hwnd(), 176, 268, "Configure", ids::kConfigure);
  addFlatButton(hwnd(), 460, 268, "Create TMB", ids::kCreate);
  // The list starts empty with nothing selected; updateButtons enables these buttons from the
  // selection later.
  EnableWindow(deleteButton_, FALSE);
  EnableWindow(configureButton_, FALSE);
  status_ = addLabel(hwnd(), {8, 306, 529, 16}, "", {DT_LEFT, false, false}, ids::kStatus);
  progress_ = add(hwnd(), PROGRESS_CLASSW, "", PBS_SMOOTH, 0, {8, 326, 529, 13}, ids::kProgress);
}

void MainWindow::setColumnWidths() {
  for (int i = 0; i < 4; ++i) ListView_SetColumnWidth(listView_, i, scale(kColumnWidths[i]));
}

void MainWindow::onDpiChanged() { setColumnWidths(); }

void MainWindow::refill() {
  // Redraw is off while the rows are rebuilt, so a long list is painted only once at the end.
  // filling_ stays set throughout so the selection states that showRow writes are not taken for
  // user clicks.
  filling_ = true;
  SendMessageW(listView_, WM_SETREDRAW, FALSE, 0);
  ListView_DeleteAllItems(listView_);
  for (std::size_t i = 0; i < list_.rows().size(); ++i) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(i);
    std::wstring empty;
    // Each row is inserted with empty text; showRow then fills all four cells and the selection
    // state.
    item.pszText = empty.data();
    ListView_InsertItem(listView_, &item);
    showRow(i);
  }
  SendMessageW(listView_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(listView_, nullptr, TRUE);
  filling_ = false;
  updateButtons();
}

void MainWindow::showRow(std::size_t row) {
  const RomListEntry& entry = list_.rows()[row];
  const std::string cells[] = {entry.romName, entry.control, entry.fileName, entry.folder};
  // showRow runs both inside refill and on its own, so it restores the earlier flag instead of
  // clearing it; clearing it would let refill's later rows report their selections back to the
  // model.
  const bool wasFilling = filling_;
  filling_ = true;
  for (int c = 0; c < 4; ++c) {
    std::wstring text = widen(cells[c]);
    ListView_SetItemText(listView_, static_cast<int>(row), c, text.data());
  }
  // The LVIS_SELECTED mask changes only the selection bit and leaves focus and other states
  // untouched.
  ListView_SetItemState(listView_, static_cast<int>(row), entry.selected ? LVIS_SELECTED : 0, LVIS_SELECTED);
  filling_ = wasFilling;
}

void MainWindow::updateButtons() {
  // commandEnabling decides from the number of selected rows alone; the context menu's preset
  // entries follow the same result.
  const CommandEnabling on = commandEnabling(list_.selectedCount());
  EnableWindow(deleteButton_, on.deleteButton);
  EnableWindow(configureButton_, on.configureButton);
  for (std::size_t n = 0; n < startup_.presets.size(); ++n)
    EnableMenuItem(context_, ids::kFirstPreset + static_cast<UINT>(n),
                   MF_BYCOMMAND | (on.presetEntries ? MF_ENABLED : MF_GRAYED));
}

bool MainWindow::preTranslate(MSG& msg) {
  // While a name is edited in place, its keys (Ctrl+C among them) belong to the edit box.
  if (ListView_GetEditControl(listView_)) return false;
  // TranslateAcceleratorW turns Ctrl+A and the other shortcuts into WM_COMMAND; IsDialogMessageW
  // then handles Tab moves between the controls.
  if (TranslateAcceleratorW(hwnd(), accelerators_, &msg)) return true;
  return IsDialogMessageW(hwnd(), &msg);
}

void MainWindow::onCommand(int id, int code, HWND control) {
  // Buttons report clicks; menus and accelerators come with code 0 or 1 and no control.
  if (control && code != BN_CLICKED && code != STN_CLICKED) return;
  try {
    runCommand(id);
  } catch (const std::exception& e) {
    // Any failure ends the command where it stands, reported with the system's words.
    ui_.message(e.what(), kErrorCaption, MessageIcon::Error);
  }
}

void MainWindow::runCommand(int id) {
  switch (id) {
    case ids::kAdd:
    case ids::kMenuAdd:
      return chooseGames();
    case ids::kDelete:
    case ids::kMenuDelete:
    case ids::kContextDelete:
      return deleteSelected();
    case ids::kConfigure:
    case ids::kMenuConfigure:
    case ids::kContextConfigure:
      return configure();
    case ids::kCreate:
      return createTmb();
    case ids::kMenuExit:
      return close();
    case ids::kMenuSettings:
      return settingsForm_.show(hwnd(), settings_, fs_, currentDirectory());
    case ids::kMenuImport:
      return import_.show(hwnd(), settings_, fs_);
    case ids::kMenuHelp:
      return help_.showCentred(hwnd());
    case ids::kMenuAbout:
      return about_.showCentred(hwnd());
    case ids::kBanner:
      return openAddress(hwnd(), startup_.homepage);
  }
  // Any other id may be a preset: 300 maps to preset 0, and an id below 300 gives a negative index
  // that fails the check.
  const int preset = id - ids::kFirstPreset;
  // A preset is applied only while at least one row is selected, and afterwards only the selected
  // rows are redrawn.
  if (preset >= 0 && static_cast<std::size_t>(preset) < startup_.presets.size() && list_.selectedCount()) {
    list_.applyPreset(settings_, startup_.presets[static_cast<std::size_t>(preset)]);
    for (std::size_t i = 0; i < list_.rows().size(); ++i)
      if (list_.rows()[i].selected) showRow(i);
  }
}

void MainWindow::chooseGames() {
  // 65536 wide characters hold the folder and every name of a large multiple selection; a
  // selection that does not fit makes GetOpenFileNameW fail, and nothing is added.
  std::wstring files(1 << 16, L'\0');
  // An empty LastDir under Settings leaves the start folder to the dialog.
  const std::wstring folder = widen(settings_.readString("Settings", "LastDir", ""));
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = hwnd();
  ofn.lpstrFilter = L"All Games\0*.SNA;*.Z80;*.SZX;*.TAP;*.TZX;*.ZIP\0SNA Snapshot\0*.SNA\0Z80 Snapshot\0*.Z80\0"
                     L"SZX Snapshot\0*.SZX\0TAP Tape\0*.TAP\0TZX Tape\0*.TZX\0ZIP Archive\0*.ZIP\0";
  ofn.lpstrFile = files.data();
  ofn.nMaxFile = static_cast<DWORD>(files.size());
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.lpstrTitle = L"Select ZX snapshots or tapes";
  ofn.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING;
  if (!GetOpenFileNameW(&ofn)) return;
  // One file: its full path. Several: the folder, then each name, each ended by a 0.
  std::vector<std::string> paths;
  const wchar_t* p = files.c_str();
  const std::wstring first = p;
  p += first.size() + 1;
  // For "C:\a.sna\0\0" the result is that one path; for "C:\games\0a.sna\0b.z80\0\0" it is
  // "C:\games\a.sna" and "C:\games\b.z80".
  if (!*p) {
    paths.push_back(narrow(first));
  } else {
    std::string dir = narrow(first);
    // A root such as "C:\" already ends in a separator, so no second one is added.
    if (!dir.empty() && !isPathSeparator(dir.back())) dir += kPathSeparator;
    for (; *p; p += wcslen(p) + 1) paths.push_back(dir + narrow(p));
  }
  addGames(paths);
}

void MainWindow::addGames(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  // An archive adds the games inside it.
  std::vector<std::string> problems;
  const std::vector<std::string> games = withArchivesOpened(fs_, paths, &problems);
  // Files that withArchivesOpened or addCheckedGames refuse are gathered together and reported in
  // a single message after the list is redrawn.
  const auto more = list_.addCheckedGames(settings_, fs_, games, startup_.defaultPreset);
  problems.insert(problems.end(), more.begin(), more.end());
  refill();
  if (problems.empty()) return;
  // The wording follows the count: one file gets the singular message, several get the plural.
  std::string text = problems.size() == 1 ? "This file cannot be a game and was not added:"
                                          : "These files cannot be games and were not added:";
  for (const std::string& problem : problems) text += "\r" + problem;
  ui_.message(text, "Warning", MessageIcon::Exclamation);
}

// Files dropped from Explorer are added as Add adds them; other files are named and left out.
void MainWindow::dropFiles(HDROP drop) {
  std::vector<std::string> paths;
  std::string refused;
  // Index 0xFFFFFFFF asks for the number of dropped files. A buffer size of 0 asks for a name's
  // length without its terminating 0, which is why n + 1 is used below.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT n = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring name(n + 1, L'\0');
    DragQueryFileW(drop, i, name.data(), n + 1);
    // Cuts off the terminating 0 the call wrote, so the path has exactly n characters.
    name.resize(n);
    const std::string path = narrow(name);
    // A dropped file is kept only when its name has an accepted extension and the file exists.
    if (isSnapshotName(path) && fs_.fileExists(path))
      paths.push_back(path);
    else
      refused += "\r" + path;
  }
  // The drop handle is released once every name has been read; nothing after this uses it.
  DragFinish(drop);
  if (!paths.empty()) {
    // As the file dialog does, the files' folder becomes the working directory.
    SetCurrentDirectoryW(widen(folderOf(paths.front())).c_str());
    addGames(paths);
  }
  if (!refused.empty())
    ui_.message("Only .SNA, .Z80 and .SZX snapshots, .TAP and .TZX tapes and .ZIP archives can be added. Left out:" + refused, "Warning", MessageIcon::Exclamation);
}

void MainWindow::deleteSelected() {
  // With nothing selected, the list is neither changed nor refilled.
  if (!list_.selectedCount()) return;
  list_.deleteSelected();
  refill();
}

void MainWindow::configure() {
  const auto row = list_.selectedRow();
  // Configure acts only when list_ gives a selected row; otherwise nothing happens.
  if (row) config_.show(hwnd(), settings_, fs_, list_, *row);
}

void MainWindow::createTmb() {
  ShellLauncher launcher;
  // std::nullopt leaves the tape loader unset unless TMB_TAPE_PRELOAD supplies one below.
  BuildEnvironment env{fs_, ui_, launcher, data::emulatorImage(), data::themeFiles, currentDirectory(), std::nullopt};
  // A size of 0 means no emulator image is embedded, so the build stops before anything is made.
  if (env.emulatorImage.size == 0) {
    ui_.message("The emulator image is missing from this program, so no cartridge can be made.\r"
                "Please install Tamberlin again.",
                kErrorCaption, MessageIcon::Error);
    return;
  }
#if defined(TMB_TAPE_PRELOAD)
  env.tapeLoader = preload::loadTape;
#endif
  // The build receives the settings through this pointer so it can update them.
  env.settingsToUpdate = &settings_;
  // Counts left over from an earlier build are taken and discarded, so the totals below cover only
  // this build's tapes.
  ui_.takeTapeCounts();
  ui_.showStatus("");
  const CreateResult result = createImage(list_.rows(), settings_, env);
  // One line for all tapes once the build is over; each tape's own line went by as it loaded.
  const auto [tapes, loaded] = ui_.takeTapeCounts();
  // With 5 tapes of which 3 loaded, the status reads "3 of 5 tapes start at once; the others load
  // from the tape on the GBA". With one tape or none, the last tape's own line stays.
  if (result == CreateResult::Created && tapes > 1) {
    ui_.showStatus(std::to_string(loaded) + " of " + std::to_string(tapes) + " tapes start at once" +
                   (loaded < tapes ? "; the others load from the tape on the GBA" : ""));
  }
}

void MainWindow::contextMenu(int x, int y) {
  const CommandEnabling on = commandEnabling(list_.selectedCount());
  EnableMenuItem(context_, ids::kContextConfigure, MF_BYCOMMAND | (on.contextConfigure ? MF_ENABLED : MF_GRAYED));
  EnableMenuItem(context_, ids::kContextDelete, MF_BYCOMMAND | (on.contextDelete ? MF_ENABLED : MF_GRAYED));
  // WM_CONTEXTMENU carries (-1, -1) when the menu is requested from the keyboard.
  if (x == -1 && y == -1) {
    // From the keyboard: at the selected row, or the list's corner.
    RECT r{};
    const auto row = list_.selectedRow();
    // With no selected row, or no rectangle for it, the list's whole client area is used. The menu
    // then opens 4 pixels in from the left edge, just below the row or the list's bottom.
    if (!row || !ListView_GetItemRect(listView_, static_cast<int>(*row), &r, LVIR_LABEL)) GetClientRect(listView_, &r);
    POINT p{r.left + 4, r.bottom};
    ClientToScreen(listView_, &p);
    x = p.x;
    y = p.y;
  }
  // The chosen command arrives as WM_COMMAND with no control, so it runs like a menu item.
  TrackPopupMenu(context_, TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, 0, hwnd(), nullptr);
}

LRESULT MainWindow::onNotify(NMHDR* header) {
  // Only notifications from the list view are handled; every other control gets 0.
  if (header->idFrom != static_cast<UINT_PTR>(ids::kList)) return 0;
  switch (header->code) {
    case LVN_ITEMCHANGED: {
      const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
      // Changes made while filling_ is set come from refill or showRow and already match the
      // model. Changes that do not touch the state, such as text, are skipped as well.
      if (filling_ || !(change->uChanged & LVIF_STATE)) return 0;
      const bool before = change->uOldState & LVIS_SELECTED, now = change->uNewState & LVIS_SELECTED;
      // A focus-only change leaves the selected bit as it was and stops here.
      if (before == now) return 0;
      // iItem -1 means the change covers every item, as when all rows are selected or cleared at
      // once.
      if (change->iItem < 0) {
        for (std::size_t i = 0; i < list_.rows().size(); ++i) list_.select(i, now);
      } else {
        list_.select(static_cast<std::size_t>(change->iItem), now);
      }
      updateButtons();
      return 0;
    }
    case LVN_BEGINLABELEDITW:
      // FALSE lets any label edit begin.
      return FALSE;
    case LVN_ENDLABELEDITW: {
      const auto* edit = reinterpret_cast<const NMLVDISPINFOW*>(header);
      // pszText is null when the user cancelled the edit.
      if (!edit->item.pszText || edit->item.iItem < 0) return FALSE;  // cancelled
      const auto row = static_cast<std::size_t>(edit->item.iItem);
      // The model decides the name it stores; showRow then writes that name into the cells.
      list_.renameRow(settings_, row, narrow(edit->item.pszText));
      showRow(row);
      return FALSE;  // the cut name is already shown
    }
    case NM_DBLCLK:
      // A double click on a selected row configures it through onCommand, so errors are reported;
      // code 0 with no control passes onCommand's filter.
      if (list_.selectedRow()) onCommand(ids::kMenuConfigure, 0, nullptr);
      return 0;
  }
  return 0;
}

bool MainWindow::onCloseQuery() {
  // A failed save has already been reported; the user can still close and lose the changes, or
  // keep the window open.
  if (saveSettings(settings_, fs_, ui_)) return true;
  return ui_.askYesNo("Close Tamberlin without saving the settings?", "Warning");
}

LRESULT MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CONTEXTMENU:
      // Right clicks outside the list view get the default handling.
      if (reinterpret_cast<HWND>(wParam) != listView_) break;
      // Each word is cast to short because screen coordinates can be negative on multiple
      // monitors, and the keyboard case must read as -1, -1.
      contextMenu(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      return 0;
    case WM_INITMENUPOPUP:
      // Delete and Configure in the File menu are set from the selection each time the menu opens,
      // instead of being kept current like the buttons.
      if (reinterpret_cast<HMENU>(wParam) == fileMenu_) {
        const CommandEnabling on = commandEnabling(list_.selectedCount());
        EnableMenuItem(fileMenu_, ids::kMenuDelete, MF_BYCOMMAND | (on.menuDelete ? MF_ENABLED : MF_GRAYED));
        EnableMenuItem(fileMenu_, ids::kMenuConfigure, MF_BYCOMMAND | (on.menuConfigure ? MF_ENABLED : MF_GRAYED));
      }
      break;
    case WM_DROPFILES:
      // dropFiles is not reached through onCommand, so its exceptions are caught and reported
      // here.
      try {
        dropFiles(reinterpret_cast<HDROP>(wParam));
      } catch (const std::exception& e) {
        ui_.message(e.what(), kErrorCaption, MessageIcon::Error);
      }
      return 0;
    case WM_DESTROY:
      // Destroying the main window posts the quit message, which ends the loop in wWinMain with
      // exit code 0.
      PostQuitMessage(0);
      return 0;
  }
  return Form::handle(message, wParam, lParam);
}

}  // namespace tmb::ui
