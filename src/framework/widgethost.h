#pragma once
// The host of the running program: message boxes, the collection-member choice and
// the save-file dialog as Qt dialogs over the main window, and the progress of long
// operations handed to whoever shows it (the main frame's status bar).

#include "platform/cancellableprogress.h"
#include "platform/host.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

// Where progress is shown: mode 0 starts (with a text), 1 sets the percentage, -1
// ends, as the main frame's status progress takes them.
using KvProgressSink = std::function<void(int mode, int percent, const QString& text)>;

// The window of a progress the user may cancel, open while the object lives.
class KvProgressWindow {
public:
    virtual ~KvProgressWindow() = default;
    virtual void SetPercent(int percent) = 0;
    virtual bool Cancelled() const = 0;
};
using KvProgressWindowFactory = std::function<std::unique_ptr<KvProgressWindow>(const QString& title)>;

// What a message box shows of a message: a message longer than a box can hold on
// the screen shows its beginning, with the whole of it as the box's details (a
// scrolling text), and lines too long to wrap at a word are cut into lines that fit.
struct KvShownMessage {
    QString text;
    QString details;   // empty: the text is the whole message
};
KvShownMessage MessageBoxText(const QString& message);

class KvWidgetHost final : public KvHost, public KvCancellableProgress {
public:
    KvWidgetHost() = default;

    // The window the dialogs belong to; nullptr: the active window.
    void SetParentWindow(QWidget* parent) { m_parent = parent; }
    void SetProgressSink(KvProgressSink sink) { m_progress = std::move(sink); }
    void SetProgressWindowFactory(KvProgressWindowFactory factory) { m_windowFactory = std::move(factory); }

    int MessageBox(const QString& text, Buttons buttons, Icon icon, const QString& caption) override;
    bool ShowNoticeWithDontShowAgain(const QString& caption, const QString& text) override;
    void BeginProgress(const QString& text, int range) override;
    void SetProgress(int position) override;
    void SetProgressText(const QString& text) override;
    void EndProgress() override;
    void Pump() override;
    void BeginCancellableProgress(const QString& text) override;
    bool ProgressCancelled() const override;
    int ChooseCollectionMember(const QStringList& fullNames) override;
    std::optional<QString> ChooseSaveFileName(const QString& caption, const QString& proposedPath,
                                              const QString& filter) override;
    // The folder dialog (the platform's folder-browser hook): the chosen folder, or
    // nothing when cancelled. It belongs to the window in front, a dialog included.
    std::optional<QString> ChooseFolder(const QString& title, const QString& initialFolder);

private:
    QWidget* Parent() const;

    QPointer<QWidget> m_parent;
    KvProgressSink m_progress;
    int m_nRange = 100;
    KvProgressWindowFactory m_windowFactory;
    std::unique_ptr<KvProgressWindow> m_window;   // while a cancellable progress runs
};

// A file-dialog filter written as "description|patterns|...||" (patterns separated
// by ';') in the form the Qt dialogs take: "description (patterns);;...". A filter
// already in Qt's form is returned as it is.
QString FileDialogFilter(const QString& filter);
