#pragma once
// The batch copy command's body: the dialog, then the copy itself (document/
// batchcopy.h) run inside the main frame's batch run, with the frame's progress
// window, its cancel, the end of the program and the usage notice. The dialog's
// last code choices are remembered while the program runs.

#include "document/batchcopy.h"

class CMainFrame;
class KvBatchCopyRun;
class QWidget;

// What the dialog opens with: the remembered code choices, width as the source,
// em 1024, ascent 880, descent 144, the source's metrics, no bitmaps, no filter.
struct KvFileCopyFields;
KvFileCopyFields InitialFileCopyFields();

// Shows the dialog; on OK reads the list file (when one is named) and runs the copy.
void RunFileCopyBody(CMainFrame& frame, KvBatchCopyRun& run);

// The copy's view of the main window: its progress window and cancel, the pump, and
// the notice about the source font's terms of use.
class KvFrameBatchCopyUi final : public KvBatchCopyUi {
public:
    KvFrameBatchCopyUi(CMainFrame& frame, KvBatchCopyRun& run) : m_frame(frame), m_run(run) {}
    bool ConfirmUsageNotice(bool& dontShowAgain) override;
    void BeginCopy() override;
    void Progress(uint32_t code, int percent) override;
    bool Pump() override;
    int AbortState() const override;

private:
    CMainFrame& m_frame;
    KvBatchCopyRun& m_run;
};
