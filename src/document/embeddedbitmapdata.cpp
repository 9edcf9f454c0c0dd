#include "document/embeddedbitmapdata.h"

CEmbeddedBitmapData& CEmbeddedBitmapData::operator=(const CEmbeddedBitmapData& other)
{
    if (this == &other)
        return *this;
    m_metrics = other.m_metrics;
    m_bitmap = other.m_bitmap;
    m_nBitmapSize = other.m_nBitmapSize;
    m_bModified = other.m_bModified;
    m_nHistoryIndex = other.m_nHistoryIndex;
    m_arrHistory = other.m_arrHistory;
    return *this;
}

void CEmbeddedBitmapData::ResetHistory()
{
    m_arrHistory.assign(1, m_bitmap);
    m_nHistoryIndex = 0;
}

void CEmbeddedBitmapData::PushHistory()
{
    if (m_nHistoryIndex + 1 >= 0 && size_t(m_nHistoryIndex + 1) < m_arrHistory.size())
        m_arrHistory.resize(size_t(m_nHistoryIndex + 1));
    m_arrHistory.push_back(m_bitmap);
    m_nHistoryIndex = int32_t(m_arrHistory.size()) - 1;
}

void CEmbeddedBitmapData::Undo()
{
    if (m_nHistoryIndex < 1 || size_t(m_nHistoryIndex) > m_arrHistory.size())
        return;
    --m_nHistoryIndex;
    SetBitmap(m_arrHistory[size_t(m_nHistoryIndex)]);
}

void CEmbeddedBitmapData::Redo()
{
    if (m_nHistoryIndex < -1 || int64_t(m_nHistoryIndex) >= int64_t(m_arrHistory.size()) - 1)
        return;
    ++m_nHistoryIndex;
    SetBitmap(m_arrHistory[size_t(m_nHistoryIndex)]);
}
