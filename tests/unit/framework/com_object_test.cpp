// The counted object template and the interface pointer: identity and
// interface answers, lifetime, and the reference each pointer operation
// takes or gives back.
#include <gtest/gtest.h>

#include "framework/automation/com_object.h"
#include "framework/automation/com_ptr.h"

namespace {

// An object with a dispatch interface and a second, plain one; it reports
// its destruction and, when given a pointer to watch, whether that pointer
// was already empty then.
class Probe final : public ComObject<IDispatch, IConnectionPointContainer> {
 public:
  explicit Probe(bool* destroyed, const ComPtr<Probe>* watched = nullptr, bool* watchedWasEmpty = nullptr)
      : m_destroyed(destroyed), m_watched(watched), m_watchedWasEmpty(watchedWasEmpty) {}

  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
  HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  HRESULT FindConnectionPoint(REFIID, IConnectionPoint**) override { return E_NOTIMPL; }

 private:
  ~Probe() override {
    *m_destroyed = true;
    if (m_watched) *m_watchedWasEmpty = !*m_watched;
  }

  bool* m_destroyed;
  const ComPtr<Probe>* m_watched;
  bool* m_watchedWasEmpty;
};

template <class T>
ULONG References(T* object) {
  object->AddRef();
  return object->Release();
}

TEST(ComObject, AnswersListedInterfacesWithOneIdentity) {
  bool destroyed = false;
  ComPtr<Probe> probe = MakeCom<Probe>(&destroyed);
  IDispatch* asDispatch = probe.Get();
  IConnectionPointContainer* asContainer = probe.Get();

  struct Case {
    const IID* iid;
    void* expected;
  };
  const Case cases[] = {
      {&IID_IUnknown, static_cast<IUnknown*>(asDispatch)},  // the first listed interface is the identity
      {&IID_IDispatch, asDispatch},
      {&IID_IConnectionPointContainer, asContainer},
  };
  for (IUnknown* from : {static_cast<IUnknown*>(asDispatch), static_cast<IUnknown*>(asContainer)}) {
    for (const Case& c : cases) {
      void* answer = nullptr;
      ASSERT_EQ(from->QueryInterface(*c.iid, &answer), S_OK);
      EXPECT_EQ(answer, c.expected);
      EXPECT_EQ(References(probe.Get()), 2u) << "a successful query hands out one reference";
      static_cast<IUnknown*>(answer)->Release();
    }
  }
  EXPECT_NE(static_cast<void*>(asDispatch), static_cast<void*>(asContainer));

  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(probe->QueryInterface(IID_IConnectionPoint, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(probe->QueryInterface(IID_IDispatch, nullptr), E_POINTER);
  EXPECT_EQ(References(probe.Get()), 1u);
}

TEST(ComObject, LivesUntilTheLastReferenceGoes) {
  bool destroyed = false;
  auto* probe = new Probe(&destroyed);
  EXPECT_EQ(probe->AddRef(), 2u);
  EXPECT_EQ(probe->Release(), 1u);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(probe->Release(), 0u);
  EXPECT_TRUE(destroyed);
}

TEST(ComPtr, EachOperationKeepsTheCountRight) {
  bool destroyed = false;
  ComPtr<Probe> first = MakeCom<Probe>(&destroyed);  // adopts the creator's reference
  EXPECT_EQ(References(first.Get()), 1u);
  {
    ComPtr<Probe> copy = first;
    EXPECT_EQ(References(first.Get()), 2u);
    ComPtr<Probe> moved = std::move(copy);
    EXPECT_FALSE(copy);
    EXPECT_EQ(References(first.Get()), 2u);
    moved = *&moved;  // assigning a pointer to itself keeps the reference
    EXPECT_EQ(References(first.Get()), 2u);
    ComPtr<IDispatch> base = moved;  // to an interface the class derives from
    EXPECT_EQ(References(first.Get()), 3u);
    ComPtr<Probe> shared(first.Get());  // a borrowed pointer takes its own reference
    EXPECT_EQ(References(first.Get()), 4u);
  }
  EXPECT_EQ(References(first.Get()), 1u);

  Probe* raw = first.Detach();
  EXPECT_FALSE(first);
  EXPECT_EQ(References(raw), 1u) << "detaching gives the reference away without releasing it";
  first.Attach(raw);
  EXPECT_EQ(References(raw), 1u);
  EXPECT_FALSE(destroyed);
  first = nullptr;
  EXPECT_TRUE(destroyed);
}

TEST(ComPtr, OutParameterReleasesWhatWasHeld) {
  bool oldDestroyed = false, newDestroyed = false;
  ComPtr<Probe> held = MakeCom<Probe>(&oldDestroyed);
  auto* fresh = new Probe(&newDestroyed);
  *held.Put() = fresh;  // as a function filling an out parameter would
  EXPECT_TRUE(oldDestroyed);
  EXPECT_EQ(held.Get(), fresh);
  EXPECT_EQ(References(fresh), 1u);
  held.Reset();
  EXPECT_TRUE(newDestroyed);
}

TEST(ComPtr, QueryAnswersTheInterfaceOrNothing) {
  bool destroyed = false;
  ComPtr<IDispatch> dispatch = MakeCom<Probe>(&destroyed);
  ComPtr<IConnectionPointContainer> container = dispatch.Query<IConnectionPointContainer>();
  ASSERT_TRUE(container);
  EXPECT_EQ(References(dispatch.Get()), 2u);
  EXPECT_FALSE(dispatch.Query<IConnectionPoint>());
  EXPECT_FALSE(ComPtr<IDispatch>().Query<IUnknown>());
  // By another identifier: the object answers IDispatch for IUnknown's.
  ComPtr<IDispatch> again = container.Query<IDispatch>(IID_IDispatch);
  EXPECT_EQ(again, dispatch);
  dispatch.Reset();
  container.Reset();
  EXPECT_FALSE(destroyed);
  again.Reset();
  EXPECT_TRUE(destroyed);
}

TEST(ComPtr, IsEmptyWhileTheObjectItHeldIsDestroyed) {
  bool destroyed = false, holderWasEmpty = false;
  ComPtr<Probe> holder;
  holder = MakeCom<Probe>(&destroyed, &holder, &holderWasEmpty);
  holder.Reset();
  ASSERT_TRUE(destroyed);
  EXPECT_TRUE(holderWasEmpty);
}

}  // namespace
