/*
 * Shows the width, side bearings and vertical lines of one character in a sheet of one or two
 * pages and writes the changes back to the document. RunCharInfoCommand loads the values and a
 * record of them from the active edit; the sheet edits its own copy, in which the Change functions
 * keep the linked numbers in step. Apply and OK check the active page, then emit applyRequested,
 * which puts the values in memory.pending and runs the caller's callback. ApplyCharMetrics writes
 * only what differs from the record. The reference dialogs offer pairs of bearings kept in a text
 * file.
 */
#include "commands/charinfosheet.h"

#include "commands/metricsillustration.h"
#include "document/kanveldoc.h"
#include "editview/activeedit.h"
#include "editview/selectiontransform.h"
#include "framework/dialogbuttons.h"
#include "framework/floatspinbutton.h"
#include "framework/numericedit.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/host.h"
#include "platform/regularfile.h"
#include "platform/safesavefile.h"
#include "platform/settingsstore.h"
#include "platform/textfunctions.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Used both by the page checks and as the upper end of the spin buttons.
constexpr int kMetricLimit = 30000;

// Both limits themselves are allowed: 30000 passes, 30001 is outside.
bool Outside(int v)
{
    return v < -kMetricLimit || v > kMetricLimit;
}

// Row text of the reference list: 5 and -20 give "     5", a tab and "   -20". Equal pairs give
// equal text, which AddPair relies on to find duplicates, and ParsePairText splits at the same
// tab.
QString PairText(std::pair<int, int> p)
{
    return QString::asprintf("%6d\t%6d", p.first, p.second);
}

// Reverses PairText. Anything but two integers around a single tab gives no pair.
std::optional<std::pair<int, int>> ParsePairText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('\t'));
    if (parts.size() != 2)
        return std::nullopt;
    bool ok1 = false;
    bool ok2 = false;
    const int a = parts[0].trimmed().toInt(&ok1);
    const int b = parts[1].trimmed().toInt(&ok2);
    if (!ok1 || !ok2)
        return std::nullopt;
    return std::make_pair(a, b);
}

// Read-only edits show grey text on RGB(240,240,240), as the information pages draw them.
void SetMetricReadOnly(QLineEdit* edit, bool readOnly)
{
    edit->setReadOnly(readOnly);
    // Starting from the application palette means that switching back to editable drops the grey
    // colours set earlier.
    QPalette p = QApplication::palette();
    if (readOnly) {
        p.setColor(QPalette::Base, QColor(240, 240, 240));
        p.setColor(QPalette::Text, QApplication::palette().color(QPalette::Disabled, QPalette::Text));
    }
    edit->setPalette(p);
}

void WriteSettingFlag(const char* name, int value)
{
    RegWriteDWORD(QStringLiteral("Settings"), QString::fromLatin1(name), uint32_t(value));
}

} // namespace

// ---------------------------------------------------------------------------
// Values

KvCharInfoValues LoadCharInfo(KvActiveEdit& edit, KvCharInfoRecord& record)
{
    CKanvelDoc& doc = edit.Doc();
    CViewData& view = edit.ViewData();
    const CCharData& c = view.m_charData;
    // The index comes from the view's address, so the view must be an element of m_arrViewData
    // itself, not a copy.
    const int32_t viewIndex = int32_t(&view - doc.m_arrViewData.data());
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    // Without bounds the outline counts as an empty box at zero: the left bearing and ink width
    // become 0 and the right bearing takes the full advance.
    if (!doc.GetViewOutlineBounds(viewIndex, xMin, yMin, xMax, yMax))
        xMin = yMin = xMax = yMax = 0;
    KvCharInfoValues v;
    // The cast reads the width as unsigned: a field value of -25536 counts as 40000.
    v.advance = uint16_t(c.m_nAdvanceWidth);
    v.lsb = xMin;
    v.rsb = v.advance - xMax;
    // Equals xMax - xMin. With advance 1000, xMin 50 and xMax 900, rsb is 100 and the ink width
    // 1000 - 100 - 50 = 850.
    v.inkWidth = v.advance - v.rsb - v.lsb;
    v.setWidthBySideBearing = doc.m_prefs.bSetWidthBySideBearing;
    v.moveCentreWithLsb = doc.m_bMoveVertCenterWithLsb;
    v.widthLocked = c.m_bWidthLock != 0;
    v.top = c.m_nVertTop;
    // The field holds the bottom with the opposite sign: 120 becomes a line at -120, so with a top
    // of 880 the height below is 1000.
    v.bottom = -c.m_nVertBottom;
    v.centre = c.m_nVertCenter;
    v.yMax = yMax;
    v.yMin = yMin;
    v.height = v.top - v.bottom;
    // Bearings are measured from the line to the ink: top 880 and yMax 800 give 80, yMin -50 and
    // bottom -120 give 70.
    v.tsb = v.top - v.yMax;
    v.bsb = v.yMin - v.bottom;
    v.setHeightBySideBearing = doc.m_prefs.bSetHeightBySideBearing;
    v.vertLocked = c.m_bVertMetricsLock != 0;
    // With the half-width preference the centre is derived from the advance, so it counts as
    // locked even when the character's own lock is off.
    v.centreLocked = c.m_bVertCenterLock != 0 || doc.m_prefs.bVertCenterIsHalfWidth != 0;
    v.topFixed = c.m_bVertical && doc.HasVerticalForm(uint32_t(c.m_nCode), c.m_nCodeType, doc.m_nFontKind);
    // The starting point for ApplyCharMetrics, which compares the edited values with it.
    record = {v.advance, v.lsb, v.top, v.bottom, v.centre, v.lsb};
    return v;
}

