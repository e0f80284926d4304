/*
 * Runs the registration tool silently on the control file, either detached or as a child process
 * that is waited for.
 */
#include "demo/Registration.h"

#include <QProcess>
#include <QStringList>

namespace numbrel::demo {

namespace {

/// The arguments of a silent registration: the switch, then the path as one argument.
QStringList SilentArguments(const QString& controlFile) {
  return {QStringLiteral("/s"), controlFile};
}

}  // namespace

bool StartRegistration(const QString& tool, const QString& controlFile) {
  return QProcess::startDetached(tool, SilentArguments(controlFile));
}

bool RegisterAndWait(const QString& tool, const QString& controlFile, int timeoutMs) {
  QProcess process;
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start(tool, SilentArguments(controlFile));
  // False covers a tool that never started as well as a timeout; one still running is killed and
  // waited for before process is destroyed.
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    return false;
  }
  // The exit code of a crashed tool means nothing, so the exit must also be normal.
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace numbrel::demo
