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
  int labelSpacing = -1;  // pixels; -1 for the base style's own

  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_RadioButtonLabelSpacing && labelSpacing >= 0) return labelSpacing;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns,
                       QWidget* parent)
    : QGroupBox(caption, parent), group_(this), columns_(columns) {
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    group_.addButton(button, i);
  }
  // Created after the buttons, so that as a child it is deleted after them.
  itemStyle_ = new LabelSpacingStyle(this);
  for (QAbstractButton* button : group_.buttons()) button->setStyle(itemStyle_);
  connect(&group_, &QButtonGroup::idClicked, this, &RadioGroup::itemClicked);
  PlaceItems();
}

int RadioGroup::itemIndex() const { return group_.checkedId(); }

void RadioGroup::setItemIndex(int index) {
  if (QAbstractButton* button = group_.button(index)) button->setChecked(true);
}

QRadioButton* RadioGroup::item(int index) const {
  return static_cast<QRadioButton*>(group_.button(index));
}

int RadioGroup::count() const { return static_cast<int>(group_.buttons().size()); }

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
  const int n = count();
  if (n == 0 || columns_ < 1 || itemStyle_ == nullptr) return;
  const QRect area = rect().adjusted(3, fontMetrics().height() - 1, -2, -1);
  const int rows = (n + columns_ - 1) / columns_;
  const int circle = itemStyle_->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, item(0));
  int spare = std::numeric_limits<int>::max();  // the least room a column leaves its label
  for (int i = 0; i < n; ++i) {
    const int column = i % columns_;
    const int row = i / columns_;
    const int left = area.left() + area.width() * column / columns_;
    const int right = area.left() + area.width() * (column + 1) / columns_;
    const int top = area.top() + area.height() * row / rows;
    const int bottom = area.top() + area.height() * (row + 1) / rows;
    item(i)->setGeometry(left, top, right - left, bottom - top);
    const int label = item(i)->fontMetrics().horizontalAdvance(item(i)->text());
    spare = std::min(spare, right - left - circle - label);
  }
  // With the styles' own gap between circle and label, "ex" ran into the next circle and read
  // as its label. The gap takes at most a third of the spare room, so a label always stands at
  // least twice as far from the next circle as from its own.
  const int styleSpacing =
      itemStyle_->baseStyle()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, item(0));
  itemStyle_->labelSpacing = std::clamp(spare / 3, 1, std::max(1, styleSpacing));
  for (int i = 0; i < n; ++i) item(i)->update();
}
