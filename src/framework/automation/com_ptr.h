// One counted reference to a COM-style interface. The pointer owns the
// reference it holds: copying takes another, moving hands it over, and
// letting go (reset, destruction) releases it. Raw pointers come in two
// ways, said at the call: Adopt takes over a reference the caller already
// holds (a new object, an out parameter), the constructor takes one of its
// own (a borrowed pointer).
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "framework/automation/automation.h"

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  explicit ComPtr(T* p) : m_p(p) {
    if (m_p) m_p->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.m_p) {}
  ComPtr(ComPtr&& other) noexcept : m_p(other.Detach()) {}
  // From a pointer to a derived interface or class.
  template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
  ComPtr(const ComPtr<U>& other) : ComPtr(static_cast<T*>(other.Get())) {}
  template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
  ComPtr(ComPtr<U>&& other) noexcept : m_p(other.Detach()) {}
  ~ComPtr() { Reset(); }

  // By value: the new reference is taken before the old one goes, so
  // assigning a pointer to itself (or to what it owns) is safe.
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(m_p, other.m_p);
    return *this;
  }

  // Takes over a reference the caller holds.
  static ComPtr Adopt(T* p) {
    ComPtr adopted;
    adopted.m_p = p;
    return adopted;
  }
  // Lets go of what is held and takes over p's reference.
  void Attach(T* p) {
    T* old = m_p;
    m_p = p;
    if (old) old->Release();
  }
  // Gives up the reference without releasing it: the caller owns it now.
  T* Detach() {
    T* p = m_p;
    m_p = nullptr;
    return p;
  }
  // The pointer is empty before the release, which may run code (a
  // destructor) that looks at it again.
  void Reset() { Attach(nullptr); }

  // An out parameter (IFoo**) that fills this pointer; what was
  // held is released first.
  T** Put() {
    Reset();
    return &m_p;
  }

  T* Get() const { return m_p; }
  T* operator->() const { return m_p; }
  T& operator*() const { return *m_p; }
  explicit operator bool() const { return m_p != nullptr; }

  // The object's interface U (by its own IID, or by iid where an interface
  // is reached under another identifier); empty when it has none.
  template <class U>
  ComPtr<U> Query() const {
    return Query<U>(IidOf<U>());
  }
  template <class U>
  ComPtr<U> Query(REFIID iid) const {
    void* raw = nullptr;
    if (!m_p || FAILED(m_p->QueryInterface(iid, &raw))) return ComPtr<U>();
    return ComPtr<U>::Adopt(static_cast<U*>(raw));
  }

 private:
  T* m_p = nullptr;
};

template <class T, class U>
bool operator==(const ComPtr<T>& a, const ComPtr<U>& b) {
  return a.Get() == b.Get();
}
template <class T, class U>
bool operator!=(const ComPtr<T>& a, const ComPtr<U>& b) {
  return !(a == b);
}
template <class T>
bool operator==(const ComPtr<T>& a, std::nullptr_t) {
  return !a;
}
template <class T>
bool operator!=(const ComPtr<T>& a, std::nullptr_t) {
  return static_cast<bool>(a);
}

// A new object of class T with its first reference owned by the answer.
template <class T, class... Args>
ComPtr<T> MakeCom(Args&&... args) {
  return ComPtr<T>::Adopt(new T(std::forward<Args>(args)...));
}
