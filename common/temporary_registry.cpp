#include "common/temporary_registry.h"

#include <atomic>
#include <csignal>
#include <cstring>

namespace hg::platform {

namespace {

constexpr int kSlots = 8;
constexpr size_t kLongestPath = 4096;
// The directory of a temporary remembered by its full path.
constexpr int kByPath = -1;

// A slot's directory and name are complete before its flag is set and are not changed while
// it is set.
char g_names[kSlots][kLongestPath];
int g_directories[kSlots];
volatile std::sig_atomic_t g_used[kSlots];

}  // namespace

void RememberTemporary(int directory, const std::string& name) {
  if (name.size() >= kLongestPath) return;
  for (int slot = 0; slot < kSlots; ++slot) {
    if (g_used[slot]) continue;
    std::memcpy(g_names[slot], name.c_str(), name.size() + 1);
    g_directories[slot] = directory;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_used[slot] = 1;
    return;
  }
}

void ForgetTemporary(int directory, const std::string& name) {
  for (int slot = 0; slot < kSlots; ++slot) {
    if (g_used[slot] && g_directories[slot] == directory && name == g_names[slot]) g_used[slot] = 0;
  }
}

void ForEachTemporary(void (*remove)(int directory, const char* name)) {
  for (int slot = 0; slot < kSlots; ++slot) {
    if (g_used[slot] && g_directories[slot] != kByPath) remove(g_directories[slot], g_names[slot]);
  }
}

void RememberTemporary(const std::string& path) { RememberTemporary(kByPath, path); }
void ForgetTemporary(const std::string& path) { ForgetTemporary(kByPath, path); }

void ForEachTemporary(void (*remove)(const char* path)) {
  for (int slot = 0; slot < kSlots; ++slot) {
    if (g_used[slot] && g_directories[slot] == kByPath) remove(g_names[slot]);
  }
}

}  // namespace hg::platform
