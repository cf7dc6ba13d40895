/*
 * Draws every animation sheet and still image the game loads, using the shared Canvas helpers.
 * Drawings builds a table that maps each sheet name to a function that draws one frame from its
 * index and size. DrawSheet looks up the entry's name in that table, and Frames calls the function
 * once per frame, each time inside that frame's own translated, clipped cell. DrawImage handles
 * the few single images by name in a chain of comparisons. Both return false for a name they do
 * not know and leave the canvas untouched.
 */
#include "Assets_Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

namespace Assets {

namespace {

using namespace Palette;
using FrameFn = std::function<void(cairo_t*, int frame, double w, double h)>;

// Runs fn once per frame with the origin at the frame's top-left corner (row 0 of the
// sheet is the bottom band of the image) and drawing clipped inside the padding.
// The veil is stretched over the whole window: a transparent border would stretch into a
// blurred dark frame, so it is drawn to its edges. It is square so that, stretched to the
// window's width, it overlaps the top and bottom edges and a screen that sets it a pixel
// off the middle shows no uncovered line.
bool StretchedOverTheWindow(const ManifestEntry& e) {
    const std::string& p = e.path;
    // Only paths whose last nine characters are exactly "TRANS.png" match; shorter paths never do.
    return p.size() >= 9 && p.compare(p.size() - 9, 9, "TRANS.png") == 0;
}

void Frames(const ManifestEntry& e, Canvas& c, const FrameFn& fn) {
    // The veil gets no padding. Any other sheet gets a clear 1-pixel border when it has several
    // cells or a frame narrower than 1024. A single frame 1024 or more wide is drawn to its edges.
    const double pad = StretchedOverTheWindow(e) ? 0.0 : (e.columns * e.rows > 1 || e.width < 1024) ? 1.0 : 0.0;
    // A frame too thin for a border on both sides and something between them (a line
    // sheet two pixels high) is drawn edge to edge, or nothing of it would show.
    const double padX = e.width > 4 * pad ? pad : 0.0, padY = e.height > 4 * pad ? pad : 0.0;
    for (int i = 0; i < e.frames; ++i) {
        int col = i % e.columns, row = i / e.columns;
        // Frames fill columns left to right and rows from the bottom up: with 4 columns and 2
        // rows, frame 5 is at column 1, row 1, the top band at y = 0.
        double x = col * e.width, y = (e.rows - 1 - row) * e.height;
        cairo_t* cr = c.Cr();
        // Saving before the translate and clip and restoring after each call keeps one frame's
        // transform, clip, colour and line settings out of the next frame.
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rectangle(cr, padX, padY, e.width - 2 * padX, e.height - 2 * padY);
        cairo_clip(cr);
        fn(cr, i, e.width, e.height);
        cairo_restore(cr);
    }
}

const Rgba kBeeBody{0.98, 0.76, 0.18, 1};
const Rgba kBeeStripe{0.16, 0.12, 0.08, 1};
const Rgba kRedBody{0.95, 0.36, 0.25, 1};
const Rgba kCoat{0.36, 0.30, 0.52, 1};

void Marker(cairo_t* cr, double w, double h, Rgba color, const char* letter) {
    // Everything scales with the frame's smaller side; the outline is at least one pixel wide, and
    // a null letter leaves the hexagon empty.
    double r = std::min(w, h) * 0.40;
    Glow(cr, w / 2, h / 2, r * 1.2, WithAlpha(color, 0.45));
    Hexagon(cr, w / 2, h / 2, r * 0.8);
    // The hexagon fill is the marker colour darkened by 30% at 85% opacity, so the glow beneath
    // still tints it.
    SetColor(cr, WithAlpha(Mix(color, Dark, 0.3), 0.85));
    cairo_fill_preserve(cr);
    SetColor(cr, Cream);
    cairo_set_line_width(cr, std::max(1.0, r * 0.1));
    cairo_stroke(cr);
    if (letter) Text(cr, letter, w / 2, h / 2, r * 0.9, r * 1.3, Cream, true);
}

// A full-screen backdrop: night gradient, honeycomb and a soft vignette.
void Backdrop(cairo_t* cr, double w, double h, Rgba tint) {
    // The radial gradient runs from a centre mixed with the tint at radius 50 to a darker rim at
    // 0.7 of the width; the faint honeycomb is laid over it.
    cairo_pattern_t* g = cairo_pattern_create_radial(w / 2, h / 2, 50, w / 2, h / 2, w * 0.7);
    Rgba in = Mix(Night, tint, 0.35), out = Mix(Night, Dark, 0.5);
    cairo_pattern_add_color_stop_rgb(g, 0, in.r, in.g, in.b);
    cairo_pattern_add_color_stop_rgb(g, 1, out.r, out.g, out.b);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    Honeycomb(cr, 0, 0, w, h, 36, WithAlpha(Honey, 0.10), 2);
}

void Card(cairo_t* cr, double w, double h, const char* title, const char* line1, const char* line2,
          const std::function<void(cairo_t*, double, double, double)>& icon) {
    Panel(cr, 4, 4, w - 8, h - 8, 22, Rgba{0.20, 0.24, 0.33, 0.95}, Rgba{0.09, 0.11, 0.17, 0.95}, Honey, 4);
    // The icon callback gets the centre and a size of 0.26 of the height; either text line may be
    // null and is then left out.
    icon(cr, w / 2, h * 0.40, h * 0.26);
    Text(cr, title, w / 2, h * 0.74, h * 0.10, w - 30, Honey, true);
    if (line1) Text(cr, line1, w / 2, h * 0.84, h * 0.065, w - 30, Cream, false);
    if (line2) Text(cr, line2, w / 2, h * 0.91, h * 0.065, w - 30, Cream, false);
}

void Mouse(cairo_t* cr, double cx, double cy, double s, int pressed) {
    RoundRect(cr, cx - s * 0.5, cy - s * 0.75, s, s * 1.5, s * 0.45);
    SetColor(cr, Cream);
    cairo_fill_preserve(cr);
    SetColor(cr, Dark);
    cairo_set_line_width(cr, s * 0.06);
    cairo_stroke(cr);
    // A negative pressed lights the left button and a positive one the right. The highlight is
    // clipped to the body so it keeps the rounded corners, and the seam lines are stroked after it
    // so they lie on top.
    if (pressed != 0) {
        cairo_save(cr);
        RoundRect(cr, cx - s * 0.5, cy - s * 0.75, s, s * 1.5, s * 0.45);
        cairo_clip(cr);
        cairo_rectangle(cr, pressed < 0 ? cx - s * 0.5 : cx, cy - s * 0.75, s * 0.5, s * 0.6);
        SetColor(cr, Amber);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_move_to(cr, cx, cy - s * 0.75);
    cairo_line_to(cr, cx, cy - s * 0.15);
    cairo_move_to(cr, cx - s * 0.5, cy - s * 0.15);
    cairo_line_to(cr, cx + s * 0.5, cy - s * 0.15);
    SetColor(cr, Dark);
    cairo_stroke(cr);
}

void Key(cairo_t* cr, double cx, double cy, double w, double h, const char* label) {
    // The key face fades from cream to a darker beige with a 3-pixel dark border; its label is set
    // at 0.42 of the key's height.
    Panel(cr, cx - w / 2, cy - h / 2, w, h, h * 0.2, Cream, Rgba{0.80, 0.76, 0.66, 1}, Dark, 3);
    Text(cr, label, cx, cy, h * 0.42, w - 10, Dark, true);
}

void Flame(cairo_t* cr, double cx, double cy, double r) {
    // A wide orange glow, with a smaller yellow one shifted a tenth of the radius to the right.
    Glow(cr, cx, cy, r, Rgba{1.0, 0.55, 0.10, 1});
    Glow(cr, cx + r * 0.1, cy, r * 0.55, Rgba{1.0, 0.92, 0.45, 1});
}

void Star(cairo_t* cr, double cx, double cy, double r, int points, double inner) {
    // A new sub-path keeps the star from joining the path's current point, if there is one.
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Vertices alternate between outer and inner radius, π / points apart, starting straight
        // up: five points step 36 degrees, ten vertices in all.
        double a = M_PI * i / points - M_PI / 2;
        double rr = (i & 1) ? r * inner : r;
        if (i == 0)
            cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        else
            cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
}

// A rounded plate with its text across it; without text it is a plate for another picture.
void Banner(cairo_t* cr, double w, double h, const char* text, Rgba color) {
    // Both gradient ends are mixed from color, lighter at the top and darker at the bottom; a null
    // text leaves the plate empty.
    Panel(cr, 2, 2, w - 4, h - 4, h * 0.3, Mix(color, Cream, 0.15), Mix(color, Dark, 0.35), Cream, 3);
    if (text) Text(cr, text, w / 2, h / 2, h * 0.58, w - 40, Cream, true, 2.5, Dark);
}

void Logo(cairo_t* cr, double w, double h) {
    Panel(cr, 6, 6, w - 12, h - 12, 30, Rgba{0.18, 0.22, 0.32, 0.96}, Rgba{0.07, 0.09, 0.14, 0.96}, Honey, 5);
    // The honeycomb sits 4 pixels inside the panel's edge, with 14-pixel cells.
    Honeycomb(cr, 10, 10, w - 20, h - 20, 14, WithAlpha(Honey, 0.12), 1.5);
    Bee(cr, w / 2, h * 0.36, h * 0.42, 0.6, kBeeBody, kBeeStripe);
    Text(cr, "VELMORA", w / 2, h * 0.74, h * 0.22, w - 30, Honey, true, 3, Dark);
    Text(cr, "the swarm rises", w / 2, h * 0.89, h * 0.075, w - 40, Cream, false);
}

// A word with a smaller line under it; the line is light for dark backgrounds unless given.
void WordMark(cairo_t* cr, double w, double h, const char* word, const char* sub, Rgba color, Rgba subColor = Palette::Cream) {
    // With no sub line the word is centred and larger (0.7 of the height instead of 0.55 at 0.42
    // down); the outline width grows with the height.
    Text(cr, word, w / 2, sub ? h * 0.42 : h / 2, h * (sub ? 0.55 : 0.7), w * 0.94, color, true, h * 0.02, Dark);
    if (sub) Text(cr, sub, w / 2, h * 0.82, h * 0.16, w * 0.9, subColor, false);
}

void Turret(cairo_t* cr, double w, double h, bool alert) {
    double cx = w / 2, cy = h / 2, r = w * 0.34;
    Hexagon(cr, cx, cy, r);
    SetColor(cr, Slate);
    cairo_fill_preserve(cr);
    SetColor(cr, Dark);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // The barrel starts at the centre and points toward +x, 0.44 of the width long.
    RoundRect(cr, cx, cy - w * 0.06, w * 0.44, w * 0.12, 3);
    SetColor(cr, Rgba{0.55, 0.58, 0.62, 1});
    cairo_fill_preserve(cr);
    SetColor(cr, Dark);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, r * 0.5, 0, 2 * M_PI);
    SetColor(cr, Rgba{0.45, 0.48, 0.54, 1});
    cairo_fill(cr);
    // An alert turret shows a red glow over the hub; otherwise it shows a small teal lamp.
    if (alert) Glow(cr, cx, cy, r * 0.5, Rgba{1, 0.15, 0.1, 0.95});
    else {
        cairo_arc(cr, cx, cy, r * 0.16, 0, 2 * M_PI);
        SetColor(cr, Teal);
        cairo_fill(cr);
    }
}

void Explosion(cairo_t* cr, double w, double h, double t) {
    // t from 0 (flash) to 1 (smoke and debris).
    double cx = w / 2, cy = h / 2;
    // The flash star is drawn only while t is below 0.6, with alpha 0.8 − t. Debris and smoke are
    // drawn at every t: the debris moves outward and the smoke grows more opaque as t rises.
    if (t < 0.6) {
        Flame(cr, cx, cy, w * (0.2 + 0.5 * t));
        Star(cr, cx, cy, w * (0.25 + 0.3 * t), 9, 0.55);
        SetColor(cr, WithAlpha(Rgba{1, 0.9, 0.5, 1}, 0.8 - t));
        cairo_fill(cr);
    }
    for (int i = 0; i < 7; ++i) {
        // Seven debris angles start at 0.3 rad and step 0.9 rad, covering about one full turn.
        double a = i * 0.9 + 0.3;
        double d = w * (0.05 + 0.32 * t);
        RoundRect(cr, cx + d * std::cos(a) - 3, cy + d * std::sin(a) - 3, 6, 6, 1);
        SetColor(cr, Slate);
        cairo_fill(cr);
    }
    Glow(cr, cx, cy, w * 0.42, Rgba{0.2, 0.2, 0.22, 0.2 + 0.5 * t});
}

void Door(cairo_t* cr, double w, double h, double open) {
    // Two panels sliding apart from the middle; open 0 closed, 1 fully open.
    RoundRect(cr, 2, h * 0.18, w - 4, h * 0.64, 6);
    SetColor(cr, Dark);
    cairo_fill(cr);
    // Each panel slides out by up to 92% of its width: at open 0.5 it moves 0.46 of a half-width.
    double half = (w - 8) / 2, shift = half * 0.92 * open;
    for (int side = 0; side < 2; ++side) {
        double x = side == 0 ? 4 - shift : 4 + half + shift;
        cairo_save(cr);
        // The clip to the inner frame hides any part of a panel that has slid past the door's
        // edges.
        cairo_rectangle(cr, 4, 0, w - 8, h);
        cairo_clip(cr);
        Panel(cr, x, h * 0.22, half, h * 0.56, 4, Rgba{0.62, 0.44, 0.20, 1}, Rgba{0.45, 0.30, 0.12, 1}, Dark, 2);
        for (int k = 1; k < 4; ++k) {
            cairo_move_to(cr, x + half * k / 4.0, h * 0.26);
            cairo_line_to(cr, x + half * k / 4.0, h * 0.74);
        }
        SetColor(cr, WithAlpha(Dark, 0.5));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    cairo_arc(cr, w / 2, h * 0.1, 5, 0, 2 * M_PI);
    // The lamp is green only when open is above 0.99, honey while the door is partly open and red
    // when open is 0.
    SetColor(cr, open > 0.99 ? Grass : (open > 0 ? Honey : Red));
    cairo_fill(cr);
}

void Generator(cairo_t* cr, double w, double h, int frame, bool charred) {
    double cx = w / 2, cy = h / 2;
    RoundRect(cr, 6, 6, w - 12, h - 12, 8);
    // The charred version keeps the same casing and bolts in a darker colour.
    SetColor(cr, charred ? Rgba{0.18, 0.16, 0.15, 1} : Slate);
    cairo_fill_preserve(cr);
    SetColor(cr, Dark);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of i picks the left or right side and bit 1 the top or bottom, giving one bolt per
        // corner.
        cairo_arc(cr, (i & 1) ? w - 13 : 13, (i & 2) ? h - 13 : 13, 3, 0, 2 * M_PI);
        SetColor(cr, Rgba{0.5, 0.5, 0.52, 1});
        cairo_fill(cr);
    }
    if (charred) {
        Star(cr, cx, cy, w * 0.30, 7, 0.5);
        SetColor(cr, Rgba{0.05, 0.04, 0.04, 1});
        cairo_fill(cr);
        // Embers flare and fade in turn while a puff of smoke drifts from one side to
        // the other: the two frames alternate.
        cairo_arc(cr, cx + (frame ? -7 : 7), cy + (frame ? 5 : -3), w * 0.07, 0, 2 * M_PI);
        SetColor(cr, Rgba{1.0, 0.45, 0.10, 1});
        cairo_fill(cr);
        for (int k = 0; k < 2; ++k) {
            // Two smoke puffs sit on the side set by the frame; the second is half as far out,
            // higher and smaller.
            const double side = (frame ? 1 : -1) * (k ? 0.5 : 1.0);
            cairo_arc(cr, cx + side * w * 0.2, cy - h * (0.1 + 0.12 * k), w * (0.14 - 0.03 * k), 0, 2 * M_PI);
            SetColor(cr, Rgba{0.55, 0.55, 0.56, 0.85});
            cairo_fill(cr);
        }
    } else {
        // A pulsing core inside three arcs of charge turning a third of their spacing
        // each frame, so the three frames loop.
        Glow(cr, cx, cy, w * (0.22 + 0.05 * frame), Rgba{0.35, 0.85, 1.0, 0.95});
        cairo_set_line_width(cr, w * 0.06);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int k = 0; k < 3; ++k) {
            // Each frame turns the three arcs by 2π/9, a third of their 2π/3 spacing, so the
            // pattern would repeat at frame 3.
            const double a = k * 2 * M_PI / 3 + frame * 2 * M_PI / 9;
            // A new sub-path per arc stops the single stroke from drawing a chord between arcs.
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx, cy, w * 0.25, a, a + 1.0);
        }
        SetColor(cr, Rgba{0.70, 0.95, 1.0, 1});
        cairo_stroke(cr);
        cairo_arc(cr, cx, cy, w * (0.08 + 0.03 * frame), 0, 2 * M_PI);
        SetColor(cr, frame == 1 ? Rgba{1.0, 1.0, 1.0, 1} : Rgba{0.55, 0.85, 1.0, 1});
        cairo_fill(cr);
    }
}

