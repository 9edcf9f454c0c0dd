/*
 * Builds the widgets of the gaiji link dialog and hands the user's choices to a KvLinkGaijiState,
 * which holds the rows, the links and the rules. After a change the handlers call FillRows if row
 * texts may differ, then Refresh, which sets enabled states and texts from the state again. OK
 * goes through accept, which closes the dialog when the state's Ok agrees; done then stores
 * layout, sorting and link kind. The state asks for files through the m_choose function, so it
 * needs no knowledge of the dialog.
 */
#include "shell/linkgaijidlg.h"

#include "framework/commandids.h"
#include "framework/dialogbuttons.h"
#include "framework/filedialog.h"
#include "framework/screendpi.h"
#include "framework/smallfontdialogs.h"
#include "platform/eudclinks.h"
#include "platform/installedfonts.h"
#include "platform/settingsstore.h"
#include "shell/installedfontrows.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

namespace ids = kvsettings::linkgaijidlg;

constexpr int kTemplateId = 253;

// The object name is the control's number. Auto-default is off because a focused auto-default
// button would take the Enter key from OK, the button Build makes the default.
QPushButton* Button(const QString& text, int id, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::number(id));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Keeps the Shift-JIS records and drops names starting with '@', the mark Windows fonts use for
// vertical writing variants. A face reported by several records is listed once, at the place of
// its first record.
QStringList CSelectLinkGaijiFileDlg::JapaneseTypefaces()
{
    std::vector<KvFontFamilyRecord> records;
    EnumFontFamilyNames(records, true, false, false);
    QStringList faces;
    for (const KvFontFamilyRecord& r : records) {
        if (r.charSet == kFontCharsetShiftJis && !r.faceName.startsWith(u'@') && !faces.contains(r.faceName))
            faces << r.faceName;
    }
    return faces;
}

CSelectLinkGaijiFileDlg::CSelectLinkGaijiFileDlg(int linkKind, int emIndex, QWidget* parent)
    : CSelectLinkGaijiFileDlg(JapaneseTypefaces(), CurrentFontResources().EudcLinks(), linkKind, emIndex, parent)
{
}

CSelectLinkGaijiFileDlg::CSelectLinkGaijiFileDlg(const QStringList& faces, const std::vector<KvEudcLink>& links,
                                                 int linkKind, int emIndex, QWidget* parent)
    : QDialog(parent)
    , m_pState(std::make_unique<KvLinkGaijiState>(faces, links, DefaultEudcFilePath(), linkKind))
    , m_nEmIndex(emIndex)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("外字のリンク"));
    m_choose = [this](const QString& filter, const QString& title, const QString& proposed) -> std::optional<QString> {
        // The dialog opens in the proposed file's folder with its name filled in; the
        // user's font folder, where new gaiji files go, is made when it is missing.
        const QFileInfo proposal(proposed);
        const QString fonts = EudcFontsFolder();
        if (!fonts.isEmpty() && proposal.absolutePath() == fonts)
            QDir().mkpath(fonts);
        KvFileDialog dialog(this, title, proposal.absolutePath(), filter);
        // Save mode lets the user name a file that does not exist yet. The overwrite question is
        // off because picking an existing file here only links to it and writes nothing.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("tte"));
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.selectFile(proposal.fileName());
        const QString path = dialog.Choose();
        if (path.isEmpty())
            return std::nullopt;
        return path;
    };
    Build();
}

CSelectLinkGaijiFileDlg::~CSelectLinkGaijiFileDlg() = default;

