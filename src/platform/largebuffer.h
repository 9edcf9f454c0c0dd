#pragma once
// A block of bytes the size of a whole font file. Such blocks are taken straight
// from the system and asked to be backed by large pages: touching a font's worth
// of fresh small pages one by one costs more than reading or writing the font.

#include <cstddef>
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

    // Keeps the first size bytes (a larger size changes nothing).
    void Truncate(size_t size);
    std::vector<uint8_t> ToVector() const { return {begin(), end()}; }

private:
    void Release() noexcept;

    uint8_t* m_data = nullptr;
    size_t m_size = 0;
    void* m_mapping = nullptr;   // what was taken from the system, and its length; none for a small block from the heap
    size_t m_mappingLength = 0;
};

// Asks for large pages behind the whole large pages inside [data, data + size), memory
// the caller owns (a vector's reserved capacity, say). Blocks below a large page, and
// systems without large pages, are left as they are.
void AdviseLargePages(void* data, size_t size);
