// The fonts the panes can use: fonts that draw text on the panes' cell grid,
// and the font dialogs that offer them and open on the font in use.
#pragma once

#include <QFont>
#include <QString>

class QFontDialog;

// Whether family draws text on the cell grid: it holds every printable ASCII
// character itself (not through another font, not as colour pictures) and
// advances them all by one width.
bool DrawsOnTheGrid(const QString& family);

// Sets up dialog (titled title) to list only the families that draw on the
// grid and to open on current: its family as the system resolves it (where
// that cannot draw on the grid, the system's fixed font or the first that
// can), its face by weight and slant, its size.
void SetUpGridFontDialog(QFontDialog& dialog, const QString& title, const QFont& current);
