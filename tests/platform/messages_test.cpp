// Error boxes and formatted message boxes.

#include "platform/messages.h"

#include "fakehost.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

TEST(Messages, ErrorBoxesAndFormattedBoxes)
{
    FakeHost host;
    // The box shows the text belonging to 10001, compared below, and not the number itself.
    ShowErrorMessage(10001);
    ShowSystemErrorMessage(QStringLiteral("コピーに失敗しました: "), ENOENT);
    MessageBoxFormat("%s=%d", "書体名", 5);
    // Asserted, since the indexing below needs three entries.
    ASSERT_EQ(host.m_messages.size(), 3u);
    EXPECT_EQ(host.m_messages[0].text, QStringLiteral("ファイルが見つからない"));
    EXPECT_EQ(host.m_messages[0].icon, KvHost::Icon::Error);
    // The two parts are joined with nothing between them, so the caller's text brings its own
    // colon and space.
    EXPECT_EQ(host.m_messages[1].text, QStringLiteral("コピーに失敗しました: ") + FormatSystemErrorText(ENOENT));
    EXPECT_EQ(FormatSystemErrorText(ENOENT), QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_EQ(host.m_messages[1].icon, KvHost::Icon::Error);
    EXPECT_EQ(host.m_messages[2].text, QStringLiteral("書体名=5"));
    EXPECT_EQ(host.m_messages[2].icon, KvHost::Icon::None);
    EXPECT_EQ(host.m_messages[2].buttons, KvHost::Buttons::Ok);

    // The formatting buffer holds 511 characters; a pair is never cut in half.
    const QByteArray longText(600, 'x');
    // Of the 600 letters the first 511 are shown and the rest is dropped without an error.
    MessageBoxFormat("%s", longText.constData());
    EXPECT_EQ(host.m_messages.back().text, QString(511, u'x'));
    // The last character takes two UTF-16 units, 512 in all. Its first half would still fit, but
    // both are dropped, leaving 510.
    const QByteArray pairAtEnd = QByteArray(510, 'y') + QByteArray("\xF0\xA0\x80\x8B");   // U+2000B at 510..511
    MessageBoxFormat("%s", pairAtEnd.constData());
    EXPECT_EQ(host.m_messages.back().text, QString(510, u'y'));
}

} // namespace
