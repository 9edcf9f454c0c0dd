/*
 * Shows the characters related to one code point as a scrolling grid of cells, coloured by group,
 * and opens a character when its cell is clicked. The groups are built from the font document and
 * handed to the layout, which turns them into cell positions that scrolling, hit testing and
 * drawing share. The grid is a plain child widget whose painting, mouse and wheel events are
 * handled in the window's event filter. Display flags live in one settings object, which the bar,
 * the menu and the settings dialog change. After a change the order is measure the cells, fit the
 * columns, update the scroll bars, repaint.
 */
#include "chartable/bushurelationshipwnd.h"

#include "chartable/chartableinput.h"
#include "chartable/chartablesettingsdlg.h"
#include "chartable/glyphoutlinedraw.h"
#include "document/kanveldoc.h"
#include "document/relatedchars.h"
#include "framework/commandids.h"
#include "framework/dialogbuttons.h"
#include "framework/filedialog.h"
#include "framework/screendpi.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/host.h"
#include "platform/surrogates.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The cell colours of the groups, taken in turn (COLORREF order: 0x00BBGGRR).
const QColor kRelationshipGroupColours[6] = {
    QColor(255, 255, 224), QColor(224, 255, 255), QColor(255, 224, 224),
    QColor(224, 255, 224), QColor(224, 224, 255), QColor(255, 224, 255),
};

constexpr int kRelationshipWheelStep = 120;   // one row per notch of a classic wheel
// The size of the window's first opening, in cells; a saved placement replaces it later.
constexpr int kRelationshipInitialColumns = 10;
constexpr int kRelationshipInitialRows = 2;

// Menu 409's and the window's command ids.
constexpr int kRelCmdOnlyCreated = kvcmd::kRelatedOnlyCreated;
constexpr int kRelCmdDispCode = kvcmd::kRelatedDispCode;
constexpr int kRelCmdSaveList = kvcmd::kRelatedSaveList;
constexpr int kRelCmdCopyList = kvcmd::kRelatedCopyList;
constexpr int kRelCmdHelp = kvcmd::kHelp;

// The control's id, as decimal text, becomes the object name, so a control can be found by its
// number.
QCheckBox* RelationshipCheck(const QString& text, int id, bool on, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::number(id));
    box->setChecked(on);
    return box;
}

// A size box whose arrows and keys step within the sizes allowed, while any number
// typed stays as typed: OK refuses it with the range message instead of the box
// quietly putting back the value it had.
class RelationshipSizeBox final : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    // The box itself accepts a far wider range than the allowed sizes, so the steps are clamped
    // here. From a typed value beyond the maximum, one step down lands on the maximum or just
    // below it.
    void stepBy(int steps) override
    {
        setValue(std::clamp(value() + steps, KvRelationshipSettings::kMinSize, KvRelationshipSettings::kMaxSize));
        selectAll();
    }

protected:
    // The arrows go grey at the allowed limits instead of at the box's own range. A typed value
    // outside the limits keeps the arrow that leads back.
    StepEnabled stepEnabled() const override
    {
        StepEnabled enabled = StepNone;
        if (value() < KvRelationshipSettings::kMaxSize)
            enabled |= StepUpEnabled;
        if (value() > KvRelationshipSettings::kMinSize)
            enabled |= StepDownEnabled;
        return enabled;
    }
};

QSpinBox* RelationshipSizeSpin(int id, int value, QWidget* parent)
{
    auto* spin = new RelationshipSizeBox(parent);
    spin->setObjectName(QString::number(id));
    // The range is wide on purpose: with the real limits set here the box would not let a wrong
    // size stand until accept can report it.
    spin->setRange(-99999, 99999);
    spin->setValue(value);
    return spin;
}

// The sizes share the character table's range, and so its message.
static_assert(KvRelationshipSettings::kMinSize == kCharTableMinSize
              && KvRelationshipSettings::kMaxSize == kCharTableMaxSize);

} // namespace

// ---------------------------------------------------------------------------
// The settings dialog

