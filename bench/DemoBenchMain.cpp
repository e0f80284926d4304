// numbrel-demo-bench LINES...: for each count, opens a real demo window (offscreen unless
// QT_QPA_PLATFORM names another platform) with its control created through the class registry
// as the demo does, types a sheet of that many lines of plain arithmetic into its editor,
// presses 开始计算 and prints one line: the time the run took, the time per line, and what the
// editor holds afterwards (lines with a result, results "Error", message boxes that came up).
//
// The class registry is a fresh one of the program's own unless NUMBREL_REGISTRY names one, so
// that the user's registry is never touched.

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/BenchInput.h"
#include "demo/Form1.h"

namespace {

constexpr char RegistryVariable[] = "NUMBREL_REGISTRY";
constexpr char PlatformVariable[] = "QT_QPA_PLATFORM";
constexpr QStringView ResultSeparator = u"            '结果为:";
constexpr QStringView ErrorResult = u"            '结果为:Error";

/// Closes every modal dialog that comes up and counts them: the sheet has no faulty line, so
/// none should, and one that does must not stop the run.
class DialogCloser {
 public:
  DialogCloser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        ++closed_;
      }
    });
    timer_.start(50);
  }
  int Closed() const { return closed_; }

 private:
  QTimer timer_;
  int closed_ = 0;
};

QString Sheet(std::size_t lines) {
  QStringList text;
  for (const std::string& line : numbrel::bench::ArithmeticSheet(lines))
    text.append(QString::fromStdString(line));
  return text.join(u'\n');
}

/// Runs one sheet of `lines` lines through a fresh window and prints its figures. Returns
/// false when the window has no control or the editor does not hold one result per line.
bool RunSheet(std::size_t lines) {
  numbrel::demo::Form1 form(numbrel::demo::DemoEnvironment::OfRunningProgram());
  if (!form.HasControl()) {
    std::fprintf(stderr, "numbrel-demo-bench: the window has no control\n");
    return false;
  }
  form.show();
  auto* editor = form.findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
  editor->setPlainText(Sheet(lines));
  QApplication::processEvents();
  DialogCloser closer;
  QElapsedTimer clock;
  clock.start();
  form.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  const QStringList output = editor->toPlainText().split(u'\n');
  const auto results = output.filter(ResultSeparator).size();
  const auto errors = output.filter(ErrorResult).size();
  std::printf("lines=%zu seconds=%.6f s_per_line=%.9f results=%lld errors=%lld boxes=%d\n", lines,
              seconds, seconds / static_cast<double>(lines), static_cast<long long>(results),
              static_cast<long long>(errors), closer.Closed());
  std::fflush(stdout);
  return results == static_cast<qsizetype>(lines) && errors == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::size_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoull(argv[i], nullptr, 10));
  if (sizes.empty() || std::find(sizes.begin(), sizes.end(), 0u) != sizes.end()) {
    std::fprintf(stderr, "usage: %s LINES...\n", argv[0]);
    return 2;
  }
  if (!qEnvironmentVariableIsSet(PlatformVariable)) qputenv(PlatformVariable, "offscreen");
  QTemporaryDir registryFolder;
  if (!qEnvironmentVariableIsSet(RegistryVariable))
    qputenv(RegistryVariable, registryFolder.filePath(QStringLiteral("registry")).toLocal8Bit());
  QApplication application(argc, argv);
  bool complete = true;
  for (const std::size_t lines : sizes) complete = RunSheet(lines) && complete;
  return complete ? 0 : 1;
}
