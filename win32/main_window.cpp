// Velkaro2.exe: the calculator's window on the Win32 API, with the system's own controls laid out
// at 96 dots per inch. Every rule lives in the session, display and history libraries; the
// handlers read the controls, hand them over and write back what comes back.
#include <windows.h>

#include <commctrl.h>
#include <initguid.h>
#include <oleacc.h>

#include <memory>
#include <optional>
#include <string>

#include "display/entry_limits.h"
#include "display/help_text.h"
#include "display/number_settings.h"
#include "display/paste.h"
#include "display/res_digits.h"
#include "display/text_colour.h"
#include "engine/evaluate.h"
#include "history/history_place.h"
#include "history/history_saver.h"
#include "session/session.h"
#include "text/cp1252.h"
#include "text/utf16_win32.h"

namespace {

const wchar_t kCaption[] = L"Velkaro 2";
const wchar_t kWindowClass[] = L"Velkaro2";
const wchar_t kHelpClass[] = L"Velkaro2Help";

// The control ids; each control's window text or accessible name is its layout name as well.
// clang-format off
enum ControlId : int {
  kComboBox1      = 101,  // the entry line; its drop-down list is the history
  kEdit1          = 102,  // the result line
  kRadioGroup1    = 103,  // the angle-mode group: 110 degrees, 111 radians
  kResultDisplay  = 104,  // the display-mode group: 120 .. 124
  kResultDigits   = 105,  // the digits box
  kCheckBoxKomma1 = 106,  // swap commas and dots
  kLabel1         = 107,
  kLabel2         = 108,
  kDegrees        = 110,
  kDisplayFirst   = 120,
};
// clang-format on
constexpr int kDisplayItems = 5;
constexpr int kMinOuterWidth = 292, kMinOuterHeight = 84, kEntryMargin = 8;

constexpr COLORREF kBlack = RGB(0, 0, 0), kRed = RGB(0xFF, 0, 0), kGrey = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kOlive = RGB(0x80, 0x80, 0x00), kMaroon = RGB(0x80, 0, 0);

// Where each control sits at 96 dots per inch; every other scale multiplies these.
// clang-format off
struct Place { int Id, X, Y, Width, Height; };
constexpr Place kLayout[] = {
  // id               x    y    width height
  {kComboBox1,        0,   0,   281,  200},  // the closed line is 24 high; the rest is its list
  {kEdit1,            0,   30,  281,  24},
  {kRadioGroup1,      288, 26,  73,   30},
  {kDegrees,          292, 38,  32,   16},
  {kDegrees + 1,      326, 38,  32,   16},
  {kResultDisplay,    365, 26,  172,  30},
  {kDisplayFirst,     369, 38,  32,   16},
  {kDisplayFirst + 1, 402, 38,  32,   16},
  {kDisplayFirst + 2, 435, 38,  32,   16},
  {kDisplayFirst + 3, 468, 38,  32,   16},
  {kDisplayFirst + 4, 501, 38,  32,   16},
  {kResultDigits,     540, 32,  22,   22},
  {kCheckBoxKomma1,   568, 30,  25,   17},
  {kLabel1,           600, 28,  333,  16},
  {kLabel2,           584, 42,  350,  14},
};

// What a screen reader says for each control: its captions are abbreviations and its symbols
// ("°", "pi", "--") would be spelt out letter by letter. The descriptions are the hints.
struct Words { int Id; const wchar_t* Name; const wchar_t* Description; };
constexpr Words kWords[] = {
  {kComboBox1,        L"expression",               L"type an expression and press Enter; Up and Down step through the history, F1 opens the help"},
  {kEdit1,            L"result",                   L"the result of the last expression, grey once the expression has changed"},
  {kRadioGroup1,      L"trig",                     L"trigonometrics, 360degree / 2pi-mode"},
  {kDegrees,          L"degrees",                  L"trigonometrics, 360degree / 2pi-mode"},
  {kDegrees + 1,      L"radians",                  L"trigonometrics, 360degree / 2pi-mode"},
  {kResultDisplay,    L"result display",           L"display modes"},
  {kDisplayFirst,     L"general",                  L"display modes"},
  {kDisplayFirst + 1, L"exponent",                 L"display modes"},
  {kDisplayFirst + 2, L"fixed",                    L"display modes"},
  {kDisplayFirst + 3, L"number",                   L"display modes"},
  {kDisplayFirst + 4, L"currency",                 L"display modes"},
  {kResultDigits,     L"result digits",            L"result digits displayed 2 ..18"},
  {kCheckBoxKomma1,   L"exchange commas and dots", L"exchange commas with dots in the result"},
};

// The hints that show when the mouse rests on a control.
struct Hint { int Id; const wchar_t* Text; };
constexpr Hint kHints[] = {
  {kRadioGroup1,      L"trigonometrics, 360degree / 2pi-mode"},
  {kResultDigits,     L"result digits displayed 2 ..18"},
  {kResultDisplay,    L"display modes"},
  {kCheckBoxKomma1,   L"exchgange commata with dots"},
};
// clang-format on

std::string TextOf(HWND control) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(control, text.data(),
                                                         static_cast<int>(text.size()))));
  return WideToUtf8(text);
}

