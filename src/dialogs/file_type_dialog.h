// TfrmDateityp: the small dialog in which the options dialog's Add asks for one file
// extension. The field keeps at most 5 characters, in capitals, without the characters
// an extension may not hold; OK is enabled only while it holds text.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavrin {

class TfrmDateityp : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmDateityp(QWidget* parent);
  void InitSprache();
  // The extension as confirmed.
  QString Extension() const { return edDateityp->text(); }

  QLabel* lblDateiendung = nullptr;
  QLineEdit* edDateityp = nullptr;
  QPushButton* sbAbbruch = nullptr;
  QPushButton* sbOK = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void edDateitypChange();
  void sbOKClick();
};

}  // namespace tavrin