// The ink and the left bearing stay and the right bearing takes the difference. With lsb 50 and
// ink 850, an advance of 1100 gives rsb 200.
void ChangeAdvance(KvCharInfoValues& v, int advance)
{
    v.advance = advance;
    v.rsb = advance - v.lsb - v.inkWidth;
}

// The ink width and right bearing stay, so the advance grows or shrinks with the bearing: lsb 70,
// ink 850 and rsb 100 give 1020.
void ChangeLeftSideBearing(KvCharInfoValues& v, int lsb)
{
    v.lsb = lsb;
    v.advance = v.lsb + v.inkWidth + v.rsb;
}

// Mirrors ChangeLeftSideBearing: the left bearing stays and the advance follows.
void ChangeRightSideBearing(KvCharInfoValues& v, int rsb)
{
    v.rsb = rsb;
    v.advance = v.lsb + v.inkWidth + v.rsb;
}

// The outline does not move, so yMax stays and the top bearing and height follow the line. With
// yMax 800 and bottom -120, a top of 900 gives tsb 100 and height 1020.
void ChangeTop(KvCharInfoValues& v, int top)
{
    v.top = top;
    v.tsb = top - v.yMax;
    v.height = v.top - v.bottom;
}

void ChangeBottom(KvCharInfoValues& v, int bottom)
{
    v.bottom = bottom;
    v.bsb = v.yMin - bottom;
    v.height = v.top - v.bottom;
}

// The inverse of ChangeTop: a tsb of 100 above yMax 800 puts the line at 900.
void ChangeTopSideBearing(KvCharInfoValues& v, int tsb)
{
    v.tsb = tsb;
    v.top = v.yMax + tsb;
    v.height = v.top - v.bottom;
}

// The bearing is measured downwards from yMin, hence the minus: yMin -50 and bsb 90 put the line
// at -140.
void ChangeBottomSideBearing(KvCharInfoValues& v, int bsb)
{
    v.bsb = bsb;
    v.bottom = v.yMin - bsb;
    v.height = v.top - v.bottom;
}

// Returns the message for the first value that fails, or nothing when the page may be left or
// applied.
std::optional<QString> CheckHorizontalPage(const KvCharInfoValues& v)
{
    if (v.advance < 0)
        return QStringLiteral("文字幅がマイナス値です。");
    if (v.advance > kMetricLimit)
        return QStringLiteral("文字幅は0～30,000の範囲で設定してください。");
    if (Outside(v.lsb))
        return QStringLiteral("レフトサイドベアリングは-30,000～30,000の範囲で設定してください。");
    if (Outside(v.rsb))
        return QStringLiteral("ライトサイドベアリングは-30,000～30,000の範囲で設定してください。");
    return std::nullopt;
}

std::optional<QString> CheckVerticalPage(const KvCharInfoValues& v)
{
    // Tested before the single lines, so a top below the bottom is reported as a negative height:
    // top -100 and bottom 50 give -150.
    if (v.height < 0)
        return QStringLiteral("文字高さがマイナス値です。");
    if (Outside(v.top))
        return QStringLiteral("上端ラインは-30,000～30,000の範囲で設定してください。");
    if (Outside(v.bottom))
        return QStringLiteral("下端ラインは-30,000～30,000の範囲で設定してください。");
    if (Outside(v.tsb))
        return QStringLiteral("トップサイドベアリングは-30,000～30,000の範囲で設定してください。");
    if (Outside(v.bsb))
        return QStringLiteral("ボトムサイドベアリングは-30,000～30,000の範囲で設定してください。");
    // Needed although both lines have passed: top 20000 and bottom -20000 are each in range but
    // give a height of 40000.
    if (v.height > kMetricLimit)
        return QStringLiteral("文字高さは0～30,000の範囲で設定してください。");
    if (Outside(v.centre))
        return QStringLiteral("横方向センターラインは-30,000～30,000の範囲で設定してください。");
    return std::nullopt;
}

