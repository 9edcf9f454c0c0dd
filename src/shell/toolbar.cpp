/*
 * Builds the program's tool bars on top of QToolBar, with the command id kept as each button
 * action's object name, so that buttons are found by turning that name back into a number. The
 * base class settles when tool tips show and manages optional buttons through proxy actions that
 * mirror a command without moving it in the menus. The bars with special behaviour add their own
 * layout or press handling: two-column panels with a child window, corner presses that open a
 * drop-down, zoom controls and a floating palette. The main frame and the labeler are static and
 * shared by the bars. Filters and corner marks attach to button widgets, so the buttons have to be
 * in the bar first.
 */
#include "shell/toolbar.h"

#include "framework/commandids.h"
#include "shell/toolbarbuttons.h"
#include "shell/zoomtable.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVariant>

namespace {

QPointer<QWidget>& MainFrame()
{
    // A QPointer turns null by itself when the frame is destroyed, so the tool-tip rule never
    // compares against a dead window.
    static QPointer<QWidget> frame;
    return frame;
}

bool IsOneOf(const QWidget* w, std::initializer_list<const QWidget*> list)
{
    if (!w)
        return false;
    for (const QWidget* c : list) {
        // A null entry in the list is skipped, so a bar without a parent window adds no match.
        if (c && c == w)
            return true;
    }
    return false;
}

// A tool button that shows the corner mark of its drop-down.
class KvCornerMarkFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    // The filter steps aside while it sends the paint event again; left installed, it would catch
    // its own event and recurse without end. It returns true because the button has been painted
    // by then and must not be painted over the mark.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* button = static_cast<QWidget*>(watched);
            // Let the button paint itself first, then add the mark over it.
            watched->removeEventFilter(this);
            QApplication::sendEvent(watched, event);
            watched->installEventFilter(this);
            QPainter p(button);
            p.setRenderHint(QPainter::Antialiasing);
            const QRect r = button->rect();
            // The mark is a sixth of the button's width but at least 3 pixels. A button of 24 by
            // 22 gives 4, so the triangle has the corners (22,16), (22,20) and (18,20); a width of
            // 12 would give 2 and is raised to 3.
            const int s = std::max(3, r.width() / 6);
            QPolygon tri;
            tri << QPoint(r.right() - 1, r.bottom() - s - 1) << QPoint(r.right() - 1, r.bottom() - 1)
                << QPoint(r.right() - s - 1, r.bottom() - 1);
            p.setPen(Qt::NoPen);
            p.setBrush(button->isEnabled() ? QColor(40, 40, 40) : QColor(160, 160, 160));
            p.drawPolygon(tri);
            return true;
        }
        return false;
    }
};

} // namespace

namespace {

constexpr char kOwnerProperty[] = "kvOwnerWindow";

// A real parent widget wins over the stored owner. Without either, or once the owner has been
// destroyed, the result is null, which the rule treats as no match.
const QWidget* ParentWindowOf(const QWidget& w)
{
    if (const QWidget* parent = w.parentWidget())
        return parent->window();
    return qobject_cast<const QWidget*>(w.property(kOwnerProperty).value<QPointer<QObject>>().data());
}

} // namespace

void SetOwnerWindow(QWidget& window, QWidget* owner)
{
    // Stored as a QPointer to QObject, the very type ParentWindowOf reads back; a different type
    // on one side could make the lookup come out null.
    window.setProperty(kOwnerProperty, QVariant::fromValue(QPointer<QObject>(owner)));
}

bool ToolTipAllowed(KvToolTipRule rule, const QWidget* active, const QWidget* barFrame, const QWidget* mainFrame,
                    const QWidget* barParent)
{
    if (!active)
        return false;
    auto allowed = [&](const QWidget* w) {
        if (rule == KvToolTipRule::A)
            return IsOneOf(w, {barFrame, mainFrame, barParent});
        return IsOneOf(w, {barFrame, barParent});
    };
    if (allowed(active))
        return true;
    // Goes up one step only. With the character table active, the table itself is not in the list,
    // but its owner, the main frame, is, so rule A allows the tip. Under rule B the main frame
    // counts only where it is also the bar's frame or parent window.
    return allowed(ParentWindowOf(*active));
}