CBushuRelationshipSetupDlg::CBushuRelationshipSetupDlg(const KvRelationshipSettings& values, QWidget* parent)
    : QDialog(parent), m_values(values)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("関連文字一覧 表示設定"));
    auto* form = new QFormLayout;
    // The numbers passed to these helpers are control ids and become the object names.
    m_fontSize = RelationshipSizeSpin(1074, values.nFontSize, this);
    m_sampleSize = RelationshipSizeSpin(1075, values.nSampleSize, this);
    form->addRow(QStringLiteral("文字サイズ(&Z)："), m_fontSize);
    form->addRow(QStringLiteral("サンプルサイズ(&A)："), m_sampleSize);
    m_onlyCreated = RelationshipCheck(QStringLiteral("作成済み文字のみ表示(&D)"), 1329, values.bDispOnlyCreatedChar, this);
    m_dispCode = RelationshipCheck(QStringLiteral("文字コードを表示(&O)"), 1330, values.bDispCode, this);
    m_sgClick = RelationshipCheck(QStringLiteral("シングルクリックで開く(&C)"), 1080, values.bSGClick, this);
    m_topMost = RelationshipCheck(QStringLiteral("常に手前に表示(&M)"), 1212, values.bTopMost, this);
    m_hides = RelationshipCheck(QStringLiteral("プログラムがアクティブでない時は表示しない(&H)"), 1259,
                                values.bHidesOnDeactivate, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    for (QCheckBox* box : {m_onlyCreated, m_dispCode, m_sgClick, m_topMost, m_hides})
        layout->addWidget(box);
    AddOkCancelHelpButtons(*this, layout, DialogHelpContext(kTemplateId));
}

void CBushuRelationshipSetupDlg::accept()
{
    for (QSpinBox* size : {m_fontSize, m_sampleSize}) {
        bool ok = false;
        // The text is parsed instead of asking for value(), so an empty or half-typed entry fails
        // the conversion and is reported rather than replaced by an older number.
        const int value = size->cleanText().trimmed().toInt(&ok);
        if (!ok || value < KvRelationshipSettings::kMinSize || value > KvRelationshipSettings::kMaxSize) {
            CurrentHost().MessageBox(CharTableSizeRangeMessage(), KvHost::Buttons::Ok, KvHost::Icon::Warning);
            // The first wrong size gets the focus with its text selected, and returning before
            // QDialog::accept keeps the dialog open with the other entries untouched.
            size->setFocus();
            size->selectAll();
            return;
        }
    }
    QDialog::accept();
}

// Starts from the settings the dialog was given, so those it has no control for, such as the draw
// order, the new-window flag and the sample flag, pass through unchanged.
KvRelationshipSettings CBushuRelationshipSetupDlg::Values() const
{
    KvRelationshipSettings v = m_values;
    v.nFontSize = m_fontSize->value();
    v.nSampleSize = m_sampleSize->value();
    v.bDispOnlyCreatedChar = m_onlyCreated->isChecked();
    v.bDispCode = m_dispCode->isChecked();
    v.bSGClick = m_sgClick->isChecked();
    v.bTopMost = m_topMost->isChecked();
    v.bHidesOnDeactivate = m_hides->isChecked();
    return v;
}

// ---------------------------------------------------------------------------
// The window

CBushuRelationshipWnd::CBushuRelationshipWnd(CKanvelDoc& doc, uint32_t codePoint, QWidget* parent)
    : QWidget(parent, Qt::Window), m_doc(doc), m_nCodePoint(codePoint)
{
    setObjectName(QStringLiteral("BushuRelationshipWnd"));
    setWindowTitle(doc.FaceName() + QStringLiteral(" - 関連文字一覧"));
    // Must come before BuildBar, which sets the bar's controls from these values.
    m_settings.Load();
    BuildBar();
    m_grid = new QWidget(this);
    m_grid->setObjectName(QStringLiteral("RelationshipGrid"));
    // The paint handler covers the exposed area from its back buffer, so Qt need not erase the
    // background first, which would flicker.
    m_grid->setAttribute(Qt::WA_OpaquePaintEvent, true);
    m_grid->setFocusPolicy(Qt::ClickFocus);
    // From here on the grid's paint, resize, mouse and wheel events reach eventFilter before the
    // grid itself.
    m_grid->installEventFilter(this);
    m_vbar = new QScrollBar(Qt::Vertical, this);
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    // Both bars share one slot, which reads the two positions together.
    connect(m_vbar, &QScrollBar::valueChanged, this, &CBushuRelationshipWnd::OnScroll);
    connect(m_hbar, &QScrollBar::valueChanged, this, &CBushuRelationshipWnd::OnScroll);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_bar, 0, 0, 1, 2);
    grid->addWidget(m_grid, 1, 0);
    grid->addWidget(m_vbar, 1, 1);
    grid->addWidget(m_hbar, 2, 0);
    grid->setRowStretch(1, 1);   // the bar keeps its own height; the cells take the rest
    grid->setColumnStretch(0, 1);
    m_bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* copy = new QAction(this);
    copy->setObjectName(QString::number(kRelCmdCopyList));
    copy->setShortcut(QKeySequence::Copy);
    // The action belongs to the window and not to the grid, so the copy key works whichever child
    // has the focus.
    copy->setShortcutContext(Qt::WindowShortcut);
    connect(copy, &QAction::triggered, this, &CBushuRelationshipWnd::CopyList);
    addAction(copy);

    // The window size below is computed from the cell width and row height, so the cells have to
    // be measured first. No scroll bar update is needed here, as the grid's resize event does it.
    MeasureCells();
    m_layout.SetColumns(kRelationshipInitialColumns);
    RebuildGroups();
    // Ten cells wide and two rows high, never larger than the screen.
    const QSize wanted(m_layout.CellWidth() * kRelationshipInitialColumns + m_vbar->sizeHint().width(),
                       m_bar->sizeHint().height() + m_layout.RowHeight() * kRelationshipInitialRows
                           + m_hbar->sizeHint().height());
    QSize size = wanted;
    // There may be no primary screen, in which case the wanted size is used as it is. The virtual
    // geometry spans all the screens of the desktop together.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->virtualGeometry().size());
    move(20, 20);
    resize(size);
    // The window is not visible yet, so this sets the flag without showing it.
    ApplyTopMost();
}

