#pragma once
// The macro host's dialogs: the macro dialog (pick, create, edit, delete and run
// macros; the macro folder), the new-macro language, the macro settings, the script
// error and the notice that a script engine is missing. Controls are named by their
// ids, as in every dialog of the program.

#include "automation/macrofiles.h"

#include <QDialog>

#include <vector>

class QLineEdit;
class QListWidget;
class QRadioButton;
class QPlainTextEdit;

// The text of a new macro: its entry procedure (Main unless the settings name another),
// empty, in the macro's language.
QString NewMacroText(KvMacroKind kind, const QString& entry);

class CMacroDlg final : public QDialog {
    Q_OBJECT
public:
    explicit CMacroDlg(QWidget* parent = nullptr);

    // In: filled before exec(); out: read after it ended with Run.
    QString m_strMacroName;
    QString m_strMacroFolder;
    QString m_strStartup;
    QString m_strObjectName;
    QString m_strEditor;
    QString m_strMacroText;
    QString m_strMacroPath;
    bool m_bVBScript = false;

    int exec() override;
    void OnOK();
    void OnEdit();
    void OnDelete();
    void OnBrowseFolder();
    void OnSetup();
    void OnNoMacroFolder();
    // The listed macros (what the list shows).
    const std::vector<KvMacroEntry>& Entries() const { return m_entries; }

private:
    void FillMacroList();
    bool ReadName();
    // The macro that Run, Edit and Delete act on; null when none is listed under the name.
    const KvMacroEntry* ChosenMacro() const;
    bool CheckMacroFolder();
    void StartEditor(const QString& path);

    QLineEdit* m_pName;
    QListWidget* m_pList;
    QLineEdit* m_pFolder;
    std::vector<KvMacroEntry> m_entries;
};

class CNewMacroDlg final : public QDialog {
    Q_OBJECT
public:
    explicit CNewMacroDlg(QWidget* parent = nullptr);
    int m_nScript = 0;   // 0 VBScript, 1 JavaScript
    void accept() override;

private:
    QRadioButton* m_pVBScript;
    QRadioButton* m_pJavaScript;
};

class CSetupMacroDlg final : public QDialog {
    Q_OBJECT
public:
    CSetupMacroDlg(const QString& editor, const QString& startup, const QString& objectName, QWidget* parent = nullptr);
    QString Editor() const;
    QString Startup() const;
    QString ObjectName() const;
    void OnBrowseEditor();

private:
    QLineEdit* m_pEditor;
    QLineEdit* m_pStartup;
    QLineEdit* m_pObjectName;
};

class CScriptErrMesDlg final : public QDialog {
    Q_OBJECT
public:
    explicit CScriptErrMesDlg(const QString& text, QWidget* parent = nullptr);
    void OnCopy();

private:
    QPlainTextEdit* m_pText;
};

class CMesScriptControlDlg final : public QDialog {
    Q_OBJECT
public:
    explicit CMesScriptControlDlg(QWidget* parent = nullptr);
};

// The editor a macro is edited with when none is set: the desktop's opener.
inline constexpr char kDefaultMacroEditor[] = "xdg-open";
