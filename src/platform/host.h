#pragma once
// The host interface: how core code (which has no widget) shows messages, asks
// questions and reports progress. The user interface installs a host built on
// message boxes and progress bars; tests install a scripted fake that records the
// messages and answers the questions.

#include <QString>
#include <QStringList>

#include <optional>

class KvHost {
public:
    // Message-box styles, as the Parts name them.
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
    // Answers keep the classic numbering that callers compare against.
    enum Answer { IdOk = 1, IdCancel = 2, IdRetry = 4, IdYes = 6, IdNo = 7 };

    virtual ~KvHost() = default;

    // A modal message; returns the button chosen.
    virtual int MessageBox(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
                           const QString& caption = {}) = 0;
    // A notice with an OK button, a warning icon and the check box "次回から表示しない";
    // returns whether the box was ticked. Without a box nothing is ticked.
    virtual bool ShowNoticeWithDontShowAgain(const QString& caption, const QString& text)
    {
        (void)caption;
        (void)text;
        return false;
    }

    // Progress of a long operation: begin with a text and the number of steps, set the
    // position (0..range), end. Pump keeps the user interface alive between items.
    virtual void BeginProgress(const QString& text, int range) { (void)text; (void)range; }
    virtual void SetProgress(int position) { (void)position; }
    virtual void SetProgressText(const QString& text) { (void)text; }
    virtual void EndProgress() {}
    virtual void Pump() {}

    // The collection-member dialog ("フォントの指定"): the fonts of a TrueType collection,
    // listed by full name in member order. Returns the 0-based index of the member
    // chosen, or a negative value when the user cancels. Without a dialog the first
    // member is chosen.
    virtual int ChooseCollectionMember(const QStringList& fullNames)
    {
        (void)fullNames;
        return 0;
    }
    // The save-file dialog ("名前を付けて保存", "コピーを保存"): the caption, the path
    // proposed and the file types offered ("TrueType (*.ttf)" form). It asks before
    // replacing an existing file and only offers folders that exist. Returns the path
    // chosen, or nothing when the user cancels; without a dialog nothing is chosen.
    virtual std::optional<QString> ChooseSaveFileName(const QString& caption, const QString& proposedPath,
                                                      const QString& filter)
    {
        (void)caption;
        (void)proposedPath;
        (void)filter;
        return std::nullopt;
    }
};

// The host in use. Without one installed, a host that writes messages to standard
// error and answers OK, Yes, or Cancel to a retry question, is used.
KvHost& CurrentHost();
// Installs a host (nullptr restores the default); returns the previous one.
KvHost* SetCurrentHost(KvHost* host);