void Ring(cairo_t* cr, double w, double h, int frame, Rgba color) {
    // t goes from 0 to 1 over frames 0 to 4. The outer ring grows from 0.30 to 0.42 of the width,
    // its alpha falls from 0.9 to 0.4 and its line thins from 6 to 3. The faint inner ring does
    // not change.
    double t = frame / 4.0;
    cairo_arc(cr, w / 2, h / 2, w * (0.30 + 0.12 * t), 0, 2 * M_PI);
    SetColor(cr, WithAlpha(color, 0.9 - 0.5 * t));
    cairo_set_line_width(cr, 6 - 3 * t);
    cairo_stroke(cr);
    cairo_arc(cr, w / 2, h / 2, w * 0.28, 0, 2 * M_PI);
    SetColor(cr, WithAlpha(color, 0.35));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void Speaker(cairo_t* cr, double cx, double cy, double s, bool muted, Rgba color) {
    cairo_move_to(cr, cx - s * 0.5, cy - s * 0.18);
    cairo_line_to(cr, cx - s * 0.25, cy - s * 0.18);
    cairo_line_to(cr, cx + s * 0.05, cy - s * 0.45);
    cairo_line_to(cr, cx + s * 0.05, cy + s * 0.45);
    cairo_line_to(cr, cx - s * 0.25, cy + s * 0.18);
    cairo_line_to(cr, cx - s * 0.5, cy + s * 0.18);
    cairo_close_path(cr);
    SetColor(cr, color);
    cairo_fill(cr);
    cairo_set_line_width(cr, s * 0.08);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Muted adds a cross beside the cone; otherwise two arcs of ±0.8 radians are drawn, split by a
    // new sub-path so no line joins them.
    if (muted) {
        cairo_move_to(cr, cx + s * 0.18, cy - s * 0.2);
        cairo_line_to(cr, cx + s * 0.5, cy + s * 0.2);
        cairo_move_to(cr, cx + s * 0.5, cy - s * 0.2);
        cairo_line_to(cr, cx + s * 0.18, cy + s * 0.2);
    } else {
        cairo_arc(cr, cx + s * 0.05, cy, s * 0.25, -0.8, 0.8);
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + s * 0.05, cy, s * 0.42, -0.8, 0.8);
    }
    cairo_stroke(cr);
}

