#pragma once
// CSetThickPenWnd: the small floating tool window "太鉛筆の設定" in which the pen
// thickness of the thick pencil is chosen from seven entries (極細 … 極太). The main
// frame owns one, made the first time it is asked for (OpenThickPenWnd), shown and
// hidden afterwards, and reads the chosen entry when a thick-pencil stroke ends
// (GetPenThickness). Its position and the chosen entry are kept in the settings
// section "SetThickPenWnd" from one run to the next.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;

inline constexpr int kIdcThickPenList = 1001;
inline constexpr int kThickPenDefaultEntry = 3;   // "中"

// The entries of the list, thinnest first.
QStringList ThickPenEntryNames();
// "WindowPos" as two integers ("%d,%d"); empty when it is not that.
std::optional<QPoint> ParseThickPenWindowPos(const QString& text);
// The window's top-left corner (screen coordinates) kept on the virtual screen: moved
// left or up to end at its right or bottom edge, a negative coordinate made 0. The
// size is the whole window's, its frame included.
QPoint KeepThickPenWndOnScreen(QPoint topLeft, QSize windowSize, const QRect& virtualScreen);
// A top-level window's title bar and borders around its client area (none while the
// window manager has not framed it, or where there is none).
QMargins FrameMarginsOf(const QWidget& window);
// The window's size below its caption: 110 × 30, wider when the caption needs more
// to be read.
QSize ThickPenClientSize();
// The stored entry, or the default when none is stored or it is no entry of the list.
int StoredThickPenEntry();

class CSetThickPenWnd final : public QWidget {
    Q_OBJECT
public:
    CSetThickPenWnd();
    // Stores the position and the chosen entry.
    ~CSetThickPenWnd() override;

    // Builds the window (a tool window of the parent, at the stored position or
    // (50, 260) of the parent's client area) with its label and list, and selects the
    // stored entry. False when it cannot be built.
    bool Create(QWidget* parent);
    // The chosen entry (0 … 6), -1 when none.
    int GetCurSel() const;
    QComboBox* List() const { return m_pList; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void StoreState();

    QLabel* m_pLabel = nullptr;
    QComboBox* m_pList = nullptr;
    bool m_bCreated = false;
};

// The main frame's services: the frame's window, made on first use.
CSetThickPenWnd* FindThickPenWnd(QWidget* mainFrame);
void OpenThickPenWnd(QWidget* mainFrame);
// Shows or hides the window when it exists; returns whether it was visible.
bool ShowThickPenWnd(QWidget* mainFrame, bool show);
// The chosen entry; -1 when the window does not exist or nothing is chosen.
int GetPenThickness(QWidget* mainFrame);
