/*
 * Shows the private-use characters of a font in a scrolling grid and lets the user pick one, copy
 * it or ask for its word registration. The child widgets hold no selection of their own: they pass
 * painting and mouse input to the dialog, which keeps range, mode, current code and scroll
 * position in m_grid. The caller sets m_nCode, m_bUnicode and the display names, then calls exec,
 * which runs Initialise before the event loop; m_nCode and m_bUnicode are updated from the grid as
 * the user works. Changes that affect the number of rows go through UpdateScrollRange, and the
 * others need only RefreshGrid.
 */
#include "shell/selectgaijicodedlg.h"

#include "chartable/chartableinput.h"
#include "chartable/glyphoutlinedraw.h"
#include "document/kanveldoc.h"
#include "editview/outlinedrag.h"
#include "framework/canvas.h"
#include "framework/commandids.h"
#include "framework/dialogbuttons.h"
#include "framework/screendpi.h"
#include "platform/codeconvert.h"
#include "platform/host.h"
#include "platform/settingsstore.h"
#include "platform/stringtable.h"
#include "platform/surrogates.h"

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

const QString kGaijiDlgSection = QStringLiteral("SelectGaijiCodeDlg");
// Command numbers travel as the object names of the menu actions and come back through OnCommand
// as integers.
constexpr int kGaijiCopy = 33024;
constexpr int kGaijiRegister = 33029;
constexpr int kGaijiRegisterButton = 1232;
constexpr int kGaijiMinWidth = 540;
constexpr int kGaijiMinHeight = 300;
constexpr int kGaijiMaxWidth = 2000;
constexpr int kGaijiMaxHeight = 4000;
const QRgb kGaijiShadow = qRgb(128, 128, 128);

// HeaderFrame measures its margins with this font and DrawHeaders draws with it, so both must keep
// using the same one or the labels no longer fit. The size is held at 1 or more because Qt rejects
// a pixel size of zero.
QFont GaijiHeaderFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAexGothic"), QStringLiteral("IPAGothic"),
                   QStringLiteral("Noto Sans CJK JP")});
    f.setPixelSize(std::max(1, CScreenDpi::PointsToPixels(9)));
    return f;
}

QString ShiftJisText(uint32_t sjis)
{
    // One QChar holds a single UTF-16 unit, which is enough for the private-use codes U+E000 to
    // U+F8FF.
    return QString(QChar(ShiftJISToUnicodeChar(sjis)));
}

} // namespace

// The grid of cells: draws what the dialog paints and hands the mouse to it.
class CSelectGaijiCodeDlg::GridArea final : public QWidget {
public:
    explicit GridArea(CSelectGaijiCodeDlg& dlg, QWidget* parent) : QWidget(parent), m_dlg(dlg)
    {
        setObjectName(QStringLiteral("1186"));
        // Qt no longer clears the background with this attribute, so the paint code must cover the
        // whole widget; DrawGrid does so by filling the image first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Twelve pixels a column keep the cell size above zero, which the drawing and hit testing
        // need.
        setMinimumSize(kGaijiColumns * 12, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Exceptions must not leave a Qt event handler, so they end here and the paint is dropped.
        try {
            // The buffer is kept between paints and replaced only when the widget's size has
            // changed.
            if (m_buffer.size() != size())
                m_buffer = QImage(size(), QImage::Format_RGB32);
            if (m_buffer.isNull()) {
                CurrentHost().MessageBox(KvLoadString(10027), KvHost::Buttons::Ok, KvHost::Icon::Error);
                return;
            }
            m_dlg.DrawGrid(m_buffer);
            QPainter(this).drawImage(0, 0, m_buffer);
        } catch (const std::exception&) {
        }
    }
    void resizeEvent(QResizeEvent*) override
    {
        try {
            // Passing false keeps the top row where it is, within the new limits, instead of
            // jumping to the current code on each resize. Resizes before Initialise has run are
            // ignored by UpdateScrollRange.
            m_dlg.UpdateScrollRange(false);
        } catch (const std::exception&) {
        }
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_dlg.OnCellPress(e->position().toPoint());
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_dlg.OnCellDoubleClick(e->position().toPoint());
    }
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        try {
            // A point without a code opens no menu, so the commands below have a code to work on.
            if (!m_dlg.PrepareContextMenu(e->pos()))
                return;
            // The menu has the dialog as its parent, but the unique_ptr deletes it here, so menus
            // do not pile up until the dialog closes. Deleting a child also takes it off the
            // parent's list.
            const std::unique_ptr<QMenu> menu = m_dlg.BuildContextMenu();
            // exec returns null when the menu is dismissed without a choice.
            if (QAction* chosen = menu->exec(e->globalPos()))
                m_dlg.OnCommand(chosen->objectName().toInt());
        } catch (const std::exception&) {
        }
    }
    void wheelEvent(QWheelEvent* e) override
    {
        m_dlg.OnWheel(e->angleDelta().y());
        // Accepting the event keeps it from being passed on to the parent widgets.
        e->accept();
    }

private:
    CSelectGaijiCodeDlg& m_dlg;
    QImage m_buffer;
};

