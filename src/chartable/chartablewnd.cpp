/*
 * Runs the character table window: a bar of choices above a scrolling grid of cells, or a list in
 * list mode. Settings and bar choices go into m_layout, which decides the cells; the window turns
 * them into pixel sizes, margins and scroll positions. Relayout needs margins before columns,
 * columns before text lines, and those before the row count. Grid forwards input and asks for
 * paints; PaintBackBuffer draws the picture into m_backBuffer through DrawTable. m_nFirstRow and
 * m_nFirstColumn are shared by scrolling, hit testing and drawing.
 */
#include "chartable/chartablewnd.h"

#include "chartable/chartablelistctrl.h"
#include "chartable/chartablesettingsdlg.h"
#include "chartable/glyphoutlinedraw.h"
#include "chartable/glyphtextfont.h"
#include "chartable/subchartable.h"
#include "chartable/textfilechars.h"
#include "document/kanveldoc.h"
#include "fontfile/installedfontglyphs.h"
#include "framework/canvas.h"
#include "framework/screendpi.h"
#include "framework/windowplacement.h"
#include "platform/host.h"
#include "platform/installedfonts.h"
#include "platform/settingsstore.h"
#include "platform/stringtable.h"
#include "platform/codeconvert.h"
#include "platform/surrogates.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr KvColorRef kShadowColour = 0x808080;
constexpr KvColorRef kSeparatorColour = 0xC0C0C0;
constexpr KvColorRef kWhite = 0xFFFFFF;

// The program's UI face for table texts; fontconfig picks the first installed one.
QFont GothicFont(int pixelHeight, bool bold)
{
    QFont f;
    f.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAexGothic"), QStringLiteral("IPAGothic"),
                   QStringLiteral("Noto Sans CJK JP")});
    f.setPixelSize(std::max(1, pixelHeight));
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// A private-use code is drawn only from the face's own glyphs: a font merged in for it
// would show that font's private character as if it were the one named.
QFont OwnGlyphsOnly(QFont font)
{
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoFontMerging));
    return font;
}

int LineHeight(const QFont& font)
{
    const QFontMetrics fm(font);
    return fm.ascent() + fm.descent() + fm.leading();
}

// Pads to at least four digits but does not cut longer codes: 0x41 gives 0041 and 0x1F600 gives
// 1F600. Headers and labels must therefore allow for five or six digits.
QString Hex4(uint32_t v)
{
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper();
}

QString HexPlain(uint32_t v)
{
    return QString::number(v, 16).toUpper();
}

// Text centred in a rectangle (single line), in the canvas's current font and colour.
void DrawCentred(KvCanvas& canvas, const QRect& r, const QString& text)
{
    const QFontMetrics fm(canvas.CurrentFont());
    // The baseline is placed so that ascent and descent together are centred: top 10, height 40,
    // ascent 24 and descent 8 give 10 + (40 + 24 - 8) / 2 = 38, with the text reaching from 14 to
    // 46.
    const int baseline = r.top() + (r.height() + fm.ascent() - fm.descent()) / 2;
    const uint32_t saved = canvas.SetTextAlign(kTextAlignCenter | kTextAlignBaseline);
    canvas.TextOut(r.left() + r.width() / 2, baseline, text);
    canvas.SetTextAlign(saved);
}

void Line(KvCanvas& canvas, int x1, int y1, int x2, int y2)
{
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

} // namespace

