/*
 * Extends the installed-font dialog with an explanation, a separating line and the button row, all
 * placed in the layout that the base class constructor has already set up.
 */
#include "commands/importnameglyphdlg.h"

#include "framework/dialogbuttons.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

CImportNameGlyphDlg::CImportNameGlyphDlg(const QString& text, const QString& initialFamily, QWidget* parent)
    : KvInstalledFontDialog(initialFamily, parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("書体名文字へのグリフ取り込み"));
    auto* explanation = new QLabel(text, this);
    explanation->setObjectName(QStringLiteral("1350"));
    explanation->setWordWrap(true);
    // Index 0 puts the text ahead of the base class's rows; the additions below go to the end.
    MainLayout()->insertWidget(0, explanation);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("1135"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    MainLayout()->addWidget(line);
    AddOkCancelHelpButtons(*this, MainLayout(), DialogHelpContext(kTemplateId));
}