// The outer frame (1184): the column and row labels around the grid.
class CSelectGaijiCodeDlg::HeaderFrame final : public QWidget {
public:
    explicit HeaderFrame(CSelectGaijiCodeDlg& dlg) : QWidget(&dlg), m_dlg(dlg)
    {
        setObjectName(QStringLiteral("1184"));
        const QFontMetrics fm(GaijiHeaderFont());
        auto* layout = new QVBoxLayout(this);
        // The left margin holds a four-digit row label and the top margin one line of column
        // labels. The grid, the only widget in this layout, gets the rest.
        layout->setContentsMargins(fm.horizontalAdvance(QStringLiteral("FFFF")) + 12, fm.height() + 4, 2, 2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        try {
            QPainter p(this);
            m_dlg.DrawHeaders(p, rect());
        } catch (const std::exception&) {
        }
    }

private:
    CSelectGaijiCodeDlg& m_dlg;
};

// The preview (1188) of the current code.
class CSelectGaijiCodeDlg::Preview final : public QWidget {
public:
    explicit Preview(CSelectGaijiCodeDlg& dlg) : QWidget(&dlg), m_dlg(dlg)
    {
        setObjectName(QStringLiteral("1188"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        // The fixed side gives DrawPreview a square image, 96 pixels before scaling.
        const int side = CScreenDpi::ScaleX(96);
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        try {
            QImage image(size(), QImage::Format_RGB32);
            if (image.isNull())
                return;
            m_dlg.DrawPreview(image);
            QPainter(this).drawImage(0, 0, image);
        } catch (const std::exception&) {
        }
    }

private:
    CSelectGaijiCodeDlg& m_dlg;
};

CSelectGaijiCodeDlg::CSelectGaijiCodeDlg(CKanvelDoc& doc, QWidget* parent) : QDialog(parent), m_doc(doc)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("コードの選択"));
    setSizeGripEnabled(true);
    setMinimumSize(CScreenDpi::ScaleX(kGaijiMinWidth), CScreenDpi::ScaleY(kGaijiMinHeight));
    setMaximumWidth(CScreenDpi::ScaleX(kGaijiMaxWidth));

    // The frame has to exist before the grid, which is its child and sits in its layout.
    m_pFrame = new HeaderFrame(*this);
    m_pGrid = new GridArea(*this, m_pFrame);
    m_pFrame->layout()->addWidget(m_pGrid);
    m_pScroll = new QScrollBar(Qt::Vertical, this);
    m_pScroll->setObjectName(QStringLiteral("1185"));
    m_pPreview = new Preview(*this);
    m_pCode = new QLabel(this);
    m_pCode->setObjectName(QStringLiteral("1047"));
    m_pFile = new QLabel(this);
    m_pFile->setObjectName(QStringLiteral("1189"));
    m_pFont = new QLabel(this);
    m_pFont->setObjectName(QStringLiteral("1190"));
    m_pMode = new QComboBox(this);
    m_pMode->setObjectName(QStringLiteral("1219"));
    // The item order is fixed by the code that uses it: index 1 means Unicode in Initialise and
    // SetModeIndex, and index 0 means Shift-JIS.
    m_pMode->addItems({QStringLiteral("シフトJIS"), QStringLiteral("Unicode")});

