#include "editview/thickpenwnd.h"

#include "framework/miniframecaption.h"
#include "platform/settingsstore.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>

namespace {

const QString kSection = QStringLiteral("SetThickPenWnd");
const QString kPenSize = QStringLiteral("PenSize");
const QString kWindowPos = QStringLiteral("WindowPos");
const QString kObjectName = QStringLiteral("SetThickPenWnd");
constexpr QPoint kDefaultPos{50, 260};
constexpr QSize kClientSize{110, 30};

} // namespace

QStringList ThickPenEntryNames()
{
    return {QStringLiteral("極細"), QStringLiteral("中細"), QStringLiteral("細"), QStringLiteral("中"),
            QStringLiteral("太"),   QStringLiteral("中太"), QStringLiteral("極太")};
}

std::optional<QPoint> ParseThickPenWindowPos(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*([-+]?\\d+)\\s*,\\s*([-+]?\\d+)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool okX = false, okY = false;
    const int x = m.captured(1).toInt(&okX), y = m.captured(2).toInt(&okY);
    if (!okX || !okY)
        return std::nullopt;
    return QPoint(x, y);
}

QPoint KeepThickPenWndOnScreen(QPoint p, QSize size, const QRect& screen)
{
    int x = p.x(), y = p.y();
    const int right = screen.x() + screen.width(), bottom = screen.y() + screen.height();
    if (x + size.width() > right)
        x = right - size.width();
    if (y + size.height() > bottom)
        y = bottom - size.height();
    return {std::max(x, 0), std::max(y, 0)};
}

QSize ThickPenClientSize()
{
    // Wide enough for the caption to be read: its title beside the close button.
    QFont title = QGuiApplication::font();
    title.setPixelSize(KvMiniFrameCaption::Height() - 5);
    const QFontMetrics metrics(title);
    const int caption = metrics.horizontalAdvance(QStringLiteral("太鉛筆の設定")) + 8 + KvMiniFrameCaption::Height();
    return {std::max(kClientSize.width(), caption), kClientSize.height()};
}

int StoredThickPenEntry()
{
    uint32_t v = kThickPenDefaultEntry;
    if (!RegReadDWORD(kSection, kPenSize, v) || v >= uint32_t(ThickPenEntryNames().size()))
        return kThickPenDefaultEntry;
    return int(v);
}

CSetThickPenWnd::CSetThickPenWnd()
{
    setObjectName(kObjectName);
}

CSetThickPenWnd::~CSetThickPenWnd()
{
    try {
        StoreState();
    } catch (...) {
        // Losing the position is no reason to stop closing.
    }
}

bool CSetThickPenWnd::Create(QWidget* parent)
{
    if (m_bCreated)
        return true;
    // Its own mini frame, a caption and a close button: a window manager's frame may
    // carry a minimise button, which takes the whole program away with a tool window.
    setParent(parent, Qt::Tool | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("太鉛筆の設定"));
    setFixedSize(ThickPenClientSize() + QSize(0, KvMiniFrameCaption::Height()));
    auto* caption = new KvMiniFrameCaption(this, windowTitle());
    caption->setGeometry(0, 0, width(), KvMiniFrameCaption::Height());
    const int top = KvMiniFrameCaption::Height();

    QFont font(QStringLiteral("ＭＳ ゴシック"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(9);
    m_pLabel = new QLabel(QStringLiteral("太さ:"), this);
    m_pLabel->setObjectName(QStringLiteral("65535"));
    m_pLabel->setFont(font);
    m_pLabel->setGeometry(QRect(QPoint(10, 10 + top), QPoint(49, 39 + top)));
    m_pList = new QComboBox(this);
    m_pList->setObjectName(QString::number(kIdcThickPenList));
    m_pList->setFont(font);
    m_pList->addItems(ThickPenEntryNames());
    // The list's own height; the drop-down part opens below it.
    m_pList->setGeometry(50, 5 + top, 50, std::min(m_pList->sizeHint().height(), kClientSize.height() - 5));
    m_pList->setCurrentIndex(StoredThickPenEntry());

    QString stored;
    const std::optional<QPoint> pos = RegReadString(kSection, kWindowPos, stored) ? ParseThickPenWindowPos(stored)
                                                                                   : std::nullopt;
    QPoint topLeft = pos.value_or(kDefaultPos);
    QRect screen(0, 0, 1 << 20, 1 << 20);
    QMargins frame;
    if (parent) {
        topLeft = parent->mapToGlobal(topLeft);
        if (const QScreen* s = parent->screen())
            screen = s->virtualGeometry();
        // The window is kept on the screen before the window manager has framed it,
        // when its title bar and borders are not known yet: the main window's frame
        // stands in for them (a tool window's is no larger). Without it the title
        // bar would push the window off the bottom of the screen again, and the next
        // run would store that place once more.
        if (parent->isWindow())
            frame = FrameMarginsOf(*parent);
    } else if (const QScreen* s = QGuiApplication::primaryScreen()) {
        screen = s->virtualGeometry();
    }
    move(KeepThickPenWndOnScreen(topLeft, size().expandedTo(kClientSize).grownBy(frame), screen));
    m_bCreated = true;
    show();
    return true;
}

QMargins FrameMarginsOf(const QWidget& window)
{
    const QRect client = window.geometry(), whole = window.frameGeometry();
    return QMargins(client.left() - whole.left(), client.top() - whole.top(), whole.right() - client.right(),
                    whole.bottom() - client.bottom());
}

int CSetThickPenWnd::GetCurSel() const
{
    return m_pList ? m_pList->currentIndex() : -1;
}

void CSetThickPenWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CSetThickPenWnd::StoreState()
{
    if (!m_bCreated)
        return;
    QPoint topLeft = pos();
    if (QWidget* owner = parentWidget())
        topLeft = owner->mapFromGlobal(frameGeometry().topLeft());
    RegWriteString(kSection, kWindowPos, QStringLiteral("%1,%2").arg(topLeft.x()).arg(topLeft.y()));
    if (GetCurSel() >= 0)
        RegWriteDWORD(kSection, kPenSize, uint32_t(GetCurSel()));
}

CSetThickPenWnd* FindThickPenWnd(QWidget* mainFrame)
{
    return mainFrame ? mainFrame->findChild<CSetThickPenWnd*>(kObjectName, Qt::FindDirectChildrenOnly) : nullptr;
}

void OpenThickPenWnd(QWidget* mainFrame)
{
    if (CSetThickPenWnd* wnd = FindThickPenWnd(mainFrame)) {
        wnd->show();
        return;
    }
    auto* wnd = new CSetThickPenWnd;
    if (!wnd->Create(mainFrame))
        delete wnd;
}

bool ShowThickPenWnd(QWidget* mainFrame, bool show)
{
    CSetThickPenWnd* wnd = FindThickPenWnd(mainFrame);
    if (!wnd)
        return false;
    const bool was = wnd->isVisible();
    wnd->setVisible(show);
    return was;
}

int GetPenThickness(QWidget* mainFrame)
{
    const CSetThickPenWnd* wnd = FindThickPenWnd(mainFrame);
    return wnd ? wnd->GetCurSel() : -1;
}
