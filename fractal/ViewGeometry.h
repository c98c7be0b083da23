// View geometry: how a view of the complex plane maps onto the render grid.
#pragma once

// Both render surfaces are this many texels on a side.
constexpr int renderGridSize = 1024;

// Texel column c and row r stand for the point
//     (originX + c * stepX, originY + r * stepY).
// Columns run along the real axis and rows along the imaginary axis. Row 0 is
// drawn at the top of the window, so the imaginary part grows downward on
// screen: a window pixel (x, y) of a W x H window stands for
//     (originX + x / W * viewWidth, originY + y / H * viewHeight).
struct ViewGeometry {
    double viewHeight;
    double originX, originY;
    double stepX, stepY;
};

// The view's height follows the window's aspect. A window size below 1 (a
// minimised window) counts as 1 so that the geometry stays finite.
ViewGeometry computeViewGeometry(double centerX, double centerY, double viewWidth,
                                 int windowWidth, int windowHeight);

// Whether a view can be shown: its geometry is finite, every texel stands
// for a point of its own (the steps are normal doubles, not zero or
// subnormal), and the centre and width stay far enough from the end of the
// double range that differences of plane coordinates cannot overflow. Zooms
// and pans that would leave this range are not taken.
bool isUsableView(double centerX, double centerY, double viewWidth, int windowWidth,
                  int windowHeight);

// Iterations grow with the zoom depth: iterationScale per decade of
// narrowing, never below 256 and never above 4096.
int iterationLimit(double viewWidth, int iterationScale);
