#include "framework/drawing/image_surface.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

size_t RoundedToHugePages(size_t size) { return (size + kHugePage - 1) / kHugePage * kHugePage; }

// At least a huge page, and rounding up to whole ones wastes at most an
// eighth of it.
bool WorthHugePages(size_t size) { return size >= kHugePage && RoundedToHugePages(size) - size <= size / 8; }

struct Mapping {
  void* start;
  size_t length;
};

const cairo_user_data_key_t kMappingKey{};

void Unmap(void* data) {
  auto* mapping = static_cast<Mapping*>(data);
  munmap(mapping->start, mapping->length);
  delete mapping;
}

// Anonymous memory (zeroed by the kernel) of whole huge pages, aligned to
// one, advised to be backed by them; null when it cannot be had.
Mapping* MapForHugePages(size_t size) {
  const size_t length = RoundedToHugePages(size);
  // Mapped a huge page longer, then trimmed to an aligned start.
  void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const uintptr_t base = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (base + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > base) munmap(raw, aligned - base);
  const uintptr_t end = base + length + kHugePage;
  if (end > aligned + length) munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
  madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
  return new Mapping{reinterpret_cast<void*>(aligned), length};
}

}  // namespace

cairo_surface_t* CreateImageSurface(cairo_format_t format, int width, int height) {
  const int stride = cairo_format_stride_for_width(format, width);
  if (width > 0 && height > 0 && stride > 0) {
    const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(height);
    if (WorthHugePages(size)) {
      if (Mapping* mapping = MapForHugePages(size)) {
        cairo_surface_t* surface =
            cairo_image_surface_create_for_data(static_cast<unsigned char*>(mapping->start), format, width, height, stride);
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
            cairo_surface_set_user_data(surface, &kMappingKey, mapping, &Unmap) == CAIRO_STATUS_SUCCESS)
          return surface;
        cairo_surface_destroy(surface);
        Unmap(mapping);
      }
    }
  }
  return cairo_image_surface_create(format, width, height);
}
