#pragma once
// CAboutDlg: the About box: the program's name and version and a report on the
// system, the installation, the template files and the temporary folder, which the
// user can copy to the clipboard (for a support request).

#include <QDateTime>
#include <QDialog>

#include <optional>
#include <utility>
#include <vector>

class CBitmapStatic;
class QPlainTextEdit;

inline constexpr const char* kAppVersion = "14.1.0";

// What the report says, gathered from the system (or given by a test).
struct KvAboutInfo {
    std::optional<QString> osText;      // none: the system is not known
    QString appTitle;                   // string 128
    QString programFolder;              // with its trailing separator
    std::vector<std::pair<QString, QDateTime>> binFiles;   // "System/*.bin": name, last write (local)
    QString tempFolder;                 // with its trailing separator
    std::optional<uint64_t> freeBytes;  // of the temporary folder's volume
    bool admin = false;
};

// The report, lines ending in CR LF.
QString BuildAboutReport(const KvAboutInfo& info);
// One BIN line: the name, blanks up to the next multiple of 9 characters (1 to 9),
// then "更新日時:%d年%02d月%02d日 %d:%d" and CR LF.
QString AboutBinLine(const QString& name, const QDateTime& modified);
// The information of this installation and system.
KvAboutInfo GatherAboutInfo();

class CAboutDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 100;

    explicit CAboutDlg(QWidget* parent = nullptr, const std::optional<KvAboutInfo>& info = std::nullopt);
    QString ReportText() const;
    // "クリップボードへコピー(&C)": the report as text on the clipboard.
    void CopyToClipboard();

private:
    QPlainTextEdit* m_pReport;
    CBitmapStatic* m_pPicture;
};