QRect DropDownHotArea(const QRect& r)
{
    // bottom() and right() are the last pixels inside the rectangle, hence the + 1. A button of 24
    // by 22 at (0,0) gives top 22 - 4 * 2 = 14 and left 24 - 4 * 2 = 16, a hot area of 8 by 8
    // pixels ending at (23,21). A side shorter than 5 pixels leaves the area empty.
    const int top = r.bottom() + 1 - (r.height() / 5) * 2;
    const int left = r.right() + 1 - (r.width() / 5) * 2;
    return QRect(QPoint(left, top), r.bottomRight());
}

// --- KvToolBar ---------------------------------------------------------------------------------

KvToolBar::KvToolBar(const QString& title, const KvToolBarOptions& options, QWidget* parent)
    : QToolBar(title, parent), m_options(options)
{
    // A bar the user may not close keeps no entry in the bars' context menu.
    if (!m_options.canBeClosed)
        toggleViewAction()->setVisible(false);
    // The toolkit shows tips only in the active window; the bars' own rule (above)
    // decides instead, so that they also show while another window of the program,
    // such as the character table, is active. A floating bar is its own window.
    setAttribute(Qt::WA_AlwaysShowToolTips);
}

void KvToolBar::SetMainFrame(QWidget* frame)
{
    MainFrame() = frame;
    // The tool-tip attribute is looked up on the window that holds the widget, which for a docked
    // bar is the frame, so setting it on the bar alone would not be enough.
    if (frame)
        frame->setAttribute(Qt::WA_AlwaysShowToolTips);
}

bool KvToolBar::ToolTipsAllowedNow() const
{
    // For a docked bar this is the main window; for a floating one it is the bar itself, and the
    // window it belongs to comes in through the parent.
    const QWidget* barFrame = window();
    const QWidget* parent = parentWidget() ? parentWidget()->window() : nullptr;
    return ToolTipAllowed(m_options.toolTips, QApplication::activeWindow(), barFrame, MainFrame().data(), parent);
}

void KvToolBar::actionEvent(QActionEvent* event)
{
    // The base class has to go first: it creates the button's widget, and widgetForAction would
    // find nothing before that. The filter installed here also feeds the eventFilter overrides of
    // derived bars.
    QToolBar::actionEvent(event);
    if (event->type() == QEvent::ActionAdded) {
        if (QWidget* w = widgetForAction(event->action()))
            w->installEventFilter(this);
    }
}

bool KvToolBar::eventFilter(QObject* watched, QEvent* event)
{
    // Tool tips only while one of the bar's own windows is active.
    if (event->type() == QEvent::ToolTip && !ToolTipsAllowedNow())
        return true;
    return QToolBar::eventFilter(watched, event);
}

std::vector<int> KvToolBar::CommandIds() const
{
    std::vector<int> ids;
    // A name that is not a number also reads as 0, so 0 stands for any entry without a command id,
    // not just for a separator.
    for (QAction* a : actions())
        ids.push_back(a->isSeparator() ? 0 : a->objectName().toInt());
    return ids;
}

QToolButton* KvToolBar::ButtonOf(int commandId) const
{
    for (QAction* a : actions()) {
        // The first action with the id decides. If its widget is not a QToolButton, the cast makes
        // the result null although the bar does hold the command.
        if (!a->isSeparator() && a->objectName().toInt() == commandId)
            return qobject_cast<QToolButton*>(widgetForAction(a));
    }
    return nullptr;
}

// --- Optional buttons ----------------------------------------------------------------------------

namespace {

KvToolBar::OptionalLabeler& Labeler()
{
    // One labeler serves every bar. While none is set, the menu falls back on the action's own
    // text.
    static KvToolBar::OptionalLabeler labeler;
    return labeler;
}

} // namespace

void KvToolBar::SetOptionalLabeler(OptionalLabeler labeler)
{
    Labeler() = std::move(labeler);
}

