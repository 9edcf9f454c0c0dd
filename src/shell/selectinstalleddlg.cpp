/*
 * Shows the installed fonts in a tree widget and hands back the file path of the chosen one. Build
 * reads the stored options, sorts the rows, fills the list and applies the view, and showEvent
 * finishes the widths and the first selection once the dialog has a size. The row vector is the
 * one source of order: a header click sorts it and refills the list, so items are thrown away and
 * made again. What a row means is kept in item data roles, because the visible name changes with
 * the view. A delegate paints the sample column through a cache of font families that the large
 * sample below the list also uses.
 */
#include "shell/selectinstalleddlg.h"

#include "framework/screendpi.h"
#include "platform/settingsstore.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <unordered_map>

namespace {

// The face of a row, whatever its name column shows; and the list view's text of a row
// whose face other rows share.
constexpr int kFaceRole = Qt::UserRole;
// Set only on rows whose face occurs more than once, so an invalid variant means that the plain
// face is shown.
constexpr int kListTextRole = Qt::UserRole + 1;

// Reads the role and not the item's text, since ShowFaceTexts may have put the file name behind
// the face.
QString FaceOfItem(const QTreeWidgetItem& item)
{
    return item.data(kColFace, kFaceRole).toString();
}

namespace ids = kvsettings::installeddlg;

constexpr int kTemplateId = 168;
constexpr int kIdList = 1044;
constexpr int kIdListView = 1062;
constexpr int kIdReportView = 1063;
constexpr int kIdDrawSample = 1385;
constexpr int kIdTallRows = 1386;
constexpr int kIdSample = 1335;
// These two values are also what the settings hold for the view, so changing them would change the
// meaning of what users have stored.
constexpr int kViewReport = 1;
constexpr int kViewList = 3;
constexpr int kTallRowHeight = 40;

const QString kJapaneseSampleLine = QStringLiteral(
    "abcABC123あいうえおアイウエオ一右雨円王音下火花貝学気九休玉金空月犬見口校左三山子四糸字耳七車手十出女小上森人水正生"
    "青夕石赤千川先早草足村大男竹中虫町天田土二日入年白八百文木本名目立力林六五");
const QString kLatinSampleLine = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890");
const QString kJapaneseRowSample = QStringLiteral("abAB12あいアイ愛永");
const QString kLatinRowSample = QStringLiteral("abcdefABCDEF123456");

// Entry i belongs to column i, the same index as in m_columnWidths. Another order would give the
// stored widths to the wrong columns.
const std::array<QLatin1StringView, 5> kColumnWidthNames = {ids::kColumnWidth1, ids::kColumnWidth2,
                                                            ids::kColumnWidth3, ids::kColumnWidth4,
                                                            ids::kColumnWidth5};
// One entry for each sortable column, 0 to 3; the sample column has no direction.
const std::array<const KvDwordSetting*, 4> kSortUpSettings = {&ids::kSortUpFaceName, &ids::kSortUpFilePath,
                                                              &ids::kSortUpFileSize, &ids::kSortUpFileTime};

// The installed family a sample face names (the face, else the face cut before its
// last blank), and whether it writes Japanese. Looked up once per face: a list of
// hundreds of fonts is drawn many times while it scrolls.
struct SampleFamily {
    // Holds the spelling the face had when it matched, which may differ in case from the installed
    // family's.
    QString family;     // empty: no sample
    bool japanese = false;
};

// Maps a face to the family that can draw its sample, remembering failures too, so a face without
// a family costs one search.
class SampleFamilies {
public:
    // The reference stays valid while other faces are added, because an unordered_map does not
    // move its elements when it grows.
    const SampleFamily& Of(const QString& face)
    {
        auto it = m_cache.find(face);
        if (it != m_cache.end())
            return it->second;
        // The family list is fetched at the first lookup that misses the cache and then reused, as
        // asking the font database for each face would be slow.
        if (m_families.isEmpty())
            m_families = QFontDatabase::families();
        SampleFamily found;
        // Tries ever shorter names until one is installed. The loop ends without a match when
        // SampleFaceFallback returns an empty string, and the family then stays empty.
        for (QString name = face; !name.isEmpty(); name = SampleFaceFallback(name)) {
            if (m_families.contains(name, Qt::CaseInsensitive)) {
                found.family = name;
                found.japanese = QFontDatabase::writingSystems(name).contains(QFontDatabase::Japanese);
                break;
            }
        }
        return m_cache.emplace(face, found).first->second;
    }

private:
    QStringList m_families;
    std::unordered_map<QString, SampleFamily> m_cache;
};

// One cache for the whole process, so opening the dialog again finds the faces already looked up.
SampleFamilies& Samples()
{
    static SampleFamilies samples;
    return samples;
}

// The row's picture: a page with "TT" for a TrueType file, two pages for a member of
// a collection, drawn at the list's icon size.
QIcon FontFileIcon(bool collection, int edge)
{
    QPixmap picture(edge, edge);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Coordinates below are on a grid of 16 units to the edge. With an edge of 32 a unit is 2
    // pixels, and a page of 10 by 13 units becomes 20 by 26 pixels.
    const qreal unit = edge / 16.0;
    const QColor ink = collection ? QColor(0, 96, 160) : QColor(160, 32, 32);
    auto page = [&](qreal x, qreal y) {
        const QRectF r(x * unit, y * unit, 10 * unit, 13 * unit);
        painter.setPen(QPen(QColor(64, 64, 64), qMax(1.0, unit)));
        painter.setBrush(Qt::white);
        painter.drawRect(r);
    };
    if (collection) {
        // The rear page is drawn first, so that the front one, drawn second, covers part of it.
        page(5, 0.5);
        page(1.5, 2.5);
    } else {
        page(3, 1.5);
    }
    QFont font;
    font.setBold(true);
    // Six units high: 6 pixels for an edge of 16, 12 for an edge of 32, and not below 4 for a tiny
    // edge.
    font.setPixelSize(qMax(4, int(6 * unit)));
    painter.setFont(font);
    painter.setPen(ink);
    // The same rectangle as the front page's, so the letters are centred on that page; the two
    // must be changed together.
    const QRectF text = collection ? QRectF(1.5 * unit, 2.5 * unit, 10 * unit, 13 * unit)
                                   : QRectF(3 * unit, 1.5 * unit, 10 * unit, 13 * unit);
    painter.drawText(text, Qt::AlignCenter, QStringLiteral("TT"));
    // Painting has to be finished before the pixmap is handed to the icon.
    painter.end();
    return QIcon(picture);
}

// Draws the sample column: the row's face at the row's height. Paths are cut at
// their start, so that the file name, which tells rows of one face apart, stays.
class SampleDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() == kColPath)
            option->textElideMode = Qt::ElideLeft;
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base class paints the cell first, with its background and selection; the sample goes
        // on top. The column's own text is empty, so nothing shows through.
        QStyledItemDelegate::paint(painter, option, index);
        if (index.column() != kColSample)
            return;
        // Fill stores the face to draw here, in the sample column. The role has the same number as
        // kFaceRole, but that one is read from the name column.
        const QString face = index.data(Qt::UserRole).toString();
        const SampleFamily& sample = Samples().Of(face);
        if (sample.family.isEmpty())
            return;
        const int margin = CScreenDpi::ScaleX(4);
        const QRect r = option.rect.adjusted(margin, 1, -margin, -1);
        if (r.width() <= 0 || r.height() <= 0)
            return;
        // Fonts are kept by family so that scrolling does not build them again; the map is mutable
        // because paint is const.
        auto it = m_fonts.find(sample.family);
        if (it == m_fonts.end()) {
            QFont font(sample.family);
            it = m_fonts.emplace(sample.family, font).first;
        }
        // A copy, so the pixel size set for this row does not stay in the cached font. A row of 40
        // leaves a rectangle of 38 after the one pixel margins, and 38 * 3 / 4 gives 28 pixels.
        QFont font = it->second;
        font.setPixelSize(qMax(1, r.height() * 3 / 4));
        // The view uses one painter for the cells that follow, so the font and the pen must be put
        // back.
        painter->save();
        painter->setFont(font);
        painter->setPen(option.state & QStyle::State_Selected ? option.palette.highlightedText().color()
                                                              : option.palette.text().color());
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          sample.japanese ? kJapaneseRowSample : kLatinRowSample);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Only the height is replaced; the width still comes from the content, which
        // sizeHintForColumn depends on in ApplyDefaultWidths.
        if (m_bTall)
            size.setHeight(kTallRowHeight);
        return size;
    }
    // Changes only the answer of sizeHint. The view has to be laid out again afterwards, as
    // ApplyView does.
    void SetTall(bool tall) { m_bTall = tall; }

