// The small controls: what the number fields let through (typed and through an input
// method), the navigation keys a grid cell editor hands on, spin stepping, the popup's
// anchoring, the painted statics, and the property-sheet base's fonts.

#include "framework/commandnotify.h"
#include "framework/dialogbase.h"
#include "framework/editcontrols.h"
#include "framework/floatspinbutton.h"
#include "framework/numericedit.h"
#include "framework/panecontrols.h"
#include "framework/popuptext.h"
#include "framework/staticcontrols.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Types each character as a key press with that text.
void Type(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Commits text as an input method does (how full-width digits arrive).
void Commit(QWidget* w, const QString& text)
{
    QInputMethodEvent event(QString(), {});
    event.setCommitString(text);
    QApplication::sendEvent(w, &event);
}

} // namespace

TEST(SmallControls, NumberFieldsTakeTheirCharactersOnly)
{
    struct Case {
        char16_t c;
        bool numeric;
        bool floatField;
    };
    const Case cases[] = {
        {u'0', true, true},   {u'9', true, true},   {u'+', true, false},  {u'-', true, true},
        {u'.', false, true},  {0xFF10, false, true}, {0xFF19, false, true}, {0xFF0D, false, true},
        {0xFF0E, false, true}, {0xFF0B, false, false}, {u'a', false, false}, {u'e', false, false},
        {u' ', false, false}, {0x08, true, true},    {u',', false, false}, {0x3042, false, false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(NumericEditAccepts(QChar(k.c)), k.numeric) << int(k.c);
        EXPECT_EQ(FloatEditAccepts(QChar(k.c), false), k.floatField) << int(k.c);
    }
    EXPECT_FALSE(FloatEditAccepts(QChar(u'-'), true));   // the no-minus flag
    EXPECT_TRUE(FloatEditAccepts(QChar(0xFF0D), true));  // the full-width minus is still taken

    CNumericEdit numeric;
    CTabEdit tab;
    CFloatEdit floatEdit;
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{&numeric, &tab, &floatEdit}) {
        Type(e, QStringLiteral("-1a2.x3+"));
        Commit(e, QStringLiteral("４５．６"));
    }
    EXPECT_EQ(numeric.text(), QStringLiteral("-123+"));
    EXPECT_EQ(tab.text(), QStringLiteral("-123+"));
    EXPECT_EQ(floatEdit.text(), QStringLiteral("-12.3４５．６"));

    // Backspace and the shortcuts still work on a filtered field.
    QTest::keyClick(&numeric, Qt::Key_Backspace);
    EXPECT_EQ(numeric.text(), QStringLiteral("-123"));
    numeric.selectAll();
    QTest::keyClick(&numeric, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(numeric.text(), QString());

    floatEdit.clear();
    floatEdit.SetNoMinus(true);
    Type(&floatEdit, QStringLiteral("-5"));
    EXPECT_EQ(floatEdit.text(), QStringLiteral("5"));
}

TEST(SmallControls, TabEditHandsNavigationKeysToItsOwner)
{
    struct Key {
        Qt::Key key;
        int vk;
    };
    const Key keys[] = {{Qt::Key_Tab, 9},   {Qt::Key_Return, 13}, {Qt::Key_Enter, 13}, {Qt::Key_PageUp, 33},
                        {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},  {Qt::Key_Home, 36},  {Qt::Key_Up, 38},
                        {Qt::Key_Down, 40}};
    QWidget owner;
    auto* tab = new CTabEdit(&owner);
    owner.show();
    tab->setFocus();
    tab->setText(QStringLiteral("12"));
    tab->setCursorPosition(1);
    QSignalSpy spy(tab, &CTabEdit::navigationKey);
    for (const Key& k : keys) {
        spy.clear();
        QTest::keyClick(tab, k.key);
        ASSERT_EQ(spy.size(), 1) << k.key;
        EXPECT_EQ(spy.front().front().toInt(), k.vk);
        // The edit itself did nothing with the key.
        EXPECT_EQ(tab->cursorPosition(), 1);
        EXPECT_EQ(tab->text(), QStringLiteral("12"));
    }
    // Other keys are the edit's own.
    spy.clear();
    QTest::keyClick(tab, Qt::Key_Left);
    QTest::keyClick(tab, Qt::Key_Delete);
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_EQ(tab->text(), QStringLiteral("2"));
    EXPECT_EQ(TabEditNavigationKey(Qt::Key_Left), 0);
}

TEST(SmallControls, SpinStepsStayInTheRange)
{
    struct Case {
        const char16_t* text;
        bool up;
        double lower, upper;
        bool integer;
        const char16_t* expect;
    };
    const Case cases[] = {
        {u"1.0", true, -10, 10, false, u"1.1"},
        {u"1.0", false, -10, 10, false, u"0.9"},
        {u"10.0", true, -10, 10, false, u"10.0"},     // at the top a step up keeps the value
        {u"-10", false, -10, 10, false, u"-10.0"},
        {u"１．５", true, 0, 5, false, u"1.6"},        // full-width digits are read
        {u"－２", true, -5, 5, true, u"-1"},
        {u"2.7", true, 0, 10, true, u"3"},             // integer mode truncates after the step
        {u"2.7", false, 0, 10, true, u"1"},
        {u"99", true, 0, 50, true, u"50"},
        {u"abc", true, 0, 5, false, u"0.1"},           // no number reads as 0
        {u"300", true, 300, -300, true, u"300"},       // a reversed range still bounds
    };
    for (const Case& k : cases) {
        EXPECT_EQ(FloatSpinStep(QString::fromUtf16(k.text), k.up, k.lower, k.upper, k.integer),
                  QString::fromUtf16(k.expect))
            << QString::fromUtf16(k.text).toStdString();
    }

    QLineEdit buddy(QStringLiteral("0.9"));
    CFloatSpinButtonCtrl spin;
    spin.SetBuddy(&buddy);
    spin.SetRange(0, 1);
    QTest::mouseClick(spin.findChild<QToolButton*>(QStringLiteral("up")), Qt::LeftButton);
    EXPECT_EQ(buddy.text(), QStringLiteral("1.0"));
    QTest::mouseClick(spin.findChild<QToolButton*>(QStringLiteral("up")), Qt::LeftButton);
    EXPECT_EQ(buddy.text(), QStringLiteral("1.0"));
    QTest::mouseClick(spin.findChild<QToolButton*>(QStringLiteral("down")), Qt::LeftButton);
    EXPECT_EQ(buddy.text(), QStringLiteral("0.9"));
}

// The Up and Down keys in the field step it as the buttons do, held keys repeating;
// with the buttons disabled or the field read-only they leave the value alone, and
// chords with Ctrl or Alt are not steps.
TEST(SmallControls, UpAndDownKeysInTheFieldStepItLikeTheButtons)
{
    QWidget window;
    auto* form = new QFormLayout(&window);
    auto* edit = new CNumericEdit(&window);
    edit->setText(QStringLiteral("48"));
    CFloatSpinButtonCtrl* spin = nullptr;
    form->addRow(QStringLiteral("&Size:"), PairWithIntegerSpin(edit, QStringLiteral("spin"), 1, 50, &spin));
    int steps = 0;
    QObject::connect(spin, &CFloatSpinButtonCtrl::stepped, [&steps] { ++steps; });
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();

    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), QStringLiteral("49"));
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::keyClick(edit, Qt::Key_Up);   // the top of the range holds
    EXPECT_EQ(edit->text(), QStringLiteral("50"));
    QTest::keyPress(edit, Qt::Key_Down);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);   // held: repeats
    QApplication::sendEvent(edit, &repeat);
    QTest::keyRelease(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), QStringLiteral("48"));
    EXPECT_EQ(steps, 5);
    EXPECT_TRUE(edit->hasFocus());

    QTest::keyClick(edit, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("48"));
    spin->setEnabled(false);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), QStringLiteral("48"));
    spin->setEnabled(true);
    edit->setReadOnly(true);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), QStringLiteral("48"));
    edit->setReadOnly(false);

    // A decimal spin steps its field by tenths from the keys too.
    QLineEdit angle(QStringLiteral("0.5"));
    CFloatSpinButtonCtrl tenths;
    tenths.SetBuddy(&angle);
    tenths.SetRange(-1, 1);
    QTest::keyClick(&angle, Qt::Key_Down);
    EXPECT_EQ(angle.text(), QStringLiteral("0.4"));
}

