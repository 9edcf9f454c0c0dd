// The message boxes of the running program: what a box shows of a long message, and
// that a box takes the input from its first moment, even from a window that held the
// mouse and the keyboard.

#include "framework/widgethost.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Checks message boxes at two levels: a table of messages goes through MessageBoxText and its text
// and details are examined, then KvWidgetHost opens a real box over a window holding both grabs.
// The second test inspects the box from a timer callback, because MessageBox does not return until
// the box is closed.
qsizetype LongestRunWithoutSpace(const QString& text)
{
    qsizetype longest = 0, run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

TEST(MessageBoxText, ALongMessageShowsItsBeginningAndKeepsTheWholeAsDetails)
{
    // 315 characters without a space: far over the 120 allowed in one run, yet short enough that
    // no details are expected, so this case needs line breaks but no cut.
    const QString path = QStringLiteral("/home/user/") + QString(300, QLatin1Char('a')) + QStringLiteral(".ttf");
    struct Case {
        const char* what;
        QString message;
        bool details;
    } cases[] = {
        {"a short message", QStringLiteral("ファイル%1の書き込みに失敗しました。").arg(QStringLiteral("a.ttf")), false},
        {"a long path", QStringLiteral("ファイル %1 を開けません。").arg(path), false},
        {"twenty thousand characters", QString(20000, QChar(u'あ')), true},
        {"supplementary characters", QString::fromUcs4(std::u32string(3000, U'\U00020BB7').c_str(), 3000), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KvShownMessage shown = MessageBoxText(c.message);
        EXPECT_EQ(shown.details.isEmpty(), !c.details);
        if (c.details) {
            EXPECT_EQ(shown.details, c.message);
        }
        // Sizes count UTF-16 units, so the 3000 supplementary characters are 6000 units, and a cut
        // between the halves of a pair would fail the validity check below.
        EXPECT_LE(shown.text.size(), 1100);
        EXPECT_LE(LongestRunWithoutSpace(shown.text), 120);
        // No character is split, nothing but line breaks is added before the cut.
        EXPECT_TRUE(shown.text.isValidUtf16());
        // No message in the table has a line feed of its own, so removing them all undoes just the
        // added breaks and leaves a prefix to compare.
        QString joined = shown.text;
        joined.remove(QLatin1Char('\n'));
        if (c.details)
            joined.chop(1);   // the ellipsis
        EXPECT_TRUE(c.message.startsWith(joined));
    }
    EXPECT_EQ(MessageBoxText(QStringLiteral("短い\nメッセージ")).text, QStringLiteral("短い\nメッセージ"));
}

TEST(WidgetHostMessageBox, AHugeMessageFitsTheScreenAndTheBoxTakesTheInputAtOnce)
{
    QWidget holder;
    holder.resize(200, 200);
    holder.show();
    holder.grabMouse();
    holder.grabKeyboard();
    // Without a grab held here, the null check inside the box would prove nothing.
    ASSERT_EQ(QWidget::mouseGrabber(), &holder);

    const QString message = QString(20000, QChar(u'あ'));
    bool seen = false;
    // Queued before the box opens, so it fires in the box's own event loop; the locals captured by
    // reference outlive that loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = true;
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->detailedText(), message);
        const QRect screen = box->screen()->availableGeometry();
        EXPECT_LE(box->sizeHint().width(), screen.width());
        EXPECT_LE(box->sizeHint().height(), screen.height());
        // Ends the modal loop, letting MessageBox return IdCancel although Ok is the sole button
        // requested.
        box->reject();
    });
    KvWidgetHost host;
    host.SetParentWindow(&holder);
    EXPECT_EQ(host.MessageBox(message, KvHost::Buttons::Ok, KvHost::Icon::Warning, QString()), KvHost::IdCancel);
    EXPECT_TRUE(seen);
}

} // namespace