// The proxy copies the command's state now and on each change, and passes clicks back to the
// command. Visibility is left out on purpose of the copying, so an optional button can stay hidden
// while its command is visible. Each connection has the other action as its context, so it ends
// when either one is destroyed.
QAction* KvToolBar::ProxyFor(QAction* command, const QString& ownText)
{
    auto* proxy = new QAction(this);
    proxy->setObjectName(command->objectName());
    // Null, not empty, is what means "follow the command": an empty but non-null text would count
    // as the button's own.
    if (!ownText.isNull()) {
        proxy->setText(ownText);
        proxy->setToolTip(ownText);
    }
    auto follow = [proxy, command, ownText] {
        // Values are compared before they are set, so an unchanged command causes no change
        // signals and redraws on the bar. Icons have no equality operator, so their cache keys
        // stand in for it.
        if (proxy->icon().cacheKey() != command->icon().cacheKey())
            proxy->setIcon(command->icon());
        if (ownText.isNull() && proxy->text() != command->text())
            proxy->setText(command->text());
        if (ownText.isNull() && proxy->toolTip() != command->toolTip())
            proxy->setToolTip(command->toolTip());
        if (proxy->statusTip() != command->statusTip())
            proxy->setStatusTip(command->statusTip());
        if (proxy->isCheckable() != command->isCheckable())
            proxy->setCheckable(command->isCheckable());
        if (proxy->isChecked() != command->isChecked())
            proxy->setChecked(command->isChecked());
        if (proxy->isEnabled() != command->isEnabled())
            proxy->setEnabled(command->isEnabled());
    };
    follow();
    connect(command, &QAction::changed, proxy, follow);
    // A click on a checkable proxy flips the proxy's own mark before this runs. If the command
    // then keeps its state, it sends no change signal, so follow is called here to bring the proxy
    // back in line.
    connect(proxy, &QAction::triggered, command, [command, follow] {
        command->trigger();
        follow();
    });
    return proxy;
}

QAction* KvToolBar::AddButtonReading(QAction* command, const QString& text)
{
    QAction* proxy = ProxyFor(command, text);
    addAction(proxy);
    return proxy;
}

QAction* KvToolBar::AddOptionalButton(QAction* command)
{
    QAction* proxy = ProxyFor(command, QString());
    proxy->setProperty("kvOptional", true);
    // Hidden before it is added, so the button does not flash up in a visible bar.
    proxy->setVisible(false);
    addAction(proxy);
    return proxy;
}

QAction* KvToolBar::OptionalAction(int commandId) const
{
    for (QAction* a : actions()) {
        if (a->property("kvOptional").toBool() && a->objectName().toInt() == commandId)
            return a;
    }
    return nullptr;
}

std::vector<int> KvToolBar::OptionalButtons() const
{
    std::vector<int> ids;
    for (QAction* a : actions()) {
        if (a->property("kvOptional").toBool())
            ids.push_back(a->objectName().toInt());
    }
    return ids;
}

bool KvToolBar::IsOptionalButtonShown(int commandId) const
{
    const QAction* a = OptionalAction(commandId);
    return a && a->isVisible();
}

void KvToolBar::ShowOptionalButton(int commandId, bool show)
{
    // Ids that are not optional buttons of this bar are ignored, and separators are tidied only
    // after a real change.
    if (QAction* a = OptionalAction(commandId); a && a->isVisible() != show) {
        a->setVisible(show);
        TidySeparators();
    }
}

// Holds back each separator until a shown button follows it. For button, separator, separator,
// hidden button, separator, button, the first two separators are hidden in turn as the next one
// replaces them, and the third is shown. Leading separators are hidden at once and a trailing one
// after the loop.
void KvToolBar::TidySeparators()
{
    // A separator shows only between two shown buttons.
    QAction* pending = nullptr;
    bool buttonBefore = false;
    for (QAction* a : actions()) {
        if (a->isSeparator()) {
            if (pending)
                pending->setVisible(false);
            pending = buttonBefore ? a : nullptr;
            if (!pending)
                a->setVisible(false);
            continue;
        }
        if (!a->isVisible())
            continue;
        if (pending) {
            pending->setVisible(true);
            pending = nullptr;
        }
        buttonBefore = true;
    }
    if (pending)
        pending->setVisible(false);
}

void KvToolBar::HideOptionalButtons()
{
    for (const int id : OptionalButtons())
        ShowOptionalButton(id, false);
}

