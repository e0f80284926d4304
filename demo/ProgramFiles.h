#pragma once
// The files that ship beside the demo program: the sample texts in the folder "sample", the
// control file and the saved layout of the window.

#include <QString>
#include <QStringView>

namespace numbrel::demo {

inline constexpr QStringView SampleFolderName = u"sample";
inline constexpr QStringView SimpleSampleName = u"simple.txt";
inline constexpr QStringView ComplexSampleName = u"complex.txt";
inline constexpr QStringView ControlFileName = u"Numbrel.ocx";
inline constexpr QStringView LayoutFileName = u"Form1.layout";

/// Returns the path of the sample file named sampleName (trimmed of spaces) in the sample folder of
/// applicationFolder. The separator before the sample folder is always inserted.
QString SamplePath(const QString& applicationFolder, const QString& sampleName);

/// Returns the path of the control file in applicationFolder, which ends with a separator only
/// when it is the root folder.
QString ControlFilePath(const QString& applicationFolder);

/// Returns the path of the window's saved layout in applicationFolder.
QString LayoutFilePath(const QString& applicationFolder);

/// Returns the lines of text, each followed by the editor's line break. A line ends at CR LF,
/// at a lone CR and at a lone LF; a last line without a line end counts as a line.
QString ToSampleLines(QStringView text);

/// The largest sample file that is read: 16 MiB, far beyond a sheet typed into the editor.
inline constexpr qsizetype MaxSampleBytes = qsizetype{16} << 20;

/// What reading a sample file gave.
struct SampleRead {
  enum class Outcome {
    /// No ordinary file there: a folder, a hidden file, a named pipe or a device counts as
    /// missing.
    Missing,
    /// A file that is no text, or cannot be read: Problem says why (a NUL byte or bytes that
    /// are not UTF-8, with the line; a file larger than MaxSampleBytes; the system's reason).
    Refused,
    /// Lines holds the file's lines (ToSampleLines).
    Read,
  };
  Outcome Result = Outcome::Missing;
  QString Lines;
  QString Problem;
};

/// Reads the sample file at path as UTF-8 text (the demo's code page), without blocking and
/// with a bound. A sample that is not text is refused whole, as the tool refuses such a sheet.
SampleRead ReadSampleText(const QString& path);

}  // namespace numbrel::demo
