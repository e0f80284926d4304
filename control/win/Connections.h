#pragma once
// The connection points of the control: the property-changed point (IPropertyNotifySink) and
// the event point of __Numbrel, which has no events. Each point keeps its sinks by cookie.

#include <ocidl.h>

#include <utility>
#include <vector>

namespace numbrel::control::win {

/// One connection point. Its references count on its container, which owns it.
class ConnectionPoint final : public IConnectionPoint {
 public:
  ConnectionPoint(IConnectionPointContainer& container, REFIID iid) : container_(container), iid_(iid) {}
  ~ConnectionPoint();
  ConnectionPoint(const ConnectionPoint&) = delete;
  ConnectionPoint& operator=(const ConnectionPoint&) = delete;

  STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP GetConnectionInterface(IID* iid) override;
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** container) override;
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
  STDMETHODIMP Unadvise(DWORD cookie) override;
  STDMETHODIMP EnumConnections(IEnumConnections** connections) override;

  /// Returns new references to the sinks connected now (a sink may leave while it is called).
  std::vector<IUnknown*> Sinks() const;
  /// Drops every sink.
  void Clear();

 private:
  IConnectionPointContainer& container_;
  IID iid_;
  std::vector<std::pair<DWORD, IUnknown*>> sinks_;
  DWORD nextCookie_ = 1;
};

/// Returns a new enumerator over points (each gets a reference), positioned at its start.
IEnumConnectionPoints* NewPointEnumerator(std::vector<IConnectionPoint*> points);

}  // namespace numbrel::control::win
