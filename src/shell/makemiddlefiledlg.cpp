/*
 * Lets the user blend two font files into an intermediate font, either as a whole file or as a
 * trial on typed characters. Values travel as one KvMakeMiddleFields: from the settings store into
 * the dialog, out of it at OK through the validation, and back to the store once the dialog
 * closes. The trial runs while the dialog is still open and leaves its outline on the clipboard.
 * The whole build starts only after the dialog was accepted, and talks to the main frame through a
 * KvMiddleFontUi whose begin and end must pair up. Cancel and shutdown reach that build as a
 * number kept in the frame, which it polls.
 */
#include "shell/makemiddlefiledlg.h"

#include "document/middlefont.h"
#include "editview/outlinedrag.h"
#include "document/kanveldoc.h"
#include "framework/commandids.h"
#include "framework/dialogbuttons.h"
#include "framework/editcontrols.h"
#include "framework/filedialog.h"
#include "framework/floatspinbutton.h"
#include "framework/numericedit.h"
#include "framework/pump.h"
#include "platform/host.h"
#include "platform/instancelauncher.h"
#include "platform/settingsstore.h"
#include "shell/mainframe.h"
#include "shell/progressdlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kMsgMiddleNoFont1 = QStringLiteral("フォント１を選択してください。");
const QString kMsgMiddleNoFont2 = QStringLiteral("フォント２を選択してください。");
const QString kMsgMiddleNoRate = QStringLiteral("フォント１からの追加割合を入力してください。");
const QString kMsgMiddleRateRange = QStringLiteral("フォント１からの追加割合は-300～300の範囲で入力してください。");
const QString kMsgMiddleNoChars = QStringLiteral("処理対象の文字を設定してください。");
const QString kMsgMiddleCopied = QStringLiteral("クリップボードにコピーしました。");
const QString kMiddleOpenFilter =
    QStringLiteral("TrueTypeフォントファイル (*.ttf);;外字ファイル (*.tte);;すべてのファイル (*.*)");
const QString kMiddleProgressTitle = QStringLiteral("中間フォントを作成中");

// Returns the widget it was given, so that creating, naming and storing fit in one expression. The
// decimal name is what accept() later searches for to focus a refused control: id 1391 becomes
// "1391".
template <typename W>
W* MiddleNamed(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

} // namespace

// The checks run in a fixed order and the first failure is the one reported, so one OK shows at
// most one message. The rate is written before its range is checked: it stays untouched when a
// font or the rate text is missing, but holds the refused number after a range refusal.
KvMakeMiddleRefusal ValidateMakeMiddleInput(const KvMakeMiddleFields& fields, double& rate)
{
    if (fields.font1Path.isEmpty())
        return {kMsgMiddleNoFont1, CMakeMiddleFileDlg::kIdFont1};
    if (fields.font2Path.isEmpty())
        return {kMsgMiddleNoFont2, CMakeMiddleFileDlg::kIdFont2};
    // Blanks alone count as missing here. Without the trim they would go on to the conversion and
    // could pass as a rate of 0.
    if (fields.rateText.trimmed().isEmpty())
        return {kMsgMiddleNoRate, CMakeMiddleFileDlg::kIdRate};
    const std::optional<double> parsed = ParseMiddleRate(fields.rateText);
    // Text that is no number reads as 0, as the rate edit's own conversion does.
    rate = parsed.value_or(0.0);
    if (!IsMiddleRateInRange(rate))
        return {kMsgMiddleRateRange, CMakeMiddleFileDlg::kIdRate};
    // Characters are demanded only for the trial; a whole-file build passes with the field empty.
    if (fields.targetType == 1 && fields.characters.isEmpty())
        return {kMsgMiddleNoChars, CMakeMiddleFileDlg::kIdChars};
    return {};
}

// The typed characters are not among the stored settings, so they come back empty each time. A
// rate that was never stored becomes "50".
KvMakeMiddleFields ReadMakeMiddleSettings()
{
    KvMakeMiddleFields f;
    RegReadString(kSectionMakeMiddleFile, kValueMiddleFont1Path, f.font1Path);
    RegReadString(kSectionMakeMiddleFile, kValueMiddleFont2Path, f.font2Path);
    if (!RegReadString(kSectionMakeMiddleFile, kValueMiddleRate, f.rateText))
        f.rateText = QStringLiteral("50");
    uint32_t v = 0;
    // Only a stored 1 selects the typed characters; a missing value or another number, such as 2,
    // falls back to the whole file.
    f.targetType = RegReadDWORD(kSectionMakeMiddleFile, kValueMiddleTargetType, v) && v == 1 ? 1 : 0;
    v = 0;
    f.modifyOrder = RegReadDWORD(kSectionMakeMiddleFile, kValueMiddleModifyOrder, v) && v != 0;
    v = 0;
    f.vertical = RegReadDWORD(kSectionMakeMiddleFile, kValueMiddleVertical, v) && v != 0;
    return f;
}

