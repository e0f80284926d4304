// What Form1 does with the files beside it or in the installed tree: loading the sample texts,
// and registering the control file when the window loads and, on a machine that never
// registered it, before the control is created.

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "demo/Form1.h"
#include "demo/ProgramFiles.h"
#include "demo/tests/DemoFolder.h"
#include "demo/tests/ModalWatchdog.h"

namespace numbrel::demo::testing {

namespace {

/// A registration tool that records its arguments, one per line in brackets, into the file
/// "started" beside it, then, while a file "hold" exists, waits up to a minute for a file
/// "release" before it writes "finished". It registers nothing and fails.
constexpr char RecordingTool[] =
    "dir=$(dirname \"$0\")\n"
    "for argument in \"$@\"; do printf '[%s]\\n' \"$argument\"; done >> \"$dir/started\"\n"
    "if [ -e \"$dir/hold\" ]; then\n"
    "  i=0\n"
    "  while [ ! -e \"$dir/release\" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n"
    "fi\n"
    "touch \"$dir/finished\"\n"
    "exit 1\n";

/// Where a test tree puts a file: beside the program, or where the installed tree keeps it.
enum class Place { Missing, Beside, Installed, Both };

/// Makes the folders of an installed tree under root: root/bin for the program, and the
/// control and data folders relative to it. Returns the program's folder.
QString MakeInstalledTree(const QString& root) {
  const QString bin = root + QStringLiteral("/bin");
  QDir().mkpath(bin);
  // The installed folders are given relative to bin, so the joined path is cleaned to a plain one.
  // The tests join and clean in the same way when they compare with what DemoEnvironment found.
  QDir().mkpath(QDir::cleanPath(bin + u'/' + InstalledControlFolder.toString()));
  QDir().mkpath(QDir::cleanPath(bin + u'/' + InstalledDataFolder.toString()) +
                QStringLiteral("/sample"));
  return bin;
}

/// Puts an empty file made by path(folder) beside the program in bin and/or in the installed
/// folder relative to it.
template <typename PathInFolder>
void PutFile(const QString& bin, QStringView installed, Place place, PathInFolder path) {
  // Opening for writing is enough to create the file, and the temporary QFile closes it at the end
  // of the statement. Place::Missing matches neither condition, so nothing is created; Place::Both
  // matches the two of them.
  if (place == Place::Beside || place == Place::Both) QFile(path(bin)).open(QIODevice::WriteOnly);
  if (place == Place::Installed || place == Place::Both)
    QFile(path(QDir::cleanPath(bin + u'/' + installed.toString()))).open(QIODevice::WriteOnly);
}

// A file that cannot be opened gives the same empty array as an empty file. Tests that poll for a
// tool's output rely on this while the file does not exist yet; others have to check for content
// themselves.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// A named pipe in place of a file. Should the window wait on it after all, a watchdog opens it
/// for writing once a while has passed, so that the wait ends and the test fails instead of
/// hanging; Blocked() tells it. The watchdog waits on a condition, not a sleep.
class PipeGuard {
 public:
  // Anything already at the path is removed first, because mkfifo fails on an existing name. The
  // thread starts in the body, when every member it uses through this has been constructed. Tests
  // check Made() before they rely on the pipe.
  explicit PipeGuard(const QString& path) : path_(QFile::encodeName(path).toStdString()) {
    QFile::remove(path);
    made_ = ::mkfifo(path_.c_str(), 0600) == 0;
    watchdog_ = std::thread([this] {
      std::unique_lock<std::mutex> lock(mutex_);
      // The predicate form returns the value of stopped_, so a stop that comes before the wait
      // begins, or a spurious wakeup, is handled correctly. Stopped within ten seconds, the thread
      // ends and blocked_ stays false.
      if (done_.wait_for(lock, std::chrono::seconds(10), [this] { return stopped_; })) return;
      blocked_ = true;
      // Goes on every 100 ms until stopped, since one release may not be enough if the pipe is
      // opened for reading again. The mutex is free during each wait, which lets Blocked() set
      // stopped_.
      while (!done_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopped_; })) {
        // With O_NONBLOCK, opening a pipe for writing fails at once when nobody has it open for
        // reading, so the watchdog itself never hangs here. When a reader is waiting, the open
        // succeeds and lets it go on, and the close then gives it an end of file.
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
      }
    });
  }
  // The thread must be joined before its members go away; destroying a joinable std::thread would
  // end the program.
  ~PipeGuard() { Blocked(); }
  // The thread holds a pointer to this object, so the object must not be copied.
  PipeGuard(const PipeGuard&) = delete;
  PipeGuard& operator=(const PipeGuard&) = delete;
  bool Made() const { return made_; }
  // Asking also ends the watch: call it only after the step that might wait on the pipe. A second
  // call, such as the destructor's, finds the thread already joined and returns the same answer.
  // blocked_ is read without the lock because the join comes after the thread's last write.
  bool Blocked() {
    {
      // The inner block gives the mutex back before the join. The thread needs it to return from
      // wait_for, so holding it any longer would deadlock.
      const std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
    }
    done_.notify_all();
    if (watchdog_.joinable()) watchdog_.join();
    return blocked_;
  }

