// The pictures of the main window's tool buttons, drawn in code so that they
// stay sharp at any scale. Buttons whose picture changes with the view use
// the numbers of the window's image list; the others have a glyph of their own.
#pragma once

#include <QIcon>
#include <QString>

class QAction;

enum class ToolGlyph {
  OpenFolders,  // compare two folders
  Settings,
  NextDiff,
  PrevDiff,
  CollapseAll,
  NextFile,
  PrevFile,
  XorLeft,   // image difference drawn onto the left picture
  XorRight,  // ... onto the right one
  OneToOne,  // pictures at their natural size
};

// The image-list pictures the state rules name: 2 file view, 3 hex,
// 6 copy to the right, 7 copy to the left, 8 delete a file, 9 delete files,
// 12 close the pair, 16 tree view, 17 list view, 18 compare view, 19..23 the
// filters all, different, equal, orphaned, no orphans, 24 expand all folders.
// Any other index gives a null icon.
QIcon ImageListIcon(int index);

QIcon ToolGlyphIcon(ToolGlyph glyph);

// Gives a tool button the picture of an image-list index; the index stays
// readable as the action's "ImageIndex" property.
void SetToolImage(QAction* action, int index);

// Gives a tool button its hint; the menu item of the same action shows the
// hint without its framing blanks.
void SetToolHint(QAction* action, const QString& hint);
