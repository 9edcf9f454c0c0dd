/*
 * Carries the batch copy command from dialog to copy. The dialog opens with starting fields, each
 * OK turns the current fields into engine settings inside the accept check, and the settings of
 * the accepted OK go to RunBatchCopy. The copy reports back through KvFrameBatchCopyUi, which
 * forwards progress to the frame's window, pumping to PeekAndPump and the abort question to the
 * batch run. The code choices live in one function-local static, read when the dialog opens and
 * written only after it is accepted.
 */
#include "shell/filecopy.h"

#include "framework/pump.h"
#include "shell/batchcopylist.h"
#include "shell/batchcopyrun.h"
#include "shell/filecopydlg.h"
#include "shell/mainframe.h"
#include "shell/myapp.h"
#include "shell/pluginlist.h"
#include "shell/progressdlg.h"

#include <QCheckBox>
#include <QMessageBox>

namespace {

const QString kNoticeCaption = QStringLiteral("フォントの使用許諾条件について");
const QString kNoticeText = QStringLiteral("本機能で作成されるフォントの使用上の責任は使用者にあります。\n"
                                           "必ず、コピーするフォントの使用許諾条件に従ってください。");
const QString kNoticeDontShow = QStringLiteral("次回から表示しない");

// The code choices of the last OK, kept while the program runs.
struct RememberedCodes {
    bool allCodes = true;
    bool sameCodes = true;
    int codeKind = 2;   // Unicode
};
// Returned by reference, so that the assignment in RunFileCopyBody changes the stored copy itself.
RememberedCodes& Remembered()
{
    static RememberedCodes codes;
    return codes;
}

} // namespace

KvFileCopyFields InitialFileCopyFields()
{
    KvFileCopyFields f;
    f.allCodes = Remembered().allCodes;
    f.sameCodes = Remembered().sameCodes;
    f.codeKind = Remembered().codeKind;
    f.widthKind = 2;
    // Index 2 of the em sizes is 1024, and ascent and descent below add up to it: 880 + 144 =
    // 1024.
    f.emChoice = 2;
    f.ascent = 880;
    f.descent = 144;
    f.sameMetrics = true;
    f.copyBitmaps = false;
    f.filterChoice = 0;
    return f;
}

bool KvFrameBatchCopyUi::ConfirmUsageNotice(bool& dontShowAgain)
{
    QMessageBox box(QMessageBox::Warning, kNoticeCaption, kNoticeText, QMessageBox::Ok | QMessageBox::Cancel,
                    &m_frame);
    auto* check = new QCheckBox(kNoticeDontShow, &box);
    box.setCheckBox(check);
    const int answer = box.exec();
    // Read whichever button closed the box, so the caller gets the tick on Cancel too.
    dontShowAgain = check->isChecked();
    return answer == QMessageBox::Ok;
}

void KvFrameBatchCopyUi::BeginCopy()
{
    if (CDlgProgress* progress = m_frame.BatchProgressDialog())
        progress->show();
}

void KvFrameBatchCopyUi::Progress(uint32_t code, int percent)
{
    if (CDlgProgress* progress = m_frame.BatchProgressDialog())
        progress->SetProgress(code, percent);
}

bool KvFrameBatchCopyUi::Pump()
{
    return PeekAndPump();
}

int KvFrameBatchCopyUi::AbortState() const
{
    return m_run.AbortState();
}

void RunFileCopyBody(CMainFrame& frame, KvBatchCopyRun& run)
{
    // The progress window waits behind the dialog until the copy begins.
    if (CDlgProgress* progress = frame.BatchProgressDialog())
        progress->hide();
    // Static because the dialog keeps a reference to the vector it is given, not a copy.
    static const std::vector<DynamicMenuDef> kNoFilters;
    const std::vector<DynamicMenuDef>& filters = frame.App() ? frame.App()->Plugins().Filters() : kNoFilters;
    QStringList filterPaths;
    for (const DynamicMenuDef& f : filters)
        filterPaths << f.path;
    CFileCopyDlg dialog(filters, &frame);
    dialog.SetFields(InitialFileCopyFields());
    // The code list is read while the dialog is up: a list refused (its message says
    // why) leaves the dialog open with every field as the user filled it.
    KvBatchCopySettings settings;
    // Every OK that passes the field checks rebuilds settings from scratch, so rows of an earlier
    // refused list do not linger.
    dialog.SetAcceptCheck([&](const KvFileCopyFields& fields) {
        settings = BatchSettingsFromFields(fields, filterPaths);
        return !settings.useList || ReadBatchCopyList(fields.listPath, settings.codeType, settings.rows);
    });
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A cancelled dialog has returned by now, so it leaves the remembered choices as they were.
    const KvFileCopyFields fields = dialog.Fields();
    Remembered() = {fields.allCodes, fields.sameCodes, fields.codeKind};
    KvFrameBatchCopyUi ui(frame, run);
    RunBatchCopy(std::move(settings), ui);
}
