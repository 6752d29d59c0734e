#pragma once
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

class QEvent;
class QLabel;
class QMainWindow;
class QScrollArea;
class QWidget;

namespace fw {

// What both programs' main windows are around their command tables: a scroll box holding the paint
// box that tiles the background picture, a status bar with one panel for hints, and the commands
// that work on the installation as a whole.

// Where the tiles of a picture go in a paint box: the first row starts at firstRowX, every later
// row at 0, until a row would start below the box.
QList<QPoint> tilePositions(const QSize& bitmap, const QSize& box, int firstRowX);

// Paints bmp over box in tiles.
void paintTiles(QWidget& box, const QImage& bmp, int firstRowX);

// Puts paintBox into a scroll box as the window's centre and the panel into its status bar.
QScrollArea* setUpMainArea(QMainWindow& window, QWidget* paintBox, QLabel* statusPanel);

// The installation's "Background.bmp"; null when there is none or it does not load.
QImage loadBackground();

// A hint event shows in the panel (an empty one too); true when e was one.
bool showStatusTip(QEvent* e, QLabel* statusPanel);

// Compacts the school database with the wait window shown; the connection is closed meanwhile.
void compactSharedDatabase(QWidget* parent, bool hourglass);

// The help file, when the installation has one.
void showHelpFile(QWidget* parent);

} // namespace fw
