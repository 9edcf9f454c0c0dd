// Every dialog of the program, on every page of its sheet or wizard: a label whose text
// has a mnemonic ("&" before a letter) names the field it labels, that field takes the
// focus, and Alt with the letter gives it the focus. A label without its field shows
// the "&" as it is and its Alt+letter types the letter into whatever field has the
// focus. And every ヘルプ button, on every page, can be pressed and opens the
// dialog's own help topic through the program's one help viewer.
//
// The dialogs are found in the sources, not listed by hand: every class in src/ that
// derives, directly or through the program's own bases, from one of Qt's dialog or
// wizard-page classes must be built by the walk below (a class some other dialog
// class derives from is built through that one). A new dialog class therefore fails
// here until the walk builds it, and so does a dialog made in place from Qt's own
// classes (a QDialog or QInputDialog of a function's own), which the walk cannot reach.

#include "builtmanual.h"
#include "fakehost.h"
#include "fakedocumentframe.h"
#include "labelmnemonics.h"
#include "sourcetexts.h"
#include "testenv.h"
#include "testfiles.h"
#include "testfontbuilder.h"

#include "../editview/print/fakeprintfont.h"

#include "automation/macrodialogs.h"
#include "bitmap/bmpdialogs.h"
#include "bitmap/embeddedbitmapview.h"
#include "chartable/bushurelationshipwnd.h"
#include "chartable/chartablesettingsdlg.h"
#include "chartable/glyphpreviewdlgs.h"
#include "chartable/maketabletextdlg.h"
#include "commands/charinfosheet.h"
#include "commands/fontimportdlg.h"
#include "commands/fontinfosheet.h"
#include "commands/importnameglyphdlg.h"
#include "commands/newfontwizard.h"
#include "commands/optionsheet.h"
#include "commands/pointdialogs.h"
#include "document/kanveldoc.h"
#include "editview/guidelinedlg.h"
#include "editview/printdlg.h"
#include "editview/printpainter.h"
#include "editview/printpreview.h"
#include "editview/shapesizedlg.h"
#include "editview/transformdlg.h"
#include "plugins/bold/filtersettingsdialog.h"
#include "framework/commandids.h"
#include "framework/dialogbuttons.h"
#include "framework/smallfontdialogs.h"
#include "interchange/csvfiledialog.h"
#include "interchange/importbmpfiledialog.h"
#include "interchange/importemffiledlg.h"
#include "interchange/importfolderpickerdialog.h"
#include "interchange/webfontfiledialog.h"
#include "shell/aboutdlg.h"
#include "shell/backbmpfiledlg.h"
#include "shell/filecopydlg.h"
#include "shell/helpwindow.h"
#include "shell/mainframe.h"
#include "shell/linkgaijidlg.h"
#include "shell/makemiddlefiledlg.h"
#include "shell/progressdlg.h"
#include "shell/selectchardlg.h"
#include "shell/selectgaijicodedlg.h"
#include "shell/selectinstalleddlg.h"
#include "shell/syncpeers.h"
#include "shell/validateprogressdlg.h"
#include "shell/windowmanagerdlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWizard>

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <typeinfo>

