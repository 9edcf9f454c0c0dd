// gen_preview_seeds [FOLDER]: writes the seed corpus of the preview reader's fuzz
// target (tests/fuzz/corpus_preview by default) with the program's own file writer:
// the window's default frames, fixed frames of characters the test font draws, the
// limits' edges, and clipboard data. Run by hand after changing it; the seeds are
// committed.

#include "chartable/glyphpreviewwaku.h"

#include <QFile>

#include <cstdio>

namespace {

bool WriteSeed(const QString& folder, const char* name, const QByteArray& bytes)
{
    QFile file(folder + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    std::printf("%s: %lld bytes\n", qPrintable(file.fileName()), static_cast<long long>(bytes.size()));
    return true;
}

std::unique_ptr<CPreview1CodeMultiSizeWaku> MultiSize(bool vertical, int x, int y, std::vector<uint16_t> sizes)
{
    auto f = std::make_unique<CPreview1CodeMultiSizeWaku>();
    f->m_x = x;
    f->m_y = y;
    f->m_bVertical = vertical;
    f->m_sizes = std::move(sizes);
    f->SetChar(0x41, 0);
    f->AdoptDocumentFace(QStringLiteral("Planes"), 0);
    return f;
}

std::unique_ptr<CPreview1SizeMultiCodeWaku> MultiCode(bool vertical, QRect rect, uint16_t points,
                                                      std::vector<tagGLYPHPREVIEWCHAR> chars, bool fixed)
{
    auto f = std::make_unique<CPreview1SizeMultiCodeWaku>();
    f->SetRect(rect);
    f->m_bVertical = vertical;
    f->m_pointSize = points;
    f->m_chars = std::move(chars);
    f->m_bFixed = fixed;
    f->AdoptDocumentFace(QStringLiteral("Planes"), 0);
    return f;
}

// The four frames a new window starts with.
KvPreviewFrames DefaultFrames()
{
    KvPreviewFrames frames;
    frames.push_back(MultiSize(false, 192, 8, CPreview1CodeMultiSizeWaku::DefaultSizes()));
    frames.push_back(MultiSize(true, 8, 8, CPreview1CodeMultiSizeWaku::DefaultSizes()));
    frames.push_back(MultiCode(false, QRect(192, 200, 396, 490), 72, {{0x41, 0, 0}}, false));
    frames.push_back(MultiCode(true, QRect(600, 200, 264, 490), 72, {{0x41, 0, 0}}, false));
    return frames;
}

} // namespace

int main(int argc, char** argv)
{
    const QString folder = QString::fromLocal8Bit(argc > 1 ? argv[1] : KANVEL_FUZZ_SOURCE_DIR "/corpus_preview");
    bool ok = WriteSeed(folder, "valid_default.prev", SavePreviewData(DefaultFrames()));
    ok &= WriteSeed(folder, "valid_empty.prev", SavePreviewData({}));

    // Fixed frames of the test font's characters: a sequence, line feeds, a
    // character of plane 2, a frame left of the view and one taller than it.
    KvPreviewFrames fixed;
    fixed.push_back(MultiCode(false, QRect(-20, 8, 300, 120), 36,
                              {{0x41, 0, 0}, {0x4E00, 0xE0100, 0}, {10, 0, 0}, {0x20000, 0, 0}, {0x4E01, 0, 0},
                               {13, 0, 0}, {0, 0, 0}, {0x100000, 0, 0}},
                              true));
    fixed.push_back(MultiCode(true, QRect(400, 0, 120, 2000), 5, std::vector<tagGLYPHPREVIEWCHAR>(40, {0x4E00, 0, 0}),
                              true));
    auto one = MultiSize(false, 600, 600, {999, 5, 128});
    one->m_bFixed = true;
    one->SetChar(0x4E00, 0xE0100);
    fixed.push_back(std::move(one));
    ok &= WriteSeed(folder, "valid_fixed.prev", SavePreviewData(fixed));

    // The drawing limit reached by one frame of every size the dialog takes up to it.
    std::vector<uint16_t> sizes;
    int64_t points = 0;
    for (int s = kPreviewMinPoints; points + s <= kPreviewMaxDrawnPoints; ++s) {
        sizes.push_back(uint16_t(s));
        points += s;
    }
    KvPreviewFrames many;
    many.push_back(MultiSize(false, 0, 0, sizes));
    ok &= WriteSeed(folder, "valid_points_at_limit.prev", SavePreviewData(many));

    // Clipboard data of the default frames (the file reader refuses it).
    KvPreviewFrames copied = DefaultFrames();
    for (auto& f : copied)
        f->m_bSelected = true;
    ok &= WriteSeed(folder, "clipboard_default.bin", BuildClipboardData(copied));
    return ok ? 0 : 1;
}