 private:
  std::string path_;
  bool made_ = false;
  std::mutex mutex_;
  std::condition_variable done_;
  bool stopped_ = false;
  bool blocked_ = false;
  std::thread watchdog_;
};

/// What the window says when Numbrel1 cannot be used.
constexpr QStringView MissingControlText = u"控件 Numbrel1 无法使用，不能计算表达式：";

/// How a test spoils what the control needs: the layout, or the registered control file.
enum class Spoiled { Layout, LayoutPipe, ControlPipe };

}  // namespace

}  // namespace numbrel::demo::testing

// The test tables store these enums in QVariant columns, which needs them known as metatypes. The
// macro specializes a template of the global namespace, so the test namespace is closed here and
// opened again below, and it has to come before the first addColumn that uses the types.
Q_DECLARE_METATYPE(numbrel::demo::testing::Place)
Q_DECLARE_METATYPE(numbrel::demo::testing::Spoiled)

namespace numbrel::demo::testing {

// Each test function, and each row of its table, runs between its own init() and cleanup(), with a
// fresh folder and watchdog. The form is left to the test, because the folder has to be prepared
// before the window is constructed. A slot named like a test with _data added supplies that test's
// rows.
class Form1FilesTest final : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<DemoFolder> folder_;
  std::unique_ptr<ModalWatchdog> watchdog_;
  std::unique_ptr<Form1> form_;

