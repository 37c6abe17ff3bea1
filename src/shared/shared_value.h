// A single value one thread writes while another reads it: host automation, the editor and the
// chunk on one side, the render pass on the other. Relaxed order is enough because each such value
// stands alone; what must arrive together goes through a guard or a published set instead.
#pragma once

#include <atomic>

template <typename T>
class Shared {
  static_assert(std::atomic<T>::is_always_lock_free, "the audio thread must never take a lock");

 public:
  constexpr Shared() noexcept : value_(T{}) {}
  constexpr Shared(T value) noexcept : value_(value) {}  // NOLINT: a field's default reads as its value
  // Copies (a step cell copied while it plays, a bar pasted) read and write through the hand-over too.
  Shared(const Shared& other) noexcept : value_(other.load()) {}
  Shared& operator=(const Shared& other) noexcept {
    store(other.load());
    return *this;
  }

  T load() const noexcept { return value_.load(std::memory_order_relaxed); }
  void store(T value) noexcept { value_.store(value, std::memory_order_relaxed); }
  // As std::atomic reads and writes, in relaxed order.
  operator T() const noexcept { return load(); }  // NOLINT
  Shared& operator=(T value) noexcept {
    store(value);
    return *this;
  }

 private:
  std::atomic<T> value_;
};
