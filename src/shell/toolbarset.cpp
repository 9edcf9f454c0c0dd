/*
 * Builds the main window's tool bars, shape palettes and status bar from lists of command ids, and
 * keeps the zoom controls in step with the active outline window. ToolBarButtons gives the list
 * for a window id, FillBar walks it, and ButtonAction dresses the registry's action with its icon
 * and tips. Each tool bar and palette takes its window id as object name, which is how
 * MainFrameBars finds them again without stored pointers. The bars must exist before
 * ConnectZoomControls runs, for it connects nothing when the view bar or status bar is missing.
 */
#include "shell/toolbarset.h"

#include "shell/viewcommands.h"

#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "editview/tooltable.h"
#include "framework/activechildtracker.h"
#include "framework/commandids.h"
#include "framework/commandregistry.h"
#include "framework/commandrouter.h"
#include "platform/stringtable.h"
#include "shell/mainframe.h"
#include "shell/statusbar.h"
#include "shell/toolbar.h"
#include "shell/toolbarbuttons.h"
#include "shell/toolbarimages.h"
#include "shell/viewcommands.h"
#include "shell/zoomtable.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

using namespace kvcmd;

// String ids of the bars' titles.
constexpr int kIdsMainToolBar = 20000;
constexpr int kIdsDrawToolBar1 = 20001;
constexpr int kIdsDrawToolBar2 = 20002;
constexpr int kIdsViewToolBar = 20005;
constexpr int kIdsFileToolBar = 20006;
constexpr int kIdsEditToolBar = 20007;


// Where the zoom box and slider stand in the view bar's list.
constexpr int kZoomControlsMark = -1;

// Consecutive command ids: Range(kFilterFirst, 10) runs from kFilterFirst to kFilterFirst + 9. A
// count of zero or less gives an empty list.
std::vector<int> Range(int first, int count)
{
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        out.push_back(first + i);
    return out;
}

// The buttons of a drawing bar from the tool table: in their places, a separator
// between groups.
std::vector<int> ToolButtons(int barId)
{
    std::vector<const KvToolInfo*> tools;
    for (const KvToolInfo& tool : ToolTable()) {
        // A tool without a command is left out, since its 0 would read as a separator in the list.
        if (tool.button.barId == barId && tool.commandId != 0)
            tools.push_back(&tool);
    }
    // The stable sort keeps tools with equal places in their table order.
    std::stable_sort(tools.begin(), tools.end(),
                     [](const KvToolInfo* a, const KvToolInfo* b) { return a->button.place < b->button.place; });
    std::vector<int> out;
    for (size_t i = 0; i < tools.size(); ++i) {
        // The tens of a place are its group: places 11 and 18 stand together, while 18 and 21
        // (groups 1 and 2) get a separator between them.
        if (i > 0 && tools[i]->button.place / 10 != tools[i - 1]->button.place / 10)
            out.push_back(0);
        out.push_back(tools[i]->commandId);
    }
    return out;
}

