// The commands of Form1 driven through its buttons, with the real control: evaluating every
// line, the variable list, looking up one variable, the control's message box, the usage
// manual's examples and ending the program.

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <cstdio>
#include <memory>

#include "demo/Form1.h"
#include "demo/tests/DemoFolder.h"
#include "demo/tests/ModalWatchdog.h"

namespace numbrel::demo::testing {

namespace {

/// The argument that makes the test program a demo whose Command3 gets pressed.
constexpr char PressEndChildArgument[] = "--press-command3-in";
/// What that child prints when the program did not end at Command3.
constexpr char StillRunningMark[] = "still running after Command3";

// The title that the control's message box carries under the shipped layout, compared in full.
constexpr QStringView ShippedCaption = u"[云舟表达式求值控件]发现错误：(";

/// Sets an environment variable for the life of the guard.
class ScopedVariable {
 public:
  // Only the pointer is kept, so name must outlive the guard; string literals do.
  ScopedVariable(const char* name, const QByteArray& value) : name_(name) { qputenv(name, value); }
  // Removes the variable; a value it had before the guard is not put back.
  ~ScopedVariable() { qunsetenv(name_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
};

// A file that is not there yet reads as empty, which lets a caller poll for it.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Builds a demo window from folder, presses Command3 and reports when the program goes on.
int PressEndInChild(const QString& folderPath) {
  Form1 form(DemoEnvironment{folderPath, QStringLiteral("/bin/true"), folderPath, folderPath});
  form.show();
  form.findChild<QPushButton*>(QStringLiteral("Command3"))->click();
  // Reached only if the click returns. The mark and the exit code 3 then each tell the parent test
  // that the program went on.
  std::puts(StillRunningMark);
  return 3;
}

}  // namespace

// Qt Test calls init and cleanup around each test function, and around each row of a data-driven
// one, so a row never sees the variables, text or layout of another. The members are declared in
// the order they are built, so destruction also takes the window first and the folder last.
class Form1CommandsTest final : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<DemoFolder> folder_;
  std::unique_ptr<ModalWatchdog> watchdog_;
  std::unique_ptr<Form1> form_;

