// The two small dialogs of the main window: TfrmNeuesProjekt (new project with the
// wizard or as a blank template) and TfrmInfo (the about box).
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <functional>

namespace tavrin {

class TfrmNeuesProjekt : public QDialog {
  Q_OBJECT
 public:
  // `help`: shows a help topic (F1 shows topic 20 at "neu").
  explicit TfrmNeuesProjekt(QWidget* parent, std::function<void(int, QString)> help = {});
  void InitSprache();
  bool WizardChosen() const { return rbNeuesProjektWizard->isChecked(); }

  QRadioButton* rbNeuesProjektWizard = nullptr;
  QRadioButton* rbNeuesProjektLeereVorlage = nullptr;
  QPushButton* sbOK = nullptr;
  QPushButton* sbAbbruch = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<void(int, QString)> help_;
  QGroupBox* gbNeuesProjekt_ = nullptr;
  QLabel* lblNeuesProjekt_ = nullptr;
};

class TfrmInfo : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmInfo(QWidget* parent);
  void InitSprache();

 private:
  QTabWidget* tabs_ = nullptr;
  QLabel* lblBetriebssystem_ = nullptr;
  QLabel* lblRechte_ = nullptr;
  QPushButton* sbOK_ = nullptr;
};

}  // namespace tavrin