// The buttons of a shape palette from the tool table.
std::vector<int> PaletteButtons(int windowId)
{
    // The first tool whose palette has this window id decides; tools without a palette have a null
    // pointer here and are passed over.
    for (const KvToolInfo& tool : ToolTable()) {
        if (tool.palette && tool.palette->windowId == windowId)
            return {tool.palette->commandIds.begin(), tool.palette->commandIds.end()};
    }
    return {};
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Button tips of commands whose menu text does not say enough on its own (the view
// commands' menu texts name only the window, their menu names the character).
QString FixedTip(int id)
{
    // An empty result means the command has no fixed tip, and the callers then go on to their next
    // source.
    switch (id) {
    case kFileImportCsv: return QStringLiteral("インポート：CSVファイル");
    case kFileImportBitmap: return QStringLiteral("インポート：ビットマップファイル");
    case kFileImportEmf: return QStringLiteral("インポート：拡張メタファイル");
    case kFileImportSvg: return QStringLiteral("インポート：SVGファイル");
    case kFileExportCsv: return QStringLiteral("エクスポート：CSVファイル");
    case kFileExportSvg: return QStringLiteral("エクスポート：SVGファイル");
    case kFileExportWebFont: return QStringLiteral("エクスポート：1文字Webフォント");
    case kViewOtherNew: return QStringLiteral("他の文字：別ウィンドウ");
    case kViewPrevNew: return QStringLiteral("前の文字：別ウィンドウ");
    case kViewNextNew: return QStringLiteral("次の文字：別ウィンドウ");
    case kViewOtherSame: return QStringLiteral("他の文字：同じウィンドウ");
    case kViewPrevSame: return QStringLiteral("前の文字：同じウィンドウ");
    case kViewNextSame: return QStringLiteral("次の文字：同じウィンドウ");
    case kZoomCombo: return QStringLiteral("拡大率の指定");
    case kZoomSlider: return QStringLiteral("拡大率スライダー");
    case kFilterSettings: return QStringLiteral("フィルタ：環境設定...");
    default: return {};
    }
}

} // namespace

// FillBar walks only this list, so it must hold the optional buttons too, in the places where they
// are to appear. Besides command ids it may hold 0 for a separator and kZoomControlsMark for the
// zoom box and slider.
std::vector<int> ToolBarButtons(int windowId)
{
    switch (windowId) {
    case kvcmd::kIdwMainToolBar:
        return Join({{kFileNew, kFileOpen, kFileSave, 0, kEditCut, kEditCopy, kEditPaste, 0, kEditUndo, kEditRedo, 0,
                      kViewCharTable, kViewPreview, kViewRelated, 0, kMacroDialog, kMacroStop, kMacroRepeat,
                      kRunFontsControlPanel, kRunCharMap, kFilterSettings},
                     Range(kFilterFirst, 10), Range(kExternalToolFirst, 3), {0, kAppAbout}});
    case kvcmd::kIdwFileToolBar:
        return {kFileOpenInstalled, kFileGaiji, kFileCheck, kFileTempInstall, 0, kFileBatchCopy, kFileImportBitmap,
                kFileImportCsv, kFileImportEmf, kFileImportSvg, kFileExportCsv, kFileExportSvg, kFileExportWebFont,
                kFilePrint};
    case kvcmd::kIdwEditToolBar:
        return {kEditDelete, kEditSelectAll, 0, kEditBolder, kEditThinner, 0, kEditAddPoints, kEditToOnCurve,
                kEditToOffCurve, kEditReverse, kEditFixDirection, kEditRemoveDuplicateOnCurve, kEditRemoveOverlap};
    case kvcmd::kIdwViewToolBar:
        return {kViewPrevNew, kViewOtherNew, kViewNextNew, 0, kViewPrevSame, kViewOtherSame, kViewNextSame, 0,
                kViewZoomIn, kViewZoomOut, kViewFitWindow, kZoomControlsMark, 0, kViewPointTable, kViewScale, kViewGrid,
                kViewGuides, kViewBitmapFontWindow};
    case kvcmd::kIdwDrawToolBar1:
    case kvcmd::kIdwDrawToolBar2:
        return ToolButtons(windowId);
    case kvcmd::kIdwSubToolBar1:
    case kvcmd::kIdwSubToolBar2:
        return PaletteButtons(windowId);
    default:
        return {};
    }
}

// These ids only mark entries of ToolBarButtons as hidden at first. An id added here but not there
// gets no button.
std::vector<int> OptionalToolBarButtons(int windowId)
{
    switch (windowId) {
    case kvcmd::kIdwMainToolBar:
        return Join({{kMacroDialog, kMacroStop, kMacroRepeat, kRunFontsControlPanel, kRunCharMap,
                      kFilterSettings},
                     Range(kFilterFirst, 10), Range(kExternalToolFirst, 3)});
    case kvcmd::kIdwFileToolBar:
        return {kFileBatchCopy, kFileImportBitmap, kFileImportCsv, kFileImportEmf, kFileImportSvg, kFileExportCsv,
                kFileExportSvg, kFileExportWebFont, kFilePrint};
    case kvcmd::kIdwEditToolBar:
        return {kEditAddPoints, kEditToOnCurve, kEditToOffCurve, kEditReverse, kEditFixDirection,
                kEditRemoveDuplicateOnCurve, kEditRemoveOverlap};
    case kvcmd::kIdwViewToolBar:
        return {kViewBitmapFontWindow};
    default:
        return {};
    }
}

QString MenuTextAsTip(const QString& menuText)
{
    // By hand rather than with regular expressions: every button's tip is made while
    // the main window is built, and compiling the patterns each time was a noticeable
    // part of start-up.
    QString tip;
    tip.reserve(menuText.size());
    const qsizetype n = menuText.size();
    for (qsizetype i = 0; i < n; ++i) {
        // "(&X)": X one character (two code units when it is a surrogate pair), not a
        // line break.
        if (menuText[i] == QLatin1Char('(') && i + 1 < n && menuText[i + 1] == QLatin1Char('&') && i + 2 < n) {
            const QChar c = menuText[i + 2];
            // A high surrogate counts as two units only when its low half follows; otherwise it is
            // taken as one unit.
            const qsizetype width = c.isHighSurrogate() && i + 3 < n && menuText[i + 3].isLowSurrogate() ? 2 : 1;
            if (c != QLatin1Char('\n') && i + 2 + width < n && menuText[i + 2 + width] == QLatin1Char(')')) {
                // This lands on the ')' and the loop's own step passes it. For "開く(&O)..." i goes
                // from 2 to 5, then to 6, which leaves "開く..." for the step below.
                i += 2 + width;
                continue;
            }
        }
        tip.append(menuText[i]);
    }
    // A closing "..." or "…", before a final line break if there is one.
    const qsizetype end = tip.endsWith(QLatin1Char('\n')) ? tip.size() - 1 : tip.size();
    // The dots go from before the line break: "abc...\n" has end 6, so three characters are
    // removed at 3, and the trim takes the break that remains.
    if (QStringView(tip).left(end).endsWith(QStringLiteral("...")))
        tip.remove(end - 3, 3);
    else if (QStringView(tip).left(end).endsWith(QChar(0x2026)))
        tip.remove(end - 1, 1);
    // This has to come after the loop above, which knows a mnemonic by its '&'. Here "&File"
    // becomes "File".
    tip.remove(QLatin1Char('&'));
    return tip.trimmed();
}

// Sources in order of rank: the part of the command's string after its line break, the fixed tip,
// the menu text.
QString ToolBarTip(int commandId, const QString& menuText)
{
    const QString text = KvLoadString(commandId);
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    // A string that ends with its line break has no tip part and falls through to the next source.
    if (nl >= 0 && nl + 1 < text.size())
        return text.mid(nl + 1);
    if (const QString fixed = FixedTip(commandId); !fixed.isEmpty())
        return fixed;
    return MenuTextAsTip(menuText);
}

QString OptionalButtonLabel(int commandId, const QStringList& filterNames, const QStringList& toolNames,
                            const QString& commandText)
{
    if (commandId >= kFilterFirst && commandId < kFilterFirst + 10) {
        const int i = commandId - kFilterFirst;
        // Slots count from 0 but are shown from 1, so kFilterFirst with the name "A" gives
        // "フィルタ1(A)". The name is put in last, so a "%1" inside it is not taken for a place
        // marker.
        return i < filterNames.size() ? QStringLiteral("フィルタ%1(%2)").arg(i + 1).arg(filterNames[i]) : QString();
    }
    if (commandId >= kExternalToolFirst && commandId < kExternalToolFirst + 3) {
        const int i = commandId - kExternalToolFirst;
        return i < toolNames.size() ? QStringLiteral("ツール%1(%2)").arg(i + 1).arg(toolNames[i]) : QString();
    }
    // The fixed text is asked first here, ahead of the command's own string, which is the reverse
    // of the order in ToolBarTip.
    if (const QString fixed = FixedTip(commandId); !fixed.isEmpty())
        return fixed;
    return ToolBarTip(commandId, commandText);
}

// The order is the one in which CreateMainFrameBars docks the bars. Null entries, as MainFrameBars
// leaves for bars it cannot find, are skipped.
std::vector<QToolBar*> KvMainFrameBars::Docked() const
{
    std::vector<QToolBar*> out;
    for (QToolBar* bar : std::initializer_list<QToolBar*>{file, edit, main, view, draw1, draw2}) {
        if (bar)
            out.push_back(bar);
    }
    return out;
}

namespace {

// The registry's action for a button, with its image and tips. A tip made from the
// menu text follows that text, which the menus may give after the bars are made.
QAction* ButtonAction(KvCommandRegistry& registry, int id)
{
    QAction* action = registry.Action(id);
    action->setIcon(ToolbarIcon(id));
    const QString text = KvLoadString(id);
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    // Captures by value, because the lambda stays connected to the action after this function has
    // returned.
    auto apply = [action, id, text, nl] {
        const QString tip = ToolBarTip(id, action->text());
        // Setting a tip emits changed, which runs this lambda again when it is connected; the
        // comparisons make that second run find nothing to set, so it ends there. An empty tip
        // leaves the present one standing.
        if (!tip.isEmpty() && action->toolTip() != tip)
            action->setToolTip(tip);
        // The status text is the part before the line break: "Saves the file\nSave" gives the
        // status "Saves the file" and the tip "Save". With no such part the tip serves for both.
        const QString status = nl > 0 ? text.left(nl) : tip;
        if (action->statusTip() != status)
            action->setStatusTip(status);
    };
    apply();
    // The property on the action prevents a second connection when the same action is asked for
    // again. A string with a line break needs no connection, as its tip does not come from the
    // menu text.
    if (nl < 0 && !action->property("kvTipFollowsText").toBool()) {
        action->setProperty("kvTipFollowsText", true);
        QObject::connect(action, &QAction::changed, action, apply);
    }
    return action;
}

void FillBar(KvToolBar& bar, KvCommandRegistry& registry)
{
    const std::vector<int> optional = OptionalToolBarButtons(bar.WindowId());
    // Starting as true drops a separator at the head of the list; later it merges neighbouring
    // ones into one.
    bool lastWasSeparator = true;
    for (const int id : ToolBarButtons(bar.WindowId())) {
        if (id == 0) {
            if (!lastWasSeparator)
                bar.addSeparator();
            lastWasSeparator = true;
            continue;
        }
        if (id == kZoomControlsMark) {
            // The mark has an effect only on the view bar; on another kind of bar the cast gives
            // null and no controls are added.
            if (auto* view = qobject_cast<CViewToolBar*>(&bar))
                view->AddZoomControls(nullptr);
            lastWasSeparator = false;
            continue;
        }
        // The buttons shown only on request stand in their places, hidden.
        if (std::find(optional.begin(), optional.end(), id) != optional.end()) {
            // A hidden button counts as a button for the separators, so those beside it are made
            // now and are there when it is shown.
            bar.AddOptionalButton(ButtonAction(registry, id));
            lastWasSeparator = false;
            continue;
        }
        bar.addAction(ButtonAction(registry, id));
        lastWasSeparator = false;
    }
    // A trailing separator would stand alone.
    const QList<QAction*> actions = bar.actions();
    if (!actions.isEmpty() && actions.back()->isSeparator())
        bar.removeAction(actions.back());
    bar.TidySeparators();
}

// The frame is the parent and so owns the bar. The object name must stay the plain window id,
// because MainFrameBars looks it up, and Qt's saving and restoring of window state also goes by
// it.
template <class Bar>
Bar* MakeBar(QMainWindow& frame, int windowId, int titleId, KvCommandRegistry& registry, int iconSize)
{
    auto* bar = new Bar(KvLoadString(titleId), &frame);
    bar->setObjectName(QString::number(windowId));
    bar->setIconSize(QSize(iconSize, iconSize));
    FillBar(*bar, registry);
    return bar;
}

// One builder serves the menus of every frame. The menus read it only when they open, so it may be
// set before or after the bars are made.
std::function<void(int, QMenu*)>& CharacterMenuBuilder()
{
    static std::function<void(int, QMenu*)> builder;
    return builder;
}

// The character menus of the view bar: their items are built as they drop down.
void AddCharacterMenu(CViewToolBar& bar, int id)
{
    QToolButton* button = bar.ButtonOf(id);
    if (!button)
        return;
    auto* menu = new QMenu(button);
    menu->setObjectName(id == kViewOtherNew ? QStringLiteral("385") : QStringLiteral("384"));
    if (id == kViewOtherNew)
        menu->setTitle(QStringLiteral("表示文字選択"));
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, id] {
        // An exception must not pass through Qt's signal delivery. A half-filled menu is cleared,
        // and the disabled "（なし）" item below takes its place.
        try {
            menu->clear();
            // Calling an empty std::function would throw, so an unset builder is tested for first.
            if (CharacterMenuBuilder())
                CharacterMenuBuilder()(id, menu);
        } catch (...) {
            menu->clear();
        }
        if (menu->actions().isEmpty()) {
            QAction* none = menu->addAction(QStringLiteral("（なし）"));
            none->setObjectName(QString::number(kCodeListNone));
            none->setEnabled(false);
        }
    });
    button->setMenu(menu);
    // In this mode only the arrow opens the menu; a click on the button itself still runs the
    // command.
    button->setPopupMode(QToolButton::MenuButtonPopup);
}

