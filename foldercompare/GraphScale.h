// Scale arithmetic of the performance graph: a top that holds the data and
// grid lines far enough apart for their labels.
#pragma once

// The top of a scale that holds value: the next step of 1, 2, 5, 10, ...
// at or above it, with a tenth more as head room (5 gives 5.5, 300 gives 550).
// A value of 0 or below gives 1.1.
float GraphScaleTop(float value);

// The distance of the grid lines: baseStep, or the smallest of its 2, 5, 10,
// 20, ... multiples whose lines lie at least minPixels apart at pixelsPerUnit.
float GraphGridStep(float baseStep, float pixelsPerUnit, float minPixels);
