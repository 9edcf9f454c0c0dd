#include "platform/largebuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace {

// The large page size of x86-64 and of most arm64 systems. On others the advice
// still asks for whatever large pages there are, and alignment costs nothing.
constexpr size_t kLargePage = size_t(2) << 20;

// Below this many pages a call costs about what the faults it saves do.
constexpr uintptr_t kSmallestPopulatedPages = 4;

size_t SmallPageSize()
{
    static const size_t size = size_t(::sysconf(_SC_PAGESIZE));
    return size;
}

// Under AddressSanitizer every block comes from the heap, where reads and writes past
// its end are caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kSmallestMappedBlock = SIZE_MAX;
#else
constexpr size_t kSmallestMappedBlock = kLargePage / 2;
#endif
// A block of whole large pages is worth it from a quarter of one: the rest of the
// page costs memory, but the faults of the small pages cost more time.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kSmallestPageBlock = SIZE_MAX;
#else
constexpr size_t kSmallestPageBlock = kLargePage / 4;
#endif

} // namespace

LargeByteBuffer::LargeByteBuffer(size_t size)
{
    if (size == 0)
        return;
    if (size > (size_t(1) << 40))
        throw std::bad_alloc();
    if (size < kSmallestMappedBlock) {
        // Not worth a large page: the ordinary heap serves it.
        m_data = new uint8_t[size];
        m_size = size;
        return;
    }
    const size_t rounded = (size + kLargePage - 1) & ~(kLargePage - 1);
    // One large page more than needed, so that the block can start on a boundary.
    const size_t length = rounded + kLargePage;
    void* mapping = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        throw std::bad_alloc();
    const uintptr_t start = (reinterpret_cast<uintptr_t>(mapping) + kLargePage - 1) & ~uintptr_t(kLargePage - 1);
    // Without large pages the block still works, one small page at a time.
    (void)::madvise(reinterpret_cast<void*>(start), rounded, MADV_HUGEPAGE);
    m_mapping = mapping;
    m_mappingLength = length;
    m_data = reinterpret_cast<uint8_t*>(start);
    m_size = size;
}

LargeByteBuffer LargeByteBuffer::CopyOf(std::span<const uint8_t> bytes)
{
    LargeByteBuffer buffer(bytes.size());
    if (!bytes.empty())
        std::memcpy(buffer.data(), bytes.data(), bytes.size());
    return buffer;
}

LargeByteBuffer::~LargeByteBuffer()
{
    Release();
}

