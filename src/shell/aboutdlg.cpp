/*
 * Collects facts about the system and the installation, formats them as a text report and shows
 * that report in a dialog. GatherAboutInfo fills a KvAboutInfo, BuildAboutReport formats it, and
 * the CAboutDlg constructor does both unless it is handed an info of its own. The report is built
 * with CR LF; the text control holds it with plain LF, and ReportText puts the CR back for the
 * clipboard.
 */
#include "shell/aboutdlg.h"

#include "framework/linkbutton.h"
#include "framework/staticcontrols.h"
#include "platform/sortedarrays.h"
#include "platform/stringtable.h"
#include "platform/systeminfo.h"
#include "platform/tempfiles.h"
#include "platform/textfunctions.h"
#include "shell/toolbarimages.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStorageInfo>

namespace {

const QString kDashes = QStringLiteral("----------------------------------------\r\n");

// The picture of the About box: the program's mark drawn at the box's size.
QImage AboutPicture()
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the fill has to come before any drawing.
    image.fill(QColor(30, 90, 200));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3));
    QPainterPath path;
    path.moveTo(14, 50);
    // Both control points lie at the height of (32, 14), where the two curves meet, so the arch
    // passes through its top without a kink.
    path.quadTo(14, 14, 32, 14);
    path.quadTo(50, 14, 50, 50);
    p.drawPath(path);
    p.setBrush(Qt::white);
    // The squares are centred on the ends and the joint of the path above; moving the path means
    // moving these points too.
    for (const QPointF pt : {QPointF(14, 50), QPointF(32, 14), QPointF(50, 50)})
        p.drawRect(QRectF(pt.x() - 3, pt.y() - 3, 6, 6));
    p.setPen(QColor(255, 200, 60));
    QFont f;
    // A size in pixels keeps the letter in proportion to the 64-pixel image whatever the screen
    // resolution.
    f.setPixelSize(18);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 26, 64, 30), Qt::AlignCenter, QStringLiteral("K"));
    return image;
}

} // namespace

QString AboutBinLine(const QString& name, const QDateTime& modified)
{
    // The pad is never zero, so name and date cannot run together: a name of 8 characters gets 1
    // blank, one of 9 gets 9 blanks and the date starts at column 18.
    const int pad = 9 - int(name.size() % 9);
    const QDate d = modified.date();
    const QTime t = modified.time();
    // The name is joined on outside the format string, so a percent sign in a file name is not
    // read as a conversion.
    return name + QString(pad, QLatin1Char(' '))
           + QString::asprintf("更新日時:%d年%02d月%02d日 %d:%d\r\n", d.year(), d.month(), d.day(), t.hour(), t.minute());
}

// Works from info and kAppVersion alone, so a given info yields the report without a look at the
// system. A missing system text gets a fallback wording, while a missing free-space figure drops
// its line.
QString BuildAboutReport(const KvAboutInfo& info)
{
    QString text;
    text += info.osText.value_or(QStringLiteral("OSバージョン不明")) + QStringLiteral("\r\n");
    text += info.appTitle + QStringLiteral(" バージョン ") + QString::fromLatin1(kAppVersion);
    text += QStringLiteral("\r\nインストール先:\r\n") + info.programFolder;
    text += QStringLiteral("\r\n----------- BINファイル情報 ------------\r\n");
    CStringArray lines;
    for (const auto& [name, modified] : info.binFiles)
        lines << AboutBinLine(name, modified);
    // Whole lines are sorted, so the report does not depend on the order in which the files were
    // found.
    SortStringArray(lines);
    for (const QString& line : lines)
        text += line;
    text += kDashes;
    text += QStringLiteral("TEMPパス=%1\r\n").arg(info.tempFolder);
    if (info.freeBytes)
        text += QStringLiteral("空き　　: ") + FormatByteSize(*info.freeBytes) + QStringLiteral("\r\n");
    text += kDashes;
    text += info.admin ? QStringLiteral("管理者ユーザ") : QStringLiteral("標準ユーザ");
    return text;
}