CBushuRelationshipWnd::~CBushuRelationshipWnd() = default;

void CBushuRelationshipWnd::BuildBar()
{
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("400"));
    m_orderCombo = new QComboBox(m_bar);
    m_orderCombo->setObjectName(QStringLiteral("1274"));
    m_orderCombo->addItems({QStringLiteral("シフトJIS"), QStringLiteral("Unicode")});
    // The draw order doubles as the index in the list. It is set before the change signal is
    // connected, so filling the bar does not trigger a refresh.
    m_orderCombo->setCurrentIndex(m_settings.nDrawOrder);
    m_setupButton = new QPushButton(QStringLiteral("設定..."), m_bar);
    m_setupButton->setObjectName(QStringLiteral("1253"));
    m_menuButton = new QToolButton(m_bar);
    m_menuButton->setObjectName(QStringLiteral("1371"));
    m_menuButton->setArrowType(Qt::DownArrow);
    m_newWindowCheck = RelationshipCheck(QStringLiteral("別ウィンドウ"), 1254, m_settings.bNewWindow, m_bar);
    m_sampleCheck = new QCheckBox(QStringLiteral("サンプルを表示"), m_bar);
    m_sampleCheck->setObjectName(QStringLiteral("1256"));
    m_bSilenceSample = true;
    m_sampleCheck->setChecked(m_settings.bDispSample);
    m_bSilenceSample = false;

    m_menu = new QMenu(QStringLiteral("文字一覧ウィンドメニュー"), this);
    m_menu->setObjectName(QStringLiteral("409"));
    // Gives each menu entry its command id as object name and connects its handler, then returns
    // the action so that the caller can make it checkable.
    auto addItem = [this](int id, const QString& text, auto&& handler) {
        QAction* a = m_menu->addAction(text);
        a->setObjectName(QString::number(id));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    QAction* onlyCreated = addItem(kRelCmdOnlyCreated, QStringLiteral("作成済み文字のみ表示"), [this] { ToggleOnlyCreated(); });
    QAction* dispCode = addItem(kRelCmdDispCode, QStringLiteral("文字コードを表示"), [this] { ToggleDispCode(); });
    onlyCreated->setCheckable(true);
    dispCode->setCheckable(true);
    addItem(kRelCmdSaveList, QStringLiteral("一覧をテキストファイルに保存..."), [this] { SaveList(); });
    // The help callback is optional; with none set the entry does nothing.
    addItem(kRelCmdHelp, QStringLiteral("ヘルプ"), [this] {
        if (help)
            help(kHelpContext);
    });
    // The check marks follow the flags whenever the menu opens.
    connect(m_menu, &QMenu::aboutToShow, this, [this, onlyCreated, dispCode] {
        onlyCreated->setChecked(m_settings.bDispOnlyCreatedChar);
        dispCode->setChecked(m_settings.bDispCode);
    });

    connect(m_orderCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        const int order = index == 1 ? kRelatedOrderUnicode : kRelatedOrderShiftJIS;
        // Choosing the order already in force does not rebuild the groups.
        if (order != m_settings.nDrawOrder)
            Refresh(m_nCodePoint, order);
        // The focus leaves the list, so that keys pressed next do not change the order again.
        m_grid->setFocus();
    });
    // The dialog is run through a function passed in, so another caller can fill it in and accept
    // it without the modal loop.
    connect(m_setupButton, &QPushButton::clicked, this,
            [this] { RunSettingsDialog([](CBushuRelationshipSetupDlg& d) { return d.exec() == QDialog::Accepted; }); });
    connect(m_menuButton, &QToolButton::clicked, this, &CBushuRelationshipWnd::ShowMenu);
    // The flag is used at the moment a cell is opened, so storing it is enough and nothing is
    // redrawn.
    connect(m_newWindowCheck, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.bNewWindow = on;
        KvRelationshipSettings::Write("NewWindow", on);
    });
    // Showing or hiding the samples changes the height of each row, so the whole layout is redone
    // and not just repainted.
    connect(m_sampleCheck, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.bDispSample = on;
        if (m_bSilenceSample)
            return;
        KvRelationshipSettings::Write("DispSample", on);
        Relayout();
    });

    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(m_orderCombo);
    row->addWidget(m_setupButton);
    row->addWidget(m_menuButton);
    row->addWidget(m_newWindowCheck);
    row->addWidget(m_sampleCheck);
    row->addStretch(1);
}

