// The GUI scenarios. The runner prepares the folders under WORK:
//   first\            empty: the first start, without TMB.INI
//   games\            zeta.sna, alpha.z80, Mid.SNA (black screens), junk.sna (no game), notes.txt;
//                     pack.zip (inner/Rocket.SNA deflated, inner/screen.sna stored), nogames.zip
//                     (notes.txt only); lives.pok (two cheats), bad.pok (no closing Y line);
//                     screen.sna, whose screen has cells of ink (column / 4 mod 8) over paper
//                     7 - ink, ink on their upper half
//   main\TMB.INI      the shipped settings, plus LastDir (games\), TMBBinary (main\out) and
//                     Pogoshell (pogo\), and the sections zeta ("Aardvark", Custom, own keys)
//                     and alpha ("Zebra Run")
//   pogo\             plugins\, theme\, root\ (a Pogoshell tree)
//   ünï 名前\         TMB.INI (LastDir: this folder) and Ärger Über.sna: names beyond ASCII
//   machine\         TMB.INI (the shipped settings, LastDir: this folder), tune.sna (a Spectrum
//                     128 snapshot showing page 7, which holds screen.sna's screen), zeta.sna and
//                     music.tzx (a tape whose hardware block names the 128)
//   config\TMB.INI    the shipped settings, LastDir (games\), and zeta: Custom with "JOY FIRE 2"
//                     for Button B and no DPad Down
//   tapes\TMB.INI     the shipped settings, LastDir (tapes\); game.tzx (the demo tape), sideb.tap
//                     (a tape of one data block), broken.tap (a line of text) and zeta.sna
//   settings\         no TMB.INI; nopogo\ in it has plugins\ and theme\, no root folder
//   import\TMB.INI    the shipped settings and a section zeta; import\INJECT.INI holds the
//                     records ROCKET.SNA ("Rocket", Button A on JOY FIRE) and ZETA.SNA ("Z");
//                     import\JUNK.INI is a line of text
#include "ui/tests/driver/scenarios.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>

#include "core/control_config.h"
#include "core/disk_file_system.h"
#include "core/settings_file.h"
#include "layout/rom_entry.h"
#include "layout/tape_image.h"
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
  // A new TMB.INI starts as the shipped one, control presets and all.
  const tmb::SettingsFile saved = savedSettings(folder);
  EXPECT_EQ_TEXT(saved.readString("TMB", "Version", ""), std::string("1.0.1.0"));
  EXPECT_EQ_TEXT(saved.readString("Control Defaults", "Default1", ""), std::string("Cursor"));
  EXPECT_EQ_TEXT(saved.readString("Control_Cursor", "DPad Up", ""), std::string("7"));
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

// Answers the open-file dialog of that title by typing names (several in quotes) into it.
void typeInFileDialog(const App& app, const wchar_t* title, const std::string& names, const char* shot = nullptr) {
  HWND dialog = waitForWindow(app.pid(), L"#32770", title);
  EXPECT(dialog != nullptr, "the file dialog \"" + narrow(title) + "\" opens");
  if (!dialog) return;
  if (shot) app.shot(dialog, shot);
  HWND name = GetDlgItem(dialog, 0x47C);  // the file name box (a combo box) ...
  if (!name) name = GetDlgItem(dialog, 0x480);  // ... or a plain edit box
  EXPECT(name != nullptr, "the file dialog has a file name box");
  if (!name) return;
  SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(widen(names).c_str()));
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT(waitFor([&] { return !IsWindow(dialog); }), "the file dialog closes");
}

// Chooses files in the open-file dialog that Add shows.
void addThroughDialog(App& app, const std::string& names) {
  click(child(app.main(), ids::kAdd));
  typeInFileDialog(app, L"Select ZX snapshots or tapes", names, "add_dialog.png");
}

void mainWindow() {
  const std::string folder = at("main");
  const std::string games = at("games") + "\\";
  const std::string image = folder + "\\out\\tmb.gba";
  App app(folder);
  if (!app.main()) return;
  HWND main = app.main();
  RemoteList list(child(main, ids::kList), app.pid());

  // Three files at once, in an order that is not the names' order, and one that is no game.
  addThroughDialog(app, "\"zeta.sna\" \"junk.sna\" \"alpha.z80\" \"Mid.SNA\"");
  if (HWND box = app.messageBox()) app.shot(box, "add_refused.png");
  app.answer("Warning", "This file cannot be a game and was not added:", IDOK);
  using Rows = std::vector<std::vector<std::string>>;
  const Rows wanted = {{"Aardvark", "Custom", "zeta.sna", games},
                       {"mid", "Auto", "mid.sna", games},
                       {"Zebra Run", "Auto", "alpha.z80", games}};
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
    // Configure, Delete, (the separator), Kempston, Cursor, QAOP.
    for (int i = 0; i < 5; ++i) pressKey(VK_DOWN);
    pressKey(VK_RETURN);
    EXPECT(waitFor([&] { return !IsWindowVisible(menu); }), "choosing an entry closes the context menu");
  }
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

