// The cause texts of file exceptions and the error boxes of failed file operations.

#include "platform/fileerrors.h"

#include "platform/exceptions.h"

#include "fakehost.h"

#include <gtest/gtest.h>

namespace {

// Checks the cause text given for file error codes and the boxes that report a failed open, write,
// read or access. The reports are called without naming a host, and the FakeHost created
// beforehand records their boxes, so texts, icons and buttons are compared after all four calls.
TEST(FileErrorMessages, CauseTexts)
{
    // 15 and -1 give the same text as 1: a code with no text of its own, negative ones included,
    // falls back to the undefined-error text.
    const std::pair<int, const char*> cases[] = {
        {0, "エラーなし"},
        {1, "未定義エラー"},
        {2, "ファイルが見つからない"},
        {5, "ファイル アクセス禁止"},
        {12, "ロック済み領域のロック要求"},
        {14, "ファイルの終わりに到達"},
        {15, "未定義エラー"},
        {-1, "未定義エラー"},
    };
    for (const auto& [cause, text] : cases)
        EXPECT_EQ(FileErrorCauseText(cause), QString::fromUtf8(text)) << cause;
}

TEST(FileErrorMessages, ReportsGoToTheHostWithTheErrorIcon)
{
    FakeHost host;
    const FileException locked(FileException::lockViolation, QStringLiteral("/fonts/a.ttf"));
    // 15 has no text of its own, so this box shows that the fallback cause also reaches a full
    // message.
    const FileException other(15, QStringLiteral("b.ttf"));
    ReportFileOpenError(locked);
    ReportFileWriteError(other);
    ReportFileReadError(locked);
    ReportFileAccessError(FileException(FileException::none, QStringLiteral("c.ttf")));
    EXPECT_EQ(host.Texts(), (QStringList{
                                QStringLiteral("ファイル/fonts/a.ttfのオープンに失敗しました。\n原因：ロック済み領域のロック要求"),
                                QStringLiteral("ファイルb.ttfの書き込みに失敗しました。\n原因：未定義エラー"),
                                QStringLiteral("ファイル/fonts/a.ttfの読み込みに失敗しました。\n原因：ロック済み領域のロック要求"),
                                QStringLiteral("ファイルc.ttfのアクセスに失敗しました。\n原因：エラーなし"),
                            }));
    for (const FakeHost::Message& m : host.m_messages) {
        EXPECT_EQ(m.icon, KvHost::Icon::Error);
        EXPECT_EQ(m.buttons, KvHost::Buttons::Ok);
    }

    // The text alone, without a box.
    EXPECT_EQ(FormatFileReadErrorText(FileException(FileException::endOfFile, QStringLiteral("d.ttf"))),
              QStringLiteral("ファイルd.ttfの読み込みに失敗しました。\n原因：ファイルの終わりに到達"));
    // Still the four boxes of the reports above; a fifth would mean that formatting a text also
    // shows it.
    EXPECT_EQ(host.m_messages.size(), 4u);
}

} // namespace