private:
    mutable std::unordered_map<QString, QFont> m_fonts;
    bool m_bTall = false;
};

} // namespace

CSelectInstalledDlg::CSelectInstalledDlg(QWidget* parent)
    : CSelectInstalledDlg(BuildFontRows(CurrentFontResources().InstalledFonts()), parent)
{
}

// The rows must be in place before Build runs, since it sorts them and fills the list from them.
CSelectInstalledDlg::CSelectInstalledDlg(std::vector<KvFontRow> rows, QWidget* parent)
    : QDialog(parent)
    , m_rows(std::move(rows))
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("インストール済みフォントの選択"));
    Build();
}

CSelectInstalledDlg::~CSelectInstalledDlg() = default;

void CSelectInstalledDlg::Build()
{
    // A stored value other than the list view's falls back to the details view.
    m_nViewKind = ReadSettingOrDefault(ids::kViewKind) == kViewList ? kViewList : kViewReport;
    // Clamped because it indexes m_sortUp, which has four entries: a stored 7 becomes 3.
    m_nSortColumn = int(qMin<uint32_t>(ReadSettingOrDefault(ids::kSortColumn), 3));
    for (size_t i = 0; i < kSortUpSettings.size(); ++i)
        m_sortUp[i] = ReadSettingOrDefault(*kSortUpSettings[i]) != 0;

    auto* top = new QHBoxLayout;
    m_pListView = new QPushButton(QStringLiteral("一覧"), this);
    m_pListView->setObjectName(QString::number(kIdListView));
    m_pListView->setToolTip(QStringLiteral("一覧"));
    m_pListView->setCheckable(true);
    m_pReportView = new QPushButton(QStringLiteral("詳細"), this);
    m_pReportView->setObjectName(QString::number(kIdReportView));
    m_pReportView->setToolTip(QStringLiteral("詳細"));
    m_pReportView->setCheckable(true);
    m_pDrawSample = new QCheckBox(QStringLiteral("サンプルを表示(&D)"), this);
    m_pDrawSample->setObjectName(QString::number(kIdDrawSample));
    // Both check boxes get their stored state before their signals are connected, so nothing is
    // written back and ApplyView is not run while the list does not exist yet.
    m_pDrawSample->setChecked(ReadSettingOrDefault(ids::kDrawSample) != 0);
    m_pTallRows = new QCheckBox(QStringLiteral("行を高く(&L)"), this);
    m_pTallRows->setObjectName(QString::number(kIdTallRows));
    m_pTallRows->setChecked(ReadSettingOrDefault(ids::kLargeValueHeight) != 0);
    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pOk->setObjectName(QStringLiteral("1"));
    m_pOk->setDefault(true);
    // Stays disabled until OnSelectionChanged sees a selected row.
    m_pOk->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("2"));
    top->addWidget(m_pListView);
    top->addWidget(m_pReportView);
    top->addWidget(m_pDrawSample);
    top->addWidget(m_pTallRows);
    top->addStretch();
    top->addWidget(m_pOk);
    top->addWidget(cancel);

    m_pList = new QTreeWidget(this);
    m_pList->setObjectName(QString::number(kIdList));
    m_pList->setRootIsDecorated(false);
    m_pList->setUniformRowHeights(true);
    m_pList->setAlternatingRowColors(true);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setHeaderLabels({QStringLiteral("書体名"), QStringLiteral("ファイル名"), QStringLiteral("サイズ"),
                              QStringLiteral("更新日時"), QStringLiteral("サンプル")});
    // ApplyView casts the list's delegate back to this type without a check, so the delegate set
    // here must remain a SampleDelegate.
    m_pList->setItemDelegate(new SampleDelegate(m_pList));
    // The widget's own sorting stays off. The header only reports clicks and shows the arrow,
    // while ClickColumn sorts m_rows; sorting in the widget would let the two orders drift apart.
    m_pList->header()->setSectionsClickable(true);
    m_pList->header()->setSortIndicatorShown(true);

    m_pSample = new QLabel(this);
    m_pSample->setObjectName(QString::number(kIdSample));
    m_pSample->setFixedHeight(CScreenDpi::ScaleY(40));
    // A long sample line is cut at the dialog's edge: it must not widen the dialog
    // (which would move OK to where キャンセル was).
    m_pSample->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_pSample->setMinimumWidth(1);
    m_pStatus = new QStatusBar(this);
    m_pStatus->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_pList, 1);
    layout->addWidget(m_pSample);
    layout->addWidget(m_pStatus);

    // Column widths as stored; when none is, shares of the list's width.
    std::array<int, 5> widths{};
    bool anyWidth = false;
    for (size_t i = 0; i < widths.size(); ++i) {
        uint32_t w = 0;
        // A stored width counts from 1 to 9999; anything else leaves the entry at 0. One usable
        // width is enough to keep the defaults away from all five columns.
        if (RegReadDWORD(kvsettings::kSectionInstalledDlg, kColumnWidthNames[i], w) && w > 0 && w < 10000) {
            widths[i] = int(w);
            anyWidth = true;
        }
    }
    // The first two get their shares of the list's width once it has one (at showing).
    m_bDefaultWidths = !anyWidth;
    if (!anyWidth)
        widths = {220, 180, CScreenDpi::ScaleX(60), CScreenDpi::ScaleX(100), CScreenDpi::ScaleX(310)};
    // Catches a sample column with no stored width, or with one too narrow to show anything, when
    // other widths were stored.
    if (widths[4] < CScreenDpi::ScaleX(10))
        widths[4] = CScreenDpi::ScaleX(310);
    for (size_t i = 0; i < widths.size(); ++i) {
        if (widths[i] > 0)
            m_pList->setColumnWidth(int(i), widths[i]);
        // Read back from the view, so a column that had no stored width gets the view's current
        // one here rather than 0.
        m_columnWidths[i] = m_pList->columnWidth(int(i));
    }
    uint32_t cx = 0;
    uint32_t cy = 0;
    // Both sizes must be stored and lie between 1 and 19999, else the default size is used.
    if (RegReadDWORD(kvsettings::kSectionInstalledDlg, ids::kCx, cx)
        && RegReadDWORD(kvsettings::kSectionInstalledDlg, ids::kCy, cy) && cx > 0 && cy > 0 && cx < 20000
        && cy < 20000)
        resize(int(cx), int(cy));
    else
        resize(CScreenDpi::ScaleX(760), CScreenDpi::ScaleY(480));

    // Only the details view may change the remembered widths: in the list view the name column is
    // stretched over the list, and that width must not replace the user's.
    connect(m_pList->header(), &QHeaderView::sectionResized, this, [this](int column, int, int newSize) {
        // Hiding a column reports it as 0 wide: its width is the one it had.
        if (m_nViewKind == kViewReport && column >= 0 && column < int(m_columnWidths.size()) && newSize > 0)
            m_columnWidths[size_t(column)] = newSize;
    });
    connect(m_pList->header(), &QHeaderView::sectionClicked, this, [this](int column) { ClickColumn(column); });
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { accept(); });
    // accept is virtual, so this still reaches the override below, which refuses to close without
    // a row.
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pListView, &QPushButton::clicked, this, [this] {
        // Set before ApplyView, whose stretching of the name column fires sectionResized; the
        // handler there tells by this value that the width is not to be kept. ApplyView also sets
        // both buttons, so a second click on the pressed one does not release it.
        m_nViewKind = kViewList;
        ApplyView();
    });
    connect(m_pReportView, &QPushButton::clicked, this, [this] {
        m_nViewKind = kViewReport;
        ApplyView();
    });
    connect(m_pDrawSample, &QCheckBox::toggled, this, [this](bool on) {
        RegWriteDWORD(ids::kDrawSample.section, ids::kDrawSample.name, on ? 1 : 0);
        ApplyView();
    });
    connect(m_pTallRows, &QCheckBox::toggled, this, [this](bool on) {
        RegWriteDWORD(ids::kLargeValueHeight.section, ids::kLargeValueHeight.name, on ? 1 : 0);
        ApplyView();
    });

    // The rows are sorted before Fill, which takes them in vector order, and ApplyView comes last
    // because it works on the finished items.
    SortFontRows(m_rows, m_nSortColumn, m_sortUp[size_t(m_nSortColumn)]);
    Fill();
    ApplyView();
}

