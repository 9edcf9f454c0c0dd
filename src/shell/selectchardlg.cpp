/*
 * Asks the user for a character and opens it in an edit window, in two ways: by a typed character
 * or code, and by picking a user-defined character in a separate dialog. The two entry functions
 * fill a dialog's public fields, run it and read the same fields back. CFntSlctDlg checks the
 * entry with the rules of selectchar.h and stays open until it passes or the user cancels. The
 * code kind last used is kept in the document's preferences and the settings, while the vertical
 * choice is kept in memory.
 */
#include "shell/selectchardlg.h"

#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "document/documentframe.h"
#include "framework/commandids.h"
#include "framework/dialogbuttons.h"
#include "platform/host.h"
#include "platform/settingsstore.h"
#include "shell/childframe.h"
#include "shell/fontdocument.h"
#include "shell/mainframe.h"
#include "shell/outlinewindows.h"
#include "shell/selectchar.h"
#include "shell/selectgaijicodedlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CFntSlctDlg::CFntSlctDlg(const CKanvelDoc& doc, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_pEntry(new QComboBox(this)), m_pVertical(new QCheckBox(QStringLiteral("縦書き(&V)"), this)),
      m_pMethods(new QButtonGroup(this))
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("文字指定"));
    m_pEntry->setEditable(true);
    m_pEntry->setObjectName(QStringLiteral("1268"));
    // Enter must not add the typed text to the list, which LoadCodeList fills from the stored
    // codes.
    m_pEntry->setInsertPolicy(QComboBox::NoInsert);
    m_pVertical->setObjectName(QStringLiteral("1037"));
    auto* label = new QLabel(QStringLiteral("データ(&D):"), this);
    label->setBuddy(m_pEntry);

    auto* group = new QGroupBox(QStringLiteral("入力方法"), this);
    auto* groupLayout = new QVBoxLayout(group);
    const struct {
        int id;
        int method;
        const char* text;
    } radios[] = {{1005, 0, "文字(&C)"}, {1002, 1, "シフトJISコード(&S)"}, {1003, 2, "JISコード(&J)"}, {1004, 3, "Unicode(&U)"}};
    for (const auto& r : radios) {
        auto* button = new QRadioButton(QString::fromUtf8(r.text), group);
        button->setObjectName(QString::number(r.id));
        // The button's id is the input method itself, so idClicked and checkedId give a method
        // without a lookup.
        m_pMethods->addButton(button, r.method);
        groupLayout->addWidget(button);
    }
    // idClicked comes from a user's click and not from setChecked, which is why exec loads the
    // first list itself.
    connect(m_pMethods, &QButtonGroup::idClicked, this, [this](int method) {
        m_nInputMethod = method;
        LoadCodeList(method);
    });

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton(QStringLiteral("ヘルプ(&H)"), QDialogButtonBox::HelpRole);
    help->setObjectName(QString::number(kvcmd::kHelp));
    ConnectHelpButton(help, DialogHelpContext(kTemplateId));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* entryRow = new QHBoxLayout;
    entryRow->addWidget(label);
    entryRow->addWidget(m_pEntry, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(entryRow);
    layout->addWidget(m_pVertical);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

// The caller sets m_nInputMethod and m_bVertical beforehand; the widgets take their state from
// them here, not in the constructor.
int CFntSlctDlg::exec()
{
    // The method comes from a stored preference, so a number without a radio button is replaced by
    // the character method.
    if (m_nInputMethod < 0 || m_nInputMethod > 3)
        m_nInputMethod = kInputChar;
    if (QAbstractButton* button = m_pMethods->button(m_nInputMethod))
        button->setChecked(true);
    m_pVertical->setChecked(m_bVertical);
    // Vertical forms are a matter of Japanese fonts only.
    m_pVertical->setEnabled(m_doc.m_nFontKind == 0);
    LoadCodeList(m_nInputMethod);
    m_pEntry->setFocus();
    return QDialog::exec();
}

void CFntSlctDlg::LoadCodeList(int method)
{
    // Clearing and refilling an editable combo box changes its edit text, so the typed text is
    // saved and put back. Switching the method therefore keeps the entry.
    const QString typed = m_pEntry->currentText();
    m_pEntry->clear();
    m_pEntry->addItems(RecentCodeLabels(LoadRecentCodes(method), method));
    m_pEntry->setEditText(typed);
}

// Returning without calling QDialog::accept keeps the dialog open for another try. The method and
// direction fields are already updated by then, but the caller reads them only after acceptance.
void CFntSlctDlg::accept()
{
    const QString raw = m_pEntry->currentText();
    if (raw.isEmpty())
        return;
    // checkedId is -1 when no button is checked; the method then stays as it was.
    m_nInputMethod = m_pMethods->checkedId() < 0 ? m_nInputMethod : m_pMethods->checkedId();
    m_bVertical = m_pVertical->isChecked();
    const QString entry = PrepareCharInput(raw, m_nInputMethod);
    if (!IsValidCharInput(entry, m_nInputMethod)) {
        CurrentHost().MessageBox(QStringLiteral("入力データが不適当です。"), KvHost::Buttons::Ok, KvHost::Icon::Warning);
        return;
    }
    uint32_t code = 0, selector = 0;
    ParseCharInput(entry, m_nInputMethod, code, selector);
    // Asks for the keys held at this moment, not those of the last event handled. Shift, Ctrl and
    // Alt must all be down to relax the vertical check.
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    const bool allHeld = held.testFlag(Qt::ShiftModifier) && held.testFlag(Qt::ControlModifier)
                         && held.testFlag(Qt::AltModifier);
    if (!CharExistsInFont(m_doc, code, selector, m_nInputMethod, m_bVertical, allHeld)) {
        CurrentHost().MessageBox(QStringLiteral("ファイルに存在しない文字です。"), KvHost::Buttons::Ok,
                                 KvHost::Icon::Warning);
        return;
    }
    // The code is handed over and recorded after both checks, so a refused entry never reaches the
    // histories.
    m_nCode = code;
    m_nSelector = selector;
    SaveCharHistory(m_nInputMethod, code, selector, m_bVertical);
    QDialog::accept();
}

namespace {

// The chooser's vertical choice lasts as long as the program (one font per instance).
bool& LastVerticalChoice()
{
    static bool vertical = false;
    return vertical;
}

}   // namespace

void SelectCharToEdit(KvFontDocument& document, bool newWindow, QWidget* parent)
{
    CKanvelDoc& doc = document.Doc();
    CFntSlctDlg dialog(doc, parent);
    dialog.m_nInputMethod = doc.m_prefs.nFntSlctDlgCodeKind;
    dialog.m_bVertical = LastVerticalChoice();
    // On cancel the preference, the stored setting and the vertical choice all stay as they were.
    if (dialog.exec() != QDialog::Accepted)
        return;
    doc.m_prefs.nFntSlctDlgCodeKind = dialog.m_nInputMethod;
    LastVerticalChoice() = dialog.m_bVertical;
    RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("nFntSlctDlgCodeKind"), uint32_t(dialog.m_nInputMethod));
    // The input method's number is passed on as the code kind, so the code is not converted first.
    OpenCharInEditor(document, newWindow,
                     {int32_t(dialog.m_nCode), int32_t(dialog.m_nSelector), dialog.m_nInputMethod, dialog.m_bVertical});
}

