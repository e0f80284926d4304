// The window Form1 as it comes up: caption, frame, the place, size, caption and settings of
// every control, the tab order, the font and the usage manual.

#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "demo/Form1.h"
#include "demo/FormLayout.h"
#include "demo/tests/DemoFolder.h"
#include "demo/tests/ModalWatchdog.h"

namespace numbrel::demo::testing {

// Compares a newly built window with a layout table kept in twips. Px turns the table's values
// into pixels, while TwipsToPixels, the conversion under test, is checked separately against
// literal results, so an error in it cannot hide in the expected values.
class Form1LayoutTest final : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<DemoFolder> folder_;
  std::unique_ptr<ModalWatchdog> watchdog_;
  std::unique_ptr<Form1> form_;

  /// Pixels of twips on the test screen, whose logical resolution is 96 dots per inch.
  static int Px(int twips) { return twips / 15; }

 private slots:
  void init() {
    folder_ = std::make_unique<DemoFolder>();
    QVERIFY(folder_->IsValid());
    QVERIFY(folder_->RegisterControl());
    watchdog_ = std::make_unique<ModalWatchdog>();
    form_ = std::make_unique<Form1>(folder_->Environment());
    // Px divides by 15 because an inch has 1440 twips and 1440 / 96 = 15. On a screen with another
    // resolution every expected position and size would be wrong, so init stops here first.
    QCOMPARE(form_->screen()->logicalDotsPerInchX(), 96.0);
    QCOMPARE(form_->screen()->logicalDotsPerInchY(), 96.0);
  }

  void cleanup() {
    form_.reset();
    // No case here queues an answer, so even a dialog that the watchdog closed by itself counts as
    // a failure.
    QVERIFY2(watchdog_->Seen().isEmpty(), "no dialog opens while the window comes up");
    watchdog_.reset();
    folder_.reset();
  }

  // The expected value is twips * dpi / 1440, rounded to the nearest pixel: 5685 * 120 / 1440 =
  // 473.75 gives 474, and 6015 * 120 / 1440 = 501.25 gives 501. The remaining rows divide evenly.
  void ConvertsTwipsAtTheScreenResolution_data() {
    QTest::addColumn<int>("twips");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("pixels");
    QTest::newRow("client width at 96 dpi") << 7620 << 96.0 << 508;
    QTest::newRow("client height at 96 dpi") << 5685 << 96.0 << 379;
    QTest::newRow("label height at 96 dpi") << 195 << 96.0 << 13;
    QTest::newRow("client width at 144 dpi") << 7620 << 144.0 << 762;
    QTest::newRow("client height at 120 dpi rounds up") << 5685 << 120.0 << 474;
    QTest::newRow("button left at 120 dpi rounds down") << 6015 << 120.0 << 501;
    QTest::newRow("zero") << 0 << 192.0 << 0;
  }
  void ConvertsTwipsAtTheScreenResolution() {
    QFETCH(int, twips);
    QFETCH(double, dpi);
    QFETCH(int, pixels);
    QCOMPARE(TwipsToPixels(twips, dpi), pixels);
  }