void WriteMakeMiddleSettings(const KvMakeMiddleFields& f)
{
    RegWriteString(kSectionMakeMiddleFile, kValueMiddleFont1Path, f.font1Path);
    RegWriteString(kSectionMakeMiddleFile, kValueMiddleFont2Path, f.font2Path);
    RegWriteString(kSectionMakeMiddleFile, kValueMiddleRate, f.rateText);
    RegWriteDWORD(kSectionMakeMiddleFile, kValueMiddleTargetType, uint32_t(f.targetType));
    RegWriteDWORD(kSectionMakeMiddleFile, kValueMiddleModifyOrder, f.modifyOrder ? 1 : 0);
    RegWriteDWORD(kSectionMakeMiddleFile, kValueMiddleVertical, f.vertical ? 1 : 0);
}

CMakeMiddleFileDlg::CMakeMiddleFileDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("２つのフォントから中間フォントを作成"));
    setObjectName(QString::number(kTemplateId));
    auto* grid = new QGridLayout;
    m_pFont1 = MiddleNamed(new CDropFileEdit(this), kIdFont1);
    m_pFont1->setMaxLength(256);
    auto* browse1 = MiddleNamed(new QPushButton(QStringLiteral("参照(&E)..."), this), kIdBrowse1);
    m_pFont2 = MiddleNamed(new CDropFileEdit(this), kIdFont2);
    m_pFont2->setMaxLength(256);
    auto* browse2 = MiddleNamed(new QPushButton(QStringLiteral("参照(&S)..."), this), kIdBrowse2);
    auto* label1 = new QLabel(QStringLiteral("フォント１(&F)："), this);
    label1->setBuddy(m_pFont1);
    auto* label2 = new QLabel(QStringLiteral("フォント２(&N)："), this);
    label2->setBuddy(m_pFont2);
    grid->addWidget(label1, 0, 0);
    grid->addWidget(m_pFont1, 0, 1);
    grid->addWidget(browse1, 0, 2);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(m_pFont2, 1, 1);
    grid->addWidget(browse2, 1, 2);

    m_pRate = MiddleNamed(new CFloatEdit(this), kIdRate);
    m_pSpin = MiddleNamed(new CFloatSpinButtonCtrl(this), kIdSpin);
    m_pSpin->SetBuddy(m_pRate);
    // The spin button takes its limits from shared constants; text typed into the edit is still
    // checked at OK.
    m_pSpin->SetRange(kMiddleRateMin, kMiddleRateMax);
    m_pSpin->SetIntegerMode(true);
    auto* rateLabel = new QLabel(QStringLiteral("フォント１からの追加割合(&R)："), this);
    rateLabel->setBuddy(m_pRate);
    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(m_pRate);
    rateRow->addWidget(m_pSpin);
    rateRow->addWidget(new QLabel(QStringLiteral("%"), this));
    rateRow->addStretch();
    grid->addWidget(rateLabel, 2, 0);
    grid->addLayout(rateRow, 2, 1, 1, 2);

    auto* group = new QGroupBox(QStringLiteral("処理対象文字(&T)"), this);
    m_pWholeFile = MiddleNamed(new QRadioButton(QStringLiteral("ファイル全体"), group), kIdWholeFile);
    m_pCharsOnly = MiddleNamed(new QRadioButton(QStringLiteral("右記の文字のみ"), group), kIdCharsOnly);
    // The button ids equal the targetType values 0 and 1, but Fields() reads the radio button
    // itself, not the group.
    auto* radios = new QButtonGroup(this);
    radios->addButton(m_pWholeFile, 0);
    radios->addButton(m_pCharsOnly, 1);
    m_pChars = MiddleNamed(new QLineEdit(group), kIdChars);
    auto* charsLabel = new QLabel(QStringLiteral("文字(&C)："), group);
    charsLabel->setBuddy(m_pChars);
    m_pVertical = MiddleNamed(new QCheckBox(QStringLiteral("縦書き(&V)"), group), kIdVertical);
    auto* groupGrid = new QGridLayout(group);
    groupGrid->addWidget(m_pWholeFile, 0, 0);
    groupGrid->addWidget(m_pCharsOnly, 1, 0);
    groupGrid->addWidget(charsLabel, 1, 1);
    groupGrid->addWidget(m_pChars, 1, 2);
    groupGrid->addWidget(new QLabel(QStringLiteral("（2文字以上はUnicode指定とみなす）"), group), 2, 2);
    groupGrid->addWidget(m_pVertical, 3, 2);
    m_pModifyOrder = MiddleNamed(new QCheckBox(QStringLiteral("制御点の順番を修正する(&M)"), this), kIdModifyOrder);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("2"));
    ConnectHelpButton(MiddleNamed(buttons->addButton(QStringLiteral("ヘルプ(&H)"), QDialogButtonBox::HelpRole), kIdHelp),
                      DialogHelpContext(kTemplateId));
    // OK is routed to the dialog's own accept(), which may refuse and stay open. Cancel goes
    // straight to QDialog::reject and checks nothing.
    connect(buttons, &QDialogButtonBox::accepted, this, &CMakeMiddleFileDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(group);
    layout->addWidget(m_pModifyOrder);
    layout->addWidget(buttons);

    connect(browse1, &QPushButton::clicked, this, [this] { Browse(m_pFont1); });
    connect(browse2, &QPushButton::clicked, this, [this] { Browse(m_pFont2); });
    // Watching one radio button is enough: the two exclude each other, so choosing either one
    // toggles this one.
    connect(m_pWholeFile, &QRadioButton::toggled, this, [this] { UpdateTargetControls(); });
    m_pWholeFile->setChecked(true);
    UpdateTargetControls();
}

