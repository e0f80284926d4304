#pragma once
// One Numbrel control, whatever component model serves it: its engine with the three settings,
// the rules of the setters and their change notifications, the evaluation of a caller's text in
// place, what is saved and how saved entries are read back, and the fixed extent. A face (the
// component layer's control file on Linux, the COM server on Windows) turns its platform's calls
// into calls of this class and supplies the message box and the notification.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <numbrel/numbrel-control.h>

#include "common/SettingTable.h"
#include "engine/EngineState.h"

namespace numbrel::control {

/// The dispatch identifiers of the members of _Numbrel: the control's contract
/// (numbrel/numbrel-control.h), which both faces serve.
namespace dispid {
inline constexpr std::int32_t ClearVarList = NB_DISPID_CLEAR_VAR_LIST;
inline constexpr std::int32_t GetVariableValue = NB_DISPID_GET_VARIABLE_VALUE;
inline constexpr std::int32_t GetExpressionValue = NB_DISPID_GET_EXPRESSION_VALUE;
inline constexpr std::int32_t ShowAbout = NB_DISPID_SHOW_ABOUT;
inline constexpr std::int32_t ErrorShowEnabled = NB_DISPID_ERROR_SHOW_ENABLED;
inline constexpr std::int32_t NumericalResult = NB_DISPID_NUMERICAL_RESULT;
inline constexpr std::int32_t VarsList = NB_DISPID_VARS_LIST;
inline constexpr std::int32_t ErrorCaptured = NB_DISPID_ERROR_CAPTURED;
inline constexpr std::int32_t ErrorNumber = NB_DISPID_ERROR_NUMBER;
inline constexpr std::int32_t ErrorWindowCaption = NB_DISPID_ERROR_WINDOW_CAPTION;
inline constexpr std::int32_t ApproximateBit = NB_DISPID_APPROXIMATE_BIT;
}  // namespace dispid

/// The fixed extent, 660 by 660 twips, in HIMETRIC units (0.01 mm).
inline constexpr std::int32_t ExtentHimetric = NB_NUMBREL_EXTENT_HIMETRIC;
/// The class's miscellaneous status flags: recompose on resize, cannot link inside, inside-out,
/// activate when visible, invisible at run time, set client site first.
inline constexpr std::uint32_t MiscStatusFlags = NB_NUMBREL_MISC_STATUS;
/// The resource numbers of the toolbox bitmap and the design-time face.
inline constexpr std::uint16_t ToolboxBitmapId = NB_RESOURCE_ID_TOOLBOX_BITMAP;
inline constexpr std::uint16_t FacePictureId = NB_RESOURCE_ID_FACE_PICTURE;

/// The property names, which are also the names of the saved entries (NUL-terminated): the
/// settings table's.
inline constexpr const char16_t* ErrorShowEnabledName = InfoOf(Setting::ErrorShowEnabled).Property.data();
inline constexpr const char16_t* ErrorWindowCaptionName = InfoOf(Setting::ErrorWindowCaption).Property.data();
inline constexpr const char16_t* ApproximateBitName = InfoOf(Setting::ApproximateBit).Property.data();

/// The dispatch identifier and the name of a setting's property.
struct SettingProperty {
  std::int32_t Dispid;
  const char16_t* Name;
};

constexpr SettingProperty PropertyOf(Setting setting) {
  switch (setting) {
    case Setting::ApproximateBit: return {dispid::ApproximateBit, ApproximateBitName};
    case Setting::ErrorShowEnabled: return {dispid::ErrorShowEnabled, ErrorShowEnabledName};
    case Setting::ErrorWindowCaption: return {dispid::ErrorWindowCaption, ErrorWindowCaptionName};
  }
  return {0, nullptr};
}
/// The entries under which the extent is kept beside the settings.
inline constexpr const char16_t* ExtentXName = u"ExtentX";
inline constexpr const char16_t* ExtentYName = u"ExtentY";

/// A value of a property bag in the types the control reads and writes; Unsupported stands for
/// a value of any other type, which no entry accepts.
struct Unsupported {};
using BagValue = std::variant<Unsupported, bool, std::int16_t, std::int32_t, double, std::u16string>;

/// A saved entry: its name and value.
struct BagEntry {
  const char16_t* Name;
  BagValue Value;
};

/// The conversions of read entries. Text to Boolean takes "true" or "false" (any letter case)
/// or a number (not 0 is true); text to integer takes a number and rounds it to the nearest,
/// ties to even; a Boolean or a number becomes text as "True", "False" or the number's text.
/// The decimal separator is always ".". An unconvertible value gives nothing.
std::optional<bool> BagBoolean(const BagValue& value);
std::optional<std::int32_t> BagInt32(const BagValue& value);
std::optional<std::u16string> BagText(const BagValue& value);

/// What a face supplies to its control.
class PlatformFace {
 public:
  /// Shows the modal error message box and returns when the user has closed it.
  virtual void ShowErrorBox(std::u16string_view caption, std::u16string_view text) = 0;
  /// Tells the container that the property dispId (named name) has changed.
  virtual void PropertyChanged(std::int32_t dispId, const char16_t* name) = 0;

