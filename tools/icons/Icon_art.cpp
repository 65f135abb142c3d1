/*
 * Paints a fixed set of 27 icons with QPainter and returns them as a list of images whose position
 * in the list tells them apart. PaintIconSet calls the picture functions in list order, then turns
 * each finished image from premultiplied to straight alpha. The picture functions share one
 * pattern: take a transparent image, open an antialiased painter on it, and lay shapes from back
 * to front, so the order of the drawing calls decides what covers what. IconSetSizes gives the
 * sizes in the same order, so both lists have to change together. ContactSheet lays out a list of
 * images, enlarged, on one page for viewing.
 */
#include "Icon_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// The QColor constructor used here ignores the top byte of the number and makes the colour opaque,
// so plain 0xRRGGBB constants work and transparency comes only from alpha, 0 to 255.
QColor Rgb(QRgb rgb, int alpha = 255)
{
    QColor colour(rgb);
    colour.setAlpha(alpha);
    return colour;
}

// The colours every picture shares.
const QRgb kNavy = 0x163a6a;
const QRgb kBlue = 0x2f6db5;
const QRgb kSky = 0x6fa8dc;
const QRgb kSteelLight = 0xeef1f5;
const QRgb kSteel = 0xb8c2cf;
const QRgb kSteelDark = 0x46505c;
const QRgb kSlate = 0x2b323b;
const QRgb kGreenLight = 0x7fd17a;
const QRgb kGreen = 0x2e8b3a;
const QRgb kGreenDark = 0x1d5e26;
const QRgb kRed = 0xc62828;
const QRgb kRedDark = 0x7f1616;

// A painter with antialiasing already on, so that no picture has to ask for it. The image must
// outlive the painter, which holds on to it until it is destroyed.
class Art final : public QPainter
{
public:
    explicit Art(QImage* image) : QPainter(image) { setRenderHint(QPainter::Antialiasing); }
};

QImage NewIcon(int width, int height)
{
    QImage icon(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so without this fill the background would hold leftovers
    // of memory instead of being see-through.
    icon.fill(Qt::transparent);
    return icon;
}

// Joins are always round. A round cap reaches half the pen's width past the end of a line, so
// lines that must stop exactly at their end points pass Qt::FlatCap.
QPen Pen(const QColor& colour, double width, Qt::PenCapStyle cap = Qt::RoundCap)
{
    return QPen(colour, width, Qt::SolidLine, cap, Qt::RoundJoin);
}

// The top and bottom are in the painter's coordinates, not relative to the shape being filled, so
// they have to follow when a shape is moved. Beyond the two ends the end colours carry on.
QLinearGradient Vertical(double top, double bottom, const QColor& from, const QColor& to)
{
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return g;
}

QLinearGradient Horizontal(double left, double right, const QColor& from, const QColor& to)
{
    QLinearGradient g(left, 0, right, 0);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return g;
}

// A soft shadow on the ground under an object.
void Shadow(Art& p, double cx, double cy, double rx, double ry, int alpha = 80)
{
    // The gradient is round, so a circle of radius rx is drawn in a squashed coordinate system: rx
    // 19 and ry 3 scale the height by 3/19. rx must not be zero. Save and restore keep the scaling
    // away from what the caller draws next.
    p.save();
    p.translate(cx, cy);
    p.scale(1.0, ry / rx);
    QRadialGradient g(0, 0, rx);
    g.setColorAt(0, QColor(0, 0, 0, alpha));
    g.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(0, 0), rx, rx);
    p.restore();
}

// The gradient's centre lies a third of the radius up and to the left, which makes the white spot
// look like light from that side. Pen and brush are left changed, with no pen set, so callers set
// their own before drawing on.
void Led(Art& p, double x, double y, double r, QRgb colour)
{
    QRadialGradient g(x - r / 3, y - r / 3, r * 1.4);
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(0.35, Rgb(colour));
    g.setColorAt(1, Rgb(colour).darker(160));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(x, y), r, r);
}

// --- banners ---------------------------------------------------------------

// The two banners are windows onto one band as wide as both, so they meet
// without a seam; the emblem sits over the narrow one.
constexpr int kWideBanner = 255;
// The first term has to stay equal to kWideBanner, since the narrow banner gets what is left over:
// 374 - 255 = 119. IconSetSizes repeats both widths as plain numbers.
constexpr int kBannerSpan = 255 + 119;
constexpr int kBannerHeight = 56;

// The phase is in radians, while x and period are in pixels. As y grows downwards, a positive sine
// lowers the curve.
double Wave(double x, double base, double amplitude, double period, double phase)
{
    return base + amplitude * std::sin(2 * kPi * x / period + phase);
}

