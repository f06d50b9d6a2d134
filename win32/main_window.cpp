// Velkaro2.exe: the calculator's window on the Win32 API, with the system's own controls laid out
// at 96 dots per inch. Every rule lives in the session, display and history libraries; the
// handlers read the controls, hand them over and write back what comes back.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "display/entry_limits.h"
#include "display/help_text.h"
#include "display/number_settings.h"
#include "display/res_digits.h"
#include "engine/evaluate.h"
#include "history/history_place.h"
#include "history/history_saver.h"
#include "session/session.h"
#include "text/cp1252.h"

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
constexpr COLORREF kOlive = RGB(0x80, 0x80, 0x00);

std::wstring Wide(std::string_view utf8) {
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                         nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::string Utf8(std::wstring_view wide) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                        nullptr, nullptr);
  return utf8;
}

std::string TextOf(HWND control) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(control, text.data(),
                                                         static_cast<int>(text.size()))));
  return Utf8(text);
}

// The program's path with "/" between its folders, the history library's one separator.
std::string ProgramPath() {
  wchar_t path[MAX_PATH * 4];
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  std::string utf8 = Utf8(std::wstring_view(path, length));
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
  HFONT Courier = nullptr, Sans = nullptr, Bold = nullptr, SmallCourier = nullptr;
  WNDPROC EntryEditProc = nullptr, HelpEditProc = nullptr;
};
Window* window = nullptr;

HWND Control(const wchar_t* kind, const wchar_t* text, DWORD style, int x, int y, int w, int h,
             int id, HFONT font) {
  HWND control = ::CreateWindowExW(0, kind, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h,
                                   window->Form, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  return control;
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

void SetResultColour(COLORREF colour) {
  window->ResultColour = colour;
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
                   reinterpret_cast<LPARAM>(Wide(Cp1252ToUtf8(item)).c_str()));
  ::SetWindowTextW(window->EntryLine, Wide(typed).c_str());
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
    ::MessageBoxW(w.Form, Wide(FaultMessage(*outcome.Fault)).c_str(), kCaption,
                  MB_OK | MB_ICONERROR);
    return;
  }
  if (!outcome.Evaluated) return;
  ::SetWindowTextW(w.ResultLine, Wide(outcome.ResultText).c_str());
  SetResultColour(outcome.Colour == ResultColour::kBlack ? kBlack : kRed);
  if (outcome.Colour != ResultColour::kBlack) return;
  ::SetWindowTextW(w.DigitsBox, Wide(w.CalcSession.DigitsText()).c_str());
  if (outcome.SelectFirstDisplayItem) SelectRadio(2, kDisplayItems, 0);
  if (outcome.Added.Inserted) {
    w.Saver->Add(outcome.Trimmed);
    ShowHistory();
  }
}

// The entry line's edit: Enter evaluates (and is swallowed, so no beep), F1 opens the help, and
// a double click too.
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
  if (message == WM_KEYDOWN && wParam == VK_F1) {
    HelpScreen();
    return 0;
  }
  if (message == WM_LBUTTONDBLCLK) HelpScreen();
  return ::CallWindowProcW(window->EntryEditProc, edit, message, wParam, lParam);
}

// The help text's edit: Esc closes the help window.
LRESULT CALLBACK HelpEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
    ::DestroyWindow(window->Help);
    return 0;
  }
  return ::CallWindowProcW(window->HelpEditProc, edit, message, wParam, lParam);
}

LRESULT CALLBACK HelpProc(HWND help, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) window->Help = nullptr;
  if (message == WM_SIZE) {
    ::MoveWindow(::GetWindow(help, GW_CHILD), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
  }
  return ::DefWindowProcW(help, message, wParam, lParam);
}

// One help window at a time: a second F1 brings the open one forward.
void HelpScreen() {
  if (window->Help != nullptr) {
    ::SetForegroundWindow(window->Help);
    return;
  }
  std::string text;
  for (const char c : HelpText()) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
  window->Help = ::CreateWindowExW(WS_EX_TOPMOST, kHelpClass, L"Velkaro 2 Help",
                                   WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                   560, 480, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  HWND edit = ::CreateWindowExW(0, L"EDIT", Wide(text).c_str(),
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY,
                                0, 0, 560, 480, window->Help, nullptr, ::GetModuleHandleW(nullptr),
                                nullptr);
  ::SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(window->SmallCourier), TRUE);
  window->HelpEditProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HelpEditProc)));
  ::SetFocus(edit);
}

