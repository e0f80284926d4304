#include "demo/QtTranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QFile>
#include <QTranslator>

#include "common/FileAccess.h"

namespace numbrel::demo {

namespace {

/// Qt's own translations take some 200 KB; a file far larger is no translation of them.
constexpr qint64 MaxTranslationBytes = qint64{16} << 20;

}  // namespace

bool InstallQtChinese(QCoreApplication& application, const QString& folder) {
  const QString file = QDir(folder).filePath(QtChineseFileName.toString());
  // The translator opens the file blocking and reads it whole: it must be a regular file of a
  // translation's size.
  const files::FileRead checked = files::CheckRegularFile(QFile::encodeName(file).toStdString());
  if (checked.Error != 0 || QFileInfo(file).size() > MaxTranslationBytes) return false;
  auto* texts = new QTranslator(&application);
  if (!texts->load(file) ||
      !QCoreApplication::installTranslator(texts)) {
    delete texts;
    return false;
  }
  return true;
}

bool InstallQtChinese(QCoreApplication& application) {
  return InstallQtChinese(application, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

}  // namespace numbrel::demo