  // Needs form_ to be set and to have a child of this name, as the pointer is used unchecked.
  QPlainTextEdit& Editor() const {
    return *form_->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
  }
  // The click is delivered directly, so the button's command, with any message box it opens, is
  // over when this returns. Expected boxes must therefore be announced to the watchdog beforehand,
  // and the results can be checked straight after.
  void Press(const char* name) const {
    QTest::mouseClick(form_->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
  }
  // The control is registered beforehand and the window gets /bin/true as its registration tool,
  // so the registration at load changes nothing and the test sees only what the window itself
  // does.
  void OpenRegisteredForm() {
    QVERIFY(folder_->RegisterControl());
    form_ = std::make_unique<Form1>(folder_->Environment(QStringLiteral("/bin/true")));
    QVERIFY(form_->HasControl());
  }
  // What RecordingTool writes for one start with the arguments /s and the control file: two
  // bracketed lines. The tool appends, so two starts give this text twice.
  QString ExpectedControlArgument() const {
    return QStringLiteral("[/s]\n[") + folder_->Path() + QStringLiteral("/Numbrel.ocx]\n");
  }

 private slots:
  void init() {
    folder_ = std::make_unique<DemoFolder>();
    QVERIFY(folder_->IsValid());
    watchdog_ = std::make_unique<ModalWatchdog>();
  }

  // The form goes first, while the watchdog and the folder it uses still exist. The watchdog is
  // asked only then, so a dialog opened while the window closes counts too.
  void cleanup() {
    form_.reset();
    QVERIFY2(watchdog_->SawOnlyExpected(), "a dialog opened that the test did not expect");
    watchdog_.reset();
    folder_.reset();
  }

  void BuildsThePathsBesideTheProgram_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("controlFile");
    QTest::addColumn<QString>("sampleFile");
    QTest::newRow("a folder with a space") << "/opt/numbrel demo"
                                           << "/opt/numbrel demo/Numbrel.ocx"
                                           << "/opt/numbrel demo/sample/simple.txt";
    // The two paths are joined differently: the control file gets no second slash after a folder
    // that ends with one, while the sample path keeps the double slash.
    QTest::newRow("the root folder") << "/"
                                     << "/Numbrel.ocx"
                                     << "//sample/simple.txt";
  }
  void BuildsThePathsBesideTheProgram() {
    QFETCH(QString, folder);
    QFETCH(QString, controlFile);
    QFETCH(QString, sampleFile);
    QCOMPARE(ControlFilePath(folder), controlFile);
    // The spaces around the name must be dropped, so "  simple.txt " gives the same path as
    // "simple.txt".
    QCOMPARE(SamplePath(folder, QStringLiteral("  simple.txt ")), sampleFile);
  }

  // The first two columns say where the files are put, the last two which folder must be chosen.
  // The control and the data are looked up independently, so one can come from beside the program
  // and the other from the installed tree.
  void FindsItsFilesBesideItOrInTheInstalledTree_data() {
    QTest::addColumn<Place>("control");
    QTest::addColumn<Place>("layout");
    QTest::addColumn<Place>("controlFound");
    QTest::addColumn<Place>("dataFound");
    QTest::newRow("a build folder") << Place::Beside << Place::Beside << Place::Beside << Place::Beside;
    QTest::newRow("an installed tree")
        << Place::Installed << Place::Installed << Place::Installed << Place::Installed;
    QTest::newRow("both: beside comes first") << Place::Both << Place::Both << Place::Beside << Place::Beside;
    QTest::newRow("the control installed, the data beside")
        << Place::Installed << Place::Beside << Place::Installed << Place::Beside;
    // Without any file the lookup still has to name a folder, and it names the program's own.
    QTest::newRow("nothing anywhere: beside") << Place::Missing << Place::Missing << Place::Beside
                                              << Place::Beside;
  }
  void FindsItsFilesBesideItOrInTheInstalledTree() {
    QFETCH(Place, control);
    QFETCH(Place, layout);
    QFETCH(Place, controlFound);
    QFETCH(Place, dataFound);
    const QString bin = MakeInstalledTree(folder_->Scratch(QStringLiteral("tree")));
    PutFile(bin, InstalledControlFolder, control, ControlFilePath);
    PutFile(bin, InstalledDataFolder, layout, LayoutFilePath);
    const DemoEnvironment environment = DemoEnvironment::InFolder(bin);
    // The expected columns hold only Beside or Installed, so whatever is not Beside stands for the
    // installed folder.
    const auto expected = [&bin](Place place, QStringView installed) {
      return place == Place::Beside ? bin : QDir::cleanPath(bin + u'/' + installed.toString());
    };
    QCOMPARE(environment.ApplicationFolder, bin);
    QCOMPARE(environment.RegistrationTool, bin + QStringLiteral("/numbrel-regsvr"));
    QCOMPARE(environment.ControlFolder, expected(controlFound, InstalledControlFolder));
    QCOMPARE(environment.DataFolder, expected(dataFound, InstalledDataFolder));
  }

