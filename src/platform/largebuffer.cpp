#include "platform/largebuffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace {

// The large page size of x86-64 and of most arm64 systems. On others the advice
// still asks for whatever large pages there are, and alignment costs nothing.
constexpr size_t kLargePage = size_t(2) << 20;

// Under AddressSanitizer every block comes from the heap, where reads and writes past
// its end are caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kSmallestMappedBlock = SIZE_MAX;
#else
constexpr size_t kSmallestMappedBlock = kLargePage / 2;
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
    m_size = std::min(m_size, size);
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

void AdviseLargePages(void* data, size_t size)
{
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kLargePage - 1) & ~uintptr_t(kLargePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~uintptr_t(kLargePage - 1);
    if (end > begin)
        (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}