KvAboutInfo GatherAboutInfo()
{
    KvAboutInfo info;
    QString os;
    // An empty text counts as a failure too: osText stays unset and the report prints its fallback
    // instead of a blank line.
    if (GetWindowsVersionText(os) && !os.isEmpty())
        info.osText = os;
    info.appTitle = KvLoadString(kIdsProgramName);
    QString folder = QCoreApplication::applicationDirPath();
    // applicationDirPath normally has no trailing slash, but a root folder does; the test avoids
    // doubling it. "System" is appended directly below and relies on the separator.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    info.programFolder = folder;
    const QDir system(folder + QStringLiteral("System"));
    // entryInfoList leaves out hidden files unless they are asked for. A missing folder gives an
    // empty list, and so a report without BIN lines.
    for (const QFileInfo& fi : system.entryInfoList({QStringLiteral("*.bin")}, QDir::Files | QDir::Hidden)) {
        // Files without a valid time are skipped, because AboutBinLine prints the date's parts
        // unchecked. The time is made local since the line names no time zone.
        if (fi.lastModified().isValid())
            info.binFiles.emplace_back(fi.fileName(), fi.lastModified().toLocalTime());
    }
    QString temp;
    // The temporary path is wanted only for its folder, so the file is removed at once. If no path
    // can be had, tempFolder stays empty and freeBytes unset.
    if (GetTempFilePath(temp)) {
        const QFileInfo fi(temp);
        info.tempFolder = fi.absolutePath() + QLatin1Char('/');
        QFile::remove(temp);
        const QStorageInfo storage(info.tempFolder);
        // A negative count would turn into a huge number when cast to uint64_t.
        if (storage.isValid() && storage.bytesFree() >= 0)
            info.freeBytes = uint64_t(storage.bytesFree());
    }
    info.admin = IsUserAdmin();
    return info;
}

// The grid holds the picture beside three labels in rows 0 to 2, the line in row 3, the report in
// row 4 and the link and buttons in row 5. The widgets are children of the dialog, so Qt deletes
// them with it.
CAboutDlg::CAboutDlg(QWidget* parent, const std::optional<KvAboutInfo>& info)
    : QDialog(parent), m_pReport(new QPlainTextEdit(this)), m_pPicture(new CBitmapStatic(this))
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("バージョン情報"));
    auto* grid = new QGridLayout(this);
    m_pPicture->setObjectName(QStringLiteral("1132"));
    m_pPicture->setFixedSize(64, 64);
    m_pPicture->SetBkColor(Qt::white);
    m_pPicture->SetDisplayMode(1);
    m_pPicture->SetBitmap(AboutPicture(), true);
    grid->addWidget(m_pPicture, 0, 0, 3, 1, Qt::AlignTop);
    auto* name = new QLabel(KvLoadString(kIdsProgramName), this);
    name->setObjectName(QStringLiteral("1348"));
    QFont big = name->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    name->setFont(big);
    grid->addWidget(name, 0, 1);
    auto* version = new QLabel(QStringLiteral("バージョン ") + QString::fromLatin1(kAppVersion), this);
    version->setObjectName(QStringLiteral("1358"));
    grid->addWidget(version, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("TrueTypeフォント・外字エディタ"), this), 2, 1);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 3, 0, 1, 3);

    m_pReport->setObjectName(QStringLiteral("1357"));
    m_pReport->setReadOnly(true);
    m_pReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The blanks that AboutBinLine pads with line up the dates only in a font of fixed width.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(9);
    m_pReport->setFont(fixed);
    // The control shows line ends as its own; the report keeps CR LF for the clipboard.
    QString report = BuildAboutReport(info ? *info : GatherAboutInfo());
    m_pReport->setPlainText(report.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_pReport->setMinimumSize(460, 220);
    grid->addWidget(m_pReport, 4, 0, 1, 3);

    auto* link = new KvLinkButton(QStringLiteral("https://kanvel.example.org/"),
                                  QUrl(QStringLiteral("https://kanvel.example.org/")), this);
    link->setObjectName(QStringLiteral("1383"));
    grid->addWidget(link, 5, 0, 1, 1);
    auto* copy = new QPushButton(QStringLiteral("クリップボードへコピー(&C)"), this);
    copy->setObjectName(QStringLiteral("1248"));
    grid->addWidget(copy, 5, 1, Qt::AlignRight);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("1"));
    // As the default button it is the one that Enter presses.
    close->setDefault(true);
    grid->addWidget(close, 5, 2);
    connect(copy, &QPushButton::clicked, this, [this] { CopyToClipboard(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

QString CAboutDlg::ReportText() const
{
    QString text = m_pReport->toPlainText();
    // The constructor left no CR LF pairs in the control, so each LF becomes exactly one CR LF and
    // none is doubled.
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void CAboutDlg::CopyToClipboard()
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(ReportText());
}