  // Installed, nothing but the registration tool is beside the program: the window registers
  // and hosts the installed control file, reads the installed layout and loads the installed
  // samples.
  void RunsFromAnInstalledTree() {
    const QString bin = MakeInstalledTree(folder_->Scratch(QStringLiteral("prefix")));
    const QString build = DemoFolder::BuildFolder();
    const QString controlFolder = QDir::cleanPath(bin + u'/' + InstalledControlFolder.toString());
    const QString dataFolder = QDir::cleanPath(bin + u'/' + InstalledDataFolder.toString());
    QVERIFY(QFile::copy(ControlFilePath(build), ControlFilePath(controlFolder)));
    QVERIFY(QFile::copy(LayoutFilePath(build), LayoutFilePath(dataFolder)));
    QVERIFY(QFile::copy(SamplePath(build, SimpleSampleName.toString()),
                        SamplePath(dataFolder, SimpleSampleName.toString())));
    DemoEnvironment environment = DemoEnvironment::InFolder(bin);
    // InFolder() expects the tool in bin, but only the control, the layout and one sample were
    // copied into the tree, so the built tool is used from where it is.
    environment.RegistrationTool = build + QStringLiteral("/numbrel-regsvr");
    form_ = std::make_unique<Form1>(environment);
    QVERIFY(form_->HasControl());
    // The registry must name the copy in the tree. A control that works is not enough, since one
    // registered from the build folder would work as well.
    QVERIFY(ReadAll(folder_->RegistryPath()).contains(ControlFilePath(controlFolder).toUtf8()));
    Editor().setPlainText(QStringLiteral("2^10"));
    Press("Command1");
    QCOMPARE(Editor().toPlainText(), QStringLiteral("2^10            '结果为:1024\n"));
    QVERIFY(form_->LoadSample(SimpleSampleName.toString()).has_value());
  }