void CSelectInstalledDlg::showEvent(QShowEvent* event)
{
    // The flag limits the work to the first showing; a later one keeps the widths and the
    // selection the user has made.
    QDialog::showEvent(event);
    // The caller names the row to select after construction, before showing.
    if (!m_bShown) {
        m_bShown = true;
        ApplyDefaultWidths();
        SelectInitialRow();
    }
}

// Runs its work once, and only when Build found no stored width. A list 760 wide gives the name
// column 228 and the path column 190.
void CSelectInstalledDlg::ApplyDefaultWidths()
{
    if (!m_bDefaultWidths)
        return;
    m_bDefaultWidths = false;
    // The layout gives the list its width before the dialog is first painted.
    if (QLayout* layout = this->layout())
        layout->activate();
    const int listWidth = m_pList->width();
    m_columnWidths[size_t(kColFace)] = qMax(1, listWidth * 30 / 100);
    m_columnWidths[size_t(kColPath)] = qMax(1, listWidth * 25 / 100);
    // Sizes and dates are cut at their usual widths when the desktop's font is larger
    // than the one those widths were made for.
    const QAbstractItemView* view = m_pList;   // the tree view keeps its measure protected
    // Takes the larger of the default set in Build and what the contents need, so these columns
    // can grow here but not shrink.
    for (const int column : {int(kColSize), int(kColTime)})
        m_columnWidths[size_t(column)] = qMax(m_columnWidths[size_t(column)], view->sizeHintForColumn(column));
    // In the list view the widths are only remembered; ApplyView sets them when the user changes
    // to the details.
    if (m_nViewKind == kViewReport) {
        for (const int column : {int(kColFace), int(kColPath), int(kColSize), int(kColTime)})
            m_pList->setColumnWidth(column, m_columnWidths[size_t(column)]);
    }
}

