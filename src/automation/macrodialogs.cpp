/*
 * Shows the dialogs for picking, creating, editing and deleting macros, and for their settings,
 * errors and notices. The main dialog keeps its folder, the entry vector and the visible list in
 * step by refilling the list whenever the folder changes. Run, Edit and Delete first read the
 * typed name, then resolve it to an entry, and act on that entry's file. Run does not execute the
 * macro: it loads the text into public members and closes, leaving the rest to the caller. Folder,
 * editor, entry procedure and object name are written to the settings as soon as they are chosen,
 * so closing the main dialog does not undo them.
 */
#include "automation/macrodialogs.h"

#include "document/templatefonts.h"
#include "framework/commandids.h"
#include "framework/dialogbuttons.h"
#include "framework/filedialog.h"
#include "platform/apppaths.h"
#include "platform/folderdialog.h"
#include "platform/folders.h"
#include "platform/host.h"
#include "platform/regularfile.h"
#include "platform/settingsstore.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The id becomes the object name in decimal, so id 1240 is found as "1240". Buttons in a QDialog
// are auto-default unless told otherwise; turning that off keeps Enter on the one button given
// setDefault(true), even after another button had the focus.
QPushButton* MacroButton(QWidget* parent, int id, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    return button;
}

// The icon comes from the widget's current style, so it follows the desktop's look; the parent
// owns the label.
QLabel* WarningIcon(QWidget* parent)
{
    auto* icon = new QLabel(parent);
    icon->setObjectName(QStringLiteral("1101"));
    icon->setPixmap(parent->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    return icon;
}

// The settings section that the dialogs here read from and write to; both sides must use the same
// name, or a stored choice is not found again.
const QString kSettings = QStringLiteral("Settings");

} // namespace

// ---------------------------------------------------------------------------

CMacroDlg::CMacroDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("マクロ"));
    setObjectName(QStringLiteral("282"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* nameLabel = new QLabel(QStringLiteral("マクロ名(&M):"), this);
    left->addWidget(nameLabel);
    // The simple combo box: an edit field above a list that is always open.
    m_pName = new QLineEdit(this);
    nameLabel->setBuddy(m_pName);
    m_pName->setObjectName(QStringLiteral("1236"));
    // Limits typing to 260 characters; the characters a new macro's name may not hold are checked
    // later, in OnEdit.
    m_pName->setMaxLength(260);
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("1236list"));
    m_pList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    left->addWidget(m_pName);
    left->addWidget(m_pList, 1);
    auto* folderLabel = new QLabel(QStringLiteral("マクロ保存先フォルダ(&F):"), this);
    left->addWidget(folderLabel);
    auto* folderRow = new QHBoxLayout;
    m_pFolder = new QLineEdit(this);
    folderLabel->setBuddy(m_pFolder);
    m_pFolder->setObjectName(QStringLiteral("1239"));
    // Read-only because the folder changes only through OnBrowseFolder or OnNoMacroFolder, which
    // also refill the list and store the setting. A path typed here would leave m_strMacroFolder
    // and the list behind.
    m_pFolder->setReadOnly(true);
    folderRow->addWidget(m_pFolder, 1);
    QPushButton* browse = MacroButton(this, 1240, QStringLiteral("..."));
    folderRow->addWidget(browse);
    left->addLayout(folderRow);
    layout->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    QPushButton* run = MacroButton(this, 1, QStringLiteral("実行(&R)"));
    run->setDefault(true);
    QPushButton* close = MacroButton(this, 2, QStringLiteral("閉じる(&C)"));
    QPushButton* edit = MacroButton(this, 1237, QStringLiteral("編集(&E)"));
    QPushButton* remove = MacroButton(this, 1238, QStringLiteral("削除(&D)"));
    QPushButton* setup = MacroButton(this, 1243, QStringLiteral("設定(&S)..."));
    QPushButton* help = MacroButton(this, kvcmd::kHelp, QStringLiteral("ヘルプ(&H)"));
    // The help context is looked up with the same number that names this dialog, 282.
    connect(help, &QPushButton::clicked, this, [] { ShowHelpTopic(DialogHelpContext(282)); });
    for (QPushButton* button : {run, close, edit, remove, setup, help})
        right->addWidget(button);
    right->addStretch(1);
    layout->addLayout(right);

    // Run goes through OnOK rather than straight to accept(), so the dialog closes only after a
    // macro was found and its text read.
    connect(run, &QPushButton::clicked, this, &CMacroDlg::OnOK);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(edit, &QPushButton::clicked, this, &CMacroDlg::OnEdit);
    connect(remove, &QPushButton::clicked, this, &CMacroDlg::OnDelete);
    connect(setup, &QPushButton::clicked, this, &CMacroDlg::OnSetup);
    connect(browse, &QPushButton::clicked, this, &CMacroDlg::OnBrowseFolder);
    // Moving through the list copies the row's label into the name field. The text is empty when
    // no row is current, for instance after the list is emptied, and must not wipe what the user
    // typed.
    connect(m_pList, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        if (!text.isEmpty())
            m_pName->setText(text);
    });
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
    resize(460, 320);
}

