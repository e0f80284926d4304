// The evaluate-all command of Form1 checked against the plain way of building its output: the
// editor's whole text read back and set again after every line, on a control of its own. Both
// must leave the same editor text, show their message boxes over the same lines done so far
// and list the same variables, run after run.

#include <QApplication>
#include <QProcess>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <memory>

#include "demo/ControlHost.h"
#include "demo/Form1.h"
#include "demo/ProgramFiles.h"
#include "demo/tests/DemoFolder.h"
#include "demo/tests/ModalWatchdog.h"

namespace numbrel::demo::testing {

namespace {

/// The editor's text block by block, every character as it stands (toPlainText() would turn a
/// no-break space into a space).
QString BlockText(const QPlainTextEdit& editor) {
  QStringList blocks;
  for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next())
    blocks.append(block.text());
  return blocks.join(u'\n');
}

QString SpacesTrimmed(QStringView text) {
  while (text.startsWith(u' ')) text = text.sliced(1);
  while (text.endsWith(u' ')) text.chop(1);
  return text.toString();
}

/// What one run showed: the editor afterwards, the editor at each message box, the variables.
struct RunRecord {
  QString Editor;
  QStringList EditorAtBoxes;
  QString Variables;
};

/// The evaluate-all command written straight from its rules, with the editor's whole text set
/// again after every line, on its own control loaded from the same layout.
class RebuildingRun {
 public:
  explicit RebuildingRun(const QString& applicationFolder)
      : control_(LayoutFilePath(applicationFolder), [this](const QString&, const QString&) {
          record_.EditorAtBoxes.append(BlockText(editor_));
        }) {}

  bool HasControl() const { return control_.IsCreated(); }

  RunRecord Run(const QString& editorText) {
    record_ = {};
    control_.ClearVarList();
    editor_.setPlainText(editorText);
    const QString text = BlockText(editor_);
    const QStringList lines = text.isEmpty() ? QStringList() : text.split(u'\n');
    editor_.clear();
    for (QString line : lines) {
      if (SpacesTrimmed(line).isEmpty()) {
        editor_.setPlainText(BlockText(editor_) + u'\n');
        continue;
      }
      const qsizetype marker = line.indexOf(QStringLiteral("'结果为:"));
      if (marker >= 0) line = SpacesTrimmed(QStringView(line).first(marker));
      if (SpacesTrimmed(QString(line).replace(u'\t', u' ')).isEmpty()) continue;
      const QString outputSoFar = BlockText(editor_);
      const QString result = control_.GetExpressionValue(line);
      editor_.setPlainText(outputSoFar + line + QStringLiteral("            '结果为:") + result +
                           u'\n');
    }
    record_.Editor = BlockText(editor_);
    record_.Variables = control_.VarsList().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return record_;
  }

 private:
  QPlainTextEdit editor_;
  ControlHost control_;
  RunRecord record_;
};

/// A sheet whose faulty line comes after more lines than the editor shows at once.
QString LongSheetWithLateErrors() {
  QStringList lines;
  for (int i = 1; i <= 60; ++i) lines.append(QStringLiteral("x=%1*2").arg(i));
  lines.append(QStringLiteral("1/0"));
  lines.append(QStringLiteral("y=x+1"));
  lines.append(QStringLiteral("z=y/(x-120)"));
  return lines.join(u'\n');
}

}  // namespace

