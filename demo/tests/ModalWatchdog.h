#pragma once
// Answers the modal dialogs that the demo window opens during a test, records what they
// showed, and closes any dialog it was not told about, so that no test can hang on one.

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace numbrel::demo::testing {

/// How to answer one dialog.
struct DialogAnswer {
  /// True to press OK (after typing Input into an input dialog), false to press Cancel.
  bool Accept = true;
  QString Input;
};

/// What one dialog showed.
struct SeenDialog {
  QString ClassName;
  QString Title;
  /// A message box's text, or an input dialog's prompt.
  QString Text;
  /// An input dialog's text when it opened.
  QString InitialInput;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons Buttons;
  /// The texts of the dialog's push buttons, in the order they were made.
  QStringList ButtonTexts;
  /// False when no answer was left for the dialog and the watchdog closed it.
  bool Expected = true;
};

class ModalWatchdog final : public QObject {
 public:
  /// Starts watching at once. A dialog for which no answer is left is recorded as unexpected
  /// and closed (rejected).
  ModalWatchdog();

  /// Queues the answer for the next dialog that opens. whileShown, when given, is called while
  /// that dialog is up, before it is answered, to look at the window behind it.
  void Expect(DialogAnswer answer, std::function<void()> whileShown = {}) {
    answers_.append({std::move(answer), std::move(whileShown)});
  }
  /// Returns true when every dialog seen had its answer.
  bool SawOnlyExpected() const;

  const QList<SeenDialog>& Seen() const { return seen_; }

 private:
  void Check();
  void Answer(QWidget& dialog, const DialogAnswer& answer, SeenDialog& seen);

  struct Pending {
    DialogAnswer Answer;
    std::function<void()> WhileShown;
  };

  QTimer timer_;
  QList<Pending> answers_;
  QList<SeenDialog> seen_;
};

}  // namespace numbrel::demo::testing