void CBushuRelationshipWnd::ShowMenu()
{
    // popup returns at once and the chosen entry arrives later through its own signal. The menu
    // opens at the button's lower left corner.
    m_menu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())));
}

void CBushuRelationshipWnd::MeasureCells()
{
    // The cells were laid out for a fixed-pitch gothic whose text height is its em.
    m_nTextHeight = CScreenDpi::PointsToPixels(m_settings.nFontSize);
    // The cell is the text height with a margin of two pixels, scaled to the screen, above and
    // below.
    const int glyphHeight = m_nTextHeight + 2 * CScreenDpi::ScaleY(2);
    const int sampleHeight = CScreenDpi::PointsToPixels(m_settings.nSampleSize);
    // The code's font size follows from the glyph height, and the factor 1.6 turns that size into
    // a strip with room around the digits: a 10 pixel font gets 16 pixels.
    const int codeHeight = int(CScreenDpi::PointsToPixels(RelationshipCodeFontPoints(glyphHeight)) * 1.6);
    m_layout.SetMetrics(glyphHeight, sampleHeight, codeHeight);
    // The flags go in after the metrics, and everything that reads row or cell sizes from the
    // layout must come after both.
    m_layout.SetRowsShown(m_settings.bDispSample, m_settings.bDispCode);
    const KvEmBox box = RelationshipEmBox(m_doc.m_nAscent, m_doc.m_nDescent, m_doc.m_head.unitsPerEm);
    m_nBaseline = RelationshipBaselineOffset(box, m_nTextHeight);
}

void CBushuRelationshipWnd::RebuildGroups()
{
    // This replaces the characters but leaves the scroll bars and the picture alone. Callers
    // follow it with UpdateScrollBars and a repaint, since the number of rows may have changed.
    m_layout.SetGroups(BuildRelatedCharGroups(m_doc, m_nCodePoint, m_settings.nDrawOrder, m_settings.bDispOnlyCreatedChar));
}

void CBushuRelationshipWnd::Refresh(uint32_t codePoint, int order)
{
    // Any other order value keeps the current one, so a caller can change just the character.
    if (order == kRelatedOrderShiftJIS || order == kRelatedOrderUnicode) {
        m_settings.nDrawOrder = order;
        if (m_orderCombo->currentIndex() != order) {
            // Without the blocker the list's handler would run and pull the keyboard focus to the
            // grid on a refresh that came from elsewhere.
            const QSignalBlocker block(m_orderCombo);
            m_orderCombo->setCurrentIndex(order);
        }
    }
    m_nCodePoint = codePoint;
    RebuildGroups();
    UpdateScrollBars();
    m_grid->update();
}

// Used when a change affects the cell size. The column count depends on the new cell width and the
// scroll ranges on the column count, so the three steps cannot be swapped.
void CBushuRelationshipWnd::Relayout()
{
    MeasureCells();
    m_layout.SetColumnsFromWidth(m_grid->width());
    UpdateScrollBars();
    m_grid->update();
}

void CBushuRelationshipWnd::UpdateScrollBars()
{
    // The layout settles its own scroll position first; the bars are then copied from it.
    m_layout.UpdateScroll(m_grid->width(), m_grid->height());
    // Setting a range or value makes a bar emit valueChanged. Without this flag OnScroll would
    // send the layout to a position read from one updated bar and one that is still old.
    m_bScrolling = true;
    m_vbar->setRange(0, m_layout.MaxFirstRow());
    // The page step stays at least 1 even when the grid is too low to show a full row.
    m_vbar->setPageStep(std::max(1, m_layout.VisibleRows()));
    m_vbar->setValue(m_layout.FirstRow());
    // A bar with nothing to scroll stays in place but greyed, so the width of the grid, and with
    // it the column count, does not jump.
    m_vbar->setEnabled(m_layout.MaxFirstRow() > 0);
    m_hbar->setRange(0, m_layout.MaxFirstColumn());
    m_hbar->setPageStep(std::max(1, m_layout.VisibleColumns()));
    m_hbar->setValue(m_layout.FirstColumn());
    m_hbar->setEnabled(m_layout.MaxFirstColumn() > 0);
    m_bScrolling = false;
}