class Form1RunTest final : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<DemoFolder> folder_;
  std::unique_ptr<ModalWatchdog> watchdog_;
  std::unique_ptr<Form1> form_;

  QPlainTextEdit& Editor() const {
    return *form_->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
  }
  void Press(const char* name) const {
    form_->findChild<QPushButton*>(QString::fromLatin1(name))->click();
  }

  /// Presses Command1 with `boxes` message boxes to answer, and records what the window showed.
  /// At each box the editor's cursor must stand, visible, at the end of the output so far.
  RunRecord RunForm(qsizetype boxes) {
    RunRecord record;
    for (qsizetype i = 0; i < boxes; ++i) {
      watchdog_->Expect({}, [this, &record] {
        QPlainTextEdit& editor = Editor();
        record.EditorAtBoxes.append(BlockText(editor));
        QVERIFY(editor.textCursor().atEnd());
        QVERIFY(editor.viewport()->rect().contains(editor.cursorRect()));
      });
    }
    Press("Command1");
    record.Editor = BlockText(Editor());
    record.Variables = BlockText(*form_->findChild<QPlainTextEdit*>(QStringLiteral("textVar")));
    return record;
  }

 private slots:
  void init() {
    folder_ = std::make_unique<DemoFolder>();
    QVERIFY(folder_->IsValid());
    QVERIFY(folder_->RegisterControl());
    QVERIFY(folder_->LinkShippedSamples());
    watchdog_ = std::make_unique<ModalWatchdog>();
    form_ = std::make_unique<Form1>(folder_->Environment(QStringLiteral("/bin/true")));
    QVERIFY(form_->HasControl());
    form_->show();
  }

  void cleanup() {
    form_.reset();
    QVERIFY2(watchdog_->SawOnlyExpected(), "a dialog opened that the test did not expect");
    watchdog_.reset();
    folder_.reset();
  }

  void BuildsTheSameOutputAsSettingTheWholeText_data() {
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("input");
    QTest::newRow("errors, and the run goes on") << "" << "1/0\n2+2\nsqr(-1)\na=3\nb=a/(a-3)";
    QTest::newRow("blank lines, spaces and tabs")
        << "" << "\n  \n1\n\t\n \t \n\n2\n";
    QTest::newRow("earlier results and comments")
        << ""
        << "a=5            '结果为:5\n            '结果为:Error\nb=a*2 '两倍            '结果为:10\n"
           "'abc            '结果为:Numbrel Note Line\n1 '结果为:2 '结果为:3";
    QTest::newRow("CR LF and a lone CR") << "" << "1+1\r\n2*3\r\n\r\n4\r5\r\n";
    QTest::newRow("breaks the editor keeps inside a line")
        << "" << QStringLiteral("1\u2028+1\n2\u2029 3\na\u00a0+1\nb=2");
    QTest::newRow("full-width input") << "" << "２*３\nｃ＝４\nｃ＋１";
    QTest::newRow("a faulty line after a screenful") << "" << LongSheetWithLateErrors();
    QTest::newRow("empty editor") << "" << "";
    QTest::newRow("simple sample") << "Command6" << "";
    QTest::newRow("complex sample") << "Command7" << "";
  }
  void BuildsTheSameOutputAsSettingTheWholeText() {
    QFETCH(QString, sample);
    QFETCH(QString, input);
    RebuildingRun reference(folder_->Path());
    QVERIFY(reference.HasControl());
    if (sample.isEmpty()) {
      Editor().setPlainText(input);
    } else {
      Press(qPrintable(sample));
    }
    QString text = BlockText(Editor());
    for (int run = 1; run <= 2; ++run) {
      const RunRecord expected = reference.Run(text);
      const RunRecord seen = RunForm(expected.EditorAtBoxes.size());
      QCOMPARE(seen.Editor, expected.Editor);
      QCOMPARE(seen.EditorAtBoxes, expected.EditorAtBoxes);
      QCOMPARE(seen.Variables, expected.Variables);
      QVERIFY(Editor().textCursor().atStart());
      QVERIFY(!Editor().document()->isUndoAvailable());
      text = seen.Editor;
    }
    QVERIFY(watchdog_->SawOnlyExpected());
  }

  // The Windows demo's check compares its editor with the tool's output for the complex sample:
  // this is what ties that output to the Linux demo's. The editor's text ends with the line end
  // of the sample's last line, so the demo writes one more, empty, line than the tool.
  void WritesWhatTheToolWritesForTheComplexSample() {
    QProcess tool;
    tool.start(DemoFolder::BuildFolder() + QStringLiteral("/numbrel"),
               {DemoFolder::BuildFolder() + QStringLiteral("/sample/complex.txt")});
    QVERIFY(tool.waitForFinished(60000));
    const QString toolOutput = QString::fromUtf8(tool.readAllStandardOutput());
    QVERIFY(!toolOutput.isEmpty());
    Press("Command7");
    const RunRecord seen = RunForm(toolOutput.count(QStringLiteral("'结果为:Error\n")));
    QCOMPARE(seen.Editor, toolOutput + u'\n');
  }
};

}  // namespace numbrel::demo::testing

QTEST_MAIN(numbrel::demo::testing::Form1RunTest)

#include "Form1RunTest.moc"