void CSelectLinkGaijiFileDlg::Build()
{
    auto* layout = new QVBoxLayout(this);
    auto* all = new QRadioButton(QStringLiteral("すべてのフォントにリンクする(&L)"), this);
    all->setObjectName(QStringLiteral("1177"));
    auto* chosen = new QRadioButton(QStringLiteral("指定したフォントにリンクする(&S)"), this);
    chosen->setObjectName(QStringLiteral("1178"));
    m_pKind = new QButtonGroup(this);
    // The button ids are the state's link kinds, so idClicked feeds SetLinkKind directly and
    // LinkKind finds the button to check.
    m_pKind->addButton(all, 0);
    m_pKind->addButton(chosen, 1);

    auto* allRow = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("リンクファイル："), this);
    label->setObjectName(QStringLiteral("1197"));
    m_pAllFonts = new QLineEdit(this);
    m_pAllFonts->setObjectName(QStringLiteral("1180"));
    m_pAllFonts->setReadOnly(true);
    allRow->addSpacing(20);
    allRow->addWidget(label);
    allRow->addWidget(m_pAllFonts, 1);

    m_pList = new QTreeWidget(this);
    m_pList->setObjectName(QStringLiteral("1044"));
    m_pList->setRootIsDecorated(false);
    m_pList->setUniformRowHeights(true);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setHeaderLabels({QStringLiteral("フォント"), QStringLiteral("リンクファイル")});
    for (int column = 0; column < 2; ++column) {
        uint32_t width = 0;
        if (RegReadDWORD(kvsettings::kSectionLinkGaijiDlg, column == 0 ? ids::kColumnWidth1 : ids::kColumnWidth2,
                         width)
            && width > 0 && width < 10000)
            m_pList->setColumnWidth(column, int(width));
        else
            m_pList->setColumnWidth(column, 260);
    }

    auto* buttons = new QHBoxLayout;
    m_pChoose = Button(QStringLiteral("ﾘﾝｸﾌｧｲﾙの指定(&F)..."), 3, this);
    m_pUnlink = Button(QStringLiteral("ﾘﾝｸの解除(&R)"), 4, this);
    m_pOk = Button(QStringLiteral("OK"), 1, this);
    m_pOk->setDefault(true);
    auto* cancel = Button(QStringLiteral("キャンセル"), 2, this);
    auto* options = Button(QStringLiteral("ｵﾌﾟｼｮﾝ(&O)"), 5, this);
    auto* help = Button(QStringLiteral("ヘルプ(&H)"), kvcmd::kHelp, this);
    ConnectHelpButton(help, DialogHelpContext(kTemplateId));
    buttons->addWidget(m_pChoose);
    buttons->addWidget(m_pUnlink);
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addWidget(cancel);
    buttons->addWidget(options);
    buttons->addWidget(help);

    auto* status = new QHBoxLayout;
    m_pTime = new QLabel(this);
    m_pTime->setMinimumWidth(200);
    m_pSize = new QLabel(this);
    status->addWidget(m_pTime);
    status->addWidget(m_pSize, 1);

    layout->addWidget(all);
    layout->addLayout(allRow);
    layout->addWidget(chosen);
    layout->addWidget(m_pList, 1);
    layout->addLayout(buttons);
    layout->addLayout(status);

    // The list keeps a few rows however low the dialog is made.
    setMinimumHeight(std::max(CScreenDpi::ScaleY(300), layout->totalMinimumSize().height()));

    uint32_t cx = 0;
    uint32_t cy = 0;
    // Both sizes must be readable and lie between 1 and 19999, or neither is used: 800 by 0 opens
    // at 600 by 420.
    if (RegReadDWORD(kvsettings::kSectionLinkGaijiDlg, ids::kCx, cx)
        && RegReadDWORD(kvsettings::kSectionLinkGaijiDlg, ids::kCy, cy) && cx > 0 && cy > 0 && cx < 20000
        && cy < 20000)
        resize(int(cx), int(cy));
    else
        resize(600, 420);

    m_pKind->button(m_pState->LinkKind())->setChecked(true);
    connect(m_pKind, &QButtonGroup::idClicked, this, [this](int kind) {
        m_pState->SetLinkKind(kind);
        Refresh();
        if (kind == 1)
            m_pList->setFocus();
    });
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Sorting moves the items, so the row's index in the state is kept in the item's user data
        // and its position in the list is not used.
        QTreeWidgetItem* item = m_pList->currentItem();
        m_pState->SelectRow(item ? item->data(0, Qt::UserRole).toInt() : -1);
        Refresh();
    });
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        // FillRows, called here and by a refused accept, deletes the clicked item, so item must
        // not be used after this condition.
        if (m_pState->DoubleClickRow(item->data(0, Qt::UserRole).toInt(), m_choose))
            accept();
        FillRows();
        Refresh();
    });
    connect(m_pChoose, &QPushButton::clicked, this, [this] {
        m_pState->ChooseLinkFile(m_choose);
        FillRows();
        Refresh();
    });
    connect(m_pUnlink, &QPushButton::clicked, this, [this] {
        m_pState->Unlink();
        FillRows();
        Refresh();
    });
    connect(options, &QPushButton::clicked, this, [this] {
        CGaijiOptionDlg dlg(m_nEmIndex, this);
        if (dlg.exec() != QDialog::Accepted)
            return;
        // The choice is stored at once, so cancelling the link dialog afterwards does not take it
        // back.
        m_nEmIndex = dlg.SelectedIndex();
        RegWriteDWORD(kvsettings::kGaijiEMSquareIndex.section, kvsettings::kGaijiEMSquareIndex.name,
                      uint32_t(m_nEmIndex));
    });
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    FillRows();
    // A larger stored column number is brought down to 1, since it indexes m_sortUp, which has two
    // entries.
    const int sortColumn = int(qMin<uint32_t>(ReadSettingOrDefault(ids::kSortColumn), 1));
    m_sortUp = {ReadSettingOrDefault(ids::kSortUpFaceName) != 0, ReadSettingOrDefault(ids::kSortUpFilePath) != 0};
    // The handler that records directions is connected further down, so switching sorting on here
    // cannot overwrite the two directions just read.
    m_pList->setSortingEnabled(true);
    m_pList->sortByColumn(sortColumn, m_sortUp[size_t(sortColumn)] ? Qt::AscendingOrder : Qt::DescendingOrder);
    // Each column keeps the direction it was last sorted in, also while the other one sorts.
    connect(m_pList->header(), &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        if (column == 0 || column == 1)
            m_sortUp[size_t(column)] = order == Qt::AscendingOrder;
    });
    Refresh();
}