namespace {

// ---------------------------------------------------------------------------
// The dialog classes of the sources

// Qt's classes a dialog of the program is made from.
const std::set<QString> kQtDialogClasses = {
    QStringLiteral("QDialog"),         QStringLiteral("QWizard"),         QStringLiteral("QWizardPage"),
    QStringLiteral("QFileDialog"),     QStringLiteral("QMessageBox"),     QStringLiteral("QInputDialog"),
    QStringLiteral("QProgressDialog"), QStringLiteral("QColorDialog"),    QStringLiteral("QFontDialog"),
    QStringLiteral("QErrorMessage"),   QStringLiteral("QPrintDialog"),    QStringLiteral("QPageSetupDialog"),
    QStringLiteral("QPrintPreviewDialog")};

struct SourceDialogs {
    std::map<QString, QString> classes;   // dialog class -> the file declaring it
    std::set<QString> bases;              // those another dialog class derives from
    QStringList madeInPlace;              // "file: text" of Qt dialogs made without a class
};

SourceDialogs FindSourceDialogs()
{
    static const QRegularExpression declaration(
        QStringLiteral("\\b(?:class|struct)\\s+(?:[A-Z_]+\\s+)?(\\w+)\\s*(?:final\\s*)?:\\s*([^{;]*)\\{"));
    static const QRegularExpression inPlace(
        QStringLiteral("(?:\\bnew\\s+Q(?:Dialog|Wizard|InputDialog|ProgressDialog)\\s*[({])"
                       "|(?:\\bQ(?:Dialog|Wizard|InputDialog|ProgressDialog)\\s+\\w+\\s*[({;])"
                       "|(?:\\bQInputDialog::get)"));
    std::map<QString, std::set<QString>> basesOf;
    std::map<QString, QString> fileOf;
    SourceDialogs found;
    const QString src = sourcetexts::ProgramSourceDir();
    for (const QString& path : sourcetexts::ProgramSources()) {
        const QString text = sourcetexts::WithoutComments(path);
        const QString relative = path.mid(src.size() + 1);
        for (const QRegularExpressionMatch& m : declaration.globalMatch(text)) {
            std::set<QString>& bases = basesOf[m.captured(1)];
            fileOf[m.captured(1)] = relative;
            for (QString base : m.captured(2).split(QLatin1Char(','))) {
                base.remove(QRegularExpression(QStringLiteral("<.*>")));
                const QStringList words = base.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
                if (!words.isEmpty())
                    bases.insert(words.last().section(QStringLiteral("::"), -1));
            }
        }
        for (const QRegularExpressionMatch& m : inPlace.globalMatch(text))
            found.madeInPlace << relative + QStringLiteral(": ") + m.captured(0);
    }
    // Derived, directly or not, from one of Qt's dialog classes.
    std::set<QString> dialogs = kQtDialogClasses;
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [name, bases] : basesOf) {
            if (dialogs.count(name))
                continue;
            for (const QString& base : bases) {
                if (dialogs.count(base)) {
                    dialogs.insert(name);
                    grew = true;
                    break;
                }
            }
        }
    }
    for (const QString& name : dialogs) {
        if (kQtDialogClasses.count(name))
            continue;
        found.classes[name] = fileOf[name];
        for (const QString& base : basesOf[name])
            if (!kQtDialogClasses.count(base))
                found.bases.insert(base);
    }
    return found;
}

// ---------------------------------------------------------------------------
// The walk

// The class of an object as its own type says, without namespaces.
QString ClassName(const QObject* object)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(*object).name(), nullptr, nullptr, &status);
    QString name = status == 0 && demangled ? QString::fromLatin1(demangled) : QString::fromLatin1(typeid(*object).name());
    std::free(demangled);
    return name.section(QStringLiteral("::"), -1);
}

// The widget a label's buddy hands the focus to.
QWidget* FocusTarget(QWidget* buddy)
{
    QWidget* target = buddy;
    while (target && target->focusProxy())
        target = target->focusProxy();
    return target;
}

// Shows each page of a shown dialog in turn: every page of a wizard, every tab of a
// sheet, or the dialog itself when it has neither; onPage gets the page (the dialog
// itself when it has none).
void ForEachPage(QWidget& dialog, const std::function<void(QWidget* page)>& onPage)
{
    if (auto* wizard = qobject_cast<QWizard*>(&dialog)) {
        for (const int id : wizard->pageIds()) {
            wizard->setStartId(id);
            wizard->restart();
            QApplication::processEvents();
            onPage(wizard->currentPage());
        }
        return;
    }
    const QList<QTabWidget*> tabs = dialog.findChildren<QTabWidget*>();
    if (tabs.isEmpty()) {
        onPage(&dialog);
        return;
    }
    for (QTabWidget* tab : tabs) {
        for (int i = 0; i < tab->count(); ++i) {
            tab->setCurrentIndex(i);
            QApplication::processEvents();
            onPage(tab->currentWidget());
        }
    }
}