    auto* top = new QHBoxLayout;
    top->addWidget(m_pFrame, 1);
    top->addWidget(m_pScroll);
    auto* info = new QGridLayout;
    info->addWidget(new QLabel(QStringLiteral("コード："), this), 0, 0);
    info->addWidget(m_pCode, 0, 1);
    info->addWidget(new QLabel(QStringLiteral("文字コード種別："), this), 0, 2);
    info->addWidget(m_pMode, 0, 3);
    info->addWidget(new QLabel(QStringLiteral("ファイル："), this), 1, 0);
    info->addWidget(m_pFile, 1, 1, 1, 3);
    info->addWidget(new QLabel(QStringLiteral("フォント："), this), 2, 0);
    info->addWidget(m_pFont, 2, 1, 1, 3);
    info->setColumnStretch(1, 44);
    info->setColumnStretch(3, 56);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_pPreview);
    middle->addLayout(info, 1);
    auto* buttons = new QHBoxLayout;
    auto* registerButton = new QPushButton(QStringLiteral("読み登録(&R)..."), this);
    registerButton->setObjectName(QString::number(kGaijiRegisterButton));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("2"));
    auto* helpButton = new QPushButton(QStringLiteral("ヘルプ(&H)"), this);
    helpButton->setObjectName(QString::number(kvcmd::kHelp));
    buttons->addWidget(registerButton);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(helpButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(middle);
    layout->addLayout(buttons);

    // accept is virtual, so this runs the override below, which stores the result and the history
    // before the dialog closes.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ConnectHelpButton(helpButton, DialogHelpContext(kTemplateId));
    connect(registerButton, &QPushButton::clicked, this, [this] { RegisterWord(m_grid.Current()); });
    // activated is sent for the user's choices only, so setting the index in code does not switch
    // the mode.
    connect(m_pMode, &QComboBox::activated, this, [this](int index) { SetModeIndex(index); });
    connect(m_pScroll, &QScrollBar::valueChanged, this, [this](int value) {
        // ScrollTo returns false when the grid already stands at this row, which saves a repaint.
        if (m_grid.ScrollTo(value))
            RefreshGrid();
    });
}

QWidget* CSelectGaijiCodeDlg::GridWidget() const
{
    return m_pGrid;
}

QWidget* CSelectGaijiCodeDlg::PreviewWidget() const
{
    return m_pPreview;
}

void CSelectGaijiCodeDlg::Initialise()
{
    // A negative document code would turn into a huge unsigned number, so it is raised to 0 first.
    m_grid.Init(uint32_t(std::max(0, m_doc.m_nFirstCode)), uint32_t(std::max(0, m_doc.m_nLastCode)), m_bUnicode,
                m_nCode);
    // Init may have changed the mode or raised the code, so both are read back before the controls
    // show them.
    m_bUnicode = m_grid.Unicode();
    m_nCode = m_grid.Current();
    m_pMode->setCurrentIndex(m_bUnicode ? 1 : 0);
    m_pMode->setEnabled(m_grid.Range().shiftJISUsable);
    m_pFile->setText(m_strFileName);
    m_pFont->setText(m_strFontName);
    UpdateCodeLabel();
    // The stored size, within what the dialog allows (the store is a text file).
    uint32_t cx = 0, cy = 0;
    // Both values must be present and non-zero; otherwise the default size below is used for width
    // and height together.
    if (RegReadDWORD(kGaijiDlgSection, QStringLiteral("cx"), cx) && RegReadDWORD(kGaijiDlgSection, QStringLiteral("cy"), cy)
        && cx != 0 && cy != 0)
        resize(int(std::clamp<uint32_t>(cx, uint32_t(minimumWidth()), uint32_t(CScreenDpi::ScaleX(kGaijiMaxWidth)))),
               int(std::clamp<uint32_t>(cy, uint32_t(minimumHeight()), uint32_t(kGaijiMaxHeight))));
    else
        resize(std::max(minimumWidth(), sizeHint().width()), std::max(minimumHeight(), CScreenDpi::ScaleY(420)));
    // The flag must be set before UpdateScrollRange, which does nothing without it. It also lets
    // done store the window size.
    m_bInitialised = true;
    // Running the layout now gives the grid its real rectangle, from which the next call derives
    // the number of visible rows.
    layout()->activate();
    UpdateScrollRange(true);
}

int CSelectGaijiCodeDlg::exec()
{
    // The setup has to come first, because the fields the caller filled in are not read by the
    // constructor.
    Initialise();
    return QDialog::exec();
}