// Rebuilds all items from the state and restores the selection by row index, not by text or
// position.
void CSelectLinkGaijiFileDlg::FillRows()
{
    const int selected = m_pState->SelectedRow();
    const bool sorting = m_pList->isSortingEnabled();
    // With sorting on, items could move while they are being filled in.
    m_pList->setSortingEnabled(false);
    // Restoring the current item must not run the selection handler, which would write to the
    // state and call Refresh while the list is still being rebuilt.
    m_pList->blockSignals(true);
    m_pList->clear();
    QTreeWidgetItem* current = nullptr;
    for (size_t i = 0; i < m_pState->Rows().size(); ++i) {
        const KvLinkGaijiState::Row& row = m_pState->Rows()[i];
        auto* item = new QTreeWidgetItem(m_pList, {row.face, row.link});
        item->setData(0, Qt::UserRole, int(i));
        if (int(i) == selected)
            current = item;
    }
    if (current)
        m_pList->setCurrentItem(current);
    m_pList->blockSignals(false);
    // Where sorting was on, this sorts again by the header's current column and direction, so a
    // row with a new link moves to its place.
    m_pList->setSortingEnabled(sorting);
}

void CSelectLinkGaijiFileDlg::Refresh()
{
    const KvLinkGaijiState& s = *m_pState;
    m_pList->setEnabled(s.ListEnabled());
    m_pAllFonts->setEnabled(!s.ListEnabled());
    m_pAllFonts->setText(s.AllFontsText());
    m_pOk->setEnabled(s.OkEnabled());
    m_pUnlink->setEnabled(s.UnlinkEnabled());
    m_pChoose->setEnabled(s.ChooseEnabled());
    const QString file = s.FocusedFile();
    const QFileInfo info(file);
    // For an unlinked target the state gives the word for no link, not an empty string. That word,
    // a missing file and a folder all show no time or size.
    if (!file.isEmpty() && file.compare(KvLinkGaijiState::kNone, Qt::CaseInsensitive) != 0 && info.isFile()) {
        m_pTime->setText(QStringLiteral("更新日時：") + FontTimeText(info.lastModified()));
        m_pSize->setText(QStringLiteral("サイズ：%1 KB").arg(FontSizeKb(info.size())));
    } else {
        m_pTime->clear();
        m_pSize->clear();
    }
}

// Reached from the OK button and from a double click on a linked row. A refused Ok may still have
// dropped a pending link or changed the all-fonts link, so the list and texts are filled again
// while the dialog stays open.
void CSelectLinkGaijiFileDlg::accept()
{
    if (!m_pState->Ok(m_choose)) {
        FillRows();
        Refresh();
        return;
    }
    QDialog::accept();
}

// QDialog ends both accept and reject here, so layout, sorting and link kind are kept after a
// cancel too. The links themselves are not written; the caller takes them from the state.
void CSelectLinkGaijiFileDlg::done(int result)
{
    const QString section = kvsettings::kSectionLinkGaijiDlg;
    RegWriteDWORD(section, ids::kLinkKind, uint32_t(m_pState->LinkKind()));
    RegWriteDWORD(section, ids::kColumnWidth1, uint32_t(m_pList->columnWidth(0)));
    RegWriteDWORD(section, ids::kColumnWidth2, uint32_t(m_pList->columnWidth(1)));
    RegWriteDWORD(section, ids::kSortColumn.name, uint32_t(m_pList->header()->sortIndicatorSection() == 1 ? 1 : 0));
    RegWriteDWORD(section, ids::kSortUpFaceName.name, m_sortUp[0] ? 1 : 0);
    RegWriteDWORD(section, ids::kSortUpFilePath.name, m_sortUp[1] ? 1 : 0);
    RegWriteDWORD(section, ids::kCx, uint32_t(width()));
    RegWriteDWORD(section, ids::kCy, uint32_t(height()));
    QDialog::done(result);
}
