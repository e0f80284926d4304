// NumbrelDemo: one window that hosts the Numbrel control and evaluates a whole sheet of
// expression lines.

#include <QApplication>

#include "demo/Form1.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  numbrel::demo::Form1 form(numbrel::demo::DemoEnvironment::OfRunningProgram());
  form.show();
  return QApplication::exec();
}