  void HasFixedFrameCaptionAndCentredPlace() {
    QCOMPARE(form_->objectName(), QStringLiteral("Form1"));
    QCOMPARE(form_->windowTitle(), QStringLiteral("Numbrel 范例程式"));
    // 7620 / 15 by 5685 / 15, that is 508 by 379 pixels. The equal minimum and maximum checked
    // next are what keep the user from resizing the window.
    QCOMPARE(form_->size(), QSize(Px(7620), Px(5685)));
    QCOMPARE(form_->minimumSize(), form_->size());
    QCOMPARE(form_->maximumSize(), form_->size());
    QVERIFY(!form_->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(form_->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    form_->show();
    // The frame's extent is dependable only once the window is on screen, so the centre is
    // measured after this wait.
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    // Integer centres of odd and even sizes can differ by a pixel. The Manhattan length adds both
    // axes, so one pixel in total is tolerated, not one on each axis.
    const QPoint offset = form_->frameGeometry().center() - form_->screen()->geometry().center();
    QVERIFY2(offset.manhattanLength() <= 1, "the window opens in the centre of the screen");
  }

  void UsesTheSongFaceAtNinePoints() {
    // QFontInfo describes the font that was actually matched, whereas form_->font() would only
    // repeat the requested name. The case therefore fails on a machine where the face is not
    // installed.
    const QFontInfo font(form_->font());
    QCOMPARE(font.family(), QStringLiteral("AR PL UMing CN"));
    QCOMPARE(font.pointSize(), 9);
    // The labels of the layout are 180 twips high: one line of this face.
    QCOMPARE(form_->findChild<QLabel*>(QStringLiteral("Label1"))->height(), Px(180));
  }

  void PlacesEveryControl_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");
    QTest::newRow("Label1") << "Label1"
                            << "QLabel"
                            << "表达式编辑窗口：" << QRect(120, 180, 1440, 180);
    QTest::newRow("Text1") << "Text1"
                           << "QPlainTextEdit"
                           << "" << QRect(120, 360, 6015, 2055);
    QTest::newRow("Label4") << "Label4"
                            << "QLabel"
                            << "变量列表查看窗口：" << QRect(120, 2535, 1620, 180);
    QTest::newRow("textVar") << "textVar"
                             << "QPlainTextEdit"
                             << "" << QRect(120, 2775, 6015, 735);
    QTest::newRow("Label2") << "Label2"
                            << "QLabel"
                            << "使用说明：)                 制作：Numbrel 开发组 (3.05)"
                            << QRect(120, 3615, 5115, 195);
    QTest::newRow("Text3") << "Text3"
                           << "QPlainTextEdit"
                           << "" << QRect(120, 3840, 6015, 1695);
    QTest::newRow("Command1") << "Command1"
                              << "QPushButton"
                              << "开始计算" << QRect(6240, 360, 1335, 375);
    QTest::newRow("Command6") << "Command6"
                              << "QPushButton"
                              << "简单例子" << QRect(6240, 1020, 1335, 375);
    QTest::newRow("Command7") << "Command7"
                              << "QPushButton"
                              << "复杂例子" << QRect(6240, 1440, 1335, 375);
    QTest::newRow("Command4") << "Command4"
                              << "QPushButton"
                              << "查看单个变量" << QRect(6240, 2760, 1335, 375);
    QTest::newRow("Command2") << "Command2"
                              << "QPushButton"
                              << "关\u3000\u3000于" << QRect(6240, 4680, 1335, 375);
    QTest::newRow("Command3") << "Command3"
                              << "QPushButton"
                              << "退\u3000\u3000出" << QRect(6240, 5160, 1335, 375);
  }
  void PlacesEveryControl() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    auto* control = form_->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    // Positions are relative to the parent, so they match the table only for direct children of
    // the window.
    QCOMPARE(control->parentWidget(), form_.get());
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
    QCOMPARE(control->pos(), QPoint(Px(twips.left()), Px(twips.top())));
    if (auto* label = qobject_cast<QLabel*>(control)) {
      QCOMPARE(label->text(), caption);
      QCOMPARE(label->size(), label->sizeHint());  // sizes itself to its caption
      // The table's width is only an upper limit for a label, and its height is not compared at
      // all, because the label takes its size from its text.
      QVERIFY(label->width() <= Px(twips.width()));
      QVERIFY(!label->autoFillBackground());
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
      QCOMPARE(button->text(), caption);
      QCOMPARE(button->size(), QSize(Px(twips.width()), Px(twips.height())));
    } else {
      QCOMPARE(control->size(), QSize(Px(twips.width()), Px(twips.height())));
    }
  }