// Brings the controls up to date with the public members before the modal loop starts, so the
// caller must set folder and name first. The list is filled before a row is selected, as the
// selection works on its rows.
int CMacroDlg::exec()
{
    QString editor;
    // The editor is taken from the settings on each run, over whatever the caller put into
    // m_strEditor. A missing value and a stored empty one both give the default.
    m_strEditor = RegReadString(kSettings, QStringLiteral("strMacroEditer"), editor) && !editor.isEmpty()
                      ? editor
                      : QString::fromLatin1(kDefaultMacroEditor);
    m_pFolder->setText(m_strMacroFolder);
    m_pName->setText(m_strMacroName);
    FillMacroList();
    for (int i = 0; i < m_pList->count(); ++i) {
        // Selects the first row whose label begins with the given name, ignoring case. The prefix
        // test matters when two macros share a name: "Report" still finds the row "Report.vbs".
        // Selecting the row also puts its full label into the name field, through the connection
        // made in the constructor. An empty name would match every row and is therefore left out.
        if (!m_strMacroName.isEmpty() && m_pList->item(i)->text().startsWith(m_strMacroName, Qt::CaseInsensitive)) {
            m_pList->setCurrentRow(i);
            break;
        }
    }
    // Queued, not called: the question comes up once the modal loop runs, instead of holding up
    // exec() before the dialog is shown.
    if (m_strMacroFolder.isEmpty())
        QTimer::singleShot(0, this, &CMacroDlg::OnNoMacroFolder);
    return QDialog::exec();
}

// Rebuilds entries and rows together, so that row i shows m_entries[i]. ChosenMacro depends on
// this, so the widget must not sort or filter its rows by itself. Replacing the vector makes every
// pointer obtained from ChosenMacro invalid.
void CMacroDlg::FillMacroList()
{
    m_entries = CollectMacroFiles(m_strMacroFolder);
    m_pList->clear();
    for (const KvMacroEntry& entry : m_entries) {
        // Giving the list as parent appends the item and hands its ownership to the list, which
        // deletes it on clear().
        auto* item = new QListWidgetItem(entry.label, m_pList);
        item->setToolTip(JoinMacroPath(m_strMacroFolder, entry.fileName));
        item->setData(Qt::UserRole, int(entry.kind));
    }
}

// Copies the typed name into m_strMacroName without surrounding blanks; " Report " becomes
// "Report". A name of blanks only is refused with a message. It must run before ChosenMacro, which
// looks up the member and not the field.
bool CMacroDlg::ReadName()
{
    m_strMacroName = m_pName->text().trimmed();
    if (m_strMacroName.isEmpty()) {
        CurrentHost().MessageBox(QStringLiteral("マクロ名を指定してください"));
        return false;
    }
    return true;
}