void CBushuRelationshipWnd::OnScroll()
{
    // Changes made by UpdateScrollBars come from the layout and must not be fed back into it.
    if (m_bScrolling)
        return;
    m_layout.ScrollTo(m_hbar->value(), m_vbar->value());
    m_grid->update();
}

void CBushuRelationshipWnd::ApplyTopMost()
{
    // Changing a window flag makes Qt hide a visible window, so its state is noted first and the
    // window shown again afterwards. One that was hidden stays hidden.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, m_settings.bTopMost);
    if (visible)
        show();
}

void CBushuRelationshipWnd::ShowWithSavedPlacement()
{
    const auto placement = KvRelationshipSettings::ReadPlacement();
    // With no stored placement, or one without a valid rectangle, the size and place set in the
    // constructor stay.
    if (placement && placement->NormalRect().isValid()) {
        QRect r = placement->NormalRect();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            r.setSize(r.size().boundedTo(screen->virtualGeometry().size()));
        setGeometry(r);
    }
    // The normal rectangle has been set already, so a window shown maximized has a size to go back
    // to. Any other stored state opens as a normal window.
    if (placement && placement->showCmd == KvWindowPlacement::kShowMaximized)
        showMaximized();
    else
        show();
}

void CBushuRelationshipWnd::closeEvent(QCloseEvent* event)
{
    // A failure to store the placement or the order must not keep the window from closing, so it
    // is swallowed.
    try {
        KvWindowPlacement placement;
        placement.flags = isMaximized() ? KvWindowPlacement::kRestoreToMaximized : 0u;
        placement.showCmd = isMaximized() ? KvWindowPlacement::kShowMaximized : KvWindowPlacement::kShowNormal;
        // A maximized window stores the rectangle it would return to; its current geometry would
        // be lost as a normal size.
        placement.SetNormalRect(isMaximized() ? normalGeometry() : geometry());
        KvRelationshipSettings::WritePlacement(placement);
        // The draw order is stored here, on closing, whereas the flags on the bar and in the menu
        // are stored as they change.
        KvRelationshipSettings::Write("DrawOrder", m_settings.nDrawOrder);
    } catch (const std::exception&) {
    }
    event->accept();
    emit closed();
}

void CBushuRelationshipWnd::OpenCharAt(QPoint point, bool doubleClick)
{
    // A single click counts just in single-click mode; otherwise opening waits for the double
    // click.
    if (!doubleClick && !m_settings.bSGClick)
        return;
    const std::optional<int> index = m_layout.IndexAt(point);
    // A click outside the cells gives no index and opens nothing.
    if (!index)
        return;
    const auto at = m_layout.GetCharAt(*index);
    // Opening is left to the window's owner through a callback, which is also told whether a new
    // window is wanted. With no callback set the click has no effect.
    if (at && openChar)
        openChar(at->first, m_settings.bNewWindow);
}

void CBushuRelationshipWnd::CopyList()
{
    KvCharCopyText text;
    // The text comes from the groups in the layout, so it follows the current order and the
    // created-only filter and includes cells scrolled out of sight.
    text.unicode = RelatedCharsCopyText(m_layout.Groups());
    // The clipboard takes ownership of the data object.
    QApplication::clipboard()->setMimeData(MakeCopyMimeData(text));
}

// Kept apart from SaveList so that a list can be written to a known path without the dialog. File
// errors are reported to the user here; other exceptions go on to the caller.
void CBushuRelationshipWnd::SaveListTo(const QString& path)
{
    try {
        SaveRelatedCharsFile(path, m_layout.Groups());
    } catch (const FileException& e) {
        ReportFileOpenError(e);
    }
}

void CBushuRelationshipWnd::SaveList()
{
    KvFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The suffix is added when the name is typed without one.
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setNameFilters({QStringLiteral("テキストファイル (*.txt)"), QStringLiteral("すべてのファイル (*.*)")});
    const QString path = dialog.Choose();
    // An empty path means that no file was chosen, and nothing is written.
    if (path.isEmpty())
        return;
    SaveListTo(path);
}

