#pragma once
// The demo's one door to the hosted Numbrel control: it creates the control through the class
// registry by its programmatic identifier, loads its saved settings from the window's layout
// and calls it late-bound, by dispatch identifier, with variants.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace numbrel::demo {

/// The programmatic identifier the control is created by.
inline constexpr char ControlProgId[] = "Numbrelkit.Numbrel";

class ControlHost {
 public:
  /// Receives the control's message box: its caption and its text.
  using MessageHandler = std::function<void(const QString& caption, const QString& text)>;

  /// Returns true when the class registry knows the control's programmatic identifier.
  static bool IsClassRegistered();

  /// Creates the control and loads it from the saved layout at layoutPath
  /// (UserControl_ReadProperties). The control's message boxes go to showMessage. When the
  /// control cannot be created, IsCreated is false and every call does nothing.
  ControlHost(const QString& layoutPath, MessageHandler showMessage);
  ~ControlHost();
  ControlHost(const ControlHost&) = delete;
  ControlHost& operator=(const ControlHost&) = delete;

  bool IsCreated() const;
  /// Returns why the control could not be created, or the empty text.
  QString CreationError() const;

  void ClearVarList();
  /// Evaluates exp, passed by reference: exp comes back as the control left it.
  QString GetExpressionValue(QString& exp);
  QString VarsList();
  QString GetVariableValue(const QString& varName);
  void ShowAbout();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace numbrel::demo