// The condition for large pictures matches the one ApplyView uses for tall rows, and the two have
// to stay in step.
int CSelectInstalledDlg::IconEdge() const
{
    // Tall sample rows have large pictures.
    const bool tall = m_nViewKind == kViewReport && m_pDrawSample->isChecked() && m_pTallRows->isChecked();
    return CScreenDpi::ScaleX(tall ? 32 : 16);
}

// Rebuilds all items from m_rows, in their order, and selects the former current row again by its
// path.
void CSelectInstalledDlg::Fill()
{
    // The path is copied first because clear deletes the items.
    const QString selected = m_pList->currentItem() ? m_pList->currentItem()->text(kColPath) : QString();
    m_pList->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(m_rows.size()));
    const QIcon fileIcon = FontFileIcon(false, IconEdge());
    const QIcon collectionIcon = FontFileIcon(true, IconEdge());
    // Counted in a pass of its own, since the first row of a face must already know whether
    // another follows.
    QHash<QString, int> faceCounts;
    for (const KvFontRow& row : m_rows)
        ++faceCounts[row.face];
    for (const KvFontRow& row : m_rows) {
        auto* item = new QTreeWidgetItem({row.face, row.path, row.sizeText, row.timeText, QString()});
        item->setData(kColFace, kFaceRole, row.face);
        // Two rows of a face "A" from a.ttf and b.ttf become "A  (a.ttf)" and "A  (b.ttf)" in the
        // list view.
        if (faceCounts.value(row.face) > 1)
            item->setData(kColFace, kListTextRole,
                          QStringLiteral("%1  (%2)").arg(row.face, QFileInfo(row.path).fileName()));
        item->setTextAlignment(kColSize, Qt::AlignRight | Qt::AlignVCenter);
        item->setIcon(kColFace, row.collection ? collectionIcon : fileIcon);
        item->setToolTip(kColPath, row.path);
        // Worked out once here, so the delegate need not derive it at each painting.
        item->setData(kColSample, Qt::UserRole, SampleFaceOfRow(row.face, row.path));
        items << item;
    }
    // The list takes ownership of the items.
    m_pList->addTopLevelItems(items);
    ShowFaceTexts();
    // Moves only the arrow; the rows are already in this order.
    m_pList->header()->setSortIndicator(m_nSortColumn, m_sortUp[size_t(m_nSortColumn)] ? Qt::AscendingOrder
                                                                                          : Qt::DescendingOrder);
    if (!selected.isEmpty()) {
        for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
            if (m_pList->topLevelItem(i)->text(kColPath) == selected) {
                m_pList->setCurrentItem(m_pList->topLevelItem(i));
                break;
            }
        }
    }
}