void CBushuRelationshipWnd::ToggleOnlyCreated()
{
    m_settings.bDispOnlyCreatedChar = !m_settings.bDispOnlyCreatedChar;
    KvRelationshipSettings::Write("DispOnlyCreatedChar", m_settings.bDispOnlyCreatedChar);
    // The filter changes which characters are listed but not the size of a cell, so the groups and
    // scroll bars are renewed without measuring again.
    RebuildGroups();
    UpdateScrollBars();
    m_grid->update();
}

void CBushuRelationshipWnd::ToggleDispCode()
{
    m_settings.bDispCode = !m_settings.bDispCode;
    KvRelationshipSettings::Write("DispCode", m_settings.bDispCode);
    // The code strip adds to the row height, so this needs the full relayout.
    Relayout();
}

void CBushuRelationshipWnd::OnApplicationActive(bool active)
{
    if (active) {
        // Shown again just when the window was hidden by the branch below, so one that was already
        // hidden for another reason does not appear on its own.
        if (m_bHiddenWhileInactive)
            show();
        m_bHiddenWhileInactive = false;
    } else if (m_settings.bHidesOnDeactivate && isVisible()) {
        m_bHiddenWhileInactive = true;
        hide();
    }
}

void CBushuRelationshipWnd::RunSettingsDialog(const std::function<bool(CBushuRelationshipSetupDlg&)>& run)
{
    // The dialog works on a copy, so a cancelled run leaves the settings, the store and the grid
    // as they were.
    CBushuRelationshipSetupDlg dialog(m_settings, this);
    if (!run(dialog))
        return;
    const KvRelationshipSettings values = dialog.Values();
    // Compared before the new values replace the old ones, as afterwards there would be nothing
    // left to compare with.
    const bool onlyCreatedChanged = values.bDispOnlyCreatedChar != m_settings.bDispOnlyCreatedChar;
    m_settings = values;
    MeasureCells();
    if (onlyCreatedChanged) {
        KvRelationshipSettings::Write("DispOnlyCreatedChar", m_settings.bDispOnlyCreatedChar);
        // Rebuilding reads the new flag from m_settings, so it has to follow the assignment. The
        // groups are left alone when the filter did not change.
        RebuildGroups();
    }
    m_settings.WriteDialogValues();
    ApplyTopMost();
    // Comes last, when the groups and the font sizes are both final, and ends with the repaint.
    Relayout();
}

bool CBushuRelationshipWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_grid)
        return QWidget::eventFilter(watched, event);
    // An exception must not travel through Qt's event loop, so anything thrown while drawing or
    // opening a character is caught below and shown as a message.
    try {
        switch (event->type()) {
        case QEvent::Paint: {
            const QRect clip = static_cast<QPaintEvent*>(event)->rect();
            // The buffer is kept between paints and is made anew just when the grid's size has
            // changed.
            if (m_backBuffer.size() != m_grid->size())
                m_backBuffer = QImage(m_grid->size(), QImage::Format_RGB32);
            // An image that could not be allocated is null and cannot be painted on, so the user
            // is told and the paint is dropped.
            if (m_backBuffer.isNull()) {
                CurrentHost().MessageBox(QStringLiteral("ｼｽﾃﾑﾘｿｰｽが不足しています。\n他のｳｨﾝﾄﾞｳを閉じてから実行してください。"),
                                         KvHost::Buttons::Ok, KvHost::Icon::Warning);
                return true;
            }
            // The cells are composed off screen and the exposed part is copied in one go, so
            // half-drawn cells are never seen.
            DrawAll(m_backBuffer, clip);
            QPainter p(m_grid);
            p.drawImage(clip, m_backBuffer, clip);
            // True stops the event here; the grid has no painting of its own.
            return true;
        }
        case QEvent::Resize:
            // A new width can change how many cells fit in a row, and thereby the number of rows,
            // so the columns come before the bars.
            m_layout.SetColumnsFromWidth(m_grid->width());
            UpdateScrollBars();
            // The grid still receives the event after this.
            return false;
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton) {
                m_grid->setFocus();
                // Passed on as a single click, so OpenCharAt ignores it unless single-click mode
                // is on.
                OpenCharAt(e->position().toPoint(), false);
            }
            return true;
        }
        case QEvent::MouseButtonDblClick: {
            auto* e = static_cast<QMouseEvent*>(event);
            // In single-click mode the first press of the double click has already opened the
            // character, and this would open it a second time.
            if (e->button() == Qt::LeftButton && !m_settings.bSGClick)
                OpenCharAt(e->position().toPoint(), true);
            return true;
        }
        case QEvent::Wheel: {
            auto* e = static_cast<QWheelEvent*>(event);
            // With no full row visible the wheel is ignored, and its movement is not saved up.
            if (m_layout.VisibleRows() == 0)
                return true;
            // Fine wheels and touchpads send less than a notch at a time, so the rest is carried
            // over: three events of 50 make 150, which scrolls one row and keeps 30. A positive
            // delta moves towards the first row, hence the decrement.
            m_nWheelRemainder += e->angleDelta().y();
            int rows = 0;
            while (m_nWheelRemainder >= kRelationshipWheelStep) {
                m_nWheelRemainder -= kRelationshipWheelStep;
                --rows;
            }
            while (m_nWheelRemainder <= -kRelationshipWheelStep) {
                m_nWheelRemainder += kRelationshipWheelStep;
                ++rows;
            }
            if (rows != 0) {
                m_layout.ScrollTo(m_layout.FirstColumn(), m_layout.FirstRow() + rows);
                // Takes the position the layout arrived at back to the bars.
                UpdateScrollBars();
                m_grid->update();
            }
            return true;
        }
        default:
            return false;
        }
    } catch (const std::exception& e) {
        CurrentHost().MessageBox(QString::fromUtf8(e.what()), KvHost::Buttons::Ok, KvHost::Icon::Error);
        return true;
    }
}