// Files dropped from Explorer: snapshots and tapes are added, others are named and left out.
// A tape's picture in the control dialog is its loading screen.
void dropFromExplorer() {
  App app(at("first"));
  if (!app.main()) return;
  RemoteList list(child(app.main(), ids::kList), app.pid());
  const std::string games = at("games") + "\\";
  EXPECT(dropFiles(app.main(), app.pid(),
                   {games + "zeta.sna", games + "junk.sna", games + "notes.txt", games + "alpha.z80", games + "Demo.TZX"}),
         "the files are dropped");
  app.answer("Warning", "This file cannot be a game and was not added:", IDOK);
  app.answer("Warning", "Only .SNA, .Z80 and .SZX snapshots, .TAP and .TZX tapes and .ZIP archives can be added. Left out:\r" + games + "notes.txt", IDOK);
  EXPECT(waitFor([&] { return list.count() == 3; }), "the two snapshots and the tape are added");
  EXPECT_EQ_TEXT(list.cell(0, 2), "alpha.z80");
  EXPECT_EQ_TEXT(list.cell(1, 2), "demo.tzx");
  EXPECT_EQ_TEXT(list.cell(2, 2), "zeta.sna");

  list.select(1, true);
  list.doubleClick(1);
  HWND config = form(app, L"TForm2");
  EXPECT(config != nullptr && waitFor([&] { return IsWindowVisible(config) != FALSE; }), "the tape's dialog opens");
  if (config) {
    app.shot(config, "config_tape_preview.png");
    HWND preview = child(config, ids::kPreview);
    RECT area;
    GetClientRect(preview, &area);
    // The demo's loading screen: blue paper in the corner, the red T of "TAPE" at cell (9, 3).
    const unsigned corner = pixelAt(preview, area.right / 256, area.bottom / 192);
    const unsigned letter = pixelAt(preview, (9 * 8 + 4) * area.right / 256, (3 * 8 + 4) * area.bottom / 192);
    EXPECT((corner & 0xFF) > 150 && (corner >> 16) < 60, "the loading screen's blue paper");
    EXPECT((letter >> 16) > 150 && (letter & 0xFF) < 60, "the loading screen's red letter");
    click(child(config, ids::kConfigOk));
    EXPECT(hidden(config), "OK closes the dialog");
  }

  // Create TMB with the tape among the games: its entry is a tape's and points at the tape image.
  click(child(app.main(), ids::kCreate));
  app.answer("TMB", "TMB binary created. Have fun!", IDOK);
  const std::string built = readFile(games + "tmb.gba");
  const std::size_t end = readFile(paths.image).size();
  int entries = 0, tapes = 0;
  for (std::size_t at = end; at + tmb::kRomEntrySize <= built.size() && built[at] != 0; at += tmb::kRomEntrySize, ++entries) {
    if (static_cast<std::uint8_t>(built[at + tmb::kRomEntryType]) != tmb::kRomEntryTypeTape) continue;
    ++tapes;
    std::uint32_t offset = 0;
    for (int i = 3; i >= 0; --i) offset = offset << 8 | static_cast<std::uint8_t>(built[at + tmb::kRomEntryOffset + i]);
    EXPECT(built.compare(end + offset, 4, "TMBT") == 0, "the tape's entry points at its tape image");
    std::uint32_t loaded = 0;
    for (int i = 3; i >= 0; --i) loaded = loaded << 8 | static_cast<std::uint8_t>(built[end + offset + 24 + i]);
    EXPECT(loaded != 0, "the build loaded the tape: its state lies behind the tape image");
  }
  EXPECT(entries == 3 && tapes == 1, "tmb.gba holds the two snapshots and the tape");
  // The status line says what the build saw of the tape.
  const std::string status = text(child(app.main(), ids::kStatus));
  EXPECT(status.rfind("\"demo\": loaded in ", 0) == 0 &&
             status.find("; starts at once") != std::string::npos,
         "the status line names the tape and its load: " + status);
  app.shot(app.main(), "main_tape_loaded.png");
  DeleteFileW(widen(games + "tmb.gba").c_str());  // the folder stays as the other scenarios expect it
  EXPECT(app.close() == 0, "closing ends TMB.exe with 0");
}

