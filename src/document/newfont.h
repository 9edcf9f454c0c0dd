#pragma once
// Creating a new font: what the new-font wizard answers, how a script or a batch copy
// asks for a new font instead, and the service through which the document reaches
// the wizard. The document builds the font on the built-in template of the chosen
// kind (CKanvelDoc::CreateNewFont); nothing is written until the first save, which
// asks for the file as Save As does.

#include <QString>

#include <cstdint>
#include <optional>

// Who asks for the new font: the names and metrics each way sets differ.
enum class KvNewFontOrigin {
    Wizard,       // the user answered the new-font wizard
    Automation,   // a script created the document
    BatchCopy,    // a batch copy writes into a new font
};

// The new-font wizard's answers (and what a script or a batch copy stands in for them).
struct KvNewFontSettings {
    KvNewFontOrigin origin = KvNewFontOrigin::Wizard;
    int32_t fontKind = 0;                  // 0 Japanese, 1 Western, 2 symbol
    bool variationSequences = false;       // with Unicode variation sequences (cmap format 14)
    int32_t widthKind = 0;                 // 1 fixed width, else proportional
    int32_t emChoice = 2;                  // 0..4: 256, 512, 1024, 2048, 4096 units per em
    int32_t ascent = 880;
    int32_t descent = 144;
    QString faceNameJa = QStringLiteral("書体名未設定");
    QString faceNameEn = QStringLiteral("KanvelFont");
    QString rightsHolderJa;                // the text of name ID 0
    QString rightsHolderEn;
    QString version = QStringLiteral("Version 1.00");

    // The wizard's preset: the answers above with the rights holders remembered from
    // the last wizard run in this process.
    static KvNewFontSettings WizardPreset();
    // What a script creating the document asks for (font kind and fixed width).
    static KvNewFontSettings ForAutomation(int32_t fontKind, bool fixedWidth);
    // What a batch copy into a new font uses: a symbol font.
    static KvNewFontSettings ForBatchCopy();
};

// Units per em of an em choice (0..4); 0 for another choice.
[[nodiscard]] uint16_t NewFontUnitsPerEm(int32_t emChoice);

// The rights holders the last wizard run in this process ended with (Japanese,
// English); empty at first.
void RememberNewFontRightsHolders(const QString& japanese, const QString& english);
[[nodiscard]] QString RememberedRightsHolderJa();
[[nodiscard]] QString RememberedRightsHolderEn();

// What creating a new font needs of the user interface and of the application: the
// wizard, and whether a batch copy or a script asks for the font. The user interface
// installs one; without it no wizard is shown (creating a font then needs its
// settings given directly), no batch copy runs and no script asks.
class KvNewFontHost {
public:
    virtual ~KvNewFontHost() = default;
    // Shows the new-font wizard preset with settings; true with the answers after
    // Finish, false for anything else.
    virtual bool RunNewFontWizard(KvNewFontSettings& settings)
    {
        (void)settings;
        return false;
    }
    // Whether the main frame runs a batch copy into a new font.
    virtual bool IsBatchCopyIntoNewFont() const { return false; }
    // The settings of a script creating the document; nothing when no script does.
    virtual std::optional<KvNewFontSettings> AutomationNewFont() const { return std::nullopt; }
};

// The service in use: the installed one, else one with the defaults above.
KvNewFontHost& CurrentNewFontHost();
// Installs a service (nullptr restores the defaults); returns the previous one.
KvNewFontHost* SetNewFontHost(KvNewFontHost* host);
