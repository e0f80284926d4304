#include "demo/DemoEnvironment.h"

#include <QCoreApplication>

namespace numbrel::demo {

namespace {

constexpr QStringView RegistrationToolName = u"numbrel-regsvr";

}  // namespace

DemoEnvironment DemoEnvironment::OfRunningProgram() {
  DemoEnvironment environment;
  environment.ApplicationFolder = QCoreApplication::applicationDirPath();
  const QString separator =
      environment.ApplicationFolder.endsWith(u'/') ? QString() : QStringLiteral("/");
  environment.RegistrationTool =
      environment.ApplicationFolder + separator + RegistrationToolName.toString();
  return environment;
}

}  // namespace numbrel::demo
