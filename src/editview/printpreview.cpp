#include "editview/printpreview.h"

#include "editview/printpainter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// The page area: draws the current page, scaled to fit, when it is painted.
class KvPrintPreviewPage final : public QWidget {
public:
    explicit KvPrintPreviewPage(KvPrintPreviewDlg& owner) : QWidget(&owner), m_owner(owner)
    {
        setMinimumSize(300, 400);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    void Invalidate()
    {
        m_image = QImage();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().dark());
        if (m_owner.m_bFailed || m_owner.m_span.empty())
            return;
        const double aspect = double(m_owner.m_paper.paperHeight) / std::max(1, m_owner.m_paper.paperWidth);
        const int margin = 8;
        int w = width() - 2 * margin;
        int h = int(w * aspect);
        if (h > height() - 2 * margin) {
            h = height() - 2 * margin;
            w = int(h / aspect);
        }
        if (w <= 0 || h <= 0)
            return;
        if (m_image.isNull() || m_image.width() != w) {
            // No exception may leave a paint: a failure closes the preview later.
            try {
                m_image = m_owner.RenderPage(m_owner.m_nPage, w);
            } catch (...) {
                m_image = QImage();
                QTimer::singleShot(0, &m_owner,
                                   [o = &m_owner, failure = std::current_exception()] { o->OnPaintFailed(failure); });
                return;
            }
        }
        p.drawImage((width() - m_image.width()) / 2, (height() - m_image.height()) / 2, m_image);
    }

private:
    KvPrintPreviewDlg& m_owner;
    QImage m_image;
};

KvPrintPreviewDlg::KvPrintPreviewDlg(KvPrintPainter& painter, KvPrintPageSpan span, const KvPrinterMetrics& paper,
                                     QWidget* parent)
    : QDialog(parent), m_painter(painter), m_span(span), m_paper(paper), m_nPage(span.first)
{
    setObjectName(QStringLiteral("PrintPreview"));
    setWindowTitle(QStringLiteral("印刷プレビュー"));
    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    top->addLayout(bar);
    auto* print = new QPushButton(QStringLiteral("印刷(&P)"), this);
    print->setObjectName(QString::number(kPreviewPrint));
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QString::number(kPreviewClose));
    m_pPrev = new QPushButton(QStringLiteral("前ページ"), this);
    m_pPrev->setObjectName(QStringLiteral("PreviousPage"));
    m_pNext = new QPushButton(QStringLiteral("次ページ"), this);
    m_pNext->setObjectName(QStringLiteral("NextPage"));
    m_pPageLabel = new QLabel(this);
    m_pPageLabel->setObjectName(QStringLiteral("PageNumber"));
    for (QWidget* w : std::initializer_list<QWidget*>{print, m_pPrev, m_pNext, m_pPageLabel, close})
        bar->addWidget(w);
    bar->addStretch();
    m_pPage = new KvPrintPreviewPage(*this);
    top->addWidget(m_pPage, 1);
    resize(640, 860);

    connect(print, &QPushButton::clicked, this, [this] { done(kPreviewPrint); });
    connect(close, &QPushButton::clicked, this, [this] { done(kPreviewClose); });
    connect(m_pPrev, &QPushButton::clicked, this, [this] { ShowPage(m_nPage - 1); });
    connect(m_pNext, &QPushButton::clicked, this, [this] { ShowPage(m_nPage + 1); });
    UpdatePageLabel();
}

void KvPrintPreviewDlg::ShowPage(int pageNumber)
{
    if (m_span.empty())
        return;
    const int page = std::clamp(pageNumber, m_span.first, m_span.last);
    if (page == m_nPage)
        return;
    m_nPage = page;
    UpdatePageLabel();
    m_pPage->Invalidate();
}

void KvPrintPreviewDlg::UpdatePageLabel()
{
    const bool any = !m_span.empty();
    m_pPageLabel->setText(any ? QStringLiteral("%1 / %2").arg(m_nPage).arg(m_span.last) : QString());
    m_pPrev->setEnabled(any && m_nPage > m_span.first);
    m_pNext->setEnabled(any && m_nPage < m_span.last);
}

QImage KvPrintPreviewDlg::RenderPage(int pageNumber, int width) const
{
    const double pixelsPerUnit = double(width) / std::max(1, m_paper.paperWidth);
    QImage image(width, std::max(1, int(m_paper.paperHeight * pixelsPerUnit)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.scale(pixelsPerUnit, pixelsPerUnit);
    p.translate(m_paper.offsetX, m_paper.offsetY);   // the printable area's corner
    ++m_nRendered;
    m_painter.PaintPage(p, pageNumber);
    return image;
}

void KvPrintPreviewDlg::OnPaintFailed(std::exception_ptr failure)
{
    if (m_bFailed)
        return;
    m_bFailed = true;
    if (m_failure)
        m_failure(failure);
    done(kPreviewClose);
}