// The program's path with "/" between its folders, the history library's one separator.
std::string ProgramPath() {
  wchar_t path[MAX_PATH * 4];
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  std::string utf8 = WideToUtf8(std::wstring_view(path, length));
  for (char& c : utf8)
    if (c == '\\') c = '/';
  return utf8;
}

struct Window {
  Session CalcSession{UserNumberSettings()};
  HistoryPlace Place;
  std::unique_ptr<HistorySaver> Saver;
  HWND Form = nullptr, EntryLine = nullptr, EntryEdit = nullptr, ResultLine = nullptr;
  HWND AngleGroup = nullptr, DisplayGroup = nullptr, DigitsBox = nullptr, SwapBox = nullptr;
  HWND Label1 = nullptr, Label2 = nullptr, Help = nullptr;
  HWND Radios[2 + kDisplayItems] = {};
  COLORREF ResultColour = kBlack;
  bool Entered = false;  // until the first Enter the result line is in the window-text colour
  UINT Dpi = 96;
  HFONT Courier = nullptr, Sans = nullptr, Bold = nullptr, SmallCourier = nullptr;
  HWND Tips = nullptr;
  HWND LastFocus = nullptr;  // the control with the focus when the window was last left
  WNDPROC EntryEditProc = nullptr, ResultLineProc = nullptr, HelpEditProc = nullptr;
};
Window* window = nullptr;

int Scaled(int pixels) { return MulDiv(pixels, static_cast<int>(window->Dpi), 96); }

HWND Control(const wchar_t* kind, const wchar_t* text, DWORD style, int id) {
  return ::CreateWindowExW(0, kind, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, window->Form,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           ::GetModuleHandleW(nullptr), nullptr);
}

// The pitch and family lead a system without the named face to a font like it (Wine without
// Courier New to a monospaced one).
HFONT Font(int pixels, int weight, const wchar_t* face, DWORD pitchAndFamily) {
  return ::CreateFontW(-Scaled(pixels), 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                       CLEARTYPE_QUALITY, pitchAndFamily, face);
}

void PlaceHints();

