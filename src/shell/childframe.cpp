#include "shell/childframe.h"

#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "platform/host.h"
#include "platform/settingsstore.h"
#include "platform/ui/commandids.h"
#include "shell/fontdocument.h"
#include "shell/mainframe.h"
#include "shell/outlinewindows.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QImage>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kSectionChildFrame = QStringLiteral("ChildFrame");
const QString kWindowPos = QStringLiteral("WindowPos");

// Commands of the frame's navigation bar and its popup.
constexpr int kHistoryBack = 32840;
constexpr int kHistoryForward = 32841;
constexpr int kHistoryRecent = 32842;

CMainFrame* MainFrameOf(const QWidget* widget)
{
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<CMainFrame*>(w))
            return frame;
    }
    return nullptr;
}

}   // namespace

KvChildFramePlacement ParseChildFramePlacement(const QString& text)
{
    KvChildFramePlacement placement;
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return placement;
    bool ok[3] = {};
    const uint32_t show = parts[0].trimmed().toUInt(&ok[0]);
    const uint32_t width = parts[1].trimmed().toUInt(&ok[1]);
    const uint32_t height = parts[2].trimmed().toUInt(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2])
        return placement;
    placement.showState = show == 3 ? 3 : 1;
    // Sizes beyond any screen are read as none saved rather than as a huge window.
    placement.width = width > 100000 ? 0 : int(width);
    placement.height = height > 100000 ? 0 : int(height);
    if (placement.width != 0 && placement.width < 200)
        placement.width = 200;
    if (placement.height != 0 && placement.height < 100)
        placement.height = 100;
    return placement;
}

bool WallpaperFitWidth(int pictureWidth, int pictureHeight, int ascent, int descent, int16_t& advance)
{
    if (pictureHeight == 0 || pictureWidth <= 0)
        return false;
    const int64_t height = pictureHeight < 0 ? -int64_t(pictureHeight) : int64_t(pictureHeight);
    const int64_t width = int64_t(pictureWidth) * (int64_t(ascent) + int64_t(descent)) / height;
    advance = int16_t(std::clamp<int64_t>(width, 0, INT16_MAX));
    return true;
}

QString FormatChildFramePlacement(const KvChildFramePlacement& placement)
{
    return QStringLiteral("%1,%2,%3").arg(placement.showState).arg(placement.width).arg(placement.height);
}

// The edit view's place in the command chain.
class CChildFrame::ViewTarget final : public KvCommandTarget {
public:
    explicit ViewTarget(CKanvelView* view) : m_pView(view) {}
    bool OnCommand(int id) override { return m_pView && m_pView->OnCommand(id); }
    bool OnUpdate(KvCmdUI& ui) override
    {
        KvCommandUpdate state;
        if (!m_pView || !m_pView->OnUpdate(ui.Id(), state))
            return false;
        ui.Enable(state.enabled);
        ui.SetCheck(state.checked);
        if (!state.text.isEmpty())
            ui.SetText(state.text);
        return true;
    }

private:
    CKanvelView* m_pView;
};

CChildFrame::CChildFrame(KvFontDocument& document, int32_t viewIndex) : m_document(document)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The navigation bar.
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("navigationBar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    m_pGridCheck = new QCheckBox(QStringLiteral("数値テーブル"), bar);
    m_pBack = new QToolButton(bar);
    m_pBack->setArrowType(Qt::LeftArrow);
    m_pBack->setToolTip(QStringLiteral("戻る"));
    m_pBack->setStatusTip(QStringLiteral("１つ前に表示した文字を表示する"));
    m_pForward = new QToolButton(bar);
    m_pForward->setArrowType(Qt::RightArrow);
    m_pForward->setToolTip(QStringLiteral("進む"));
    m_pForward->setStatusTip(QStringLiteral("１つ後に表示した文字を表示する"));
    m_pRecent = new QToolButton(bar);
    m_pRecent->setArrowType(Qt::DownArrow);
    m_pRecent->setToolTip(QStringLiteral("最近表示した文字"));
    m_pRecent->setStatusTip(QStringLiteral("最近表示した文字を表示する"));
    m_pCharLabel = new QLabel(bar);
    barLayout->addWidget(m_pGridCheck);
    barLayout->addWidget(m_pBack);
    barLayout->addWidget(m_pForward);
    barLayout->addWidget(m_pRecent);
    barLayout->addSpacing(8);
    barLayout->addWidget(m_pCharLabel, 1);
    layout->addWidget(bar);
    connect(m_pGridCheck, &QCheckBox::clicked, this, [this] { ToggleGrid(); });
    connect(m_pBack, &QToolButton::clicked, this, [this] { HistoryBack(); });
    connect(m_pForward, &QToolButton::clicked, this, [this] { HistoryForward(); });
    connect(m_pRecent, &QToolButton::clicked, this, [this] { ShowRecentPopup(); });

    // The splitter: the numeric table's place (collapsed), then the edit view.
    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    m_pGridPane = new QWidget(m_pSplitter);
    m_pGridPane->setObjectName(QStringLiteral("numericTablePane"));
    m_pView = new CKanvelView(document.Doc(), viewIndex, m_pSplitter);
    m_pView->SetHost(this);
    m_pSplitter->addWidget(m_pGridPane);
    m_pSplitter->addWidget(m_pView);
    m_pSplitter->setCollapsible(0, true);
    m_pSplitter->setSizes({0, 1});
    layout->addWidget(m_pSplitter, 1);
    m_pViewTarget = std::make_unique<ViewTarget>(m_pView);
    document.AddView(m_pView);
    UpdateNavigationBar();
}

