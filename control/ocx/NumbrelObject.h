#pragma once
// One instance of the Numbrel control: its engine with the three settings, its site, its
// extent, and the lifecycle operations the container calls.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include <numbrel/component.h>

#include "engine/EngineState.h"
#include "engine/SettingTable.h"
#include "control/ocx/Module.h"

namespace numbrel::control {

class NumbrelObject;

/// The _Numbrel face of an instance (also its dispatch and unknown interface).
struct NumbrelFace {
  NbNumbrel Interface;
  NumbrelObject* Owner;
};

/// The container-facing face of an instance.
struct ControlFace {
  NbControl Interface;
  NumbrelObject* Owner;
};

/// The vtables of the two faces (NumbrelVtables.cpp).
extern const NbNumbrelVtbl NumbrelVtable;
extern const NbControlVtbl ControlVtable;

/// The names of the persisted entries, which equal the property names (each name in the table
/// ends with a NUL, as a literal does).
inline constexpr const NbChar* ErrorShowEnabledName =
    InfoOf(Setting::ErrorShowEnabled).Property.data();
inline constexpr const NbChar* ErrorWindowCaptionName =
    InfoOf(Setting::ErrorWindowCaption).Property.data();
inline constexpr const NbChar* ApproximateBitName = InfoOf(Setting::ApproximateBit).Property.data();
/// The entries under which the extent is kept beside the settings.
inline constexpr const NbChar* ExtentXName = u"ExtentX";
inline constexpr const NbChar* ExtentYName = u"ExtentY";

/// An instance. Every call but AddRef and Release must come from the thread that created it.
class NumbrelObject final : private MessagePresenter {
 public:
  /// Returns a new instance holding one reference; throws std::bad_alloc.
  static NumbrelObject* Create();

  NbStatus QueryInterface(const NbGuid* iid, void** object);
  std::uint32_t AddRef();
  std::uint32_t Release();

  static NumbrelObject& Of(NbNumbrel* face) { return *reinterpret_cast<NumbrelFace*>(face)->Owner; }
  static NumbrelObject& Of(NbControl* face) { return *reinterpret_cast<ControlFace*>(face)->Owner; }

  /// Runs body when called on the creator's thread outside an evaluation; otherwise returns
  /// NB_E_WRONG_THREAD or NB_E_BUSY. Exceptions become statuses. The instance holds a
  /// reference to itself meanwhile, so that a host releasing it from a call-out (the message
  /// box, a property-changed notification) frees it only once the call is over.
  template <class Body>
  NbStatus Enter(Body&& body) noexcept {
    if (std::this_thread::get_id() != creator_) return NB_E_WRONG_THREAD;
    if (evaluating_) return NB_E_BUSY;
    const SelfReference alive(*this);
    return Guarded(body);
  }
  /// As Enter, but also allowed during an evaluation (for calls that change nothing).
  template <class Body>
  NbStatus EnterReadOnly(Body&& body) noexcept {
    if (std::this_thread::get_id() != creator_) return NB_E_WRONG_THREAD;
    const SelfReference alive(*this);
    return Guarded(body);
  }

  // The members of _Numbrel.
  void ClearVarList() { engine_.ClearVarList(); }
  std::u16string GetVariableValue(std::u16string_view varName) const {
    return engine_.GetVariableValue(varName);
  }
  /// Evaluates exp, which receives its normalized form.
  std::u16string GetExpressionValue(std::u16string& exp);
  /// Evaluates input and stores the new result text in result; when exp is not null, also
  /// replaces the caller's text *exp by the normalized input. Throws std::bad_alloc with *exp
  /// and result unchanged.
  void EvaluateText(std::u16string_view input, NbString* exp, NbString& result);
  void ShowAbout() const;
  bool ErrorShowEnabled() const { return engine_.ErrorShowEnabled(); }
  void PutErrorShowEnabled(bool newVal);
  double NumericalResult() const { return engine_.NumericalResult(); }
  const std::u16string& VarsList() const { return engine_.VarsList(); }
  bool ErrorCaptured() const { return engine_.ErrorCaptured(); }
  std::int16_t ErrorNumber() const { return engine_.ErrorNumber(); }
  const std::u16string& ErrorWindowCaption() const { return engine_.ErrorWindowCaption(); }
  void PutErrorWindowCaption(std::u16string_view newVal);
  std::int32_t ApproximateBit() const { return engine_.ApproximateBit(); }
  void PutApproximateBit(std::int32_t newVal);

  // The container's side.
  void SetSite(NbSite* site);
  /// Returns a new reference to the site, or null.
  NbSite* Site() const;
  /// The container places a new instance: the settings of a newly placed control.
  void UserControl_InitProperties();
  /// The container loads a saved instance from bag.
  void UserControl_ReadProperties(NbPropertyBag& bag);
  /// The container saves the instance into bag: the extent, then the three settings.
  NbStatus UserControl_WriteProperties(NbPropertyBag& bag) const;
  /// The container has changed the size: it goes back to 660 by 660 twips.
  void UserControl_Resize();
  NbSize Extent() const { return extent_; }

 private:
  // Holds a reference to the instance for as long as it lives.
  class SelfReference {
   public:
    explicit SelfReference(NumbrelObject& object) : object_(object) { object_.AddRef(); }
    ~SelfReference() { object_.Release(); }
    SelfReference(const SelfReference&) = delete;
    SelfReference& operator=(const SelfReference&) = delete;

   private:
    NumbrelObject& object_;
  };

  NumbrelObject();
  ~NumbrelObject() override;

  void ShowMessage(std::u16string_view caption, std::u16string_view text) override;
  void NotifyChanged(NbDispId member, const NbChar* name) const;

  NumbrelFace numbrelFace_{{&NumbrelVtable}, this};
  ControlFace controlFace_{{&ControlVtable}, this};
  std::atomic<std::uint32_t> references_{1};
  std::thread::id creator_ = std::this_thread::get_id();
  bool evaluating_ = false;
  NbSite* site_ = nullptr;
  NbSize extent_{NB_NUMBREL_EXTENT_HIMETRIC, NB_NUMBREL_EXTENT_HIMETRIC};
  EngineState engine_;
};

}  // namespace numbrel::control