CSubToolBar* MakeSubBar(QMainWindow& frame, int windowId, KvCommandRegistry& registry, int iconSize)
{
    auto* sub = new CSubToolBar(&frame);
    sub->setObjectName(QString::number(windowId));
    // The buttons are a little larger than their images: 16-pixel icons give buttons of 24 by 22.
    sub->SetButtonSize(QSize(iconSize + 8, iconSize + 6));
    for (const int id : ToolBarButtons(windowId))
        sub->AddCommand(ButtonAction(registry, id));
    sub->SetColumns(4);
    // The palette stays out of sight until ShowToolDropDown floats it.
    sub->hide();
    return sub;
}

} // namespace

KvMainFrameBars CreateMainFrameBars(QMainWindow& frame, KvCommandRegistry& registry, int buttonSizeKind)
{
    const int iconSize = ToolbarImageSize(buttonSizeKind);
    KvMainFrameBars bars;
    // The file, edit and main bars share the top row in that order; the view bar takes
    // the next row; both drawing bars stand at the left edge.
    bars.file = MakeBar<CFileToolBar>(frame, kvcmd::kIdwFileToolBar, kIdsFileToolBar, registry, iconSize);
    bars.edit = MakeBar<CEditToolBar>(frame, kvcmd::kIdwEditToolBar, kIdsEditToolBar, registry, iconSize);
    bars.main = MakeBar<CMainToolBar>(frame, kvcmd::kIdwMainToolBar, kIdsMainToolBar, registry, iconSize);
    bars.view = MakeBar<CViewToolBar>(frame, kvcmd::kIdwViewToolBar, kIdsViewToolBar, registry, iconSize);
    bars.draw1 = MakeBar<CKVToolBar>(frame, kvcmd::kIdwDrawToolBar1, kIdsDrawToolBar1, registry, iconSize);
    bars.draw2 = MakeBar<CRetouchToolBar>(frame, kvcmd::kIdwDrawToolBar2, kIdsDrawToolBar2, registry, iconSize);
    frame.addToolBar(Qt::TopToolBarArea, bars.file);
    frame.addToolBar(Qt::TopToolBarArea, bars.edit);
    frame.addToolBar(Qt::TopToolBarArea, bars.main);
    // The break must come between the main and the view bar, since bars added after it start a new
    // row.
    frame.addToolBarBreak(Qt::TopToolBarArea);
    frame.addToolBar(Qt::TopToolBarArea, bars.view);
    frame.addToolBar(Qt::LeftToolBarArea, bars.draw1);
    frame.addToolBar(Qt::LeftToolBarArea, bars.draw2);
    // The menus hang on buttons that exist only once MakeBar has filled the view bar.
    AddCharacterMenu(*bars.view, kViewOtherNew);
    AddCharacterMenu(*bars.view, kViewOtherSame);

    bars.sub1 = MakeSubBar(frame, kvcmd::kIdwSubToolBar1, registry, iconSize);
    bars.sub2 = MakeSubBar(frame, kvcmd::kIdwSubToolBar2, registry, iconSize);
    // The drawing tools with a palette drop it down from their button's corner.
    std::vector<int> dropDowns;
    for (const KvToolInfo& tool : ToolTable()) {
        if (tool.palette && tool.button.barId == kvcmd::kIdwDrawToolBar1)
            dropDowns.push_back(tool.commandId);
    }
    bars.draw1->SetDropDownCommands(std::move(dropDowns));
    CSubToolBar* sub1 = bars.sub1;
    CSubToolBar* sub2 = bars.sub2;
    // Only the two palette pointers are captured, as ShowToolDropDown reads no other members of
    // the struct. The frame is the parent of the palettes and of the bar that holds this handler.
    bars.draw1->SetDropDown([sub1, sub2](int id, const QPoint& pos) {
        KvMainFrameBars b;
        b.sub1 = sub1;
        b.sub2 = sub2;
        ShowToolDropDown(b, id, pos);
    });

    bars.status = new CMeterStatusBar(&frame);
    frame.setStatusBar(bars.status);
    KvToolBar::SetMainFrame(&frame);
    return bars;
}

