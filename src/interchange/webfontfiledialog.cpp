// The web-font export's save dialog and command.

#include "interchange/webfontfiledialog.h"

#include "document/kanveldoc.h"
#include "platform/host.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Connects the save dialog of the one-character export to the command that runs it.
// RunWebFontCommand sets the dialog's public flags and code before exec, showEvent copies them
// into the controls, and done copies the controls back whatever the result, so the command reads
// the members and not the widgets. accept lets a file name through only when ValidateWebFontChoice
// agrees. The object name of each box is its control id in decimal.
QCheckBox* MakeBox(QWidget* parent, QHBoxLayout* row, int id, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::number(id));
    row->addWidget(box);
    return box;
}

} // namespace

// The controls are made here but left unset, because the caller assigns the public members only
// after construction; showEvent fills them in.
CWebFontFileDialog::CWebFontFileDialog(const QString& fileName, QWidget* parent, const QString& folder)
    : KvOptionsFileDialog(parent, folder, AcceptSave, AnyFile, {QStringLiteral("すべてのﾌｧｲﾙ (*)")})
{
    // This dialog asks about existing files itself, for every file the export writes.
    setOption(QFileDialog::DontConfirmOverwrite, true);
    setSizeGripEnabled(true);

    QWidget* options = OptionsArea();
    auto* column = new QVBoxLayout(options);
    column->setContentsMargins(0, 0, 0, 0);
    auto* boxes = new QHBoxLayout;
    m_woff = MakeBox(options, boxes, kIdWoff, QStringLiteral("WOFF(&W)"));
    m_eot = MakeBox(options, boxes, kIdEot, QStringLiteral("EOT(&E)"));
    m_svg = MakeBox(options, boxes, kIdSvg, QStringLiteral("SVG(&V)"));
    m_trueType = MakeBox(options, boxes, kIdTrueType, QStringLiteral("TrueType(&U)"));
    m_sampleHtml = MakeBox(options, boxes, kIdSampleHtml, QStringLiteral("サンプルHTML(&L)"));
    boxes->addStretch(1);
    column->addLayout(boxes);
    auto* codeRow = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Unicode(&C):"), options);
    m_code = new QLineEdit(options);
    m_code->setObjectName(QString::number(kIdCode));
    // Room for about twelve digits in the current font. This bounds the width of the box, not the
    // length of the text.
    m_code->setMaximumWidth(m_code->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 12);
    label->setBuddy(m_code);
    codeRow->addWidget(label);
    codeRow->addWidget(m_code);
    codeRow->addStretch(1);
    column->addLayout(codeRow);

    if (!fileName.isEmpty())
        selectFile(fileName);
}

void CWebFontFileDialog::showEvent(QShowEvent* event)
{
    // The members are copied on the first show only, so a dialog that is hidden and shown again
    // keeps what the user has entered.
    if (!m_initialised) {
        // Boxes whose flag is clear stay clear.
        m_initialised = true;
        m_woff->setChecked(m_bWoff);
        m_eot->setChecked(m_bEot);
        m_svg->setChecked(m_bSvg);
        m_trueType->setChecked(m_bTrueType);
        m_sampleHtml->setChecked(m_bSampleHtml);
        // Written without a prefix, in the form that done reads back through ParseHexCodeText:
        // 0x3042 appears as 3042.
        m_code->setText(QString::number(m_nCode, 16));
    }
    QFileDialog::showEvent(event);
}

WebFontDialogFlags CWebFontFileDialog::BoxStates() const
{
    WebFontDialogFlags f;
    f.woff = m_woff->isChecked();
    f.eot = m_eot->isChecked();
    f.svg = m_svg->isChecked();
    f.trueType = m_trueType->isChecked();
    f.sampleHtml = m_sampleHtml->isChecked();
    return f;
}

QString CWebFontFileDialog::ChosenPath() const
{
    return m_chosen;
}

void CWebFontFileDialog::accept()
{
    const QStringList files = selectedFiles();
    if (files.isEmpty() || files.front().isEmpty())
        return;
    const QString path = files.front();
    // Tested before the checks, so that the overwrite question and the code check apply to a file
    // name and not to a folder being opened.
    if (QFileInfo(path).isDir()) {
        QFileDialog::accept();   // opens the folder
        return;
    }
    uint32_t code = 0;
    // The checked value goes no further than this local; done parses the same text again into
    // m_nCode, which gives the caller the same number.
    if (!ValidateWebFontChoice(BoxStates(), path, m_code->text(), code))
        return;   // the dialog stays open with the entries as they are
    m_chosen = path;
    QFileDialog::accept();
}

void CWebFontFileDialog::done(int result)
{
    // The final choices, OK or Cancel, as the boxes hold them.
    const WebFontDialogFlags f = BoxStates();
    m_bWoff = f.woff;
    m_bEot = f.eot;
    m_bSvg = f.svg;
    m_bTrueType = f.trueType;
    m_bSampleHtml = f.sampleHtml;
    // Only accept validates the text, so after Cancel this can be a code no font can map, such as
    // 0 for an empty box.
    m_nCode = ParseHexCodeText(m_code->text());
    QFileDialog::done(result);
}

bool RunWebFontCommand(const CKanvelDoc& doc, const WebFontGlyph& glyph, bool eudcMode, QWidget* parent)
{
    CWebFontFileDialog dialog(WebFontDefaultFileName(eudcMode, doc.m_strNames[kNamePostScript], glyph.code), parent);
    const WebFontDialogFlags stored = LoadWebFontDialogFlags();
    dialog.m_bWoff = stored.woff;
    dialog.m_bEot = stored.eot;
    dialog.m_bSvg = stored.svg;
    dialog.m_bTrueType = stored.trueType;
    dialog.m_bSampleHtml = stored.sampleHtml;
    dialog.m_nCode = glyph.code;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Saved before the export starts, so the boxes are kept even when the export then fails.
    SaveWebFontDialogFlags({dialog.m_bWoff, dialog.m_bEot, dialog.m_bSvg, dialog.m_bTrueType, dialog.m_bSampleHtml});

    WebFontOutputs outputs;
    outputs.woff = dialog.m_bWoff;
    outputs.eot = dialog.m_bEot;
    outputs.svg = dialog.m_bSvg;
    outputs.svgz = false;
    outputs.trueType = dialog.m_bTrueType;
    outputs.sampleHtml = dialog.m_bSampleHtml;
    // A copy takes the typed code, which may differ from the glyph's own, while the outline and
    // advance stay those of the caller's glyph.
    WebFontGlyph chosen = glyph;
    chosen.code = dialog.m_nCode;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    bool written = false;
    // An exception caught below leaves written false and still reaches the line that restores the
    // cursor.
    try {
        CWebFontExport exporter;
        written = exporter.ExportOneCharWebFont(doc, chosen, WebFontBasePath(dialog.ChosenPath()), outputs);
    } catch (const std::exception& e) {
        // Nothing crosses the event loop: what the export did not report itself is shown here.
        CurrentHost().MessageBox(QString::fromUtf8(e.what()), KvHost::Buttons::Ok, KvHost::Icon::Error);
    }
    QGuiApplication::restoreOverrideCursor();
    return written;
}