// Brings the widgets into line with the view kind and the two check boxes. It can be called at any
// time after Build has made the widgets, and repeating it changes nothing further.
void CSelectInstalledDlg::ApplyView()
{
    const bool report = m_nViewKind == kViewReport;
    m_pListView->setChecked(!report);
    m_pReportView->setChecked(report);
    m_pDrawSample->setEnabled(report);
    m_pTallRows->setEnabled(report && m_pDrawSample->isChecked());
    const bool samples = report && m_pDrawSample->isChecked();
    // The list view shows the names alone.
    m_pList->setHeaderHidden(!report);
    // Relies on the path, size and time columns having consecutive numbers.
    for (int column = kColPath; column <= kColTime; ++column)
        m_pList->setColumnHidden(column, !report);
    m_pList->setColumnHidden(kColSample, !samples);
    // The details view's columns are as wide as the user made them; the names alone
    // take the list's width.
    m_pList->header()->setStretchLastSection(!report);
    // Hiding and stretching have disturbed the sections, so the remembered widths are set again.
    // Hidden columns are left out; they get theirs when they are next shown.
    if (report) {
        for (size_t i = 0; i < m_columnWidths.size(); ++i) {
            if (m_columnWidths[i] > 0 && !m_pList->isColumnHidden(int(i)))
                m_pList->setColumnWidth(int(i), m_columnWidths[i]);
        }
    }
    auto* delegate = static_cast<SampleDelegate*>(m_pList->itemDelegate());
    delegate->SetTall(samples && m_pTallRows->isChecked());
    // The icons are drawn for one size, so a new size needs new items. Without a change the items
    // stay, and only their texts are updated below.
    if (m_pList->iconSize().width() != IconEdge()) {
        m_pList->setIconSize(QSize(IconEdge(), IconEdge()));
        Fill();
    }
    ShowFaceTexts();
    // Rows of one height: the view measures them again.
    m_pList->setUniformRowHeights(false);
    m_pList->setUniformRowHeights(true);
    m_pList->doItemsLayout();
    // Row heights may have changed, which could have moved the current row out of sight.
    if (m_pList->currentItem())
        m_pList->scrollToItem(m_pList->currentItem());
}