void RoundIcon(cairo_t* cr, double w, double h, bool hl, const std::function<void(cairo_t*, double, double, double, Rgba)>& icon) {
    double r = std::min(w, h) * 0.44;
    // hl swaps the colours: a glowing honey disc with a cream rim and a dark icon, or a night disc
    // with a honey rim and a cream icon. The icon callback gets the centre, 1.1 times the radius
    // and that colour.
    if (hl) Glow(cr, w / 2, h / 2, r * 1.15, WithAlpha(Honey, 0.6));
    cairo_arc(cr, w / 2, h / 2, r, 0, 2 * M_PI);
    SetColor(cr, hl ? Honey : Night);
    cairo_fill_preserve(cr);
    SetColor(cr, hl ? Cream : Honey);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    icon(cr, w / 2, h / 2, r * 1.1, hl ? Dark : Cream);
}

void Wing(cairo_t* cr, double w, double h, bool hl, bool left) {
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_rotate(cr, left ? -0.6 : 0.6);
    // The ellipse is a unit circle under a scale. Restoring before the fill and stroke keeps the
    // path but goes back to the unscaled transform, so the 4-pixel line is not stretched.
    cairo_scale(cr, w * 0.44, h * 0.26);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColor(cr, hl ? Rgba{1.0, 0.93, 0.62, 0.95} : Rgba{0.55, 0.68, 0.82, 0.80});
    cairo_fill_preserve(cr);
    SetColor(cr, hl ? Amber : Sky);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // The HUD sets the wings at the screen's corner, their outer ends past its edges: each
    // label sits toward the end that stays on the screen (the left wing's inner end is its
    // right one, the right wing's its left one).
    const double shift = (left ? 1.0 : -1.0) * w * 0.16;
    // Each label moves 0.16 of the width toward the wing's inner end, as the comment above
    // explains.
    Text(cr, left ? "SOUND" : "PAUSE", w / 2 + shift, h / 2, h * 0.12, w * 0.5, hl ? Dark : Night, true);
}

