/*
 * Dialog calls are logged first, then answered from the front of their own queue or by a fixed
 * default, so no test waits for a user.
 */
#include "fakehost.h"

// Nested hosts must end in reverse order, since each puts back the one it replaced.
FakeHost::FakeHost() : m_previous(SetCurrentHost(this)) {}

FakeHost::~FakeHost()
{
    SetCurrentHost(m_previous);
}

int FakeHost::MessageBox(const QString& text, Buttons buttons, Icon icon, const QString&)
{
    m_messages.push_back({text, buttons, icon});
    // A queued answer is returned unchecked, even if none of the buttons offers it.
    if (!m_answers.empty()) {
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    switch (buttons) {
    case Buttons::YesNo:
    case Buttons::YesNoCancel: return IdYes;
    case Buttons::RetryCancel: return IdCancel;
    default: return IdOk;
    }
}

void FakeHost::BeginProgress(const QString& text, int)
{
    m_progressTexts << text;
}

void FakeHost::SetProgress(int position)
{
    m_progressPositions.push_back(position);
}

QStringList FakeHost::Texts() const
{
    QStringList texts;
    for (const Message& m : m_messages)
        texts << m.text;
    return texts;
}

int FakeHost::ChooseCollectionMember(const QStringList& fullNames)
{
    m_memberLists.push_back(fullNames);
    // Index 0 is returned even for an empty list.
    if (m_memberAnswers.empty())
        return 0;
    const int answer = m_memberAnswers.front();
    m_memberAnswers.pop_front();
    return answer;
}