// A dropped archive adds the games inside it, named from the files inside; an archive without
// one is named with the reason.
void dropArchive() {
  App app(at("first"));
  if (!app.main()) return;
  RemoteList list(child(app.main(), ids::kList), app.pid());
  const std::string games = at("games") + "\\";
  EXPECT(dropFiles(app.main(), app.pid(), {games + "pack.zip", games + "nogames.zip"}), "the archives are dropped");
  app.answer("Warning", "\"" + games + "nogames.zip\" holds no snapshot or tape", IDOK);
  EXPECT(waitFor([&] { return list.count() == 2; }), "the two snapshots in pack.zip are added");
  EXPECT_EQ_TEXT(list.cell(0, 0), "rocket");
  EXPECT_EQ_TEXT(list.cell(0, 2), "rocket.sna");
  EXPECT_EQ_TEXT(list.cell(1, 0), "screen");
  EXPECT_EQ_TEXT(list.cell(1, 3), games + "pack.zip\\inner\\");
  app.shot(app.main(), "main_dropped_zip.png");
  EXPECT(app.close() == 0, "closing ends TMB.exe with 0");
  EXPECT_EQ_TEXT(savedSettings(at("first")).readString("Settings", "LastDir", ""), games);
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
  EXPECT(client.right == MulDiv(545, static_cast<int>(dpi), 96) && client.bottom == MulDiv(347, static_cast<int>(dpi), 96),
         "the client area is 545 x 347 scaled (it is " + std::to_string(client.right) + " x " +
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

// The box of a button key in the control dialog.
HWND buttonBox(HWND config, const char* buttonKey) {
  for (int i = 0; i < tmb::kButtonBoxCount; ++i)
    if (std::string(tmb::kButtonBoxes[static_cast<std::size_t>(i)].buttonKey) == buttonKey)
      return child(config, ids::kFirstButtonBox + i);
  return nullptr;
}

bool allBoxesEnabled(HWND config, bool on) {
  for (int i = 0; i < tmb::kButtonBoxCount; ++i)
    if ((IsWindowEnabled(child(config, ids::kFirstButtonBox + i)) != FALSE) != on) return false;
  return true;
}

void controlDialog() {
  const std::string folder = at("config");
  {
    App app(folder);
    if (!app.main()) return;
    HWND main = app.main();
    RemoteList list(child(main, ids::kList), app.pid());
    addThroughDialog(app, "\"zeta.sna\" \"alpha.z80\" \"screen.sna\"");
    EXPECT(waitFor([&] { return list.count() == 3; }), "three games added");

    // A preset game, from the Configure button: the boxes show the preset and are disabled.
    list.select(0, true);
    click(child(main, ids::kConfigure));
    HWND config = form(app, L"TForm2");
    EXPECT(config != nullptr, "Configure opens the dialog");
    if (!config) return;
    HWND quick = child(config, ids::kQuickConfig);
    EXPECT_EQ_TEXT(text(child(config, ids::kRomName)), "alpha");
    // New games get Auto: the keys it starts from (Kempston's) until the cartridge has watched.
    EXPECT_EQ_TEXT(comboText(quick), "Auto");
    EXPECT_EQ_TEXT(comboText(buttonBox(config, "Button A")), "JOY FIRE");
    EXPECT(allBoxesEnabled(config, false), "a preset: the ten boxes are disabled");
    app.shot(config, "config_preset.png");

    // "Custom": the boxes open with the preset's keys, and one is changed.
    EXPECT(chooseInCombo(quick, "Custom"), "Custom is offered");
    EXPECT(allBoxesEnabled(config, true), "Custom: the ten boxes are enabled");
    EXPECT_EQ_TEXT(list.cell(0, 1), "Custom");
    EXPECT(chooseInCombo(buttonBox(config, "Button B"), "Q"), "Q is offered for Button B");

    // A blank name is refused with the message; the dialog stays.
    SetWindowTextW(child(config, ids::kRomName), L"");
    click(child(config, ids::kConfigOk));
    app.answer("TMB Error", "ROM Name cannot be blank. Enter a valid ROM name.", IDOK);
    EXPECT(IsWindowVisible(config), "the dialog stays open");
    SetWindowTextW(child(config, ids::kRomName), L"Alpha Centauri");
    click(child(config, ids::kConfigOk));
    EXPECT(hidden(config), "OK with a name closes the dialog");
    EXPECT_EQ_TEXT(list.cell(0, 0), "Alpha Centauri");

    // A custom game from the context menu's default entry: a stored "JOY FIRE 2" shows empty, a
    // missing key as "<unassigned>"; choosing a preset disables the boxes again.
    // A double click: the screen of the snapshot, scaled to 240 x 160.
    list.select(0, false);
    list.select(1, true);
    list.doubleClick(1);
    EXPECT(waitFor([&] { return IsWindowVisible(config) != FALSE; }), "a double click opens the dialog");
    EXPECT_EQ_TEXT(text(child(config, ids::kRomName)), "screen");
    app.shot(config, "config_preview.png");
    HWND preview = child(config, ids::kPreview);
    RECT area;
    GetClientRect(preview, &area);
    auto similar = [](unsigned colour, unsigned wanted) {
      for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((colour >> shift) & 0xFF) - static_cast<int>((wanted >> shift) & 0xFF)) > 40)
          return false;
      return true;
    };
    // Cell column 9: red ink (192, 0, 0) above, cyan paper (0, 192, 192) below.
    const int x = (9 * 8 + 4) * area.right / 256;
    EXPECT(similar(pixelAt(preview, x, 1 * area.bottom / 192), 0xC00000), "the preview shows the red ink");
    EXPECT(similar(pixelAt(preview, x, 6 * area.bottom / 192), 0x00C0C0), "the preview shows the cyan paper");
    click(child(config, ids::kConfigOk));
    EXPECT(hidden(config), "OK closes the dialog");

    list.select(1, false);
    list.select(2, true);
    SetForegroundWindow(main);
    PostMessageW(main, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(child(main, ids::kList)), MAKELPARAM(-1, -1));
    if (HWND menu = findMenu()) {
      pressKey(VK_DOWN);
      pressKey(VK_RETURN);
      EXPECT(waitFor([&] { return !IsWindowVisible(menu); }), "the context menu closes");
    }
    EXPECT(waitFor([&] { return IsWindowVisible(config) != FALSE; }), "the context entry Configure opens the dialog");
    EXPECT_EQ_TEXT(text(child(config, ids::kRomName)), "zeta");
    EXPECT_EQ_TEXT(comboText(quick), "Custom");
    EXPECT_EQ_TEXT(comboText(buttonBox(config, "Button A")), "Q");
    EXPECT_EQ_TEXT(comboText(buttonBox(config, "Button B")), "");
    EXPECT_EQ_TEXT(comboText(buttonBox(config, "DPad Down")), "<unassigned>");
    app.shot(config, "config_custom.png");
    EXPECT(chooseInCombo(quick, "Kempston"), "Kempston is offered");
    EXPECT(allBoxesEnabled(config, false), "a preset again: the boxes are disabled");
    EXPECT_EQ_TEXT(comboText(buttonBox(config, "Button B")), "SPACE");
    click(child(config, ids::kConfigOk));
    EXPECT(hidden(config), "OK closes the dialog");
    EXPECT_EQ_TEXT(list.cell(2, 1), "Kempston");
    EXPECT(app.close() == 0, "closing ends TMB.exe with 0");
  }
  const tmb::SettingsFile s = savedSettings(folder);
  EXPECT_EQ_TEXT(s.readString("alpha", "Filename", ""), "Alpha Centauri");
  EXPECT_EQ_TEXT(s.readString("alpha", "Control", ""), "Custom");
  EXPECT_EQ_TEXT(s.readString("alpha", "Button B", ""), "Q");
  EXPECT_EQ_TEXT(s.readString("alpha", "Button A", ""), "JOY FIRE");
  EXPECT_EQ_TEXT(s.readString("zeta", "Control", ""), "Kempston");
  EXPECT_EQ_TEXT(s.readString("zeta", "Button B", "(none)"), "(none)");
}

