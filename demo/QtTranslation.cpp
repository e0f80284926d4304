/*
 * Loads a translation file and installs it in the application, from a given folder or from Qt's
 * own translations folder.
 */
#include "demo/QtTranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace numbrel::demo {

bool InstallQtChinese(QCoreApplication& application, const QString& folder) {
  auto* texts = new QTranslator(&application);
  if (!texts->load(QDir(folder).filePath(QtChineseFileName.toString())) ||
      !QCoreApplication::installTranslator(texts)) {
    // The application is already the parent, so a failed translator would otherwise stay allocated
    // as long as it does.
    delete texts;
    return false;
  }
  return true;
}

bool InstallQtChinese(QCoreApplication& application) {
  return InstallQtChinese(application, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

}  // namespace numbrel::demo
