// glyphtool preview FONT FILE.prev CODE OUT.png [--dump]
//
// Loads a preview file as the glyph preview window does (a refusal prints the
// window's message and exits 1), lets the frames that are not fixed follow CODE (a
// Unicode code point in hexadecimal, "U+" allowed), and draws the view at 96 dpi into
// OUT.png, the frames in FONT's own face (taken from the file, not from what is
// installed); OUT.png is written aside and renamed. --dump prints each frame's fields
// and where its characters go.

#include "glyphtool.h"

#include "chartable/glyphpreviewfaces.h"
#include "chartable/glyphpreviewwaku.h"
#include "document/kanveldoc.h"
#include "platform/installedfonts.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

constexpr const char* kPreviewUsage = "preview FONT FILE.prev CODE OUT.png [--dump]";
// The view of a new preview window at 96 dpi, below its toolbar.
constexpr int kPreviewViewWidth = 912;
constexpr int kPreviewViewHeight = 760;

void DumpFrame(int index, CGlyphPreviewWaku& frame, const KvPreviewLayout& layout)
{
    std::printf("frame %d kind %d x %d y %d width %d height %d margin %d vertical %d otherfont %d charset %d "
                "fontkind %d face %s\n",
                index, frame.m_nKind, frame.m_x, frame.m_y, frame.m_width, frame.m_height, frame.m_margin,
                int(frame.m_bVertical), int(frame.m_bOtherFont), int(frame.m_charset), int(frame.m_fontKind),
                frame.m_faceName.toUtf8().constData());
    if (auto* one = dynamic_cast<CPreview1CodeMultiSizeWaku*>(&frame)) {
        QString sizes;
        for (uint16_t s : one->m_sizes)
            sizes += QString::number(s) + QLatin1Char(',');
        sizes.chop(1);
        std::printf("  sizes %s fixed %d code %04X selector %X reserved %d\n", sizes.toUtf8().constData(),
                    int(one->m_bFixed), one->m_code, one->m_selector, one->m_reserved);
    } else if (auto* multi = dynamic_cast<CPreview1SizeMultiCodeWaku*>(&frame)) {
        QString chars;
        for (const tagGLYPHPREVIEWCHAR& c : multi->m_chars)
            chars += c.selector ? QString::asprintf("%04X+%X ", c.code, c.selector) : QString::asprintf("%04X ", c.code);
        chars.chop(1);
        std::printf("  points %d athead %d fixed %d chars [%s] visible %d..%d\n", int(multi->m_pointSize),
                    int(multi->m_bInsertAtHead), int(multi->m_bFixed), chars.toUtf8().constData(), layout.first,
                    layout.last);
    }
    for (const KvPlacedChar& c : layout.chars)
        std::printf("  char %04X size %d at %d,%d advance %d line %d\n", c.code, c.points, c.x, c.y, c.advance,
                    c.line);
}

} // namespace

int RunPreview(const QStringList& arguments)
{
    QStringList args = arguments;
    const bool dump = args.removeAll(QStringLiteral("--dump")) > 0;
    if (args.size() != 4)
        return VerbUsage(kPreviewUsage);
    QString codeText = args[2];
    if (codeText.startsWith(QLatin1String("U+"), Qt::CaseInsensitive))
        codeText = codeText.mid(2);
    bool ok = false;
    const uint32_t code = codeText.toUInt(&ok, 16);
    if (!ok || code > 0x10FFFF)
        return VerbUsage(kPreviewUsage);

    const std::unique_ptr<CKanvelDoc> doc = OpenToolFont(args[0]);
    if (!doc)
        return 1;
    QFile file(args[1]);
    if (!OpenToolFile(file))
        return 1;
    if (file.size() > kMaxPreviewFileBytes) {
        std::fprintf(stderr, "%s\n", kPreviewBrokenText.toUtf8().constData());
        return 1;
    }
    const QByteArray data = file.readAll();
    KvPreviewFrames frames;
    const int result =
        LoadPreviewData({reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())}, frames);
    if (result != kPreviewOk) {
        std::fprintf(stderr, "%s\n", PreviewResultMessage(result).toUtf8().constData());
        return 1;
    }
    // The document's face is the font file itself here; frames of another face draw
    // with what the machine has installed under that name.
    const QString face = doc->FaceName();
    KvPreviewFaces faces;
    faces.SetFaceFile(face, KvFontFaceRef{args[0], 0});
    for (auto& f : frames) {
        if (!f->m_bOtherFont)
            f->AdoptDocumentFace(face, doc->m_nFontKind);
        f->FollowChar(code, 0);
    }
    QImage image(kPreviewViewWidth, kPreviewViewHeight, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);   // 96 dpi
    image.setDotsPerMeterY(3780);
    {
        QPainter painter(&image);
        DrawPreviewFrames(painter, image.rect(), frames, faces);
    }
    if (dump)
        for (size_t i = 0; i < frames.size(); ++i)
            DumpFrame(int(i), *frames[i], faces.Layout(*frames[i]));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        std::fprintf(stderr, "%s: the picture could not be encoded\n", args[3].toUtf8().constData());
        return 1;
    }
    if (!WriteToolFile(args[3], png))
        return 1;
    return 0;
}