class DialogWalk {
public:
    // Checks every label of the dialog and every page of it; the dialog's class and
    // its widgets' classes count as built.
    void Walk(QWidget& dialog)
    {
        const QString name = ClassName(&dialog);
        m_built.insert(name);
        for (const QWidget* w : dialog.findChildren<QWidget*>())
            m_built.insert(ClassName(w));
        // Labels of every page, shown or not.
        for (const QString& text : testlabels::LabelsShowingTheirAmpersand(dialog))
            m_faults << QStringLiteral("%1: \"%2\" has no field").arg(name, text);
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (!testlabels::HasMnemonic(*label) || !label->buddy())
                continue;
            // The label gives the focus to a buddy that takes it, which may hand it on.
            const bool takesFocus = label->buddy()->focusPolicy() != Qt::NoFocus
                                    && FocusTarget(label->buddy())->focusPolicy() != Qt::NoFocus;
            if (!takesFocus)
                m_faults << QStringLiteral("%1: the field of \"%2\" takes no focus").arg(name, label->text());
        }

        // Alt+letter on each page as it shows.
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        if (!QTest::qWaitForWindowActive(&dialog)) {
            m_faults << QStringLiteral("%1: the dialog did not become active").arg(name);
            return;
        }
        ForEachPage(dialog, [&](QWidget*) { PressMnemonics(dialog, name); });
        dialog.hide();
    }

    const std::set<QString>& Built() const { return m_built; }
    const QStringList& Faults() const { return m_faults; }

private:
    // Each shown label's Alt+letter, pressed until its field has the focus: a letter
    // several controls share moves the focus from one to the next at each press.
    void PressMnemonics(QWidget& dialog, const QString& name)
    {
        QApplication::processEvents();
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (!testlabels::HasMnemonic(*label) || !label->buddy() || !label->isVisibleTo(&dialog))
                continue;
            QWidget* target = FocusTarget(label->buddy());
            if (!target->isEnabled() || !target->isVisibleTo(&dialog) || target->focusPolicy() == Qt::NoFocus)
                continue;
            const QKeySequence keys = QKeySequence::mnemonic(label->text());
            if (keys.isEmpty())
                continue;
            if (QApplication::focusWidget() == target)
                target->clearFocus();
            bool reached = false;
            for (int press = 0; press < 4 && !reached; ++press) {
                QWidget* receiver = QApplication::focusWidget() ? QApplication::focusWidget() : &dialog;
                QTest::keyClick(receiver, keys[0].key(), keys[0].keyboardModifiers());
                reached = QApplication::focusWidget() == target;
            }
            if (!reached)
                m_faults << QStringLiteral("%1: %2 does not reach the field of \"%3\"")
                                .arg(name, keys.toString(), label->text());
        }
    }

    std::set<QString> m_built;
    QStringList m_faults;
};

// Presses every ヘルプ of a dialog on each of its pages, as a user would, with a
// viewer installed that records the topics it is asked for. A ヘルプ is a button
// named by the help command, one in a button box's help role, or one whose text says
// ヘルプ; each must be enabled and open its dialog's own topic through the viewer. F1
// on each page of a dialog with a ヘルプ must open the same topic.
class HelpWalk {
public:
    HelpWalk()
    {
        SetHelpViewer(&m_viewerOwner, [this](uint32_t topic) {
            m_asked.push_back(topic);
            m_topics.insert(topic);
        });
    }
    ~HelpWalk() { SetHelpViewer(nullptr, {}); }

