/*
 * Builds the bar that shows the current character with its codes and carries the history and
 * point-table buttons. Create names each child after its numeric id, and the later calls find the
 * children again by that name, so Create has to run before texts, button states or a jump handler
 * can take effect. Button clicks go to the bar's own handler or else to the command router, while
 * each text field offers copy and jump through its context menu.
 */
#include "shell/navigationpane.h"

#include "framework/commandids.h"
#include "framework/commandrouter.h"
#include "framework/panecontrols.h"
#include "platform/stringtable.h"
#include "shell/toolbarimages.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QStringList>

// --- CContextMenuStatic ------------------------------------------------------------------------

CContextMenuStatic::CContextMenuStatic(QWidget* parent) : QLabel(parent)
{
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

// Built at the first request and then reused; the label is the menu's parent and deletes it.
QMenu* CContextMenuStatic::ContextMenu()
{
    if (!m_pMenu) {
        m_pMenu = new QMenu(this);
        m_pMenu->setObjectName(QStringLiteral("355"));
        QAction* copy = m_pMenu->addAction(QStringLiteral("コピー(&C)"));
        copy->setObjectName(QString::number(kvcmd::kNavCopyText));
        QAction* jump = m_pMenu->addAction(QStringLiteral("文字一覧へジャンプ"));
        jump->setObjectName(QString::number(kvcmd::kNavJumpToCharTable));
        connect(copy, &QAction::triggered, this, [this] { CopyText(); });
        connect(jump, &QAction::triggered, this, [this] { JumpToTable(); });
    }
    return m_pMenu;
}

void CContextMenuStatic::contextMenuEvent(QContextMenuEvent* event)
{
    // popup returns at once while the menu is still open, so the menu has to outlive this handler;
    // keeping it in m_pMenu ensures that.
    ContextMenu()->popup(event->globalPos());
    event->accept();
}

void CContextMenuStatic::SetShown(const QString& text, const QPixmap& picture)
{
    if (!picture.isNull()) {
        // A QLabel drops its text when it gets a pixmap, so the text is kept here for ShownText
        // and copying, and given to screen readers as the accessible name.
        m_pictureText = text;
        setPixmap(picture);
        setAccessibleName(text);
    } else if (this->text() != text || !pixmap().isNull()) {
        setText(text);
    }
}

QString CContextMenuStatic::ShownText() const
{
    return pixmap().isNull() ? text() : m_pictureText;
}

void CContextMenuStatic::CopyText()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    QString t = ShownText();
    if (t.size() > 255) {
        // A surrogate pair is not cut in two.
        qsizetype n = 255;
        // If the 255th unit is the first half of a pair, 254 units are copied.
        if (t[n - 1].isHighSurrogate())
            --n;
        t.truncate(n);
    }
    clipboard->setText(t);
}

void CContextMenuStatic::JumpToTable()
{
    if (!m_jump)
        return;
    try {
        m_jump();
    } catch (...) {
        // reported where it failed; nothing passes the event loop
    }
}

// --- CKVLDialogBar -----------------------------------------------------------------------------

CKVLDialogBar::CKVLDialogBar(QWidget* parent) : QWidget(parent) {}

int CKVLDialogBar::ButtonImageSize(int dpiKind)
{
    return dpiKind >= 3 ? 32 : dpiKind == 2 ? 24 : 16;
}

// The string resource holds a long text, a line break and then the tip: "Opens a file\nOpen" gives
// "Open". Without a line break within the first 256 characters the tip is empty; a longer tip is
// cut to 79 characters.
QString CKVLDialogBar::ToolTipOf(int id)
{
    if (id == 0)
        return {};
    const QString text = KvLoadString(id).left(256);
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    return nl >= 0 ? text.mid(nl + 1).left(79) : QString();
}

