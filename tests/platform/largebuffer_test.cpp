// Font-sized byte blocks: small ones from the heap, large ones mapped on a large-page
// boundary; either way the bytes written are the bytes read, moves hand the block
// over, and a truncated block keeps its first bytes.

#include "platform/largebuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

TEST(LargeByteBuffer, HoldsWhatIsWrittenAtEverySize)
{
    for (const size_t size : {size_t(0), size_t(1), size_t(4095), size_t(1) << 20, (size_t(5) << 20) + 3}) {
        SCOPED_TRACE(size);
        LargeByteBuffer buffer(size);
        ASSERT_EQ(buffer.size(), size);
        ASSERT_EQ(buffer.empty(), size == 0);
        for (size_t i = 0; i < size; ++i)
            buffer.data()[i] = uint8_t(i * 7);
        const std::span<const uint8_t> view = buffer;
        ASSERT_EQ(view.size(), size);
        for (size_t i = 0; i < size; i += 997)
            EXPECT_EQ(view[i], uint8_t(i * 7));
        if (size > 0) {
            EXPECT_EQ(view.back(), uint8_t((size - 1) * 7));
        }
    }
}

TEST(LargeByteBuffer, CopiesMovesAndTruncates)
{
    std::vector<uint8_t> bytes(3 << 20);
    std::iota(bytes.begin(), bytes.end(), uint8_t(0));
    LargeByteBuffer a = LargeByteBuffer::CopyOf(bytes);
    EXPECT_EQ(a.ToVector(), bytes);

    LargeByteBuffer b(std::move(a));
    EXPECT_TRUE(a.empty());   // NOLINT: the moved-from block is empty by contract
    EXPECT_EQ(b.ToVector(), bytes);

    LargeByteBuffer c(10);
    c = std::move(b);
    EXPECT_EQ(c.size(), bytes.size());
    c.Truncate(5);
    EXPECT_EQ(c.ToVector(), std::vector<uint8_t>({0, 1, 2, 3, 4}));
    c.Truncate(100);   // never grows
    EXPECT_EQ(c.size(), 5u);
}
