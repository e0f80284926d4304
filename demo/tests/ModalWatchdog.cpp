/*
 * A repeating timer polls the application for a visible modal dialog, which works because a
 * dialog's own event loop still delivers timer events. Each one found is recorded as a SeenDialog
 * and paired with the oldest queued answer or, if none is left, with a rejection. Answers have to
 * be queued before the action that opens the dialog, since that action may block until it closes.
 */
#include "demo/tests/ModalWatchdog.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QPushButton>
#include <algorithm>

namespace numbrel::demo::testing {

namespace {

constexpr int PollIntervalMs = 10;

}  // namespace

ModalWatchdog::ModalWatchdog() {
  connect(&timer_, &QTimer::timeout, this, [this] { Check(); });
  timer_.start(PollIntervalMs);
}

// True when no dialog was seen, and answers still left in the queue do not make it false.
bool ModalWatchdog::SawOnlyExpected() const {
  return std::all_of(seen_.begin(), seen_.end(),
                     [](const SeenDialog& seen) { return seen.Expected; });
}

void ModalWatchdog::Check() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || !modal->isVisible()) return;
  SeenDialog seen;
  seen.ClassName = QString::fromLatin1(modal->metaObject()->className());
  seen.Title = modal->windowTitle();
  for (const QPushButton* button : modal->findChildren<QPushButton*>())
    seen.ButtonTexts.append(button->text());
  seen.Expected = !answers_.isEmpty();
  const Pending pending = seen.Expected ? answers_.takeFirst() : Pending{{false, {}}, {}};
  if (pending.WhileShown) pending.WhileShown();
  Answer(*modal, pending.Answer, seen);
  seen_.append(seen);
}

void ModalWatchdog::Answer(QWidget& dialog, const DialogAnswer& answer, SeenDialog& seen) {
  if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
    seen.Text = box->text();
    seen.Icon = box->icon();
    seen.Buttons = box->standardButtons();
    if (answer.Accept && box->button(QMessageBox::Ok) != nullptr) {
      box->button(QMessageBox::Ok)->click();
      return;
    }
  } else if (auto* input = qobject_cast<QInputDialog*>(&dialog)) {
    seen.Text = input->labelText();
    seen.InitialInput = input->textValue();
    if (answer.Accept) {
      input->setTextValue(answer.Input);
      input->accept();
      return;
    }
  }
  // Also reached by a message box that should be accepted but has no OK button.
  if (auto* other = qobject_cast<QDialog*>(&dialog)) {
    other->reject();
  } else {
    dialog.close();
  }
}

}  // namespace numbrel::demo::testing
