// The one secret type: zero when made, zero after wipe(), and its storage
// zero once it is destroyed, whichever form it has.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/secret.h"

namespace korvex {
namespace {

// 35 bytes of members, which four-byte alignment rounds up to 36, so checks over sizeof also cover
// a byte that belongs to no member.
struct RoundKeys {
    std::uint32_t rk[8];
    std::uint8_t tail[3];
};

// Looks at raw bytes, padding included. With n equal to 0 it returns true, so a caller must check
// the size first where an empty buffer would be wrong.
bool allZero(const void* p, std::size_t n)
{
    const auto* b = static_cast<const unsigned char*>(p);
    return std::all_of(b, b + n, [](unsigned char c) { return c == 0; });
}

// The bytes as the memory holds them once the object in it is gone: read
// through volatile, since the compiler takes the storage of an ended object
// to be indeterminate and may neither keep nor check a plain read of it.
bool storageIsZero(const void* p, std::size_t n)
{
    const auto* b = static_cast<const volatile unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i)
        if (b[i] != 0)
            return false;
    return true;
}

TEST(Secret, MadeZeroAndWipedOnRequest)
{
    platform::Secret<RoundKeys> keys;
    EXPECT_TRUE(allZero(&keys, sizeof(RoundKeys)));
    std::fill(std::begin(keys.rk), std::end(keys.rk), 0xa5a5a5a5u);
    keys.wipe();
    EXPECT_TRUE(allZero(&keys, sizeof(RoundKeys)));

    platform::SecretBytes bytes(100);
    // Fatal, because allZero() would pass on an empty buffer and prove nothing.
    ASSERT_EQ(bytes.size(), 100u);
    EXPECT_TRUE(allZero(bytes.data(), bytes.size()));
    std::fill(bytes.begin(), bytes.end(), 0x5a);
    bytes.wipe();
    EXPECT_EQ(bytes.size(), 100u);  // still usable, all zero
    EXPECT_TRUE(allZero(bytes.data(), bytes.size()));
}

// The storage a record leaves behind holds no key byte.
TEST(Secret, StorageIsZeroAfterDestruction)
{
    alignas(platform::Secret<RoundKeys>) unsigned char storage[sizeof(platform::Secret<RoundKeys>)];
    auto* keys = new (storage) platform::Secret<RoundKeys>();
    std::fill(std::begin(keys->rk), std::end(keys->rk), 0xdeadbeefu);
    keys->tail[2] = 0x77;
    std::destroy_at(keys);
    EXPECT_TRUE(storageIsZero(storage, sizeof storage));

    alignas(platform::SecretArray<32>) unsigned char arrayStorage[sizeof(platform::SecretArray<32>)];
    auto* d = new (arrayStorage) platform::SecretArray<32>();
    d->fill(0x11);
    std::destroy_at(d);
    EXPECT_TRUE(storageIsZero(arrayStorage, sizeof arrayStorage));
}

// Wiping on destruction must not cost the value on its way to another object. The source of the
// move is not looked at again.
TEST(Secret, CopiesAndMovesKeepTheValue)
{
    platform::SecretArray<4> a;
    a[0] = 1;
    a[3] = 4;
    platform::SecretArray<4> b;
    b = a;
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[3], 4);

    platform::SecretBytes v(3);
    v[1] = 9;
    platform::SecretBytes w(std::move(v));
    EXPECT_EQ(w.size(), 3u);
    EXPECT_EQ(w[1], 9);
    // Made with a different size on purpose: the assignment has to bring the size, 3, along with
    // the bytes.
    platform::SecretBytes x(1);
    x = w;
    EXPECT_EQ(x.size(), 3u);
    EXPECT_EQ(x[1], 9);
}

// A member set from a plain local, as the traces' secret members are.
TEST(Secret, TakesAPlainValue)
{
    platform::SecretArray<4> a;
    const std::array<std::uint8_t, 4> plain = {1, 2, 3, 4};
    a = plain;
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[3], 4);

    platform::SecretBytes v(2);
    v[0] = 7;
    const std::vector<std::uint8_t> longer = {5, 6, 7, 8, 9};
    v = longer;
    EXPECT_EQ(v, platform::SecretBytes(longer.begin(), longer.end()));
}

}  // namespace
}  // namespace korvex
