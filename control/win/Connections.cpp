// Connection points, their enumerators and the enumerator of a point's connections.

#include "control/win/Connections.h"

#include <olectl.h>

#include <algorithm>
#include <new>

#include "control/win/Module.h"

namespace numbrel::control::win {
namespace {

// An enumerator over a fixed list of items. Item gives AddRef/Release/Copy for the item type.
template <class Interface, class Element, const IID& ThisIid, class Item>
class Enumerator final : public Interface {
 public:
  // The caller's items are borrowed: Hold takes a reference of the enumerator's own on each, and
  // the caller's references stay the caller's. The object starts with references_ at 1, so whoever
  // receives the pointer from new owns that reference and must not add another.
  explicit Enumerator(std::vector<Element> items, std::size_t position = 0) : items_(std::move(items)), position_(position) {
    for (Element& item : items_) Item::Hold(item);
    AddModuleObject();
  }
  ~Enumerator() {
    for (Element& item : items_) Item::Drop(item);
    ReleaseModuleObject();
  }
  Enumerator(const Enumerator&) = delete;
  Enumerator& operator=(const Enumerator&) = delete;

  STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, ThisIid)) return E_NOINTERFACE;
    *object = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG left = ::InterlockedDecrement(&references_);
    // The count to return is taken before the deletion, since references_ is gone once the object
    // is deleted.
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }
  STDMETHODIMP Next(ULONG count, Element* out, ULONG* fetched) override {
    // By the rule for COM enumerators, fetched may be left out when a single item is asked for,
    // since the status then tells whether it was given.
    if (out == nullptr || (count > 1 && fetched == nullptr)) return E_POINTER;
    ULONG given = 0;
    while (given < count && position_ < items_.size()) {
      out[given] = items_[position_++];
      // Each item handed out carries a reference that the caller must release. With two items
      // left, Next(3) gives both, sets fetched to 2 and returns S_FALSE.
      Item::Hold(out[given]);
      ++given;
    }
    if (fetched != nullptr) *fetched = given;
    return given == count ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override {
    const std::size_t left = items_.size() - position_;
    // The step is cut to what is left, so position_ cannot pass the end and the subtraction above
    // cannot wrap. With one item left, Skip(5) moves to the end and returns S_FALSE.
    position_ += std::min<std::size_t>(left, count);
    return count <= left ? S_OK : S_FALSE;
  }
  STDMETHODIMP Reset() override {
    position_ = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(Interface** copy) override {
    if (copy == nullptr) return E_POINTER;
    *copy = nullptr;
    // Copying the items and allocating may throw, which must not cross a COM call; the copy
    // pointer then stays null. The clone starts at the current position and holds its own
    // references.
    return Guarded([&] {
      *copy = new Enumerator(items_, position_);
      return S_OK;
    });
  }

 private:
  std::vector<Element> items_;
  std::size_t position_;
  LONG references_ = 1;
};

struct PointItem {
  static void Hold(IConnectionPoint* point) { point->AddRef(); }
  static void Drop(IConnectionPoint* point) { point->Release(); }
};
struct ConnectionItem {
  static void Hold(CONNECTDATA& data) { data.pUnk->AddRef(); }
  static void Drop(CONNECTDATA& data) { data.pUnk->Release(); }
};

using PointEnumerator = Enumerator<IEnumConnectionPoints, IConnectionPoint*, IID_IEnumConnectionPoints, PointItem>;
using ConnectionEnumerator = Enumerator<IEnumConnections, CONNECTDATA, IID_IEnumConnections, ConnectionItem>;

}  // namespace

IEnumConnectionPoints* NewPointEnumerator(std::vector<IConnectionPoint*> points) {
  return new PointEnumerator(std::move(points));
}

ConnectionPoint::~ConnectionPoint() { Clear(); }

STDMETHODIMP ConnectionPoint::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IConnectionPoint)) return E_NOINTERFACE;
  *object = static_cast<IConnectionPoint*>(this);
  AddRef();
  return S_OK;
}

// The point has no count of its own: a client that holds nothing but the point still keeps the
// whole container alive.
STDMETHODIMP_(ULONG) ConnectionPoint::AddRef() { return container_.AddRef(); }
STDMETHODIMP_(ULONG) ConnectionPoint::Release() { return container_.Release(); }

STDMETHODIMP ConnectionPoint::GetConnectionInterface(IID* iid) {
  if (iid == nullptr) return E_POINTER;
  *iid = iid_;
  return S_OK;
}

STDMETHODIMP ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (container == nullptr) return E_POINTER;
  *container = &container_;
  container_.AddRef();
  return S_OK;
}

STDMETHODIMP ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (cookie == nullptr) return E_POINTER;
  *cookie = 0;
  if (sink == nullptr) return E_POINTER;
  return Guarded([&] {
    IUnknown* held = nullptr;
    // The pointer kept is the one the sink returned for iid_, stored as an IUnknown*. Its users
    // may therefore cast it straight back to that interface. The reference from QueryInterface
    // becomes the point's.
    if (FAILED(sink->QueryInterface(iid_, reinterpret_cast<void**>(&held)))) return CONNECT_E_CANNOTCONNECT;
    try {
      // The cookie number moves on after the sink has been stored, so a failed insertion uses none
      // up. Numbers start at 1, which leaves 0 for no connection.
      sinks_.emplace_back(nextCookie_, held);
    } catch (...) {
      held->Release();
      throw;
    }
    *cookie = nextCookie_++;
    return S_OK;
  });
}

STDMETHODIMP ConnectionPoint::Unadvise(DWORD cookie) {
  const auto found = std::find_if(sinks_.begin(), sinks_.end(), [cookie](const auto& s) { return s.first == cookie; });
  if (found == sinks_.end()) return CONNECT_E_NOCONNECTION;
  IUnknown* sink = found->second;
  // The entry leaves the list before Release, because releasing can run the sink's code, which may
  // call back into this point.
  sinks_.erase(found);
  sink->Release();
  return S_OK;
}

STDMETHODIMP ConnectionPoint::EnumConnections(IEnumConnections** connections) {
  if (connections == nullptr) return E_POINTER;
  *connections = nullptr;
  return Guarded([&] {
    std::vector<CONNECTDATA> data;
    data.reserve(sinks_.size());
    // The pointers go in without a new reference; the enumerator's constructor adds them. The list
    // is a snapshot that later Advise and Unadvise calls do not change.
    for (const auto& [cookie, sink] : sinks_) data.push_back({sink, cookie});
    *connections = new ConnectionEnumerator(std::move(data));
    return S_OK;
  });
}

std::vector<IUnknown*> ConnectionPoint::Sinks() const {
  std::vector<IUnknown*> sinks;
  sinks.reserve(sinks_.size());
  for (const auto& entry : sinks_) {
    entry.second->AddRef();
    sinks.push_back(entry.second);
  }
  return sinks;
}

void ConnectionPoint::Clear() {
  std::vector<std::pair<DWORD, IUnknown*>> sinks;
  // The list is emptied before the first Release, so a sink that calls back while being released
  // finds no connections and nothing is released twice.
  sinks.swap(sinks_);
  for (const auto& entry : sinks) entry.second->Release();
}

}  // namespace numbrel::control::win