void KvToolBar::FillButtonsMenu(QMenu* menu)
{
    for (const int id : OptionalButtons()) {
        const QString text = Labeler() ? Labeler()(id) : OptionalAction(id)->text();
        if (text.isEmpty())
            continue;
        QAction* item = menu->addAction(text);
        item->setObjectName(QString::number(id));
        item->setCheckable(true);
        // The mark is set before the signal is connected, so filling the menu does not itself show
        // or hide buttons.
        item->setChecked(IsOptionalButtonShown(id));
        connect(item, &QAction::toggled, this, [this, id](bool on) { ShowOptionalButton(id, on); });
    }
    if (!menu->isEmpty())
        menu->addSeparator();
    QAction* reset = menu->addAction(QStringLiteral("ツール バーのリセット(&R)"));
    reset->setObjectName(QStringLiteral("reset"));
    connect(reset, &QAction::triggered, this, &KvToolBar::HideOptionalButtons);
}

void KvToolBar::contextMenuEvent(QContextMenuEvent* event)
{
    // A bar with nothing optional leaves the event to the base class, so the usual context menu
    // handling of the main window can take it.
    if (OptionalButtons().empty()) {
        QToolBar::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    QMenu* buttons = menu.addMenu(QStringLiteral("ボタンの表示/非表示(&A)"));
    FillButtonsMenu(buttons);
    // The main window's list of bars follows.
    if (auto* frame = qobject_cast<QMainWindow*>(window())) {
        if (QMenu* bars = frame->createPopupMenu()) {
            menu.addSeparator();
            for (QAction* a : bars->actions())
                menu.addAction(a);
            // The caller owns the menu from createPopupMenu. As a child of the local menu it lives
            // as long as its borrowed actions are on display and goes away with it.
            bars->setParent(&menu);
        }
    }
    menu.exec(event->globalPos());
    event->accept();
}

namespace {

// Alt customisation is always the opposite of locked here, so no bar made through this helper can
// have both.
KvToolBarOptions Opts(bool locked, bool canBeClosed, KvToolTipRule rule = KvToolTipRule::A)
{
    KvToolBarOptions o;
    o.locked = locked;
    o.altCustomize = !locked;
    o.canBeClosed = canBeClosed;
    o.toolTips = rule;
    return o;
}

} // namespace

// The main, file and edit bars let the user rearrange buttons, while the retouch bar is locked.
// None of the four can be closed, so the base constructor hides their entries in the list of bars.
CMainToolBar::CMainToolBar(const QString& title, QWidget* parent) : KvToolBar(title, Opts(false, false), parent) {}
CFileToolBar::CFileToolBar(const QString& title, QWidget* parent) : KvToolBar(title, Opts(false, false), parent) {}
CEditToolBar::CEditToolBar(const QString& title, QWidget* parent) : KvToolBar(title, Opts(false, false), parent) {}
CRetouchToolBar::CRetouchToolBar(const QString& title, QWidget* parent) : KvToolBar(title, Opts(true, false), parent) {}
// --- CSubitemToolBar ---------------------------------------------------------------------------

KvSubitemLayout SubitemToolBarLayout(const QSize& client, const QSize& button, int buttonCount, int marginX,
                                     int marginY, int subitemHeight)
{
    KvSubitemLayout out;
    const int perRow = 2;
    // Rounds up, so an odd last button gets a row to itself: five buttons make (5 + 1) / 2 = 3
    // rows.
    const int rows = buttonCount > 0 ? (buttonCount + perRow - 1) / perRow : 0;
    for (int i = 0; i < buttonCount; ++i) {
        const int row = i / perRow, column = i % perRow;
        out.buttons.emplace_back(marginX + column * button.width(), marginY + row * button.height(), button.width(),
                                 button.height());
    }
    const int rowsBottom = marginY + rows * button.height();
    if (rowsBottom < client.height())
        out.subitem = QRect(marginX, rowsBottom + marginY, std::max(0, client.width() - 2 * marginX), subitemHeight);
    // The size asked for does not depend on the client's size, which lets the panel settle after
    // one resize. Five buttons of 24 by 22 with margins 7 and 5 and a sub-item height of 65 end at
    // 5 + 66 = 71, put the sub-item window at y 76 and ask for 62 by 141.
    out.size = QSize(perRow * button.width() + 2 * marginX, subitemHeight + 2 * marginY + rows * button.height());
    return out;
}

namespace {

// The panel of a CSubitemToolBar: it places its buttons and sub-item window itself.
class KvSubitemPanel final : public QWidget {
public:
    KvSubitemPanel(CSubitemToolBar& bar, QWidget* parent) : QWidget(parent), m_bar(bar) {}
    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return m_hint; }
    void SetHint(const QSize& hint)
    {
        // Relayout calls this and a new hint can resize the panel, which calls Relayout again; the
        // comparison ends that circle once the hint stays the same.
        if (hint != m_hint) {
            m_hint = hint;
            updateGeometry();
        }
    }

protected:
    void resizeEvent(QResizeEvent*) override { m_bar.Relayout(); }

private:
    CSubitemToolBar& m_bar;
    QSize m_hint;
};

// Scales a length given for 96 dots per inch, cutting off fractions: 7 becomes 8 at 120. A
// resolution that is not positive leaves the value as it is.
int Scaled(const QWidget* w, int value, bool horizontal)
{
    const int dpi = horizontal ? w->logicalDpiX() : w->logicalDpiY();
    return dpi > 0 ? value * dpi / 96 : value;
}

} // namespace

