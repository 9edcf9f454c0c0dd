#pragma once
// CMakeMiddleFileDlg: "２つのフォントから中間フォントを作成": the two fonts, the rate from
// font 1 (-300 .. 300 percent), the whole file or one typed character, its vertical
// form and whether the point order is corrected. Every control carries its control
// id as its object name. The checks of OK are a plain function over the fields, so
// that they are tested without the dialog. OK on "右記の文字のみ" runs the trial through
// the handler given and leaves the dialog open.

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class CDropFileEdit;
class CFloatEdit;
class CFloatSpinButtonCtrl;

struct KvMakeMiddleFields {
    QString font1Path;
    QString font2Path;
    QString rateText = QStringLiteral("50");
    int targetType = 0;   // 0 the whole file, 1 the characters typed
    QString characters;
    bool vertical = false;
    bool modifyOrder = false;
};

// What OK refuses: the message and the control to focus; an empty message passes,
// with rate set.
struct KvMakeMiddleRefusal {
    QString message;
    int focusId = 0;
};
KvMakeMiddleRefusal ValidateMakeMiddleInput(const KvMakeMiddleFields& fields, double& rate);

// The six settings of section "MakeMiddleFile".
KvMakeMiddleFields ReadMakeMiddleSettings();
void WriteMakeMiddleSettings(const KvMakeMiddleFields& fields);

class CMakeMiddleFileDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 537;
    static constexpr int kIdFont1 = 1387, kIdBrowse1 = 1388, kIdFont2 = 1389, kIdBrowse2 = 1390, kIdRate = 1391,
                         kIdWholeFile = 1392, kIdCharsOnly = 1393, kIdChars = 1395, kIdModifyOrder = 1396,
                         kIdSpin = 1397, kIdVertical = 1398, kIdHelp = 57670;

    explicit CMakeMiddleFileDlg(QWidget* parent = nullptr);

    void SetFields(const KvMakeMiddleFields& fields);
    KvMakeMiddleFields Fields() const;
    // The rate OK accepted.
    double Rate() const { return m_rate; }
    // The one-character trial (font paths, text, vertical, rate, modify order).
    void SetTrialHandler(std::function<void(const KvMakeMiddleFields&, double)> handler)
    {
        m_trial = std::move(handler);
    }

public slots:
    void accept() override;

private:
    void Browse(QLineEdit* edit);
    void UpdateTargetControls();

    CDropFileEdit* m_pFont1;
    CDropFileEdit* m_pFont2;
    CFloatEdit* m_pRate;
    CFloatSpinButtonCtrl* m_pSpin;
    QRadioButton* m_pWholeFile;
    QRadioButton* m_pCharsOnly;
    QLineEdit* m_pChars;
    QCheckBox* m_pVertical;
    QCheckBox* m_pModifyOrder;
    double m_rate = 50;
    std::function<void(const KvMakeMiddleFields&, double)> m_trial;
};

class CMainFrame;
// File > "２つのフォントから中間フォントを作成" on the main frame: the dialog, the trial
// on the clipboard, the whole build with its progress window and cancel.
void RunMakeMiddleFileCommand(CMainFrame& frame);
