// The calculator's main window: the entry line with its history, the result line and the
// selectors that govern how a result is shown. Each handler is thin over the session.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "history/history_saver.h"
#include "session/session.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class RadioGroup;
class HelpWindow;

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // settings: the locale's number settings read at start-up; history: where the history file
  // lives, loaded now; each entry reaches it within about a second, the rest when the window
  // closes.
  MainWindow(const NumberSettings& settings, HistoryPlace history, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Saves what the history still holds back, without asking anything: for an end that no one
  // can answer (a signal, the session's end). The message for a failure, empty when none.
  std::string SaveHistoryNow();

  Session Calc;  // the window's own engine, number settings, format and history

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The smallest outer size, and the entry line's distance from the window's outer right edge.
  static constexpr int kMinOuterWidth = 292;
  static constexpr int kMinOuterHeight = 84;
  static constexpr int kEntryMargin = 8;

  // The handlers, named as the window's layout names them.
  // Start-up: degrees and the general display selected, the history file loaded into the list.
  void FormCreate();
  // The entry line follows the width; the controls beside the result line show once widened.
  void FormResize();
  // Enter: the entry line through the session's Enter, its result, colour and history shown.
  void ExprKeypress();
  // The entry line's text changed (typed, pasted, an item taken): the result line goes grey.
  void ComboBox1Change();
  // The angle-mode selector clicked: the session counts in degrees or radians as it shows.
  void RadioGroup1Click();
  // Asked to close: saves the history, and after a failure asks whether to end all the same.
  bool FormCloseQuery();
  // F1 or a double click in the entry line: the help window opens.
  void HelpScreen();
  // A key the window takes for itself (F1); true when it took it.
  bool KeyDown(const QKeyEvent& event);

  void CreateControls();
  // Mirrors what one Enter did to the history into the list, or (nullopt) the whole history.
  void ShowHistory(const std::optional<HistoryAddition>& addition);
  void EnterFromPopup();
  bool ListStepFromTop(const QEvent& event);

  // The controls, each also findable by its object name (given first), as tests and
  // accessibility tools find them.
  QComboBox* EntryLine;             // "ComboBox1": the entry line; its item list is the history
  QLineEdit* ResultLine;            // "Edit1": the result line
  RadioGroup* AngleModeSelector;    // "RadioGroup1": item 0 degrees, item 1 radians
  RadioGroup* DisplayModeSelector;  // "ResultDisplay": the display mode
  QLineEdit* DigitsBox;             // "ResultDigits": the number of result digits
  QCheckBox* SwapCommasBox;         // "CheckBoxKomma1": swap commas and dots in the result
  QLabel* AddressLabel;             // "Label1": the maker's postal address
  QLabel* ContactLabel;             // "Label2": the maker's web address, telephone and fax

  HistoryPlace HistoryFilePlace;
  std::unique_ptr<HistorySaver> Saver;  // this run's additions on their way to the file
  QPointer<HelpWindow> Help;            // the help window opened last; open while it is visible
  QSize Frame;             // outer size minus client size, once the platform knows it
  QSize InitialClient;     // the client size the window was given before any resize
  bool ShownOnce = false;
  bool ListFromTop = false;  // Up and Down start from the top, whatever item is current
  bool RefusingMaximise = false;  // maximised, not yet back in its frame
};