CChildFrame::~CChildFrame()
{
    if (m_pView)
        m_pView->SetHost(nullptr);
}

CChildFrame* CChildFrame::Create(QMdiArea* area, KvFontDocument& document, int32_t viewIndex)
{
    auto* frame = new CChildFrame(document, viewIndex);
    QMdiSubWindow* sub = area->addSubWindow(frame);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->installEventFilter(frame);
    const KvChildFramePlacement& placement = SharedPlacement();
    QSize size(placement.width > 0 ? placement.width : 480, placement.height > 0 ? placement.height : 400);
    // Before the main window is first laid out its client area has a placeholder
    // size; bounding by that would open the first character's window at a few pixels.
    const QSize client = area->viewport()->size();
    if (area->isVisible() && client.width() >= 200 && client.height() >= 100)
        size = size.boundedTo(client);
    sub->resize(size);
    sub->setMinimumHeight(100);
    if (placement.showState == 3)
        sub->showMaximized();
    else
        sub->show();
    area->setActiveSubWindow(sub);
    if (!frame->m_pView->isVisible())   // shown, the view has run its initial update
        frame->m_pView->OnInitialUpdate();
    frame->m_pView->setFocus();
    return frame;
}

KvDocument* CChildFrame::Document() const
{
    return &m_document;
}

KvCommandTarget* CChildFrame::ActiveView() const
{
    return m_pViewTarget.get();
}

QMdiSubWindow* CChildFrame::SubWindow() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

QWidget* CChildFrame::GetSplitterPane(int column) const
{
    if (column == 0)
        return m_pGridPane;
    if (column == 1)
        return m_pView;
    return nullptr;
}

void CChildFrame::SetGridPaneWidth(int width)
{
    if (!m_bGridShown)
        return;
    const int total = m_pSplitter->width();
    width = std::max(0, width);
    m_pSplitter->setSizes({width, std::max(0, total - width)});
}

int CChildFrame::GetShowState() const
{
    const QMdiSubWindow* sub = SubWindow();
    if (!sub)
        return -1;
    if (sub->isMinimized())
        return 2;
    return sub->isMaximized() ? 3 : 1;
}

KvChildFramePlacement& CChildFrame::SharedPlacement()
{
    static KvChildFramePlacement placement;
    return placement;
}

void CChildFrame::LoadPlacement()
{
    QString text;
    if (RegReadString(kSectionChildFrame, kWindowPos, text) && !text.isEmpty())
        SharedPlacement() = ParseChildFramePlacement(text);
}

void CChildFrame::SavePlacement()
{
    RegWriteString(kSectionChildFrame, kWindowPos, FormatChildFramePlacement(SharedPlacement()));
}

