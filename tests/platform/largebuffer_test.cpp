// Font-sized byte blocks: small ones from the heap, large ones mapped on a large-page
// boundary; either way the bytes written are the bytes read, moves hand the block
// over, and a truncated block keeps its first bytes.

#include "platform/largebuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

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

// Pieces appended past the first size, from none to one much larger than the buffer:
// the buffer is replaced and every byte so far comes along; padding adds zeros only
// where there are fewer bytes.
TEST(LargeByteAppender, KeepsEveryPieceThroughGrowthAndPads)
{
    for (const size_t expected : {size_t(0), size_t(10), size_t(1) << 20}) {
        SCOPED_TRACE(expected);
        LargeByteAppender out(expected);
        std::vector<uint8_t> all;
        for (const size_t piece : {size_t(0), size_t(3), size_t(700000), size_t(1), (size_t(3) << 20) + 5}) {
            std::vector<uint8_t> bytes(piece);
            std::iota(bytes.begin(), bytes.end(), uint8_t(all.size()));
            out.Append(bytes);
            all.insert(all.end(), bytes.begin(), bytes.end());
            ASSERT_EQ(out.size(), all.size());
        }
        out.PadTo(all.size() - 1);   // fewer than there are: nothing
        out.PadTo(all.size() + 3);
        all.insert(all.end(), 3, uint8_t(0));
        EXPECT_TRUE(std::equal(out.bytes().begin(), out.bytes().end(), all.begin(), all.end()));
        const LargeByteBuffer released = out.Release();
        EXPECT_EQ(released.ToVector(), all);
        EXPECT_EQ(out.size(), 0u);
    }
}

// Arrays whose memory is made present at once hold what an ordinary vector would: every
// element the value asked for, and through growth the elements that were there.
TEST(PresentVector, FillsAndGrowsLikeAnOrdinaryVector)
{
    for (const size_t n : {size_t(0), size_t(3), size_t(5000), size_t(300000)}) {
        SCOPED_TRACE(n);
        const std::vector<uint32_t> filled = PresentVector<uint32_t>(n, 0xFFFFu);
        EXPECT_EQ(filled, std::vector<uint32_t>(n, 0xFFFFu));

        std::vector<uint16_t> grown = {7, 8, 9};
        ResizeOnPresentPages(grown, n + 3);
        ASSERT_EQ(grown.size(), n + 3);
        EXPECT_EQ(grown[0], 7);
        EXPECT_EQ(grown[2], 9);
        EXPECT_TRUE(std::all_of(grown.begin() + 3, grown.end(), [](uint16_t v) { return v == 0; }));
        ResizeOnPresentPages(grown, 2);   // shrinking keeps the first ones
        EXPECT_EQ(grown, std::vector<uint16_t>({7, 8}));
    }
}

// Blocks carved out of a few buffers: each keeps its bytes while later ones are
// taken, is aligned as asked, and a request larger than the buffers gets a buffer of
// its own.
TEST(LargeBufferArena, BlocksKeepTheirBytesAcrossBuffers)
{
    LargeBufferArena arena;
    arena.Reset(100000);   // small buffers, so that several are taken
    struct Block {
        uint8_t* data;
        size_t size;
        uint8_t fill;
    };
    std::vector<Block> blocks;
    for (size_t i = 0; i < 400; ++i) {
        const size_t size = i == 200 ? 300000 : (i * 37) % 3000 + 1;   // one larger than a buffer
        const size_t alignment = size_t(1) << (i % 7);
        auto* data = static_cast<uint8_t*>(arena.Allocate(size, alignment));
        ASSERT_EQ(reinterpret_cast<uintptr_t>(data) % alignment, 0u) << i;
        std::memset(data, int(i & 0xFF), size);
        blocks.push_back({data, size, uint8_t(i)});
    }
    EXPECT_GT(arena.Reserved(), size_t(300000));
    EXPECT_GE(arena.Reserved(), arena.Used());
    for (const Block& b : blocks) {
        EXPECT_EQ(b.data[0], b.fill);
        EXPECT_EQ(b.data[b.size - 1], b.fill);
    }
    arena.Reset();
    EXPECT_EQ(arena.Used(), 0u);
    EXPECT_EQ(arena.Reserved(), 0u);
    // After a reset the arena serves again, a large-page buffer by default size.
    auto* again = static_cast<uint8_t*>(arena.Allocate(16, 2));
    again[15] = 1;
    EXPECT_EQ(arena.Used(), 16u);
}

// The block handed out last grows and shrinks where it lies while its buffer has
// room; any other block, or a size past the buffer's end, is left as it is, and the
// next block begins where the last one now ends.
TEST(LargeBufferArena, TheLastBlockResizesInPlaceWithinItsBuffer)
{
    LargeBufferArena arena;
    arena.Reset(65536);
    auto* first = static_cast<uint8_t*>(arena.Allocate(100, 2));
    auto* last = static_cast<uint8_t*>(arena.Allocate(100, 2));
    std::memset(last, 7, 100);
    EXPECT_FALSE(arena.ResizeLast(first, 100, 50));   // not the last one
    EXPECT_FALSE(arena.ResizeLast(last, 99, 50));     // not its size
    EXPECT_EQ(arena.Used(), 200u);

    ASSERT_TRUE(arena.ResizeLast(last, 100, 5000));
    EXPECT_EQ(last[99], 7);
    std::memset(last, 8, 5000);
    EXPECT_EQ(arena.Used(), 5100u);
    ASSERT_TRUE(arena.ResizeLast(last, 5000, 10));
    EXPECT_EQ(arena.Used(), 110u);
    auto* next = static_cast<uint8_t*>(arena.Allocate(4, 2));
    EXPECT_EQ(next, last + 10);

    // No room in the buffer: nothing changes.
    EXPECT_FALSE(arena.ResizeLast(next, 4, arena.Reserved()));
    EXPECT_EQ(arena.Used(), 114u);
    ASSERT_TRUE(arena.ResizeLast(next, 4, 0));
    EXPECT_EQ(arena.Used(), 110u);
    EXPECT_EQ(last[9], 8);
}

TEST(LargePageAllocator, ArraysOfEverySizeKeepTheirElementsThroughGrowth)
{
    // From a few bytes to several large pages: growth copies every element across the
    // change from heap blocks to whole pages, and every block is given back whole.
    std::vector<uint32_t, LargePageAllocator<uint32_t>> values;
    for (uint32_t i = 0; i < 3'000'000; ++i)
        values.push_back(i * 2654435761u);
    for (uint32_t i = 0; i < values.size(); i += 4099)
        ASSERT_EQ(values[i], i * 2654435761u);
    values.assign(5, 7);
    values.shrink_to_fit();
    EXPECT_EQ(values, (std::vector<uint32_t, LargePageAllocator<uint32_t>>(5, 7)));

    for (const size_t size : {size_t(1), size_t(512) << 10, (size_t(2) << 20) + 1}) {
        auto* block = static_cast<uint8_t*>(AllocateLargePageBlock(size));
        block[0] = 1;
        block[size - 1] = 2;
        FreeLargePageBlock(block, size);
    }
}
