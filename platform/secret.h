// The one type for key material, random numbers and values derived from
// them: a value that wipes itself (secureWipe) when it goes out of scope or is
// assigned over, so no early return can leave a key behind.
//
//     platform::Secret<Sm4RoundKeys> ks;                 // a fixed record
//     platform::SecretArray<32> d;                       // 32 bytes
//     platform::SecretBytes key(kFieldCapacity);         // a zero-filled buffer
//
// Secret<T> is a T (its members, data(), size() and [] are used as they
// are). T is a trivially copyable record or array, wiped whole, or a
// std::vector, whose elements are wiped. A vector is sized when it is made
// (or given new contents with assign, which wipes the old ones first):
// growing it would move the bytes and leave the old copy unwiped.
//
// Text that holds a secret (a key's hex digits, an output being put
// together from them) is a SecretText: a string whose every block of
// memory is wiped before it goes back to the heap, so it may grow.
//
//     platform::SecretText line = u"d = ";
//     line += ...;                                       // no copy left behind
//
// A text of up to seven UTF-16 units lives inside the object itself, as a
// local's bytes do; key material is always longer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/secure_wipe.h"

namespace korvex::platform {

template <typename T>
struct IsVector : std::false_type {};
template <typename V, typename A>
struct IsVector<std::vector<V, A>> : std::true_type {};

template <typename T>
class Secret : public T {
    static constexpr bool kIsVector = IsVector<T>::value;
    static_assert(std::is_trivially_copyable_v<T> || kIsVector, "a secret is a plain record or a vector");

public:
    using T::T;
    // Zero-filled (value-initialised), never left as stack garbage.
    Secret() : T() {}
    // Takes over a vector's block as it stands: nothing is copied, so no
    // unwiped copy is left behind.
    explicit Secret(T&& value) noexcept requires kIsVector : T(std::move(value)) {}
    Secret(const Secret&) = default;
    Secret(Secret&&) noexcept = default;  // a moved vector leaves nothing behind
    Secret& operator=(const Secret& other)
    {
        if (this != &other) {
            wipe();
            T::operator=(other);
        }
        return *this;
    }
    Secret& operator=(Secret&& other) noexcept
    {
        if (this != &other) {
            wipe();
            T::operator=(std::move(other));
        }
        return *this;
    }
    // A plain value taken in, as a record's member is set from a local: the
    // old contents are wiped first (a vector's old block, should it move,
    // goes back all zero).
    Secret& operator=(const T& value)
    {
        if (static_cast<const T*>(this) != &value) {
            wipe();
            T::operator=(value);
        }
        return *this;
    }
    ~Secret() { wipe(); }

    // A vector's new contents: the old ones are wiped first, as a larger
    // value would move to a new block and free the old one as it was.
    template <typename... Args>
    void assign(Args&&... args) requires kIsVector
    {
        wipe();
        T::assign(std::forward<Args>(args)...);
    }

    // Zeroes the value now (it stays usable, all zero).
    void wipe() noexcept
    {
        if constexpr (kIsVector)
            secureWipe(T::data(), T::size() * sizeof(typename T::value_type));
        else
            secureWipe(static_cast<T*>(this), sizeof(T));
    }
};

template <std::size_t N>
using SecretArray = Secret<std::array<std::uint8_t, N>>;
using SecretBytes = Secret<std::vector<std::uint8_t>>;

// An allocator that wipes each block before it is released: whatever a
// container grows, shrinks or is destroyed, no freed memory keeps its bytes.
template <typename T>
struct WipingAllocator {
    using value_type = T;
    WipingAllocator() = default;
    template <typename U>
    WipingAllocator(const WipingAllocator<U>&) noexcept
    {}
    T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept
    {
        secureWipe(p, n * sizeof(T));
        std::allocator<T>().deallocate(p, n);
    }
    template <typename U>
    bool operator==(const WipingAllocator<U>&) const noexcept
    {
        return true;
    }
};

using SecretText = std::basic_string<char16_t, std::char_traits<char16_t>, WipingAllocator<char16_t>>;
using SecretString = std::basic_string<char, std::char_traits<char>, WipingAllocator<char>>;

}  // namespace korvex::platform
