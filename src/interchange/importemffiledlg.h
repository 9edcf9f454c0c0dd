#pragma once
// The open dialog of the metafile and SVG imports: the file dialog with a slider
// below it that sets the tolerance of the curve conversion ("誤差", from "小" to
// "大"), in tenths of a font unit.

#include "framework/optionsfiledialog.h"

class QLabel;
class QSlider;

class CImportEmfFileDlg : public KvOptionsFileDialog {
    Q_OBJECT
public:
    // Control ids, the controls' object names: the slider and the label that shows
    // its value.
    static constexpr int kIdSlider = 1250;
    static constexpr int kIdValue = 1251;
    // The slider's range, in tenths.
    static constexpr int kMinPosition = 4;
    static constexpr int kMaxPosition = 20;

    // An open dialog for an existing file with the name filters (several separated by
    // ";;"); a name typed without an extension gets defaultSuffix.
    CImportEmfFileDlg(const QString& filter, const QString& defaultSuffix, QWidget* parent = nullptr,
                      const QString& folder = {});

    // The caller sets this before the dialog is shown (the slider starts from it) and
    // reads the user's choice from it after it closed.
    uint32_t m_nSliderPos = 8;

    // The value label's text for a slider position: the tolerance with one decimal.
    static QString ValueText(int position);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnSliderMoved(int position);

    QSlider* m_slider;
    QLabel* m_value;
    bool m_initialised = false;
};