    void Walk(QWidget& dialog)
    {
        const QString name = ClassName(&dialog);
        dialog.show();
        ForEachPage(dialog, [&](QWidget* page) {
            int pressed = 0;
            for (QAbstractButton* button : HelpButtons(dialog)) {
                if (!button->isVisible())
                    continue;
                ++m_nPressed;
                if (!button->isEnabled()) {
                    m_faults << QStringLiteral("%1: ヘルプ is disabled").arg(name);
                    continue;
                }
                m_asked.clear();
                QTest::mouseClick(button, Qt::LeftButton);
                const uint32_t topic = ExpectedTopic(name, *page, dialog);
                if (m_asked != std::vector<uint32_t>{topic})
                    m_faults << QStringLiteral("%1: ヘルプ asks for %2 instead of the topic 0x%3")
                                    .arg(name, Topics(m_asked), QString::number(topic, 16));
                if (!dialog.isVisible())
                    m_faults << QStringLiteral("%1: ヘルプ closed the dialog").arg(name);
                ++pressed;
            }
            if (pressed > 0)
                PressF1(name, *page, dialog);
        });
        dialog.hide();
    }

    const QStringList& Faults() const { return m_faults; }
    int Pressed() const { return m_nPressed; }
    int PressedF1() const { return m_nPressedF1; }
    // Every topic asked for by the buttons pressed.
    const std::set<uint32_t>& Topics() const { return m_topics; }

private:
    // F1 on the page does what the dialog's ヘルプ does.
    void PressF1(const QString& name, QWidget& page, QWidget& dialog)
    {
        ++m_nPressedF1;
        m_asked.clear();
        QTest::keyClick(&page, Qt::Key_F1);
        QApplication::processEvents();
        const uint32_t topic = ExpectedTopic(name, page, dialog);
        if (m_asked != std::vector<uint32_t>{topic})
            m_faults << QStringLiteral("%1: F1 asks for %2 instead of the topic 0x%3")
                            .arg(name, Topics(m_asked), QString::number(topic, 16));
    }

    static std::vector<QAbstractButton*> HelpButtons(QWidget& dialog)
    {
        std::vector<QAbstractButton*> found;
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
            auto* box = qobject_cast<QDialogButtonBox*>(button->parentWidget());
            const bool help = button->objectName() == QString::number(kvcmd::kHelp)
                              || (box && box->buttonRole(button) == QDialogButtonBox::HelpRole)
                              || button->text().remove(QLatin1Char('&')).startsWith(QStringLiteral("ヘルプ"));
            if (help)
                found.push_back(button);
        }
        return found;
    }

    // The topic of a dialog is 0x20000 plus its resource number (its object name, or
    // that of the page shown); the window list's is that of the command that opens it.
    static uint32_t ExpectedTopic(const QString& name, const QWidget& page, const QWidget& dialog)
    {
        if (name == QStringLiteral("CMyWindowsManagerDialog"))
            return 0x10000u + uint32_t(kvcmd::kWindowList);
        bool numbered = false;
        const int id = page.objectName().toInt(&numbered);
        return DialogHelpContext(numbered ? id : dialog.objectName().toInt());
    }

    static QString Topics(const std::vector<uint32_t>& topics)
    {
        if (topics.empty())
            return QStringLiteral("nothing");
        QStringList texts;
        for (const uint32_t t : topics)
            texts << QStringLiteral("0x%1").arg(t, 0, 16);
        return texts.join(QStringLiteral(", "));
    }

    QObject m_viewerOwner;
    std::vector<uint32_t> m_asked;
    std::set<uint32_t> m_topics;
    QStringList m_faults;
    int m_nPressed = 0;
    int m_nPressedF1 = 0;
};