// Each step compares a value with the record, writes it and moves the record forward, so a second
// call with the same values changes nothing. The result tells whether a metric changed; the mode
// switches do not count.
bool ApplyCharMetrics(KvActiveEdit& edit, const KvCharInfoValues& v, KvCharInfoRecord& record)
{
    CKanvelDoc& doc = edit.Doc();
    CViewData& view = edit.ViewData();
    CCharData& c = view.m_charData;
    bool changed = false;
    // 1. The advance width.
    if (v.advance != record.advance) {
        c.m_nAdvanceWidth = int16_t(uint16_t(v.advance));
        doc.SetAdvanceWidth(c.m_nGlyphIndex, uint16_t(v.advance));
        // The centre follows at once, in whole units: an advance of 1001 gives 500.
        if (doc.m_prefs.bVertCenterIsHalfWidth)
            c.m_nVertCenter = int16_t(uint16_t(v.advance) / 2);
        record.advance = v.advance;
        changed = true;
    }
    // 2. The left side bearing moves the whole outline (clamped as the edit view's
    // transforms clamp, never wrapped).
    if (v.lsb != record.lsb) {
        // The points move by the difference, not to the new value: from 50 to 70 they shift by 20.
        // Updating the record afterwards keeps the next call from shifting them again.
        const int dx = v.lsb - record.lsb;
        for (CGlyphPoint& p : c.m_arrPoints)
            p.x = ClampToCoordinate(int64_t(p.x) + dx);
        record.lsb = v.lsb;
        changed = true;
    }
    // 3. The vertical lines of the glyph's vertical substitute.
    if (v.top != record.top || v.bottom != record.bottom) {
        const uint16_t glyph =
            doc.FindGlyphIndex(uint32_t(c.m_nCode), uint32_t(c.m_nVariationSelector), c.m_nCodeType, true);
        // Computed again from the top line and yMax and not taken from v.tsb, then clamped to the
        // range of a coordinate.
        doc.SetTopSideBearing(glyph, ClampToCoordinate(int64_t(v.top) - v.yMax));
        // The clamp keeps the height within 16 unsigned bits; a negative height becomes 0 instead
        // of wrapping to a large one.
        doc.SetAdvanceHeight(glyph, uint16_t(std::clamp(v.top - v.bottom, 0, 0xFFFF)));
        const int32_t viewIndex = int32_t(&view - doc.m_arrViewData.data());
        doc.SetViewVerticalSideBearings(viewIndex, uint32_t(c.m_nCode), uint32_t(c.m_nVariationSelector),
                                        c.m_nCodeType, c.m_bVertical != 0, v.yMax);
        record.top = v.top;
        record.bottom = v.bottom;
        changed = true;
    }
    // 4. The centre line.
    if (v.centre != record.centre) {
        // Comes after the width step, so a centre that differs from the record replaces the half
        // width set there. The sheet computes the same half in ValidateActivePage.
        c.m_nVertCenter = ClampToCoordinate(int64_t(v.centre));
        record.centre = v.centre;
        changed = true;
    }
    // 5, 6. The modes of the pages.
    if (doc.m_prefs.bSetWidthBySideBearing != v.setWidthBySideBearing) {
        // The preference and the stored setting change together, and only on a real change. A mode
        // alone makes no undo step.
        doc.m_prefs.bSetWidthBySideBearing = v.setWidthBySideBearing;
        WriteSettingFlag("bSetWidthBySideBearing", v.setWidthBySideBearing);
    }
    if (doc.m_prefs.bSetHeightBySideBearing != v.setHeightBySideBearing) {
        doc.m_prefs.bSetHeightBySideBearing = v.setHeightBySideBearing;
        WriteSettingFlag("bSetHeightBySideBearing", v.setHeightBySideBearing);
    }
    // Kept in the document only; unlike the two modes above it is not written to the settings.
    doc.m_bMoveVertCenterWithLsb = v.moveCentreWithLsb;
    // 7. One undo step.
    if (changed) {
        // Must follow the steps above, since step 2 may have moved the points that the box
        // encloses. The snapshot is pushed after them too, so all changes of one call share it.
        KvSelectionEditor(view).UpdateSelectionBox(true);
        c.m_bModified = 1;
        edit.PushUndoSnapshot();
        edit.Repaint();
        edit.RefreshGrid(false);
    }
    return changed;
}

// ---------------------------------------------------------------------------
// Reference lists

QString SideBearingListPath(const QString& relativeName)
{
    // An empty result means that the folder is not known; SaveSideBearingList reports it as a bad
    // path.
    const QString folder = GetAppDataFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + relativeName;
}

