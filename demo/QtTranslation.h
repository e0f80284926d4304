#pragma once
// Qt's own texts in the window's language: the buttons and titles of the standard dialogs
// (the input box, the message boxes) read 确定 and 取消, as the rest of the window is Chinese.

#include <QString>
#include <QStringView>

class QCoreApplication;

namespace numbrel::demo {

/// The file of Qt's own Chinese texts, in the folder of Qt's translations.
inline constexpr QStringView QtChineseFileName = u"qtbase_zh_CN.qm";

/// Loads Qt's own Chinese texts from QtChineseFileName in folder and installs them in
/// application, which owns them from then on. Returns false, and leaves Qt's English texts in
/// place, when the file is missing or cannot be read.
bool InstallQtChinese(QCoreApplication& application, const QString& folder);

/// The same from the folder of Qt's translations on this system.
bool InstallQtChinese(QCoreApplication& application);

}  // namespace numbrel::demo
