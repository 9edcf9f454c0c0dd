#pragma once
// A QLabel shows "&" as it is unless it has a buddy, whose focus the mnemonic then
// gives: the labels of a dialog whose text has a mnemonic ("&" before a character,
// "&&" apart) and no buddy, which show the "&" literally.

#include <QLabel>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

namespace testlabels {

inline QStringList LabelsShowingTheirAmpersand(const QWidget& dialog)
{
    static const QRegularExpression mnemonic(QStringLiteral("(^|[^&])(&&)*&[^&\\s]"));
    QStringList out;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->textFormat() != Qt::RichText && !label->buddy() && mnemonic.match(label->text()).hasMatch())
            out << label->text();
    }
    return out;
}

} // namespace testlabels