std::vector<std::pair<int, int>> LoadSideBearingList(const QString& path)
{
    std::vector<std::pair<int, int>> pairs;
    QByteArray bytes;
    // A file that cannot be read gives an empty list without a message.
    if (!ReadRegularFileWithin(path, kMaxSideBearingListBytes, bytes))
        return pairs;
    for (const QByteArray& raw : bytes.split('\n')) {
        // Splitting at the line feed leaves the carriage return that SaveSideBearingList writes;
        // trimming takes it off, so "50,60\r" reads as 50 and 60.
        const QString line = CopyWithoutSpaces(QString::fromLatin1(raw).trimmed());
        if (line.isEmpty())
            continue;
        // A line that is not two integers is left out, never read as the line before it.
        const QStringList parts = line.split(QLatin1Char(','));
        bool ok1 = false;
        bool ok2 = false;
        const int a = parts.size() == 2 ? parts[0].toInt(&ok1) : 0;
        const int b = parts.size() == 2 ? parts[1].toInt(&ok2) : 0;
        if (ok1 && ok2)
            pairs.emplace_back(a, b);
    }
    return pairs;
}

// A failure in any step arrives as a FileException, is shown to the user and turns into false, so
// callers need no handler of their own for it.
bool SaveSideBearingList(const QString& path, const std::vector<std::pair<int, int>>& pairs)
{
    try {
        if (path.isEmpty())
            throw FileException(FileException::badPath, path);
        // Makes the missing folders of the path; it also succeeds when they are already there.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw FileException(FileException::accessDenied, path);
        QByteArray text;
        // The pair 50 and 60 becomes the line "50,60", the form LoadSideBearingList reads back.
        for (const auto& [a, b] : pairs)
            text += QByteArray::number(a) + ',' + QByteArray::number(b) + "\r\n";
        SafeSaveFile out(path);
        out.Write(text.constData(), size_t(text.size()));
        // Reached only when the write has not thrown.
        out.Commit();
        return true;
    } catch (const FileException& e) {
        ReportFileOpenError(e);
        return false;
    }
}

// ---------------------------------------------------------------------------
// The reference dialogs

CAddSideBearingDlg::CAddSideBearingDlg(const QString& first, const QString& second, QWidget* parent)
    : KvCheckedDialog(parent)
{
    setWindowTitle(QStringLiteral("ｻｲﾄﾞﾍﾞｱﾘﾝｸﾞの追加"));
    setObjectName(QStringLiteral("244"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    m_pFirst = new CNumericEdit(this);
    m_pFirst->setObjectName(QStringLiteral("1152"));
    m_pFirst->setText(QStringLiteral("0"));
    m_pSecond = new CNumericEdit(this);
    m_pSecond->setObjectName(QStringLiteral("1153"));
    m_pSecond->setText(QStringLiteral("0"));
    form->addRow(first, m_pFirst);
    form->addRow(second, m_pSecond);
    AddButtons(layout);
}

bool CAddSideBearingDlg::Validate()
{
    int a = 0;
    int b = 0;
    // The second field is not read when the first fails, and m_pair is set only when both are
    // good. The lower limit leaves out INT32_MIN, the one int whose negation overflows.
    if (!ReadField(m_pFirst, INT32_MIN + 1, INT32_MAX, a) || !ReadField(m_pSecond, INT32_MIN + 1, INT32_MAX, b))
        return false;
    m_pair = {a, b};
    return true;
}

// The rows of the list widget are the working copy: they are filled from the file as text, adding
// and deleting change only them, and accept parses them back for saving.
CRefSideBearingDlg::CRefSideBearingDlg(const QString& relativeName, const QString& first, const QString& second,
                                       QWidget* parent)
    : QDialog(parent), m_path(SideBearingListPath(relativeName)), m_first(first), m_second(second)
{
    setWindowTitle(QStringLiteral("ｻｲﾄﾞﾍﾞｱﾘﾝｸﾞ"));
    setObjectName(QString::number(kTemplateId));
    auto* layout = new QVBoxLayout(this);
    auto* captions = new QHBoxLayout;
    captions->addWidget(new QLabel(first, this));
    captions->addWidget(new QLabel(second, this));
    layout->addLayout(captions);
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("1148"));
    // Rows sort as text, not as numbers, and a new row goes to its sorted place instead of the
    // end.
    m_pList->setSortingEnabled(true);
    // A fixed-width font keeps the space-padded numbers in columns.
    QFont mono(QStringLiteral("ＭＳ ゴシック"));
    mono.setStyleHint(QFont::TypeWriter);
    m_pList->setFont(mono);
    for (const auto& pair : LoadSideBearingList(m_path))
        m_pList->addItem(PairText(pair));
    // With a row selected from the start, OK yields a pair even if nothing was clicked.
    if (m_pList->count() > 0)
        m_pList->setCurrentRow(0);
    layout->addWidget(m_pList);
    auto* row = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("追加(&A)..."), this);
    add->setObjectName(QStringLiteral("1151"));
    auto* remove = new QPushButton(QStringLiteral("削除(&D)"), this);
    remove->setObjectName(QStringLiteral("1152"));
    row->addWidget(add);
    row->addWidget(remove);
    layout->addLayout(row);
    connect(add, &QPushButton::clicked, this, [this] {
        CAddSideBearingDlg dialog(m_first, m_second, this);
        if (m_showAdd(dialog) == QDialog::Accepted)
            AddPair(dialog.Pair());
    });
    connect(remove, &QPushButton::clicked, this, &CRefSideBearingDlg::DeleteSelected);
    AddOkCancelHelpButtons(*this, layout, DialogHelpContext(kTemplateId));
}

