#pragma once

// A set of the members of a small enumeration (up to 32 members), stored as a
// bit mask with bit N for the member of ordinal N, as streams store sets.

#include <cstdint>
#include <initializer_list>

template <typename E> class TSetOf
{
public:
    constexpr TSetOf() = default;
    constexpr TSetOf(std::initializer_list<E> members)
    {
        for (E m : members)
            FBits |= bit(m);
    }
    static constexpr TSetOf fromInt(std::uint32_t bits)
    {
        TSetOf s;
        s.FBits = bits;
        return s;
    }
    constexpr std::uint32_t toInt() const { return FBits; }

    constexpr bool contains(E m) const { return (FBits & bit(m)) != 0; }
    constexpr bool empty() const { return FBits == 0; }
    constexpr TSetOf &operator<<(E m)
    {
        FBits |= bit(m);
        return *this;
    }
    constexpr TSetOf &operator>>(E m)
    {
        FBits &= ~bit(m);
        return *this;
    }
    constexpr void include(E m) { FBits |= bit(m); }
    constexpr void exclude(E m) { FBits &= ~bit(m); }

    constexpr TSetOf operator+(TSetOf o) const { return fromInt(FBits | o.FBits); }
    constexpr TSetOf operator-(TSetOf o) const { return fromInt(FBits & ~o.FBits); }
    constexpr TSetOf operator*(TSetOf o) const { return fromInt(FBits & o.FBits); }
    constexpr TSetOf &operator+=(TSetOf o)
    {
        FBits |= o.FBits;
        return *this;
    }
    constexpr TSetOf &operator-=(TSetOf o)
    {
        FBits &= ~o.FBits;
        return *this;
    }
    friend constexpr bool operator==(TSetOf, TSetOf) = default;

private:
    static constexpr std::uint32_t bit(E m) { return std::uint32_t(1) << static_cast<unsigned>(m); }
    std::uint32_t FBits = 0;
};