// ---------------------------------------------------------------------------
// Drawing

void CBushuRelationshipWnd::DrawAll(QImage& image, const QRect& clip)
{
    // Measured again at each drawing, so the cells follow the document's current ascent, descent
    // and em even when these changed after the last layout.
    MeasureCells();
    // An empty clip stands for the whole image.
    const QRect area = clip.isEmpty() ? image.rect() : clip.intersected(image.rect());
    const int cellWidth = m_layout.CellWidth();
    const int rowHeight = m_layout.RowHeight();
    const int sampleHeight = m_layout.SampleHeight();
    const int codeHeight = m_layout.CodeHeight();
    const int count = m_layout.CharCount();
    const int columns = m_layout.Columns();
    // The index of the first cell in the top visible row; cells are numbered along the rows.
    const int first = m_layout.FirstRow() * columns;
    // The glyphs are noted here and drawn after the painter is gone, because DrawGlyph writes to
    // the image's memory directly.
    std::vector<std::pair<uint32_t, QRect>> glyphs;
    {
        QPainter p(&image);
        p.setClipRect(area);
        p.fillRect(area, palette().button());
        QFont codeFont(QStringLiteral("ＭＳ ゴシック"));
        // A font's pixel size must be above zero, and the sample height below is 0 when samples
        // are off, hence the lower bound there.
        codeFont.setPixelSize(CScreenDpi::PointsToPixels(RelationshipCodeFontPoints(cellWidth)));
        QFont sampleFont(QStringLiteral("ＭＳ 明朝"));
        sampleFont.setPixelSize(std::max(1, sampleHeight));
        for (int index = first; index < count; ++index) {
            const QPoint o = m_layout.CellOrigin(index);
            // Cells come row by row, so the first one below the image ends the walk. One beyond
            // the left or right edge is merely skipped, as later rows may still be visible.
            if (o.y() > image.height())
                break;
            if (o.x() + cellWidth < 0 || o.x() > image.width())
                continue;
            const auto at = m_layout.GetCharAt(index);
            const uint32_t cp = at->first;
            // From the top a cell holds the sample, the code and then the glyph; a strip that is
            // off has height 0 and lets the rest move up.
            const QRect glyphArea(o.x(), o.y() + sampleHeight + codeHeight, cellWidth, m_layout.GlyphHeight());
            // The six colours repeat, so group 7 gets the same one as group 1.
            const QColor colour = kRelationshipGroupColours[at->second % 6];
            // One pixel is left free at the right and bottom for the grey edge.
            p.fillRect(glyphArea.adjusted(0, 0, -1, -1), colour);
            // Raised cell edges: white above and left, grey below and right.
            p.setPen(Qt::white);
            p.drawLine(o.x(), o.y(), o.x() + cellWidth - 1, o.y());
            p.drawLine(o.x(), o.y(), o.x(), o.y() + rowHeight - 1);
            // The strip's last two pixel rows form a groove, grey above white, that separates it
            // from what lies below. The code strip gets the same.
            if (sampleHeight > 0) {
                p.setPen(QColor(192, 192, 192));
                p.drawLine(o.x(), o.y() + sampleHeight - 2, o.x() + cellWidth - 1, o.y() + sampleHeight - 2);
                p.setPen(Qt::white);
                p.drawLine(o.x(), o.y() + sampleHeight - 1, o.x() + cellWidth - 1, o.y() + sampleHeight - 1);
            }
            if (codeHeight > 0) {
                const int y = o.y() + sampleHeight + codeHeight;
                p.setPen(QColor(192, 192, 192));
                p.drawLine(o.x(), y - 2, o.x() + cellWidth - 1, y - 2);
                p.setPen(Qt::white);
                p.drawLine(o.x(), y - 1, o.x() + cellWidth - 1, y - 1);
            }
            // Drawn after the white lines, so grey wins in the lower right corner. Starting one
            // pixel in leaves the other corners white.
            p.setPen(QColor(128, 128, 128));
            p.drawLine(o.x() + 1, o.y() + rowHeight - 1, o.x() + cellWidth - 1, o.y() + rowHeight - 1);
            p.drawLine(o.x() + cellWidth - 1, o.y() + 1, o.x() + cellWidth - 1, o.y() + rowHeight - 1);
            p.setPen(Qt::black);
            if (codeHeight > 0) {
                // The code follows the chosen order: the code point itself or its Shift JIS value.
                // It is padded to four hex digits, and a code point above FFFF shows five.
                const uint32_t code = m_settings.nDrawOrder == kRelatedOrderUnicode
                                          ? cp
                                          : m_doc.CodeToShiftJIS(cp, kCodeTypeUnicode, m_doc.m_nFontKind);
                p.setFont(codeFont);
                p.drawText(QRect(o.x(), o.y() + sampleHeight, cellWidth, codeHeight), Qt::AlignCenter,
                           QString::asprintf("%04X", code));
            }
            if (sampleHeight > 0) {
                p.setFont(sampleFont);
                p.drawText(QRect(o.x(), o.y(), cellWidth, sampleHeight), Qt::AlignHCenter | Qt::AlignTop,
                           CodePointsToUTF16(cp, 0));
            }
            glyphs.emplace_back(cp, glyphArea);
        }
    }
    for (const auto& [cp, glyphArea] : glyphs)
        DrawGlyph(image, cp, glyphArea, area);
}

