#pragma once
// The container's site for one control: property-changed notifications, the message box and
// the control's extent, handed on to the host's own handlers.

#include <functional>
#include <string_view>

#include <numbrel/component.h>

namespace numbrel::host {

class Site;

/// The layer interface of a site, which points back at its site.
struct SiteFace {
  NbSite Interface;
  Site* Owner;
};

/// A site. Handlers run on the control's thread during the control's call; exceptions that
/// escape them are caught and turned into NB_E_FAIL for the control. Not copyable: the
/// control holds the site's address.
class Site {
 public:
  /// Shows a modal message box with caption and text, an information icon and an OK button.
  using MessageHandler = std::function<void(std::u16string_view caption, std::u16string_view text)>;
  /// Learns that property member, named name, has changed.
  using ChangeHandler = std::function<void(NbDispId member, std::u16string_view name)>;

  Site();
  Site(const Site&) = delete;
  Site& operator=(const Site&) = delete;

  /// Without a message handler the control's messages are not shown.
  void SetMessageHandler(MessageHandler handler) { messageHandler_ = std::move(handler); }
  void SetChangeHandler(ChangeHandler handler) { changeHandler_ = std::move(handler); }

  /// The extent the control last set, in HIMETRIC units (0 by 0 before it set one).
  NbSize Extent() const { return extent_; }

  /// Returns the layer interface for NbControl's SetSite. Its reference counting has no
  /// effect: the site lives as long as its owner, who takes it back from the control first.
  NbSite* Interface() { return &face_.Interface; }

  void ShowMessage(std::u16string_view caption, std::u16string_view text) const;
  void PropertyChanged(NbDispId member, std::u16string_view name) const;
  void SetExtent(const NbSize& extent) { extent_ = extent; }

 private:
  SiteFace face_;
  MessageHandler messageHandler_;
  ChangeHandler changeHandler_;
  NbSize extent_{0, 0};
};

}  // namespace numbrel::host