void CSelectGaijiCodeDlg::UpdateScrollRange(bool showCurrent)
{
    // Resize events can arrive before the range is known, when there is nothing to measure yet.
    if (!m_bInitialised)
        return;
    const QRect grid = m_pGrid->rect();
    // The grid is brought up to date first, since the scroll bar below copies its numbers. A grid
    // 480 wide and 400 high has cells of 30 and shows 13 rows, so with 118 rows the bar runs from
    // 0 to 105.
    m_grid.UpdateScrollRange(KvGaijiCodeGrid::VisibleRowsFor(grid.height(), KvGaijiCodeGrid::CellSize(grid)), showCurrent);
    // Changing the range or value would send valueChanged and lead back into ScrollTo while the
    // bar is only half set.
    const QSignalBlocker block(m_pScroll);
    m_pScroll->setRange(0, std::max(0, m_grid.TotalRows() - m_grid.VisibleRows()));
    m_pScroll->setPageStep(m_grid.VisibleRows());
    m_pScroll->setSingleStep(1);
    m_pScroll->setValue(m_grid.FirstRow());
    RefreshGrid();
}

void CSelectGaijiCodeDlg::RefreshGrid()
{
    // update only queues a repaint, so several calls in one event cost a single paint. The frame
    // is included because its row labels scroll with the cells.
    m_pFrame->update();
    m_pGrid->update();
    m_pPreview->update();
}

void CSelectGaijiCodeDlg::UpdateCodeLabel()
{
    // The number is in the current mode's own coding, so the same character reads E000 in Unicode
    // and F040 in Shift-JIS.
    m_pCode->setText(QString::number(m_grid.Current(), 16).toUpper());
}

uint32_t CSelectGaijiCodeDlg::CodeAtPoint(QPoint p) const
{
    return m_grid.CodeAtPoint(p, m_pGrid->rect());
}

void CSelectGaijiCodeDlg::OnCellPress(QPoint p)
{
    const uint32_t code = CodeAtPoint(p);
    // A click on an empty cell or beside the grid leaves the selection as it was.
    if (code == 0)
        return;
    m_grid.SetCurrent(code);
    m_nCode = code;
    UpdateCodeLabel();
    RefreshGrid();
}

void CSelectGaijiCodeDlg::OnCellDoubleClick(QPoint p)
{
    const uint32_t code = CodeAtPoint(p);
    if (code == 0)
        return;
    // accept takes its result from the grid, so the code must be set there before the call. A
    // double click on an empty cell does not close the dialog.
    m_grid.SetCurrent(code);
    m_nCode = code;
    accept();
}

bool CSelectGaijiCodeDlg::PrepareContextMenu(QPoint p)
{
    // The code under the pointer is kept apart from the current one: opening the menu does not
    // move the selection, and the menu commands act on the cell that was clicked.
    m_nContextCode = CodeAtPoint(p);
    return m_nContextCode != 0;
}

std::unique_ptr<QMenu> CSelectGaijiCodeDlg::BuildContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("279"));
    menu->setTitle(QStringLiteral("外字の文字選択ダイアログにおけるポップアップメニュー"));   // the menu resource's caption
    menu->addAction(QStringLiteral("コピー"))->setObjectName(QString::number(kGaijiCopy));
    menu->addAction(QStringLiteral("読み登録..."))->setObjectName(QString::number(kGaijiRegister));
    return menu;
}

// Returns true for each command it knows, even if there was no code to act on, and false only for
// an unknown number. The menu commands use the code kept by PrepareContextMenu, while the button's
// command uses the current one.
bool CSelectGaijiCodeDlg::OnCommand(int id)
{
    try {
        switch (id) {
        case kGaijiCopy:
            if (m_nContextCode)
                CopyCode(m_nContextCode);
            return true;
        case kGaijiRegister:
            if (m_nContextCode)
                RegisterWord(m_nContextCode);
            return true;
        case kGaijiRegisterButton: RegisterWord(m_grid.Current()); return true;
        default: return false;
        }
    } catch (const std::exception& e) {
        // A failed command is reported to the user and still counts as handled.
        CurrentHost().MessageBox(QString::fromUtf8(e.what()), KvHost::Buttons::Ok, KvHost::Icon::Error);
        return true;
    }
}