// Draws the whole band for either banner and lets the image edges cut out the part from offset to
// offset + width. Since the curves are worked out in band coordinates, offset 0 with width 255 and
// offset 255 with width 119 agree at the cut.
QImage Banner(int width, int offset)
{
    QImage icon = NewIcon(width, kBannerHeight);
    {
        // This painter lives in a block of its own because only one painter may be active on an
        // image at a time; it has to end before the mask painter below begins.
        Art p(&icon);
        p.translate(-offset, 0);
        const double span = kBannerSpan;

        QPainterPath deep;
        deep.moveTo(0, kBannerHeight);
        // The step of 2 lands exactly on the band's end, as 374 is even. An odd span would leave
        // the last curve point one pixel short of the right edge.
        for (double x = 0; x <= span; x += 2)
            deep.lineTo(x, Wave(x, 35, 7, span, 0.6));
        deep.lineTo(span, kBannerHeight);
        deep.closeSubpath();
        p.fillPath(deep, Vertical(24, kBannerHeight, Rgb(kSky, 150), Rgb(0x1f4e8c, 225)));

        QPainterPath ribbon;
        ribbon.moveTo(0, Wave(0, 27, 9, 300, 1.4));
        for (double x = 2; x <= span; x += 2)
            ribbon.lineTo(x, Wave(x, 27, 9, 300, 1.4));
        // The lower edge runs back from right to left so that the outline closes as one loop. It
        // lies 4 + 2.5 * sin below the upper edge, between 1.5 and 6.5 pixels, so the two never
        // cross.
        for (double x = span; x >= 0; x -= 2)
            ribbon.lineTo(x, Wave(x, 27, 9, 300, 1.4) + 4 + 2.5 * std::sin(2 * kPi * x / 140));
        ribbon.closeSubpath();
        p.fillPath(ribbon, QColor(255, 255, 255, 120));

        // A line of the network with its stations.
        QPainterPath line;
        line.moveTo(0, Wave(0, 45, 4, 187, 0.2));
        for (double x = 2; x <= span; x += 2)
            line.lineTo(x, Wave(x, 45, 4, 187, 0.2));
        p.strokePath(line, Pen(Rgb(0xdbe9f7, 230), 1.5));
        // Stations fall at 24, 74 and so on up to 324. The nearest to the cut at 255 are 224 and
        // 274, so no circle is split between the banners.
        for (double x = 24; x < span; x += 50) {
            p.setPen(Pen(Rgb(kNavy), 1));
            p.setBrush(QColor(255, 255, 255));
            p.drawEllipse(QPointF(x, Wave(x, 45, 4, 187, 0.2)), 2.6, 2.6);
        }
    }
    // Fade in from the left end and out at the right end of the whole band.
    Art mask(&icon);
    // DestinationIn keeps the colours already painted and multiplies them by the alpha of what is
    // drawn now, so the black of the gradient never shows; only its alpha counts.
    mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    // This painter is not translated, so the gradient itself is shifted. For the narrow banner it
    // runs from -255 to 119: the 80 pixel fade-in is over before the cut, and the 24 pixel
    // fade-out starts at pixel 95.
    QLinearGradient fade(-offset, 0, kBannerSpan - offset, 0);
    fade.setColorAt(0, QColor(0, 0, 0, 0));
    fade.setColorAt(80.0 / kBannerSpan, QColor(0, 0, 0, 255));
    fade.setColorAt(1 - 24.0 / kBannerSpan, QColor(0, 0, 0, 255));
    fade.setColorAt(1, QColor(0, 0, 0, 0));
    mask.fillRect(icon.rect(), fade);
    return icon;
}