void CBushuRelationshipWnd::DrawGlyph(QImage& image, uint32_t codePoint, QRect area, const QRect& clip)
{
    const uint16_t glyph = m_doc.FindGlyphIndex(codePoint, 0, kCodeTypeUnicode, false);
    // An index beyond the table means there is no glyph to draw, and the cell keeps its plain
    // background.
    if (glyph >= m_doc.m_arrCharTbl.size())
        return;
    // Outlines are read from the file one glyph at a time, the first time a cell shows them.
    if (!m_doc.m_arrCharTbl[glyph].m_bLoaded)
        m_doc.LoadGlyphRange(m_doc.m_fontFile, kCodeTypeUnicode, codePoint, 1, false);
    // Taken after the loading above, so that it refers to the entry as loaded. The span below only
    // views the points and copies nothing.
    const CCharTblData& entry = m_doc.m_arrCharTbl[glyph];
    std::span<const CGlyphPoint> points = entry.m_arrPoints;
    // A glyph an edit window changes is drawn as the window has it now.
    const int owner = entry.m_nOwnerView;
    // The owner can be negative or point past the list of views, so both ends are checked before
    // it is used as an index.
    if (owner >= 0 && size_t(owner) < m_doc.m_arrViewData.size()) {
        const CCharData& view = m_doc.m_arrViewData[size_t(owner)].m_charData;
        // The view has to hold this very glyph and have changes in it; otherwise the table's
        // points are used.
        if (view.m_nGlyphIndex == glyph && view.m_bModified)
            points = view.m_arrPoints;
    }
    // The same em box as in MeasureCells, so the outline is fitted to the font's ascent and
    // descent and each glyph sits at the same height in its cell.
    const KvEmBox box = RelationshipEmBox(m_doc.m_nAscent, m_doc.m_nDescent, m_doc.m_head.unitsPerEm);
    RenderGlyphCellMask(m_rasterizer, points, area.x(), area.y(), box.ascent, box.descent, area.height(), m_mask);
    // An outline with nothing to ink, such as a space, gives an empty mask.
    if (m_mask.empty())
        return;
    // The clip is the area being repainted and not the single cell, so pixels outside the exposed
    // part stay untouched.
    BlendGlyphMask(image.bits(), int(image.bytesPerLine()), image.width(), image.height(),
                   {clip.left(), clip.top(), clip.width(), clip.height()}, m_mask, 0, 0, 0x000000);
}