  // CR LF, a lone CR and a lone LF each end one line, and every line comes back ended by a single
  // LF, whether or not the file ended its last line.
  void ReadsSampleLines_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("lines");
    const QString threeLines = QStringLiteral("1+1\n2*3\nsin(PI/2)\n");
    QTest::newRow("CR LF, last line without end")
        << QByteArray("1+1\r\n2*3\r\nsin(PI/2)") << threeLines;
    QTest::newRow("CR LF, last line with end")
        << QByteArray("1+1\r\n2*3\r\nsin(PI/2)\r\n") << threeLines;
    QTest::newRow("lone CR") << QByteArray("1+1\r2*3\rsin(PI/2)\r") << threeLines;
    QTest::newRow("lone LF") << QByteArray("1+1\n2*3\nsin(PI/2)") << threeLines;
    // CR LF counts once and the LF after it again: the content splits into "a", two empty lines
    // and "b", which gives "a\n\n\nb\n".
    QTest::newRow("empty lines kept") << QByteArray("a\r\n\r\n\nb") << QStringLiteral("a\n\n\nb\n");
    // An empty file has no lines, so the result is an empty string and not a single line end.
    QTest::newRow("empty file") << QByteArray() << QString();
    // The full-width digit has to stay full-width: loading decodes the bytes but does not convert
    // the characters.
    QTest::newRow("UTF-8 text") << QByteArray("a=5 '\xe6\xb3\xa8\xe9\x87\x8a\r\n\xef\xbc\x92*3")
                                << QStringLiteral("a=5 '注释\n２*3\n");
  }
  void ReadsSampleLines() {
    QFETCH(QByteArray, content);
    QFETCH(QString, lines);
    OpenRegisteredForm();
    folder_->WriteSample(QStringLiteral("simple.txt"), content);
    // The comparison is between optionals, so a failed load differs from an empty file that
    // loaded. The spaces around the name must not matter here either.
    QCOMPARE(form_->LoadSample(QStringLiteral(" simple.txt ")), std::optional<QString>(lines));
  }

  void PutsEachSampleIntoTheEditor_data() {
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("Command6: simple") << QByteArray("Command6") << QStringLiteral("1+1\n");
    QTest::newRow("Command7: complex")
        << QByteArray("Command7") << QStringLiteral("a=2 'two\nb=a^3\n");
  }
  void PutsEachSampleIntoTheEditor() {
    QFETCH(QByteArray, button);
    QFETCH(QString, text);
    OpenRegisteredForm();
    folder_->WriteSample(QStringLiteral("simple.txt"), "1+1");
    folder_->WriteSample(QStringLiteral("complex.txt"), "a=2 'two\r\nb=a^3\r\n");
    // The sample has to replace this text; if it were appended, the comparison below would fail.
    Editor().setPlainText(QStringLiteral("earlier text"));
    Press(button.constData());
    QCOMPARE(Editor().toPlainText(), text);
  }

  void ReportsAMissingSampleAndKeepsTheEditor_data() {
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<bool>("asFolder");
    QTest::newRow("no simple.txt") << QByteArray("Command6") << false;
    QTest::newRow("no complex.txt") << QByteArray("Command7") << false;
    // Something does exist at the path here, but it cannot be read as a file, and it must be
    // reported just like a missing sample.
    QTest::newRow("a folder named simple.txt") << QByteArray("Command6") << true;
  }
  void ReportsAMissingSampleAndKeepsTheEditor() {
    QFETCH(QByteArray, button);
    QFETCH(bool, asFolder);
    OpenRegisteredForm();
    if (asFolder) QVERIFY(QDir(folder_->Path()).mkpath(QStringLiteral("sample/simple.txt")));
    Editor().setPlainText(QStringLiteral("earlier text"));
    // One call announces one dialog, and it has to come before the click, because the box opens
    // during the click and holds it until it is answered.
    watchdog_->Expect({});
    Press(button.constData());
    QCOMPARE(watchdog_->Seen().size(), 1);
    const SeenDialog& box = watchdog_->Seen().first();
    QCOMPARE(box.Title, QStringLiteral("Information"));
    QCOMPARE(box.Text, QStringLiteral("找不到例程文件！"));
    QCOMPARE(box.Icon, QMessageBox::Information);
    QCOMPARE(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(Editor().toPlainText(), QStringLiteral("earlier text"));
  }

  void LoadsTheShippedSamples_data() {
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QString>("file");
    QTest::newRow("Command6") << QByteArray("Command6") << QStringLiteral("simple.txt");
    QTest::newRow("Command7") << QByteArray("Command7") << QStringLiteral("complex.txt");
  }
  void LoadsTheShippedSamples() {
    QFETCH(QByteArray, button);
    QFETCH(QString, file);
    QVERIFY(folder_->LinkShippedSamples());
    OpenRegisteredForm();
    Press(button.constData());
    const QByteArray bytes = ReadAll(DemoFolder::BuildFolder() + QStringLiteral("/sample/") + file);
    QVERIFY(!bytes.isEmpty());
    const QString text = Editor().toPlainText();
    QVERIFY(text.endsWith(u'\n'));
    // The editor ends every line with LF, while split() yields one more, empty, piece when the
    // file ends with LF. Both "a\nb" (two pieces) and "a\nb\n" (three pieces less one) make two
    // lines.
    QCOMPARE(text.count(u'\n'),
             QString::fromUtf8(bytes).split(u'\n').size() - (bytes.endsWith('\n') ? 1 : 0));
    QCOMPARE(text.section(u'\n', 0, 0),
             QString::fromUtf8(bytes).section(u'\n', 0, 0).remove(u'\r'));
  }

  void StartsTheRegistrationAtLoadWithoutWaiting() {
    QVERIFY(folder_->RegisterControl());
    const QString tool = folder_->WriteScript(QStringLiteral("register"), RecordingTool);
    // The tool looks for this file once, right after it has recorded its arguments, so it must
    // exist before the window starts the tool.
    QVERIFY(QFile(folder_->Scratch(QStringLiteral("hold"))).open(QIODevice::WriteOnly));
    form_ = std::make_unique<Form1>(folder_->Environment(tool));
    QVERIFY(form_->HasControl());
    // The window is up while the tool still waits for its release.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder_->Scratch(QStringLiteral("started"))),
                             ProgramWaitMs);
    // The constructor has returned and the tool has started but not finished, which shows that the
    // window did not wait for it.
    QVERIFY(!QFile::exists(folder_->Scratch(QStringLiteral("finished"))));
    QVERIFY(QFile(folder_->Scratch(QStringLiteral("release"))).open(QIODevice::WriteOnly));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder_->Scratch(QStringLiteral("finished"))),
                             ProgramWaitMs);
    // Read only after "finished" exists, so the record is complete. It holds a single start: with
    // the control already registered, nothing has to be registered before it is created.
    QCOMPARE(QString::fromUtf8(ReadAll(folder_->Scratch(QStringLiteral("started")))),
             ExpectedControlArgument());
  }

  void RegistersItsOwnControlFileOnAFirstStart() {
    folder_.reset();  // one folder at a time: each sets the registry's location
    // With its own copy of the control file in the folder, the path found in the registry below
    // can only come from the window registering that copy.
    folder_ = std::make_unique<DemoFolder>(DemoFolder::ControlFile::Copied);
    QVERIFY(folder_->IsValid());
    QVERIFY(!QFile::exists(folder_->RegistryPath()));
    // No tool is named here, unlike in the tests that pass a script or /bin/true: this
    // registration has to work for the control to be created.
    form_ = std::make_unique<Form1>(folder_->Environment());
    QVERIFY(form_->HasControl());
    QVERIFY(ReadAll(folder_->RegistryPath()).contains(ControlFilePath(folder_->Path()).toUtf8()));
    Editor().setPlainText(QStringLiteral("2^10"));
    Press("Command1");
    QCOMPARE(Editor().toPlainText(), QStringLiteral("2^10            '结果为:1024\n"));
  }

  void RegistersItsOwnControlFileWhenTheRegisteredOneIsGone() {
    folder_.reset();  // one folder at a time: each sets the registry's location
    folder_ = std::make_unique<DemoFolder>(DemoFolder::ControlFile::Copied);
    QVERIFY(folder_->IsValid());
    QVERIFY(QDir().mkpath(folder_->Scratch(QStringLiteral("gone"))));
    const QString gone = folder_->Scratch(QStringLiteral("gone/Numbrel.ocx"));
    QVERIFY(QFile::copy(ControlFilePath(folder_->Path()), gone));
    // Registers a copy under another path and waits for the tool to succeed. Once that copy is
    // deleted, the registry still has an entry, but it leads to no file, and the window has to
    // notice this and register its own control file.
    QCOMPARE(QProcess::execute(DemoFolder::BuildFolder() + QStringLiteral("/numbrel-regsvr"),
                               {QStringLiteral("/s"), gone}),
             0);
    QVERIFY(QFile::remove(gone));
    form_ = std::make_unique<Form1>(folder_->Environment());
    QVERIFY(form_->HasControl());
    Editor().setPlainText(QStringLiteral("2^10"));
    Press("Command1");
    QCOMPARE(Editor().toPlainText(), QStringLiteral("2^10            '结果为:1024\n"));
  }

  // Nothing is registered in the folder and the tool fails without registering anything, so the
  // window has to open without a control instead of failing itself.
  void ComesUpWithoutAControlWhenTheFirstRegistrationFails() {
    const QString tool = folder_->WriteScript(QStringLiteral("register"), RecordingTool);
    form_ = std::make_unique<Form1>(folder_->Environment(tool));
    QVERIFY(!form_->HasControl());
    // Registered and waited for once before the control, started once more at load.
    QTRY_COMPARE_WITH_TIMEOUT(ReadAll(folder_->Scratch(QStringLiteral("started"))),
                              (ExpectedControlArgument() + ExpectedControlArgument()).toUtf8(),
                              ProgramWaitMs);
    Editor().setPlainText(QStringLiteral("1+1"));
    watchdog_->Expect({});
    Press("Command1");
    QCOMPARE(watchdog_->Seen().size(), 1);
    // Only the fixed first line is compared, as the reason after it depends on how the creation
    // failed.
    QVERIFY(watchdog_->Seen().first().Text.startsWith(MissingControlText.toString() + u'\n'));
    QCOMPARE(Editor().toPlainText(), QStringLiteral("1+1"));
  }

  // A window whose control cannot be used says why in a message box once it is up, and again
  // for every command that needs the control; no line gets a result.
  void SaysWhyTheControlIsMissingAndLeavesTheLines_data() {
    // The reason is only a part of the expected message. The layout column is used by the
    // Spoiled::Layout rows alone; the pipe rows leave it empty.
    QTest::addColumn<Spoiled>("spoiled");
    QTest::addColumn<QByteArray>("layout");
    QTest::addColumn<QString>("reason");
    // The object line has no class and there is no end line. Only the start of the message, which
    // names the layout file, is checked.
    QTest::newRow("a malformed layout") << Spoiled::Layout << QByteArray("numbrel-layout 1\nobject Numbrel1\n")
                                        << QStringLiteral("Form1.layout: ");
    QTest::newRow("an entry twice")
        << Spoiled::Layout
        << QByteArray("numbrel-layout 1\nobject Numbrel1 Numbrelkit.Numbrel\n  approximatebit = 1\n"
                      "  approximatebit = 2\nend\n")
        << QStringLiteral("the entry approximatebit appears twice");
    QTest::newRow("a class other than the control")
        << Spoiled::Layout << QByteArray("numbrel-layout 1\nobject Numbrel1 Other.Thing\nend\n")
        << QStringLiteral("the object Numbrel1 is of class \"Other.Thing\", not Numbrelkit.Numbrel");

    QTest::newRow("the layout a named pipe") << Spoiled::LayoutPipe << QByteArray()
                                             << QStringLiteral("not a regular file (a named pipe)");
    QTest::newRow("the control file a named pipe") << Spoiled::ControlPipe << QByteArray()
                                                   << QStringLiteral("not a regular file (a named pipe)");
  }
  void SaysWhyTheControlIsMissingAndLeavesTheLines() {
    QFETCH(Spoiled, spoiled);
    QFETCH(QByteArray, layout);
    QFETCH(QString, reason);
    QVERIFY(folder_->RegisterControl());
    // Declared outside the branches so that the pipe's watchdog is still running while the window
    // is constructed below.
    std::unique_ptr<PipeGuard> pipe;
    if (spoiled == Spoiled::Layout) folder_->WriteLayout(layout);
    if (spoiled == Spoiled::LayoutPipe) pipe = std::make_unique<PipeGuard>(LayoutFilePath(folder_->Path()));
    if (spoiled == Spoiled::ControlPipe) {
      const QString fifo = folder_->Scratch(QStringLiteral("Numbrel.ocx"));
      pipe = std::make_unique<PipeGuard>(fifo);
      // Replaces the registry that RegisterControl() wrote with one that leads from the program
      // name to the class and from the class to the pipe. The entry is valid in form, so the
      // window gets as far as the control file and has to refuse it there.
      QFile registry(folder_->RegistryPath());
      QVERIFY(registry.open(QIODevice::WriteOnly | QIODevice::Truncate));
      registry.write("numbrel-registry 1\n[progid Numbrelkit.Numbrel]\nclass = {5EA0321E-71B1-4A27-A9B0-F93C417DC806}\n"
                     "[class {5EA0321E-71B1-4A27-A9B0-F93C417DC806}]\nfile = " + QFile::encodeName(fifo) + "\n");
    }
    if (pipe) QVERIFY(pipe->Made());
    form_ = std::make_unique<Form1>(folder_->Environment(QStringLiteral("/bin/true")));
    // Ends the watch as soon as the constructor returns. Had the window waited on the pipe, the
    // watchdog would have released it after ten seconds, and the test would get here and fail with
    // this message.
    if (pipe) QVERIFY2(!pipe->Blocked(), "the window waited on the named pipe");
    QVERIFY(!form_->HasControl());
    QVERIFY2(form_->ControlProblem().contains(reason), qUtf8Printable(form_->ControlProblem()));
    const QString said = MissingControlText.toString() + u'\n' + form_->ControlProblem();
    watchdog_->Expect({});
    form_->show();
    // The box opens from the event loop after show(), not during the call, so the test has to poll
    // for it.
    QTRY_COMPARE_WITH_TIMEOUT(watchdog_->Seen().size(), 1, ProgramWaitMs);
    QCOMPARE(watchdog_->Seen().at(0).Text, said);
    QCOMPARE(watchdog_->Seen().at(0).Icon, QMessageBox::Warning);
    Editor().setPlainText(QStringLiteral("1+1\n2*3"));
    watchdog_->Expect({});
    Press("Command1");
    // Two lines stand in the editor but only one box is added: the command gives up as a whole and
    // does not report each line.
    QCOMPARE(watchdog_->Seen().size(), 2);
    QCOMPARE(watchdog_->Seen().at(1).Text, said);
    QCOMPARE(Editor().toPlainText(), QStringLiteral("1+1\n2*3"));
    watchdog_->Expect({});
    Press("Command4");
    QCOMPARE(watchdog_->Seen().size(), 3);
    QCOMPARE(watchdog_->Seen().at(2).Text, said);
  }

  // A sample that is no text is refused at loading with one message, whatever its size; the
  // editor keeps its text.
  void RefusesASampleThatIsNotTextWithOneMessage_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a NUL byte") << QByteArray("1+1\r\n2\0" "3\r\n", 9) << QStringLiteral("binary input (NUL byte) in line 2");
    QTest::newRow("bytes that are no UTF-8") << QByteArray("1\r2\n3\xFF\r\n") << QStringLiteral("malformed UTF-8 in line 3");
    QByteArray binary;
    for (int i = 0; i < 200 * 1024; ++i) binary += static_cast<char>((i * 7919 + i / 13) & 0xFF);
    QTest::newRow("200 KB of binary bytes") << binary << QStringLiteral("binary input (NUL byte) in line 1");
    // Empty content marks the row for which the test enlarges the file itself.
    QTest::newRow("larger than the limit") << QByteArray() << QStringLiteral("larger than the limit of 16777216 bytes");
  }
  void RefusesASampleThatIsNotTextWithOneMessage() {
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    OpenRegisteredForm();
    folder_->WriteSample(QStringLiteral("simple.txt"), content);
    if (content.isEmpty()) {
      QFile sample(folder_->Path() + QStringLiteral("/sample/simple.txt"));
      // One byte over the limit. The added bytes read as zeros, so the expected reason also shows
      // that the size is checked before the content; otherwise a NUL byte would be reported.
      QVERIFY(sample.resize(MaxSampleBytes + 1));
    }
    Editor().setPlainText(QStringLiteral("earlier text"));
    watchdog_->Expect({});
    Press("Command6");
    QCOMPARE(watchdog_->Seen().size(), 1);
    QCOMPARE(watchdog_->Seen().first().Title, QStringLiteral("Information"));
    QCOMPARE(watchdog_->Seen().first().Text, QStringLiteral("例程文件不是文本，未载入：simple.txt\n") + reason);
    QCOMPARE(Editor().toPlainText(), QStringLiteral("earlier text"));
  }
};

}  // namespace numbrel::demo::testing

// Supplies main() with the application object that widgets need. The moc output is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(numbrel::demo::testing::Form1FilesTest)
#include "Form1FilesTest.moc"
