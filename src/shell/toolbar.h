#pragma once
// The program's tool bars. They differ in a few options (whether the user may close
// them or rearrange their buttons, when they show tool tips) and some in behaviour:
// CKVToolBar's buttons open a sub tool bar from their lower-right corner, CSubToolBar
// is a small floating palette of buttons in rows, CViewToolBar holds the zoom box and
// the zoom slider, CSubitemToolBar has a child window below its buttons.

#include <QFrame>
#include <QPointer>
#include <QToolBar>

#include <functional>
#include <vector>

class CSliderButton;
class CToolBarComboBoxButton;
class QGridLayout;
class QMenu;
class QToolButton;

// Which windows may be active for a bar's tool tips to show: A: the bar's frame, the
// main frame or the bar's parent window; B: the bar's frame or its parent window.
enum class KvToolTipRule { A, B };

// A window the program makes without a parent widget but keeps as a window of
// another (the character table is the main frame's): for the tool-tip rule its
// parent is that owner. The owner is kept only while it lives.
void SetOwnerWindow(QWidget& window, QWidget* owner);

// The tool-tip rule on the windows involved: the tool tip shows when the active
// window, or else its parent (or owner), is one of the rule's windows. Null windows
// match nothing.
bool ToolTipAllowed(KvToolTipRule rule, const QWidget* active, const QWidget* barFrame, const QWidget* mainFrame,
                    const QWidget* barParent);

// The lower-right part of a button that opens its sub tool bar: the last two fifths
// of its width and of its height (integer fifths).
QRect DropDownHotArea(const QRect& buttonRect);

struct KvToolBarOptions {
    bool locked = false;          // the user cannot rearrange the buttons
    bool altCustomize = true;     // Alt+drag customisation allowed
    bool canBeClosed = true;      // the user may close the bar
    KvToolTipRule toolTips = KvToolTipRule::A;
};

// The base of the program's tool bars.
class KvToolBar : public QToolBar {
    Q_OBJECT
public:
    KvToolBar(const QString& title, const KvToolBarOptions& options, QWidget* parent = nullptr);

    const KvToolBarOptions& Options() const { return m_options; }
    bool CanBeClosed() const { return m_options.canBeClosed; }
    bool AllowAltCustomization() const { return m_options.altCustomize; }
    // The window id of the bar (its object name).
    int WindowId() const { return objectName().toInt(); }
    // The main frame whose active state lets tool tips show (rule A).
    static void SetMainFrame(QWidget* frame);
    // Whether tool tips may show now.
    bool ToolTipsAllowedNow() const;
    // The command id of each button, in order (0 for a separator).
    std::vector<int> CommandIds() const;
    // The button of a command; null when the bar has none.
    QToolButton* ButtonOf(int commandId) const;

    // --- Buttons shown only on request ---
    // Adds a button that stays hidden until the user shows it: it stands for the
    // command's action (its state, image and tips follow it; a click runs it) without
    // changing that action's place in the menus.
    QAction* AddOptionalButton(QAction* command);
    // Adds a button for the command that reads its own text (and tool tip) where the
    // menu names the command at length; state, image and click follow the command.
    QAction* AddButtonReading(QAction* command, const QString& text);
    // The optional buttons' commands, in bar order.
    std::vector<int> OptionalButtons() const;
    bool IsOptionalButtonShown(int commandId) const;
    void ShowOptionalButton(int commandId, bool show);
    // Shows a separator only between two shown buttons.
    void TidySeparators();
    // Hides every optional button (what a new bar and a reset bar show).
    void HideOptionalButtons();
    // The text of a command in the bar's list of buttons to show; an empty text keeps
    // the command off the list (a filter or tool slot with nothing behind it).
    using OptionalLabeler = std::function<QString(int commandId)>;
    static void SetOptionalLabeler(OptionalLabeler labeler);
    // The menu of the bar's optional buttons (checked while shown) and its reset; the
    // bar's context menu holds it.
    void FillButtonsMenu(QMenu* menu);

protected:
    void actionEvent(QActionEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QAction* OptionalAction(int commandId) const;
    // An action of the bar (not yet added) standing for the command; a null ownText follows the
    // command's text and tool tip.
    QAction* ProxyFor(QAction* command, const QString& ownText);

    KvToolBarOptions m_options;
};

class CMainToolBar final : public KvToolBar {
    Q_OBJECT
public:
    explicit CMainToolBar(const QString& title, QWidget* parent = nullptr);
};

class CFileToolBar final : public KvToolBar {
    Q_OBJECT
public:
    explicit CFileToolBar(const QString& title, QWidget* parent = nullptr);
};

class CEditToolBar final : public KvToolBar {
    Q_OBJECT
public:
    explicit CEditToolBar(const QString& title, QWidget* parent = nullptr);
};

class CRetouchToolBar final : public KvToolBar {
    Q_OBJECT
public:
    explicit CRetouchToolBar(const QString& title, QWidget* parent = nullptr);
};

// Where the buttons and the sub-item window of a CSubitemToolBar go: buttons in rows
// of two from the margins, the sub-item window one margin below the last row across
// the client less the side margins (an empty rectangle when the rows reach the
// client's bottom); the size asks for two buttons a row, the rows and the sub-item.
struct KvSubitemLayout {
    std::vector<QRect> buttons;
    QRect subitem;
    QSize size;
};
KvSubitemLayout SubitemToolBarLayout(const QSize& client, const QSize& button, int buttonCount, int marginX,
                                     int marginY, int subitemHeight);

// A bar of buttons in rows of two with a child window below them (the sub-item
// window, control id 112, whose height is 65 pixels at 96 dots per inch).
class CSubitemToolBar final : public KvToolBar {
    Q_OBJECT
public:
    static constexpr int kSubitemId = 112;

