// glyphtool middle FONT1 FONT2 RATE OUT [--modify-order]
//
// The middle-weight font as File > "２つのフォントから中間フォントを作成" builds it: every
// point moved from FONT1 towards FONT2 by RATE percent (-300 .. 300), glyphs that do
// not correspond logged beside FONT1 and left empty. Prints the number of glyphs
// built, the number of log lines and the log's path when it is kept. OUT is written
// aside and renamed. Exit 1 with the program's message on a refusal.

#include "glyphtool.h"

#include "document/middlefont.h"
#include "document/templatefonts.h"
#include "platform/host.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

class MiddleToolHost final : public KvHost {
public:
    int MessageBox(const QString& text, Buttons buttons, Icon, const QString&) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? IdYes : IdOk;
    }
    int ChooseCollectionMember(const QStringList&) override { return 0; }
};

} // namespace

int RunMiddle(const QStringList& arguments)
{
    QStringList args = arguments;
    const bool modifyOrder = args.removeAll(QStringLiteral("--modify-order")) > 0;
    constexpr const char* kUsage = "middle FONT1 FONT2 RATE OUT [--modify-order]";
    if (args.size() != 4)
        return VerbUsage(kUsage);
    const std::optional<double> rate = ParseMiddleRate(args[2]);
    if (!rate)
        return VerbUsage(kUsage);
    if (!IsMiddleRateInRange(*rate)) {
        std::fprintf(stderr, "%s\n", "フォント１からの追加割合は-300～300の範囲で入力してください。");
        return 1;
    }
    FindToolTemplates();
    MiddleToolHost host;
    KvHost* previous = SetCurrentHost(&host);
    KvMiddleFontSettings s;
    s.font1Path = QFileInfo(args[0]).absoluteFilePath();
    s.font2Path = QFileInfo(args[1]).absoluteFilePath();
    s.rate = *rate;
    s.outputPath = QFileInfo(args[3]).absoluteFilePath();
    s.modifyOrder = modifyOrder;
    KvMiddleFontUi ui;
    const KvMiddleFontOutcome outcome = RunMiddleFont(s, ui);
    SetCurrentHost(previous);
    if (outcome != KvMiddleFontOutcome::Written && outcome != KvMiddleFontOutcome::WrittenWithErrors)
        return 1;
    const KvMiddleFontStats& stats = LastMiddleFontStats();
    std::printf("built %d errors %d\n", stats.built, stats.errors);
    if (outcome == KvMiddleFontOutcome::WrittenWithErrors)
        std::printf("log %s\n", qPrintable(stats.logPath));
    return 0;
}
