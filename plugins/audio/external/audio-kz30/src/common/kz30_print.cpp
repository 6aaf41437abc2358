#include "plugins/audio/external/audio-kz30/src/common/kz30_print.h"

#include <atomic>
#include <cstdio>

namespace kz30 {
namespace {

struct HookSlot {
    PrintHook hook;
    void* user;
};

// The hook and its argument change together: readers take one consistent copy.
std::atomic<const HookSlot*> g_slot{nullptr};
HookSlot g_slots[2];
std::atomic<int> g_next{0};

void emit(PrintStream stream, const char* format, va_list args) {
    const HookSlot* slot = g_slot.load(std::memory_order_acquire);
    if (slot == nullptr || slot->hook == nullptr) {
        return;
    }
    char text[512];
    vsnprintf(text, sizeof text, format, args);
    slot->hook(stream, text, slot->user);
}

}  // namespace

void setPrintHook(PrintHook hook, void* user) {
    if (hook == nullptr) {
        g_slot.store(nullptr, std::memory_order_release);
        return;
    }
    // Two slots alternate so that a reader holding the old one keeps valid values.
    int index = g_next.fetch_add(1, std::memory_order_relaxed) & 1;
    g_slots[index] = HookSlot{hook, user};
    g_slot.store(&g_slots[index], std::memory_order_release);
}

void printOut(const char* format, ...) {
    va_list args;
    va_start(args, format);
    emit(PrintStream::Out, format, args);
    va_end(args);
}

void printErr(const char* format, ...) {
    va_list args;
    va_start(args, format);
    emit(PrintStream::Err, format, args);
    va_end(args);
}

}  // namespace kz30
