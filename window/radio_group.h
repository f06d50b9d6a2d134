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

  int ItemIndex() const;  // -1 when no item is selected
  void SetItemIndex(int index);
  QRadioButton* Item(int index) const;
  int Count() const;

 signals:
  // The user selected an item (by mouse or keyboard); SetItemIndex does not send it.
  void ItemClicked(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void PlaceItems();

  QButtonGroup Group;
  int Columns;
  LabelSpacingStyle* ItemStyle = nullptr;  // the items' style, with its own label spacing
};