void CSelectGaijiCodeDlg::OnWheel(int delta)
{
    // One row per notch; high-resolution wheels add up to whole notches.
    m_nWheel += delta;
    int rows = 0;
    // Turning the wheel away from the user gives a positive delta and moves up. A delta of 300
    // moves two rows up and leaves 60 for the next event.
    for (; m_nWheel >= 120; m_nWheel -= 120)
        --rows;
    for (; m_nWheel <= -120; m_nWheel += 120)
        ++rows;
    // At either end ScrollTo changes nothing, so there is no repaint.
    if (rows != 0 && m_grid.ScrollTo(m_grid.FirstRow() + rows)) {
        const QSignalBlocker block(m_pScroll);
        m_pScroll->setValue(m_grid.FirstRow());
        RefreshGrid();
    }
}

void CSelectGaijiCodeDlg::SetModeIndex(int index)
{
    // The grid may refuse Shift-JIS, so the mode is read back from it and the box is set to what
    // is really in force.
    m_grid.SetUnicode(index == 1);
    m_bUnicode = m_grid.Unicode();
    m_nCode = m_grid.Current();
    {
        const QSignalBlocker block(m_pMode);
        m_pMode->setCurrentIndex(m_bUnicode ? 1 : 0);
    }
    // The two modes have different numbers of rows and different row positions, so the range is
    // rebuilt and the converted code is brought into view.
    UpdateScrollRange(true);
    UpdateCodeLabel();
    // With the focus on the scroll bar, the arrow keys move the grid and no longer change the mode
    // box.
    m_pScroll->setFocus();
}

void CSelectGaijiCodeDlg::accept()
{
    m_nCode = m_grid.Current();
    m_bUnicode = m_grid.Unicode();
    // The history is written only here, so a cancelled dialog leaves it unchanged.
    SaveGaijiCodeHistory(CodeKind(), m_nCode);
    QDialog::accept();
}

void CSelectGaijiCodeDlg::done(int result)
{
    // QDialog's accept and reject both end in done, so the size is kept after Cancel as well. The
    // check prevents storing the size of a dialog that was never set up.
    if (m_bInitialised) {
        // For a maximized window the size it would return to is stored, so the next run does not
        // open at full-screen size.
        const QSize size = (isMaximized() ? normalGeometry() : geometry()).size();
        RegWriteDWORD(kGaijiDlgSection, QStringLiteral("cx"), uint32_t(std::max(0, size.width())));
        RegWriteDWORD(kGaijiDlgSection, QStringLiteral("cy"), uint32_t(std::max(0, size.height())));
    }
    QDialog::done(result);
}

// ---------------------------------------------------------------------------
// Copy and word registration

void CSelectGaijiCodeDlg::CopyCode(uint32_t code)
{
    // The code is read in the grid's current mode. Plain text goes along in either mode; beyond
    // that, a glyph with unsaved changes is copied as an outline and any other as RTF that names
    // the display face.
    const bool unicode = m_grid.Unicode();
    KvCharCopyText text;
    if (unicode) {
        text.unicode = CodePointsToUTF16(code, 0);
    } else {
        // The lead byte goes first: F040 becomes F0 followed by 40.
        text.shiftJis.append(char(uint8_t(code >> 8)));
        text.shiftJis.append(char(uint8_t(code & 0xFF)));
        text.unicode = ShiftJisText(code);
    }
    QMimeData* data = nullptr;
    const uint16_t glyph = m_doc.FindGlyphIndex(code, 0, CodeKind(), false);
    // The result is empty when the code has no glyph or the document holds no unsaved outline for
    // it; both cases take the RTF branch.
    if (const auto unsaved = glyph != kNoGlyph ? m_doc.UnsavedGlyphOutline(glyph) : std::nullopt) {
        // A changed glyph goes with its outline as it is now, every point selected.
        std::vector<CGlyphPoint> points(unsaved->begin(), unsaved->end());
        // The flags are set on the copied points, so the selection in the document stays as it is.
        for (CGlyphPoint& pt : points)
            pt.flags |= kPointSelected;
        data = MakeCopyMimeData(text);
        data->setData(kOutlineMimeFormat,
                      EncodeOutlineBlock(m_doc.m_nAscent, m_doc.m_nDescent, m_doc.m_head.unitsPerEm, points));
    } else {
        QByteArray body;
        if (unicode) {
            body = RtfUnicodeUnits(CodePointsToUTF16(code, 0));
        } else {
            // RTF wants exactly two hex digits after each \' mark. Lead bytes from F0 and trail
            // bytes from 40 always have two, so no padding is needed; F040 becomes \'f0\'40.
            body += "\\'" + QByteArray::number(code >> 8, 16);
            body += "\\'" + QByteArray::number(code & 0xFF, 16);
        }
        text.rtf = BuildCharRtf(0, m_strDisplayFace, body);
        data = MakeCopyMimeData(text);
    }
    // The clipboard takes ownership of the data. Without a clipboard it still belongs to this
    // method and has to be deleted.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(data);
    else
        delete data;
}