void LevelBadge(cairo_t* cr, double w, double h, const std::string& label, const std::string& sub, bool hl, int seed) {
    Panel(cr, 6, 6, w - 12, h - 12, 26, hl ? Rgba{1.0, 0.86, 0.38, 1} : Rgba{0.22, 0.26, 0.35, 1},
          hl ? Amber : Night, hl ? Cream : Honey, 5);
    // The clip keeps the scenery rectangles and the bee inside the picture window of the badge.
    cairo_save(cr);
    RoundRect(cr, 26, 26, w - 52, h * 0.52, 14);
    cairo_clip(cr);
    SetColor(cr, Mix(Grass, Dark, 0.35));
    cairo_paint(cr);
    for (int i = 0; i < 5; ++i) {
        // The seed places the five rectangles: seed 1, i 0 gives x = 26 + 37 = 63, y = 30 + 19 =
        // 49 and width 22. The bee's wing phase also follows the seed, so no two badges match.
        double x = 26 + ((seed * 37 + i * 53) % 160), y = 30 + ((seed * 19 + i * 41) % 100);
        cairo_rectangle(cr, x, y, 22 + (i * 13) % 40, 10);
        SetColor(cr, Rgba{0.45, 0.40, 0.34, 1});
        cairo_fill(cr);
    }
    Bee(cr, w / 2, 26 + h * 0.26, h * 0.22, seed * 0.7, kBeeBody, kBeeStripe);
    cairo_restore(cr);
    Text(cr, label, w / 2, h * 0.70, h * 0.14, w - 40, hl ? Dark : Cream, true);
    Text(cr, sub, w / 2, h * 0.83, h * 0.075, w - 40, hl ? Dark : Honey, false);
}

// Frame 1 is the highlighted button; any other frame is plain.
void FullButton(cairo_t* cr, int frame, double w, double h, const char* label) { Button(cr, 0, 0, w, h, label, frame == 1); }