// A click reverses the column's direction. Since the other columns are reset to false, a column
// newly clicked starts ascending: from column 0 ascending, a click on 2 sorts it ascending, a
// second click descending, and a click on 0 ascending again. The sample column is ignored.
void CSelectInstalledDlg::ClickColumn(int column)
{
    if (column < kColFace || column > kColTime)
        return;
    // Must be read before the fill, which wipes the old direction.
    const bool up = !m_sortUp[size_t(column)];
    m_sortUp.fill(false);
    m_sortUp[size_t(column)] = up;
    m_nSortColumn = column;
    SortFontRows(m_rows, column, up);
    Fill();
}

// Changes the name column in place, without rebuilding items, so the selection is kept. Texts that
// are already right are not set again, which spares the view an update per row.
void CSelectInstalledDlg::ShowFaceTexts()
{
    const bool list = m_nViewKind != kViewReport;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_pList->topLevelItem(i);
        const QVariant listText = item->data(kColFace, kListTextRole);
        const QString text = list && listText.isValid() ? listText.toString() : FaceOfItem(*item);
        if (item->text(kColFace) != text)
            item->setText(kColFace, text);
    }
}

// A face given by the caller takes precedence: if no row has it, the path is not tried and nothing
// is selected. Among several matches the first in the current sort order wins. Selecting the row
// also enables OK through OnSelectionChanged.
void CSelectInstalledDlg::SelectInitialRow()
{
    QTreeWidgetItem* found = nullptr;
    for (int i = 0; i < m_pList->topLevelItemCount() && !found; ++i) {
        QTreeWidgetItem* item = m_pList->topLevelItem(i);
        if (!m_strFaceToSelect.isEmpty() ? FaceOfItem(*item) == m_strFaceToSelect
                                         : !m_strChosenPath.isEmpty() && item->text(kColPath) == m_strChosenPath)
            found = item;
    }
    if (found) {
        m_pList->setCurrentItem(found);
        m_pList->scrollToItem(found);
    }
}

