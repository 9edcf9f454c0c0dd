#include "previewfuzzentry.h"

#include "chartable/glyphpreviewfaces.h"
#include "chartable/glyphpreviewwaku.h"
#include "platform/installedfonts.h"

#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <span>

namespace {

// The view of a new preview window at 96 dpi, below its toolbar.
constexpr int kPreviewFuzzViewWidth = 912;
constexpr int kPreviewFuzzViewHeight = 760;
// The character the frames that are not fixed follow: one the test font draws.
constexpr uint32_t kPreviewFuzzFollowedChar = 0x41;

const QString& PreviewFuzzFaceName()
{
    static const QString name = QStringLiteral("Kanvel Fuzz Planes");
    return name;
}

KvPreviewFaces& PreviewFuzzFaces()
{
    static KvPreviewFaces faces;
    return faces;
}

} // namespace

void SetPreviewFuzzFont(const char* fontPath)
{
    PreviewFuzzFaces().SetFaceFile(PreviewFuzzFaceName(), KvFontFaceRef{QString::fromUtf8(fontPath), 0});
}

int FuzzPreviewReader(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    ParseClipboardData(bytes);
    KvPreviewFrames frames;
    const int result = LoadPreviewData(bytes, frames);
    if (result != kPreviewOk)
        return result;

    // What the program copies of frames it read, it pastes again.
    for (auto& f : frames)
        f->m_bSelected = true;
    const QByteArray copied = BuildClipboardData(frames);
    if (ParseClipboardData({reinterpret_cast<const uint8_t*>(copied.constData()), size_t(copied.size())}).size()
        != frames.size())
        std::abort();

    // Every frame draws with the one test face: a face the file names is looked up
    // among the installed fonts, which is the font configuration's business.
    for (auto& f : frames) {
        f->AdoptDocumentFace(PreviewFuzzFaceName(), f->m_fontKind);
        f->FollowChar(kPreviewFuzzFollowedChar, 0);
    }
    QImage view(kPreviewFuzzViewWidth, kPreviewFuzzViewHeight, QImage::Format_RGB32);
    {
        QPainter painter(&view);
        DrawPreviewFrames(painter, view.rect(), frames, PreviewFuzzFaces());
    }

    // What the program writes of them, it reads again.
    const QByteArray saved = SavePreviewData(frames);
    KvPreviewFrames again;
    if (LoadPreviewData({reinterpret_cast<const uint8_t*>(saved.constData()), size_t(saved.size())}, again)
            != kPreviewOk
        || again.size() != frames.size())
        std::abort();
    return result;
}