// A pair already listed changes nothing and leaves m_bChanged as it was, so it causes no save.
void CRefSideBearingDlg::AddPair(std::pair<int, int> pair)
{
    const QString text = PairText(pair);
    if (m_pList->findItems(text, Qt::MatchExactly).isEmpty()) {
        m_pList->addItem(text);
        m_bChanged = true;
    }
}

void CRefSideBearingDlg::DeleteSelected()
{
    const int row = m_pList->currentRow();
    if (row >= 0) {
        // takeItem hands the item over to the caller, so it must be deleted here.
        delete m_pList->takeItem(row);
        // Selects the row that moved up into the gap, or the new last one: deleting row 4 of rows
        // 0 to 4 selects row 3.
        if (m_pList->count() > 0)
            m_pList->setCurrentRow(std::min(row, m_pList->count() - 1));
    }
    m_bChanged = true;
}

// Reads the chosen row, saves the rows if they changed, then closes. With no current row there is
// no pair and the dialog ends as rejected, but deletions have been saved by then.
void CRefSideBearingDlg::accept()
{
    if (QListWidgetItem* item = m_pList->currentItem())
        m_chosen = ParsePairText(item->text());
    if (m_bChanged) {
        std::vector<std::pair<int, int>> pairs;
        for (int i = 0; i < m_pList->count(); ++i) {
            if (const auto p = ParsePairText(m_pList->item(i)->text()))
                pairs.push_back(*p);
        }
        SaveSideBearingList(m_path, pairs);   // a failure is shown; the pair chosen still counts
    }
    if (m_chosen)
        QDialog::accept();
    else
        QDialog::reject();
}

// ---------------------------------------------------------------------------
// The sheet

CSetCharInfoSheet::CSetCharInfoSheet(const KvCharInfoValues& values, bool withVerticalPage, bool vertCenterIsHalfWidth,
                                     QWidget* parent)
    : CCBPropertySheet(QStringLiteral("文字情報の設定"), parent), m_values(values), m_bHalfWidth(vertCenterIsHalfWidth),
      m_lsbForCentre(values.lsb)
{
    // The horizontal page must come first: RunCharInfoCommand opens the vertical one as page 1.
    AddPage(MakeHorizontalPage(), QStringLiteral("横書き"));
    if (withVerticalPage)
        AddPage(MakeVerticalPage(), QStringLiteral("縦書き"));
    Buttons()->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    Buttons()->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    Buttons()->button(QDialogButtonBox::Apply)->setObjectName(QStringLiteral("12321"));
    Buttons()->button(QDialogButtonBox::Apply)->setEnabled(false);
    connect(this, &CCBPropertySheet::applied, this, [this] {
        // A failed check sends no signal and leaves the Apply button enabled.
        if (!ValidateActivePage())
            return;
        emit applyRequested();
        Buttons()->button(QDialogButtonBox::Apply)->setEnabled(false);
    });
    connect(Tabs(), &QTabWidget::currentChanged, this, [this](int index) {
        if (index == m_lastPage)
            return;
        // The tab has already switched when this signal arrives. Going back first makes
        // ValidateActivePage check the page being left; if it fails, that page stays open. Signals
        // are blocked because setCurrentIndex would otherwise call this handler again.
        Tabs()->blockSignals(true);
        Tabs()->setCurrentIndex(m_lastPage);
        if (ValidateActivePage()) {
            Tabs()->setCurrentIndex(index);
            m_lastPage = index;
            // The box that ties the centre to the left bearing is on the horizontal page and its
            // handler does not call ApplyModes, so the centre field's state is brought up to date
            // here.
            ApplyModes();
        }
        Tabs()->blockSignals(false);
    });
    Refresh();
    ApplyModes();
}

QLineEdit* CSetCharInfoSheet::Field(QWidget* page, int id, const char* label, QFormLayout* form, int spinId,
                                     int lower)
{
    auto* edit = new CNumericEdit(page);
    edit->setObjectName(QString::number(id));
    // textEdited comes from typing only, not from setText, so Refresh does not trigger it.
    connect(edit, &QLineEdit::textEdited, this, [this, id](const QString& text) { OnEdited(id, text); });
    if (spinId == 0) {
        form->addRow(QString::fromUtf8(label), edit);
        return edit;
    }
    CFloatSpinButtonCtrl* spin = nullptr;
    form->addRow(QString::fromUtf8(label), PairWithIntegerSpin(edit, QString::number(spinId), lower, kMetricLimit, &spin));
    // A step is an edit of the field, as typing the new number would be.
    connect(spin, &CFloatSpinButtonCtrl::stepped, this, [this, id, edit] { OnEdited(id, edit->text()); });
    // Kept under the id of the field, not of the button, because SetFieldReadOnly looks it up that
    // way.
    m_spins[id] = spin;
    return edit;
}