// The controls' places and fonts at the window's scale: at start and whenever the window moves
// to a monitor of another scale.
void LayOut() {
  Window& w = *window;
  for (HFONT font : {w.Courier, w.SmallCourier, w.Sans, w.Bold})
    if (font != nullptr) ::DeleteObject(font);
  w.Courier = Font(13, FW_NORMAL, L"Courier New", FIXED_PITCH | FF_MODERN);
  w.SmallCourier = Font(11, FW_NORMAL, L"Courier New", FIXED_PITCH | FF_MODERN);
  w.Sans = Font(11, FW_NORMAL, L"MS Sans Serif", VARIABLE_PITCH | FF_SWISS);
  w.Bold = Font(13, FW_BOLD, L"MS Sans Serif", VARIABLE_PITCH | FF_SWISS);
  for (const Place& place : kLayout) {
    HWND control = ::GetDlgItem(w.Form, place.Id);
    ::SetWindowPos(control, nullptr, Scaled(place.X), Scaled(place.Y), Scaled(place.Width),
                   Scaled(place.Height), SWP_NOZORDER | SWP_NOACTIVATE);
    HFONT font = w.Sans;
    if (place.Id == kComboBox1 || place.Id == kEdit1) font = w.Courier;
    if (place.Id == kResultDigits || place.Id == kLabel2) font = w.SmallCourier;
    if (place.Id == kLabel1) font = w.Bold;
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  ::SendMessageW(w.EntryLine, CB_SETITEMHEIGHT, 0, Scaled(16));
  if (w.Tips != nullptr) PlaceHints();
}

int SelectedRadio(int first, int count) {
  for (int i = 0; i < count; ++i)
    if (::SendMessageW(window->Radios[first + i], BM_GETCHECK, 0, 0) == BST_CHECKED) return i;
  return -1;
}

void SelectRadio(int first, int count, int item) {
  for (int i = 0; i < count; ++i)
    ::SendMessageW(window->Radios[first + i], BM_SETCHECK, i == item ? BST_CHECKED : BST_UNCHECKED,
                   0);
}

// A meaningful colour as it reads on the scheme's window background (a dark or high-contrast
// scheme lightens it), by the display library's rule.
COLORREF Readable(COLORREF classic, int background) {
  const COLORREF back = ::GetSysColor(background), text = ::GetSysColor(COLOR_WINDOWTEXT);
  auto rgb = [](COLORREF c) {
    return Rgb{GetRValue(c), GetGValue(c), GetBValue(c)};
  };
  const Rgb readable = ReadableTextColour(rgb(classic), rgb(back), rgb(text));
  return RGB(readable.Red, readable.Green, readable.Blue);
}

void SetResultColour(COLORREF colour) {
  window->ResultColour = colour;
  window->Entered = true;
  ::InvalidateRect(window->ResultLine, nullptr, TRUE);
}

// The list mirrors the history, while the entry line keeps what the user typed and where the
// caret was.
void ShowHistory() {
  const std::string typed = TextOf(window->EntryLine);
  const LRESULT selection = ::SendMessageW(window->EntryLine, CB_GETEDITSEL, 0, 0);
  ::SendMessageW(window->EntryLine, CB_RESETCONTENT, 0, 0);
  for (const std::string& item : window->CalcSession.History())
    ::SendMessageW(window->EntryLine, CB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(Utf8ToWide(Cp1252ToUtf8(item)).c_str()));
  ::SetWindowTextW(window->EntryLine, Utf8ToWide(typed).c_str());
  ::SendMessageW(window->EntryLine, CB_SETEDITSEL, 0,
                 MAKELPARAM(LOWORD(selection), HIWORD(selection)));
}

void HelpScreen();

// Enter in the entry line: one Enter through the session, and its outcome shown.
void ExprKeypress() {
  Window& w = *window;
  ::SendMessageW(w.EntryLine, CB_SHOWDROPDOWN, FALSE, 0);
  w.CalcSession.SetAngleMode(SelectedRadio(0, 2) == 1 ? AngleMode::kRadians : AngleMode::kDegrees);
  w.CalcSession.SetDisplayItem(SelectedLayout(SelectedRadio(2, kDisplayItems)));
  w.CalcSession.SetDigitsText(TextOf(w.DigitsBox));
  w.CalcSession.SetSwapCommas(::SendMessageW(w.SwapBox, BM_GETCHECK, 0, 0) == BST_CHECKED);
  const EnterOutcome outcome = w.CalcSession.Enter(Utf8ToCp1252(TextOf(w.EntryLine)));
  if (outcome.Fault) {
    ::MessageBoxW(w.Form, Utf8ToWide(FaultMessage(*outcome.Fault)).c_str(), kCaption,
                  MB_OK | MB_ICONERROR);
    return;
  }
  if (!outcome.Evaluated) return;
  ::SetWindowTextW(w.ResultLine, Utf8ToWide(outcome.ResultText).c_str());
  SetResultColour(outcome.Colour == ResultColour::kBlack ? kBlack : kRed);
  if (outcome.Colour != ResultColour::kBlack) return;
  ::SetWindowTextW(w.DigitsBox, Utf8ToWide(w.CalcSession.DigitsText()).c_str());
  if (outcome.SelectFirstDisplayItem) SelectRadio(2, kDisplayItems, 0);
  if (outcome.Added.Inserted) {
    w.Saver->Add(outcome.Trimmed);
    ShowHistory();
  }
}

// A result copied from the result line, grouping marks and currency symbol included, pastes
// back as its plain number; false when the clipboard holds no text, which is left to the edit.
bool PasteConverted(HWND edit) {
  if (!::OpenClipboard(edit)) return false;
  std::wstring pasted;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* text = static_cast<const wchar_t*>(::GlobalLock(data))) {
      pasted = text;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  if (pasted.empty()) return false;
  const Session& calc = window->CalcSession;
  const std::string entry = PastedEntryText(
      WideToUtf8(pasted), calc.Numbers(), calc.Format().DisplayMode,
      ::SendMessageW(window->SwapBox, BM_GETCHECK, 0, 0) == BST_CHECKED);
  ::SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Utf8ToWide(entry).c_str()));
  return true;
}

