// The folder dialog through its hook.

#include "platform/folderdialog.h"

#include <gtest/gtest.h>

namespace {

// Drives BrowseForFolder through replaceable hooks in three rounds: no hook, a hook that chooses a
// folder and one that cancels. The hook takes the title and start folder and returns an optional
// path, where no value means cancelled.
TEST(BrowseForFolder, ReturnsTheWholePathOrCancels)
{
    QString path = QStringLiteral("untouched");
    // The hook outlives the test, so the old one is kept here and put back at the end.
    const FolderBrowserHook previous = SetFolderBrowserHook({});
    EXPECT_EQ(BrowseForFolder(QString(), path), kBrowseFolderCancelled);   // no dialog installed

    const QString longPath = QStringLiteral("/") + QString(1000, u'長');
    QString seenTitle, seenInitial;
    SetFolderBrowserHook([&](const QString& title, const QString& initial) -> std::optional<QString> {
        seenTitle = title;
        seenInitial = initial;
        return longPath;
    });
    EXPECT_EQ(BrowseForFolder(QStringLiteral("/start"), path), kBrowseFolderChosen);
    EXPECT_EQ(path, longPath);   // no capacity: a long path is returned whole
    EXPECT_EQ(seenTitle, QStringLiteral("フォルダを選択してください"));
    EXPECT_EQ(seenInitial, QStringLiteral("/start"));

    // Reset to a known value, so that a cancel that writes to the path shows up.
    path = QStringLiteral("untouched");
    SetFolderBrowserHook([](const QString&, const QString&) { return std::optional<QString>(); });
    EXPECT_EQ(BrowseForFolder(QString(), path), kBrowseFolderCancelled);
    EXPECT_EQ(path, QStringLiteral("untouched"));
    SetFolderBrowserHook(previous);
}

} // namespace
