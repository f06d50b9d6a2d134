// The radio-button box. The layout gives it only 30 pixels of height, too little for the styles'
// own group boxes, so it draws a compact one: the caption sits in a gap of the frame's top
// line, and the items fill the area below the caption in equal columns.
#include "window/radio_group.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QRadioButton>
#include <algorithm>
#include <limits>

// The application's style, except for the gap between a radio circle and its label.
class LabelSpacingStyle : public QProxyStyle {
 public:
  explicit LabelSpacingStyle(QObject* owner) : QProxyStyle(QApplication::style()->name()) {
    setParent(owner);
  }
  int LabelSpacing = -1;  // pixels; -1 for the base style's own

  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_RadioButtonLabelSpacing && LabelSpacing >= 0) return LabelSpacing;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns,
                       QWidget* parent)
    : QGroupBox(caption, parent), Group(this), Columns(columns) {
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    Group.addButton(button, i);
  }
  // Created after the buttons, so that as a child it is deleted after them.
  ItemStyle = new LabelSpacingStyle(this);
  for (QAbstractButton* button : Group.buttons()) button->setStyle(ItemStyle);
  connect(&Group, &QButtonGroup::idClicked, this, &RadioGroup::ItemClicked);
  PlaceItems();
}

int RadioGroup::ItemIndex() const { return Group.checkedId(); }

void RadioGroup::SetItemIndex(int index) {
  if (QAbstractButton* button = Group.button(index)) button->setChecked(true);
}

QRadioButton* RadioGroup::Item(int index) const {
  return static_cast<QRadioButton*>(Group.button(index));
}

int RadioGroup::Count() const { return static_cast<int>(Group.buttons().size()); }

void RadioGroup::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFontMetrics metrics = fontMetrics();
  const QRect frame = rect().adjusted(0, metrics.height() / 2, -1, -1);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRoundedRect(frame, 2, 2);
  const QRect caption(6, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
  painter.fillRect(caption, palette().window());
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                 QPalette::WindowText));
  painter.drawText(caption, Qt::AlignCenter, title());
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  PlaceItems();
}

void RadioGroup::changeEvent(QEvent* event) {
  QGroupBox::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) PlaceItems();
}

void RadioGroup::PlaceItems() {
  const int n = Count();
  if (n == 0 || Columns < 1 || ItemStyle == nullptr) return;
  const QRect area = rect().adjusted(3, fontMetrics().height() - 1, -2, -1);
  const int rows = (n + Columns - 1) / Columns;
  const int circle = ItemStyle->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, Item(0));
  int spare = std::numeric_limits<int>::max();  // the least room a column leaves its label
  for (int i = 0; i < n; ++i) {
    const int column = i % Columns;
    const int row = i / Columns;
    const int left = area.left() + area.width() * column / Columns;
    const int right = area.left() + area.width() * (column + 1) / Columns;
    const int top = area.top() + area.height() * row / rows;
    const int bottom = area.top() + area.height() * (row + 1) / rows;
    Item(i)->setGeometry(left, top, right - left, bottom - top);
    const int label = Item(i)->fontMetrics().horizontalAdvance(Item(i)->text());
    spare = std::min(spare, right - left - circle - label);
  }
  // With the styles' own gap between circle and label, "ex" ran into the next circle and read
  // as its label. The gap takes at most a third of the spare room, so a label always stands at
  // least twice as far from the next circle as from its own.
  const int styleSpacing =
      ItemStyle->baseStyle()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, Item(0));
  ItemStyle->LabelSpacing = std::clamp(spare / 3, 1, std::max(1, styleSpacing));
  for (int i = 0; i < n; ++i) Item(i)->update();
}