void SetCharacterMenuBuilder(std::function<void(int, QMenu*)> builder)
{
    CharacterMenuBuilder() = std::move(builder);
}

KvMainFrameBars MainFrameBars(const QMainWindow& frame)
{
    KvMainFrameBars bars;
    // Only direct children are searched, so a nested widget with the same number as its name is
    // not taken for a bar.
    auto find = [&frame](int id) { return frame.findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly); };
    bars.main = qobject_cast<CMainToolBar*>(find(kvcmd::kIdwMainToolBar));
    bars.file = qobject_cast<CFileToolBar*>(find(kvcmd::kIdwFileToolBar));
    bars.edit = qobject_cast<CEditToolBar*>(find(kvcmd::kIdwEditToolBar));
    bars.view = qobject_cast<CViewToolBar*>(find(kvcmd::kIdwViewToolBar));
    bars.draw1 = qobject_cast<CKVToolBar*>(find(kvcmd::kIdwDrawToolBar1));
    bars.draw2 = qobject_cast<CRetouchToolBar*>(find(kvcmd::kIdwDrawToolBar2));
    bars.sub1 = qobject_cast<CSubToolBar*>(find(kvcmd::kIdwSubToolBar1));
    bars.sub2 = qobject_cast<CSubToolBar*>(find(kvcmd::kIdwSubToolBar2));
    // QMainWindow makes a plain status bar when it has none; the cast turns that into null, like a
    // bar that was not found.
    bars.status = qobject_cast<CMeterStatusBar*>(frame.statusBar());
    return bars;
}

