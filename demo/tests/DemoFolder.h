#pragma once
// A stand-in for the folder that the demo program runs from, with a class registry of its own.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "demo/DemoEnvironment.h"

namespace numbrel::demo::testing {

/// How long a test waits for a program it started (the registration tool, the opener, a child
/// demo) to do its part. It only bounds a hang: on a machine busy with a sanitizer build, a
/// start can take seconds.
inline constexpr int ProgramWaitMs = 60000;

/// A temporary application folder whose name holds a space. It holds the built control file,
/// a copy of the shipped layout and an empty sample folder. While it lives, the component
/// layer uses a class registry file of its own, which starts empty.
class DemoFolder {
 public:
  /// How the folder holds the control file. A link registers the built file itself (the
  /// control enters the file it lives in), so every test loads that one file; a copy is a
  /// control file of this folder's own.
  enum class ControlFile { Linked, Copied };

  explicit DemoFolder(ControlFile controlFile = ControlFile::Linked);
  ~DemoFolder();
  DemoFolder(const DemoFolder&) = delete;
  DemoFolder& operator=(const DemoFolder&) = delete;

  bool IsValid() const { return valid_; }
  /// The application folder.
  QString Path() const { return path_; }
  QString RegistryPath() const;
  /// The environment of a demo window run from this folder, with the built registration tool.
  DemoEnvironment Environment() const;
  /// The same with another registration tool.
  DemoEnvironment Environment(const QString& registrationTool) const;

  /// Registers the control file of this folder with the built registration tool and waits.
  bool RegisterControl() const;
  void WriteSample(const QString& name, const QByteArray& bytes) const;
  void WriteLayout(const QByteArray& text) const;
  /// Links the sample folder that the build ships in place of the empty one.
  bool LinkShippedSamples() const;
  /// Writes an executable shell script into the temporary folder and returns its path.
  QString WriteScript(const QString& name, const QByteArray& body) const;
  /// Returns the path of a file in the temporary folder, outside the application folder.
  QString Scratch(const QString& name) const;

  /// The folder that holds the built programs, the control file and the shipped files.
  static QString BuildFolder();

 private:
  QTemporaryDir root_;
  QString path_;
  QByteArray savedRegistry_;
  bool hadRegistry_ = false;
  bool valid_ = false;
};

}  // namespace numbrel::demo::testing
