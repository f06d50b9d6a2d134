// A captioned box of mutually exclusive radio buttons laid out in equal columns, read and set
// by the index of its selected item, as the angle and display-mode selectors need.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

class QRadioButton;
class LabelSpacingStyle;

class RadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent);

  int itemIndex() const;  // -1 when no item is selected
  void setItemIndex(int index);
  QRadioButton* item(int index) const;
  int count() const;

 signals:
  // The user selected an item (by mouse or keyboard); setItemIndex does not send it.
  void itemClicked(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void PlaceItems();

  QButtonGroup group_;
  int columns_;
  LabelSpacingStyle* itemStyle_ = nullptr;  // the items' style, with its own label spacing
};
