// The GUI scenarios. The runner prepares the folders under WORK:
//   first\            empty: the first start, without TMB.INI
//   games\            zeta.sna, alpha.z80, Mid.SNA
//   main\TMB.INI      the shipped settings, plus LastDir (games\), TMBBinary (main\out) and
//                     Pogoshell (pogo\), and the sections zeta ("Aardvark", Custom, own keys)
//                     and alpha ("Zebra Run")
//   pogo\             plugins\, theme\, root\ (a Pogoshell tree)
//   ünï 名前\         TMB.INI (LastDir: this folder) and Ärger Über.sna: names beyond ASCII
#include "ui/tests/driver/scenarios.h"

#include <windows.h>
#include <commctrl.h>

#include "core/disk_file_system.h"
#include "core/settings_file.h"
#include "ui/tests/driver/driver.h"
#include "ui/tests/driver/remote.h"
#include "ui/ids.h"

namespace driver {

namespace ids = tmb::ui::ids;

namespace {

std::string at(const std::string& name) { return paths.work + "\\" + name; }

tmb::SettingsFile savedSettings(const std::string& folder) {
  tmb::DiskFileSystem fs;
  return tmb::SettingsFile::load(fs, folder + "\\TMB.INI");
}

bool enabled(HWND main, int id) {
  HWND c = child(main, id);
  return c && IsWindowEnabled(c);
}

// The window of a form that the main window opened, visible.
HWND form(const App& app, const wchar_t* windowClass) { return waitForWindow(app.pid(), windowClass); }

bool hidden(HWND window) {
  return waitFor([&] { return !IsWindowVisible(window); });
}

// The open popup menu; menus belong to no process's window list in a useful way, so any
// visible one will do: only TMB.exe runs.
HWND findMenu() {
  HWND found = nullptr;
  waitFor([&] {
    found = FindWindowW(L"#32768", nullptr);
    return found && IsWindowVisible(found);
  }, 5000);
  return found;
}

void firstStart() {
  const std::string folder = at("first");
  {
    App app(folder);
    if (!app.main()) return;
    EXPECT_EQ_TEXT(text(app.main()), "Tamberlin");
    EXPECT_EQ_TEXT(text(child(app.main(), ids::kVersion)), "Version 1.0.1.0");
    RemoteList list(child(app.main(), ids::kList), app.pid());
    EXPECT(list.count() == 0, "the list starts empty");
    EXPECT(!enabled(app.main(), ids::kDelete) && !enabled(app.main(), ids::kConfigure),
           "Delete and Configure start disabled");
    EXPECT(enabled(app.main(), ids::kAdd) && enabled(app.main(), ids::kCreate), "Add and Create TMB are enabled");
    app.shot(app.main(), "main_first_start.png");
    EXPECT(app.close() == 0, "TMB.exe ends with 0 when closed");
  }
  EXPECT_EQ_TEXT(readFile(folder + "\\TMB.INI"), std::string("[TMB]\r\nVersion=1.0.1.0\r\n\r\n"));
}

void carriesTheEmulatorImage() {
  HMODULE exe = LoadLibraryExW(widen(paths.exe).c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  EXPECT(exe != nullptr, "TMB.exe loads as a resource file");
  if (!exe) return;
  HRSRC found = FindResourceW(exe, L"TMB", L"RT_RCDATA");
  EXPECT(found != nullptr, "TMB.exe has the resource TMB of the type RT_RCDATA");
  if (found) {
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(exe, found)));
    const std::string carried(bytes, SizeofResource(exe, found));
    EXPECT(carried == readFile(paths.image), "the resource is the emulator image, byte for byte");
  }
  for (const wchar_t* theme : {L"origfiletypes", L"amigagui", L"pogoxpicons", L"xpsmallfiletypes"})
    EXPECT(FindResourceW(exe, theme, L"RT_RCDATA") != nullptr, "TMB.exe carries the theme file " + narrow(theme));
  FreeLibrary(exe);
}

// Chooses files in the open-file dialog that Add shows, by typing their names.
void addThroughDialog(App& app, const std::string& names) {
  click(child(app.main(), ids::kAdd));
  HWND dialog = waitForWindow(app.pid(), L"#32770", L"Select ZX snapshot(s)");
  EXPECT(dialog != nullptr, "Add shows the file dialog \"Select ZX snapshot(s)\"");
  if (!dialog) return;
  app.shot(dialog, "add_dialog.png");
  HWND name = GetDlgItem(dialog, 0x47C);  // the file name box (a combo box) ...
  if (!name) name = GetDlgItem(dialog, 0x480);  // ... or a plain edit box
  EXPECT(name != nullptr, "the file dialog has a file name box");
  if (!name) return;
  SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(widen(names).c_str()));
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT(waitFor([&] { return !IsWindow(dialog); }), "the file dialog closes");
}