void CSelectGaijiCodeDlg::RegisterWord(uint32_t code)
{
    // The mode must be tested along with the code: the Shift-JIS code F040 is numerically above
    // E758 and would otherwise be turned away as a Unicode-only code.
    if (m_grid.Unicode() && code >= kGaijiFirstUnicodeOnly) {
        CurrentHost().MessageBox(KvLoadString(10159), KvHost::Buttons::Ok, KvHost::Icon::Warning);
        return;
    }
    // No input method offers its word registration to other programs here.
    CurrentHost().MessageBox(QStringLiteral("IMEの単語登録ダイアログボックスを表示できませんでした。"), KvHost::Buttons::Ok,
                             KvHost::Icon::Warning);
}

// ---------------------------------------------------------------------------
// Drawing

uint16_t CSelectGaijiCodeDlg::LoadedGlyph(uint32_t code)
{
    // Glyphs are loaded when they are first needed for drawing, so opening the dialog does not
    // wait for the whole font. The index is returned even when it lies past the table, and the
    // caller has to test it.
    const uint16_t glyph = m_doc.FindGlyphIndex(code, 0, CodeKind(), false);
    if (glyph < m_doc.m_arrCharTbl.size() && !m_doc.m_arrCharTbl[glyph].m_bLoaded)
        m_doc.LoadGlyphRange(m_doc.m_fontFile, CodeKind(), code, 512, false);
    return glyph;
}

void CSelectGaijiCodeDlg::DrawCodeInSquare(QImage& image, uint32_t code, const QRect& square)
{
    // Every cell is a private-use code: a face would show some other font's private
    // character there, so a code is drawn from the document's glyph or left empty.
    // An untouched glyph of a linked gaiji file is the one the system finds for the
    // code, so it is what the system shows as well.
    const uint16_t glyph = LoadedGlyph(code);
    // This also catches a code without a glyph; its cell keeps only the border drawn earlier.
    if (glyph >= m_doc.m_arrCharTbl.size())
        return;
    KvCanvas canvas(image);
    canvas.SetYUp(false);
    // The outline as the user has it now: an edit window's or a macro's, saved or not.
    const auto unsaved = m_doc.UnsavedGlyphOutline(glyph);
    // A span only refers to points held elsewhere, so nothing may reload or change the glyph
    // between here and the draw call.
    const std::span<const CGlyphPoint> points = unsaved ? *unsaved : m_doc.m_arrCharTbl[glyph].m_arrPoints.Span();
    DrawGlyphOutline(canvas, points, square.left(), square.top(), m_doc.m_nAscent, m_doc.m_nDescent, square.height(),
                     0x000000, square);
}

