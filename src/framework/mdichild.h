#pragma once
// A child frame of the main window's MDI area (the widget inside a QMdiSubWindow, or
// the sub-window itself) takes part in command routing through this interface: it
// is a command target itself, binding its commands in its constructor as every
// command map does, and names the document it shows and its active view.
//
// A view takes part by being a KvCommandTarget that its child frame returns from
// ActiveView(); the chain is then view → document → child frame → main frame →
// application.

#include "framework/commandtarget.h"

class KvDocument;

class KvMdiChild : public KvCommandMap {
public:
    // The document the frame shows; nullptr when none.
    virtual KvDocument* Document() const = 0;
    // The view that has the frame's focus; nullptr when none.
    virtual KvCommandTarget* ActiveView() const = 0;
};
