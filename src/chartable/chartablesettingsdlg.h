#pragma once
// The character table's display settings dialog ("文字一覧 表示設定"): sizes, cell
// width, sample font, seven colours, what is shown and how the window behaves. The
// values travel in KvCharTableDlgValues; the checks of OK are a plain function.

#include "framework/canvas.h"

#include <QDialog>
#include <QFont>
#include <QString>

#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

struct KvCharTableDlgValues {
    int fontSize = 24;                // 12..512 points
    int sampleSize = 16;              // 12..512 points
    int widthType = 0;                // 0 1倍, 1 1.5倍, 2 2倍
    QString sampleFontName;
    KvColorRef colorChar = 0x000000;
    KvColorRef colorBack = 0xF0F0F0;
    KvColorRef colorOpenBack = 0xFFFFFF;
    KvColorRef colorIVSMark = 0x808000;
    KvColorRef colorSampleOther = 0x000000;
    KvColorRef colorSample = 0xFFFFFF;
    KvColorRef colorOpenSample = 0xFFC0FF;
    bool onlyCreated = false;
    bool textFile = false;
    QString textFileName;
    bool dispCode = true;
    bool sameFrame = false;
    bool singleClick = false;
    bool topMost = false;
    bool viewWhenScroll = false;
    bool hidesOnDeactivate = false;
    // Inputs only: the font is a symbol font (the sample font list is left alone), the
    // font is Western or symbol, the table shows vertical forms.
    bool symbolFont = false;
    bool singleByteFont = false;
    bool verticalForms = false;
};

// The font the table draws samples with: the named face, else the installed Mincho
// faces in turn (the stored default names a face few desktops here have).
QFont CharTableSampleFont(const QString& face, int pixelHeight);

// The sizes the dialog accepts.
inline constexpr int kCharTableMinSize = 12;
inline constexpr int kCharTableMaxSize = 512;

// Why OK is refused: the message and the control that gets the focus.
struct KvDlgRefusal {
    QString message;
    int focusId = 0;
};
// The range message of a number the dialog refuses: "12 から 512 までの整数を入力してください。".
QString CharTableSizeRangeMessage();
// The checks of OK in their order: the two sizes in range (the text of each edit as
// typed), the sample size not above the character size when samples have their own
// band, and the text file named and present when its option is on.
std::optional<KvDlgRefusal> ValidateCharTableDlg(const QString& fontSizeText, const QString& sampleSizeText,
                                                 const KvCharTableDlgValues& values,
                                                 const std::function<bool(const QString&)>& fileExists);
// The defaults of "初期値に戻す(&I)": only the seven colours change.
void ResetCharTableColours(KvCharTableDlgValues& values, KvColorRef buttonFace);

class CSetCharTblSizeDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 202;
    explicit CSetCharTblSizeDlg(const KvCharTableDlgValues& values, QWidget* parent = nullptr);

    // After OK: what the user chose.
    const KvCharTableDlgValues& Values() const { return m_values; }
    // Families offered in the sample font list (tests may set them before the dialog
    // is shown; otherwise the installed families).
    static void SetFamilyListForTesting(const QStringList* families);

    void accept() override;

    // The colour a colour button opens the colour dialog with, and sets (tests call
    // it instead of the dialog).
    void SetColour(int buttonId, KvColorRef colour);

private:
    void BuildControls();
    void ApplyEnableRules();
    void ReadControls();
    void ChooseColour(int buttonId);
    void ChooseTextFile();
    void UpdateSwatches();
    KvColorRef* ColourOf(int buttonId);

    KvCharTableDlgValues m_values;
    QSpinBox* m_fontSize = nullptr;     // 1074 / 1079
    QSpinBox* m_sampleSize = nullptr;   // 1075 / 1081
    QButtonGroup* m_widthGroup = nullptr;
    QComboBox* m_sampleFont = nullptr;  // 1411
    QCheckBox* m_onlyCreated = nullptr; // 1329
    QCheckBox* m_textFile = nullptr;    // 1400
    QLineEdit* m_fileName = nullptr;    // 1401
    QPushButton* m_browse = nullptr;    // 1402
    QCheckBox* m_dispCode = nullptr;    // 1330
    QCheckBox* m_sameFrame = nullptr;   // 1322
    QCheckBox* m_singleClick = nullptr; // 1080
    QCheckBox* m_topMost = nullptr;     // 1212
    QCheckBox* m_liveScroll = nullptr;  // 1258
    QCheckBox* m_hide = nullptr;        // 1259
};
