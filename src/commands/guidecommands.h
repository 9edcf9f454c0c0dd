#pragma once
// The document's guide-line commands on the active edit window (delete all, load
// from a file, save to a file, save as the default set new windows start with).

#include "framework/commandtarget.h"

#include <QString>

#include <functional>

class CKanvelView;
class CKanvelDoc;
class QWidget;

inline const QString kGuideDeleteAllQuestion = QStringLiteral("すべての補助線を削除します。\nよろしいですか？");
inline const QString kGuideSaveDefaultQuestion =
    QStringLiteral("現在の補助線を初期値として保存します。補助線がない場合、初期値はクリアされます。");
// The file dialogs' filter.
inline const QString kGuideFileFilter = QStringLiteral("補助線ﾌｧｲﾙ (*.guide);;すべてのﾌｧｲﾙ (*.*)");

class KvGuideCommands final : public KvCommandMap {
public:
    using ViewProvider = std::function<CKanvelView*()>;
    // A path chosen in a file dialog; empty when the user cancels.
    using PathChooser = std::function<QString(QWidget* parent)>;
    struct Dialogs {
        PathChooser chooseOpenPath;   // an existing file
        PathChooser chooseSavePath;   // a file in an existing folder (no overwrite question)
    };

    // On the document's active outline window, with the desktop's file dialogs.
    explicit KvGuideCommands(CKanvelDoc& doc);
    // On the view the provider names (none: nothing to act on).
    KvGuideCommands(ViewProvider provider, Dialogs dialogs);

    static Dialogs DesktopFileDialogs();

    void OnDeleteAll();
    void OnLoadFile();
    void OnSaveFile();
    void OnSaveDefault();

private:
    void Bind();
    bool HasGuides() const;

    ViewProvider m_provider;
    Dialogs m_dialogs;
};
