/*
 * Hands a folder request to whichever dialog hook is installed. A missing hook, a dismissed dialog
 * and an empty answer all end in the same result, so a caller has two outcomes to handle.
 */
#include "platform/folderdialog.h"

#include "platform/serviceslot.h"

#include <utility>

const QString kBrowseForFolderTitle = QStringLiteral("フォルダを選択してください");

namespace {

KvHookSlot<FolderBrowserHook> g_folderBrowser;

} // namespace

FolderBrowserHook SetFolderBrowserHook(FolderBrowserHook hook)
{
    return g_folderBrowser.Install(std::move(hook));
}

int BrowseForFolder(const QString& initialFolder, QString& path)
{
    const FolderBrowserHook& hook = g_folderBrowser.Get();
    if (!hook)
        return kBrowseFolderCancelled;
    const std::optional<QString> chosen = hook(kBrowseForFolderTitle, initialFolder);
    if (!chosen || chosen->isEmpty())
        return kBrowseFolderCancelled;
    path = *chosen;
    return kBrowseFolderChosen;
}