// The result points into m_entries and is valid only until the next FillMacroList. Callers take
// what they need from it before refilling.
const KvMacroEntry* CMacroDlg::ChosenMacro() const
{
    // The row the user picked while the name field still shows it, whatever else shares
    // its text; otherwise the macro the typed name stands for.
    const int row = m_pList->currentRow();
    // The text comparison detects that the user has typed something else since picking the row.
    // The bounds check covers the case of no current row, which Qt reports as -1.
    if (row >= 0 && size_t(row) < m_entries.size() && m_pList->item(row)->text() == m_pName->text())
        return &m_entries[size_t(row)];
    return FindMacro(m_entries, m_strMacroName);
}

// Edit needs this check because it may create a file: with an empty folder, JoinMacroPath would
// turn "a.vbs" into "/a.vbs", a path at the root. Run and Delete act on listed macros only, and an
// empty folder lists none.
bool CMacroDlg::CheckMacroFolder()
{
    if (m_strMacroFolder.isEmpty()) {
        CurrentHost().MessageBox(QStringLiteral("マクロ保存先フォルダが設定されていません。"));
        return false;
    }
    return true;
}

// Each failure shows a message and returns, which leaves the dialog open for another try.
// Language, path and text are complete only when accept() is reached, so the caller should use
// them only after an accepted exec().
void CMacroDlg::OnOK()
{
    if (!ReadName())
        return;
    const KvMacroEntry* entry = ChosenMacro();
    if (!entry) {
        CurrentHost().MessageBox(QStringLiteral("マクロ「%1」は存在しません").arg(m_strMacroName));
        return;
    }
    m_bVBScript = entry->kind == KvMacroKind::VBScript;
    // The path of the listed file itself, whatever case the name was typed in.
    m_strMacroPath = JoinMacroPath(m_strMacroFolder, entry->fileName);
    QString message;
    if (!ReadMacroFile(m_strMacroPath, m_strMacroText, message)) {
        CurrentHost().MessageBox(message);
        return;
    }
    accept();
}

// Opens the chosen macro in the editor, or creates it first when no listed macro answers to the
// name. The order matters: folder and name are checked before the lookup, and the file exists
// before the editor is started.
void CMacroDlg::OnEdit()
{
    if (!CheckMacroFolder() || !ReadName())
        return;
    const KvMacroEntry* entry = ChosenMacro();
    QString path;
    if (entry) {
        path = JoinMacroPath(m_strMacroFolder, entry->fileName);
    } else {
        // Only a name that is about to become a new file is checked; for a listed macro the path
        // is built from the file name found in the folder.
        if (!IsSafeMacroName(m_strMacroName)) {
            CurrentHost().MessageBox(QStringLiteral("マクロ名が正しくありません"));
            return;
        }
        CNewMacroDlg language(this);
        if (language.exec() != QDialog::Accepted)
            return;
        const KvMacroKind kind = language.m_nScript == 0 ? KvMacroKind::VBScript : KvMacroKind::JScript;
        // The extension follows the chosen language: "Report" with JScript becomes "Report.js" in
        // the macro folder.
        path = JoinMacroPath(m_strMacroFolder, m_strMacroName + MacroExtension(kind));
    }
    // A listed macro whose file has vanished since the list was filled also comes here and is
    // created anew. That is why the language below is taken from the path: in that case no
    // language was asked for.
    if (!QFile::exists(path)) {
        // Created only where nothing stands: never through a link to nothing. A new
        // macro starts with its entry procedure, so that it runs as soon as it is saved.
        QFile file(path);
        const QByteArray skeleton = NewMacroText(path.endsWith(QLatin1String(".vbs"), Qt::CaseInsensitive)
                                                     ? KvMacroKind::VBScript
                                                     : KvMacroKind::JScript,
                                                 m_strStartup)
                                        .toUtf8();
        // NewOnly makes the opening fail if something has appeared at the path since the test
        // above, so an existing file is not overwritten. A short write or a failed flush counts as
        // failure as well.
        const bool written = OpenRegularFile(file, QIODevice::WriteOnly | QIODevice::NewOnly)
                             && file.write(skeleton) == skeleton.size() && file.flush();
        file.close();
        // The error is asked for after close(), so that a failure that shows only on closing is
        // noticed; the earlier result is kept in its own variable because closing can reset the
        // error.
        if (!written || file.error() != QFileDevice::NoError) {
            // Clears away a file left empty by the failed attempt; one that already holds bytes is
            // left alone.
            if (file.exists() && file.size() == 0)
                file.remove();
            CurrentHost().MessageBox(QStringLiteral("%1の作成に失敗しました").arg(path));
            return;
        }
    }
    // With no entry found before, the list does not show the new file yet. The refill cannot leave
    // a dangling pointer here, because entry is null.
    if (!entry) {
        const QString keepName = m_strMacroName;
        FillMacroList();
        m_pName->setText(keepName);
    }
    StartEditor(path);
}

