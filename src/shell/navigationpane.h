#pragma once
// CKVLDialogBar: the character navigation pane at the top of each outline window: the
// numeric-table switch, back, forward and recently shown characters buttons, and the
// character shown with its codes (static controls 1003 to 1006, each with a context
// menu to copy its text or jump to the character table). In gaiji mode the character
// is written in the typeface the gaiji file is linked to; a private-use character is
// a picture of the document's glyph, which no face could show.
//
// CContextMenuStatic is that static control.

#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <functional>

class CMFCButtonForMDIPaneDialog;
class QMenu;

class CContextMenuStatic final : public QLabel {
    Q_OBJECT
public:
    explicit CContextMenuStatic(QWidget* parent = nullptr);

    // "文字一覧へジャンプ": what runs (the gaiji chooser in gaiji mode, else the
    // character table at the outline window's character).
    void SetJumpHandler(std::function<void()> jump) { m_jump = std::move(jump); }
    // The popup of menu 355 (made when first needed).
    QMenu* ContextMenu();
    // Shows the text, or in its place a picture of it (a character only the document
    // can draw); the text is what is copied either way.
    void SetShown(const QString& text, const QPixmap& picture = QPixmap());
    // The text, or the text a shown picture stands for.
    QString ShownText() const;
    // "コピー(&C)": the shown text on the clipboard, at most 255 characters.
    void CopyText();
    void JumpToTable();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QMenu* m_pMenu = nullptr;
    std::function<void()> m_jump;
    QString m_pictureText;   // what the picture shown stands for
};

class CKVLDialogBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 141;
    static constexpr int kCharStatic = 1003;
    // The buttons are named by their commands: kvcmd::kViewPointTable, kHistoryBack,
    // kHistoryForward and kHistoryRecent.

    explicit CKVLDialogBar(QWidget* parent = nullptr);

    // Builds the pane's controls; in gaiji mode the character control uses the face
    // (at most 31 characters). dpiKind (0..3) picks the buttons' image size.
    bool Create(QWidget* parent, int windowId, bool gaijiMode, const QString& gaijiFaceName, int dpiKind);

    CContextMenuStatic* Static(int id) const;
    CMFCButtonForMDIPaneDialog* Button(int id) const;
    // The character and its three code texts; a picture given stands for the character
    // (which stays its text for copying).
    void SetTexts(const QString& character, const QString& code1, const QString& code2, const QString& code3,
                  const QPixmap& characterPicture = QPixmap());
    // Runs a button's command (after its window became the active one).
    void SetCommandHandler(std::function<void(int id)> handler) { m_onCommand = std::move(handler); }
    void SetJumpHandler(const std::function<void()>& jump);
    // The buttons follow the frame: back, forward and the recent list enabled when
    // there is somewhere to go, the numeric-table button checked while it is shown.
    void SetNavigationState(bool canGoBack, bool canGoForward, bool hasRecent, bool gridShown);
    // The texts of the four statics that have one, separated by blanks.
    QString Text() const;

    // The image edge of the buttons for a DPI kind: 16 (0, 1), 24 (2), 32 (3).
    static int ButtonImageSize(int dpiKind);
    // The tool tip of a control id: the text after the line break of its string.
    static QString ToolTipOf(int id);

private:
    std::function<void(int)> m_onCommand;
};