void mainWindow() {
  const std::string folder = at("main");
  const std::string games = at("games") + "\\";
  const std::string image = folder + "\\out\\tmb.gba";
  App app(folder);
  if (!app.main()) return;
  HWND main = app.main();
  RemoteList list(child(main, ids::kList), app.pid());

  // Three files at once, in an order that is not the names' order.
  addThroughDialog(app, "\"zeta.sna\" \"alpha.z80\" \"Mid.SNA\"");
  using Rows = std::vector<std::vector<std::string>>;
  const Rows wanted = {{"Aardvark", "Custom", "zeta.sna", games},
                       {"mid", "Kempston", "mid.sna", games},
                       {"Zebra Run", "Kempston", "alpha.z80", games}};
  EXPECT(list.rows() == wanted, "three rows sorted by ROM name with control, file name and folder");
  app.shot(main, "main_three_games.png");

  // Create TMB with rows: the standalone image; the runner compares it with `tmb create`.
  click(child(main, ids::kCreate));
  app.answer("TMB", "TMB binary created. Have fun!", IDOK);
  const std::string built = readFile(image);
  EXPECT(built.size() > readFile(paths.image).size(), "out\\tmb.gba is written");

  // The overwrite question: No leaves the file alone, Yes writes it again.
  const HANDLE h = CreateFileW(widen(image).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  const char mark = '!';
  DWORD wrote = 0;
  WriteFile(h, &mark, 1, &wrote, nullptr);  // a changed first byte shows whether it was rewritten
  CloseHandle(h);
  click(child(main, ids::kCreate));
  app.answer("Warning", "TMB binary already exists.\rReplace?", IDNO);
  EXPECT(readFile(image)[0] == '!', "No: the file is not touched");
  EXPECT(!app.messageBox(500), "No: no further message");
  click(child(main, ids::kCreate));
  app.answer("Warning", "TMB binary already exists.\rReplace?", IDYES);
  app.answer("TMB", "TMB binary created. Have fun!", IDOK);
  EXPECT(readFile(image) == built, "Yes: the file is written again, the same as before");

  // Rename in place to 20 characters: cut to 15, the row keeps its place.
  EXPECT(list.rename(0, "Aardvark Adventures!"), "the name is edited in place");
  EXPECT_EQ_TEXT(list.cell(0, 0), "Aardvark Advent");
  EXPECT_EQ_TEXT(list.cell(0, 2), "zeta.sna");

  // Two rows selected: Configure disabled, Delete enabled; Configure ROM (Ctrl+C) still opens
  // the dialog, for the upper row.
  list.select(-1, false);
  list.select(1, true);
  list.select(0, true);
  EXPECT(enabled(main, ids::kDelete), "two rows: Delete is enabled");
  EXPECT(!enabled(main, ids::kConfigure), "two rows: Configure is disabled");
  pressCtrl(main, 'C');
  HWND config = form(app, L"TForm2");
  EXPECT(config != nullptr, "Ctrl+C opens the configuration dialog");
  if (config) {
    EXPECT_EQ_TEXT(text(config), "Configuration");
    EXPECT_EQ_TEXT(text(child(config, ids::kRomName)), "Aardvark Advent");
    app.shot(config, "configure.png");
    click(child(config, ids::kConfigOk));
    EXPECT(hidden(config), "OK closes the dialog");
  }

  // One row selected: Configure enabled.
  list.select(1, false);
  EXPECT(enabled(main, ids::kConfigure), "one row: Configure is enabled");

  // A preset for all three rows, from the context menu.
  list.select(-1, true);
  PostMessageW(main, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(child(main, ids::kList)), MAKELPARAM(-1, -1));
  HWND menu = findMenu();
  EXPECT(menu != nullptr, "the context menu opens");
  if (menu) {
    app.shot(GetDesktopWindow(), "context_menu.png");
    pressKey(VK_ESCAPE);
    EXPECT(waitFor([&] { return !IsWindowVisible(menu); }), "Escape closes the context menu");
  }
  PostMessageW(main, WM_COMMAND, ids::kFirstPreset + 2, 0);  // the third preset: QAOP
  EXPECT(waitFor([&] { return list.cell(0, 1) == "QAOP" && list.cell(1, 1) == "QAOP" && list.cell(2, 1) == "QAOP"; }),
         "all three rows show the preset QAOP");

  // Every row deleted, then Create TMB builds the Pogoshell plug-in.
  click(child(main, ids::kDelete));
  EXPECT(waitFor([&] { return list.count() == 0; }), "Delete removes every selected row");
  EXPECT(!enabled(main, ids::kDelete), "an empty list: Delete is disabled");
  click(child(main, ids::kCreate));
  app.answer("Warning", "No ROMS selected!\rThis will create a PogoShell resource.", IDOK);
  app.answer("TMB", "TMB4POGO binary created. Have fun!", IDOK);
  const std::string plugin = readFile(at("pogo") + "\\root\\.plugins\\tmb.gba");
  // The default record, the three games' records, the end mark.
  EXPECT(plugin.size() == readFile(paths.image).size() + 42 + 3 * 42 + 1, "the plug-in holds the three games");
  app.shot(main, "main_after_delete.png");

  EXPECT(app.close() == 0, "closing ends TMB.exe with 0");
  const tmb::SettingsFile s = savedSettings(folder);
  EXPECT_EQ_TEXT(s.readString("Settings", "LastDir", ""), games);
  EXPECT_EQ_TEXT(s.readString("zeta", "Filename", ""), "Aardvark Advent");
  for (const char* key : {"zeta", "alpha", "mid"}) EXPECT_EQ_TEXT(s.readString(key, "Control", ""), "QAOP");
  EXPECT_EQ_TEXT(s.readString("mid", "Filename", ""), "mid");
  EXPECT_EQ_TEXT(s.readString("zeta", "Button A", "(none)"), "(none)");
  EXPECT_EQ_TEXT(s.readString("TMB", "Version", ""), "1.0.1.0");
}

// A folder and a snapshot whose names are not ASCII: the settings load and save there, the
// snapshot is added, and the image is written beside it (the working directory after Add).
void unicodeNames() {
  const std::string folder = at("ünï 名前");
  const std::string game = "Ärger Über";
  {
    App app(folder);
    if (!app.main()) return;
    RemoteList list(child(app.main(), ids::kList), app.pid());
    addThroughDialog(app, "\"" + game + ".sna\"");
    EXPECT(waitFor([&] { return list.count() == 1; }), "the snapshot is added");
    EXPECT_EQ_TEXT(list.cell(0, 0), game);
    EXPECT_EQ_TEXT(list.cell(0, 2), game + ".sna");
    EXPECT_EQ_TEXT(list.cell(0, 3), folder + "\\");
    click(child(app.main(), ids::kCreate));
    app.answer("TMB", "TMB binary created. Have fun!", IDOK);
    app.shot(app.main(), "main_unicode.png");
    EXPECT(app.close() == 0, "closing ends TMB.exe with 0");
  }
  const std::string image = readFile(folder + "\\tmb.gba");
  EXPECT(image.size() == readFile(paths.image).size() + 64 + 49179, "tmb.gba holds the one game");
  EXPECT_EQ_TEXT(savedSettings(folder).readString(game, "Filename", ""), game);
}

void aboutAndHelp() {
  App app(at("first"));
  if (!app.main()) return;
  PostMessageW(app.main(), WM_COMMAND, ids::kMenuAbout, 0);
  HWND about = form(app, L"TForm3");
  EXPECT(about != nullptr, "About... opens the about box");
  if (about) {
    EXPECT_EQ_TEXT(text(about), "About Tamberlin");
    EXPECT_EQ_TEXT(text(child(about, ids::kAboutVersion)), "Version 1.0.1.0");
    EXPECT_EQ_TEXT(text(child(about, ids::kAboutComments)), "ARM Powered ZX Spectrum Emulator for the GBA (tm)");
    EXPECT(!text(child(about, ids::kAboutLegal)).empty(), "the legal notice is shown");
    EXPECT_EQ_TEXT(text(child(about, ids::kAboutLink)), "Tamberlin Homepage");
    app.shot(about, "about.png");
    click(child(about, ids::kAboutOk));
    EXPECT(hidden(about), "OK closes the about box");
  }
  pressCtrl(app.main(), 'H');
  HWND help = form(app, L"THelp");
  EXPECT(help != nullptr, "Ctrl+H opens the help");
  if (help) {
    EXPECT(text(child(help, ids::kHelpText)).find("Create TMB") != std::string::npos, "the help text is shown");
    app.shot(help, "help.png");
    click(child(help, ids::kHelpOk));
    EXPECT(hidden(help), "OK closes the help");
  }
  EXPECT(app.close() == 0, "closing ends TMB.exe with 0");
}

// Run with Windows set to 144 DPI (150 %): the forms keep their layout, scaled, with their
// fonts and pictures drawn for that DPI.
void highDpi() {
  App app(at("first"));
  if (!app.main()) return;
  const UINT dpi = GetDpiForWindow(app.main());
  EXPECT(dpi == 144, "the main window runs at 144 DPI (it has " + std::to_string(dpi) + ")");
  RECT client;
  GetClientRect(app.main(), &client);
  EXPECT(client.right == MulDiv(545, static_cast<int>(dpi), 96) && client.bottom == MulDiv(329, static_cast<int>(dpi), 96),
         "the client area is 545 x 329 scaled (it is " + std::to_string(client.right) + " x " +
             std::to_string(client.bottom) + ")");
  RECT button;
  GetWindowRect(child(app.main(), ids::kCreate), &button);
  EXPECT(button.right - button.left == MulDiv(75, static_cast<int>(dpi), 96), "the buttons are scaled");
  app.shot(app.main(), "main_144dpi.png");
  PostMessageW(app.main(), WM_COMMAND, ids::kMenuAbout, 0);
  if (HWND about = form(app, L"TForm3")) {
    app.shot(about, "about_144dpi.png");
    click(child(about, ids::kAboutOk));
    EXPECT(hidden(about), "OK closes the about box");
  }
  EXPECT(app.close() == 0, "closing ends TMB.exe with 0");
}

}  // namespace

const std::vector<Scenario>& scenarios() {
  static const std::vector<Scenario> all = {
      {"first_start", firstStart},
      {"carries_emulator_image", carriesTheEmulatorImage},
      {"main_window", mainWindow},
      {"unicode_names", unicodeNames},
      {"about_and_help", aboutAndHelp},
      {"high_dpi", highDpi, true},
  };
  return all;
}

}  // namespace driver
