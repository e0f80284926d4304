#pragma once
// Where the demo window finds what ships beside it, and the programs it starts.

#include <QString>

namespace numbrel::demo {

/// The surroundings of one demo window.
struct DemoEnvironment {
  /// The folder of the program: without a trailing separator, except for the root folder.
  QString ApplicationFolder;
  /// The registration tool, started on the control file with "/s" and the file's path.
  QString RegistrationTool;

  /// Returns the surroundings of the running program: its own folder, and the registration
  /// tool "numbrel-regsvr" in that folder.
  static DemoEnvironment OfRunningProgram();
};

}  // namespace numbrel::demo
