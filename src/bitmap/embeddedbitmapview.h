#pragma once
// The two panes of the embedded-bitmap window and its width dialog: the pixel editor
// (CEmbeddedBitmapEditView), the strike list (CEmbeddedBitmapTableView) and CEmbBmpWidth.
// Their logic is KvEmbeddedBitmapEditor and KvStrikeListModel; what they need of the
// character being edited (the outline window's glyph, outline and locks) comes through
// KvEmbeddedBitmapViewHost, which the child frame implements.

#include "bitmap/embeddedbitmaptool.h"
#include "bitmap/embeddedbitmapedit.h"
#include "framework/commandtarget.h"

#include <QDialog>
#include <QImage>
#include <QWidget>


class QScrollBar;
class QLineEdit;
class QCheckBox;

class KvEmbeddedBitmapViewHost {
public:
    virtual ~KvEmbeddedBitmapViewHost() = default;
    // Points the editor at the outline window's character (glyph and Unicode value);
    // false when that window is gone.
    virtual bool RefreshCharacter(KvEmbeddedBitmapEditor& editor) = 0;
    // The character's outline, in font units.
    virtual std::vector<CGlyphPoint> OutlinePoints() const = 0;
    // The character's width may be changed (its width lock is clear).
    virtual bool IsWidthEditable() const = 0;
    // The font carries this program's mark (widths are only edited then).
    virtual bool IsMadeByThisProgram() const = 0;
    virtual bool IsFixedPitch() const = 0;
    // The bitmaps changed: the strike list repaints, the font counts as modified.
    virtual void BitmapsChanged() = 0;
};

class CEmbeddedBitmapEditView final : public QWidget, public KvCommandMap, private KvEmbeddedBitmapToolContext {
    Q_OBJECT
public:
    CEmbeddedBitmapEditView(KvEmbeddedBitmapEditor& editor, KvEmbeddedBitmapViewHost& host, QWidget* parent = nullptr);
    ~CEmbeddedBitmapEditView() override;

    KvEmbeddedBitmapEditor& Editor() const override { return m_editor; }
    // The grid as the last paint laid it out (cells of 0 until then).
    KvEmbBmpGrid Grid() const override;
    bool ShowOutline() const { return m_bShowOutline; }
    void SetShowOutline(bool on);
    int OutlinePercent() const { return m_nPercent; }

    // The frame's commands.
    void InvertSelection();
    void MakeFromOutline();
    void EditWidth();
    void ToggleOpaqueBackground();
    // Drops and empties the selection (before saving, when the character changes).
    void CommitSelection();
    // Ends any gesture as the button's release would (a lost mouse capture).
    void EndGesture();

    // Copy the selection's picture and a paste of a picture, for tests and the
    // clipboard commands.
    QImage SelectionImage() const;
    bool PasteImage(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BindCommands();
    void Changed();
    void Draw(QImage& image);
    void UpdateCursor(const QPoint& pos);
    QRect SelectionClientRect(const KvEmbBmpGrid& grid) const;
    // --- KvEmbeddedBitmapToolContext ---
    QRect SelectionClientRect() const override { return SelectionClientRect(Grid()); }
    void BitmapsChanged() override { m_host.BitmapsChanged(); }
    void Repaint() override { update(); }

    KvEmbeddedBitmapEditor& m_editor;
    KvEmbeddedBitmapViewHost& m_host;
    int m_nOriginX = 10;
    int m_nOriginY = 10;
    bool m_bWidthDrag = false;
    bool m_bGesture = false;
    bool m_bShowOutline = false;
    bool m_bDebugLine = false;
    int m_nPercent = 3;
    KvEmbeddedBitmapToolBox m_tools;
};

class CEmbeddedBitmapTableView final : public QWidget {
    Q_OBJECT
public:
    CEmbeddedBitmapTableView(KvEmbeddedBitmapEditor& editor, KvEmbeddedBitmapViewHost& host, QWidget* parent = nullptr);

    KvStrikeListModel& Model() { return m_model; }
    QScrollBar* ScrollBar() const { return m_pScroll; }
    // Makes another strike current: the editor's selection is dropped first.
    void ChooseStrike(int strike);
    // The list follows the font's strikes; it is at least wide enough for its widest
    // label.
    void Reload();
    // The font of the labels, and the width the rows are drawn in (less the scroll bar).
    QFont ListFont() const;
    int ListWidth() const;

signals:
    void StrikeChanged(int strike);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void SyncScrollBar();

    KvEmbeddedBitmapEditor& m_editor;
    KvEmbeddedBitmapViewHost& m_host;
    KvStrikeListModel m_model;
    QScrollBar* m_pScroll = nullptr;
    bool m_bSyncing = false;
};

// The width dialog (dialog 301 "文字幅"): edit 1000 with its spin, 1 .. maximum.
// 文字幅: the width of the glyph's bitmap, typed or stepped with the spin buttons,
// 1 to the strike size; OK refuses any other value and keeps the dialog open.
class CEmbBmpWidth final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 301;
    CEmbBmpWidth(unsigned maximum, unsigned width, QWidget* parent = nullptr);
    // The width the dialog was given, and after OK the one chosen.
    unsigned Width() const { return m_nWidth; }
    QLineEdit* Edit() const { return m_pEdit; }
    void accept() override;

private:
    unsigned m_nMaximum;
    unsigned m_nWidth;
    QLineEdit* m_pEdit = nullptr;
};