bool CKVLDialogBar::Create(QWidget* parent, int windowId, bool gaijiMode, const QString& gaijiFaceName, int dpiKind)
{
    // setParent hides a widget, so it is called only when the parent really changes.
    if (parent && parentWidget() != parent)
        setParent(parent);
    setObjectName(QString::number(windowId));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    const int size = ButtonImageSize(dpiKind);
    for (const int id :
         {kvcmd::kViewPointTable, kvcmd::kHistoryBack, kvcmd::kHistoryForward, kvcmd::kHistoryRecent}) {
        auto* b = new CMFCButtonForMDIPaneDialog(this);
        b->setObjectName(QString::number(id));
        b->setIcon(ToolbarIcon(id));
        b->setIconSize(QSize(size, size));
        b->setToolTip(ToolTipOf(id));
        b->setStyleSheet(QStringLiteral("QToolButton { background: rgb(240, 240, 240); border: none; padding: 2px; }"
                                        "QToolButton:hover { background: rgb(220, 228, 245); }"));
        // The id is captured by value, since the loop variable is gone by the time of a click. An
        // installed handler replaces the router, and exceptions stop here because they must not
        // pass through Qt's event loop.
        connect(b, &QToolButton::clicked, this, [this, id] {
            try {
                if (m_onCommand)
                    m_onCommand(id);
                else
                    CommandRouter().Execute(id);
            } catch (...) {
            }
        });
        row->addWidget(b);
    }
    row->addSpacing(8);
    // The character, then its three codes after their captions.
    const char* const captions[] = {nullptr, "ＳＪＩＳ", "ＪＩＳ", "Unicode"};
    // The captions are indexed by the distance from kCharStatic, so the id range and the four
    // entries have to change together. The null first entry leaves the character itself without a
    // caption.
    for (int id = kCharStatic; id <= 1006; ++id) {
        if (const char* caption = captions[id - kCharStatic]) {
            auto* label = new QLabel(QString::fromUtf8(caption), this);
            label->setObjectName(QStringLiteral("caption%1").arg(id));
            row->addWidget(label);
            row->addSpacing(2);
        }
        auto* s = new CContextMenuStatic(this);
        s->setObjectName(QString::number(id));
        s->setTextInteractionFlags(Qt::NoTextInteraction);
        s->setToolTip(ToolTipOf(id));
        s->setFrameShape(QFrame::StyledPanel);
        s->setFrameShadow(QFrame::Sunken);
        s->setAlignment(Qt::AlignCenter);
        if (id == kCharStatic) {
            QFont f = s->font();
            f.setPointSize(f.pointSize() + 5);
            if (gaijiMode && !gaijiFaceName.isEmpty())
                f.setFamily(gaijiFaceName.left(31));
            s->setFont(f);
            s->setMinimumWidth(40);
        } else {
            // Wide enough for a code of six digits; a code with its selector widens it.
            s->setMinimumWidth(s->fontMetrics().horizontalAdvance(QStringLiteral("10FFFF")) + 10);
            s->setContentsMargins(4, 0, 4, 0);
        }
        row->addWidget(s);
        row->addSpacing(id == kCharStatic ? 10 : 6);
    }
    // setChecked does nothing on a button that is not checkable, so SetNavigationState depends on
    // this.
    if (CMFCButtonForMDIPaneDialog* grid = Button(kvcmd::kViewPointTable))
        grid->setCheckable(true);
    row->addStretch(1);
    return true;
}

// Null before Create or for an unknown id, so callers test the result.
CContextMenuStatic* CKVLDialogBar::Static(int id) const
{
    return findChild<CContextMenuStatic*>(QString::number(id));
}

CMFCButtonForMDIPaneDialog* CKVLDialogBar::Button(int id) const
{
    return findChild<CMFCButtonForMDIPaneDialog*>(QString::number(id));
}

void CKVLDialogBar::SetTexts(const QString& character, const QString& code1, const QString& code2, const QString& code3,
                             const QPixmap& characterPicture)
{
    const QString texts[] = {character, code1, code2, code3};
    // Only the first field, the character, can take a picture; the codes get a null pixmap and so
    // appear as text.
    for (int i = 0; i < 4; ++i) {
        if (CContextMenuStatic* s = Static(kCharStatic + i))
            s->SetShown(texts[i], i == 0 ? characterPicture : QPixmap());
    }
}

// Touches a button only where its state differs. setChecked does not emit clicked, so showing the
// grid state here does not run the button's command again.
void CKVLDialogBar::SetNavigationState(bool canGoBack, bool canGoForward, bool hasRecent, bool gridShown)
{
    const std::pair<int, bool> enabled[] = {{kvcmd::kHistoryBack, canGoBack},
                                            {kvcmd::kHistoryForward, canGoForward},
                                            {kvcmd::kHistoryRecent, hasRecent}};
    for (const auto& [id, on] : enabled) {
        if (CMFCButtonForMDIPaneDialog* b = Button(id); b && b->isEnabled() != on)
            b->setEnabled(on);
    }
    if (CMFCButtonForMDIPaneDialog* grid = Button(kvcmd::kViewPointTable); grid && grid->isChecked() != gridShown)
        grid->setChecked(gridShown);
}

// Joins the fields in id order and skips empty ones, so no double spaces arise: あ, 82A0, 2422 and
// 3042 give "あ 82A0 2422 3042", and without the second code "あ 82A0 3042". A character shown as a
// picture contributes its stored text.
QString CKVLDialogBar::Text() const
{
    QStringList parts;
    for (int id = kCharStatic; id <= 1006; ++id) {
        if (const CContextMenuStatic* s = Static(id); s && !s->ShownText().isEmpty())
            parts << s->ShownText();
    }
    return parts.join(QLatin1Char(' '));
}

// The bar keeps no copy of the handler for later, so a call before Create reaches no field and is
// lost.
void CKVLDialogBar::SetJumpHandler(const std::function<void()>& jump)
{
    for (int id = kCharStatic; id <= 1006; ++id) {
        if (CContextMenuStatic* s = Static(id))
            s->SetJumpHandler(jump);
    }
}