    explicit CSubitemToolBar(const QString& title, QWidget* parent = nullptr);

    // A button for the command's action.
    QToolButton* AddCommand(QAction* action);
    // The window below the buttons (reparented into the bar, named 112).
    void SetSubitemWindow(QWidget* window);
    QWidget* SubitemWindow() const { return m_pSubitem; }
    void SetButtonSize(const QSize& size);
    // Margins and sub-item height in pixels for the bar's screen.
    int MarginX() const;
    int MarginY() const;
    int SubitemHeight() const;
    // Places the buttons and the sub-item window for the panel's size.
    void Relayout();

private:
    QWidget* m_pPanel;
    QWidget* m_pSubitem = nullptr;
    std::vector<QToolButton*> m_buttons;
    QSize m_buttonSize{24, 22};
};

class CToolBarEmbeddedBitmap final : public KvToolBar {
    Q_OBJECT
public:
    explicit CToolBarEmbeddedBitmap(const QString& title, QWidget* parent = nullptr);
};

class CToolBarGlyphPreview final : public KvToolBar {
    Q_OBJECT
public:
    explicit CToolBarGlyphPreview(const QString& title, QWidget* parent = nullptr);
};

// Drawing tool bar 1: a press in the lower-right corner of an enabled button runs the
// drop-down (the command and, for some commands, a floating sub tool bar) instead of
// the plain click.
class CKVToolBar final : public KvToolBar {
    Q_OBJECT
public:
    using DropDown = std::function<void(int commandId, const QPoint& globalPos)>;

    explicit CKVToolBar(const QString& title, QWidget* parent = nullptr);
    void SetDropDown(DropDown dropDown) { m_dropDown = std::move(dropDown); }
    // Commands whose buttons show the corner mark of a drop-down.
    void SetDropDownCommands(std::vector<int> ids);
    // Handles a press at a point of the bar; true when it was a drop-down press.
    bool HandlePress(const QPoint& barPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DropDown m_dropDown;
    std::vector<int> m_dropDownIds;
};

// The zoom box, the zoom slider and the character menu buttons.
class CViewToolBar final : public KvToolBar {
    Q_OBJECT
public:
    explicit CViewToolBar(const QString& title, QWidget* parent = nullptr);

    CSliderButton* Slider() const { return m_pSlider; }
    CToolBarComboBoxButton* Combo() const { return m_pCombo; }
    // Places the slider (kvcmd::kZoomSlider) and the zoom box (kvcmd::kZoomCombo) where the
    // bar's button list asks for them; called once the bar's buttons are in.
    void AddZoomControls(QAction* before);

    // Empties every zoom box so that the next update fills it for the current font.
    static void RefreshZoomCombo();
    // Moves every zoom slider to the position of that percentage.
    void SetSliderZoom(int percent, int unitsPerEm);
    // The idle update: with a font (unitsPerEm > 0) the zoom boxes not in use are
    // filled with the levels for the font, and with an outline window's zoom
    // (percent ≥ 0) their text, the slider and the status bar follow it.
    void UpdateZoom(int unitsPerEm, int percent);
    int LastSliderZoom() const { return m_nLastZoom; }

private:
    CSliderButton* m_pSlider = nullptr;
    CToolBarComboBoxButton* m_pCombo = nullptr;
    int m_nLastZoom = 0;
};

// A floating palette of buttons in rows (the shape directions of the rectangle and
// ellipse tools). A click on its empty part or on a disabled button hides it; a click
// on a button runs the button's command and hides it.
class CSubToolBar final : public QFrame {
    Q_OBJECT
public:
    explicit CSubToolBar(QWidget* parent = nullptr);

    void AddCommand(QAction* action);
    void SetColumns(int columns);
    int Columns() const { return m_nColumns; }
    void SetButtonSize(const QSize& size);
    // The command of the first button whose rectangle holds the point; 0 when none.
    int ButtonAt(const QPoint& pos) const;
    // Shows the palette with its top-left corner at the screen point.
    void FloatAt(const QPoint& globalPos);
    // The size the palette asks for: button width × columns, rows × button height + 4.
    QSize sizeHint() const override;
    std::vector<QToolButton*> Buttons() const { return m_buttons; }

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Relayout();

    QGridLayout* m_pGrid;
    std::vector<QToolButton*> m_buttons;
    int m_nColumns = 2;
    QSize m_buttonSize{24, 22};
};