void CSetCharInfoSheet::SetFieldReadOnly(int id, bool readOnly)
{
    // The id must belong to a page that was made: the field found is used without another test.
    // ApplyModes therefore returns before the vertical ids when there is no vertical page.
    auto field = m_hFields.find(id);
    if (field == m_hFields.end())
        field = m_vFields.find(id);
    SetMetricReadOnly(field->second, readOnly);
    // The buttons step only a field that can be typed in.
    if (const auto spin = m_spins.find(id); spin != m_spins.end())
        spin->second->setEnabled(!readOnly);
}

QWidget* CSetCharInfoSheet::MakeHorizontalPage()
{
    auto* page = new QWidget;
    // ValidateActivePage tells the pages apart by this name; another name would run the vertical
    // checks on this page.
    page->setObjectName(QStringLiteral("148"));
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    // The buttons stop at 0, since CheckHorizontalPage refuses a negative advance.
    m_hFields[1016] = Field(page, 1016, "文字幅(&W)：", form, 1018, 0);
    m_hFields[1115] = Field(page, 1115, "ﾚﾌﾄｻｲﾄﾞﾍﾞｱﾘﾝｸﾞ(&L)：", form, 1119);
    m_hFields[1117] = Field(page, 1117, "ﾗｲﾄｻｲﾄﾞﾍﾞｱﾘﾝｸﾞ(&R)：", form, 1118);
    m_pHBySideBearing = new QCheckBox(QStringLiteral("ｻｲﾄﾞﾍﾞｱﾘﾝｸﾞで設定する(&S)"), page);
    m_pHBySideBearing->setObjectName(QStringLiteral("1110"));
    // Set before the toggled signal is connected, so the starting state does not enable Apply.
    m_pHBySideBearing->setChecked(m_values.setWidthBySideBearing != 0);
    m_pMoveCentre = new QCheckBox(QStringLiteral("ﾚﾌﾄｻｲﾄﾞﾍﾞｱﾘﾝｸﾞの増減で縦書きｾﾝﾀｰﾗｲﾝを移動(&V)"), page);
    m_pMoveCentre->setObjectName(QStringLiteral("1145"));
    m_pMoveCentre->setChecked(m_values.moveCentreWithLsb != 0);
    m_pHReference = new QPushButton(QStringLiteral("参照(&F)..."), page);
    m_pHReference->setObjectName(QStringLiteral("1146"));
    layout->addWidget(m_pHBySideBearing);
    layout->addWidget(m_pMoveCentre);
    layout->addWidget(m_pHReference, 0, Qt::AlignRight);
    layout->addWidget(new CMetricsIllustration(KvIllustration::SideBearings, QStringLiteral("1375"), page), 0,
                      Qt::AlignHCenter);
    layout->addStretch();
    connect(m_pHBySideBearing, &QCheckBox::toggled, this, [this](bool on) {
        m_values.setWidthBySideBearing = on;
        ApplyModes();
        MarkModified();
    });
    connect(m_pMoveCentre, &QCheckBox::toggled, this, [this](bool on) {
        m_values.moveCentreWithLsb = on;
        MarkModified();
    });
    connect(m_pHReference, &QPushButton::clicked, this, [this] { OnReference(false); });
    return page;
}

QWidget* CSetCharInfoSheet::MakeVerticalPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("226"));
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    m_vFields[1106] = Field(page, 1106, "上端ﾗｲﾝ(&A)：", form, 1108);
    m_vFields[1107] = Field(page, 1107, "下端ﾗｲﾝ(&D)：", form, 1109);
    m_vFields[1111] = Field(page, 1111, "ﾄｯﾌﾟｻｲﾄﾞﾍﾞｱﾘﾝｸﾞ(&T)：", form, 1113);
    m_vFields[1112] = Field(page, 1112, "ﾎﾞﾄﾑｻｲﾄﾞﾍﾞｱﾘﾝｸﾞ(&B)：", form, 1114);
    // Derived from the top and bottom lines, so it has no spin button, no case in OnEdited and
    // stays read-only in every mode.
    m_vFields[1105] = Field(page, 1105, "文字高さ(&H)：", form, 0);
    SetMetricReadOnly(m_vFields[1105], true);
    // The centre line is a horizontal position: it has a group of its own.
    auto* across = new QGroupBox(QStringLiteral("横方向"), page);
    auto* acrossForm = new QFormLayout(across);
    // Here 1119 is the field and 1115 its button, the reverse of the horizontal page. The two do
    // not clash in m_spins, which is keyed by field id.
    m_vFields[1119] = Field(across, 1119, "ｾﾝﾀｰﾗｲﾝ(&C)：", acrossForm, 1115);
    layout->addWidget(across);
    m_pVBySideBearing = new QCheckBox(QStringLiteral("ｻｲﾄﾞﾍﾞｱﾘﾝｸﾞで設定する(&S)"), page);
    m_pVBySideBearing->setObjectName(QStringLiteral("1110"));
    m_pVBySideBearing->setChecked(m_values.setHeightBySideBearing != 0);
    m_pVReference = new QPushButton(QStringLiteral("参照(&F)..."), page);
    m_pVReference->setObjectName(QStringLiteral("1146"));
    layout->addWidget(m_pVBySideBearing);
    layout->addWidget(m_pVReference, 0, Qt::AlignRight);
    // Two pictures side by side: the lines and side bearings, and the centre line.
    auto* pictures = new QHBoxLayout;
    for (const auto& [kind, id] : {std::pair{KvIllustration::VerticalMetrics, "1376"},
                                   std::pair{KvIllustration::CentreLine, "1377"}}) {
        auto* picture = new CMetricsIllustration(kind, QString::fromLatin1(id), page);
        picture->setFixedSize(picture->sizeHint() * 4 / 5);
        pictures->addWidget(picture);
    }
    layout->addLayout(pictures);
    layout->addStretch();
    connect(m_pVBySideBearing, &QCheckBox::toggled, this, [this](bool on) {
        m_values.setHeightBySideBearing = on;
        ApplyModes();
        MarkModified();
    });
    connect(m_pVReference, &QPushButton::clicked, this, [this] { OnReference(true); });
    return page;
}

