#include "demo/ControlHost.h"

#include <QFile>
#include <string>
#include <string_view>

#include "common/AsciiText.h"
#include "common/Unicode.h"
#include "control/host/Host.h"

namespace numbrel::demo {

namespace {

// Calls cast DispatchId to the control's own numbers, so a mismatch would silently reach another
// member. These checks stop the build instead.
static_assert(static_cast<NbDispId>(DispatchId::ClearVarList) == NB_DISPID_CLEAR_VAR_LIST);
static_assert(static_cast<NbDispId>(DispatchId::GetVariableValue) == NB_DISPID_GET_VARIABLE_VALUE);
static_assert(static_cast<NbDispId>(DispatchId::GetExpressionValue) ==
              NB_DISPID_GET_EXPRESSION_VALUE);
static_assert(static_cast<NbDispId>(DispatchId::ShowAbout) == NB_DISPID_SHOW_ABOUT);
static_assert(static_cast<NbDispId>(DispatchId::VarsList) == NB_DISPID_VARS_LIST);
// Comparing through string_view compares the characters; two plain pointers would compare
// addresses.
static_assert(std::string_view(ControlProgId) == NB_NUMBREL_PROG_ID);

/// The name under which the window's layout holds the control.
constexpr std::u16string_view ControlName = u"Numbrel1";

// The view borrows the QString's buffer, so it holds only while that string lives unchanged. Sizes
// on both sides count UTF-16 units, not characters.
std::u16string_view ToView(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// Copies the characters, so the result may outlive the view.
QString ToQString(std::u16string_view text) {
  return QStringView(text.data(), static_cast<qsizetype>(text.size())).toString();
}

/// True when a saved object's class is the Numbrel control, by programmatic identifier or by
/// braced class GUID. The demo hosts nothing else: an edited layout must not make it load
/// whatever component the registry knows and hand it the layout's entries.
bool IsNumbrelClass(std::u16string_view className) {
  char clsid[NB_GUID_TEXT_SIZE];
  NbGuidFormat(&NbClsidNumbrel, clsid);
  return EqualsIgnoringCase(className, u"" NB_NUMBREL_PROG_ID) ||
         EqualsIgnoringCase(className, FromUtf8(clsid));
}

/// Returns the text a call delivered, or the empty text when it delivered none.
QString ResultText(const host::Variant& result) {
  return ToQString(result.AsText().value_or(std::u16string()));
}

}  // namespace

struct ControlHost::Impl {
  host::HostedControl Numbrel1;
  // Stays empty unless creation fails.
  QString Error;

  /// Creates the control of the layout's object Numbrel1 and loads its saved settings.
  void CreateFromLayout(const QString& layoutPath) {
    const host::LayoutRead layout =
        host::ReadLayoutFile(QFile::encodeName(layoutPath).toStdString());
    if (!layout.Result) {
      Error = QString::fromStdString(layout.Result.Message);
      return;
    }
    const host::LayoutObject* saved = layout.Value.Find(ControlName);
    if (saved == nullptr) {
      Error = layoutPath + QStringLiteral(": no object Numbrel1");
      return;
    }
    if (!IsNumbrelClass(saved->ClassName)) {
      Error = layoutPath + QStringLiteral(": the object Numbrel1 is of class \"") + ToQString(saved->ClassName) +
              QStringLiteral("\", not " NB_NUMBREL_PROG_ID);
      return;
    }
    const host::Outcome created = Numbrel1.CreateFromLayout(*saved);
    if (!created) Error = QString::fromStdString(created.Message);
  }
};

bool ControlHost::IsClassRegistered() {
  host::ClassRegistration found;
  // The empty literal with the u prefix joins the narrow macro text and makes the whole a UTF-16
  // literal. Only the outcome matters; the details found are dropped.
  return host::FindClass(u"" NB_NUMBREL_PROG_ID, {}, found).Ok();
}

ControlHost::ControlHost(const QString& layoutPath, MessageHandler showMessage)
    : impl_(std::make_unique<Impl>()) {
  // The handler is set before the control is created, so it is already in place while the saved
  // settings load.
  impl_->Numbrel1.GetSite().SetMessageHandler(
      [show = std::move(showMessage)](std::u16string_view caption, std::u16string_view text) {
        show(ToQString(caption), ToQString(text));
      });
  impl_->CreateFromLayout(layoutPath);
}

// Defined here because unique_ptr can delete Impl only where that type is complete.
ControlHost::~ControlHost() = default;

bool ControlHost::IsCreated() const { return impl_->Numbrel1.IsCreated(); }

QString ControlHost::CreationError() const { return impl_->Error; }

void ControlHost::ClearVarList() {
  impl_->Numbrel1.Call(static_cast<NbDispId>(DispatchId::ClearVarList));
}

QString ControlHost::GetExpressionValue(QString& exp) {
  // The control gets a reference to this copy and may rewrite the line. The caller's exp takes the
  // new text only if the call succeeded, so a failure leaves it untouched.
  host::Text line(ToView(exp));
  host::Variant result;
  const host::Outcome called =
      impl_->Numbrel1.Call(static_cast<NbDispId>(DispatchId::GetExpressionValue),
                           {host::Variant::TextRef(line)}, &result);
  if (called) exp = ToQString(line.View());
  return ResultText(result);
}

QString ControlHost::VarsList() {
  host::Variant result;
  // The list is a property, so it is read with Get rather than invoked with Call.
  impl_->Numbrel1.Get(static_cast<NbDispId>(DispatchId::VarsList), result);
  return ResultText(result);
}

QString ControlHost::GetVariableValue(const QString& varName) {
  host::Variant result;
  impl_->Numbrel1.Call(static_cast<NbDispId>(DispatchId::GetVariableValue),
                       {host::Variant::FromText(ToView(varName))}, &result);
  return ResultText(result);
}

void ControlHost::ShowAbout() {
  impl_->Numbrel1.Call(static_cast<NbDispId>(DispatchId::ShowAbout));
}

}  // namespace numbrel::demo