// The Machine box: a 128 snapshot shows 128K, disabled, and its preview is the page it shows; so
// does a tape whose hardware block names the 128; a 48K game can be set to run on the 128.
void machineChoice() {
  const std::string folder = at("machine");
  {
    App app(folder);
    if (!app.main()) return;
    HWND main = app.main();
    RemoteList list(child(main, ids::kList), app.pid());
    addThroughDialog(app, "\"tune.sna\" \"zeta.sna\" \"music.tzx\"");
    EXPECT(waitFor([&] { return list.count() == 3; }), "three games added");

    list.select(0, true);
    click(child(main, ids::kConfigure));
    HWND config = form(app, L"TForm2");
    EXPECT(config != nullptr, "Configure opens the dialog");
    if (!config) return;
    HWND machine = child(config, ids::kMachine);
    EXPECT_EQ_TEXT(text(child(config, ids::kRomName)), "music");
    EXPECT_EQ_TEXT(comboText(machine), "128K");
    EXPECT(!IsWindowEnabled(machine), "a tape that names the 128: the machine cannot be changed");
    app.shot(config, "config_machine_tape_128.png");
    click(child(config, ids::kConfigOk));
    EXPECT(hidden(config), "OK closes the dialog");

    // Row `row` alone selected, its dialog opened again, named `name`.
    auto configure = [&](int row, const char* name) {
      list.select(row - 1, false);
      list.select(row, true);
      click(child(main, ids::kConfigure));
      EXPECT(waitFor([&] { return IsWindowVisible(config) != FALSE; }), "Configure opens the dialog again");
      EXPECT_EQ_TEXT(text(child(config, ids::kRomName)), name);
    };
    configure(1, "tune");
    EXPECT_EQ_TEXT(comboText(machine), "128K");
    EXPECT(!IsWindowEnabled(machine), "a 128 snapshot: the machine cannot be changed");
    // Page 7's screen: red ink in cell column 9 (page 5 is black).
    HWND preview = child(config, ids::kPreview);
    RECT area;
    GetClientRect(preview, &area);
    EXPECT(waitFor([&] {
             const unsigned colour = pixelAt(preview, (9 * 8 + 4) * area.right / 256, 1 * area.bottom / 192);
             return ((colour >> 16) & 0xFF) > 150 && ((colour >> 8) & 0xFF) < 60;
           }),
           "the preview shows page 7's red ink");
    app.shot(config, "config_machine_128.png");
    click(child(config, ids::kConfigOk));
    EXPECT(hidden(config), "OK closes the dialog");

    configure(2, "zeta");
    EXPECT_EQ_TEXT(comboText(machine), "48K");
    EXPECT(IsWindowEnabled(machine) != FALSE, "a 48K snapshot: the machine can be changed");
    EXPECT(chooseInCombo(machine, "128K"), "128K is offered");
    app.shot(config, "config_machine_48k_set_128k.png");
    click(child(config, ids::kConfigOk));
    EXPECT(hidden(config), "OK closes the dialog");
    EXPECT(app.close() == 0, "closing ends TMB.exe with 0");
  }
  const tmb::SettingsFile s = savedSettings(folder);
  EXPECT_EQ_TEXT(s.readString("zeta", "Machine", ""), "128K");
  EXPECT_EQ_TEXT(s.readString("tune", "Machine", ""), "128K");
  EXPECT_EQ_TEXT(s.readString("music", "Machine", ""), "128K");
}