QString GaijiDisplayFace()
{
    KvDocumentFrame& frame = CurrentDocumentFrame();
    const QString linked = frame.EudcDisplayName();
    // Any other name is used as it is, with a fixed face standing in for an empty one. This
    // particular name makes the frame choose a typeface, and the same fixed face is used if that
    // comes back empty.
    if (linked != QStringLiteral("Windows標準"))
        return linked.isEmpty() ? QStringLiteral("ＭＳ Ｐゴシック") : linked;
    const QString chosen = frame.ChooseTypefaceForEudcLink();
    return chosen.isEmpty() ? QStringLiteral("ＭＳ Ｐゴシック") : chosen;
}

void SelectGaijiCharToEdit(KvFontDocument& document, bool newWindow, QWidget* parent)
{
    CKanvelDoc& doc = document.Doc();
    // Comes before the search for an active view, so it runs even when the function then returns
    // without a dialog.
    doc.CommitViewGlyph(CKanvelDoc::kNoViewIndex);
    CChildFrame* frame = ActiveOutlineFrameOf(document);
    if (!frame || !frame->GetActiveOutlineView())
        return;
    const bool unicode = doc.m_prefs.nSelectGaijiCodeDlgCodeKind != 0;
    const CCharData& c = frame->GetActiveOutlineView()->CurrentChar();
    // The dialog starts at the character being edited, converted to the code kind it will show.
    // The value is kept to tell later whether another code was picked.
    const uint32_t initial = unicode ? doc.CodeToUnicode(uint32_t(c.m_nCode), c.m_nCodeType, doc.m_nFontKind)
                                     : doc.CodeToShiftJIS(uint32_t(c.m_nCode), c.m_nCodeType, doc.m_nFontKind);
    CSelectGaijiCodeDlg dialog(doc, parent);
    dialog.m_strDisplayFace = GaijiDisplayFace();
    dialog.m_strFontName = CurrentDocumentFrame().EudcDisplayName();
    dialog.m_strFileName = QFileInfo(doc.m_strPathName).fileName();
    dialog.m_bUnicode = unicode;
    dialog.m_nCode = initial;
    // The callback refers to the document and lives no longer than this local dialog.
    // GetOpenViewCodes also fills the vertical flags, which are dropped because the dialog wants
    // the codes alone.
    dialog.openCodes = [&document](int32_t kind) {
        std::vector<uint32_t> codes;
        std::vector<uint8_t> vertical;
        GetOpenViewCodes(document, codes, vertical, kind);
        return codes;
    };
    const int result = dialog.exec();
    // The code kind is remembered even when the dialog was cancelled, unlike in SelectCharToEdit.
    if (dialog.m_bUnicode != unicode) {
        doc.m_prefs.nSelectGaijiCodeDlgCodeKind = dialog.m_bUnicode ? 1 : 0;
        RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("nSelectGaijiCodeDlgCodeKind"),
                      uint32_t(doc.m_prefs.nSelectGaijiCodeDlgCodeKind));
    }
    if (result != QDialog::Accepted || dialog.m_nCode == initial)
        return;
    const int32_t kind = dialog.m_bUnicode ? kCodeTypeUnicode : kCodeTypeShiftJIS;
    // The code is checked under the kind chosen in the dialog, which may differ from the one it
    // opened with.
    if (!doc.HasGlyphForCode(dialog.m_nCode, 0, kind)) {
        CurrentHost().MessageBox(QStringLiteral("選択された外字コードは無効です。"), KvHost::Buttons::Ok,
                                 KvHost::Icon::Warning);
        return;
    }
    // A character picked here is opened without a selector and in its horizontal form.
    OpenCharInEditor(document, newWindow, {int32_t(dialog.m_nCode), 0, kind, false});
}