// F1, with or without Shift, Ctrl or Alt (Alt makes it a system key).
bool IsF1(UINT message, WPARAM key) {
  return (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && key == VK_F1;
}

// The entry line's edit: Enter evaluates (and is swallowed, so no beep), F1 opens the help, and
// so does a double click.
LRESULT CALLBACK EntryEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  // The dialog keys would take Enter for a default button that this window does not have.
  if (message == WM_GETDLGCODE && lParam != 0 &&
      reinterpret_cast<const MSG*>(lParam)->message == WM_KEYDOWN &&
      reinterpret_cast<const MSG*>(lParam)->wParam == VK_RETURN)
    return ::CallWindowProcW(window->EntryEditProc, edit, message, wParam, lParam) |
           DLGC_WANTMESSAGE;
  if (message == WM_KEYDOWN && wParam == VK_RETURN) {
    ExprKeypress();
    return 0;
  }
  if (message == WM_CHAR && (wParam == L'\r' || wParam == L'\n')) return 0;
  if (IsF1(message, wParam)) {
    HelpScreen();
    return 0;
  }
  if (message == WM_LBUTTONDBLCLK) HelpScreen();
  if (message == WM_PASTE && PasteConverted(edit)) return 0;
  return ::CallWindowProcW(window->EntryEditProc, edit, message, wParam, lParam);
}

LRESULT CALLBACK ResultLineProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsF1(message, wParam)) {
    HelpScreen();
    return 0;
  }
  return ::CallWindowProcW(window->ResultLineProc, edit, message, wParam, lParam);
}

// The help text's memo: Esc and Ctrl+W close the help window, as in any viewer.
LRESULT CALLBACK HelpEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
  if (message == WM_KEYDOWN && (wParam == VK_ESCAPE || (ctrl && wParam == 'W'))) {
    ::DestroyWindow(window->Help);
    return 0;
  }
  if (message == WM_CHAR && (wParam == 0x1B || wParam == 0x17)) return 0;  // no beep for either
  return ::CallWindowProcW(window->HelpEditProc, edit, message, wParam, lParam);
}

