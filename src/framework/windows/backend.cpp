/*
 * Keeps the process-wide backend in a function-local static: SetBackend replaces it (destroying
 * the old one) and CurrentBackend lends it without ownership. AfterFirstFrame by default hands the
 * task to StartTimer with a delay of 0.
 */
#include "framework/windows/backend.h"

#include "framework/core/runtime.h"

namespace {
std::unique_ptr<Backend>& Current() {
  static std::unique_ptr<Backend> backend;
  return backend;
}
}  // namespace

Backend* CurrentBackend() { return Current().get(); }

void SetBackend(std::unique_ptr<Backend> backend) { Current() = std::move(backend); }

void Backend::AfterFirstFrame(std::function<void()> task) { StartTimer(0, std::move(task)); }
