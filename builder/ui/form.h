#pragma once
// A small layer over Win32 for the builder's forms: a window of fixed client size whose
// controls are placed in client pixels at 96 DPI and re-placed when the DPI changes, panels,
// flat buttons in raised frames, pictures, labels and links, and a modal loop.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tmb::ui {

// A place in client pixels at 96 DPI, relative to the control's parent.
struct Box {
  int x, y, w, h;
};

enum class PanelStyle { White, Raised };

struct LabelStyle {
  UINT align = DT_LEFT;  // DT_LEFT, DT_RIGHT
  bool wrap = false;
  bool link = false;  // blue, underlined, hand cursor, clicks reported as WM_COMMAND
};

// Registers the window classes of the layer; once, before the first form.
void registerClasses(HINSTANCE instance);

class Form {
 public:
  explicit Form(const wchar_t* className) : className_(className) {}
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  HWND hwnd() const { return hwnd_; }
  int scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }

  void setCaption(const std::string& text);
  // Runs the form modally over `owner` until it closes; the form is hidden, not destroyed.
  void showModal(HWND owner);
  // The same, centred on the owner.
  void showCentred(HWND owner);
  void close() { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }

 protected:
  // A top-level window of the form's class with the given client size at 96 DPI, hidden.
  void create(HWND owner, const std::string& caption, DWORD style, DWORD exStyle, int clientWidth,
              int clientHeight, HMENU menu = nullptr);
  HWND add(HWND parent, const wchar_t* windowClass, const std::string& text, DWORD style, DWORD exStyle,
           Box box, int id);
  HWND add(HWND parent, const wchar_t* windowClass, const std::string& text, DWORD style, DWORD exStyle,
           Box box, int id, void* createParam);
  HWND addPanel(HWND parent, Box box, PanelStyle style);
  // A flat button (75 x 31 unless given) in a raised frame one pixel larger all round, whose
  // top left corner is at x, y.
  HWND addFlatButton(HWND parent, int x, int y, const std::string& text, int id, int width = 75, int height = 31);
  HWND addPicture(HWND parent, Box box, HBITMAP bitmap, int id, bool handCursor = false);
  HWND addLabel(HWND parent, Box box, const std::string& text, LabelStyle style, int id = 0);
  // Gives a picture control a new bitmap (it owns it from then on) and redraws it.
  static void setPicture(HWND picture, HBITMAP bitmap);
  // Centres the form on another window (or the screen when there is none).
  void centreOn(HWND other);

  virtual void onCommand(int /*id*/, int /*code*/, HWND /*control*/) {}
  virtual LRESULT onNotify(NMHDR* /*header*/) { return 0; }
  // Whether a close request may close the form.
  virtual bool onCloseQuery() { return true; }
  // After the controls were placed for a new DPI.
  virtual void onDpiChanged() {}
  virtual LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

  HFONT font() const { return font_; }
  bool modal() const { return modal_; }

 private:
  static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void place(HWND child, const Box& box) const;
  void setDpi(int dpi);
  void resizeToClient();

  struct Child {
    HWND hwnd;
    Box box;
  };
  const wchar_t* className_;
  HWND hwnd_ = nullptr;
  std::vector<Child> children_;
  int clientWidth_ = 0, clientHeight_ = 0;
  DWORD style_ = 0, exStyle_ = 0;
  bool hasMenu_ = false;
  int dpi_ = 96;
  HFONT font_ = nullptr, linkFont_ = nullptr;
  bool modal_ = false, modalDone_ = false;
};

// Decoded picture in 32-bit top-down pixels, turned into a bitmap for the picture controls.
HBITMAP bitmapFromPixels(int width, int height, const std::uint32_t* bgrx);

}  // namespace tmb::ui
