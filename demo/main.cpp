// NumbrelDemo: one window that hosts the Numbrel control and evaluates a whole sheet of
// expression lines.

#include <QApplication>

#include "demo/Form1.h"
#include "demo/QtTranslation.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Without Qt's Chinese texts the dialogs keep their English buttons; the demo works the same.
  numbrel::demo::InstallQtChinese(application);
  numbrel::demo::Form1 form(numbrel::demo::DemoEnvironment::OfRunningProgram());
  form.show();
  return QApplication::exec();
}
