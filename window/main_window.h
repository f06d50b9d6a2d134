// The calculator's main window: the entry line with its history, the result line and the
// selectors that govern how a result is shown. Each handler is thin over the session.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "history_saver.h"
#include "session.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class RadioGroup;
class TForm2;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // settings: the locale's number settings read at start-up; history: where the history file
  // lives, loaded now; each entry reaches it within about a second, the rest when the window
  // closes.
  TForm1(const NumberSettings& settings, HistoryPlace history, QWidget* parent = nullptr);
  ~TForm1() override;

  // Saves what the history still holds back, without asking anything: for an end that no one
  // can answer (a signal, the session's end). The message for a failure, empty when none.
  std::string SaveHistoryNow();

  QComboBox* ComboBox1;           // the entry line; its item list is the history
  QLineEdit* Edit1;               // the result line
  RadioGroup* RadioGroup1;        // angle mode: item 0 degrees, item 1 radians
  QLabel* Label1;                 // the maker's postal address
  QLabel* Label2;                 // the maker's web address, telephone and fax
  QLineEdit* ResultDigits;        // the number of result digits
  RadioGroup* ResultDisplay;      // the display mode
  QCheckBox* CheckBoxKomma1;      // swap commas and dots in the result
  Session CalcSession;            // the window's own engine, number settings, format and history
  Ext80 ResultValue = 0;          // what the last evaluation returned, whatever its status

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

  void FormCreate();
  void FormResize();
  void ExprKeypress();
  void ComboBox1Change();
  void RadioGroup1Click();
  bool FormCloseQuery();
  void HelpScreen();
  bool KeyDown(const QKeyEvent& event);

  void CreateControls();
  // Mirrors what one Enter did to the history into the list, or (nullopt) the whole history.
  void ShowHistory(const std::optional<HistoryAddition>& addition);
  void EnterFromPopup();

  HistoryPlace HistoryFilePlace;
  std::unique_ptr<HistorySaver> Saver;  // this run's additions on their way to the file
  QPointer<TForm2> Form2;  // the help window opened last
  bool HelpOpen = false;   // a help window is open
  QSize Frame;             // outer size minus client size, once the platform knows it
  QSize InitialClient;     // the client size the window was given before any resize
  bool ShownOnce = false;
};