// Gathers, on each page of a dialog as it shows, the mnemonic letter of every control
// the user can see (a button's or check box's own text, a group box's title, a tab's
// text, a label's for the field it names): one letter serves one control, else Alt
// with it only moves between them and clicks none.
class SharedLetterWalk {
public:
    void Walk(QWidget& dialog)
    {
        const QString name = ClassName(&dialog);
        dialog.show();
        ForEachPage(dialog, [&](QWidget*) {
            QApplication::processEvents();
            std::map<int, QStringList> byLetter;
            const auto add = [&](const QString& text) {
                const QKeySequence keys = QKeySequence::mnemonic(text);
                if (!keys.isEmpty())
                    byLetter[keys[0].toCombined()] << QStringLiteral("「%1」").arg(text);
            };
            for (QWidget* w : dialog.findChildren<QWidget*>()) {
                if (!w->isVisibleTo(&dialog))
                    continue;
                if (auto* button = qobject_cast<QAbstractButton*>(w))
                    add(button->text());
                else if (auto* box = qobject_cast<QGroupBox*>(w))
                    add(box->title());
                else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
                    add(label->text());
                else if (auto* tabs = qobject_cast<QTabBar*>(w))
                    for (int i = 0; i < tabs->count(); ++i)
                        add(tabs->tabText(i));
            }
            for (const auto& [key, texts] : byLetter) {
                if (texts.size() > 1)
                    m_faults << QStringLiteral("%1: %2 serves %3")
                                    .arg(name, QKeySequence(QKeyCombination::fromCombined(key)).toString(), texts.join(QStringLiteral(" and ")));
            }
        });
        dialog.hide();
        ++m_nWalked;
    }

    QStringList Faults() const
    {
        QStringList unique = m_faults;
        unique.removeDuplicates();
        return unique;
    }
    int Walked() const { return m_nWalked; }

private:
    QStringList m_faults;
    int m_nWalked = 0;
};

// ---------------------------------------------------------------------------
// Building every dialog

// A small font the dialogs that show a document's characters are given.
class SmallFont {
public:
    SmallFont()
    {
        m_opened = m_doc.OnOpenDocument(
            testfiles::WriteTempFile(testfont::ToQByteArray(testfont::BuildSfnt(testfont::MinimalFont(4)))));
    }
    bool Opened() const { return m_opened; }
    CKanvelDoc& Doc() { return m_doc; }

private:
    FakeDocumentFrame m_frame;
    CKanvelDoc m_doc;
    bool m_opened = false;
};

// What is done with each dialog the walk builds.
using DialogVisit = std::function<void(QWidget& dialog)>;

template <typename Dialog, typename... Args>
void Build(const DialogVisit& walk, Args&&... args)
{
    auto dialog = std::make_unique<Dialog>(std::forward<Args>(args)...);
    walk(*dialog);
}