LargeByteBuffer::LargeByteBuffer(LargeByteBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_mapping(std::exchange(other.m_mapping, nullptr)), m_mappingLength(std::exchange(other.m_mappingLength, 0))
{
}

LargeByteBuffer& LargeByteBuffer::operator=(LargeByteBuffer&& other) noexcept
{
    if (this != &other) {
        Release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapping = std::exchange(other.m_mapping, nullptr);
        m_mappingLength = std::exchange(other.m_mappingLength, 0);
    }
    return *this;
}

void LargeByteBuffer::Truncate(size_t size)
{
    if (size >= m_size)
        return;
    m_size = size;
    // The small pages behind the bytes kept go back to the system: a large page that
    // was only partly filled would otherwise stay whole in memory.
    if (m_mapping) {
        const uintptr_t page = SmallPageSize();
        const uintptr_t keptEnd = (reinterpret_cast<uintptr_t>(m_data) + size + page - 1) & ~(page - 1);
        const uintptr_t mappingEnd = reinterpret_cast<uintptr_t>(m_mapping) + m_mappingLength;
        if (mappingEnd > keptEnd)
            (void)::madvise(reinterpret_cast<void*>(keptEnd), mappingEnd - keptEnd, MADV_DONTNEED);
    }
}

void LargeByteBuffer::Release() noexcept
{
    if (m_mapping)
        ::munmap(m_mapping, m_mappingLength);
    else
        delete[] m_data;
    m_data = nullptr;
    m_size = 0;
    m_mapping = nullptr;
    m_mappingLength = 0;
}

void LargeByteAppender::MakeRoom(size_t more)
{
    if (more <= m_buffer.size() - m_size)
        return;
    if (more > (size_t(1) << 40))
        throw std::bad_alloc();
    LargeByteBuffer bigger(std::max(2 * m_buffer.size(), m_size + more));
    if (m_size > 0)
        std::memcpy(bigger.data(), m_buffer.data(), m_size);
    m_buffer = std::move(bigger);
}

void LargeByteAppender::Append(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return;
    MakeRoom(bytes.size());
    std::memcpy(m_buffer.data() + m_size, bytes.data(), bytes.size());
    m_size += bytes.size();
}

void LargeByteAppender::PadTo(size_t size)
{
    if (size <= m_size)
        return;
    MakeRoom(size - m_size);
    std::memset(m_buffer.data() + m_size, 0, size - m_size);
    m_size = size;
}

LargeByteBuffer LargeByteAppender::Release()
{
    m_buffer.Truncate(m_size);
    m_size = 0;
    return std::move(m_buffer);
}

void AdviseLargePages(void* data, size_t size)
{
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kLargePage - 1) & ~uintptr_t(kLargePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~uintptr_t(kLargePage - 1);
    if (end > begin)
        (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void PopulatePages(void* data, size_t size)
{
#if defined(MADV_POPULATE_WRITE)
    constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
    constexpr int kPopulateWrite = 23;   // Linux 5.14 on; older systems refuse it, and the pages fault as usual
#endif
    const uintptr_t page = SmallPageSize();
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
    if (end > begin && end - begin >= kSmallestPopulatedPages * page)
        (void)::madvise(reinterpret_cast<void*>(begin), end - begin, kPopulateWrite);
}

void* AllocateLargePageBlock(size_t size)
{
    if (size > (size_t(1) << 40))
        throw std::bad_alloc();
    if (size < kSmallestPageBlock)
        return ::operator new(size == 0 ? 1 : size);
    const size_t rounded = (size + kLargePage - 1) & ~(kLargePage - 1);
    // One large page more than needed, so that the block can start on a boundary;
    // the slack on either side is given back at once, so the block is the mapping.
    void* mapping = ::mmap(nullptr, rounded + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        throw std::bad_alloc();
    const uintptr_t begin = reinterpret_cast<uintptr_t>(mapping);
    const uintptr_t start = (begin + kLargePage - 1) & ~uintptr_t(kLargePage - 1);
    if (start > begin)
        ::munmap(mapping, start - begin);
    if (const uintptr_t tail = begin + rounded + kLargePage - (start + rounded); tail > 0)
        ::munmap(reinterpret_cast<void*>(start + rounded), tail);
    (void)::madvise(reinterpret_cast<void*>(start), rounded, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
}

void FreeLargePageBlock(void* block, size_t size) noexcept
{
    if (!block)
        return;
    if (size < kSmallestPageBlock) {
        ::operator delete(block);
        return;
    }
    ::munmap(block, (size + kLargePage - 1) & ~(kLargePage - 1));
}

namespace {

// A buffer taken when no estimate was given, and the smallest one ever taken.
constexpr size_t kDefaultArenaBuffer = size_t(1) << 20;
constexpr size_t kSmallestArenaBuffer = size_t(64) << 10;

// Under AddressSanitizer the bytes of a buffer not handed out yet may not be touched:
// a read past the end of one block into the next free bytes is caught.
void PoisonBytes([[maybe_unused]] void* data, [[maybe_unused]] size_t size)
{
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(data, size);
#endif
}

void UnpoisonBytes([[maybe_unused]] void* data, [[maybe_unused]] size_t size)
{
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(data, size);
#endif
}

} // namespace

LargeBufferArena::~LargeBufferArena()
{
    Reset();
}

void LargeBufferArena::Reset(size_t firstBufferSize)
{
    for (LargeByteBuffer& buffer : m_buffers)
        UnpoisonBytes(buffer.data(), buffer.size());
    m_buffers.clear();
    m_position = 0;
    m_used = 0;
    m_nextSize = std::max(firstBufferSize == 0 ? kDefaultArenaBuffer : firstBufferSize, kSmallestArenaBuffer);
}

void* LargeBufferArena::Allocate(size_t size, size_t alignment)
{
    if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment > 64)
        alignment = 64;
    if (size > (size_t(1) << 40))
        throw std::bad_alloc();
    auto alignedStart = [&](const LargeByteBuffer& buffer, size_t position) {
        const uintptr_t base = reinterpret_cast<uintptr_t>(buffer.data());
        return size_t(((base + position + alignment - 1) & ~uintptr_t(alignment - 1)) - base);
    };
    size_t start = m_buffers.empty() ? 0 : alignedStart(m_buffers.back(), m_position);
    if (m_buffers.empty() || start > m_buffers.back().size() || m_buffers.back().size() - start < size) {
        // The rest of the last buffer is left unused: a new one at least as large as
        // the request, and as large as the previous, so that the count of buffers
        // stays small however poor the estimate was.
        if (m_nextSize == 0)
            m_nextSize = kDefaultArenaBuffer;
        // Room for the alignment too: a small buffer from the heap is aligned only as it gives.
        LargeByteBuffer buffer(std::max(m_nextSize, size + alignment));
        PoisonBytes(buffer.data(), buffer.size());
        m_buffers.push_back(std::move(buffer));
        start = alignedStart(m_buffers.back(), 0);
    }
    uint8_t* block = m_buffers.back().data() + start;
    m_position = start + size;
    m_used += size;
    UnpoisonBytes(block, size);
    return block;
}

bool LargeBufferArena::ResizeLast(void* block, size_t oldSize, size_t newSize)
{
    if (m_buffers.empty() || block == nullptr)
        return false;
    LargeByteBuffer& last = m_buffers.back();
    uint8_t* const bytes = static_cast<uint8_t*>(block);
    // The last block ends where the free bytes begin.
    if (bytes < last.data() || size_t(bytes - last.data()) + oldSize != m_position)
        return false;
    const size_t start = size_t(bytes - last.data());
    if (newSize > last.size() - start)
        return false;
    if (newSize > oldSize)
        UnpoisonBytes(bytes + oldSize, newSize - oldSize);
    else
        PoisonBytes(bytes + newSize, oldSize - newSize);
    m_position = start + newSize;
    m_used = m_used - oldSize + newSize;
    return true;
}

size_t LargeBufferArena::Reserved() const
{
    size_t total = 0;
    for (const LargeByteBuffer& buffer : m_buffers)
        total += buffer.size();
    return total;
}