void CSetCharInfoSheet::MarkModified()
{
    Buttons()->button(QDialogButtonBox::Apply)->setEnabled(true);
}

// Writes m_values into the fields of the pages that exist. m_bRefreshing makes OnEdited ignore any
// edit reported meanwhile, which would otherwise feed a half-updated sheet back into the values.
void CSetCharInfoSheet::Refresh()
{
    m_bRefreshing = true;
    const std::pair<int, int> h[] = {{1016, m_values.advance}, {1115, m_values.lsb}, {1117, m_values.rsb}};
    for (const auto& [id, v] : h)
        m_hFields[id]->setText(QString::number(v));
    if (!m_vFields.empty()) {
        const std::pair<int, int> v[] = {{1106, m_values.top}, {1107, m_values.bottom}, {1111, m_values.tsb},
                                         {1112, m_values.bsb}, {1105, m_values.height}, {1119, m_values.centre}};
        for (const auto& [id, value] : v)
            m_vFields[id]->setText(QString::number(value));
    }
    m_bRefreshing = false;
}

// Decides which fields can be typed in. In each direction the user sets either the outer measure
// or the bearings, and the other side is derived; a lock makes both read-only.
void CSetCharInfoSheet::ApplyModes()
{
    const bool widthLocked = m_values.widthLocked != 0;
    const bool bySb = m_values.setWidthBySideBearing != 0;
    SetFieldReadOnly(1016, widthLocked || bySb);
    SetFieldReadOnly(1115, widthLocked || !bySb);
    SetFieldReadOnly(1117, widthLocked || !bySb);
    // The reference dialog fills in bearings, so it is offered only while the bearings can be
    // typed.
    m_pHReference->setEnabled(!widthLocked && bySb);
    m_pHBySideBearing->setEnabled(!widthLocked);
    m_pMoveCentre->setEnabled(!widthLocked && !m_values.centreLocked);
    if (m_vFields.empty())
        return;
    const bool vLocked = m_values.vertLocked != 0;
    const bool vBySb = m_values.setHeightBySideBearing != 0;
    const bool topFixed = m_values.topFixed != 0;
    // A fixed top blocks the line and the top bearing alike, because changing either one moves the
    // top. The bottom stays open.
    SetFieldReadOnly(1106, vLocked || vBySb || topFixed);
    SetFieldReadOnly(1107, vLocked || vBySb);
    SetFieldReadOnly(1111, vLocked || !vBySb || topFixed);
    SetFieldReadOnly(1112, vLocked || !vBySb);
    m_pVReference->setEnabled(!vLocked && vBySb && !topFixed);
    m_pVBySideBearing->setEnabled(!vLocked);
    // The centre follows the left side bearing while that is asked for.
    SetFieldReadOnly(1119, m_values.centreLocked || m_values.moveCentreWithLsb);
}

// Takes one typed or stepped number, lets the matching Change function update the values linked to
// it and shows them all.
void CSetCharInfoSheet::OnEdited(int id, const QString& text)
{
    // A lone sign is the start of a number, not an error. Typing -50 is ignored at "-", then sets
    // -5 and then -50.
    if (m_bRefreshing || text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("+"))
        return;
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok)
        return;
    switch (id) {
    case 1016: ChangeAdvance(m_values, v); break;
    case 1115: ChangeLeftSideBearing(m_values, v); break;
    case 1117: ChangeRightSideBearing(m_values, v); break;
    case 1106: ChangeTop(m_values, v); break;
    case 1107: ChangeBottom(m_values, v); break;
    case 1111: ChangeTopSideBearing(m_values, v); break;
    case 1112: ChangeBottomSideBearing(m_values, v); break;
    case 1119: m_values.centre = v; break;
    default: return;
    }
    // Rewrites the edited field too, so "+5" turns into "5".
    Refresh();
    MarkModified();
}