void ShowToolDropDown(const KvMainFrameBars& bars, int commandId, const QPoint& globalPos)
{
    // The command runs first and for every id; the palette follows only if the command belongs to
    // a tool with one of the two palettes.
    CommandRouter().Execute(commandId);
    const KvToolInfo* tool = ToolOfCommand(commandId);
    const int paletteId = tool && tool->palette ? tool->palette->windowId : 0;
    CSubToolBar* sub = paletteId == kvcmd::kIdwSubToolBar1   ? bars.sub1
                       : paletteId == kvcmd::kIdwSubToolBar2 ? bars.sub2
                                                              : nullptr;
    if (sub)
        sub->FloatAt(globalPos);
}

namespace {

CKanvelView* ActiveOutlineView(CMainFrame& frame)
{
    return frame.m_pOutlineDoc ? frame.ActiveOutlineView() : nullptr;
}

// Returns 0 only when no font is open, which the callers use as that test. An open font with a
// units-per-em of 0 or less counts as 256, so divisions by it stay possible.
int CurrentUnitsPerEm(const CMainFrame& frame)
{
    if (!frame.m_pOutlineDoc)
        return 0;
    const int em = frame.m_pOutlineDoc->m_head.unitsPerEm;
    return em > 0 ? em : 256;
}

} // namespace

