// Zoom transition arithmetic, free of any drawing.
#include "display/Transition.h"

// Turns a zoom into start and end rectangles and opacities for the old and the new image, and
// turns the clock into the fractions that move between them. The callers hand the motions to the
// two surfaces' setMotion, while transitionFrame is asked where a running transition stands.
// Positions and sizes run linearly in one shared eased fraction, so two images that line up at
// both ends stay lined up in between. Nothing is kept between calls.
ZoomMotions zoomInMotions(int windowW, int windowH, int x, int y) {
    const double w = windowW, h = windowH;
    const double halfW = windowW / 2, halfH = windowH / 2; // integer halves
    ZoomMotions m;
    // The clicked point ends at the centre: for width 800 and x = 300 the left edge goes to 400 -
    // 600 = -200, and -200 + 2 * 300 = 400.
    m.back = {0.0f,
              static_cast<float>(halfW - 2.0 * x),
              0.0f,
              static_cast<float>(halfH - 2.0 * y),
              static_cast<float>(w),
              static_cast<float>(2.0 * w),
              static_cast<float>(h),
              static_cast<float>(2.0 * h),
              1.0f,
              1.0f};
    m.front = {static_cast<float>(x - 0.25 * w),
               0.0f,
               static_cast<float>(y - 0.25 * h),
               0.0f,
               static_cast<float>(0.5 * w),
               static_cast<float>(w),
               static_cast<float>(0.5 * h),
               static_cast<float>(h),
               0.0f,
               1.0f};
    return m;
}

// Needs shown above zero, since the front's start divides by it; jumpTo passes 1 to 8.
ZoomMotions jumpMotions(int windowW, int windowH, double x, double y, double shown) {
    const double w = windowW, h = windowH;
    ZoomMotions m;
    m.back = {0.0f,
              static_cast<float>(0.5 * w - shown * x),
              0.0f,
              static_cast<float>(0.5 * h - shown * y),
              static_cast<float>(w),
              static_cast<float>(shown * w),
              static_cast<float>(h),
              static_cast<float>(shown * h),
              1.0f,
              1.0f};
    // The part of the old image that will fill the window: with width 800, x = 300 and shown = 8
    // it is 100 wide and starts at 250, centred on 300.
    m.front = {static_cast<float>(x - 0.5 * w / shown),
               0.0f,
               static_cast<float>(y - 0.5 * h / shown),
               0.0f,
               static_cast<float>(w / shown),
               static_cast<float>(w),
               static_cast<float>(h / shown),
               static_cast<float>(h),
               0.0f,
               1.0f};
    return m;
}

QuadPlace scaledAbout(const QuadPlace& place, double x, double y, double factor) {
    return QuadPlace{x + (place.x - x) * factor, y + (place.y - y) * factor, place.w * factor,
                     place.h * factor};
}

ZoomMotions wheelMotions(int windowW, int windowH, const QuadPlace& from, double fromAlpha,
                         const QuadPlace& to, bool zoomingOut) {
    // The old image at `to` is the window's frame of reference at the end;
    // the same map that takes `to` to `from` places the new view now.
    const double scaleX = from.w / to.w, scaleY = from.h / to.h;
    // A first step in at x = 300, width 800, has to.x = -300 and to.w = 1600, so the scale is 0.5
    // and the new image starts at 150, 400 wide. The sizes in `to` must not be zero.
    const QuadPlace start{from.x - to.x * scaleX, from.y - to.y * scaleY, windowW * scaleX,
                          windowH * scaleY};
    ZoomMotions m;
    // Starting at fromAlpha lets a step that interrupts a fade go on without a jump in opacity.
    m.back = {static_cast<float>(from.x), static_cast<float>(to.x),   static_cast<float>(from.y),
              static_cast<float>(to.y),   static_cast<float>(from.w), static_cast<float>(to.w),
              static_cast<float>(from.h), static_cast<float>(to.h),   static_cast<float>(fromAlpha),
              zoomingOut ? 0.0f : 1.0f};
    m.front = {static_cast<float>(start.x), 0.0f,
               static_cast<float>(start.y), 0.0f,
               static_cast<float>(start.w), static_cast<float>(windowW),
               static_cast<float>(start.h), static_cast<float>(windowH),
               zoomingOut ? 1.0f : 0.0f,    1.0f};
    return m;
}

ZoomMotions zoomOutMotions(int windowW, int windowH, int x, int y, const ZoomOutView& v) {
    const double w = windowW, h = windowH;
    const double halfW = windowW / 2, halfH = windowH / 2;
    // Place the new image so that the old centre lands where the old image
    // shows it, at the window centre.
    const double frontX = halfW - 2.0 * w * (v.oldCenterX - v.originX) / v.viewWidth;
    // The fraction is how far across the view the old centre lies; the factor 2 is there because
    // the new image starts at twice the window's size. At 0.5625 of an 800 wide window, frontX is
    // 400 - 900 = -500.
    const double frontY = halfH - 2.0 * h * (v.oldCenterY - v.originY) / v.viewHeight;
    ZoomMotions m;
    m.back = {0.0f,
              static_cast<float>(halfW - 0.5 * x),
              0.0f,
              static_cast<float>(halfH - 0.5 * y),
              static_cast<float>(w),
              static_cast<float>(0.5 * w),
              static_cast<float>(h),
              static_cast<float>(0.5 * h),
              1.0f,
              0.0f};
    m.front = {static_cast<float>(frontX),
               0.0f,
               static_cast<float>(frontY),
               0.0f,
               static_cast<float>(2.0 * w),
               static_cast<float>(w),
               static_cast<float>(2.0 * h),
               static_cast<float>(h),
               1.0f,
               1.0f};
    return m;
}

TransitionFrame transitionFrame(float clockSeconds, double transitionStart,
                                double transitionSeconds) {
    // Both times must count from the same origin, which is why tickClock shifts transitionStart
    // along with the clock.
    double progress = (clockSeconds - transitionStart) / transitionSeconds;
    TransitionFrame f{};
    // Tested in double before narrowing, so a progress just above 1 ends the
    // transition even when it rounds to 1.0f.
    if (progress > 1.0) {
        progress = 1.0;
        f.ended = true;
    }
    const float p = static_cast<float>(progress);
    // Halfway, eased is 0.5 but fade only 0.25; both reach exactly 1 at the end, so the last frame
    // lands on the motions' end values.
    f.eased = p * p * (3.0f - 2.0f * p);
    f.fade = p * p;
    return f;
}
