#pragma once
// One instance of the Numbrel control as the component layer serves it: the layer's faces over
// the control core (control/core), the site, and the lifecycle operations the container calls.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include <numbrel/numbrel-control.h>

#include "control/core/ControlCore.h"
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

/// An instance. Every call but AddRef and Release must come from the thread that created it.
class NumbrelObject final : private PlatformFace {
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
    if (core_.Evaluating()) return NB_E_BUSY;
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
  void ClearVarList() { core_.ClearVarList(); }
  std::u16string GetVariableValue(std::u16string_view varName) const { return core_.GetVariableValue(varName); }
  /// Evaluates exp, which receives its normalized form.
  std::u16string GetExpressionValue(std::u16string& exp) { return core_.GetExpressionValue(exp); }
  /// Evaluates input and stores the new result text in result; when exp is not null, also
  /// replaces the caller's text *exp by the normalized input. Throws std::bad_alloc with *exp
  /// and result unchanged.
  void EvaluateText(std::u16string_view input, NbString* exp, NbString& result);
  void ShowAbout() const;
  bool ErrorShowEnabled() const { return core_.ErrorShowEnabled(); }
  void PutErrorShowEnabled(bool newVal) { core_.PutErrorShowEnabled(newVal); }
  double NumericalResult() const { return core_.NumericalResult(); }
  const std::u16string& VarsList() const { return core_.VarsList(); }
  bool ErrorCaptured() const { return core_.ErrorCaptured(); }
  std::int16_t ErrorNumber() const { return core_.ErrorNumber(); }
  const std::u16string& ErrorWindowCaption() const { return core_.ErrorWindowCaption(); }
  void PutErrorWindowCaption(std::u16string_view newVal) { core_.PutErrorWindowCaption(newVal); }
  std::int32_t ApproximateBit() const { return core_.ApproximateBit(); }
  void PutApproximateBit(std::int32_t newVal) { core_.PutApproximateBit(newVal); }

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
  NbSize Extent() const { return {core_.ExtentX(), core_.ExtentY()}; }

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

  void ShowErrorBox(std::u16string_view caption, std::u16string_view text) override;
  void PropertyChanged(std::int32_t dispId, const char16_t* name) override;

  NumbrelFace numbrelFace_{{&NumbrelVtable}, this};
  ControlFace controlFace_{{&ControlVtable}, this};
  std::atomic<std::uint32_t> references_{1};
  std::thread::id creator_ = std::this_thread::get_id();
  NbSite* site_ = nullptr;
  ControlCore core_{*this};
};

}  // namespace numbrel::control
