#pragma once
// A QLabel shows "&" as it is unless it has a buddy, whose focus the mnemonic then
// gives: the labels of a dialog whose text has a mnemonic ("&" before a character,
// "&&" apart) and no buddy, which show the "&" literally.

#include <QLabel>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

namespace testlabels {

// Whether the label's text carries a mnemonic.
inline bool HasMnemonic(const QLabel& label)
{
    static const QRegularExpression mnemonic(QStringLiteral("(^|[^&])(&&)*&[^&\\s]"));
    return label.textFormat() != Qt::RichText && mnemonic.match(label.text()).hasMatch();
}

inline QStringList LabelsShowingTheirAmpersand(const QWidget& dialog)
{
    QStringList out;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->buddy() && HasMnemonic(*label))
            out << label->text();
    }
    return out;
}

} // namespace testlabels
