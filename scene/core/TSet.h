#pragma once

#include <cstdint>
#include <initializer_list>

namespace scene {

// A set of the members of an enumeration whose values run 0, 1, 2, ... (at most
// 64 of them): bit i stands for the member of value i. Streams and the
// property registry carry sets as these masks.
template <class E>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> members) {
    for (E member : members) Include(member);
  }
  static constexpr TSet FromMask(uint64_t mask) {
    TSet set;
    set.m_mask = mask;
    return set;
  }

  constexpr uint64_t Mask() const { return m_mask; }
  constexpr bool Empty() const { return m_mask == 0; }
  constexpr bool Contains(E member) const { return m_mask & Bit(member); }
  constexpr void Include(E member) { m_mask |= Bit(member); }
  constexpr void Exclude(E member) { m_mask &= ~Bit(member); }

  constexpr TSet operator|(TSet other) const { return FromMask(m_mask | other.m_mask); }
  constexpr TSet operator&(TSet other) const { return FromMask(m_mask & other.m_mask); }
  constexpr TSet operator-(TSet other) const { return FromMask(m_mask & ~other.m_mask); }
  constexpr bool operator==(const TSet&) const = default;

 private:
  static constexpr uint64_t Bit(E member) { return uint64_t(1) << static_cast<unsigned>(member); }
  uint64_t m_mask { 0 };
};

}  // namespace scene
