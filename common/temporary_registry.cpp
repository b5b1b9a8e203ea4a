#include "common/temporary_registry.h"

#include <atomic>
#include <csignal>
#include <cstring>

namespace hg::platform {

namespace {

constexpr int kSlots = 8;
constexpr size_t kLongestPath = 4096;

// A slot's path is complete before its flag is set and is not changed while it is set.
char g_paths[kSlots][kLongestPath];
volatile std::sig_atomic_t g_used[kSlots];

}  // namespace

void RememberTemporary(const std::string& path) {
  if (path.size() >= kLongestPath) return;
  for (int slot = 0; slot < kSlots; ++slot) {
    if (g_used[slot]) continue;
    std::memcpy(g_paths[slot], path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_used[slot] = 1;
    return;
  }
}

void ForgetTemporary(const std::string& path) {
  for (int slot = 0; slot < kSlots; ++slot) {
    if (g_used[slot] && path == g_paths[slot]) g_used[slot] = 0;
  }
}

void ForEachTemporary(void (*remove)(const char* path)) {
  for (int slot = 0; slot < kSlots; ++slot) {
    if (g_used[slot]) remove(g_paths[slot]);
  }
}

}  // namespace hg::platform