void CMakeMiddleFileDlg::SetFields(const KvMakeMiddleFields& f)
{
    m_pFont1->setText(f.font1Path);
    m_pFont2->setText(f.font2Path);
    m_pRate->setText(f.rateText);
    (f.targetType == 1 ? m_pCharsOnly : m_pWholeFile)->setChecked(true);
    m_pChars->setText(f.characters);
    m_pVertical->setChecked(f.vertical);
    m_pModifyOrder->setChecked(f.modifyOrder);
    // Needed for the case where the chosen radio button was checked already: no toggled signal
    // comes then, and the enabled states would not be refreshed.
    UpdateTargetControls();
}

// Reads the controls as they stand, disabled ones included: characters and the vertical mark are
// returned even for the whole file, and the rate is the raw text, not a checked number.
KvMakeMiddleFields CMakeMiddleFileDlg::Fields() const
{
    KvMakeMiddleFields f;
    f.font1Path = m_pFont1->text();
    f.font2Path = m_pFont2->text();
    f.rateText = m_pRate->text();
    f.targetType = m_pCharsOnly->isChecked() ? 1 : 0;
    f.characters = m_pChars->text();
    f.vertical = m_pVertical->isChecked();
    f.modifyOrder = m_pModifyOrder->isChecked();
    return f;
}

// Disables the two controls without clearing them, so their content is there again when the user
// switches back.
void CMakeMiddleFileDlg::UpdateTargetControls()
{
    const bool chars = m_pCharsOnly->isChecked();
    m_pChars->setEnabled(chars);
    m_pVertical->setEnabled(chars);
}

void CMakeMiddleFileDlg::Browse(QLineEdit* edit)
{
    // An empty path means nothing was chosen, and the edit then keeps its old text.
    const QString path = KvFileDialog::OpenFileName(this, QString(), edit->text(), kMiddleOpenFilter);
    if (!path.isEmpty())
        edit->setText(path);
}

// Three outcomes: a refusal shows its message and stays open, the whole file closes the dialog as
// accepted, and typed characters call the trial handler and stay open for another try.
void CMakeMiddleFileDlg::accept()
{
    const KvMakeMiddleFields f = Fields();
    const KvMakeMiddleRefusal refusal = ValidateMakeMiddleInput(f, m_rate);
    if (!refusal.message.isEmpty()) {
        CurrentHost().MessageBox(refusal.message, KvHost::Buttons::Ok, KvHost::Icon::Warning);
        if (QWidget* w = findChild<QWidget*>(QString::number(refusal.focusId)))
            w->setFocus();
        return;
    }
    if (f.targetType == 0) {
        QDialog::accept();
        return;
    }
    if (m_trial)
        m_trial(f, m_rate);
}

namespace {

// The frame's side of one build: the running flag, the bars, the progress window and
// its cancel, handed back however the build ends.
class FrameMiddleFontUi final : public KvMiddleFontUi {
public:
    explicit FrameMiddleFontUi(CMainFrame& frame) : m_frame(frame) {}
    // Covers a build that is left early, so the frame does not stay marked as running with its
    // tool bars disabled. After an explicit EndBuild this does nothing.
    ~FrameMiddleFontUi() override { EndBuild(); }

