#pragma once
// CImportNameGlyphDlg: the font dialog of the typeface-name glyph import
// ("書体名文字へのグリフ取り込み"): the explanatory text above the font rows.

#include "commands/fontimportdlg.h"

class CImportNameGlyphDlg final : public KvInstalledFontDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 397;

    CImportNameGlyphDlg(const QString& text, const QString& initialFamily, QWidget* parent = nullptr);
};
