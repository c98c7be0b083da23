// View geometry: how a view of the complex plane maps onto a grid of texels or pixels.
#pragma once

// Both render surfaces are this many texels on a side.
constexpr int renderGridSize = 1024;

// The grid a view is evaluated on: the viewer's render surface, or an
// image of any size.
struct GridSize {
    int columns, rows;
};
constexpr GridSize renderGrid{renderGridSize, renderGridSize};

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

// The view's height follows the aspect of the frame it is shown in (the
// window, or the image itself); the grid divides the view into texels. A
// frame size below 1 (a minimised window) counts as 1 so that the geometry
// stays finite. On the 1024-texel render grid the steps are the view's
// sizes times 2^-10, which is exactly the quotient by 1024: a 1024-pixel
// image of a view has the viewer's texels.
ViewGeometry computeViewGeometry(double centerX, double centerY, double viewWidth, int frameWidth,
                                 int frameHeight, GridSize grid = renderGrid);

// Whether a view can be shown on the render grid: its geometry is finite,
// every texel stands for a point of its own (the steps are normal doubles,
// not zero or subnormal), and the centre and width stay far enough from the
// end of the double range that differences of plane coordinates cannot
// overflow. Zooms and pans that would leave this range are not taken.
bool isUsableView(double centerX, double centerY, double viewWidth, int windowWidth,
                  int windowHeight);

// Iterations grow with the zoom depth: iterationScale per decade of
// narrowing, never below 256 and never above 4096.
int iterationLimit(double viewWidth, int iterationScale);

// A limit of `raw` iterations (a width's iterationScale per decade),
// truncated, never below 256 and never above `most`.
long long clampedIterationLimit(double raw, long long most);
