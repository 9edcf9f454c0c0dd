/*
 * Builds the menu trees of the application's windows as plain KvMenuEntry data, then turns such a
 * tree into Qt menus or registry entries. MainMenu picks the tree for a menu resource id,
 * assembling it from the per-menu builders. BuildMenuBar creates the widgets for a tree, while
 * ApplyMenuTexts walks the same tree and only updates the command registry. MenuCommandIds
 * flattens a tree into its command ids. No state is kept here: each call to MainMenu builds a
 * fresh tree, and the QMenuBar and KvCommandRegistry come from the caller.
 */
#include "shell/mainmenus.h"

#include "bitmap/embeddedbitmaptooltable.h"
#include "editview/tooltable.h"
#include "framework/commandids.h"
#include "framework/commandregistry.h"

#include <QMenu>
#include <QMenuBar>

namespace {

using namespace kvcmd;

// The text holds the menu label as it is shown: "&" marks the mnemonic letter, and what follows a
// tab is the key, as in "開く(&O)...\tCtrl+O".
KvMenuEntry Item(int id, const char* utf8)
{
    // The initializers are positional, so they must follow the field order of KvMenuEntry. The
    // last 0 is the prompt id, which leaves the command with its own prompt; ItemOfWindow replaces
    // it.
    return KvMenuEntry{KvMenuEntry::Command, id, QString::fromUtf8(utf8), {}, 0};
}

// An item whose prompt is the window's own (MenuPromptId), not the command's.
KvMenuEntry ItemOfWindow(int menuResource, int id, const char* utf8)
{
    KvMenuEntry e = Item(id, utf8);
    // The menu resource id is part of the prompt id, so one command can have a different prompt in
    // each window that lists it.
    e.promptId = MenuPromptId(menuResource, id);
    return e;
}

// Only the kind matters here. The tree walkers never read the id or text of a separator, and
// CollectIds skips it, so its id 0 does not reach the list of command ids.
KvMenuEntry Separator()
{
    return KvMenuEntry{KvMenuEntry::Separator, 0, {}, {}, 0};
}

// The children are taken by value and moved into the entry, so a caller with a finished vector can
// hand it over with std::move, as ViewMenu and WindowMenu do. A popup has no command of its own,
// hence the id 0.
KvMenuEntry Popup(const char* utf8, std::vector<KvMenuEntry> children)
{
    return KvMenuEntry{KvMenuEntry::Popup, 0, QString::fromUtf8(utf8), std::move(children), 0};
}

// The recent-file entries: their texts come from the list when the menu is updated.
std::vector<KvMenuEntry> RecentFiles()
{
    std::vector<KvMenuEntry> items;
    // Both ends are included, so the recent-file ids must form one unbroken run from kFileMruFirst
    // to kFileMruLast. All of them start with the same placeholder text.
    for (int id = kFileMruFirst; id <= kFileMruLast; ++id)
        items.push_back(Item(id, "最近使ったファイル"));
    return items;
}

// Returns the entries without a title, unlike the other menu builders here; MainMenu wraps them in
// the File popup. With outline false the saving, import, export and printing block is left out,
// and the opening items are followed directly by the separator before kFileGaiji.
std::vector<KvMenuEntry> FileMenu(bool outline)
{
    std::vector<KvMenuEntry> items = {
        Item(kFileNew, "TrueTypeフォントの新規作成(&N)...\tCtrl+N"),
        Item(kFileOpen, "開く(&O)...\tCtrl+O"),
        Item(kFileOpenInstalled, "インストール済みを開く(&T)..."),
    };
    if (outline) {
        items.insert(items.end(), {
            Item(kFileSave, "上書き保存(&S)\tCtrl+S"),
            Item(kFileSaveAs, "名前を付けて保存(&A)..."),
            Separator(),
            Popup("インポート(&I)", {
                Item(kFileImportBitmap, "ビットマップファイル(&B)..."),
                Item(kFileImportCsv, "CSVファイル(&L)..."),
                Item(kFileImportEmf, "拡張メタファイル(&M)..."),
                Item(kFileImportSvg, "SVGファイル(&V)..."),
                Item(kFileImportFolder, "フォルダ内全てのファイル(&F)..."),
            }),
            Popup("エクスポート(&E)", {
                Item(kFileExportCsv, "CSVファイル(&L)..."),
                Item(kFileExportSvg, "SVGファイル(&V)..."),
                Item(kFileExportWebFont, "1文字Webフォント(&W)..."),
            }),
            Item(kFileCharListText, "文字一覧テキストファイルを作成(&M)..."),
            Item(kFileMinimizedCmapFont, "cmapテーブルを最小化したフォントの作成(&K)..."),
            Separator(),
            Item(kFileWallpaper, "壁紙(&B)..."),
            Item(kFileTemplateFont, "テンプレートフォント(&F)..."),
            Separator(),
            Item(kFileTempInstall, "一時的にインストールする(&L)"),
            Item(kFileCheck, "ファイルのチェック(&V)"),
            Item(kFilePrint, "印刷(&P)...\tCtrl+P"),
        });
    }
    items.insert(items.end(), {
        Separator(),
        Item(kFileGaiji, "外字の作成(&G)...\tCtrl+G"),
        Item(kFileBatchCopy, "一括コピー(&Y)..."),
        Item(kFileMakeMiddleFont, "２つのフォントから中間フォントを作成"),
        Separator(),
    });
    // The temporary vector returned by RecentFiles lives until the loop ends, so the references
    // into it stay valid while the entries are copied.
    for (KvMenuEntry& e : RecentFiles())
        items.push_back(e);
    items.insert(items.end(), {
        Separator(),
        Item(kQuitAll, "全終了(&Q)"),
        Item(kAppExit, "アプリケーションの終了(&X)"),
    });
    return items;
}

// The bitmap windows list several of these command ids again with other texts: kEditSelectNone
// carries Ctrl+D here but no key in EmbeddedBitmapMenu, and kEditDelete has another label in
// BitmapMenu. The text handed to the registry for such an id therefore depends on which menu is
// applied.
KvMenuEntry EditMenu()
{
    return Popup("編集(&E)", {
        Item(kEditUndo, "元に戻す(&U)\tCtrl+Z"),
        Item(kEditRedo, "やり直し(&R)\tCtrl+Y"),
        Separator(),
        Item(kEditCut, "切り取り(&T)\tCtrl+X"),
        Item(kEditCopy, "コピー(&C)\tCtrl+C"),
        Item(kEditPaste, "貼り付け(&P)\tCtrl+V"),
        Item(kEditDelete, "削除(&D)\tDel"),
        Item(kEditImportGlyph, "グリフ取り込み(&I)..."),
        Separator(),
        Item(kEditSelectAll, "すべて選択(&L)\tCtrl+A"),
        Item(kEditSelectNone, "選択解除(&N)\tCtrl+D"),
        Separator(),
        Item(kEditAddPoints, "制御点の追加(&A)..."),
        Item(kEditToOnCurve, "オンカーブ点に変換(&Q)\tCtrl+Q"),
        Item(kEditToOffCurve, "オフカーブ点に変換(&F)\tCtrl+F"),
        Item(kEditReverse, "逆回り(&S)"),
        Item(kEditFixDirection, "巻き方向を修正(&W)"),
        Item(kEditRemoveDuplicateOnCurve, "重複オンカーブ点を削除(&E)"),
        Item(kEditRemoveOverlap, "オーバーラップ輪郭を削除(&V)"),
        Item(kEditAddYExtremes, "Y極大点を追加(&Y)\tCtrl+Alt+Y"),
        Separator(),
        Item(kEditBolder, "太くする(&B)\tCtrl+B"),
        Item(kEditThinner, "細くする(&H)\tCtrl+J"),
        Item(kEditBoldSettings, "太くする／細くするの設定(&J)..."),
        Separator(),
        Item(kEditOptions, "オプション(&O)..."),
    });
}

KvMenuEntry SettingsMenu()
{
    return Popup("設定(&S)", {
        Item(kSettingsFontInfo, "フォント情報(&F)..."),
        Item(kSettingsCharInfo, "文字情報(&C)...\tCtrl+H"),
    });
}

// With outline false five entries remain: the two bars, a separator and the two synchronising
// items. The character, zoom and display items need an outline window and are inserted between the
// two groups.
KvMenuEntry ViewMenu(bool outline)
{
    std::vector<KvMenuEntry> items = {
        Item(kViewToolBar, "ツール バー(&T)"),
        Item(kViewStatusBar, "ステータス バー(&S)"),
    };
    if (outline) {
        items.insert(items.end(), {
            Separator(),
            Item(kViewCharTable, "文字一覧(&H)"),
            Item(kViewPreview, "プレビュー(&E)"),
            Item(kViewRelated, "関連文字一覧(&K)"),
            Separator(),
            Popup("次の文字(&X)", {
                Item(kViewNextSame, "同じウィンドウ(&S)\tCtrl+PgDown"),
                Item(kViewNextNew, "別ウィンドウ(&A)"),
            }),
            Popup("前の文字(&V)", {
                Item(kViewPrevSame, "同じウィンドウ(&S)\tCtrl+PgUp"),
                Item(kViewPrevNew, "別ウィンドウ(&A)"),
            }),
            Popup("他の文字(&M)", {
                Item(kViewOtherSame, "同じウィンドウ(&S)...\tCtrl+T"),
                Item(kViewOtherNew, "別ウィンドウ(&A)..."),
            }),
            Separator(),
            Item(kViewZoomIn, "拡大(&Z)\tF5"),
            Item(kViewZoomOut, "縮小(&O)\tF6"),
            Item(kViewZoomStepIn, "1段階拡大(&I)\tCtrl++"),
            Item(kViewZoomStepOut, "1段階縮小(&U)\tCtrl+-"),
            Item(kViewFitWindow, "ウィンドウに合わせる(&Y)\tCtrl+@"),
            Separator(),
            Item(kViewPoints, "制御点を表示(&P)"),
            Item(kViewPointNumbers, "制御点番号を表示(&N)"),
            Item(kViewControlLines, "制御点連結線を表示(&E)"),
            Item(kViewDirectionArrows, "巻き方向矢印を表示(&R)"),
            Item(kViewFilled, "塗りつぶしで表示(&F)"),
            Item(kViewBoundingBox, "外接四角形を表示(&J)"),
            Item(kViewBitmapFontWindow, "ビットマップフォントを表示(&B)"),
            Separator(),
            Item(kViewScale, "スケールを表示(&C)"),
            Item(kViewGrid, "グリッド線を表示(&G)"),
            Item(kViewGuides, "補助線を表示(&D)"),
            Item(kViewWallpaper, "壁紙を表示(&A)"),
            Item(kViewTemplateFont, "テンプレートフォントを表示(&W)"),
            Item(kViewPointTable, "数値テーブルを表示(&L)"),
        });
    }
    items.insert(items.end(), {
        Separator(),
        Item(kViewSyncInstances, "他のKanvelを同期する(&T)..."),
        Item(kViewSyncPellane, "Pellaneを同期する(&Q)..."),
    });
    return Popup("表示(&V)", std::move(items));
}

// The drawing tools of the edit window, as the tool table lists them, then the
// selection's mirror images and centring.
KvMenuEntry DrawingToolMenu()
{
    std::vector<KvMenuEntry> items;
    for (const KvToolInfo& tool : ToolTable()) {
        // A table row without a command id or without a menu text gets no item; otherwise it would
        // appear as a blank entry or as one bound to id 0.
        if (tool.commandId != 0 && tool.menuText)
            items.push_back(Item(tool.commandId, tool.menuText));
    }
    items.insert(items.end(), {
        Separator(),
        Item(kMirrorLeftRight, "横方向鏡面反転(&V)\tCtrl+Shift+V"),
        Item(kMirrorTopBottom, "縦方向鏡面反転(&W)\tCtrl+Shift+W"),
        Item(kCenterHorizontally, "左右中央(&X)\tCtrl+Shift+X"),
        Item(kCenterVertically, "上下中央(&Y)\tCtrl+Shift+Y"),
    });
    return Popup("描画ツールバー(&T)", std::move(items));
}

// The part common to all windows is built as a complete popup first, and the drawing tools are
// then put in front of it. An outline window gets 13 entries, the drawing popup and a separator
// followed by the 11 common ones; other windows get just the 11.
KvMenuEntry ToolMenu(bool outline)
{
    std::vector<KvMenuEntry> items;
    if (outline)
        items = {DrawingToolMenu(), Separator()};
    KvMenuEntry menu = Popup("ツール(&T)", {
        Item(kRunFontsControlPanel, "フォントコントロールパネルの起動(&F)"),
        Item(kRunCharMap, "文字コード表の起動(&A)"),
        Separator(),
        Item(kMacroDialog, "マクロ(&M)..."),
        Item(kMacroStop, "マクロの中止(&S)"),
        Item(kMacroRepeat, "前回のマクロを再実行(&P)"),
        Separator(),
        Item(kDeleteAllSettings, "設定を全て削除(&D)"),
        Separator(),
        Popup("補助線(&L)", {
            Item(kGuideDeleteAll, "すべて削除(&A)"),
            Item(kGuideLoadFile, "ファイルから読み込む(&O)..."),
            Item(kGuideSaveFile, "ファイルに保存(&F)..."),
            Item(kGuideSaveDefault, "初期値として保存(&F)"),
        }),
        Item(kImportNameGlyphs, "書体名文字へのグリフ取り込み(&G)..."),
    });
    // The common entries must be appended to items before menu.children is overwritten on the next
    // line, since that assignment discards the old children.
    items.insert(items.end(), menu.children.begin(), menu.children.end());
    menu.children = std::move(items);
    return menu;
}

// The glyph filters: their settings, then (added when the menu is built) one item
// per filter found beside the program.
KvMenuEntry FilterMenu()
{
    return Popup("フィルタ(&L)", {
        Item(kFilterSettings, "環境設定(&E)..."),
    });
}

// The child windows' arrangement comes with any child window active (closing the
// others is the outline window's command); the open windows themselves are listed at
// the menu's end as it opens (see mainframe.cpp).
KvMenuEntry WindowMenu(bool child, bool outline)
{
    // The outline flag counts only when child is true. With both false the menu holds just the
    // popup that arranges all the running instances.
    std::vector<KvMenuEntry> items;
    if (child) {
        items = {
            Item(kWindowCascade, "重ねて表示(&C)"),
            Item(kWindowTileHorz, "上下に並べて表示(&V)"),
            Item(kWindowTileVert, "左右に並べて表示(&H)"),
            Item(kWindowArrange, "アイコンの整列(&A)"),
            Separator(),
            Item(kWindowTabbed, "タブで表示(&T)"),
        };
        // Added between the tabbed item and the window list, so the order of the other items is
        // the same with or without it.
        if (outline)
            items.push_back(Item(kWindowCloseOthers, "アクティブ タブ（ウィンドウ）以外閉じる(&L)"));
        items.push_back(Item(kWindowList, "ウィンドウ(&W)..."));
        items.push_back(Separator());
    }
    items.push_back(Popup("全Kanvelを整列して表示(&E)", {
        Item(kArrangeAllVertical, "上下に並べて表示(&V)"),
        Item(kArrangeAllHorizontal, "左右に並べて表示(&H)"),
        Item(kArrangeAllTile, "タイル状に並べて表示(&T)"),
        Item(kArrangeAllCascade, "重ねて表示(&C)"),
    }));
    // The title comes from a shared constant instead of a literal. BuildMenuBar also uses it as
    // the object name of the menu, so both follow a change to the constant.
    return Popup(kWindowMenuTitle, std::move(items));
}

KvMenuEntry HelpMenu()
{
    return Popup("ヘルプ(&H)", {
        Item(kHelpFinder, "目次(&H)"),
        Item(kContextHelp, "状況依存のヘルプ(&W)\tShift+F1"),
        Separator(),
        Item(kAppAbout, "バージョン情報(&A)"),
    });
}

// Menu 131: the image import window.
std::vector<KvMenuEntry> BitmapMenu()
{
    using namespace kvbmpcmd;
    // Names from kvcmd and kvbmpcmd are both visible unqualified here, so an id declared in both
    // namespaces would be ambiguous and would not compile. Delete and select-all reuse the general
    // edit ids but take this window's prompts through ItemOfWindow.
    return {
        Popup("ファイル(&F)", {
            Item(kOpenBitmapFile, "ビットマップファイルを開く(&O)...\tCtrl+O"),
            Separator(),
            Item(kImportFinish, "イメージ取り込み終了(&X)"),
        }),
        Popup("編集(&E)", {
            Item(kEditUndo, "元に戻す(&U)\tCtrl+Z"),
            Item(kEditRedo, "やり直し(&R)\tCtrl+Y"),
            Separator(),
            Item(kEditCut, "切り取り(&T)\tCtrl+X"),
            Item(kEditCopy, "コピー(&C)\tCtrl+C"),
            Item(kEditPaste, "貼り付け(&P)\tCtrl+V"),
            ItemOfWindow(kMenuBitmap, kEditDelete, "選択範囲のクリア(&D)\tDel"),
            ItemOfWindow(kMenuBitmap, kEditSelectAll, "すべて選択(&A)\tCtrl+A"),
        }),
        Popup("トレース(&T)", {
            Item(kTrace, "輪郭トレース(&O)"),
            Item(kBitmapEdit, "ビットマップ編集(&B)"),
        }),
        Popup("変形(&I)", {
            Item(kFlipRotate, "反転と回転(&F)...\tCtrl+R"),
            Item(kStretchShear, "伸縮と傾き(&S)...\tCtrl+W"),
            Item(kInvertColors, "色の反転(&I)\tCtrl+I"),
            Item(kCanvasSize, "キャンパスのサイズ(&A)...\tCtrl+E"),
            Item(kClearAll, "すべてクリア(&C)"),
            Separator(),
            Item(kOpaqueBackground, "背景を不透明にする(&D)"),
        }),
        WindowMenu(true, false),
        HelpMenu(),
    };
}

// The embedded-bitmap editor's tools in the order of its table, then the given items.
std::vector<KvMenuEntry> EmbeddedBitmapToolItems(std::vector<KvMenuEntry> after)
{
    // Each table row becomes an item with no filtering, unlike DrawingToolMenu, so a row added to
    // the table needs both a command id and a text.
    std::vector<KvMenuEntry> items;
    for (const KvEmbBmpToolRow& row : EmbeddedBitmapToolTable())
        items.push_back(Item(row.commandId, row.text));
    items.insert(items.end(), after.begin(), after.end());
    return items;
}

// Menu 298: the embedded-bitmap window.
std::vector<KvMenuEntry> EmbeddedBitmapMenu()
{
    // Cut, copy, paste, undo and redo keep the prompts of their commands, while delete and
    // select-all use this window's. The tool popup is the tool table followed by the separator and
    // three items passed in here.
    return {
        Popup("ファイル(&F)", {
            Item(kFileSave, "上書き保存(&S)\tCtrl+S"),
            Item(kFileSaveAs, "名前を付けて保存(&A)..."),
        }),
        Popup("編集(&E)", {
            Item(kEditUndo, "元に戻す(&U)\tCtrl+Z"),
            Item(kEditRedo, "やり直し(&R)\tCtrl+Y"),
            Separator(),
            Item(kEditCut, "切り取り(&T)\tCtrl+X"),
            Item(kEditCopy, "コピー(&C)\tCtrl+C"),
            Item(kEditPaste, "貼り付け(&P)\tCtrl+V"),
            ItemOfWindow(kMenuEmbeddedBitmap, kEditDelete, "削除(&D)\tDel"),
            Separator(),
            ItemOfWindow(kMenuEmbeddedBitmap, kEditSelectAll, "すべて選択(&L)\tCtrl+A"),
            Item(kEditSelectNone, "選択解除(&N)"),
        }),
        Popup("ツール(&T)", EmbeddedBitmapToolItems({
            Separator(),
            Item(kvembcmd::kSetWidth, "文字幅を設定する"),
            Item(kvembcmd::kFromOutline, "アウトラインから作成"),
            Item(kvembcmd::kShowOutline, "アウトラインを表示"),
        })),
        Popup("変形(&I)", {
            Item(kvembcmd::kInvert, "白黒反転(&R)"),
            Item(kvembcmd::kOpaqueBackground, "背景色を不透明にする(&D)"),
        }),
        WindowMenu(true, false),
        HelpMenu(),
    };
}

// Fills one menu and calls itself for each nested popup, so the depth of the widgets follows the
// depth of the tree. Entries are added in tree order.
void AddEntries(QMenu* menu, const std::vector<KvMenuEntry>& entries, KvCommandRegistry& registry)
{
    for (const KvMenuEntry& e : entries) {
        switch (e.kind) {
        case KvMenuEntry::Separator:
            menu->addSeparator();
            break;
        case KvMenuEntry::Command:
            // The menu shows the action that the registry returns for the id. Adding an existing
            // action to a QMenu does not transfer its ownership, so the menu is not what keeps it
            // alive.
            menu->addAction(registry.Register(e.id, e.text));
            // The prompt id is passed for plain items too, as 0. A command that had a window's own
            // prompt under one menu is thus given the plain value when a menu without one is
            // applied.
            registry.SetPrompt(e.id, e.promptId);
            break;
        case KvMenuEntry::Popup: {
            QMenu* sub = menu->addMenu(e.text);
            // The object name is the full title, including the "&" mnemonic, so a lookup by name
            // has to use exactly the same text.
            sub->setObjectName(e.text);
            AddEntries(sub, e.children, registry);
            break;
        }
        }
    }
}

// The same walk as AddEntries without the widgets. Both must pass the same text and prompt id for
// a command, or applying a menu would give other results than building it.
void RegisterEntries(const std::vector<KvMenuEntry>& entries, KvCommandRegistry& registry)
{
    for (const KvMenuEntry& e : entries) {
        if (e.kind == KvMenuEntry::Command) {
            registry.Register(e.id, e.text);
            registry.SetPrompt(e.id, e.promptId);
        } else if (e.kind == KvMenuEntry::Popup) {
            RegisterEntries(e.children, registry);
        }
    }
}

// Collects depth first, in the order the items appear. In the outline File menu kFileSaveAs is
// followed by kFileImportBitmap, as the separator and the import popup between them add nothing.
// An id listed twice in the tree is collected twice.
void CollectIds(const std::vector<KvMenuEntry>& entries, std::vector<int>& ids)
{
    for (const KvMenuEntry& e : entries) {
        if (e.kind == KvMenuEntry::Command)
            ids.push_back(e.id);
        else if (e.kind == KvMenuEntry::Popup)
            CollectIds(e.children, ids);
    }
}

} // namespace

