#include "Assets_Skins.h"

#include "Assets_Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace Assets {

using namespace Palette;

std::vector<unsigned char> GuiBytes(const std::vector<SkinRecord>& records) {
    std::vector<unsigned char> out;
    auto put32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    put32(static_cast<uint32_t>(records.size()));
    for (const SkinRecord& r : records) {
        const float f[8] = {r.x, r.y, r.width, r.height, r.innerLeft, r.innerRight, r.innerBottom, r.innerTop};
        for (float v : f) {
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            put32(bits);
        }
    }
    return out;
}

namespace {

// A record for a cell drawn at image-top coordinates (left, top); the file wants its
// bottom edge counted from the image's bottom row.
SkinRecord Cell(int imageHeight, float left, float top, float w, float h, float border) {
    return {left, imageHeight - (top + h), w, h, border, w - border, border, h - border};
}

// The form's frame is drawn in greys: the form tints it with its modulation colour (a
// strong blue by default), and a tint multiplies, so only a neutral skin comes out as
// that colour rather than a mix of it with ours. White gives the full tint, the dark
// outline a near-black of the same hue.
const Rgba kFrameLight{0.97, 0.97, 0.97, 1};
const Rgba kFrameMid{0.74, 0.74, 0.74, 1};
const Rgba kFrameShade{0.48, 0.48, 0.48, 1};
const Rgba kFrameOutline{0.10, 0.10, 0.10, 1};

void FillRect(cairo_t* cr, double x, double y, double w, double h, Rgba c) {
    cairo_rectangle(cr, x, y, w, h);
    SetColor(cr, c);
    cairo_fill(cr);
}

// A frame piece covers its whole cell: the form lays caption, sides and bottom edge to
// edge, so a transparent margin inside a cell shows as a gap between the pieces. Only
// the frame's own outer corners are rounded off. The outline runs along the outer edges
// (outerLeft/Right/Top/Bottom) and continues from one piece into the next.
void FramePiece(cairo_t* cr, double x, double y, double w, double h, bool outerLeft, bool outerRight, bool outerTop,
                bool outerBottom, double corner) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    // The cell with its outer corners rounded, pulled in by `inset` on the outer sides
    // only: the inner sides run on into the neighbouring piece.
    auto shape = [&](double inset) {
        const double x0 = x + (outerLeft ? inset : 0), y0 = y + (outerTop ? inset : 0);
        const double x1 = x + w - (outerRight ? inset : 0), y1 = y + h - (outerBottom ? inset : 0);
        const double rr = std::max(0.0, corner - inset);
        const bool tl = outerTop && outerLeft, tr = outerTop && outerRight, bl = outerBottom && outerLeft,
                   br = outerBottom && outerRight;
        cairo_new_path(cr);
        cairo_move_to(cr, x0 + (tl ? rr : 0), y0);
        cairo_line_to(cr, x1 - (tr ? rr : 0), y0);
        if (tr) cairo_arc(cr, x1 - rr, y0 + rr, rr, -M_PI / 2, 0);
        cairo_line_to(cr, x1, y1 - (br ? rr : 0));
        if (br) cairo_arc(cr, x1 - rr, y1 - rr, rr, 0, M_PI / 2);
        cairo_line_to(cr, x0 + (bl ? rr : 0), y1);
        if (bl) cairo_arc(cr, x0 + rr, y1 - rr, rr, M_PI / 2, M_PI);
        cairo_line_to(cr, x0, y0 + (tl ? rr : 0));
        if (tl) cairo_arc(cr, x0 + rr, y0 + rr, rr, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
    };
    // The outline fills the shape; the body, inset by the outline's width, covers it.
    shape(0);
    SetColor(cr, kFrameOutline);
    cairo_fill(cr);
    shape(2);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    // The caption is lit from above; the sides and the bottom are one even tone, so
    // that stretching them along their length changes nothing.
    const Rgba top = outerTop ? kFrameLight : kFrameMid;
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, kFrameMid.r, kFrameMid.g, kFrameMid.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

void CloseBox(cairo_t* cr, double x, double y, double s, int state) {
    Rgba fill = state == 1 ? Amber : (state == 2 ? Rgba{1.0, 0.86, 0.38, 1} : Night);
    Panel(cr, x + 1, y + 1, s - 2, s - 2, 4, fill, Mix(fill, Dark, 0.3), Honey, 2);
    cairo_move_to(cr, x + s * 0.3, y + s * 0.3);
    cairo_line_to(cr, x + s * 0.7, y + s * 0.7);
    cairo_move_to(cr, x + s * 0.7, y + s * 0.3);
    cairo_line_to(cr, x + s * 0.3, y + s * 0.7);
    SetColor(cr, state == 0 ? Cream : Dark);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

bool Write(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

bool WriteSkin(const std::string& name, const std::string& base, int width, int height, int records,
               std::string* error) {
    Canvas canvas(width, height);
    cairo_t* cr = canvas.Cr();
    std::vector<SkinRecord> recs;
    if (name == "DefaultFormSkin" && records == 7) {
        // Top band: caption (0); below it the left (1), right (2) and bottom (3) borders
        // and the close button's normal (4), pressed (5) and hovered (6) looks.
        // Each piece's inner edge (towards the client area) carries a shaded bevel,
        // the caption a shaded seam above the client area.
        FramePiece(cr, 0, 0, 128, 32, true, true, true, false, 6);
        FillRect(cr, 2, 29, 124, 3, kFrameShade);
        recs.push_back(Cell(height, 0, 0, 128, 32, 8));
        FramePiece(cr, 0, 32, 16, 32, true, false, false, false, 0);
        FillRect(cr, 14, 32, 2, 32, kFrameShade);
        recs.push_back(Cell(height, 0, 32, 16, 32, 4));
        FramePiece(cr, 16, 32, 16, 32, false, true, false, false, 0);
        FillRect(cr, 16, 32, 2, 32, kFrameShade);
        recs.push_back(Cell(height, 16, 32, 16, 32, 4));
        FramePiece(cr, 32, 32, 32, 16, true, true, false, true, 4);
        FillRect(cr, 34, 32, 28, 2, kFrameShade);
        recs.push_back(Cell(height, 32, 32, 32, 16, 4));
        for (int s = 0; s < 3; ++s) {
            CloseBox(cr, 64 + 20 * s, 40, 20, s);
            recs.push_back(Cell(height, 64 + 20.0f * s, 40, 20, 20, 0));
        }
    } else if (name == "DefaultButtonSkin" && records == 5) {
        // Normal, pressed, hovered, focused, disabled: a 2 x 3 grid of 64 x 21 cells.
        const Rgba tops[5] = {Rgba{0.22, 0.25, 0.33, 1}, Amber, Rgba{1.0, 0.86, 0.38, 1}, Rgba{0.30, 0.34, 0.44, 1},
                              Rgba{0.40, 0.40, 0.40, 1}};
        for (int s = 0; s < 5; ++s) {
            double x = (s % 2) * 64, y = (s / 2) * 21;
            Panel(cr, x + 1, y + 1, 62, 19, 6, tops[s], Mix(tops[s], Dark, 0.45), s == 4 ? Rgba{0.6, 0.6, 0.6, 1} : Honey,
                  2);
            recs.push_back(Cell(height, static_cast<float>(x), static_cast<float>(y), 64, 21, 7));
        }
    } else if (name == "DefaultRadioButtonSkin" && records == 10) {
        // Unchecked then checked, each focused, normal, disabled, hovered, pressed.
        for (int s = 0; s < 10; ++s) {
            double x = s * 16 + 1.5, c = 8;
            int look = s % 5;
            Rgba ring = look == 2 ? Rgba{0.6, 0.6, 0.6, 1} : (look == 3 || look == 0 ? Cream : Honey);
            cairo_arc(cr, x + c - 1.5, 16, 6.5, 0, 2 * M_PI);
            SetColor(cr, look == 4 ? Amber : Night);
            cairo_fill_preserve(cr);
            SetColor(cr, ring);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
            if (s >= 5) {
                cairo_arc(cr, x + c - 1.5, 16, 3.2, 0, 2 * M_PI);
                SetColor(cr, look == 2 ? Rgba{0.6, 0.6, 0.6, 1} : Honey);
                cairo_fill(cr);
            }
            recs.push_back(Cell(height, s * 16.0f, 9, 14, 14, 0));
        }
    } else {
        if (error) *error = "no drawing for skin " + name;
        return false;
    }
    if (!canvas.WritePng(base + ".png") || !Write(base + ".gui", GuiBytes(recs))) {
        if (error) *error = "cannot write skin " + base;
        return false;
    }
    return true;
}

}  // namespace Assets
