// The standard dialogs of Form1 in the window's language: with Qt's own Chinese texts
// installed as the demo installs them, the input box and the message boxes read 确定 and 取消;
// without the file they keep Qt's English buttons and still work. The captions stay as given.

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <memory>

#include "demo/Form1.h"
#include "demo/QtTranslation.h"
#include "demo/tests/DemoFolder.h"
#include "demo/tests/ModalWatchdog.h"

namespace numbrel::demo::testing {

// Runs one scripted sequence of five dialogs against a new window for each data row. The rows
// differ in whether Qt's Chinese texts get installed and in the button texts that must result.
class Form1LanguageTest final : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<DemoFolder> folder_;
  std::unique_ptr<ModalWatchdog> watchdog_;
  std::unique_ptr<Form1> form_;
  QTemporaryDir emptyFolder_;

  void Press(const char* name) const {
    QTest::mouseClick(form_->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
  }
  static QStringList Sorted(QStringList texts) {
    texts.sort();
    return texts;
  }

 private slots:
  void init() {
    folder_ = std::make_unique<DemoFolder>();
    QVERIFY(folder_->IsValid());
    QVERIFY(folder_->RegisterControl());
    watchdog_ = std::make_unique<ModalWatchdog>();
    form_ = std::make_unique<Form1>(folder_->Environment(QStringLiteral("/bin/true")));
    QVERIFY(form_->HasControl());
  }

  void cleanup() {
    // The window goes first, while the watchdog can still answer a dialog that closing it might
    // open; the verdict is read after that.
    form_.reset();
    QVERIFY2(watchdog_->SawOnlyExpected(), "a dialog opened that the test did not expect");
    watchdog_.reset();
    folder_.reset();
    // Each case installs the texts it needs.
    for (QTranslator* texts : qApp->findChildren<QTranslator*>()) {
      // findChildren returns a list of its own, so deleting its elements inside the loop does not
      // disturb the iteration.
      QCoreApplication::removeTranslator(texts);
      delete texts;
    }
  }

  void ShowsTheStandardButtonsInTheWindowsLanguage_data() {
    QTest::addColumn<bool>("systemTexts");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("Qt's Chinese texts") << true << true << "确定" << "取消";
    QTest::newRow("no file of Qt's texts") << false << false << "OK" << "Cancel";
  }
  void ShowsTheStandardButtonsInTheWindowsLanguage() {
    QFETCH(bool, systemTexts);
    QFETCH(bool, installed);
    QFETCH(QString, ok);
    QFETCH(QString, cancel);
    QVERIFY(emptyFolder_.isValid());
    // For the empty folder the call has to return false, which shows that the second row really
    // runs without the texts.
    QCOMPARE(systemTexts ? InstallQtChinese(*qApp) : InstallQtChinese(*qApp, emptyFolder_.path()),
             installed);
    // The first line defines a for the later lookup; the second raises the message box in the same
    // run.
    form_->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->setPlainText(QStringLiteral("a=5\n1/0"));
    watchdog_->Expect({});  // the control's message box for 1/0
    Press("Command1");
    // Answers are queued before the click, because the click returns only once both dialogs are
    // closed: the input box takes a, then a message box shows its value.
    watchdog_->Expect({true, QStringLiteral("a")});
    watchdog_->Expect({});
    Press("Command4");
    // Cancelling gives no name, so the window follows up with its reminder box.
    watchdog_->Expect({false, {}});
    watchdog_->Expect({});
    Press("Command4");

    const QList<SeenDialog>& seen = watchdog_->Seen();
    // One box from the calculation plus two dialogs from each of the two lookups.
    QCOMPARE(seen.size(), 5);
    const QStringList titles = {QStringLiteral("[云舟表达式求值控件]发现错误：("),
                                QStringLiteral("查看单个变量的值"), QStringLiteral("查看单个变量的值"),
                                QStringLiteral("查看单个变量的值"), QStringLiteral("提醒")};
    for (qsizetype i = 0; i < seen.size(); ++i) {
      const bool input = seen[i].ClassName == QStringLiteral("QInputDialog");
      QCOMPARE(input, i == 1 || i == 3);
      QCOMPARE(seen[i].Title, titles[i]);
      // Both sides are sorted, since the order in which a dialog creates its buttons is not under
      // test.
      QCOMPARE(Sorted(seen[i].ButtonTexts), Sorted(input ? QStringList{ok, cancel} : QStringList{ok}));
    }
    QCOMPARE(seen[2].Text, QStringLiteral("变量a的值为：5"));
    QCOMPARE(seen[4].Text, QStringLiteral("变量名不可为全为空格或是为空！"));
  }
};

}  // namespace numbrel::demo::testing

QTEST_MAIN(numbrel::demo::testing::Form1LanguageTest)

#include "Form1LanguageTest.moc"