QString NewMacroText(KvMacroKind kind, const QString& entry)
{
    // With entry "Start", VBScript gives "Sub Start()" and its "End Sub", JScript "function
    // Start()" with empty braces. Lines end in CR LF in both.
    const QString name = entry.isEmpty() ? QStringLiteral("Main") : entry;
    return kind == KvMacroKind::VBScript ? QStringLiteral("Sub %1()\r\n\r\nEnd Sub\r\n").arg(name)
                                         : QStringLiteral("function %1()\r\n{\r\n}\r\n").arg(name);
}

// The whole setting is taken as the program's name, so a value such as "edit -n" is looked up as
// one program and not split into arguments. The fallback is needed here too, since OnSetup can
// leave m_strEditor empty. The editor runs detached: the dialog does not wait for it and does not
// learn of its end.
void CMacroDlg::StartEditor(const QString& path)
{
    // The editor and the file as two arguments: no shell ever reads the path.
    const QString editor = m_strEditor.isEmpty() ? QString::fromLatin1(kDefaultMacroEditor) : m_strEditor;
    if (!QProcess::startDetached(editor, {path}))
        CurrentHost().MessageBox(QStringLiteral("%1の起動に失敗しました").arg(editor));
}

void CMacroDlg::OnDelete()
{
    if (!ReadName())
        return;
    const KvMacroEntry* entry = ChosenMacro();
    if (!entry) {
        CurrentHost().MessageBox(QStringLiteral("存在しないマクロです"));
        return;
    }
    if (CurrentHost().MessageBox(QStringLiteral("%1を削除してよろしいですか？").arg(m_strMacroName),
                                 KvHost::Buttons::YesNo, KvHost::Icon::Question)
        == KvHost::IdNo)
        return;
    // Copied out of the entry before FillMacroList replaces the vector it points into.
    const QString path = JoinMacroPath(m_strMacroFolder, entry->fileName);
    // A failed removal matters only if the file is still there; if something else removed it
    // meanwhile, the list is simply refreshed.
    if (!QFile::remove(path) && QFile::exists(path)) {
        // The entry stays while its file does.
        CurrentHost().MessageBox(QStringLiteral("%1の削除に失敗しました").arg(path));
        return;
    }
    FillMacroList();
    m_pName->clear();
}

// The folder chooser starts from the stored folder. Cancelling it, or an empty result, changes
// nothing; otherwise member, field, list and setting are updated together.
void CMacroDlg::OnBrowseFolder()
{
    QString stored;
    RegReadString(kSettings, QStringLiteral("strMacroFolder"), stored);
    QString chosen;
    if (BrowseForFolder(stored, chosen) != kBrowseFolderChosen || chosen.isEmpty())
        return;
    m_strMacroFolder = chosen;
    m_pFolder->setText(chosen);
    FillMacroList();
    RegWriteString(kSettings, QStringLiteral("strMacroFolder"), chosen);
}

// The settings dialog only holds the three values; they are taken over and stored here, after OK.
// Cancel leaves both members and settings as they were. The new editor and entry procedure apply
// to the next Edit without reopening this dialog.
void CMacroDlg::OnSetup()
{
    CSetupMacroDlg setup(m_strEditor, m_strStartup, m_strObjectName, this);
    if (setup.exec() != QDialog::Accepted)
        return;
    m_strEditor = setup.Editor();
    m_strStartup = setup.Startup();
    m_strObjectName = setup.ObjectName();
    RegWriteString(kSettings, QStringLiteral("strMacroEditer"), m_strEditor);
    RegWriteString(kSettings, QStringLiteral("strMacroStartup"), m_strStartup);
    RegWriteString(kSettings, QStringLiteral("strMacroObjName"), m_strObjectName);
}

