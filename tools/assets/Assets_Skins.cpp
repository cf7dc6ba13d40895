#include "Assets_Skins.h"

#include "Assets_Canvas.h"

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

void FramePiece(cairo_t* cr, double x, double y, double w, double h, Rgba top, Rgba bottom) {
    Panel(cr, x + 1, y + 1, w - 2, h - 2, 5, top, bottom, Honey, 2);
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
        FramePiece(cr, 0, 0, 128, 32, Rgba{1.0, 0.86, 0.38, 1}, Amber);
        recs.push_back(Cell(height, 0, 0, 128, 32, 8));
        FramePiece(cr, 0, 32, 16, 32, Honey, Amber);
        recs.push_back(Cell(height, 0, 32, 16, 32, 4));
        FramePiece(cr, 16, 32, 16, 32, Honey, Amber);
        recs.push_back(Cell(height, 16, 32, 16, 32, 4));
        FramePiece(cr, 32, 32, 32, 16, Honey, Amber);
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
