#pragma once
// The distinct frame windows that show a view of any open document of any template:
// the main frame counts them to tell whether commands that need another window apply.

#include <QWidget>

#include <vector>

class KvDocManager;

class CChildFrameList {
public:
    virtual ~CChildFrameList() = default;

    // Rebuilds the list and returns the number of frames in it: each view of each
    // document is followed up to its frame (see FindParentFrame), and each frame is
    // listed once. A destroyed view is not counted.
    int CollectFrames(const KvDocManager& documents);
    // The first window, from the given one up through its parents, that is a child
    // frame (a sub-window of an MDI area); nullptr when none.
    static QWidget* FindParentFrame(QWidget* window);

    const std::vector<QWidget*>& Frames() const { return m_frames; }

private:
    std::vector<QWidget*> m_frames;
};