void CMacroDlg::OnNoMacroFolder()
{
    // Makes sure the macro dialog is visible behind the question, which would otherwise appear
    // without its context.
    show();
    if (CurrentHost().MessageBox(QStringLiteral("マクロ保存先フォルダが設定されていません。\nドキュメントフォルダ内の「Kanvelマクロ」にして、マクロのサンプルをコピーしますか？"),
                                 KvHost::Buttons::YesNo, KvHost::Icon::Question)
        == KvHost::IdNo)
        return;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) {
        CurrentHost().MessageBox(QStringLiteral("ドキュメントフォルダの取得に失敗しました。"));
        return;
    }
    const QString destination = documents + QStringLiteral("/Kanvelマクロ");
    // The folder name is appended without a separator, so the program folder has to end with one.
    const QString source = TemplateProgramFolder() + QStringLiteral("Kanvelマクロ");
    CopyFolderTree(source, destination, true);
    // Makes the destination, parents included, even when there were no samples to copy; where the
    // folder already exists this does nothing.
    QDir().mkpath(destination);
    m_strMacroFolder = destination;
    m_pFolder->setText(destination);
    FillMacroList();
    RegWriteString(kSettings, QStringLiteral("strMacroFolder"), destination);
}

// ---------------------------------------------------------------------------

CNewMacroDlg::CNewMacroDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("新規マクロの作成"));
    setObjectName(QStringLiteral("313"));
    uint32_t stored = 0;
    // The language used last time is offered again. Without a stored value it is 0, VBScript.
    m_nScript = RegReadDWORD(kSettings, QStringLiteral("NewMacroType"), stored) ? int(stored) : 0;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("新規にマクロを作成します。"), this));
    auto* group = new QGroupBox(QStringLiteral("スクリプト(&S)"), this);
    auto* groupLayout = new QVBoxLayout(group);
    m_pVBScript = new QRadioButton(QStringLiteral("VBScript"), group);
    m_pVBScript->setObjectName(QStringLiteral("1277"));
    m_pJavaScript = new QRadioButton(QStringLiteral("JavaScript"), group);
    m_pJavaScript->setObjectName(QStringLiteral("1278"));
    groupLayout->addWidget(m_pVBScript);
    groupLayout->addWidget(m_pJavaScript);
    layout->addWidget(group);
    (m_nScript == 1 ? m_pJavaScript : m_pVBScript)->setChecked(true);
    AddOkCancelHelpButtons(*this, layout, DialogHelpContext(313));
}

// Settles m_nScript before the dialog ends, since OnEdit reads it after exec() returns. From here
// on it is 0 or 1, whatever number was stored, and the choice is remembered even if creating the
// file fails later.
void CNewMacroDlg::accept()
{
    m_nScript = m_pJavaScript->isChecked() ? 1 : 0;
    RegWriteDWORD(kSettings, QStringLiteral("NewMacroType"), uint32_t(m_nScript));
    QDialog::accept();
}

// ---------------------------------------------------------------------------