// The two bitmap windows have complete menus of their own and return early. For kMenuOutline the
// result is File, Edit, View, Settings, Tool, Filter, Window and Help. Any other id, even an
// unknown one, gets the short set without Edit, Settings and Filter, so there is no failure
// result.
std::vector<KvMenuEntry> MainMenu(int resourceId)
{
    if (resourceId == kMenuBitmap)
        return BitmapMenu();
    if (resourceId == kMenuEmbeddedBitmap)
        return EmbeddedBitmapMenu();
    const bool outline = resourceId == kMenuOutline;
    std::vector<KvMenuEntry> menu = {Popup("ファイル(&F)", FileMenu(outline))};
    if (outline)
        menu.push_back(EditMenu());
    menu.push_back(ViewMenu(outline));
    if (outline)
        menu.push_back(SettingsMenu());
    menu.push_back(ToolMenu(outline));
    if (outline)
        menu.push_back(FilterMenu());
    // The flag serves for both parameters: the other child windows have already returned above, so
    // here a child window is active exactly when the outline menu is asked for.
    menu.push_back(WindowMenu(outline, outline));
    menu.push_back(HelpMenu());
    return menu;
}

void BuildMenuBar(QMenuBar* bar, const std::vector<KvMenuEntry>& menu, KvCommandRegistry& registry)
{
    // Takes the titles of the previous menu off the bar; without this a rebuild would append the
    // new ones after them.
    bar->clear();
    for (const KvMenuEntry& e : menu) {
        // A menu bar holds only popups here, so a command or separator at the top level of the
        // tree is skipped and its command is not registered. ApplyMenuTexts has no such check and
        // would register it.
        if (e.kind != KvMenuEntry::Popup)
            continue;
        // Only these top-level popups are connected to UpdateActions. A nested popup is reached
        // through its parent, whose aboutToShow has fired by then.
        QMenu* popup = bar->addMenu(e.text);
        popup->setObjectName(e.text);
        AddEntries(popup, e.children, registry);
        // The items are brought up to date as the menu opens, as a menu's items are.
        QObject::connect(popup, &QMenu::aboutToShow, &registry, &KvCommandRegistry::UpdateActions);
    }
}

// Changes what the registry holds for the commands of this menu and leaves the menu bar alone.
// Commands that are not in the given tree are not touched.
void ApplyMenuTexts(const std::vector<KvMenuEntry>& menu, KvCommandRegistry& registry)
{
    RegisterEntries(menu, registry);
}

// The ids come in menu order, not sorted, and duplicates are kept. An empty tree, or one with only
// separators and empty popups, gives an empty vector.
std::vector<int> MenuCommandIds(const std::vector<KvMenuEntry>& menu)
{
    std::vector<int> ids;
    CollectIds(menu, ids);
    return ids;
}