void CSelectGaijiCodeDlg::DrawGrid(QImage& image)
{
    // The fill wipes the previous picture from the reused buffer, and cells without a code keep
    // this colour.
    image.fill(palette().color(QPalette::Button));
    const QRect grid = image.rect();
    const int cell = KvGaijiCodeGrid::CellSize(grid);
    if (cell <= 0)
        return;
    // openCodes may be unset, in which case no cell is marked as open. It is asked in the kind of
    // the current mode because the result is compared with grid codes, and binary_search needs it
    // sorted.
    std::vector<uint32_t> open = openCodes ? openCodes(CodeKind()) : std::vector<uint32_t>();
    std::sort(open.begin(), open.end());
    // When the window is taller than the remaining rows, drawing stops at the last row that
    // exists.
    const int rows = std::min(m_grid.VisibleRows(), m_grid.TotalRows() - m_grid.FirstRow());
    for (int r = 0; r < rows; ++r) {
        const int top = r * cell;
        for (int c = 0; c < kGaijiColumns; ++c) {
            const uint32_t code = m_grid.CodeAt(m_grid.FirstRow() + r, c);
            if (code == 0)
                continue;
            // The edges are scaled from the full width, so the remainder of width / 16 is spread
            // over the columns and matches CodeAtPoint. At width 330, column 1 runs from 20 to 39
            // and column 2 starts at 41, leaving one pixel between them.
            const int left = grid.width() * c / kGaijiColumns;
            const int right = grid.width() * (c + 1) / kGaijiColumns - 2;
            const int bottom = top + cell - 2;
            const bool current = code == m_grid.Current();
            const bool shown = std::binary_search(open.begin(), open.end(), code);
            {
                // The inner block ends this painter before DrawCodeInSquare puts a canvas on the
                // same image, as an image can have only one active QPainter.
                QPainter p(&image);
                // An open code gets a white cell with grey top and left edges, or a full black
                // frame if it is also the current one.
                if (shown) {
                    p.fillRect(QRect(QPoint(left, top), QPoint(right, bottom)), Qt::white);
                    p.setPen(current ? QColor(Qt::black) : QColor(kGaijiShadow));
                    p.drawLine(left, top, right, top);
                    p.drawLine(left, top, left, bottom);
                    if (current) {
                        p.drawLine(left, bottom, right, bottom);
                        p.drawLine(right, top, right, bottom);
                    }
                } else {
                    // Other cells look raised, with light at the top left and shadow at the bottom
                    // right. Swapping the two colours makes the current cell look pressed in.
                    const QColor light = current ? QColor(kGaijiShadow) : QColor(Qt::white);
                    const QColor dark = current ? QColor(Qt::white) : QColor(kGaijiShadow);
                    p.setPen(light);
                    p.drawLine(left, top, right, top);
                    p.drawLine(left, top, left, bottom);
                    p.setPen(dark);
                    p.drawLine(left, bottom, right, bottom);
                    p.drawLine(right, top, right, bottom);
                }
            }
            // Two pixels on each side keep the glyph clear of the border, and the minimum of 1
            // avoids an empty square in tiny cells.
            const QRect square(left + 2, top + 2, std::max(1, cell - 4), std::max(1, cell - 4));
            DrawCodeInSquare(image, code, square);
        }
    }
}

void CSelectGaijiCodeDlg::DrawHeaders(QPainter& painter, const QRect& frame)
{
    painter.fillRect(frame, palette().color(QPalette::Button));
    painter.setFont(GaijiHeaderFont());
    painter.setPen(Qt::black);
    // The grid is a child of the frame, so its geometry is already in the coordinates this painter
    // uses.
    const QRect grid = m_pGrid->geometry();
    const int cell = KvGaijiCodeGrid::CellSize(grid);
    const int band = painter.fontMetrics().height() + 2;
    for (int c = 0; c < kGaijiColumns; ++c) {
        // These are the column edges used by DrawGrid, so each digit stays centred over its cells
        // at widths that 16 does not divide.
        const int left = grid.left() + grid.width() * c / kGaijiColumns;
        const int right = grid.left() + grid.width() * (c + 1) / kGaijiColumns;
        painter.drawText(QRect(left, grid.top() - band, right - left, band), Qt::AlignCenter,
                         QString::number(c, 16).toUpper());
    }
    if (cell <= 0)
        return;
    const int rows = std::min(m_grid.VisibleRows(), m_grid.TotalRows() - m_grid.FirstRow());
    for (int r = 0; r < rows; ++r) {
        // The label is the start of the row, which can lie below the first code on offer: a range
        // from U+E005 is still labelled E000.
        const uint32_t start = m_grid.RowStart(m_grid.FirstRow() + r);
        painter.drawText(QRect(frame.left(), grid.top() + r * cell, grid.left() - 2 - frame.left(), cell),
                         Qt::AlignCenter, QStringLiteral("%1").arg(start, 4, 16, QLatin1Char('0')).toUpper());
    }
}

void CSelectGaijiCodeDlg::DrawPreview(QImage& image)
{
    image.fill(palette().color(QPalette::Button));
    {
        QPainter p(&image);
        const QRect r = image.rect().adjusted(0, 0, -1, -1);
        p.setPen(Qt::white);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(QColor(kGaijiShadow));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    const uint32_t code = m_grid.Current();
    // Without a current code only the border is shown.
    if (code == 0)
        return;
    // Six pixels stay free on each side: a 96-pixel image gives a square of 84 starting at 6.
    const int side = std::min(image.width(), image.height()) - 12;
    if (side <= 0)
        return;
    DrawCodeInSquare(image, code, QRect(6, 6, side, side));
}
