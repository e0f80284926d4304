/*
 * Builds the paths of the shipped files and turns a sample file into text for the editor.
 * ReadSampleText checks the file, decodes it whole and passes it to ToSampleLines, which gives
 * every line the same ending.
 */
#include "demo/ProgramFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "demo/SheetText.h"

namespace numbrel::demo {

QString SamplePath(const QString& applicationFolder, const QString& fileN) {
  return applicationFolder + u'/' + SampleFolderName.toString() + u'/' + TrimSpaces(fileN);
}

namespace {

/// Returns the path of name in folder, which ends with a separator only when it is the root.
QString InFolder(const QString& folder, QStringView name) {
  if (folder.endsWith(u'/')) return folder + name.toString();
  return folder + u'/' + name.toString();
}

}  // namespace

QString ControlFilePath(const QString& applicationFolder) {
  return InFolder(applicationFolder, ControlFileName);
}

QString LayoutFilePath(const QString& applicationFolder) {
  return InFolder(applicationFolder, LayoutFileName);
}

QString ToSampleLines(QStringView text) {
  QString lines;
  lines.reserve(text.size() + 1);
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines += text.sliced(start, i - start);
    lines += EditorLineBreak;
    // The LF of a CR LF pair is skipped, or it would count as an extra empty line: a CR LF LF b
    // gives the lines a, empty and b.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // After a final line end, start equals the size and no empty line is added.
  if (start < text.size()) {
    lines += text.sliced(start);
    lines += EditorLineBreak;
  }
  return lines;
}

std::optional<QString> ReadSampleText(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile() || info.isHidden()) return std::nullopt;
  QFile file(path);
  // An empty value is not nullopt: Form1::PutSample then empties the editor without the
  // missing-file message.
  if (!file.open(QIODevice::ReadOnly)) return QString();
  QStringDecoder decoder(QStringConverter::Utf8);
  const QString text = decoder.decode(file.readAll());
  return ToSampleLines(text);
}

}  // namespace numbrel::demo