void BuildEveryDialog(const DialogVisit& walk, CKanvelDoc& doc)
{
    // Bitmap editors.
    Build<CBmpOptionDlg>(walk);
    Build<CBmpRotateDlg>(walk);
    Build<CBmpExpandShearDlg>(walk);
    Build<CCampusSizeDlg>(walk);
    Build<CBmpFromOutlineDlg>(walk);
    Build<CEmbBmpWidth>(walk, 16u, 8u);

    // Macros.
    Build<CMacroDlg>(walk);
    Build<CNewMacroDlg>(walk);
    Build<CSetupMacroDlg>(walk, QStringLiteral("editor"), QStringLiteral("main"), QStringLiteral("Kanvel"));
    Build<CScriptErrMesDlg>(walk, QStringLiteral("error"));
    Build<CMesScriptControlDlg>(walk);

    // Character tables and previews.
    Build<CBushuRelationshipSetupDlg>(walk, KvRelationshipSettings{});
    Build<CSetCharTblSizeDlg>(walk, KvCharTableDlgValues{});
    Build<CGlyphPreview1CodeMultiSizeWakuPropertyDlg>(walk);
    Build<CGlyphPreview1SizeMultiCodeWakuPropertyDlg>(walk);
    Build<CPreviewSetupDlg>(walk);
    Build<CMakeTableTextFileDlg>(walk, QStringLiteral("list.txt"), KvCharListOptions{});

    // The document's commands.
    Build<COptionSheet>(walk, KvOptionValues{}, true);
    Build<CSetCharInfoSheet>(walk, KvCharInfoValues{}, true, true);
    Build<CAddSideBearingDlg>(walk, QStringLiteral("A"), QStringLiteral("B"));
    Build<CRefSideBearingDlg>(walk, QStringLiteral("name"), QStringLiteral("A"), QStringLiteral("B"));
    Build<CFontInfoSheet>(walk, KvFontInfoValues{}, 1000, KvFontInfoFlags{}, true);
    Build<CNameTableDlg>(walk, KvNameStrings{}, KvFontInfoFlags{});
    Build<CMetricsDetailDlg>(walk, KvMetricsDetail{}, 1000, KvFontInfoFlags{});
    Build<CFontImportDlg>(walk, QString());
    Build<CImportNameGlyphDlg>(walk, QStringLiteral("A"), QString());
    Build<CNewFontSheet>(walk, QString(), nullptr, 0);
    Build<CAddPointDlg>(walk, KvAddPointValues{});
    Build<CInputNumDlg>(walk, 10, 20);
    Build<CEditSetBoldThinDlg>(walk, 10);
    Build<CRoundDlg>(walk, 10);

    // The edit view's dialogs.
    Build<CGuideLinePropertyDlg>(walk, CGuideLine(), false);
    Build<CRectSizeDlg>(walk);
    Build<CCircleSizeDlg>(walk);
    Build<CSelectRangeRotateDlg>(walk);
    Build<CSelectRangeUpDownDlg>(walk);
    Build<CSelectRangeLeftRightDlg>(walk);
    Build<CSelectRangeCenterDlg>(walk);
    Build<CSelectRangeZoom>(walk);
    Build<CSelectRangeMove>(walk);
    KvPrintSettings print;
    Build<CPrintDlg>(walk, print, false, nullptr);
    {
        FakePrintFont font;   // no characters: an empty page
        const KvPrintPageFrame frame = ComputePrintPageFrame(print, {});
        const KvPrintLayout layout = BuildPrintLayout(print, font, frame);
        KvPrintPainter painter(print, font, layout, frame);
        Build<KvPrintPreviewDlg>(walk, painter, KvPrintPageSpan{1, 1}, KvPrinterMetrics{});
    }

    // Small font dialogs of the framework.
    Build<CFontNumberDlg>(walk, QStringList{QStringLiteral("Font A"), QStringLiteral("Font B")});
    KvLogFont logFont;
    Build<CFontNoSizeDlg>(walk, logFont);
    Build<CGaijiOptionDlg>(walk, 0);

    // File dialogs with their own options.
    Build<CCSVFileDialog>(walk, QStringLiteral("points.csv"), QStringLiteral("CSV (*.csv)"), QStringLiteral("csv"));
    Build<CImportBMPFileDialog>(walk, QStringList{QStringLiteral("BMP (*.bmp)")}, QStringLiteral("bmp"));
    Build<CImportEmfFileDlg>(walk, QStringLiteral("EMF (*.emf)"), QStringLiteral("emf"));
    Build<CImportFolderPickerDialog>(walk);
    Build<CWebFontFileDialog>(walk, QStringLiteral("webfont"));
    Build<CBackBMPFileDlg>(walk, true, QStringLiteral("bmp"), QString(), QStringLiteral("BMP (*.bmp)"));

    // The shell's dialogs.
    Build<CAboutDlg>(walk);
    Build<CFileCopyDlg>(walk, std::vector<DynamicMenuDef>{});
    Build<CSelectFilterDlg>(walk, QStringList{QStringLiteral("bold")}, 0);
    Build<CSelectLinkGaijiFileDlg>(walk, QStringList{QStringLiteral("Face")}, std::vector<KvEudcLink>{}, 0, 0, nullptr);
    Build<CMakeMiddleFileDlg>(walk);
    Build<CDlgProgress>(walk);
    Build<CValidateProgressDlg>(walk);
    Build<CFntSlctDlg>(walk, doc);
    Build<CSelectGaijiCodeDlg>(walk, doc);
    Build<CSelectInstalledDlg>(walk, std::vector<KvFontRow>{}, nullptr);
    Build<CSelectSynchroDlg>(walk);
    {
        QMdiArea area;
        Build<CMyWindowsManagerDialog>(walk, &area);
    }

    // The bold and slim filters' settings.
    const boldslim::FilterDialogLayout filter = {"太字の環境設定", "太字", "横方向に太くする量(&X)", "縦方向に太くする量(&Y)",
                                                 "太くなった分だけ全体にサイズを小さくする(&M)", 1005, 1006, 1000, 1007,
                                                 1004, 1008};
    Build<boldslim::FilterSettingsDialog>(walk, nullptr, filter, 32, boldslim::FilterDialogValues{}, false);
}

