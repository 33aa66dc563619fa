// Playing a recorded page into a rectangle of any painter.
#pragma once

#include <QPicture>
#include <QRect>
#include <QSize>

class QPainter;

// Plays page (drawn in units with the paper `paper` units large) scaled into
// rect. QPicture scales by the device's DPI on its own; that is undone here,
// so the page fills rect on screens, images and printers alike.
void PlayPage(QPainter& canvas, const QPicture& page, const QRect& rect, QSize paper);