QImage Emblem()
{
    QImage icon = NewIcon(68, 40);
    Art p(&icon);
    // With a 1 pixel pen, edges at .5 cover whole pixels: a line at 2.5 fills 2 to 3. On whole
    // numbers, antialiasing would smear it over two half-tinted pixels. Many outlines here follow
    // this.
    const QRectF badge(2.5, 2.5, 35, 35);
    p.setPen(Pen(Rgb(kNavy), 1));
    p.setBrush(Vertical(2, 38, Rgb(0x4a8fe0), Rgb(0x1f4e8c)));
    p.drawRoundedRect(badge, 7, 7);
    // Gloss on the upper half.
    p.setPen(Qt::NoPen);
    p.setBrush(Vertical(3, 20, QColor(255, 255, 255, 90), QColor(255, 255, 255, 10)));
    p.drawRoundedRect(QRectF(4, 4, 32, 16), 6, 6);
    // The N of the maker, drawn as a shape.
    QPainterPath n;
    n.moveTo(10, 31);
    n.lineTo(10, 9);
    n.lineTo(15, 9);
    n.lineTo(25, 23.5);
    n.lineTo(25, 9);
    n.lineTo(30, 9);
    n.lineTo(30, 31);
    n.lineTo(25, 31);
    n.lineTo(15, 16.5);
    n.lineTo(15, 31);
    n.closeSubpath();
    p.fillPath(n, QColor(255, 255, 255));
    // The signal it sends.
    const int alpha[] = {235, 185, 135};
    for (int i = 0; i < 3; ++i) {
        const double r = 8 + 7 * i;
        p.setPen(Pen(Rgb(kBlue, alpha[i]), 3.2));
        p.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree, counter-clockwise from 3 o'clock, so this is a
        // quarter circle from -45 to +45 degrees opening to the right. The radii are 8, 15 and 22
        // about (40, 20).
        p.drawArc(QRectF(40 - r, 20 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
    }
    return icon;
}

// --- the exchange, the computer, the sheets -------------------------------

// The exchange as a small box on its own: front, side and top, LEDs and
// sockets. Drawn into the rectangle (x, y, w, h) of its front face.
void ExchangeBox(Art& p, double x, double y, double w, double h, double depth, int socketRows)
{
    // Side and top lean back by depth to the right and 0.6 * depth upwards, so the drawing reaches
    // beyond the front rectangle: with y 6.5 and depth 5 the top edge is at 3.5. Callers have to
    // leave that room.
    QPolygonF side;
    side << QPointF(x + w, y) << QPointF(x + w + depth, y - depth * 0.6) << QPointF(x + w + depth, y + h - depth * 0.6)
         << QPointF(x + w, y + h);
    QPolygonF top;
    top << QPointF(x, y) << QPointF(x + depth, y - depth * 0.6) << QPointF(x + w + depth, y - depth * 0.6)
        << QPointF(x + w, y);
    p.setPen(Pen(Rgb(kSteelDark), 0.8));
    p.setBrush(Vertical(y, y + h, Rgb(0x9aa4b1), Rgb(0x6b7785)));
    p.drawPolygon(side);
    p.setBrush(Rgb(0xdde2e8));
    p.drawPolygon(top);
    p.setBrush(Horizontal(x, x + w, Rgb(kSteelLight), Rgb(kSteel)));
    p.drawRect(QRectF(x, y, w, h));

    // The unit comes from the width alone; the height is not looked at. The last socket row ends
    // 9.8 + 3.9 * (socketRows - 1) units below y, so the caller picks a row count that fits: five
    // rows at width 29 end about 57 pixels down a front of 69.
    const double unit = w / 13.0;  // the front is laid out on a 13-unit grid
    p.setPen(Qt::NoPen);
    p.setBrush(Rgb(0x1f4e8c));
    p.drawRect(QRectF(x + unit, y + unit, w - 2 * unit, 1.6 * unit));
    const QRgb leds[] = {0x3fd15a, 0x3fd15a, 0xf0a830};
    // The radius never drops below 0.9 pixels, so the lights stay visible on small boxes. At width
    // 10 the grid alone would give about 0.58.
    for (int i = 0; i < 3; ++i)
        Led(p, x + (3 + 3.5 * i) * unit, y + 4.6 * unit, std::max(0.9, 0.75 * unit), leds[i]);
    const double socketW = 4.4 * unit;
    const double socketH = 2.8 * unit;
    for (int row = 0; row < socketRows; ++row) {
        for (int col = 0; col < 2; ++col) {
            // Across the 13 units the sockets take 1.6 margin, 4.4 socket, 1 gap, 4.4 socket and
            // 1.6 margin, which centres the pair.
            const QRectF socket(x + (1.6 + 5.4 * col) * unit, y + (7 + 3.9 * row) * unit, socketW, socketH);
            p.setBrush(Rgb(0x2a2f36));
            p.drawRect(socket);
            p.setBrush(Rgb(0x59626e));
            p.drawRect(QRectF(socket.x() + socketW * 0.3, socket.bottom() - socketH * 0.35, socketW * 0.4,
                              socketH * 0.35));
        }
    }
}

QImage Exchange()
{
    QImage icon = NewIcon(41, 80);
    Art p(&icon);
    // The shadow goes first so that the box covers its upper part.
    Shadow(p, 20, 76.5, 19, 3);
    ExchangeBox(p, 3.5, 6.5, 29, 69, 5, 5);
    // Vents along the foot.
    p.setPen(Pen(Rgb(kSteelDark, 160), 1, Qt::FlatCap));
    for (double x = 8; x < 30; x += 3)
        p.drawLine(QPointF(x, 68.5), QPointF(x, 72.5));
    return icon;
}

QImage Computer()
{
    QImage icon = NewIcon(48, 48);
    Art p(&icon);
    Shadow(p, 24, 44.5, 18, 2.5);
    p.setPen(Pen(Rgb(kSlate), 1));
    p.setBrush(Rgb(0x7b8594));
    QPolygonF neck;
    neck << QPointF(20, 33) << QPointF(28, 33) << QPointF(29.5, 40) << QPointF(18.5, 40);
    // The neck is drawn before foot and casing, which hide its two ends: it runs from 33 to 40,
    // while the casing reaches down to 34.5 and the foot starts at 39.5.
    p.drawPolygon(neck);
    p.setBrush(Vertical(39, 44, Rgb(0xc3cad3), Rgb(0x7b8594)));
    p.drawRoundedRect(QRectF(11.5, 39.5, 25, 4), 2, 2);
    p.setBrush(Vertical(3, 35, Rgb(0x59626e), Rgb(kSlate)));
    p.drawRoundedRect(QRectF(2.5, 3.5, 43, 31), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(Vertical(7, 31, Rgb(0x7fc0f5), Rgb(0x1f5fae)));
    p.drawRect(QRectF(6, 7, 36, 24));
    // A window on the screen, and the screen's gloss.
    p.setBrush(QColor(255, 255, 255, 215));
    p.drawRect(QRectF(10, 12, 19, 13));
    p.setBrush(Rgb(kNavy));
    p.drawRect(QRectF(10, 12, 19, 3));
    p.setBrush(Rgb(kSky));
    p.drawRect(QRectF(12, 18, 10, 1.5));
    p.drawRect(QRectF(12, 21, 14, 1.5));
    QPolygonF gloss;
    gloss << QPointF(6, 7) << QPointF(30, 7) << QPointF(16, 31) << QPointF(6, 31);
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawPolygon(gloss);
    Led(p, 40, 33, 1, 0x3fd15a);
    return icon;
}

// A sheet of paper with its top-right corner folded, its body given to fill.
QImage Sheet(const std::function<void(Art&)>& fill)
{
    QImage icon = NewIcon(24, 24);
    Art p(&icon);
    QPainterPath paper;
    paper.moveTo(3.5, 1.5);
    paper.lineTo(15, 1.5);
    paper.lineTo(20.5, 7);
    paper.lineTo(20.5, 22.5);
    paper.lineTo(3.5, 22.5);
    paper.closeSubpath();
    p.setPen(Pen(Rgb(0x4f5f73), 1));
    p.setBrush(Vertical(1, 23, QColor(255, 255, 255), Rgb(0xe3e9f0)));
    p.drawPath(paper);
    QPolygonF fold;
    fold << QPointF(15, 1.5) << QPointF(15, 7) << QPointF(20.5, 7);
    p.setBrush(Rgb(0xc9d3df));
    p.drawPolygon(fold);
    // The callback paints on top of the finished paper with the fold's pen and brush still set, so
    // it has to choose its own. Nothing clips it to the paper, whose outline spans 3.5 to 20.5
    // across and 1.5 to 22.5 down, with the fold ending at 7.
    fill(p);
    return icon;
}

QImage DataSheet()
{
    return Sheet([](Art& p) {
        // Rows of data: runs of ones and zeros.
        const char* rows[] = {"1101101", "1011011", "0110110", "1101011", "1011101"};
        p.setPen(Qt::NoPen);
        for (int r = 0; r < 5; ++r) {
            // Each row ends at its terminating zero, so its length may vary, but the paper sets
            // the limit: seven marks at 1.8 pixels reach from 6 to about 18.1.
            for (int c = 0; rows[r][c] != '\0'; ++c) {
                const bool one = rows[r][c] == '1';
                p.setBrush(one ? Rgb(kBlue) : Rgb(kSky, 150));
                p.drawRect(QRectF(6 + 1.8 * c, 8.5 + 2.7 * r, 1.3, one ? 1.7 : 1.2));
            }
        }
    });
}

QImage TableSheet()
{
    return Sheet([](Art& p) {
        // The 12 by 12 table splits into three columns of 4 and four rows of 3. The fixed line
        // positions below follow from this rectangle and have to move with it.
        const QRectF table(5.5, 8.5, 12, 12);
        p.setPen(Qt::NoPen);
        p.setBrush(Rgb(0x3f9d4a));
        p.drawRect(QRectF(table.left(), table.top(), table.width(), 3));
        p.setBrush(Rgb(0xd9efdb));
        p.drawRect(QRectF(table.left(), table.top() + 3, 4, table.height() - 3));
        p.setPen(Pen(Rgb(0x5d7a63), 0.8, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        // The grid is drawn after the two coloured fills, which would otherwise cover half of its
        // lines' width.
        p.drawRect(table);
        for (double x : {9.5, 13.5})
            p.drawLine(QPointF(x, table.top()), QPointF(x, table.bottom()));
        for (double y : {11.5, 14.5, 17.5})
            p.drawLine(QPointF(table.left(), y), QPointF(table.right(), y));
    });
}

// --- results ---------------------------------------------------------------

QImage Failure()
{
    QImage icon = NewIcon(32, 32);
    Art p(&icon);
    const QPointF c(16, 16);
    p.setPen(Pen(Rgb(kRedDark), 1));
    p.setBrush(Vertical(1, 31, Rgb(0xe53935), Rgb(0xb71c1c)));
    p.drawEllipse(c, 14.5, 14.5);
    p.setPen(Pen(Rgb(kRedDark, 140), 0.8));
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(c, 10, 10);
    QPainterPath inside;
    inside.addEllipse(c, 10.2, 10.2);
    // The bar is longer than the white disc is wide, and the clip trims its ends to the curve of
    // the ring. The clip radius of 10.2 is a little over the disc's 10, so no white sliver stays
    // at the ends. The clip remains set, so anything added after the bar would be trimmed too.
    p.setClipPath(inside);
    p.setPen(Pen(Rgb(kRed), 4.5, Qt::FlatCap));
    p.drawLine(QPointF(4, 4), QPointF(28, 28));
    return icon;
}

QImage Success()
{
    QImage icon = NewIcon(32, 32);
    Art p(&icon);
    QPainterPath tick;
    tick.moveTo(5.5, 17);
    tick.lineTo(12.5, 24.5);
    tick.lineTo(26.5, 7.5);
    // The same path is stroked three times, from widest to narrowest. The shadow uses a shifted
    // copy, and the 7.5 stroke under the 4.5 one leaves a dark border of 1.5 pixels on both sides.
    p.strokePath(tick.translated(0.6, 1), Pen(QColor(0, 0, 0, 60), 8));
    p.strokePath(tick, Pen(Rgb(kGreenDark), 7.5));
    QLinearGradient fill(0, 7, 0, 25);
    fill.setColorAt(0, Rgb(0x8fe08a));
    fill.setColorAt(1, Rgb(0x2e9e3a));
    p.strokePath(tick, QPen(QBrush(fill), 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    return icon;
}

// --- page pictures -----------------------------------------------------------

QImage Loudspeaker()
{
    QImage icon = NewIcon(64, 64);
    Art p(&icon);
    Shadow(p, 30, 58.5, 22, 3);
    p.setPen(Pen(Rgb(kSlate), 1.2));
    p.setBrush(Vertical(22, 42, Rgb(0x6b7785), Rgb(kSlate)));
    p.drawRoundedRect(QRectF(6.5, 21.5, 13, 21), 2, 2);
    QPolygonF cone;
    cone << QPointF(19.5, 21.5) << QPointF(35.5, 8.5) << QPointF(35.5, 55.5) << QPointF(19.5, 42.5);
    p.setBrush(Horizontal(19, 36, Rgb(0x59626e), Rgb(0xaab3be)));
    p.drawPolygon(cone);
    p.setBrush(Rgb(kSlate));
    p.drawEllipse(QPointF(36, 32), 3, 23.5);
    const int alpha[] = {255, 215, 170};
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        // The radii are 9, 16.5 and 24 about x = 38. With half the pen width the last arc ends at
        // 63.8, just inside the 64 pixel image, so there is no room for larger waves.
        const double r = 9 + 7.5 * i;
        p.setPen(Pen(Rgb(kBlue, alpha[i]), 3.6));
        p.drawArc(QRectF(38 - r, 32 - r, 2 * r, 2 * r), -40 * 16, 80 * 16);
    }
    return icon;
}

QImage Microphone()
{
    QImage icon = NewIcon(64, 64);
    Art p(&icon);
    Shadow(p, 32, 59.5, 18, 2.5);
    p.setPen(Pen(Rgb(kSlate), 1));
    p.setBrush(Vertical(54, 60, Rgb(0x8c96a3), Rgb(0x4a5360)));
    p.drawRoundedRect(QRectF(19.5, 54.5, 25, 5), 2.5, 2.5);
    p.setBrush(Rgb(0x7b8594));
    p.drawRect(QRectF(30.5, 43.5, 3, 11));
    // The holder round the capsule.
    p.setPen(Pen(Rgb(0x4a5360), 3.5));
    p.setBrush(Qt::NoBrush);
    // Starting at 9 o'clock and going 180 degrees counter-clockwise gives the lower half of the
    // circle. Its lowest point is at y = 43, where the pen's thickness overlaps the top of the
    // stem.
    p.drawArc(QRectF(17, 13, 30, 30), 180 * 16, 180 * 16);
    // The capsule with its grille.
    const QRectF capsule(22.5, 3.5, 19, 33);
    QLinearGradient metal(capsule.left(), 0, capsule.right(), 0);
    metal.setColorAt(0, Rgb(0x7b8594));
    metal.setColorAt(0.4, Rgb(0xeef1f5));
    metal.setColorAt(1, Rgb(0x5c6673));
    p.setPen(Pen(Rgb(kSteelDark), 1.2));
    p.setBrush(metal);
    p.drawRoundedRect(capsule, 9.5, 9.5);
    QPainterPath inside;
    inside.addRoundedRect(capsule.adjusted(1, 1, -1, -1), 8.5, 8.5);
    // Saved before the clip is set, so that restore removes the clip again. The clip lies one
    // pixel inside the capsule and keeps the straight grille lines off its rounded outline.
    p.save();
    p.setClipPath(inside);
    p.setPen(Pen(Rgb(kSlate, 150), 1.1, Qt::FlatCap));
    for (double y = 8; y < 25; y += 3.2)
        p.drawLine(QPointF(capsule.left(), y), QPointF(capsule.right(), y));
    p.setPen(Qt::NoPen);
    p.setBrush(Rgb(kSlate));
    p.drawRect(QRectF(capsule.left(), 26, capsule.width(), 3));
    p.restore();
    Led(p, 32, 32.5, 1.6, 0xe53935);
    return icon;
}

QImage Service()
{
    QImage icon = NewIcon(64, 64);
    Art p(&icon);
    // A gear ...
    const QPointF c(25, 37);
    QPainterPath gear;
    gear.addEllipse(c, 16, 16);
    for (int i = 0; i < 8; ++i) {
        QTransform t;
        t.translate(c.x(), c.y());
        // Transforms added later act on the shape first: the tooth is turned about the origin and
        // then moved to the gear's centre. The extra 22.5 degrees puts a gap instead of a tooth at
        // the very top.
        t.rotate(i * 45 + 22.5);
        QPainterPath tooth;
        tooth.addRoundedRect(QRectF(-4, -21.5, 8, 8), 1.5, 1.5);
        // Each tooth covers radius 13.5 to 21.5 and so overlaps the disc of radius 16. Uniting
        // them gives a single outline, and the pen draws no lines where tooth and disc meet.
        gear = gear.united(t.map(tooth));
    }
    QPainterPath hole;
    hole.addEllipse(c, 6, 6);
    // The hole is cut out of the path, not painted over, so the background shows through it.
    gear = gear.subtracted(hole);
    p.setPen(Pen(Rgb(kSlate), 1.2));
    p.setBrush(Vertical(15, 59, Rgb(0x9fb3c8), Rgb(0x4a6382)));
    p.drawPath(gear);
    p.setPen(Pen(QColor(255, 255, 255, 90), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 11.5, 11.5);

    // ... and a wrench laid across it.
    p.save();
    p.translate(44, 27);
    // The wrench is built lying along the x axis with its head near the origin. A negative angle
    // turns counter-clockwise on screen, so the handle points up to the right and the jaw down to
    // the left over the gear.
    p.rotate(-50);
    QPainterPath wrench;
    wrench.addRoundedRect(QRectF(-4, -3.5, 30, 7), 3.5, 3.5);
    wrench.addEllipse(QPointF(-8, 0), 9, 9);
    // Handle and head overlap between x = -4 and 1; this merges them into one outline before the
    // jaw is cut.
    wrench = wrench.simplified();
    QPainterPath jaw;
    // The cut starts at -19, beyond the head's rim at -17, so the jaw is open at the end, and it
    // stops at the head's centre at -8.
    jaw.addRect(QRectF(-19, -3.6, 11, 7.2));
    wrench = wrench.subtracted(jaw);
    p.setPen(Pen(Rgb(kSlate), 1.2));
    QLinearGradient steel(0, -9, 0, 9);
    steel.setColorAt(0, Rgb(0xf2f4f7));
    steel.setColorAt(1, Rgb(0x7b8594));
    p.setBrush(steel);
    p.drawPath(wrench);
    p.restore();
    return icon;
}

QImage Network()
{
    QImage icon = NewIcon(64, 64);
    Art p(&icon);
    QRadialGradient halo(32, 32, 30);
    halo.setColorAt(0, Rgb(0xdbe9f7, 230));
    halo.setColorAt(0.8, Rgb(kSky, 110));
    halo.setColorAt(1, Rgb(kSky, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(QPointF(32, 32), 30, 30);

    const QPointF hub(32, 35);
    const QPointF nodes[] = {{12, 16}, {52, 16}, {32, 55}};
    // The links run from centre to centre and are drawn first; the boxes and the hub then cover
    // their ends.
    p.setPen(Pen(Rgb(kNavy), 2.4));
    for (const QPointF& node : nodes)
        p.drawLine(hub, node);
    for (const QPointF& node : nodes)
        ExchangeBox(p, node.x() - 6, node.y() - 6, 10, 13, 2.5, 1);
    p.setPen(Pen(Rgb(kNavy), 1));
    p.setBrush(Vertical(29, 41, Rgb(0x4a8fe0), Rgb(0x1f4e8c)));
    p.drawRoundedRect(QRectF(23.5, 29.5, 17, 11), 2, 2);
    for (int i = 0; i < 4; ++i)
        Led(p, 27 + 3.3 * i, 35, 1, 0x3fd15a);
    return icon;
}

// --- button glyphs, 20 x 20 ---------------------------------------------------

QImage Arrow(bool right)
{
    QImage icon = NewIcon(20, 20);
    Art p(&icon);
    if (right) {
        // The arrow is defined pointing left. Translating by 20 and then flipping maps x to 20 -
        // x, so the tip at 1.5 lands on 18.5. The order matters: flipping first would move the
        // picture out of the image.
        p.translate(20, 0);
        p.scale(-1, 1);
    }
    QPolygonF arrow;
    arrow << QPointF(1.5, 10) << QPointF(9.5, 2.5) << QPointF(9.5, 6.5) << QPointF(18.5, 6.5) << QPointF(18.5, 13.5)
          << QPointF(9.5, 13.5) << QPointF(9.5, 17.5);
    p.setPen(Pen(Rgb(kNavy), 1));
    p.setBrush(Vertical(2, 18, Rgb(0x7fc0f5), Rgb(0x1f5fae)));
    p.drawPolygon(arrow);
    return icon;
}

QImage Browse()
{
    QImage icon = NewIcon(20, 20);
    Art p(&icon);
    const QColor edge = Rgb(0x8a6410);
    QPolygonF back;
    back << QPointF(1.5, 3.5) << QPointF(7, 3.5) << QPointF(9, 5.5) << QPointF(16.5, 5.5) << QPointF(16.5, 16.5)
         << QPointF(1.5, 16.5);
    p.setPen(Pen(edge, 1));
    p.setBrush(Rgb(0xd9a520));
    p.drawPolygon(back);
    p.setBrush(QColor(255, 255, 255));
    p.setPen(Pen(Rgb(0x8c96a3), 0.8));
    // The paper lies between the back and the front of the folder. It goes down to 12.5, but the
    // front drawn next starts at 9.5 and hides the rest.
    p.drawRect(QRectF(4.5, 6.5, 10, 6));
    QPolygonF front;
    front << QPointF(4, 9.5) << QPointF(19.5, 9.5) << QPointF(16.5, 16.5) << QPointF(1.5, 16.5);
    p.setPen(Pen(edge, 1));
    p.setBrush(Vertical(9, 17, Rgb(0xffe08a), Rgb(0xf2b632)));
    p.drawPolygon(front);
    return icon;
}

QImage Record()
{
    QImage icon = NewIcon(20, 20);
    Art p(&icon);
    QRadialGradient g(8, 7, 9);
    g.setColorAt(0, Rgb(0xff8a80));
    g.setColorAt(0.5, Rgb(0xe53935));
    g.setColorAt(1, Rgb(0x9a1c1c));
    p.setPen(Pen(Rgb(kRedDark), 1));
    p.setBrush(g);
    p.drawEllipse(QPointF(10, 10), 7, 7);
    return icon;
}

QImage Stop()
{
    QImage icon = NewIcon(20, 20);
    Art p(&icon);
    p.setPen(Pen(Rgb(0x1d2229), 1));
    p.setBrush(Vertical(4, 16, Rgb(0x7b8794), Rgb(kSlate)));
    p.drawRoundedRect(QRectF(4.5, 4.5, 11, 11), 2, 2);
    return icon;
}

QImage Play()
{
    QImage icon = NewIcon(20, 20);
    Art p(&icon);
    QPolygonF triangle;
    triangle << QPointF(5.5, 3) << QPointF(17, 10) << QPointF(5.5, 17);
    p.setPen(Pen(Rgb(kGreenDark), 1));
    p.setBrush(Vertical(3, 17, Rgb(kGreenLight), Rgb(kGreen)));
    p.drawPolygon(triangle);
    return icon;
}

QImage Loop()
{
    QImage icon = NewIcon(20, 20);
    Art p(&icon);
    const QPointF c(10, 10);
    const double r = 6;
    // Two arcs chasing each other round the circle, each ending in a head.
    for (int half = 0; half < 2; ++half) {
        const double from = 25 + 180 * half;  // degrees, counter-clockwise from 3 o'clock
        // The arcs cover 25 to 150 and 205 to 330 degrees, leaving gaps of 55 degrees. A head of
        // length 4 on radius 6 takes up about 38 of them, so it does not touch the start of the
        // other arc.
        const double span = 125;
        p.setPen(Pen(Rgb(kBlue), 2.4, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), static_cast<int>(from * 16),
                  static_cast<int>(span * 16));
        const double end = (from + span) * kPi / 180;
        // The sine is subtracted because angles count counter-clockwise while y grows downwards.
        // For the first arc, ending at 150 degrees, this gives about (4.8, 7), at the upper left.
        const QPointF tip(c.x() + r * std::cos(end), c.y() - r * std::sin(end));
        // Along the circle, counter-clockwise, and across it.
        const QPointF along(-std::sin(end), -std::cos(end));
        const QPointF across(std::cos(end), -std::sin(end));
        QPolygonF head;
        // The head's base is 6.4 wide across the arc's end and hides the flat cut of the 2.4 wide
        // stroke; its point lies 4 pixels further along the direction of travel.
        head << tip + along * 4 << tip + across * 3.2 << tip - across * 3.2;
        p.setPen(Pen(Rgb(kNavy), 0.6));
        p.setBrush(Rgb(kBlue));
        p.drawPolygon(head);
    }
    return icon;
}

QImage Cut()
{
    QImage icon = NewIcon(20, 20);
    Art p(&icon);
    const QPointF pivot(10, 9);
    const QPointF rings[] = {{5.5, 15}, {14.5, 15}};
    const QPointF tips[] = {{15, 1.5}, {5, 1.5}};
    for (int i = 0; i < 2; ++i) {
        // Each blade runs from its ring through the pivot to the far tip.
        const QPointF dir = tips[i] - rings[i];
        const double length = std::hypot(dir.x(), dir.y());
        // The direction turned by 90 degrees and brought to length 1, so that 1.3 below means
        // pixels whatever the blade's length. Ring and tip must differ, or this divides by zero.
        const QPointF normal(-dir.y() / length, dir.x() / length);
        QPolygonF blade;
        // The blade's base starts a quarter of the way along, about 4.1 pixels from the ring's
        // centre. The ring's stroke reaches 4.5 and is drawn later, so it covers the base.
        blade << rings[i] + dir * 0.25 + normal * 1.3 << tips[i] << rings[i] + dir * 0.25 - normal * 1.3;
        p.setPen(Pen(Rgb(kSteelDark), 0.8));
        p.setBrush(Horizontal(4, 16, Rgb(0xf2f4f7), Rgb(0x9aa4b1)));
        p.drawPolygon(blade);
    }
    p.setBrush(Qt::NoBrush);
    for (const QPointF& ring : rings) {
        // Two strokes on the same circle, 3 wide and then 1.6, leave a dark rim of 0.7 pixels on
        // both sides of the red.
        p.setPen(Pen(Rgb(kRedDark), 3));
        p.drawEllipse(ring, 3, 3);
        p.setPen(Pen(Rgb(0xe53935), 1.6));
        p.drawEllipse(ring, 3, 3);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Rgb(kSlate));
    p.drawEllipse(pivot, 1.1, 1.1);
    return icon;
}

QImage Save()
{
    QImage icon = NewIcon(20, 20);
    Art p(&icon);
    QPolygonF body;
    body << QPointF(2.5, 2.5) << QPointF(15, 2.5) << QPointF(17.5, 5) << QPointF(17.5, 17.5) << QPointF(2.5, 17.5);
    p.setPen(Pen(Rgb(kNavy), 1));
    p.setBrush(Vertical(2, 18, Rgb(0x4a8fe0), Rgb(0x1f4e8c)));
    p.drawPolygon(body);
    p.setPen(Qt::NoPen);
    p.setBrush(Vertical(2, 8, Rgb(0xe6eaef), Rgb(0xa5afbb)));
    p.drawRect(QRectF(6, 3, 8, 5));
    p.setBrush(Rgb(kSteelDark));
    p.drawRect(QRectF(11, 3.8, 2, 3.4));
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(QRectF(5, 10.5, 10, 6.5));
    p.setBrush(Rgb(kSky));
    p.drawRect(QRectF(6.5, 12.2, 7, 1));
    p.drawRect(QRectF(6.5, 14.5, 5, 1));
    return icon;
}

// --- the search --------------------------------------------------------------

// One frame of a magnifying glass sweeping round over an exchange; the five
// frames close the circle, so the animation runs on without a jump.
QImage Search(int frame)
{
    QImage icon = NewIcon(32, 32);
    Art p(&icon);
    // Shared by the plain view and the view through the lens, so both always show the same box.
    const auto box = [](Art& art) { ExchangeBox(art, 9.5, 6.5, 13, 21, 3, 2); };
    Shadow(p, 17, 29, 11, 2);
    box(p);

    // Frame 0 has the lens at the top, and each frame moves it 72 degrees clockwise. A sixth frame
    // would be at 270 degrees, the same place as -90, so the count of five in PaintIconSet and the
    // 72 belong together.
    const double angle = (-90 + 72 * frame) * kPi / 180;
    const QPointF lens(16 + 6 * std::cos(angle), 15 + 5 * std::sin(angle));
    const double r = 6;
    // What the glass shows: the exchange, larger.
    QPainterPath glass;
    glass.addEllipse(lens, r, r);
    p.save();
    p.setClipPath(glass);
    // Moving to the lens centre, scaling and moving back enlarges by 1.4 while the point under the
    // centre stays put. The clip is set before the scaling, so the glass itself keeps its radius
    // of 6.
    p.translate(lens);
    p.scale(1.4, 1.4);
    p.translate(-lens);
    box(p);
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(Rgb(0xbfe0ff, 90));
    p.drawEllipse(lens, r, r);
    p.setPen(Pen(QColor(255, 255, 255, 210), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(lens.x() - r + 2, lens.y() - r + 2, 2 * r - 4, 2 * r - 4), 100 * 16, 70 * 16);

    const QPointF out(std::cos(kPi / 4), std::sin(kPi / 4));
    p.setPen(Pen(Rgb(0x5a3b1e), 3.6));
    // As y grows downwards, 45 degrees points to the lower right. The handle begins 1.5 pixels
    // outside the lens, where the rim drawn next covers its round cap.
    p.drawLine(lens + out * (r + 1.5), lens + out * (r + 7.5));
    p.setPen(Pen(Rgb(kSlate), 2.2));
    p.drawEllipse(lens, r, r);
    return icon;
}

// Painting uses premultiplied colours, in which a half-transparent white is stored as half grey.
// The conversion divides the alpha back out, so the stored colour values no longer depend on it.
QImage Straight(const QImage& icon)
{
    return icon.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// A size's index equals the index of its picture in PaintIconSet.
const std::vector<QSize>& IconSetSizes()
{
    static const std::vector<QSize> sizes = [] {
        std::vector<QSize> s = {{255, 56}, {119, 56}, {68, 40}, {41, 80}, {48, 48}, {24, 24}, {32, 32},
                                {32, 32},  {64, 64},  {64, 64}, {64, 64}, {64, 64}};
        // The bounds are list positions: 12 to 20 are the nine button glyphs, 21 is the table
        // sheet, and 22 to 26 are the search frames.
        for (int i = 12; i <= 20; ++i)
            s.emplace_back(20, 20);
        s.emplace_back(24, 24);
        for (int i = 22; i <= 26; ++i)
            s.emplace_back(32, 32);
        return s;
    }();
    return sizes;
}

// The order is the contract with callers, since the images carry no names. Inserting a picture
// shifts all later positions, and IconSetSizes needs the same entry in the same place.
std::vector<QImage> PaintIconSet()
{
    std::vector<QImage> icons = {
        Banner(kWideBanner, 0),
        Banner(kBannerSpan - kWideBanner, kWideBanner),
        Emblem(),
        Exchange(),
        Computer(),
        DataSheet(),
        Failure(),
        Success(),
        Loudspeaker(),
        Microphone(),
        Service(),
        Network(),
        Arrow(false),
        Arrow(true),
        Browse(),
        Record(),
        Stop(),
        Play(),
        Loop(),
        Cut(),
        Save(),
        TableSheet(),
    };
    for (int frame = 0; frame < 5; ++frame)
        icons.push_back(Search(frame));
    // Replaces each image in place once all painting is over, so the returned list holds
    // Format_ARGB32 throughout.
    for (QImage& icon : icons)
        icon = Straight(icon);
    return icons;
}

QImage ContactSheet(const std::vector<QImage>& icons)
{
    // Each icon twice, on the page colour and on white, laid out in rows.
    constexpr int kScale = 3;
    constexpr int kGap = 8;
    constexpr int kWidth = 1600;
    // Works in two passes, because the sheet's height is known only once all cells are placed.
    // places[i] belongs to icons[i].
    std::vector<QRect> places;
    int x = kGap;
    int y = kGap;
    int rowHeight = 0;
    for (const QImage& icon : icons) {
        const QSize cell(2 * icon.width() * kScale + kGap, icon.height() * kScale);
        // A new row starts when the cell and its right margin would pass the page's edge. Two
        // copies at triple size fit for icons up to 262 pixels wide; the 255 pixel one takes 1538
        // of the 1600. A wider icon would be cut off at the right.
        if (x + cell.width() + kGap > kWidth) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        places.emplace_back(QPoint(x, y), cell);
        // Twice the gap between cells, against one inside a cell, so the two copies of an icon
        // read as a pair.
        x += cell.width() + 2 * kGap;
        rowHeight = std::max(rowHeight, cell.height());
    }
    // The row still being filled is added here, as y only moves on at a line break. An empty list
    // gives a blank strip 16 pixels high.
    QImage sheet(kWidth, y + rowHeight + kGap, QImage::Format_RGB32);
    sheet.fill(QColor(0xf0f0f0));
    QPainter p(&sheet);
    for (size_t i = 0; i < icons.size(); ++i) {
        const QSize size = icons[i].size() * kScale;
        const QRect onPage(places[i].topLeft(), size);
        const QRect onWhite(places[i].topLeft() + QPoint(size.width() + kGap, 0), size);
        p.fillRect(onWhite, Qt::white);
        // Drawing into a larger rectangle scales the image. Smooth scaling is not switched on, so
        // each icon pixel shows as a plain 3 by 3 block.
        p.drawImage(onPage, icons[i]);
        p.drawImage(onWhite, icons[i]);
    }
    return sheet;
}
