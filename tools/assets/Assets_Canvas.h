#pragma once
// A Cairo image surface with the drawing helpers every picture of the game shares, so
// that buttons, panels, lettering and creatures look alike wherever they appear.
// Lettering goes through FreeType (DejaVu from fonts-dejavu-core) via cairo-ft; hinting
// and sub-pixel tricks are off so the same bytes come out on every run.
#include <cairo.h>
#include <string>

namespace Assets {

struct Rgba {
    double r, g, b, a;
};

// The palette of the game: honey and amber on deep night blue, cream lettering.
namespace Palette {
constexpr Rgba Honey{0.96, 0.73, 0.20, 1};
constexpr Rgba Amber{0.88, 0.50, 0.10, 1};
constexpr Rgba Dark{0.12, 0.10, 0.09, 1};
constexpr Rgba Night{0.08, 0.11, 0.18, 1};
constexpr Rgba Slate{0.20, 0.27, 0.36, 1};
constexpr Rgba Cream{1.00, 0.96, 0.84, 1};
constexpr Rgba Red{0.72, 0.20, 0.17, 1};
constexpr Rgba Teal{0.16, 0.62, 0.56, 1};
constexpr Rgba Sky{0.31, 0.66, 0.87, 1};
constexpr Rgba Grass{0.33, 0.52, 0.25, 1};
}  // namespace Palette

Rgba WithAlpha(Rgba c, double a);
Rgba Mix(Rgba a, Rgba b, double t);

class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* Cr() const { return cr; }
    cairo_surface_t* Surface() const { return surface; }
    int Width() const { return width; }
    int Height() const { return height; }
    // Writes the picture as PNG; false when the file cannot be written.
    bool WritePng(const std::string& path) const;

private:
    int width;
    int height;
    cairo_surface_t* surface;
    cairo_t* cr;
};

// The two faces of the game's lettering; false when the font files are missing.
bool InitLettering(std::string* error);
void ShutdownLettering();
void SelectFace(cairo_t* cr, bool bold);

void SetColor(cairo_t* cr, Rgba c);
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A rounded panel with a vertical gradient and a border.
void Panel(cairo_t* cr, double x, double y, double w, double h, double r, Rgba top, Rgba bottom, Rgba border,
           double borderWidth);
// Centred lettering with a dark outline, shrunk until it fits maxWidth.
void Text(cairo_t* cr, const std::string& s, double cx, double cy, double size, double maxWidth, Rgba fill,
          bool bold = true, double outline = 0.0, Rgba outlineColor = Palette::Dark);
// Left-aligned lettering at a baseline.
void TextLeft(cairo_t* cr, const std::string& s, double x, double baseline, double size, Rgba fill, bool bold);
// The game's button look: honey panel, cream label; highlighted is brighter with a glow.
void Button(cairo_t* cr, double x, double y, double w, double h, const std::string& label, bool highlighted);
void Hexagon(cairo_t* cr, double cx, double cy, double r);
void Honeycomb(cairo_t* cr, double x, double y, double w, double h, double r, Rgba line, double lineWidth);
void Glow(cairo_t* cr, double cx, double cy, double r, Rgba inner);

// Creatures and things, top-down, facing +x at rotation 0.
void Bee(cairo_t* cr, double cx, double cy, double size, double wingPhase, Rgba body, Rgba stripes);
// stride in [-1, 1] steps the boots, swings the arms and twists the shoulders; look
// turns the helmet (radians); reach in [-1, 1] pulls the torch in or pushes it out.
void Guard(cairo_t* cr, double cx, double cy, double size, double stride, Rgba coat, double look = 0, double reach = 0);

}  // namespace Assets