// A field paired with its spin buttons is still one field: its label's mnemonic and
// the tab key both reach the edit, once.
TEST(SmallControls, APairedFieldTakesItsLabelsMnemonicAndOneTabStop)
{
    QWidget window;
    auto* form = new QFormLayout(&window);
    auto* first = new QLineEdit(&window);
    form->addRow(QStringLiteral("&First:"), first);
    auto* edit = new CNumericEdit(&window);
    form->addRow(QStringLiteral("&Size:"), PairWithIntegerSpin(edit, QStringLiteral("spin"), 1, 100));
    auto* last = new QLineEdit(&window);
    form->addRow(QStringLiteral("&Last:"), last);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus();

    QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(edit->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(last->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(edit->hasFocus());
}

TEST(SmallControls, PopupKeepsItsAnchorWhileTheTextGrows)
{
    const QMargins m(4, 4, 4, 4);
    const QRect start(100, 200, 0, 0);
    // Anchored top-left: the corner stays.
    QRect r = PopupTextGeometry(start, QSize(30, 12), m, 0);
    EXPECT_EQ(r, QRect(100, 200, 38, 20));
    // Anchored bottom-right: the bottom-right corner stays as the text grows.
    r = PopupTextGeometry(QRect(100, 200, 40, 20), QSize(30, 12), m, kPopupAnchorRight | kPopupAnchorBottom);
    const QPoint corner = r.bottomRight();
    const QRect longer = PopupTextGeometry(r, QSize(90, 12), m, kPopupAnchorRight | kPopupAnchorBottom);
    EXPECT_EQ(longer.bottomRight(), corner);
    EXPECT_EQ(longer.width(), 98);

    CPopupText popup;
    popup.Create(300, 300, nullptr, kPopupAnchorRight | kPopupAnchorBottom, 7);
    popup.SetText(QStringLiteral("12"));
    const QPoint before = popup.geometry().bottomRight();
    popup.SetText(QStringLiteral("12345678 x 12345678"));
    EXPECT_EQ(popup.geometry().bottomRight(), before);
    EXPECT_GT(popup.width(), 40);
    EXPECT_EQ(popup.Text(), QStringLiteral("12345678 x 12345678"));
}

TEST(SmallControls, StaticsPaintWhatTheyHold)
{
    // A bitmap static without a picture paints nothing at all.
    CBitmapStatic empty;
    empty.resize(20, 20);
    QImage canvas(20, 20, QImage::Format_ARGB32);
    canvas.fill(Qt::green);
    empty.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(canvas.pixelColor(10, 10), QColor(Qt::green));
    EXPECT_FALSE(empty.IsLoaded());
    EXPECT_FALSE(empty.SetBitmap(999999, false));   // no such picture: nothing loaded
    EXPECT_FALSE(empty.IsLoaded());
    EXPECT_FALSE(empty.HasFrame());                 // the frame flag is taken anyway

    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    CBitmapStatic centred;
    centred.resize(20, 20);
    ASSERT_TRUE(centred.SetBitmap(red, false));
    QImage out(20, 20, QImage::Format_ARGB32);
    centred.render(&out);
    EXPECT_EQ(out.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(out.pixelColor(1, 1), QColor(0x00, 0x80, 0x80));   // the default background

    CColorStatic colour;
    colour.resize(8, 8);
    colour.SetColor(QColor(1, 2, 3));
    QImage c(8, 8, QImage::Format_ARGB32);
    colour.render(&c);
    EXPECT_EQ(c.pixelColor(4, 4), QColor(1, 2, 3));

    CSimpleFrameStatic frame;
    frame.resize(10, 10);
    for (const int style : {0, 1}) {
        frame.SetStyle(style);
        QImage f(10, 10, QImage::Format_ARGB32);
        f.fill(Qt::black);
        frame.render(&f, QPoint(), QRegion(), QWidget::DrawChildren);
        const QColor topLeft = f.pixelColor(0, 0);
        const QColor bottomRight = f.pixelColor(9, 9);
        EXPECT_EQ(topLeft, style == 0 ? QColor(Qt::white) : QColor(128, 128, 128));
        EXPECT_EQ(bottomRight, style == 0 ? QColor(128, 128, 128) : QColor(Qt::white));
    }
}

TEST(SmallControls, DropFieldTakesTheFirstDroppedFile)
{
    CDropFileEdit edit;
    edit.show();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a b.ttf")), QUrl::fromLocalFile(QStringLiteral("/tmp/c.ttf"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &drop);
    EXPECT_EQ(edit.text(), QStringLiteral("/tmp/a b.ttf"));

    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/x.ttf"))});
    QDropEvent other(QPointF(5, 5), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &other);
    EXPECT_EQ(edit.text(), QStringLiteral("/tmp/a b.ttf"));
}

TEST(SmallControls, PaneButtonActivatesItsWindowFirst)
{
    QMdiArea area;
    auto* first = area.addSubWindow(new QWidget);
    auto* holder = new QWidget;
    auto* button = new CMFCButtonForMDIPaneDialog(holder);
    button->resize(20, 20);
    auto* second = area.addSubWindow(holder);
    area.resize(400, 300);
    area.show();
    first->show();
    second->show();
    area.setActiveSubWindow(first);
    ASSERT_EQ(area.activeSubWindow(), first);
    bool activeWhenClicked = false;
    QObject::connect(button, &QToolButton::clicked, [&] { activeWhenClicked = area.activeSubWindow() == second; });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(activeWhenClicked);
}

TEST(SmallControls, PropertySheetFontsAllPagesOrNone)
{
    CCBPropertySheet sheet(QStringLiteral("オプション"));
    auto* page1 = new QWidget;
    auto* label = new QLabel(QStringLiteral("a"), page1);
    QFont own = label->font();
    own.setPointSize(21);
    label->setFont(own);
    sheet.AddPage(page1, QStringLiteral("一般"));
    sheet.AddPage(new QWidget, QStringLiteral("表示"));
    EXPECT_EQ(sheet.PageCount(), 2);

    QTimer::singleShot(0, &sheet, [&sheet] { sheet.reject(); });
    sheet.DoModalWithFont(QStringLiteral("MS UI Gothic"), 9);
    EXPECT_EQ(label->font().pointSize(), 9);
    EXPECT_EQ(sheet.Page(1)->font().pointSize(), 9);
    EXPECT_EQ(sheet.RefontFace(), QStringLiteral("MS UI Gothic"));

    CCBPropertySheet plain(QStringLiteral("x"));
    auto* page = new QWidget;
    auto* l2 = new QLabel(QStringLiteral("b"), page);
    l2->setFont(own);
    plain.AddPage(page, QStringLiteral("一般"));
    QTimer::singleShot(0, &plain, [&plain] { plain.reject(); });
    plain.DoModal();
    EXPECT_EQ(l2->font().pointSize(), 21);
    EXPECT_TRUE(plain.RefontFace().isEmpty());
}

namespace {

// A dialog that counts the watched-notification messages it is posted.
class NotifiedDialog final : public QWidget {
public:
    int posted = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == KvCommandNotifyEvent::EventType()) {
            ++posted;
            return true;
        }
        return QWidget::event(e);
    }
};

} // namespace

TEST(SmallControls, CommandNotifyHookPostsOnlyTheWatchedNotification)
{
    NotifiedDialog dialog;
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("1001"));
    auto* button = new QPushButton(&dialog);
    button->setObjectName(QStringLiteral("1002"));
    auto* combo = new QComboBox(&dialog);
    combo->setObjectName(QStringLiteral("1003"));
    combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
    auto deliver = [&] {
        const int before = dialog.posted;
        QCoreApplication::sendPostedEvents(&dialog);
        return dialog.posted - before;
    };

    EXPECT_FALSE(IsCommandNotifyHooked(&dialog));
    HookCommandNotify(&dialog, 1001, kvnotify::kEnChange);
    HookCommandNotify(&dialog, 1002, kvnotify::kBnClicked);
    EXPECT_TRUE(IsCommandNotifyHooked(&dialog));
    // One hook however many controls are watched.
    EXPECT_EQ(dialog.findChildren<QObject*>(QStringLiteral("kvCommandNotifyHook")).size(), 1);

    edit->setText(QStringLiteral("12"));
    EXPECT_EQ(deliver(), 1);   // posted, not sent: it arrives once the events run
    button->click();
    EXPECT_EQ(deliver(), 1);
    // A notification not asked for, and a control not watched, post nothing.
    SendCommandNotify(&dialog, 1001, kvnotify::kBnClicked);
    combo->activated(1);
    EXPECT_EQ(deliver(), 0);
    // A control of the program's own reports through the call.
    SendCommandNotify(&dialog, 1001, kvnotify::kEnChange);
    EXPECT_EQ(deliver(), 1);

    // Unhooking one control takes the hook off the window although the other is still
    // stored; hooking again watches both again.
    UnhookCommandNotify(&dialog, 1001);
    EXPECT_FALSE(IsCommandNotifyHooked(&dialog));
    button->click();
    edit->setText(QStringLiteral("3"));
    EXPECT_EQ(deliver(), 0);
    HookCommandNotify(&dialog, 1003, kvnotify::kCbnSelChange);
    button->click();
    EXPECT_EQ(deliver(), 1);
    edit->setText(QStringLiteral("4"));   // forgotten with its unhook
    EXPECT_EQ(deliver(), 0);
    combo->activated(0);
    EXPECT_EQ(deliver(), 1);
    UnhookCommandNotify(&dialog, 1002);
    UnhookCommandNotify(&dialog, 1003);
    EXPECT_FALSE(IsCommandNotifyHooked(&dialog));
}
