// A menu text becomes a button's tip: the mnemonics, a closing ellipsis and the other
// ampersands go, exactly as the patterns "\(&.\)" and "\.\.\.$|…$" (removed in that
// order, then every '&') would take them.

#include "shell/toolbarset.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString ByPatterns(QString tip)
{
    tip.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    tip.remove(QRegularExpression(QStringLiteral("\\.\\.\\.$|…$")));
    tip.remove(QLatin1Char('&'));
    return tip.trimmed();
}

TEST(ToolbarTips, AMenuTextLosesItsMnemonicsEllipsisAndAmpersandsAsThePatternsWould)
{
    const QString cases[] = {
        QStringLiteral("TrueTypeフォントの新規作成(&N)..."),
        QStringLiteral("元に戻す(&U)"),
        QStringLiteral("フォントを開く(&O)…"),
        QStringLiteral("&Open"),
        QStringLiteral("A && B(&&)"),
        QStringLiteral("(&)"),
        QStringLiteral("(&"),
        QStringLiteral("(&ab)"),
        QStringLiteral("(&(&a))"),
        QStringLiteral("x(&字)y"),
        QStringLiteral("x(&\U0002000B)y"),     // a character outside the basic plane
        QStringLiteral("x(&\n)y"),             // a line break is no mnemonic
        QStringLiteral("(&A)(&B)..."),
        QStringLiteral("a...."),
        QStringLiteral("a…..."),
        QStringLiteral("a...b"),
        QStringLiteral("a...\n"),
        QStringLiteral("a…\n"),
        QStringLiteral("...\n\n"),
        QStringLiteral("  spaced (&S)...  "),
        QStringLiteral("..."),
        QString(),
    };
    for (const QString& text : cases)
        EXPECT_EQ(MenuTextAsTip(text), ByPatterns(text)) << text.toStdString();
}

}   // namespace
