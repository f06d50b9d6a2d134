// The accessible names, descriptions and the result announcements of the main window.
#include "window/accessibility.h"

#include <QAccessible>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <initializer_list>
#include <iterator>

#include "display/result_display.h"
#include "window/radio_group.h"

namespace {

// The captions are abbreviations and the symbols are what a screen reader spells out letter by
// letter ("°", "pi", "--"): each control gets words. A control with a hint is described by it,
// as the window gives it; the others by their own words here. The check box's hint is misspelt,
// as it always was on screen, and read aloud it would be heard so: it is described anew.
struct ControlWords {
  const char* ObjectName;
  const char* Name;
  const char* Description;  // nullptr: the control's hint
};

// clang-format off
constexpr ControlWords kControls[] = {
  // ObjectName        Name                         Description
  {"ComboBox1",        "expression",                "type an expression and press Enter; Up and Down step through the history, F1 opens the help"},
  {"Edit1",            "result",                    "the result of the last expression, grey once the expression has changed"},
  {"RadioGroup1",      "trig",                      nullptr},
  {"ResultDisplay",    "result display",            nullptr},
  {"ResultDigits",     "result digits",             nullptr},
  {"CheckBoxKomma1",   "exchange commas and dots",  "exchange commas with dots in the result"},
};

// ORDER: the items as the angle-mode selector creates them.
constexpr const char* kAngleItems[] = {"degrees", "radians"};
// clang-format on

void NameItems(RadioGroup* group, int count, const auto& nameOf) {
  for (int i = 0; i < group->Count() && i < count; ++i) {
    group->Item(i)->setAccessibleName(nameOf(i));
    group->Item(i)->setAccessibleDescription(group->accessibleDescription());
  }
}

class AnnouncerAccessible : public QAccessibleWidget {
 public:
  explicit AnnouncerAccessible(ResultAnnouncer* announcer)
      : QAccessibleWidget(announcer, QAccessible::Notification) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) return static_cast<ResultAnnouncer*>(widget())->Message;
    return QAccessibleWidget::text(kind);
  }
};

QAccessibleInterface* AnnouncerFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("ResultAnnouncer") && object->isWidgetType()) {
    return new AnnouncerAccessible(static_cast<ResultAnnouncer*>(object));
  }
  return nullptr;
}

}  // namespace

void DescribeControls(QWidget& form) {
  for (const ControlWords& words : kControls) {
    if (auto* control = form.findChild<QWidget*>(words.ObjectName)) {
      control->setAccessibleName(words.Name);
      control->setAccessibleDescription(words.Description != nullptr ? QString(words.Description)
                                                                     : control->toolTip());
    }
  }
  // An editable combo box's accessible name is its text on Linux; its name comes from a label
  // that has it as buddy. The entry line has no caption on screen, so its label stays hidden.
  auto* entry = form.findChild<QComboBox*>("ComboBox1");
  auto* caption = new QLabel(entry->accessibleName(), &form);
  caption->setObjectName("EntryCaption");
  caption->setBuddy(entry);
  caption->hide();
  // The entry line's own text box, which holds the focus, speaks as its combo box does.
  entry->lineEdit()->setAccessibleName(entry->accessibleName());
  entry->lineEdit()->setAccessibleDescription(entry->accessibleDescription());
  entry->view()->setAccessibleName("history");
  entry->view()->setAccessibleDescription("the expressions entered before, the latest first");
  NameItems(form.findChild<RadioGroup*>("RadioGroup1"), static_cast<int>(std::size(kAngleItems)),
            [](int i) { return kAngleItems[i]; });
  NameItems(form.findChild<RadioGroup*>("ResultDisplay"),
            static_cast<int>(std::size(kDisplayLayoutNames)),
            [](int i) { return kDisplayLayoutNames[i].Word; });
  new ResultAnnouncer(&form);
}

void AnnounceResult(QWidget& form, const QString& text) {
  if (auto* announcer = form.findChild<ResultAnnouncer*>()) announcer->Announce(text);
}

ResultAnnouncer::ResultAnnouncer(QWidget* parent) : QWidget(parent) {
  static const bool kFactoryInstalled = [] {
    QAccessible::installFactory(AnnouncerFactory);
    return true;
  }();
  (void)kFactoryInstalled;
  setObjectName("Announcer");
  // One pixel at the corner, under the entry line: showing, so that screen readers take its
  // events, but never seen and never in the tab order.
  setGeometry(0, 0, 1, 1);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  lower();
}

void ResultAnnouncer::Announce(const QString& text) {
  Message = text;
  QAccessibleEvent named(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&named);
  // A notification that shows is what screen readers speak; hiding it is not, so the next
  // result shows it anew.
  QAccessibleEvent hidden(this, QAccessible::ObjectHide);
  QAccessible::updateAccessibility(&hidden);
  QAccessibleEvent shown(this, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}
