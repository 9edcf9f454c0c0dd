/*
 * Asks where to save a document's character list and with which options, then writes the file. The
 * command reads the stored options, opens the dialog with them, and takes back the chosen path and
 * the edited options. The dialog copies changes of its controls into its own options through
 * signal connections, so the command never reads the controls. The options are stored before the
 * list is built, and the bytes then go through SafeSaveFile, with file errors reported to the
 * user.
 */
#include "chartable/maketabletextdlg.h"

#include "document/kanveldoc.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/host.h"
#include "platform/safesavefile.h"
#include "platform/settingsstore.h"
#include "platform/textfunctions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {

const QString kSection = QStringLiteral("MakeTableText");
const QString kExistGlyphOnly = QStringLiteral("ExistGlyphOnly");
const QString kCodeKind = QStringLiteral("CodeKind");
const QString kWithIVS = QStringLiteral("WrireIVS");   // the stored name, as earlier versions wrote it

// These are the stored values, not the positions in the combo box: index 0 stands for 1 and index
// 1 for 3.
constexpr int32_t kUnicodeOrder = 3;
constexpr int32_t kShiftJisOrder = 1;

KvCharListOptions ReadOptions()
{
    uint32_t exist = 0, kind = kShiftJisOrder, ivs = 0;
    RegReadDWORD(kSection, kExistGlyphOnly, exist);
    RegReadDWORD(kSection, kCodeKind, kind);
    RegReadDWORD(kSection, kWithIVS, ivs);
    // A stored kind other than 3 is read as Shift-JIS order, so a value such as 2 cannot reach the
    // dialog.
    return {kind == uint32_t(kUnicodeOrder) ? kUnicodeOrder : kShiftJisOrder, exist != 0, ivs != 0};
}

void WriteOptions(const KvCharListOptions& o)
{
    RegWriteDWORD(kSection, kExistGlyphOnly, o.existGlyphOnly ? 1 : 0);
    RegWriteDWORD(kSection, kCodeKind, uint32_t(o.codeKind));
    RegWriteDWORD(kSection, kWithIVS, o.withIVS ? 1 : 0);
}

// ChosenPath compares the selected filter with this text, so the dialog must be given the same
// string.
const QString kTextFilesFilter = QStringLiteral("テキストファイル (*.txt)");

}   // namespace

CMakeTableTextFileDlg::CMakeTableTextFileDlg(const QString& defaultName, const KvCharListOptions& options,
                                             QWidget* parent)
    : KvFileDialog(parent), m_options(options), m_pOrder(new QComboBox), m_pExistGlyphOnly(new QCheckBox),
      m_pWithIVS(new QCheckBox)
{
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setDefaultSuffix(QStringLiteral("txt"));
    setNameFilters({kTextFilesFilter, QStringLiteral("すべてのファイル (*.*)")});
    selectFile(defaultName);

    m_pOrder->setObjectName(QStringLiteral("1219"));
    m_pOrder->addItems({QStringLiteral("シフトJIS"), QStringLiteral("Unicode")});
    m_pOrder->setCurrentIndex(options.codeKind == kShiftJisOrder ? 0 : 1);
    m_pExistGlyphOnly->setObjectName(QStringLiteral("1336"));
    m_pExistGlyphOnly->setText(QStringLiteral("字形が作成されている文字のみ"));
    m_pExistGlyphOnly->setChecked(options.existGlyphOnly);
    m_pWithIVS->setObjectName(QStringLiteral("1399"));
    m_pWithIVS->setText(QStringLiteral("IVSを含める"));
    m_pWithIVS->setChecked(options.withIVS && options.codeKind == kUnicodeOrder);
    m_pWithIVS->setEnabled(options.codeKind == kUnicodeOrder);

    // Switching to Shift-JIS order disables the variation sequences but keeps their value.
    connect(m_pOrder, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index 1 is Unicode, in the order in which the items were added above; reordering them
        // means changing this test too.
        m_options.codeKind = index == 1 ? kUnicodeOrder : kShiftJisOrder;
        m_pWithIVS->setEnabled(m_options.codeKind == kUnicodeOrder);
    });
    connect(m_pExistGlyphOnly, &QCheckBox::toggled, this, [this](bool on) { m_options.existGlyphOnly = on; });
    connect(m_pWithIVS, &QCheckBox::toggled, this, [this](bool on) { m_options.withIVS = on; });

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("コード順：")));
    row->addWidget(m_pOrder);
    row->addWidget(m_pExistGlyphOnly);
    row->addWidget(m_pWithIVS);
    row->addStretch(1);
    // rowCount() is one past the last row, so the options go below the dialog's own fields and
    // span its full width.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addLayout(row, grid->rowCount(), 0, 1, grid->columnCount());
}