std::map<std::string, FrameFn> Drawings() {
    std::map<std::string, FrameFn> d;
    auto button = [](const char* label) {
        // The label pointer is captured as it is; every call below passes a string literal.
        return [label](cairo_t* cr, int f, double w, double h) { FullButton(cr, f, w, h, label); };
    };
    // Bees and the queen.
    d["Bees"] = [](cairo_t* cr, int f, double w, double h) { Bee(cr, w / 2, h / 2, w * 0.74, f * M_PI / 2, kBeeBody, kBeeStripe); };
    // Both bee colourings beat their wings with a phase of f·π/2.
    d["Red_Bee"] = [](cairo_t* cr, int f, double w, double h) { Bee(cr, w / 2, h / 2, w * 0.74, f * M_PI / 2, kRedBody, kBeeStripe); };
    d["BEEDMG"] = [](cairo_t* cr, int, double w, double h) {
        Glow(cr, w / 2, h / 2, w * 0.48, Rgba{1, 1, 1, 0.8});
        Bee(cr, w / 2, h / 2, w * 0.8, 0.4, Rgba{1, 1, 0.95, 1}, Rgba{0.7, 0.7, 0.7, 1});
    };
    d["DEAD_BEE"] = [](cairo_t* cr, int f, double w, double h) {
        cairo_save(cr);
        cairo_translate(cr, w / 2, h / 2);
        cairo_rotate(cr, f * 0.5);
        // The bee is drawn into a group and painted with one alpha, so it fades as a whole and its
        // overlapping parts do not show through each other. Each frame it turns 0.5 rad, shrinks
        // by 0.06 of the width, greys by 20% and loses 0.18 of its opacity.
        cairo_push_group(cr);
        Bee(cr, 0, 0, w * (0.8 - 0.06 * f), 1.4, Mix(kBeeBody, Rgba{0.5, 0.5, 0.5, 1}, 0.2 * f), kBeeStripe);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 1.0 - 0.18 * f);
        cairo_restore(cr);
    };
    d["QUEEN3"] = [](cairo_t* cr, int, double w, double h) {
        Glow(cr, w / 2, h / 2, w * 0.5, WithAlpha(Honey, 0.5));
        // The queen is a larger purple bee with a small honey star at her centre, inside a soft
        // honey glow.
        Bee(cr, w / 2, h / 2, w * 0.9, 0.8, Rgba{0.72, 0.45, 0.92, 1}, kBeeStripe);
        Star(cr, w * 0.52, h / 2, w * 0.12, 5, 0.45);
        SetColor(cr, Honey);
        cairo_fill(cr);
    };
    d["BEE0"] = [](cairo_t* cr, int, double w, double h) {
        Glow(cr, w / 2, h / 2, w * 0.45, WithAlpha(Honey, 0.35));
        Bee(cr, w / 2, h / 2, w * 0.8, 0.5, kBeeBody, kBeeStripe);
    };
    d["BEE_SPAWN"] = [](cairo_t* cr, int, double w, double h) {
        for (int i = 0; i < 7; ++i) {
            // Six hexagons sit at 60-degree steps, turned 30 degrees, around the centre, and the
            // seventh (rr 0) sits at the centre. All seven go on one path, which is filled and
            // stroked once.
            double a = M_PI / 3 * i, rr = i == 6 ? 0 : w * 0.26;
            Hexagon(cr, w / 2 + rr * std::cos(a + M_PI / 6), h / 2 + rr * std::sin(a + M_PI / 6), w * 0.14);
        }
        SetColor(cr, Honey);
        cairo_fill_preserve(cr);
        SetColor(cr, Amber);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    };
    // Markers differ only in colour and letter; BEESPAWN and BEESTART have no letter.
    d["HIVEPOINT"] = [](cairo_t* cr, int, double w, double h) { Marker(cr, w, h, Amber, "H"); };
    d["BEESPAWN"] = [](cairo_t* cr, int, double w, double h) { Marker(cr, w, h, Honey, nullptr); };
    d["BEESTART"] = [](cairo_t* cr, int, double w, double h) { Marker(cr, w, h, Teal, nullptr); };
    d["SPAWN_POINT"] = [](cairo_t* cr, int, double w, double h) { Marker(cr, w, h, Red, "S"); };
    d["PATROL_POINT"] = [](cairo_t* cr, int, double w, double h) { Marker(cr, w, h, Slate, "P"); };
    d["QUEEN_SPAWN_POINT"] = [](cairo_t* cr, int, double w, double h) { Marker(cr, w, h, Rgba{0.72, 0.45, 0.92, 1}, "Q"); };
    d["DESTIN"] = [](cairo_t* cr, int, double w, double h) {
        Glow(cr, w / 2, h / 2, w * 0.5, WithAlpha(Grass, 0.8));
        Star(cr, w / 2, h / 2, w * 0.34, 5, 0.45);
        SetColor(cr, Honey);
        cairo_fill_preserve(cr);
        SetColor(cr, Dark);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    };
    d["PATHER"] = [](cairo_t* cr, int, double w, double h) {
        cairo_move_to(cr, w * 0.2, h * 0.2);
        cairo_line_to(cr, w * 0.85, h / 2);
        cairo_line_to(cr, w * 0.2, h * 0.8);
        cairo_line_to(cr, w * 0.38, h / 2);
        cairo_close_path(cr);
        SetColor(cr, WithAlpha(Rgba{0.72, 0.45, 0.92, 1}, 0.85));
        cairo_fill(cr);
    };
    d["BLUE_INDICATE"] = [](cairo_t* cr, int f, double w, double h) { Ring(cr, w, h, f, Sky); };
    d["RED_INDICATE"] = [](cairo_t* cr, int f, double w, double h) { Ring(cr, w, h, f, Red); };
    // Guards and their parts.
    d["GUARD_IDLE"] = [](cairo_t* cr, int f, double w, double h) {
        // Standing still and looking round: the head turns with the sine of the phase
        // and the torch arm reaches with its cosine, so no two of the six frames match.
        const double a = f * M_PI / 3;
        Guard(cr, w / 2, h / 2, w * 0.84, 0, kCoat, 0.5 * std::sin(a), std::cos(a));
    };
    // The stride follows sin(f·π/4): frame 2 is a full step one way (1) and frame 6 the other
    // (−1).
    d["GUARD_WALK"] = [](cairo_t* cr, int f, double w, double h) { Guard(cr, w / 2, h / 2, w * 0.84, std::sin(f * M_PI / 4), kCoat); };
    d["GUARD_ALERT"] = [](cairo_t* cr, int f, double w, double h) {
        // The red glow is drawn on even frames only, so it flashes. The coat is mixed 60% toward
        // red, and the stride follows sin(f·π/3).
        if (f % 2 == 0) Glow(cr, w / 2, h / 2, w * 0.48, WithAlpha(Red, 0.5));
        Guard(cr, w / 2, h / 2, w * 0.84, std::sin(f * M_PI / 3), Mix(kCoat, Red, 0.6));
    };
    d["GUARD_SHOCK"] = [](cairo_t* cr, int f, double w, double h) {
        // On alternate frames the guard shifts 2.5 pixels left or right and half that up or down.
        // The spark's offset comes from f·7 and f·11 modulo 20, so frame 1 puts it at (−3, +1)
        // from the centre.
        double j = (f % 2 ? 2.5 : -2.5);
        Guard(cr, w / 2 + j, h / 2 - j * 0.5, w * 0.84, 0, Mix(kCoat, Honey, 0.3));
        Star(cr, w / 2 + ((f * 7) % 20) - 10, h / 2 + ((f * 11) % 20) - 10, w * 0.12, 4, 0.35);
        SetColor(cr, Rgba{1, 0.95, 0.4, 0.95});
        cairo_fill(cr);
    };
    d["GUARD_DEAD"] = [](cairo_t* cr, int f, double w, double h) {
        // cairo_push_group saves the state and the pop restores it, so the translate, rotate and
        // squash stay inside the group. Each frame tips 0.25 rad further, flattens by 8%, greys by
        // 20% and fades by 12%.
        cairo_push_group(cr);
        cairo_translate(cr, w / 2, h / 2);
        cairo_rotate(cr, -0.25 * f);
        cairo_scale(cr, 1.0, 1.0 - 0.08 * f);
        Guard(cr, 0, 0, w * 0.84, 0.3, Mix(kCoat, Rgba{0.4, 0.4, 0.4, 1}, 0.2 * f));
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 1.0 - 0.12 * f);
    };
    d["FOV"] = [](cairo_t* cr, int, double w, double h) {
        double ax = 13;
        // The cone's apex is 13 pixels from the left edge. The gradient fades outward from the
        // apex, and the arc spans ±0.62 radians and stops 2 pixels short of the right edge.
        cairo_pattern_t* g = cairo_pattern_create_radial(ax, h / 2, 0, ax, h / 2, w - ax);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.95, 0.6, 0.55);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.95, 0.6, 0.08);
        cairo_move_to(cr, ax, h / 2);
        cairo_arc(cr, ax, h / 2, w - ax - 2, -0.62, 0.62);
        cairo_close_path(cr);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    };
    d["SIGN"] = [](cairo_t* cr, int f, double w, double h) {
        // f indexes the three marks and colours, so this sheet's frames must stay in 0 to 2.
        static const char* const marks[] = {"?", "!", "*"};
        Rgba colors[] = {Honey, Red, Sky};
        cairo_arc(cr, w / 2, h / 2, w * 0.36, 0, 2 * M_PI);
        SetColor(cr, Cream);
        cairo_fill_preserve(cr);
        SetColor(cr, colors[f]);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        Text(cr, marks[f], w / 2, h / 2, h * 0.5, w * 0.6, colors[f], true);
    };
    d["SPARK"] = [](cairo_t* cr, int, double w, double h) {
        Glow(cr, w / 2, h / 2, w * 0.5, Rgba{1, 0.9, 0.4, 0.9});
        Star(cr, w / 2, h / 2, h * 0.45, 6, 0.3);
        SetColor(cr, Rgba{1, 1, 0.85, 1});
        cairo_fill(cr);
    };
    d["GUARD_BAR"] = [](cairo_t* cr, int, double w, double h) {
        // The 1-pixel inset keeps the 1-pixel border inside the frame.
        cairo_rectangle(cr, 1, 1, w - 2, h - 2);
        SetColor(cr, WithAlpha(Dark, 0.85));
        cairo_fill_preserve(cr);
        SetColor(cr, Cream);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    };
    d["GUARD_LIFE"] = [](cairo_t* cr, int, double w, double h) {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.55, 0.95, 0.45);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.20, 0.55, 0.20);
        cairo_rectangle(cr, 1, 1, w - 2, h - 2);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    };
    d["FIREBALL"] = [](cairo_t* cr, int, double w, double h) { Flame(cr, w / 2, h / 2, w / 2); };
    d["Bullet"] = [](cairo_t* cr, int, double w, double h) {
        Glow(cr, w / 2, h / 2, w / 2, Rgba{1, 0.6, 0.3, 0.6});
        RoundRect(cr, w * 0.2, h * 0.35, w * 0.65, h * 0.3, h * 0.15);
        SetColor(cr, Rgba{0.85, 0.85, 0.9, 1});
        cairo_fill(cr);
    };
    d["HitEffect"] = [](cairo_t* cr, int, double w, double h) { Glow(cr, w / 2, h / 2, w / 2, Rgba{1, 1, 0.85, 1}); };
    d["LINE"] = [](cairo_t* cr, int, double w, double h) {
        // Fills the whole frame; Frames drops the padding on a thin line sheet, so the line still
        // shows.
        cairo_rectangle(cr, 0, 0, w, h);
        SetColor(cr, WithAlpha(Red, 0.9));
        cairo_fill(cr);
    };
    // Machines and level furniture.
    d["DOOR0"] = [](cairo_t* cr, int f, double w, double h) { Door(cr, w, h, f / 6.0); };
    d["GENERATOR"] = [](cairo_t* cr, int f, double w, double h) { Generator(cr, w, h, f, false); };
    d["CHARRED"] = [](cairo_t* cr, int f, double w, double h) { Generator(cr, w, h, f, true); };
    d["TURRENT_DEFAULT"] = [](cairo_t* cr, int, double w, double h) { Turret(cr, w, h, false); };
    d["TURRENT_DETECTED"] = [](cairo_t* cr, int, double w, double h) { Turret(cr, w, h, true); };
    // f / 5.0 turns the frame index into the explosion's time, with frame 0 the flash.
    d["TURRET_DESTROYED"] = [](cairo_t* cr, int f, double w, double h) { Explosion(cr, w, h, f / 5.0); };
    d["DummyBrick"] = [](cairo_t* cr, int, double w, double h) {
        Panel(cr, 4, 4, w - 8, h - 8, 4, Rgba{0.70, 0.40, 0.28, 1}, Rgba{0.50, 0.26, 0.18, 1}, Dark, 3);
        // A joint across the middle, then one at the centre of the top half and one at the quarter
        // of the bottom half, so the bricks are staggered.
        cairo_move_to(cr, 4, h / 2);
        cairo_line_to(cr, w - 4, h / 2);
        cairo_move_to(cr, w / 2, 4);
        cairo_line_to(cr, w / 2, h / 2);
        cairo_move_to(cr, w / 4, h / 2);
        cairo_line_to(cr, w / 4, h - 4);
        SetColor(cr, WithAlpha(Dark, 0.6));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    };
    d["TOILET"] = [](cairo_t* cr, int, double w, double h) {
        RoundRect(cr, w * 0.12, h * 0.25, w * 0.22, h * 0.5, 4);
        SetColor(cr, Cream);
        cairo_fill_preserve(cr);
        SetColor(cr, Dark);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_translate(cr, w * 0.58, h / 2);
        cairo_scale(cr, w * 0.3, h * 0.24);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        SetColor(cr, Cream);
        cairo_fill_preserve(cr);
        SetColor(cr, Dark);
        cairo_stroke(cr);
        cairo_arc(cr, w * 0.6, h / 2, w * 0.14, 0, 2 * M_PI);
        SetColor(cr, Sky);
        cairo_fill(cr);
    };
    d["Animation0"] = [](cairo_t* cr, int, double w, double h) {
        RoundRect(cr, 8, 8, w - 16, h - 16, 40);
        SetColor(cr, WithAlpha(Dark, 0.25));
        cairo_fill(cr);
        Honeycomb(cr, 8, 8, w - 16, h - 16, 40, WithAlpha(Honey, 0.2), 3);
    };
    // HUD of the playable levels.
    d["BEE_OVERLAY"] = [](cairo_t* cr, int, double w, double h) {
        Panel(cr, 6, 6, w - 12, h - 12, 40, Rgba{0.18, 0.22, 0.32, 0.92}, Rgba{0.07, 0.09, 0.14, 0.92}, Honey, 4);
        Honeycomb(cr, 10, 10, w - 20, h - 20, 12, WithAlpha(Honey, 0.15), 1.5);
        Bee(cr, w / 2, h / 2, h * 0.62, 0.3, kBeeBody, kBeeStripe);
    };
    d["L_WING"] = [](cairo_t* cr, int f, double w, double h) { Wing(cr, w, h, f == 1, true); };
    d["R_WING"] = [](cairo_t* cr, int f, double w, double h) { Wing(cr, w, h, f == 1, false); };
    d["OVERLAY"] = [](cairo_t* cr, int, double w, double h) {
        // Fully clear within 0.45 of the height from the centre, darkening to 55% opacity at 0.68
        // of the width.
        cairo_pattern_t* g = cairo_pattern_create_radial(w / 2, h / 2, h * 0.45, w / 2, h / 2, w * 0.68);
        cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(g, 1, 0.03, 0.03, 0.06, 0.55);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
    };
    d["SOUND_MUTE"] = [](cairo_t* cr, int f, double w, double h) {
        // Frame 1 shows the muted speaker and frame 0 the sounding one, drawn at 0.6 of the size
        // RoundIcon passes.
        RoundIcon(cr, w, h, false, [f](cairo_t* c, double x, double y, double s, Rgba col) { Speaker(c, x, y, s * 0.6, f == 1, col); });
    };
    d["PAUSE_PLAY"] = [](cairo_t* cr, int f, double w, double h) {
        RoundIcon(cr, w, h, false, [f](cairo_t* c, double x, double y, double s, Rgba col) {
            SetColor(c, col);
            // Frame 0 draws the two pause bars; any other frame draws the play triangle.
            if (f == 0) {
                cairo_rectangle(c, x - s * 0.22, y - s * 0.25, s * 0.14, s * 0.5);
                cairo_rectangle(c, x + s * 0.08, y - s * 0.25, s * 0.14, s * 0.5);
            } else {
                cairo_move_to(c, x - s * 0.18, y - s * 0.28);
                cairo_line_to(c, x + s * 0.28, y);
                cairo_line_to(c, x - s * 0.18, y + s * 0.28);
                cairo_close_path(c);
            }
            cairo_fill(c);
        });
    };
    // Each button sheet draws its label in the highlighted look on frame 1 and in the plain look
    // otherwise.
    d["RESTART"] = button("RESTART");
    d["RESUME"] = button("RESUME");
    d["CONTROL"] = button("CONTROLS");
    d["EXIT"] = button("EXIT");
    d["WINDOW"] = button("WINDOWED");
    d["FULLSCREEN"] = button("FULL SCREEN");
    d["RETURN"] = button("RETURN");
    d["BIG_MUTE"] = button("MUTE");
    d["BIG_UNMUTE"] = button("SOUND ON");
    d["EXIT_MENU"] = button("EXIT");
    d["CREDITS0"] = button("CREDITS");
    d["START0"] = button("START");
    d["OPTIONS0"] = button("OPTIONS");
    d["TRANS"] = [](cairo_t* cr, int, double, double) {
        // cairo_paint ignores w and h and covers the whole clip, which has no padding for this
        // sheet.
        SetColor(cr, Rgba{0.02, 0.02, 0.04, 1});
        cairo_paint(cr);
    };
    d["DANGER"] = [](cairo_t* cr, int, double w, double h) {
        cairo_move_to(cr, 6, h * 0.3);
        cairo_line_to(cr, w * 0.62, h * 0.3);
        cairo_line_to(cr, w * 0.62, 6);
        cairo_line_to(cr, w - 6, h / 2);
        cairo_line_to(cr, w * 0.62, h - 6);
        cairo_line_to(cr, w * 0.62, h * 0.7);
        cairo_line_to(cr, 6, h * 0.7);
        cairo_close_path(cr);
        SetColor(cr, Red);
        cairo_fill_preserve(cr);
        SetColor(cr, Cream);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        Text(cr, "!", w * 0.35, h / 2, h * 0.36, 0, Cream, true);
    };
    d["GAME_OVER"] = [](cairo_t* cr, int, double w, double h) { Banner(cr, w, h, "GAME OVER", Red); };
    d["LEVEL_CLEAR"] = [](cairo_t* cr, int, double w, double h) { Banner(cr, w, h, "LEVEL CLEAR", Teal); };
    d["PAUSEMENU"] = [](cairo_t* cr, int, double w, double h) {
        SetColor(cr, Rgba{0.02, 0.03, 0.06, 0.55});
        cairo_paint(cr);
        // The panel is a fixed 460 by 500 pixels centred on the frame, whatever the frame's size;
        // the title sits 28 pixels below its top.
        Panel(cr, w / 2 - 230, h / 2 - 250, 460, 500, 34, Rgba{0.18, 0.22, 0.32, 0.97}, Rgba{0.07, 0.09, 0.14, 0.97}, Honey, 5);
        Honeycomb(cr, w / 2 - 222, h / 2 - 242, 444, 484, 18, WithAlpha(Honey, 0.08), 1.5);
        Text(cr, "PAUSED", w / 2, h / 2 - 222, 26, 0, Honey, true);
    };
    d["LOGO"] = [](cairo_t* cr, int, double w, double h) { Logo(cr, w, h); };
    d["CONTROL_SCREEN"] = [](cairo_t* cr, int, double w, double h) {
        Backdrop(cr, w, h, Slate);
        Text(cr, "CONTROLS", w / 2, 90, 56, 0, Honey, true, 3, Dark);
        struct Row { const char* key; const char* what; };
        const Row rows[] = {{"LEFT", "Hold the left button: the swarm follows and gathers"},
                            {"SHIFT", "Hold Shift: the swarm scatters"},
                            {"RIGHT", "Hold the right button: the swarm attacks"},
                            {"SPACE", "Hold Space: the swarm comes back"},
                            {"CTRL", "Ctrl: the nearest bee flies to the pointer"},
                            {"ESC", "Escape: pause"}};
        for (int i = 0; i < 6; ++i) {
            // Rows are 82 pixels apart from y = 185, so the sixth is at 595; each description's
            // baseline is 9 pixels below its key's centre.
            double y = 185 + i * 82;
            Key(cr, 190, y, 130, 58, rows[i].key);
            TextLeft(cr, rows[i].what, 290, y + 9, 25, Cream, false);
        }
    };
    // Menus.
    d["EYE"] = [](cairo_t* cr, int, double w, double h) {
        // The menu's face: a honeycomb mask with an almond-shaped opening through
        // which the pupil layer behind looks out.
        Backdrop(cr, w, h, Amber);
        // CLEAR cuts a transparent almond out of the backdrop. The outline is traced a second time
        // because the fill uses up the path, then stroked with OVER as a honey rim.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_move_to(cr, w * 0.22, h * 0.42);
        cairo_curve_to(cr, w * 0.38, h * 0.18, w * 0.62, h * 0.18, w * 0.78, h * 0.42);
        cairo_curve_to(cr, w * 0.62, h * 0.64, w * 0.38, h * 0.64, w * 0.22, h * 0.42);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_move_to(cr, w * 0.22, h * 0.42);
        cairo_curve_to(cr, w * 0.38, h * 0.18, w * 0.62, h * 0.18, w * 0.78, h * 0.42);
        cairo_curve_to(cr, w * 0.62, h * 0.64, w * 0.38, h * 0.64, w * 0.22, h * 0.42);
        SetColor(cr, Honey);
        cairo_set_line_width(cr, 10);
        cairo_stroke(cr);
        Text(cr, "VELMORA", w / 2, h * 0.1, 70, 0, Honey, true, 4, Dark);
    };
    d["PUPIL"] = [](cairo_t* cr, int, double w, double h) {
        SetColor(cr, Rgba{0.95, 0.90, 0.78, 1});
        cairo_paint(cr);
        // The iris is centred at 0.42 of the height, the height of the EYE opening's two corners.
        cairo_pattern_t* g = cairo_pattern_create_radial(w / 2, h * 0.42, 10, w / 2, h * 0.42, 150);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.98, 0.75, 0.20);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.60, 0.30, 0.05);
        cairo_arc(cr, w / 2, h * 0.42, 140, 0, 2 * M_PI);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_arc(cr, w / 2, h * 0.42, 62, 0, 2 * M_PI);
        SetColor(cr, Dark);
        cairo_fill(cr);
        // A cream highlight up and to the right of the pupil.
        cairo_arc(cr, w / 2 + 30, h * 0.42 - 30, 16, 0, 2 * M_PI);
        SetColor(cr, WithAlpha(Cream, 0.85));
        cairo_fill(cr);
    };
    d["Level Select"] = [](cairo_t* cr, int, double w, double h) {
        RoundRect(cr, 4, 4, w - 8, h - 8, 18);
        SetColor(cr, Honey);
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
        Glow(cr, w / 2, h / 2, w * 0.5, WithAlpha(Honey, 0.25));
    };
    // The level sheet names, in the order their labels and seeds are given below.
    const char* levels[] = {"T1", "T2", "L1", "L2", "L3", "L4", "L5", "L6", "L7"};
    for (int i = 0; i < 9; ++i) {
        // Indices 0 and 1 become "Tutorial 1" and "Tutorial 2", and later ones "Level i − 1", so
        // "L1" at index 2 reads "Level 1". Indices 6 to 8 get the queen line.
        std::string label = i < 2 ? "Tutorial " + std::to_string(i + 1) : "Level " + std::to_string(i - 1);
        std::string sub = i < 2 ? "learn the swarm" : (i < 6 ? "find the way" : "protect the queen");
        // label and sub are captured by value so each badge keeps its own text after the loop; the
        // seed i + 1 gives each its own scenery.
        d[levels[i]] = [label, sub, i](cairo_t* cr, int f, double w, double h) { LevelBadge(cr, w, h, label, sub, f == 1, i + 1); };
    }
    // The options and the credits screens share this backdrop, so it carries no title.
    d["NEW_OPTION"] = [](cairo_t* cr, int, double w, double h) { Backdrop(cr, w, h, Teal); };
    // Credits pictures.
    d["Animation1"] = [](cairo_t* cr, int, double w, double h) {
        // Plain text only, 0.6 of the height, shrunk to fit 95% of the width.
        Text(cr, "Made with the Velmora engine and our own tools", w / 2, h / 2, h * 0.6, w * 0.95, Cream, false);
    };
    d["Animation2"] = [](cairo_t* cr, int, double w, double h) { WordMark(cr, w, h, "CREDITS", "the people of the hive", Honey); };
    d["Animation3"] = [](cairo_t* cr, int, double w, double h) { WordMark(cr, w, h, "THANK YOU", "for playing", Honey); };
    d["Animation4"] = [](cairo_t* cr, int, double w, double h) {
        Panel(cr, 6, 6, w - 12, h - 12, 30, Rgba{0.18, 0.22, 0.32, 0.92}, Rgba{0.07, 0.09, 0.14, 0.92}, Honey, 5);
        const char* lines[] = {"Design  -  the Velmora team", "Programming  -  the Velmora team",
                               "Art and sound  -  made by our own tools", "Testing  -  every build, every day"};
        // Four lines spaced 0.2 of the height apart, from 0.2 down to 0.8.
        for (int i = 0; i < 4; ++i) Text(cr, lines[i], w / 2, h * (0.2 + 0.2 * i), h * 0.1, w - 60, Cream, false);
    };
    d["Animation5"] = [](cairo_t* cr, int, double w, double h) {
        Glow(cr, w / 2, h / 2, w * 0.5, WithAlpha(Honey, 0.4));
        Bee(cr, w / 2, h / 2, w * 0.75, 0.9, kBeeBody, kBeeStripe);
    };
    // The credits lay "THANK YOU" (Animation3) across this plate: text of its own would show
    // through and under the words.
    d["Animation6"] = [](cairo_t* cr, int, double w, double h) {
        // The honeycomb is clipped 8 pixels inside the plate so it stays off the border.
        Banner(cr, w, h, nullptr, Mix(Amber, Dark, 0.5));
        cairo_save(cr);
        RoundRect(cr, 8, 8, w - 16, h - 16, h * 0.25);
        cairo_clip(cr);
        Honeycomb(cr, 8, 8, w - 16, h - 16, 12, WithAlpha(Cream, 0.10), 1.5);
        cairo_restore(cr);
    };
    // Splash logos.
    d["THANDRIL"] = [](cairo_t* cr, int, double w, double h) {
        Glow(cr, w / 2, h / 2, w * 0.45, WithAlpha(Sky, 0.25));
        // The subtitle uses slate instead of the default cream.
        WordMark(cr, w, h, "THANDRIL", "interactive", Sky, Slate);
    };
    d["QUORVIK_STUDIO"] = [](cairo_t* cr, int, double w, double h) {
        // The glow and the thick teal hexagon share a centre at 0.4 of the height, with the letter
        // set inside.
        Glow(cr, w / 2, h * 0.4, h * 0.45, WithAlpha(Teal, 0.5));
        Hexagon(cr, w / 2, h * 0.4, h * 0.28);
        SetColor(cr, Teal);
        cairo_set_line_width(cr, 22);
        cairo_stroke(cr);
        Text(cr, "Q", w / 2, h * 0.4, h * 0.3, 0, Cream, true);
        Text(cr, "QUORVIK STUDIO", w / 2, h * 0.83, h * 0.13, w * 0.9, Cream, true, 4, Dark);
    };
    d["GAMESTUDIO"] = [](cairo_t* cr, int, double w, double h) { WordMark(cr, w, h, "GAME STUDIO", nullptr, Cream); };
    d["ORVNAE"] = [](cairo_t* cr, int, double w, double h) { WordMark(cr, w, h, "ORVNAE", "engine", Honey, Slate); };
    // Tutorial cards.
    d["LeftClickTo Move"] = [](cairo_t* cr, int, double w, double h) {
        // Mouse with pressed −1 lights the left button; the ATTACK card below passes 1 for the
        // right.
        Card(cr, w, h, "MOVE", "hold the left button,", "the swarm follows", [](cairo_t* c, double x, double y, double s) { Mouse(c, x, y, s, -1); });
    };
    d["RightClickToAttack"] = [](cairo_t* cr, int, double w, double h) {
        Card(cr, w, h, "ATTACK", "hold the right button", "to sting", [](cairo_t* c, double x, double y, double s) { Mouse(c, x, y, s, 1); });
    };
    d["Ctrl"] = [](cairo_t* cr, int, double w, double h) {
        Card(cr, w, h, "SEND ONE", "Ctrl sends the nearest", "bee to the pointer", [](cairo_t* c, double x, double y, double s) { Key(c, x, y, s * 1.6, s, "CTRL"); });
    };
    d["Lure"] = [](cairo_t* cr, int, double w, double h) {
        Card(cr, w, h, "LURE", "one bee can draw", "the guards away",
             [](cairo_t* c, double x, double y, double s) { Bee(c, x, y, s * 1.5, 0.4, kBeeBody, kBeeStripe); });
    };
    d["Space"] = [](cairo_t* cr, int, double w, double h) {
        Card(cr, w, h, "RECALL", "hold Space to call", "the swarm back", [](cairo_t* c, double x, double y, double s) { Key(c, x, y, s * 2.2, s * 0.8, "SPACE"); });
    };
    d["QueenHelp"] = [](cairo_t* cr, int, double w, double h) {
        // The icon repeats the queen's look, a purple bee in a honey glow.
        Card(cr, w, h, "THE QUEEN", "keep her safe until", "every hive is built", [](cairo_t* c, double x, double y, double s) {
            Glow(c, x, y, s, WithAlpha(Honey, 0.5));
            Bee(c, x, y, s * 1.6, 0.8, Rgba{0.72, 0.45, 0.92, 1}, kBeeStripe);
        });
    };
    return d;
}

}  // namespace