  QPlainTextEdit& Editor() const {
    return *form_->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
  }
  QString VariableList() const {
    return form_->findChild<QPlainTextEdit*>(QStringLiteral("textVar"))->toPlainText();
  }
  // The click is delivered synchronously: the command, with any modal dialog it opens, has
  // finished when this returns. Expected dialogs must therefore be announced to the watchdog
  // before the call.
  void Press(const char* name) const {
    QTest::mouseClick(form_->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
  }
  /// Types text into the editor (as its plain text) and presses Command1.
  void Evaluate(const QString& text) const {
    Editor().setPlainText(text);
    Press("Command1");
  }
  // Collects the manual's lines that already carry a result, joined without a break after the last
  // one.
  QString ManualExampleLines() const {
    const QString manual =
        form_->findChild<QPlainTextEdit*>(QStringLiteral("Text3"))->toPlainText();
    QStringList examples;
    for (const QString& line : manual.split(u'\n')) {
      if (line.contains(QStringLiteral("            '结果为:"))) examples.append(line);
    }
    return examples.join(u'\n');
  }

 private slots:
  void init() {
    folder_ = std::make_unique<DemoFolder>();
    QVERIFY(folder_->IsValid());
    // The control is registered before the window is built, so Form1 finds its class and need not
    // register it first. That matters because the window's own registration tool is /bin/true,
    // which registers nothing.
    QVERIFY(folder_->RegisterControl());
    // The watchdog must exist before the window, so that a dialog opened during construction is
    // noticed too.
    watchdog_ = std::make_unique<ModalWatchdog>();
    form_ = std::make_unique<Form1>(folder_->Environment(QStringLiteral("/bin/true")));
    QVERIFY(form_->HasControl());
  }

  void cleanup() {
    // The window goes before the watchdog is asked, so a dialog opened while it closes still
    // counts.
    form_.reset();
    QVERIFY2(watchdog_->SawOnlyExpected(), "a dialog opened that the test did not expect");
    watchdog_.reset();
    folder_.reset();
  }

  // Each row gives the editor's text after one and after two presses of Command1. The second text
  // is one break longer in the rows with output: the first output ends with a break,
  // SplitEditorLines turns that into a last empty line, and this line gets a break of its own.
  void EvaluatesEveryLine_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("firstRun");
    QTest::addColumn<QString>("secondRun");
    QTest::newRow("result behind the line") << "sin(PI/2)"
                                            << "sin(PI/2)            '结果为:1\n"
                                            << "sin(PI/2)            '结果为:1\n\n";
    // Cutting the comment leaves "a=5 " with its space, so thirteen spaces stand before the first
    // result: that one and the separator's twelve. The second run removes the earlier result with
    // all the spaces before it, which leaves twelve.
    QTest::newRow("comment cut, its space trimmed next run") << "a=5 '为变量赋值"
                                                             << "a=5             '结果为:5\n"
                                                             << "a=5            '结果为:5\n\n";
    QTest::newRow("comment-only line kept whole")
        << "'abc"
        << "'abc            '结果为:Numbrel Note Line\n"
        << "'abc            '结果为:Numbrel Note Line\n\n";
    QTest::newRow("full-width input comes back half-width") << "２*３"
                                                            << "2*3            '结果为:6\n"
                                                            << "2*3            '结果为:6\n\n";
    // Four lines go in and four come out: the line of three spaces is written back empty, but it
    // keeps its place.
    QTest::newRow("empty line and line of spaces stay empty")
        << "1\n\n   \n2"
        << "1            '结果为:1\n\n\n2            '结果为:2\n"
        << "1            '结果为:1\n\n\n2            '结果为:2\n\n";
    // Unlike a line of spaces, this line leaves nothing behind, not even a break.
    QTest::newRow("line of tabs vanishes") << "\t\t\n1+1"
                                           << "1+1            '结果为:2\n"
                                           << "1+1            '结果为:2\n\n";
    QTest::newRow("line of an earlier result only vanishes") << "            '结果为:5\n3"
                                                             << "3            '结果为:3\n"
                                                             << "3            '结果为:3\n\n";
    // The input splits into "1" and an empty line, hence two breaks after the first run; that
    // output splits into three lines, hence three after the second.
    QTest::newRow("text ending in a line break gives a last empty line")
        << "1\n"
        << "1            '结果为:1\n\n"
        << "1            '结果为:1\n\n\n";
    QTest::newRow("empty editor stays empty") << ""
                                              << ""
                                              << "";
    QTest::newRow("tab inside a line stays") << "1\t+2"
                                             << "1\t+2            '结果为:3\n"
                                             << "1\t+2            '结果为:3\n\n";
  }
  void EvaluatesEveryLine() {
    QFETCH(QString, input);
    QFETCH(QString, firstRun);
    QFETCH(QString, secondRun);
    Evaluate(input);
    QCOMPARE(Editor().toPlainText(), firstRun);
    // This press works on the first run's output, so it shows that old results are replaced and do
    // not pile up.
    Press("Command1");
    QCOMPARE(Editor().toPlainText(), secondRun);
    QVERIFY(watchdog_->Seen().isEmpty());
  }

  void ListsTheVariablesOfTheRun() {
    Evaluate(QStringLiteral("x=2\ny=x^10\nz=-x/4\n'note"));
    // y is 2^10 and z is -2/4. A value that is not negative has a space where the minus sign would
    // stand, and -.5 has no zero before its point. The note adds no entry.
    QCOMPARE(VariableList(), QStringLiteral("x\t=\t 2\ny\t=\t 1024\nz\t=\t-.5\n"));
    Evaluate(QStringLiteral("b=1"));
    // x, y and z are gone: the list holds the variables of the latest run only.
    QCOMPARE(VariableList(), QStringLiteral("b\t=\t 1\n"));
  }

  void KeepsTheStaleListWhenNoLineIsEvaluated_data() {
    QTest::addColumn<QString>("secondInput");
    QTest::newRow("empty editor") << "";
    QTest::newRow("blank and comment-only lines") << "   \n'only a note\n\t";
  }
  // The list is rewritten only by a run that evaluates a line. Spaces, a lone comment and a tab
  // evaluate nothing, so a=5 from the run before stays visible.
  void KeepsTheStaleListWhenNoLineIsEvaluated() {
    QFETCH(QString, secondInput);
    Evaluate(QStringLiteral("a=5"));
    QCOMPARE(VariableList(), QStringLiteral("a\t=\t 5\n"));
    Evaluate(secondInput);
    QCOMPARE(VariableList(), QStringLiteral("a\t=\t 5\n"));
  }

