// The IUnknown part of a counted COM-style object that implements one or
// several interfaces: derive from ComObject<IFirst, ISecond, ...> and
// implement the interfaces' own methods.
//
// QueryInterface answers each listed interface by its IID (IidOf), the
// first listed one for IUnknown, so that every query for IUnknown gives
// the same pointer (the object's identity), and the first listed interface
// that derives from IDispatch for IDispatch. A class that answers an
// interface only in some states overrides QueryInterface, refuses there
// and asks the base for the rest.
//
// The object starts with one reference, the creator's (see MakeCom), and
// deletes itself when the last one is released. Only the GUI thread uses
// these objects, so the count is a plain integer.
#pragma once

#include <type_traits>

#include "framework/automation/automation.h"

template <class... Interfaces>
class ComObject : public Interfaces... {
  static_assert(sizeof...(Interfaces) > 0, "a COM object implements at least one interface");

 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = Find<Interfaces...>(riid);
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_ref; }
  ULONG Release() override {
    ULONG left = --m_ref;
    if (left == 0) delete this;
    return left;
  }

  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

 private:
  template <class I, class... Rest>
  void* Find(REFIID riid) {
    I* found = static_cast<I*>(this);
    if (riid == IidOf<I>()) return found;
    if (riid == IID_IUnknown) return static_cast<IUnknown*>(found);
    if constexpr (std::is_base_of<IDispatch, I>::value) {
      if (riid == IID_IDispatch) return static_cast<IDispatch*>(found);
    }
    if constexpr (sizeof...(Rest) > 0)
      return Find<Rest...>(riid);
    else
      return nullptr;
  }

  ULONG m_ref = 1;
};

// GetTypeInfoCount of an IDispatch that offers no type information.
inline HRESULT NoTypeInfo(UINT* pctinfo) {
  if (!pctinfo) return E_POINTER;
  *pctinfo = 0;
  return S_OK;
}