LRESULT CALLBACK HelpProc(HWND help, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY: window->Help = nullptr; break;
    case WM_SIZE:
      ::MoveWindow(::GetWindow(help, GW_CHILD), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_SETFOCUS: ::SetFocus(::GetWindow(help, GW_CHILD)); return 0;
    case WM_CTLCOLORSTATIC: {  // a read-only memo asks as a static does
      const auto dc = reinterpret_cast<HDC>(wParam);
      ::SetTextColor(dc, Readable(kMaroon, COLOR_WINDOW));
      ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
    }
  }
  return ::DefWindowProcW(help, message, wParam, lParam);
}

// One help window at a time: a second request brings the open one to the front. A closed one
// is gone; the next request makes a new one, at its first place and size, scrolled to the top.
// It is no window of the main window's: one that is, Windows keeps above it, and the main window
// must be able to cover the help.
void HelpScreen() {
  if (window->Help != nullptr) {
    ::SetForegroundWindow(window->Help);
    return;
  }
  std::string text;
  for (const char c : HelpText()) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
  window->Help = ::CreateWindowExW(WS_EX_TOOLWINDOW, kHelpClass, L"Velkaro Help",
                                   WS_OVERLAPPEDWINDOW & ~(WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
                                   Scaled(110), Scaled(161), Scaled(447), Scaled(299), nullptr,
                                   nullptr, ::GetModuleHandleW(nullptr), nullptr);
  HWND memo = ::CreateWindowExW(0, L"EDIT", Utf8ToWide(text).c_str(),
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY,
                                0, 0, 0, 0, window->Help, nullptr, ::GetModuleHandleW(nullptr),
                                nullptr);
  ::SendMessageW(memo, WM_SETFONT, reinterpret_cast<WPARAM>(window->Courier), TRUE);
  window->HelpEditProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(memo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HelpEditProc)));
  RECT client{};
  ::GetClientRect(window->Help, &client);
  ::MoveWindow(memo, 0, 0, client.right, client.bottom, FALSE);
  ::ShowWindow(window->Help, SW_SHOW);
  ::SetForegroundWindow(window->Help);
  ::SetFocus(memo);
}

// Names and descriptions for screen readers, through the accessibility services' own store.
void DescribeControls() {
  IAccPropServices* services = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&services))))
    return;
  for (const Words& words : kWords) {
    HWND control = ::GetDlgItem(window->Form, words.Id);
    services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                             PROPID_ACC_NAME, words.Name);
    services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                             PROPID_ACC_DESCRIPTION, words.Description);
  }
  services->Release();
}

// The hints: a group box lets the mouse through to the form, so each tool is the control's
// rectangle on the form rather than the control itself. PlaceHints follows the layout.
void PlaceHints() {
  for (const Hint& hint : kHints) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = window->Form;
    tool.uId = static_cast<UINT_PTR>(hint.Id);
    ::GetWindowRect(::GetDlgItem(window->Form, hint.Id), &tool.rect);
    ::MapWindowPoints(nullptr, window->Form, reinterpret_cast<POINT*>(&tool.rect), 2);
    ::SendMessageW(window->Tips, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

void AddHints() {
  Window& w = *window;
  w.Tips = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, w.Form,
                             nullptr, ::GetModuleHandleW(nullptr), nullptr);
  for (const Hint& hint : kHints) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = w.Form;
    tool.uId = static_cast<UINT_PTR>(hint.Id);
    tool.lpszText = const_cast<wchar_t*>(hint.Text);
    ::SendMessageW(w.Tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  PlaceHints();
}

void CreateControls() {
  Window& w = *window;
  // In tab order; the digits box and the labels are no tab stops.
  w.EntryLine = Control(L"COMBOBOX", L"", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP,
                        kComboBox1);
  ::SendMessageW(w.EntryLine, CB_LIMITTEXT, kEntryLineLength, 0);
  w.ResultLine = Control(L"EDIT", L"result", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, kEdit1);
  w.AngleGroup = Control(L"BUTTON", L"trig", BS_GROUPBOX, kRadioGroup1);
  const wchar_t* angleItems[] = {L"\u00B0", L"pi"};
  for (int i = 0; i < 2; ++i)
    w.Radios[i] = Control(L"BUTTON", angleItems[i],
                          BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0), kDegrees + i);
  w.DigitsBox = Control(L"EDIT", L"18", ES_UPPERCASE | WS_BORDER | WS_GROUP, kResultDigits);
  ::SendMessageW(w.DigitsBox, EM_SETLIMITTEXT, kDigitsBoxLength, 0);
  w.DisplayGroup = Control(L"BUTTON", L"ResultDisplay", BS_GROUPBOX, kResultDisplay);
  const wchar_t* displayItems[] = {L"--", L"ex", L"fx", L"nu", L"cu"};
  for (int i = 0; i < kDisplayItems; ++i)
    w.Radios[2 + i] = Control(L"BUTTON", displayItems[i],
                              BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0),
                              kDisplayFirst + i);
  w.SwapBox = Control(L"BUTTON", L",", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, kCheckBoxKomma1);
  w.Label1 = Control(L"STATIC", L"Velkaro Software, 12 Example Road, Sampletown", WS_GROUP,
                     kLabel1);
  w.Label2 = Control(L"STATIC", L"  www.velkaro.example  Tel 555-0142  Fax 555-0143", 0, kLabel2);
  LayOut();
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ::GetComboBoxInfo(w.EntryLine, &info);
  w.EntryEdit = info.hwndItem;
  w.EntryEditProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(w.EntryEdit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EntryEditProc)));
  w.ResultLineProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(w.ResultLine, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ResultLineProc)));
  AddHints();
  DescribeControls();
}

