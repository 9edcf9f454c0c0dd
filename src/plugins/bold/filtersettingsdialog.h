#pragma once
// The settings dialog of the bold and slim filters: two amounts (x and y) on
// sliders from 0 to em × 6 / 256 with their values beside them, the keep-size
// check box and the show-before-run check box. Every control with an id carries it
// as its object name.

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QSlider;

namespace boldslim {

// The texts (UTF-8) and control ids of one build of the dialog.
struct FilterDialogLayout {
    const char* caption;      // full caption
    const char* shortCaption; // caption when opened before a run
    const char* groupX;       // group box of the horizontal amount
    const char* groupY;       // group box of the vertical amount
    const char* keepSize;     // keep-size check box
    int sliderXId;
    int labelXId;
    int sliderYId;
    int labelYId;
    int keepSizeId;
    int showBeforeRunId;
};

// Ids and texts both builds share.
inline constexpr int kOkId = 1;
inline constexpr int kCancelId = 2;

struct FilterDialogValues {
    int rateX = 0;
    int rateY = 0;
    bool keepSize = false;
    bool showBeforeRun = false;
};

class FilterSettingsDialog : public QDialog {
public:
    // maxRate is the top of both sliders; the initial rates are expected within
    // 0 .. maxRate (a slider clamps what is not).
    FilterSettingsDialog(QWidget* parent, const FilterDialogLayout& layout, int maxRate,
                         const FilterDialogValues& initial, bool shortCaption);

    [[nodiscard]] FilterDialogValues Values() const;

private:
    void ShowPositions();

    QSlider* m_sliderX = nullptr;
    QSlider* m_sliderY = nullptr;
    QLabel* m_labelX = nullptr;
    QLabel* m_labelY = nullptr;
    QCheckBox* m_keepSize = nullptr;
    QCheckBox* m_showBeforeRun = nullptr;
};

// Shows the dialog modally; the edited values on OK, nullopt on cancel.
[[nodiscard]] std::optional<FilterDialogValues>
RunFilterSettingsDialog(QWidget* parent, const FilterDialogLayout& layout, int maxRate,
                        const FilterDialogValues& initial, bool shortCaption);

} // namespace boldslim
