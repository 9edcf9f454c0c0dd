#pragma once
// CFileCopyDlg: the batch copy's dialog ("一括コピー"): source and destination files,
// the codes to copy (a range, a shifted range or a list file), the new destination's
// width, em and metrics, the bitmaps option and the filter. Every control carries
// its control id as its object name. The checks of OK are a plain function over the
// fields, so that they are tested without the dialog.

#include "document/batchcopy.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct DynamicMenuDef;

// The dialog's fields (what DoDataExchange moves).
struct KvFileCopyFields {
    int emChoice = 2;             // 0..4: 256 .. 4096; -1 none
    QString sourcePath;
    QString destinationPath;
    QString rangeStart, rangeEnd, destinationStart;   // hexadecimal
    bool allCodes = true;
    bool sameCodes = true;
    int codeKind = 2;             // 0 Shift-JIS, 1 JIS, 2 Unicode; -1 none
    int widthKind = 2;            // 0 proportional, 1 monospaced, 2 as the source
    bool useListFile = false;
    QString listPath;
    int ascent = 880;
    int descent = 144;
    bool sameMetrics = true;
    bool eudcFile = false;
    bool copyBitmaps = false;
    int filterChoice = 0;         // 0 none, k the k-th filter

    // Which checks apply: the state of the controls that may be disabled.
    bool ascentEnabled = false;
    bool descentEnabled = false;
};

// What OK refuses: the message and the control to focus; an empty message passes.
struct KvFileCopyRefusal {
    QString message;
    int focusId = 0;
};
KvFileCopyRefusal ValidateFileCopyInput(const KvFileCopyFields& fields);
// 1 to 4 hexadecimal digits (1 to 5 for Unicode).
bool IsValidCodeText(const QString& text, bool unicode);
// The ascent and descent the em presets fill in.
std::pair<int, int> EmPresetMetrics(int emChoice);
// The engine's settings for the fields (the codes read as hexadecimal; the list
// rows are the caller's).
KvBatchCopySettings BatchSettingsFromFields(const KvFileCopyFields& fields, const QStringList& filterPaths);

class CFileCopyDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 102;
    // Control ids.
    static constexpr int kIdEm = 1252, kIdSource = 2000, kIdDest = 1002, kIdRangeStart = 1008, kIdRangeEnd = 1009,
                         kIdDestStart = 1010, kIdAllCodes = 1012, kIdSameCodes = 1013, kIdSjis = 1005,
                         kIdJis = 1006, kIdUnicode = 1007, kIdProportional = 1082, kIdMonospaced = 1083,
                         kIdAsSource = 1085, kIdUseList = 1100, kIdListPath = 2001, kIdAscent = 1106,
                         kIdDescent = 1107, kIdSameMetrics = 1131, kIdEudc = 1198, kIdBitmaps = 1269,
                         kIdFilter = 1200, kIdBrowseSource = 1003, kIdBrowseDest = 1004, kIdInstalled = 1046,
                         kIdBrowseList = 1011, kIdFilterSettings = 1201, kIdHelp = 57670;

    CFileCopyDlg(const std::vector<DynamicMenuDef>& filters, QWidget* parent = nullptr);

    // Puts the fields into the controls (before the dialog is shown) and reads them
    // back.
    void SetFields(const KvFileCopyFields& fields);
    KvFileCopyFields Fields() const;
    // A check OK runs after the fields' own: false (its message already shown) keeps
    // the dialog open with everything the user filled, the code list's field focused.
    void SetAcceptCheck(std::function<bool(const KvFileCopyFields&)> check) { m_acceptCheck = std::move(check); }

public slots:
    void accept() override;

private:
    void OnFilterChanged();
    void OnUseListFileClicked();
    void OnAllCodesClicked();
    void OnSameCodeClicked();
    void OnSameMetricsClicked();
    void OnEmSizeChanged();
    void OnBrowseSource();
    void OnBrowseDestination();
    void OnBrowseCodeList();
    void OnFilterSettings();
    void EnableNewFontControls();
    QWidget* Control(int id) const;

    const std::vector<DynamicMenuDef>& m_filters;
    std::function<bool(const KvFileCopyFields&)> m_acceptCheck;
    QComboBox* m_em;
    QLineEdit* m_source;
    QLineEdit* m_dest;
    QLineEdit* m_rangeStart;
    QLineEdit* m_rangeEnd;
    QLineEdit* m_destStart;
    QCheckBox* m_allCodes;
    QCheckBox* m_sameCodes;
    QButtonGroup* m_codeKind;
    QButtonGroup* m_widthKind;
    QCheckBox* m_useList;
    QLineEdit* m_listPath;
    QLineEdit* m_ascent;
    QLineEdit* m_descent;
    QCheckBox* m_sameMetrics;
    QCheckBox* m_eudc;
    QCheckBox* m_bitmaps;
    QComboBox* m_filter;
    QPushButton* m_browseList;
    QPushButton* m_filterSettings;
};

// CSelectFilterDlg: the choice of the filter whose settings to open ("フィルタの選択").
class CSelectFilterDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 257;
    static constexpr int kIdList = 1199;

    CSelectFilterDlg(const QStringList& names, int selected, QWidget* parent = nullptr);
    // The position chosen on OK; -1 when nothing was selected.
    int Chosen() const { return m_chosen; }

public slots:
    void accept() override;

private:
    class QListWidget* m_list;
    int m_chosen = -1;
};