void CSelectInstalledDlg::OnSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
    m_pOk->setEnabled(!selected.isEmpty());
    if (selected.isEmpty())
        return;
    // Built from the same face and path as in Fill, so the large sample uses the same family as
    // the row's.
    const QString face = SampleFaceOfRow(FaceOfItem(*selected.first()), selected.first()->text(kColPath));
    const SampleFamily& sample = Samples().Of(face);
    if (sample.family.isEmpty()) {
        m_pSample->clear();
        return;
    }
    QFont font(sample.family);
    // Two thirds of the label's height: 26 pixels for a height of 40, and at least 8.
    font.setPixelSize(qMax(8, m_pSample->height() * 2 / 3));
    m_pSample->setFont(font);
    m_pSample->setText(sample.japanese ? kJapaneseSampleLine : kLatinSampleLine);
}

// The OK button and a double click on a row both end here. The path is stored before the base
// class closes the dialog, because the caller reads it after exec returns.
void CSelectInstalledDlg::accept()
{
    const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
    if (selected.isEmpty())
        return;   // OK without a row leaves the dialog open
    m_strChosenPath = selected.first()->text(kColPath);
    QDialog::accept();
}

// Both accepting and rejecting pass through here, so the view, sorting and size are stored after a
// cancel as well.
void CSelectInstalledDlg::done(int result)
{
    SaveSettings();
    QDialog::done(result);
}

void CSelectInstalledDlg::SaveSettings()
{
    // A dialog object writes its settings once, however often done is called.
    if (m_bSettingsSaved)
        return;
    m_bSettingsSaved = true;
    const QString section = kvsettings::kSectionInstalledDlg;
    RegWriteDWORD(section, ids::kViewKind.name, uint32_t(m_nViewKind));
    // Widths only while the list has its sample column (the widths of all five are
    // kept then); the list view's hidden columns keep the widths they were last shown at.
    if (m_pDrawSample->isChecked()) {
        for (size_t i = 0; i < kColumnWidthNames.size(); ++i)
            RegWriteDWORD(section, kColumnWidthNames[i], uint32_t(m_columnWidths[i]));
    }
    RegWriteDWORD(section, ids::kSortColumn.name, uint32_t(m_nSortColumn));
    for (size_t i = 0; i < kSortUpSettings.size(); ++i)
        RegWriteDWORD(section, kSortUpSettings[i]->name, m_sortUp[i] ? 1 : 0);
    // Stored as actual pixels of the window, and read back by Build without scaling.
    RegWriteDWORD(section, ids::kCx, uint32_t(width()));
    RegWriteDWORD(section, ids::kCy, uint32_t(height()));
}

QString RunSelectInstalledDialog(QWidget* parent)
{
    CSelectInstalledDlg dlg(parent);
    // The path may still hold the row that was to be preselected, so after a cancel an empty
    // string is returned and not ChosenPath.
    if (dlg.exec() != QDialog::Accepted)
        return {};
    return dlg.ChosenPath();
}
