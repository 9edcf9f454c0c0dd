// Opening a font for its em box alone: the container, the table directory and the
// three tables the ascent, descent and units per em come from, each read from the
// file where it lies, instead of the whole file. The full open's own readers and
// checks run on them, so both opens derive the same values and refuse a damaged
// file with the same message.

#include "document/documentframe.h"
#include "document/kanveldoc.h"
#include "platform/checkedarray.h"
#include "fontfile/fontmessages.h"
#include "fontfile/readbudget.h"
#include "platform/fileerrors.h"
#include "platform/host.h"
#include "platform/stringtable.h"

#include <QFileInfo>

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <new>
#include <optional>

namespace {

// A block the size of the whole file of which only the ranges asked for are read.
// The rest is never touched, so it costs no memory: the system hands out its pages
// (zero) only when they are first read, and the readers read only what was filled.
class SparseFileImage {
public:
    explicit SparseFileImage(DiskFile& file) : m_file(file), m_size(size_t(file.GetLength()))
    {
        if (m_size == 0)
            return;
        void* mapping = ::mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                               -1, 0);
        if (mapping == MAP_FAILED)
            throw std::bad_alloc();
        m_data = static_cast<uint8_t*>(mapping);
    }
    ~SparseFileImage()
    {
        if (m_data)
            ::munmap(m_data, m_size);
    }
    SparseFileImage(const SparseFileImage&) = delete;
    SparseFileImage& operator=(const SparseFileImage&) = delete;

    // Reads [offset, offset + length) of the file, the part of it inside the file.
    void Fill(uint64_t offset, uint64_t length)
    {
        if (offset >= m_size)
            return;
        const size_t count = size_t(std::min<uint64_t>(length, m_size - offset));
        m_file.Seek(int64_t(offset), ByteFile::SeekOrigin::begin);
        const size_t read = m_file.Read(m_data + offset, count);
        if (read != count)
            throw FileException(FileException::endOfFile, m_file.GetFilePath());
    }
    void FillAll() { Fill(0, m_size); }

    BinaryReader Reader() const { return BinaryReader(std::span<const uint8_t>(m_data, m_size)); }

private:
    DiskFile& m_file;
    size_t m_size;
    uint8_t* m_data = nullptr;
};

// The framework's report of a document that could not be opened: "%1" the file name,
// "%2" the cause.
constexpr int kIdsOpenFailedOnFile = 61697;

void ReportMetricsOpenFailure(const QString& path, const FileException& e)
{
    CurrentHost().MessageBox(KvFormatString(kIdsOpenFailedOnFile, QFileInfo(path).fileName(),
                                            FileErrorCauseText(e)),
                             KvHost::Buttons::Ok, KvHost::Icon::Error);
}

} // namespace

bool CKanvelDoc::OpenMetricsOnly(const QString& path)
{
    KvDocumentFrame& frame = CurrentDocumentFrame();
    // A gaiji font's file is refused with the gaiji messages, as the full open does.
    const bool eudcMode = frame.IsEudcMode() || path.endsWith(QLatin1String(".tte"), Qt::CaseInsensitive);
    const auto refuse = [](const QString& message) {
        CurrentHost().MessageBox(message);
        return false;
    };
    try {
        DiskFile disk(path, DiskFile::OpenMode::read);
        // The first bytes tell a font from any other file, before any room is taken
        // for the rest of it.
        std::array<uint8_t, sfnt_OffsetTable::kSize> head{};
        const BinaryReader headBytes(std::span(head.data(), disk.Read(head.data(), head.size())));
        DetectFontFileKind(headBytes);
        if (!m_bIsFont) {
            if (!eudcMode)
                return refuse(fontmsg::NotTrueType());
            return refuse(FileSignature(headBytes) == kTagOtto ? fontmsg::GaijiIsPostScript()
                                                               : fontmsg::GaijiNotTrueType());
        }
        if (disk.GetLength() > kMaxWholeFileBytes)
            throw FileException::WithCauseText(FileException::genericException, path,
                                               FileTooLargeCauseText(kMaxWholeFileBytes), EFBIG);
        SparseFileImage image(disk);
        const BinaryReader file = image.Reader();
        image.Fill(0, sfnt_OffsetTable::kSize);
        try {
            m_nChosenFont = 0;
            if (m_bIsCollection) {
                // The member is chosen from every member's name, and a damaged member
                // refuses the collection: that reads the whole file, as the full open.
                image.FillAll();
                ReadTtcHeader(file);
                const std::optional<QStringList> names = ReadCollectionMemberList(file);
                if (!names) {
                    CurrentHost().MessageBox(QStringLiteral("ファイルが壊れている可能性があります。"),
                                             KvHost::Buttons::Ok, KvHost::Icon::Information);
                    return false;
                }
                const int member = CurrentHost().ChooseCollectionMember(*names);
                if (member < 0)
                    return false;
                m_nChosenFont = IsValidIndex(member, m_ttcHeader.offsets.size()) ? member : 0;
            }
            const uint64_t position = m_bIsCollection ? m_ttcHeader.offsets[size_t(m_nChosenFont)] : 0;
            image.Fill(position, sfnt_OffsetTable::kSize);
            ReadOffsetTable(file);
            image.Fill(position + sfnt_OffsetTable::kSize,
                       uint64_t(std::min<int>(m_offsetTable.numTables, kMaxTableRecords)) * sfnt_TableRecord::kSize);
            ReadTableDirectory(file);
            const QString refusal = CheckTableDirectory(file);
            if (!refusal.isEmpty())
                return refuse(refusal);
        } catch (const FontFormatError&) {
            return refuse(fontmsg::FileMayBeBroken());
        }
        // Every table lies inside the file now.
        for (const TableSlot slot : {kSlotHead, kSlotHhea, kSlotOS2}) {
            if (HasTable(slot))
                image.Fill(TableRecord(slot).offset, TableRecord(slot).length);
        }
        try {
            // In the full open's order: OS/2's reader falls back on hhea's values.
            ReadHeadTable(file);
            ReadHheaTable(file);
            ReadOS2Table(file);
        } catch (const SharedDataBeyondReason&) {
            return refuse(fontmsg::FileMayBeBroken());
        } catch (const FontFormatError&) {
            return refuse(fontmsg::ReadError());
        }
    } catch (const FileException& e) {
        ReportMetricsOpenFailure(path, e);
        return false;
    } catch (const KvException&) {
        ReportMetricsOpenFailure(path, FileException(FileException::genericException, path));
        return false;
    } catch (const std::bad_alloc&) {
        ReportMetricsOpenFailure(path, FileException(FileException::genericException, path));
        return false;
    }
    return true;
}