bool CChildFrame::eventFilter(QObject* watched, QEvent* event)
{
    QMdiSubWindow* sub = SubWindow();
    if (watched == sub && sub) {
        switch (event->type()) {
        case QEvent::WindowStateChange:
        case QEvent::Resize:
            if (sub->isVisible() && !sub->isMinimized()) {
                KvChildFramePlacement& placement = SharedPlacement();
                if (sub->isMaximized()) {
                    placement.showState = 3;
                } else {
                    placement.showState = 1;
                    placement.width = sub->width();
                    placement.height = sub->height();
                }
            }
            break;
        case QEvent::Close:
            if (sub->isMaximized())
                SharedPlacement().showState = 3;
            else if (!sub->isMinimized())
                SharedPlacement().showState = 1;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CChildFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
}

// --- Commands ------------------------------------------------------------------------

void CChildFrame::ToggleViewFlag(int32_t& flag)
{
    flag = flag ? 0 : 1;
    m_pView->viewport()->update();
}

bool CChildFrame::OnCommand(int id)
{
    using namespace kvcmd;
    switch (id) {
    case kFileWallpaper:
        ChooseWallpaper();
        return true;
    case kFileTemplateFont:
        ChooseTemplateFont();
        return true;
    case kViewScale:
        ToggleViewFlag(m_pView->bDispScale);
        return true;
    case kViewGrid:
        ToggleViewFlag(m_pView->bDispGridLine);
        return true;
    case kViewGuides:
        ToggleViewFlag(m_pView->m_bShowGuides);
        return true;
    case kViewWallpaper:
        if (!m_pView->m_background.isNull())
            ToggleViewFlag(m_pView->m_bShowBackground);
        return true;
    case kViewTemplateFont:
        ToggleViewFlag(m_pView->bDispTemplateFont);
        return true;
    case kViewPointTable:
        ToggleGrid();
        return true;
    case kHistoryBack:
        HistoryBack();
        return true;
    case kHistoryForward:
        HistoryForward();
        return true;
    case kHistoryRecent:
        ShowRecentPopup();
        return true;
    default:
        break;
    }
    if (id >= kRecentCharFirstId && id < kRecentCharFirstId + kRecentCharMaxItems) {
        OpenRecent(id);
        return true;
    }
    return false;
}

bool CChildFrame::OnUpdate(KvCmdUI& ui)
{
    using namespace kvcmd;
    switch (ui.Id()) {
    case kViewScale:
        ui.SetCheck(m_pView->bDispScale != 0);
        return true;
    case kViewGrid:
        ui.SetCheck(m_pView->bDispGridLine != 0);
        return true;
    case kViewGuides:
        ui.SetCheck(m_pView->m_bShowGuides != 0);
        return true;
    case kViewWallpaper:
        ui.Enable(!m_pView->m_background.isNull());
        ui.SetCheck(!m_pView->m_background.isNull() && m_pView->m_bShowBackground != 0);
        return true;
    case kViewTemplateFont:
        ui.SetCheck(m_pView->bDispTemplateFont != 0);
        return true;
    case kViewPointTable:
        ui.SetCheck(m_bGridShown);
        return true;
    case kHistoryBack:
        ui.Enable(m_history.CanGoBack());
        return true;
    case kHistoryForward:
        ui.Enable(m_history.CanGoForward());
        return true;
    case kHistoryRecent:
        ui.Enable(m_history.History().size() >= 2);
        return true;
    default:
        break;
    }
    return false;
}

void CChildFrame::ToggleGrid()
{
    m_bGridShown = !m_bGridShown;
    const int total = m_pSplitter->width();
    // The table itself is not built yet: its place gets a fixed share.
    const int width = m_bGridShown ? std::min(240, total / 3) : 0;
    m_pSplitter->setSizes({width, std::max(0, total - width)});
    m_pGridCheck->setChecked(m_bGridShown);
    m_pView->setFocus();
}

bool CChildFrame::ApplyWallpaper(const QImage& picture, bool fitWidth)
{
    m_pView->m_background = picture;
    if (picture.isNull()) {
        m_pView->viewport()->update();
        return false;
    }
    m_pView->m_bShowBackground = 1;
    m_pView->m_nBackgroundPlacement = 0;
    CKanvelDoc& doc = m_document.Doc();
    int16_t advance = 0;
    if (fitWidth && WallpaperFitWidth(picture.width(), picture.height(), doc.m_nAscent, doc.m_nDescent, advance)) {
        CCharData& c = m_pView->CurrentChar();
        c.m_nAdvanceWidth = advance;
        doc.SetAdvanceWidth(c.m_nGlyphIndex, uint16_t(advance));
        if (doc.m_prefs.bVertCenterIsHalfWidth)
            c.m_nVertCenter = int16_t(advance / 2);
        c.m_bModified = 1;   // the document counts as modified through it
        m_pView->PushUndoSnapshot(c);
    }
    m_pView->viewport()->update();
    return true;
}

void CChildFrame::ChooseWallpaper()
{
    const bool widthLocked = m_pView->CurrentChar().m_bWidthLock != 0;
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    dialog.setNameFilters({QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟ ﾌｧｲﾙ (*.bmp *.jpeg *.jpg *.jpe *.png)"),
                           QStringLiteral("BMP (*.bmp)"), QStringLiteral("JPEG (*.jpeg *.jpg *.jpe)"),
                           QStringLiteral("PNG (*.png)"), QStringLiteral("すべてのﾌｧｲﾙ (*)")});
    QCheckBox* fit = nullptr;
    if (!widthLocked) {
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            fit = new QCheckBox(QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟの幅に文字幅を合わせる(&W)"), &dialog);
            grid->addWidget(fit, grid->rowCount(), 0, 1, -1);
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().front();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        CurrentHost().MessageBox(QStringLiteral("ファイル%1のオープンに失敗しました。\n原因：%2")
                                     .arg(QFileInfo(path).fileName(), file.errorString()),
                                 KvHost::Buttons::Ok, KvHost::Icon::Error);
        return;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    QImage picture;
    if (!picture.loadFromData(file.readAll())) {
        const QString text = suffix == QLatin1String("png") ? QStringLiteral("PNGファイルの読み込みに失敗しました。")
                             : (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")
                                || suffix == QLatin1String("jpe"))
                                 ? QStringLiteral("JPEGファイルの読み込みに失敗しました。")
                                 : QStringLiteral("無効なファイルです。");
        CurrentHost().MessageBox(text, KvHost::Buttons::Ok, KvHost::Icon::Error);
        return;   // the previous wallpaper stays
    }
    ApplyWallpaper(picture, fit && fit->isChecked());
}

void CChildFrame::ChooseTemplateFont()
{
    bool ok = false;
    CKanvelDoc& doc = m_document.Doc();
    const QFont chosen = QFontDialog::getFont(&ok, QFont(doc.TemplateFont().lfFaceName), this, QString(),
                                              QFontDialog::DontUseNativeDialog | QFontDialog::ScalableFonts);
    if (!ok)
        return;
    doc.TemplateFont().lfFaceName = chosen.family();
    RegWriteString(QStringLiteral("Settings"), QStringLiteral("TemplateFontName"), chosen.family());
    m_pView->bDispTemplateFont = 1;
    for (CChildFrame* frame : OutlineFramesOf(m_document))
        frame->GetActiveOutlineView()->viewport()->update();
}

// --- History ---------------------------------------------------------------------------

void CChildFrame::CodeValues(const VIEWHISTRYDATA& entry, uint32_t& unicode, uint32_t& shiftJis) const
{
    const CKanvelDoc& doc = m_document.Doc();
    unicode = doc.CodeToUnicode(uint32_t(entry.code), entry.codeKind, doc.m_nFontKind);
    shiftJis = doc.CodeToShiftJIS(uint32_t(entry.code), entry.codeKind, doc.m_nFontKind);
}

bool CChildFrame::IsShownCharacter(const VIEWHISTRYDATA& entry) const
{
    const CCharData& c = m_pView->CurrentChar();
    const VIEWHISTRYDATA shown{c.m_nCode, c.m_nVariationSelector, c.m_nCodeType, c.m_bVertical};
    uint32_t u1 = 0, s1 = 0, u2 = 0, s2 = 0;
    CodeValues(entry, u1, s1);
    CodeValues(shown, u2, s2);
    return u1 == u2 && s1 == s2 && entry.variationSelector == shown.variationSelector
           && (entry.vertical != 0) == (shown.vertical != 0);
}

void CChildFrame::AddViewHistory(int32_t code, int32_t variationSelector, int32_t codeType, int32_t vertical)
{
    m_history.Add({code, variationSelector, codeType, vertical},
                  [this](const VIEWHISTRYDATA& e, uint32_t& u, uint32_t& s) { CodeValues(e, u, s); });
    UpdateNavigationBar();
}

void CChildFrame::OpenHistoryEntry(const VIEWHISTRYDATA& entry)
{
    m_bNavigating = true;
    OpenCharInEditor(m_document, false, {entry.code, entry.variationSelector, entry.codeKind, entry.vertical != 0}, this);
    m_bNavigating = false;
    m_history.AddRecent(entry, [this](const VIEWHISTRYDATA& e, uint32_t& u, uint32_t& s) { CodeValues(e, u, s); });
    UpdateNavigationBar();
}

void CChildFrame::HistoryBack()
{
    VIEWHISTRYDATA entry;
    if (m_history.Back([this](const VIEWHISTRYDATA& e) { return IsShownCharacter(e); }, entry))
        OpenHistoryEntry(entry);
}

void CChildFrame::HistoryForward()
{
    VIEWHISTRYDATA entry;
    if (m_history.Forward([this](const VIEWHISTRYDATA& e) { return IsShownCharacter(e); }, entry))
        OpenHistoryEntry(entry);
}

std::vector<VIEWHISTRYMENU> CChildFrame::RecentMenuItems() const
{
    const CKanvelDoc& doc = m_document.Doc();
    m_recentMenu = BuildRecentMenu(
        m_history.Recent(),
        [&doc](const VIEWHISTRYDATA& e) {
            KvRecentLabelCodes codes;
            codes.unicode = doc.CodeToUnicode(uint32_t(e.code), e.codeKind, doc.m_nFontKind);
            codes.shiftJis = doc.CodeToShiftJIS(uint32_t(e.code), e.codeKind, doc.m_nFontKind);
            codes.jis = doc.CodeToJIS(uint32_t(e.code), e.codeKind, doc.m_nFontKind);
            return codes;
        },
        IsEudcMode());
    return m_recentMenu;
}

void CChildFrame::ShowRecentPopup()
{
    const std::vector<VIEWHISTRYMENU> items = RecentMenuItems();
    if (items.empty())
        return;
    QMenu menu(this);
    for (const VIEWHISTRYMENU& item : items) {
        QAction* action = menu.addAction(item.label);
        action->setData(item.commandId);
    }
    QAction* chosen = menu.exec(m_pRecent->mapToGlobal(QPoint(0, m_pRecent->height())));
    if (chosen)
        OpenRecent(chosen->data().toInt());
}

void CChildFrame::OpenRecent(int commandId)
{
    for (const VIEWHISTRYMENU& item : m_recentMenu) {
        if (item.commandId != commandId)
            continue;
        if (item.recentIndex < 0 || size_t(item.recentIndex) >= m_history.Recent().size())
            return;
        const VIEWHISTRYDATA entry = m_history.Recent()[size_t(item.recentIndex)];
        OpenCharInEditor(m_document, false, {entry.code, entry.variationSelector, entry.codeKind, entry.vertical != 0},
                         this);
        return;
    }
}

void CChildFrame::ShowViewState(int32_t viewIndex, bool fromHistory)
{
    if (viewIndex < 0 || size_t(viewIndex) >= m_document.Doc().m_arrViewData.size())
        return;
    m_pView->SetViewDataIndex(viewIndex);
    m_pView->ClearPointSelection();
    if (!fromHistory && !m_bNavigating) {
        const CCharData& c = m_pView->CurrentChar();
        AddViewHistory(c.m_nCode, c.m_nVariationSelector, c.m_nCodeType, c.m_bVertical);
    }
    UpdateNavigationBar();
}

void CChildFrame::UpdateNavigationBar()
{
    m_pBack->setEnabled(m_history.CanGoBack());
    m_pForward->setEnabled(m_history.CanGoForward());
    m_pRecent->setEnabled(m_history.History().size() >= 2);
    m_pGridCheck->setChecked(m_bGridShown);
}

void CChildFrame::NotifyPeers() const
{
    const CCharData& c = m_pView->CurrentChar();
    NotifyCharShown({c.m_nCode, c.m_nVariationSelector, c.m_nCodeType, c.m_bVertical != 0}, false);
}

// --- Edit view host --------------------------------------------------------------------------

void CChildFrame::SetFrameTitleAndCodeBar(const KvViewTitleTexts& texts)
{
    if (windowTitle() != texts.title)
        setWindowTitle(texts.title);
    if (QMdiSubWindow* sub = SubWindow(); sub && sub->windowTitle() != texts.title)
        sub->setWindowTitle(texts.title);
    QString text = texts.character;
    text.replace(QStringLiteral("&&"), QStringLiteral("&"));
    QStringList parts{text};
    if (!texts.shiftJis.isEmpty())
        parts << QStringLiteral("SJIS:") + texts.shiftJis;
    if (!texts.jis.isEmpty())
        parts << QStringLiteral("JIS:") + texts.jis;
    if (!texts.unicode.isEmpty())
        parts << QStringLiteral("Unicode:") + texts.unicode;
    m_pCharLabel->setText(parts.join(QStringLiteral("  ")));
}

QString CChildFrame::NavigationText() const
{
    return m_pCharLabel->text();
}

void CChildFrame::SetStatusPaneTexts(const QString& text1, const QString& text2)
{
    if (CMainFrame* frame = MainFrameOf(this))
        frame->SetStatusPaneTexts(text1, text2);
}

bool CChildFrame::IsEudcMode() const
{
    const CMainFrame* frame = MainFrameOf(this);
    return frame && frame->m_bGaijiMode;
}

void CChildFrame::ReportError(const QString& text)
{
    KvEditViewHost::ReportError(text);
}
