#include "images/gdiplus_png.h"

#include <new>

#include "framework/core/resources.h"
#include "framework/drawing/image_decode.h"
#include "framework/drawing/scaled_picture.h"

namespace {

const wchar_t kPngType[] = L"PNG";

// The bytes of PNG resource `id` of `module`; false when it is missing or
// empty. Resources stay loaded for the process, so no copy is made.
bool FindPng(HMODULE module, UINT id, const void*& bytes, DWORD& size) {
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), kPngType);
  if (!resource) return false;
  size = SizeofResource(module, resource);
  bytes = LockResource(LoadResource(module, resource));
  return size > 0 && bytes;
}

}  // namespace

CGdiPlusPng::~CGdiPlusPng() {
  delete m_pImage;
  m_pImage = nullptr;
}

UINT CGdiPlusPng::GetWidth() const { return m_pImage ? m_pImage->GetWidth() : 0; }

UINT CGdiPlusPng::GetHeight() const { return m_pImage ? m_pImage->GetHeight() : 0; }

void CGdiPlusPngResource::Empty() {
  delete m_pImage;
  m_pImage = nullptr;
}

bool CGdiPlusPngResource::Load(UINT id, HMODULE module) {
  Empty();
  const void* bytes = nullptr;
  DWORD size = 0;
  if (!FindPng(module, id, bytes, size)) return false;
  m_pImage = new (std::nothrow) Gdiplus::Image(bytes, size);
  if (!m_pImage) return false;
  if (m_pImage->GetLastStatus() == Gdiplus::Ok) return true;
  Empty();
  return false;
}

void PrefetchPngResource(HMODULE module, UINT id) {
  const void* bytes = nullptr;
  DWORD size = 0;
  if (!FindPng(module, id, bytes, size)) return;
  size_t decodedSize = size;
  BytesAtDisplayScale(bytes, decodedSize);
  PrefetchPngDecode(bytes, decodedSize);
}

Gdiplus::Image* LoadPngImage(HMODULE module, UINT id) {
  const void* bytes = nullptr;
  DWORD size = 0;
  if (!FindPng(module, id, bytes, size)) return nullptr;
  // Its status is left for the caller: a picture that did not decode is 0 × 0.
  return new (std::nothrow) Gdiplus::Image(bytes, size);
}
