/*
 * Keeps in-memory resource tables: registrations map a module, type and numeric id to a data
 * pointer and size, and a second table holds scaled versions under that same key plus a scale.
 * Lookups answer a pointer to the stored entry as the HRSRC; LoadResource passes it through, and
 * LockResource and SizeofResource read it back, so a handle lasts only while its entry stays
 * registered. The bytes are not copied, so the caller keeps them alive.
 */
#include "framework/core/resources.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "framework/core/app.h"

namespace {

// A type is either an integer (below 0x10000) or a string name.
std::wstring TypeKey(LPCWSTR type) {
  // For example, integer type 10 becomes L"#10", so it never collides with a string type name.
  if (IS_INTRESOURCE(type)) return L"#" + std::to_wstring(reinterpret_cast<uintptr_t>(type));
  return type;
}

struct Entry {
  const void* data;
  size_t size;
};

using Key = std::tuple<HMODULE, std::wstring, UINT>;

std::map<Key, std::unique_ptr<Entry>>& Table() {
  static std::map<Key, std::unique_ptr<Entry>> table;
  return table;
}

// Scaled versions, by the key of the resource they stand in for.
std::map<std::pair<Key, int>, std::unique_ptr<Entry>>& ScaledTable() {
  static std::map<std::pair<Key, int>, std::unique_ptr<Entry>> table;
  return table;
}

UINT IdOf(LPCWSTR name) { return static_cast<UINT>(reinterpret_cast<uintptr_t>(name)); }

}  // namespace

void RegisterResource(HMODULE module, LPCWSTR type, UINT id, const void* data, size_t size) {
  Table()[Key(module, TypeKey(type), id)] = std::make_unique<Entry>(Entry{data, size});
}

void UnregisterResource(HMODULE module, LPCWSTR type, UINT id) {
  Key key(module, TypeKey(type), id);
  Table().erase(key);
  auto& scaled = ScaledTable();
  // The scaled table orders by key, then scale, so the walk starts at scale 0 of this key and
  // erases until the key changes.
  for (auto it = scaled.lower_bound({key, 0}); it != scaled.end() && it->first.first == key;) it = scaled.erase(it);
}

void RegisterScaledResource(HMODULE module, LPCWSTR type, UINT id, int scale, const void* data, size_t size) {
  ScaledTable()[{Key(module, TypeKey(type), id), scale}] = std::make_unique<Entry>(Entry{data, size});
}

HRSRC FindScaledResource(HMODULE module, LPCWSTR name, LPCWSTR type, int scale) {
  if (!IS_INTRESOURCE(name)) return nullptr;
  // A null module means the executable's own resources.
  if (!module) module = AfxGetInstanceHandle();
  auto it = ScaledTable().find({Key(module, TypeKey(type), IdOf(name)), scale});
  return it == ScaledTable().end() ? nullptr : reinterpret_cast<HRSRC>(it->second.get());
}

// Finds a base resource whose bytes match the given ones (the same pointer, or the same size and
// content) and that has a version at this scale; the first such version in table order is
// answered.
HRSRC FindScaledVersionOfBytes(const void* data, size_t size, int scale) {
  if (!data) return nullptr;
  for (auto& [key, version] : ScaledTable()) {
    if (key.second != scale) continue;
    auto base = Table().find(key.first);
    if (base == Table().end() || base->second->size != size) continue;
    if (base->second->data == data || std::memcmp(base->second->data, data, size) == 0)
      return reinterpret_cast<HRSRC>(version.get());
  }
  return nullptr;
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  if (!IS_INTRESOURCE(name)) return nullptr;  // only numeric ids are used
  if (!module) module = AfxGetInstanceHandle();
  auto it = Table().find(Key(module, TypeKey(type), IdOf(name)));
  return it == Table().end() ? nullptr : reinterpret_cast<HRSRC>(it->second.get());
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
  return resource ? static_cast<DWORD>(reinterpret_cast<Entry*>(resource)->size) : 0;
}

// The handle is the entry itself, so loading costs nothing and needs no release.
HGLOBAL LoadResource(HMODULE, HRSRC resource) { return reinterpret_cast<HGLOBAL>(resource); }

const void* LockResource(HGLOBAL loaded) { return loaded ? reinterpret_cast<Entry*>(loaded)->data : nullptr; }

HINSTANCE AfxFindResourceHandle(LPCWSTR, LPCWSTR) { return AfxGetResourceHandle(); }