// The panel is the bar's single widget. The command buttons live inside it and not among the bar's
// actions, so ButtonOf and CommandIds do not find them.
CSubitemToolBar::CSubitemToolBar(const QString& title, QWidget* parent)
    : KvToolBar(title, Opts(true, true), parent), m_pPanel(new KvSubitemPanel(*this, this))
{
    addWidget(m_pPanel);
    Relayout();
}

QToolButton* CSubitemToolBar::AddCommand(QAction* action)
{
    auto* button = new QToolButton(m_pPanel);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setObjectName(action->objectName());
    m_buttons.push_back(button);
    Relayout();
    return button;
}

void CSubitemToolBar::SetSubitemWindow(QWidget* window)
{
    m_pSubitem = window;
    if (window) {
        // Giving a widget a new parent hides it, so it has to be shown again; Relayout then hides
        // it if there is no room below the buttons.
        window->setParent(m_pPanel);
        window->setObjectName(QString::number(kSubitemId));
        window->show();
    }
    Relayout();
}

void CSubitemToolBar::SetButtonSize(const QSize& size)
{
    m_buttonSize = size;
    Relayout();
}

int CSubitemToolBar::MarginX() const
{
    return Scaled(this, 7, true);
}

int CSubitemToolBar::MarginY() const
{
    return Scaled(this, 5, false);
}

int CSubitemToolBar::SubitemHeight() const
{
    return Scaled(this, 65, false);
}

// Runs after every change to buttons, button size or sub-item window, and on each resize of the
// panel. The layout returns one rectangle per button in the same order, which the shared index
// relies on.
void CSubitemToolBar::Relayout()
{
    const KvSubitemLayout layout = SubitemToolBarLayout(m_pPanel->size(), m_buttonSize, int(m_buttons.size()),
                                                        MarginX(), MarginY(), SubitemHeight());
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setGeometry(layout.buttons[i]);
    if (m_pSubitem) {
        m_pSubitem->setGeometry(layout.subitem);
        m_pSubitem->setVisible(!layout.subitem.isEmpty());
        m_pSubitem->update();
    }
    static_cast<KvSubitemPanel*>(m_pPanel)->SetHint(layout.size);
}
CToolBarEmbeddedBitmap::CToolBarEmbeddedBitmap(const QString& title, QWidget* parent)
    : KvToolBar(title, Opts(true, true), parent)
{
}
// Rule B: an active main frame brings up tips here only as the bar's own frame or its parent
// window.
CToolBarGlyphPreview::CToolBarGlyphPreview(const QString& title, QWidget* parent)
    : KvToolBar(title, Opts(true, true, KvToolTipRule::B), parent)
{
}

// --- CKVToolBar --------------------------------------------------------------------------------