  virtual ~PlatformFace() = default;
};

class ControlCore final : private MessagePresenter {
 public:
  /// A control with a new engine. Until InitProperties, ReadProperties or a setter gives a
  /// setting its value, the setting reads as a newly placed control's (a program that creates
  /// the control by its identifier and never initializes or loads it sees these).
  explicit ControlCore(PlatformFace& face);
  ControlCore(const ControlCore&) = delete;
  ControlCore& operator=(const ControlCore&) = delete;
  ~ControlCore() override = default;

  // The members of _Numbrel (ShowAbout is the face's).
  void ClearVarList() { engine_.ClearVarList(); }
  std::u16string GetVariableValue(std::u16string_view varName) const { return engine_.GetVariableValue(varName); }
  /// Evaluates exp, which receives the normalized line (without its comment, as the engine
  /// leaves it). A face passes the caller's own text when the caller passed it by reference,
  /// and a copy otherwise. Evaluating() is true meanwhile (during the message box, too).
  std::u16string GetExpressionValue(std::u16string& exp);
  bool ErrorShowEnabled() const { return engine_.ErrorShowEnabled(); }
  void PutErrorShowEnabled(bool newVal);
  double NumericalResult() const { return engine_.NumericalResult(); }
  const std::u16string& VarsList() const { return engine_.VarsList(); }
  bool ErrorCaptured() const { return engine_.ErrorCaptured(); }
  /// The code of the last error while ErrorCaptured() holds, otherwise -1. The message box
  /// shows the evaluation's first error, which may differ ("2ex": the box 5, ErrorNumber 4).
  std::int16_t ErrorNumber() const { return engine_.ErrorNumber(); }
  const std::u16string& ErrorWindowCaption() const { return engine_.ErrorWindowCaption(); }
  /// A blank caption (spaces only, or empty) becomes the built-in one; any other is kept as given.
  void PutErrorWindowCaption(std::u16string_view newVal);
  std::int32_t ApproximateBit() const { return engine_.ApproximateBit(); }
  void PutApproximateBit(std::int32_t newVal);
  /// The setters' one way: applies value (of the setting's type) as the settings table does and
  /// notifies the change.
  void PutSetting(Setting setting, const SettingValue& value);

  /// Whether an evaluation is running (a call from the message box's wait lands here).
  bool Evaluating() const { return evaluating_; }

  // The container's side.
  /// A newly placed instance: the new-instance settings, without notifications.
  void InitProperties();
  /// Loads a saved instance: reads the three entries in their order through read (which gives
  /// nothing for a missing or unreadable entry). An entry that is missing or unconvertible
  /// leaves its setting as it was: the value InitProperties, an earlier load or a setter gave
  /// it, and False, empty text or 0 for a setting nothing has given a value yet (a saved
  /// control that the container loads right after creating it). Sends no notifications.
  template <class Read>
  void ReadProperties(Read&& read) {
    std::optional<BagValue> showEnabled = read(ErrorShowEnabledName);
    std::optional<BagValue> caption = read(ErrorWindowCaptionName);
    std::optional<BagValue> approximateBit = read(ApproximateBitName);
    ApplyRead(showEnabled, caption, approximateBit);
  }
  /// The entries to save, in their order: the extent, then the three settings, all of them
  /// always (no default value is left out).
  std::array<BagEntry, 5> SavedEntries() const;
  /// The container changed the size: it goes back to the fixed extent.
  void Resize() { extentX_ = extentY_ = ExtentHimetric; }
  std::int32_t ExtentX() const { return extentX_; }
  std::int32_t ExtentY() const { return extentY_; }

 private:
  void ShowMessage(std::u16string_view caption, std::u16string_view text) override;
  void ApplyRead(const std::optional<BagValue>& showEnabled, const std::optional<BagValue>& caption,
                 const std::optional<BagValue>& approximateBit);

  // The settings that InitProperties, a load or a setter has given a value (Given* bits).
  enum : unsigned { GivenShowEnabled = 1, GivenCaption = 2, GivenApproximateBit = 4, GivenAll = 7 };

  PlatformFace& face_;
  EngineState engine_;
  unsigned given_ = 0;
  bool evaluating_ = false;
  std::int32_t extentX_ = ExtentHimetric;
  std::int32_t extentY_ = ExtentHimetric;
};

}  // namespace numbrel::control