void CreateControls() {
  Window& w = *window;
  w.Courier = ::CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0,
                            FIXED_PITCH, L"Courier New");
  w.SmallCourier = ::CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0,
                                 FIXED_PITCH, L"Courier New");
  w.Sans = ::CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                         L"MS Sans Serif");
  w.Bold = ::CreateFontW(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                         L"MS Sans Serif");
  // In tab order; the labels are no tab stops.
  w.EntryLine = Control(L"COMBOBOX", L"", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP,
                        0, 0, 281, 200, kComboBox1, w.Courier);
  ::SendMessageW(w.EntryLine, CB_LIMITTEXT, kEntryLineLength, 0);
  w.ResultLine = Control(L"EDIT", L"result", ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,
                         0, 30, 281, 24, kEdit1, w.Courier);
  w.AngleGroup = Control(L"BUTTON", L"trig", BS_GROUPBOX, 288, 26, 73, 30, kRadioGroup1, w.Sans);
  const wchar_t* angleItems[] = {L"\u00B0", L"pi"};
  for (int i = 0; i < 2; ++i)
    w.Radios[i] = Control(L"BUTTON", angleItems[i],
                          BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0), 292 + i * 34,
                          38, 32, 16, kDegrees + i, w.Sans);
  w.DisplayGroup =
      Control(L"BUTTON", L"ResultDisplay", BS_GROUPBOX, 365, 26, 172, 30, kResultDisplay, w.Sans);
  const wchar_t* displayItems[] = {L"--", L"ex", L"fx", L"nu", L"cu"};
  for (int i = 0; i < kDisplayItems; ++i)
    w.Radios[2 + i] = Control(L"BUTTON", displayItems[i],
                              BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0),
                              369 + i * 33, 38, 32, 16, kDisplayFirst + i, w.Sans);
  w.DigitsBox = Control(L"EDIT", L"18", ES_UPPERCASE | WS_BORDER | WS_GROUP, 540, 32, 22, 22,
                        kResultDigits, w.SmallCourier);
  ::SendMessageW(w.DigitsBox, EM_SETLIMITTEXT, kDigitsBoxLength, 0);
  w.SwapBox = Control(L"BUTTON", L",", BS_AUTOCHECKBOX | WS_TABSTOP, 568, 30, 25, 17,
                      kCheckBoxKomma1, w.Sans);
  w.Label1 = Control(L"STATIC", L"Velkaro Software, 12 Example Road, Sampletown", 0, 600, 28, 333,
                     16, kLabel1, w.Bold);
  w.Label2 = Control(L"STATIC", L"  www.velkaro.example  Tel 555-0142  Fax 555-0143", 0, 584, 42,
                     350, 14, kLabel2, w.SmallCourier);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ::GetComboBoxInfo(w.EntryLine, &info);
  w.EntryEdit = info.hwndItem;
  w.EntryEditProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(w.EntryEdit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EntryEditProc)));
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
  RECT outer{}, client{};
  ::GetWindowRect(w.Form, &outer);
  ::GetClientRect(w.Form, &client);
  const int width = outer.right - outer.left;
  const int frame = width - client.right;
  ::SetWindowPos(w.EntryLine, nullptr, 0, 0, width - frame - kEntryMargin + frame, 200,
                 SWP_NOMOVE | SWP_NOZORDER);
  const bool widened = width > kMinOuterWidth;
  for (HWND control : {w.AngleGroup, w.DisplayGroup, w.DigitsBox, w.SwapBox, w.Label1, w.Label2})
    ::ShowWindow(control, widened ? SW_SHOW : SW_HIDE);
  for (HWND radio : w.Radios) ::ShowWindow(radio, widened ? SW_SHOW : SW_HIDE);
}

// Saves what is pending; true when the window may close.
bool FormCloseQuery() {
  const std::string message =
      SaveErrorMessage(window->Saver->Flush(), window->Place.File, window->Place.FolderToMake);
  if (message.empty()) return true;
  ::MessageBoxW(window->Form, Wide(message).c_str(), kCaption, MB_OK | MB_ICONERROR);
  return ::MessageBoxW(window->Form,
                       L"Der Verlauf konnte nicht gespeichert werden. Velkaro 2 trotzdem beenden?",
                       kCaption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

LRESULT CALLBACK FormProc(HWND form, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize = {kMinOuterWidth, kMinOuterHeight};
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
    case WM_CTLCOLORSTATIC: {
      const auto control = reinterpret_cast<HWND>(lParam);
      const auto dc = reinterpret_cast<HDC>(wParam);
      if (control == window->ResultLine) {
        ::SetTextColor(dc, window->ResultColour);
        ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
      }
      if (control == window->Label1 || control == window->Label2) {
        ::SetTextColor(dc, kOlive);
        ::SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) ::SetFocus(window->EntryLine);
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

  const int x = (::GetSystemMetrics(SM_CXSCREEN) - kMinOuterWidth) / 2;
  const int y = (::GetSystemMetrics(SM_CYSCREEN) - kMinOuterHeight) / 2;
  state.Form = ::CreateWindowExW(WS_EX_TOPMOST, kWindowClass, kCaption,
                                 WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                                     WS_THICKFRAME,
                                 x, y, kMinOuterWidth, kMinOuterHeight, nullptr, nullptr, instance,
                                 nullptr);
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
  return 0;
}
