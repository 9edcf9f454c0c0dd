#pragma once
// Edit fields that take numbers only: CNumericEdit (digits, "+", "-"), CTabEdit (the
// same, handing the navigation keys to its owner, as a grid's cell editor needs) and
// CFloatEdit (decimal numbers, half-width and full-width). Characters are filtered as
// they are typed, whether they come as key presses or through an input method (the
// full-width digits of a Japanese input method arrive as committed text). Shortcuts
// with Ctrl (copy, paste, undo ...) are not typing and keep working.

#include <QLineEdit>

// The characters CNumericEdit and CTabEdit let through: "0" to "9", "+", "-" and
// backspace.
bool NumericEditAccepts(QChar c);
// The characters CFloatEdit lets through: "0" to "9", U+FF10..U+FF19, ".", U+FF0D,
// U+FF0E and backspace, and "-" unless noMinus.
bool FloatEditAccepts(QChar c, bool noMinus);

// The virtual-key code CTabEdit hands to its owner for a Qt key: VK_TAB (9, also for
// Shift+Tab), VK_RETURN (13, also the keypad's Enter), VK_PRIOR (33), VK_NEXT (34),
// VK_END (35), VK_HOME (36), VK_UP (38), VK_DOWN (40); 0 for any other key.
int TabEditNavigationKey(int qtKey);

class KvFilteredEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit KvFilteredEdit(QWidget* parent = nullptr);

protected:
    virtual bool Accepts(QChar c) const = 0;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
};

class CNumericEdit : public KvFilteredEdit {
    Q_OBJECT
public:
    using KvFilteredEdit::KvFilteredEdit;

protected:
    bool Accepts(QChar c) const override { return NumericEditAccepts(c); }
};

class CTabEdit final : public CNumericEdit {
    Q_OBJECT
public:
    using CNumericEdit::CNumericEdit;

signals:
    // A navigation key, as its virtual-key code, that the edit did not process
    // (message 0x468 to the parent, wParam the code).
    void navigationKey(int virtualKey);

protected:
    bool event(QEvent* event) override;
};

class CFloatEdit final : public KvFilteredEdit {
    Q_OBJECT
public:
    using KvFilteredEdit::KvFilteredEdit;
    // While set, "-" is refused.
    void SetNoMinus(bool on) { m_bNoMinus = on; }
    bool NoMinus() const { return m_bNoMinus; }

protected:
    bool Accepts(QChar c) const override { return FloatEditAccepts(c, m_bNoMinus); }

private:
    bool m_bNoMinus = false;
};