QString CMakeTableTextFileDlg::ChosenPath() const
{
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return {};
    QString path = files.front();
    // The test ignores case, so "List.TXT" stays as it is. An existing folder gets no extension,
    // which lets the dialog open it instead of taking it for a file name.
    if (selectedNameFilter() == kTextFilesFilter && !path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)
        && !QFileInfo(path).isDir())
        path += QStringLiteral(".txt");
    return path;
}

void CMakeTableTextFileDlg::accept()
{
    const QString path = ChosenPath();
    // A non-empty path means selectedFiles() has an entry, so front() is valid here. The name is
    // put back only when ChosenPath has changed it, and this must come before the base accept(),
    // which checks the selected name.
    if (!path.isEmpty() && path != selectedFiles().front())
        selectFile(path);
    QFileDialog::accept();
}

QString CharListDefaultFileName(const CKanvelDoc& doc)
{
    // The name carries no extension; the dialog adds it. Replacement runs after joining, so it
    // covers the font's name as well.
    QString name = QStringLiteral("文字一覧_") + doc.m_strNames[kNameFullNameJa];
    ReplaceInvalidFileNameChars(name, QLatin1Char('_'));
    return name;
}

void RunCharListTextCommand(const CKanvelDoc& doc, QWidget* parent)
{
    // Supplies the modal exec() as the way to run the dialog; everything else is in the overload
    // below.
    RunCharListTextCommand(doc, parent, [](CMakeTableTextFileDlg& dialog) { return dialog.exec() == QDialog::Accepted; });
}

void RunCharListTextCommand(const CKanvelDoc& doc, QWidget* parent,
                            const std::function<bool(CMakeTableTextFileDlg&)>& run)
{
    CMakeTableTextFileDlg dialog(CharListDefaultFileName(doc), ReadOptions(), parent);
    // Cancelling and an empty selection both end as an empty path, and then neither the settings
    // nor a file are written.
    const QString path = run(dialog) ? dialog.ChosenPath() : QString();
    if (path.isEmpty())
        return;
    const KvCharListOptions options = dialog.Options();
    // Stored before the checks below, so the choices are remembered even when the list is refused
    // or writing fails.
    WriteOptions(options);
    // Outlines are read from the file: unsaved changes would be missed.
    if (options.existGlyphOnly && (doc.GetPathName().isEmpty() || doc.IsModified())) {
        // Reached when the document has no path or has unsaved edits. Without the created-glyphs
        // option such a document can still be listed.
        CurrentHost().MessageBox(QStringLiteral("フォントファイルを保存してから再度行ってください。"), KvHost::Buttons::Ok,
                                 KvHost::Icon::Warning);
        return;
    }
    try {
        // The whole text is built before the output is opened, so an exception while building it
        // comes before SafeSaveFile is involved.
        const std::vector<uint8_t> bytes = BuildCharListText(doc, options);
        SafeSaveFile out(path);
        out.Write(bytes.data(), bytes.size());
        // Commit comes last and is reached only when Write has not thrown.
        out.Commit();
    } catch (const FileException& e) {
        // Only FileException is handled here; other exceptions pass on to the caller.
        ReportFileOpenError(e);
    }
}
