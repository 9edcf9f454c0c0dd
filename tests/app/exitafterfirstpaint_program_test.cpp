// The start-up benchmark's hook: with KANVEL_EXIT_AFTER_FIRST_PAINT=1 the program,
// started on a font, ends by itself, normally, once it has drawn the font's first
// character.

#include "ipafonts.h"
#include "require.h"
#include "testenv.h"
#include "virtualdisplay.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using ipafonts::kIpaexGothic;

class ExitAfterFirstPaintProgram : public KvVirtualDisplayTest {};

TEST_F(ExitAfterFirstPaintProgram, EndsOnceTheFirstCharacterIsDrawn)
{
    KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
    const QString font = testenv::MakeTempDir(QStringLiteral("firstpaint")) + QStringLiteral("/ipaexg.ttf");
    ASSERT_TRUE(QFile::copy(kIpaexGothic, font));
    QFile::setPermissions(font, QFile::ReadOwner | QFile::WriteOwner);
    m_display.SetProgramVariable(QStringLiteral("KANVEL_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));

    ASSERT_TRUE(m_display.StartProgram({font}));
    ASSERT_TRUE(m_display.WaitForProgramEnd(30000)) << "still running; windows:\n"
                                                    << m_display.ProgramWindowTitles().toStdString();
    EXPECT_TRUE(m_display.ProgramExitedNormally());
    EXPECT_EQ(m_display.ProgramExitCode(), 0);
}

} // namespace