CKVToolBar::CKVToolBar(const QString& title, QWidget* parent) : KvToolBar(title, Opts(true, false), parent) {}

// Call this once the buttons are in the bar, since an id without a button gets no mark. The
// property keeps a second call from installing another filter on the same button, and the filter
// belongs to the button and is deleted with it.
void CKVToolBar::SetDropDownCommands(std::vector<int> ids)
{
    m_dropDownIds = std::move(ids);
    for (const int id : m_dropDownIds) {
        if (QToolButton* b = ButtonOf(id); b && !b->property("kvCornerMark").toBool()) {
            b->installEventFilter(new KvCornerMarkFilter(b));
            b->setProperty("kvCornerMark", true);
        }
    }
}

// Checks the hot corner of each visible command button, marked or not. For a button of 24 by 22 at
// (48,0) the corner starts at (64,14): a press at (65,15) opens the drop-down, one at (60,15)
// returns false and stays a plain click.
bool CKVToolBar::HandlePress(const QPoint& barPos)
{
    for (QAction* a : actions()) {
        const int id = a->isSeparator() ? 0 : a->objectName().toInt();
        if (id == 0)
            continue;
        QWidget* w = widgetForAction(a);
        if (!w || !w->isVisible())
            continue;
        const QRect r = w->geometry();
        if (!DropDownHotArea(r).contains(barPos))
            continue;
        // A disabled button's press is not taken, so it goes on through normal handling.
        if (!a->isEnabled())
            return false;
        if (m_dropDown)
            m_dropDown(id, mapToGlobal(barPos));
        return true;
    }
    return false;
}

bool CKVToolBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only direct children of the bar qualify, because HandlePress compares the point with
        // widget geometry in the bar's own coordinates.
        if (w && w->parentWidget() == this && mouse->button() == Qt::LeftButton) {
            try {
                if (HandlePress(w->mapTo(this, mouse->position().toPoint())))
                    return true;   // the plain click does not happen
            } catch (...) {
                // An exception must not travel through Qt's event delivery, so it ends here and
                // the press counts as used.
                return true;
            }
        }
    }
    return KvToolBar::eventFilter(watched, event);
}

// --- CViewToolBar ------------------------------------------------------------------------------

CViewToolBar::CViewToolBar(const QString& title, QWidget* parent) : KvToolBar(title, Opts(false, false), parent)
{
    // Both controls belong to the bar from the start but appear in it only after AddZoomControls.
    m_pSlider = new CSliderButton(kvcmd::kZoomSlider, 0, this);
    m_pSlider->SetRange(0, KvZoomTable::kSliderMax);
    m_pCombo = new CToolBarComboBoxButton(kvcmd::kZoomCombo, this);
}

void CViewToolBar::AddZoomControls(QAction* before)
{
    // Both go in before the same action, so the zoom box ends up to the left of the slider. A null
    // action appends them at the end.
    insertAction(before, m_pCombo);
    insertAction(before, m_pSlider);
}

void CViewToolBar::RefreshZoomCombo()
{
    for (CToolBarComboBoxButton* b : CToolBarComboBoxButton::Buttons(kvcmd::kZoomCombo))
        b->RemoveAllItems();
}

void CViewToolBar::SetSliderZoom(int percent, int unitsPerEm)
{
    // The last percentage is remembered, so repeated idle updates do not keep setting the sliders
    // to the same position.
    if (unitsPerEm <= 0 || percent == m_nLastZoom)
        return;
    m_nLastZoom = percent;
    CSliderButton::SetPos(kvcmd::kZoomSlider, KvZoomTable::ZoomToSlider(percent, unitsPerEm));
}