void FormCreate() {
  Window& w = *window;
  SelectRadio(0, 2, 0);
  SelectRadio(2, kDisplayItems, 0);
  // A file that cannot be read gives an empty list here; closing then leaves it untouched.
  w.CalcSession.SetHistory(LoadHistory(w.Place).Items);
  ShowHistory();
  ::SetWindowTextW(w.EntryLine, L"Enter an expression");
}

// The entry line follows the width; the controls beside the result line come into view as the
// window is widened past its smallest width.
void FormResize() {
  Window& w = *window;
  RECT outer{};
  ::GetWindowRect(w.Form, &outer);
  const int width = outer.right - outer.left;
  ::SetWindowPos(w.EntryLine, nullptr, 0, 0, width - Scaled(kEntryMargin), Scaled(200),
                 SWP_NOMOVE | SWP_NOZORDER);
  const bool widened = width > Scaled(kMinOuterWidth);
  for (HWND control : {w.AngleGroup, w.DisplayGroup, w.DigitsBox, w.SwapBox, w.Label1, w.Label2})
    ::ShowWindow(control, widened ? SW_SHOW : SW_HIDE);
  for (HWND radio : w.Radios) ::ShowWindow(radio, widened ? SW_SHOW : SW_HIDE);
}

// Saves what is pending; true when the window may close.
bool FormCloseQuery() {
  const std::string message =
      SaveErrorMessage(window->Saver->Flush(), window->Place.File, window->Place.FolderToMake);
  if (message.empty()) return true;
  ::MessageBoxW(window->Form, Utf8ToWide(message).c_str(), kCaption, MB_OK | MB_ICONERROR);
  return ::MessageBoxW(window->Form,
                       L"Der Verlauf konnte nicht gespeichert werden. Velkaro 2 trotzdem beenden?",
                       kCaption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

LRESULT CALLBACK FormProc(HWND form, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize = {Scaled(kMinOuterWidth), Scaled(kMinOuterHeight)};
      return 0;
    }
    case WM_SIZE:
      if (window->EntryLine != nullptr) FormResize();
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kComboBox1 &&
          (HIWORD(wParam) == CBN_EDITCHANGE || HIWORD(wParam) == CBN_SELCHANGE))
        SetResultColour(kGrey);
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
      const auto control = reinterpret_cast<HWND>(lParam);
      const auto dc = reinterpret_cast<HDC>(wParam);
      if (control == window->ResultLine && window->Entered) {
        ::SetTextColor(dc, Readable(window->ResultColour, COLOR_WINDOW));
        ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
      }
      if (control == window->Label1 || control == window->Label2) {
        ::SetTextColor(dc, Readable(kOlive, COLOR_BTNFACE));
        ::SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (IsF1(message, wParam)) {
        HelpScreen();
        return 0;
      }
      break;
    // Moved to a monitor of another scale: the size Windows proposes, the controls scaled anew.
    case WM_DPICHANGED: {
      window->Dpi = HIWORD(wParam);
      const RECT* proposed = reinterpret_cast<const RECT*>(lParam);
      LayOut();
      ::SetWindowPos(form, nullptr, proposed->left, proposed->top,
                     proposed->right - proposed->left, proposed->bottom - proposed->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    // The user changed the regional settings: the next results follow them.
    case WM_SETTINGCHANGE:
      if (lParam != 0 && std::wstring_view(reinterpret_cast<const wchar_t*>(lParam)) == L"intl")
        window->CalcSession.SetNumberSettings(UserNumberSettings());
      break;
    // The control that had the focus gets it back when the window is active again; the entry
    // line the first time.
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        if (focus != nullptr && ::IsChild(form, focus)) window->LastFocus = focus;
      } else {
        ::SetFocus(window->LastFocus != nullptr ? window->LastFocus : window->EntryLine);
      }
      return 0;
    // A logout or shutdown saves what is pending, without asking anything.
    case WM_QUERYENDSESSION: return TRUE;
    case WM_ENDSESSION:
      if (wParam) (void)window->Saver->Flush();
      return 0;
    case WM_CLOSE:
      if (FormCloseQuery()) ::DestroyWindow(form);
      return 0;
    case WM_DESTROY: ::PostQuitMessage(0); return 0;
  }
  return ::DefWindowProcW(form, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  SetUpFloatingPointUnit();
  (void)::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);
  Window state;
  window = &state;
  state.Place = ResolveHistoryPlace(ChooseHistoryPlace(ProgramPath()));
  state.Saver = std::make_unique<HistorySaver>(state.Place);

  WNDCLASSW formClass{};
  formClass.lpfnWndProc = FormProc;
  formClass.hInstance = instance;
  formClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  formClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
  formClass.lpszClassName = kWindowClass;
  formClass.hIcon = ::LoadIconW(instance, L"VELKARO2");
  ::RegisterClassW(&formClass);
  WNDCLASSW helpClass = formClass;
  helpClass.lpfnWndProc = HelpProc;
  helpClass.lpszClassName = kHelpClass;
  ::RegisterClassW(&helpClass);

  // Made at the primary monitor's scale, then centred at the scale of the monitor it is on.
  state.Form = ::CreateWindowExW(WS_EX_TOPMOST, kWindowClass, kCaption,
                                 WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                                     WS_THICKFRAME,
                                 0, 0, kMinOuterWidth, kMinOuterHeight, nullptr, nullptr, instance,
                                 nullptr);
  state.Dpi = ::GetDpiForWindow(state.Form);
  const int x = (::GetSystemMetrics(SM_CXSCREEN) - Scaled(kMinOuterWidth)) / 2;
  const int y = (::GetSystemMetrics(SM_CYSCREEN) - Scaled(kMinOuterHeight)) / 2;
  ::SetWindowPos(state.Form, nullptr, x, y, Scaled(kMinOuterWidth), Scaled(kMinOuterHeight),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  CreateControls();
  FormCreate();
  FormResize();
  ::ShowWindow(state.Form, show);
  ::SetFocus(state.EntryLine);
  ::SendMessageW(state.EntryEdit, EM_SETSEL, 0, -1);

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Tab and the arrow keys move between the controls, as in a dialog.
    if (!::IsDialogMessageW(state.Form, &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  window = nullptr;
  ::CoUninitialize();
  return 0;
}
