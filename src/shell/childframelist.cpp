/*
 * Climbs from the views of the open documents to the MDI sub-windows around them. The pointers
 * kept are plain, so run CollectFrames again once frames may have closed.
 */
#include "shell/childframelist.h"

#include "framework/doctemplate.h"

#include <QMdiSubWindow>

#include <algorithm>

QWidget* CChildFrameList::FindParentFrame(QWidget* window)
{
    for (QWidget* w = window; w; w = w->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(w))
            return w;
    }
    return nullptr;
}

int CChildFrameList::CollectFrames(const KvDocManager& documents)
{
    m_frames.clear();
    for (const auto& t : documents.Templates()) {
        for (const auto& d : t->Documents()) {
            for (QWidget* view : d->Views()) {
                QWidget* frame = FindParentFrame(view);
                // Two views in one sub-window count once; a view outside any sub-window counts for
                // nothing.
                if (frame && std::find(m_frames.begin(), m_frames.end(), frame) == m_frames.end())
                    m_frames.push_back(frame);
            }
        }
    }
    return int(m_frames.size());
}