TEST(DialogMnemonics, EveryMnemonicLabelOfEveryDialogGivesItsFieldTheFocus)
{
    const SourceDialogs sources = FindSourceDialogs();
    ASSERT_GT(sources.classes.size(), 50u) << "the sources were not found under " << testenv::SourceDir().toStdString();
    EXPECT_TRUE(sources.madeInPlace.isEmpty())
        << "dialogs made in place of a class of their own, which the walk cannot build:\n"
        << sources.madeInPlace.join(QLatin1Char('\n')).toStdString();

    FakeHost host;
    SmallFont font;
    ASSERT_TRUE(font.Opened()) << host.Texts().join(QLatin1Char('\n')).toStdString();
    DialogWalk walk;
    BuildEveryDialog([&walk](QWidget& dialog) { walk.Walk(dialog); }, font.Doc());

    QStringList missed;
    for (const auto& [name, file] : sources.classes) {
        if (!walk.Built().count(name) && !sources.bases.count(name))
            missed << QStringLiteral("%1 (%2)").arg(name, file);
    }
    EXPECT_TRUE(missed.isEmpty()) << "dialog classes the walk does not build:\n"
                                  << missed.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(walk.Faults().isEmpty()) << walk.Faults().join(QLatin1Char('\n')).toStdString();
}

TEST(DialogMnemonics, NoLetterOfADialogServesTwoControls)
{
    FakeHost host;
    SmallFont font;
    ASSERT_TRUE(font.Opened()) << host.Texts().join(QLatin1Char('\n')).toStdString();
    SharedLetterWalk walk;
    BuildEveryDialog([&walk](QWidget& dialog) { walk.Walk(dialog); }, font.Doc());
    EXPECT_GT(walk.Walked(), 50);
    EXPECT_TRUE(walk.Faults().isEmpty()) << walk.Faults().join(QLatin1Char('\n')).toStdString();
}

// Every dialog built, every ヘルプ of it pressed, F1 pressed on each of its pages.
class DialogHelp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_font.Opened()) << m_host.Texts().join(QLatin1Char('\n')).toStdString();
        BuildEveryDialog([this](QWidget& dialog) { m_walk.Walk(dialog); }, m_font.Doc());
    }

    FakeHost m_host;
    SmallFont m_font;
    HelpWalk m_walk;
};

TEST_F(DialogHelp, EveryHelpButtonAndF1OfEveryDialogOpenItsTopic)
{
    EXPECT_GT(m_walk.Pressed(), 40) << "the walk found too few ヘルプ buttons to press";
    EXPECT_GT(m_walk.PressedF1(), 30) << "the walk pressed F1 in too few dialogs";
    EXPECT_TRUE(m_walk.Faults().isEmpty()) << m_walk.Faults().join(QLatin1Char('\n')).toStdString();
}

