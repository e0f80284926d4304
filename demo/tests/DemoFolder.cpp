/*
 * Builds a throwaway application folder and points the registry variable at a file inside the same
 * temporary root, so that a test's registrations stay out of the usual registry. The variable
 * belongs to the whole process, and programs started from it inherit the value. The constructor
 * saves the old value and the destructor puts it back, so the lives of two folders must not
 * overlap.
 */
#include "demo/tests/DemoFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include "demo/ProgramFiles.h"

namespace numbrel::demo::testing {

namespace {

/// The variable through which the component layer finds its class registry file.
constexpr char RegistryVariable[] = "NUMBREL_REGISTRY";
/// The variable through which the test's registration names the build's bin folder.
constexpr char BuildFolderVariable[] = "NUMBREL_DEMO_BIN_DIR";

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace

DemoFolder::DemoFolder(ControlFile controlFile) {
  hadRegistry_ = qEnvironmentVariableIsSet(RegistryVariable);
  savedRegistry_ = qgetenv(RegistryVariable);
  // Without a temporary root, valid_ stays false and the variable keeps its value.
  if (!root_.isValid()) return;
  qputenv(RegistryVariable, RegistryPath().toLocal8Bit());
  path_ = root_.filePath(QStringLiteral("app folder"));
  const QString build = BuildFolder();
  const QString builtControl = build + u'/' + ControlFileName.toString();
  valid_ =
      QDir().mkpath(path_ + u'/' + SampleFolderName.toString()) &&
      (controlFile == ControlFile::Copied ? QFile::copy(builtControl, ControlFilePath(path_))
                                          : QFile::link(builtControl, ControlFilePath(path_))) &&
      QFile::copy(LayoutFilePath(build), LayoutFilePath(path_));
}

DemoFolder::~DemoFolder() {
  if (hadRegistry_) {
    // A variable that was set but empty comes back as set and empty, which is not the same as
    // unset.
    qputenv(RegistryVariable, savedRegistry_);
  } else {
    qunsetenv(RegistryVariable);
  }
}

QString DemoFolder::RegistryPath() const { return root_.filePath(QStringLiteral("registry")); }

QString DemoFolder::BuildFolder() { return qEnvironmentVariable(BuildFolderVariable); }

DemoEnvironment DemoFolder::Environment() const {
  return Environment(BuildFolder() + QStringLiteral("/numbrel-regsvr"));
}

DemoEnvironment DemoFolder::Environment(const QString& registrationTool) const {
  return {path_, registrationTool, path_, path_};
}

bool DemoFolder::RegisterControl() const {
  const QStringList arguments = {QStringLiteral("/s"), ControlFilePath(path_)};
  return QProcess::execute(Environment().RegistrationTool, arguments) == 0;
}

void DemoFolder::WriteSample(const QString& name, const QByteArray& bytes) const {
  WriteFile(path_ + u'/' + SampleFolderName.toString() + u'/' + name, bytes);
}

void DemoFolder::WriteLayout(const QByteArray& text) const {
  // The copied layout may have taken over read-only permissions from its source, which would keep
  // it from being opened for writing; a newly created file does not have them.
  QFile::remove(LayoutFilePath(path_));
  WriteFile(LayoutFilePath(path_), text);
}

bool DemoFolder::LinkShippedSamples() const {
  const QString samples = path_ + u'/' + SampleFolderName.toString();
  // A link cannot take a name in use, so the empty folder goes first. From then on WriteSample
  // would write through the link into the build's own samples.
  return QDir(samples).removeRecursively() &&
         QFile::link(BuildFolder() + u'/' + SampleFolderName.toString(), samples);
}

QString DemoFolder::WriteScript(const QString& name, const QByteArray& body) const {
  const QString path = Scratch(name);
  WriteFile(path, "#!/bin/sh\n" + body);
  // A newly written file lacks the execute bit, without which the script could not be started.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

QString DemoFolder::Scratch(const QString& name) const { return root_.filePath(name); }

}  // namespace numbrel::demo::testing