// Picks a folder in the choose-folder dialog by typing its name.
// "Cheats..." in the control dialog: a bad .POK is named with its line and reason and changes
// nothing; a good one is counted, shown and kept in the game's section; so is a video mode.
void cheatsButton() {
  const std::string folder = at("config");
  {
    App app(folder);
    if (!app.main()) return;
    RemoteList list(child(app.main(), ids::kList), app.pid());
    addThroughDialog(app, "\"zeta.sna\"");
    EXPECT(waitFor([&] { return list.count() == 1; }), "the game is added");
    list.select(0, true);
    click(child(app.main(), ids::kConfigure));
    HWND config = form(app, L"TForm2");
    EXPECT(config != nullptr, "Configure opens the dialog");
    if (!config) return;
    EXPECT_EQ_TEXT(text(child(config, ids::kCheatFile)), "Cheats: a .pok beside it");
    click(child(config, ids::kCheats));
    typeInFileDialog(app, L"Select a .POK cheat file", at("games") + "\\bad.pok");
    app.answer("TMB Error", "bad.pok\" line 3: the file ends without its closing Y line", IDOK);
    EXPECT_EQ_TEXT(text(child(config, ids::kCheatFile)), "Cheats: a .pok beside it");
    click(child(config, ids::kCheats));
    typeInFileDialog(app, L"Select a .POK cheat file", at("games") + "\\lives.pok");
    app.answer("Cheats", "2 cheats in \"lives.pok\" go onto the cartridge", IDOK);
    EXPECT_EQ_TEXT(text(child(config, ids::kCheatFile)), "Cheats: lives.pok");
    HWND mode = child(config, ids::kVideoMode);
    EXPECT_EQ_TEXT(comboText(mode), "(the cartridge's)");
    EXPECT(chooseInCombo(mode, "Scale X & Y"), "the menu's video modes are offered");
    app.shot(config, "config_cheats.png");
    click(child(config, ids::kConfigOk));
    EXPECT(hidden(config), "OK closes the dialog");
    EXPECT(app.close() == 0, "closing ends TMB.exe with 0");
  }
  EXPECT_EQ_TEXT(savedSettings(folder).readString("zeta", "Pokes", ""), at("games") + "\\lives.pok");
  EXPECT_EQ_TEXT(savedSettings(folder).readString("zeta", "Video Mode", ""), "Scale X & Y");
}