void CViewToolBar::UpdateZoom(int unitsPerEm, int percent)
{
    if (unitsPerEm <= 0)
        return;
    for (CToolBarComboBoxButton* b : CToolBarComboBoxButton::Buttons(kvcmd::kZoomCombo)) {
        // A box in use is left alone, so the update does not replace what the user is choosing or
        // typing.
        if (b->IsBusy())
            continue;
        // Only an empty list is filled, which is why RefreshZoomCombo empties the boxes to have
        // the levels worked out again.
        if (b->Items().isEmpty()) {
            QStringList items;
            for (const int level : KvZoomTable::kLevels)
                items << QStringLiteral("%1%").arg(KvZoomTable::Converted(level, unitsPerEm));
            b->SetItems(items);
        }
        // A negative percentage means there is no zoom to show: the lists are still filled, but
        // text and sliders stay as they are.
        if (percent >= 0) {
            const QString text = QStringLiteral("%1%").arg(percent);
            if (b->Text() != text)
                b->SetText(text);
        }
    }
    if (percent >= 0)
        SetSliderZoom(percent, unitsPerEm);
}

// --- CSubToolBar -------------------------------------------------------------------------------

CSubToolBar::CSubToolBar(QWidget* parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint), m_pGrid(new QGridLayout(this))
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(1);
    m_pGrid->setContentsMargins(2, 2, 2, 2);
    m_pGrid->setSpacing(0);
}

void CSubToolBar::AddCommand(QAction* action)
{
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setFixedSize(m_buttonSize);
    button->setIconSize(m_buttonSize - QSize(6, 6));
    button->setObjectName(action->objectName());
    // The command runs, then the palette goes.
    connect(button, &QToolButton::clicked, this, [this] { hide(); });
    // A disabled button does not act on a press itself; the filter sees the press first and can
    // hide the palette.
    button->installEventFilter(this);
    m_buttons.push_back(button);
    Relayout();
}

void CSubToolBar::SetColumns(int columns)
{
    // At least one column, because Relayout and sizeHint divide by this number.
    m_nColumns = std::max(1, columns);
    Relayout();
}

void CSubToolBar::SetButtonSize(const QSize& size)
{
    m_buttonSize = size;
    for (QToolButton* b : m_buttons) {
        b->setFixedSize(size);
        b->setIconSize(size - QSize(6, 6));
    }
    Relayout();
}

// Takes the buttons out of the grid and puts them back by index: with 3 columns, button 4 goes to
// row 1, column 1. The fixed size comes last and follows the new number of rows.
void CSubToolBar::Relayout()
{
    for (QToolButton* b : m_buttons)
        m_pGrid->removeWidget(b);
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_pGrid->addWidget(m_buttons[i], int(i) / m_nColumns, int(i) % m_nColumns);
    setFixedSize(sizeHint());
}

QSize CSubToolBar::sizeHint() const
{
    // Rounds up to whole rows, and an empty palette still keeps one. Five buttons of 24 by 22 in 2
    // columns make 3 rows and 52 by 70 pixels, where the 4 is the grid's margin of 2 on both
    // sides.
    const int rows = m_buttons.empty() ? 1 : int((m_buttons.size() + size_t(m_nColumns) - 1) / size_t(m_nColumns));
    return QSize(m_buttonSize.width() * m_nColumns + 4, rows * m_buttonSize.height() + 4);
}

int CSubToolBar::ButtonAt(const QPoint& pos) const
{
    for (QToolButton* b : m_buttons) {
        if (b->geometry().contains(pos))
            return b->objectName().toInt();
    }
    return 0;
}

void CSubToolBar::FloatAt(const QPoint& globalPos)
{
    // Moved before it is shown, so it does not appear briefly at its previous place.
    move(globalPos);
    show();
    raise();
}

bool CSubToolBar::eventFilter(QObject* watched, QEvent* event)
{
    // A press on a disabled button hides the palette.
    if (event->type() == QEvent::MouseButtonPress) {
        if (auto* w = qobject_cast<QWidget*>(watched); w && !w->isEnabled()) {
            hide();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

bool CSubToolBar::event(QEvent* event)
{
    // The palette is a window of its own, and a button's prompt stops at its window:
    // it goes on to the window the palette belongs to, whose status bar shows the
    // prompts of all the other buttons.
    if (event->type() == QEvent::StatusTip && parentWidget()) {
        QCoreApplication::sendEvent(parentWidget(), event);
        return true;
    }
    return QFrame::event(event);
}

void CSubToolBar::mousePressEvent(QMouseEvent* event)
{
    // A press on no button, or on a disabled one (whose press comes here), hides the
    // palette.
    event->accept();
    hide();
}