void ConnectZoomControls(CMainFrame& frame, KvCommandRegistry& registry)
{
    KvMainFrameBars bars = MainFrameBars(frame);
    if (!bars.view || !bars.status)
        return;
    // The handlers below hold this plain pointer. The connections name the frame as context and so
    // end with it.
    CMainFrame* f = &frame;
    bars.status->SetUnitsPerEmSource([f] { return CurrentUnitsPerEm(*f); });
    // Every zoom control runs its command (the document's zoom commands), so that the
    // zoom, its history and the fit flag change one way, and a failure is reported.
    bars.status->SetZoomApplier([](int zoom, bool record, double) {
        // Execute takes only the command id, so the zoom and the record flag have to be left with
        // KvViewCommands beforehand.
        KvViewCommands::SetSliderRequest(zoom, record);
        CommandRouter().Execute(kZoomSlider);
    });
    CSliderButton::SetNotifier({});
    // Once the zoom is applied the keyboard goes back to the edit window: a box that
    // kept the focus would stay "busy" and go on showing the zoom typed into it.
    QObject::connect(bars.view->Combo(), &CToolBarComboBoxButton::chosen, &frame, [f](const QString&) {
        CommandRouter().Execute(kZoomCombo);
        if (CKanvelView* view = ActiveOutlineView(*f))
            view->setFocus(Qt::OtherFocusReason);
    });
    QObject::connect(bars.status, &CMeterStatusBar::zoomLabelClicked, &frame, [f] {
        KvMainFrameBars b = MainFrameBars(*f);
        // With an outline view there is also an open font, so the units-per-em passed on is above
        // 0.
        if (b.status && ActiveOutlineView(*f))
            KvViewCommands::ShowZoomList(f, b.status->GetZoomLabelBottomLeft(), CurrentUnitsPerEm(*f));
    });

    // The last units-per-em seen, kept between runs of the handler. It starts at 0, so the first
    // font opened, say with 1000, refreshes the zoom list, and later runs do so only when the
    // value changes.
    auto lastEm = std::make_shared<int>(0);
    QObject::connect(&registry, &KvCommandRegistry::updated, &frame, [f, lastEm] {
        try {
            KvMainFrameBars b = MainFrameBars(*f);
            if (!b.view || !b.status)
                return;
            const int em = CurrentUnitsPerEm(*f);
            CKanvelView* view = ActiveOutlineView(*f);
            const bool enabled = em > 0 && view;
            b.view->Slider()->setEnabled(enabled);
            b.view->Combo()->setEnabled(enabled);
            b.status->EnableZoomSlider(enabled);
            if (em != *lastEm) {
                CViewToolBar::RefreshZoomCombo();
                *lastEm = em;
            }
            // Without a font the controls are already disabled above, and their last values are
            // left standing.
            if (em <= 0)
                return;
            // The small addition guards against rounding before the cut to int: 1.15 * 100 is
            // 114.99999999999999 in double and would give 114, not 115. No view gives -1, and the
            // status bar then keeps its percentage.
            const int percent = view ? int(view->Zoom() * 100 + 0.000001) : -1;
            b.view->UpdateZoom(em, percent);
            if (percent >= 0)
                b.status->SetZoomPercent(percent);
        } catch (...) {
        }
    });
}

void InstallMainFrameBars(CMainFrame& frame, KvCommandRegistry* registry, int buttonSizeKind)
{
    // A caller without a registry gets a new one built on the shared command router.
    if (!registry)
        registry = new KvCommandRegistry(CommandRouter(), &frame);
    // The returned struct is not needed: ConnectZoomControls finds the bars by their object names.
    CreateMainFrameBars(frame, *registry, buttonSizeKind);
    ConnectZoomControls(frame, *registry);
}
