#pragma once
// A scripted host for tests: records every message and answers questions from a
// queue (OK, Yes or Cancel, as the default host does, once the queue is empty).
// Installs itself on construction and restores the previous host on destruction.

#include "platform/host.h"

#include <QString>
#include <QStringList>

#include <deque>

class FakeHost final : public KvHost {
public:
    struct Message {
        QString text;
        Buttons buttons;
        Icon icon;
    };

    FakeHost();
    ~FakeHost() override;
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    // Queues the answer to the next question.
    void Answer(int answer) { m_answers.push_back(answer); }

    int MessageBox(const QString& text, Buttons buttons, Icon icon, const QString& caption) override;
    // Records "caption|text"; answers m_tickDontShowAgain.
    bool ShowNoticeWithDontShowAgain(const QString& caption, const QString& text) override
    {
        m_notices << caption + QStringLiteral("|") + text;
        return m_tickDontShowAgain;
    }
    void BeginProgress(const QString& text, int range) override;
    void SetProgress(int position) override;
    void SetProgressText(const QString& text) override { m_progressTexts << text; }
    void EndProgress() override { ++m_progressEnds; }
    // Records the names offered and answers from m_memberAnswers (the first member
    // once the queue is empty).
    int ChooseCollectionMember(const QStringList& fullNames) override;
    // Records the caption and proposed path; answers from m_saveAnswers (cancel for an
    // empty answer and once the queue is empty).
    std::optional<QString> ChooseSaveFileName(const QString& caption, const QString& proposedPath,
                                              const QString& filter) override
    {
        (void)filter;
        m_saveDialogs.push_back({caption, proposedPath});
        if (m_saveAnswers.empty())
            return std::nullopt;
        const QString answer = m_saveAnswers.front();
        m_saveAnswers.pop_front();
        if (answer.isEmpty())
            return std::nullopt;
        return answer;
    }

    QStringList Texts() const;

    std::deque<int> m_answers;
    std::vector<Message> m_messages;
    bool m_tickDontShowAgain = false;               // the answer of every notice
    QStringList m_notices;                          // the notices with a don't-show-again box
    QStringList m_progressTexts;
    std::vector<int> m_progressPositions;
    int m_progressEnds = 0;
    std::deque<int> m_memberAnswers;                // answers of the collection-member dialog
    std::vector<QStringList> m_memberLists;         // the names each dialog offered
    std::deque<QString> m_saveAnswers;                         // answers of the save-file dialog; empty = cancel
    std::vector<std::pair<QString, QString>> m_saveDialogs;    // caption and proposed path of each

private:
    KvHost* m_previous;
};