// "Add tape..." in the control dialog: a tape game starts with its one tape; a bad tape is named
// with the reason and changes nothing; a good one is counted and kept in the game's section;
// "Remove" takes them away. A snapshot game has no tapes to add.
void furtherTapes() {
  const std::string folder = at("tapes");
  {
    App app(folder);
    if (!app.main()) return;
    RemoteList list(child(app.main(), ids::kList), app.pid());
    addThroughDialog(app, "\"game.tzx\" \"zeta.sna\"");
    EXPECT(waitFor([&] { return list.count() == 2; }), "the games are added");
    list.select(0, true);
    click(child(app.main(), ids::kConfigure));
    HWND config = form(app, L"TForm2");
    EXPECT(config != nullptr, "Configure opens the dialog");
    if (!config) return;
    HWND count = child(config, ids::kTapeCount), add = child(config, ids::kAddTape);
    HWND remove = child(config, ids::kRemoveTapes);
    EXPECT_EQ_TEXT(text(child(config, ids::kRomName)), "game");
    EXPECT_EQ_TEXT(text(count), "Tapes: 1");
    EXPECT(IsWindowEnabled(add) && !IsWindowEnabled(remove), "a tape game of one tape: Add, nothing to remove");
    click(add);
    typeInFileDialog(app, L"Select a further tape", at("tapes") + "\\broken.tap");
    EXPECT(app.answer("TMB Error", "broken.tap\" is not a TAP tape: block 1 ", IDOK), "a bad tape is named with the reason");
    EXPECT_EQ_TEXT(text(count), "Tapes: 1");
    click(add);
    typeInFileDialog(app, L"Select a further tape", at("tapes") + "\\sideb.tap");
    EXPECT(waitFor([&] { return text(count) == "Tapes: 2"; }), "the tape is added");
    EXPECT(IsWindowEnabled(remove) != FALSE, "Remove is offered");
    app.shot(config, "config_tapes.png");
    click(remove);
    EXPECT(waitFor([&] { return text(count) == "Tapes: 1"; }), "Remove takes it away");
    click(add);
    typeInFileDialog(app, L"Select a further tape", at("tapes") + "\\sideb.tap");
    EXPECT(waitFor([&] { return text(count) == "Tapes: 2"; }), "and it can be added again");
    click(child(config, ids::kConfigOk));
    EXPECT(hidden(config), "OK closes the dialog");

    list.select(-1, false);
    list.select(1, true);
    click(child(app.main(), ids::kConfigure));
    EXPECT(waitFor([&] { return IsWindowVisible(config) && text(child(config, ids::kRomName)) == "zeta"; }),
           "the dialog opens for the snapshot");
    EXPECT_EQ_TEXT(text(count), "Tapes: none");
    EXPECT(!IsWindowEnabled(add) && !IsWindowEnabled(remove), "a snapshot game has no tapes to add");
    click(child(config, ids::kConfigOk));
    EXPECT(hidden(config), "OK closes the dialog");
    EXPECT(app.close() == 0, "closing ends TMB.exe with 0");
  }
  const tmb::SettingsFile s = savedSettings(folder);
  EXPECT_EQ_TEXT(s.readString("game", "Tape 2", ""), at("tapes") + "\\sideb.tap");
  EXPECT_EQ_TEXT(s.readString("game", "Tape 3", "(none)"), "(none)");
}