  void LabelCaptionHoldsSeventeenSpacesBeforeTheCredit() {
    const QString caption = form_->findChild<QLabel*>(QStringLiteral("Label2"))->text();
    QVERIFY(caption.startsWith(QStringLiteral("使用说明：)") + QString(17, u' ')));
    // The prefix before the spaces has 6 characters, so index 23 is the first one after them.
    // Without this check a caption with 18 spaces would pass too.
    QVERIFY(caption.at(6 + 17) != u' ');
  }

  void SetsUpTheTextBoxes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("horizontalBar");
    QTest::newRow("Text1: editor with both scroll bars") << "Text1" << false << true;
    QTest::newRow("textVar: read-only with a vertical bar") << "textVar" << true << false;
    QTest::newRow("Text3: read-only with both scroll bars") << "Text3" << true << true;
  }
  void SetsUpTheTextBoxes() {
    QFETCH(QString, name);
    QFETCH(bool, readOnly);
    QFETCH(bool, horizontalBar);
    auto* box = form_->findChild<QPlainTextEdit*>(name);
    QVERIFY(box != nullptr);
    QCOMPARE(box->isReadOnly(), readOnly);
    QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // One column decides both the bar and the wrapping: a box with a horizontal bar leaves long
    // lines unbroken, and one without it wraps them at its width so that nothing runs out of
    // reach.
    QCOMPARE(box->horizontalScrollBarPolicy(),
             horizontalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    QCOMPARE(box->lineWrapMode(),
             horizontalBar ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    // With this set, Tab leaves the box instead of typing a tab character, which the walk through
    // the tab order depends on.
    QVERIFY(box->tabChangesFocus());
    // Text3 is left out because it already holds the manual.
    if (name != QStringLiteral("Text3")) QCOMPARE(box->toPlainText(), QString());
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    box->setFocus();
    const QString before = box->toPlainText();
    QTest::keyClicks(box, QStringLiteral("1+1"));
    // Typing must leave the text as it was exactly when the box is read-only, so this one
    // comparison covers both kinds of box.
    QCOMPARE(box->toPlainText() == before, readOnly);
  }

  void TabsThroughTheControlsFromTheVariableList() {
    form_->show();
    // Waits for activation, not just exposure, because focusWidget() stays null while no window of
    // the application is active.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("textVar"));
    // The list starts with the control after textVar and ends with textVar, so nine presses of Tab
    // have to close the circle.
    const QStringList expected = {
        QStringLiteral("Text3"),    QStringLiteral("Command1"), QStringLiteral("Text1"),
        QStringLiteral("Command2"), QStringLiteral("Command3"), QStringLiteral("Command4"),
        QStringLiteral("Command6"), QStringLiteral("Command7"), QStringLiteral("textVar")};
    QStringList visited;
    for (qsizetype i = 0; i < expected.size(); ++i) {
      // The key goes to whichever control has the focus now, so each press moves on from where the
      // last one landed.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(visited, expected);
  }

  void ShowsTheManualSectionsInOrder() {
    const QString manual =
        form_->findChild<QPlainTextEdit*>(QStringLiteral("Text3"))->toPlainText();
    const QStringList headings = {QStringLiteral("一、说明"),     QStringLiteral("二、基本运算"),
                                  QStringLiteral("三、系统常量"), QStringLiteral("四、附加功能"),
                                  QStringLiteral("五、示例"),     QStringLiteral("六、控件的使用")};
    qsizetype from = 0;
    for (const QString& heading : headings) {
      // The search resumes behind the previous heading, so a heading that stands only before its
      // predecessor is not found and fails the case.
      const qsizetype at = manual.indexOf(heading, from);
      QVERIFY2(at >= 0, qPrintable(heading));
      from = at + heading.size();
    }
    QVERIFY(manual.contains(QStringLiteral("Eps = 9.88131291682493E-14")));
  }
};

}  // namespace numbrel::demo::testing

// Supplies main() with a QApplication and runs the private slots, with init and cleanup around
// each data row.
QTEST_MAIN(numbrel::demo::testing::Form1LayoutTest)
#include "Form1LayoutTest.moc"
