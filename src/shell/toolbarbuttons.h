#pragma once
// Tool-bar buttons that hold a control: CSliderButton (a slider, the zoom slider of
// the view tool bar) and CToolBarComboBoxButton (an editable drop-down list, the zoom
// box). One button can stand on several tool bars; each bar gets its own control and
// the copies of one command id show the same value. A copy the user moves reports the
// change as its command, once; the others follow silently.

#include <QComboBox>
#include <QPointer>
#include <QSlider>
#include <QWidgetAction>

#include <functional>
#include <vector>

class CSliderButton;

// The slider of one copy of a CSliderButton.
class CCustomSliderCtrl final : public QSlider {
    Q_OBJECT
public:
    CCustomSliderCtrl(CSliderButton& button, QWidget* parent);
    CSliderButton& Button() const { return m_button; }

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Report();

    CSliderButton& m_button;
    int m_nReported = 0;
};

class CSliderButton final : public QWidgetAction {
    Q_OBJECT
public:
    static constexpr int kDefaultWidth = 150;   // pixels at 96 dots per inch
    static constexpr int kHeight = 25;

    // width 0 takes the default width.
    CSliderButton(int commandId, int width, QObject* parent = nullptr);
    ~CSliderButton() override;

    int CommandId() const { return m_nId; }
    int Width() const { return m_nWidth; }
    int RangeMin() const { return m_nMin; }
    int RangeMax() const { return m_nMax; }
    int Pos() const { return m_nPos; }

    // The position of the first slider of that command that has a control; -1 when
    // none has.
    static int GetPos(int commandId);
    // Moves the first slider of that command that has a control (and its copies).
    static void SetPos(int commandId, int position);
    // Whether the user holds a slider of that command (a drag in progress).
    static bool IsDragging(int commandId);
    // Every slider button of that command.
    static std::vector<CSliderButton*> Buttons(int commandId);

    // Stores the range here and in every other button of the same command.
    void SetRange(int minimum, int maximum);
    // Stores the position here and in every other button of the same command; with
    // notify, the command runs once (through Notify).
    void SetValue(int position, bool notify);

    // What runs the command when a slider is moved (by default the program's router).
    static void SetNotifier(std::function<void(int commandId)> notifier);

protected:
    QWidget* createWidget(QWidget* parent) override;
    void deleteWidget(QWidget* widget) override;

private:
    void Show(int position);

    int m_nId;
    int m_nWidth;
    int m_nMin = 0;
    int m_nMax = 0;
    int m_nPos = 0;
};

class CToolBarComboBoxButton final : public QWidgetAction {
    Q_OBJECT
public:
    static constexpr int kWidth = 60;   // pixels at 96 dots per inch

    explicit CToolBarComboBoxButton(int commandId, QObject* parent = nullptr);
    ~CToolBarComboBoxButton() override;

    int CommandId() const { return m_nId; }
    // Every combo button of that command.
    static std::vector<CToolBarComboBoxButton*> Buttons(int commandId);
    // The edit text of the first combo of that command that has a control.
    static QString GetText(int commandId);

    // The list of every copy.
    void SetItems(const QStringList& items);
    QStringList Items() const { return m_items; }
    void RemoveAllItems() { SetItems({}); }
    // The edit text of every copy.
    void SetText(const QString& text);
    QString Text() const { return m_text; }
    // Whether a copy has the keyboard focus or its list dropped down (the user is
    // busy with it: updates leave it alone).
    bool IsBusy() const;
    std::vector<QComboBox*> Combos() const;

signals:
    // The user chose an item or pressed Enter in a copy.
    void chosen(const QString& text);

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    int m_nId;
    QStringList m_items;
    QString m_text;
};