void pickFolder(const App& app, const std::string& path) {
  HWND chooser = nullptr;
  EXPECT(waitFor([&] {
           chooser = findWindow(app.pid(), L"#32770");
           return chooser && childOfClass(chooser, L"Edit");
         }),
         "the choose-folder dialog opens");
  if (!chooser) return;
  SendMessageW(childOfClass(chooser, L"Edit"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(widen(path).c_str()));
  app.shot(chooser, "choose_folder.png");
  PostMessageW(chooser, WM_COMMAND, IDOK, 0);
  EXPECT(waitFor([&] { return !IsWindow(chooser); }), "the choose-folder dialog closes");
}

void settingsDialog() {
  const std::string folder = at("settings");
  const std::string pogo = at("pogo");
  App app(folder);
  if (!app.main()) return;
  pressCtrl(app.main(), 'S');
  HWND dialog = form(app, L"TForm4");
  EXPECT(dialog != nullptr, "Ctrl+S opens the settings");
  if (!dialog) return;
  EXPECT_EQ_TEXT(text(dialog), "Settings");
  EXPECT_EQ_TEXT(text(child(dialog, ids::kBinaryPath)), "Z:");
  EXPECT_EQ_TEXT(text(child(dialog, ids::kPogoshellPath)), "");
  EXPECT(!IsWindowEnabled(child(dialog, ids::kAssociations)) && !IsWindowEnabled(child(dialog, ids::kTheme)) &&
             !IsWindowEnabled(child(dialog, ids::kCompile)),
         "no Pogoshell folder: its options are disabled");
  EXPECT(!fileExists(folder + "\\TMB.INI"), "opening only shows the settings: nothing is saved");
  app.shot(dialog, "settings_first.png");

  // A folder without root\ is refused with the message.
  click(child(dialog, ids::kPogoshellBrowse));
  pickFolder(app, folder + "\\nopogo");
  app.answer("Tamberlin warning", "This folder does not appear to contain Pogoshell!\rCan't find folder \\root", IDOK);
  EXPECT_EQ_TEXT(text(child(dialog, ids::kPogoshellPath)), "");
  // A Pogoshell tree is taken and its options come on.
  click(child(dialog, ids::kPogoshellBrowse));
  pickFolder(app, pogo);
  EXPECT(waitFor([&] { return text(child(dialog, ids::kPogoshellPath)) == pogo; }), "the Pogoshell folder is taken");
  EXPECT(IsWindowEnabled(child(dialog, ids::kAssociations)) && IsWindowEnabled(child(dialog, ids::kCompile)),
         "its options are enabled");
  // A theme is saved at once, whatever Cancel does after.
  EXPECT(chooseInCombo(child(dialog, ids::kTheme), "Amiga"), "Amiga is offered");
  app.shot(dialog, "settings_pogoshell.png");
  click(child(dialog, ids::kSettingsCancel));
  EXPECT(hidden(dialog), "Cancel closes the dialog");
  {
    const tmb::SettingsFile s = savedSettings(folder);
    EXPECT_EQ_TEXT(s.readString("Settings", "Theme", ""), "Amiga");
    EXPECT_EQ_TEXT(s.readString("Settings", "Associations", ""), "Maintain");
    EXPECT_EQ_TEXT(s.readString("Settings", "Pogoshell", "(none)"), "(none)");
  }

  // Opened again from the menu: the folder was not kept (Cancel), so it is chosen again; the
  // associations are cleared and the build script asked for, then OK.
  PostMessageW(app.main(), WM_COMMAND, ids::kMenuSettings, 0);
  EXPECT(waitFor([&] { return IsWindowVisible(dialog) != FALSE; }), "Settings opens the dialog again");
  click(child(dialog, ids::kPogoshellBrowse));
  pickFolder(app, pogo);
  EXPECT(waitFor([&] { return IsWindowEnabled(child(dialog, ids::kAssociations)) != FALSE; }), "options enabled");
  EXPECT(checked(child(dialog, ids::kAssociations)), "the associations are on (Maintain)");
  click(child(dialog, ids::kAssociations));
  EXPECT(waitFor([&] { return !IsWindowEnabled(child(dialog, ids::kTheme)); }), "unchecked: the theme is disabled");
  click(child(dialog, ids::kCompile));
  EXPECT(waitFor([&] { return checked(child(dialog, ids::kCompile)); }), "the build script box is checked");
  click(child(dialog, ids::kSettingsOk));
  EXPECT(hidden(dialog), "OK closes the dialog");
  const tmb::SettingsFile s = savedSettings(folder);
  EXPECT_EQ_TEXT(s.readString("Settings", "TMBBinary", ""), "Z:");
  EXPECT_EQ_TEXT(s.readString("Settings", "Pogoshell", ""), pogo);
  EXPECT_EQ_TEXT(s.readString("Settings", "Compile", ""), "Yes");
  EXPECT_EQ_TEXT(s.readString("Settings", "Associations", "(none)"), "(none)");
  EXPECT_EQ_TEXT(s.readString("Settings", "Theme", "(none)"), "(none)");
  EXPECT(app.close() == 0, "closing ends TMB.exe with 0");
}

// Runs the import from the open dialog with the file INJECT.INI of `folder`.
void importFile(App& app, HWND dialog, const std::string& folder) {
  click(child(dialog, ids::kImport));
  typeInFileDialog(app, L"Select Quarn INJECT.INI", folder + "\\INJECT.INI");
}

void importDialog() {
  const std::string folder = at("import");
  App app(folder);
  if (!app.main()) return;
  PostMessageW(app.main(), WM_COMMAND, ids::kMenuImport, 0);
  HWND dialog = form(app, L"TImport");
  EXPECT(dialog != nullptr, "Import Quarn INI opens the import dialog");
  if (!dialog) return;
  EXPECT_EQ_TEXT(text(dialog), "Import Quarn INI");
  EXPECT(checked(child(dialog, ids::kAddCheck)) && !checked(child(dialog, ids::kUpdateCheck)),
         "Add new entries starts checked, Update existing entries not");
  app.shot(dialog, "import.png");
  click(child(dialog, ids::kAddCheck));
  EXPECT(waitFor([&] { return !IsWindowEnabled(child(dialog, ids::kImport)); }), "neither box: Import is disabled");
  click(child(dialog, ids::kAddCheck));
  EXPECT(waitFor([&] { return IsWindowEnabled(child(dialog, ids::kImport)) != FALSE; }), "a box again: Import enabled");

  // A file that is not an INJECT.INI: the refusal names it and the reason, the settings stay
  // as they were and the dialog stays open for another file.
  const tmb::SettingsFile before = savedSettings(folder);
  click(child(dialog, ids::kImport));
  typeInFileDialog(app, L"Select Quarn INJECT.INI", folder + "\\JUNK.INI");
  if (HWND box = app.messageBox()) app.shot(box, "import-junk.png");
  app.answer("Quarn INI Import", "JUNK.INI\" is not an INJECT.INI: record 1 at byte 0 has a path of 26,984 bytes", IDOK);
  EXPECT(savedSettings(folder) == before, "the refused file leaves TMB.INI as it was");
  EXPECT(IsWindowVisible(dialog) != FALSE, "the dialog stays open after a refusal");

  importFile(app, dialog, folder);
  app.answer("Quarn INI Import", "Import complete!\r1 entries added.", IDOK);
  EXPECT(hidden(dialog), "the dialog closes after the import");
  EXPECT_EQ_TEXT(savedSettings(folder).readString("rocket", "Button A", ""), "JOY FIRE");

  // Both boxes: the known game is updated, the new one was added before.
  PostMessageW(app.main(), WM_COMMAND, ids::kMenuImport, 0);
  EXPECT(waitFor([&] { return IsWindowVisible(dialog) != FALSE; }), "the import dialog opens again");
  click(child(dialog, ids::kUpdateCheck));
  EXPECT(waitFor([&] { return checked(child(dialog, ids::kUpdateCheck)); }), "Update existing entries is checked");
  importFile(app, dialog, folder);
  app.answer("Quarn INI Import", "Import complete!\r2 entries updated.\r0 entries added.", IDOK);
  EXPECT(app.close() == 0, "closing ends TMB.exe with 0");
  const tmb::SettingsFile s = savedSettings(folder);
  EXPECT_EQ_TEXT(s.readString("rocket", "Filename", ""), "Rocket");
  EXPECT_EQ_TEXT(s.readString("rocket", "Control", ""), "Custom");
  EXPECT_EQ_TEXT(s.readString("rocket", "Start", ""), "<unassigned>");
  EXPECT_EQ_TEXT(s.readString("zeta", "Filename", ""), "Z");
  EXPECT_EQ_TEXT(s.readString("zeta", "Control", ""), "Custom");
}

}  // namespace

const std::vector<Scenario>& scenarios() {
  static const std::vector<Scenario> all = {
      {"first_start", firstStart},
      {"carries_emulator_image", carriesTheEmulatorImage},
      {"main_window", mainWindow},
      {"unicode_names", unicodeNames},
      {"drop_files", dropFromExplorer},
      {"drop_zip", dropArchive},
      {"about_and_help", aboutAndHelp},
      {"control_dialog", controlDialog},
      {"machine_choice", machineChoice},
      {"cheats_button", cheatsButton},
      {"further_tapes", furtherTapes},
      {"settings_dialog", settingsDialog},
      {"import_dialog", importDialog},
      {"high_dpi", highDpi, true},
  };
  return all;
}

}  // namespace driver
