#pragma once

// Random clicks, drags, double clicks and keys inside a region of the virtual display,
// for as long as KANVEL_RANDOM_RUN_SECONDS says (a short run by default; a long one by
// hand), checking between the gestures that the program keeps running. The seed is
// written to the test's output, and KANVEL_RANDOM_SEED repeats a run.
//
//     KvRandomGestures gestures(m_display, region, {"Escape", "Delete", ...});
//     EXPECT_TRUE(gestures.Run(KvRandomGestures::Seconds(20))) << gestures.Log();

#include "virtualdisplay.h"

#include <QRandomGenerator>
#include <QThread>

#include <chrono>
#include <string>

class KvRandomGestures {
public:
    KvRandomGestures(const KvVirtualDisplay& display, QRect region, QStringList keys)
        : m_display(display), m_region(region), m_keys(std::move(keys))
    {
        bool ok = false;
        m_seed = qEnvironmentVariableIntValue("KANVEL_RANDOM_SEED", &ok);
        if (!ok)
            m_seed = QRandomGenerator::global()->generate();
        m_random.seed(m_seed);
    }

    // The run's length: KANVEL_RANDOM_RUN_SECONDS, else the given default.
    static int Seconds(int fallback)
    {
        bool ok = false;
        const int seconds = qEnvironmentVariableIntValue("KANVEL_RANDOM_RUN_SECONDS", &ok);
        return ok && seconds > 0 ? seconds : fallback;
    }

    // Gestures until the time is up; false as soon as the program is gone.
    bool Run(int seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            Gesture();
            ++m_count;
            if (!m_display.ProgramRunning())
                return false;
        }
        // Whatever menu or dialog the last gestures left open goes; the program answers.
        m_display.Keys({QStringLiteral("Escape"), QStringLiteral("Escape")});
        QThread::msleep(300);
        return m_display.ProgramRunning();
    }

    std::string Log() const
    {
        return "seed " + std::to_string(m_seed) + " (KANVEL_RANDOM_SEED), " + std::to_string(m_count)
               + " gestures, last: " + m_last.toStdString();
    }
    int Count() const { return m_count; }

private:
    QPoint RandomPoint()
    {
        return {m_region.left() + int(m_random.bounded(m_region.width())),
                m_region.top() + int(m_random.bounded(m_region.height()))};
    }

    void Move(QPoint p) const
    {
        m_display.Xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
    }

    void Gesture()
    {
        const int kind = int(m_random.bounded(100));
        const QPoint at = RandomPoint();
        if (kind < 30) {
            // A click, now and then with the right button (a popup, closed by Escape).
            const bool right = m_random.bounded(5) == 0;
            m_last = QStringLiteral("click %1 at %2,%3").arg(right ? 3 : 1).arg(at.x()).arg(at.y());
            m_display.Click(at, right ? 3 : 1);
            if (right) {
                QThread::msleep(150);
                m_display.Keys({QStringLiteral("Escape")});
            }
        } else if (kind < 65) {
            // A drag of a few steps, with either button, sometimes with Shift held.
            const int button = m_random.bounded(4) == 0 ? 3 : 1;
            const bool shift = m_random.bounded(4) == 0;
            const QPoint to = RandomPoint();
            m_last = QStringLiteral("drag %1 %2,%3 -> %4,%5").arg(button).arg(at.x()).arg(at.y()).arg(to.x()).arg(to.y());
            Move(at);
            if (shift)
                m_display.Xdotool({QStringLiteral("keydown"), QStringLiteral("shift")});
            m_display.Drag(at, to, 2 + int(m_random.bounded(8)), button, 15);
            if (shift)
                m_display.Xdotool({QStringLiteral("keyup"), QStringLiteral("shift")});
            if (button == 3)
                m_display.Keys({QStringLiteral("Escape")});
        } else if (kind < 75) {
            m_last = QStringLiteral("double click at %1,%2").arg(at.x()).arg(at.y());
            m_display.Click(at, 1, 2);
        } else if (kind < 95 && !m_keys.isEmpty()) {
            const QString key = m_keys[int(m_random.bounded(m_keys.size()))];
            m_last = QStringLiteral("key %1").arg(key);
            m_display.Keys({key});
        } else {
            // A dialog or a menu some key opened goes away.
            m_last = QStringLiteral("Escape");
            m_display.Keys({QStringLiteral("Escape")});
        }
        QThread::msleep(20);
    }

    const KvVirtualDisplay& m_display;
    QRect m_region;
    QStringList m_keys;
    quint32 m_seed = 0;
    QRandomGenerator m_random;
    int m_count = 0;
    QString m_last;
};
