#pragma once
// The tool-bar and menu images of the program, drawn for each command's meaning at the
// four button sizes (button size kinds 0 to 3: 16, 24, 32 and 48 pixels): here for the
// shell's commands, by each edit tool (and shape palette) of the tool table for its
// own.

#include <QIcon>
#include <QImage>

// The image edge of a button size kind (0..3; other kinds count as 0).
int ToolbarImageSize(int buttonSizeKind);
// The command's image at that edge length; a command without an image of its own gets
// a lettered tile (never a null image).
QImage DrawToolbarImage(int commandId, int size);
// Whether the command has an image of its own.
bool HasToolbarImage(int commandId);
// An icon holding the image at all four sizes, each drawn when first shown.
QIcon ToolbarIcon(int commandId);
