/*
 * Derives the folders the demo reads from and the tool it starts, all from one application folder.
 * Only the control file and the layout are probed on disk; the tool's path is composed unchecked,
 * so the returned environment can name files that do not exist.
 */
#include "demo/DemoEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "demo/ProgramFiles.h"

namespace numbrel::demo {

namespace {

constexpr QStringView RegistrationToolName = u"numbrel-regsvr";

/// Returns applicationFolder when file(applicationFolder) exists, else the folder installed
/// relative to it when file(that folder) exists there, else applicationFolder.
template <typename FileInFolder>
QString FolderHolding(const QString& applicationFolder, QStringView installed, FileInFolder file) {
  if (QFileInfo::exists(file(applicationFolder))) return applicationFolder;
  // Dot-dot steps are folded here: /opt/bin with ../lib becomes /opt/lib.
  const QString other = QDir::cleanPath(applicationFolder + u'/' + installed.toString());
  return QFileInfo::exists(file(other)) ? other : applicationFolder;
}

}  // namespace

DemoEnvironment DemoEnvironment::OfRunningProgram() {
  return InFolder(QCoreApplication::applicationDirPath());
}

DemoEnvironment DemoEnvironment::InFolder(const QString& applicationFolder) {
  DemoEnvironment environment;
  environment.ApplicationFolder = applicationFolder;
  const QString separator = applicationFolder.endsWith(u'/') ? QString() : QStringLiteral("/");
  environment.RegistrationTool = applicationFolder + separator + RegistrationToolName.toString();
  // Control and data are probed separately, so one may lie beside the program and the other in the
  // installed tree.
  environment.ControlFolder = FolderHolding(applicationFolder, InstalledControlFolder, ControlFilePath);
  environment.DataFolder = FolderHolding(applicationFolder, InstalledDataFolder, LayoutFilePath);
  return environment;
}

}  // namespace numbrel::demo
