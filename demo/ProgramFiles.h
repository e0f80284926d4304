#pragma once
// The files that ship beside the demo program: the sample texts in the folder "sample", the
// control file and the saved layout of the window.

#include <QString>
#include <QStringView>
#include <optional>

namespace numbrel::demo {

inline constexpr QStringView SampleFolderName = u"sample";
inline constexpr QStringView SimpleSampleName = u"simple.txt";
inline constexpr QStringView ComplexSampleName = u"complex.txt";
inline constexpr QStringView ControlFileName = u"Numbrel.ocx";
inline constexpr QStringView LayoutFileName = u"Form1.layout";

/// Returns the path of the sample file named fileN (trimmed of spaces) in the sample folder of
/// applicationFolder. The separator before the sample folder is always inserted.
QString SamplePath(const QString& applicationFolder, const QString& fileN);

/// Returns the path of the control file in applicationFolder, which ends with a separator only
/// when it is the root folder.
QString ControlFilePath(const QString& applicationFolder);

/// Returns the path of the window's saved layout in applicationFolder.
QString LayoutFilePath(const QString& applicationFolder);

/// Returns the lines of text, each followed by the editor's line break. A line ends at CR LF,
/// at a lone CR and at a lone LF; a last line without a line end counts as a line.
QString ToSampleLines(QStringView text);

/// Reads the sample file at path as UTF-8 text and returns its lines (ToSampleLines), or no
/// value when no ordinary file is there: a folder or a hidden file counts as missing. A file
/// that exists but cannot be read gives the empty text.
std::optional<QString> ReadSampleText(const QString& path);

}  // namespace numbrel::demo