void CSetCharInfoSheet::OnReference(bool vertical)
{
    CRefSideBearingDlg dialog(vertical ? QStringLiteral("Data/TBSide.csv") : QStringLiteral("Data/LRSide.csv"),
                              vertical ? QStringLiteral("ﾄｯﾌﾟｻｲﾄﾞﾍﾞｱﾘﾝｸﾞ") : QStringLiteral("ﾚﾌﾄｻｲﾄﾞﾍﾞｱﾘﾝｸﾞ"),
                              vertical ? QStringLiteral("ﾎﾞﾄﾑｻｲﾄﾞﾍﾞｱﾘﾝｸﾞ") : QStringLiteral("ﾗｲﾄｻｲﾄﾞﾍﾞｱﾘﾝｸﾞ"), this);
    // The dialog's rows may have been saved even when no pair comes back; the sheet's values then
    // stay as they are.
    if (m_showReference(dialog) != QDialog::Accepted || !dialog.Chosen())
        return;
    const auto [a, b] = *dialog.Chosen();
    if (vertical) {
        // One call moves the top and the other the bottom; the height is right after the second.
        ChangeTopSideBearing(m_values, a);
        ChangeBottomSideBearing(m_values, b);
    } else {
        // Set directly because the next call computes the advance from both bearings: lsb 30, ink
        // 850 and rsb 40 give 920.
        m_values.lsb = a;
        ChangeRightSideBearing(m_values, b);
    }
    Refresh();
    MarkModified();
}

// Does more than check: when the horizontal page passes, it also updates the centre line. It runs
// at a page change, on Apply and on OK, so the centre is current before the values are handed out.
bool CSetCharInfoSheet::ValidateActivePage()
{
    QWidget* page = Page(ActivePageIndex());
    if (!page)
        return true;
    const bool horizontal = page->objectName() == QLatin1String("148");
    const std::optional<QString> problem = horizontal ? CheckHorizontalPage(m_values) : CheckVerticalPage(m_values);
    if (problem) {
        CurrentHost().MessageBox(*problem, KvHost::Buttons::Ok, KvHost::Icon::Warning);
        return false;
    }
    if (horizontal) {
        if (m_bHalfWidth) {
            // The same whole-number half that ApplyCharMetrics stores, so sheet and document
            // agree.
            m_values.centre = m_values.advance / 2;
        } else if (m_values.moveCentreWithLsb) {
            // The centre moves by the change of the left side bearing once: the next
            // time the page is left it moves only by what changed since.
            m_values.centre += m_values.lsb - m_lsbForCentre;
            // When lsb goes from 50 to 70, a centre of 500 becomes 520; checking again adds 70 -
            // 70 = 0.
            m_lsbForCentre = m_values.lsb;
        }
        Refresh();
    }
    return true;
}

// A failed check keeps the sheet open. The values are handed out before closing, while the sheet
// still exists for the receiver to read.
void CSetCharInfoSheet::accept()
{
    if (!ValidateActivePage())
        return;
    emit applyRequested();
    CCBPropertySheet::accept();
}

// ---------------------------------------------------------------------------
// The command

void RunCharInfoCommand(CKanvelDoc& doc, KvCharInfoMemory& memory, bool eudcMode, const std::function<void()>& apply,
                        QWidget* parent)
{
    if (eudcMode)
        return;
    std::unique_ptr<KvActiveEdit> edit = ActiveEditOf(doc);
    if (!edit)
        return;
    // Done before LoadCharInfo, so the values are read from the view after the drag copies are
    // cleared.
    doc.ClearActiveViewDragCopies();
    edit->Repaint();
    const KvCharInfoValues values = LoadCharInfo(*edit, memory.record);
    // Nothing here resets the flag, so later runs with the same memory leave the vertical page out
    // as well.
    if (doc.m_nFontKind != 0)
        memory.verticalPageRemoved = true;
    CSetCharInfoSheet sheet(values, !memory.verticalPageRemoved, doc.m_prefs.bVertCenterIsHalfWidth != 0, parent);
    if (!memory.verticalPageRemoved && edit->Char().m_bVertical)
        sheet.SetActivePage(1);
    // The handler holds references to memory and apply and to the local sheet. They stay valid
    // because the sheet is run and destroyed within this function.
    QObject::connect(&sheet, &CSetCharInfoSheet::applyRequested, &sheet, [&] {
        // The callback takes no arguments, so the values must be in memory.pending before it runs.
        memory.pending = sheet.Values();
        apply();
    });
    sheet.DoModalWithFont(QStringLiteral("MS UI Gothic"), 9);
}