CSetupMacroDlg::CSetupMacroDlg(const QString& editor, const QString& startup, const QString& objectName,
                               QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("マクロの環境設定"));
    setObjectName(QStringLiteral("283"));
    auto* layout = new QVBoxLayout(this);
    auto* editorLabel = new QLabel(QStringLiteral("エディタ(&T):"), this);
    layout->addWidget(editorLabel);
    auto* editorRow = new QHBoxLayout;
    // The fields start with the caller's current values, so pressing OK without typing hands the
    // same values back.
    m_pEditor = new QLineEdit(editor, this);
    editorLabel->setBuddy(m_pEditor);
    m_pEditor->setObjectName(QStringLiteral("1241"));
    m_pEditor->setMaxLength(260);
    editorRow->addWidget(m_pEditor, 1);
    QPushButton* browse = MacroButton(this, 1242, QStringLiteral("..."));
    editorRow->addWidget(browse);
    layout->addLayout(editorRow);
    layout->addWidget(new QLabel(QStringLiteral("スタートアップ関数(S):"), this));
    m_pStartup = new QLineEdit(startup, this);
    m_pStartup->setObjectName(QStringLiteral("1245"));
    layout->addWidget(m_pStartup);
    auto* objectNameLabel = new QLabel(QStringLiteral("Kanvelアプリケーションオブジェクト名(&O):"), this);
    layout->addWidget(objectNameLabel);
    m_pObjectName = new QLineEdit(objectName, this);
    objectNameLabel->setBuddy(m_pObjectName);
    m_pObjectName->setObjectName(QStringLiteral("1244"));
    layout->addWidget(m_pObjectName);
    AddOkCancelHelpButtons(*this, layout, DialogHelpContext(283));
    connect(browse, &QPushButton::clicked, this, &CSetupMacroDlg::OnBrowseEditor);
}

// The three getters read the edit fields directly, so they must be called while the dialog object
// still lives, as OnSetup does with its local one. The text is returned as typed, blanks and
// emptiness included.
QString CSetupMacroDlg::Editor() const { return m_pEditor->text(); }
QString CSetupMacroDlg::Startup() const { return m_pStartup->text(); }
QString CSetupMacroDlg::ObjectName() const { return m_pObjectName->text(); }

void CSetupMacroDlg::OnBrowseEditor()
{
    const QString path = KvFileDialog::OpenFileName(this, QStringLiteral("エディタの選択"), m_pEditor->text(),
                                                    QStringLiteral("すべてのﾌｧｲﾙ (*)"));
    // A cancelled file dialog gives an empty path, which must not clear the editor already
    // entered.
    if (!path.isEmpty())
        m_pEditor->setText(path);
}

// ---------------------------------------------------------------------------

CScriptErrMesDlg::CScriptErrMesDlg(const QString& text, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("スクリプトエラー"));
    setObjectName(QStringLiteral("285"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(WarningIcon(this), 0, Qt::AlignTop);
    m_pText = new QPlainTextEdit(this);
    m_pText->setObjectName(QStringLiteral("1247"));
    m_pText->setReadOnly(true);
    // Set as plain text, so that angle brackets in a script error are shown and not taken for
    // markup. The replacement works on a copy because QString::replace changes the string it is
    // called on.
    m_pText->setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    top->addWidget(m_pText, 1);
    layout->addLayout(top);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton* copy = MacroButton(this, 1248, QStringLiteral("コピー"));
    QPushButton* close = MacroButton(this, 1, QStringLiteral("閉じる"));
    close->setDefault(true);
    row->addWidget(copy);
    row->addWidget(close);
    layout->addLayout(row);
    connect(copy, &QPushButton::clicked, this, &CScriptErrMesDlg::OnCopy);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(420, 200);
}

// QPlainTextEdit copies only its selection, so the whole text is selected first. Moving the cursor
// to the end afterwards drops the selection again and scrolls to the last line.
void CScriptErrMesDlg::OnCopy()
{
    m_pText->selectAll();
    m_pText->copy();
    QTextCursor cursor = m_pText->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_pText->setTextCursor(cursor);
    m_pText->ensureCursorVisible();
}

// ---------------------------------------------------------------------------

CMesScriptControlDlg::CMesScriptControlDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Kanvel"));
    setObjectName(QStringLiteral("284"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(WarningIcon(this), 0, Qt::AlignTop);
    top->addWidget(new QLabel(QStringLiteral("このマクロのスクリプトエンジンは使用できません。"), this), 1);
    layout->addLayout(top);
    // Shares id 1 with the other dialogs' default button; accepting merely closes the notice, as
    // there is nothing to choose.
    auto* ok = MacroButton(this, 1, QStringLiteral("OK"));
    ok->setDefault(true);
    layout->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