// The grid area: paints the back buffer and hands mouse and wheel input to the table.
class CCharTableWnd::Grid final : public QWidget {
public:
    explicit Grid(CCharTableWnd& table) : QWidget(&table), m_table(table)
    {
        // Qt then skips clearing the background before a paint, which avoids flicker; it relies on
        // paintEvent covering the exposed area from the back buffer.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(40, 40);
        setFocusPolicy(Qt::StrongFocus);
        setObjectName(QStringLiteral("grid"));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        try {
            m_table.PaintBackBuffer();
            QPainter p(this);
            // Buffer and widget have the same size, so one rectangle serves as target and source.
            // The whole buffer has been redrawn even when a small part is exposed.
            p.drawImage(event->rect(), m_table.m_backBuffer, event->rect());
        } catch (const std::exception&) {
            // A paint that fails leaves the previous picture; nothing may leave the loop.
        }
    }
    void resizeEvent(QResizeEvent*) override
    {
        try {
            if (m_table.IsListMode())
                return;
            // keepTop is true because a new width moves characters to other rows in the text-file
            // and only-created layouts; the character that was on top is then scrolled to again.
            m_table.Relayout(true);
        } catch (const std::exception&) {
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        try {
            if (event->button() != Qt::LeftButton)
                return;
            setFocus(Qt::MouseFocusReason);
            m_table.OnCellClick(event->position().toPoint(), false);
        } catch (const std::exception&) {
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        try {
            // With single-click opening the press has opened the character already.
            if (event->button() == Qt::LeftButton && !m_table.m_settings.bSGClick)
                m_table.OnCellClick(event->position().toPoint(), true);
        } catch (const std::exception&) {
        }
    }
    void wheelEvent(QWheelEvent* event) override
    {
        try {
            // One row per notch; high-resolution wheels add up to whole notches.
            m_wheel += event->angleDelta().y();
            m_hwheel += event->angleDelta().x();
            // The remainder stays in m_wheel: three deltas of 50 make 150, which moves one step
            // and leaves 30 for the next event. The loop also handles a single event that carries
            // several notches.
            for (; m_wheel >= 120; m_wheel -= 120)
                m_table.OnMouseWheel(120);
            for (; m_wheel <= -120; m_wheel += 120)
                m_table.OnMouseWheel(-120);
            for (; m_hwheel >= 120; m_hwheel -= 120)
                m_table.OnMouseHWheel(120);
            for (; m_hwheel <= -120; m_hwheel += 120)
                m_table.OnMouseHWheel(-120);
        } catch (const std::exception&) {
        }
        event->accept();
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        try {
            if (!m_table.PrepareContextMenu(event->pos()))
                return;
            const std::unique_ptr<QMenu> menu = m_table.BuildContextMenu();
            // exec returns null when the menu is dismissed. The actions carry their command number
            // as object name, and OnTableCommand gets it as an integer.
            if (QAction* chosen = menu->exec(event->globalPos()))
                m_table.OnTableCommand(chosen->objectName().toInt());
        } catch (const std::exception&) {
        }
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        try {
            if (!m_table.OnKeyDown(event->key(), event->isAutoRepeat(), event->modifiers()))
                QWidget::keyPressEvent(event);
        } catch (const std::exception&) {
        }
    }

private:
    CCharTableWnd& m_table;
    int m_wheel = 0;
    int m_hwheel = 0;
};

void CCharTableWnd::UpdateTitle()
{
    const QString title = m_doc.FaceName() + QStringLiteral(" - 文字一覧");
    if (windowTitle() != title)
        setWindowTitle(title);
}

// The steps build on one another: settings before the bar that shows them, mode and filter before
// the created list, cell sizes and header metrics before the margins, and columns before rows,
// since the stored first row can be limited only once the row count is known.
CCharTableWnd::CCharTableWnd(CKanvelDoc& doc, QWidget* parent) : QWidget(parent, Qt::Window), m_doc(doc), m_layout(doc)
{
    // Closing hides the window and keeps the object, so whoever made it decides when it is
    // destroyed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    UpdateTitle();
    const int32_t fontKind = doc.m_nFontKind;
    const QColor face = palette().color(QPalette::Button);
    m_settings.Load(fontKind, KvRgb(face.red(), face.green(), face.blue()));

    BuildBar();
    m_layout.SetCodeKind(m_settings.nCodeKind);
    m_layout.SetOnlyCreated(m_settings.bDispOnlyCreatedChar);

    // The text-file mode needs a file that is still there; it goes before the
    // vertical-forms mode.
    bool textFile = m_settings.bDrawTextFileChar && !m_settings.textFileName.isEmpty()
                    && QFileInfo::exists(m_settings.textFileName);
    m_settings.bDrawTextFileChar = textFile;
    if (fontKind == 0 && m_settings.bDispVert && !textFile)
        m_layout.SetMode(KvCharTableMode::VerticalForms);
    m_layout.RefreshVerticalFormCodes();
    if (textFile) {
        // A file that cannot be read (or parsed) is said by ReadTextFile; the table
        // then shows the text mode with no characters, and the option stays on.
        m_layout.SetMode(KvCharTableMode::TextFile);
        ReadTextFile();
    }
    if (m_layout.OnlyCreated())
        m_layout.BuildCreatedList();

    // The cell size comes first because a same-frame sample band copies its height and baseline.
    UpdateCellSize();
    UpdateSampleBand();
    m_headerFont = GothicFont(CScreenDpi::PointsToPixels(12), true);
    m_largeHeaderFont = GothicFont(CScreenDpi::PointsToPixels(10), true);
    // The row headers hold four hex digits: the faces that stand in for the UI face
    // may have wider digits than their average character.
    {
        const QFontMetrics fm(m_headerFont);
        m_nHeaderCharWidth = std::max(fm.averageCharWidth(), fm.horizontalAdvance(QStringLiteral("0000")) / 4);
    }
    m_nHeaderLineHeight = LineHeight(m_headerFont);
    m_codeLabelFont = GothicFont(CScreenDpi::PointsToPixels(10), false);
    m_longCodeLabelFont = GothicFont(CScreenDpi::PointsToPixels(9), false);
    m_variationLabelFont = GothicFont(CScreenDpi::PointsToPixels(9), false);
    // These record the sizes of the fonts just made; UpdateCodeLabelFonts compares against them
    // and rebuilds a font only when the cell width asks for another size.
    m_nLabelPoints = 10;
    m_nVariationPoints = 9;
    // The label band is 1.6 line heights, so a line of 13 pixels gives 20. The extra room also
    // serves the two-line labels of variation sequences in narrow cells.
    m_nCodeLabelHeight = int(1.6 * LineHeight(m_codeLabelFont));
    UpdateMargins();

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_grid = new Grid(*this);
    m_vBar = new QScrollBar(Qt::Vertical, this);
    m_hBar = new QScrollBar(Qt::Horizontal, this);
    grid->addWidget(m_grid, 0, 0);
    grid->addWidget(m_vBar, 0, 1);
    grid->addWidget(m_hBar, 1, 0);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_bar);
    outer->addLayout(grid, 1);
    // Follows the bar when the user scrolls. UpdateScrollBars sets the bar with signals blocked,
    // so its own changes do not come back here.
    connect(m_vBar, &QScrollBar::valueChanged, this, [this](int v) {
        m_nFirstRow = v;
        SyncBlockCombo();
        m_grid->update();
    });
    connect(m_hBar, &QScrollBar::valueChanged, this, [this](int v) {
        m_nFirstColumn = v;
        m_grid->update();
    });
    connect(m_vBar, &QScrollBar::sliderPressed, this, [this] { OnVScrollPressed(); });
    connect(m_vBar, &QScrollBar::sliderMoved, this, [this](int v) { OnVScrollMoved(v); });
    connect(m_vBar, &QScrollBar::sliderReleased, this, [this] { OnVScrollReleased(); });
    connect(m_hBar, &QScrollBar::sliderPressed, this, [this] {
        // Shift turns the live-scroll setting round for one drag: with the setting on, holding
        // Shift switches tracking off, and with it off, Shift switches tracking on. The choice is
        // made when the slider is pressed.
        m_hBar->setTracking(m_settings.bViewWhenScrool != QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
    });

    m_nFirstColumn = m_settings.nXScrollPos;
    FillModeCombo();
    // The grid has not been given its final size yet. This first layout provides a row count to
    // check the stored row against; outside list mode the grid's resize event lays out again
    // later.
    UpdateColumnCount();
    if (m_layout.Mode() == KvCharTableMode::TextFile)
        m_layout.LayoutTextLines();
    m_layout.UpdateRowCount();
    // With no rows the upper bound would be -1, below the lower one, which std::clamp does not
    // allow; the inner max makes it 0.
    m_nFirstRow = std::clamp(m_settings.nYScrollPos, 0, std::max(0, m_layout.Rows() - 1));
    FillBlockCombo();
    SyncBlockCombo();

    // The window's size: the stored normal rectangle, else as made; the grid never
    // wider than its 16 columns unless the only-created layout lets the user choose.
    QSize size(16 * m_nCellWidth + m_nRowHeaderWidth + m_vBar->sizeHint().width(), 600);
    if (const auto placement = ReadCharTablePlacement(); placement && placement->NormalRect().isValid())
        size = placement->NormalRect().size();
    resize(size);
    ApplyWindowWidthRule(true);
    // Set while the window is still hidden, because changing window flags hides a visible widget
    // in Qt.
    if (m_settings.bTopMost)
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setAcceptDrops(true);
    UpdateScrollBars();
    if (m_settings.bListMode)
        CreateListMode();
}

CCharTableWnd::~CCharTableWnd() = default;

QWidget* CCharTableWnd::GridWidget() const
{
    return m_grid;
}

void CCharTableWnd::BuildBar()
{
    m_bar = new QWidget(this);
    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(CScreenDpi::ScaleX(4), CScreenDpi::ScaleY(2), CScreenDpi::ScaleX(4), CScreenDpi::ScaleY(2));
    m_codeKindCombo = new QComboBox(m_bar);
    m_codeKindCombo->addItems({QStringLiteral("ｼﾌﾄJIS"), QStringLiteral("JIS"), QStringLiteral("Unicode")});
    // Combo entries count from 0 and code kinds from 1, so kind 3 is entry 2. The clamp brings a
    // stored value outside 1 to 3 back to an existing entry.
    m_codeKindCombo->setCurrentIndex(std::clamp(m_settings.nCodeKind, 1, 3) - 1);
    m_blockCombo = new QComboBox(m_bar);
    m_modeCombo = new QComboBox(m_bar);
    m_modeCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_anotherWndCheck = new QCheckBox(QStringLiteral("別ｳｨﾝﾄﾞｳ"), m_bar);
    m_anotherWndCheck->setChecked(m_settings.bAnotherWnd);
    m_sampleCheck = new QCheckBox(QStringLiteral("ｻﾝﾌﾟﾙを表示"), m_bar);
    // For font kind 2 the box stays unticked and disabled whatever the setting says, and since
    // IsSampleBandShown asks the box, such a table has no sample band.
    if (m_doc.m_nFontKind == 2)
        m_sampleCheck->setEnabled(false);
    else
        m_sampleCheck->setChecked(m_settings.bCharBack);
    row->addWidget(m_codeKindCombo);
    row->addWidget(m_blockCombo, 1);
    row->addWidget(m_modeCombo);
    row->addWidget(m_anotherWndCheck);
    row->addWidget(m_sampleCheck);
    auto* settingsButton = new QPushButton(QStringLiteral("設定..."), m_bar);
    settingsButton->setObjectName(QStringLiteral("1253"));
    auto* menuButton = new QToolButton(m_bar);
    menuButton->setObjectName(QStringLiteral("1371"));
    menuButton->setArrowType(Qt::DownArrow);
    row->addWidget(settingsButton);
    row->addWidget(menuButton);
    connect(settingsButton, &QPushButton::clicked, this, [this] { OnTableCommand(1253); });
    connect(menuButton, &QToolButton::clicked, this, [this, menuButton] {
        try {
            const std::unique_ptr<QMenu> menu = BuildWindowMenu();
            if (QAction* chosen = menu->exec(menuButton->mapToGlobal(QPoint(0, menuButton->height()))))
                OnTableCommand(chosen->objectName().toInt());
        } catch (const std::exception&) {
        }
    });
    m_bar->setFixedHeight(m_bar->sizeHint().height());

    // After each choice on the bar the keys go to the table again.
    const auto focusTable = [this] {
        if (m_pList)
            m_pList->setFocus();
        else if (m_grid)
            m_grid->setFocus();
    };
    // currentIndexChanged also fires when code sets the index, so m_bUpdatingBar keeps
    // SetCodeKind's own update of the combo from calling it again. The other two combos use
    // activated, which follows user choices alone.
    connect(m_codeKindCombo, &QComboBox::currentIndexChanged, this, [this, focusTable](int i) {
        if (!m_bUpdatingBar) {
            SetCodeKind(i + 1);
            focusTable();
        }
    });
    connect(m_blockCombo, &QComboBox::activated, this, [this, focusTable](int i) {
        const std::vector<KvCharBlock> blocks = m_layout.Blocks();
        if (i < 0 || size_t(i) >= blocks.size())
            return;
        if (m_pList) {
            m_pList->ScrollItemToTop(m_pList->List().FindBlockRow(blocks[size_t(i)].code));
            m_pList->setFocus();
            return;
        }
        SetFirstRow(m_layout.ScrollToCode(blocks[size_t(i)].code, m_nFirstRow, m_vScroll.visible));
        focusTable();
    });
    connect(m_modeCombo, &QComboBox::activated, this, [this, focusTable](int i) {
        // The entry is told by its text and not by its index, because the entries depend on the
        // font kind and on a text file being set: entry 1 may be either of the two special modes.
        const QString text = m_modeCombo->itemText(i);
        if (text == QStringLiteral("縦書き専用文字"))
            SetDisplayMode(KvCharTableMode::VerticalForms);
        else if (text == QStringLiteral("テキストファイルの文字"))
            SetDisplayMode(KvCharTableMode::TextFile);
        else
            SetDisplayMode(KvCharTableMode::Normal);
        focusTable();
    });
    connect(m_sampleCheck, &QCheckBox::toggled, this, [this, focusTable](bool on) {
        SetShowSamples(on);
        focusTable();
    });
    connect(m_anotherWndCheck, &QCheckBox::toggled, this, [this, focusTable](bool on) {
        m_settings.bAnotherWnd = on;
        focusTable();
    });
}

// ---------------------------------------------------------------------------
// Geometry

void CCharTableWnd::UpdateCellSize()
{
    const QFont f = GothicFont(MulDiv(m_settings.nFontSize, CScreenDpi::GetDpiY(), 72), false);
    const int tm = LineHeight(f);
    // Two scaled pixels of space go above and below the line: a line height of 40 at 96 dpi gives
    // a cell 44 high, and 44, 66 or 88 wide for width types 0, 1 and 2.
    m_nCellHeight = tm + 2 * CScreenDpi::ScaleY(2);
    m_nCellWidth = m_settings.nWidthType == 1 ? int(m_nCellHeight * 1.5)
                   : m_settings.nWidthType == 2 ? m_nCellHeight * 2
                                                : m_nCellHeight;
    const int em = m_doc.m_nAscent + m_doc.m_nDescent;
    // The baseline divides the line height as the document's ascent divides its em: ascent 880 and
    // descent 120 with a line of 40 give 35. An em of zero cannot be divided by, so it yields 0.
    m_nGlyphBaseline = em != 0 ? MulDiv(m_doc.m_nAscent, tm, em) : 0;
}

// In the same-frame case the sample lies in the glyph's own cell and must share its baseline, so
// both values are copied; UpdateCellSize therefore has to run first. Otherwise height and baseline
// follow from the sample size by the same sums as for the cell.
void CCharTableWnd::UpdateSampleBand()
{
    if (m_settings.bSameFrameSampleGlyph) {
        m_nSampleHeight = m_nCellHeight;
        m_nSampleBaseline = m_nGlyphBaseline;
        return;
    }
    const QFont f = GothicFont(MulDiv(m_settings.nSampleSize, CScreenDpi::GetDpiY(), 72), false);
    const int tm = LineHeight(f);
    m_nSampleHeight = tm + 2 * CScreenDpi::ScaleY(2);
    const int em = m_doc.m_nAscent + m_doc.m_nDescent;
    m_nSampleBaseline = em != 0 ? MulDiv(m_doc.m_nAscent, tm, em) : 0;
}

// DrawTable calls this before any row position is worked out, because the label height is part of
// the row height. A change in the middle of a paint would leave the layers of one frame at
// different heights.
void CCharTableWnd::UpdateCodeLabelFonts()
{
    const KvLabelFontSizes sizes = CodeLabelFontSizes(m_nCellWidth);
    if (sizes.label != m_nLabelPoints) {
        m_nLabelPoints = sizes.label;
        m_codeLabelFont = GothicFont(CScreenDpi::PointsToPixels(sizes.label), false);
        m_nCodeLabelHeight = int(LineHeight(m_codeLabelFont) * 1.6);
    }
    if (sizes.variation != m_nVariationPoints) {
        m_nVariationPoints = sizes.variation;
        m_variationLabelFont = GothicFont(CScreenDpi::PointsToPixels(sizes.variation), false);
    }
}

void CCharTableWnd::UpdateMargins()
{
    // The dialog bar sits above the grid area here, so the special layouts start at
    // the top of the grid.
    if (m_layout.IsSpecialLayout()) {
        m_nRowHeaderWidth = 0;
        m_nColumnHeaderHeight = 0;
    } else {
        // Five digit widths leave room for a five-digit code: a digit of 8 pixels at 96 dpi gives
        // 2 + 5 * 8 = 42. DrawHeaders takes a smaller font for six digits.
        m_nRowHeaderWidth = CScreenDpi::ScaleX(2) + 5 * m_nHeaderCharWidth;
        m_nColumnHeaderHeight = 3 * m_nHeaderLineHeight;
    }
}

QSize CCharTableWnd::GridClientSize() const
{
    return m_grid ? m_grid->size() : QSize();
}

void CCharTableWnd::UpdateColumnCount()
{
    m_layout.UpdateColumnCount(GridClientSize().width(), m_nRowHeaderWidth, m_nCellWidth);
}

// Adds up the bands of one row: a cell of 44, a label band of 20 and a sample band of 30 make a
// row 94 high. GlyphCellTop and DrawGridLines stack the same bands, so a new band has to be added
// there too.
int CCharTableWnd::GetRowHeight() const
{
    int h = m_nCellHeight;
    if (m_settings.bDispCode && m_layout.IsSpecialLayout())
        h += m_nCodeLabelHeight;
    if (IsSampleBandShown())
        h += m_nSampleHeight;
    return h;
}

// True for samples in a band of their own, which makes the rows higher. Samples drawn inside the
// glyph's cell add no height, and DrawTable tests for them separately.
bool CCharTableWnd::IsSampleBandShown() const
{
    return !m_settings.bSameFrameSampleGlyph && m_sampleCheck && m_sampleCheck->isChecked();
}

// Takes the wanted first row and column, passes them through the scroll computations and writes
// the result back before the bars are set. Code that moves m_nFirstRow has to come through here so
// that position and bar agree. Signals are blocked, so the caller asks for the repaint.
void CCharTableWnd::UpdateScrollBars()
{
    if (!m_grid)
        return;
    const QSize client = GridClientSize();
    m_hScroll = ComputeHorizontalScroll(m_layout.IsSpecialLayout(), client.width(), m_nRowHeaderWidth, m_nCellWidth,
                                        16, m_nFirstColumn);
    m_vScroll = ComputeVerticalScroll(client.height(), m_nColumnHeaderHeight, GetRowHeight(), m_layout.Rows(),
                                      m_nFirstRow);
    m_nFirstColumn = m_hScroll.first;
    m_nFirstRow = m_vScroll.first;
    const QSignalBlocker bh(m_hBar), bv(m_vBar);
    // A bar that is not needed stays, disabled.
    m_hBar->setRange(0, std::max(0, m_hScroll.maximum + 1 - std::max(1, m_hScroll.visible)));
    m_hBar->setPageStep(std::max(1, m_hScroll.visible));
    m_hBar->setValue(m_nFirstColumn);
    m_hBar->setEnabled(m_hScroll.visible > 0);
    // A Qt scroll bar ends at the last possible first row, not at the last row: a maximum of 99
    // with 10 rows visible gives 99 + 1 - 10 = 90 as the highest value.
    m_vBar->setRange(0, std::max(0, m_vScroll.maximum + 1 - std::max(1, m_vScroll.visible)));
    m_vBar->setPageStep(std::max(1, m_vScroll.visible));
    m_vBar->setValue(m_nFirstRow);
    m_vBar->setEnabled(m_vScroll.visible > 0);
}

int CCharTableWnd::WindowWidthFor(int columns) const
{
    // The widget's width is its client width (the window manager adds the frame): the
    // cells, the row headers and the vertical bar.
    return columns * m_nCellWidth + m_nRowHeaderWidth + m_vBar->sizeHint().width();
}

void CCharTableWnd::ResizeToColumns(int columns)
{
    // Never wider than a window may be; a maximised window keeps its size.
    int width = WindowWidthFor(columns);
    if (const QScreen* s = screen())
        width = std::min(width, s->availableVirtualGeometry().width());
    if (!isMaximized() && width != this->width())
        resize(width, height());
}

// Call it after Relayout, since the special layouts take their width from the columns just
// counted. The maximum is set before the resize so that a limit left by the normal layout cannot
// hold a wider window back. With cells of 44, row headers of 42 and a bar of 16 the normal limit
// is 16 * 44 + 42 + 16 = 762.
void CCharTableWnd::ApplyWindowWidthRule(bool opening)
{
    // The normal layout is never wider than its 16 columns.
    setMaximumWidth(m_layout.IsSpecialLayout() ? QWIDGETSIZE_MAX : WindowWidthFor(16));
    // With the only-created filter the width stays as the user left it. Otherwise a
    // table opens on 16 columns, however narrow it was when it closed; after a change
    // the window takes the width of the columns just laid out: 16 in the normal layout,
    // the whole cells that fit in the text-file and vertical-forms layouts. The list
    // has no cells to fit.
    if (m_layout.OnlyCreated())
        return;
    if (opening)
        ResizeToColumns(16);
    else if (!m_pList)
        ResizeToColumns(m_layout.IsSpecialLayout() ? std::max(1, m_layout.Columns()) : 16);
}

void CCharTableWnd::Relayout(bool keepTop)
{
    // The top code must be read while m_nFirstRow still belongs to the old layout, so this comes
    // before the margins and columns change. Zero means there is no character to return to.
    const uint32_t top = keepTop ? m_layout.GetTopCode(m_nFirstRow) : 0;
    UpdateMargins();
    UpdateColumnCount();
    if (m_layout.Mode() == KvCharTableMode::TextFile)
        m_layout.LayoutTextLines();
    m_layout.UpdateRowCount();
    // In these two layouts the column count decides which row a character is in, so the old row
    // number would show other characters. The normal table has 16 columns at any width and keeps
    // its row number.
    if (top != 0 && (m_layout.Mode() == KvCharTableMode::TextFile || m_layout.OnlyCreated()))
        m_nFirstRow = m_layout.ScrollToCode(top, m_nFirstRow, std::max(1, m_vScroll.visible));
    UpdateScrollBars();
    if (m_grid)
        m_grid->update();
}

void CCharTableWnd::FillBlockCombo()
{
    const QSignalBlocker block(m_blockCombo);
    m_blockCombo->clear();
    for (const KvCharBlock& b : m_layout.Blocks())
        m_blockCombo->addItem(QString::fromUtf8(b.label));
    m_blockCombo->setCurrentIndex(0);
    m_blockCombo->setEnabled(m_layout.BlockComboEnabled());
}

void CCharTableWnd::SyncBlockCombo()
{
    if (m_layout.Mode() != KvCharTableMode::Normal)
        return;
    const QSignalBlocker block(m_blockCombo);
    m_blockCombo->setCurrentIndex(m_layout.SyncBlock(m_nFirstRow));
}

// Rebuilds the entries from what this font and these settings allow, so it has to run again when
// the mode or the text file name changes. With a single entry there is nothing to choose and the
// combo is disabled.
void CCharTableWnd::FillModeCombo()
{
    const QSignalBlocker block(m_modeCombo);
    m_modeCombo->clear();
    m_modeCombo->addItem(QStringLiteral("通常"));
    if (m_doc.m_nFontKind == 0)
        m_modeCombo->addItem(QStringLiteral("縦書き専用文字"));
    if (!m_settings.textFileName.isEmpty())
        m_modeCombo->addItem(QStringLiteral("テキストファイルの文字"));
    int select = 0;
    if (m_layout.Mode() == KvCharTableMode::TextFile)
        select = m_modeCombo->findText(QStringLiteral("テキストファイルの文字"));
    else if (m_layout.Mode() == KvCharTableMode::VerticalForms)
        select = m_modeCombo->findText(QStringLiteral("縦書き専用文字"));
    m_modeCombo->setCurrentIndex(std::max(0, select));
    m_modeCombo->setEnabled(m_modeCombo->count() > 1);
}

// Turns a point of the grid into a cell and tells whether a character stands there. With row
// headers of 42, cells of 44 and first column 3, x = 130 gives (130 - 42) / 44 = 2 and so column
// 5. column and row may have been written even when the result is false, so use them only after
// true.
bool CCharTableWnd::CellAt(QPoint p, int& column, int& row) const
{
    const int rowHeight = GetRowHeight();
    if (m_nCellWidth <= 0 || rowHeight <= 0 || p.x() < m_nRowHeaderWidth || p.y() < m_nColumnHeaderHeight)
        return false;
    const int c = (p.x() - m_nRowHeaderWidth) / m_nCellWidth;
    const int r = (p.y() - m_nColumnHeaderHeight) / rowHeight;
    const int firstColumn = m_layout.IsSpecialLayout() ? 0 : m_nFirstColumn;
    column = c + firstColumn;
    row = r + m_nFirstRow;
    if (row >= m_layout.Rows() || column >= (m_layout.IsSpecialLayout() ? m_layout.Columns() : 16))
        return false;
    return m_layout.CellCode(column, row).valid;
}

// ---------------------------------------------------------------------------
// State changes

void CCharTableWnd::SetCodeKind(int32_t kind)
{
    m_layout.SetCodeKind(kind);
    m_settings.nCodeKind = m_layout.CodeKind();
    {
        m_bUpdatingBar = true;
        m_codeKindCombo->setCurrentIndex(m_layout.CodeKind() - 1);
        m_bUpdatingBar = false;
    }
    m_layout.RefreshVerticalFormCodes();
    if (m_layout.OnlyCreated())
        m_layout.BuildCreatedList();
    FillList(true, -1);
    m_layout.UpdateRowCount();
    // A row number of one code kind means nothing in another, so the table starts at the top and
    // Relayout is told not to look for the old top character.
    m_nFirstRow = 0;
    FillBlockCombo();
    Relayout(false);
    SyncBlockCombo();
    ApplyWindowWidthRule();
}

void CCharTableWnd::SetDisplayMode(KvCharTableMode mode)
{
    // The vertical-forms mode exists for font kind 0 alone. A request for another kind falls back
    // to the normal table, and FillModeCombo offers no such entry there either.
    if (mode == KvCharTableMode::VerticalForms && m_doc.m_nFontKind != 0)
        mode = KvCharTableMode::Normal;
    // Characters already read are used again, so coming back to the text mode does not read the
    // file a second time.
    if (mode == KvCharTableMode::TextFile && m_layout.TextChars().empty()) {
        // A failed read leaves the text mode on with an empty table.
        m_layout.SetMode(mode);
        ReadTextFile();
    }
    m_layout.SetMode(mode);
    m_settings.bDrawTextFileChar = mode == KvCharTableMode::TextFile;
    m_settings.bDispVert = mode == KvCharTableMode::VerticalForms;
    m_layout.RefreshVerticalFormCodes();
    if (m_layout.OnlyCreated())
        m_layout.BuildCreatedList();
    m_nFirstRow = 0;
    FillModeCombo();
    m_blockCombo->setEnabled(m_layout.BlockComboEnabled());
    FillList(mode != KvCharTableMode::TextFile, -1);
    Relayout(false);
    ApplyWindowWidthRule();
}

void CCharTableWnd::SetOnlyCreated(bool on)
{
    m_layout.SetOnlyCreated(on);
    m_settings.bDispOnlyCreatedChar = on;
    if (on)
        m_layout.BuildCreatedList();
    FillList(m_layout.Mode() != KvCharTableMode::TextFile, -1);
    m_nFirstRow = 0;
    Relayout(false);
    ApplyWindowWidthRule();
}

// Serves the check box and other callers alike. The box is set with signals blocked, since its
// toggled handler would call this method again. Relayout is needed because a sample band changes
// the row height and with it the number of rows that fit.
void CCharTableWnd::SetShowSamples(bool on)
{
    m_settings.bCharBack = on;
    if (m_sampleCheck->isChecked() != on) {
        const QSignalBlocker block(m_sampleCheck);
        m_sampleCheck->setChecked(on);
    }
    Relayout(true);
}

// UpdateScrollBars may correct the row, so the block combo is synchronised after it. The bars move
// with signals blocked, hence the explicit repaint.
void CCharTableWnd::SetFirstRow(int row)
{
    m_nFirstRow = row;
    UpdateScrollBars();
    SyncBlockCombo();
    m_grid->update();
}

bool CCharTableWnd::AddCreatedChar(int32_t codeKind, uint32_t code, uint32_t selector, bool vertical)
{
    return m_layout.AddCreatedChar(codeKind, code, selector, vertical);
}

bool CCharTableWnd::RemoveCreatedChar(int32_t codeKind, uint32_t code, uint32_t selector, bool vertical)
{
    return m_layout.RemoveCreatedChar(codeKind, code, selector, vertical);
}

void CCharTableWnd::RefreshTable()
{
    if (!m_layout.OnlyCreated())
        return;
    if (m_pList) {
        FillList(m_layout.Mode() != KvCharTableMode::TextFile, -1);
        return;
    }
    UpdateColumnCount();
    if (m_layout.Mode() == KvCharTableMode::TextFile)
        m_layout.LayoutTextLines();
    m_layout.UpdateRowCount();
    UpdateScrollBars();
}

// In list mode the character's row is scrolled to the top, selected and focused. The grid instead
// converts the code to the kind its cells use, Unicode in the text-file table, and scrolls without
// marking a cell. A conversion that yields 0 leaves the position alone, and nothing happens in the
// vertical-forms mode or while no row is visible.
void CCharTableWnd::SelectChar(uint32_t code, int32_t codeKind)
{
    if (m_pList) {
        // The row of the character itself: codes sharing a glyph have rows of their own.
        if (m_doc.FindGlyphIndex(code, 0, codeKind, m_pList->List().Vertical()) == kNoGlyph)
            return;
        const int item = m_pList->List().FindRow(code, 0, codeKind);
        if (item < 0)
            return;
        m_pList->ScrollItemToTop(item);
        m_pList->SelectItem(item);
        m_pList->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (m_layout.Mode() == KvCharTableMode::VerticalForms || m_vScroll.visible == 0)
        return;
    const int32_t target = m_layout.Mode() == KvCharTableMode::TextFile ? kTableCodeUnicode : m_layout.CodeKind();
    uint32_t converted = code;
    if (codeKind != target) {
        converted = target == kTableCodeShiftJIS ? m_doc.CodeToShiftJIS(code, codeKind, m_doc.m_nFontKind)
                    : target == kTableCodeJIS    ? m_doc.CodeToJIS(code, codeKind, m_doc.m_nFontKind)
                                                 : m_doc.CodeToUnicode(code, codeKind, m_doc.m_nFontKind);
    }
    if (converted != 0)
        m_nFirstRow = m_layout.ScrollToCode(converted, m_nFirstRow, m_vScroll.visible);
    SetFirstRow(m_nFirstRow);
}

void CCharTableWnd::ShowWithSavedPlacement()
{
    const auto placement = ReadCharTablePlacement();
    const bool stored = placement && placement->NormalRect().isValid();
    if (stored) {
        // closeEvent stored the rectangle without the window frame and setGeometry takes it the
        // same way, so the window does not creep a little at each reopening.
        setGeometry(placement->NormalRect());
        ApplyWindowWidthRule(true);
    }
    // A new table opens centred over the window it was asked from; a stored place of
    // another screen is brought back onto this one.
    PlaceWindowOnScreen(*this, QApplication::activeWindow(), !stored);
    // 3 is the value closeEvent writes for a maximised window. The normal rectangle was set above
    // so that the window has a size to return to when it is restored.
    if (placement && placement->showCmd == 3)
        showMaximized();
    else
        show();
}

// Repaints when the edit windows differ from the last call, so the table follows an edit without
// being told what changed. The number of views starts the digest, so opening or closing an edit
// window counts as a change too.
void CCharTableWnd::FollowOpenEdits()
{
    // A digest of every edit window's glyph and outline: a few hundred points, so
    // taking it after each input event costs nothing a user could notice.
    size_t digest = m_doc.m_arrViewData.size();
    const auto mix = [&digest](size_t v) { digest = (digest ^ v) * 0x100000001B3ull; };
    for (const CViewData& view : m_doc.m_arrViewData)
        mix(view.m_charData.OutlineDigest());
    if (digest == m_openEditsDigest)
        return;
    m_openEditsDigest = digest;
    RepaintCells();
}

// ---------------------------------------------------------------------------
// Text file

bool CCharTableWnd::ReadTextFile()
{
    std::vector<CTextCharInfo> chars;
    const KvTextFileError error = ReadTextFileChars(m_settings.textFileName, chars);
    if (error != KvTextFileError::None) {
        m_layout.SetTextChars({});
        QString text = TextFileErrorMessage(error, m_settings.textFileName);
        if (text.isEmpty())
            text = QStringLiteral("テキストファイル %1 を開けません。").arg(m_settings.textFileName);
        CurrentHost().MessageBox(text, KvHost::Buttons::Ok, KvHost::Icon::Warning);
        return false;
    }
    m_layout.SetTextChars(std::move(chars));
    return true;
}

void CCharTableWnd::LayoutTextLines()
{
    m_layout.LayoutTextLines();
}

bool CCharTableWnd::DropTextFiles(const QStringList& paths)
{
    if (paths.size() != 1 || !paths.front().endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
        return false;
    const QString path = paths.front();
    const QString question =
        QStringLiteral("テキストファイル「%1」で文字一覧を表示しますか？").arg(QFileInfo(path).completeBaseName());
    if (CurrentHost().MessageBox(question, KvHost::Buttons::YesNo, KvHost::Icon::Question, KvLoadString(57344))
        != KvHost::IdYes)
        return false;
    // ReadTextFile takes the name from the settings and empties the characters when it fails, so
    // both are saved here. After a failure they are put back and the table goes on showing what it
    // had.
    const QString previous = m_settings.textFileName;
    const std::vector<CTextCharInfo> previousChars = m_layout.TextChars();
    m_settings.textFileName = QFileInfo(path).absoluteFilePath();
    if (!ReadTextFile()) {
        m_settings.textFileName = previous;
        m_layout.SetTextChars(previousChars);
        return false;
    }
    m_layout.SetMode(KvCharTableMode::TextFile);
    m_settings.bDrawTextFileChar = true;
    m_settings.bDispVert = false;
    if (m_layout.OnlyCreated())
        m_layout.BuildCreatedList();
    m_nFirstRow = 0;
    Relayout(false);
    m_blockCombo->setEnabled(m_layout.BlockComboEnabled());
    FillModeCombo();
    ApplyWindowWidthRule();
    RegWriteString(KvCharTableSettings::kSection, QStringLiteral("TextFileCharFileName"), m_settings.textFileName);
    return true;
}

void CCharTableWnd::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CCharTableWnd::dropEvent(QDropEvent* event)
{
    try {
        QStringList paths;
        for (const QUrl& url : event->mimeData()->urls()) {
            if (url.isLocalFile())
                paths << url.toLocalFile();
        }
        // The comparison with the full number of URLs refuses a mixed drop: one local file and one
        // web link give 1 against 2, and the file is not opened as if it had come alone.
        if (paths.size() == event->mimeData()->urls().size())
            DropTextFiles(paths);
        event->acceptProposedAction();
    } catch (const std::exception&) {
    }
}

// ---------------------------------------------------------------------------
// Window life

void CCharTableWnd::closeEvent(QCloseEvent* event)
{
    try {
        KvWindowPlacement placement;
        placement.flags = isMaximized() ? 2u : 0u;   // restore to maximised
        placement.showCmd = isMaximized() ? 3u : 1u;
        // While maximised, geometry() would be the whole screen, so the rectangle the window
        // returns to is stored instead.
        placement.SetNormalRect(isMaximized() ? normalGeometry() : geometry());
        WriteCharTablePlacement(placement);
        m_settings.nXScrollPos = m_nFirstColumn;
        m_settings.nYScrollPos = m_nFirstRow;
        m_settings.nCodeKind = m_layout.CodeKind();
        m_settings.bCharBack = m_sampleCheck->isChecked();
        m_settings.bAnotherWnd = m_anotherWndCheck->isChecked();
        m_settings.SaveOnClose(m_doc.m_nFontKind);
        emit tableClosing();
    } catch (const std::exception&) {
    }
    // This stands outside the try block, so the window closes even when something could not be
    // saved.
    event->accept();
}

// ---------------------------------------------------------------------------
// Painting

void CCharTableWnd::PaintBackBuffer()
{
    const QSize size = GridClientSize();
    if (size.isEmpty())
        return;
    // The buffer is replaced when the grid's size changes and otherwise drawn over. A null image
    // means that no memory could be had for it; the paint then ends after the message.
    if (m_backBuffer.size() != size) {
        m_backBuffer = QImage(size, QImage::Format_RGB32);
        if (m_backBuffer.isNull()) {
            CurrentHost().MessageBox(KvLoadString(10027), KvHost::Buttons::Ok, KvHost::Icon::Error);
            return;
        }
    }
    KvCanvas canvas(m_backBuffer);
    canvas.SetYUp(false);
    DrawTable(canvas, QRect(QPoint(0, 0), size));
}

// Gives the top edge of a row in grid coordinates. With a column header of 48 and rows of 94, row
// 7 with first row 5 starts at 48 + 2 * 94 = 236.
int CCharTableWnd::RowTop(int row) const
{
    return m_nColumnHeaderHeight + (row - m_nFirstRow) * GetRowHeight();
}

// The glyph's cell is the lowest part of a row, under the sample band and the code label. With a
// row top of 236, a sample band of 30 and a label band of 20 it starts at 286.
int CCharTableWnd::GlyphCellTop(int row) const
{
    int y = RowTop(row);
    if (IsSampleBandShown())
        y += m_nSampleHeight;
    if (m_settings.bDispCode && m_layout.IsSpecialLayout())
        y += m_nCodeLabelHeight;
    return y;
}

// Says how many cells the drawing loops visit in a row. For 35 created codes in 16 columns, row 2
// starts at entry 32 and has 3 cells, and a row 3 would have none. In the normal layout the loops
// count from the first visible column, so the number shrinks as the table scrolls sideways.
int CCharTableWnd::CellsInRow(int row) const
{
    if (row < 0 || row >= m_layout.Rows())
        return 0;
    if (m_layout.Mode() == KvCharTableMode::TextFile)
        return size_t(row) < m_layout.TextLines().size() ? int(m_layout.TextLines()[size_t(row)].size()) : 0;
    if (m_layout.IsSpecialLayout()) {
        const size_t count = m_layout.OnlyCreated() ? m_layout.CreatedCodes().size() : m_layout.VerticalFormCodes().size();
        const size_t start = size_t(row) * size_t(m_layout.Columns());
        return start >= count ? 0 : int(std::min<size_t>(size_t(m_layout.Columns()), count - start));
    }
    return 16 - m_nFirstColumn;
}

void CCharTableWnd::DrawTable(KvCanvas& canvas, const QRect& box)
{
    canvas.FillRect(box.left(), box.top(), box.right() + 1, box.bottom() + 1, KvBrush{KvBrushStyle::Solid, m_settings.colorBack});
    canvas.SetBkMode(KvBkMode::Transparent);
    const int clientHeight = GridClientSize().height();
    const bool special = m_layout.IsSpecialLayout();
    // The clip keeps the cells from running over the headers. It is held in a member because the
    // glyph masks are written without the canvas's own clip and need the same limit.
    m_paintClip = special ? box
                          : QRect(m_nRowHeaderWidth, m_nColumnHeaderHeight, 16 * m_nCellWidth, clientHeight).intersected(box);
    canvas.SetClipRect(m_paintClip);
    if (m_settings.bDispCode && special)
        UpdateCodeLabelFonts();
    // Later layers cover earlier ones: grid lines, the background of open cells, samples, then
    // glyphs, so a same-frame sample lies behind the glyph. Headers or labels come last, with the
    // clip widened to the whole box.
    DrawGridLines(canvas, clientHeight);
    DrawOpenCells(canvas, clientHeight, m_layout.OpenGlyphSet());
    if (IsSampleBandShown() || (m_settings.bSameFrameSampleGlyph && m_sampleCheck->isChecked()))
        DrawSamples(canvas, clientHeight);
    DrawGlyphCells(canvas, clientHeight);
    canvas.SetClipRect(box);
    if (!special)
        DrawHeaders(canvas, clientHeight);
    else if (m_settings.bDispCode)
        DrawCodeLabels(canvas, clientHeight);
    canvas.ClearClip();
}

// Draws the cells as raised tiles: white along the top and left, grey along the bottom and right,
// with a grey and a white line under the sample band and under the label band. The bands are
// stacked in the order GlyphCellTop assumes, and the loop ends at the first row below the client
// area.
void CCharTableWnd::DrawGridLines(KvCanvas& canvas, int clientHeight)
{
    const int W = m_nCellWidth, rh = GetRowHeight();
    const bool special = m_layout.IsSpecialLayout();
    for (int r = m_nFirstRow; r < m_layout.Rows(); ++r) {
        const int top = RowTop(r);
        if (top > clientHeight)
            break;
        const int cells = CellsInRow(r);
        for (int i = 0; i < cells; ++i) {
            const int x = m_nRowHeaderWidth + i * W;
            canvas.SelectPen(kWhitePen);
            Line(canvas, x, top, x + W, top);
            int bandBottom = top;
            if (IsSampleBandShown()) {
                bandBottom += m_nSampleHeight;
                canvas.SelectPen({KvPenStyle::Solid, 0, kSeparatorColour});
                Line(canvas, x, bandBottom - 1, x + W - 1, bandBottom - 1);
                canvas.SelectPen(kWhitePen);
                Line(canvas, x, bandBottom, x + W - 1, bandBottom);
            }
            if (special && m_settings.bDispCode) {
                bandBottom += m_nCodeLabelHeight;
                canvas.SelectPen({KvPenStyle::Solid, 0, kSeparatorColour});
                Line(canvas, x, bandBottom - 1, x + W - 1, bandBottom - 1);
                canvas.SelectPen(kWhitePen);
                Line(canvas, x, bandBottom, x + W - 1, bandBottom);
            }
            canvas.SelectPen({KvPenStyle::Solid, 0, kShadowColour});
            Line(canvas, x + 1, top + rh - 1, x + W, top + rh - 1);
            canvas.SelectPen(kWhitePen);
            Line(canvas, x, top, x, top + rh);
            canvas.SelectPen({KvPenStyle::Solid, 0, kShadowColour});
            Line(canvas, x + W - 1, top + 1, x + W - 1, top + rh);
        }
    }
}

// Fills the background of cells whose glyph is in the open set, which must be sorted because it is
// searched with binary_search. Cells are matched by glyph and not by code, so two codes that share
// a glyph are both marked.
void CCharTableWnd::DrawOpenCells(KvCanvas& canvas, int clientHeight, const std::vector<uint16_t>& open)
{
    if (open.empty())
        return;
    const bool special = m_layout.IsSpecialLayout();
    const int firstColumn = special ? 0 : m_nFirstColumn;
    canvas.SelectPen({KvPenStyle::Solid, 0, kSeparatorColour});
    canvas.SelectBrush({KvBrushStyle::Solid, m_settings.colorOpenBack});
    for (int r = m_nFirstRow; r < m_layout.Rows() && RowTop(r) <= clientHeight; ++r) {
        const int t = GlyphCellTop(r);
        const int cells = CellsInRow(r);
        for (int i = 0; i < cells; ++i) {
            const KvTableCell cell = m_layout.CellCode(firstColumn + i, r);
            if (!cell.valid)
                continue;
            const uint16_t glyph = m_doc.FindGlyphIndex(cell.code, cell.selector, cell.codeKind, cell.vertical);
            if (glyph != 0xFFFF && std::binary_search(open.begin(), open.end(), glyph)) {
                const int x = m_nRowHeaderWidth + i * m_nCellWidth;
                canvas.Rectangle(x, t, x + m_nCellWidth - 1, t + m_nCellHeight - 1);
            }
        }
    }
}

QString CCharTableWnd::SampleText(const KvTableCell& cell) const
{
    const uint32_t cp = cell.codeKind == kTableCodeUnicode
                            ? cell.code
                            : m_doc.CodeToUnicode(cell.code, cell.codeKind, m_doc.m_nFontKind);
    return CodePointsToUTF16(cp, cell.selector);
}

// A sample in its own band is centred; one in the glyph's cell starts at the same left inset and
// baseline as the glyph, so the two shapes lie over each other. Colours follow the same split: the
// same-frame sample has one colour for open glyphs and one for the rest. Drawing is clipped to the
// single cell, since a wide character could run into its neighbour.
void CCharTableWnd::DrawSamples(KvCanvas& canvas, int clientHeight)
{
    const bool sameFrame = m_settings.bSameFrameSampleGlyph;
    const bool special = m_layout.IsSpecialLayout();
    const bool textMode = m_layout.Mode() == KvCharTableMode::TextFile;
    const int firstColumn = special ? 0 : m_nFirstColumn;
    const QFont font = CharTableSampleFont(m_settings.sampleFontName,
                                  CScreenDpi::PointsToPixels(sameFrame ? m_settings.nFontSize : m_settings.nSampleSize));
    const QFont privateFont = OwnGlyphsOnly(font);
    const QFont saved = canvas.SelectFont(font);
    const uint32_t savedAlign = canvas.SetTextAlign(sameFrame ? kTextAlignBaseline : (kTextAlignBaseline | kTextAlignCenter));
    const std::vector<uint16_t> open = sameFrame ? m_layout.OpenGlyphSet() : std::vector<uint16_t>{};
    const QRect clip = canvas.Image().rect();
    // The vertical-forms mode shows the samples in their vertical forms; without the
    // only-created filter each character takes the first face that has a vertical
    // form for it.
    const bool verticalMode = m_layout.Mode() == KvCharTableMode::VerticalForms && m_doc.m_nFontKind != 1;
    const bool chooseFace = verticalMode && !m_layout.OnlyCreated();
    if (verticalMode)
        EnsureInstalledFaces();
    for (int r = m_nFirstRow; r < m_layout.Rows() && RowTop(r) <= clientHeight; ++r) {
        int bandTop = RowTop(r);
        if (special && m_settings.bDispCode && sameFrame)
            bandTop = GlyphCellTop(r);
        const int cells = CellsInRow(r);
        for (int i = 0; i < cells; ++i) {
            const KvTableCell cell = m_layout.CellCode(firstColumn + i, r);
            if (!cell.valid)
                continue;
            const uint16_t glyph = m_doc.FindGlyphIndex(cell.code, cell.selector, cell.codeKind, cell.vertical);
            // The text-file table shows samples also for characters the font lacks; in the other
            // modes a cell without a glyph gets no sample.
            if (!textMode && glyph == 0xFFFF)
                continue;
            KvColorRef colour = m_settings.colorSampleOther;
            if (sameFrame)
                colour = std::binary_search(open.begin(), open.end(), glyph) ? m_settings.colorOpenSample : m_settings.colorSample;
            canvas.SetTextColor(colour);
            const int x = m_nRowHeaderWidth + i * m_nCellWidth;
            const int clipTop = sameFrame ? GlyphCellTop(r) : bandTop;
            canvas.SetClipRect(QRect(x, clipTop, m_nCellWidth, sameFrame ? m_nCellHeight : m_nSampleHeight).intersected(clip));
            if (verticalMode) {
                const QRect column(x, clipTop, m_nCellWidth, sameFrame ? m_nCellHeight : m_nSampleHeight);
                DrawVerticalSample(canvas, cell, x, bandTop, chooseFace, column.intersected(clip), colour);
                continue;
            }
            const int tx = sameFrame ? x + CScreenDpi::ScaleX(2) : x + m_nCellWidth / 2;
            const QString text = SampleText(cell);
            const bool privateUse = !text.isEmpty() && IsPrivateUseCode(text.toUcs4().value(0));
            if (privateUse)
                canvas.SelectFont(privateFont);
            canvas.TextOut(tx, bandTop + CScreenDpi::ScaleY(2) + m_nSampleBaseline, text);
            if (privateUse)
                canvas.SelectFont(font);
        }
    }
    canvas.SetClipRect(clip);
    canvas.SetTextAlign(savedAlign);
    canvas.SelectFont(saved);
}

// Finds the outline to draw and sets live when the glyph is marked as modified, which keeps it out
// of the mask cache. A modified edit window wins over the document's entry; its glyph index is
// compared so that a view holding another glyph is passed over. The span points into the
// document's arrays and must not be kept past a change to them.
std::span<const CGlyphPoint> CCharTableWnd::GetGlyphPoints(uint16_t glyph, bool& live) const
{
    live = false;
    if (glyph >= m_doc.m_arrCharTbl.size())
        return {};
    const CCharTblData& entry = m_doc.m_arrCharTbl[glyph];
    // A glyph open in an edit window is drawn as the window has it now.
    const int owner = entry.m_nOwnerView;
    if (owner >= 0 && size_t(owner) < m_doc.m_arrViewData.size()) {
        const CCharData& view = m_doc.m_arrViewData[size_t(owner)].m_charData;
        if (view.m_nGlyphIndex == glyph && view.m_bModified) {
            live = true;
            return view.m_arrPoints;
        }
    }
    live = entry.m_bModified != 0;
    return entry.m_arrPoints;
}

void CCharTableWnd::EnsureGlyphLoaded(const KvTableCell& cell, uint16_t glyph)
{
    if (glyph >= m_doc.m_arrCharTbl.size() || m_doc.m_arrCharTbl[glyph].m_bLoaded)
        return;
    if (cell.selector != 0)
        m_doc.LoadVariantGlyph(m_doc.m_fontFile, cell.code, cell.selector);
    else
        m_doc.LoadGlyphRange(m_doc.m_fontFile, cell.codeKind, cell.code, 512, cell.vertical);
}

void CCharTableWnd::DrawEmptyMark(KvCanvas& canvas, int x, int y)
{
    const int W = m_nCellWidth, H = m_nCellHeight;
    // Nine twentieths are left free on each side, so about a tenth of the cell remains in the
    // middle: a width of 44 gives dx = 19 and a mark 6 pixels wide.
    const int dx = W * 9 / 20, dy = H * 9 / 20;
    canvas.FillRect(x + dx, y + dy, x + W - dx, y + H - dy, KvBrush{KvBrushStyle::Solid, m_settings.colorChar});
}

void CCharTableWnd::DrawVariationMark(KvCanvas& canvas, int x, int y)
{
    const int H = m_nCellHeight;
    const QPoint tri[3] = {{x, y + H}, {x, y + H - CScreenDpi::ScaleY(10)}, {x + CScreenDpi::ScaleX(10), y + H}};
    canvas.SelectPen(kNullPen);
    canvas.SelectBrush({KvBrushStyle::Solid, m_settings.colorIVSMark});
    canvas.Polygon(tri);
}

void CCharTableWnd::DrawCellGlyph(KvCanvas& canvas, uint16_t glyph, int x, int y)
{
    if (glyph >= m_doc.m_arrCharTbl.size())
        return;
    bool live = false;
    const std::span<const CGlyphPoint> points = GetGlyphPoints(glyph, live);
    const int ascent = m_doc.m_nAscent, descent = m_doc.m_nDescent;
    // Glyphs as the file has them are kept as masks per cell height; an outline an
    // edit window changes is drawn afresh every time.
    if (live) {
        // The kept mask is dropped as well, so that when the glyph stops being live the next paint
        // renders what the document then holds.
        m_glyphMasks.erase(glyph);
        // This mask is rendered at the cell's own position, hence the offset 0, 0 when it is
        // drawn. Kept masks are rendered at 0, 0 and shifted to the cell instead, so one mask
        // serves any position.
        RenderGlyphCellMask(m_rasterizer, points, x, y, ascent, descent, m_nCellHeight, m_scratchMask);
        DrawGlyphMask(canvas, m_scratchMask, 0, 0, m_paintClip, m_settings.colorChar);
        return;
    }
    // Masks for a few screens of cells are kept, in a pool made once for them: when
    // it is full it is emptied, never moved.
    constexpr size_t kMaxGlyphMasks = 3000;
    // The side is the cell height plus a small margin: 44 gives 48, and 3000 masks of 48 * 48
    // bytes reserve 6,912,000 bytes.
    const size_t side = size_t(std::max(1, m_nCellHeight)) + 4;
    if (m_nMaskHeight != m_nCellHeight || m_glyphMasks.size() >= kMaxGlyphMasks) {
        m_glyphMasks.clear();
        m_maskPool.clear();
        m_nMaskHeight = m_nCellHeight;
        // Assigning a fresh vector gives the old block back before the larger one is reserved, so
        // the two need not exist side by side.
        if (m_maskPool.capacity() < kMaxGlyphMasks * side * side)
            m_maskPool = std::vector<uint8_t>();
        m_maskPool.reserve(kMaxGlyphMasks * side * side);
    }
    auto it = m_glyphMasks.find(glyph);
    if (it == m_glyphMasks.end()) {
        RenderGlyphCellMask(m_rasterizer, points, 0, 0, ascent, descent, m_nCellHeight, m_scratchMask);
        // A wide glyph can take more than side * side bytes, so the pool may fill up before 3000
        // masks are kept. Map and pool are cleared together, because the kept offsets mean nothing
        // once the bytes are gone.
        if (m_maskPool.size() + m_scratchMask.alpha.size() > m_maskPool.capacity()) {
            m_glyphMasks.clear();
            m_maskPool.clear();
        }
        KeptMask kept{{m_scratchMask.left, m_scratchMask.top, m_scratchMask.width, m_scratchMask.height}, m_maskPool.size()};
        // A blank glyph is kept with an empty rectangle, so it is not rendered again at the next
        // paint; the width test below then skips it.
        if (m_scratchMask.empty())
            kept.rect = {};
        else
            m_maskPool.insert(m_maskPool.end(), m_scratchMask.alpha.begin(), m_scratchMask.alpha.end());
        it = m_glyphMasks.emplace(glyph, kept).first;
    }
    QImage& image = canvas.Image();
    // The mask is blended straight into the image's bytes, past the canvas, so the clip has to be
    // passed along and must stay inside the image. The blending also expects 32 bits per pixel,
    // which the depth test ensures.
    const QRect clip = m_paintClip.intersected(image.rect());
    if (it->second.rect.width > 0 && image.depth() == 32)
        BlendGlyphAlpha(image.bits(), int(image.bytesPerLine()), image.width(), image.height(),
                        {clip.left(), clip.top(), clip.width(), clip.height()}, m_maskPool.data() + it->second.offset,
                        it->second.rect, x, y, m_settings.colorChar);
}

// Tells whether the document's entry or its edit window is marked as modified. The tests match
// those of GetGlyphPoints; if they drifted apart, a changed glyph of an installed font would still
// be drawn as the desktop's text.
bool CCharTableWnd::IsGlyphChanged(uint16_t glyph) const
{
    if (glyph >= m_doc.m_arrCharTbl.size())
        return false;
    const CCharTblData& entry = m_doc.m_arrCharTbl[glyph];
    if (entry.m_bModified)
        return true;
    const int owner = entry.m_nOwnerView;
    return owner >= 0 && size_t(owner) < m_doc.m_arrViewData.size()
           && m_doc.m_arrViewData[size_t(owner)].m_charData.m_nGlyphIndex == glyph
           && m_doc.m_arrViewData[size_t(owner)].m_charData.m_bModified;
}

// Opens faces at the first paint that needs them. The document's own face is looked for once, and
// the flag is set before the search so that a face that was not found is not searched again at
// every paint; ForgetInstalledFaces clears it. Sample face 0 follows the setting, while faces 1
// and 2 have fixed names and stay open.
void CCharTableWnd::EnsureInstalledFaces()
{
    if (!m_bInstalledFacesSearched) {
        m_bInstalledFacesSearched = true;
        if (m_doc.m_bInstalledFont || m_doc.m_bTempInstalled) {
            // Not found: the document's own name, as the font configuration matches it.
            if (!FindInstalledLogFont(m_doc, m_glyphTextFace)) {
                const QStringList names = GlyphTextFaceCandidates(m_doc);
                m_glyphTextFace = names.isEmpty() ? QString() : names.front();
            }
            if (!m_glyphTextFace.isEmpty())
                m_glyphTextFontFace = KvFontFace::OpenFamily(m_glyphTextFace);
        }
    }
    if (m_layout.Mode() == KvCharTableMode::VerticalForms && m_sampleFacesName != m_settings.sampleFontName) {
        m_sampleFacesName = m_settings.sampleFontName;
        m_sampleFaces[0] = OpenSampleFace(m_settings.sampleFontName);
        if (!m_sampleFaces[1])
            m_sampleFaces[1] = OpenSampleFace(QStringLiteral("ＭＳ 明朝"));
        if (!m_sampleFaces[2])
            m_sampleFaces[2] = OpenSampleFace(QStringLiteral("游明朝"));
        // The upper byte of a key is the face slot, and slots 1 to 3 are the sample faces. Their
        // masks are dropped because slot 1 now stands for another font.
        for (auto it = m_textMasks.begin(); it != m_textMasks.end();)
            it = (it->first >> 56) != 0 ? m_textMasks.erase(it) : std::next(it);
    }
}

// Makes the next paint that needs the document's face look for it again. Its masks must go too,
// since a new copy of the font may draw the same glyph number differently.
void CCharTableWnd::ForgetInstalledFaces()
{
    m_bInstalledFacesSearched = false;
    m_glyphTextFace.clear();
    m_glyphTextFontFace.reset();
    // The document's face has slot 0 among the masks.
    for (auto it = m_textMasks.begin(); it != m_textMasks.end();)
        it = (it->first >> 56) == 0 ? m_textMasks.erase(it) : std::next(it);
    RepaintCells();
}

void CCharTableWnd::DrawInstalledGlyphMask(KvCanvas& canvas, const KvFontFace& face, int faceSlot, uint32_t glyph, int x,
                                           int baseline, int pixelHeight, const QRect& clip, KvColorRef colour)
{
    // The key joins face slot, pixel height and glyph: slot 1, height 32 and glyph 5 give
    // 0x0100002000000005. The loops that erase masks by slot depend on this arrangement, so a
    // change here has to be made there as well.
    const uint64_t key = (uint64_t(faceSlot) << 56) | (uint64_t(uint16_t(pixelHeight)) << 32) | glyph;
    auto it = m_textMasks.find(key);
    if (it == m_textMasks.end()) {
        if (m_textMasks.size() >= 4000)
            m_textMasks.clear();
        // The box reaches twice the pixel height to each side of the origin, -64 to 64 for a
        // height of 32, so parts well outside the em are kept as well. Rendering at the origin
        // lets one mask serve any cell.
        const int reach = 2 * pixelHeight;
        KvGlyphMask mask;
        RenderInstalledGlyph(m_rasterizer, face, glyph, 0, 0, pixelHeight, {-reach, -reach, 2 * reach, 2 * reach}, mask);
        it = m_textMasks.emplace(key, std::move(mask)).first;
    }
    DrawGlyphMask(canvas, it->second, x, baseline, clip, colour);
}

// Draws a character of an installed font whose glyph is unchanged. Sequences and vertical forms go
// by the document's glyph number, plain characters are looked up by code in the installed face,
// and if that face is missing or lacks the character, Qt writes it as text by family name. A code
// without a Unicode counterpart draws nothing.
void CCharTableWnd::DrawGlyphText(KvCanvas& canvas, const KvTableCell& cell, uint16_t glyph, int x, int y)
{
    EnsureInstalledFaces();
    const int px = x + CScreenDpi::ScaleX(2);
    const int baseline = y + CScreenDpi::ScaleY(2) + m_nGlyphBaseline;
    const int height = CScreenDpi::PointsToPixels(m_settings.nFontSize);
    if (cell.selector != 0 || cell.vertical) {
        // A variation sequence or a vertical form is the glyph the document names,
        // taken by index from the installed face (drawn upright, as a vertical line
        // of text shows a full-width character).
        if (m_glyphTextFontFace)
            DrawInstalledGlyphMask(canvas, *m_glyphTextFontFace, 0, glyph, px, baseline, height, m_paintClip,
                                   m_settings.colorChar);
        return;
    }
    const uint32_t cp = cell.codeKind == kTableCodeUnicode ? cell.code
                                                           : m_doc.CodeToUnicode(cell.code, cell.codeKind, m_doc.m_nFontKind);
    if (cp == 0)
        return;
    // The installed face itself, as the file its family names now: the toolkit's own
    // list of fonts does not know a font installed for this program alone (it would
    // draw some other font's character), nor a copy installed again after a save.
    if (const uint32_t own = m_glyphTextFontFace ? m_glyphTextFontFace->GlyphOfChar(cp) : 0) {
        DrawInstalledGlyphMask(canvas, *m_glyphTextFontFace, 0, own, px, baseline, height, m_paintClip,
                               m_settings.colorChar);
        return;
    }
    QFont font;
    font.setFamilies({m_glyphTextFace});
    font.setPixelSize(std::max(1, height));
    font.setStyleStrategy(QFont::PreferAntialias);
    const QFont saved = canvas.SelectFont(IsPrivateUseCode(cp) ? OwnGlyphsOnly(font) : font);
    const uint32_t savedAlign = canvas.SetTextAlign(kTextAlignBaseline);
    canvas.SetTextColor(m_settings.colorChar);
    canvas.TextOut(px, baseline, CodePointsToUTF16(cp, 0));
    canvas.SetTextAlign(savedAlign);
    canvas.SelectFont(saved);
}

void CCharTableWnd::DrawVerticalSample(KvCanvas& canvas, const KvTableCell& cell, int left, int bandTop, bool chooseFace,
                                       const QRect& clip, KvColorRef colour)
{
    const uint32_t cp = cell.codeKind == kTableCodeUnicode ? cell.code
                                                           : m_doc.CodeToUnicode(cell.code, cell.codeKind, m_doc.m_nFontKind);
    if (cp == 0)
        return;
    const std::vector<const KvFontFace*> faces{m_sampleFaces[0].get(), m_sampleFaces[1].get(), m_sampleFaces[2].get()};
    // With chooseFace the slot is picked among the three faces for this character; otherwise the
    // face named in the settings is used or, if it did not open, none.
    int slot = chooseFace ? ChooseVerticalSampleFace(faces, cp) : (faces[0] ? 0 : -1);
    if (slot < 0)
        return;
    const KvFontFace& face = *faces[size_t(slot)];
    const uint16_t glyph = GetGlyphIndexDirectWrite(&face, cp, 0, true);
    if (glyph == 0xFFFF)
        return;
    const bool sameFrame = m_settings.bSameFrameSampleGlyph;
    const int height = CScreenDpi::PointsToPixels(sameFrame ? m_settings.nFontSize : m_settings.nSampleSize);
    // The line of text runs down the cell with the face's em box centred across it
    // (by the side of the cell with the same-frame sample); the character stands
    // upright in it.
    const KvFaceExtent extent = FacePixelExtent(&face, height);
    const int e = extent.ascent + extent.descent;
    // With a cell 66 wide, ascent 28 and descent 4 the em box is 32 wide and starts 33 - 16 = 17
    // pixels into the cell.
    const int x = left + (sameFrame ? CScreenDpi::ScaleX(2) : m_nCellWidth / 2 - e / 2);
    const int baseline = bandTop + CScreenDpi::ScaleY(2) + extent.ascent;
    // The slot is raised by 1 because slot 0 among the masks belongs to the document's own face.
    DrawInstalledGlyphMask(canvas, face, slot + 1, glyph, x, baseline, height, clip, colour);
}

// For a visible valid cell this finds the glyph, shows the empty mark if there is none, and draws
// either the outline or, for an unchanged glyph of an installed font, text. The variation mark
// goes in between, over an outline but under text. Outlines are loaded here on demand, so
// scrolling may read from the font file.
void CCharTableWnd::DrawGlyphCells(KvCanvas& canvas, int clientHeight)
{
    const bool special = m_layout.IsSpecialLayout();
    const bool verticalMode = m_layout.Mode() == KvCharTableMode::VerticalForms && !m_layout.OnlyCreated();
    const bool symbolUnicode = !special && m_layout.CodeKind() == kTableCodeUnicode && m_doc.m_nFontKind == 2;
    const int firstColumn = special ? 0 : m_nFirstColumn;
    const int m2x = CScreenDpi::ScaleX(2), m2y = CScreenDpi::ScaleY(2);
    const bool installed = m_doc.m_bInstalledFont || m_doc.m_bTempInstalled;
    std::vector<CIVSVariationSelectorInfo> selectors;
    for (int r = m_nFirstRow; r < m_layout.Rows() && RowTop(r) <= clientHeight; ++r) {
        const int y = GlyphCellTop(r);
        const int cells = CellsInRow(r);
        for (int i = 0; i < cells; ++i) {
            const KvTableCell cell = m_layout.CellCode(firstColumn + i, r);
            if (!cell.valid)
                continue;
            const int x = m_nRowHeaderWidth + i * m_nCellWidth;
            // A symbol font has its characters in the private-use area, and only F020 to F0FF are
            // drawn. The other Unicode cells stay blank, without even the empty mark.
            if (symbolUnicode && (cell.code < 0xF020 || cell.code > 0xF0FF))
                continue;
            uint16_t glyph;
            if (m_layout.OnlyCreated() && m_layout.Mode() != KvCharTableMode::TextFile) {
                // The created list holds its glyph numbers in cell order, so row 2, column 3 of 16
                // columns is entry 35 and no search by code is needed.
                const size_t index = size_t(r) * size_t(m_layout.Columns()) + size_t(firstColumn + i);
                glyph = index < m_layout.CreatedGlyphs().size() ? m_layout.CreatedGlyphs()[index] : 0xFFFF;
            } else {
                glyph = m_doc.FindGlyphIndex(cell.code, cell.selector, cell.codeKind, cell.vertical);
            }
            if (glyph == 0xFFFF) {
                if (!m_layout.OnlyCreated())
                    DrawEmptyMark(canvas, x, y);
                continue;
            }
            // An installed font is not read: its characters are the desktop's text,
            // unless an edit window changed them.
            const bool outline = !installed || IsGlyphChanged(glyph);
            if (!installed)
                EnsureGlyphLoaded(cell, glyph);
            if (outline)
                DrawCellGlyph(canvas, glyph, x + m2x, y + m2y);
            if (!verticalMode) {
                const uint32_t base = cell.codeKind == kTableCodeUnicode
                                          ? cell.code
                                          : m_doc.CodeToUnicode(cell.code, cell.codeKind, m_doc.m_nFontKind);
                bool hasIvs = m_doc.FindUnicodeIVS(base, selectors);
                // Characters with sequences are recorded in two places, so the second is asked
                // when the first has none. Its array must be sorted by code point for lower_bound
                // to find the entry.
                if (!hasIvs) {
                    const auto& singles = m_doc.m_arrSingleIVS;
                    auto it = std::lower_bound(singles.begin(), singles.end(), base,
                                               [](const CUnicodeIVS& a, uint32_t b) { return a.m_nCodePoint < b; });
                    hasIvs = it != singles.end() && it->m_nCodePoint == base;
                }
                if (hasIvs)
                    DrawVariationMark(canvas, x, y);
            }
            if (!outline)
                DrawGlyphText(canvas, cell, glyph, x, y);
        }
    }
}

// Texts are drawn twice, white first and black over it. Since they are centred, a rectangle 2
// pixels larger moves the white copy by 1 pixel, which gives an engraved look. Columns are
// numbered by their real index, so after scrolling sideways by 3 the first header reads 3.
void CCharTableWnd::DrawHeaders(KvCanvas& canvas, int clientHeight)
{
    const QFont saved = canvas.SelectFont(m_headerFont);
    const int l = m_nHeaderLineHeight;
    const int W = m_nCellWidth;
    const int X0 = m_nRowHeaderWidth, Y0 = m_nColumnHeaderHeight;
    for (int c = m_nFirstColumn; c < 16; ++c) {
        const QRect r(QPoint(X0 + (c - m_nFirstColumn) * W, Y0 - l - 6), QPoint(X0 + (c - m_nFirstColumn + 1) * W - 1, Y0 - 1));
        canvas.SetTextColor(kWhite);
        DrawCentred(canvas, r.adjusted(0, 0, 2, 2), HexPlain(uint32_t(c)));
        canvas.SetTextColor(0);
        DrawCentred(canvas, r, HexPlain(uint32_t(c)));
    }
    const int band = IsSampleBandShown() ? m_nSampleHeight : 0;
    bool large = false;
    for (int row = m_nFirstRow; row < m_layout.Rows(); ++row) {
        const int top = RowTop(row);
        if (top > clientHeight)
            break;
        const uint32_t start = m_layout.RowStartCode(row);
        // Codes from 0x100000 have six digits and need the smaller font to fit a header made for
        // five. Once switched, the font stays for the rows below.
        if (!large && start >= 0x100000) {
            large = true;
            canvas.SelectFont(m_largeHeaderFont);
        }
        const QRect r(QPoint(CScreenDpi::ScaleX(2), top), QPoint(X0 - 2 - 1, top + m_nCellHeight + band - 1));
        canvas.SetTextColor(kWhite);
        DrawCentred(canvas, r.adjusted(0, 0, CScreenDpi::ScaleX(2), CScreenDpi::ScaleY(2)), Hex4(start));
        canvas.SetTextColor(0);
        DrawCentred(canvas, r, Hex4(start));
    }
    canvas.SelectFont(saved);
}

void CCharTableWnd::DrawCodeLabels(KvCanvas& canvas, int clientHeight)
{
    const QFont saved = canvas.SelectFont(m_codeLabelFont);
    canvas.SetTextColor(m_settings.colorChar);
    const int W = m_nCellWidth, L = m_nCodeLabelHeight;
    const bool textMode = m_layout.Mode() == KvCharTableMode::TextFile;
    const bool vertOnly = m_layout.Mode() == KvCharTableMode::VerticalForms && !m_layout.OnlyCreated();
    bool longFont = false;
    for (int r = m_nFirstRow; r < m_layout.Rows() && RowTop(r) <= clientHeight; ++r) {
        const int bandTop = RowTop(r) + (IsSampleBandShown() ? m_nSampleHeight : 0);
        const int cells = CellsInRow(r);
        for (int i = 0; i < cells; ++i) {
            const KvTableCell cell = m_layout.CellCode(i, r);
            if (!cell.valid)
                continue;
            const int x = m_nRowHeaderWidth + i * W;
            if (textMode) {
                // Text cells hold Unicode, so the label is converted to the code kind chosen on
                // the bar; a character without a code of that kind gets no label.
                uint32_t code = cell.code;
                if (m_layout.CodeKind() == kTableCodeShiftJIS)
                    code = m_doc.CodeToShiftJIS(cell.code, kTableCodeUnicode, m_doc.m_nFontKind);
                else if (m_layout.CodeKind() == kTableCodeJIS)
                    code = m_doc.CodeToJIS(cell.code, kTableCodeUnicode, m_doc.m_nFontKind);
                if (code == 0)
                    continue;
                if (cell.selector == 0) {
                    canvas.SelectFont(m_codeLabelFont);
                    DrawCentred(canvas, QRect(x, bandTop, W, L), Hex4(code));
                } else {
                    canvas.SelectFont(m_variationLabelFont);
                    if (W > 79) {
                        DrawCentred(canvas, QRect(x, bandTop, W, L), Hex4(code) + QLatin1Char(' ') + HexPlain(cell.selector));
                    } else {
                        DrawCentred(canvas, QRect(x + 1, bandTop + 1, W - 1, L / 2 - 1), Hex4(code));
                        DrawCentred(canvas, QRect(x + 1, bandTop + L / 2, W - 1, L - L / 2), HexPlain(cell.selector));
                    }
                }
                continue;
            }
            // Codes above 0xFFFFF have six digits and take the smaller font. Once chosen, it stays
            // for the remaining cells of this paint, and the flag saves selecting it again.
            if (!vertOnly && !longFont && cell.code > 0xFFFFF) {
                longFont = true;
                canvas.SelectFont(m_longCodeLabelFont);
            }
            DrawCentred(canvas, QRect(x, bandTop, W, L), Hex4(cell.code));
        }
    }
    canvas.SelectFont(saved);
}