    bool ChooseOutputPath(const QString& defaultPath, bool gaiji, QString& path) override
    {
        const QString filter = gaiji ? QStringLiteral("外字ファイル (*.tte);;すべてのファイル (*.*)")
                                     : QStringLiteral("TrueTypeフォントファイル (*.ttf);;すべてのファイル (*.*)");
        path = KvFileDialog::SaveFileName(&m_frame, QString(), defaultPath, filter);
        return !path.isEmpty();
    }
    void BeginBuild() override
    {
        m_frame.m_bMiddleFontRunning = true;
        // Clears what an earlier build left behind; a cancel still set from last time would be
        // polled by the new one.
        m_frame.m_nMiddleFontAbort = 0;
        m_frame.EnableToolBars(false);
        auto* dialog = new CDlgProgress(&m_frame);
        dialog->setWindowTitle(kMiddleProgressTitle);
        // The handler captures the frame and not this object, so it does not depend on how long
        // this object lives.
        CMainFrame* frame = &m_frame;
        // Cancel leaves the dialog open and tells the frame, which the build polls.
        dialog->SetCancelHandler([frame] { frame->m_nMiddleFontAbort = 1; });
        dialog->Create();
        m_progress = dialog;
        m_begun = true;
    }
    // May be called repeatedly: m_begun lets only the first call after BeginBuild take effect, and
    // without a begin the frame is not touched.
    void EndBuild() override
    {
        if (!m_begun)
            return;
        m_begun = false;
        if (m_progress)
            delete m_progress.data();
        m_frame.EnableToolBars(true);
        m_frame.m_bMiddleFontRunning = false;
    }
    void Progress(uint32_t code, int percent) override
    {
        if (m_progress)
            m_progress->SetProgress(code, percent);
    }
    bool Pump() override { return PeekAndPump(); }
    // 0 means go on, 1 is set by the progress window's cancel, and 2 or more makes
    // RunMakeMiddleFileCommand end the program afterwards.
    int AbortState() const override { return m_frame.m_nMiddleFontAbort; }

private:
    CMainFrame& m_frame;
    // The dialog is a child of the frame and may be destroyed with it. The pointer then turns
    // null, which keeps Progress from using it and EndBuild from deleting it twice.
    QPointer<CDlgProgress> m_progress;
    bool m_begun = false;
};

KvMiddleTrial& FrameMiddleTrial()
{
    // Both fonts stay read between trials of the same files.
    static KvMiddleTrial trial;
    return trial;
}

void RunMiddleTrial(const KvMakeMiddleFields& f, double rate)
{
    std::vector<CGlyphPoint> points;
    KvMiddleTrial& trial = FrameMiddleTrial();
    const QString message =
        trial.Build(f.font1Path, f.font2Path, f.characters, f.vertical, rate, f.modifyOrder, points);
    // A result of "-" ends the trial without a message and leaves the clipboard as it was; an
    // empty result is success, and other text is shown as a warning.
    if (message == QStringLiteral("-"))
        return;
    if (!message.isEmpty()) {
        CurrentHost().MessageBox(message, KvHost::Buttons::Ok, KvHost::Icon::Warning);
        return;
    }
    const CKanvelDoc* font1 = trial.Font1();
    auto* data = new QMimeData;
    // The ascent, descent and units per em in the block are those of font 1; font 2 contributes
    // none of them.
    data->setData(kOutlineMimeFormat,
                  EncodeOutlineBlock(font1->m_nAscent, font1->m_nDescent, font1->m_head.unitsPerEm, points));
    // The clipboard takes ownership of the data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    CurrentHost().MessageBox(kMsgMiddleCopied, KvHost::Buttons::Ok, KvHost::Icon::Information);
}

} // namespace

void RunMakeMiddleFileCommand(CMainFrame& frame)
{
    // One font per instance: with a font open here the command runs in a new one.
    if (frame.m_pOutlineDoc) {
        StartNewInstance(QStringLiteral("/MakeMiddleFile"));
        return;
    }
    CMakeMiddleFileDlg dlg(&frame);
    dlg.SetFields(ReadMakeMiddleSettings());
    dlg.SetTrialHandler(RunMiddleTrial);
    const bool ok = dlg.exec() == QDialog::Accepted;
    // Stored before the result is looked at, so the entries survive a cancel too, including a rate
    // text that OK would refuse.
    WriteMakeMiddleSettings(dlg.Fields());
    if (ok) {
        KvMiddleFontSettings s;
        s.font1Path = dlg.Fields().font1Path;
        s.font2Path = dlg.Fields().font2Path;
        // The number that accept() validated last, not the text of the edit; it is current because
        // only a passed check closes the dialog as accepted.
        s.rate = dlg.Rate();
        s.modifyOrder = dlg.Fields().modifyOrder;
        FrameMiddleFontUi ui(frame);
        RunMiddleFont(s, ui);
        // Hands the frame back before an exit command is posted, rather than at the end of the
        // block.
        ui.EndBuild();
        // The main window closed or the session ends during the build: the program
        // ends itself (never the session).
        if (frame.m_nMiddleFontAbort >= 2)
            frame.PostCommand(kvcmd::kAppExit);
    }
    // Reached after a cancelled dialog as well, so an instance started just for this command ends
    // whether or not a font was built.
    if (frame.m_bExitAfterMiddleFont)
        frame.PostCommand(kvcmd::kAppExit);
}
