#pragma once
// A block of bytes the size of a whole font file. Such blocks are taken straight
// from the system and asked to be backed by large pages: touching a font's worth
// of fresh small pages one by one costs more than reading or writing the font.

#include <cstddef>
#include <iterator>
#include <new>
#include <cstdint>
#include <span>
#include <vector>

class LargeByteBuffer {
public:
    LargeByteBuffer() = default;
    // size bytes whose content is not set; throws std::bad_alloc when the memory
    // cannot be had.
    explicit LargeByteBuffer(size_t size);
    // A copy of bytes.
    static LargeByteBuffer CopyOf(std::span<const uint8_t> bytes);
    ~LargeByteBuffer();

    LargeByteBuffer(LargeByteBuffer&& other) noexcept;
    LargeByteBuffer& operator=(LargeByteBuffer&& other) noexcept;
    LargeByteBuffer(const LargeByteBuffer&) = delete;
    LargeByteBuffer& operator=(const LargeByteBuffer&) = delete;

    uint8_t* data() { return m_data; }
    const uint8_t* data() const { return m_data; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const uint8_t* begin() const { return m_data; }
    const uint8_t* end() const { return m_data + m_size; }
    operator std::span<const uint8_t>() const { return {m_data, m_size}; }   // NOLINT: a buffer is its bytes

    // Keeps the first size bytes (a larger size changes nothing); the memory behind
    // them goes back to the system.
    void Truncate(size_t size);
    std::vector<uint8_t> ToVector() const { return {begin(), end()}; }

private:
    void Release() noexcept;

    uint8_t* m_data = nullptr;
    size_t m_size = 0;
    void* m_mapping = nullptr;   // what was taken from the system, and its length; none for a small block from the heap
    size_t m_mappingLength = 0;
};

// Bytes appended piece after piece into one large buffer: a font's glyph data, say,
// encoded glyph by glyph. A piece that does not fit has the buffer replaced by one at
// least twice as large (the bytes copied over), so a good first size means no copy.
class LargeByteAppender {
public:
    // Room for expected bytes; throws std::bad_alloc when the memory cannot be had.
    explicit LargeByteAppender(size_t expected) : m_buffer(expected) {}

    void Append(std::span<const uint8_t> bytes);
    // Room for at least more bytes behind those appended, for a writer that lays
    // them out in place; Grow then takes the ones it wrote. The room is valid until
    // the next call that appends.
    uint8_t* Room(size_t more)
    {
        MakeRoom(more);
        return m_buffer.data() + m_size;
    }
    void Grow(size_t written) { m_size += written; }
    // Zero bytes up to size (nothing when there are as many already).
    void PadTo(size_t size);
    size_t size() const { return m_size; }
    std::span<const uint8_t> bytes() const { return {m_buffer.data(), m_size}; }
    // Hands the bytes over; the appender is empty afterwards.
    LargeByteBuffer Release();

private:
    void MakeRoom(size_t more);

    LargeByteBuffer m_buffer;
    size_t m_size = 0;
};

// Asks for large pages behind the whole large pages inside [data, data + size), memory
// the caller owns (a vector's reserved capacity, say). Blocks below a large page, and
// systems without large pages, are left as they are.
void AdviseLargePages(void* data, size_t size);

// Makes the whole small pages inside [data, data + size) present in one call: memory
// about to be written from one end to the other, which would otherwise take one page
// fault per small page as it is first written (on virtual machines a fault can cost
// as much as writing the page many times over). Blocks of a few pages, and systems
// without the call, are left to fault as usual.
void PopulatePages(void* data, size_t size);

// A vector of n copies of value whose memory is made present at once (PopulatePages):
// an array with one element per glyph or per mapping of a font, say.
template <class T>
std::vector<T> PresentVector(size_t n, const T& value = T())
{
    std::vector<T> v;
    v.reserve(n);
    PopulatePages(v.data(), n * sizeof(T));
    v.assign(n, value);
    return v;
}

// v resized to n elements (new ones value-initialised); memory newly taken for it is
// made present at once.
template <class T>
void ResizeOnPresentPages(std::vector<T>& v, size_t n)
{
    if (n > v.capacity()) {
        std::vector<T> room;
        room.reserve(n);
        PopulatePages(room.data(), n * sizeof(T));
        room.assign(std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
        v.swap(room);
    }
    v.resize(n);
}

// Many small blocks carved one after another out of large buffers, freed all at once:
// the points of every glyph of a font, say, which one allocation each would spread
// over fresh small pages. The first buffer is sized by the caller's estimate; when it
// is full another is taken (at least as large as the request), so the estimate only
// decides how often that happens. Nothing is freed before Reset or destruction, and
// every block stays where it is until then.
class LargeBufferArena {
public:
    LargeBufferArena() = default;
    ~LargeBufferArena();
    LargeBufferArena(LargeBufferArena&&) noexcept = default;
    LargeBufferArena& operator=(LargeBufferArena&&) noexcept = default;
    LargeBufferArena(const LargeBufferArena&) = delete;
    LargeBufferArena& operator=(const LargeBufferArena&) = delete;

    // Drops every buffer (all blocks handed out become invalid) and sizes the first
    // buffer taken from now on; 0 leaves it to the default.
    void Reset(size_t firstBufferSize = 0);
    // size bytes aligned to alignment (a power of two up to 64), content not set;
    // throws std::bad_alloc when the memory cannot be had.
    void* Allocate(size_t size, size_t alignment);
    // The block handed out last, of oldSize bytes, grown or shrunk to newSize where it
    // lies: false, with nothing changed, when block is not the last one handed out or
    // its buffer has no room for newSize bytes. For a block filled as it is worked out
    // (a glyph's points, decoded straight into the arena), which is given the most it
    // may need and then keeps what it took.
    bool ResizeLast(void* block, size_t oldSize, size_t newSize);
    // Bytes handed out, and bytes of the buffers taken.
    size_t Used() const { return m_used; }
    size_t Reserved() const;

private:
    std::vector<LargeByteBuffer> m_buffers;
    size_t m_position = 0;        // next free byte of the last buffer
    size_t m_nextSize = 0;        // size of the next buffer taken
    size_t m_used = 0;
};

// Whole large pages for one block of at least size bytes, aligned to a large page,
// or the heap for a block too small for one (and under AddressSanitizer); the block
// is given back by FreeLargePageBlock with the same size. Throws std::bad_alloc.
void* AllocateLargePageBlock(size_t size);
void FreeLargePageBlock(void* block, size_t size) noexcept;

// An allocator for arrays with one element per glyph of a font, which are filled
// once from one end to the other as the font is read: on large pages, such an array
// is touched in a few page faults instead of one per small page.
template <class T>
struct LargePageAllocator {
    using value_type = T;
    LargePageAllocator() = default;
    template <class U>
    LargePageAllocator(const LargePageAllocator<U>&) noexcept {}   // NOLINT: rebinding keeps the kind

    T* allocate(size_t n)
    {
        if (n > SIZE_MAX / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(AllocateLargePageBlock(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { FreeLargePageBlock(p, n * sizeof(T)); }

    template <class U>
    friend bool operator==(const LargePageAllocator&, const LargePageAllocator<U>&) noexcept
    {
        return true;
    }
};