bool DrawSheet(const ManifestEntry& entry, Canvas& canvas) {
    // The table is built on the first call and reused afterwards; C++ initialises a function-local
    // static once, even with several threads.
    static const std::map<std::string, FrameFn> drawings = Drawings();
    // The key is the file name without its extension, e.g. "BEE0" for
    // "\Resources\Animations\BEE0.png".
    auto it = drawings.find(entry.Name());
    if (it == drawings.end()) return false;
    Frames(entry, canvas, it->second);
    return true;
}

bool DrawImage(const ManifestEntry& entry, Canvas& canvas) {
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    const std::string name = entry.Name();
    if (name == "Arrow") {
        // Tip at the top-left corner: the cursor's offset puts that corner on the mouse.
        cairo_move_to(cr, 1.5, 1.5);
        // The points are fixed pixels, not scaled to the canvas size.
        cairo_line_to(cr, 1.5, 25);
        cairo_line_to(cr, 8, 19);
        cairo_line_to(cr, 13, 29);
        cairo_line_to(cr, 17, 27);
        cairo_line_to(cr, 12.5, 17.5);
        cairo_line_to(cr, 21, 17.5);
        cairo_close_path(cr);
        SetColor(cr, Palette::Honey);
        cairo_fill_preserve(cr);
        SetColor(cr, Palette::Dark);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        return true;
    }
    if (name == "Gray") {
        // Fills the whole canvas with one flat grey.
        SetColor(cr, Rgba{0.55, 0.57, 0.60, 1});
        cairo_paint(cr);
        return true;
    }
    if (name == "ComboDown" || name == "ComboDownDisabled") {
        cairo_move_to(cr, w * 0.2, h * 0.35);
        cairo_line_to(cr, w * 0.8, h * 0.35);
        cairo_line_to(cr, w * 0.5, h * 0.72);
        cairo_close_path(cr);
        // The disabled arrow has the same shape in a dull grey instead of cream.
        SetColor(cr, name == "ComboDown" ? Palette::Cream : Rgba{0.67, 0.66, 0.60, 1});
        cairo_fill(cr);
        return true;
    }
    if (name.compare(0, 5, "flare") == 0) {
        // Soft white-gold glow; each level's pointer is tinted a little differently.
        int n = std::atoi(name.c_str() + 5);
        double t = (n % 10) / 9.0;
        Rgba core = Mix(Rgba{1.0, 0.95, 0.75, 1}, Rgba{0.80, 0.95, 1.0, 1}, t);
        // The gradient reaches zero alpha at w/2 − 1, so the glow ends just inside the edge. It
        // runs from a white centre through the tinted core at 0.15, with green and blue reduced
        // further out for a warmer rim.
        cairo_pattern_t* g = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, w / 2 - 1);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(g, 0.15, core.r, core.g, core.b, 0.85);
        cairo_pattern_add_color_stop_rgba(g, 0.5, core.r, core.g * 0.9, core.b * 0.7, 0.25);
        cairo_pattern_add_color_stop_rgba(g, 1, core.r, core.g * 0.8, core.b * 0.5, 0);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
        return true;
    }
    // Any other name draws nothing and returns false.
    return false;
}

}  // namespace Assets
