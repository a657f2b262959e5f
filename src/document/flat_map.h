// A hash map in one flat array (open addressing, linear probing, deletion by backward shift): the
// network's membership and id indexes change with every element added or removed, and a node-based
// map would allocate and free once per element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <class Key, class Value>
class FlatMap {
 public:
  std::size_t size() const { return count_; }

  Value *find(const Key &key) {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = home(key);; i = next(i)) {
      Slot &slot = slots_[i];
      if (!slot.used) return nullptr;
      if (slot.key == key) return &slot.value;
    }
  }
  const Value *find(const Key &key) const { return const_cast<FlatMap *>(this)->find(key); }

  // The value of key, inserted default-made when missing.
  Value &operator[](const Key &key) {
    if ((count_ + 1) * 4 > slots_.size() * 3) grow();
    std::size_t i = home(key);
    for (; slots_[i].used; i = next(i))
      if (slots_[i].key == key) return slots_[i].value;
    slots_[i].used = true;
    slots_[i].key = key;
    slots_[i].value = Value();
    ++count_;
    return slots_[i].value;
  }

  bool erase(const Key &key) {
    if (slots_.empty()) return false;
    std::size_t i = home(key);
    for (;; i = next(i)) {
      if (!slots_[i].used) return false;
      if (slots_[i].key == key) break;
    }
    // Move later entries of the probe run back into the hole, so that no lookup stops early.
    for (std::size_t j = next(i);; j = next(j)) {
      if (!slots_[j].used) break;
      std::size_t h = home(slots_[j].key);
      bool stays = i <= j ? (i < h && h <= j) : (i < h || h <= j);
      if (stays) continue;
      slots_[i] = std::move(slots_[j]);
      i = j;
    }
    slots_[i].used = false;
    --count_;
    return true;
  }

  // Room for n entries without growing.
  void reserve(std::size_t n) {
    while (n * 4 > slots_.size() * 3) grow();
  }

  void clear() {
    slots_.clear();
    count_ = 0;
  }

 private:
  struct Slot {
    Key key{};
    Value value{};
    bool used = false;
  };

  std::size_t home(const Key &key) const {
    std::uint64_t h = static_cast<std::uint64_t>(hash_bits(key)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> shift_);
  }
  std::size_t next(std::size_t i) const { return (i + 1) & (slots_.size() - 1); }

  static std::uint64_t hash_bits(const void *p) { return reinterpret_cast<std::uintptr_t>(p) >> 3; }
  static std::uint64_t hash_bits(std::int32_t v) { return static_cast<std::uint32_t>(v); }
  static std::uint64_t hash_bits(std::uint64_t v) { return v; }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    std::size_t capacity = old.empty() ? 16 : old.size() * 2;
    slots_.assign(capacity, Slot());
    shift_ = 64;
    for (std::size_t c = capacity; c > 1; c >>= 1) --shift_;
    count_ = 0;
    for (Slot &slot : old)
      if (slot.used) (*this)[slot.key] = std::move(slot.value);
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
  int shift_ = 64;
};