  void ShowsTheControlsMessageBoxForAnError() {
    // Announced before Evaluate, because the box opens, and has to be closed, inside that call.
    watchdog_->Expect({});
    Evaluate(QStringLiteral("1/0\n2+2"));
    // The failing line gets the result Error and the run goes on to the next line.
    QCOMPARE(Editor().toPlainText(),
             QStringLiteral("1/0            '结果为:Error\n2+2            '结果为:4\n"));
    QCOMPARE(watchdog_->Seen().size(), 1);
    const SeenDialog& box = watchdog_->Seen().first();
    QCOMPARE(box.ClassName, QStringLiteral("QMessageBox"));
    QCOMPARE(box.Title, ShippedCaption.toString());
    QCOMPARE(box.Text,
             QStringLiteral("错误号：5\n错误信息：函数自变量参数(或运算符的操作数)无效或错误!"));
    QCOMPARE(box.Icon, QMessageBox::Information);
    QCOMPARE(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  }

  void HandsTheControlEachCharacterAsTyped() {
    // A no-break space is no space to the control: the line is refused as a malformed name,
    // and comes back with the no-break space still in it.
    watchdog_->Expect({});
    const QString line = QStringLiteral("a") + QChar(0x00A0) + QStringLiteral("+1");
    Evaluate(line);
    // Read from the block, because toPlainText turns a no-break space into a plain space and would
    // hide the difference under test.
    QCOMPARE(Editor().document()->firstBlock().text(), line + QStringLiteral("            '结果为:Error"));
    QCOMPARE(watchdog_->Seen().size(), 1);
    QVERIFY(watchdog_->Seen().first().Text.startsWith(QStringLiteral("错误号：8")));
  }

  void TakesTheControlsSettingsFromTheLayout() {
    // The shipped layout with the message box switched off and another caption.
    QFile shipped(DemoFolder::BuildFolder() + QStringLiteral("/Form1.layout"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    const QByteArray text = shipped.readAll();
    const QByteArray silent =
        QByteArray(text).replace("errorshowenabled = true", "errorshowenabled = false");
    // Proves that the replacement found its text; otherwise the test would run with the unchanged
    // layout.
    QVERIFY(silent != text);
    // The layout is read while a window is built, so the one from init is dropped and a new one is
    // made after the file is written.
    form_.reset();
    folder_->WriteLayout(silent);
    form_ = std::make_unique<Form1>(folder_->Environment(QStringLiteral("/bin/true")));
    Evaluate(QStringLiteral("1/0"));
    QCOMPARE(Editor().toPlainText(), QStringLiteral("1/0            '结果为:Error\n"));
    QVERIFY(watchdog_->Seen().isEmpty());
  }

  // The layout may name the control by its programmatic identifier in any letter case or by its
  // class GUID; either way the window hosts it.
  void HostsTheControlNamedByItsIdentifierOrItsGuid_data() {
    QTest::addColumn<QByteArray>("className");
    QTest::newRow("identifier in lower case") << QByteArray("numbrelkit.numbrel");
    QTest::newRow("class GUID") << QByteArray("{5ea0321e-71b1-4a27-a9b0-f93c417dc806}");
  }
  void HostsTheControlNamedByItsIdentifierOrItsGuid() {
    QFETCH(QByteArray, className);
    QFile shipped(DemoFolder::BuildFolder() + QStringLiteral("/Form1.layout"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    const QByteArray text = shipped.readAll();
    const QByteArray renamed = QByteArray(text).replace("Numbrel1 Numbrelkit.Numbrel", "Numbrel1 " + className);
    QVERIFY(renamed != text);
    form_.reset();
    folder_->WriteLayout(renamed);
    form_ = std::make_unique<Form1>(folder_->Environment(QStringLiteral("/bin/true")));
    // On failure the message gives the control's own reason for not being created.
    QVERIFY2(form_->HasControl(), qUtf8Printable(form_->ControlProblem()));
    // Evaluating a line shows that the hosted control really computes, beyond merely having been
    // created.
    Evaluate(QStringLiteral("2*3"));
    QCOMPARE(Editor().toPlainText(), QStringLiteral("2*3            '结果为:6\n"));
  }

  void ReproducesTheManualsExamples() {
    const QString examples = ManualExampleLines();
    // Thirty breaks mean at least 31 examples. Without this bound, a manual whose result marker
    // changed would leave the list empty or short, and the comparison would prove little.
    QVERIFY(examples.count(u'\n') >= 30);
    watchdog_->Expect({});  // "1/0" shows the control's message box
    // The examples go in with the manual's results behind them. The run strips these and computes
    // anew, so the text comes back unchanged, apart from the final break, only if each printed
    // result is right.
    Evaluate(examples);
    QCOMPARE(Editor().toPlainText(), examples + u'\n');
    QCOMPARE(watchdog_->Seen().size(), 1);
    QCOMPARE(watchdog_->Seen().first().Title, ShippedCaption.toString());
  }

  // Each row evaluates program, then answers the input box with answer, confirmed or cancelled as
  // accept says; title and text are those of the message box that follows.
  void LooksUpOneVariable_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QString valueTitle = QStringLiteral("查看单个变量的值");
    const QString unused = QStringLiteral("此变量尚未参与运算，故变量列表中没有此变量！");
    const QString blank = QStringLiteral("变量名不可为全为空格或是为空！");
    QTest::newRow("a value") << "a=5" << true << "a" << valueTitle << "变量a的值为：5";
    QTest::newRow("names compare letter case")
        << "a=5" << true << "A" << valueTitle << "变量A的值为：" + unused;
    // The lookup ignores the outer spaces and finds a, while the message repeats the answer with
    // them.
    QTest::newRow("answer shown as typed")
        << "a=5" << true << " a " << valueTitle << "变量 a 的值为：5";
    QTest::newRow("a negative value")
        << "neg=-1.5" << true << "neg" << valueTitle << "变量neg的值为：-1.5";
    QTest::newRow("never used") << "a=5" << true << "b" << valueTitle << "变量b的值为：" + unused;
    QTest::newRow("blank answer") << "a=5" << true << "   " << QStringLiteral("提醒") << blank;
    // An answer is typed but not confirmed, and the outcome is the same reminder as for a blank
    // one.
    QTest::newRow("cancelled") << "a=5" << false << "a" << QStringLiteral("提醒") << blank;
  }
  void LooksUpOneVariable() {
    QFETCH(QString, program);
    QFETCH(bool, accept);
    QFETCH(QString, answer);
    QFETCH(QString, title);
    QFETCH(QString, text);
    Evaluate(program);
    // The two expectations are met in order: the first answers the input box, the second closes
    // the message box that follows it.
    watchdog_->Expect({accept, answer});
    watchdog_->Expect({});
    Press("Command4");
    QCOMPARE(watchdog_->Seen().size(), 2);
    const SeenDialog& input = watchdog_->Seen().at(0);
    QCOMPARE(input.ClassName, QStringLiteral("QInputDialog"));
    QCOMPARE(input.Title, QStringLiteral("查看单个变量的值"));
    QCOMPARE(input.Text, QStringLiteral("请输入要查看的变量名："));
    QCOMPARE(input.InitialInput, QString());
    const SeenDialog& shown = watchdog_->Seen().at(1);
    QCOMPARE(shown.Title, title);
    QCOMPARE(shown.Text, text);
    QCOMPARE(shown.Icon, QMessageBox::Information);
    QCOMPARE(shown.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  }

  // The script writes each argument in brackets on a line of its own. The page address holds a
  // space, so a single bracketed line proves that it arrived as one argument and was not split.
  void OpensTheAboutPageThroughTheControl() {
    // The control starts its opener on the product page; this opener records its arguments.
    const QString opener = folder_->WriteScript(
        QStringLiteral("opener"),
        "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$(dirname \"$0\")/opened\"\n");
    // Both variables must be set before Command2 is pressed; the guards remove them when the test
    // ends, so later tests do not see them.
    const ScopedVariable openerSetting("NUMBREL_OPENER", opener.toLocal8Bit());
    const ScopedVariable pageSetting("NUMBREL_ABOUT_URL", "https://numbrel.test/about page");
    Editor().setPlainText(QStringLiteral("1+1"));
    Press("Command2");
    // The opener is a process of its own, so its file appears some time after the click; the test
    // polls until the content matches or the time runs out.
    QTRY_COMPARE_WITH_TIMEOUT(ReadAll(folder_->Scratch(QStringLiteral("opened"))),
                              QByteArray("[https://numbrel.test/about page]\n"), ProgramWaitMs);
    QCOMPARE(Editor().toPlainText(), QStringLiteral("1+1"));
    QVERIFY(watchdog_->Seen().isEmpty());
  }

  // Command3 ends the whole process, which would take the test run with it. The test program
  // therefore starts itself again as a child that builds a window from this folder and presses the
  // button there.
  void EndsTheProgramAtOnce() {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(PressEndChildArgument), folder_->Path()});
    QVERIFY(child.waitForFinished(ProgramWaitMs));
    // A crash would also stop the child before the mark, so a normal exit with code 0 is required
    // as well.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY(!child.readAllStandardOutput().contains(StillRunningMark));
  }
};

}  // namespace numbrel::demo::testing

// Runs either as the child that presses Command3 or as the test itself. The child needs exactly
// the marker argument and a folder path; any other command line goes on to Qt Test, with its usual
// options. The QApplication comes first in both cases, since both build widgets.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() == 3 &&
      arguments.at(1) == QLatin1String(numbrel::demo::testing::PressEndChildArgument)) {
    return numbrel::demo::testing::PressEndInChild(arguments.at(2));
  }
  numbrel::demo::testing::Form1CommandsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "Form1CommandsTest.moc"
