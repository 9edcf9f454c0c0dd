// Qt's standard buttons and dialogs after the program's start-up: Japanese, whatever
// the session's language.

#include "shell/myapp.h"
#include "shell/qttranslations.h"

#include "require.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A button's text without its mnemonic: "はい(&Y)" reads "はい(Y)".
QString Plain(const QAbstractButton* button)
{
    return button ? button->text().remove(QLatin1Char('&')) : QStringLiteral("(none)");
}

} // namespace

TEST(QtTranslations, TheSaveQuestionsButtonsAndTheFileDialogSpeakJapaneseAfterStartUp)
{
    KV_REQUIRE(QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm")))
        << "Qt's Japanese translations (qt6-translations-l10n) are not installed";
    // A session in English must not matter.
    qputenv("LANG", "C");
    qputenv("LANGUAGE", "en");
    {
        CMyApp app;
        ASSERT_TRUE(app.InitInstance({}));
        QMessageBox box(QMessageBox::Question, QStringLiteral("Kanvel"), QStringLiteral("保存しますか?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_TRUE(Plain(box.button(QMessageBox::Yes)).startsWith(QStringLiteral("はい")))
            << Plain(box.button(QMessageBox::Yes)).toStdString();
        EXPECT_TRUE(Plain(box.button(QMessageBox::No)).startsWith(QStringLiteral("いいえ")))
            << Plain(box.button(QMessageBox::No)).toStdString();
        EXPECT_TRUE(Plain(box.button(QMessageBox::Cancel)).startsWith(QStringLiteral("キャンセル")))
            << Plain(box.button(QMessageBox::Cancel)).toStdString();

        // Qt's own file dialog: its labels and buttons.
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        QStringList labels;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            labels << label->text();
        EXPECT_TRUE(labels.join(QLatin1Char('|')).contains(QStringLiteral("ファイル名")))
            << labels.join(QLatin1Char('|')).toStdString();
        const auto* buttons = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        EXPECT_TRUE(Plain(buttons->button(QDialogButtonBox::Cancel)).startsWith(QStringLiteral("キャンセル")));
        app.ExitInstance();
    }
    // Loaded once: a second call keeps the one set of translators.
    EXPECT_TRUE(LoadQtTranslations());
}