// The topics of the windows' own help commands, as the sources give them: a window's
// topic constant, or the topic of a command (0x10000 plus its id in commandids.h).
std::set<uint32_t> WindowHelpTopics()
{
    const QString src = sourcetexts::ProgramSourceDir();
    std::map<QString, int> commandIds;
    static const QRegularExpression commandId(QStringLiteral("constexpr int (k\\w+) = (\\d+);"));
    const QString ids = sourcetexts::WithoutComments(src + QStringLiteral("/framework/commandids.h"));
    for (const QRegularExpressionMatch& m : commandId.globalMatch(ids))
        commandIds.emplace(m.captured(1), m.captured(2).toInt());   // the first of a name
    static const QRegularExpression constant(QStringLiteral("kHelpContext\\s*=\\s*0x([0-9A-Fa-f]+)\\s*;"));
    static const QRegularExpression command(QStringLiteral("CommandHelpContext\\(\\s*(?:kvcmd::)?(k\\w+)\\s*\\)"));
    std::set<uint32_t> topics;
    for (const QString& path : sourcetexts::ProgramSources()) {
        const QString text = sourcetexts::WithoutComments(path);
        for (const QRegularExpressionMatch& m : constant.globalMatch(text))
            topics.insert(m.captured(1).toUInt(nullptr, 16));
        for (const QRegularExpressionMatch& m : command.globalMatch(text)) {
            const auto id = commandIds.find(m.captured(1));
            topics.insert(id == commandIds.end() ? 0xFFFFFFFFu : CommandHelpContext(id->second));
        }
    }
    return topics;
}

QString TopicAnchor(uint32_t topic)
{
    return QStringLiteral("hid-%1").arg(topic, 0, 16);
}

// Every topic the program can ask for (every ヘルプ of every dialog, every window's help
// command) has its own section in the manual the build makes, with something in it;
// the page is well-formed, its links land on its anchors, and the program's help
// window finds each topic's heading at the anchor it is opened at.
TEST_F(DialogHelp, EveryTopicTheProgramAsksForHasItsSectionInTheBuiltManual)
{
    std::set<uint32_t> topics = m_walk.Topics();
    // The synchronisation list has a second topic, for the sibling editor's windows.
    CSelectSynchroDlg sibling;
    sibling.m_nMode = 1;
    topics.insert(sibling.HelpContext());
    const std::set<uint32_t> windows = WindowHelpTopics();
    EXPECT_EQ(windows.count(0xFFFFFFFFu), 0u) << "a command's topic names a command commandids.h does not define";
    EXPECT_GE(windows.size(), 3u) << "the windows' help topics were not found in the sources";
    topics.insert(windows.begin(), windows.end());
    ASSERT_GT(topics.size(), 40u);

    const builtmanual::Manual manual = builtmanual::Read();
    ASSERT_TRUE(manual.error.isEmpty()) << manual.error.toStdString();
    ASSERT_FALSE(manual.anchors.empty());
    EXPECT_EQ(manual.anchors.front(), QStringLiteral("top")) << "the contents (topic 0) open the page at its top";

    QStringList missing, empty, unresolved;
    for (const uint32_t topic : topics) {
        if (!manual.sections.count(TopicAnchor(topic)))
            missing << TopicAnchor(topic);
    }
    for (const auto& [anchor, section] : manual.sections) {
        if (section.heading.isEmpty() || section.text.simplified().size() < 20)
            empty << anchor;
    }
    for (const QString& link : manual.links) {
        if (!manual.sections.count(link))
            unresolved << link;
    }
    EXPECT_TRUE(missing.isEmpty()) << "topics without a section: " << missing.join(u' ').toStdString();
    EXPECT_TRUE(empty.isEmpty()) << "sections without a heading or a text: " << empty.join(u' ').toStdString();
    EXPECT_TRUE(unresolved.isEmpty()) << "links to no anchor: " << unresolved.join(u' ').toStdString();

    // The help window, opened at each topic, is at that topic's heading.
    CHelpWindow window;
    QStringList misplaced;
    for (const uint32_t topic : topics) {
        window.ShowTopic(HelpUrl(builtmanual::ManualPath(), topic));
        const auto section = manual.sections.find(TopicAnchor(topic));
        if (window.Shown().fragment() != TopicAnchor(topic)
            || (section != manual.sections.end() && window.TopicHeading() != section->second.heading))
            misplaced << QStringLiteral("%1 shows \"%2\"").arg(TopicAnchor(topic), window.TopicHeading());
    }
    EXPECT_TRUE(misplaced.isEmpty()) << misplaced.join(u'\n').toStdString();
}

} // namespace

