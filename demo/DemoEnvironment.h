#pragma once
// Where the demo window finds what ships with it, and the programs it starts.

#include <QString>
#include <QStringView>

namespace numbrel::demo {

/// Where the installed tree keeps the control file and the data (layout, sample folder),
/// relative to the folder of the installed program.
inline constexpr QStringView InstalledControlFolder = u"" NUMBREL_DEMO_INSTALLED_CONTROL_FOLDER;
inline constexpr QStringView InstalledDataFolder = u"" NUMBREL_DEMO_INSTALLED_DATA_FOLDER;

/// The surroundings of one demo window.
struct DemoEnvironment {
  /// The folder of the program: without a trailing separator, except for the root folder.
  QString ApplicationFolder;
  /// The registration tool, started on the control file with "/s" and the file's path.
  QString RegistrationTool;
  /// The folder of the control file.
  QString ControlFolder;
  /// The folder of the layout and of the sample folder.
  QString DataFolder;

  /// Returns the surroundings of the running program (InFolder of its own folder).
  static DemoEnvironment OfRunningProgram();
  /// Returns the surroundings of a program in applicationFolder: the registration tool
  /// "numbrel-regsvr" there; the control file and the data there when they are there (a build
  /// folder's bin/), else in the installed places relative to it when they are there, else
  /// there all the same.
  static DemoEnvironment InFolder(const QString& applicationFolder);
};

}  // namespace numbrel::demo
