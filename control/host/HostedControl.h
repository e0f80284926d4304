#pragma once
// A control placed in a host: created through the class registry, given a site, initialized
// or loaded from a property bag, and called late-bound by dispatch identifier.

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include <numbrel/numbrel-control.h>

#include "control/host/Interfaces.h"
#include "control/host/Layout.h"
#include "control/host/Outcome.h"
#include "control/host/PropertyBag.h"
#include "control/host/Site.h"
#include "control/host/Variant.h"

namespace numbrel::host {

/// One placed control. Use it from the thread that created the control.
class HostedControl {
 public:
  HostedControl() = default;
  /// Takes the site back and releases the control.
  ~HostedControl();
  HostedControl(const HostedControl&) = delete;
  HostedControl& operator=(const HostedControl&) = delete;

  /// Creates the control registered as classId in the registry at registryPath (empty: the
  /// default location) and gives it this host's site.
  Outcome Create(std::u16string_view classId = u"" NB_NUMBREL_PROG_ID, const std::string& registryPath = {});
  /// Creates the control of a saved layout's object and loads it from the object's bag.
  Outcome CreateFromLayout(const LayoutObject& object, const std::string& registryPath = {});

  /// A newly placed control: its settings' defaults (UserControl_InitProperties).
  Outcome InitNew();
  /// A saved control: its settings from bag (UserControl_ReadProperties).
  Outcome Load(const PropertyBag& bag);
  /// Saves the control's extent and settings into bag (UserControl_WriteProperties).
  Outcome Save(PropertyBag& bag) const;
  /// Asks the control to take extent (HIMETRIC); the control decides (UserControl_Resize).
  Outcome Resize(const NbSize& extent);
  /// The extent the control has set through the site.
  NbSize Extent() const { return site_.Extent(); }
  Site& GetSite() { return site_; }

  /// Calls member with flags and the arguments in their natural order (first argument first).
  Outcome Invoke(NbDispId member, std::uint16_t flags, std::span<const Variant> args, Variant* result = nullptr);
  /// Calls a method.
  Outcome Call(NbDispId method, std::initializer_list<Variant> args = {}, Variant* result = nullptr);
  /// Reads a property.
  Outcome Get(NbDispId property, Variant& result);
  /// Sets a property.
  Outcome Put(NbDispId property, const Variant& value);
  /// Returns the dispatch identifier of a member name, or NB_DISPID_UNKNOWN.
  NbDispId IdOfName(std::u16string_view name) const;

  bool IsCreated() const { return static_cast<bool>(dispatch_); }
  NbDispatch* Dispatch() const { return dispatch_.Get(); }
  NbControl* Control() const { return control_.Get(); }
  /// Takes the site back and releases the control; the host may then create another.
  void Close();

 private:
  Outcome RequireControl(const char* operation) const;

  Site site_;
  InterfacePtr<NbDispatch> dispatch_;
  InterfacePtr<NbControl> control_;
};

}  // namespace numbrel::host
