/*
 * Decides which characters numeric fields take and turns navigation keys into codes. Key presses
 * and input method text arrive as separate events, so both handlers ask Accepts before QLineEdit
 * gets the text. One refused character drops a whole key press, while committed text loses just
 * the refused ones.
 */
#include "framework/numericedit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

bool NumericEditAccepts(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || u == 0x08;
}

bool FloatEditAccepts(QChar c, bool noMinus)
{
    const char16_t u = c.unicode();
    if (u == u'-')
        return !noMinus;
    return (u >= u'0' && u <= u'9') || (u >= 0xFF10 && u <= 0xFF19) || u == u'.' || u == 0xFF0D || u == 0xFF0E
           || u == 0x08;
}

// Returns 0 for a key that is not for navigation. Tab and Backtab share one code, so the direction
// is not passed on.
int TabEditNavigationKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Down:
        return 0x28;
    default:
        return 0;
    }
}

KvFilteredEdit::KvFilteredEdit(QWidget* parent) : QLineEdit(parent) {}

void KvFilteredEdit::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QString text = event->text();
    // Shortcuts with Ctrl, Alt or Meta, keys without text and single control characters other than
    // backspace skip the filter, so QLineEdit still handles them.
    if (mods == Qt::NoModifier && !text.isEmpty() && !(text.size() == 1 && text[0].unicode() < 0x20 && text[0] != QChar(0x08))) {
        for (const QChar c : text) {
            if (!Accepts(c)) {
                event->accept();   // typed, but not a character of this field: dropped
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void KvFilteredEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    QString kept;
    for (const QChar c : commit) {
        if (Accepts(c))
            kept.append(c);
    }
    if (kept == commit && event->preeditString().isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // Only the accepted characters are committed; a composition in progress is not
    // shown in a field that could not take it.
    QInputMethodEvent filtered(QString(), {});
    // Where digits are accepted and letters are not, "1a2" commits "12". The replacement range is
    // passed on even when nothing is kept.
    filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
}

bool CTabEdit::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Caught here because QWidget::event uses Tab and Backtab to move the focus before
        // keyPressEvent would see them.
        if (const int vk = TabEditNavigationKey(key->key()); vk != 0) {
            key->accept();
            emit navigationKey(vk);
            return true;
        }
    }
    return CNumericEdit::event(event);
}
